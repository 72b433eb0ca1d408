// Export and import of the register's tables on a real database: a round trip
// leaves every table as it was, and a file that is not exactly what an export
// writes changes nothing.
#include "BancoTeste.h"
#include "RegistroCompleto.h"
#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/Progresso.h"
#include "exchange/ArqFolha.h"
#include "maintenance/Backup.h"
#include "tools/Demonstracao.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <map>

using namespace kdvl;
using kdvl::teste::TBancoTeste;
using kdvl::teste::TInstantaneo;
using kdvl::teste::InstantaneoRegistro;
using kdvl::teste::PreencherRegistroCompleto;

namespace {

// Tests run TBackup end to end through the Backup_ fixture, whose Db() connection and Pasta() come
// from TBancoTeste. Most tests fill the register with PreencherRegistroCompleto and take a
// TInstantaneo snapshot. They then export into a QTemporaryDir, change the database or the
// exported files, import, and compare snapshots again. Failures are read from CodigoMensagem and
// ValoresMensagem. A failed import must leave the snapshot as it was, and must leave no
// transaction open unless the caller opened one. kG08 names the guias' table that the single-table
// cases export and tamper with.
const QString kG08 = QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA");

// The fixture only adds helpers over the shared test database. Each helper works on Db(), so it
// sees whatever transaction the test has opened.
class Backup_ : public TBancoTeste {
protected:
    // Whole-register snapshot, one entry per table, compared with == to prove that nothing
    // changed.
    TInstantaneo Instantaneo() { return InstantaneoRegistro(Db()); }

    // The condition is appended after a space, so callers pass a full clause such as "WHERE X =
    // 1". The default empty condition counts every row.
    int Contar(const QString& tabela, const QString& condicao = {}) {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela + u' ' + condicao)->Campo(0).Inteiro();
    }

    // Stops the test at this point if the filling reports an error text, which is printed with the
    // failure.
    void Preencher() {
        const QString erro = PreencherRegistroCompleto(Db(), Pasta());
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    }

    // Reads as Latin-1 so the bytes can be turned back with toLatin1() and written again
    // unchanged, as the hostile-lines test does with the original files.
    QString LerArquivo(const QString& caminho) {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return QString::fromLatin1(f.readAll());
    }

    // Truncate replaces the whole file, which lets a test restore a file's exported bytes between
    // cases.
    void Gravar(const QString& caminho, const QByteArray& dados) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    }
    // Adds one line ending in CRLF, the same terminator the export writes, so the added line is
    // counted like an exported row.
    void Acrescentar(const QString& caminho, const QByteArray& linha) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(linha + "\r\n");
    }
};

