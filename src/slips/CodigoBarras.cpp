/*
 * Builds and checks the 44-digit bank barcode of a guia and its 48-digit digitable line, and
 * issues the 17-digit guia identifiers that end the barcode. The free functions join fixed
 * prefixes, the zero-padded total in cents, the date and the identifier. Each refusal returns an
 * empty string and writes a message code through the optional pointer. TEmissorIdentificadorGuia
 * keeps, under one mutex, the set of identifiers issued in the run, so it never hands out the same
 * one twice. The closing GerarCodigoBarras rounds a currency total to cents and goes through the
 * program's single emitter.
 */
#include "slips/CodigoBarras.h"

#include "core/Datas.h"
#include "core/Utilitarios.h"

#include <QThread>
#include <cmath>

namespace kdvl {
namespace {

// An empty string passes, so callers test the length first.
bool SoDigitos(const QString& texto) {
    for (const QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Every message-code out-parameter may be null.
void Definir(QString* destino, const QString& valor) {
    if (destino) *destino = valor;
}

// Message codes of the refusals.
const QString kTotalForaDoCodigo = QStringLiteral("0530");
const QString kDataForaDoCodigo = QStringLiteral("0531");
const QString kInscricaoForaDoIdentificador = QStringLiteral("0532");

}  // namespace

QString MontarIdentificadorGuia(const QDateTime& momento, qint64 inscricao, QString* codigoMensagem) {
    // Cleared first, so a successful call leaves an empty code.
    Definir(codigoMensagem, {});
    // 99999999999999 is the largest value that fits the 14-wide padding below.
    if (inscricao < 0 || inscricao > 99999999999999) {
        Definir(codigoMensagem, kInscricaoForaDoIdentificador);
        return {};
    }
    if (!momento.isValid() || momento.date().year() < 1) {
        Definir(codigoMensagem, kDataForaDoCodigo);
        return {};
    }
    const QDate dia = momento.date();
    const QTime hora = momento.time();
    // At most 86399, so it always fits five digits.
    const int segundos = hora.hour() * 3600 + hora.minute() * 60 + hora.second();
    const QString inscricao14 = QStringLiteral("%1").arg(inscricao, 14, 10, QLatin1Char('0'));
    // Example: day 5 of 2024 at 01:00:00 with inscription 12345678000190 gives "005" + "4" +
    // "03600" + "2345678" + "2" = "00540360023456782", 17 digits.
    return QStringLiteral("%1").arg(dia.dayOfYear(), 3, 10, QLatin1Char('0')) + QString::number(dia.year() % 10) +
           QStringLiteral("%1").arg(segundos, 5, 10, QLatin1Char('0')) + inscricao14.mid(1, 7) + u'2';
}

bool CentavosCodigoBarras(double total, qint64* centavos) {
    if (!std::isfinite(total) || total < 0) return false;
    // Rounds to the nearest whole cent; 12.34 becomes 1234.
    const double arredondado = std::round(total * 100.0);
    if (arredondado > static_cast<double>(kMaiorTotalCodigoBarras)) return false;
    if (centavos) *centavos = static_cast<qint64>(arredondado);
    return true;
}

namespace {

// The total and the date fit their places in the barcode; otherwise the code
// of the one that does not.
bool CabeNoCodigo(double dataRecolhimento, qint64 totalCentavos, QString* codigoMensagem) {
    // Also catches the -1 that GerarCodigoBarras passes for a total CentavosCodigoBarras refused.
    if (totalCentavos < 0 || totalCentavos > kMaiorTotalCodigoBarras) {
        Definir(codigoMensagem, kTotalForaDoCodigo);
        return false;
    }
    const QDate data = QDateDeData(dataRecolhimento);
    // Four-digit years keep the yyyyMMdd part at exactly 8 digits.
    if (!data.isValid() || data.year() < 1000 || data.year() > 9999) {
        Definir(codigoMensagem, kDataForaDoCodigo);
        return false;
    }
    return true;
}

}  // namespace

QString MontarCodigoBarras(double dataRecolhimento, qint64 totalCentavos, const QString& identificador,
                           QString* codigoMensagem) {
    Definir(codigoMensagem, {});
    if (!CabeNoCodigo(dataRecolhimento, totalCentavos, codigoMensagem)) return {};
    const QDate data = QDateDeData(dataRecolhimento);
    if (identificador.size() != 17 || !SoDigitos(identificador)) {
        Definir(codigoMensagem, kInscricaoForaDoIdentificador);
        return {};
    }
    const QString valor = QStringLiteral("%1").arg(totalCentavos, 11, 10, QLatin1Char('0'));
    const QString data8 = data.toString(QStringLiteral("yyyyMMdd"));
    // The general check digit is computed over the other 43 digits and then placed at index 3;
    // ConferirCodigoBarras recomputes it the same way.
    const QString corpo = QStringLiteral("858") + valor + QStringLiteral("0239") + data8 + identificador;
    return QStringLiteral("858") + DigitoModulo11(corpo) + valor + QStringLiteral("0239") + data8 + identificador;
}

QString GerarLinhaDigitavel(const QString& codigoBarras) {
    if (codigoBarras.size() != kTamanhoCodigoBarras || !SoDigitos(codigoBarras)) return {};
    QString linha;
    linha.reserve(kTamanhoLinhaDigitavel);
    // 4 blocks of 11 digits make the 44 digits of the barcode; each gains one check digit, giving
    // 48.
    for (int bloco = 0; bloco < 4; ++bloco) {
        const QString parte = codigoBarras.mid(bloco * 11, 11);
        linha += parte + DigitoModulo11(parte);
    }
    return linha;
}

QString DigitosDaLinha(const QString& codigoBarras) {
    QString digitos;
    // Uses the same blocks as GerarLinhaDigitavel but does not validate the input.
    for (int bloco = 0; bloco < 4; ++bloco) digitos += DigitoModulo11(codigoBarras.mid(bloco * 11, 11));
    return digitos;
}

QString CodigoBarrasDaLinha(const QString& linha) {
    QString codigo;
    codigo.reserve(kTamanhoCodigoBarras);
    for (qsizetype i = 0; i < linha.size(); ++i)
        if ((i + 1) % 12 != 0) codigo += linha[i];
    return codigo;
}

bool ConferirCodigoBarras(const QString& codigoBarras) {
    if (codigoBarras.size() != kTamanhoCodigoBarras || !SoDigitos(codigoBarras)) return false;
    // "0239" sits after "858", the check digit and the 11 value digits, at index 15; the date
    // follows at index 19.
    if (!codigoBarras.startsWith(QStringLiteral("858")) || codigoBarras.mid(15, 4) != QStringLiteral("0239")) return false;
    if (DigitoModulo11(codigoBarras.left(3) + codigoBarras.mid(4)) != codigoBarras.mid(3, 1)) return false;
    const QDate data = QDate::fromString(codigoBarras.mid(19, 8), QStringLiteral("yyyyMMdd"));
    // This range is narrower than the 1000..9999 that MontarCodigoBarras accepts, so a barcode
    // built with a date outside 1967..2099 fails here.
    return data.isValid() && data.year() >= 1967 && data.year() <= 2099;
}

bool ConferirLinhaDigitavel(const QString& linha) {
    QString d;
    // Spaces, dots and other separators are dropped before counting.
    for (const QChar c : linha)
        if (c >= u'0' && c <= u'9') d += c;
    if (d.size() != kTamanhoLinhaDigitavel) return false;
    for (int bloco = 0; bloco < 4; ++bloco)
        if (DigitoModulo11(d.mid(bloco * 12, 11)) != d[bloco * 12 + 11]) return false;
    return true;
}

TEmissorIdentificadorGuia::TEmissorIdentificadorGuia()
    : TEmissorIdentificadorGuia([] { return QDateTime::currentDateTime(); },
                                [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {}

TEmissorIdentificadorGuia::TEmissorIdentificadorGuia(TRelogio relogio, TEspera espera)
    : relogio_(std::move(relogio)), espera_(std::move(espera)) {}

QString TEmissorIdentificadorGuia::Gerar(qint64 inscricao, QString* codigoMensagem) {
    // The lock is held through the wait as well, so concurrent callers queue behind a collision.
    std::lock_guard trava(mutex_);
    for (;;) {
        // The clock is read again on every pass. After a collision the wait below lasts until the
        // next second, at least 1 ms: 750 ms when the clock reads .250.
        const QDateTime agora = relogio_();
        const QString identificador = MontarIdentificadorGuia(agora, inscricao, codigoMensagem);
        if (identificador.isEmpty()) return {};
        // The set only grows; it holds every identifier issued during the run.
        if (!emitidos_.contains(identificador)) {
            emitidos_.insert(identificador);
            return identificador;
        }
        // The same second for the same establishment: wait for the next second.
        espera_(std::max(1, 1000 - agora.time().msec()));
    }
}

QString TEmissorIdentificadorGuia::GerarCodigoBarras(double dataRecolhimento, qint64 totalCentavos, qint64 inscricao,
                                                     QString* codigoMensagem) {
    // Refuse before issuing, so that a refused total spends no identifier.
    if (!CabeNoCodigo(dataRecolhimento, totalCentavos, codigoMensagem)) return {};
    // Gerar clears the code and may set 0532; MontarCodigoBarras then repeats the fit check.
    const QString identificador = Gerar(inscricao, codigoMensagem);
    if (identificador.isEmpty()) return {};
    return MontarCodigoBarras(dataRecolhimento, totalCentavos, identificador, codigoMensagem);
}

TEmissorIdentificadorGuia& EmissorIdentificadorGuia() {
    // A function-local static, built once on first use.
    static TEmissorIdentificadorGuia emissor;
    return emissor;
}

QString GerarCodigoBarras(double dataRecolhimento, double total, qint64 inscricao, QString* codigoMensagem) {
    qint64 centavos = 0;
    // -1 makes CabeNoCodigo refuse with 0530 before any identifier is spent.
    if (!CentavosCodigoBarras(total, &centavos)) centavos = -1;  // refused below, with its code
    return EmissorIdentificadorGuia().GerarCodigoBarras(dataRecolhimento, centavos, inscricao, codigoMensagem);
}

}  // namespace kdvl
