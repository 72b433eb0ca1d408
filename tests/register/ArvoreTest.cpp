// The register tree: building, lookups and keeping it in step, on a real database.
#include "register/Arvore.h"
#include "BancoTeste.h"
#include "core/Sistema.h"

#include <QFile>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Inscription numbers and PIS values that must match rows in the "completo" register script, since
// every lookup below goes by them; kDelta is used both as a CNPJ (type 1) and as a CEI (type 2).
constexpr qint64 kAlfa = 44555666000181;
constexpr qint64 kBeta = 33222111000100;
constexpr qint64 kDelta = 123456789012;  // a CNPJ and a CEI with this number
constexpr qint64 kEscritorio = 11222333000181;
constexpr qint64 kGama = 77888999000181;
constexpr qint64 kAna = 10000000001, kBruno = 10000000002, kEduardo = 10000000005;

// Turns a calendar date into the double date form that the link lookups, DataPagamentoSistema and
// DataNula comparisons use, so admission dates can be written the same way as in the fixture.
double Data(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

// Runs a register script of tests/fixtures/arvore ("--" comments, ";" at line ends).
void CarregarRegistro(TIbxUtils& db, const QString& caso) {
    // For caso "completo" this opens <KDVL_FIXTURES_DIR>/arvore/completo/registro.sql; if the open
    // fails, the assertion ends only this helper and marks the test failed.
    QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/arvore/") + caso + QStringLiteral("/registro.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString comando;
    // A line is skipped only when, once trimmed, it is empty or starts with "--", so a "--"
    // comment after SQL on the same line stays in the command.
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (linha.trimmed().startsWith(QStringLiteral("--")) || linha.trimmed().isEmpty()) continue;
        comando += linha + u'\n';
        // Lines build up until one ends in ";". The command is then trimmed and its last ";" is
        // cut off before it runs, so "INSERT ...\nVALUES (1);" runs as "INSERT ...\nVALUES (1)".
        // Text after the last ";" is never run.
        if (linha.trimmed().endsWith(u';')) {
            comando = comando.trimmed();
            comando.chop(1);
            db.Executar(comando);
            comando.clear();
        }
    }
}

// Each test starts from the base database that TBancoTeste::SetUp prepares. The script has to load
// before Montar, so that the tree is built from the register rows.
class Arvore_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        CarregarRegistro(Db(), QStringLiteral("completo"));
        ASSERT_TRUE(arvore.Montar());
    }
    // Both helpers return the tree's current node, which a successful lookup sets, or nullptr. The
    // lookup also leaves No, Indice, Estado and SituacaoConta set, and the tests read these
    // afterwards.
    TNoArvore* NoEmpresa(int tipo, qint64 inscricao) {
        return arvore.LocalizarEmpresa(tipo, inscricao) ? arvore.No : nullptr;
    }
    TNoArvore* NoVinculo(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
        return arvore.LocalizarVinculo(tipo, inscricao, pis, categoria, admissao) ? arvore.No : nullptr;
    }
    TArvore arvore;
};

}  // namespace

// Type 1 and type 2 with the same number give two separate establishments, each with its own
// links; type 3 matches neither.
TEST_F(Arvore_, LookupsTellCnpjAndCeiOfTheSameNumberApart) {
    TNoArvore* cnpj = NoEmpresa(1, kDelta);
    TNoArvore* cei = NoEmpresa(2, kDelta);
    ASSERT_TRUE(cnpj && cei);
    EXPECT_NE(cnpj, cei);
    EXPECT_EQ(cnpj->Icone, icoEmpresa);
    EXPECT_EQ(cei->Icone, icoEmpresaParticipante);
    EXPECT_FALSE(arvore.LocalizarEmpresa(3, kDelta));

    TNoArvore* v1 = NoVinculo(1, kDelta, kEduardo, 1, Data(2016, 8, 1));
    TNoArvore* v2 = NoVinculo(2, kDelta, kEduardo, 1, Data(2016, 8, 1));
    ASSERT_TRUE(v1 && v2);
    EXPECT_EQ(v1->Pai(), cnpj);
    EXPECT_EQ(v2->Pai(), cei);
    // Estado reflects the item found by the most recent lookup, which is the CEI link here.
    EXPECT_EQ(arvore.Estado, 1);

    ASSERT_TRUE(arvore.LocalizarPrimeiroTrabalhador(2, kDelta));
    EXPECT_EQ(arvore.No, v2);
    // The counts show the two branches are kept apart: one worker under the CNPJ and two under the
    // CEI, even though both hold EDUARDO's link.
    EXPECT_EQ(arvore.QuantidadeTrabalhadores(cnpj), 1);
    EXPECT_EQ(arvore.QuantidadeTrabalhadores(cei), 2);
    EXPECT_EQ(arvore.SituacaoEmpresa(1, kDelta), 0);
    EXPECT_EQ(arvore.SituacaoEmpresa(2, kDelta), 1);
}

