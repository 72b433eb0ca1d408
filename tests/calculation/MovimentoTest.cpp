// The collection movement: the opening's checks, the simulation (its totals,
// the links it takes out, a calculation that fails), the closing's check and
// its one transaction, and the withdrawal at each scope.
#include "BancoTeste.h"
#include "RegistroCalculo.h"

#include "calculation/Calculo.h"
#include "calculation/Movimento.h"
#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "exchange/Fechamento.h"
#include "register/Arvore.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kdvl::teste {
namespace {

constexpr qint64 kResp = 11222333000181LL;
constexpr qint64 kAlfa = 44555666000181LL;
constexpr qint64 kBeta = 33222111000100LL;
// Every index period, the opening row and the process date in this fixture hang on this date, and
// the tests compare DataPagamentoSistema against it to see whether an operation moved or kept that
// date.
const double kPagamento = Dt("2025-02-10");  // a Monday

// A link that passes every rule and calculates with the made-up indices.
TVinculoTeste Vinculo(qint64 inscricao, qint64 pis, int estado = 1) {
    // Builds a link that starts in state 1 unless told otherwise. Admission and option fall on the
    // same day, and the termination of 2025-01-20 comes before the payment date. The failure cases
    // change one field of this link at a time.
    TVinculoTeste v;
    v.inscricao = inscricao;
    v.pis = pis;
    v.admissao = "2020-01-06";
    v.opcao = "2020-01-06";
    v.movimentacao = "2025-01-20";
    v.anterior = 3000;
    v.rescisao = 1500;
    v.saldo = 12000;
    v.origem = "E";
    v.estado = estado;
    return v;
}

// The key is parsed with EXPECT_TRUE rather than ASSERT. A key that cannot be read fails the test
// but still returns the default key, so the caller goes on.
TChaveVinculo ChaveDe(const TVinculoTeste& v) {
    TChaveVinculo c;
    EXPECT_TRUE(TChaveVinculo::LerTexto(v.Chave(), &c));
    return c;
}

class Movimento_ : public TBancoTeste {
protected:
    // The made-up indices are filled before CarregarDataEdital so that the edital it loads comes
    // from them. The responsible party's company row ('R') is inserted before the opening. The
    // process date is then set to match that opening row.
    void SetUp() override {
        TBancoTeste::SetUp();
        PreencherIndicesFicticios(Db(), kPagamento, true);
        CarregarDataEdital();
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                     "IC_ESTADO_EMPRESA) VALUES (1, %1, 'ESCRITORIO CONTABIL', 'R')").arg(kResp));
        Abertura(Db(), "2025-02-10");
        DataPagamentoSistema = kPagamento;
    }
    // DataPagamentoSistema is process-wide state, so it is cleared here to keep a test's date from
    // leaking into the next one.
    void TearDown() override {
        DataPagamentoSistema = DataNula;
        TBancoTeste::TearDown();
    }

    // Returns its argument so a caller can insert a link and keep it as a const value for later
    // key and state queries.
    TVinculoTeste Inserir(const TVinculoTeste& v) {
        InserirVinculo(Db(), v);
        return v;
    }
    // Builds the fixture's tree from the database. Tests call it again after raw SQL changes,
    // because those changes do not go through the code that the tree follows.
    bool Montar() { return arvore.Montar(); }

    // In these tests, 0 means outside the movement, 1 participating and 2 closed, as a closing
    // writes it.
    int Estado(const TVinculoTeste& v) {
        return Db().Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") + v.Onde())
            ->Campo(0).Inteiro();
    }
    int Contar(const QString& sql) { return Db().Consultar(sql)->Campo(0).Inteiro(); }
    // Counts only the inconsistencies recorded for file 3, which is where the movement's failing
    // links are reported.
    int Inconsistencias() { return Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3")); }
    int Aberturas() { return Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG01_ABERTURA_RECOLHIMENTO")); }
    // Tells three cases apart: no row, a NULL column and a value. The value is trimmed so that
    // CHAR columns compare as plain text.
    QString Coluna(const QString& sql) {
        auto ds = Db().Consultar(sql);
        if (ds->Quantidade() == 0) return QStringLiteral("<sem linha>");
        return ds->Campo(0).Nulo() ? QStringLiteral("NULL") : ds->Campo(0).Texto().trimmed();
    }

    // Stays empty until Montar runs; WorkflowsRunWithoutTheTree relies on it never being built
    // there.
    TArvore arvore;
};

// ---- Opening -------------------------------------------------------------------------

TEST_F(Movimento_, OpeningDateChecks) {
    // A business day of the period that the table lacks.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT18_INDICE_PRORATA WHERE DT_RECOLHIMENTO_PRORATA = '2025-02-12'"));
    // The opening is rewritten with 2025-02-11 so that a refused save shows up: only the accepted
    // case turns the row into 2025-02-10.
    Abertura(Db(), "2025-02-11");
    struct Caso {
        const char* nome;
        double data;
        const char* codigo;
        QStringList valores;
    };
    // The index period runs from 10/02/2025 to 09/03/2025. The 12th is deleted from the pro-rata
    // table above, and 15/02 is a Saturday, so each date below hits a different check.
    const Caso casos[] = {
        {"in the pro-rata table", kPagamento, "", {}},
        {"not a date", DataNaoConvertida, "0063", {}},
        {"empty", DataNula, "0062", {}},
        {"after the index period", Dt("2025-03-12"), "0201", {QStringLiteral("10/02/2025 à 09/03/2025")}},
        {"before the index period", Dt("2025-02-07"), "0201", {QStringLiteral("10/02/2025 à 09/03/2025")}},
        {"a Saturday inside the period", Dt("2025-02-15"), "0397", {}},
        {"a business day the table lacks", Dt("2025-02-12"), "0550", {QStringLiteral("12/02/2025")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The process date is reset to 02-11 each time, so the check after the save tells whether
        // an accepted save moved it to kPagamento.
        DataPagamentoSistema = Dt("2025-02-11");
        TMovimento m;
        const bool ok = m.SalvarAbertura(c.data);
        EXPECT_EQ(ok, QString::fromLatin1(c.codigo).isEmpty());
        EXPECT_EQ(m.CodigoMensagem, QString::fromLatin1(c.codigo));
        EXPECT_EQ(m.ValoresMensagem, c.valores);
        // Exactly one opening row after every case: a save replaces the row instead of adding
        // another.
        EXPECT_EQ(Aberturas(), 1);
        // Refused: the opening and the process's date stay as they were.
        const QString esperada = ok ? QStringLiteral("2025-02-10") : QStringLiteral("2025-02-11");
        EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(DT_PAGAMENTO AS CHAR(10)) FROM SFGTBG01_ABERTURA_RECOLHIMENTO")), esperada);
        EXPECT_EQ(DataPagamentoSistema, ok ? kPagamento : Dt("2025-02-11"));
        // Restores the 02-11 opening so that every case starts from the same row.
        Abertura(Db(), "2025-02-11");
    }
}

TEST_F(Movimento_, OpeningWithoutOneWritesTheRowWithTheResponsiblePartysKey) {
    // With no opening row and a null process date, saving creates the row and fills its
    // registration from the responsible party inserted in SetUp.
    Abertura(Db(), nullptr);
    DataPagamentoSistema = DataNula;
    TMovimento m;
    ASSERT_TRUE(m.SalvarAbertura(kPagamento)) << m.CodigoMensagem.toStdString();
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NU_INSCRICAO FROM SFGTBG01_ABERTURA_RECOLHIMENTO")), QString::number(kResp));
    EXPECT_EQ(DataPagamentoSistema, kPagamento);
}

// ---- Simulation ----------------------------------------------------------------------

TEST_F(Movimento_, SimulationTotalsAreTheCalculationsOfEachLink) {
    // a2 has a notice value of 900.00, which comes back as Remu408 = 90000 cents. fora is in state
    // 0, so of the four links only three take part.
    const TVinculoTeste a1 = Inserir(Vinculo(kAlfa, 10000000001));
    TVinculoTeste a2 = Vinculo(kAlfa, 10000000002);
    a2.avisoPrevio = 900;
    a2.movimentacao = "2024-11-05";  // late: JAM and fines
    Inserir(a2);
    const TVinculoTeste b1 = Inserir(Vinculo(kBeta, 10000000003));
    const TVinculoTeste fora = Inserir(Vinculo(kBeta, 10000000004, 0));
    ASSERT_TRUE(Montar());

    TMovimento m;
    ASSERT_TRUE(m.Simular(TEscopoMovimento::Todos)) << m.CodigoMensagem.toStdString();
    ASSERT_EQ(m.Linhas.size(), 3u);
    qint64 soma = 0;
    // Each line's total is checked against an independent calculation, with TCalculo's total
    // converted to cents by llround(x * 100). The running sum must match TotalSimulado.
    for (const TLinhaSimulacao& l : m.Linhas) {
        TEntradaCalculo e;
        ASSERT_TRUE(CarregarEntradaCalculo(l.Chave, &e));
        TCalculo c;
        ASSERT_TRUE(c.CalcularParcelas(e));
        EXPECT_EQ(l.Total, std::llround(c.TotalCalculado() * 100)) << l.Chave.Texto().toStdString();
        EXPECT_GT(l.Total, 0);
        soma += l.Total;
    }
    // Grouped by establishment, each with its own sum.
    ASSERT_EQ(m.Empresas.size(), 2u);
    // The two establishments are compared through the sum of their registrations, so the test does
    // not depend on their order.
    EXPECT_EQ(m.Empresas[0].Inscricao + m.Empresas[1].Inscricao, kAlfa + kBeta);
    EXPECT_EQ(m.TotalSimulado(), soma);
    // Simulating leaves every state as it was: fora stays 0 and the three participants stay 1.
    EXPECT_EQ(Estado(fora), 0);
    for (const auto& v : {a1, a2, b1}) EXPECT_EQ(Estado(v), 1);

    // One establishment; one link; a scope with nothing participating.
    TMovimento e;
    // The Empresa scope takes its establishment from b1's key. Beta's other link is in state 0, so
    // only one line comes back.
    ASSERT_TRUE(e.Simular(TEscopoMovimento::Empresa, ChaveDe(b1)));
    ASSERT_EQ(e.Linhas.size(), 1u);
    EXPECT_EQ(e.Linhas[0].Chave.Pis, b1.pis);
    TMovimento u;
    ASSERT_TRUE(u.Simular(TEscopoMovimento::Vinculo, ChaveDe(a2)));
    ASSERT_EQ(u.Linhas.size(), 1u);
    EXPECT_EQ(u.Linhas[0].Remu408, 90000);
    TMovimento n;
    // A link scope on a non-participating link gives 0108, the same code as a movement with nobody
    // in it.
    EXPECT_FALSE(n.Simular(TEscopoMovimento::Vinculo, ChaveDe(fora)));
    EXPECT_EQ(n.CodigoMensagem, "0108");
}

// A link that fails a check leaves the movement, is recorded and makes the
// whole simulation (or closing) fail with 0368; the others stay.
// The workflows need no tree: marking, simulation, the closing's check and the
// withdrawal run while no tree is built, and a tree that exists follows them.
TEST_F(Movimento_, WorkflowsRunWithoutTheTree) {
    // a1 starts outside the movement and is marked through the register alone. The build counter
    // taken here proves later on that nothing built a tree.
    const TVinculoTeste a1 = Inserir(Vinculo(kAlfa, 10000000001, 0));
    const TVinculoTeste a2 = Inserir(Vinculo(kAlfa, 10000000002));
    const int montagens = TArvore::Montagens();

    TCadastroMovimento cadastro;
    ASSERT_TRUE(cadastro.Ler());
    TParticipacao participacao(cadastro);
    EXPECT_EQ(participacao.ParticiparVinculo(cadastro.LocalizarVinculo(ChaveDe(a1)), true), TResultadoMarcacao::Feito)
        << participacao.CodigoMensagem.toStdString();
    EXPECT_EQ(Estado(a1), 1);
    // The register counts from its own writes, so a1 (marked) and a2 (inserted in state 1) make 2.
    EXPECT_EQ(cadastro.ContarPorEstado({1}), 2);  // the register follows its own writes

    TMovimento m;
    ASSERT_TRUE(m.Simular(TEscopoMovimento::Todos)) << m.CodigoMensagem.toStdString();
    EXPECT_EQ(m.Linhas.size(), 2u);
    ASSERT_TRUE(m.ConferirFechamento()) << m.CodigoMensagem.toStdString();
    TMovimento r;
    ASSERT_TRUE(r.Retirar(TEscopoMovimento::Vinculo, ChaveDe(a2))) << r.CodigoMensagem.toStdString();
    EXPECT_EQ(r.QuantidadeRetirados, 1);
    EXPECT_EQ(Estado(a2), 0);
    EXPECT_EQ(cadastro.ContarPorEstado({1}), 1);
    // No workflow above built the tree: the counter is unchanged and the fixture's tree holds
    // nothing.
    EXPECT_EQ(TArvore::Montagens(), montagens);
    EXPECT_EQ(arvore.Quantidade(), 0);

    // Built, the tree takes each change as it is committed.
    ASSERT_TRUE(Montar());
    TMovimento u;
    ASSERT_TRUE(u.Retirar(TEscopoMovimento::Vinculo, ChaveDe(a1)));
    ASSERT_TRUE(arvore.LocalizarVinculo(a1.tipo, a1.inscricao, a1.pis, a1.categoria, Dt(a1.admissao)));
    EXPECT_EQ(arvore.Estado, 0);
    EXPECT_EQ(arvore.No->Icone, icoTrabalhador);
}

// Each case pairs a good link in Alfa with a changed link in Beta. Counting from 10/02,
// termination on 12/03 is 30 days later and passes, while 13/03 is 31 days and fails. A balance
// file recorded on 25/01 is 16 days old and fails, while 26/01 is 15 days old and passes.
TEST_F(Movimento_, FailingLinksLeaveTheMovement) {
    struct Caso {
        const char* nome;
        void (*mudar)(TVinculoTeste&);
        const char* codigo;  // "" passes
        bool comConta = false;
        const char* gravacaoConta = nullptr;
    };
    const Caso casos[] = {
        {"termination 30 days after payment", [](TVinculoTeste& v) { v.movimentacao = "2025-03-12"; }, ""},
        {"termination 31 days after payment", [](TVinculoTeste& v) { v.movimentacao = "2025-03-13"; }, "0223"},
        {"dissídio after payment",
         [](TVinculoTeste& v) {
             v.dissidio = "2025-02-11";
             v.valorDissidio = 100;
         },
         "0420"},
        {"dissídio on the payment date",
         [](TVinculoTeste& v) {
             v.dissidio = "2025-02-10";
             v.valorDissidio = 100;
         },
         ""},
        {"balance file 16 days old", [](TVinculoTeste& v) { v.origem = "C"; }, "0142", true, "2025-01-25"},
        {"balance file 15 days old", [](TVinculoTeste& v) { v.origem = "C"; }, "", true, "2025-01-26"},
        {"fine base under the minimum balance", [](TVinculoTeste& v) { v.categoria = 7; }, "0449"},
    };
    // A minimum termination balance for category 7 that no fine base reaches.
    Db().Executar(QStringLiteral("UPDATE SFGTBT14_ALIQUOTA_CALCULO_DPSTO SET VR_SALDO_RESCISORIO_MINIMO = 9999999 "
                                 "WHERE NU_CATEGORIA = 7 AND AA_COMPETENCIA_ALIQUOTA = 2025 AND MM_COMPETENCIA_ALIQUOTA = 1"));
    // A fresh PIS for every link, and the three tables are wiped at the start of each case, so no
    // case sees another's links or account rows.
    qint64 pis = 20000000001;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG10_CONTA_EMPREGADO_FGTS"));
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG06_INFORMACAO_RESCISAO"));
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG04_VINCULO_EMPREGATICIO"));
        const TVinculoTeste bom = Inserir(Vinculo(kAlfa, pis++));
        TVinculoTeste v = Vinculo(kBeta, pis++);
        c.mudar(v);
        Inserir(v);
        // Only the balance-file cases get an account row. Its recording date comes from the case
        // and its balance from the link.
        if (c.comConta)
            Db().Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NU_SITUACAO_CONTA_EMPREGADO, "
                                         "NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, DT_GRAVACAO_ARQUIVO, "
                                         "NU_SITUACAO_CONTA_EMPRESA, DT_CREDITO_JUROS) VALUES (1, %1, %2, %3, %4, 700, 0, 1, %5, %6, 0, "
                                         "'2025-01-10')")
                              .arg(v.inscricao)
                              .arg(v.pis)
                              .arg(v.categoria)
                              .arg(DtSql(v.admissao))
                              .arg(v.saldo, 0, 'f', 2)
                              .arg(DtSql(c.gravacaoConta)));
        // Built after the inserts so that the tree holds this case's two links.
        ASSERT_TRUE(Montar());
        const bool passa = QString::fromLatin1(c.codigo).isEmpty();

        // Each case runs twice on the same links: first the simulation, then the closing check.
        for (bool fechamento : {false, true}) {
            SCOPED_TRACE(fechamento ? "closing check" : "simulation");
            if (fechamento) {
                // The closing check does not compute: the minimum balance is the generator's.
                if (QString::fromLatin1(c.codigo) == u"0449") continue;
                // A failing simulation has already moved the bad link to 0. All links are put back
                // to 1 and the tree is rebuilt, since the raw UPDATE bypasses it.
                Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1"));
                ASSERT_TRUE(Montar());
            }
            TMovimento m;
            const bool ok = fechamento ? m.ConferirFechamento() : m.Simular(TEscopoMovimento::Todos);
            EXPECT_EQ(ok, passa) << m.CodigoMensagem.toStdString();
            EXPECT_EQ(Estado(bom), 1);
            // A failure takes only the failing link out of the movement; the good link stays at 1.
            EXPECT_EQ(Estado(v), passa ? 1 : 0);
            if (passa) {
                EXPECT_EQ(Inconsistencias(), 0);
                if (!fechamento) {
                    EXPECT_EQ(m.Linhas.size(), 2u);
                }
                continue;
            }
            // The run fails as a whole with 0368. It names the one failing link with its single
            // code and leaves one inconsistency row.
            EXPECT_EQ(m.CodigoMensagem, "0368");
            ASSERT_EQ(m.Falhas.size(), 1u);
            EXPECT_EQ(m.Falhas[0].Chave.Texto(), ChaveDe(v).Texto());
            EXPECT_EQ(m.Falhas[0].Codigos, QStringList{QString::fromLatin1(c.codigo)});
            EXPECT_EQ(Inconsistencias(), 1);
            // The tree shows it too.
            ASSERT_TRUE(arvore.LocalizarVinculo(v.tipo, v.inscricao, v.pis, v.categoria, Dt(v.admissao)));
            EXPECT_EQ(arvore.Estado, 0);
        }
    }
}

