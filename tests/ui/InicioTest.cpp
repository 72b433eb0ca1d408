// Start-up of the desktop program: an empty register opens the first-run
// wizard, a folder without PSMN.ini is offered to become a program folder, the
// main window is built under the splash, a register that cannot be read says so, the window
// keeps its geometry between sessions and its tree a usable width, and a
// signal closes it as "Sair" does.
#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "core/Sinais.h"
#include "core/Sistema.h"
#include "register/Arvore.h"
#include "ui/ArvoreTela.h"
#include "ui/Empresas.h"
#include "ui/ComboBoxPesqRef.h"
#include "ui/Edicao.h"
#include "ui/EncerramentoSinal.h"
#include "ui/Entrada.h"
#include "ui/Inicio.h"
#include "ui/Splash.h"
#include "ui/Principal.h"
#include "ui/ProgImporta.h"
#include "ui/TelaResponsavel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QMenu>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QThread>
#include <QTreeView>
#include <QtTest>

#include <csignal>

using namespace kdvl;

namespace {

// The file is read as UTF-8 from KDVL_FIXTURES_DIR; a file that cannot be opened yields an empty
// string, which Executar turns into no statements at all.
QString Fixture(const QString& caminho) {
    QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/") + caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A script is split into statements at lines whose trimmed text ends in ';'. Blank lines and lines
// starting with "--" are skipped. The ';' is cut off before the statement runs, so "INSERT ...\n
// VALUES (1);" runs as "INSERT ...\n  VALUES (1)". Trailing text without a final ';' is never run.
void Executar(const QString& script) {
    QString comando;
    for (const QString& linha : script.split(u'\n')) {
        if (linha.trimmed().startsWith(QStringLiteral("--")) || linha.trimmed().isEmpty()) continue;
        comando += linha + u'\n';
        if (linha.trimmed().endsWith(u';')) {
            comando = comando.trimmed();
            comando.chop(1);
            BancoDados->Executar(comando);
            comando.clear();
        }
    }
}

// Notes the splash as it is shown and hidden, and what the screen held then.
class TObservadorSplash : public QObject {
public:
    int Exibicoes = 0;
    bool Ocultado = false;
    bool PrincipalVisivel = false;
    bool Ampulheta = false;
    QString Titulo, Texto;
    // The filter is installed on the application, so it sees events for every object; the
    // destructor removes it so later tests are not observed.
    TObservadorSplash() { qApp->installEventFilter(this); }
    ~TObservadorSplash() override { qApp->removeEventFilter(this); }
    // Only events for TfrmSplash are noted. The filter always returns false, so every event still
    // reaches its target.
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* splash = qobject_cast<TfrmSplash*>(o);
        if (!splash) return false;
        if (e->type() == QEvent::Show) {
            ++Exibicoes;
            Titulo = splash->windowTitle();
            Texto = splash->lblMensagem->text();
            // Records whether a wait cursor was set when the splash appeared.
            Ampulheta = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // PrincipalVisivel becomes true if a main window is visible when the splash is shown
            // or hidden; the first-run test expects false.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmPrincipal*>(w) && w->isVisible()) PrincipalVisivel = true;
        } else if (e->type() == QEvent::Hide) {
            Ocultado = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmPrincipal*>(w) && w->isVisible()) PrincipalVisivel = true;
        }
        return false;
    }
};

// Fills every field of the responsible-party form; the state is chosen by its text, so "SP" must
// be in the list.
void PreencherResponsavel(TfrmResponsavel& f) {
    f.cmbTipo->setCurrentIndex(0);
    f.edtInscricao->setText(QStringLiteral("11222333000181"));
    f.edtRazaoSocial->setText(QStringLiteral("ESCRITORIO CONTABIL"));
    f.edtLogradouro->setText(QStringLiteral("AV PAULISTA 1000"));
    f.edtBairro->setText(QStringLiteral("BELA VISTA"));
    f.edtCidade->setText(QStringLiteral("SAO PAULO"));
    f.cmbUF->setCurrentIndex(f.cmbUF->findText(QStringLiteral("SP")));
    f.edtCEP->setText(QStringLiteral("01310100"));
    f.edtNomeContato->setText(QStringLiteral("MARIA SILVA"));
    f.edtDDD->setText(QStringLiteral("0011"));
    f.edtTelefone->setText(QStringLiteral("30304040"));
    f.edtEmail->setText(QStringLiteral("maria@contabil.com.br"));
}

