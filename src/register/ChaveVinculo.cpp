/*
 * Builds the SQL pieces and the text form of the five-column link key, the INSERT and UPDATE
 * statements made from column and literal lists, and the rule runner that turns an exception into
 * a message code. Reference queries and link counts go straight to the connection unless a
 * TMemoriaReferencias is alive on the thread, in which case the innermost one answers from what it
 * has already read. Each new memory stacks on the previous one and its destructor restores that
 * previous one, so memories must end in the reverse order they began.
 */
#include "register/ChaveVinculo.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"

#include <QStringList>

namespace kdvl {

QString TChaveVinculo::Condicao(const QString& p) const {
    // QString::arg fills every occurrence of the lowest placeholder, so the one prefix lands in
    // front of all five columns; the admission goes through DataOuNullSQL, so a key without a date
    // gives "= NULL".
    return QStringLiteral("%1NU_TIPO_INSO_EMPRA = %2 AND %1NU_INSCRICAO = %3 AND %1NU_PIS = %4 AND %1NU_CATEGORIA = %5 AND "
                          "%1DT_ADMISSAO_VINCULO = %6")
        .arg(p)
        .arg(Tipo)
        .arg(Inscricao)
        .arg(Pis)
        .arg(Categoria)
        .arg(DataOuNullSQL(Admissao));
}

QString TChaveVinculo::Texto() const {
    // The registration is padded to 12 digits for type 2 and to 14 for any other type: type 2 with
    // registration 123 gives "000000000123", and type 1 gives "00000000000123".
    const int largura = Tipo == 2 ? 12 : 14;
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(Tipo)
        .arg(QString::number(Inscricao).rightJustified(largura, u'0'))
        .arg(QString::number(Pis).rightJustified(11, u'0'))
        .arg(Categoria)
        .arg(SemData(Admissao) ? QString() : QDateDeData(Admissao).toString(QStringLiteral("dd/MM/yyyy")));
}

// Example: "1:123:456:5:05/03/2009" gives type 1, registration 123, PIS 456, category 5. `chave`
// is written only on success, and an empty date part fails, so a key that Texto wrote without a
// date does not read back.
bool TChaveVinculo::LerTexto(const QString& texto, TChaveVinculo* chave) {
    const QStringList p = texto.trimmed().split(u':');
    if (p.size() != 5) return false;
    bool ok[4] = {};
    TChaveVinculo c;
    c.Tipo = p[0].trimmed().toInt(&ok[0]);
    c.Inscricao = p[1].trimmed().toLongLong(&ok[1]);
    c.Pis = p[2].trimmed().toLongLong(&ok[2]);
    c.Categoria = p[3].trimmed().toInt(&ok[3]);
    // All four numbers must parse; the type has no upper bound, the registration may have at most
    // 14 digits and the PIS at most 11.
    for (bool b : ok)
        if (!b) return false;
    if (c.Tipo < 0 || c.Inscricao < 0 || c.Inscricao > 99999999999999LL || c.Pis < 0 || c.Pis > 99999999999LL ||
        c.Categoria < 0)
        return false;
    const QDate d = QDate::fromString(p[4].trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) return false;
    c.Admissao = DataDeQDate(d);
    *chave = c;
    return true;
}

void TCamposChaveVinculo::DefinirChave(const TChaveVinculo& chave) {
    TipoInscricao = chave.Tipo;
    Inscricao = chave.Inscricao;
    Pis = chave.Pis;
    Categoria = chave.Categoria;
    DataAdmissao = chave.Admissao;
}

// A zero or negative number and a missing date count as not given, so a search by PIS alone gives
// just "pNU_PIS = n".
QString CondicoesChaveInformada(const QString& p, int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    QStringList c;
    if (tipo > 0) c << QStringLiteral("%1NU_TIPO_INSO_EMPRA = %2").arg(p).arg(tipo);
    if (inscricao > 0) c << QStringLiteral("%1NU_INSCRICAO = %2").arg(p).arg(inscricao);
    if (pis > 0) c << QStringLiteral("%1NU_PIS = %2").arg(p).arg(pis);
    if (categoria > 0) c << QStringLiteral("%1NU_CATEGORIA = %2").arg(p).arg(categoria);
    if (!SemData(admissao)) c << QStringLiteral("%1DT_ADMISSAO_VINCULO = %2").arg(p, DataSQL(admissao));
    return c.join(QStringLiteral(" AND "));
}

QString JuncaoVinculo(const QString& a, const QString& b) {
    return QStringLiteral("%1NU_TIPO_INSO_EMPRA = %2NU_TIPO_INSO_EMPRA AND %1NU_INSCRICAO = %2NU_INSCRICAO AND "
                          "%1NU_PIS = %2NU_PIS AND %1NU_CATEGORIA = %2NU_CATEGORIA AND "
                          "%1DT_ADMISSAO_VINCULO = %2DT_ADMISSAO_VINCULO")
        .arg(a, b);
}

// The names and the values stay in list order. Each value is pasted in as given, so the caller
// must already have quoted it as a literal.
QString ComandoInsercao(const QString& tabela, const TColunasSQL& colunas) {
    QStringList nomes, valores;
    for (const auto& [nome, valor] : colunas) {
        nomes << nome;
        valores << valor;
    }
    return QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + nomes.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + valores.join(QStringLiteral(", ")) + u')';
}

QString ComandoAtualizacao(const QString& tabela, const TColunasSQL& colunas, const QString& condicao) {
    QStringList pares;
    for (const auto& [nome, valor] : colunas) pares << nome + QStringLiteral(" = ") + valor;
    return QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") + pares.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + condicao;
}

QString DataOuNullSQL(double data) { return SemData(data) ? QStringLiteral("NULL") : DataSQL(data); }

// The code is cleared first, so a rule that returns empty passes. Only exceptions derived from
// std::exception are caught; any other exception propagates.
bool AplicarRegra(QString& codigoMensagem, const std::function<QString()>& regra) {
    codigoMensagem.clear();
    try {
        codigoMensagem = regra();
    } catch (const std::exception& e) {
        codigoMensagem = CodigoDaFalha(e);
    }
    return codigoMensagem.isEmpty();
}

namespace {
// Per thread, the innermost live memory, or null when none is alive.
thread_local TMemoriaReferencias* memoriaAtiva = nullptr;
}

TMemoriaReferencias::TMemoriaReferencias() : anterior_(memoriaAtiva) { memoriaAtiva = this; }
TMemoriaReferencias::~TMemoriaReferencias() { memoriaAtiva = anterior_; }
bool TMemoriaReferencias::Ativa() { return memoriaAtiva != nullptr; }

// The cache key is the exact SQL text, so two queries that differ only in spacing are read
// separately. Each caller gets its own copy, rewound to the first row, so moving one cursor never
// moves another caller's cursor or the cached one.
std::unique_ptr<TConjuntoDados> ConsultarReferencia(TIbxUtils* conexao, const QString& sql) {
    if (!memoriaAtiva) return conexao->Consultar(sql);
    auto it = memoriaAtiva->respostas_.constFind(sql);
    if (it == memoriaAtiva->respostas_.constEnd())
        it = memoriaAtiva->respostas_.insert(sql, std::shared_ptr<TConjuntoDados>(conexao->Consultar(sql)));
    auto copia = std::make_unique<TConjuntoDados>(**it);
    copia->Primeiro();
    return copia;
}

// Without a memory, each call runs one COUNT query. With one, a single grouped query reads every
// count, keyed by type * 10^14 + registration (type 1, registration 123 gives 100000000000123),
// and the categories are then summed: only `categoria` when igual is set, every other category
// otherwise. An establishment with no links gives 0.
int ContarVinculosCategoria(TIbxUtils* conexao, int tipo, qint64 inscricao, int categoria, bool igual) {
    if (!memoriaAtiva) {
        auto ds = conexao->Consultar(QStringLiteral("SELECT COUNT(*) AS CONTA FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                                    "WHERE NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2 AND NU_CATEGORIA %3 %4")
                                         .arg(tipo)
                                         .arg(inscricao)
                                         .arg(igual ? QStringLiteral("=") : QStringLiteral("<>"))
                                         .arg(categoria));
        return static_cast<int>(ds->Campo(QStringLiteral("CONTA")).Inteiro());
    }
    TMemoriaReferencias& m = *memoriaAtiva;
    if (!m.contagensLidas_) {
        auto ds = conexao->Consultar(QStringLiteral("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_CATEGORIA, COUNT(*) "
                                                    "FROM SFGTBG04_VINCULO_EMPREGATICIO GROUP BY 1, 2, 3"));
        // The counts are read once per memory, so links written while it lives are not reflected
        // in them.
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
            m.contagens_[ds->Campo(0).Inteiro64() * 100000000000000LL + ds->Campo(1).Inteiro64()]
                        [static_cast<int>(ds->Campo(2).Inteiro())] = static_cast<int>(ds->Campo(3).Inteiro());
        m.contagensLidas_ = true;
    }
    int total = 0;
    const auto it = m.contagens_.constFind(tipo * 100000000000000LL + inscricao);
    if (it == m.contagens_.cend()) return 0;
    for (auto c = it->cbegin(); c != it->cend(); ++c)
        if ((c.key() == categoria) == igual) total += c.value();
    return total;
}

bool ExisteNaReferencia(TIbxUtils* conexao, const QString& coluna, const QString& tabela, const QString& valor) {
    // The lookup goes through ConsultarReferencia, so it is cached while a memory is alive;
    // `valor` must already be an SQL literal.
    return ConsultarReferencia(conexao, QStringLiteral("SELECT %1 FROM %2  WHERE %3 ").arg(coluna, tabela, coluna + QStringLiteral(" = ") + valor))
               ->Quantidade() > 0;
}

}  // namespace kdvl