// Deleting b's two pay-month factors makes its calculation fail with 0372. Unlike a failed check,
// this leaves both states at 1, returns no lines and gives a zero total.
TEST_F(Movimento_, AFailedCalculationStopsTheSimulationAndNamesTheLink) {
    const TVinculoTeste a = Inserir(Vinculo(kAlfa, 10000000001));
    TVinculoTeste b = Vinculo(kBeta, 10000000002);
    b.movimentacao = "2024-11-05";
    Inserir(b);
    // The late link's pay months lose their simplified factors: no total can be
    // trusted, and the simulation must not show a low one.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT17_INDICE_SIMPLIFICADO WHERE DT_COMPETENCIA_SIMPLIFICADO IN "
                                 "('2024-10-01', '2024-11-01')"));
    ASSERT_TRUE(Montar());
    TMovimento m;
    EXPECT_FALSE(m.Simular(TEscopoMovimento::Todos));
    EXPECT_EQ(m.CodigoMensagem, "0372");
    EXPECT_EQ(m.FalhaCalculo.Texto(), ChaveDe(b).Texto());
    EXPECT_EQ(m.ValoresMensagem.size(), 2);
    EXPECT_TRUE(m.Linhas.empty());
    EXPECT_EQ(m.TotalSimulado(), 0);
    EXPECT_EQ(Estado(a), 1);
    EXPECT_EQ(Estado(b), 1);
}

