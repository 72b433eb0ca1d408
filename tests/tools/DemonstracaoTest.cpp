// The demonstration register: every link calculates with its made-up indices,
// on time and late, on every payment day of the window, whatever day the demo
// is made on.
#include "BancoTeste.h"
#include "calculation/Calculo.h"
#include "calculation/EntradaCalculo.h"
#include "core/Configuracao.h"
#include "core/ConjuntoDados.h"
#include "core/Datas.h"
#include "exchange/ArqFolha.h"
#include "tools/Demonstracao.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDate>
#include <QDir>
#include <QFile>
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

void PrintTo(const TDiaDemo& d, std::ostream* os) { *os << d.nome; }

const char* const kParcelas[] = {"406", "407", "408", "400"};

// What the calculations of every link on every payment day came to.
struct TContagem {
    int noPrazo = 0, atrasadas = 0, comJam = 0;
    int guias = 0, proRata = 0;  // late monthly parcels by the index they read
};

class Demonstracao_ : public TBancoTeste {
protected:
    std::vector<double> DiasDePagamento() {
        std::vector<double> dias;
        auto ds = Db().Consultar(QStringLiteral("SELECT DT_RECOLHIMENTO_PRORATA FROM SFGTBT18_INDICE_PRORATA ORDER BY 1"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) dias.push_back(ds->Campo(0).Data());
        return dias;
    }

    // Calculates every link of the register with every payment day of the index
    // table: each one must calculate, with no negative value and a fine on every
    // late parcel.
    TContagem CalcularTodos(int vinculos) {
        TContagem n;
        const std::vector<double> pagamentos = DiasDePagamento();
        EXPECT_GE(pagamentos.size(), 15u);
        const std::vector<TEntradaCalculo> entradas = CarregarEntradasCalculo(QString());
        EXPECT_EQ(static_cast<int>(entradas.size()), vinculos);
        TCalculo calculo;
        for (const double pagamento : pagamentos) {
            for (TEntradaCalculo e : entradas) {
                e.DataPagamento = pagamento;
                const std::string onde = e.Chave.Texto().toStdString() + " pago em " + DataParaTexto(pagamento).toStdString();
                EXPECT_TRUE(calculo.CalcularParcelas(e)) << onde << ": código " << calculo.CodigoErro.toStdString();
                const TParcelaCalculo* parcelas[] = {&calculo.ParcelaAnterior, &calculo.ParcelaRescisao,
                                                     &calculo.ParcelaAvisoPrevio, &calculo.ParcelaMultaRescisoria};
                for (int i = 0; i < 4; ++i) {
                    const TParcelaCalculo& p = *parcelas[i];
                    for (double v : {p.Deposito, p.Jam, p.Multa, p.Contribuicao, p.MultaContribuicao})
                        EXPECT_GE(v, 0) << onde << ", parcela " << kParcelas[i];
                    if (!(p.DataDevida > 0)) continue;
                    if (p.NoPrazo == 'S') {
                        ++n.noPrazo;
                        continue;
                    }
                    ++n.atrasadas;
                    if (p.Jam > 0) ++n.comJam;
                    EXPECT_GT(p.Multa, 0) << onde << ", parcela " << kParcelas[i];
                    if (i < 3) ++(p.DataDevida >= p.VencimentoCompetencia ? n.proRata : n.guias);
                }
            }
        }
        return n;
    }
};

class DemonstracaoDia_ : public Demonstracao_, public ::testing::WithParamInterface<TDiaDemo> {};

}  // namespace

TEST_P(DemonstracaoDia_, EveryLinkCalculatesOnTimeAndLateOnEveryPaymentDay) {
    const TDiaDemo& d = GetParam();
    TArqFolha folha;
    const TDemonstracao demo =
        MontarDemonstracao(QDate(d.ano, d.mes, d.dia), QDir(Pasta()).filePath(QStringLiteral("Arquivos/KDVL.re")), folha);
    ASSERT_TRUE(demo.Importada) << folha.QuantidadeInconsistencias << " inconsistências, " << folha.CodigoMensagem.toStdString();
    EXPECT_EQ(LerDataPagamento(), demo.DataRecolhimento);
    const std::vector<double> pagamentos = DiasDePagamento();
    EXPECT_NE(std::find(pagamentos.begin(), pagamentos.end(), demo.DataRecolhimento), pagamentos.end());
    for (const TEntradaCalculo& e : CarregarEntradasCalculo(QString()))
        EXPECT_LE(e.DataMovimentacao, DataDeQDate(QDate(d.ano, d.mes, d.dia))) << e.Chave.Texto().toStdString();

    const TContagem n = CalcularTodos(folha.VinculosGravados);
    // Both ways of paying, both late indices of the monthly parcels and the JAM are exercised.
    EXPECT_GT(n.noPrazo, 0);
    EXPECT_GT(n.atrasadas, n.noPrazo);
    EXPECT_GT(n.comJam, 0);
    EXPECT_GT(n.guias, 0);
    EXPECT_GT(n.proRata, 0);
}

INSTANTIATE_TEST_SUITE_P(Dias, DemonstracaoDia_, ::testing::ValuesIn(kDias),
                         [](const ::testing::TestParamInfo<TDiaDemo>& i) { return std::string(i.param.nome); });

// The tests' payrolls end their links up to 400 days before the payment date:
// the made-up guia factors reach that far back.
TEST_F(Demonstracao_, LinksEndedUpToAYearBeforeCalculateToo) {
    const double recolhimento = DataDeQDate(QDate(2025, 2, 10));
    PreencherIndicesFicticios(Db(), recolhimento);
    CarregarDataEdital();
    TOpcoesGeradorFolha o;
    o.Semente = 7;
    o.Estabelecimentos = 3;
    o.TrabalhadoresPorEstabelecimento = 10;
    o.DataRecolhimento = recolhimento;
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GerarFolha(o));
    f.close();
    TArqFolha folha;
    folha.NomeArquivo = arquivo;
    ASSERT_TRUE(folha.Importar()) << folha.QuantidadeInconsistencias << " inconsistências, " << folha.CodigoMensagem.toStdString();

    const TContagem n = CalcularTodos(folha.VinculosGravados);
    EXPECT_GT(n.atrasadas, 0);
    EXPECT_GT(n.comJam, 0);
    EXPECT_GT(n.guias, 0);
    EXPECT_GT(n.proRata, 0);
}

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
