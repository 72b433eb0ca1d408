// calculate: the termination calculation of one link, with the payment date of
// the open collection.
#include "cli/Comandos.h"

#include "calculation/Calculo.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Mensagens.h"

#include <cmath>

namespace kdvl::cli {
namespace {

// Point and two decimals, from the exact cents.
QString Valor(double v) {
    // The value is rounded to whole cents with llround and the sign is handled apart: -12.5 gives
    // -1250, printed "-12.50", and 0.05 gives 5, printed "0.05".
    const qint64 c = std::llround(v * 100.0);
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3").arg(c < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// A date that is not positive prints kTextoDataVazia.
QString Data(double d) { return d > 0 ? QDateDeData(d).toString(QStringLiteral("dd/MM/yyyy")) : kTextoDataVazia; }

// The parcel code comes first, then key=value columns. The tenth value needs a second arg call
// because the multi-string QString::arg takes at most nine.
QString LinhaParcela(int codigo, const TParcelaCalculo& p) {
    return QStringLiteral("%1\tdevida=%2\tdeposito=%3\tjam=%4\tmulta=%5\tcontribuicao=%6\tmulta_contribuicao=%7\tbase=%8\t"
                          "base_multa=%9\tcalculada=%10")
        .arg(QString::number(codigo), Data(p.DataDevida), Valor(p.Deposito), Valor(p.Jam), Valor(p.Multa),
             Valor(p.Contribuicao), Valor(p.MultaContribuicao), Valor(p.Base), Valor(p.BaseMulta))
        .arg(p.Calculada ? QStringLiteral("S") : QStringLiteral("N"));
}

// The text of the failure: a missing or invalid index (372, or no code for a
// missing JAM or guia row) names the edital of the lookup.
QString TextoFalha(const TCalculo& c) {
    // kErroNegativo gives 0475. Every other failure gives 0372, filled with the index period and
    // the edital date of the calculation.
    if (c.CodigoErro == kErroNegativo) return MontarMensagem(*BancoDados, QStringLiteral("0475"), tmErro).texto;
    return MontarMensagem(*BancoDados, QStringLiteral("0372"), tmErro,
                          {PeriodoIndices(c.DataEditalCalculo, false), DataParaTexto(c.DataEditalCalculo)})
        .texto;
}

int Calculate(const QStringList& args) {
    QStringList resto = args;
    // --gravar may appear anywhere. Exactly one key must remain after it is removed.
    const bool gravar = resto.removeAll(QStringLiteral("--gravar")) > 0;
    if (resto.size() != 1) throw EUso{QStringLiteral("Informe a chave do vínculo.")};
    TChaveVinculo chave;
    if (!TChaveVinculo::LerTexto(resto.first(), &chave))
        throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(resto.first())};

    TEntradaCalculo entrada;
    if (!CarregarEntradaCalculo(chave, &entrada)) {
        EscreverErro(QStringLiteral("Vínculo não encontrado: %1").arg(chave.Texto()));
        return 2;
    }
    // The test is written as !(x > 0), so a zero or NaN payment date also gives exit 2.
    if (!(entrada.DataPagamento > 0)) {
        EscreverErro(MontarMensagem(*BancoDados, QStringLiteral("0062"), tmErro).texto);
        return 2;
    }

    TCalculo calculo;
    // Only --gravar uses CalcularGravar, which takes entrada by pointer; without it only the
    // parcels are computed.
    if (gravar) {
        calculo.CalcularGravar(&entrada);
    } else {
        calculo.CalcularParcelas(entrada);
    }
    // The four parcel lines and the total are printed even when the calculation failed, before the
    // exit code is chosen.
    Escrever(LinhaParcela(cpAnterior, calculo.ParcelaAnterior));
    Escrever(LinhaParcela(cpRescisao, calculo.ParcelaRescisao));
    Escrever(LinhaParcela(cpAvisoPrevio, calculo.ParcelaAvisoPrevio));
    Escrever(LinhaParcela(cpMultaRescisoria, calculo.ParcelaMultaRescisoria));
    Escrever(QStringLiteral("total=%1\tjam_saldo=%2\tcodigo_erro=%3")
                 .arg(Valor(calculo.TotalCalculado()), Valor(calculo.JamSaldo), QString::number(calculo.CodigoErro.toInt())));
    // Exit 0 when Calculado() is true; otherwise the failure text is printed and the exit code is
    // 1.
    if (calculo.Calculado()) return 0;
    EscreverErro(TextoFalha(calculo));
    return 1;
}

const TRegistroComando kCalculate{
    {QStringLiteral("calculate"), QStringLiteral("TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa [--gravar]"),
     QStringLiteral("Calcula as quatro parcelas do vínculo (406, 407, 408, 400) com a data de recolhimento do movimento "
                    "aberto e imprime uma linha por parcela e a linha do total. Com --gravar, grava o cálculo nos dados "
                    "de rescisão. Saída 0 quando as quatro parcelas foram calculadas, 1 quando não, 2 sem vínculo ou "
                    "sem movimento aberto."),
     true, Calculate}};

}  // namespace
}  // namespace kdvl::cli
