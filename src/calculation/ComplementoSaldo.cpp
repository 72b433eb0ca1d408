/*
 * Keeps the balance complement rows of an employment link. Each row, under a group number, holds a
 * pay month, its pay and the deposit computed for it, and the sum of a link's deposits is kept in
 * the link's termination data. The queries share one column list and one link-to-complement left
 * join, both built at construction. CarregarLinha turns each result row into the object's key and
 * text fields, which the rules, the deposit and the writes then read, while Vinculo fetches the
 * link's own dates on demand and caches them per key. The deposit applies the category's rate in
 * force, the currency changes and, for months already due, the JAM factor of a TCalculo engine,
 * which a batch recalculation shares across all rows.
 */
#include "calculation/ComplementoSaldo.h"
#include "register/EstadoMovimento.h"

#include "calculation/Calculo.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "core/Transacao.h"
#include "register/ChaveVinculo.h"
#include "register/RegrasCadastro.h"

#include <QDate>
#include <cmath>
#include <memory>

namespace kdvl {
namespace {

// Left when the deposit of a month cannot be computed. It is the same code the engine uses for a
// missing or non-positive index.
const QString kErroDeposito = QStringLiteral("0372");

// All five key fields must match. Vinculo uses this to tell whether the cached link data still
// belong to the current row's key.
bool MesmaChave(const TChaveVinculo& a, const TChaveVinculo& b) {
    return a.Tipo == b.Tipo && a.Inscricao == b.Inscricao && a.Pis == b.Pis &&
           a.Categoria == b.Categoria && a.Admissao == b.Admissao;
}

// Digits only ("" counts as 0).
int NumeroTexto(const QString& s) { return Utilitarios.EhNumerico(s) ? s.toInt() : -1; }

// Truncates to the cent, the rounding rule of the deposit steps.
double Tr(double valor) { return Utilitarios.Truncar(2, valor); }
// A sum of cent values is a cent value: drop the binary residue.
double Cent(double valor) { return std::round(valor * 100.0) / 100.0 + 0.0; }
// Rounds to whole cents. Writes bind money this way, and RecalcularComplementos compares in cents,
// so a binary residue never makes two equal amounts look different.
qint64 EmCentavos(double valor) { return std::llround(valor * 100.0); }

// Type 1 is formatted as a CNPJ, and type 2 is zero-padded to 12 digits (123 gives
// "000000000123"). Any other type gives the bare digits.
QString InscricaoFormatada(int tipo, qint64 inscricao) {
    const QString digitos = QString::number(inscricao);
    if (tipo == 1) return Utilitarios.FormatarCNPJ(digitos);
    if (tipo == 2) return digitos.rightJustified(12, u'0');
    return digitos;
}

}  // namespace

// The query text must exist before any Carregar* call, because every query concatenates Campos and
// Tabelas.
TComplementoSaldo::TComplementoSaldo() { DefinirConsulta(); }

TComplementoSaldo::~TComplementoSaldo() = default;

// Because the join is a LEFT JOIN from the link, a link with no complement rows still yields one
// row whose COMP columns are null. CarregarLinha handles that row.
void TComplementoSaldo::DefinirConsulta() {
    Campos = QStringLiteral(
        "SELECT VINC.NU_TIPO_INSO_EMPRA AS NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO AS NU_INSCRICAO, "
        "VINC.NU_PIS AS NU_PIS, VINC.NU_CATEGORIA AS NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO AS DT_ADMISSAO_VINCULO, "
        "VINC.DT_OPCAO AS DT_OPCAO, VINC.IC_ESTADO_MOVIMENTO AS IC_ESTADO_MOVIMENTO, "
        "COMP.NU_COMPLEMENTO AS NU_COMPLEMENTO, COMP.AA_COMPETENCIA AS AA_COMPETENCIA, "
        "COMP.MM_COMPETENCIA AS MM_COMPETENCIA, COMP.VR_REMUNERACAO AS VR_REMUNERACAO, "
        "COMP.VR_DEPOSITO AS VR_DEPOSITO ");
    Tabelas = QStringLiteral("FROM SFGTBG04_VINCULO_EMPREGATICIO VINC LEFT JOIN SFGTBG07_COMPLEMENTO_SALDO COMP ON ") +
              JuncaoVinculo(QStringLiteral("COMP."), QStringLiteral("VINC.")) + u' ';
}

// The key always comes from the link columns. The complement fields are filled only when the row
// carries a complement.
void TComplementoSaldo::CarregarLinha() {
    TNegocio::CarregarLinha();
    Chave.Tipo = Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
    Chave.Inscricao = Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64();
    Chave.Pis = Campo(QStringLiteral("NU_PIS")).Inteiro64();
    Chave.Categoria = Campo(QStringLiteral("NU_CATEGORIA")).Inteiro();
    Chave.Admissao = Campo(QStringLiteral("DT_ADMISSAO_VINCULO")).Data();
    const TCampo grupo = Campo(QStringLiteral("NU_COMPLEMENTO"));
    // This is the null side of the left join: the link exists but has no complement row, so the
    // fields are emptied rather than left with the previous row's values.
    if (grupo.Nulo()) {
        NumeroComplemento.clear();
        MesCompetencia.clear();
        AnoCompetencia.clear();
        Remuneracao = 0;
        Deposito = 0;
        return;
    }
    NumeroComplemento = QString::number(grupo.Inteiro());
    AnoCompetencia = QString::number(Campo(QStringLiteral("AA_COMPETENCIA")).Inteiro());
    // The month is zero-padded to two digits (3 gives "03"). The year is plain number text.
    MesCompetencia = QString::number(Campo(QStringLiteral("MM_COMPETENCIA")).Inteiro()).rightJustified(2, u'0');
    Remuneracao = Campo(QStringLiteral("VR_REMUNERACAO")).Real();
    Deposito = Campo(QStringLiteral("VR_DEPOSITO")).Real();
}

// ---- Queries ----

bool TComplementoSaldo::CarregarPorVinculo(const TChaveVinculo& chave) {
    // Clears the cached link so that the first Vinculo call after a new query reads the link
    // again.
    vinculo_ = {};
    // The WHERE clause filters only on the link, so a link without complements still returns its
    // single null-complement row.
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE ") + chave.Condicao(QStringLiteral("VINC.")) +
                           QStringLiteral(" ORDER BY COMP.NU_COMPLEMENTO, COMP.AA_COMPETENCIA, COMP.MM_COMPETENCIA"));
}