// Round trip of the full register: every table is filled, exported, changed, and imported back.
TEST_F(Backup_, RoundTripLeavesEveryTableIdenticalRowByRow) {
    Preencher();
    const TInstantaneo antes = Instantaneo();
    // Every table except the collection-opening one must have rows, or the row-by-row comparison
    // proves nothing for it.
    for (const QString& t : TBackup::TabelasRegistro()) {
        if (t != u"SFGTBG01_ABERTURA_RECOLHIMENTO") {
            EXPECT_FALSE(antes.at(t).isEmpty()) << t.toStdString() << " vazia: o teste não a cobre";
        }
    }

    QTemporaryDir dir;
    TBackup exportacao;
    ASSERT_TRUE(exportacao.ExportarTabelas(dir.path())) << exportacao.CodigoMensagem.toStdString() << exportacao.Detalhe.toStdString();
    // One summary entry per exported table: 23 tables, matching the list checked above.
    ASSERT_EQ(exportacao.Resumo.size(), 23u);
    // For each table, the reported row count and the number of CRLF-terminated lines must both
    // equal the snapshot's row count.
    for (const auto& r : exportacao.Resumo) {
        SCOPED_TRACE(r.tabela.toStdString());
        EXPECT_EQ(r.linhas, antes.at(r.tabela).size());
        // One line per row, line breaks in values included.
        EXPECT_EQ(LerArquivo(QDir(dir.path()).filePath(r.tabela + QStringLiteral(".txt"))).count(QStringLiteral("\r\n")),
                  antes.at(r.tabela).size());
    }
    // The version file is written beside the table files; later tests show imports that can
    // require it.
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt"))));
    // Ordinary values as the format shows them; fractions of a second only when there are any.
    const QString arquivos = LerArquivo(QDir(dir.path()).filePath(QStringLiteral("SFGTBG13_ARQUIVO.txt")));
    // Expects the quote doubled inside 'PROT''1' and inside the file path, the number 3 unquoted,
    // and the null written as NULL.
    EXPECT_TRUE(arquivos.contains(QStringLiteral(
        R"(INSERT INTO "SFGTBG13_ARQUIVO" ("NU_IDENTIFICADOR_ARQUIVO", "CO_PROTOCOLO", "DT_ENVIO_PROTOCOLO", "NU_ARQUIVO", )"
        R"("NM_ARQUIVO", "DT_GERACAO_ARQUIVO", "IC_ARQUIVO_VALIDO", "IC_ARQUIVO_ATENDIDO") VALUES ('ARQ1', 'PROT''1', )"
        R"('02/10/2025 10:20:30.1234', 3, 'C:\Arq\D''AVILA.KDV', '02/10/2025 09:00:00', 'S', NULL);)")))
        << arquivos.toStdString();

    // The register changes in every way, then the files replace it.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG03_EMPREGADO"));
    // Together these changes empty a table, remove rows, edit a value and add a row, so the import
    // must delete, reinsert and overwrite.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT15_DIA_UTIL"));
    Db().Executar(QStringLiteral("UPDATE SFGTBG08_GUIA_TOTALIZADORA SET NO_RAZAO_SOCIAL = 'OUTRA'"));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('ARQ9', 1, 'a mais')"));
    // Without this check, an import that did nothing would also pass the comparison below.
    ASSERT_NE(Instantaneo(), antes);

    TBackup importacao;
    ASSERT_TRUE(importacao.ImportarTabelas(dir.path())) << importacao.CodigoMensagem.toStdString() << " "
                                                        << importacao.ValoresMensagem.join(u',').toStdString() << " "
                                                        << importacao.Detalhe.toStdString();
    // All table files are present, so this is not a partial backup.
    EXPECT_FALSE(importacao.BackupParcial);
    // The import opened and closed its own transaction, since the caller had none.
    EXPECT_FALSE(Db().EmTransacao());
    const TInstantaneo depois = Instantaneo();
    for (const QString& t : TBackup::TabelasRegistro()) EXPECT_EQ(depois.at(t), antes.at(t)) << t.toStdString();
    // The next inconsistency gets a number the files did not bring.
    EXPECT_GE(Db().Consultar(QStringLiteral("SELECT GEN_ID(GEN_SFGTBG18_ARQUIVO_ID, 0) FROM RDB$DATABASE"))->Campo(0).Inteiro(), 7);
}

// The exported version file is rewritten with an older version, and three fresh TBackup objects
// import the same folder.
TEST_F(Backup_, ARegisterFromAnotherVersionHasItsLinksCheckedAgain) {
    Preencher();
    const QString g04 = QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO");
    // Every link starts in the collection and not waiting for validation, so any change made by
    // the import shows in the counts.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1, IC_VALIDACAO_VINCULO = 'N'"));
    // One link that no longer passes its rules.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'ZZ' WHERE NU_PIS = "
                                 "(SELECT MIN(NU_PIS) FROM SFGTBG04_VINCULO_EMPREGATICIO)"));
    // total counts every link, all of them set as in the collection.
    const int total = Contar(g04);
    QTemporaryDir dir;
    TBackup exportacao;
    ASSERT_TRUE(exportacao.ExportarTabelas(dir.path()));
    // Replaces the version line. The test at the end of the file shows "3.3.8" is read from this
    // line and does not match.
    Gravar(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt")), "3.3.8  - 01/01/2020\r\n");

    // Without the version check (an import of the command line) the links stay as they were.
    TBackup simples;
    // This object never calls VerificarVersao, so the import copies the links as the files hold
    // them.
    ASSERT_TRUE(simples.ImportarTabelas(dir.path()));
    EXPECT_EQ(Contar(g04, QStringLiteral("WHERE IC_ESTADO_MOVIMENTO = 1")), total);

    // Declined: every link waits for validation, and none stays in the collection.
    TBackup recusada;
    // Returns false because the version differs. The later counts show the import then treats the
    // links differently.
    EXPECT_FALSE(recusada.VerificarVersao(dir.path()));
    ASSERT_TRUE(recusada.ImportarTabelas(dir.path())) << recusada.CodigoMensagem.toStdString();
    EXPECT_EQ(Contar(g04, QStringLiteral("WHERE IC_VALIDACAO_VINCULO = 'S'")), total);
    EXPECT_EQ(Contar(g04, QStringLiteral("WHERE IC_ESTADO_MOVIMENTO = 1")), 0);

    // Accepted: each link is checked; the failing one is pending and logged as a closing inconsistency.
    TBackup aceita;
    EXPECT_FALSE(aceita.VerificarVersao(dir.path()));
    // Asks the import to run each link through its rules, instead of marking them all as waiting.
    aceita.RevalidarVinculos = true;
    ASSERT_TRUE(aceita.ImportarTabelas(dir.path())) << aceita.CodigoMensagem.toStdString();
    EXPECT_TRUE(aceita.HouveInconsistencia);
    EXPECT_EQ(Contar(g04, QStringLiteral("WHERE CO_MOVIMENTACAO = 'ZZ' AND IC_VALIDACAO_VINCULO = 'S' AND IC_ESTADO_MOVIMENTO = 0")), 1);
    // Every link except the one given 'ZZ' passes and stays in the collection: total - 1 rows.
    EXPECT_EQ(Contar(g04, QStringLiteral("WHERE IC_VALIDACAO_VINCULO = 'N' AND IC_ESTADO_MOVIMENTO = 1")), total - 1);
    EXPECT_GE(Contar(QStringLiteral("SFGTBG18_INCONSISTENCIA_ARQUIVO"), QStringLiteral("WHERE NU_ARQUIVO = 3")), 1);
}

