/*
 * Loads each official index table into hash maps the first time it is needed, separately for each
 * edital, and answers lookups from those maps. Every public lookup first rejects empty dates. It
 * then finds or creates the edital's entry, keyed by its floored day, and runs the matching Ler*
 * query when that table's flag is still false. Finally it probes the map with the day key, or the
 * Par pair for the guia table. The rate table has no edital, so it is read once per cache, and
 * consultas_ counts every query. ReservarCacheIndices shares one instance through a weak_ptr while
 * any holder keeps it alive.
 */
#include "calculation/CacheIndices.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/Negocio.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace kdvl {
namespace {

// Drops the time fraction, so any time of the same day gives the same key.
qint64 Dia(double data) { return static_cast<qint64>(std::floor(data)); }

// Two day counts in one key; days stay far below 2^24 for any calendar date.
qint64 Par(qint64 a, qint64 b) { return ((a + (1 << 23)) << 25) | ((b + (1 << 23)) & ((1 << 25) - 1)); }

// Every read passes through here, so a lookup with no connection throws EFalha rather than
// dereferencing a null BancoDados.
TIbxUtils& Banco() {
    if (!BancoDados) throw EFalha(QStringLiteral("Banco de dados não conectado"));
    return *BancoDados;
}

// Indexed by ClasseOpcao, so kColunasJam[c] is the column read into TIndiceSimplificado::Jam[c].
const char* const kColunasJam[coQuantidade] = {"IN_JAM_OPCAO_67",       "IN_JAM_OPCAO_68",
                                               "IN_JAM_OPCAO_69",       "IN_JAM_OPCAO_70",
                                               "IN_JAM_OPCAO_ATE_0971", "IN_JAM_OPCAO_MAIOR_0971"};
const char* const kColunasSimplificado[coQuantidade][2] = {
    {"IN_SIMPLIFICADO_1_OPCAO_67", "IN_SIMPLIFICADO_2_OPCAO_67"},
    {"IN_SIMPLIFICADO_1_OPCAO_68", "IN_SIMPLIFICADO_2_OPCAO_68"},
    {"IN_SIMPLIFICADO_1_OPCAO_69", "IN_SIMPLIFICADO_2_OPCAO_69"},
    {"IN_SIMPLIFICADO_1_OPCAO_70", "IN_SIMPLIFICADO_2_OPCAO_70"},
    {"IN_SMPLO_1_OPCAO_ATE_0971", "IN_SMPLO_2_OPCAO_ATE_0971"},
    {"IN_SMPLO_1_OPCAO_MAIOR_0971", "IN_SMPLO_2_OPCAO_MAIOR_0971"},
};

}  // namespace

// operator[] creates an empty entry, with all flags false, the first time an edital is used.
// References to unordered_map elements survive rehashing, so the TEdital& given to the Ler*
// methods stays valid.
TCacheIndices::TEdital& TCacheIndices::Edital(double edital) { return editais_[Dia(edital)]; }

void TCacheIndices::LerGuia(double edital, TEdital& e) {
    const auto ds = Banco().Consultar(
        QStringLiteral("SELECT DT_VENCIMENTO, DT_RCLTO_INDICE_RESCISORIA, VR_INDICE, VR_INDICE_MULTA_RESCISORIA "
                       "FROM SFGTBT16_INDICE_GUIA_RESCISORIA WHERE DT_EDITAL_GUIA = %1")
            .arg(DataSQL(edital)));
    ++consultas_;
    e.guia.reserve(static_cast<size_t>(ds->Quantidade()));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TIndiceGuia g;
        g.Indice = ds->Campo(2).Real();
        g.IndiceMultaRescisoria = ds->Campo(3).Real();
        // A repeated (due day, payment day) pair keeps the last row read. This map is filled only
        // here, once per edital, so pointers returned by IndiceGuia stay valid while the cache
        // lives.
        e.guia[Par(Dia(ds->Campo(0).Data()), Dia(ds->Campo(1).Data()))] = g;
    }
    // Set even when no row came back, so an edital without rows is not queried again and every
    // lookup for it returns nullptr.
    e.guiaLida = true;
}