bool TComplementoSaldo::CarregarPorGrupo(const TChaveVinculo& chave, int grupo) {
    vinculo_ = {};
    // The filter on COMP.NU_COMPLEMENTO drops the null side of the join, so a link with no row in
    // this group returns no rows at all.
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE ") + chave.Condicao(QStringLiteral("VINC.")) +
                           QStringLiteral(" AND COMP.NU_COMPLEMENTO = %1 ORDER BY COMP.AA_COMPETENCIA, COMP.MM_COMPETENCIA")
                               .arg(grupo));
}

// Selects links in state Registrado or Participante. A negative tipo means any employer, and a pis
// of zero or less means any worker; tipo -1 with pis 0 selects every such link.
QString TComplementoSaldo::CondicaoAbertos(int tipo, qint64 inscricao, qint64 pis) const {
    QString c = SqlEstado::Em({TEstadoMovimento::Registrado, TEstadoMovimento::Participante}, QStringLiteral("VINC."));
    if (tipo >= 0)
        c += QStringLiteral(" AND VINC.NU_TIPO_INSO_EMPRA = %1 AND VINC.NU_INSCRICAO = %2").arg(tipo).arg(inscricao);
    if (pis > 0) c += QStringLiteral(" AND VINC.NU_PIS = %1").arg(pis);
    return c;
}

