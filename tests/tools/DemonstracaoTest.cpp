// The demonstration register: every link calculates with its made-up indices,
// on every payment day of the window, whatever day the demo is made on.
#include "BancoTeste.h"
#include "calculation/Calculo.h"
#include "calculation/EntradaCalculo.h"
#include "core/ConjuntoDados.h"
#include "core/Datas.h"
#include "exchange/ArqFolha.h"
#include "tools/Demonstracao.h"
#include "tools/IndicesFicticios.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <vector>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

struct TDiaDemo {
    const char* nome;
    int ano, mes, dia;
};

// The day the demo is made: the window's first day, mid-window across the turn
// of the year, before the 10th (the edital of the month before) and a Saturday.
const TDiaDemo kDias[] = {
    {"InicioJanela", 2025, 2, 10},
    {"ViradaDoAno", 2025, 12, 22},
    {"AntesDoDia10", 2026, 1, 5},
    {"Sabado", 2026, 5, 9},
};

class Demonstracao_ : public TBancoTeste, public ::testing::WithParamInterface<TDiaDemo> {
protected:
    std::vector<double> DiasDePagamento() {
        std::vector<double> dias;
        auto ds = Db().Consultar(QStringLiteral("SELECT DT_RECOLHIMENTO_PRORATA FROM SFGTBT18_INDICE_PRORATA ORDER BY 1"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) dias.push_back(ds->Campo(0).Data());
        return dias;
    }
};

const char* const kParcelas[] = {"406", "407", "408", "400"};

}  // namespace

TEST_P(Demonstracao_, EveryLinkCalculatesOnEveryPaymentDayOfTheWindow) {
    const TDiaDemo& d = GetParam();
    TArqFolha folha;
    const TDemonstracao demo =
        MontarDemonstracao(QDate(d.ano, d.mes, d.dia), QDir(Pasta()).filePath(QStringLiteral("Arquivos/KDVL.re")), folha);
    ASSERT_TRUE(demo.Importada) << folha.QuantidadeInconsistencias << " inconsistências, " << folha.CodigoMensagem.toStdString();
    EXPECT_EQ(LerDataPagamento(), demo.DataRecolhimento);

    const std::vector<double> pagamentos = DiasDePagamento();
    ASSERT_GE(pagamentos.size(), 15u);
    EXPECT_NE(std::find(pagamentos.begin(), pagamentos.end(), demo.DataRecolhimento), pagamentos.end());
    const std::vector<TEntradaCalculo> entradas = CarregarEntradasCalculo(QString());
    ASSERT_EQ(static_cast<int>(entradas.size()), folha.VinculosGravados);

    int atrasadas = 0, noPrazo = 0, guias = 0, proRata = 0;
    TCalculo calculo;
    for (const double pagamento : pagamentos) {
        for (TEntradaCalculo e : entradas) {
            e.DataPagamento = pagamento;
            const std::string onde = e.Chave.Texto().toStdString() + " pago em " + DataParaTexto(pagamento).toStdString();
            EXPECT_TRUE(calculo.CalcularParcelas(e)) << onde << ": código " << calculo.CodigoErro;
            const TParcelaCalculo* parcelas[] = {&calculo.ParcelaAnterior, &calculo.ParcelaRescisao,
                                                 &calculo.ParcelaAvisoPrevio, &calculo.ParcelaMultaRescisoria};
            for (int i = 0; i < 4; ++i) {
                const TParcelaCalculo& p = *parcelas[i];
                for (double v : {p.Deposito, p.Jam, p.Multa, p.Contribuicao, p.MultaContribuicao})
                    EXPECT_GE(v, 0) << onde << ", parcela " << kParcelas[i];
                if (!(p.DataDevida > 0)) continue;
                if (p.NoPrazo == 'S') {
                    ++noPrazo;
                    continue;
                }
                ++atrasadas;
                EXPECT_GT(p.Multa, 0) << onde << ", parcela " << kParcelas[i];
                if (i < 3) ++(p.DataDevida >= p.VencimentoCompetencia ? proRata : guias);
            }
        }
    }
    // The generated terminations lie at least 12 days before the payment date:
    // on time are the parcels of a later dissídio, which read no index. Late
    // ones take both indices of the monthly parcels.
    EXPECT_GT(atrasadas, noPrazo);
    EXPECT_GT(guias, 0);
    EXPECT_GT(proRata, 0);
}

INSTANTIATE_TEST_SUITE_P(Dias, Demonstracao_, ::testing::ValuesIn(kDias),
                         [](const ::testing::TestParamInfo<TDiaDemo>& i) { return std::string(i.param.nome); });

// The texts that show the figures say they are made up.
TEST(IndicesFicticios, TheReadMeSaysTheFiguresAreFictitious) {
    TDemonstracao demo;
    demo.DataRecolhimento = DataDeQDate(QDate(2025, 2, 10));
    demo.Linhas = 40;
    const QString texto = LeiaMeDemonstracao(demo, QStringLiteral("/tmp/pasta %1 demo"));
    EXPECT_TRUE(texto.contains(QStringLiteral("FICTÍCIOS")));
    EXPECT_TRUE(texto.contains(DescricaoIndicesFicticios()));
    EXPECT_TRUE(texto.contains(QStringLiteral("KDVL_HOME=/tmp/pasta %1 demo ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("(40 linhas)")));
    EXPECT_TRUE(texto.contains(QStringLiteral("10/02/2025")));
}
