#pragma once
// Test payroll files: valid files of any size (establishments, workers, their
// complements, every record type) with real check digits and codes taken from
// the reference tables the program ships with, the same bytes for the same
// options and seed; and, on demand, one or more faults of a known kind, for
// the tests of the import and its inconsistency listings.
#include "core/Datas.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kdvl {

struct TOpcoesGeradorFolha {
    quint64 Semente = 1;
    int Estabelecimentos = 2;
    int TrabalhadoresPorEstabelecimento = 5;
    int PercentualComplementos = 30;  // share of the workers (who may have them) with records 43..45
    double DataRecolhimento = DataNula;  // the file's payment date; required
    // The responsible party is also the first establishment (its row becomes 'A').
    bool ResponsavelEstabelecimento = false;
    // The first worker of the first establishment works in the second one too
    // (one worker row, two links).
    bool TrabalhadorRepetido = false;
    // Terminations fall from MovimentacaoDiasAntesMaximo to MovimentacaoDiasAntesMinimo
    // days before the payment date (by default at least 12: every parcel is then late).
    int MovimentacaoDiasAntesMaximo = 400;
    int MovimentacaoDiasAntesMinimo = 12;
    QStringList Falhas;  // kinds of FalhasGeradorFolha()
    bool FimDeLinhaLF = false;  // LF line ends instead of CR LF
};

// The kinds of fault the generator can inject, each with what it does.
QStringList FalhasGeradorFolha();
QString DescricaoFalhaGeradorFolha(const QString& falha);

// The file's bytes (Windows-1252, one record per line). Throws EFalha for
// options that cannot make a file (no payment date, an unknown fault, sizes
// out of range).
QByteArray GerarFolha(const TOpcoesGeradorFolha& opcoes);

// Rows of a reference table as shipped with the program (the INSERT statements
// of db/referencia): one list of column values per row, quotes removed.
QList<QStringList> LinhasReferencia(const QString& tabela);

// Check digits, computed (and confirmed with the program's own checks).
QString CompletarCnpj(const QString& doze);   // 12 digits -> 14
QString CompletarCei(const QString& onze);    // 11 digits -> 12
QString CompletarPis(const QString& dez);     // 10 digits -> 11
QString CompletarCpf(const QString& nove);    // 9 digits -> 11

}  // namespace kdvl
