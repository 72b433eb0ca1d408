#pragma once
// Runs kdvl-cli as the user runs it, for commands that need no database: each
// run gets an empty program folder of its own, so parallel runs never share a
// lock, and LC_ALL=C, as the output must not depend on the locale.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kdvl::teste {

struct TSaida {
    int codigo = -1;  // -1 when the program did not end normally
    QString texto;
    QString erro;
};

inline TSaida Rodar(const QStringList& args, const QByteArray& entrada = {}) {
    QTemporaryDir pasta;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KDVL_HOME"), pasta.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KDVL_CLI_PATH), args);
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace kdvl::teste
