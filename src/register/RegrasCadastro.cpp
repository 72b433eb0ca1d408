/*
 * Implements the register's field rules as functions that run their checks in a fixed order and
 * return the message code of the first one that fails, or an empty text when all pass. Rules that
 * need reference data go through the TReferenciasCadastro held by TRegrasCadastro.
 * TReferenciasBanco builds one SQL query per question. TReferenciasMemoria answers from sets, a
 * rate table and a per-PIS earliest admission that Carregar fills, so Carregar must run before any
 * lookup. Dates are day-count doubles where a missing date is DataNula or 0, and Normal folds both
 * into DataNula before comparing; money arrives in cents.
 */
#include "register/RegrasCadastro.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/Utilitarios.h"
#include "register/ChaveVinculo.h"

#include <algorithm>
#include <cmath>

namespace kdvl {
namespace {


// A text of digits made of one repeated digit (a single digit counts as one).
bool DigitoRepetido(const QString& texto) {
    // The whole trimmed length is passed to SemRepeticao as its limit, so only a text that is one
    // digit throughout should count as repeated, not one that merely contains a run of zeros.
    return !Utilitarios.SemRepeticao(texto, static_cast<int>(texto.trimmed().size()));
}

// Linear membership test over a brace list, used for the category groups below; Entre(4, {1, 3,
// 4}) is true and Entre(2, {1, 3, 4}) is false.
bool Entre(int valor, std::initializer_list<int> lista) { return std::find(lista.begin(), lista.end(), valor) != lista.end(); }

// No date: DataNula, or the 0 a NULL column reads as.
double Normal(double data) { return SemData(data) ? DataNula : data; }
// Usable only when a date is present and SituacaoData reports 0. Every ordering comparison below
// is guarded by this, so a missing or unusable date never fails a before/after check.
bool DataUtil(double data) { return !SemData(data) && SituacaoData(data) == 0; }

// Turns a calendar day into the same day count the fields hold, so the fixed cut-off dates compare
// directly with field dates.
double Dia(int ano, int mes, int dia) { return DataDeQDate(QDate(ano, mes, dia)); }

// Gives yyyymm as an int, so months compare as plain numbers: any day of March 2017 gives 201703.
int AnoMesDe(double data) {
    // Callers read 0 as "no month" and skip the checks that need one.
    if (SemData(data)) return 0;
    const QDate d = QDateDeData(data);
    return d.isValid() ? d.year() * 100 + d.month() : 0;
}

// Normalises codes before comparing: " i3 " becomes "I3", so the code checks ignore case and
// padding.
QString Letra(const QString& s) { return s.trimmed().toUpper(); }

// A month or year as typed: digits, "" counting as 0; -1 for anything else.
int NumeroTexto(const QString& s) { return s.isEmpty() ? 0 : Utilitarios.EhNumeroPreenchido(s) ? s.toInt() : -1; }

// Key of one allowed saque/movement/category triple, for example ("07", "I5", 4) gives "07|I5|4".
// Carregar stores trimmed codes, so a lookup only matches when the caller also passes trimmed,
// upper-case codes, as ValidarSaque does.
QString ChaveCombinacao(const QString& saque, const QString& movimentacao, int categoria) {
    return saque + u'|' + movimentacao + u'|' + QString::number(categoria);
}

}  // namespace

QString CampoInformado(const QString& campo) {
    // A single character other than '0' or a space means the field was given: "000 " gives "" and
    // " 0012" gives "0012", with its leading zeros kept.
    for (QChar c : campo)
        if (c != u'0' && c != u' ') return campo.trimmed();
    return {};
}

const QString& CboDomestico() {
    // Written as a number so that it is not taken for a message code.
    static const QString cbo = QString::number(5121).rightJustified(6, u'0');
    // The text is built once, on the first call, and each later call returns the same object;
    // rightJustified pads the number to six characters with leading zeros.
    return cbo;
}

bool PisValido(const QString& pis) {
    // The cheap format checks run first: an 11-character length, digits only, and not every
    // character the same.
    if (pis.size() != 11 || !Utilitarios.EhNumeroPreenchido(pis) || Utilitarios.CaracteresIguais(pis)) return false;
    // Numbers that pass the check digit but were never issued.
    if (pis == QStringLiteral("19999999991") || pis == QStringLiteral("12345678900")) return false;
    // The first ten digits read as a number must lie in the accepted range, so "30000000000" (base
    // 3000000000) is refused before its check digit is computed.
    const qint64 base = pis.left(10).toLongLong();
    if (base < 1000000001LL || base > 2999999999LL) return false;
    return Utilitarios.ValidarDigitoPIS(pis);
}

// ---- TReferenciasBanco ------------------------------------------------------------

bool TReferenciasBanco::ExisteCategoria(int categoria) const {
    // The category goes into the SQL as a bare number; the text codes in the lookups below are
    // passed through TextoSQL instead.
    return ExisteNaReferencia(conexao_, QStringLiteral("NU_CATEGORIA"), QStringLiteral("SFGTBT04_CATEGORIA_EMPREGADO"),
                              QString::number(categoria));
}

bool TReferenciasBanco::ExisteCbo(const QString& cbo) const {
    return ExisteNaReferencia(conexao_, QStringLiteral("CO_CBO"), QStringLiteral("SFGTBT05_OCUPACAO_NIVEL_4"), TextoSQL(cbo));
}

bool TReferenciasBanco::ExisteSaque(const QString& saque) const {
    return ExisteNaReferencia(conexao_, QStringLiteral("CO_SAQUE"), QStringLiteral("SFGTBT06_MOTIVO_SAQUE"), TextoSQL(saque));
}

bool TReferenciasBanco::ExisteMovimentacao(const QString& codigo) const {
    return ExisteNaReferencia(conexao_, QStringLiteral("CO_MOVIMENTACAO"), QStringLiteral("SFGTBT07_TIPO_MOVIMENTACAO"),
                              TextoSQL(codigo));
}

bool TReferenciasBanco::ExisteGrauInstrucao(int grau) const {
    return ExisteNaReferencia(conexao_, QStringLiteral("NU_GRAU_INSTRUCAO"), QStringLiteral("SFGTBT09_TIPO_GRAU_INSTRUCAO"),
                              QString::number(grau));
}

bool TReferenciasBanco::ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const {
    // Counts the rows that match all three values at once; any positive count means the
    // combination is allowed.
    auto ds = ConsultarReferencia(conexao_, QStringLiteral("SELECT COUNT(*) AS COUNT_SAQUE FROM SFGTBT23_SAQUE_MVMNO_CATEGORIA "
                                                           "WHERE CO_SAQUE = ") +
                                                TextoSQL(saque) + QStringLiteral(" AND CO_MOVIMENTACAO = ") + TextoSQL(movimentacao) +
                                                QStringLiteral(" AND NU_CATEGORIA = ") + QString::number(categoria));
    return ds->Campo(QStringLiteral("COUNT_SAQUE")).Inteiro() > 0;
}

// Returns zeros when the date is unusable or no row of the category starts at or before its month.
TAliquotaCadastro TReferenciasBanco::AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const {
    TAliquotaCadastro resultado;
    if (!DataUtil(data)) return resultado;
    // Rows come newest first, so the first row that is not later than the month is the one in
    // force.
    auto ds = ConsultarReferencia(conexao_, QStringLiteral("SELECT AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, "
                                                           "VR_REMUNERACAO_MINIMA, VR_SALDO_RESCISORIO_MINIMO FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO "
                                                           "WHERE NU_CATEGORIA = ") +
                                                QString::number(categoria) +
                                                QStringLiteral(" ORDER BY AA_COMPETENCIA_ALIQUOTA desc , MM_COMPETENCIA_ALIQUOTA desc "));
    const int mes = AnoMesDe(data);
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
        const int inicio = ds->Campo(QStringLiteral("AA_COMPETENCIA_ALIQUOTA")).Inteiro() * 100 +
                           ds->Campo(QStringLiteral("MM_COMPETENCIA_ALIQUOTA")).Inteiro();
        // Example: rows start at 201901 and 201501, and the date falls in June 2017 (201706). The
        // 201901 row is skipped and the 201501 row is taken.
        if (inicio > mes) continue;
        // remuneracaoMinima picks the minimum pay column; otherwise the minimum termination
        // balance is read.
        resultado.Minimo =
            ds->Campo(remuneracaoMinima ? QStringLiteral("VR_REMUNERACAO_MINIMA") : QStringLiteral("VR_SALDO_RESCISORIO_MINIMO")).Real();
        resultado.Aliquota = ds->Campo(QStringLiteral("PC_ALIQUOTA")).Real();
        break;
    }
    return resultado;
}