// Each crafted line is appended to an otherwise valid export. The import must reject it with the
// expected code and point to its file and line, with the register unchanged.
TEST_F(Backup_, HostileLinesAreRefusedAndNothingChanges) {
    Preencher();
    const TInstantaneo antes = Instantaneo();
    QTemporaryDir dir;
    TBackup exportacao;
    ASSERT_TRUE(exportacao.ExportarTabelas(dir.path()));
    const QString arquivoG08 = QDir(dir.path()).filePath(kG08 + QStringLiteral(".txt"));
    const QString arquivoG21 = QDir(dir.path()).filePath(QStringLiteral("SFGTBG21_EMPREGADO_HMLGO.txt"));
    const QByteArray originalG08 = LerArquivo(arquivoG08).toLatin1();
    const QByteArray originalG21 = LerArquivo(arquivoG21).toLatin1();
    const QByteArray colunasG08 =
        R"("CO_BARRAS", "NU_IDENTIFICADOR_ARQUIVO", "NU_TIPO_INSCRICAO_GUIA", "NU_INSCRICAO_GUIA", "NO_RAZAO_SOCIAL", "DE_LOGRADOURO", )"
        R"("NU_DDD", "NU_TELEFONE", "NU_CEP", "NO_BAIRRO", "NO_LOCALIDADE", "SG_UF_GUIA_TOTALIZADORA", "NU_FPAS_GUIA", )"
        R"("NU_SIMPLES_GUIA", "NU_CNAE_GUIA", "NU_BANCO", "NU_AGENCIA", "DT_RECOLHIMENTO", "DT_QUITACAO", "DT_PROCESSAMENTO", )"
        R"("VR_TOTAL_RECOLHIDO")";
    // 21 values for the 21 columns above, in order. 'X' is NO_RAZAO_SOCIAL and 1.00 is
    // VR_TOTAL_RECOLHIDO, which the cases below replace.
    const QByteArray valoresG08 = "'B9', 'ARQ1', 1, 1, 'X', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                  "NULL, NULL, NULL, 1.00";
    // The fim parameter lets a case put text after the statement's closing parenthesis.
    const auto linha = [&](const QByteArray& colunas, const QByteArray& valores, const QByteArray& fim = ";") {
        return "INSERT INTO \"SFGTBG08_GUIA_TOTALIZADORA\" (" + colunas + ") VALUES (" + valores + ")" + fim;
    };
    {
        // The well-formed line itself is accepted: the faults below are the only difference.
        Acrescentar(arquivoG08, linha(colunasG08, valoresG08));
        // TBackup restricted to kG08 is not needed here, because a default object also accepts the
        // added row.
        TBackup b;
        ASSERT_TRUE(b.ImportarTabelas(dir.path())) << b.CodigoMensagem.toStdString() << b.Detalhe.toStdString();
        EXPECT_EQ(Contar(kG08), antes.at(kG08).size() + 1);
        // Takes the control row back out, so every case below starts from the same snapshot.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = 'B9'"));
        ASSERT_EQ(Instantaneo(), antes);
    }

    QByteArray semColuna = colunasG08;
    // An unknown column name.
    semColuna.replace("\"NU_DDD\"", "\"NU_DDDX\"");
    QByteArray colunaParcial = colunasG08;
    colunaParcial.replace("\"CO_BARRAS\"", "\"CO_BARRA\"");  // part of a real name
    QByteArray colunaRepetida = colunasG08;
    // NU_CEP now appears twice and NU_DDD not at all.
    colunaRepetida.replace("\"NU_DDD\"", "\"NU_CEP\"");
    // Each case gives a label for the trace, the line to add, the expected message code, and which
    // file receives the line.
    const struct {
        const char* nome;
        QByteArray linha;
        const char* codigo;
        bool noUltimoArquivo;  // in the file read last, after every other table was replaced
    } casos[] = {
        {"outra tabela", "INSERT INTO \"SFGTBG02_EMPRESA\" (\"NU_TIPO_INSO_EMPRA\", \"NU_INSCRICAO\") VALUES (1, 1);", "0575", false},
        {"coluna desconhecida", linha(semColuna, valoresG08), "0576", false},
        {"coluna que é parte de outro nome", linha(colunaParcial, valoresG08), "0576", false},
        {"coluna repetida", linha(colunaRepetida, valoresG08), "0576", false},
        {"segundo comando", linha(colunasG08, valoresG08, "; DELETE FROM \"SFGTBG02_EMPRESA\";"), "0574", false},
        {"aspa sem par", linha(colunasG08, QByteArray(valoresG08).replace("'X'", "'X")), "0574", false},
        {"subconsulta", linha(colunasG08, QByteArray(valoresG08).replace("'X'", "(SELECT FIRST 1 NO_EMPREGADO FROM SFGTBG03_EMPREGADO)")),
         "0574", false},
        {"texto em coluna numérica", linha(colunasG08, QByteArray(valoresG08).replace("1.00", "'1.00'")), "0577", false},
        {"data impossível", linha(colunasG08, QByteArray(valoresG08).replace("NULL, NULL, NULL, 1.00", "'02/30/2025', NULL, NULL, 1.00")),
         "0577", false},
        {"centavo fracionado", linha(colunasG08, QByteArray(valoresG08).replace("1.00", "1.005")), "0577", false},
        {"colunas diferentes da primeira linha", "INSERT INTO \"SFGTBG08_GUIA_TOTALIZADORA\" (\"CO_BARRAS\") VALUES ('B9');", "0578", false},
        {"texto maior que a coluna", linha(colunasG08, QByteArray(valoresG08).replace("'B9'", "'" + QByteArray(61, 'B') + "'")), "0583",
         false},
        {"chave repetida", linha(colunasG08, QByteArray(valoresG08).replace("'B9'", "'B2'")), "0583", false},
        {"NUL num texto", linha(colunasG08, QByteArray(valoresG08).replace("'X'", "'X' || ASCII_CHAR(0) || 'Y'")), "0577", false},
        {"linha ruim depois de todas as tabelas", "DELETE FROM \"SFGTBG02_EMPRESA\";", "0574", true},
    };
    // Both files are restored to their exported bytes before each append, so a case sees only its
    // own fault.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Gravar(arquivoG08, originalG08);
        Gravar(arquivoG21, originalG21);
        Acrescentar(c.noUltimoArquivo ? arquivoG21 : arquivoG08, c.linha);
        // Only the guias' table for the faults in its file: the whole register for the last one.
        TBackup b = c.noUltimoArquivo ? TBackup() : TBackup(kG08, QString());
        EXPECT_FALSE(b.ImportarTabelas(dir.path()));
        EXPECT_EQ(b.CodigoMensagem, QString::fromUtf8(c.codigo)) << b.Detalhe.toStdString();
        // File and line of the fault, for the message.
        ASSERT_EQ(b.ValoresMensagem.size(), 2);
        EXPECT_EQ(b.ValoresMensagem[1].toInt(), (c.noUltimoArquivo ? originalG21 : originalG08).count('\n') + 1);
        EXPECT_FALSE(Db().EmTransacao());
        EXPECT_EQ(Instantaneo(), antes);
    }
}