// With no opening, the simulation reports 0062 once instead of once per link: no inconsistencies
// are written and both links stay at 1.
TEST_F(Movimento_, WithoutAnOpeningTheSimulationSaysSoOnce) {
    Inserir(Vinculo(kAlfa, 10000000001));
    Inserir(Vinculo(kAlfa, 10000000002));
    Abertura(Db(), nullptr);
    DataPagamentoSistema = DataNula;
    ASSERT_TRUE(Montar());
    TMovimento m;
    EXPECT_FALSE(m.Simular(TEscopoMovimento::Todos));
    EXPECT_EQ(m.CodigoMensagem, "0062");
    EXPECT_EQ(Inconsistencias(), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 1")), 2);

    // With every link at 0, both the simulation and the closing check report 0108.
    TMovimento nada;
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0"));
    EXPECT_FALSE(nada.Simular(TEscopoMovimento::Todos));
    EXPECT_EQ(nada.CodigoMensagem, "0108");
    EXPECT_FALSE(nada.ConferirFechamento());
    EXPECT_EQ(nada.CodigoMensagem, "0108");
}

// ---- Closing -------------------------------------------------------------------------

// A generator that writes a guia row as the real one would, then does what the
// test says.
class TGeradorTeste : public TGeradorFechamento {
public:
    // desfeitos points into the test's stack and must outlive the generator. It counts the
    // DesfazerEnvelope calls that Fechar makes.
    explicit TGeradorTeste(bool sucesso, int* desfeitos) : sucesso_(sucesso), desfeitos_(desfeitos) {}
    // The file row is written inside the closing's work. Each failure case later expects zero
    // SFGTBG13 rows, which shows this insert is undone with everything else.
    bool Gerar(const QString& caminho, TProgresso*) override {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, NU_ARQUIVO, "
                                            "DT_GERACAO_ARQUIVO) VALUES ('TESTE', 3, CURRENT_TIMESTAMP)"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write("envelope");
        f.close();
        if (!sucesso_) CodigoMensagem = QStringLiteral("1108");
        return sucesso_;
    }
    void DesfazerEnvelope() override { ++*desfeitos_; }

private:
    bool sucesso_;
    int* desfeitos_;
};

TEST_F(Movimento_, ClosingIsOneTransaction) {
    const TVinculoTeste a = Inserir(Vinculo(kAlfa, 10000000001));
    const TVinculoTeste b = Inserir(Vinculo(kBeta, 10000000002));
    const TVinculoTeste livre = Inserir(Vinculo(kBeta, 10000000003, 0));
    QTemporaryDir saida;
    auto arquivos = [&] { return Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG13_ARQUIVO")); };

    struct Caso {
        const char* nome;
        bool geradorOk;
        bool falhaAntesConfirmar;
        const char* codigo;
    };
    // In the first case the generator itself fails, with 1108. In the second, AntesConfirmar
    // throws after generation, which Fechar reports as 0144.
    for (const Caso c : {Caso{"the generator fails", false, false, "1108"},
                         Caso{"a failure after the states changed", true, true, "0144"}}) {
        SCOPED_TRACE(c.nome);
        int desfeitos = 0;
        TFechamento f;
        f.CaminhoEnvelope = QDir(saida.path()).filePath(QStringLiteral("G.KDV"));
        // The factory captures c and desfeitos by reference. It is only called inside Fechar on
        // this iteration, so both are still alive then.
        f.FabricaGerador = [&] { return std::make_unique<TGeradorTeste>(c.geradorOk, &desfeitos); };
        if (c.falhaAntesConfirmar) f.AntesConfirmar = [] { throw std::runtime_error("queda"); };
        EXPECT_FALSE(f.Fechar());
        EXPECT_EQ(f.CodigoMensagem, QString::fromLatin1(c.codigo));
        EXPECT_EQ(arquivos(), 0);
        EXPECT_EQ(Estado(a), 1);
        EXPECT_EQ(Estado(b), 1);
        EXPECT_EQ(Aberturas(), 1);
        EXPECT_EQ(DataPagamentoSistema, kPagamento);
        // The generator takes its envelope back itself when it failed.
        EXPECT_EQ(desfeitos, c.geradorOk ? 1 : 0);
    }

    int desfeitos = 0;
    TFechamento f;
    f.CaminhoEnvelope = QDir(saida.path()).filePath(QStringLiteral("G.KDV"));
    f.FabricaGerador = [&] { return std::make_unique<TGeradorTeste>(true, &desfeitos); };
    ASSERT_TRUE(f.Fechar()) << f.CodigoMensagem.toStdString();
    // A successful closing moves the two participants to 2 and leaves livre at 0. It removes the
    // opening, clears the process date and keeps the one file row, with no undo.
    EXPECT_EQ(f.VinculosFechados, 2);
    EXPECT_EQ(arquivos(), 1);
    EXPECT_EQ(Estado(a), 2);
    EXPECT_EQ(Estado(b), 2);
    EXPECT_EQ(Estado(livre), 0);
    EXPECT_EQ(Aberturas(), 0);
    EXPECT_EQ(DataPagamentoSistema, DataNula);
    EXPECT_EQ(desfeitos, 0);

    // No opening after a closing: nothing participates, and a new date is needed.
    ASSERT_TRUE(Montar());
    TMovimento m;
    EXPECT_FALSE(m.Simular(TEscopoMovimento::Todos));
    EXPECT_EQ(m.CodigoMensagem, "0108");
    // A closed link is neither marked nor unmarked; only the withdrawal reopens it.
    ASSERT_TRUE(arvore.LocalizarVinculo(a.tipo, a.inscricao, a.pis, a.categoria, Dt(a.admissao)));
    // Both unmarking and marking refuse a closed link with ItemNaoModificavel, and its state stays
    // 2.
    EXPECT_EQ(arvore.DesmarcarVinculo(arvore.No), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(arvore.ParticiparVinculo(arvore.No, true), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(Estado(a), 2);
}

TEST_F(Movimento_, ClosingWithTheTerminationFile) {
    const TVinculoTeste a = Inserir(Vinculo(kAlfa, 10000000001));
    const TVinculoTeste b = Inserir(Vinculo(kBeta, 10000000002));
    ASSERT_TRUE(Montar());
    // No FabricaGerador is set here, so Fechar uses its own generator. The simulation is run first
    // so that its total can be compared with the guias below.
    TMovimento m;
    ASSERT_TRUE(m.ConferirFechamento()) << m.CodigoMensagem.toStdString();
    ASSERT_TRUE(m.Simular(TEscopoMovimento::Todos));
    QTemporaryDir saida;
    TFechamento f;
    f.CaminhoEnvelope = QDir(saida.path()).filePath(QStringLiteral("G.KDV"));
    ASSERT_TRUE(f.Fechar()) << f.CodigoMensagem.toStdString();
    EXPECT_EQ(f.QuantidadeEmpresas, 2);
    EXPECT_EQ(f.QuantidadeTrabalhadores, 2);
    // The file identifier is expected to have exactly 30 characters.
    EXPECT_EQ(f.Identificador.size(), 30);
    EXPECT_TRUE(QFile::exists(f.CaminhoEnvelope));
    EXPECT_EQ(Estado(a), 2);
    EXPECT_EQ(Estado(b), 2);
    EXPECT_EQ(Aberturas(), 0);
    // The guias collect what the simulation showed.
    auto ds = Db().Consultar(QStringLiteral("SELECT SUM(VR_TOTAL_RECOLHIDO) FROM SFGTBG08_GUIA_TOTALIZADORA"));
    // The guias' summed VR_TOTAL_RECOLHIDO is read in cents and must equal the simulation's total.
    EXPECT_EQ(ds->Campo(0).Centavos(), m.TotalSimulado());
}

// ---- Withdrawal ----------------------------------------------------------------------

// What the withdrawal changes of one link.
struct TSituacao {
    // calculoLimpo means DT_DEVIDA_RESCISAO is NULL. complementoRecalculado means the complement
    // deposit went above 1.00 and the stored sum equals it. alteracaoExcluida means no register
    // change is left.
    int estado;
    bool calculoLimpo;
    bool complementoRecalculado;
    bool alteracaoExcluida;
    // The defaulted equality and the PrintTo below let EXPECT_EQ compare whole situations and
    // print them readably.
    bool operator==(const TSituacao&) const = default;
};
void PrintTo(const TSituacao& s, std::ostream* os) {
    *os << "{estado " << s.estado << ", calculoLimpo " << s.calculoLimpo << ", complementoRecalculado "
        << s.complementoRecalculado << ", alteracaoExcluida " << s.alteracaoExcluida << "}";
}

class Retirada_ : public Movimento_ {
protected:
    // Each link gets a due date and deposit as a closing would write them, one 05/2023 complement
    // month with a 0.01 deposit and matching 0.01 sum, and one type-406 register change.
    void SetUp() override {
        Movimento_::SetUp();
        // Alfa: two closed links, one collected; Beta: one closed, one registered.
        a1 = Inserir(Vinculo(kAlfa, 10000000001, 2));
        a2 = Inserir(Vinculo(kAlfa, 10000000002, 3));
        b1 = Inserir(Vinculo(kBeta, 10000000003, 2));
        b2 = Inserir(Vinculo(kBeta, 10000000004, 0));
        for (const TVinculoTeste* v : {&a1, &a2, &b1, &b2}) {
            // Computed values as a closing stores them; a complement month whose
            // deposit is stale (a recomputation changes it) and a register change.
            Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET DT_DEVIDA_RESCISAO = '2025-02-07', "
                                         "VR_DEPOSITO_RESCISAO = 120 WHERE ") + v->Onde());
            Db().Executar(QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, "
                                         "VR_REMUNERACAO, VR_DEPOSITO) VALUES (1, %1, %2, 1, %3, 1, 2023, 5, 1000, 0.01)")
                              .arg(v->inscricao)
                              .arg(v->pis)
                              .arg(DtSql(v->admissao)));
            Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 0.01 WHERE ") +
                          v->Onde());
            Db().Executar(QStringLiteral("INSERT INTO SFGTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, IC_CONFIRMACAO, "
                                         "NU_EMPREGADO_NORVA_ALT_CDSTL) VALUES (1, %1, %2, 1, %3, 406, 'N', 1)")
                              .arg(v->inscricao)
                              .arg(v->pis)
                              .arg(DtSql(v->admissao)));
        }
        Abertura(Db(), nullptr);
        // Each scoped withdrawal expects DataNula afterwards, which shows that the withdrawal
        // reads the missing opening rather than trusting this value.
        DataPagamentoSistema = kPagamento;  // stale: the withdrawal reads it again
        // Built after all the setup rows so that the tree starts with the states 2, 3, 2 and 0.
        ASSERT_TRUE(Montar());
    }

    TSituacao Situacao(const TVinculoTeste& v) {
        TSituacao s;
        s.estado = Estado(v);
        s.calculoLimpo = Coluna(QStringLiteral("SELECT DT_DEVIDA_RESCISAO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + v.Onde()) ==
                         u"NULL";
        const qint64 deposito =
            Db().Consultar(QStringLiteral("SELECT VR_DEPOSITO FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") + v.Onde())->Campo(0).Centavos();
        const qint64 soma = Db().Consultar(QStringLiteral("SELECT VR_DEPOSITO_CMPLO_SALDO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") +
                                           v.Onde())
                                ->Campo(0)
                                .Centavos();
        // The setup's 0.01 is 1 cent, so this stays false until a recomputation writes a deposit
        // above 100 cents. The sum column must then show the same amount.
        s.complementoRecalculado = deposito > 100 && soma == deposito;
        s.alteracaoExcluida = Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE ") + v.Onde()) == 0;
        return s;
    }

    TVinculoTeste a1, a2, b1, b2;
};

// The kAntes values are the untouched situations of states 2, 0 and 3; kRetirado is a link put
// back to 0 with all three cleanups done.
const TSituacao kAntes2{2, false, false, false}, kAntes0{0, false, false, false}, kAntes3{3, false, false, false};
const TSituacao kRetirado{0, true, true, true};

// The root withdraws a1, a2 and b1 (3 links). The establishment scope, given a1's key, withdraws
// Alfa's two. The link scope withdraws only b1.
struct TCasoRetirada {
    const char* nome;
    TEscopoMovimento escopo;
    int alvo;  // 0 none, 1 a1, 2 b1
    int retirados;
    TSituacao a1, a2, b1, b2;
};
void PrintTo(const TCasoRetirada& c, std::ostream* os) { *os << c.nome; }

class RetiradaEscopo_ : public Retirada_, public ::testing::WithParamInterface<TCasoRetirada> {};

// The same order for every scope: the withdrawn links' complements are
// recomputed with the open ones, the root's too.
TEST_P(RetiradaEscopo_, ReturnsItsLinksWithTheirComplements) {
    const TCasoRetirada& c = GetParam();
    // The root scope gets an empty key, and the other two use their target's key.
    const TVinculoTeste* alvo = c.alvo == 1 ? &a1 : c.alvo == 2 ? &b1 : nullptr;
    TMovimento m;
    ASSERT_TRUE(m.Retirar(c.escopo, alvo ? ChaveDe(*alvo) : TChaveVinculo{})) << m.CodigoMensagem.toStdString();
    EXPECT_EQ(m.QuantidadeRetirados, c.retirados);
    EXPECT_EQ(Situacao(a1), c.a1);
    EXPECT_EQ(Situacao(a2), c.a2);
    EXPECT_EQ(Situacao(b1), c.b1);
    EXPECT_EQ(Situacao(b2), c.b2);
    EXPECT_EQ(DataPagamentoSistema, DataNula);
    // The tree follows the register.
    for (const TVinculoTeste* v : {&a1, &a2, &b1}) {
        ASSERT_TRUE(arvore.LocalizarVinculo(v->tipo, v->inscricao, v->pis, v->categoria, Dt(v->admissao)));
        EXPECT_EQ(arvore.Estado, Estado(*v));
    }
}

// b2 was registered all along (its computed values are not a closing's and
// stay): only the root, whose scope holds it, recomputes its complement and
// deletes its register change.
INSTANTIATE_TEST_SUITE_P(
    Escopos, RetiradaEscopo_,
    ::testing::Values(
        TCasoRetirada{"root", TEscopoMovimento::Todos, 0, 3, kRetirado, kRetirado, kRetirado, {0, false, true, true}},
        TCasoRetirada{"establishment", TEscopoMovimento::Empresa, 1, 2, kRetirado, kRetirado, kAntes2, kAntes0},
        TCasoRetirada{"link", TEscopoMovimento::Vinculo, 2, 1, kAntes2, kAntes3, kRetirado, kAntes0}),
    [](const ::testing::TestParamInfo<TCasoRetirada>& i) { return std::string(i.param.nome); });

// With the 2023-05 factor gone, recomputing the complement fails with 0372. The states go back to
// 2 and 3, and the tree still shows 2.
TEST_F(Retirada_, AFailureLeavesEverythingAsItWas) {
    // A complement month whose JAM factor is missing: the recomputation fails
    // after the states were written, and the whole withdrawal is undone.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT17_INDICE_SIMPLIFICADO WHERE DT_COMPETENCIA_SIMPLIFICADO = '2023-05-01'"));
    TMovimento m;
    EXPECT_FALSE(m.Retirar(TEscopoMovimento::Todos));
    EXPECT_EQ(m.CodigoMensagem, "0372");
    EXPECT_EQ(Situacao(a1), (TSituacao{2, false, false, false}));
    EXPECT_EQ(Situacao(a2), (TSituacao{3, false, false, false}));
    ASSERT_TRUE(arvore.LocalizarVinculo(a1.tipo, a1.inscricao, a1.pis, a1.categoria, Dt(a1.admissao)));
    EXPECT_EQ(arvore.Estado, 2);

    TMovimento n;
    // a1's key with a PIS that no inserted link has; withdrawing it fails with 0552.
    TChaveVinculo nenhum = ChaveDe(a1);
    nenhum.Pis = 19999999999;
    EXPECT_FALSE(n.Retirar(TEscopoMovimento::Vinculo, nenhum));
    EXPECT_EQ(n.CodigoMensagem, "0552");
}

}  // namespace
}  // namespace kdvl::teste
