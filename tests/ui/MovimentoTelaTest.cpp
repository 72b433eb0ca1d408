// The movement screens: the opening frame's buttons and refusals, the
// simulation window's pages and the worker details, and the main window's
// simulation, closing and withdrawal.
#include "../calculation/RegistroCalculo.h"
#include "DialogosTeste.h"
#include "TelaTeste.h"

#include "calculation/Movimento.h"
#include "core/Configuracao.h"
#include "exchange/Fechamento.h"
#include "register/Arvore.h"
#include "core/FormatoMoeda.h"
#include "tools/IndicesFicticios.h"
#include "ui/DataEdicao.h"
#include "ui/FramePadrao.h"
#include "ui/MovimentoTela.h"
#include "ui/Principal.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Exercises the movement screens on a small prepared register: the opening frame TfrmAbreMovimento
// with its message and confirmation hooks captured, the simulation and details windows built from
// a simulated TMovimento, and the main window driven through test dialogs. Each test first calls
// PrepararRegistro, which fills the database and sets DataPagamentoSistema to 10/02/2025. cleanup
// clears the tree, nulls the payment date and then drops the window before banco_, so nothing
// leaks into the next test. TJanelaFalsa records the navigation flag the frame sets, which is how
// the tests see editing lock navigation and saving or cancelling unlock it.
constexpr qint64 kAlfa = 44555666000181LL;
constexpr qint64 kBeta = 33222111000100LL;

// Builds a link in the given establishment for the given PIS, with fixed dates and amounts, so
// links differ only by inscricao, pis and estado.
TVinculoTeste Vinculo(qint64 inscricao, qint64 pis, int estado) {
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

// A register that calculates: the responsible party, two establishments with
// participating links, the made-up indices of 10/02/2025 and its opening.
void PrepararRegistro() {
    // The made-up indices are filled for the same date the opening below uses.
    PreencherIndicesFicticios(*BancoDados, Dt("2025-02-10"), true);
    CarregarDataEdital();
    BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                        "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'ESCRITORIO CONTABIL', 'R')"));
    // Two links in kAlfa and one in kBeta, all in state 1. The simulation expects two
    // establishment rows and two kAlfa workers, and closing expects all three links to reach state
    // 2.
    InserirVinculo(*BancoDados, Vinculo(kAlfa, 10000000001, 1));
    InserirVinculo(*BancoDados, Vinculo(kAlfa, 10000000002, 1));
    InserirVinculo(*BancoDados, Vinculo(kBeta, 10000000003, 1));
    Abertura(*BancoDados, "2025-02-10");
    // The payment date is also set directly, because the frame shows it and the refused saves are
    // checked against it.
    DataPagamentoSistema = Dt("2025-02-10");
}

// Counts the links whose movement state equals estado. Closing is checked with state 2 and
// withdrawal with state 0.
int Estados(int estado) {
    return BancoDados
        ->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = %1").arg(estado))
        ->Campo(0)
        .Inteiro();
}

// Given to the frame as its window. habilitada keeps the last HabilitarNavegacao argument, and
// ReexibirSelecao does nothing.
class TJanelaFalsa : public TJanelaCadastro {
public:
    void HabilitarNavegacao(bool h) override { habilitada = h; }
    void ReexibirSelecao() override {}
    bool habilitada = true;
};

}  // namespace