TEST_F(Arvore_, ItemsKeysStatesAndCounts) {
    // The root is the responsible row in state 'A'; the establishment lookup finds its level-1 twin.
    ASSERT_TRUE(arvore.SelecionarNo(arvore.Raiz()));
    // Selecting the root makes it current: it is item 0 and has the kind kNoAmbos.
    EXPECT_EQ(arvore.TipoNo, kNoAmbos);
    EXPECT_EQ(arvore.Indice, 0);
    TNoArvore* gemeo = NoEmpresa(1, kEscritorio);
    ASSERT_TRUE(gemeo);
    EXPECT_EQ(gemeo->Nivel(), 1);
    EXPECT_EQ(gemeo->Texto, arvore.Raiz()->Texto);

    // A link with three account rows: one worker item, and its pending changes in order.
    TNoArvore* ana = NoVinculo(1, kAlfa, kAna, 1, Data(2010, 3, 1));
    ASSERT_TRUE(ana);
    EXPECT_EQ(arvore.SituacaoConta, 0);
    EXPECT_EQ(arvore.NomeTrabalhadorAtual(), QStringLiteral("ANA PAULA RIBEIRO"));
    EXPECT_EQ(arvore.RazaoSocialAtual(), QStringLiteral("ALFA COMERCIO LTDA"));
    ASSERT_EQ(ana->QuantidadeFilhos(), 2);
    // With kNoAlteracao as the extra argument, the lookup lands on the link's first pending-change
    // child instead of the link. That child has SituacaoConta 1, while the link has 0.
    ASSERT_TRUE(arvore.LocalizarVinculo(1, kAlfa, kAna, 1, Data(2010, 3, 1), kNoAlteracao));
    EXPECT_EQ(arvore.No, ana->Filho(0));
    EXPECT_EQ(arvore.No->Texto, QStringLiteral("ANA P RIBEIRO"));
    EXPECT_EQ(arvore.SituacaoConta, 1);
    EXPECT_EQ(arvore.Estado, 0);
    // Category is part of a link's key, so the same PIS and admission date under category 2 find
    // nothing.
    EXPECT_FALSE(arvore.LocalizarVinculo(1, kAlfa, kAna, 2, Data(2010, 3, 1)));

    // QuantidadeTrabalhadores counts every worker-level node under the establishment: 4 links + 3
    // pending changes = 7.
    EXPECT_EQ(arvore.QuantidadeTrabalhadores(NoEmpresa(1, kAlfa)), 7);  // 4 links, 3 pending changes
    EXPECT_EQ(arvore.QuantidadeTrabalhadores(NoEmpresa(1, kGama)), 0);
    EXPECT_EQ(arvore.ContarPorEstado({2, 3}), 2);
    EXPECT_EQ(arvore.ContarPorEstado({1}), 3);
    EXPECT_EQ(arvore.ContarPorEstado({0}, true), 1);
    EXPECT_EQ(arvore.ContarPorEstadoNaEmpresa(NoEmpresa(1, kBeta), {2, 3}), 2);
    // When given a worker node, the count covers the establishment that the worker belongs to.
    EXPECT_EQ(arvore.ContarPorEstadoNaEmpresa(ana, {1}), 2);  // the worker's establishment
    EXPECT_EQ(arvore.ContarParticipantes(), 5);                // three links and two establishments
    EXPECT_EQ(arvore.SituacaoEmpresa(1, kBeta), 2);
    EXPECT_EQ(arvore.SituacaoEmpresa(1, kGama), 0);
}