// A folder that does not exist is refused for both import and export, and a folder with only a
// version file is refused before anything is emptied.
TEST_F(Backup_, FolderFaultsChangeNothing) {
    Preencher();
    const TInstantaneo antes = Instantaneo();
    QTemporaryDir dir;
    TBackup b;
    EXPECT_FALSE(b.ImportarTabelas(QDir(dir.path()).filePath(QStringLiteral("nao-existe"))));
    EXPECT_EQ(b.CodigoMensagem, u"0570");
    EXPECT_FALSE(b.ExportarTabelas(QDir(dir.path()).filePath(QStringLiteral("nao-existe"))));
    EXPECT_EQ(b.CodigoMensagem, u"0570");
    // A folder without any table file would only empty the register.
    Gravar(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt")), "3.3.9\r\n");
    EXPECT_FALSE(b.ImportarTabelas(dir.path()));
    EXPECT_EQ(b.CodigoMensagem, u"0573");
    EXPECT_EQ(Instantaneo(), antes);
}

// Compares a full export with a single-table export filtered to ARQ1. Stray files and a missing
// version file are refused when ExigirVersao is set.
TEST_F(Backup_, OnlyTheFilesTheExportWritesAreTaken) {
    Preencher();
    const TInstantaneo antes = Instantaneo();
    QTemporaryDir completa, umaTabela;
    ASSERT_TRUE(TBackup().ExportarTabelas(completa.path()));
    // Exports only kG08's rows that meet the ARQ1 condition.
    ASSERT_TRUE(TBackup(kG08, TBackup::CondicaoIdentificador(QStringLiteral("ARQ1"))).ExportarTabelas(umaTabela.path()));
    const auto copiar = [&](const QString& origem, const QString& destino) {
        for (const QString& nome : QDir(origem).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(origem).filePath(nome), QDir(destino).filePath(nome)));
    };
    // Each case lists its source export, an extra file, whether VERSAO.txt is removed, whether the
    // import is restricted to kG08, and the expected code and first message value.
    const struct {
        const char* nome;
        const QTemporaryDir& origem;
        const char* arquivoExtra;  // written beside the exported files
        bool tiraVersao;
        bool umaTabela;  // the guias' table alone, as --table does
        const char* codigo;  // nullptr: imported
        const char* valor;   // the first value of the message
    } casos[] = {
        {"exportação completa", completa, nullptr, false, false, nullptr, nullptr},
        {"exportação completa, só uma tabela", completa, nullptr, false, true, nullptr, nullptr},
        {"exportação de uma tabela", umaTabela, nullptr, false, true, nullptr, nullptr},
        {"arquivo estranho", completa, "EVIL.txt", false, false, "0581", "EVIL.txt"},
        {"tabela do sistema", completa, "RDB$RELATIONS.txt", false, false, "0581", "RDB$RELATIONS.txt"},
        {"tabela fora da lista, só uma tabela", umaTabela, "SFGTBT13_MENSAGEM_SISTEMA.txt", false, true, "0581",
         "SFGTBT13_MENSAGEM_SISTEMA.txt"},
        {"nome em minúsculas", completa, "sfgtbg02_empresa.txt", false, false, "0581", "sfgtbg02_empresa.txt"},
        {"arquivo oculto", umaTabela, ".x", false, true, "0581", ".x"},
        {"sem VERSAO.txt", completa, nullptr, true, false, "0580", "VERSAO.txt"},
        {"sem VERSAO.txt, só uma tabela", umaTabela, nullptr, true, true, "0580", "VERSAO.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        copiar(c.origem.path(), dir.path());
        // The extra file holds a statement that would empty a table if it were ever run, so a
        // passing snapshot check also proves the file was never executed.
        if (c.arquivoExtra) Gravar(QDir(dir.path()).filePath(QString::fromUtf8(c.arquivoExtra)), "DELETE FROM SFGTBG02_EMPRESA;\r\n");
        if (c.tiraVersao) {
            ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt"))));
        }
        // The rows of ARQ1 only when only they were exported.
        const QString condicao = &c.origem == &umaTabela ? TBackup::CondicaoIdentificador(QStringLiteral("ARQ1")) : QString();
        TBackup b = c.umaTabela ? TBackup(kG08, condicao) : TBackup();
        // With this set, the cases without VERSAO.txt fail, and the last import below shows the
        // file is not asked for otherwise.
        b.ExigirVersao = true;
        const bool ok = b.ImportarTabelas(dir.path());
        EXPECT_EQ(ok, c.codigo == nullptr) << b.CodigoMensagem.toStdString();
        if (c.codigo) {
            EXPECT_EQ(b.CodigoMensagem, QString::fromUtf8(c.codigo)) << b.Detalhe.toStdString();
            EXPECT_EQ(b.ValoresMensagem.value(0), QString::fromUtf8(c.valor));
        }
        EXPECT_FALSE(Db().EmTransacao());
        EXPECT_EQ(Instantaneo(), antes);
    }
    // The guias an envelope carries come as their table's file alone: no version file asked.
    QTemporaryDir guias;
    ASSERT_TRUE(QFile::copy(QDir(umaTabela.path()).filePath(kG08 + QStringLiteral(".txt")),
                            QDir(guias.path()).filePath(kG08 + QStringLiteral(".txt"))));
    TBackup b(kG08, TBackup::CondicaoIdentificador(QStringLiteral("ARQ1")));
    EXPECT_TRUE(b.ImportarTabelas(guias.path())) << b.CodigoMensagem.toStdString();
    EXPECT_EQ(Instantaneo(), antes);
}

// The progress object is cancelled before the import starts, once with the import's own
// transaction and once inside the caller's.
TEST_F(Backup_, ACancelledImportEndsAsAFailedOne) {
    Preencher();
    const TInstantaneo antes = Instantaneo();
    QTemporaryDir dir;
    ASSERT_TRUE(TBackup().ExportarTabelas(dir.path()));
    for (const bool doChamador : {false, true}) {
        SCOPED_TRACE(doChamador ? "na transação do chamador" : "na própria transação");
        TProgresso progresso;
        progresso.Cancelar();
        TBackup b;
        b.Progresso = &progresso;
        if (doChamador) Db().IniciarTransacao();
        EXPECT_FALSE(b.ImportarTabelas(dir.path()));
        // Cancelled() reports the stop, and the message stays empty, so callers can tell a cancel
        // from a fault.
        EXPECT_TRUE(b.Cancelado());
        // No fault to report: the caller says it was cancelled.
        EXPECT_EQ(b.CodigoMensagem, QString());
        EXPECT_TRUE(b.Resumo.empty());
        // The import never closes a transaction the caller opened, even when cancelled.
        EXPECT_EQ(Db().EmTransacao(), doChamador);
        EXPECT_EQ(Instantaneo(), antes);
        // Commits the caller's transaction, which holds no changes, and the final check shows
        // nothing leaked.
        if (doChamador) Db().Confirmar();
    }
    EXPECT_EQ(Instantaneo(), antes);
}

// A directory named like a table file makes writing that table fail partway through the export.
TEST_F(Backup_, ATableFileThatCannotBeWrittenFailsTheExportAndLeavesNothing) {
    Preencher();
    QTemporaryDir dir;
    const QDir pasta(dir.path());
    // An older backup in the folder, and a path of one table taken by a folder.
    Gravar(pasta.filePath(QStringLiteral("SFGTBG02_EMPRESA.txt")), "antigo\r\n");
    ASSERT_TRUE(pasta.mkdir(QStringLiteral("SFGTBG03_EMPREGADO.txt")));
    TBackup b;
    EXPECT_FALSE(b.ExportarTabelas(dir.path()));
    EXPECT_EQ(b.CodigoMensagem, u"0572");
    EXPECT_EQ(b.ValoresMensagem, QStringList{QStringLiteral("SFGTBG03_EMPREGADO.txt")});
    // No version file, no table files, the old one as it was: nothing a restore would take.
    EXPECT_EQ(pasta.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SFGTBG02_EMPRESA.txt")});
    EXPECT_EQ(LerArquivo(pasta.filePath(QStringLiteral("SFGTBG02_EMPRESA.txt"))), u"antigo\r\n");
}

// The import runs inside a transaction the caller opened, and the caller keeps control of it.
TEST_F(Backup_, TheCallersTransactionIsLeftToTheCaller) {
    Preencher();
    const TInstantaneo antes = Instantaneo();
    QTemporaryDir dir;
    TBackup exportacao;
    ASSERT_TRUE(exportacao.ExportarTabelas(dir.path()));
    // alterado is the state before the caller's transaction; antes is the exported state.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG03_EMPREGADO"));
    const TInstantaneo alterado = Instantaneo();
    const QString outra = QStringLiteral("SELECT COUNT(*) FROM SFGTBT24_INSTITUICAO_CNSGTRA WHERE CO_INSTITUICAO_CNSGTRA = 'ZZZ'");

    // Success: nothing committed; the caller's rollback takes the import back too.
    Db().IniciarTransacao();
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT24_INSTITUICAO_CNSGTRA VALUES ('ZZZ', 'do chamador')"));
    TBackup b;
    // The same b is reused below for the failing import.
    ASSERT_TRUE(b.ImportarTabelas(dir.path())) << b.CodigoMensagem.toStdString() << b.Detalhe.toStdString();
    ASSERT_TRUE(Db().EmTransacao());
    EXPECT_EQ(Instantaneo(), antes);
    // The caller's rollback undoes both the import and the caller's own insert.
    Db().Desfazer();
    EXPECT_EQ(Instantaneo(), alterado);
    EXPECT_EQ(Db().Consultar(outra)->Campo(0).Inteiro(), 0);

    // Failure: only the import's own work is undone; the caller's stays, open.
    Acrescentar(QDir(dir.path()).filePath(QStringLiteral("SFGTBG21_EMPREGADO_HMLGO.txt")), "DROP TABLE SFGTBG02_EMPRESA;");
    Db().IniciarTransacao();
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT24_INSTITUICAO_CNSGTRA VALUES ('ZZZ', 'do chamador')"));
    EXPECT_FALSE(b.ImportarTabelas(dir.path()));
    EXPECT_EQ(b.CodigoMensagem, u"0574");
    ASSERT_TRUE(Db().EmTransacao());
    // The import's work is undone, but the caller's insert and its open transaction remain.
    EXPECT_EQ(Instantaneo(), alterado);
    EXPECT_EQ(Db().Consultar(outra)->Campo(0).Inteiro(), 1);
    // Committing afterwards keeps the caller's row, so the failed import did not spoil the
    // transaction.
    Db().Confirmar();
    EXPECT_EQ(Db().Consultar(outra)->Campo(0).Inteiro(), 1);
}

// Exports and imports only kG08's rows that meet the ARQ1 condition.
TEST_F(Backup_, OneTableWithTheRowsOfOneFile) {
    Preencher();
    QTemporaryDir dir;
    TBackup exportacao(kG08, TBackup::CondicaoIdentificador(QStringLiteral("ARQ1")));
    ASSERT_TRUE(exportacao.ExportarTabelas(dir.path()));
    // Only the table's file and the version file are written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{kG08 + QStringLiteral(".txt"), QStringLiteral("VERSAO.txt")}));
    const QString arquivo = QDir(dir.path()).filePath(kG08 + QStringLiteral(".txt"));
    const QString texto = LerArquivo(arquivo);
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("'ARQ1'")));

    // The guias of file ARQ1 go; the import brings them back and touches nothing else.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG08_GUIA_TOTALIZADORA WHERE NU_IDENTIFICADOR_ARQUIVO = 'ARQ1'"));
    // This change falls outside the ARQ1 condition, so the import must leave it alone.
    Db().Executar(QStringLiteral("UPDATE SFGTBG08_GUIA_TOTALIZADORA SET NO_RAZAO_SOCIAL = 'MUDOU' WHERE NU_IDENTIFICADOR_ARQUIVO = 'ARQ2'"));
    const int vinculos = Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"));
    // A fresh object for each import. ColunaExigida and ValorExigido require every imported row to
    // carry ARQ1 in that column.
    auto importacao = [&] {
        TBackup b(kG08, TBackup::CondicaoIdentificador(QStringLiteral("ARQ1")));
        b.ColunaExigida = QStringLiteral("NU_IDENTIFICADOR_ARQUIVO");
        b.ValorExigido = QStringLiteral("ARQ1");
        return b;
    };
    TBackup b = importacao();
    ASSERT_TRUE(b.ImportarTabelas(dir.path())) << b.CodigoMensagem.toStdString() << b.Detalhe.toStdString();
    EXPECT_EQ(Contar(kG08, QStringLiteral("WHERE NU_IDENTIFICADOR_ARQUIVO = 'ARQ1'")), 1);
    // The ARQ2 row still holds its edit, so the import replaced only the rows of ARQ1.
    EXPECT_EQ(Contar(kG08, QStringLiteral("WHERE NO_RAZAO_SOCIAL = 'MUDOU'")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), vinculos);

    // A row of another file inside it would land outside the rows it replaces.
    const TInstantaneo antes = Instantaneo();
    QString outra = texto;
    // The copy differs from the original row in its ARQ1 values and in one other quoted value.
    outra.replace(QStringLiteral("'ARQ1'"), QStringLiteral("'ARQ2'")).replace(QStringLiteral("'8580"), QStringLiteral("'9580"));
    // trimmed() drops the copied CRLF, because Acrescentar adds its own.
    Acrescentar(arquivo, outra.trimmed().toLatin1());
    b = importacao();
    EXPECT_FALSE(b.ImportarTabelas(dir.path()));
    EXPECT_EQ(b.CodigoMensagem, u"0579");
    EXPECT_EQ(Instantaneo(), antes);
}