bool TComplementoSaldo::CarregarAbertos(int tipo, qint64 inscricao, qint64 pis) {
    vinculo_ = {};
    // Only links that have complements are loaded. The ordering keeps each link's rows together,
    // by group and then by month.
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE COMP.NU_COMPLEMENTO IS NOT NULL AND ") +
                           CondicaoAbertos(tipo, inscricao, pis) +
                           QStringLiteral(" ORDER BY VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, "
                                          "VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO, COMP.NU_COMPLEMENTO, "
                                          "COMP.AA_COMPETENCIA, COMP.MM_COMPETENCIA"));
}

// Returns the distinct group numbers in ascending order. A failure is reported in CodigoMensagem
// and returns the groups read before it, possibly none.
QList<int> TComplementoSaldo::GruposComplemento(const TChaveVinculo& chave) {
    CodigoMensagem.clear();
    QList<int> grupos;
    try {
        const auto ds = Conexao->Consultar(
            QStringLiteral("SELECT DISTINCT NU_COMPLEMENTO FROM SFGTBG07_COMPLEMENTO_SALDO WHERE %1 ORDER BY NU_COMPLEMENTO")
                .arg(chave.Condicao()));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) grupos << ds->Campo(0).Inteiro();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return grupos;
}

const TVinculoComplemento& TComplementoSaldo::Vinculo() {
    // The cache is reused only for a link that was found and whose key still equals the current
    // row's key. A link that was not found is queried again on every call.
    if (vinculo_.Existe && MesmaChave(vinculo_.Chave, Chave)) return vinculo_;
    return RecarregarVinculo();
}

// The dissidio date comes from the termination data through a left join, so it is null when the
// link has no termination row. When the link is missing, the key is still stored, Existe stays
// false and the dates keep their reset values.
const TVinculoComplemento& TComplementoSaldo::RecarregarVinculo() {
    vinculo_ = {};
    const auto ds = Conexao->Consultar(
        QStringLiteral("SELECT VINC.DT_OPCAO, VINC.DT_MOVIMENTACAO_VINCULO, VINC.CO_MOVIMENTACAO, VINC.IC_ESTADO_MOVIMENTO, "
                       "RESC.DT_DISSIDIO FROM SFGTBG04_VINCULO_EMPREGATICIO VINC "
                       "LEFT JOIN SFGTBG06_INFORMACAO_RESCISAO RESC ON %1 WHERE %2")
            .arg(JuncaoVinculo(QStringLiteral("RESC."), QStringLiteral("VINC.")), Chave.Condicao(QStringLiteral("VINC."))));
    vinculo_.Chave = Chave;
    if (ds->Quantidade() > 0) {
        vinculo_.Existe = true;
        vinculo_.DataOpcao = ds->Campo(0).Data();
        vinculo_.DataMovimentacao = ds->Campo(1).Data();
        // The movement code is trimmed and upper-cased before it reaches the inclusion rule.
        vinculo_.CodigoMovimentacao = ds->Campo(2).Texto().trimmed().toUpper();
        vinculo_.EstadoMovimento = ds->Campo(3).Inteiro();
        vinculo_.DataDissidio = ds->Campo(4).Data();
    }
    return vinculo_;
}

// ---- The deposit ----

void TComplementoSaldo::CarregarAliquotas() {
    // The rows of a category by ascending start: the last one that has started is the rate in force.
    const auto ds = Conexao->Consultar(QStringLiteral(
        "SELECT NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA,        MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA "
        "FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO ORDER BY NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA"));
    // Each rate's start is kept as year*100+month (1989 and 3 give 198903), so starts compare as
    // plain integers. The query's ascending order is what lets Aliquota take the last match.
    aliquotas_.clear();
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
        aliquotas_.push_back({ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro() * 100 + ds->Campo(2).Inteiro(),
                              ds->Campo(3).Real()});
    // The table is read once per object, so rate changes made afterwards are not seen by this
    // object.
    aliquotasLidas_ = true;
}

