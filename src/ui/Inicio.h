#pragma once
// Start-up of the desktop program.
#include <QApplication>

namespace kdvl {

// Organization name of the settings (QSettings), beside the application's title.
inline const QString kOrganizacaoAplicacao = QStringLiteral("KDVL");

// Catches what no screen handled and hands it to TratarExcecao.
class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Locale, handler, connection, folders, then the main window (modal). Returns
// the process exit code.
int IniciarSistema();

}  // namespace kdvl
