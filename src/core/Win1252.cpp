/*
 * Converts between Windows-1252 bytes and QString one character per byte: bytes below 0x80 and
 * from 0xA0 up keep their value as code point, and 0x80..0x9F go through a 32-entry table.
 * Encoding inverts that table through a lazily built hash, and RepresentavelWin1252 applies the
 * same test without producing bytes.
 */
#include "core/Win1252.h"

#include <array>
#include <unordered_map>

namespace kdvl {
namespace {

// 0x80..0x9F; the rest of the range equals Latin-1.
constexpr std::array<char16_t, 32> kFaixa80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const std::unordered_map<char16_t, char>& TabelaReversa() {
    // Built once on first use, which C++ makes thread-safe; each table entry maps back to 0x80
    // plus its index.
    static const auto tabela = [] {
        std::unordered_map<char16_t, char> t;
        for (int i = 0; i < 32; ++i) t[kFaixa80[i]] = static_cast<char>(0x80 + i);
        return t;
    }();
    return tabela;
}

}  // namespace

QString DecodificarWin1252(const char* dados, qsizetype tamanho) {
    QString s(tamanho, Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < tamanho; ++i) {
        const auto b = static_cast<unsigned char>(dados[i]);
        // Byte 0x85 takes table index 5; byte 0xE9 becomes U+00E9 directly.
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kFaixa80[b - 0x80]) : QChar(b);
    }
    return s;
}

QByteArray CodificarWin1252(const QString& texto) {
    QByteArray b(texto.size(), Qt::Uninitialized);
    char* out = b.data();
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        // Each UTF-16 unit yields one byte, so a character outside the BMP becomes two '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[i] = static_cast<char>(c);
        } else {
            const auto& t = TabelaReversa();
            const auto it = t.find(c);
            out[i] = it != t.end() ? it->second : '?';
        }
    }
    return b;
}

bool RepresentavelWin1252(QStringView texto) {
    for (const QChar ch : texto) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) continue;
        if (!TabelaReversa().contains(c)) return false;
    }
    return true;
}

}  // namespace kdvl
