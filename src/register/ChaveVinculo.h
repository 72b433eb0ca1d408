#pragma once
// The five columns that identify an employment link (type and registration of the
// employer, PIS, category, admission) and the SQL pieces built from them. The key
// is always compared column by column: a text concatenation of the columns breaks
// on categories of two digits.
#include "core/Datas.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace kdvl {

class TConjuntoDados;
class TIbxUtils;

struct TChaveVinculo {
    int Tipo = 0;
    qint64 Inscricao = 0;
    qint64 Pis = 0;
    int Categoria = 0;
    double Admissao = DataNula;

    // "P.NU_TIPO_INSO_EMPRA = 1 AND P.NU_INSCRICAO = ... AND P.DT_ADMISSAO_VINCULO = '2009-03-05'"
    // (prefixo is the table alias with its dot, or empty).
    QString Condicao(const QString& prefixo = QString()) const;
    // TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/yyyy, the registration with 14 digits for
    // a CNPJ and 12 for a CEI, the PIS with 11.
    QString Texto() const;
    // Reads the text form (registration and PIS with or without leading zeros);
    // false when it is not five valid parts.
    static bool LerTexto(const QString& texto, TChaveVinculo* chave);

    bool MesmoEmpregador(const TChaveVinculo& o) const { return Tipo == o.Tipo && Inscricao == o.Inscricao; }
    bool operator==(const TChaveVinculo&) const = default;
    // The admission by its day: a time of day never tells two links apart.
    friend size_t qHash(const TChaveVinculo& c, size_t seed = 0) {
        return qHashMulti(seed, c.Tipo, c.Inscricao, c.Pis, c.Categoria, static_cast<qint64>(c.Admissao));
    }
};

// The key's five columns as the fields of a row keyed by a link: the link
// itself, its termination data, its FGTS accounts, its register changes.
struct TCamposChaveVinculo {
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    qint64 Pis = 0;
    int Categoria = 0;
    double DataAdmissao = DataNula;

    TChaveVinculo Chave() const { return {TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao}; }
    void DefinirChave(const TChaveVinculo& chave);
};

// The conditions of a search by link key, only for the values given: type,
// registration, PIS and category when positive, admission when a date. Joined
// with AND; empty when nothing is given.
QString CondicoesChaveInformada(const QString& prefixo, int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao);

// "A.NU_TIPO_INSO_EMPRA = B.NU_TIPO_INSO_EMPRA AND ... A.DT_ADMISSAO_VINCULO = B.DT_ADMISSAO_VINCULO"
QString JuncaoVinculo(const QString& prefixoA, const QString& prefixoB);

// Column and SQL literal, in statement order: INSERT and UPDATE are built from
// one list, in one pass (a value holding "%1" is never taken for a placeholder).
using TColunasSQL = QList<QPair<QString, QString>>;
QString ComandoInsercao(const QString& tabela, const TColunasSQL& colunas);
QString ComandoAtualizacao(const QString& tabela, const TColunasSQL& colunas, const QString& condicao);

// A date read from the database or typed: NULL (read as 0) and DataNula are no date.
inline bool SemData(double data) { return data == DataNula || data == 0; }
// NULL for no date (also the 0 a NULL column reads as), else 'yyyy-mm-dd'.
QString DataOuNullSQL(double data);

// Runs one field rule: clears the code, sets it to what the rule returns (empty
// when it passes) and returns whether it passed. A database failure inside the
// rule is logged and gives 0144: validations never raise.
bool AplicarRegra(QString& codigoMensagem, const std::function<QString()>& regra);

// While an object of this class lives (a validation of many links or records),
// the answers read from the reference tables are kept and reused: those tables
// do not change meanwhile, and each link would otherwise ask the same
// questions. So are the counts of links by establishment and category, which a
// validation does not change either. One at a time, on the thread that runs
// the validation.
class TMemoriaReferencias {
public:
    TMemoriaReferencias();
    ~TMemoriaReferencias();
    TMemoriaReferencias(const TMemoriaReferencias&) = delete;
    TMemoriaReferencias& operator=(const TMemoriaReferencias&) = delete;
    static bool Ativa();

private:
    friend std::unique_ptr<TConjuntoDados> ConsultarReferencia(TIbxUtils* conexao, const QString& sql);
    friend int ContarVinculosCategoria(TIbxUtils* conexao, int tipo, qint64 inscricao, int categoria, bool igual);
    TMemoriaReferencias* anterior_;
    QHash<QString, std::shared_ptr<TConjuntoDados>> respostas_;
    // Links by establishment (type * 10^14 + inscription) and category,
    // read in one query the first time they are asked for.
    bool contagensLidas_ = false;
    QHash<qint64, QHash<int, int>> contagens_;
};

// Links of the establishment with category `categoria` (igual) or with any
// other category (!igual): from the memory when one is active.
int ContarVinculosCategoria(TIbxUtils* conexao, int tipo, qint64 inscricao, int categoria, bool igual);

// A query on reference tables: from the memory when one is active.
std::unique_ptr<TConjuntoDados> ConsultarReferencia(TIbxUtils* conexao, const QString& sql);
// "SELECT col FROM table  WHERE col = value" returns a row (value already a literal).
bool ExisteNaReferencia(TIbxUtils* conexao, const QString& coluna, const QString& tabela, const QString& valor);

}  // namespace kdvl
