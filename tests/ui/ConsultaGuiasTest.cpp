// The guia consultation: kind filter, worker page, search by PIS, printing
// and deletion with the links given back to the closed state.
#include "ui/ConsultaGuiasTotal.h"
#include "ui/SortStringGrid.h"
#include "TelaTeste.h"

#include "slips/CodigoBarras.h"
#include "slips/GuiaEmpresa.h"
#include "slips/GuiaTrabalhador.h"
#include "register/Arvore.h"
#include "reports/RelGuiaTotalizadora.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace kdvl;

namespace {

double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

int segundos = 0;

// A guia of BETA INDUSTRIA SA (links of DANIELA in state 3, CARLOS in state 2).
QString Gravar(const QString& nome, qint64 inscricao, bool processada, const QList<QPair<qint64, double>>& trabalhadores,
               qint64 centavos = 10000) {
    // The emitter's clock starts at 10/03/2009 09:00 and adds segundos, post-incremented, so the
    // first Gravar call stamps 09:00:00, the second 09:00:01, and so on. Each barcode therefore
    // gets its own time. The second lambda ignores its argument.
    TEmissorIdentificadorGuia emissor([] { return QDateTime(QDate(2009, 3, 10), QTime(9, 0)).addSecs(segundos++); }, [](int) {});
    // The barcode carries the due date 31/03/2009, the value in centavos and the inscription.
    // GerarLinhaDigitavel turns it into the typed line that the company guia and each of its
    // worker records share.
    const QString linha = GerarLinhaDigitavel(emissor.GerarCodigoBarras(Dia(2009, 3, 31), centavos, inscricao));
    TGuiaEmpresa g;
    g.CodigoBarras = linha;
    g.IdentificadorArquivo = QStringLiteral("ARQ1");
    g.Empresa().TipoInscricao = 1;
    g.Empresa().Inscricao = QString::number(inscricao);
    g.Empresa().RazaoSocial = nome;
    g.DataRecolhimento = Dia(2009, 3, 31);
    // A processed guia stores a total of 0, so the consultation must show the value taken from the
    // barcode. For BETA that is 7700 centavos, shown as "77,00". An unsent guia stores centavos /
    // 100, so the default 10000 is stored as 100.00.
    g.ValorTotalRecolhido = processada ? 0 : static_cast<double>(centavos) / 100;
    // Any failed save returns an empty string, which init's QVERIFY turns into a failure before
    // any slot runs.
    if (!g.Gravar()) return QString();
    // The processing fields (bank, agency, processing and discharge dates) are written by a second
    // call, only after the guia itself has been saved.
    if (processada) {
        g.Banco = QStringLiteral("104");
        g.Agencia = QStringLiteral("1234");
        g.DataProcessamento = g.DataQuitacao = Dia(2009, 4, 1);
        if (!g.GravarProcessamento()) return QString();
    }
    // Each pair is a PIS and an admission date. Each worker record takes the guia's line, the name
    // "T" plus the PIS, category 1 and a deposit of 10, which the worker page later shows as
    // "10,00".
    for (const auto& [pis, admissao] : trabalhadores) {
        TGuiaTrabalhador t;
        t.CodigoBarras = linha;
        t.Trabalhador().Pis = QString::number(pis);
        t.Trabalhador().Nome = QStringLiteral("T%1").arg(pis);
        t.Vinculo().Categoria = 1;
        t.Vinculo().DataAdmissao = admissao;
        t.Rescisao().ParcelaRescisao.Deposito = 10;
        if (!t.Gravar()) return QString();
    }
    return linha;
}

}  // namespace

