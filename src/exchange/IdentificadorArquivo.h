#pragma once
// The 30-character identifier of a generated exchange file: the database
// server's timestamp (17 digits) followed by a 16-bit check of the header text
// (13 digits).
#include <QDateTime>
#include <QString>

namespace kdvl {

class TDBUtils;

// The server's current timestamp (current_timestamp of rdb$database), not the
// local clock: every file is stamped by the same clock.
QDateTime MomentoServidor(TDBUtils& db);

// Sum of the Windows-1252 byte values of the text, modulo 65536.
quint32 SomaBytesModulo(const QString& texto);

// yyyyMMddhhmmsszzz of `momento` + the byte sum of `texto` in 13 digits.
QString GerarIdentificadorArquivo(const QString& texto, const QDateTime& momento);
// The same with the server's timestamp, read through BancoDados.
QString GerarIdentificadorArquivo(const QString& texto);

}  // namespace kdvl
