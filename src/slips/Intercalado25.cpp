/*
 * Encodes an even-length digit string as Interleaved 2 of 5. Each pair of digits gives five bars
 * from the first digit and five spaces from the second, alternated. A start pattern goes before
 * the pairs and a stop pattern after them. ElementosIntercalado25 yields element widths in narrow
 * units, with wide ones equal to `razao`. The other two functions lay those widths out with quiet
 * zones, either as bar positions or as a string of modules.
 */
#include "slips/Intercalado25.h"

#include <array>

namespace kdvl {
namespace {

// Wide elements of each digit, bars or spaces alike: 1 wide, 0 narrow.
constexpr std::array<const char*, 10> kLarguras{"00110", "10001", "01001", "11000", "00101",
                                                "10100", "01100", "00011", "10010", "01010"};

bool SoDigitosPares(const QString& t) {
    if (t.isEmpty() || t.size() % 2 != 0) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

std::vector<double> ElementosIntercalado25(const QString& digitos, double razao) {
    std::vector<double> e;
    // Odd-length or non-digit text gives no elements, and so does a ratio outside the range; a NaN
    // ratio fails both comparisons.
    if (!SoDigitosPares(digitos) || !(razao >= kMenorRazaoI25 && razao <= kMaiorRazaoI25)) return e;
    // Each digit contributes five elements, plus four for the start and three for the stop.
    e.reserve(static_cast<size_t>(digitos.size()) * 5 + 7);
    e.insert(e.end(), {1, 1, 1, 1});
    for (qsizetype i = 0; i < digitos.size(); i += 2) {
        const char* barras = kLarguras[static_cast<size_t>(digitos[i].unicode() - u'0')];
        const char* espacos = kLarguras[static_cast<size_t>(digitos[i + 1].unicode() - u'0')];
        for (int k = 0; k < 5; ++k) {
            e.push_back(barras[k] == '1' ? razao : 1);
            e.push_back(espacos[k] == '1' ? razao : 1);
        }
    }
    e.insert(e.end(), {razao, 1, 1});
    return e;
}

TPadraoI25 PadraoIntercalado25(const QString& digitos, double razao) {
    TPadraoI25 p;
    const std::vector<double> e = ElementosIntercalado25(digitos, razao);
    if (e.empty()) return p;
    double x = kZonaSilenciosaI25;
    p.Barras.reserve(e.size() / 2 + 1);
    for (size_t i = 0; i < e.size(); ++i) {
        // Elements alternate starting with a bar, so even indexes are bars: only they are drawn,
        // while spaces only advance x.
        if (i % 2 == 0) p.Barras.push_back({x, e[i]});
        x += e[i];
    }
    p.Largura = x + kZonaSilenciosaI25;
    return p;
}

QString ModulosIntercalado25(const QString& digitos, int razao, bool zonas) {
    const std::vector<double> e = ElementosIntercalado25(digitos, razao);
    if (e.empty() || (razao != 2 && razao != 3)) return QString();
    QString m;
    const QString zona(zonas ? kZonaSilenciosaI25 : 0, u'0');
    m += zona;
    // Each element becomes that many module characters, "1" for bars and "0" for spaces, so a wide
    // bar at ratio 3 is "111".
    for (size_t i = 0; i < e.size(); ++i) m += QString(static_cast<int>(e[i]), i % 2 == 0 ? u'1' : u'0');
    m += zona;
    return m;
}

}  // namespace kdvl
