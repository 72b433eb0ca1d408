// barcode: the barcode and digitable line of a guia, without the database.
#include "cli/Comandos.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"

#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace kdvl::cli {
namespace {

// A total written with a point or a comma (or as 1.234,56), as cents,
// exactly. A third decimal or more is taken to the nearest cent. Nullopt when
// it is not a number; a negative total gives a negative count.
std::optional<qint64> LerCentavos(QString texto) {
    // With both separators, the Brazilian form 1.234,56.
    if (texto.contains(u',') && texto.contains(u'.')) texto.remove(u'.');
    static const QRegularExpression forma(QStringLiteral(R"(^\s*(-?)(\d+)(?:[.,](\d*))?\s*$)"));
    const auto m = forma.match(texto);
    if (!m.hasMatch()) return std::nullopt;
    QString inteiro = m.captured(2);
    while (inteiro.size() > 1 && inteiro.startsWith(u'0')) inteiro.remove(0, 1);
    // Beyond 18 digits the count would not fit; any such total is refused anyway.
    if (inteiro.size() > 15) return m.captured(1).isEmpty() ? kMaiorTotalCodigoBarras + 1 : -1;
    QString decimais = m.captured(3);
    const bool arredondarAcima = decimais.size() > 2 && decimais[2] >= u'5';
    decimais = decimais.left(2).leftJustified(2, u'0');
    qint64 centavos = inteiro.toLongLong() * 100 + decimais.toLongLong() + (arredondarAcima ? 1 : 0);
    if (!m.captured(1).isEmpty() && centavos != 0) centavos = -centavos;
    return centavos;
}

int Barcode(const QStringList& args) {
    QString total, data, inscricao, momento;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto valor = [&]() -> QString {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o valor de %1.").arg(a)};
            return args[++i];
        };
        if (a == QStringLiteral("--total")) total = valor();
        else if (a == QStringLiteral("--date")) data = valor();
        else if (a == QStringLiteral("--inscription")) inscricao = valor();
        else if (a == QStringLiteral("--at")) momento = valor();
        else throw EUso{QStringLiteral("Opção desconhecida: ") + a};
    }
    if (total.isEmpty() || data.isEmpty() || inscricao.isEmpty())
        throw EUso{QStringLiteral("Informe --total, --date e --inscription.")};

    const auto centavos = LerCentavos(total);
    if (!centavos) throw EUso{QStringLiteral("Valor total inválido: ") + total};
    const QDate dia = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
    if (!dia.isValid()) throw EUso{QStringLiteral("Data inválida (dd/mm/aaaa): ") + data};
    static const QRegularExpression digitos(QStringLiteral(R"(^\d{1,14}$)"));
    if (!digitos.match(inscricao).hasMatch()) throw EUso{QStringLiteral("Inscrição inválida (até 14 dígitos): ") + inscricao};
    QDateTime instante;
    if (!momento.isEmpty()) {
        instante = QDateTime::fromString(momento, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!instante.isValid()) throw EUso{QStringLiteral("Momento inválido (dd/mm/aaaa hh:mm:ss): ") + momento};
    }

    // --at fixes the moment of the identifier; otherwise the local clock.
    TEmissorIdentificadorGuia emissor =
        instante.isValid() ? TEmissorIdentificadorGuia([instante] { return instante; }, [](int) {}) : TEmissorIdentificadorGuia();
    QString codigoMensagem;
    const QString barras = emissor.GerarCodigoBarras(DataDeQDate(dia), *centavos, inscricao.toLongLong(), &codigoMensagem);
    if (barras.isEmpty()) {
        return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = codigoMensagem});
    }
    Escrever(QStringLiteral("barras=") + barras);
    Escrever(QStringLiteral("linha=") + GerarLinhaDigitavel(barras));
    return 0;
}

const TRegistroComando kBarcode{{QStringLiteral("barcode"),
                                 QStringLiteral("--total VALOR --date dd/mm/aaaa --inscription INSCRICAO [--at \"dd/mm/aaaa hh:mm:ss\"]"),
                                 QStringLiteral("Imprime o código de barras da guia (barras=, 44 dígitos) e sua linha digitável "
                                                "(linha=, 48 dígitos). --at fixa o momento do identificador da guia; sem ele, "
                                                "o relógio local. Um total negativo ou acima de 999.999.999,99 é recusado (saída 1)."),
                                 false, Barcode}};

}  // namespace
}  // namespace kdvl::cli