void TCacheIndices::LerSimplificado(double edital, TEdital& e) {
    // Built in the order the loop below reads it: the date, the six JAM columns, then the twelve
    // simplified ones class by class, "_1_" before "_2_".
    QString colunas = QStringLiteral("DT_COMPETENCIA_SIMPLIFICADO");
    for (int c = 0; c < coQuantidade; ++c) colunas += QStringLiteral(", ") + QLatin1String(kColunasJam[c]);
    for (int c = 0; c < coQuantidade; ++c)
        for (int k = 0; k < 2; ++k) colunas += QStringLiteral(", ") + QLatin1String(kColunasSimplificado[c][k]);
    const auto ds = Banco().Consultar(QStringLiteral("SELECT %1 FROM SFGTBT17_INDICE_SIMPLIFICADO WHERE DT_EDITAL_SIMPLIFICADO = %2")
                                          .arg(colunas, DataSQL(edital)));
    ++consultas_;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TIndiceSimplificado s;
        int coluna = 1;
        for (int c = 0; c < coQuantidade; ++c) s.Jam[c] = ds->Campo(coluna++).Real();
        for (int c = 0; c < coQuantidade; ++c)
            for (int k = 0; k < 2; ++k) s.Simplificado[c][k] = ds->Campo(coluna++).Real();
        e.simplificado[Dia(ds->Campo(0).Data())] = s;
    }
    e.simplificadoLido = true;
}

void TCacheIndices::LerProRata(double edital, TEdital& e) {
    const auto ds = Banco().Consultar(
        QStringLiteral("SELECT DT_RECOLHIMENTO_PRORATA, IN_ATRASO_2_MESES, IN_ATRASO_1_MES, IN_ATRASO_MES "
                       "FROM SFGTBT18_INDICE_PRORATA WHERE DT_EDITAL_PRORATA = %1")
            .arg(DataSQL(edital)));
    ++consultas_;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TIndiceProRata p;
        p.Atraso2Meses = ds->Campo(1).Real();
        p.Atraso1Mes = ds->Campo(2).Real();
        p.AtrasoMes = ds->Campo(3).Real();
        e.proRata[Dia(ds->Campo(0).Data())] = p;
    }
    e.proRataLida = true;
}

const TIndiceGuia* TCacheIndices::IndiceGuia(double edital, double vencimento, double recolhimento) {
    // Empty dates return nullptr before Edital runs, so they create no entry and run no query.
    if (edital <= 0 || vencimento <= DataNula || recolhimento <= 0) return nullptr;
    TEdital& e = Edital(edital);
    if (!e.guiaLida) LerGuia(edital, e);
    const auto it = e.guia.find(Par(Dia(vencimento), Dia(recolhimento)));
    return it == e.guia.end() ? nullptr : &it->second;
}

const TIndiceSimplificado* TCacheIndices::IndiceSimplificado(double edital, double competencia) {
    if (edital <= 0 || competencia <= DataNula) return nullptr;
    TEdital& e = Edital(edital);
    if (!e.simplificadoLido) LerSimplificado(edital, e);
    const auto it = e.simplificado.find(Dia(competencia));
    return it == e.simplificado.end() ? nullptr : &it->second;
}

const TIndiceProRata* TCacheIndices::IndiceProRata(double edital, double recolhimento) {
    if (edital <= 0 || recolhimento <= 0) return nullptr;
    TEdital& e = Edital(edital);
    if (!e.proRataLida) LerProRata(edital, e);
    const auto it = e.proRata.find(Dia(recolhimento));
    return it == e.proRata.end() ? nullptr : &it->second;
}

void TCacheIndices::LerAliquotas() {
    aliquotas_ = LerTabelaAliquotas(Banco());
    ++consultas_;
    aliquotasLidas_ = true;
}

// An invalid date, or no qualifying row, returns zeros, although the table is still read first.
// The month key is year*100+month, e.g. 15/03/2005 gives 200503.
TAliquotaTabela TCacheIndices::AliquotaVigente(int categoria, double data, bool remuneracaoMinima) {
    if (!aliquotasLidas_) LerAliquotas();
    TAliquotaTabela r;
    const QDate d = QDateDeData(data);
    if (!d.isValid()) return r;
    const TLinhaAliquota* l = AliquotaEmVigor(aliquotas_, categoria, d.year() * 100 + d.month());
    if (!l) return r;
    r.Valor = remuneracaoMinima ? l->RemuneracaoMinima : l->SaldoMinimo;
    r.Aliquota = l->Aliquota;
    return r;
}

namespace {
// Remembers the current cache without owning it, so the cache is destroyed with its last
// shared_ptr.
std::weak_ptr<TCacheIndices>& Reserva() {
    static std::weak_ptr<TCacheIndices> r;
    return r;
}
}  // namespace

// While any engine still holds the cache, lock() returns it. Once all holders are gone, a fresh
// empty cache is made, and its lookups query the tables again.
std::shared_ptr<TCacheIndices> ReservarCacheIndices() {
    if (auto atual = Reserva().lock()) return atual;
    auto novo = std::make_shared<TCacheIndices>();
    Reserva() = novo;
    return novo;
}

}  // namespace kdvl