// Replaces the global connection with a new one to the database of the program folder currently
// set; DefinirPastaPrograma must be called first.
void Conectar() {
    delete BancoDados;
    BancoDados = new TIbxUtils();
    BancoDados->CaminhoBanco = CaminhoBancoDados();
    BancoDados->Conectar();
}

}  // namespace

class InicioTest : public QObject {
    Q_OBJECT

private slots:
    // Settings for the whole run go as INI files into configuracao_, apart from the user's own
    // settings.
    void initTestCase() {
        // Settings of these tests go to a folder of their own.
        QCoreApplication::setOrganizationName(QStringLiteral("KDVL-teste"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuracao_.path());
    }
    // Each test gets empty settings, a new program folder and a connection to it. Clearing the
    // settings is what makes the first open maximized in the geometry test.
    void init() {
        qunsetenv("KDVL_HOME");
        QSettings().clear();
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        Conectar();
    }
    // The window is destroyed before the tree and the connection it uses. The shutdown state left
    // by the signal tests is reset, and the folder is unset before it is deleted.
    void cleanup() {
        janela_.reset();
        Arvore.Limpar();
        delete BancoDados;
        BancoDados = nullptr;
        ReiniciarEncerramento();
        DefinirPastaPrograma(QString());
        pasta_.reset();
    }

    // A new folder starts with the wizard; leaving it ends the program with no
    // main window and the folder's lock released.
    void emptyRegisterStartsWithTheWizardAndCancelEndsTheProgram() {
        // With no connection, IniciarSistema starts as a first run does.
        delete BancoDados;
        BancoDados = nullptr;
        bool viuAssistente = false;
        // The timer fires inside IniciarSistema's event loop, once the wizard is the active modal
        // widget.
        QTimer::singleShot(500, this, [&] {
            auto* entrada = qobject_cast<TfrmEntrada*>(QApplication::activeModalWidget());
            QVERIFY(entrada);
            viuAssistente = true;
            entrada->btnCancelar->click();
        });
        // If the wizard never shows up, the loop is ended with -1 after 15 seconds, so the test
        // fails instead of hanging.
        QTimer::singleShot(15000, this, [] { QCoreApplication::exit(-1); });
        const int r = IniciarSistema();
        QVERIFY(viuAssistente);
        QCOMPARE(r, 0);
        QCOMPARE(BancoDados, nullptr);
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TfrmPrincipal*>(w));
        // Getting the folder's lock shows that IniciarSistema released it on the way out.
        TTravaInstancia trava(pasta_->Caminho());
        QVERIFY(trava.Obtida());
    }

    // A signal while the responsible party is typed in the wizard: the
    // wizard closes and the program ends with the signal's status.
    void signalClosesTheWizard() {
        delete BancoDados;
        BancoDados = nullptr;
        QTimer::singleShot(500, this, [] {
            auto* entrada = qobject_cast<TfrmEntrada*>(QApplication::activeModalWidget());
            QVERIFY(entrada);
            entrada->rbCadastrarResponsavel->setChecked(true);
            entrada->btnAvancar->click();
            // The signal is raised right after advancing to the responsible-party page. The
            // expected status 143 is 128 plus SIGTERM's number, 15.
            EncerrarPorSinal(SIGTERM);
        });
        QTimer::singleShot(15000, this, [] { QCoreApplication::exit(-1); });
        QCOMPARE(IniciarSistema(), 143);
        QCOMPARE(BancoDados, nullptr);
    }