// A table file that lacks a column is refused as a changed structure, unless the backup is
// partial.
TEST_F(Backup_, AColumnTheFilesLackIsAChangedStructureUnlessTheBackupIsPartial) {
    Preencher();
    QTemporaryDir dir;
    TBackup exportacao;
    ASSERT_TRUE(exportacao.ExportarTabelas(dir.path()));
    const TInstantaneo antes = Instantaneo();
    // The opening of the collection as an older version would have written it.
    const QString g01 = QDir(dir.path()).filePath(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO.txt"));
    // Only two columns, so every other column of the table is missing from the file.
    Gravar(g01, "INSERT INTO \"SFGTBG01_ABERTURA_RECOLHIMENTO\" (\"NU_TIPO_INSO_EMPRA\", \"NU_INSCRICAO\") VALUES (1, 123);\r\n");
    TBackup b;
    EXPECT_FALSE(b.ImportarTabelas(dir.path()));
    EXPECT_TRUE(b.EstruturaAlterada);
    EXPECT_EQ(b.CodigoMensagem, u"0479");
    EXPECT_EQ(Instantaneo(), antes);

    // Without the file of the last table, the backup is partial: no structure
    // test, and that table ends empty.
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("SFGTBG21_EMPREGADO_HMLGO.txt"))));
    TBackup parcial;
    ASSERT_TRUE(parcial.ImportarTabelas(dir.path())) << parcial.CodigoMensagem.toStdString() << parcial.Detalhe.toStdString();
    EXPECT_TRUE(parcial.BackupParcial);
    EXPECT_FALSE(parcial.EstruturaAlterada);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG21_EMPREGADO_HMLGO")), 0);
    // The row is imported, and DT_PAGAMENTO, a column the file lacks, ends NULL.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO"), QStringLiteral("WHERE NU_INSCRICAO = 123 AND DT_PAGAMENTO IS NULL")), 1);
}

