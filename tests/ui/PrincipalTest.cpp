// The main window on a small register: the tree's nodes and icons, the frame of
// each level, the commands by tab and selection, marking through the window.
#include "register/Arvore.h"
#include "ui/ArvoreTela.h"
#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "ui/ComboBoxPesqRef.h"
#include "ui/DadosComplementares.h"
#include "ui/Edicao.h"
#include "ui/Empresas.h"
#include "ui/Funcionarios.h"
#include "ui/Principal.h"
#include "ui/MovimentoTela.h"
#include "core/Sistema.h"
#include "ui/TelaResponsavel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <QProcess>
#include <QtTest>

using namespace kdvl;

namespace {

// Drives the main window TfrmPrincipal over small registers loaded from SQL, taken either from
// fixture files or from kRegistroMarcacao. The tests check the tree's nodes and icons, the frame
// and commands each level and tab offer, marking, edit locks, search, protocol receipts and the
// payroll file name. init points the program folder at a fresh TPastaTeste and connects a new
// TIbxUtils as BancoDados. Each test loads its rows with Executar and then calls Abrir, which
// builds and shows the window through teste::JanelaTeste and keeps its TDialogosTeste in
// dialogos_. Through that object the tests set answers and read the messages, warnings and
// listings the window produced. cleanup drops the window before clearing the tree and deleting the
// database, then releases the folder.
void Executar(const QString& script) {
    QString comando;
    // The script is read line by line. Blank lines and lines starting with "--" after trimming are
    // skipped, so comments never reach the database.
    for (const QString& linha : script.split(u'\n')) {
        if (linha.trimmed().startsWith(QStringLiteral("--")) || linha.trimmed().isEmpty()) continue;
        comando += linha + u'\n';
        // A statement ends only at a line whose trimmed text ends in ';', so statements can span
        // lines. A final statement without ';' is never run.
        if (linha.trimmed().endsWith(u';')) {
            comando = comando.trimmed();
            // The trailing ';' is removed before the text is handed to the database.
            comando.chop(1);
            BancoDados->Executar(comando);
            comando.clear();
        }
    }
}

QString Fixture(const QString& caminho) {
    // Paths are relative to KDVL_FIXTURES_DIR. A file that cannot be opened yields an empty
    // string, which Executar runs as nothing.
    QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/") + caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// A register for marking: a responsible party, ALFA with a link ready to take
// part, one without values and one closed, and BETA with no link.
const char* kRegistroMarcacao = R"(
INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'ESCRITORIO CONTABIL', 'R');
INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (1, 44555666000181, 'ALFA COMERCIO', 'E');
INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (1, 33222111000100, 'BETA INDUSTRIA', 'E');
INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (10000000001, 'ANA');
INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (10000000002, 'BRUNO');
INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (10000000003, 'CARLOS');
INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) VALUES (1, 44555666000181, 10000000001, 1, '2010-03-01', 'I1', '2024-04-30', 0, 'N');
INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) VALUES (1, 44555666000181, 10000000002, 1, '2011-03-01', 'I1', '2024-04-30', 0, 'N');
INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) VALUES (1, 44555666000181, 10000000003, 1, '2012-03-01', 'I1', '2024-04-30', 2, 'N');
INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, VR_REMUNERACAO_RESCISAO, IC_ORIGEM_SALDO_RESCISORIO, IC_TIPO_PNSO_ALMNA) VALUES (1, 44555666000181, 10000000001, 1, '2010-03-01', 1500.00, 'N', 'N');
INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, VR_REMUNERACAO_RESCISAO, IC_ORIGEM_SALDO_RESCISORIO, IC_TIPO_PNSO_ALMNA) VALUES (1, 44555666000181, 10000000002, 1, '2011-03-01', 0, 'N', 'N');
)";

}  // namespace

class PrincipalTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The variable is cleared before the program folder is set, so each test starts without
        // it.
        qunsetenv("KDVL_HOME");
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
        // No collection is open at the start. The marking test relies on this to get FE0062.
        DataPagamentoSistema = DataNula;
    }
    void cleanup() {
        // The window goes first, since it holds the tree and the dialogs, then the tree is cleared
        // before its database is deleted.
        janela_.reset();
        Arvore.Limpar();
        delete BancoDados;
        BancoDados = nullptr;
        DataPagamentoSistema = DataNula;
        DefinirPastaPrograma(QString());
        pasta_.reset();
    }

    // The nodes and icons the window shows are those of the golden tree.
    void showsTheTreeWithItsIcons() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        Abrir();
        QVERIFY(janela_->ArvoreMontada());
        QCOMPARE(janela_->windowTitle(), QStringLiteral("KDVL Eletrônica"));
        QCOMPARE(janela_->tcCadastro->tabText(0), QStringLiteral("&Cadastro"));
        QCOMPARE(janela_->tcCadastro->tabText(1), QStringLiteral("&Movimento"));

        QStringList linhas;
        QAbstractItemModel* m = janela_->tvCadastro->model();
        // std::function lets the lambda call itself. Each row is "level, tab, icon role, tab,
        // text", and every node must also have a decoration icon.
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& pai, int nivel) {
            for (int i = 0; i < m->rowCount(pai); ++i) {
                const QModelIndex ix = m->index(i, 0, pai);
                linhas << QStringLiteral("%1\t%2\t%3").arg(nivel).arg(ix.data(TModeloArvore::kPapelIcone).toInt()).arg(ix.data().toString());
                QVERIFY(!ix.data(Qt::DecorationRole).value<QIcon>().isNull());
                walk(ix, nivel + 1);
            }
        };
        walk({}, 0);
        // The joined lines get a final newline so they match the golden file, which ends in one.
        QCOMPARE(linhas.join(u'\n') + u'\n', Fixture(QStringLiteral("arvore/completo/arvore.txt")));

        // The root is selected and expanded; its frame shows the responsible party.
        TNoArvore* raiz = janela_->NoSelecionado();
        // After Abrir the root is selected and expanded, and its frame carries the responsible
        // party read from the register.
        QVERIFY(raiz && raiz->Nivel() == 0);
        QVERIFY(janela_->tvCadastro->isExpanded(janela_->tvCadastro->currentIndex()));
        QVERIFY(janela_->frmResponsavel1->isVisibleTo(janela_.get()));
        QCOMPARE(janela_->ResponsavelNome, QStringLiteral("ESCRITORIO CONTABIL CENTRAL"));
        QCOMPARE(janela_->ResponsavelInscricao, QStringLiteral("11222333000181"));
        QCOMPARE(janela_->ResponsavelTipo, 1);
    }

    void eachLevelShowsItsFrameAndCommands() {
        Executar(QString::fromUtf8(kRegistroMarcacao));
        Abrir();
        // The cadastro tab shows the establishment frame with Alterar and Excluir on and Novo
        // Empresa off.
        TNoArvore* alfa = Empresa(44555666000181);
        janela_->SelecionarNo(alfa);
        QVERIFY(janela_->frmEmpresas1->isVisibleTo(janela_.get()));
        QVERIFY(!janela_->frmResponsavel1->isVisibleTo(janela_.get()));
        QCOMPARE(janela_->frmEmpresas1->edtRazaoSocial->text(), QStringLiteral("ALFA COMERCIO"));
        QVERIFY(janela_->actAlterar->isEnabled());
        QVERIFY(janela_->actExcluir->isEnabled());
        QVERIFY(!janela_->actNovoEmpresa->isEnabled());
        QVERIFY(!janela_->actEditarMarcar->isVisible());
        QCOMPARE(janela_->MenuArvore(), janela_->popCadastroEmpresa);

        // A closed worker: shown and deletable, not changed.
        TNoArvore* carlos = alfa->Filho(2);
        QCOMPARE(carlos->Icone, static_cast<int>(icoTrabalhadorFechado));
        janela_->SelecionarNo(carlos);
        QVERIFY(janela_->frmFuncionarios1->isVisibleTo(janela_.get()));
        QVERIFY(!janela_->actAlterar->isEnabled());
        QVERIFY(janela_->actExcluir->isEnabled());
        QVERIFY(!janela_->frmFuncionarios1->btnAlterar->isEnabled());
        QCOMPARE(janela_->MenuArvore(), janela_->popCadastroTrabalhador);

        // Tab Movimento: the root shows the opening, an establishment is read-only.
        janela_->MudarAba(TAba::Movimento);
        QVERIFY(janela_->frmDadosComplementares1->isVisibleTo(janela_.get()));
        QVERIFY(!janela_->frmDadosComplementares1->btnNovoComplemento->isEnabled());  // closed
        janela_->SelecionarNo(alfa->Filho(0));
        QVERIFY(janela_->frmDadosComplementares1->btnNovoComplemento->isEnabled());
        // "Excluir" acts on the worker's complements there, and not on a closed one.
        QVERIFY(janela_->actExcluir->isEnabled() && janela_->tbExcluir->isEnabled());
        janela_->SelecionarNo(carlos);
        QVERIFY(!janela_->actExcluir->isEnabled() && !janela_->tbExcluir->isEnabled());
        QVERIFY(janela_->actEditarMarcar->isVisible());
        QVERIFY(!janela_->actAlterar->isEnabled());
        QVERIFY(!janela_->tbAlterar->isEnabled());
        QCOMPARE(janela_->MenuArvore(), janela_->popMarcacao);
        QVERIFY(!janela_->actMarcar->isEnabled());  // closed
        // In Movimento the establishment frame is read-only while Marcar stays on.
        janela_->SelecionarNo(alfa);
        QVERIFY(janela_->frmEmpresas1->isVisibleTo(janela_.get()));
        QVERIFY(!janela_->frmEmpresas1->btnAlterar->isEnabled());
        QVERIFY(!janela_->frmEmpresas1->btnExcluir->isEnabled());
        QVERIFY(janela_->actMarcar->isEnabled());
        // At the root the opening frame is shown, only "mark all" is offered, and "unmark all"
        // stays hidden while nobody takes part.
        janela_->SelecionarNo(Arvore.Raiz());
        QVERIFY(janela_->frmAbreMovimento1->isVisibleTo(janela_.get()));
        QVERIFY(janela_->actMarcarTodos->isVisible());
        QVERIFY(!janela_->actMarcar->isVisible());
        QVERIFY(!janela_->actDesmarcarTodos->isVisible());  // nobody takes part yet
    }

    void markingThroughTheWindow() {
        Executar(QString::fromUtf8(kRegistroMarcacao));
        Abrir();
        janela_->MudarAba(TAba::Movimento);
        TNoArvore* alfa = Empresa(44555666000181);
        TNoArvore* ana = alfa->Filho(0);
        TNoArvore* carlos = alfa->Filho(2);

        // No collection open: FE0062 and the tree untouched.
        janela_->SelecionarNo(alfa);
        janela_->MarcarParticipacao();
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("FE0062")});
        QCOMPARE(alfa->Icone, static_cast<int>(icoEmpresa));
        QCOMPARE(ana->Icone, static_cast<int>(icoTrabalhador));

        // A payment date set directly is enough here for marking to proceed.
        DataPagamentoSistema = DataDeQDate(QDate(2024, 5, 10));
        dialogos_->Mensagens.clear();
        janela_->SelecionarNo(ana);
        janela_->MarcarParticipacao();
        QVERIFY(dialogos_->Mensagens.isEmpty());
        // Marking one worker turns both the worker and its establishment into participants, and
        // the tree menu becomes the unmarking one.
        QCOMPARE(ana->Icone, static_cast<int>(icoTrabalhadorParticipante));
        QCOMPARE(alfa->Icone, static_cast<int>(icoEmpresaParticipante));
        QCOMPARE(janela_->MenuArvore(), janela_->popDesmarcacao);
        janela_->DesmarcarParticipacao();
        QCOMPARE(ana->Icone, static_cast<int>(icoTrabalhador));

        // A link that fails shows its code.
        janela_->SelecionarNo(alfa->Filho(1));
        // The messages were left empty by the successful marking, so this link's failure must add
        // exactly FE0225.
        janela_->MarcarParticipacao();
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("FE0225")});

        // Closed links are refused by the command itself.
        janela_->SelecionarNo(carlos);
        janela_->MarcarParticipacao();
        janela_->DesmarcarParticipacao();
        // Closed links yield warnings in Avisos rather than messages, one for marking and one for
        // unmarking.
        QCOMPARE(dialogos_->Avisos, (QStringList{kItemNaoModificavel, kItemNaoModificavel}));
        QCOMPARE(carlos->Icone, static_cast<int>(icoTrabalhadorFechado));

        // The establishment: one link left out, reported without the listing
        // (a window whose listing is not offered).
        dialogos_->ComRelatorioFechamento = false;
        dialogos_->Mensagens.clear();
        janela_->SelecionarNo(alfa);
        // Marking the whole establishment raises one FE0400 for the link left out, while the first
        // worker becomes a participant again.
        janela_->MarcarParticipacao();
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("FE0400")});
        QCOMPARE(ana->Icone, static_cast<int>(icoTrabalhadorParticipante));
        QCOMPARE(alfa->Icone, static_cast<int>(icoEmpresaParticipante));

        // Everything, with the listing offered.
        dialogos_->ComRelatorioFechamento = true;
        // Reference to the counter of closing listings the dialogs have shown.
        const int& listagens = dialogos_->RelatoriosFechamento;
        dialogos_->Mensagens.clear();
        janela_->SelecionarNo(Arvore.Raiz());
        QVERIFY(janela_->actDesmarcarTodos->isVisible());
        janela_->MarcarTodos();
        // Marking everything raises FE0224, offers one listing, and re-enables the tree
        // afterwards.
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("FE0224")});
        QCOMPARE(listagens, 1);
        QVERIFY(janela_->tvCadastro->isEnabled());
        // Unmarking everything restores the plain icons. The closed link keeps its closed icon
        // throughout.
        janela_->DesmarcarTodos();
        QCOMPARE(ana->Icone, static_cast<int>(icoTrabalhador));
        QCOMPARE(alfa->Icone, static_cast<int>(icoEmpresa));
        QCOMPARE(carlos->Icone, static_cast<int>(icoTrabalhadorFechado));
    }

    void editingDisablesTheNavigation() {
        Executar(QString::fromUtf8(kRegistroMarcacao));
        Abrir();
        janela_->SelecionarNo(Empresa(44555666000181));
        // Alterar puts the window in alteration mode. It locks the tree, tabs, tool bar and File
        // menu and leaves only the frame panel usable.
        janela_->actAlterar->trigger();
        QCOMPARE(ModoEdicao, kModoAlteracao);
        QVERIFY(!janela_->tvCadastro->isEnabled());
        QVERIFY(!janela_->tcCadastro->isEnabled());
        QVERIFY(!janela_->tbPrincipal->isEnabled());
        QVERIFY(!janela_->mnuArquivo->menuAction()->isEnabled());
        QVERIFY(janela_->pnlFrames->isEnabled());
        QVERIFY(janela_->frmEmpresas1->btnSalvar->isVisible());
        // Cancelling returns to viewing mode, unlocks navigation and shows the stored name again.
        janela_->frmEmpresas1->btnCancelar->click();
        QCOMPARE(ModoEdicao, kModoVisualizacao);
        QVERIFY(janela_->tvCadastro->isEnabled());
        QVERIFY(janela_->tbPrincipal->isEnabled());
        QCOMPARE(janela_->frmEmpresas1->edtRazaoSocial->text(), QStringLiteral("ALFA COMERCIO"));
    }

    // What the frames save reaches the tree.
    void framesKeepTheTreeInStep() {
        Executar(QString::fromUtf8(kRegistroMarcacao));
        Abrir();
        // A new establishment puts the window in inclusion mode with the tree locked until the
        // save.
        janela_->actNovoEmpresa->trigger();
        TfrmEmpresas* f = janela_->frmEmpresas1;
        QVERIFY(f->isVisibleTo(janela_.get()));
        QCOMPARE(ModoEdicao, kModoInclusao);
        QVERIFY(!janela_->tvCadastro->isEnabled());
        f->cmbTipo->setCurrentIndex(0);
        f->edtInscricao->setText(QStringLiteral("77888999000181"));
        f->edtRazaoSocial->setText(QStringLiteral("GAMA SERVICOS"));
        f->edtLogradouro->setText(QStringLiteral("RUA DAS FLORES 100"));
        f->edtBairro->setText(QStringLiteral("CENTRO"));
        f->edtCEP->setText(QStringLiteral("01310100"));
        f->edtCidade->setText(QStringLiteral("SAO PAULO"));
        // Combo boxes are set through Escolher, which matches the start of an item's text.
        Escolher(f->cmbUF, QStringLiteral("SP"));
        f->edtDDD->setText(QStringLiteral("0011"));
        f->edtTelefone->setText(QStringLiteral("32223333"));
        Escolher(f->cmbCNAE, QStringLiteral("4711302"));
        Escolher(f->cmbFPAS, QStringLiteral("515"));
        Escolher(f->cmbSimples, QStringLiteral("2"));
        f->btnSalvar->click();
        // A successful save must raise exactly these two codes and leave the new node selected
        // with the plain establishment icon.
        QCOMPARE(dialogos_->Mensagens, (QStringList{QStringLiteral("100035"), QStringLiteral("100078")}));
        QVERIFY(janela_->tvCadastro->isEnabled());
        TNoArvore* gama = janela_->NoSelecionado();
        QVERIFY(gama);
        QCOMPARE(gama->Texto, QStringLiteral("GAMA SERVICOS"));
        QCOMPARE(gama->Icone, static_cast<int>(icoEmpresa));
        QCOMPARE(Empresa(77888999000181), gama);
        // Shown in its sorted place.
        QCOMPARE(janela_->ArvoreTela()->IndiceDaVista(gama).row(), 2);

        // Deleted through its frame: the node goes and the root is selected.
        dialogos_->Mensagens.clear();
        // Deleting through the command raises these two codes, removes the node from the tree and
        // selects the root.
        janela_->actExcluir->trigger();
        QCOMPARE(dialogos_->Mensagens, (QStringList{QStringLiteral("100036"), QStringLiteral("100068")}));
        QVERIFY(!Arvore.LocalizarEmpresa(1, 77888999000181));
        QCOMPARE(janela_->NoSelecionado(), Arvore.Raiz());

        // The responsible party renamed: the root follows.
        emit janela_->frmResponsavel1->responsavelAlterado(1, 11222333000181, QStringLiteral("ESCRITORIO NOVO"),
                                                           QStringLiteral("R"));
        QCOMPARE(Arvore.Raiz()->Texto, QStringLiteral("ESCRITORIO NOVO"));
    }

    // Selecting a pending register change asks whether to keep the registered name.
    void pendingChangeQuestion() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        // A bank name the worker-name rule refuses.
        BancoDados->Executar(QStringLiteral("UPDATE SFGTBG10_CONTA_EMPREGADO_FGTS SET NO_EMPREGADO = 'ANA 2' WHERE NU_EMPREGADO_NORVA = 503"));
        Abrir();
        TNoArvore* alfa = Empresa(44555666000181);
        TNoArvore* ana = alfa->Filho(0);
        TNoArvore* bruno = alfa->Filho(1);
        // Read the register straight from the database, so the window's answers are checked
        // against what was stored.
        auto nomeNoBanco = [](qint64 pis) {
            return BancoDados->Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(pis))
                ->Campo(0).Texto();
        };
        auto pendentes = [](qint64 pis) {
            return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE NU_PIS = %1 "
                                                        "AND IC_CONFIRMACAO = 'N'").arg(pis))->Campo(0).Inteiro();
        };

        // Cancelar: nothing changes, the worker is shown.
        dialogos_->Resposta = 2;
        janela_->SelecionarNo(ana->Filho(0));
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("990301")});
        QCOMPARE(janela_->NoSelecionado(), ana);
        QVERIFY(janela_->frmFuncionarios1->isVisibleTo(janela_.get()));
        QCOMPARE(ana->QuantidadeFilhos(), 2);
        QCOMPARE(pendentes(10000000001), 2);
        QVERIFY(!BancoDados->EmTransacao());

        // Não with a name the rule refuses: the rule's code, nothing changes.
        dialogos_->Mensagens.clear();
        // Refusing the registered name with a bank name the rule rejects adds 990093 and changes
        // nothing.
        dialogos_->Resposta = kRespostaNaoJanela;
        janela_->SelecionarNo(ana->Filho(1));
        QCOMPARE(dialogos_->Mensagens, (QStringList{QStringLiteral("990301"), QStringLiteral("990093")}));
        QCOMPARE(janela_->NoSelecionado(), ana);
        QCOMPARE(ana->QuantidadeFilhos(), 2);

        // Não: the register adopts the bank's name everywhere; the changes are gone.
        dialogos_->Mensagens.clear();
        // Refusing with a valid bank name adopts it in the node and the database, removes both
        // change nodes and clears the pending rows.
        janela_->SelecionarNo(ana->Filho(0));
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("990301")});
        QCOMPARE(janela_->NoSelecionado(), ana);
        QCOMPARE(ana->Texto, QStringLiteral("ANA P RIBEIRO"));
        QCOMPARE(ana->QuantidadeFilhos(), 0);
        QCOMPARE(nomeNoBanco(10000000001), QStringLiteral("ANA P RIBEIRO"));
        QCOMPARE(pendentes(10000000001), 0);
        QVERIFY(!Arvore.LocalizarVinculo(1, 44555666000181, 10000000001, 1, DataDeQDate(QDate(2010, 3, 1)), kNoAlteracao));

        // Sim: the registered name stays; the change is confirmed.
        dialogos_->Mensagens.clear();
        // Keeping the registered name adds 990302, confirms the change, and leaves the name and
        // the database as they were.
        dialogos_->Resposta = kRespostaSimJanela;
        janela_->SelecionarNo(bruno->Filho(0));
        QCOMPARE(dialogos_->Mensagens, (QStringList{QStringLiteral("990301"), QStringLiteral("990302")}));
        QCOMPARE(janela_->NoSelecionado(), bruno);
        QCOMPARE(bruno->Texto, QStringLiteral("BRUNO SOUZA"));
        QCOMPARE(bruno->QuantidadeFilhos(), 0);
        QCOMPARE(nomeNoBanco(10000000002), QStringLiteral("BRUNO SOUZA"));
        QCOMPARE(pendentes(10000000002), 0);
        QVERIFY(!BancoDados->EmTransacao());
    }

    // "&Localizar" (menu and tool bar): the record the dialog returns selects
    // its node; an empty record leaves the selection.
    void searchSelectsTheNodeFound() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        Abrir();
        // The actions are found by object name, so both must keep these names.
        QAction* localizar = janela_->findChild<QAction*>(QStringLiteral("actLocalizar"));
        QVERIFY(localizar && localizar->isEnabled());
        QAction* barra = janela_->findChild<QAction*>(QStringLiteral("tbLocalizar"));
        QVERIFY(barra && barra->isEnabled());
        // A link result: establishment type and number, PIS, category and admission date identify
        // the node to select.
        TResultadoLocalizacao resposta;
        resposta.Tipo = 1;
        resposta.TipoInscricao = 1;
        resposta.Inscricao = 44555666000181;
        resposta.Pis = 10000000007;
        resposta.Categoria = 5;
        resposta.DataAdmissao = DataDeQDate(QDate(2018, 6, 1));
        dialogos_->Localizacao = resposta;
        barra->trigger();
        TNoArvore* no = janela_->NoSelecionado();
        QVERIFY(no && no->Nivel() == 2);
        QCOMPARE(no->Texto, QStringLiteral("GABRIEL LIMA"));
        QCOMPARE(no->Icone, 11);  // the category-5 link, participating
        QVERIFY(janela_->isEnabled() && janela_->tvCadastro->isEnabled());
        // An empty result must leave the current selection.
        resposta = {};
        dialogos_->Localizacao = resposta;
        localizar->trigger();
        QCOMPARE(janela_->NoSelecionado(), no);
        // Type 2 with a number must reach DELTA OBRAS and not a type 1 establishment of the same
        // number.
        resposta.TipoInscricao = 2;
        resposta.Inscricao = 123456789012;
        dialogos_->Localizacao = resposta;
        localizar->trigger();
        QCOMPARE(janela_->NoSelecionado()->Texto, QStringLiteral("DELTA OBRAS"));
        QCOMPARE(janela_->NoSelecionado()->Icone, 9);  // the CEI, not the CNPJ of the same number
    }

    // "Por &Protocolo" and the list of generated files are offered; a refused
    // receipt shows its FE code, and giving up the choice shows nothing.
    void protocolReceiptAndGeneratedFiles() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        Abrir();
        auto* porProtocolo = janela_->findChild<QAction*>(QStringLiteral("actPorProtocolo"));
        auto* gerados = janela_->findChild<QAction*>(QStringLiteral("actArquivosGerados"));
        QVERIFY(porProtocolo && porProtocolo->isEnabled());
        QVERIFY(gerados && gerados->isEnabled());

        // A receipt declaring a DOCTYPE with an internal entity must be refused with FE0385.
        const QString recibo = QDir(pasta_->Caminho()).filePath(QStringLiteral("recibo.xml"));
        QFile f(recibo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE p [<!ENTITY x \"y\">]><protocol><footer><signature>&x;</signature></footer></protocol>");
        f.close();
        dialogos_->Recibo = recibo;
        porProtocolo->trigger();
        QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("FE0385")});

        dialogos_->Mensagens.clear();
        // An empty Recibo means the choice was given up, which must show nothing.
        dialogos_->Recibo.clear();
        porProtocolo->trigger();
        QVERIFY(dialogos_->Mensagens.isEmpty());
    }

    // A verified receipt says what it recorded; a termination file with stored
    // guias then opens their consultation, a request opens none.
    void protocolReceiptRecordedAndGuiasShown() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        // Two generated files, of types 3 and 7, with a stored guia only for the type 3 file.
        const QString id3 = QStringLiteral("200903051407090450000000000003");
        const QString id7 = QStringLiteral("200903071407090450000000000007");
        const QString protocolo = QStringLiteral("AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDD");
        for (const auto& [id, tipo] : {std::pair{id3, 3}, std::pair{id7, 7}})
            BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, NU_ARQUIVO, NM_ARQUIVO, "
                                                "DT_GERACAO_ARQUIVO) VALUES ('") +
                                 id + QStringLiteral("', ") + QString::number(tipo) + QStringLiteral(", 'x.KDV', '2009-03-05')"));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO, "
                                            "NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO) VALUES "
                                            "('85800000001234567890123456789012345678901234', '") +
                             id3 + QStringLiteral("', 1, 11222333000181, 'ALFA LTDA', 10)"));
        Abrir();
        dialogos_->ComConsultaGuias = true;
        auto* porProtocolo = janela_->findChild<QAction*>(QStringLiteral("actPorProtocolo"));
        struct {
            QString id;
            QStringList consultadas;
        } casos[] = {{id3, {id3}}, {id7, {}}};
        for (const auto& c : casos) {
            dialogos_->Mensagens.clear();
            dialogos_->GuiasConsultadas.clear();
            dialogos_->Recibo = ReciboAssinado(c.id, protocolo);
            // An empty path means openssl could not build the receipt, so the case stops here.
            QVERIFY(!dialogos_->Recibo.isEmpty());
            porProtocolo->trigger();
            QCOMPARE(dialogos_->Mensagens, QStringList{QStringLiteral("FE0800")});
            QCOMPARE(dialogos_->GuiasConsultadas, c.consultadas);
            // Both receipts must store the protocol on their file row, compared after trimming.
            QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT CO_PROTOCOLO FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                                           c.id + u'\'')->Campo(0).Texto().trimmed(),
                     protocolo);
        }
    }

    // The payroll file's name is taken in any case, and only that name.
    void payrollFileNameInAnyCase() {
        const QDir pasta(pasta_->Caminho());
        struct {
            const char* nome;
            bool aceito;
        } casos[] = {{"KDVL.re", true}, {"KDVL.RE", true}, {"kdvl.re", true}, {"Kdvl.Re", true},
                     {"KDVL.txt", false}, {"OUTRO.re", false}};
        for (const auto& c : casos) {
            const QString caminho = pasta.filePath(QString::fromLatin1(c.nome));
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY2(ArquivoFolhaAceito(QFileInfo(caminho)) == c.aceito, c.nome);
            // Each file is removed after its case, so the next case and the final check start
            // without it.
            QFile::remove(caminho);
        }
        // The right name is still refused when no file exists.
        QVERIFY(!ArquivoFolhaAceito(QFileInfo(pasta.filePath(QStringLiteral("KDVL.RE")))));  // missing
    }

