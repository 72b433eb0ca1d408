#pragma once
// What every bench program does around the part it measures: say a line, give
// up with a reason, run kdvl-cli in a child process (its time and peak memory
// are its own), copy a program folder, and write the rows of some tables back
// as bare literal INSERTs for the engine's own reference time.
#include "core/DBUtils.h"

#include <QString>
#include <QStringList>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace kdvl::bench {

// One line on stdout, flushed.
void Dizer(const QString& t);
// The bench's name and the reason on stderr; exit status 1.
[[noreturn]] void Falhar(const QString& t);

// The command line of a bench over a generated register: --links N,
// --establishments N, --dir PASTA and the bench's own whole-number options
// (`extras`); anything else fails the bench with `uso`. Counts must be at least 1,
// and with porEstabelecimento at least one link per establishment.
void LerOpcoesBench(int& vinculos, int& estabelecimentos, QString& pastaBase, const QString& uso,
                    const std::vector<std::pair<QString, int*>>& extras = {}, bool porEstabelecimento = true);

// A fresh program folder at `pasta` with the made-up index tables; the payment
// date they make current (the process's program folder points there afterwards).
double PrepararPastaBench(const QString& pasta);
// A generated payroll of the given size (seed 7, 10% complements) written to
// `arquivo` and imported by kdvl-cli into `pasta`; fails the bench otherwise.
void ImportarFolhaBench(const QString& pasta, const QString& arquivo, double recolhimento, int vinculos, int estabelecimentos);

// Points the program at the folder and connects; fails the bench otherwise.
void Conectar(const QString& pasta);
// PSMN.ini and the database of one program folder into another.
void CopiarPasta(const QString& de, const QString& para);

// Runs kdvl-cli with the arguments and waits: its exit status, and its resource
// usage when asked. silenciar discards the child's stdout.
int Executar(const QStringList& argumentos, struct rusage* uso = nullptr, bool silenciar = false);
// Seconds kdvl-cli took; fails the bench (naming `oque`) when it does not end well.
double Cronometrar(const QStringList& argumentos, const QString& oque, bool silenciar = false);
// A child's peak resident memory in MB (ru_maxrss is in kB on Linux).
double PicoMB(const struct rusage& uso);

// The engine's backup tool (embedded: local paths, no server); fails the bench
// when it is not installed.
QString LocalizarGbak();
// Seconds gbak took with these arguments; fails the bench when it does not end well.
double CronometrarGbak(const QString& gbak, const QStringList& argumentos);

// One INSERT statement for every row of the tables, values as literals a
// statement written by hand would carry. milissegundos keeps the fraction of a
// second in timestamps.
QStringList ComandosInsercao(TIbxUtils& db, const QStringList& tabelas, bool milissegundos);

}  // namespace kdvl::bench
