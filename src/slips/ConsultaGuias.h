#pragma once
// The guia consultation without its screen: the guia and worker queries, the
// worker counts of a print run, the guias of a PIS, and the deletion of guias
// that gives their links back to the closed state.
#include "core/ConjuntoDados.h"
#include "core/Datas.h"
#include "slips/GuiaEmpresa.h"
#include "register/ChaveVinculo.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace kdvl {

enum class TTipoGuias { Todas, Processadas, Informativas };

// "Processadas", "Informativas" or empty, and back (anything else: all).
QString TextoTipoGuias(TTipoGuias tipo);
TTipoGuias TipoGuiasDoTexto(const QString& texto);

// Default sort columns of the two lists.
inline const QString kOrdemGuias = QStringLiteral("NU_INSCRICAO_GUIA ASC");
inline const QString kOrdemTrabalhadores = QStringLiteral("NU_PIS_GUIA ASC");

// The guia list: CO_BARRAS, NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA,
// NO_RAZAO_SOCIAL, DT_QUITACAO, DT_RECOLHIMENTO, VALOR_TOTAL, by name. With
// `somenteEnviadas`, the informative guias are only those of files the
// channel has acknowledged (a protocol recorded).
QString SqlConsultaGuias(TTipoGuias tipo, const QString& identificador, bool somenteEnviadas);
// The worker lines of one guia with the sum of their 20 amounts (VALOR_TOTAL), by name.
QString SqlTrabalhadoresGuia(const QString& linha);

// One guia of the consultation list, as read from the database.
struct TLinhaConsultaGuia {
    QString CodigoBarras;  // the stored line, trimmed
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    QString RazaoSocial;  // trimmed
    bool Quitada = false;
    double DataRecolhimento = DataNula;  // whole days; DataNula when none
    qint64 TotalCentavos = 0;            // the stored total, or the barcode's when none was stored
};
// The guias of SqlConsultaGuias, in its order.
std::vector<TLinhaConsultaGuia> ConsultarGuias(TDBUtils& db, TTipoGuias tipo, const QString& identificador,
                                               bool somenteEnviadas);

// One worker line of a guia.
struct TLinhaTrabalhadorGuia {
    qint64 Pis = 0;
    QString Nome;  // trimmed
    double DataAdmissao = DataNula;  // whole days; DataNula when none
    int Categoria = 0;
    QString CodigoBarras;  // trimmed
    qint64 TotalCentavos = 0;
};
// The worker lines of SqlTrabalhadoresGuia, by name.
std::vector<TLinhaTrabalhadorGuia> ConsultarTrabalhadoresGuia(TDBUtils& db, const QString& linha);
// The worker lines of a PIS with their guia's line, restricted to the kind.
QString SqlGuiasDoPis(qint64 pis, TTipoGuias tipo);

// Worker lines per guia line, over every stored guia: one query.
QHash<QString, int> QuantidadesTrabalhadores(TDBUtils& db);
int QuantidadeTrabalhadores(TDBUtils& db, const QString& linha);

// The stored lines in the order the consultation lists them (name, then
// line) with their print totals: every guia when both selectors are empty;
// otherwise the guias of the file `identificador` and the `linhas` given. The
// worker counts come from one query. Lines that are not stored are returned
// in `ausentes`.
TListaDadoEmpresa ListaImpressaoGuias(TDBUtils& db, const QString& identificador, const QStringList& linhas,
                                      QStringList* ausentes = nullptr);

// Deletes the guias of the lines with their worker lines and, in the same
// transaction (the caller's when one is open), puts back in state 2 every link
// in state 3 of their establishments that has no processed guia any more. The
// links put back are returned for the tree. False with 0144 and nothing
// written when a statement fails.
bool ExcluirGuias(const QStringList& linhas, std::vector<TChaveVinculo>* devolvidos, QString* codigoMensagem);

}  // namespace kdvl
