// kdvl-cli request-balance, request-resend and import-resend-notice.
#include "BancoTeste.h"
#include "SolicitacaoTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// A fixture with the responsible party, two employers and four links, three of which carry
// termination data; the requests below are built from these rows only.
class CliSolicitacao_ : public TBancoTeste {
protected:
    void SetUp() override {
        // The base SetUp runs first, since Db() is used right after it.
        TBancoTeste::SetUp();
        InserirResponsavel(Db());
        // This employer's name sorts after the second one's, which the record order checked below
        // depends on.
        Empresa(1, 191, QStringLiteral("INDUSTRIA BB LTDA"));
        Empresa(2, 111111111118LL, QStringLiteral("CASA DA FAMILIA"));
        Vinculo(1, 191, 12056412545LL, QStringLiteral("JOSE DA SILVA"), true);
        Vinculo(1, 191, 17032189759LL, QStringLiteral("ANA PEREIRA"), true);
        // No termination row, so --all leaves this link out and a request naming it is refused.
        Vinculo(1, 191, 21098765430LL, QStringLiteral("SEM RESCISAO"), false);
        Vinculo(2, 111111111118LL, 30000000001LL, QStringLiteral("MARIA SOUZA"), true);
        // Fails the test when the temporary output folder could not be made.
        ASSERT_TRUE(saida_.isValid());
    }
    // The name is placed into the SQL as given, so it must hold no quote.
    void Empresa(int tipo, qint64 inscricao, const QString& nome) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, SG_UF, NO_RAZAO_SOCIAL, "
                                     "IC_ESTADO_EMPRESA) VALUES (%1, %2, 'SP', '%3', 'E')")
                          .arg(tipo)
                          .arg(inscricao)
                          .arg(nome));
    }
    // Each link has category 1 and admission 2015-03-02. With rescisao set, the termination row is
    // inserted under the same five key columns.
    void Vinculo(int tipo, qint64 inscricao, qint64 pis, const QString& nome, bool rescisao) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, '%2')").arg(pis).arg(nome));
        const QString chave = QStringLiteral("(NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO) "
                                             "VALUES (%1, %2, %3, 1, '2015-03-02')")
                                  .arg(tipo)
                                  .arg(inscricao)
                                  .arg(pis);
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO ") + chave);
        if (rescisao) Db().Executar(QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO ") + chave);
    }
    // tabela may carry a WHERE clause, and several checks pass one.
    int Contar(const QString& tabela) {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabela)->Campo(QStringLiteral("N")).Inteiro();
    }
    QString Saida(const QString& nome) const { return QDir(saida_.path()).filePath(nome); }
    // The plain file, taken out of the envelope by the command line.
    QStringList Conteudo(const QString& envelope, const QString& nome) {
        QTemporaryDir destino;
        const TSaidaCli s = ExecutarCli({QStringLiteral("envelope"), QStringLiteral("extract"), envelope, nome, destino.path()});
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        QFile f(QDir(destino.path()).filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir saida_;
};

// Builds a --guia argument: type, registration, a fixed date and the line, joined by colons.
QString Guia(const QString& tipo, const QString& inscricao, const QString& linha) {
    return tipo + u':' + inscricao + QStringLiteral(":10/03/2026:") + linha;
}

}  // namespace