// Strictly before: a link admitted on the given day itself does not count. FIRST 1 stops the query
// at the first matching row.
bool TReferenciasBanco::AdmitidoAntes(qint64 pis, double data) const {
    // The stored register, not a reference table: never from the reference memory.
    return conexao_
               ->Consultar(QStringLiteral("SELECT FIRST 1 NU_PIS FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS = ") +
                           QString::number(pis) + QStringLiteral(" AND DT_ADMISSAO_VINCULO < ") + DataSQL(data))
               ->Quantidade() > 0;
}

// ---- TReferenciasMemoria ----------------------------------------------------------

void TReferenciasMemoria::Carregar(TIbxUtils& db, bool admissoes) {
    // Each reference table is read in full, and text codes are trimmed so they match the trimmed
    // codes the rules pass. The sets are never cleared, so a second call adds to them, while the
    // rate table is replaced.
    auto ds = db.Consultar(QStringLiteral("SELECT NU_CATEGORIA FROM SFGTBT04_CATEGORIA_EMPREGADO"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) categorias_.insert(ds->Campo(0).Inteiro());
    ds = db.Consultar(QStringLiteral("SELECT CO_CBO FROM SFGTBT05_OCUPACAO_NIVEL_4"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) cbos_.insert(ds->Campo(0).Texto().trimmed());
    ds = db.Consultar(QStringLiteral("SELECT CO_SAQUE FROM SFGTBT06_MOTIVO_SAQUE"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) saques_.insert(ds->Campo(0).Texto().trimmed());
    ds = db.Consultar(QStringLiteral("SELECT CO_MOVIMENTACAO FROM SFGTBT07_TIPO_MOVIMENTACAO"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) movimentacoes_.insert(ds->Campo(0).Texto().trimmed());
    ds = db.Consultar(QStringLiteral("SELECT NU_GRAU_INSTRUCAO FROM SFGTBT09_TIPO_GRAU_INSTRUCAO"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) graus_.insert(ds->Campo(0).Inteiro());
    ds = db.Consultar(QStringLiteral("SELECT CO_SAQUE, CO_MOVIMENTACAO, NU_CATEGORIA FROM SFGTBT23_SAQUE_MVMNO_CATEGORIA"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo())
        combinacoes_.insert(ChaveCombinacao(ds->Campo(0).Texto().trimmed(), ds->Campo(1).Texto().trimmed(), ds->Campo(2).Inteiro()));
    aliquotas_ = LerTabelaAliquotas(db);
    if (!admissoes) return;
    // One row per PIS with its earliest admission. It goes through RegistrarAdmissao so that rows
    // from here and from a caller that scans links itself merge by keeping the minimum.
    ds = db.Consultar(QStringLiteral("SELECT NU_PIS, MIN(DT_ADMISSAO_VINCULO) FROM SFGTBG04_VINCULO_EMPREGATICIO GROUP BY NU_PIS"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) RegistrarAdmissao(ds->Campo(0).Inteiro64(), ds->Campo(1).Data());
}

void TReferenciasMemoria::RegistrarAdmissao(qint64 pis, double admissao) {
    // Missing dates are ignored, so they never become a PIS's earliest admission.
    if (SemData(admissao)) return;
    auto it = menorAdmissao_.find(pis);
    // Keeps the smallest date seen: registering 100, then 80, then 90 for one PIS leaves 80.
    if (it == menorAdmissao_.end()) menorAdmissao_.insert(pis, admissao);
    else if (admissao < *it) *it = admissao;
}

bool TReferenciasMemoria::ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const {
    return combinacoes_.contains(ChaveCombinacao(saque, movimentacao, categoria));
}

TAliquotaCadastro TReferenciasMemoria::AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const {
    TAliquotaCadastro r;
    if (!DataUtil(data)) return r;
    const int mes = AnoMesDe(data);
    // A month of 0 is treated as no rate; AliquotaEmVigor picks the row in force for the category
    // and month.
    const TLinhaAliquota* l = mes == 0 ? nullptr : AliquotaEmVigor(aliquotas_, categoria, mes);
    if (!l) return r;
    r.Aliquota = l->Aliquota;
    r.Minimo = remuneracaoMinima ? l->RemuneracaoMinima : l->SaldoMinimo;
    return r;
}

// Takes a yyyymm directly with no date check, and gives 0 when no row is in force.
double TReferenciasMemoria::AliquotaMes(int categoria, int anoMes) const {
    const TLinhaAliquota* l = AliquotaEmVigor(aliquotas_, categoria, anoMes);
    return l ? l->Aliquota : 0;
}

bool TReferenciasMemoria::AdmitidoAntes(qint64 pis, double data) const {
    // A PIS with no registered admission is never "admitted before"; the comparison is strict, as
    // in the database version.
    const auto it = menorAdmissao_.constFind(pis);
    return it != menorAdmissao_.cend() && *it < data;
}

// ---- registration ---------------------------------------------------------------

QString TRegrasCadastro::ValidarTipoInscricao(int tipo) { return tipo == 1 || tipo == 2 ? QString() : QStringLiteral("0129"); }

// Any type other than 1 or 2 passes here; ValidarTipoInscricao is the rule that reports it.
QString TRegrasCadastro::ValidarInscricao(int tipo, qint64 inscricao) {
    if (tipo == 1 && !Utilitarios.ValidarCNPJ(inscricao)) return QStringLiteral("0021");
    if (tipo == 2 && !Utilitarios.ValidarCEI(inscricao)) return QStringLiteral("0018");
    return {};
}

// ---- worker -----------------------------------------------------------------------

QString TRegrasCadastro::ValidarPis(const QString& pis) { return PisValido(pis) ? QString() : QStringLiteral("0109"); }

QString TRegrasCadastro::ValidarCpf(const QString& cpf) {
    const QString c = cpf.trimmed();
    // CPF is optional: blank passes.
    if (c.isEmpty()) return {};
    // "00000000000" is refused by the zero test before its check digits are computed.
    if (!Utilitarios.EhNumeroPreenchido(c) || c.size() != 11 || c.toLongLong() == 0 || !Utilitarios.ValidarDigitosCPF(c)) return QStringLiteral("0038");
    return {};
}

QString TRegrasCadastro::ValidarNome(const QString& nome) {
    const QString erro = QStringLiteral("0093");
    // The leading-space test runs on the untrimmed text, so " ANA" fails while "ANA " passes.
    if (nome.isEmpty() || nome.startsWith(u' ')) return erro;
    // Letters are upper-cased first, so lower-case input passes the A–Z test; anything else,
    // including digits, gives the error.
    const QString t = Utilitarios.Maiusculas(nome.trimmed());
    for (QChar c : t)
        if (c != u' ' && !(c >= u'A' && c <= u'Z')) return erro;
    // Runs of three and double spaces are judged on the trimmed, upper-cased text.
    if (!Utilitarios.SemRepeticao(t, 3) || !Utilitarios.SemEspacosDuplos(t)) return erro;
    return {};
}

QString TRegrasCadastro::ValidarSexo(int sexo) {
    // 0 is "not given" and has its own code, separate from an out-of-range value.
    if (sexo == 0) return QStringLiteral("0121");
    if (sexo != 1 && sexo != 2) return QStringLiteral("0122");
    return {};
}

QString TRegrasCadastro::ValidarGrauInstrucao(const QString& grau) const {
    const QString g = grau.trimmed();
    if (g.isEmpty()) return QStringLiteral("0071");
    // The nine-digit limit keeps toInt within int range before the table lookup.
    if (!Utilitarios.EhNumeroPreenchido(g) || g.size() > 9 || !ref_.ExisteGrauInstrucao(g.toInt())) return QStringLiteral("0072");
    return {};
}

QString TRegrasCadastro::ValidarCtps(const QString& ctps, int categoria) {
    const QString c = ctps.trimmed();
    // Category 5 is the only one that may leave the card empty.
    if (c.isEmpty()) return categoria == 5 ? QString() : QStringLiteral("0098");
    // "0000005" is the card 5 written to the field's width, not a repeated digit.
    if (!Utilitarios.EhNumeroPreenchido(c) || DigitoRepetido(c)) return QStringLiteral("0099");
    // For category 5 a card is refused, but only after its format has been checked, so a malformed
    // card gives 0099 rather than 0100.
    if (categoria == 5) return QStringLiteral("0100");
    return {};
}

QString TRegrasCadastro::ValidarSerieCtps(const QString& serie, int categoria) {
    const QString s = serie.trimmed();
    // Category 5 must leave the series empty, and no format check applies to it.
    if (categoria == 5) return s.isEmpty() ? QString() : QStringLiteral("0120");
    if (s.isEmpty()) return QStringLiteral("0118");
    if (!Utilitarios.EhNumeroPreenchido(s) || DigitoRepetido(s)) return QStringLiteral("0119");
    return {};
}

// A missing date has its own code; SituacaoData 1 and 2 give separate codes, and any other
// situation passes.
QString TRegrasCadastro::ValidarDataNascimento(double data) {
    if (SemData(data)) return QStringLiteral("0329");
    const int situacao = SituacaoData(data);
    if (situacao == 1) return QStringLiteral("0055");
    if (situacao == 2) return QStringLiteral("0053");
    return {};
}

// ---- link -------------------------------------------------------------------------

QString TRegrasCadastro::ValidarCategoria(const TValoresVinculo& v, bool parcial) const {
    // 255: the screen's "no category chosen".
    if (v.Categoria == 255) return QStringLiteral("0014");
    // 255 is tested first, so "not chosen" and 0 give different codes.
    if (v.Categoria == 0) return QStringLiteral("0015");
    if (!ref_.ExisteCategoria(v.Categoria)) return QStringLiteral("0336");
    // Partial mode stops after the table lookup; the establishment, FPAS and movement checks below
    // are skipped.
    if (parcial) return {};
    const QString movimento = Letra(v.CodigoMovimentacao);
    const QString fpas = v.FpasEmpresa.trimmed();
    // Checks run in this order and the first failure wins: category 6 under inscription type 1
    // gives 0412 even when its FPAS is also wrong.
    if (v.TipoInscricao == 1 && v.Categoria == 6) return QStringLiteral("0412");
    if (v.Categoria != 6 && movimento == u"I4") return QStringLiteral("0406");
    // Category 6 and FPAS "868" go together: either one without the other fails, with a different
    // code for each side.
    if (v.Categoria == 6 && fpas != u"868") return QStringLiteral("0424");
    if (fpas == u"868" && v.Categoria != 6) return QStringLiteral("0431");
    if (movimento == u"I1" && v.Categoria == 6) return QStringLiteral("0433");
    return {};
}

QString TRegrasCadastro::ValidarTipoTomador(int tipo, qint64 inscricao) {
    // Type 0 (no tomador) must carry inscription 0; for types 1 and 2 the number itself is checked
    // by ValidarInscricaoTomador.
    if (tipo < 0 || tipo > 2 || (tipo == 0 && inscricao != 0)) return QStringLiteral("0148");
    return {};
}

QString TRegrasCadastro::ValidarInscricaoTomador(int tipo, qint64 inscricao) {
    if (tipo == 1 && !Utilitarios.ValidarCNPJ(inscricao)) return QStringLiteral("0069");
    if (tipo == 2 && !Utilitarios.ValidarCEI(inscricao)) return QStringLiteral("0054");
    return {};
}

QString TRegrasCadastro::ValidarCbo(const TValoresVinculo& v) const {
    const QString cbo = v.Cbo.trimmed();
    // These run before the empty test, so an empty CBO under category 6 gives 0016, not 0017.
    if (v.Categoria == 6 && cbo != CboDomestico()) return QStringLiteral("0016");
    if (v.Categoria != 6 && cbo == CboDomestico()) return QStringLiteral("0390");
    if (cbo.isEmpty()) return QStringLiteral("0017");
    if (!ref_.ExisteCbo(cbo)) return QStringLiteral("0337");
    return {};
}

QString TRegrasCadastro::ValidarCodigoMovimentacao(const TValoresVinculo& v) const {
    const QString movimento = Letra(v.CodigoMovimentacao);
    if (movimento.isEmpty()) return QStringLiteral("0027");
    // Checked before the table lookup, so an I3 with a positive balance gives 0483 even when I3 is
    // missing from the table.
    if (movimento == u"I3" && v.SaldoRescisorio > 0) return QStringLiteral("0483");
    if (!ref_.ExisteMovimentacao(movimento)) return QStringLiteral("0338");
    return {};
}

QString TRegrasCadastro::ValidarMovimentacaoI5I6(const TValoresVinculo& v) {
    const QString movimento = Letra(v.CodigoMovimentacao);
    const bool i5i6 = movimento == u"I5" || movimento == u"I6";
    const double data = Normal(v.DataMovimentacao);
    // The cut-off applies only to a usable movement date; without one this check passes.
    if (i5i6 && DataUtil(data) && data < Dia(2017, 11, 11)) return QStringLiteral("0509");
    if (movimento == u"I6" && v.Categoria != 4) return QStringLiteral("0510");
    // For these categories an I5 or I6 must carry saque code "07", compared after trimming.
    if (i5i6 && Entre(v.Categoria, {1, 3, 4, 5, 6, 7}) && v.CodigoSaque.trimmed() != u"07") return QStringLiteral("0511");
    return {};
}

QString TRegrasCadastro::ValidarDataAdmissao(const TValoresVinculo& v, bool completo, double menorAdmissaoArquivo) const {
    // Situation 2 is reported before the missing-date test, and situation 1 only after it.
    const double admissao = Normal(v.DataAdmissao);
    const int situacao = SituacaoData(admissao);
    if (situacao == 2) return QStringLiteral("0043");
    // Only the listed categories must give an admission date; the others pass without one.
    if (admissao == DataNula) return Entre(v.Categoria, {1, 3, 4, 5, 6, 7}) ? QStringLiteral("0039") : QString();
    if (situacao == 1) return QStringLiteral("0046");
    if (v.Categoria == 4 && admissao < Dia(1998, 1, 22)) return QStringLiteral("0041");
    if (v.Categoria == 7 && admissao < Dia(2000, 12, 20)) return QStringLiteral("0040");
    // Without completo the checks against the birth date and other links are skipped.
    if (!completo) return {};
    const double nascimento = Normal(v.DataNascimento);
    // Without a usable birth date none of the checks below can apply.
    if (!DataUtil(nascimento)) return {};
    // Admission on the birth day itself also fails (>=).
    if (nascimento >= admissao) return QStringLiteral("0044");
    // Another link of the same worker (in the file or stored) admitted before the birth.
    if (DataUtil(menorAdmissaoArquivo) && menorAdmissaoArquivo < nascimento) return QStringLiteral("0443");
    // The in-file earliest admission is tested first; both sources give the same code.
    if (ref_.AdmitidoAntes(v.PisNumero, nascimento)) return QStringLiteral("0443");
    return {};
}

QString TRegrasCadastro::ValidarDataOpcao(const TValoresVinculo& v) {
    const double opcao = Normal(v.DataOpcao);
    const double admissao = Normal(v.DataAdmissao);
    const int situacao = SituacaoData(opcao);
    if (situacao == 1) return QStringLiteral("0060");
    if (situacao == 2) return QStringLiteral("0382");
    // The option date is required only for the listed categories.
    if (opcao == DataNula) return Entre(v.Categoria, {1, 3, 4, 5, 6, 7}) ? QStringLiteral("0057") : QString();
    const bool comAdmissao = DataUtil(admissao);
    // Example for 0056: category 1, admitted on 1995-05-10 with option on 1995-06-01, passes every
    // earlier check and then fails because an admission on or after this date needs the same
    // option date.
    const double constituicao = Dia(1988, 10, 5);
    if (comAdmissao && opcao < admissao) return QStringLiteral("0059");
    if (Entre(v.Categoria, {1, 3}) && opcao < Dia(1967, 1, 1)) return QStringLiteral("0061");
    if (v.Categoria == 5 && opcao < Dia(1981, 6, 2)) return QStringLiteral("0394");
    // Example: category 1 admitted on 1985-03-01 with option on 1990-01-01 gives 0058 after
    // passing the earlier checks.
    if (Entre(v.Categoria, {1, 3}) && comAdmissao && admissao < constituicao && opcao > constituicao) return QStringLiteral("0058");
    if (v.Categoria == 4 && opcao < Dia(1998, 1, 22)) return QStringLiteral("0180");
    if (v.Categoria == 6 && opcao < Dia(2000, 3, 1)) return QStringLiteral("0182");
    if (v.Categoria == 7 && opcao < Dia(2000, 12, 20)) return QStringLiteral("0181");
    // Since the 1988 constitution the option is the admission itself.
    if (comAdmissao && admissao >= constituicao && opcao != admissao && Entre(v.Categoria, {1, 3, 4, 7})) return QStringLiteral("0056");
    return {};
}

QString TRegrasCadastro::ValidarDataMovimentacao(const TValoresVinculo& v) {
    const double movimento = Normal(v.DataMovimentacao);
    const int situacao = SituacaoData(movimento);
    if (situacao == 1) return QStringLiteral("0051");
    if (situacao == 2) return QStringLiteral("0383");
    // Unlike admission and option, a movement date is required for every category.
    if (movimento == DataNula) return QStringLiteral("0050");
    const double opcao = Normal(v.DataOpcao);
    const double admissao = Normal(v.DataAdmissao);
    // The option is tested before the admission, so a movement earlier than both gives 0426.
    if (DataUtil(opcao) && movimento < opcao) return QStringLiteral("0426");
    if (DataUtil(admissao) && movimento < admissao) return QStringLiteral("0175");
    if (movimento < Dia(1998, 2, 16)) return QStringLiteral("0393");
    // A stored complement month after the movement month fails: complements up to 201805 with a
    // movement in April 2018 (201804) give 0441. 0, meaning none, never fails.
    if (v.UltimaCompetenciaComplemento > AnoMesDe(movimento)) return QStringLiteral("0441");
    return {};
}

QString TRegrasCadastro::ValidarAvisoPrevio(const QString& movimentacao, int aviso) {
    // Tested before the range, so I3 with aviso 2 gives 0423 rather than passing; valid values are
    // 1 to 3.
    if (Letra(movimentacao) == u"I3" && aviso == 2) return QStringLiteral("0423");
    if (aviso < 1 || aviso > 3) return QStringLiteral("0080");
    return {};
}

QString TRegrasCadastro::ValidarDataAviso(const TValoresVinculo& v) {
    const double inicio = Normal(v.DataInicioAviso);
    const int situacao = SituacaoData(inicio);
    if (situacao == 1) return QStringLiteral("0331");
    // A start date with aviso 2 is reported before situation 2, so that combination gives 0145.
    if (inicio != DataNula && v.AvisoPrevio == 2) return QStringLiteral("0145");
    if (situacao == 2) return QStringLiteral("0384");
    if (inicio == DataNula) return {};
    const double admissao = Normal(v.DataAdmissao);
    const double movimento = Normal(v.DataMovimentacao);
    // The start must fall between admission and movement, both inclusive; each end is only checked
    // when usable.
    if ((DataUtil(admissao) && inicio < admissao) || (DataUtil(movimento) && inicio > movimento)) return QStringLiteral("0399");
    return {};
}

// No upper bound is checked here; zero and negatives fail.
QString TRegrasCadastro::ValidarHoras(int horas) { return horas <= 0 ? QStringLiteral("0111") : QString(); }

QString TRegrasCadastro::ValidarReposicao(const QString& reposicao) {
    const QString r = Letra(reposicao);
    if (r.isEmpty()) return QStringLiteral("0114");
    // Compared after Letra, so "s" and " n " pass.
    if (r != u"S" && r != u"N") return QStringLiteral("0115");
    return {};
}

QString TRegrasCadastro::ValidarSaque(const TValoresVinculo& v) const {
    const QString saque = v.CodigoSaque.trimmed();
    if (saque.isEmpty()) return QStringLiteral("0029");
    QString codigo;
    // 0030 survives only when the combination check below passes.
    if (!ref_.ExisteSaque(saque)) codigo = QStringLiteral("0030");
    // The combination is checked whenever a code is given, and wins.
    if (!ref_.ExisteCombinacaoSaque(saque, Letra(v.CodigoMovimentacao), v.Categoria)) codigo = QStringLiteral("0480");
    return codigo;
}

QString TRegrasCadastro::ValidarBanco(const TValoresVinculo& v) {
    const QString banco = v.Banco.trimmed();
    if (!banco.isEmpty()) {
        // The bank must be exactly three digits and not all zeros; leading zeros are allowed, as
        // in "001".
        if (banco.size() != 3 || !Utilitarios.EhNumeroPreenchido(banco) || banco.toInt() == 0) return QStringLiteral("0032");
    } else if (!v.Agencia.trimmed().isEmpty() || !v.ContaBancaria.trimmed().isEmpty()) {
        // An empty bank is an error only when an agency or account is given.
        return QStringLiteral("0031");
    }
    return {};
}

QString TRegrasCadastro::ValidarAgencia(const TValoresVinculo& v) {
    const QString agencia = v.Agencia.trimmed();
    if (!agencia.isEmpty()) {
        // Any numeric length is accepted as long as it is not zero.
        if (!Utilitarios.EhNumeroPreenchido(agencia) || agencia.toLongLong() == 0) return QStringLiteral("0023");
    } else if (!v.Banco.trimmed().isEmpty() || !v.ContaBancaria.trimmed().isEmpty()) {
        return QStringLiteral("0022");
    }
    return {};
}

QString TRegrasCadastro::ValidarConta(const TValoresVinculo& v) {
    const QString conta = v.ContaBancaria.trimmed();
    if (!conta.isEmpty()) {
        if (!Utilitarios.EhNumeroPreenchido(conta) || conta.toLongLong() == 0) return QStringLiteral("0150");
        // Only reached with a valid account: it then reports the missing bank with the bank rule's
        // code, and the missing agency with the agency rule's.
        if (v.Banco.trimmed().isEmpty()) return QStringLiteral("0032");
        if (v.Agencia.trimmed().isEmpty()) return QStringLiteral("0023");
    } else if (!v.Banco.trimmed().isEmpty() || !v.Agencia.trimmed().isEmpty()) {
        // A bank or agency without an account is reported with the account's format code.
        return QStringLiteral("0150");
    }
    return {};
}

// ---- termination data ---------------------------------------------------------------

QString TRegrasCadastro::ConferirMinimo(int categoria, qint64 valor, double data) const {
    // Zero and negative values are never held to the minimum.
    if (valor <= 0) return {};
    // The rate row is taken in force at the given date; its minimum is in units and is rounded to
    // cents below.
    const TAliquotaCadastro a = ref_.AliquotaVigente(categoria, data, true);
    // Example: a minimum of 1212.00 becomes 121200 cents, so 121199 goes on to the rate test. With
    // no rate row the minimum is 0 and every positive value passes here.
    if (valor >= std::llround(a.Minimo * 100.0)) return {};
    // The rate is compared in hundredths, so 2.0 becomes 200 and 8.0 becomes 800; any other rate
    // below the minimum returns no code.
    const qint64 aliquota = std::llround(a.Aliquota * 100.0);
    if (aliquota == 200) return QStringLiteral("0447");
    if (aliquota == 800) return QStringLiteral("0448");
    return {};
}

QString TRegrasCadastro::ValidarDataDissidio(const TValoresVinculo& v) {
    const double dissidio = Normal(v.DataDissidio);
    const int situacao = SituacaoData(dissidio);
    if (situacao == 2) return QStringLiteral("0472");
    // The award date is optional, and with none the situation-1 and ordering checks do not apply.
    if (dissidio == DataNula) return {};
    if (situacao == 1) return QStringLiteral("0048");
    const double admissao = Normal(v.DataAdmissao);
    const double movimento = Normal(v.DataMovimentacao);
    // Ordering checks use the admission and movement dates only when usable.
    if (DataUtil(admissao) && dissidio < admissao) return QStringLiteral("0047");
    // The award must come after the termination.
    if (DataUtil(movimento) && movimento >= dissidio) return QStringLiteral("0409");
    return {};
}

QString TRegrasCadastro::ValidarValorDissidio(const TValoresVinculo& v) {
    // The raw date is tested, so 0 and DataNula both count as no date.
    const bool comData = !SemData(v.DataDissidio);
    // A nonzero value needs a date and a date needs a nonzero value. Negative values pass the I3
    // and origin checks, which only apply to positive values.
    if (v.ValorDissidio != 0) {
        if (!comData) return QStringLiteral("0191");
        if (v.ValorDissidio > 0 && Letra(v.CodigoMovimentacao) == u"I3") return QStringLiteral("0444");
        // An empty origin is read as "N".
        const QString origem = Letra(v.OrigemSaldo).isEmpty() ? QStringLiteral("N") : Letra(v.OrigemSaldo);
        if (v.ValorDissidio > 0 && origem != u"N") return QStringLiteral("0482");
    } else if (comData) {
        return QStringLiteral("0136");
    }
    return {};
}

QString TRegrasCadastro::ValidarTipoPensao(const QString& tipoPensao) {
    const QString tipo = Letra(tipoPensao);
    if (tipo.isEmpty()) return QStringLiteral("0081");
    // Only N, P and V are accepted, after Letra.
    if (tipo != u"N" && tipo != u"P" && tipo != u"V") return QStringLiteral("0082");
    return {};
}

QString TRegrasCadastro::ValidarPensaoPercentual(const QString& tipo, qint64 percentual, bool importacao) {
    // Only type P is held to a percentage; the percentage is x100, so 10000 is 100,00 %.
    if (Letra(tipo) != u"P") return {};
    if (percentual <= 0) return QStringLiteral("0183");
    if (importacao && percentual > 10000) return QStringLiteral("0378");  // more than 100,00 %
    return {};
}

QString TRegrasCadastro::ValidarPensaoValor(const QString& tipo, qint64 valor) {
    // Only type V needs a positive value.
    if (Letra(tipo) == u"V" && valor <= 0) return QStringLiteral("0210");
    return {};
}

QString TRegrasCadastro::ValidarAvisoIndenizado(const TValoresVinculo& v) const {
    const bool i3 = Letra(v.CodigoMovimentacao) == u"I3";
    // Aviso 2 requires a positive indemnified value.
    if (v.AvisoPrevio == 2 && v.AvisoPrevioIndenizado <= 0) return QStringLiteral("0391");
    // With aviso 1 or 3 a positive value is refused unless the movement is I3, which the next line
    // then refuses anyway with its own code.
    if ((v.AvisoPrevio == 1 || v.AvisoPrevio == 3) && v.AvisoPrevioIndenizado > 0 && !i3) return QStringLiteral("0392");
    if (v.AvisoPrevioIndenizado > 0 && i3) return QStringLiteral("0428");
    // Once the shape checks pass, the value is held to the minimum in force on the movement date.
    return ConferirMinimo(v.Categoria, v.AvisoPrevioIndenizado, v.DataMovimentacao);
}

QString TRegrasCadastro::ValidarRemuneracaoAnterior(const TValoresVinculo& v) const {
    // Only a positive value is checked.
    if (v.RemuneracaoAnterior <= 0) return {};
    // Refused whenever an award date is present.
    if (!SemData(v.DataDissidio)) return QStringLiteral("0186");
    const double admissao = Normal(v.DataAdmissao);
    const double movimento = Normal(v.DataMovimentacao);
    // With no usable movement date neither the same-month test nor the minimum can be judged.
    if (!DataUtil(movimento)) return {};
    // Admitted in the termination month: there is no previous month.
    if (DataUtil(admissao) && AnoMesDe(admissao) == AnoMesDe(movimento)) return QStringLiteral("0425");
    // The minimum comes from the month before the movement: a movement on 2019-03-15 is checked at
    // 2019-02-15. QDate::addMonths keeps the day in range, so 2019-03-31 becomes 2019-02-28.
    return ConferirMinimo(v.Categoria, v.RemuneracaoAnterior, DataDeQDate(QDateDeData(movimento).addMonths(-1)));
}

QString TRegrasCadastro::ValidarRemuneracaoRescisao(const TValoresVinculo& v) const {
    if (v.RemuneracaoRescisao <= 0) return {};
    if (!SemData(v.DataDissidio)) return QStringLiteral("0187");
    // Held to the minimum in force on the movement date itself.
    return ConferirMinimo(v.Categoria, v.RemuneracaoRescisao, v.DataMovimentacao);
}

QString TRegrasCadastro::ValidarRemuneracaoI3(const QString& movimentacao, qint64 remuneracoes, bool participacao) {
    if (Letra(movimentacao) != u"I3") return {};
    // Only I3 requires remuneration; the participacao flag only changes which code is returned.
    if (remuneracoes == 0) return participacao ? QStringLiteral("0455") : QStringLiteral("0225");
    return {};
}

// ---- balance complements ----------------------------------------------------------------

QString TRegrasCadastro::PodeIncluirComplemento(double dataDissidio, const QString& movimentacao) {
    // A complement is refused when an award date is present or the movement is I3.
    if (!SemData(dataDissidio) || Letra(movimentacao) == u"I3") return QStringLiteral("0489");
    return {};
}

QString TRegrasCadastro::ValidarCompetencia(const QString& mesTexto, const QString& anoTexto, double dataOpcao,
                                            double dataMovimentacao, bool permitirVazio) {
    // After NumeroTexto, "" is 0 and any non-digit text is -1, which fails the range test below.
    const int mes = NumeroTexto(mesTexto.trimmed());
    const int ano = NumeroTexto(anoTexto.trimmed());
    // An empty pair passes only when permitted; without permitirVazio, an empty month becomes 0
    // and gives 0034.
    if (permitirVazio && mes == 0 && ano == 0) return {};
    // The year must be typed with at least four characters, so "19" fails even though it is
    // numeric.
    if (mes < 1 || mes > 12 || ano < 0 || anoTexto.trimmed().size() < 4) return QStringLiteral("0034");
    if (ano <= 1966) return QStringLiteral("0102");
    // Example: "3" and "2019" give 201903.
    const int anoMes = ano * 100 + mes;
    // A link without the date is not held to it.
    const int opcao = AnoMesDe(dataOpcao);
    const int movimento = AnoMesDe(dataMovimentacao);
    // The option and movement months are inclusive bounds, and each applies only when its date
    // gives a month.
    if (opcao != 0 && anoMes < opcao) return QStringLiteral("0395");
    if (movimento != 0 && anoMes > movimento) return QStringLiteral("0411");
    return {};
}

QString TRegrasCadastro::ValidarRemuneracaoCompetencia(int mes, int ano, qint64 remuneracao) {
    // Month 0 and year 0 together mean no competence.
    const bool semCompetencia = mes == 0 && ano == 0;
    // A positive remuneration needs a competence, and a competence needs a nonzero remuneration.
    if (semCompetencia && remuneracao > 0) return QStringLiteral("0355");
    if (!semCompetencia && remuneracao == 0) return QStringLiteral("0356");
    return {};
}

}  // namespace kdvl