class MovimentoTelaTest : public QObject {
    Q_OBJECT

private slots:
    // The parent widget is shown so that isVisible on the frame's buttons reflects the frame's own
    // choices, because a child of a hidden widget never counts as visible.
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        janela_ = std::make_unique<QWidget>();
        frame_ = new TfrmAbreMovimento(janela_.get());
        janela_->resize(800, 600);
        janela_->show();
        mensagens_.clear();
        frame_->Janela = &janela;
        valores_.clear();
        // Records each message code and its values in call order, then answers Sim.
        frame_->MostrarMensagem = [this](const QString& codigo, int, BotoesMensagem, const QStringList& valores, int) {
            mensagens_ << codigo;
            valores_ << valores;
            return kRespostaSim;
        };
        perguntas_.clear();
        // Records each question and answers no, so declining the complement question opens nothing
        // further.
        frame_->Confirmar = [this](const QString& p) {
            perguntas_ << p;
            return false;
        };
    }
    // The window, which owns frame_, goes before the database.
    void cleanup() {
        Arvore.Limpar();
        DataPagamentoSistema = DataNula;
        janela_.reset();
        banco_.reset();
    }

    void openingSavesAValidDateAndRefusesTheOthers() {
        PrepararRegistro();
        QVERIFY(Arvore.Montar());
        frame_->Exibir();
        QCOMPARE(frame_->edtDataRecolhimento->text(), QStringLiteral("10/02/2025"));
        QVERIFY(frame_->btnSimulacao->isEnabled());
        QVERIFY(!frame_->btnSalvar->isVisible());

        // Starting a new opening disables navigation and swaps Simulação for Salvar with the date
        // editable.
        frame_->btnNovaAberturaClick();
        QVERIFY(!janela.habilitada);
        QVERIFY(frame_->btnSalvar->isVisible());
        QVERIFY(!frame_->btnSimulacao->isVisible());
        QVERIFY(frame_->edtDataRecolhimento->isEnabled());

        struct Caso {
            const char* texto;
            const char* codigo;
        };
        // The messages are cleared for each case, so each refused save must raise exactly one code
        // and leave both the editor open and the payment date unchanged.
        for (const Caso c : {Caso{"15/02/2025", "FE0397"}, Caso{"12/03/2025", "FE0201"}, Caso{"", "FE0062"}}) {
            mensagens_.clear();
            frame_->edtDataRecolhimento->setText(QString::fromLatin1(c.texto));
            frame_->btnSalvarClick();
            QCOMPARE(mensagens_, QStringList{QString::fromLatin1(c.codigo)});
            QVERIFY(frame_->btnSalvar->isVisible());  // still editing
            QCOMPARE(DataPagamentoSistema, Dt("2025-02-10"));
        }
        // Values of the second message, raised by the FE0201 case, which must carry the accepted
        // range as one string.
        QCOMPARE(valores_[1], QStringList{QStringLiteral("10/02/2025 à 09/03/2025")});

        // Cancel gives the remembered date back.
        frame_->btnCancelarClick();
        QCOMPARE(frame_->edtDataRecolhimento->text(), QStringLiteral("10/02/2025"));
        QVERIFY(janela.habilitada);

        // A valid date: saved, the buttons back, the complement question asked.
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
        mensagens_.clear();
        frame_->btnNovaAberturaClick();
        frame_->edtDataRecolhimento->setText(QStringLiteral("11/02/2025"));
        frame_->btnSalvarClick();
        QVERIFY(mensagens_.isEmpty());
        QCOMPARE(DataPagamentoSistema, Dt("2025-02-11"));
        QVERIFY(frame_->btnSimulacao->isEnabled());
        QVERIFY(frame_->btnFechamento->isEnabled());
        QVERIFY(!frame_->btnSalvar->isVisible());
        QVERIFY(janela.habilitada);
        // Saving asks the complement question exactly once. Confirmar's "no" leaves the frame with
        // no further prompt.
        QCOMPARE(perguntas_, QStringList{QStringLiteral("Deseja Incluir Complemento Saldo?")});
    }

    void withoutAnOpeningSimulationAndClosingAreOff() {
        PrepararRegistro();
        // The opening is given nullptr and the payment date is nulled, so the frame has no date to
        // show.
        Abertura(*BancoDados, nullptr);
        DataPagamentoSistema = DataNula;
        frame_->Exibir();
        // The date field must hold no digit from 1 to 9, so the check passes for a blank mask and
        // for one shown as zeros.
        QVERIFY(!frame_->edtDataRecolhimento->text().contains(QRegularExpression(QStringLiteral("[1-9]"))));
        QVERIFY(!frame_->btnSimulacao->isEnabled());
        QVERIFY(!frame_->btnFechamento->isEnabled());
    }

    void simulationWindowAndDetails() {
        PrepararRegistro();
        QVERIFY(Arvore.Montar());
        TMovimento m;
        QVERIFY(m.Simular(TEscopoMovimento::Todos));
        TfrmSimulaMovimento janelaSimulacao(m);
        QCOMPARE(janelaSimulacao.windowTitle(), QStringLiteral("Simulação de Cálculo KDVL"));
        QCOMPARE(janelaSimulacao.grdEmpresa->rowCount(), 2);
        // Column 4 of the establishment grid is kept hidden.
        QVERIFY(janelaSimulacao.grdEmpresa->isColumnHidden(4));
        // The establishment of two workers, its total the sum of theirs.
        int linhaAlfa = -1;
        // The kAlfa row is found by its formatted registration, so the test does not depend on the
        // row order.
        for (int i = 0; i < 2; ++i)
            if (janelaSimulacao.grdEmpresa->item(i, 0)->text() == QStringLiteral("44.555.666/0001-81")) linhaAlfa = i;
        QVERIFY(linhaAlfa >= 0);
        QCOMPARE(janelaSimulacao.grdEmpresa->item(linhaAlfa, 2)->text(), QStringLiteral("10/02/2025"));
        // Filtering by row fills the worker grid and the company name with that establishment's
        // links.
        janelaSimulacao.FiltrarEmpresa(linhaAlfa);
        QCOMPARE(janelaSimulacao.grdTrabalhador->rowCount(), 2);
        QCOMPARE(janelaSimulacao.lblRazaoSocial->text(), QStringLiteral("EMPRESA TESTE"));
        qint64 soma = 0;
        // The establishment's total in column 3 must equal the sum of its workers' totals,
        // formatted by FormatarCentesimos.
        for (const TLinhaSimulacao& l : janelaSimulacao.Filtrados()) soma += l.Total;
        QCOMPARE(janelaSimulacao.grdEmpresa->item(linhaAlfa, 3)->text(), FormatarCentesimos(soma));

        // The details of the first worker, and the way to the second.
        TfrmDetalhesRecolEmp detalhes(janelaSimulacao.Filtrados(), 0);
        QVERIFY(detalhes.Mostrar(0));
        QCOMPARE(detalhes.lblTotalRecolher->text(), FormatarCentesimos(janelaSimulacao.Filtrados()[0].Total));
        QCOMPARE(detalhes.lblDataPagamento->text(), QStringLiteral("10/02/2025"));
        QVERIFY(!detalhes.btnAnterior->isEnabled());
        QVERIFY(detalhes.btnProximo->isEnabled());
        detalhes.btnProximo->click();
        QVERIFY(detalhes.btnAnterior->isEnabled());
        QVERIFY(!detalhes.btnProximo->isEnabled());
        QCOMPARE(detalhes.lblTotalRecolher->text(), FormatarCentesimos(janelaSimulacao.Filtrados()[1].Total));

        // A calculation that fails is not shown: 0372 with the index period.
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBT18_INDICE_PRORATA"));
        QVERIFY(!detalhes.Mostrar(0));
        QCOMPARE(detalhes.Codigo, QStringLiteral("0372"));
        QCOMPARE(detalhes.Valores.size(), 1);
    }

    void mainWindowSimulatesClosesAndWithdraws() {
        PrepararRegistro();
        // JanelaTeste fills dialogos with the window's test dialogs.
        teste::TDialogosTeste* dialogos = nullptr;
        const std::unique_ptr<TfrmPrincipal> janelaPrincipal = teste::JanelaTeste(dialogos);
        TfrmPrincipal& principal = *janelaPrincipal;
        // References into the dialogs, so later reads see what the window recorded and the answer
        // can be changed in place.
        const QStringList& vistas = dialogos->Mensagens;
        const qint64& simulado = dialogos->TotalSimulado;
        bool& resposta = dialogos->RespostaConfirmar;
        QTemporaryDir saida;
        // Closing writes its envelope into a temporary folder, so the file check touches nothing
        // outside it.
        dialogos->Envelope = saida.filePath(QStringLiteral("GuiaKDVL.KDV"));
        principal.MudarAba(TAba::Movimento);
        principal.SelecionarNo(Arvore.Raiz());
        QVERIFY(principal.actSimulacao->isEnabled() || principal.frmAbreMovimento1->btnSimulacao->isEnabled());

        principal.frmAbreMovimento1->btnSimulacao->click();
        QVERIFY(vistas.isEmpty());
        QVERIFY(simulado > 0);

        // Closing must show only 990404, move all three links to state 2, clear the payment date,
        // disable simulation and write the envelope.
        principal.frmAbreMovimento1->btnFechamento->click();
        QCOMPARE(vistas, QStringList{QStringLiteral("990404")});
        QCOMPARE(Estados(2), 3);
        QCOMPARE(DataPagamentoSistema, DataNula);
        QVERIFY(!principal.frmAbreMovimento1->btnSimulacao->isEnabled());
        QVERIFY(QFile::exists(saida.filePath(QStringLiteral("GuiaKDVL.KDV"))));

        // The withdrawal asks first; No changes nothing.
        principal.SelecionarNo(Arvore.Raiz());
        // The dialogs' answer starts out declining here, so the links stay closed until resposta
        // is set to true.
        principal.RetirarFechamento();
        QCOMPARE(Estados(2), 3);
        resposta = true;
        principal.RetirarFechamento();
        QCOMPARE(Estados(0), 3);
    }

private:
    std::unique_ptr<TBancoAberto> banco_;
    std::unique_ptr<QWidget> janela_;
    // Owned by janela_ through the Qt parent, so it is invalid once janela_ is reset.
    TfrmAbreMovimento* frame_ = nullptr;
    QStringList mensagens_;
    // Given to the frame in init and kept for the test's life, so habilitada can be read after the
    // frame acts.
    TJanelaFalsa janela;
    QList<QStringList> valores_;
    QStringList perguntas_;
};

QTEST_MAIN(MovimentoTelaTest)
#include "MovimentoTelaTest.moc"
