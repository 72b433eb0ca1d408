#pragma once
// Returns of the bank made from the program's own termination collection file:
// a small register (two establishments, one worker each) passes the generator,
// its links are closed, and the written file gets the bank's fields. Tests then
// put single faults into the lines.
#include "../calculation/RegistroCalculo.h"

#include "slips/CodigoBarras.h"
#include "core/DBUtils.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/Arquivo.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kdvl::teste {

inline const QString kFixturesRetorno = QStringLiteral(KDVL_FIXTURES_DIR "/rescisorio/");
inline const QDateTime kServidorRetorno(QDate(2005, 6, 9), QTime(10, 11, 12, 345));
inline const QDateTime kLocalRetorno(QDate(2005, 6, 9), QTime(10, 11, 13));

// `trocas`: whole numbers of the script replaced by others.
inline void ExecutarScriptTrocas(TIbxUtils& db, const QString& caminho, const QList<QPair<QString, QString>>& trocas = {}) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    QString texto = QString::fromUtf8(f.readAll());
    for (const auto& [de, para] : trocas) texto.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(de)), para);
    for (const QString& linha : texto.split(u'\n')) {
        const QString sql = linha.trimmed();
        if (!sql.isEmpty() && !sql.startsWith(QStringLiteral("--"))) db.Executar(sql);
    }
}

// Puts a value into a field of a guia line, zero-filled for numbers.
inline void Campo(QString& linha, const QString& nome, const QString& valor, int indice = 0) {
    const Registro* leiaute = LeiauteGuia(linha.left(2));
    ASSERT_NE(leiaute, nullptr);
    const kdvl::Campo& c = leiaute->Localizar(nome, indice);
    const QString texto = c.Tipo == kdvl::Campo::Alfa ? valor.leftJustified(c.Tamanho, u' ', true)
                                                      : valor.rightJustified(c.Tamanho, u'0', true);
    linha.replace(c.Posicao - 1, c.Tamanho, texto);
}

inline qint64 Centavos(const QString& linha, const char* campo, int indice = 0) {
    return TLeitorRegistro(*LeiauteGuia(linha.left(2)), linha).Centavos(QLatin1String(campo), indice);
}

// Writes the totals of the records 80 and 90 as the bank would sum them, after
// a test added or changed records.
inline void Retotalizar(QStringList& linhas) {
    struct TSoma {
        qint64 n40 = 0, n42 = 0, n44 = 0, n45 = 0, n46 = 0;
        qint64 dep = 0, jam = 0, multa = 0, cs = 0, mcs = 0, remu = 0, saldo = 0;
    } e, a;
    for (int i = 0; i < linhas.size(); ++i) {
        QString& l = linhas[i];
        Campo(l, kCampoSequencia, QString::number(i + 1));
        const QString tipo = l.left(2);
        if (tipo == u"10") e = {};
        if (tipo == u"40") {
            ++e.n40;
            e.remu += Centavos(l, "RemuneracaoAnterior") + Centavos(l, "RemuneracaoRescisao") + Centavos(l, "AvisoPrevioIndenizado");
            e.saldo += Centavos(l, "SaldoRescisorio");
        }
        if (tipo == u"42") {
            ++e.n42;
            for (int p = 0; p < 4; ++p) {
                e.dep += Centavos(l, "Valor", p * 5);
                e.jam += Centavos(l, "Valor", p * 5 + 1);
                e.multa += Centavos(l, "Valor", p * 5 + 2);
                e.cs += Centavos(l, "Valor", p * 5 + 3);
                e.mcs += Centavos(l, "Valor", p * 5 + 4);
            }
        }
        if (tipo == u"44") ++e.n44;
        if (tipo == u"45") ++e.n45;
        if (tipo == u"46") ++e.n46;
        if (tipo == u"80" || tipo == u"90") {
            const TSoma& s = tipo == u"80" ? e : a;
            Campo(l, QStringLiteral("TotalDeposito"), QString::number(s.dep));
            Campo(l, QStringLiteral("TotalJam"), QString::number(s.jam));
            Campo(l, QStringLiteral("TotalMulta"), QString::number(s.multa));
            Campo(l, QStringLiteral("TotalContribuicao"), QString::number(s.cs));
            Campo(l, QStringLiteral("TotalMultaContribuicao"), QString::number(s.mcs));
            Campo(l, QStringLiteral("TotalRemuneracao"), QString::number(s.remu));
            if (tipo == u"80") Campo(l, QStringLiteral("TotalSaldoRescisorio"), QString::number(s.saldo));
            Campo(l, QStringLiteral("Quantidade40"), QString::number(s.n40));
            Campo(l, QStringLiteral("Quantidade42"), QString::number(s.n42));
            Campo(l, QStringLiteral("Quantidade44"), QString::number(s.n44));
            Campo(l, QStringLiteral("Quantidade45"), QString::number(s.n45));
            Campo(l, QStringLiteral("Quantidade46"), QString::number(s.n46));
        }
        if (tipo == u"80") {
            a.n40 += e.n40, a.n42 += e.n42, a.n44 += e.n44, a.n45 += e.n45, a.n46 += e.n46;
            a.dep += e.dep, a.jam += e.jam, a.multa += e.multa, a.cs += e.cs, a.mcs += e.mcs, a.remu += e.remu;
        }
    }
}

