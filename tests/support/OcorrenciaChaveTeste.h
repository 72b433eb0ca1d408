#pragma once
// Identification-key occurrence files as the bank writes them, made from the
// bank's layout table position by position (not from the program's record
// declarations), for the load's tests, the command's tests and the benchmark.
#include <QString>
#include <QStringList>

namespace kdvl::teste::ocorrencia {

// Puts `valor` at the 1-based position `pos`, `tamanho` wide: numbers
// zero-filled on the left, texts blank-filled on the right (both cut).
inline void Por(QString& linha, int pos, int tamanho, const QString& valor, bool numero = false) {
    QString v = numero ? valor.right(tamanho).rightJustified(tamanho, u'0') : valor.left(tamanho).leftJustified(tamanho, u' ');
    linha.replace(pos - 1, tamanho, v);
}

// A valid PIS from a number of up to 9 digits: "1" + 9 digits + check digit.
inline QString Pis(int n) {
    const QString dez = QStringLiteral("1") + QString::number(n).rightJustified(9, u'0');
    static const int pesos[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += (dez.at(i).unicode() - u'0') * pesos[i];
    const int resto = 11 - soma % 11;
    return dez + QString::number(resto >= 10 ? 0 : resto);
}

struct TResponsavel {
    QString tipo = QStringLiteral("1");
    QString inscricao = QStringLiteral("11222333000181");
    QString nome = QStringLiteral("ESCRITORIO CONTABIL ALFA");
    QString identificacao = QStringLiteral("20250210123000000123");
    QString aplicativo = QStringLiteral("1");
    QString estado = QStringLiteral("1");
    QString codigo = QStringLiteral("0000");
    QString texto = QStringLiteral("ARQUIVO ACATADO");
};

struct TEmpresa {
    QString tipo = QStringLiteral("1");
    QString inscricao = QStringLiteral("44555666000181");
    QString nome = QStringLiteral("COMERCIO BETA");  // up to 40 (30 stored, 10 more in the summary)
    QString codigoEstabelecimento = QStringLiteral("12345678901234");
    QString identificadorGuia = QStringLiteral("98765432109876543");
    QString codigo = QStringLiteral("0000");
    QString texto = QStringLiteral("EMPRESA ACATADA");
};

struct TTrabalhador {
    QString pis = Pis(1);
    QString admissao = QStringLiteral("20200115");
    QString categoria = QStringLiteral("01");
    QString nome = QStringLiteral("JOSE DA SILVA");
    QString codigoTrabalhador = QStringLiteral("98765432101");  // beyond a 32-bit integer
    QString movimentacao = QStringLiteral("I1");
    QString dataMovimentacao = QStringLiteral("20250110");
    QString saque = QStringLiteral("01");
    QString pensao = QStringLiteral("N");
    QString chave = QStringLiteral("12345678901234567890123");
    QString validade = QStringLiteral("20250220");
    QString base = QStringLiteral("01");
    QString codigo = QStringLiteral("0100");
    QString texto = QStringLiteral("MOVIMENTACAO ACATADA");
};

// Positions 496-500 of every record: the sequence number.
inline void Sequencia(QString& linha, int n) { Por(linha, 496, 5, QString::number(n), true); }

inline QString Linha(const TResponsavel& r, int seq) {
    QString l(500, u' ');
    Por(l, 1, 2, QStringLiteral("00"));
    Por(l, 3, 1, r.tipo);
    Por(l, 4, 14, r.inscricao);
    Por(l, 18, 30, r.nome);
    Por(l, 48, 20, r.identificacao);
    Por(l, 68, 1, r.aplicativo);
    Por(l, 150, 1, r.estado);
    Por(l, 151, 4, r.codigo);
    Por(l, 155, 341, r.texto);
    Sequencia(l, seq);
    return l;
}

inline QString Linha(const TResponsavel& r, const TEmpresa& e, int seq) {
    QString l(500, u' ');
    Por(l, 1, 2, QStringLiteral("10"));
    Por(l, 3, 15, r.tipo + r.inscricao);
    Por(l, 18, 1, e.tipo);
    Por(l, 19, 14, e.inscricao);
    Por(l, 33, 40, e.nome);
    Por(l, 73, 14, e.codigoEstabelecimento, true);
    Por(l, 87, 17, e.identificadorGuia, true);
    Por(l, 151, 4, e.codigo);
    Por(l, 155, 341, e.texto);
    Sequencia(l, seq);
    return l;
}

inline QString Linha(const TResponsavel& r, const TEmpresa& e, const TTrabalhador& t, int seq) {
    QString l(500, u' ');
    Por(l, 1, 2, QStringLiteral("40"));
    Por(l, 3, 15, r.tipo + r.inscricao);
    Por(l, 18, 1, e.tipo);
    Por(l, 19, 14, e.inscricao);
    Por(l, 33, 11, t.pis);
    Por(l, 44, 8, t.admissao);
    Por(l, 52, 2, t.categoria);
    Por(l, 54, 40, t.nome);
    Por(l, 94, 11, t.codigoTrabalhador);
    Por(l, 105, 2, t.movimentacao);
    Por(l, 107, 8, t.dataMovimentacao);
    Por(l, 115, 2, t.saque);
    Por(l, 118, 1, t.pensao);
    Por(l, 119, 23, t.chave);
    Por(l, 142, 8, t.validade);
    Por(l, 151, 2, t.base);
    Por(l, 153, 4, t.codigo);
    Por(l, 157, 339, t.texto);
    Sequencia(l, seq);
    return l;
}

// A whole accepted file: one responsible, `empresas` establishments with
// `trabalhadores` workers each (distinct PIS from `primeiroPis`).
inline QStringList Arquivo(int empresas = 1, int trabalhadores = 2, int primeiroPis = 1) {
    const TResponsavel r;
    QStringList linhas{Linha(r, 1)};
    int pis = primeiroPis;
    for (int e = 0; e < empresas; ++e) {
        TEmpresa emp;
        emp.codigoEstabelecimento = QString::number(1000 + e);
        linhas << Linha(r, emp, static_cast<int>(linhas.size()) + 1);
        for (int t = 0; t < trabalhadores; ++t) {
            TTrabalhador trab;
            trab.pis = Pis(pis++);
            linhas << Linha(r, emp, trab, static_cast<int>(linhas.size()) + 1);
        }
    }
    return linhas;
}

}  // namespace kdvl::teste::ocorrencia
