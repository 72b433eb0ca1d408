#pragma once
// A query over a list that grows with the data (hundreds or thousands of guias)
// cannot be one statement: the engine limits a statement's length. The list is
// cut into parts, one SELECT per part, and the rows are joined into one result
// set, sorted here when asked.
#include "core/ConjuntoDados.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kdvl {

class TDBUtils;

// How many values of a list go into one statement.
inline constexpr int kItensPorConsulta = 200;

// Runs `montar(part)` for every part of at most `porConsulta` conditions and
// joins the rows (callers pass each condition once, so no row comes twice).
// With `colunaOrdem`, the rows are sorted by that column, ascending, NULL
// first (as the engine does); an unknown column throws EFalha.
std::unique_ptr<TConjuntoDados> ConsultarEmPartes(TDBUtils& db, const QStringList& condicoes,
                                                  const std::function<QString(const QStringList&)>& montar,
                                                  const QString& colunaOrdem = QString(), int porConsulta = kItensPorConsulta);

// Orders two values of one column as the engine would (NULL first).
int CompararValores(const TValor& a, const TValor& b);

}  // namespace kdvl
