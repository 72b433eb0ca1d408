// kdvl-cli export-tables and import-tables, run as the user runs them.
#include "BancoTeste.h"
#include "core/DBUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kdvl::teste::TBancoTeste;

namespace {

// A fixture over the test register; each test runs the command line against it.
class ComandosTabelas : public TBancoTeste {
protected:
    // Returns the first column of the first row as an integer.
    int Contar(const QString& sql) { return Db().Consultar(sql)->Campo(0).Inteiro(); }
    void Preencher() {
        // The employer's name holds an apostrophe and a line feed, so export and import must carry
        // both; the two guias belong to identifiers ARQ1 and ARQ2.
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
                                     "VALUES (1, 12345678000199, 'D''AVILA' || ASCII_CHAR(10) || 'LTDA', 'R')"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO, VR_TOTAL_RECOLHIDO) "
                                     "VALUES ('B1', 'ARQ1', 10.5)"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO, VR_TOTAL_RECOLHIDO) "
                                     "VALUES ('B2', 'ARQ2', 20)"));
    }
};

TEST_F(ComandosTabelas, ExportThenImportPrintsEachTable) {
    Preencher();
    QTemporaryDir dir;
    const auto exportacao = ExecutarCli({QStringLiteral("export-tables"), dir.path()});
    ASSERT_EQ(exportacao.codigo, 0) << exportacao.erro.toStdString();
    // Export prints 24 lines and writes 24 files; the import below prints 23 lines.
    EXPECT_EQ(exportacao.linhas.size(), 24);
    EXPECT_TRUE(exportacao.linhas.contains(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA: 2 linhas exportadas")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 24);

    // Only the employers are emptied before the import brings them back.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA"));
    const auto importacao = ExecutarCli({QStringLiteral("import-tables"), dir.path()});
    ASSERT_EQ(importacao.codigo, 0) << importacao.erro.toStdString();
    EXPECT_EQ(importacao.linhas.size(), 23);
    EXPECT_TRUE(importacao.linhas.contains(QStringLiteral("SFGTBG02_EMPRESA: 1 linhas importadas")));
    // The name came back with its apostrophe and line feed intact.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA WHERE NO_RAZAO_SOCIAL = 'D''AVILA' || ASCII_CHAR(10) || 'LTDA'")), 1);
}

TEST_F(ComandosTabelas, OneTableByConditionAndByIdentifier) {
    Preencher();
    QTemporaryDir dir;
    // --where limits the export of the one table to ARQ1's guia.
    const auto exportacao = ExecutarCli({QStringLiteral("export-tables"), dir.path(), QStringLiteral("--table"),
                                         QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), QStringLiteral("--where"),
                                         QStringLiteral("NU_IDENTIFICADOR_ARQUIVO = 'ARQ1'")});
    ASSERT_EQ(exportacao.codigo, 0) << exportacao.erro.toStdString();
    EXPECT_EQ(exportacao.linhas.first(), QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA: 1 linhas exportadas"));

    // B1 is removed so the import has one row to restore.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = 'B1'"));
    const auto importacao = ExecutarCli({QStringLiteral("import-tables"), dir.path(), QStringLiteral("--table"),
                                         QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), QStringLiteral("--identifier"), QStringLiteral("ARQ1")});
    ASSERT_EQ(importacao.codigo, 0) << importacao.erro.toStdString();
    // Only the named table is imported, with the one row for ARQ1.
    EXPECT_EQ(importacao.linhas, QStringList{QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA: 1 linhas importadas")});
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA")), 2);

    // The file holds ARQ1's guia: under another identifier it is refused.
    const auto outro = ExecutarCli({QStringLiteral("import-tables"), dir.path(), QStringLiteral("--table"),
                                    QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), QStringLiteral("--identifier"), QStringLiteral("ARQ2")});
    // The file's guia belongs to ARQ1, so importing it as ARQ2 exits 1 with 0579 and the table
    // keeps its 2 rows.
    EXPECT_EQ(outro.codigo, 1);
    EXPECT_TRUE(outro.erro.contains(QStringLiteral("0579"))) << outro.erro.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA")), 2);
}

TEST_F(ComandosTabelas, RefusalsWriteAndChangeNothing) {
    Preencher();
    QTemporaryDir dir;
    const QString pasta = dir.path();
    const QString g08 = QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA");
    // Each case has its arguments, its exit code and a message code, or null for an argument
    // error.
    const struct {
        const char* nome;
        QStringList args;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"dois comandos na condição", {QStringLiteral("export-tables"), pasta, QStringLiteral("--table"), g08, QStringLiteral("--where"),
                                        QStringLiteral("1=1; DELETE FROM SFGTBG02_EMPRESA")}, 1, "0582"},
        {"tabela fora da lista", {QStringLiteral("export-tables"), pasta, QStringLiteral("--table"), QStringLiteral("SFGTBT13_MENSAGEM_SISTEMA")},
         1, "0581"},
        {"condição sem tabela", {QStringLiteral("export-tables"), pasta, QStringLiteral("--where"), QStringLiteral("1=1")}, 2, nullptr},
        {"pasta inexistente", {QStringLiteral("export-tables"), pasta + QStringLiteral("/nao")}, 1, "0570"},
        {"exportar num arquivo", {QStringLiteral("export-tables"), QDir(Pasta()).filePath(QStringLiteral("PSMN.ini"))}, 1, "0591"},
        {"importar de um arquivo", {QStringLiteral("import-tables"), QDir(Pasta()).filePath(QStringLiteral("PSMN.ini"))}, 1, "0591"},
        {"tabela sem identificador", {QStringLiteral("import-tables"), pasta, QStringLiteral("--table"), QStringLiteral("SFGTBG02_EMPRESA"),
                                       QStringLiteral("--identifier"), QStringLiteral("ARQ1")}, 1, "0585"},
        {"pasta sem arquivos", {QStringLiteral("import-tables"), pasta}, 1, "0573"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto s = ExecutarCli(c.args);
        EXPECT_EQ(s.codigo, c.codigo);
        if (c.mensagem) {
            EXPECT_TRUE(s.erro.contains(QString::fromUtf8(c.mensagem))) << s.erro.toStdString();
        }
        // No refused export may write a file, and the last case depends on the folder still being
        // empty.
        EXPECT_TRUE(QDir(pasta).isEmpty());
    }

    // A hostile line: exit 1, the message, the register as it was.
    QFile f(QDir(pasta).filePath(g08 + QStringLiteral(".txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("INSERT INTO \"SFGTBG08_GUIA_TOTALIZADORA\" (\"CO_BARRAS\") VALUES ('X'); DELETE FROM \"SFGTBG02_EMPRESA\";\r\n");
    f.close();
    QFile versao(QDir(pasta).filePath(QStringLiteral("VERSAO.txt")));
    ASSERT_TRUE(versao.open(QIODevice::WriteOnly));
    versao.write("3.3.9\r\n");
    versao.close();
    const auto s = ExecutarCli({QStringLiteral("import-tables"), pasta, QStringLiteral("--table"), g08});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.contains(QStringLiteral("0574"))) << s.erro.toStdString();
    // Neither the INSERT nor the DELETE took effect.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA")), 1);
}

// Each case copies a fresh, correct export and breaks it in one way.
TEST_F(ComandosTabelas, FoldersTheExportDidNotWriteAreRefusedByName) {
    Preencher();
    QTemporaryDir exportada;
    ASSERT_EQ(ExecutarCli({QStringLiteral("export-tables"), exportada.path()}).codigo, 0);
    // A guia the export does not hold: an import that ran would take it away.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO) VALUES ('B4', 'ARQ4')"));
    const QString g08 = QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA.txt");
    const struct {
        const char* nome;
        const char* arquivo;  // written into the exported folder (nullptr: VERSAO.txt removed)
        QByteArray conteudo;
        const char* mensagem;
    } casos[] = {
        {"arquivo estranho", "EVIL.txt", "DELETE FROM SFGTBG02_EMPRESA;\r\n", "A tabela EVIL.txt não é uma das tabelas exportadas"},
        {"tabela do sistema", "RDB$RELATIONS.txt",
         "INSERT INTO \"RDB$RELATIONS\" (\"RDB$RELATION_NAME\") VALUES ('X');\r\n",
         "A tabela RDB$RELATIONS.txt não é uma das tabelas exportadas"},
        {"sem VERSAO.txt", nullptr, {}, "Arquivo VERSAO.txt"},
        {"NUL num texto", "SFGTBG08_GUIA_TOTALIZADORA.txt", {}, "Arquivo SFGTBG08_GUIA_TOTALIZADORA.txt, linha 3: valor inválido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        // Copies every exported file into the case's own folder.
        for (const QString& nome : QDir(exportada.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(exportada.path()).filePath(nome), QDir(dir.path()).filePath(nome)));
        if (!c.arquivo) {
            ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt"))));
        } else if (QString::fromUtf8(c.arquivo) == g08) {
            // A third guia, a copy of the last with other keys, its identifier holding a NUL.
            QFile f(QDir(dir.path()).filePath(g08));
            // Append makes every write go to the end of the file, while seek(0) lets readAll read
            // it from the start.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
            f.seek(0);
            // The last non-empty line of the guia file is appended as a third guia, with barcode
            // 'B… turned into 'N… and a NUL placed inside the identifier 'ARQ….
            QByteArray linha = f.readAll().trimmed().split('\n').last().trimmed();
            linha.replace("'B", "'N").replace("'ARQ", "'A' || ASCII_CHAR(0) || 'RQ");
            f.write(linha + "\r\n");
        } else {
            QFile f(QDir(dir.path()).filePath(QString::fromUtf8(c.arquivo)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        // With or without --table, the folder is refused whole.
        for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--table"), QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA")}}) {
            SCOPED_TRACE(extra.join(u' ').toStdString());
            const auto s = ExecutarCli(QStringList{QStringLiteral("import-tables"), dir.path()} + extra);
            EXPECT_EQ(s.codigo, 1);
            EXPECT_TRUE(s.erro.contains(QString::fromUtf8(c.mensagem))) << s.erro.toStdString();
            EXPECT_TRUE(s.linhas.isEmpty());
            EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA")), 1);
            EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA")), 3);
        }
    }
}

}  // namespace
