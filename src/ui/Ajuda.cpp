/*
 * Looks for the HTML user guide beside the executable, then under ../share/kdvl, and opens the
 * first one found in the browser. A missing guide or a failed launch is reported through the
 * caller's message callback.
 */
#include "ui/Ajuda.h"

#include "ui/Sobre.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kdvl {

namespace {
const QString kNomeGuia = QStringLiteral("Ajuda.html");
}

QString CaminhoGuiaUsuario(const QString& pastaExecutavel) {
    const QDir pasta(pastaExecutavel);
    // The build-tree location is tried first; canonicalFilePath resolves the ".." of the installed
    // location.
    for (const QString& c : {pasta.filePath(kNomeGuia), pasta.filePath(QStringLiteral("../share/kdvl/") + kNomeGuia)})
        if (QFileInfo(c).isFile()) return QFileInfo(c).canonicalFilePath();
    return {};
}

bool AbrirAjuda(const TExibidorMensagem& exibir, const QString& pastaExecutavel) {
    const QString pasta = pastaExecutavel.isEmpty() ? QCoreApplication::applicationDirPath() : pastaExecutavel;
    const QString guia = CaminhoGuiaUsuario(pasta);
    if (!guia.isEmpty() && AbrirEnderecoExterno(QUrl::fromLocalFile(guia))) return true;
    // With no guide found, the message shows where it was expected beside the executable.
    exibir(QStringLiteral("FE0760"), tmErro, kBotoesOK, {guia.isEmpty() ? QDir(pasta).filePath(kNomeGuia) : guia}, bmOK);
    return false;
}

}  // namespace kdvl
