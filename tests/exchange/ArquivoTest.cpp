// The file base: reading whole files as lines, the path checks, and the
// inconsistency log written through the file object.
#include "BancoTeste.h"
#include "core/Win1252.h"
#include "exchange/Arquivo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Writes the bytes unchanged and returns the path. Reusing a name overwrites the file, as each
// case below does with linhas.txt.
QString Gravar(const QTemporaryDir& dir, const QString& nome, const QByteArray& dados) {
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
    return caminho;
}

QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

}  // namespace

TEST(Arquivo, LineEndsAsTheFilesUseThem) {
    struct Caso {
        const char* oQue;
        QByteArray dados;
        QStringList linhas;
    };
    // CR LF, lone LF and lone CR each end a line, and LF followed by CR counts as two ends. A
    // final line end adds no empty line, and trailing blanks are kept.
    const Caso casos[] = {
        {"CR LF", "00A\r\n10B\r\n90C\r\n", {"00A", "10B", "90C"}},
        {"LF only", "00A\n10B\n", {"00A", "10B"}},
        {"CR only", "00A\r10B\r", {"00A", "10B"}},
        {"last line without a line end", "00A\r\n90C", {"00A", "90C"}},
        {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"an empty line in the middle stays", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"LF then CR are two line ends", "a\n\rb", {"a", "", "b"}},
        {"a final empty line before the end", "a\r\n\r\n", {"a", ""}},
        {"blanks at the end of a line are kept", "a  \r\n", {"a  "}},
        {"only a line end", "\r\n", {""}},
        {"empty file", "", {}},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        TArquivo a;
        a.NomeArquivo = Gravar(dir, QStringLiteral("linhas.txt"), c.dados);
        ASSERT_TRUE(a.AbrirLeitura()) << c.oQue;
        EXPECT_EQ(a.Linhas, c.linhas) << c.oQue;
        EXPECT_TRUE(a.Aberto) << c.oQue;
        // After AbrirLeitura, Modo is "L"; CarregarLinhas checks this later.
        EXPECT_EQ(a.Modo, QStringLiteral("L")) << c.oQue;
        a.Fechar();
        EXPECT_FALSE(a.Aberto) << c.oQue;
        // DividirLinhas splits raw bytes the same way the file reading does.
        EXPECT_EQ(DividirLinhas(c.dados), c.linhas) << c.oQue;
    }
}

TEST(Arquivo, Windows1252BytesSurviveReadAndWrite) {
    // É, ç, ã, €, a curly quote and an undefined byte (0x81).
    const QByteArray linha1("40JOS\xC9 CONCEI\xC7\xC3O \x80\x93\x81", 20);
    const QByteArray dados = linha1 + "\r\n" + QByteArray("90D'\xC1VILA");
    QTemporaryDir dir;
    TArquivo a;
    a.NomeArquivo = Gravar(dir, QStringLiteral("acentos.re"), dados);
    ASSERT_TRUE(a.AbrirLeitura());
    ASSERT_EQ(a.Linhas.size(), 2);
    // Every byte maps to one character, and 0x81 becomes U+0081. Character positions therefore
    // equal byte positions, and the undefined byte survives.
    EXPECT_EQ(a.Linhas[0], QStringLiteral("40JOSÉ CONCEIÇÃO €“") + QChar(0x81));
    EXPECT_EQ(a.Linhas[0].size(), 20);  // one character per byte: positions are bytes
    EXPECT_EQ(a.Linhas[1], QStringLiteral("90D'ÁVILA"));
    // Encoding the characters back gives exactly the original bytes.
    EXPECT_EQ(CodificarWin1252(a.Linhas[0]), linha1);

    const QString copia = dir.filePath(QStringLiteral("copia.re"));
    ASSERT_TRUE(GravarLinhas(copia, a.Linhas));
    // GravarLinhas ends every line with CR LF, including the last, so the copy gains one line end
    // at the end.
    EXPECT_EQ(Ler(copia), dados + "\r\n");
}

TEST(Arquivo, WritingIntoAMissingFolderFailsAndLeavesNothing) {
    QTemporaryDir dir;
    EXPECT_FALSE(GravarLinhas(dir.filePath(QStringLiteral("nao/existe/x.txt")), {QStringLiteral("a")}));
    // An empty list still writes a file, with no bytes and no line ends.
    EXPECT_TRUE(GravarLinhas(dir.filePath(QStringLiteral("vazio.txt")), {}));
    EXPECT_EQ(Ler(dir.filePath(QStringLiteral("vazio.txt"))), QByteArray());
}

