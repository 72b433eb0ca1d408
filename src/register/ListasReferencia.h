#pragma once
// The drop-down lists of the register screens, filled from the reference
// tables. The screens name a list; the query is here, with the logic.
#include <QString>

namespace kdvl {

enum class TListaReferencia {
    UF,       // states
    CNAE,     // CNAE subclasses (shown with 7 digits)
    FPAS,     // FPAS codes
    Simples,  // SIMPLES options, "code - description"
};

// The SELECT that gives the list's items (first column shown, second kept as
// the item's data when there is one).
QString ConsultaLista(TListaReferencia lista);
// The width to zero-fill the items to (0: as read).
int LarguraLista(TListaReferencia lista);

}  // namespace kdvl