TEST_F(Arvore_, WalkingTheItemsStopsAtTheEnd) {
    arvore.IrParaPrimeiro();
    EXPECT_EQ(arvore.Indice, 0);
    // Starting from the first item, Quantidade()-1 steps reach the last index.
    for (int i = 1; i < arvore.Quantidade(); ++i) arvore.IrParaProximo();
    EXPECT_EQ(arvore.Indice, arvore.Quantidade() - 1);
    // Stepping past the end throws EFalha and leaves Indice where it was.
    EXPECT_THROW(arvore.IrParaProximo(), EFalha);
    EXPECT_EQ(arvore.Indice, arvore.Quantidade() - 1);

    // A tree that was never built throws on the first move with the message "Árvore vazia.";
    // FAIL() is reached only if no exception comes.
    TArvore vazia;
    try {
        vazia.IrParaPrimeiro();
        FAIL();
    } catch (const EFalha& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Árvore vazia."));
    }
    EXPECT_THROW(vazia.IrParaProximo(), EFalha);
}

TEST_F(Arvore_, AddedWorkerFollowsItsEstablishmentAndRenamesTheSamePis) {
    TNoArvore* alfa = NoEmpresa(1, kAlfa);
    const int quantidade = arvore.Quantidade();
    TRecArvore r;
    r.Pis = kEduardo;
    r.Categoria = 1;
    r.DataAdmissao = Data(2020, 1, 2);
    // The worker's name goes in the last argument and the establishment's name in the one before
    // it. The new link raises Alfa's count from 7 to 8.
    TNoArvore* novo = arvore.AdicionarNo(r, kNoTrabalhador, icoTrabalhador, alfa, QString(), QStringLiteral("EDUARDO N SILVA"));
    ASSERT_TRUE(novo);
    EXPECT_EQ(novo->Pai(), alfa);
    EXPECT_EQ(arvore.Quantidade(), quantidade + 1);
    EXPECT_EQ(arvore.QuantidadeTrabalhadores(alfa), 8);

    ASSERT_TRUE(arvore.LocalizarVinculo(1, kAlfa, kEduardo, 1, Data(2020, 1, 2)));
    EXPECT_EQ(arvore.No, novo);
    // Right after the last item of its establishment, before the next establishment's.
    EXPECT_TRUE(arvore.Itens()[static_cast<size_t>(arvore.Indice + 1)].EhEmpresa());
    EXPECT_EQ(arvore.Itens()[static_cast<size_t>(arvore.Indice + 1)].Inscricao, kBeta);
    // Every node of the PIS shows the new name.
    EXPECT_EQ(NoVinculo(2, kDelta, kEduardo, 1, Data(2016, 8, 1))->Texto, QStringLiteral("EDUARDO N SILVA"));

    // An establishment goes under the root, with its item at the end.
    TRecArvore e;
    e.TipoInscricao = 2;
    e.Inscricao = 501234567890;
    // An establishment added under the root sits at level 1, its item goes at the end, and Indice
    // points to it.
    TNoArvore* obra = arvore.AdicionarNo(e, kNoEmpresa, icoEmpresa, arvore.Raiz(), QStringLiteral("OBRA NOVA"), QString());
    ASSERT_TRUE(obra);
    EXPECT_EQ(obra->Nivel(), 1);
    EXPECT_EQ(NoEmpresa(2, 501234567890), obra);
    EXPECT_EQ(arvore.Indice, arvore.Quantidade() - 1);
    // A worker cannot hang from the root.
    EXPECT_EQ(arvore.AdicionarNo(r, kNoTrabalhador, icoTrabalhador, arvore.Raiz(), QString(), QStringLiteral("X")), nullptr);
}

