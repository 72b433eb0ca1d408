#pragma once
// The output file of a command, checked before the command does any work.
#include <QString>
#include <QStringList>
#include <optional>

namespace kdvl::cli {

// The path to write (a link's target), or nothing after printing why the path
// cannot take the output (a folder, FIFO, device or socket; a missing folder;
// a name too long).
std::optional<QString> DestinoOuRecusa(const QString& caminho);

// Prints "code - text" of the shipped catalogue with its values; returns the refusal status.
int RecusarCodigo(const QString& codigo, const QStringList& valores = {});

}  // namespace kdvl::cli