TEST(Arquivo, PathChecks) {
    QTemporaryDir dir;
    const QString existente = Gravar(dir, QStringLiteral("KDVL.re"), "00\r\n");
    const QString pipe = dir.filePath(QStringLiteral("pipe.re"));
    // Creates a named pipe with no writer, to check it is refused without being opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Caso {
        const char* oQue;
        QString nome;
        bool caminhoValido;
        bool irregular;  // refused as no regular file (not merely missing)
    };
    const Caso casos[] = {
        {"empty name", QString(), false, false},
        {"missing folder", dir.filePath(QStringLiteral("sem-pasta/KDVL.re")), false, false},
        {"missing file in an existing folder", dir.filePath(QStringLiteral("outro.re")), true, false},
        {"a folder, not a file", dir.path(), true, true},
        {"a named pipe without a writer (would block forever)", pipe, true, true},
        {"a device", QStringLiteral("/dev/zero"), true, true},
    };
    for (const Caso& c : casos) {
        TArquivo a;
        a.NomeArquivo = c.nome;
        // ValidarCaminho(true) checks the folder rather than the file, so a missing file in an
        // existing folder passes. In every case AbrirLeitura still fails, leaves Aberto false and
        // Linhas empty, and ArquivoIrregular sets a non-regular path apart from a missing one.
        EXPECT_EQ(a.ValidarCaminho(true), c.caminhoValido) << c.oQue;
        EXPECT_FALSE(a.AbrirLeitura()) << c.oQue;
        EXPECT_EQ(a.ArquivoIrregular, c.irregular) << c.oQue;
        EXPECT_FALSE(a.Aberto) << c.oQue;
        EXPECT_TRUE(a.Linhas.isEmpty()) << c.oQue;
    }

    TArquivo a;
    a.NomeArquivo = existente;
    ASSERT_TRUE(a.AbrirLeitura());
    // Already open: the path check with verificarAberto refuses a second opening.
    EXPECT_FALSE(a.ValidarCaminho(true));
    // With false, the check skips the test for a file already open.
    EXPECT_TRUE(a.ValidarCaminho(false));
    // The second opening is refused, but the first stays open and its lines can still be loaded.
    EXPECT_FALSE(a.AbrirLeitura());
    EXPECT_TRUE(a.Aberto);
    EXPECT_TRUE(a.CarregarLinhas());
    a.Fechar();
    a.Fechar();  // closing twice does nothing
    EXPECT_FALSE(a.Aberto);
    ASSERT_TRUE(a.AbrirLeitura());  // and it opens again
    a.Fechar();

    // Deletes the file on disk; calling it on a missing file does not fail.
    a.ExcluirArquivo();
    EXPECT_FALSE(QFile::exists(existente));
    a.ExcluirArquivo();  // a missing file is no error
}

TEST(Arquivo, LoadingLinesNeedsAFileOpenForReading) {
    TArquivo a;
    try {
        // With no file open, CarregarLinhas throws an EFalha with this text instead of returning
        // false.
        a.CarregarLinhas();
        FAIL() << "loaded a file that is not open";
    } catch (const EFalha& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Arquivo não aberto para Leitura."));
    }
    QTemporaryDir dir;
    a.NomeArquivo = Gravar(dir, QStringLiteral("a.txt"), "x");
    ASSERT_TRUE(a.AbrirLeitura());
    // Only Modo is changed. That is enough for CarregarLinhas to refuse a file that is really open
    // for reading.
    a.Modo = QStringLiteral("G");
    try {
        a.CarregarLinhas();
        FAIL() << "loaded a file not opened for reading";
    } catch (const EFalha& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Execução não permitida pois o Arquivo não está aberto para Leitura."));
    }
}

TEST(Arquivo, ImportAndProcessBelongToTheFileClasses) {
    TArquivo a;
    // The base class throws for both; the file classes provide Importar and Processar.
    EXPECT_THROW(a.Importar(), EFalha);
    EXPECT_THROW(a.Processar(), EFalha);
}

// ---- the log through the file object ----------------------------------------

class ArquivoLog_ : public TBancoTeste {
protected:
    // Counts log rows; onde, when given, is appended as the WHERE clause.
    qint64 Contar(const QString& onde = QString()) {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM SFGTBG18_INCONSISTENCIA_ARQUIVO ") + onde)
            ->Campo(QStringLiteral("N")).Inteiro64();
    }
    static void Registrar(TArquivo& a, int mensagem, const QString& conteudo = QStringLiteral("X"), int linha = 1) {
        // Fills every field of the log row, so a failure cannot come from a missing value.
        a.IncluirInconsistencia({.Mensagem = mensagem,
                                 .Linha = linha,
                                 .CodigoRegistro = QStringLiteral("40"),
                                 .Conteudo = conteudo,
                                 .NomeEmpregado = QStringLiteral("MARIA"),
                                 .DataAdmissao = QStringLiteral("05032009"),
                                 .Categoria = QStringLiteral("1"),
                                 .Pis = QStringLiteral("12345678901"),
                                 .RazaoSocial = QStringLiteral("EMPRESA"),
                                 .InscricaoEmpresa = QStringLiteral("12345678000190"),
                                 .TipoInscricaoEmpresa = QStringLiteral("1"),
                                 .NomeResponsavel = QStringLiteral("RESPONSAVEL"),
                                 .InscricaoResponsavel = QStringLiteral("11222333000181"),
                                 .TipoInscricaoResponsavel = QStringLiteral("1")});
    }
};

