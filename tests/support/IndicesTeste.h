#pragma once
// Index archives for the tests, made as the bank makes them and not by the
// program: each data file gets its modification time from `touch -d`, its
// control file the number derived from that time, and the archive is written
// by the Info-ZIP `zip` command.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kdvl::teste {

// The control number of a data file modified at `hora`, from the digits of
// "ddmmyy" and "hhnn"; only the low 32 bits count, signed.
inline qint64 NumeroControleTeste(const QDateTime& hora) {
    const QString d = hora.toString(QStringLiteral("ddMMyy"));
    const QString h = hora.toString(QStringLiteral("HHmm"));
    auto g = [](const QString& s, int i) { return static_cast<qint64>(s[i - 1].digitValue()); };
    auto p = [](qint64 base, qint64 e) {
        qint64 r = 1;
        while (e-- > 0) r *= base;
        return r;
    };
    const qint64 c = g(d, 4) * (g(d, 1) * g(d, 3)) + p(2, g(d, 2)) * p(3, g(d, 5)) * p(5, g(d, 6));
    const qint64 f = g(h, 4) + p(2, g(h, 3)) * p(3, g(h, 2)) * p(5, g(h, 3));
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(c + f) & 0xFFFFFFFFu));
}

inline bool RodarFerramenta(const QString& programa, const QStringList& args, const QString& pasta = {}) {
    QProcess p;
    if (!pasta.isEmpty()) p.setWorkingDirectory(pasta);
    p.start(programa, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " " << args.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Writes `nome` into `pasta` with modification time `hora` (to the second).
inline void GravarComHora(const QString& pasta, const QString& nome, const QByteArray& dados, const QDateTime& hora) {
    QFile f(QDir(pasta).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
    f.close();
    RodarFerramenta(QStringLiteral("touch"),
                    {QStringLiteral("-d"), hora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), f.fileName()});
}

// A data file and its control file (`nome` + ".001"), the number taken from `horaControle`.
inline void GravarDadosIndice(const QString& pasta, const QString& nome, const QByteArray& dados, const QDateTime& hora,
                              const QDateTime& horaControle) {
    GravarComHora(pasta, nome, dados, hora);
    QFile c(QDir(pasta).filePath(nome + QStringLiteral(".001")));
    ASSERT_TRUE(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
    c.write(QByteArray::number(NumeroControleTeste(horaControle)) + "\r\n");
}

// `zip -X` of the files of `pasta`, named as given (relative to it); with
// `juntar` (-j) any folder part is left out of the names.
inline bool CompactarZip(const QString& destino, const QString& pasta, const QStringList& nomes, bool juntar = true) {
    QFile::remove(destino);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-X")};
    if (juntar) args << QStringLiteral("-j");
    return RodarFerramenta(QStringLiteral("zip"), args + QStringList{destino} + nomes, pasta);
}

}  // namespace kdvl::teste