TEST_F(CliSolicitacao_, RequestBalanceForAllLinksWithTerminationData) {
    const QString envelope = Saida(QStringLiteral("SolicitacaoIS.KDV"));
    const TSaidaCli s = ExecutarCli({QStringLiteral("request-balance"), envelope, QStringLiteral("--all")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    // The output lines are the envelope path, the identifier, the establishment count and the
    // worker count.
    ASSERT_EQ(s.linhas.size(), 4);
    EXPECT_EQ(s.linhas[0], QStringLiteral("Envelope gravado: ") + envelope);
    ASSERT_TRUE(s.linhas[1].startsWith(QStringLiteral("Identificador: ")));
    // "Identificador: " is 15 characters long, so mid(15) is the identifier.
    const QString identificador = s.linhas[1].mid(15);
    EXPECT_EQ(identificador.size(), 30);
    EXPECT_EQ(s.linhas[2], QStringLiteral("Estabelecimentos: 2"));
    // Three workers, because the link without termination data is left out.
    EXPECT_EQ(s.linhas[3], QStringLiteral("Trabalhadores: 3"));
    // Only the envelope reaches the folder.
    EXPECT_EQ(QDir(saida_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("SolicitacaoIS.KDV")});

    // A header, two establishment records, three worker records and a trailer.
    const QStringList linhas = Conteudo(envelope, QStringLiteral("SolicitacaoIS.GR"));
    ASSERT_EQ(linhas.size(), 7);
    // Establishments by razão social, workers by name.
    EXPECT_EQ(linhas[1].left(16), QStringLiteral("1200111111111118"));
    EXPECT_EQ(linhas[2].left(27), QStringLiteral("220011111111111830000000001"));
    EXPECT_EQ(linhas[3].left(16), QStringLiteral("1100000000000191"));
    EXPECT_EQ(linhas[4].left(27), QStringLiteral("210000000000019117032189759"));
    EXPECT_EQ(linhas[5].left(27), QStringLiteral("210000000000019112056412545"));
    EXPECT_EQ(linhas[6].left(7), QStringLiteral("9000002"));
    // The printed identifier is the one at 0-based positions 31 to 60 of the header.
    EXPECT_EQ(linhas[0].mid(31, 30), identificador);
    // One SFGTBG13 row records the request under its identifier.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG13_ARQUIVO WHERE NU_ARQUIVO = 7 AND NU_IDENTIFICADOR_ARQUIVO = '") + identificador + u'\''), 1);
    // One SFGTBG16 row for each worker sent.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG16_ENVIO_EMPREGADO")), 3);
}

TEST_F(CliSolicitacao_, RequestBalanceForGivenLinks) {
    const QString envelope = Saida(QStringLiteral("Uma.KDV"));
    // The key names one link as type:registration:PIS:category:dd/mm/yyyy.
    const TSaidaCli s = ExecutarCli({QStringLiteral("request-balance"), envelope, QStringLiteral("1:191:12056412545:1:02/03/2015")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.linhas.value(2), QStringLiteral("Estabelecimentos: 1"));
    EXPECT_EQ(s.linhas.value(3), QStringLiteral("Trabalhadores: 1"));
    // A header, one establishment, one worker and the trailer.
    EXPECT_EQ(Conteudo(envelope, QStringLiteral("SolicitacaoIS.GR")).size(), 4);

    struct TCaso {
        const char* nome;
        QStringList args;
        int codigo;
    };
    // Links that cannot be requested exit 1; argument errors exit 2.
    const QList<TCaso> recusas{
        {"a link without termination data", {QStringLiteral("1:191:21098765430:1:02/03/2015")}, 1},
        {"a link that does not exist", {QStringLiteral("1:191:12056412545:1:03/03/2015")}, 1},
        {"neither --all nor keys", {}, 2},
        {"both --all and keys", {QStringLiteral("--all"), QStringLiteral("1:191:12056412545:1:02/03/2015")}, 2},
        {"a malformed key", {QStringLiteral("1:191:12056412545")}, 2},
    };
    for (const TCaso& c : recusas) {
        SCOPED_TRACE(c.nome);
        // Every refusal writes to the same name, so the check below sees whether any of them left
        // a file.
        const TSaidaCli r = ExecutarCli(QStringList{QStringLiteral("request-balance"), Saida(QStringLiteral("Recusada.KDV"))} + c.args);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_FALSE(r.erro.isEmpty());
        EXPECT_FALSE(QFile::exists(Saida(QStringLiteral("Recusada.KDV"))));
    }
    // Only the successful request was recorded.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG13_ARQUIVO")), 1);
}

TEST_F(CliSolicitacao_, RequestResendWritesTheGuiasInOrder) {
    const QString envelope = Saida(QStringLiteral("GuiaKDVL.KDV"));
    // The guias are given type 2 first, then type 1.
    const TSaidaCli s = ExecutarCli({QStringLiteral("request-resend"), envelope, QStringLiteral("--guia"),
                                     Guia(QStringLiteral("2"), QStringLiteral("111111111118"), kLinhaB), QStringLiteral("--guia"),
                                     Guia(QStringLiteral("1"), QStringLiteral("00000000000191"), kLinhaA)});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 2);
    const QString identificador = s.linhas[1].mid(15);
    EXPECT_EQ(identificador.size(), 30);
    EXPECT_EQ(QDir(saida_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("GuiaKDVL.KDV")});
    const QStringList linhas = Conteudo(envelope, QStringLiteral("GuiaKDVL.GR"));
    ASSERT_EQ(linhas.size(), 4);
    // Each line is 90 characters wide.
    for (const QString& l : linhas) EXPECT_EQ(l.size(), 90);
    // In this layout the identifier sits at 0-based positions 54 to 83.
    EXPECT_EQ(linhas[0].mid(54, 30), identificador);
    // Records follow the order of the arguments. Each carries its type, the registration padded to
    // 14 digits and the date as eight digits.
    EXPECT_EQ(linhas[1].left(24), QStringLiteral("120011111111111810032026"));
    EXPECT_EQ(linhas[2].left(24), QStringLiteral("110000000000019110032026"));
    // The trailer fills all 90 characters: 9, then 75 blanks, then 6.
    EXPECT_EQ(linhas[3], QStringLiteral("900000002") + QString(75, u' ') + QStringLiteral("000004"));
    // One SFGTBG15 row for each guia under the new identifier.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG15_ENVIO_EMPRESA WHERE NU_IDENTIFICADOR_ARQUIVO = '") + identificador + u'\''), 2);
}

// A refused guia or an envelope that cannot be built: exit 1 with the code, no row, no file.
TEST_F(CliSolicitacao_, RequestResendRefusalsLeaveNothing) {
    const QString envelope = Saida(QStringLiteral("GuiaKDVL.KDV"));
    // The first 47 characters of kLinhaA followed by 9.
    const QString errada = kLinhaA.left(47) + QStringLiteral("9");
    struct TCaso {
        const char* nome;
        QStringList args;
        int codigo;
        const char* mensagem;
    };
    // The same line under two employers, an empty date and no guia at all are refused with exit 1
    // and a code. A guia of three parts is an argument error with exit 2 and any message, since
    // every text contains the empty string.
    const QList<TCaso> casos{
        {"check digits of the line", {QStringLiteral("--guia"), Guia(QStringLiteral("1"), QStringLiteral("191"), errada)}, 1, "0242 - "},
        {"the same line twice",
         {QStringLiteral("--guia"), Guia(QStringLiteral("1"), QStringLiteral("191"), kLinhaA), QStringLiteral("--guia"),
          Guia(QStringLiteral("2"), QStringLiteral("111111111118"), kLinhaA)},
         1, "0471 - "},
        {"date not given", {QStringLiteral("--guia"), QStringLiteral("1:191::") + kLinhaA}, 1, "0063 - "},
        {"no guia", {}, 1, "0088 - "},
        {"a guia of three parts", {QStringLiteral("--guia"), QStringLiteral("1:191:10/03/2026")}, 2, ""},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TSaidaCli s = ExecutarCli(QStringList{QStringLiteral("request-resend"), envelope} + c.args);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.erro.contains(QString::fromUtf8(c.mensagem))) << s.erro.toStdString();
    }
    // The library named in PSMN.ini cannot be loaded.
    QFile ini(QDir(Pasta()).filePath(QStringLiteral("PSMN.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\nBIBLIOTECA_ENVELOPE=biblioteca-que-nao-existe.so\n");
    ini.close();
    const TSaidaCli s = ExecutarCli({QStringLiteral("request-resend"), envelope, QStringLiteral("--guia"),
                                     Guia(QStringLiteral("1"), QStringLiteral("191"), kLinhaA)});
    // The build fails with 0489 and leaves no row in either table, no envelope in the output
    // folder and nothing in the home's TEMP folder.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0489 - "))) << s.erro.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG13_ARQUIVO")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG15_ENVIO_EMPRESA")), 0);
    EXPECT_TRUE(QDir(saida_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QDir(QDir(Pasta()).filePath(QStringLiteral("TEMP"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CliSolicitacao_, ImportResendNoticePrintsEachReason) {
    const QString arquivo = Saida(QStringLiteral("GUIA.RET"));
    // A notice with reasons 00, 10 and 05.
    ASSERT_TRUE(GravarAviso(arquivo, Aviso({QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("05")})));
    const TSaidaCli s = ExecutarCli({QStringLiteral("import-resend-notice"), arquivo});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    // Reason 00 prints nothing. Each other reason prints a number, a tab, and a message with its
    // code and the reason.
    EXPECT_EQ(s.linhas, (QStringList{QStringLiteral("3\t0296 - Solicitação de reenvio rejeitada pela NORVA - motivo 10."),
                                     QStringLiteral("4\t0460 - Solicitação de reenvio rejeitada pela NORVA - motivo 05.")}));

    // Read, with no reason: nothing printed, exit 0.
    ASSERT_TRUE(GravarAviso(arquivo, Aviso({QStringLiteral("00")})));
    // A notice with only reason 00 is read and prints nothing.
    const TSaidaCli nenhum = ExecutarCli({QStringLiteral("import-resend-notice"), arquivo});
    EXPECT_EQ(nenhum.codigo, 0);
    EXPECT_TRUE(nenhum.linhas.isEmpty());

    // Refused: its code, and no reason recorded.
    QStringList curta = Aviso({QStringLiteral("10")});
    // Dropping the last character of the second record makes it short, so the notice is refused
    // with 0385 before any reason is recorded.
    curta[1].chop(1);
    ASSERT_TRUE(GravarAviso(arquivo, curta));
    const TSaidaCli recusado = ExecutarCli({QStringLiteral("import-resend-notice"), arquivo});
    EXPECT_EQ(recusado.codigo, 1);
    EXPECT_TRUE(recusado.erro.startsWith(QStringLiteral("0385 - "))) << recusado.erro.toStdString();
    EXPECT_TRUE(recusado.linhas.isEmpty());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_MENSAGEM = 296")), 0);

    // A notice file that does not exist exits 1.
    const TSaidaCli inexistente = ExecutarCli({QStringLiteral("import-resend-notice"), Saida(QStringLiteral("nada.ret"))});
    EXPECT_EQ(inexistente.codigo, 1);
}