// Scans every row and keeps the last one of the category whose start is not after anoMes. With
// starts 197001 and 199001, month 198512 gets the first rate. When no row applies, the result is 0
// and so is the deposit.
double TComplementoSaldo::Aliquota(int categoria, int anoMes) {
    if (!aliquotasLidas_) CarregarAliquotas();
    double r = 0;
    for (const TAliquota& a : aliquotas_)
        if (a.categoria == categoria && a.anoMes <= anoMes) r = a.aliquota;
    return r;
}

// Returns the deposit of one month, or -1 for an invalid month, a missing JAM factor or any
// exception. The engine is passed in so that one engine can serve many calls.
double TComplementoSaldo::CalcularDeposito(int categoria, double dataOpcao, int ano, int mes, double remuneracao,
                                           TCalculo& calculo) {
    try {
        const QDate competencia(ano, mes, 1);
        // A month from NumeroTexto's -1, or a month of 13, makes an invalid date and so -1.
        if (ano < 1 || !competencia.isValid()) return -1;
        const int anoMes = ano * 100 + mes;
        // PC_ALIQUOTA is a percentage: pay 1500.00 at rate 8 gives 120.00, truncated to the cent.
        double d = Tr(remuneracao * Aliquota(categoria, anoMes) / 100.0);

        // What was owed before each change of currency is brought to the next one:
        // cruzado (03/1986), cruzado novo (01/1989), cruzeiro real (08/1993), real (07/1994).
        if (anoMes >= 196701 && anoMes <= 198602) d = Tr(d / 1000.0);
        // The steps add up. Month 198001 is divided on all four lines, month 199001 only by 1000
        // and then by 2750, and months from 199407 on by none. Because every step truncates to the
        // cent, a small old deposit can become 0.
        if (anoMes <= 198812) d = Tr(d / 1000.0);
        if (anoMes <= 199307) d = Tr(d / 1000.0);
        if (anoMes <= 199406) d = Tr(d / 2750.0);

        // JAM on months already due under the index table in force.
        const QDate edital = QDateDeData(DataEdital);
        // Without a valid edition date, no JAM is applied and the converted deposit is returned.
        if (DataEdital > 0 && edital.isValid()) {
            // The month's due date is the 10th of the next month: 03/2020 gives 10/04/2020.
            const QDate vencimento = competencia.addMonths(1).addDays(9);
            // An edition of 01/05/2020 gives a limit of 01/06/2020. Due date 10/04/2020 falls
            // within it and earns JAM, while a month due after the limit gets none.
            const QDate limite = QDate(edital.year(), edital.month(), 1).addMonths(1);
            if (vencimento <= limite) {
                const double f = calculo.FatorJam(categoria, DataDeQDate(competencia), dataOpcao, DataEdital);
                // Without its factor the deposit would be short of its JAM: it cannot be computed.
                if (f < 0) return -1;
                // A factor of 0 leaves the deposit unchanged. Otherwise the JAM is truncated and
                // the sum is rounded to the cent.
                if (f > 0) d = Cent(d + Tr(f * d));
            }
        }
        return d;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return -1;
    }
}

// Computes the deposit of the current row from its text fields and the link's option date, both
// read through Vinculo.
double TComplementoSaldo::CalcularDeposito() {
    try {
        const TVinculoComplemento& v = Vinculo();
        const int ano = NumeroTexto(AnoCompetencia.trimmed());
        const int mes = NumeroTexto(MesCompetencia.trimmed());
        std::unique_ptr<TCalculo> proprio;
        // Uses the shared engine when one is set. Otherwise a temporary engine is created, and it
        // lives only for this call.
        if (!Calculo) proprio = std::make_unique<TCalculo>();
        return CalcularDeposito(Chave.Categoria, v.DataOpcao, ano, mes, Remuneracao, Calculo ? *Calculo : *proprio);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return -1;
    }
}

// ---- Writes ----