TEST_F(Arvore_, RenamingTheResponsibleRenamesItsTwinAndWorkerRenamesEveryLink) {
    // With kNoAmbos, renaming works in both directions between the root and its level-1 twin.
    arvore.RenomearNo(QStringLiteral("ESCRITORIO NOVO"), kNoAmbos, arvore.Raiz());
    EXPECT_EQ(NoEmpresa(1, kEscritorio)->Texto, QStringLiteral("ESCRITORIO NOVO"));
    arvore.RenomearNo(QStringLiteral("ESCRITORIO VELHO"), kNoAmbos, NoEmpresa(1, kEscritorio));
    EXPECT_EQ(arvore.Raiz()->Texto, QStringLiteral("ESCRITORIO VELHO"));
    // Kind "E" touches only the node.
    arvore.RenomearNo(QStringLiteral("SO O NO"), kNoEmpresa, NoEmpresa(1, kEscritorio));
    EXPECT_EQ(arvore.Raiz()->Texto, QStringLiteral("ESCRITORIO VELHO"));

    // With kNoTrabalhador, renaming one link renames every link of the same PIS, here across the
    // CNPJ and the CEI.
    arvore.RenomearNo(QStringLiteral("EDU NUNES"), kNoTrabalhador, NoVinculo(1, kDelta, kEduardo, 1, Data(2016, 8, 1)));
    EXPECT_EQ(NoVinculo(2, kDelta, kEduardo, 1, Data(2016, 8, 1))->Texto, QStringLiteral("EDU NUNES"));
}

TEST_F(Arvore_, RemovingNodesKeepsItemsAndSituationsInStep) {
    // A worker with pending changes: its changes' items go with it.
    TNoArvore* alfa = NoEmpresa(1, kAlfa);
    const int quantidade = arvore.Quantidade();
    arvore.RemoverNo(NoVinculo(1, kAlfa, kAna, 1, Data(2010, 3, 1)));
    // The link goes together with its two pending-change items: 3 items in all.
    EXPECT_EQ(arvore.Quantidade(), quantidade - 3);
    EXPECT_FALSE(arvore.LocalizarVinculo(1, kAlfa, kAna, 1, Data(2010, 3, 1), kNoAlteracao));
    // Each remaining item still maps to itself through its node, so the node-to-item index is
    // rebuilt after the removal.
    for (const TRecArvore& r : arvore.Itens()) ASSERT_EQ(arvore.ItemDoNo(r.No), &r);
    ASSERT_TRUE(arvore.LocalizarVinculo(1, kAlfa, kBruno, 1, Data(2011, 4, 1)));
    EXPECT_EQ(arvore.No->Pai(), alfa);

    // The last links of an establishment with participants: back to situation 0.
    TNoArvore* cei = NoEmpresa(2, kDelta);
    // Once one of the CEI's two links is removed, its icon goes back to icoEmpresa and its item
    // state to 0. Removing the last link keeps that and leaves the count at 0.
    arvore.RemoverNo(NoVinculo(2, kDelta, kEduardo, 1, Data(2016, 8, 1)));
    EXPECT_EQ(cei->Icone, icoEmpresa);
    EXPECT_EQ(arvore.Itens()[static_cast<size_t>(arvore.IndiceDoNo(cei))].Estado, 0);
    arvore.RemoverNo(cei->Filho(0));
    EXPECT_EQ(cei->Icone, icoEmpresa);
    EXPECT_EQ(arvore.QuantidadeTrabalhadores(cei), 0);

    // An establishment with its workers; the other of the same number stays.
    const int antes = arvore.Quantidade();
    arvore.RemoverNo(NoEmpresa(1, kAlfa));
    // 1 establishment item + 4 worker items = 5.
    EXPECT_EQ(arvore.Quantidade(), antes - 1 - 4);  // BRUNO and his change, GABRIEL twice
    EXPECT_FALSE(arvore.LocalizarEmpresa(1, kAlfa));
    EXPECT_FALSE(arvore.LocalizarPrimeiroTrabalhador(1, kAlfa));
    EXPECT_TRUE(arvore.LocalizarEmpresa(1, kDelta));
    // After the removal, the remaining siblings are renumbered so that Posicao runs 0..n-1 with no
    // gap.
    for (int i = 0; i < arvore.Raiz()->QuantidadeFilhos(); ++i) EXPECT_EQ(arvore.Raiz()->Filho(i)->Posicao(), i);
}

