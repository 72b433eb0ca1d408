// kdvl-cli collection: the user's loop from the opening to the closing and
// back, the failures it reports, and a closing killed in the middle.
#include "../calculation/RegistroCalculo.h"
#include "BancoTeste.h"

#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "register/ChaveVinculo.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// kResp is inserted as the company row in SetUp, and kAlfa and kBeta are the establishments the
// links belong to.
constexpr qint64 kResp = 11222333000181LL;
constexpr qint64 kAlfa = 44555666000181LL;
constexpr qint64 kBeta = 33222111000100LL;

// Every link gets the same dates and amounts except rescisao, which varies with the PIS. For
// example, 10000000001 % 97 = 50 gives 1550, and 10000000002 gives 1551.
TVinculoTeste Vinculo(qint64 inscricao, qint64 pis, int estado) {
    TVinculoTeste v;
    v.inscricao = inscricao;
    v.pis = pis;
    v.admissao = "2020-01-06";
    v.opcao = "2020-01-06";
    v.movimentacao = "2025-01-20";
    v.anterior = 3000;
    v.rescisao = 1500 + static_cast<double>(pis % 97);
    v.saldo = 12000;
    v.origem = "E";
    v.estado = estado;
    return v;
}

class CliMovimento_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        PreencherIndicesFicticios(Db(), Dt("2025-02-10"), true);
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                     "IC_ESTADO_EMPRESA) VALUES (1, %1, 'ESCRITORIO CONTABIL', 'R')").arg(kResp));
    }
    TSaidaCli Cli(const QStringList& args) { return ExecutarCli(QStringList{QStringLiteral("collection")} + args); }
    int Contar(const QString& sql) { return Db().Consultar(sql)->Campo(0).Inteiro(); }
    // Contar reads the first column of the first row, so it returns the movement state of the one
    // link that v.Onde() selects.
    int Estado(const TVinculoTeste& v) {
        return Contar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") + v.Onde());
    }
    // This is the output path that close writes to. Several tests require it to be absent after a
    // failed or killed closing.
    QString Envelope() const { return QDir(Pasta()).filePath(QStringLiteral("G.KDV")); }
    // What a closing writes or removes.
    QList<int> Vestigios() {
        QList<int> n;
        for (const char* sql : {"SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA", "SELECT COUNT(*) FROM SFGTBG09_GUIA_INDIVIDUAL",
                                "SELECT COUNT(*) FROM SFGTBG13_ARQUIVO", "SELECT COUNT(*) FROM SFGTBG01_ABERTURA_RECOLHIMENTO",
                                "SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 2",
                                "SELECT COUNT(*) FROM SFGTBG06_INFORMACAO_RESCISAO WHERE DT_DEVIDA_RESCISAO IS NOT NULL"})
            n << Contar(QString::fromLatin1(sql));
        return n;
    }
    // The killing test deletes the fixture's connection before each child run. This opens a new
    // one on the same database file so that Vestigios can query afterwards, and the next loop pass
    // deletes it again.
    void Reconectar() {
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }
};