// The register: index rows, the responsible party, the open collection and two
// establishments with one participating worker each.
inline void PrepararRegistroRetorno(TIbxUtils& db) {
    IndiceProRata(db, "2005-06-01", "2005-06-10", 0.0868, 0.0855, 0.0851);
    IndiceSimplificado(db, "2005-06-01", "2005-02-01", 0.004, 1.0125, 1.0200);
    IndiceSimplificado(db, "2005-06-01", "2005-03-01", 0.003, 1.0110, 1.0210);
    IndiceGuia(db, "2005-06-01", "2005-03-16", "2005-06-10", 0.0850, 0.5200);
    IndiceGuia(db, "2005-06-01", "2005-03-23", "2005-06-10", 0.0500, 0.5200);
    // Two establishments, the second with a CEI. The register of the
    // generator's tests is made to pass the rules the bank's return is held
    // to (as a register filled by a payroll file does): valid numbers, names
    // of letters, known occupations, a birth date.
    const QList<QPair<QString, QString>> trocas{
        {QStringLiteral("112223330001"), QStringLiteral("112223330008")},
        {QStringLiteral("10000000001"), QStringLiteral("10000000016")},
        {QStringLiteral("521110"), QStringLiteral("005211")},
        {QStringLiteral("717020"), QStringLiteral("004110")},
    };
    ExecutarScriptTrocas(db, kFixturesRetorno + QStringLiteral("base.sql"), trocas);
    ExecutarScriptTrocas(db, kFixturesRetorno + QStringLiteral("dois-estabelecimentos/cadastro.sql"), trocas);
    for (const char* sql : {
             "UPDATE SFGTBG02_EMPRESA SET NO_RAZAO_SOCIAL = 'Mercado Bom Preco Ltda', DE_LOGRADOURO = 'Av Brasil 2000' "
             "WHERE NU_INSCRICAO = 11222333000181",
             "UPDATE SFGTBG02_EMPRESA SET NO_RAZAO_SOCIAL = 'Obra Residencial Davila', DE_LOGRADOURO = 'Rua das Acacias' "
             "WHERE NU_INSCRICAO = 112223330008",
             "UPDATE SFGTBG02_EMPRESA SET DE_LOGRADOURO = 'Rua Um 100', NO_LOCALIDADE = 'Sao Paulo' WHERE IC_ESTADO_EMPRESA = 'R'",
             "UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = 'Jose da Silva' WHERE NU_PIS = 12345678919",
             "UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = 'Ana Conceicao', DT_NASCIMENTO = '1980-02-03' WHERE NU_PIS = 10000000016"})
        db.Executar(QString::fromLatin1(sql));
}

// Fills the register, generates its termination file (envelope and file left in
// `pasta`) and closes its links; `gerado` gets the file's lines.
inline void MontarRegistroRetorno(TIbxUtils& db, const QString& pasta, QString* identificador, QStringList* gerado) {
    PrepararRegistroRetorno(db);
    // The program's own file, then the closing of its links.
    TEmissorIdentificadorGuia emissor{[] { return QDateTime(QDate(2005, 6, 9), QTime(10, 20, 30)); }, [](int) {}};
    TArqRescisorio a;
    a.CaminhoEnvelope = QDir(pasta).filePath(kNomeEnvelopeRescisorio);
    a.Relogio = {[] { return kServidorRetorno; }, [] { return kLocalRetorno; }, &emissor};
    ASSERT_TRUE(a.Processar()) << a.CodigoMensagem.toStdString();
    *identificador = a.IdentificadorArquivo;
    ASSERT_TRUE(ExtrairArquivoEnvelope(a.CaminhoEnvelope, *identificador, kNomeArquivoRescisorio, pasta));
    QFile f(QDir(pasta).filePath(kNomeArquivoRescisorio));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    *gerado = DividirLinhas(f.readAll());
    db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE IC_ESTADO_MOVIMENTO = 1"));
}

// The generated file as the bank returns it: bank, agency, payment and
// processing dates filled in every guia.
inline QStringList RetornoDoBanco(QStringList linhas) {
    for (QString& linha : linhas) {
        if (!linha.startsWith(QStringLiteral("10"))) continue;
        Campo(linha, QStringLiteral("Banco"), QStringLiteral("104"));
        Campo(linha, QStringLiteral("Agencia"), QStringLiteral("1234"));
        Campo(linha, QStringLiteral("DataQuitacao"), QStringLiteral("20050610"));
        Campo(linha, QStringLiteral("DataProcessamento"), QStringLiteral("20050613"));
    }
    return linhas;
}

}  // namespace kdvl::teste
