// kdvl: the desktop program.
#include "ui/Inicio.h"
#include "core/Sinais.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's own dialogs and buttons (file dialogs, "Cancel", print dialogs) in
// Brazilian Portuguese, from the translations Qt ships (qt6-translations-l10n).
// Missing files leave them in English; the program's own texts are Portuguese.
void CarregarTraducoesQt(QApplication& app) {
    auto* tradutor = new QTranslator(&app);
    if (tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(tradutor);
    else
        delete tradutor;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists (the database engine installs handlers of its own).
    kdvl::BloquearSinaisTermino();
    kdvl::TAplicacao app(argc, argv);
    CarregarTraducoesQt(app);
    return kdvl::IniciarSistema();
}
