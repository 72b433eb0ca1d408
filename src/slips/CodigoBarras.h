#pragma once
// The 44-digit bank barcode of a guia and its 48-digit digitable line.
//
// Barcode: "858", general check digit, total in cents (11 digits), "0239",
// collection date yyyymmdd, guia identifier (17 digits). Line: the barcode in
// four blocks of 11 digits, each followed by its modulo-11 check digit.
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <mutex>

namespace kdvl {

inline constexpr int kTamanhoCodigoBarras = 44;
inline constexpr int kTamanhoLinhaDigitavel = 48;
// The largest total the 11 digits of the barcode can carry: 999.999.999,99.
inline constexpr qint64 kMaiorTotalCodigoBarras = 99999999999;


// The 17-digit identifier of a guia made at `momento` for the establishment
// `inscricao`: day of the year (3), last digit of the year, seconds since
// midnight (5), digits 2 to 8 of the inscription written with 14 digits, "2".
// Empty, with the message code in *codigoMensagem, when the moment is invalid or
// the inscription is negative or longer than 14 digits.
QString MontarIdentificadorGuia(const QDateTime& momento, qint64 inscricao, QString* codigoMensagem = nullptr);

// The barcode from its parts. Empty, with the message code, when the total is
// negative or does not fit 11 digits of cents, when the date is not a calendar
// date of years 1000..9999, or when the identifier is not 17 digits.
QString MontarCodigoBarras(double dataRecolhimento, qint64 totalCentavos, const QString& identificador,
                           QString* codigoMensagem = nullptr);

// A total in currency units as whole cents (to the nearest cent). False for a
// negative total, one beyond 11 digits of cents, or not a number.
bool CentavosCodigoBarras(double total, qint64* centavos);

// The 48-digit line; empty when the barcode holds anything but digits or is not
// 44 characters long.
QString GerarLinhaDigitavel(const QString& codigoBarras);
// The four block check digits of the barcode, in order (characters are not tested).
QString DigitosDaLinha(const QString& codigoBarras);
// The line without its 12th, 24th, 36th and 48th characters.
QString CodigoBarrasDaLinha(const QString& linha);
// The line (non-digits dropped first) has 48 digits and its four block check
// digits hold.
bool ConferirLinhaDigitavel(const QString& linha);
// A barcode as this program issues and the bank returns it: 44 digits, "858",
// the general check digit, "0239" and a collection date of a real day between
// 1967 and 2099.
bool ConferirCodigoBarras(const QString& codigoBarras);

// Issues guia identifiers that never repeat within the run. Two guias of the
// same establishment made in the same second would get the same identifier, so
// only then does it wait for the clock to reach the next second. The clock and
// the wait are injectable; the default ones are the local clock and a sleep.
class TEmissorIdentificadorGuia {
public:
    using TRelogio = std::function<QDateTime()>;
    using TEspera = std::function<void(int milissegundos)>;

    TEmissorIdentificadorGuia();
    TEmissorIdentificadorGuia(TRelogio relogio, TEspera espera);

    // Empty, with the message code, for an inscription that cannot be written
    // with 14 digits.
    QString Gerar(qint64 inscricao, QString* codigoMensagem = nullptr);
    // The barcode with a fresh identifier (see MontarCodigoBarras for refusals).
    QString GerarCodigoBarras(double dataRecolhimento, qint64 totalCentavos, qint64 inscricao,
                              QString* codigoMensagem = nullptr);

private:
    TRelogio relogio_;
    TEspera espera_;
    std::mutex mutex_;
    QSet<QString> emitidos_;
};

// The program's emitter (local clock).
TEmissorIdentificadorGuia& EmissorIdentificadorGuia();

// The barcode of a total in currency units with a fresh identifier of the
// program's emitter; empty when refused, with the message code.
QString GerarCodigoBarras(double dataRecolhimento, double total, qint64 inscricao, QString* codigoMensagem = nullptr);

}  // namespace kdvl