TEST_F(Arvore_, StateWritesReachTheLinkAndReportFailures) {
    ASSERT_TRUE(arvore.LocalizarVinculo(1, kAlfa, kAna, 1, Data(2010, 3, 1)));
    // A copy, so that setting Categoria below leaves the tree's own item unchanged.
    const TRecArvore item = arvore.Itens()[static_cast<size_t>(arvore.Indice)];
    EXPECT_TRUE(arvore.GravarEstadoVinculo(item, 1));
    auto estado = [&](qint64 pis) {
        return Db().Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                             "WHERE NU_INSCRICAO = %1 AND NU_PIS = %2").arg(kAlfa).arg(pis))
            ->Campo(0).Inteiro();
    };
    EXPECT_EQ(estado(kAna), 1);

    TRecArvore inexistente = item;
    inexistente.Categoria = 9;
    // With category 9 no link row matches, so the write reports false and leaves message code
    // "0144".
    EXPECT_FALSE(arvore.GravarEstadoVinculo(inexistente, 1));
    EXPECT_EQ(arvore.CodigoMensagem, QStringLiteral("0144"));

    // Per establishment: only the listed states move.
    EXPECT_TRUE(arvore.GravarEstadoEmpresa(1, kAlfa, 0, {1}));
    EXPECT_EQ(estado(kAna), 0);
    EXPECT_EQ(estado(kBruno), 0);
    EXPECT_EQ(arvore.SituacaoEmpresa(1, kAlfa), 0);

    DataPagamentoSistema = Data(2024, 5, 10);
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO VALUES (1, 11222333000181, '2024-05-10')"));
    // ZerarAbertura empties the opening table and resets DataPagamentoSistema to DataNula.
    EXPECT_TRUE(arvore.ZerarAbertura());
    EXPECT_EQ(DataPagamentoSistema, DataNula);
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG01_ABERTURA_RECOLHIMENTO"))->Campo(0).Inteiro(), 0);
}

// The observer sees one reset per rebuild and the reload's outcome.
TEST_F(Arvore_, ReloadRebuildsAndTellsTheViews) {
    // Counts each notification so the test can check one reset pair and one reload report per
    // rebuild.
    struct TObs : TObservadorArvore {
        int reinicios = 0, depois = 0, recarregada = 0;
        bool sucesso = false;
        void AntesReiniciar() override { ++reinicios; }
        void DepoisReiniciar() override { ++depois; }
        void ArvoreRecarregada(bool ok) override { ++recarregada; sucesso = ok; }
    } obs;
    arvore.AdicionarObservador(&obs);
    // The opening row inserted before the reload is read back into DataPagamentoSistema.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO VALUES (1, 11222333000181, '2024-05-10')"));
    int passos = 0, ultimo = -1, totalVisto = 0;
    EXPECT_TRUE(arvore.RecarregarArvore([&](int atual, int total) {
        ++passos;
        ultimo = atual;
        totalVisto = total;
    }));
    EXPECT_EQ(DataPagamentoSistema, Data(2024, 5, 10));
    EXPECT_EQ(obs.reinicios, 1);
    EXPECT_EQ(obs.depois, 1);
    EXPECT_EQ(obs.recarregada, 1);
    EXPECT_TRUE(obs.sucesso);
    EXPECT_EQ(arvore.Indice, 0);
    // The progress callback is called total+1 times and the last call has atual == total, so it
    // reports from 0 through total.
    EXPECT_EQ(passos, totalVisto + 1);
    EXPECT_EQ(ultimo, totalVisto);

    // With every establishment row in state 'E', the reload fails, the observer is told false, and
    // the tree ends up with no items.
    Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'E'"));
    EXPECT_FALSE(arvore.RecarregarArvore());
    EXPECT_FALSE(obs.sucesso);
    EXPECT_EQ(arvore.Quantidade(), 0);
    // obs is local to this test, so it is removed before the end and the tree no longer keeps its
    // address.
    arvore.RemoverObservador(&obs);
}
