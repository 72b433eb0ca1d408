/*
 * Starts the desktop program. TAplicacao turns exceptions that escape event handling into
 * TratarExcecao calls. IniciarSistema sets the locale and hooks, takes the per-folder instance
 * lock and connects to the database; when there is no configuration it offers to create the
 * program folder and connects again. With an empty register the first-run wizard comes first, and
 * the main window is built behind a splash before the event loop runs. The exit code is 0 for a
 * second instance or a wizard left without registering, 1 for a failed connection or refusal,
 * otherwise the loop's code, replaced by a signal's code when a termination signal arrived.
 */
#include "ui/Inicio.h"

#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "ui/DialogoMensagem.h"
#include "ui/EncerramentoSinal.h"
#include "ui/Entrada.h"
#include "ui/Principal.h"
#include "ui/Splash.h"
#include "core/Sistema.h"
#include "core/Sinais.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace kdvl {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    // QSettings keeps the window's geometry under these names.
    setOrganizationName(kOrganizacaoAplicacao);
    setApplicationName(kTituloAplicacao);
    setApplicationDisplayName(kTituloAplicacao);
}

bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
    try {
        // Any exception thrown inside an event handler lands here instead of ending the process;
        // false is returned to Qt as not handled.
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        TratarExcecao(e);
    } catch (...) {
        TratarExcecao(std::runtime_error("Exceção desconhecida"));
    }
    return false;
}

namespace {

bool PerguntarCriacaoPastaDialogo(const QString& pasta) {
    QMessageBox caixa(QMessageBox::Question, kLegendaSemIni,
                      kTextoSemIni + QStringLiteral("\n\nCriar nesta pasta o que falta de uma pasta do programa (PSMN.ini, "
                                                    "banco de dados vazio e pastas de troca), como faz \"kdvl-cli init\"?\n\n") +
                          QDir::toNativeSeparators(pasta));
    QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    caixa.setDefaultButton(sim);
    caixa.exec();
    // Any outcome but the Sim button, including closing the box, counts as a refusal.
    return caixa.clickedButton() == sim;
}

}  // namespace

// Points at the message box by default; tests assign their own answer.
std::function<bool(const QString& pasta)> PerguntarCriacaoPasta = PerguntarCriacaoPastaDialogo;

bool CriarPastaPrograma() {
    // A range of 0 to 0 shows a busy indicator, and there is no cancel button, so the steps cannot
    // be stopped.
    QProgressDialog progresso(QStringLiteral("Criando a pasta do programa ..."), QString(), 0, 0);
    progresso.setWindowTitle(kTituloAplicacao);
    progresso.setCancelButton(nullptr);
    progresso.setMinimumDuration(0);
    progresso.setMinimumWidth(420);
    progresso.show();
    // User input is excluded so the label repaints between steps without the user acting on other
    // windows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        InicializarPastaPrograma([&progresso](const QString& etapa) {
            progresso.setLabelText(etapa);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        return true;
    } catch (const std::exception& e) {
        // Hidden first so the error box is not covered by the progress window.
        progresso.hide();
        RegistrarErroTecnico(e);
        QMessageBox::critical(nullptr, kTituloAplicacao,
                              QStringLiteral("Não foi possível criar a pasta do programa em %1: %2")
                                  .arg(QDir::toNativeSeparators(PastaPrograma()), TextoExcecao(e)));
        return false;
    }
}

std::unique_ptr<TfrmPrincipal> CriarJanelaPrincipal() {
    // The splash lives until the function returns, after the main window, which reads the
    // register, has been built.
    const TfrmSplash splash;
    return std::make_unique<TfrmPrincipal>();
}

int IniciarSistema() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    InstalarGanchosInterface();
    InstalarEncerramentoPorSinal();

    // Held in a unique_ptr so it can be replaced once a new program folder exists.
    auto trava = std::make_unique<TTravaInstancia>(PastaPrograma());
    // A second instance in the same folder only informs and ends with 0.
    if (trava->EmUso()) {
        QMessageBox::information(nullptr, kTituloAplicacao,
                                 QStringLiteral("O programa já está em execução nesta pasta:\n%1").arg(PastaPrograma()));
        return 0;
    }
    EsvaziarTemp();  // what a run killed mid-way left there

    QString mensagem;
    ResultadoConexao conexao = ConectarBanco(&mensagem);
    if (conexao == ResultadoConexao::SemConfiguracao) {
        // A folder that is no program folder yet: offered to become one.
        if (!PerguntarCriacaoPasta(PastaPrograma()) || !CriarPastaPrograma()) return 1;
        // The lock could not be taken while the folder was missing; it is taken again now, and if
        // another instance got it meanwhile this one ends with 0.
        if (!trava->Obtida()) {  // the folder did not exist before
            trava = std::make_unique<TTravaInstancia>(PastaPrograma());
            if (trava->EmUso()) return 0;
        }
        // If this still finds no configuration, the switch below reports it and ends with 1.
        conexao = ConectarBanco(&mensagem);
    }
    switch (conexao) {
        case ResultadoConexao::Ok: break;
        case ResultadoConexao::SemConfiguracao:
            QMessageBox::critical(nullptr, kLegendaSemIni, kTextoSemIni);
            return 1;
        case ResultadoConexao::ErroBanco:
        case ResultadoConexao::PastaInvalida:
            QMessageBox::critical(nullptr, kTituloAplicacao, mensagem);
            return 1;
    }
    CriarPastasTroca();

    // Nobody registered yet: the wizard first; left without registering
    // anybody, the program ends. A register that cannot be read goes on to the
    // main window, which says so.
    bool vazio = false;
    // A read failure leaves vazio false, so the program goes on to the main window, which reports
    // it.
    try {
        vazio = CadastroVazio();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    if (vazio) {
        {
            // Inner scope so the wizard is destroyed before the register is read again.
            TfrmEntrada entrada;
            entrada.exec();
        }
        bool segue = false;
        try {
            // A termination signal during the wizard, a register still empty or a failed read all
            // end the program here.
            segue = SinalEncerramento() == 0 && !CadastroVazio();
        } catch (const std::exception& e) {
            RegistrarErroTecnico(e);
        }
        if (!segue) {
            DesconectarBanco();
            return SinalEncerramento() != 0 ? CodigoSaidaSinal(SinalEncerramento()) : 0;
        }
    }

    std::unique_ptr<TfrmPrincipal> principal = CriarJanelaPrincipal();
    principal->show();
    // The window is registered for a signal-driven close only while the loop runs, and
    // unregistered before the connection is closed.
    DefinirJanelaEncerravel(principal.get());
    // The error box appears only when the tree could not be built and the register is not simply
    // empty.
    if (!principal->ArvoreMontada() && !principal->RegistroVazio())
        QMessageBox::critical(principal.get(), kTituloAplicacao, kTextoFalhaLeituraCadastro);
    const int r = QApplication::exec();
    DefinirJanelaEncerravel(nullptr);
    DesconectarBanco();
    return SinalEncerramento() != 0 ? CodigoSaidaSinal(SinalEncerramento()) : r;
}

}  // namespace kdvl