    // The whole first run: the responsible party typed in the wizard, the main
    // window built under the splash (gone before the window shows), and a
    // signal that closes it.
    void responsibleTypedInTheWizardOpensTheMainWindowAfterTheSplash() {
        delete BancoDados;
        BancoDados = nullptr;
        TObservadorSplash splash;
        QTimer::singleShot(500, this, [] {
            auto* entrada = qobject_cast<TfrmEntrada*>(QApplication::activeModalWidget());
            QVERIFY(entrada);
            // Every question the form asks is answered "yes", so no message box blocks the run.
            entrada->frmResponsavel1->MostrarMensagem = [](const QString&, int, BotoesMensagem, int) { return kRespostaSim; };
            entrada->rbCadastrarResponsavel->setChecked(true);
            entrada->btnAvancar->click();
            PreencherResponsavel(*entrada->frmResponsavel1);
            entrada->btnAvancar->click();
        });
        bool verificado = false;
        // By 1.5 seconds the main window must be visible with its tree built from the new
        // register.
        QTimer::singleShot(1500, this, [&] {
            TfrmPrincipal* janela = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TfrmPrincipal*>(w)) janela = p;
            QVERIFY(janela && janela->isVisible());
            QVERIFY(janela->ArvoreMontada());
            QVERIFY(!janela->RegistroVazio());
            verificado = true;
            EncerrarPorSinal(SIGTERM);
        });
        QTimer::singleShot(15000, this, [] { QCoreApplication::exit(-1); });
        const int r = IniciarSistema();
        QVERIFY(verificado);
        QCOMPARE(r, 143);
        // The splash is shown exactly once, with a wait cursor and its two fixed texts, and it is
        // hidden before the main window appears; afterwards no override cursor is left.
        QCOMPARE(splash.Exibicoes, 1);
        QVERIFY(splash.Ocultado);
        QVERIFY(!splash.PrincipalVisivel);  // it covered the load, not the window
        QCOMPARE(splash.Titulo, QStringLiteral("Carregando Dados ..."));
        QCOMPARE(splash.Texto, QStringLiteral("Inicializando sistema ..."));
        QVERIFY(splash.Ampulheta);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The splash lets the cursor go also when the load throws.
    void splashRestoresTheCursorWhenTheLoadFails() {
        // The splash lives only in this block, so unwinding the exception runs its destructor,
        // which must restore the cursor and hide it.
        try {
            const TfrmSplash splash;
            QVERIFY(splash.isVisible());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("falha na carga");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!QApplication::overrideCursor());
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TfrmSplash*>(w) || w->isHidden());
    }

    // A folder without PSMN.ini: the offer to make a program folder there.
    void folderWithoutIniOffersToBecomeAProgramFolder() {
        delete BancoDados;
        BancoDados = nullptr;
        const auto original = PerguntarCriacaoPasta;
        // A unique_ptr with a custom deleter serves as a scope guard: it puts the original
        // PerguntarCriacaoPasta back even when a QVERIFY returns early. `this` is held only as a
        // non-null pointer, and the deleter ignores it.
        const std::unique_ptr<void, std::function<void(void*)>> restaurar(this, [original](void*) { PerguntarCriacaoPasta = original; });
        // Refusing ends with status 1 and creates nothing. Accepting creates PSMN.ini, the
        // database and the "Guia Processada" folder, shows the wizard, and ends with 0 once it is
        // cancelled.
        for (const bool aceita : {false, true}) {
            QTemporaryDir vazia;
            DefinirPastaPrograma(vazia.path());
            QString perguntada;
            PerguntarCriacaoPasta = [&](const QString& pasta) {
                perguntada = pasta;
                return aceita;
            };
            bool viuAssistente = false;
            // A 100 ms polling timer finds the wizard whenever it appears, instead of relying on a
            // fixed delay.
            QTimer relogio;
            connect(&relogio, &QTimer::timeout, this, [&] {
                if (auto* entrada = qobject_cast<TfrmEntrada*>(QApplication::activeModalWidget())) {
                    viuAssistente = true;
                    entrada->btnCancelar->click();
                }
            });
            relogio.start(100);
            QTimer::singleShot(60000, this, [] { QCoreApplication::exit(-1); });
            const int r = IniciarSistema();
            relogio.stop();
            QCOMPARE(perguntada, vazia.path());
            QCOMPARE(viuAssistente, aceita);
            QCOMPARE(r, aceita ? 0 : 1);
            QCOMPARE(QFileInfo::exists(vazia.filePath(QStringLiteral("PSMN.ini"))), aceita);
            QCOMPARE(QFileInfo::exists(vazia.filePath(QStringLiteral("BD/KDVL.FDB"))), aceita);
            QCOMPARE(QFileInfo::exists(vazia.filePath(QStringLiteral("Arquivos/Guia Processada"))), aceita);
            QCOMPARE(BancoDados, nullptr);
        }
    }

    // An empty register shows three start hints on the status line and puts the responsible-party
    // form into editing mode; the toolbar stays disabled until that editing ends.
    void emptyRegisterTellsHowToStartAndCancelFreesTheMenus() {
        Abrir();
        QVERIFY(!janela_->ArvoreMontada());
        QVERIFY(janela_->RegistroVazio());
        const QString status = janela_->statusBar()->currentMessage();
        for (const char* parte : {"cadastre o responsável", "Importar Folha", "kdvl-cli demo"})
            QVERIFY2(status.contains(QString::fromUtf8(parte)), parte);
        QVERIFY(janela_->frmResponsavel1->Editando());
        QVERIFY(!janela_->tbPrincipal->isEnabled());  // typing: navigation waits

        janela_->frmResponsavel1->btnCancelarClick();
        QVERIFY(!janela_->frmResponsavel1->Editando());
        QVERIFY(janela_->frmResponsavel1->isVisible());
        QVERIFY(janela_->tbPrincipal->isEnabled());
        QVERIFY(janela_->mnuArquivo->menuAction()->isEnabled());
        QVERIFY(janela_->actImportarFolha->isEnabled());
        // "Alterar" starts the responsible party again.
        QCOMPARE(ModoEdicao, kModoInclusao);
        janela_->frmResponsavel1->btnAlterar->click();
        QVERIFY(janela_->frmResponsavel1->Editando());
    }

    void unreadableRegisterKeepsItsOwnMessage() {
        delete BancoDados;
        // A connection that is never attached makes the load fail; the window then shows
        // kTextoFalhaLeituraCadastro and is in neither the built-tree nor the empty-register
        // state.
        BancoDados = new TIbxUtils();  // never attached: every query fails
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        Abrir();
        QVERIFY(!janela_->ArvoreMontada());
        QVERIFY(!janela_->RegistroVazio());
        QCOMPARE(janela_->statusBar()->currentMessage(), kTextoFalhaLeituraCadastro);
        QVERIFY(!janela_->frmResponsavel1->isVisible());
    }

    // With no saved geometry the window opens maximized; once it is closed in normal state, it
    // reopens unmaximized at the size it was left with.
    void geometryIsMaximizedFirstThenAsLeft() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        Abrir();
        QVERIFY(janela_->windowState() & Qt::WindowMaximized);
        janela_->showNormal();
        janela_->setGeometry(40, 50, 760, 560);
        QTest::qWait(50);
        const QSize deixada = janela_->size();
        QVERIFY(deixada != QSize(830, 620));
        QVERIFY(janela_->close());  // "Sair" saves the geometry
        janela_.reset();
        Arvore.Limpar();
        // A fresh connection is made before the window is built a second time.
        Conectar();
        Abrir();
        QVERIFY(!(janela_->windowState() & Qt::WindowMaximized));
        QCOMPARE(janela_->size(), deixada);
    }

    void treeKeepsItsWidthBesideAnEstablishment() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        // An empty stored geometry keeps the window from restoring a size saved by an earlier
        // open.
        QSettings().setValue(QStringLiteral("JanelaPrincipal/geometria"), QByteArray());
        Abrir();
        janela_->showNormal();
        janela_->resize(830, 620);
        janela_->MudarAba(TAba::Movimento);
        TNoArvore* raiz = Arvore.Raiz();
        QVERIFY(raiz && raiz->QuantidadeFilhos() > 0);
        janela_->SelecionarNo(raiz->Filho(0));
        QTest::qWait(50);
        QVERIFY(janela_->frmEmpresas1->isVisible());
        // A tolerance of 10 pixels below kLarguraMinimaArvore is allowed; on failure the actual
        // width is printed.
        QVERIFY2(janela_->tvCadastro->width() >= kLarguraMinimaArvore - 10,
                 qPrintable(QString::number(janela_->tvCadastro->width())));
    }

    // A dialog is open and the register holds an unsaved change: the signal
    // closes the dialog, then the window rolls back and disconnects.
    void signalClosesTheDialogsThenTheWindowAsSairDoes() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        Abrir();
        // Registers this window as the one the signal handling closes.
        DefinirJanelaEncerravel(janela_.get());
        // An uncommitted DELETE inside an open transaction; after reconnecting, the rows are still
        // there, which shows that the close rolled it back.
        BancoDados->IniciarTransacao();
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG04_VINCULO_EMPREGATICIO"));
        bool caixaAberta = false, caixaFechada = false;
        // The zero-delay timer runs the modal box inside the loop that QTRY_VERIFY spins, and the
        // inner 300 ms timer then raises SIGINT inside the box's own loop.
        QTimer::singleShot(0, janela_.get(), [&] {
            // The signal comes while the box runs its own loop.
            QTimer::singleShot(300, [&] {
                caixaAberta = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
                EncerrarPorSinal(SIGINT);
            });
            QMessageBox::information(janela_.get(), QStringLiteral("Aberta"), QStringLiteral("Uma caixa modal"));
            caixaFechada = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(!janela_->isVisible(), 5000);
        QVERIFY(caixaAberta);
        QVERIFY(caixaFechada);
        QCOMPARE(SinalEncerramento(), SIGINT);
        QCOMPARE(BancoDados, nullptr);
        Conectar();
        QVERIFY(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO"))->Campo(0).Inteiro() > 0);
    }

    // What the signal thread does reaches the worker of the progress window as
    // its "Cancelar" would; the window is no longer registered once it ended.
    void signalCancelsTheRunningFileOperation() {
        TfrmProgImporta janela;
        bool cancelada = false;
        // The worker polls Cancelado every 10 ms for up to 10 seconds and returns false, so
        // Sucesso must end up false.
        janela.DefinirOperacao([&cancelada](TProgresso& progresso, QString&) {
            QElapsedTimer relogio;
            relogio.start();
            while (!progresso.Cancelado() && relogio.elapsed() < 10000) QThread::msleep(10);
            cancelada = progresso.Cancelado();
            return false;
        });
        janela.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
        bool registrada = false;
        // At 300 ms CancelarOperacaoAtiva finds the running operation and returns true; after
        // exec() returns it finds none and returns false.
        QTimer::singleShot(300, &janela, [&registrada] { registrada = CancelarOperacaoAtiva(); });
        janela.exec();
        QVERIFY(registrada);
        QVERIFY(cancelada);
        QVERIFY(!janela.Sucesso);
        QVERIFY(!CancelarOperacaoAtiva());
    }

private:
    // Builds the main window with the scripted dialogs and waits until it is exposed; the dialogs
    // themselves are not used by the callers.
    void Abrir() {
        teste::TDialogosTeste* dialogos = nullptr;
        janela_ = teste::JanelaTeste(dialogos);
        janela_->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela_.get()));
    }

    // Holds the INI settings for every test in this class, and is deleted only when the run ends.
    QTemporaryDir configuracao_;
    std::unique_ptr<teste::TPastaTeste> pasta_;
    std::unique_ptr<TfrmPrincipal> janela_;
};

QTEST_MAIN(InicioTest)
#include "InicioTest.moc"
