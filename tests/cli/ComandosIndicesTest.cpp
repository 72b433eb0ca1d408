// kdvl-cli import-indices, run as the user runs it, with an archive written by
// the Info-ZIP zip command.
#include "BancoTeste.h"
#include "IndicesTeste.h"
#include "core/Datas.h"
#include "core/DBUtils.h"
#include "maintenance/Backup.h"
#include "maintenance/ImportacaoIndices.h"
#include "tools/IndicesFicticios.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// kHora is given as both times of every data file written into the archive, so the four files
// always carry the same fixed time, whenever the test runs.
const QDateTime kHora(QDate(2025, 3, 3), QTime(16, 45));

// kdvl-cli on a program folder of the test's choosing.
TSaidaCli RodarEm(const QString& pasta, const QStringList& args) {
    // Starts the built CLI with --home set to the given folder, so each call works on that
    // folder's register and not the fixture's. It waits up to two minutes. Standard output comes
    // back split into non-empty lines, and standard error comes back trimmed. If the wait times
    // out, only the EXPECT fails, and the function still returns whatever exit code and output
    // QProcess holds.
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), pasta} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// The fixture's own database, Db(), is the source the archive is exported from; the commands then
// run against other folders or against the fixture's folder.
class ComandosIndices : public TBancoTeste {
protected:
    // The table name is appended to the SQL as given, and the first field of the single result row
    // is read as an integer.
    int Contar(const QString& tabela) { return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela)->Campo(0).Inteiro(); }

    // The four tables of this database as the bank's archive, `trocar` applied
    // to the data files' contents.
    QString Arquivo(const QString& destino, const std::function<void(QByteArray&, int)>& trocar = {}) {
        // For each index i from 0 to 3, the loop exports table TabelasIndice()[i] with TBackup
        // into its own temporary folder. It reads the file named by NomeArquivo and, if given,
        // lets trocar edit the bytes together with i. It then writes the result under
        // NomesArquivosIndice()[i] into the shared folder, so the two lists must share one order.
        // The shared folder is deleted on return, but the zip is written into destino, which the
        // caller keeps alive.
        QTemporaryDir pasta;
        for (int i = 0; i < 4; ++i) {
            const QString tabela = TImportacaoIndices::TabelasIndice()[i];
            QTemporaryDir exportada;
            TBackup exportacao(tabela, QString());
            EXPECT_TRUE(exportacao.ExportarTabelas(exportada.path()));
            QFile f(QDir(exportada.path()).filePath(TBackup::NomeArquivo(tabela)));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray dados = f.readAll();
            if (trocar) trocar(dados, i);
            GravarDadosIndice(pasta.path(), TImportacaoIndices::NomesArquivosIndice()[i], dados, kHora, kHora);
        }
        const QString arquivo = QDir(destino).filePath(QStringLiteral("IndicesKDVL.zip"));
        EXPECT_TRUE(CompactarZip(arquivo, pasta.path(), TImportacaoIndices::NomesArquivosIndice()));
        return arquivo;
    }
};

