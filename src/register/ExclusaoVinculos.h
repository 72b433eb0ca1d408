#pragma once
// Deletion of links with every dependent row, in the order that keeps no orphan:
// accounts, complements, termination data, register changes, loan data, link,
// then the workers left without a link.
#include <QtGlobal>

namespace kdvl {

// With `todos` every link of the employer (tipo, inscricao); otherwise the one
// link of the full key. Runs inside the caller's transaction when there is one;
// errors propagate.
void ExcluirVinculos(int tipo, qint64 inscricao, qint64 pis, int categoria, double dataAdmissao, bool todos);

}  // namespace kdvl
