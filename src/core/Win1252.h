#pragma once
// Single-byte Windows-1252 text: the encoding of the database connection and of
// every exchange file. Undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 code points of the same value, so any byte string survives a round trip.
#include <QByteArray>
#include <QString>

namespace kdvl {

QString DecodificarWin1252(const char* dados, qsizetype tamanho);
inline QString DecodificarWin1252(const QByteArray& b) { return DecodificarWin1252(b.constData(), b.size()); }
// Characters outside Windows-1252 become '?'.
QByteArray CodificarWin1252(const QString& texto);
// Whether every character of `texto` has a Windows-1252 byte: only such text
// is stored as it is (the rest would be stored as '?').
bool RepresentavelWin1252(QStringView texto);

}  // namespace kdvl