private:
    void Abrir() {
        // JanelaTeste fills dialogos_ with the window's dialogs. Waiting for exposure makes the
        // later visibility checks meaningful.
        janela_ = teste::JanelaTeste(dialogos_);
        janela_->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela_.get()));
    }
    // A receipt signed at test time with a throwaway self-signed key.
    QString ReciboAssinado(const QString& id, const QString& protocolo) {
        const QDir pasta(pasta_->Caminho());
        // Success needs a normal exit with code 0 within 60 seconds. A missing openssl makes the
        // call fail, so the receipt comes back empty.
        const auto openssl = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        const QString chave = pasta.filePath(QStringLiteral("chave.pem")), cert = pasta.filePath(QStringLiteral("cert.pem"));
        const QString conteudo = pasta.filePath(QStringLiteral("conteudo.bin")), der = pasta.filePath(QStringLiteral("assinado.der"));
        // The key and certificate are made only when no certificate exists in the folder, so later
        // calls in the same test reuse them.
        if (!QFile::exists(cert) &&
            !openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                      QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), chave, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Canal de Teste")}))
            return {};
        QFile c(conteudo);
        if (!c.open(QIODevice::WriteOnly)) return {};
        c.write((QStringLiteral("<recibo><nra>") + id + QStringLiteral("</nra><protocolo>") + protocolo +
                 QStringLiteral("</protocolo></recibo>")).toUtf8());
        c.close();
        // CMS signing with -nodetach embeds the content in the DER output, so the receipt carries
        // both the id and the protocol inside its signature.
        if (!openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"), QStringLiteral("-nodetach"),
                      QStringLiteral("-in"), conteudo, QStringLiteral("-signer"), cert, QStringLiteral("-inkey"), chave,
                      QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), der}))
            return {};
        QFile d(der);
        if (!d.open(QIODevice::ReadOnly)) return {};
        const QString recibo = pasta.filePath(QStringLiteral("recibo-") + id + QStringLiteral(".xml"));
        QFile r(recibo);
        if (!r.open(QIODevice::WriteOnly)) return {};
        // The base64 signature goes in the footer together with the id and protocol in plain form.
        r.write((QStringLiteral("<protocol><body></body><footer><signature>") + QString::fromLatin1(d.readAll().toBase64()) +
                 QStringLiteral("</signature><content_id>") + id + QStringLiteral("</content_id><protocol_id>") + protocolo +
                 QStringLiteral("</protocol_id><protocol_date>06/03/2009</protocol_date></footer></protocol>"))
                    .toUtf8());
        return recibo;
    }
    // LocalizarEmpresa leaves the found node in Arvore.No. A type 1 establishment that is not
    // found gives nullptr.
    TNoArvore* Empresa(qint64 inscricao) { return Arvore.LocalizarEmpresa(1, inscricao) ? Arvore.No : nullptr; }
    // Selects the first item whose text starts with texto. An editable combo also gets the whole
    // item as its edit text, or texto itself when nothing matched and the index is -1.
    static void Escolher(QComboBox* lista, const QString& texto) {
        const int i = lista->findText(texto, Qt::MatchStartsWith);
        lista->setCurrentIndex(i);
        if (lista->isEditable()) lista->setEditText(i >= 0 ? lista->itemText(i) : texto);
    }

    std::unique_ptr<teste::TPastaTeste> pasta_;
    std::unique_ptr<TfrmPrincipal> janela_;
    // Set again by each Abrir, and not valid once janela_ is reset.
    teste::TDialogosTeste* dialogos_ = nullptr;  // the window's
};

QTEST_MAIN(PrincipalTest)
#include "PrincipalTest.moc"