// Each slot gets a new database from init with three guias. BETA is processed and has one worker.
// ALFA is not processed and has two workers, one of them sharing PIS 10000000004 with BETA. GAMA
// is not processed and has no workers.
class ConsultaGuiasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<teste::TBancoAberto> banco_;
    // mensagens_ gathers every message code the screens show, in order. respostas_ maps a code to
    // the answer returned when that code asks a question.
    QStringList mensagens_;
    QHash<QString, int> respostas_;
    // These hold the typed lines of BETA, ALFA and GAMA as saved in init. Rows are matched to them
    // through LinhaDaGuia, so the checks do not depend on grid order.
    QString processada_, informativa_, outra_;
    std::vector<int> paginasImpressas_;
    // For a totalizing report this gets one "total/worker count" entry per guia; for a collection
    // report it gets one PIS per demonstrativo page.
    QStringList totaisImpressos_;

    // An empty tipo means every kind of guia. The screen is shown so that tab changes and header
    // clicks behave as they do for a user.
    std::unique_ptr<TfrmConsultaGuiasTotal> Consulta(const QString& tipo) {
        auto c = std::make_unique<TfrmConsultaGuiasTotal>(nullptr, tipo);
        c->MostrarMensagem = teste::AnotarMensagens(mensagens_, &respostas_);
        c->show();
        return c;
    }
    // Reads the movement state of the link with that PIS directly from the database, taking the
    // first row only.
    int Estado(qint64 pis) {
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS = %1").arg(pis));
        return ds->Campo(0).Inteiro();
    }

