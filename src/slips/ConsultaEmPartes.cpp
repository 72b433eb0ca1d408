/*
 * Splits a list of SQL conditions into parts, runs one statement per part through the caller's
 * builder, and copies every row into one result set shaped like the first part's columns. When a
 * sort column is named, CompararValores orders the joined rows, so they come back as one ordered
 * statement would return them.
 */
#include "slips/ConsultaEmPartes.h"

#include "core/DBUtils.h"
#include "core/Negocio.h"

#include <algorithm>
#include <cmath>

namespace kdvl {

int CompararValores(const TValor& a, const TValor& b) {
    // NULL sorts first. A NULL against a value gives 0 - 1 = -1, and two NULLs give 0.
    if (a.tipo == TValor::Nulo || b.tipo == TValor::Nulo) return (a.tipo != TValor::Nulo) - (b.tipo != TValor::Nulo);
    auto numero = [](const TValor& v) -> double {
        switch (v.tipo) {
            // A scaled integer is compared by its magnitude. For example, 150 with escala -2 reads
            // 1.5, so values of different scales still order against each other.
            case TValor::Inteiro: return static_cast<double>(v.inteiro) * std::pow(10.0, v.escala);
            case TValor::Data: return static_cast<double>(v.inteiro);
            case TValor::Real:
            case TValor::DataHora: return v.real;
            default: return 0;
        }
    };
    if (a.tipo == TValor::Texto && b.tipo == TValor::Texto) return QString::compare(a.texto, b.texto);
    // With equal scales the integers are compared directly, which avoids the precision lost when
    // large values are converted to double.
    if (a.tipo == TValor::Inteiro && b.tipo == TValor::Inteiro && a.escala == b.escala)
        return (a.inteiro > b.inteiro) - (a.inteiro < b.inteiro);
    const double x = numero(a), y = numero(b);
    return (x > y) - (x < y);
}

std::unique_ptr<TConjuntoDados> ConsultarEmPartes(TDBUtils& db, const QStringList& condicoes,
                                                  const std::function<QString(const QStringList&)>& montar,
                                                  const QString& colunaOrdem, int porConsulta) {
    std::unique_ptr<TConjuntoDados> juntos;
    std::vector<std::vector<TValor>> linhas;
    if (porConsulta < 1) porConsulta = 1;
    // No conditions: one statement without a list.
    const qsizetype partes = condicoes.isEmpty() ? 1 : (condicoes.size() + porConsulta - 1) / porConsulta;
    for (qsizetype p = 0; p < partes; ++p) {
        auto parte = db.Consultar(montar(condicoes.mid(p * porConsulta, porConsulta)));
        // The result takes its columns from the first part, and rows of every later part are
        // copied by position into those columns.
        if (!juntos) juntos = std::make_unique<TConjuntoDados>(parte->Colunas());
        const int colunas = static_cast<int>(parte->Colunas().size());
        for (int i = 0; i < parte->Quantidade(); ++i) {
            std::vector<TValor> linha;
            linha.reserve(static_cast<size_t>(colunas));
            for (int c = 0; c < colunas; ++c) linha.push_back(parte->Valor(i, c));
            linhas.push_back(std::move(linha));
        }
    }
    if (!colunaOrdem.isEmpty()) {
        const int c = juntos->IndiceCampo(colunaOrdem);
        // stable_sort keeps rows with equal keys in the order the parts returned them.
        std::stable_sort(linhas.begin(), linhas.end(),
                         [c](const auto& a, const auto& b) { return CompararValores(a[c], b[c]) < 0; });
    }
    for (auto& linha : linhas) juntos->AdicionarLinha(std::move(linha));
    juntos->Primeiro();
    return juntos;
}

}  // namespace kdvl
