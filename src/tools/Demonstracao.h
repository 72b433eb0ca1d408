#pragma once
// The demonstration register of `kdvl-cli demo`: made-up indices and a
// generated payroll, imported into a new program folder so the program can be
// tried at once. The demo command and the tests build it with the same calls.
#include <QString>

class QDate;

namespace kdvl {

class TArqFolha;

struct TDemonstracao {
    double DataRecolhimento = 0;  // the payment date of the file and of the open collection
    int Linhas = 0;               // lines of the payroll file
    bool Importada = false;       // false: `folha` tells why
};

// Fills the connected register (new and empty): the made-up indices of the
// payment window that holds the first business day from `hoje`, and the
// demonstration payroll with that payment date, written to `arquivo` and
// imported with `folha` (whose counts the caller shows). Throws EFalha when
// the file cannot be written.
TDemonstracao MontarDemonstracao(const QDate& hoje, const QString& arquivo, TArqFolha& folha);

// The text of LEIA-ME.txt of a demonstration folder.
QString LeiaMeDemonstracao(const TDemonstracao& demo, const QString& pasta);

}  // namespace kdvl