TEST_F(ArquivoLog_, RecordingLeavesTheCodeAndAnUnknownMessageStopsTheRun) {
    TArquivo a;
    a.TipoArquivo = 1;
    Registrar(a, 135);
    // CodigoMensagem holds the last recorded message as four zero-padded digits.
    EXPECT_EQ(a.CodigoMensagem, QStringLiteral("0135"));
    Registrar(a, 11);
    EXPECT_EQ(a.CodigoMensagem, QStringLiteral("0011"));
    EXPECT_EQ(Contar(QStringLiteral("WHERE NU_ARQUIVO = 1")), 2);

    // A run that records an error without a text is ended, with nothing recorded.
    int registrados = 0;
    try {
        // 385 is recorded. The unknown 9876 then throws EAbortarProcesso with an empty text, so
        // 113 never runs.
        for (int m : {385, 9876, 113}) {
            Registrar(a, m);
            ++registrados;
        }
        FAIL() << "the run went on after an unknown message";
    } catch (const EAbortarProcesso& e) {
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_EQ(registrados, 1);
    // The count of 3 is 135, 11 and 385. The unknown message sets code 0396 but adds no row.
    EXPECT_EQ(a.CodigoMensagem, QStringLiteral("0396"));
    EXPECT_EQ(Contar(), 3);
    EXPECT_EQ(Contar(QStringLiteral("WHERE NU_MENSAGEM = 9876")), 0);
}

TEST_F(ArquivoLog_, DeletingTheLogOfOneKindKeepsTheOthers) {
    TArquivo folha, saldo;
    folha.TipoArquivo = 1;
    saldo.TipoArquivo = 2;
    Registrar(folha, 135);
    Registrar(folha, 113);
    Registrar(saldo, 401);
    // Deletes only the rows of its own TipoArquivo; returns true even when there is nothing left
    // to delete.
    EXPECT_TRUE(folha.ExcluirInconsistencias());
    EXPECT_EQ(Contar(QStringLiteral("WHERE NU_ARQUIVO = 1")), 0);
    EXPECT_EQ(Contar(QStringLiteral("WHERE NU_ARQUIVO = 2")), 1);
    EXPECT_TRUE(folha.ExcluirInconsistencias());  // nothing left to delete is no failure
}

TEST_F(ArquivoLog_, RowsWrittenThroughTheStatementObjectSurviveARollback) {
    const QString registro = QStringLiteral(
        "INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, NU_ARQUIVO) VALUES ('%1', 3)");
    auto contarRegistro = [&] {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM SFGTBG13_ARQUIVO"))->Campo(QStringLiteral("N")).Inteiro64();
    };

    // Statement object without a transaction of its own yet: each row commits by itself.
    {
        TArquivo a;
        a.TipoArquivo = 3;
        // With ComandoSQL set, the log rows are written through this statement object instead of
        // the main connection.
        TComando comando(Db());
        a.ComandoSQL = &comando;
        Db().IniciarTransacao();
        Db().Executar(registro.arg(QStringLiteral("A")));
        Registrar(a, 422, QStringLiteral("primeiro"));
        Registrar(a, 449, QStringLiteral("segundo"));
        // Rolling back the main transaction removes row A but keeps both log rows, since each
        // committed on its own.
        Db().Desfazer();
    }
    // Statement object with its transaction open: committed apart from the main one.
    {
        TArquivo a;
        a.TipoArquivo = 3;
        TComando comando(Db());
        comando.IniciarTransacao();
        a.ComandoSQL = &comando;
        Db().IniciarTransacao();
        Db().Executar(registro.arg(QStringLiteral("B")));
        Registrar(a, 377, QStringLiteral("terceiro"));
        // The statement's own transaction commits its row before the main rollback removes row B.
        comando.Confirmar();
        Db().Desfazer();
    }
    // Neither registry row remains, while all three log rows written through the statement objects
    // do.
    EXPECT_EQ(contarRegistro(), 0);
    EXPECT_EQ(Contar(QStringLiteral("WHERE NU_ARQUIVO = 3")), 3);

    // Without the statement object the row belongs to the main transaction and goes with it.
    TArquivo a;
    a.TipoArquivo = 3;
    Db().IniciarTransacao();
    Registrar(a, 422, QStringLiteral("desfeito"));
    // Written through the main connection, the row goes with the rollback, so the count stays at
    // 3.
    Db().Desfazer();
    EXPECT_EQ(Contar(QStringLiteral("WHERE NU_ARQUIVO = 3")), 3);
}