private slots:
    // The order matters: the database is opened, then the tree is loaded and built, then the guias
    // are saved, then the preview hook is replaced so that printing opens no window.
    void init() {
        banco_ = std::make_unique<teste::TBancoAberto>();
        teste::CarregarRegistroArvore();
        QVERIFY(Arvore.Montar());
        mensagens_.clear();
        respostas_.clear();
        processada_ = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 33222111000100, true, {{10000000004, Dia(2008, 7, 7)}}, 7700);
        informativa_ = Gravar(QStringLiteral("ALFA COMERCIO LTDA"), 44555666000181, false,
                              {{10000000001, Dia(2010, 3, 1)}, {10000000004, Dia(2008, 7, 7)}});
        outra_ = Gravar(QStringLiteral("GAMA SERVICOS LTDA"), 77888999000181, false, {});
        QVERIFY(!processada_.isEmpty() && !informativa_.isEmpty() && !outra_.isEmpty());
        paginasImpressas_.clear();
        totaisImpressos_.clear();
        // Every report sent to preview is prepared here for its page count and then inspected by
        // type. This is what the printing checks compare.
        AbrirPreviewGuias = [this](TRelPadrao& r, const QString&) {
            paginasImpressas_.push_back(r.Preparar());
            if (auto* g = dynamic_cast<TRelGuiaTotalizadora*>(&r))
                for (const TGuiaImpressa& i : g->Guias()) totaisImpressos_ << i.Total + u'/' + i.Trabalhadores;
            if (auto* d = dynamic_cast<TREL_Padrao_Recolhimento*>(&r))
                for (const TDemonstrativoImpresso& p : d->PaginasDemonstrativo()) totaisImpressos_ << p.Pis;
        };
    }
    // The tree is emptied before the database it was built from is closed.
    void cleanup() {
        Arvore.Limpar();
        banco_.reset();
    }

    void kindFilter() {
        TfrmSelecaoGuias f;
        f.MostrarMensagem = teste::AnotarMensagens(mensagens_);
        int mostradas = -1;
        // The grid's first row is its header, so the guias shown are the rows minus one.
        f.MostrarConsulta = [&mostradas](TfrmConsultaGuiasTotal& c) { mostradas = c.sgEmpresa->Linhas() - 1; };
        QVERIFY(f.rbTodas->isChecked());
        // Nothing sent and one processed: "Todas" shows the processed one.
        f.btnConsultarClick();
        QCOMPARE(mostradas, 1);
        // With only unsent guias chosen there is nothing to consult: GR0087 is shown and the
        // selection form stays enabled.
        f.rbInformativas->setChecked(true);
        f.btnConsultarClick();
        QCOMPARE(mensagens_, QStringList{QStringLiteral("GR0087")});
        QVERIFY(f.isEnabled());
        // Auto-exclusivity is turned off so that all three buttons can be unchecked. With no kind
        // chosen, the consult answers GR0264.
        for (QRadioButton* r : {f.rbProcessadas, f.rbInformativas, f.rbTodas}) {
            r->setAutoExclusive(false);
            r->setChecked(false);
        }
        f.btnConsultarClick();
        QCOMPARE(mensagens_.last(), QStringLiteral("GR0264"));
    }

    void workerPageNeedsExactlyOneGuia() {
        auto c = Consulta(QString());
        // CarregarGuias returns how many guias it loaded; with an empty kind that is all three
        // saved in init.
        QCOMPARE(c->CarregarGuias(QString(), QString(), false), 3);
        QCOMPARE(c->windowTitle(), QStringLiteral("Consulta de Guias"));
        // The processed guia is marked "S" and shows the barcode's value (no stored total).
        int linhaBeta = 0;
        // The scan starts at 1 to skip the header row. It finds BETA wherever the initial sort
        // placed it.
        for (int i = 1; i < c->sgEmpresa->Linhas(); ++i)
            if (c->LinhaDaGuia(i) == processada_) linhaBeta = i;
        QVERIFY(linhaBeta > 0);
        QCOMPARE(c->sgEmpresa->Celula(TfrmConsultaGuiasTotal::cgStatus, linhaBeta), QStringLiteral("S"));
        QCOMPARE(c->sgEmpresa->Celula(TfrmConsultaGuiasTotal::cgValor, linhaBeta), QStringLiteral("77,00"));
        // With two rows selected, switching to the worker tab is refused with GR0229 and the guia
        // tab stays current.
        c->sgEmpresa->SelecionarLinha(1, true);
        c->sgEmpresa->SelecionarLinha(2, true);
        c->pgcGuias->setCurrentWidget(c->tsTrabalhador);
        QCOMPARE(mensagens_, QStringList{QStringLiteral("GR0229")});
        QCOMPARE(c->pgcGuias->currentWidget(), c->tsGuia);
        c->sgEmpresa->LimparSelecao();
        // After the selection is cleared only the current row counts, so the worker page opens for
        // BETA.
        c->sgEmpresa->IrParaCelula(1, linhaBeta);
        c->AbrirPaginaTrabalhador();
        QCOMPARE(c->pgcGuias->currentWidget(), c->tsTrabalhador);
        QCOMPARE(c->GuiaSelecionada(), processada_);
        // BETA has one worker, so there are two rows counting the header. PIS 10000000004 is shown
        // as "100.00000.00-4".
        QCOMPARE(c->sgTrabalhador->Linhas(), 2);
        QCOMPARE(c->sgTrabalhador->Celula(TfrmConsultaGuiasTotal::ctPis, 1), QStringLiteral("100.00000.00-4"));
        QCOMPARE(c->sgTrabalhador->Celula(TfrmConsultaGuiasTotal::ctValor, 1), QStringLiteral("10,00"));
        // Without the worker page there is none to open.
        auto s = Consulta(QStringLiteral("Processadas"));
        // The worker page is removed before loading, and no load brings it back. The title adds
        // the kind name followed by a space.
        s->RemoverPaginaTrabalhador();
        QCOMPARE(s->CarregarGuias(QStringLiteral("Processadas"), QString(), false), 1);
        QVERIFY(!s->TemPaginaTrabalhador());
        QCOMPARE(s->windowTitle(), QStringLiteral("Consulta de Guias - Guias Processadas "));
    }

    void printingSelectedGuiasAndWorkers() {
        auto c = Consulta(QString());
        c->CarregarGuias(QString(), QString(), false);
        c->btnSelecionarTodasClick();
        c->btnImprimirClick();
        // Selecting all and printing sends one totalizing report of three pages, one per guia.
        QCOMPARE(paginasImpressas_, std::vector<int>{3});
        // Sorted by inscription: BETA 33..., ALFA 44..., GAMA 77...; total / workers.
        QCOMPARE(totaisImpressos_, (QStringList{QStringLiteral("77,00/1"), QStringLiteral("100,00/2"), QStringLiteral("100,00/0")}));
        totaisImpressos_.clear();
        for (int i = 1; i < c->sgEmpresa->Linhas(); ++i)
            if (c->LinhaDaGuia(i) == informativa_) {
                // The selection is cleared inside the loop so that only ALFA's row stays current
                // before the worker page opens.
                c->sgEmpresa->LimparSelecao();
                c->sgEmpresa->IrParaCelula(1, i);
            }
        c->AbrirPaginaTrabalhador();
        QCOMPARE(c->sgTrabalhador->Linhas(), 3);
        // With one worker row selected, the print holds a single demonstrativo page.
        c->sgTrabalhador->SelecionarLinha(2, true);
        c->btnImprimirClick();
        QCOMPARE(totaisImpressos_.size(), 1);
        // chkSelecionarTodos makes the print take every worker of the guia, in PIS order, whatever
        // the row selection.
        c->chkSelecionarTodos->setChecked(true);
        totaisImpressos_.clear();
        c->btnImprimirClick();
        QCOMPARE(totaisImpressos_, (QStringList{QStringLiteral("100.00000.00-1"), QStringLiteral("100.00000.00-4")}));
    }

    // The status column shows the picture, not the letter; a click on a head
    // sorts the grid and the print follows that column.
    void statusPicturesSortingAndPrintOrder() {
        auto c = Consulta(QString());
        c->CarregarGuias(QString(), QString(), false);
        // For both status letters the cell format clears the text and sets an icon with the
        // decoration feature, so only the picture is drawn.
        for (const char* letra : {"S", "N"}) {
            QStyleOptionViewItem opcao;
            opcao.text = QString::fromLatin1(letra);
            c->sgEmpresa->OnGetCellFormat(TfrmConsultaGuiasTotal::cgStatus, 1, opcao);
            QVERIFY(opcao.text.isEmpty());
            QVERIFY(!opcao.icon.isNull());
            QVERIFY(opcao.features & QStyleOptionViewItem::HasDecoration);
        }
        // The status column must fit a 16-pixel icon, and the company-name column must fit every
        // name in the grid's font.
        QVERIFY(c->sgEmpresa->columnWidth(TfrmConsultaGuiasTotal::cgStatus) >= 16);
        const QFontMetrics fm(c->sgEmpresa->font());
        for (int i = 1; i < c->sgEmpresa->Linhas(); ++i)
            QVERIFY(c->sgEmpresa->columnWidth(TfrmConsultaGuiasTotal::cgRazao) >=
                    fm.horizontalAdvance(c->sgEmpresa->Celula(TfrmConsultaGuiasTotal::cgRazao, i)));

        QHeaderView* cabecalho = c->sgEmpresa->horizontalHeader();
        // x is 5 pixels inside the company-name section, so each click lands on that header and
        // not on a neighbouring one.
        const int x = cabecalho->sectionViewportPosition(TfrmConsultaGuiasTotal::cgRazao) + 5;
        // The direction alternates from the list's own ascending sort: the second click is ascending.
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, QPoint(x, cabecalho->height() / 2));
        // The list starts ascending by name, so the first click sorts descending and puts GAMA
        // first; the second click puts ALFA first and GAMA last.
        QCOMPARE(c->sgEmpresa->Celula(TfrmConsultaGuiasTotal::cgRazao, 1), QStringLiteral("GAMA SERVICOS LTDA"));
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, QPoint(x, cabecalho->height() / 2));
        QCOMPARE(c->sgEmpresa->Celula(TfrmConsultaGuiasTotal::cgRazao, 1), QStringLiteral("ALFA COMERCIO LTDA"));
        QCOMPARE(c->sgEmpresa->Celula(TfrmConsultaGuiasTotal::cgRazao, 3), QStringLiteral("GAMA SERVICOS LTDA"));
        c->btnSelecionarTodasClick();
        c->btnImprimirClick();
        // The print follows the grid's sort: ALFA, BETA, GAMA, not the inscription order of the
        // earlier print test.
        QCOMPARE(totaisImpressos_, (QStringList{QStringLiteral("100,00/2"), QStringLiteral("77,00/1"), QStringLiteral("100,00/0")}));
    }

    // From the guia page a PIS search opens the chooser when several guias carry it.
    void pisSearchChoosesAmongGuias() {
        auto c = Consulta(QString());
        c->CarregarGuias(QString(), QString(), false);
        QStringList oferecidas;
        // PedirChaveGuia supplies the search key as kind, dash, value. EscolherGuia receives the
        // lines of the matching guias and returns the one the user picks.
        c->PedirChaveGuia = [] { return QStringLiteral("PIS/PASEP-10000000004"); };
        c->EscolherGuia = [&oferecidas, this](const QStringList& linhas) {
            oferecidas = linhas;
            return informativa_;
        };
        c->btnLocalizarClick();
        // PIS 10000000004 is on both BETA and ALFA, so the chooser is offered two guias. The
        // worker page then opens on the one it returns.
        QCOMPARE(oferecidas.size(), 2);
        QCOMPARE(c->pgcGuias->currentWidget(), c->tsTrabalhador);
        QCOMPARE(c->GuiaSelecionada(), informativa_);
        // The current worker row is the PIS that was searched for, not the first worker of ALFA.
        QCOMPARE(c->sgTrabalhador->Celula(TfrmConsultaGuiasTotal::ctPis, c->sgTrabalhador->LinhaAtual()),
                 QStringLiteral("100.00000.00-4"));
        QVERIFY(mensagens_.isEmpty());
        // One guia only: selected without asking.
        c->pgcGuias->setCurrentWidget(c->tsGuia);
        c->PedirChaveGuia = [] { return QStringLiteral("PIS/PASEP-10000000001"); };
        oferecidas.clear();
        c->btnLocalizarClick();
        QVERIFY(oferecidas.isEmpty());
        QCOMPARE(c->GuiaSelecionada(), informativa_);
        // Nothing: GR0092.
        c->pgcGuias->setCurrentWidget(c->tsGuia);
        // No guia carries this PIS, so GR0092 is the only message in the whole slot.
        c->PedirChaveGuia = [] { return QStringLiteral("PIS/PASEP-19999999999"); };
        c->btnLocalizarClick();
        QCOMPARE(mensagens_, QStringList{QStringLiteral("GR0092")});
        // A name key makes GAMA's row current on the guia grid.
        c->PedirChaveGuia = [] { return QStringLiteral("RAZAO-GAMA"); };
        c->btnLocalizarClick();
        QCOMPARE(c->LinhaDaGuia(c->sgEmpresa->LinhaAtual()), outra_);
    }

    // Deleting the only processed guia of a collected link puts the link (and
    // its node) back in state 2; answering No deletes nothing.
    void deletionGivesTheLinkBack() {
        auto c = Consulta(QStringLiteral("Processadas"));
        QCOMPARE(c->CarregarGuias(QStringLiteral("Processadas"), QString(), false), 1);
        // An answer other than kRespostaSim deletes nothing: the state stays 3 and the grid keeps
        // its one guia.
        respostas_.insert(QStringLiteral("GR0430"), 7);
        c->btnExcluirClick();
        QCOMPARE(Estado(10000000004), 3);
        QCOMPARE(c->sgEmpresa->Linhas(), 2);
        QVERIFY(!c->sgEmpresa->GradeVazia());
        // After a Yes, the guia is gone. The link is back in state 2, its tree node shows the
        // closed icon, the grid is empty and Excluir is disabled.
        respostas_.insert(QStringLiteral("GR0430"), kRespostaSim);
        c->btnExcluirClick();
        QCOMPARE(mensagens_, (QStringList{QStringLiteral("GR0430"), QStringLiteral("GR0430")}));
        QCOMPARE(Estado(10000000004), 2);
        // The link is found by the same keys Gravar used for BETA's worker: company inscription,
        // PIS and admission date.
        QVERIFY(Arvore.LocalizarVinculo(1, 33222111000100, 10000000004, 1, Dia(2008, 7, 7)));
        QCOMPARE(Arvore.No->Icone, int(icoTrabalhadorFechado));
        QCOMPARE(Arvore.Estado, quint16(2));
        QVERIFY(c->sgEmpresa->GradeVazia());
        QVERIFY(!c->btnExcluir->isEnabled());
    }

    void processedGuiaPrintFromTheTree() {
        QStringList vistas;
        TExibidorMensagem anotar = teste::AnotarMensagens(vistas);
        // BETA's worker link lies in a processed guia, so printing from its tree node sends a
        // demonstrativo for that PIS through the preview hook.
        QVERIFY(Arvore.LocalizarVinculo(1, 33222111000100, 10000000004, 1, Dia(2008, 7, 7)));
        QVERIFY(ImprimirGuiaProcessada(*Arvore.ItemDoNo(Arvore.No), anotar));
        QCOMPARE(totaisImpressos_, QStringList{QStringLiteral("100.00000.00-4")});
        // Printing for this link is refused: the call returns false and FE0434 is the only message
        // it records.
        QVERIFY(Arvore.LocalizarVinculo(1, 33222111000100, 10000000003, 1, Dia(2009, 5, 4)));
        QVERIFY(!ImprimirGuiaProcessada(*Arvore.ItemDoNo(Arvore.No), anotar));
        QCOMPARE(vistas, QStringList{QStringLiteral("FE0434")});
    }
};

QTEST_MAIN(ConsultaGuiasTest)
#include "ConsultaGuiasTest.moc"
