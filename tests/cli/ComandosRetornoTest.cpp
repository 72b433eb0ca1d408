// kdvl-cli import-guias: the bank's processed-guias file imported into the
// register that generated it, a refused return, and a rejection notice.
#include "BancoTeste.h"
#include "RetornoGuiaTeste.h"
#include "SolicitacaoTeste.h"

#include "exchange/Arquivo.h"

#include <QDir>
#include <QFile>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Fixture that keeps a return folder with the file the command generated and the identifier it
// printed.
class CliRetorno_ : public TBancoTeste {
protected:
    // The order matters: the register and the generated file come first, then links in state 1
    // move to 2; a successful import then moves them to 3.
    void SetUp() override {
        TBancoTeste::SetUp();
        QDir().mkpath(Saida(QString()));
        // The program's own file, written by the command, then the closing of its links.
        PrepararRegistroRetorno(Db());
        const QString envelope = Saida(QStringLiteral("Guia.KDV"));
        const TSaidaCli s = ExecutarCli({QStringLiteral("termination-file"), envelope});
        ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
        // Drops the 15-character "Identificador: " prefix, as the import must print the same
        // identifier back.
        identificador_ = s.linhas.value(0).mid(15);
        ASSERT_TRUE(ExtrairArquivoEnvelope(envelope, QString(), kNomeArquivoRescisorio, Saida(QString())));
        QFile f(Saida(kNomeArquivoRescisorio));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        gerado_ = DividirLinhas(f.readAll());
        Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE IC_ESTADO_MOVIMENTO = 1"));
    }
    QString Saida(const QString& nome) const { return QDir(Pasta()).filePath(QStringLiteral("retorno/") + nome); }
    QString Gravar(const QStringList& linhas) {
        const QString caminho = Saida(QStringLiteral("Retorno.KDV"));
        EXPECT_TRUE(GravarLinhas(caminho, linhas));
        return caminho;
    }
    // Reads the first field of the first row as a 64-bit number; this one-argument version hides
    // the base's Contar(Db, sql).
    qint64 Contar(const QString& sql) {
        auto ds = Db().Consultar(sql);
        ds->Primeiro();
        return ds->Campo(0).Inteiro64();
    }

    QString identificador_;
    QStringList gerado_;
};

}  // namespace

TEST_F(CliRetorno_, ImportsAndTellsWhatItStored) {
    // The return is built from the generated lines, so it refers to the register that produced
    // them.
    const TSaidaCli s = ExecutarCli({QStringLiteral("import-guias"), Gravar(RetornoDoBanco(gerado_))});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.linhas, QStringList({QStringLiteral("Identificador: ") + identificador_, QStringLiteral("Guias gravadas: 2"),
                                     QStringLiteral("Trabalhadores gravados: 2"), QStringLiteral("Vínculos recolhidos: 2")}));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3")), 2);
}

TEST_F(CliRetorno_, ARefusedFileWritesNothing) {
    QStringList linhas = RetornoDoBanco(gerado_);
    int total = 0;
    while (!linhas[total].startsWith(QStringLiteral("80"))) ++total;
    // Two faults, the deposit total one cent higher and a non-numeric Fgts field, hence "2
    // inconsistência(s)".
    teste::Campo(linhas[total], QStringLiteral("TotalDeposito"), QString::number(Centavos(linhas[total], "TotalDeposito") + 1));
    teste::Campo(linhas[0], QStringLiteral("Fgts"), QStringLiteral("XXXX"));
    const TSaidaCli s = ExecutarCli({QStringLiteral("import-guias"), Gravar(linhas)});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.linhas.isEmpty());
    EXPECT_TRUE(s.erro.contains(QStringLiteral("2 inconsistência(s); a última: 0315 - "))) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("inconsistencies --kind 5"))) << s.erro.toStdString();
    // Refused as a whole: no link reaches state 3 and no guia receives a bank.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA WHERE NU_BANCO IS NOT NULL")), 0);

    const TSaidaCli lista = ExecutarCli({QStringLiteral("inconsistencies"), QStringLiteral("--kind"), QStringLiteral("5")});
    EXPECT_EQ(lista.codigo, 0) << lista.erro.toStdString();
    EXPECT_TRUE(lista.linhas.join(u'\n').contains(QStringLiteral("0247"))) << lista.linhas.join(u'\n').toStdString();

    // No path is a usage error (2); a missing file is a failure (1).
    EXPECT_EQ(ExecutarCli({QStringLiteral("import-guias")}).codigo, 2);
    EXPECT_EQ(ExecutarCli({QStringLiteral("import-guias"), Saida(QStringLiteral("nao-existe.KDV"))}).codigo, 1);
}

TEST_F(CliRetorno_, ANoticeIsReadAsANotice) {
    const QString caminho = Saida(QStringLiteral("Aviso.KDV"));
    // A rejection notice goes through the same command and is reported as a notice header plus one
    // line per entry, here entry 2 with code 0296.
    ASSERT_TRUE(GravarAviso(caminho, Aviso({QStringLiteral("10")})));
    const TSaidaCli s = ExecutarCli({QStringLiteral("import-guias"), caminho});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 2) << s.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(s.linhas[0].startsWith(QStringLiteral("Aviso de rejeição"))) << s.linhas[0].toStdString();
    EXPECT_TRUE(s.linhas[1].startsWith(QStringLiteral("2\t0296 - "))) << s.linhas[1].toStdString();
}
