#include "core/DiaUtil.h"

#include "core/Datas.h"
#include "core/LiteraisSQL.h"

#include <algorithm>
#include <cmath>

namespace kdvl {
namespace {

// Sentinels, NaN and days beyond any calendar are never business days.
bool DiaDe(double data, qint64* dia) {
    if (data == DataNula || data == DataNaoConvertida || SituacaoData(data) == 1) return false;
    if (!(data > -1.0e8 && data < 1.0e8)) return false;
    *dia = static_cast<qint64>(std::floor(data));
    return true;
}

}  // namespace

TDiaUtil::TDiaUtil(bool carregarDias) {
    DefinirConsulta();
    if (!carregarDias) return;
    if (!Conexao) throw EFalha(QStringLiteral("Banco de dados não conectado"));
    AtribuirDataSet(Conexao->Consultar(Campos + Tabelas));
    const TConjuntoDados& ds = ObterDataSet();
    const int coluna = ds.IndiceCampo(QStringLiteral("DATA"));
    std::vector<qint64> lidos;
    lidos.reserve(static_cast<size_t>(ds.Quantidade()));
    for (int i = 0; i < ds.Quantidade(); ++i) {
        const TCampo campo(&ds.Valor(i, coluna), QStringLiteral("DATA"));
        if (!campo.Nulo()) lidos.push_back(static_cast<qint64>(std::floor(campo.Data())));
    }
    if (lidos.empty()) return;
    const auto [menor, maior] = std::minmax_element(lidos.begin(), lidos.end());
    primeiroDia_ = *menor;
    dias_.assign(static_cast<size_t>(*maior - *menor + 1), 0);
    for (qint64 d : lidos) dias_[static_cast<size_t>(d - primeiroDia_)] = 1;
}

void TDiaUtil::DefinirConsulta() {
    Campos = QStringLiteral("SELECT DT_UTIL AS DATA ");
    Tabelas = QStringLiteral("FROM SFGTBT15_DIA_UTIL ");
}

bool TDiaUtil::Contem(qint64 dia) const {
    const qint64 i = dia - primeiroDia_;
    return i >= 0 && i < static_cast<qint64>(dias_.size()) && dias_[static_cast<size_t>(i)] != 0;
}

bool TDiaUtil::EhDiaUtil(double data) {
    qint64 dia = 0;
    if (!DiaDe(data, &dia)) return false;
    if (Carregado()) return Contem(dia);
    const auto ds = Conexao->Consultar(Campos + Tabelas + QStringLiteral("WHERE DT_UTIL = ") +
                                       DataSQL(static_cast<double>(dia), true));
    return ds->Quantidade() > 0;
}

double TDiaUtil::Procurar(double data, int passo) {
    ObterDataSet();  // "DataSet não inicializado" when the days were not loaded
    qint64 dia = 0;
    if (!DiaDe(data, &dia)) return DataNula;
    for (int k = 0; k <= 7; ++k)
        if (Contem(dia + k * passo)) return static_cast<double>(dia + k * passo);
    return DataNula;
}

double TDiaUtil::DiaUtilAnterior(double data) { return Procurar(data, -1); }

double TDiaUtil::DiaUtilPosterior(double data) { return Procurar(data, +1); }

double TDiaUtil::AjustarDiaUtil(bool posterior, double data) {
    const double r = posterior ? DiaUtilPosterior(data) : DiaUtilAnterior(data);
    return r == DataNula ? data : r;
}

double TDiaUtil::SetimoDiaMesSeguinte(double data) {
    qint64 dia = 0;
    if (!DiaDe(data, &dia)) return DataNula;
    const QDate d = QDateDeData(static_cast<double>(dia));
    if (!d.isValid()) return DataNula;
    return DataDeQDate(QDate(d.year(), d.month(), 1).addMonths(1).addDays(6));
}

double TDiaUtil::DataVencimento(double data) {
    const double setimo = SetimoDiaMesSeguinte(data);
    if (setimo == DataNula) return DataNula;
    return AjustarDiaUtil(false, setimo);
}

namespace {

TDiaUtil* gDiaUtil = nullptr;

std::weak_ptr<TDiaUtil>& Reserva() {
    static std::weak_ptr<TDiaUtil> r;
    return r;
}

}  // namespace

std::shared_ptr<TDiaUtil> ReservarDiaUtil() {
    if (auto atual = Reserva().lock()) return atual;
    std::shared_ptr<TDiaUtil> novo(new TDiaUtil(true), [](TDiaUtil* d) {
        if (gDiaUtil == d) gDiaUtil = nullptr;
        delete d;
    });
    Reserva() = novo;
    gDiaUtil = novo.get();
    return novo;
}

TDiaUtil* DiaUtil() { return gDiaUtil; }

}  // namespace kdvl