TEST_F(ComandosIndices, AFreshRegisterOpensACollectionAndCalculatesAfterTheImport) {
    PreencherIndicesFicticios(Db(), DataDeQDate(QDate(2025, 3, 10)));
    // The table is counted before the export, so the number the import reports for it can be
    // checked against the rows that went into the archive.
    const int linhasGuia = Contar(QStringLiteral("SFGTBT16_INDICE_GUIA_RESCISORIA"));
    QTemporaryDir destino;
    const QString arquivo = Arquivo(destino.path());

    QTemporaryDir nova;
    const QString pasta = nova.path();
    // init on an empty temporary folder gives a new register with no index tables, which the
    // payroll import below depends on.
    ASSERT_EQ(RodarEm(pasta, {QStringLiteral("init")}).codigo, 0);
    const auto folha = RodarEm(pasta, {QStringLiteral("generate-payroll"), QDir(pasta).filePath(QStringLiteral("folha.re")),
                                       QStringLiteral("--date"), QStringLiteral("10/03/2025"), QStringLiteral("--establishments"),
                                       QStringLiteral("1"), QStringLiteral("--workers"), QStringLiteral("3")});
    ASSERT_EQ(folha.codigo, 0) << folha.erro.toStdString();
    const QStringList importarFolha{QStringLiteral("import-payroll"), QDir(pasta).filePath(QStringLiteral("folha.re"))};
    // A fresh register has no index tables: the payroll waits for them.
    const auto semIndices = RodarEm(pasta, importarFolha);
    EXPECT_EQ(semIndices.codigo, 1);
    // Both streams are joined because the test only requires the code to appear somewhere in the
    // output.
    EXPECT_TRUE((semIndices.linhas.join(u'\n') + semIndices.erro).contains(QStringLiteral("0541")));

    const auto importacao = RodarEm(pasta, {QStringLiteral("import-indices"), arquivo});
    ASSERT_EQ(importacao.codigo, 0) << importacao.erro.toStdString();
    EXPECT_TRUE(importacao.linhas.contains(QStringLiteral("SFGTBT16_INDICE_GUIA_RESCISORIA: %1 linhas importadas").arg(linhasGuia)))
        << importacao.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(importacao.linhas.contains(QStringLiteral("Data do edital: 01/03/2025")));

    const auto carga = RodarEm(pasta, importarFolha);
    ASSERT_EQ(carga.codigo, 0) << carga.erro.toStdString();
    const auto abertura = RodarEm(pasta, {QStringLiteral("collection"), QStringLiteral("open"), QStringLiteral("10/03/2025")});
    ASSERT_EQ(abertura.codigo, 0) << abertura.erro.toStdString();
    ASSERT_EQ(RodarEm(pasta, {QStringLiteral("participate"), QStringLiteral("--all")}).codigo, 0);
    const auto simulacao = RodarEm(pasta, {QStringLiteral("collection"), QStringLiteral("simulate")});
    ASSERT_EQ(simulacao.codigo, 0) << simulacao.erro.toStdString();
    ASSERT_FALSE(simulacao.linhas.isEmpty());
    // The link key is the first tab-separated field of the first line of simulate.
    const QString chave = simulacao.linhas.first().section(u'\t', 0, 0);
    const auto calculo = RodarEm(pasta, {QStringLiteral("calculate"), chave});
    ASSERT_EQ(calculo.codigo, 0) << calculo.erro.toStdString();
    ASSERT_FALSE(calculo.linhas.isEmpty());
    EXPECT_TRUE(calculo.linhas.last().startsWith(QStringLiteral("total="))) << calculo.linhas.last().toStdString();
    // A non-zero total shows that the calculation used the indices imported from the archive.
    EXPECT_FALSE(calculo.linhas.last().startsWith(QStringLiteral("total=0.00")));
}

TEST_F(ComandosIndices, ARefusalNamesItsCauseAndChangesNothing) {
    PreencherIndicesFicticios(Db(), DataDeQDate(QDate(2025, 3, 10)), false);
    QTemporaryDir destino;
    // A statement the line format does not take, at the end of the pro-rata file.
    const QString arquivo = Arquivo(destino.path(), [](QByteArray& dados, int i) {
        // Index 3 is the file the refusal names as PRORATA. The statement comes after every
        // exported row, so it is line linhas + 1.
        if (i == 3) dados += "DELETE FROM SFGTBG02_EMPRESA;\r\n";
    });
    const int linhas = Contar(QStringLiteral("SFGTBT18_INDICE_PRORATA"));
    // One date's rows are deleted from the live table before the import. After the refusal the
    // count is still linhas - 1, which shows the import restored nothing.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT18_INDICE_PRORATA WHERE DT_RECOLHIMENTO_PRORATA = '2025-03-10'"));

    // ExecutarCli runs against the fixture's own folder, unlike RodarEm.
    const auto recusa = ExecutarCli({QStringLiteral("import-indices"), arquivo});
    EXPECT_EQ(recusa.codigo, 1);
    EXPECT_TRUE(recusa.linhas.isEmpty());
    EXPECT_TRUE(recusa.erro.startsWith(QStringLiteral("TI0192 - "))) << recusa.erro.toStdString();
    EXPECT_TRUE(recusa.erro.contains(QStringLiteral("\nDetalhe: 0574 - Arquivo PRORATA, linha %1:").arg(linhas + 1)))
        << recusa.erro.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT18_INDICE_PRORATA")), linhas - 1);

    // A name outside the rule, and no argument.
    QFile::copy(arquivo, QDir(destino.path()).filePath(QStringLiteral("indices.zip")));
    const auto nome = ExecutarCli({QStringLiteral("import-indices"), QDir(destino.path()).filePath(QStringLiteral("indices.zip"))});
    EXPECT_EQ(nome.codigo, 1);
    EXPECT_TRUE(nome.erro.contains(QStringLiteral("Detalhe: 0631 - "))) << nome.erro.toStdString();
    // With no argument the exit code is 2, which is distinct from the 1 of a refusal.
    EXPECT_EQ(ExecutarCli({QStringLiteral("import-indices")}).codigo, 2);
}

}  // namespace