// Runs without Preencher, so the export writes the empty register.
TEST_F(Backup_, VersionFileAndCleaning) {
    QTemporaryDir dir;
    TBackup b;
    // The empty folder has no version file to verify.
    EXPECT_FALSE(b.VerificarVersao(dir.path()));
    ASSERT_TRUE(b.ExportarTabelas(dir.path()));
    EXPECT_TRUE(b.VerificarVersao(dir.path()));
    EXPECT_TRUE(b.MesmaVersao);
    // The export stamps its own version, which then matches.
    EXPECT_EQ(b.VersaoBackup, u"3.3.9");
    Gravar(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt")), "3.3.8  - 01/01/2020\r\n");
    EXPECT_FALSE(b.VerificarVersao(dir.path()));
    // Only the version number at the start of the line is kept, without the text that follows it.
    EXPECT_EQ(b.VersaoBackup, u"3.3.8");
    // An empty register exports empty files, and an empty file empties its table.
    EXPECT_EQ(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("SFGTBG02_EMPRESA.txt"))).size(), 0);
    Gravar(QDir(dir.path()).filePath(QStringLiteral("outro.txt")), "x");
    // Cleaning removes the files an export writes and keeps a file it does not recognise.
    b.LimparPasta(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("outro.txt")});
}

}  // namespace