QString TComplementoSaldo::CondicaoCompetencia() const {
    // Appended to the link condition, this singles out the current row by group, year and month.
    return QStringLiteral(" AND NU_COMPLEMENTO = %1 AND AA_COMPETENCIA = %2 AND MM_COMPETENCIA = %3")
        .arg(NumeroTexto(NumeroComplemento.trimmed()))
        .arg(NumeroTexto(AnoCompetencia.trimmed()))
        .arg(NumeroTexto(MesCompetencia.trimmed()));
}

// Fails with kCodigoErroBanco when the link does not exist, and with kErroDeposito when the
// deposit cannot be computed. The computed deposit is kept on the object before the insert is
// tried.
bool TComplementoSaldo::Incluir() {
    CodigoMensagem.clear();
    try {
        if (!Vinculo().Existe) {
            CodigoMensagem = kCodigoErroBanco;
            return false;
        }
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
    const double d = CalcularDeposito();
    if (d < 0) {
        CodigoMensagem = kErroDeposito;
        return false;
    }
    Deposito = d;
    try {
        TTransacao transacao(*Conexao);
        TComandoPreparado c(*Conexao, QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, "
                                                     "NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, "
                                                     "MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        c.Inteiro(0, Chave.Tipo);
        c.Inteiro(1, Chave.Inscricao);
        c.Inteiro(2, Chave.Pis);
        c.Inteiro(3, Chave.Categoria);
        // A missing admission date is bound as DataNula.
        c.Data(4, SemData(Chave.Admissao) ? DataNula : Chave.Admissao);
        c.Inteiro(5, NumeroTexto(NumeroComplemento.trimmed()));
        c.Inteiro(6, NumeroTexto(AnoCompetencia.trimmed()));
        c.Inteiro(7, NumeroTexto(MesCompetencia.trimmed()));
        // Money is bound as whole cents.
        c.Centavos(8, EmCentavos(Remuneracao));
        c.Centavos(9, EmCentavos(Deposito));
        c.Executar();
        // Confirmar is reached only after the insert has executed without throwing.
        transacao.Confirmar();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
    return true;
}

// Sets the link's complement deposit to the sum over all of its groups. With no rows left, SUM is
// NULL and the column becomes NULL. A failure sets CodigoMensagem and is rethrown, so an enclosing
// transaction sees it.
bool TComplementoSaldo::SomarComplementos() {
    CodigoMensagem.clear();
    try {
        Conexao->Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO RESC SET VR_DEPOSITO_CMPLO_SALDO = "
                                         "(SELECT SUM(COMP.VR_DEPOSITO) FROM SFGTBG07_COMPLEMENTO_SALDO COMP WHERE %1) "
                                         "WHERE %2")
                              .arg(JuncaoVinculo(QStringLiteral("COMP."), QStringLiteral("RESC.")),
                                   Chave.Condicao(QStringLiteral("RESC."))));
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        throw;
    }
    return true;
}

// The batch form of SomarComplementos. NULLIF stores NULL both for a zero sum and for no rows, and
// with neither filter every termination row is updated, whatever the link's state.
bool TComplementoSaldo::SomarComplementosSelecao(int tipo, qint64 inscricao, qint64 pis) {
    CodigoMensagem.clear();
    QStringList condicoes;
    if (tipo >= 0)
        condicoes << QStringLiteral("RESC.NU_TIPO_INSO_EMPRA = %1 AND RESC.NU_INSCRICAO = %2").arg(tipo).arg(inscricao);
    if (pis > 0) condicoes << QStringLiteral("RESC.NU_PIS = %1").arg(pis);
    try {
        Conexao->Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO RESC SET VR_DEPOSITO_CMPLO_SALDO = "
                                         "(SELECT NULLIF(SUM(COMP.VR_DEPOSITO), 0) FROM SFGTBG07_COMPLEMENTO_SALDO COMP "
                                         "WHERE %1)%2")
                              .arg(JuncaoVinculo(QStringLiteral("COMP."), QStringLiteral("RESC.")),
                                   condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "))));
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        throw;
    }
    return true;
}

bool TComplementoSaldo::Excluir(bool todos, bool recalcular) {
    CodigoMensagem.clear();
    QString sql = QStringLiteral("DELETE FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") + Chave.Condicao();
    if (!todos) sql += CondicaoCompetencia();
    if (ExecutarPadrao(sql) < 0) return false;
    return !recalcular || SomarComplementos();
}

bool TComplementoSaldo::IncluirComplemento() {
    // The && means the sum runs only after a successful insert. Both steps share one
    // TTransacao::Executar, which reports through CodigoMensagem.
    return TTransacao::Executar(*Conexao, CodigoMensagem, [this] { return Incluir() && SomarComplementos(); });
}

bool TComplementoSaldo::ExcluirComplemento() {
    return TTransacao::Executar(*Conexao, CodigoMensagem, [this] { return Excluir(false, true); });
}

// Recomputes the deposit of every complement row of the selected open links and rewrites only the
// rows whose cents changed. The termination sums are not touched here.
bool TComplementoSaldo::RecalcularComplementos(int tipo, qint64 inscricao, qint64 pis) {
    CodigoMensagem.clear();
    try {
        // The rows become the object's own dataset, so CarregarLinha and Campo below read the
        // current row of this loop.
        AtribuirDataSet(Conexao->Consultar(
            Campos + Tabelas + QStringLiteral("WHERE COMP.NU_COMPLEMENTO IS NOT NULL AND ") +
            CondicaoAbertos(tipo, inscricao, pis)));
        TConjuntoDados& ds = ObterDataSet();
        // One engine for the run: the JAM rows are read once, not once per month.
        std::unique_ptr<TCalculo> proprio;
        if (!Calculo) proprio = std::make_unique<TCalculo>();
        TCalculo& calculo = Calculo ? *Calculo : *proprio;
        for (ds.Primeiro(); !ds.Fim(); ds.Proximo()) {
            CarregarLinha();
            // The option date is taken from the joined row, not from Vinculo, which spares a query
            // per row. Year and month are stored numbers, so toInt is used.
            const double d = CalcularDeposito(Chave.Categoria, Campo(QStringLiteral("DT_OPCAO")).Data(),
                                              AnoCompetencia.toInt(), MesCompetencia.toInt(), Remuneracao, calculo);
            // The first deposit that cannot be computed ends the run. Rows updated earlier are not
            // undone by this method.
            if (d < 0) {
                CodigoMensagem = kErroDeposito;
                return false;
            }
            if (EmCentavos(d) == EmCentavos(Deposito)) continue;
            Conexao->Executar(QStringLiteral("UPDATE SFGTBG07_COMPLEMENTO_SALDO SET VR_REMUNERACAO = %1, VR_DEPOSITO = %2 "
                                             "WHERE %3%4")
                                  .arg(MoedaSQL(Remuneracao), MoedaSQL(d), Chave.Condicao(), CondicaoCompetencia()));
            // Keeps the object in step with the row just written.
            Deposito = d;
        }
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        throw;
    }
    return true;
}

// ---- Rules ----

bool TComplementoSaldo::PodeIncluirComplemento() {
    CodigoMensagem.clear();
    try {
        const TVinculoComplemento& v = Vinculo();
        // An empty message means the complement may be included.
        CodigoMensagem = TRegrasCadastro::PodeIncluirComplemento(v.DataDissidio, v.CodigoMovimentacao);
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

bool TComplementoSaldo::ValidarCompetencia(bool permitirVazio) {
    CodigoMensagem.clear();
    try {
        // The link is read only for a month that forms one.
        const int mes = NumeroTexto(MesCompetencia.trimmed());
        const int ano = NumeroTexto(AnoCompetencia.trimmed());
        // A month of 1 to 12 with a year after 1966 forms a month. Otherwise DataNula is passed
        // and the rule judges the text alone.
        const bool precisaVinculo = mes >= 1 && mes <= 12 && ano > 1966;
        const double opcao = precisaVinculo ? Vinculo().DataOpcao : DataNula;
        const double movimento = precisaVinculo ? Vinculo().DataMovimentacao : DataNula;
        CodigoMensagem = TRegrasCadastro::ValidarCompetencia(MesCompetencia, AnoCompetencia, opcao, movimento, permitirVazio);
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

bool TComplementoSaldo::ValidarRemuneracaoCompetencia() {
    // The pay is passed to the rule in cents, rounded.
    CodigoMensagem = TRegrasCadastro::ValidarRemuneracaoCompetencia(NumeroTexto(MesCompetencia.trimmed()),
                                                                    NumeroTexto(AnoCompetencia.trimmed()),
                                                                    std::llround(Remuneracao * 100.0));
    return CodigoMensagem.isEmpty();
}

// Counts the rows with the same key, group and month. Exceptions are not caught here;
// ValidarNovaCompetencia catches them.
bool TComplementoSaldo::ExisteCompetencia(int grupo, int ano, int mes) {
    const auto ds = Conexao->Consultar(
        QStringLiteral("SELECT COUNT(*) FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") + Chave.Condicao() +
        QStringLiteral(" AND NU_COMPLEMENTO = %1 AND AA_COMPETENCIA = %2 AND MM_COMPETENCIA = %3").arg(grupo).arg(ano).arg(mes));
    return ds->Campo(0).Inteiro() > 0;
}

// The checks run in order, and only the first failure is reported: an empty month, an empty year,
// and then pay that is not positive (NaN included, because of the negation). The values are stored
// on the object before the month and duplicate checks, so they remain set even when those checks
// fail.
bool TComplementoSaldo::ValidarNovaCompetencia(int grupo, const QString& mes, const QString& ano, double remuneracao) {
    CodigoMensagem.clear();
    if (mes.trimmed().isEmpty()) {
        CodigoMensagem = QStringLiteral("0278");
    } else if (ano.trimmed().isEmpty()) {
        CodigoMensagem = QStringLiteral("0279");
    } else if (!(remuneracao > 0)) {
        CodigoMensagem = QStringLiteral("0274");
    } else {
        NumeroComplemento = QString::number(grupo);
        MesCompetencia = mes.trimmed();
        AnoCompetencia = ano.trimmed();
        Remuneracao = remuneracao;
        // false forbids an empty month here.
        if (!ValidarCompetencia(false)) return false;
        try {
            // This conversion is reached only after the month has passed validation.
            if (ExisteCompetencia(grupo, AnoCompetencia.toInt(), MesCompetencia.toInt()))
                CodigoMensagem = QStringLiteral("0292");
        } catch (const std::exception& e) {
            CodigoMensagem = CodigoDaFalha(e);
        }
    }
    return CodigoMensagem.isEmpty();
}

// ---- What the frame shows ----

bool TComplementoSaldo::CarregarResumo(const TChaveVinculo& chave, TResumoComplemento* resumo) {
    // resumo must not be null. It is reset first, so a missing link leaves it empty, but a failure
    // can leave what was filled before.
    CodigoMensagem.clear();
    *resumo = TResumoComplemento{};
    try {
        const auto ds = Conexao->Consultar(
            QStringLiteral(
                "SELECT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, TRIM(EMP.NO_RAZAO_SOCIAL) AS NO_RAZAO_SOCIAL, "
                "TRIM(EMPR.NO_EMPREGADO) AS NO_EMPREGADO, VINC.IC_ESTADO_MOVIMENTO, RESC.VR_DISSIDIO, "
                "RESC.VR_SALDO_RESCISORIO, RESC.VR_JAM_SALDO_RESCISORIO, RESC.VR_DEPOSITO_CMPLO_SALDO, "
                "RESC.VR_DEPOSITO_ANTERIOR_RESCISAO, RESC.VR_JAM_ANTERIOR_RESCISAO, RESC.VR_DEPOSITO_RESCISAO, "
                "RESC.VR_JAM_RESCISAO, RESC.VR_DEPOSITO_AVISO_PREVIO, RESC.VR_JAM_AVISO_PREVIO "
                "FROM SFGTBG04_VINCULO_EMPREGATICIO VINC "
                "LEFT JOIN SFGTBG02_EMPRESA EMP ON EMP.NU_TIPO_INSO_EMPRA = VINC.NU_TIPO_INSO_EMPRA "
                "  AND EMP.NU_INSCRICAO = VINC.NU_INSCRICAO "
                "LEFT JOIN SFGTBG03_EMPREGADO EMPR ON EMPR.NU_PIS = VINC.NU_PIS "
                "LEFT JOIN SFGTBG06_INFORMACAO_RESCISAO RESC ON %1 WHERE %2")
                .arg(JuncaoVinculo(QStringLiteral("RESC."), QStringLiteral("VINC.")), chave.Condicao(QStringLiteral("VINC."))));
        // No link: returns false with no message.
        if (ds->Quantidade() == 0) return false;
        resumo->Empresa = InscricaoFormatada(chave.Tipo, chave.Inscricao) + QStringLiteral(" - ") +
                          ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto();
        resumo->Trabalhador = Utilitarios.FormatarPIS(QString::number(chave.Pis)) + QStringLiteral(" - ") +
                              ds->Campo(QStringLiteral("NO_EMPREGADO")).Texto();
        resumo->EstadoMovimento = ds->Campo(QStringLiteral("IC_ESTADO_MOVIMENTO")).Inteiro();
        const qint64 dissidio = ds->Campo(QStringLiteral("VR_DISSIDIO")).Centavos();
        // A positive dissidio value replaces the base. Otherwise the base is the balance plus its
        // JAM: 100000 and 5000 cents give 105000.
        resumo->SaldoBaseJam = dissidio > 0 ? dissidio
                                            : ds->Campo(QStringLiteral("VR_SALDO_RESCISORIO")).Centavos() +
                                                  ds->Campo(QStringLiteral("VR_JAM_SALDO_RESCISORIO")).Centavos();
        resumo->DepositoComplemento = ds->Campo(QStringLiteral("VR_DEPOSITO_CMPLO_SALDO")).Centavos();
        resumo->TotalSaldoBase = resumo->SaldoBaseJam + resumo->DepositoComplemento;
        // In states 2 and 3 the deposits and JAM of parcels 406 to 408, read from the termination
        // row, are added to the total.
        if (resumo->EstadoMovimento == 2 || resumo->EstadoMovimento == 3) {
            resumo->TemTotalKdvl = true;
            for (const char* coluna : {"VR_DEPOSITO_ANTERIOR_RESCISAO", "VR_JAM_ANTERIOR_RESCISAO", "VR_DEPOSITO_RESCISAO",
                                       "VR_JAM_RESCISAO", "VR_DEPOSITO_AVISO_PREVIO", "VR_JAM_AVISO_PREVIO"})
                resumo->TotalKdvl += ds->Campo(QLatin1String(coluna)).Centavos();
            resumo->TotalSaldoBase += resumo->TotalKdvl;
        }

        const auto linhas = Conexao->Consultar(
            QStringLiteral("SELECT NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO "
                           "FROM SFGTBG07_COMPLEMENTO_SALDO WHERE %1 "
                           "ORDER BY NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA")
                .arg(chave.Condicao()));
        for (linhas->Primeiro(); !linhas->Fim(); linhas->Proximo()) {
            TLinhaComplemento l;
            l.Grupo = linhas->Campo(0).Inteiro();
            l.Ano = linhas->Campo(1).Inteiro();
            l.Mes = linhas->Campo(2).Inteiro();
            l.Remuneracao = linhas->Campo(3).Real();
            l.Deposito = linhas->Campo(4).Real();
            // Only groups 1 to 3 have a total. Rows of any other group are listed but add to no
            // total.
            if (l.Grupo >= 1 && l.Grupo <= 3) resumo->TotalGrupo[l.Grupo - 1] += linhas->Campo(4).Centavos();
            resumo->Linhas.push_back(l);
        }
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
    return true;
}

}  // namespace kdvl
