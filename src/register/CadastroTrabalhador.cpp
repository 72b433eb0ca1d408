/*
 * Backs the worker and link form. It maps fields to database columns and screen pages, normalises
 * typed values, and runs an ordered chain of checks that stops at the first refusal and names the
 * field to focus. Writes go through `Executar`, which clears the code and hands the operation to
 * `TTransacao`. The rescission balance comes either from the bank accounts or from a value the
 * employer gives; `SaldoFormulario` decides which, and `DefinirSaldo` stores it. A text form of
 * NAME=value lines is read and written through one table of per-column reader and writer
 * functions. `LerFormulario` fills a `TTrabalhador`, and `Validar` normalises before it checks.
 */
#include "register/CadastroTrabalhador.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Falha.h"
#include "core/TextoData.h"
#include "core/Transacao.h"
#include "register/ContaSaldoTrabalhador.h"
#include "register/Rescisao.h"
#include "register/Vinculo.h"

#include <cmath>
#include <functional>
#include <limits>

namespace kdvl {

namespace {

using C = TCampoTrabalhador;

// Pairs a form field with the column name that `ColunaCampo` reports for it.
struct TColunaCampo {
    C campo;
    const char* coluna;
};

// One column per field; the form of kdvl-cli and its refusals use these names.
constexpr TColunaCampo kColunas[] = {
    {C::Pis, "NU_PIS"},
    {C::Cpf, "NU_INSCRICAO_CPF"},
    {C::Categoria, "NU_CATEGORIA"},
    {C::CodigoMovimentacao, "CO_MOVIMENTACAO"},
    {C::Nome, "NO_EMPREGADO"},
    {C::Sexo, "IC_SEXO"},
    {C::GrauInstrucao, "NU_GRAU_INSTRUCAO"},
    {C::Cbo, "CO_CBO"},
    {C::Ctps, "NU_CTPS"},
    {C::SerieCtps, "NU_SERIE_CTPS"},
    {C::DataNascimento, "DT_NASCIMENTO"},
    {C::DataAdmissao, "DT_ADMISSAO_VINCULO"},
    {C::DataOpcao, "DT_OPCAO"},
    {C::DataMovimentacao, "DT_MOVIMENTACAO_VINCULO"},
    {C::AvisoPrevio, "IC_AVISO_PREVIO"},
    {C::DataInicioAviso, "DT_INICIO_AVISO_PRVO"},
    {C::HorasSemanais, "QT_HORAS_TRBS_SMNA"},
    {C::ReposicaoVaga, "IC_REPOSICAO_VAGAS"},
    {C::CodigoSaque, "CO_SAQUE"},
    {C::TipoInscricaoTomador, "NU_TIPO_INSO_TMDR"},
    {C::InscricaoTomador, "NU_INSCRICAO_TMDR"},
    {C::Banco, "NU_BANCO_CONTA"},
    {C::Agencia, "NU_AGENCIA_CONTA"},
    {C::ContaBancaria, "NU_CONTA_BANCARIA"},
    {C::DataDissidio, "DT_DISSIDIO"},
    {C::ValorDissidio, "VR_DISSIDIO"},
    {C::RemuneracaoAnterior, "VR_REMUNERACAO_ANTERIOR_RSCSO"},
    {C::RemuneracaoRescisao, "VR_REMUNERACAO_RESCISAO"},
    {C::AvisoPrevioIndenizado, "VR_AVISO_PREVIO"},
    {C::TipoPensao, "IC_TIPO_PNSO_ALMNA"},
    {C::ValorPensao, "VR_PENSAO_ALMNA"},
    {C::TelefoneCelular, "NU_TEL_CELULAR"},
    {C::Consignado, "IC_CONSIGNADO"},
    {C::InstituicaoConsignataria, "CO_INSTITUICAO_CNSGTRA"},
    {C::ContratoConsignado, "NU_CONTRATO"},
    {C::VagaPne, "IC_VAGA_PNE"},
    {C::VagaAplicativo, "IC_APP_EN_NORVA"},
    {C::CboReposicao, "CO_CBO_REPOSICAO"},
    {C::DDDRecrutador, "NU_DDD_TEL_RCTDOR"},
    {C::TelefoneRecrutador, "NU_TEL_RCTDOR"},
    {C::EmailRecrutador, "END_EMAIL"},
};

// Rounds to the nearest cent, so 10.5 gives 1050 and 0.004 gives 0. Comparisons with zero
// therefore ignore amounts below half a cent.
qint64 Centavos(double v) { return std::llround(v * 100.0); }

bool EhData(double d) { return !SemData(d); }

// A date field as the form reads it: "" when it may be accepted, else the code.
QString SintaxeData(double d, const QString& invalido, const QString& vazio) {
    // Tested first, so a date that did not read always yields the `invalido` code.
    if (d == DataNaoConvertida) return invalido;
    if (SemData(d)) return vazio;
    return {};
}

}  // namespace

// Searches the table linearly. A field with no entry, such as `C::Nenhum`, gives an empty string.
QString ColunaCampo(TCampoTrabalhador campo) {
    for (const TColunaCampo& c : kColunas)
        if (c.campo == campo) return QString::fromLatin1(c.coluna);
    return {};
}

// Any field not listed, `C::Nenhum` included, belongs to the registration page.
TPaginaTrabalhador PaginaCampo(TCampoTrabalhador campo) {
    switch (campo) {
        case C::TipoInscricaoTomador:
        case C::InscricaoTomador:
        case C::Banco:
        case C::Agencia:
        case C::ContaBancaria:
        case C::DataDissidio:
        case C::ValorDissidio:
        case C::RemuneracaoAnterior:
        case C::RemuneracaoRescisao:
        case C::AvisoPrevioIndenizado:
        case C::TipoPensao:
        case C::ValorPensao: return TPaginaTrabalhador::Financeiros;
        case C::InstituicaoConsignataria:
        case C::ContratoConsignado:
        case C::VagaPne:
        case C::VagaAplicativo:
        case C::CboReposicao:
        case C::DDDRecrutador:
        case C::TelefoneRecrutador:
        case C::EmailRecrutador: return TPaginaTrabalhador::Consignado;
        default: return TPaginaTrabalhador::Cadastrais;
    }
}

// Pads the CBO to six digits, so "1234" becomes "001234". The loan contract is capped at 15
// characters. Any loan flag other than "S" becomes "N", and an empty pension type becomes "N".
void TCadastroTrabalhador::Normalizar() {
    TVinculo& v = t_.Vinculo();
    const QString cbo = v.Cbo.trimmed();
    if (!cbo.isEmpty()) v.Cbo = cbo.rightJustified(6, u'0');
    v.CodigoMovimentacao = v.CodigoMovimentacao.trimmed().toUpper();
    v.CodigoSaque = v.CodigoSaque.trimmed();
    v.ContratoConsignado = v.ContratoConsignado.trimmed().toUpper().left(15);
    v.Consignado = v.Consignado.trimmed().toUpper() == QStringLiteral("S") ? QStringLiteral("S") : QStringLiteral("N");
    // The job-replacement list is not offered on the form: "Não" unless given.
    v.ReposicaoVaga = v.ReposicaoVaga.trimmed().toUpper();
    if (v.ReposicaoVaga.isEmpty()) v.ReposicaoVaga = QStringLiteral("N");
    for (QString* s : {&v.VagaPne, &v.VagaAplicativo}) *s = s->trimmed().toUpper();
    const QString cboReposicao = v.CboReposicao.trimmed();
    v.CboReposicao = cboReposicao.isEmpty() ? QString() : cboReposicao.rightJustified(6, u'0');
    // With no tomador type the inscription is cleared. `Validar` also skips both tomador rules for
    // type 0.
    if (v.TipoInscricaoTomador == 0) v.InscricaoTomador = 0;
    TRescisao& r = v.Rescisao();
    r.TipoPensao = r.TipoPensao.trimmed().toUpper();
    if (r.TipoPensao.isEmpty()) r.TipoPensao = QStringLiteral("N");
}

// The balance is editable only when there is no dissídio date, the dissídio value rounds to zero
// cents, and the movement code is not I3. When the key lacks a type, PIS or admission date, the
// defaults of `TSaldoFormulario` are returned without querying.
TSaldoFormulario TCadastroTrabalhador::SaldoFormulario() {
    TVinculo& v = t_.Vinculo();
    TRescisao& r = v.Rescisao();
    TSaldoFormulario s;
    s.Editavel = !EhData(r.DataDissidio) && Centavos(r.ValorDissidio) == 0 &&
                 v.CodigoMovimentacao.trimmed().toUpper() != QStringLiteral("I3");
    TChaveVinculo chave = v.Chave();
    // The link's PIS may still be zero before validation, so the worker's PIS number is used
    // instead.
    if (chave.Pis == 0) chave.Pis = t_.PisNumero();
    if (chave.Tipo <= 0 || chave.Pis <= 0 || SemData(chave.Admissao)) return s;
    TContaSaldoTrabalhador contas;
    s.DoBanco = contas.TemContaComSaldo(chave);
    if (s.Editavel) {
        // Sums the rescission balance of the link's accounts whose PIS situation is 1. This query
        // runs only when the value is editable.
        auto ds = BancoDados->Consultar(
            QStringLiteral("SELECT SUM(VR_SALDO_RESCISORIO) AS SOMA FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + chave.Condicao() +
            QStringLiteral(" AND NU_SITUACAO_PIS = 1"));
        if (!ds->Vazio()) s.InformadoBanco = ds->Campo(QStringLiteral("SOMA")).Real();
    }
    return s;
}

// The origin is "C" when the bank holds a balance account, else "E" when the employer's value is
// at least half a cent, else "N". A positive bank value always wins. For example, with no bank
// account, bank 0 and employer 150.00, the result is "E" with 150.00. With a bank account and the
// same inputs it is "C" with 0.
void TCadastroTrabalhador::DefinirSaldo(double informadoBanco, double informadoEmpregador) {
    TRescisao& r = t_.Vinculo().Rescisao();
    // Recomputes `SaldoFormulario`, which queries the database again.
    const bool doBanco = SaldoFormulario().DoBanco;
    r.OrigemSaldo = doBanco                            ? QStringLiteral("C")
                    : Centavos(informadoEmpregador) > 0 ? QStringLiteral("E")
                                                        : QStringLiteral("N");
    if (Centavos(informadoBanco) > 0)
        r.SaldoRescisorio = informadoBanco;
    else
        r.SaldoRescisorio = !doBanco && Centavos(informadoEmpregador) > 0 ? informadoEmpregador : 0;
}

// Normalises first and copies the worker's PIS into the link when the link's is zero. Steps run in
// table order, and the first refusal records its field and stops the run. If a step throws, the
// code comes from `CodigoDaFalha` and the field stays `Nenhum`.
bool TCadastroTrabalhador::Validar(TCampoTrabalhador* campo) {
    Normalizar();
    TTrabalhador& t = t_;
    TVinculo& v = t.Vinculo();
    if (v.Pis == 0) v.Pis = t.PisNumero();
    TRescisao& r = v.Rescisao();

    // A rule of an entity: its code becomes the form's.
    auto regra = [this](TNegocio& dono, bool passou) {
        CodigoMensagem = passou ? QString() : dono.CodigoMensagem;
        return passou;
    };
    // A check of the form itself.
    auto codigo = [this](const QString& c) {
        CodigoMensagem = c;
        return c.isEmpty();
    };
    // Read after `Normalizar`, so the comparisons are made on trimmed, upper-cased flags.
    const bool consignado = v.Consignado == QStringLiteral("S");
    const bool reposicao = v.ReposicaoVaga == QStringLiteral("S");

    // Order matters. A date's syntax is checked before its rule, so the rule never sees an
    // unreadable date, and some fields appear more than once. Steps written as "X || regra(...)"
    // skip the rule when X holds and pass without touching the code.
    const std::initializer_list<std::pair<C, std::function<bool()>>> regras = {
        {C::Pis, [&] { return regra(t, t.ValidarPis()); }},
        {C::Cpf, [&] { return regra(t, t.ValidarCpf()); }},
        {C::Categoria, [&] { return regra(v, v.ValidarCategoria(false)); }},
        {C::CodigoMovimentacao, [&] { return regra(v, v.ValidarMovimentacaoI5I6()); }},
        {C::Nome, [&] { return regra(t, t.ValidarNome()); }},
        {C::Sexo, [&] { return regra(t, t.ValidarSexo()); }},
        {C::GrauInstrucao, [&] { return regra(t, t.ValidarGrauInstrucao()); }},
        {C::Cbo, [&] { return regra(v, v.ValidarCbo()); }},
        {C::Ctps, [&] { return regra(t, t.ValidarCtps(true)); }},
        {C::SerieCtps, [&] { return regra(t, t.ValidarSerieCtps(true)); }},
        {C::DataNascimento, [&] { return codigo(SintaxeData(t.DataNascimento, QStringLiteral("0055"), QStringLiteral("0329"))); }},
        {C::DataNascimento, [&] { return regra(t, t.ValidarDataNascimento()); }},
        {C::DataAdmissao, [&] { return codigo(SintaxeData(v.DataAdmissao, QStringLiteral("0046"), QStringLiteral("0039"))); }},
        {C::DataAdmissao, [&] { return regra(v, v.ValidarDataAdmissao(true)); }},
        // An empty option date is the rule's to judge: not every category needs one.
        {C::DataOpcao, [&] { return codigo(SintaxeData(v.DataOpcao, QStringLiteral("0060"), QString())); }},
        {C::DataOpcao, [&] { return regra(v, v.ValidarDataOpcao()); }},
        {C::DataMovimentacao,
         [&] { return codigo(SintaxeData(v.DataMovimentacao, QStringLiteral("0051"), QStringLiteral("0050"))); }},
        {C::DataMovimentacao, [&] { return regra(v, v.ValidarDataMovimentacao()); }},
        {C::CodigoMovimentacao, [&] { return regra(v, v.ValidarCodigoMovimentacao()); }},
        {C::AvisoPrevio, [&] { return regra(v, v.ValidarAvisoPrevio()); }},
        {C::DataInicioAviso, [&] { return regra(v, v.ValidarDataAviso()); }},
        {C::HorasSemanais, [&] { return regra(v, v.ValidarHoras()); }},
        {C::ReposicaoVaga, [&] { return regra(v, v.ValidarReposicao()); }},
        {C::CodigoSaque, [&] { return regra(v, v.ValidarSaque()); }},
        {C::TipoInscricaoTomador,
         [&] { return v.TipoInscricaoTomador == 0 || regra(v, v.ValidarTipoTomador()); }},
        {C::InscricaoTomador,
         [&] { return v.TipoInscricaoTomador == 0 || regra(v, v.ValidarInscricaoTomador()); }},
        {C::Banco, [&] { return regra(v, v.ValidarBanco()); }},
        {C::Agencia, [&] { return regra(v, v.ValidarAgencia()); }},
        {C::ContaBancaria, [&] { return regra(v, v.ValidarConta()); }},
        {C::DataDissidio, [&] { return codigo(r.DataDissidio == DataNaoConvertida ? QStringLiteral("0048") : QString()); }},
        {C::DataDissidio, [&] { return !EhData(r.DataDissidio) || regra(r, r.ValidarDataDissidio()); }},
        {C::ValorDissidio, [&] { return regra(r, r.ValidarValorDissidio()); }},
        {C::RemuneracaoRescisao, [&] { return regra(r, r.ValidarRemuneracaoI3(false)); }},
        {C::RemuneracaoAnterior, [&] { return regra(r, r.ValidarRemuneracaoAnterior()); }},
        {C::RemuneracaoRescisao, [&] { return regra(r, r.ValidarRemuneracaoRescisao()); }},
        {C::AvisoPrevioIndenizado, [&] { return regra(r, r.ValidarAvisoIndenizado()); }},
        {C::TipoPensao, [&] { return regra(r, r.ValidarTipoPensao()); }},
        {C::ValorPensao, [&] { return regra(r, r.ValidarPensaoPercentual()); }},
        {C::ValorPensao, [&] { return regra(r, r.ValidarPensaoValor()); }},
        {C::TelefoneCelular, [&] { return regra(t, t.ValidarCelular()); }},
        {C::InstituicaoConsignataria, [&] { return !consignado || regra(v, v.ValidarInstituicao()); }},
        {C::ContratoConsignado, [&] { return !consignado || regra(v, v.ValidarContrato()); }},
        {C::Cpf, [&] { return codigo(consignado && t.Cpf.trimmed().isEmpty() ? QStringLiteral("0499") : QString()); }},
        {C::VagaPne, [&] { return codigo(reposicao && v.VagaPne.isEmpty() ? QStringLiteral("0496") : QString()); }},
        {C::VagaAplicativo, [&] { return codigo(reposicao && v.VagaAplicativo.isEmpty() ? QStringLiteral("0497") : QString()); }},
        {C::CboReposicao, [&] { return codigo(reposicao && v.CboReposicao.isEmpty() ? QStringLiteral("0493") : QString()); }},
        {C::DDDRecrutador,
         [&] { return codigo(reposicao && (v.DDDRecrutador < 10 || v.DDDRecrutador > 99) ? QStringLiteral("0500") : QString()); }},
        {C::TelefoneRecrutador,
         [&] { return codigo(reposicao && v.TelefoneRecrutador < 10000000 ? QStringLiteral("0501") : QString()); }},
        {C::EmailRecrutador,
         [&] { return codigo(reposicao && v.EmailRecrutador.trimmed().isEmpty() ? QStringLiteral("0498") : QString()); }},
        {C::EmailRecrutador, [&] { return !reposicao || regra(v, v.ValidarEmailRecrutador()); }},
        // The balance rule last: the pay fields are where a value is missing.
        {C::RemuneracaoAnterior, [&] { return regra(r, r.ValidarValoresParticipacao()); }},
    };

    C falho = C::Nenhum;
    bool ok = true;
    try {
        for (const auto& [c, passo] : regras) {
            if (passo()) continue;
            falho = c;
            ok = false;
            break;
        }
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        ok = false;
    }
    // A run in which every step passed leaves no code.
    if (ok) CodigoMensagem.clear();
    // Failures of one field that another field causes put the focus there.
    const QString& m = CodigoMensagem;
    // A category refused with 0406 or 0433 moves the focus to the movement code. An admission date
    // refused with 0443 moves it to the birth date.
    if (falho == C::Categoria && (m == QStringLiteral("0406") || m == QStringLiteral("0433"))) falho = C::CodigoMovimentacao;
    if (falho == C::DataAdmissao && m == QStringLiteral("0443")) falho = C::DataNascimento;
    // Within the bank group the focus follows the code, whichever of the three fields failed. For
    // example, 0022 from the account rule focuses the agency.
    if (falho == C::Banco || falho == C::Agencia || falho == C::ContaBancaria) {
        if (m == QStringLiteral("0023") || m == QStringLiteral("0022")) falho = C::Agencia;
        else if (m == QStringLiteral("0032") || m == QStringLiteral("0031")) falho = C::Banco;
        else if (m == QStringLiteral("0150")) falho = C::ContaBancaria;
    }
    // `campo` is optional. It receives `Nenhum` on success and on an exception.
    if (campo) *campo = falho;
    return ok;
}

// True when at least one complement row exists for the link's key. FIRST 1 stops the query at one
// row.
bool TCadastroTrabalhador::TemComplementos() {
    const TChaveVinculo chave = t_.Vinculo().Chave();
    return BancoDados->Consultar(QStringLiteral("SELECT FIRST 1 NU_PIS FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") + chave.Condicao())
               ->Quantidade() > 0;
}

double TCadastroTrabalhador::SomaContas() {
    TContaSaldoTrabalhador contas;
    return contas.SomaSaldos(t_.Vinculo().Chave());
}

// States 2 and 3 get question 0445; every other state gets 0036.
QString TCadastroTrabalhador::PerguntaExclusao() const {
    const int estado = t_.Vinculo().EstadoMovimento;
    return estado == 2 || estado == 3 ? QStringLiteral("0445") : QStringLiteral("0036");
}

// Clears the code so that only this operation's refusal or failure remains. The operation sets
// `CodigoMensagem` itself when the entity refuses.
bool TCadastroTrabalhador::Executar(const std::function<bool()>& operacao) {
    CodigoMensagem.clear();
    return TTransacao::Executar(*BancoDados, CodigoMensagem, operacao);
}

bool TCadastroTrabalhador::Incluir() {
    return Executar([this] {
        if (t_.Incluir()) return true;
        CodigoMensagem = t_.CodigoMensagem;
        return false;
    });
}

bool TCadastroTrabalhador::Alterar(bool excluirComplementos) {
    // A closed or collected link keeps the values it was closed with.
    const int estado = t_.Vinculo().EstadoMovimento;
    if (estado == 2 || estado == 3) {
        CodigoMensagem = QStringLiteral("0690");
        return false;
    }
    // The deletion of complements runs inside the same `Executar` call as the alteration.
    return Executar([this, excluirComplementos] {
        if (excluirComplementos) {
            // A dissídio takes the place of the complements: they go, and so does their deposit.
            const QString condicao = t_.Vinculo().Chave().Condicao();
            BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") + condicao);
            BancoDados->Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 0 WHERE ") +
                                 condicao);
            // Mirrors the UPDATE in memory, so the link object agrees with the stored deposit of
            // 0.
            t_.Vinculo().Rescisao().DepositoComplemento = 0;
        }
        if (t_.Alterar(false)) return true;
        CodigoMensagem = t_.CodigoMensagem;
        return false;
    });
}

bool TCadastroTrabalhador::Excluir() {
    return Executar([this] {
        if (t_.ExcluirVinculos(false)) return true;
        CodigoMensagem = t_.CodigoMensagem;
        return false;
    });
}

// Each query yields "code - description" items, except the CBO list, which yields bare codes. LPAD
// pads numeric codes to two digits, so 1 becomes "01".
QString ConsultaListaTrabalhador(TListaTrabalhador lista) {
    switch (lista) {
        case TListaTrabalhador::Categoria:
            return QStringLiteral("SELECT LPAD(NU_CATEGORIA, 2, '0') || ' - ' || COALESCE(DE_CATEGORIA, '') "
                                  "FROM SFGTBT04_CATEGORIA_EMPREGADO ORDER BY NU_CATEGORIA");
        case TListaTrabalhador::GrauInstrucao:
            return QStringLiteral("SELECT LPAD(NU_GRAU_INSTRUCAO, 2, '0') || ' - ' || COALESCE(DE_GRAU_INSTRUCAO, '') "
                                  "FROM SFGTBT09_TIPO_GRAU_INSTRUCAO ORDER BY NU_GRAU_INSTRUCAO");
        case TListaTrabalhador::Cbo: return QStringLiteral("SELECT CO_CBO FROM SFGTBT05_OCUPACAO_NIVEL_4 ORDER BY CO_CBO");
        case TListaTrabalhador::Movimentacao:
            return QStringLiteral("SELECT TRIM(CO_MOVIMENTACAO) || ' - ' || COALESCE(DE_MOVIMENTACAO, '') "
                                  "FROM SFGTBT07_TIPO_MOVIMENTACAO ORDER BY CO_MOVIMENTACAO");
        case TListaTrabalhador::Saque:
            return QStringLiteral("SELECT TRIM(CO_SAQUE) || ' - ' || COALESCE(DE_SAQUE, '') FROM SFGTBT06_MOTIVO_SAQUE ORDER BY CO_SAQUE");
        case TListaTrabalhador::Instituicao:
            return QStringLiteral("SELECT TRIM(CO_INSTITUICAO_CNSGTRA) || ' - ' || COALESCE(DE_INSTITUICAO_CNSGTRA, '') "
                                  "FROM SFGTBT24_INSTITUICAO_CNSGTRA ORDER BY CO_INSTITUICAO_CNSGTRA");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Keeps the text before the first " - ", so "01 - X" gives "01". An item with no separator, such
// as a CBO code, comes back whole.
QString CodigoItemLista(const QString& item) { return item.section(QStringLiteral(" - "), 0, 0).trimmed(); }

// ---- the text form ----------------------------------------------------------

namespace {

enum class TTipoValor { Texto, Inteiro, Data, Dinheiro };

// One line of the text form: the column name, how its value is checked, and how it is read from
// and written to a `TTrabalhador`.
struct TCampoTexto {
    const char* coluna;
    TTipoValor tipo;
    // A null writer means the column is never written to the worker from a form, read-only or not.
    bool somenteLeitura;  // shown, not taken from a form
    std::function<QString(TTrabalhador&)> ler;
    std::function<void(TTrabalhador&, const QString&)> gravar;
};

// Both a missing date and an unreadable one show as empty text.
QString TextoData(double d) { return SemData(d) || d == DataNaoConvertida ? QString() : DataParaTexto(d); }

// Formats whole cents with a dot, so -12.5 gives "-12.50" and 3.07 gives "3.07". An amount below
// half a cent gives "0.00".
QString TextoDinheiro(double v) {
    const qint64 c = Centavos(v);
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3").arg(c < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

double LerData(const QString& s) { return LerTextoData(s, false, QDate()); }
// Accepts a comma as the decimal sign, so "12,50" gives 12.5. Empty text gives 0.
double LerDinheiro(const QString& s) {
    QString n = s.trimmed();
    n.replace(u',', u'.');
    return n.isEmpty() ? 0 : n.toDouble();
}
// Text that does not read as a number gives 0, as `toLongLong` returns on failure.
qint64 LerInteiro(const QString& s) { return s.trimmed().toLongLong(); }

// These macros build the reader and writer lambdas for each column. Writers trim text, and
// `SET_NUM` casts to the field's own type.
#define TXT(campo) [](TTrabalhador& t) { return campo; }
#define NUM(campo) [](TTrabalhador& t) { return QString::number(campo); }
#define DAT(campo) [](TTrabalhador& t) { return TextoData(campo); }
#define DIN(campo) [](TTrabalhador& t) { return TextoDinheiro(campo); }
#define SET_TXT(campo) [](TTrabalhador& t, const QString& s) { campo = s.trimmed(); }
#define SET_NUM(campo) [](TTrabalhador& t, const QString& s) { campo = static_cast<decltype(campo)>(LerInteiro(s)); }
#define SET_DAT(campo) [](TTrabalhador& t, const QString& s) { campo = LerData(s); }
#define SET_DIN(campo) [](TTrabalhador& t, const QString& s) { campo = LerDinheiro(s); }
#define V t.Vinculo()
#define R t.Vinculo().Rescisao()

// The form, in the order of the screen's pages.
const std::vector<TCampoTexto>& CamposTexto() {
    // Built once. Its order is the order `CamposFormulario` writes and the only set of names
    // `LerFormulario` accepts.
    static const std::vector<TCampoTexto> campos{
        {"NU_TIPO_INSO_EMPRA", TTipoValor::Inteiro, false, NUM(V.TipoInscricao), SET_NUM(V.TipoInscricao)},
        {"NU_INSCRICAO", TTipoValor::Inteiro, false, NUM(V.Inscricao), SET_NUM(V.Inscricao)},
        {"NU_PIS", TTipoValor::Texto, false, TXT(t.Pis),
         [](TTrabalhador& t, const QString& s) {
             // The PIS is stored both as the worker's text and as the link's number. Text that is
             // not numeric puts 0 in the link.
             t.Pis = s.trimmed();
             V.Pis = t.Pis.toLongLong();
         }},
        {"NU_CATEGORIA", TTipoValor::Inteiro, false, NUM(V.Categoria), SET_NUM(V.Categoria)},
        {"DT_ADMISSAO_VINCULO", TTipoValor::Data, false, DAT(V.DataAdmissao), SET_DAT(V.DataAdmissao)},
        {"IC_ESTADO_MOVIMENTO", TTipoValor::Inteiro, true, NUM(V.EstadoMovimento), nullptr},
        {"NO_EMPREGADO", TTipoValor::Texto, false, TXT(t.Nome), SET_TXT(t.Nome)},
        {"IC_SEXO", TTipoValor::Inteiro, false, NUM(t.Sexo), SET_NUM(t.Sexo)},
        {"NU_GRAU_INSTRUCAO", TTipoValor::Texto, false, TXT(t.GrauInstrucao), SET_TXT(t.GrauInstrucao)},
        {"NU_INSCRICAO_CPF", TTipoValor::Texto, false, TXT(t.Cpf), SET_TXT(t.Cpf)},
        {"CO_CBO", TTipoValor::Texto, false, TXT(V.Cbo), SET_TXT(V.Cbo)},
        {"NU_CTPS", TTipoValor::Texto, false, TXT(t.Ctps), SET_TXT(t.Ctps)},
        {"NU_SERIE_CTPS", TTipoValor::Texto, false, TXT(t.SerieCtps), SET_TXT(t.SerieCtps)},
        {"DT_NASCIMENTO", TTipoValor::Data, false, DAT(t.DataNascimento), SET_DAT(t.DataNascimento)},
        {"DT_OPCAO", TTipoValor::Data, false, DAT(V.DataOpcao), SET_DAT(V.DataOpcao)},
        {"CO_MOVIMENTACAO", TTipoValor::Texto, false, TXT(V.CodigoMovimentacao), SET_TXT(V.CodigoMovimentacao)},
        {"DT_MOVIMENTACAO_VINCULO", TTipoValor::Data, false, DAT(V.DataMovimentacao), SET_DAT(V.DataMovimentacao)},
        {"IC_AVISO_PREVIO", TTipoValor::Inteiro, false, NUM(V.AvisoPrevio), SET_NUM(V.AvisoPrevio)},
        {"DT_INICIO_AVISO_PRVO", TTipoValor::Data, false, DAT(V.DataInicioAviso), SET_DAT(V.DataInicioAviso)},
        {"QT_HORAS_TRBS_SMNA", TTipoValor::Inteiro, false, NUM(V.HorasSemanais), SET_NUM(V.HorasSemanais)},
        {"CO_SAQUE", TTipoValor::Texto, false, TXT(V.CodigoSaque), SET_TXT(V.CodigoSaque)},
        {"IC_CONSIGNADO", TTipoValor::Texto, false, TXT(V.Consignado), SET_TXT(V.Consignado)},
        {"NU_DDD_CELULAR", TTipoValor::Inteiro, false, NUM(t.DDDCelular), SET_NUM(t.DDDCelular)},
        {"NU_TEL_CELULAR", TTipoValor::Inteiro, false, NUM(t.TelefoneCelular), SET_NUM(t.TelefoneCelular)},
        {"IC_REPOSICAO_VAGAS", TTipoValor::Texto, false, TXT(V.ReposicaoVaga), SET_TXT(V.ReposicaoVaga)},
        {"DT_DISSIDIO", TTipoValor::Data, false, DAT(R.DataDissidio), SET_DAT(R.DataDissidio)},
        {"VR_DISSIDIO", TTipoValor::Dinheiro, false, DIN(R.ValorDissidio), SET_DIN(R.ValorDissidio)},
        {"VR_REMUNERACAO_ANTERIOR_RSCSO", TTipoValor::Dinheiro, false, DIN(R.RemuneracaoAnterior), SET_DIN(R.RemuneracaoAnterior)},
        {"VR_REMUNERACAO_RESCISAO", TTipoValor::Dinheiro, false, DIN(R.RemuneracaoRescisao), SET_DIN(R.RemuneracaoRescisao)},
        {"VR_AVISO_PREVIO", TTipoValor::Dinheiro, false, DIN(R.AvisoPrevioIndenizado), SET_DIN(R.AvisoPrevioIndenizado)},
        {"IC_TIPO_PNSO_ALMNA", TTipoValor::Texto, false, TXT(R.TipoPensao), SET_TXT(R.TipoPensao)},
        {"VR_PENSAO_ALMNA", TTipoValor::Dinheiro, false, DIN(R.ValorPensao), SET_DIN(R.ValorPensao)},
        // The employer's balance is taken from a form; the bank's comes from the accounts.
        {"VR_SALDO_RESCISORIO", TTipoValor::Dinheiro, false, DIN(R.SaldoRescisorio), nullptr},
        {"IC_ORIGEM_SALDO_RESCISORIO", TTipoValor::Texto, true, TXT(R.OrigemSaldo), nullptr},
        {"NU_BANCO_CONTA", TTipoValor::Texto, false, TXT(V.Banco), SET_TXT(V.Banco)},
        {"NU_AGENCIA_CONTA", TTipoValor::Texto, false, TXT(V.Agencia), SET_TXT(V.Agencia)},
        {"NU_CONTA_BANCARIA", TTipoValor::Texto, false, TXT(V.ContaBancaria), SET_TXT(V.ContaBancaria)},
        {"NU_TIPO_INSO_TMDR", TTipoValor::Inteiro, false, NUM(V.TipoInscricaoTomador), SET_NUM(V.TipoInscricaoTomador)},
        {"NU_INSCRICAO_TMDR", TTipoValor::Inteiro, false, NUM(V.InscricaoTomador), SET_NUM(V.InscricaoTomador)},
        {"CO_INSTITUICAO_CNSGTRA", TTipoValor::Texto, false, TXT(V.InstituicaoConsignataria), SET_TXT(V.InstituicaoConsignataria)},
        {"NU_CONTRATO", TTipoValor::Texto, false, TXT(V.ContratoConsignado), SET_TXT(V.ContratoConsignado)},
        {"IC_APP_EN_NORVA", TTipoValor::Texto, false, TXT(V.VagaAplicativo), SET_TXT(V.VagaAplicativo)},
        {"CO_CBO_REPOSICAO", TTipoValor::Texto, false, TXT(V.CboReposicao), SET_TXT(V.CboReposicao)},
        {"IC_VAGA_PNE", TTipoValor::Texto, false, TXT(V.VagaPne), SET_TXT(V.VagaPne)},
        {"NU_DDD_TEL_RCTDOR", TTipoValor::Inteiro, false, NUM(V.DDDRecrutador), SET_NUM(V.DDDRecrutador)},
        {"NU_TEL_RCTDOR", TTipoValor::Inteiro, false, NUM(V.TelefoneRecrutador), SET_NUM(V.TelefoneRecrutador)},
        {"END_EMAIL", TTipoValor::Texto, false, TXT(V.EmailRecrutador), SET_TXT(V.EmailRecrutador)},
    };
    return campos;
}

#undef TXT
#undef NUM
#undef DAT
#undef DIN
#undef SET_TXT
#undef SET_NUM
#undef SET_DAT
#undef SET_DIN
#undef V
#undef R

// Whether a value reads as its kind (an empty value is the kind's empty one).
// largo: a 64-bit column (the registrations); the others hold an int.
bool ValorDoTipo(TTipoValor tipo, bool largo, const QString& valor) {
    // Empty values always pass. An integer must parse, have at most 18 characters including the
    // sign, and fit an int unless `largo` is set. For example, "3000000000" fails for NU_CATEGORIA
    // but passes for NU_INSCRICAO. Money must parse, be finite and be below 1e13 in magnitude.
    const QString s = valor.trimmed();
    if (s.isEmpty()) return true;
    bool ok = true;
    switch (tipo) {
        case TTipoValor::Texto:
        case TTipoValor::Data: return true;  // a date that does not read is the checks' to refuse
        case TTipoValor::Inteiro: {
            const qint64 n = s.toLongLong(&ok);
            return ok && s.size() <= 18 && (largo || (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()));
        }
        case TTipoValor::Dinheiro: {
            QString n = s;
            n.replace(u',', u'.');
            const double d = n.toDouble(&ok);
            return ok && std::isfinite(d) && std::fabs(d) < 1e13;
        }
    }
    // Not reached for any of the four kinds.
    return false;
}

}  // namespace

// Lists every column in table order, read-only ones included, with its current value.
QList<QPair<QString, QString>> CamposFormulario(TTrabalhador& t) {
    QList<QPair<QString, QString>> r;
    for (const TCampoTexto& c : CamposTexto()) r.append({QString::fromLatin1(c.coluna), c.ler(t)});
    return r;
}

// Splits the text on newlines and drops a trailing CR. Blank lines and lines starting with # are
// skipped, and names are matched case-insensitively. The first bad line stops the read with a
// 1-based line number, and fields from earlier lines stay written to `t`.
bool LerFormulario(const QByteArray& texto, TTrabalhador& t, double* saldoEmpregador, QString* erro) {
    const auto falhar = [erro](int linha, const QString& motivo) {
        if (erro) *erro = QStringLiteral("linha %1: %2").arg(linha).arg(motivo);
        return false;
    };
    const QStringList linhas = QString::fromUtf8(texto).split(u'\n');
    QSet<QString> lidos;
    for (int i = 0; i < linhas.size(); ++i) {
        QString linha = linhas[i];
        if (linha.endsWith(u'\r')) linha.chop(1);
        if (linha.trimmed().isEmpty() || linha.trimmed().startsWith(u'#')) continue;
        const qsizetype igual = linha.indexOf(u'=');
        // Refuses a line with no '=' (index -1) and a line that starts with '=' (index 0).
        if (igual <= 0) return falhar(i + 1, QStringLiteral("esperado NOME=valor"));
        const QString nome = linha.left(igual).trimmed().toUpper();
        const QString valor = linha.mid(igual + 1);
        const TCampoTexto* campo = nullptr;
        for (const TCampoTexto& c : CamposTexto())
            if (nome == QLatin1String(c.coluna)) campo = &c;
        // The name is cut to 40 characters in the message.
        if (!campo) return falhar(i + 1, QStringLiteral("campo desconhecido: %1").arg(nome.left(40)));
        if (lidos.contains(nome)) return falhar(i + 1, QStringLiteral("campo repetido: %1").arg(nome));
        lidos.insert(nome);
        const bool largo = nome == QStringLiteral("NU_INSCRICAO") || nome == QStringLiteral("NU_INSCRICAO_TMDR");
        if (!ValorDoTipo(campo->tipo, largo, valor)) return falhar(i + 1, QStringLiteral("valor inválido para %1").arg(nome));
        // The employer's balance goes to `saldoEmpregador`, not to the worker. Read-only columns
        // are accepted but have no writer, so they are ignored.
        if (nome == QStringLiteral("VR_SALDO_RESCISORIO")) {
            if (saldoEmpregador) *saldoEmpregador = LerDinheiro(valor);
            continue;
        }
        if (campo->gravar) campo->gravar(t, valor);
    }
    // All five columns of the link key must be present. A missing one is reported at the last line
    // number.
    for (const char* chave : {"NU_TIPO_INSO_EMPRA", "NU_INSCRICAO", "NU_PIS", "NU_CATEGORIA", "DT_ADMISSAO_VINCULO"})
        if (!lidos.contains(QLatin1String(chave)))
            return falhar(static_cast<int>(linhas.size()), QStringLiteral("falta o campo %1 da chave").arg(QLatin1String(chave)));
    return true;
}

}  // namespace kdvl
