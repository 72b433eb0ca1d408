#include "core/PastaUsuario.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kdvl {

bool ExecutavelInstalado(const QString& pastaExecutavel) {
    const QString pasta = QDir::cleanPath(QDir(pastaExecutavel).absolutePath());
    for (const QString& prefixo : {QStringLiteral("/usr"), QStringLiteral("/opt")})
        if (pasta == prefixo || pasta.startsWith(prefixo + u'/')) return true;
    return !QFileInfo(pasta).isWritable();
}

QString PastaProgramaUsuario() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("KDVL"));
}

QString PastaProgramaPadrao(const QString& pastaExecutavel) {
    return ExecutavelInstalado(pastaExecutavel) ? PastaProgramaUsuario() : pastaExecutavel;
}

}  // namespace kdvl