TEST_F(CliMovimento_, OpenSimulateCloseWithdraw) {
    const TVinculoTeste a1 = Vinculo(kAlfa, 10000000002, 0), a2 = Vinculo(kAlfa, 10000000001, 0),
                        b1 = Vinculo(kBeta, 10000000003, 0);
    // All three links start in state 0, as the first status output shows.
    for (const auto& v : {a1, a2, b1}) InserirVinculo(Db(), v);

    TSaidaCli s = Cli({QStringLiteral("status")});
    EXPECT_EQ(s.codigo, 0);
    // status prints the payment date (empty while nothing is open), then the link count for each
    // state from 0 to 3.
    EXPECT_EQ(s.linhas, QStringList({"pagamento=", "estado\t0\tlinks=3", "estado\t1\tlinks=0", "estado\t2\tlinks=0",
                                     "estado\t3\tlinks=0"}));

    // Refused dates: exit 1, the code and its text, no opening.
    struct Recusa {
        const char* data;
        const char* inicio;
    };
    // Each case pairs a date with the start of the error text. The last case passes an empty date.
    for (const Recusa r : {Recusa{"31/02/2025", "0063 - "}, Recusa{"15/02/2025", "0397 - "},
                           Recusa{"10/03/2025", "0201 - Data de recolhimento fora do período de vigência da tabela de "
                                                "índices: 10/02/2025 à 09/03/2025"},
                           Recusa{"", "0062 - "}}) {
        SCOPED_TRACE(r.data);
        s = Cli({QStringLiteral("open"), QString::fromLatin1(r.data)});
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.erro.startsWith(QString::fromUtf8(r.inicio))) << s.erro.toStdString();
        // After each refusal the openings table must still be empty.
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG01_ABERTURA_RECOLHIMENTO")), 0);
    }
    s = Cli({QStringLiteral("open"), QStringLiteral("10/02/2025")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.linhas, QStringList{"Movimento aberto: pagamento=10/02/2025"});

    // Nothing participates yet.
    s = Cli({QStringLiteral("simulate")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0108 - "))) << s.erro.toStdString();
    ASSERT_EQ(ExecutarCli({QStringLiteral("participate"), QStringLiteral("--all")}).codigo, 0);

    // One line per link in key order, each the total of `calculate`, then the sum.
    s = Cli({QStringLiteral("simulate")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 4);
    // Sorting the parsed keys by (Inscricao, Pis) gives b1 first, because kBeta is below kAlfa.
    // Then come a2 and a1, because PIS 10000000001 is below 10000000002.
    const QStringList chaves{a2.Chave(), a1.Chave(), b1.Chave()};
    QStringList ordenadas = chaves;
    std::sort(ordenadas.begin(), ordenadas.end(), [](const QString& x, const QString& y) {
        TChaveVinculo a, b;
        TChaveVinculo::LerTexto(x, &a);
        TChaveVinculo::LerTexto(y, &b);
        return std::tie(a.Inscricao, a.Pis) < std::tie(b.Inscricao, b.Pis);
    });
    qint64 soma = 0;
    for (int i = 0; i < 3; ++i) {
        const QStringList campos = s.linhas[i].split(u'\t');
        ASSERT_EQ(campos.size(), 2) << s.linhas[i].toStdString();
        TChaveVinculo k;
        ASSERT_TRUE(TChaveVinculo::LerTexto(campos[0], &k));
        TChaveVinculo esperada;
        TChaveVinculo::LerTexto(ordenadas[i], &esperada);
        EXPECT_EQ(k.Texto(), esperada.Texto());
        const TSaidaCli c = ExecutarCli({QStringLiteral("calculate"), campos[0]});
        ASSERT_EQ(c.codigo, 0);
        EXPECT_TRUE(c.linhas.last().startsWith(campos[1] + u'\t')) << c.linhas.last().toStdString();
        // The calculate line was checked to start with campos[1], so mid(6) strips "total=".
        // llround turns the amount into cents without float drift, so "total=1550.00" becomes
        // 155000.
        soma += std::llround(campos[1].mid(6).toDouble() * 100);
    }
    // The last line holds the total with two decimals plus the link count. Its value in cents must
    // equal the sum of the three lines.
    const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("^total=(\\d+)\\.(\\d\\d)\tlinks=3$")).match(s.linhas[3]);
    ASSERT_TRUE(total.hasMatch()) << s.linhas[3].toStdString();
    EXPECT_EQ(total.captured(1).toLongLong() * 100 + total.captured(2).toLongLong(), soma);

    // The closing: what the file command prints, the links closed, no opening.
    s = Cli({QStringLiteral("close"), Envelope()});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_GE(s.linhas.size(), 5);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Identificador: \\d{30}$")).match(s.linhas[0]).hasMatch());
    // One guia per establishment gives 2 guias for kAlfa and kBeta, covering 3 workers.
    EXPECT_EQ(s.linhas.mid(1, 4), QStringList({"Estabelecimentos: 2", "Trabalhadores: 3", "Guias: 2", "Envelope: " + Envelope()}));
    EXPECT_TRUE(QFile::exists(Envelope()));
    s = Cli({QStringLiteral("status")});
    // The closing moves all three links to state 2 and removes the opening.
    EXPECT_EQ(s.linhas, QStringList({"pagamento=", "estado\t0\tlinks=0", "estado\t1\tlinks=0", "estado\t2\tlinks=3",
                                     "estado\t3\tlinks=0"}));
    // The total of the guias written equals the simulated sum, in cents.
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT SUM(VR_TOTAL_RECOLHIDO) FROM SFGTBG08_GUIA_TOTALIZADORA"))->Campo(0).Centavos(), soma);

    // A closed link cannot be unmarked nor closed again.
    s = ExecutarCli({QStringLiteral("unparticipate"), a1.Chave()});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.linhas.join(u'\n').contains(QStringLiteral("O item selecionado não pode ser modificado."))) << s.linhas.join(u'\n').toStdString();
    s = Cli({QStringLiteral("close"), Envelope()});
    EXPECT_EQ(s.codigo, 1);
    // With the links closed and no opening, a second closing gets the same code as simulate with
    // nothing to process.
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0108 - "))) << s.erro.toStdString();

    // The withdrawal, one link, then its establishment, then the rest.
    s = Cli({QStringLiteral("withdraw"), a1.Chave()});
    EXPECT_EQ(s.codigo, 0) << s.linhas.join(u'\n').toStdString();
    EXPECT_EQ(s.linhas, QStringList{"Vínculos retirados: 1; recusados: 0."});
    // Withdrawing one link returns only that link to state 0; its sibling stays closed.
    EXPECT_EQ(Estado(a1), 0);
    EXPECT_EQ(Estado(a2), 2);
    s = Cli({QStringLiteral("withdraw"), QStringLiteral("--establishment"), QStringLiteral("1:44555666000181")});
    EXPECT_EQ(s.linhas, QStringList{"Vínculos retirados: 1; recusados: 0."});
    EXPECT_EQ(Estado(a2), 0);
    EXPECT_EQ(Estado(b1), 2);
    s = Cli({QStringLiteral("withdraw"), QStringLiteral("--all")});
    EXPECT_EQ(s.linhas, QStringList{"Vínculos retirados: 1; recusados: 0."});
    EXPECT_EQ(Estado(b1), 0);
    // Once every link is withdrawn, no rescission row keeps a due date.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG06_INFORMACAO_RESCISAO WHERE DT_DEVIDA_RESCISAO IS NOT NULL")), 0);

    // The PIS in this key belongs to no inserted link, so the refusal is counted and reported on
    // standard output with exit 1.
    s = Cli({QStringLiteral("withdraw"), QStringLiteral("1:44555666000181:19999999999:1:06/01/2020")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.linhas.first().contains(QStringLiteral("0552 - "))) << s.linhas.first().toStdString();
}

TEST_F(CliMovimento_, FailingLinksAreListedWithTheirCodes) {
    Abertura(Db(), "2025-02-10");
    const TVinculoTeste bom = Vinculo(kAlfa, 10000000001, 1);
    TVinculoTeste tarde = Vinculo(kBeta, 10000000002, 1);
    // Only this link's movement date changes, so the failure below is the late link's alone.
    tarde.movimentacao = "2025-03-13";
    for (const auto& v : {bom, tarde}) InserirVinculo(Db(), v);
    const QList<int> antes = Vestigios();

    for (const char* sub : {"simulate", "close"}) {
        SCOPED_TRACE(sub);
        // Every link is reset to state 1 before each subcommand, so close starts from the same
        // state that simulate did.
        Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1"));
        QStringList args{QString::fromLatin1(sub)};
        if (QLatin1String(sub) == QLatin1String("close")) args << Envelope();
        const TSaidaCli s = Cli(args);
        EXPECT_EQ(s.codigo, 1);
        TChaveVinculo k;
        TChaveVinculo::LerTexto(tarde.Chave(), &k);
        EXPECT_TRUE(s.erro.contains(k.Texto() + QStringLiteral("\t0223 - "))) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.contains(QStringLiteral("0368 - "))) << s.erro.toStdString();
        // The failing link is put back in state 0 and the good one stays in 1, while the traces,
        // and the missing envelope below, show nothing was written.
        EXPECT_EQ(Estado(tarde), 0);
        EXPECT_EQ(Estado(bom), 1);
        EXPECT_EQ(Vestigios(), antes);
        EXPECT_FALSE(QFile::exists(Envelope()));
    }
}

// The closing is one transaction: a process killed while it generates, or
// cancelled by a signal, leaves the register as it was before the closing.
TEST_F(CliMovimento_, AClosingKilledInTheMiddleLeavesTheRegisterBeforeIt) {
    Abertura(Db(), "2025-02-10");
    qint64 pis = 10000000001;
    // Branches of one company: their guia identifiers share the registration digits, so
    // each guia after the first waits for the next second, which keeps the closing
    // running well past the signal on any machine.
    for (qint64 inscricao : {kAlfa, 44555666000262LL, 44555666000343LL, 44555666000424LL})
        for (int i = 0; i < 120; ++i) InserirVinculo(Db(), Vinculo(inscricao, pis++, 1));
    const QList<int> antes = Vestigios();
    // Before the closing, the only trace is the one opening row.
    ASSERT_EQ(antes, QList<int>({0, 0, 0, 1, 0, 0}));

    struct Caso {
        int sinal;
        // 143 is 128 + 15, the shell convention for SIGTERM, and the CLI is expected to exit with
        // it.
        int saida;  // -1: killed, no exit status of its own
    };
    for (const Caso c : {Caso{SIGKILL, -1}, Caso{SIGTERM, 143}}) {
        SCOPED_TRACE(c.sinal);
        // The fixture's connection is closed before the child process runs, and Reconectar opens a
        // new one after the child ends.
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        // --stages makes the closing print its stage names on standard error, which the loop below
        // waits on.
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("collection"),
                                                QStringLiteral("close"), Envelope(), QStringLiteral("--stages")});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray erro;
        QElapsedTimer relogio;
        relogio.start();
        // Standard error is polled in 100 ms steps for up to two minutes. Each pass asserts that
        // the child is still running, so an early end fails with its output.
        while (!erro.contains("Calculando KDVL") && relogio.elapsed() < 120000) {
            p.waitForReadyRead(100);
            erro += p.readAllStandardError();
            ASSERT_NE(p.state(), QProcess::NotRunning) << erro.constData();
        }
        ASSERT_TRUE(erro.contains("Calculando KDVL")) << erro.constData();
        QThread::msleep(200);  // well into the generation
        ASSERT_EQ(p.state(), QProcess::Running) << "the closing ended before the signal";
        ::kill(static_cast<pid_t>(p.processId()), c.sinal);
        ASSERT_TRUE(p.waitForFinished(60000));
        erro += p.readAllStandardError();
        if (c.saida < 0) {
            // SIGKILL leaves no exit code of the process's own, and QProcess reports CrashExit.
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(p.exitCode(), c.saida) << erro.constData();
            EXPECT_TRUE(erro.contains("nada foi gravado")) << erro.constData();
        }
        Reconectar();
        // After either signal, all six counts match those from before the closing.
        EXPECT_EQ(Vestigios(), antes);
        EXPECT_FALSE(QFile::exists(Envelope()));
        // No work file with workers' data beside the user's output.
        const QStringList aoLado = QDir(QFileInfo(Envelope()).absolutePath())
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(aoLado.filter(QStringLiteral("GuiaKDVL")).isEmpty()) << aoLado.join(u' ').toStdString();
    }

    // Nothing was left locked or half-done: the closing runs to its end.
    const TSaidaCli s = Cli({QStringLiteral("close"), Envelope()});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    // A full closing afterwards gives 4 guias (one per establishment), 480 individual guias, 1
    // file, no opening, 480 closed links and 480 due dates.
    EXPECT_EQ(Vestigios(), QList<int>({4, 480, 1, 0, 480, 480}));
    // What the killed run left in TEMP went when the next one started.
    EXPECT_TRUE(QDir(QDir(Pasta()).filePath(QStringLiteral("TEMP")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

}  // namespace
