#pragma once
// The bank's answer to a balance request as the bank writes it, made from the
// bank's layout table position by position (not from the program's record
// declarations), for the command's tests and the benchmark.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kdvl::teste::saldo {

// Puts `texto` at the 1-based position `posicao`, as wide as it is.
inline void Por(QString& l, int posicao, const QString& texto) { l.replace(posicao - 1, texto.size(), texto); }
inline QString Z(qint64 n, int largura) { return QString::number(n).rightJustified(largura, u'0'); }

struct TContaBanco {
    QString tipo, inscricao, pis, categoria, admissao;  // as the request carries them
    QString nome;
    qint64 saldo = 0;  // cents
    qint64 conta = 0;
    int situacaoPis = 1;
};

// Header, per establishment 1 / 2... / 8, trailer; 160 characters each. The
// establishments are (registration type, registration) as the request carries them.
inline QStringList ArquivoBanco(const QString& identificador, const QList<QPair<QString, QString>>& empresas,
                                const QList<TContaBanco>& contas) {
    QStringList linhas;
    int seq = 0;
    QString h(160, u' ');
    Por(h, 1, QStringLiteral("0302FGTS1"));
    Por(h, 10, QStringLiteral("11222333000181"));
    Por(h, 24, QStringLiteral("ESCRITORIO"));
    Por(h, 54, QStringLiteral("10012027"));
    Por(h, 62, identificador);
    Por(h, 127, QString(28, u'0'));
    Por(h, 155, Z(++seq, 6));
    linhas << h;
    int n2 = 0;
    qint64 total = 0;
    for (const auto& e : empresas) {
        QString r1(160, u'0');
        Por(r1, 1, QStringLiteral("1"));
        Por(r1, 2, QStringLiteral("00000000123456"));
        Por(r1, 16, QStringLiteral("EMPRESA DO BANCO").leftJustified(40));
        Por(r1, 56, QStringLiteral("01122026"));
        Por(r1, 64, QStringLiteral("31122026"));
        Por(r1, 72, e.first);
        Por(r1, 73, e.second);
        Por(r1, 87, QStringLiteral("00"));
        Por(r1, 155, Z(++seq, 6));
        linhas << r1;
        int n = 0;
        qint64 soma = 0;
        for (const TContaBanco& c : contas) {
            if (c.tipo != e.first || c.inscricao != e.second) continue;
            QString r2(160, u'0');
            Por(r2, 1, QStringLiteral("2"));
            Por(r2, 2, QStringLiteral("00000000123456"));
            Por(r2, 16, Z(c.conta, 11));
            Por(r2, 27, c.nome.leftJustified(40, u' ', true));
            Por(r2, 67, c.admissao);
            Por(r2, 75, Z(c.saldo, 13));
            Por(r2, 88, c.categoria);
            Por(r2, 90, c.tipo);
            Por(r2, 91, c.inscricao);
            Por(r2, 105, c.pis);
            Por(r2, 116, Z(c.situacaoPis, 2));
            Por(r2, 118, QStringLiteral("00"));
            Por(r2, 120, QStringLiteral("202611"));
            Por(r2, 155, Z(++seq, 6));
            linhas << r2;
            ++n;
            soma += c.saldo;
        }
        QString r8(160, u' ');
        Por(r8, 1, QStringLiteral("8"));
        Por(r8, 16, Z(n, 7));
        Por(r8, 23, Z(soma, 16));
        linhas << r8;
        n2 += n;
        total += soma;
    }
    QString t(160, u' ');
    Por(t, 1, QStringLiteral("9"));
    Por(t, 2, Z(empresas.size(), 7));
    Por(t, 9, Z(n2, 7));
    Por(t, 16, Z(empresas.size(), 7));
    Por(t, 23, Z(total, 16));
    linhas << t;
    return linhas;
}

}  // namespace kdvl::teste::saldo
