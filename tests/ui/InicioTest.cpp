// Start-up of the desktop program: an empty register opens on the responsible
// party with no error box, a register that cannot be read says so, the window
// keeps its geometry between sessions and its tree a usable width, and a
// signal closes it as "Sair" does.
#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "core/Sinais.h"
#include "core/Sistema.h"
#include "register/Arvore.h"
#include "ui/ArvoreTela.h"
#include "ui/Empresas.h"
#include "ui/EncerramentoSinal.h"
#include "ui/Inicio.h"
#include "ui/Principal.h"
#include "ui/ProgImporta.h"
#include "ui/TelaResponsavel.h"

#include <QFile>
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

QString Fixture(const QString& caminho) {
    QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/") + caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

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
    void initTestCase() {
        // Settings of these tests go to a folder of their own.
        QCoreApplication::setOrganizationName(QStringLiteral("KDVL-teste"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuracao_.path());
    }
    void init() {
        qunsetenv("KDVL_HOME");
        QSettings().clear();
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        Conectar();
    }
    void cleanup() {
        janela_.reset();
        Arvore.Limpar();
        delete BancoDados;
        BancoDados = nullptr;
        ReiniciarEncerramento();
        DefinirPastaPrograma(QString());
        pasta_.reset();
    }

    // The whole start-up on a new folder: no box, the responsible frame typing,
    // and a signal that closes it with the folder's lock released.
    void emptyRegisterStartsWithoutAnErrorBoxAndASignalClosesIt() {
        delete BancoDados;
        BancoDados = nullptr;
        bool verificado = false;
        QTimer::singleShot(1000, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY2(!modal, modal ? qPrintable(modal->windowTitle()) : "");
            TfrmPrincipal* janela = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TfrmPrincipal*>(w)) janela = p;
            QVERIFY(janela && janela->isVisible());
            QVERIFY(janela->RegistroVazio());
            QVERIFY(janela->frmResponsavel1->isVisible());
            QVERIFY(janela->frmResponsavel1->Editando());
            QCOMPARE(ModoEdicao, kModoInclusao);
            QCOMPARE(janela->statusBar()->currentMessage(), kTextoInicioVazio);
            verificado = true;
            EncerrarPorSinal(SIGTERM);
        });
        // A watchdog for the test itself: a window that never closed fails it.
        QTimer::singleShot(15000, this, [] { QCoreApplication::exit(-1); });
        const int r = IniciarSistema();
        QVERIFY(verificado);
        QCOMPARE(r, 143);
        QCOMPARE(BancoDados, nullptr);
        TTravaInstancia trava(pasta_->Caminho());
        QVERIFY(trava.Obtida());
    }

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
        BancoDados = new TIbxUtils();  // never attached: every query fails
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        Abrir();
        QVERIFY(!janela_->ArvoreMontada());
        QVERIFY(!janela_->RegistroVazio());
        QCOMPARE(janela_->statusBar()->currentMessage(), kTextoFalhaLeituraCadastro);
        QVERIFY(!janela_->frmResponsavel1->isVisible());
    }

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
        Conectar();
        Abrir();
        QVERIFY(!(janela_->windowState() & Qt::WindowMaximized));
        QCOMPARE(janela_->size(), deixada);
    }

    void treeKeepsItsWidthBesideAnEstablishment() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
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
        QVERIFY2(janela_->tvCadastro->width() >= kLarguraMinimaArvore - 10,
                 qPrintable(QString::number(janela_->tvCadastro->width())));
    }

    // A dialog is open and the register holds an unsaved change: the signal
    // closes the dialog, then the window rolls back and disconnects.
    void signalClosesTheDialogsThenTheWindowAsSairDoes() {
        Executar(Fixture(QStringLiteral("arvore/completo/registro.sql")));
        Abrir();
        DefinirJanelaEncerravel(janela_.get());
        BancoDados->IniciarTransacao();
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG04_VINCULO_EMPREGATICIO"));
        bool caixaAberta = false, caixaFechada = false;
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
        janela.DefinirOperacao([&cancelada](TProgresso& progresso, QString&) {
            QElapsedTimer relogio;
            relogio.start();
            while (!progresso.Cancelado() && relogio.elapsed() < 10000) QThread::msleep(10);
            cancelada = progresso.Cancelado();
            return false;
        });
        janela.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
        bool registrada = false;
        QTimer::singleShot(300, &janela, [&registrada] { registrada = CancelarOperacaoAtiva(); });
        janela.exec();
        QVERIFY(registrada);
        QVERIFY(cancelada);
        QVERIFY(!janela.Sucesso);
        QVERIFY(!CancelarOperacaoAtiva());
    }

private:
    void Abrir() {
        teste::TDialogosTeste* dialogos = nullptr;
        janela_ = teste::JanelaTeste(dialogos);
        janela_->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela_.get()));
    }

    QTemporaryDir configuracao_;
    std::unique_ptr<teste::TPastaTeste> pasta_;
    std::unique_ptr<TfrmPrincipal> janela_;
};

QTEST_MAIN(InicioTest)
#include "InicioTest.moc"
