#pragma once
// Index tables with plainly fictitious figures, for the demonstration register
// and for tests. The figures are round but keep the shape of the official
// ones, so that every link calculates with them, on time and late: a late
// index carries the deposit (8 %, or 50 % for the termination fine) plus a
// late fine and the JAM of the months since the pay month, and so always
// yields more than deposit + JAM.
#include <QString>

namespace kdvl {

class TIbxUtils;

// Fills the edital of the month of the payment window that holds
// `dataRecolhimento` (from the 10th to the 9th of the next month): a pro-rata
// row for every business day of that window, the JAM and simplified factors
// of every month from the edital back to 1967 and the guia factors of every
// business due date of the last 18 months against every payment day on or
// after it (unless comGuias is false). Replaces what the three tables held.
void PreencherIndicesFicticios(TIbxUtils& db, double dataRecolhimento, bool comGuias = true);

// The figures PreencherIndicesFicticios writes, in words, for the texts that
// tell the user they are made up.
QString DescricaoIndicesFicticios();

// The first business day of the payment window of the loaded index table
// (SFGTBT18); DataNula when the table is empty.
double DataRecolhimentoVigente(TIbxUtils& db);

}  // namespace kdvl
