#pragma once
// Start-up of the desktop program.
#include <QApplication>

#include <functional>
#include <memory>

namespace kdvl {

// Organization name of the settings (QSettings), beside the application's title.
inline const QString kOrganizacaoAplicacao = QStringLiteral("KDVL");

// Catches what no screen handled and hands it to TratarExcecao.
class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

class TfrmPrincipal;

// Locale, handler, connection, folders; the first-run wizard while nobody is
// registered; then the main window. Returns the process exit code.
int IniciarSistema();

// Asked when the program folder has no PSMN.ini: whether to make a new program
// folder there (as "kdvl-cli init" does). Replaceable for tests.
extern std::function<bool(const QString& pasta)> PerguntarCriacaoPasta;
// Makes the program folder, showing its steps; false (the cause shown) on failure.
bool CriarPastaPrograma();

// The main window, built (its register read) while the splash shows.
std::unique_ptr<TfrmPrincipal> CriarJanelaPrincipal();

}  // namespace kdvl
