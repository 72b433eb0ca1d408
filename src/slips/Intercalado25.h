#pragma once
// Interleaved 2 of 5, the bank barcode of a guia: the bars of a text of an even
// number of digits, as widths in narrow modules, for a painter to fill as
// rectangles. Each pair of digits is five bars (the first digit) interleaved
// with five spaces (the second); two of each five are wide.
#include <QString>
#include <vector>

namespace kdvl {

// Light space left and right of the bars, in narrow modules.
inline constexpr int kZonaSilenciosaI25 = 10;
// Wide-to-narrow ratios a reader tells apart.
inline constexpr double kMenorRazaoI25 = 2.0;
inline constexpr double kMaiorRazaoI25 = 3.0;

struct TBarraI25 {
    double Inicio = 0;   // narrow modules from the left edge of the quiet zone
    double Largura = 0;  // narrow modules
};

struct TPadraoI25 {
    std::vector<TBarraI25> Barras;
    double Largura = 0;  // narrow modules, both quiet zones included
    bool Vazio() const { return Barras.empty(); }
};

// The widths of the elements, bar and space alternating from a bar: the start
// (four narrow), the pairs, the stop (wide bar, narrow space, narrow bar).
// Empty when the text is empty, of odd length or holds anything but digits, or
// when the ratio lies outside 2..3.
std::vector<double> ElementosIntercalado25(const QString& digitos, double razao);
// The bars of the same, placed after the left quiet zone.
TPadraoI25 PadraoIntercalado25(const QString& digitos, double razao);
// One character per narrow module, '1' dark and '0' light, for a whole ratio
// (2 or 3); with `zonas` the quiet zones too. Empty as ElementosIntercalado25.
QString ModulosIntercalado25(const QString& digitos, int razao, bool zonas = false);

}  // namespace kdvl
