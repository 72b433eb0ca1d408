/*
 * Reads and writes a worker (SFGTBG03) together with one of its links (SFGTBG04), the link's loan
 * row (SFGTBG22) and its termination row (SFGTBG06). Every query is the fixed column list and
 * joins from DefinirConsulta plus a condition and an ordering. Each loaded row fills the worker
 * fields and, when no link owns this worker, the worker's own TVinculo as well. Incluir and
 * Alterar write the worker, link, loan and termination rows inside one TTransacao; on failure they
 * store the failure code in CodigoMensagem and rethrow. The recalculation methods rewrite
 * termination balances from the sums of the link's accounts, and the Validar methods run register
 * rules that leave a message code in CodigoMensagem.
 */
#include "register/Trabalhador.h"
#include "register/EstadoMovimento.h"

#include "register/Estabelecimento.h"
#include "register/ExclusaoVinculos.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "register/Rescisao.h"
#include "core/Utilitarios.h"
#include "core/Transacao.h"
#include "register/Vinculo.h"

namespace kdvl {
namespace {


// Numeric text that passes EhNumeroPreenchido becomes its number without leading zeros, so " 05 "
// is trimmed to "05" and written as 5. Any other text becomes the SQL literal Null.
QString DigitosOuNull(const QString& texto) {
    const QString t = texto.trimmed();
    return Utilitarios.EhNumeroPreenchido(t) ? QString::number(t.toLongLong()) : QStringLiteral("Null");
}

// Trims, upper-cases and quotes the text through TextoSQL, for indicator columns that are stored
// in upper case.
QString Maiusculo(const QString& texto) { return TextoSQL(texto.trimmed().toUpper()); }

}  // namespace

// dono_ is the link that owns this worker. When it is null, the worker creates and owns its own
// link the first time Vinculo() is called.
TTrabalhador::TTrabalhador(TVinculo* dono) : dono_(dono) { DefinirConsulta(); }

TTrabalhador::~TTrabalhador() = default;

// Returns the owning link when there is one. Otherwise it creates vinculo_ once, passing this as
// its worker, and returns that same object on every later call.
TVinculo& TTrabalhador::Vinculo() {
    if (dono_) return *dono_;
    if (!vinculo_) vinculo_ = std::make_unique<TVinculo>(this);
    return *vinculo_;
}

void TTrabalhador::DefinirConsulta() {
    // Campos and Tabelas are kept apart so that ListarComRescisao can add a column after Campos
    // and joins after Tabelas. Tabelas ends with a space so a WHERE condition can be appended
    // directly.
    Campos = QStringLiteral(
                 "SELECT EMPREGADO.NU_PIS AS PIS_EMPREGADO, EMPREGADO.NU_GRAU_INSTRUCAO AS GRAU_INSTRUCAO_EMPREGADO, "
                 "EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_CTPS AS NU_CTPS_EMPREGADO, EMPREGADO.NU_SERIE_CTPS AS NU_SERIE_CTPS_EMPREGADO, "
                 "EMPREGADO.IC_SEXO AS IC_SEXO_EMPREGADO, EMPREGADO.DT_NASCIMENTO AS DT_NASCIMENTO_EMPREGADO, "
                 "EMPREGADO.NU_INSCRICAO_CPF, EMPREGADO.NU_DDD_CELULAR, EMPREGADO.NU_TEL_CELULAR, "
                 "CAT.IC_CTPS AS IC_CTPS_CATEGORIA, ") +
             ColunasVinculoSQL(true) + u' ';
    // The loan row is joined by the whole link key: one row per link.
    Tabelas = QStringLiteral("FROM SFGTBG03_EMPREGADO EMPREGADO "
                             "JOIN SFGTBG04_VINCULO_EMPREGATICIO VINCULO ON VINCULO.NU_PIS = EMPREGADO.NU_PIS "
                             "LEFT JOIN SFGTBG22_EMPREGADO_CNSGTRA EMP_CONSIG ON ") +
              JuncaoVinculo(QStringLiteral("EMP_CONSIG."), QStringLiteral("VINCULO.")) +
              QStringLiteral(" LEFT JOIN SFGTBT07_TIPO_MOVIMENTACAO MOV ON MOV.CO_MOVIMENTACAO = VINCULO.CO_MOVIMENTACAO "
                             "LEFT JOIN SFGTBT04_CATEGORIA_EMPREGADO CAT ON CAT.NU_CATEGORIA = VINCULO.NU_CATEGORIA ");
    // Fields start cleared before any query has run.
    LimparPropriedades();
}

void TTrabalhador::LimparPropriedades() {
    Pis.clear();
    GrauInstrucao.clear();
    Nome.clear();
    Ctps.clear();
    SerieCtps.clear();
    Sexo = 0;
    DataNascimento = DataNula;
    Cpf.clear();
    DDDCelular = 0;
    TelefoneCelular = 0;
}

// Passes the call on only to a link this worker created itself; an owning link is left to its
// owner.
void TTrabalhador::LiberarPartes() {
    if (vinculo_) vinculo_->LiberarPartes();
}

void TTrabalhador::CarregarLinha() {
    TNegocio::CarregarLinha();
    // The PIS is read as a number and padded back to 11 digits, so 1234567890 becomes 01234567890.
    Pis = QString::number(Campo(QStringLiteral("PIS_EMPREGADO")).Inteiro64()).rightJustified(11, u'0');
    const TCampo grau = Campo(QStringLiteral("GRAU_INSTRUCAO_EMPREGADO"));
    // A null grade becomes empty text, which DigitosOuNull writes back as Null.
    GrauInstrucao = grau.Nulo() ? QString() : grau.Texto().trimmed();
    Nome = Campo(QStringLiteral("NO_EMPREGADO")).Texto().trimmed();
    Ctps = Campo(QStringLiteral("NU_CTPS_EMPREGADO")).Texto().trimmed();
    SerieCtps = Campo(QStringLiteral("NU_SERIE_CTPS_EMPREGADO")).Texto().trimmed();
    Sexo = Campo(QStringLiteral("IC_SEXO_EMPREGADO")).Inteiro();
    const TCampo nascimento = Campo(QStringLiteral("DT_NASCIMENTO_EMPREGADO"));
    DataNascimento = nascimento.Nulo() ? DataNula : nascimento.Data();
    Cpf = Campo(QStringLiteral("NU_INSCRICAO_CPF")).Texto().trimmed();
    // A CPF made only of zeros counts as not informed.
    if (Utilitarios.EhNumeroPreenchido(Cpf) && Cpf.toLongLong() == 0) Cpf.clear();
    DDDCelular = Campo(QStringLiteral("NU_DDD_CELULAR")).Inteiro();
    TelefoneCelular = Campo(QStringLiteral("NU_TEL_CELULAR")).Inteiro();
    // When the link's category has IC_CTPS 'N', the card read for the worker is dropped for this
    // row.
    if (Campo(QStringLiteral("IC_CTPS_CATEGORIA")).Texto().trimmed() == QStringLiteral("N")) {
        Ctps.clear();
        SerieCtps.clear();
    }
    // A worker owned by a link keeps that link as it is.
    if (!dono_) Vinculo().LerColunas(ObterDataSet(), true);
}

// Clears the fields first, so a query that returns no rows leaves nothing from the previous load.
// The condition must bring its own WHERE.
bool TTrabalhador::Consultar(const QString& condicao, const QString& ordem) {
    LimparPropriedades();
    if (!dono_) Vinculo().LimparPropriedades();
    return ConsultarPadrao(Campos + Tabelas + condicao + u' ' + ordem);
}

// CondicoesChaveInformada builds the condition from the key parts given. When it yields nothing,
// the query runs without a WHERE and returns every link.
bool TTrabalhador::Carregar(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    const QString c = CondicoesChaveInformada(QStringLiteral("VINCULO."), tipo, inscricao, pis, categoria, admissao);
    return Consultar(c.isEmpty() ? QString() : QStringLiteral("WHERE ") + c,
                     QStringLiteral("ORDER BY EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_PIS"));
}

// Returns the links of one employer that are in the Participante state, in link-key order.
bool TTrabalhador::ListarParticipantes(int tipo, qint64 inscricao) {
    return Consultar(QStringLiteral("WHERE VINCULO.NU_TIPO_INSO_EMPRA = %1 AND VINCULO.NU_INSCRICAO = %2 AND ")
                             .arg(tipo)
                             .arg(inscricao) +
                         SqlEstado::Igual(TEstadoMovimento::Participante, QStringLiteral("VINCULO.")),
                     QStringLiteral("ORDER BY VINCULO.NU_PIS, VINCULO.DT_ADMISSAO_VINCULO, VINCULO.NU_CATEGORIA"));
}

bool TTrabalhador::CarregarPorPis(qint64 pis) {
    return Consultar(QStringLiteral("WHERE EMPREGADO.NU_PIS = %1").arg(pis),
                     QStringLiteral("ORDER BY VINCULO.NU_TIPO_INSO_EMPRA, VINCULO.NU_INSCRICAO, VINCULO.DT_ADMISSAO_VINCULO, "
                                    "VINCULO.NU_CATEGORIA"));
}

bool TTrabalhador::CarregarTodos() {
    return Consultar(QString(), QStringLiteral("ORDER BY EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_PIS"));
}

// PadraoLikeSQL builds the LIKE pattern from texto. Because one row is returned per link, a worker
// can appear several times.
bool TTrabalhador::ListarPorNome(const QString& texto) {
    return Consultar(QStringLiteral("WHERE EMPREGADO.NO_EMPREGADO LIKE ") + PadraoLikeSQL(texto),
                     QStringLiteral("ORDER BY EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_PIS, VINCULO.NU_TIPO_INSO_EMPRA, "
                                    "VINCULO.NU_INSCRICAO, VINCULO.DT_ADMISSAO_VINCULO, VINCULO.NU_CATEGORIA"));
}

// Built apart from Consultar because the employer name column goes after Campos and the extra
// joins go after Tabelas. The inner join keeps only links that have a termination row; the left
// join keeps links that have no employer row.
bool TTrabalhador::ListarComRescisao(int tipo, qint64 inscricao) {
    LimparPropriedades();
    if (!dono_) Vinculo().LimparPropriedades();
    return ConsultarPadrao(Campos + QStringLiteral(", EMP.NO_RAZAO_SOCIAL ") + Tabelas +
                           QStringLiteral("LEFT OUTER JOIN SFGTBG02_EMPRESA EMP ON EMP.NU_TIPO_INSO_EMPRA = VINCULO.NU_TIPO_INSO_EMPRA "
                                          "AND EMP.NU_INSCRICAO = VINCULO.NU_INSCRICAO "
                                          "INNER JOIN SFGTBG06_INFORMACAO_RESCISAO RESC ON ") +
                           JuncaoVinculo(QStringLiteral("RESC."), QStringLiteral("VINCULO.")) +
                           QStringLiteral(" WHERE VINCULO.NU_TIPO_INSO_EMPRA = %1 AND VINCULO.NU_INSCRICAO = %2 ORDER BY NO_EMPREGADO")
                               .arg(tipo)
                               .arg(inscricao));
}

// Searches the rows already loaded rather than the database, one by one. It returns empty when
// nothing is loaded or no row has the PIS. A worker's links share its PIS, so the first matching
// row gives the name.
QString TTrabalhador::NomeDoPis(qint64 pis) {
    if (!TemDataSet()) return {};
    TConjuntoDados& ds = ObterDataSet();
    if (ds.Vazio()) return {};
    const int cPis = ds.IndiceCampo(QStringLiteral("PIS_EMPREGADO"));
    const int cNome = ds.IndiceCampo(QStringLiteral("NO_EMPREGADO"));
    for (int i = 0; i < ds.Quantidade(); ++i)
        if (TCampo(&ds.Valor(i, cPis), QString()).Inteiro64() == pis) return TCampo(&ds.Valor(i, cNome), QString()).Texto().trimmed();
    return {};
}

bool TTrabalhador::ExisteVinculo() {
    TChaveVinculo chave = Vinculo().Chave();
    // A link whose PIS is still zero takes the worker's PIS for the lookup.
    if (chave.Pis == 0) chave.Pis = PisNumero();
    // The link row alone: a link whose worker row went missing is still there,
    // and inserting it again would only fail on its key.
    return Conexao
               ->Consultar(QStringLiteral("SELECT VINCULO.NU_PIS AS PIS_EMPREGADO FROM SFGTBG04_VINCULO_EMPREGATICIO VINCULO WHERE ") +
                           chave.Condicao(QStringLiteral("VINCULO.")))
               ->Quantidade() > 0;
}

// Worker rows are keyed by PIS alone, while link rows use the five-part key.
bool TTrabalhador::ExisteTrabalhador(qint64 pis) {
    return Conexao->Consultar(QStringLiteral("SELECT NU_PIS FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(pis))->Quantidade() > 0;
}

// Stores the code and returns false, so a caller can write return Falhar(code) in one step.
bool TTrabalhador::Falhar(const QString& codigo) {
    CodigoMensagem = codigo;
    return false;
}

// ---- writing ----------------------------------------------------------------

TColunasSQL TTrabalhador::ColunasTrabalhador(bool comCtps) const {
    // When comCtps is false the card columns are left out of the list, so an update does not touch
    // the stored card.
    TColunasSQL c{{QStringLiteral("NU_GRAU_INSTRUCAO"), DigitosOuNull(GrauInstrucao)},
                  {QStringLiteral("NO_EMPREGADO"), TextoSQL(Nome.trimmed())}};
    if (comCtps) {
        c << qMakePair(QStringLiteral("NU_CTPS"), TextoSQL(Ctps.trimmed()));
        c << qMakePair(QStringLiteral("NU_SERIE_CTPS"), TextoSQL(SerieCtps.trimmed()));
    }
    c << qMakePair(QStringLiteral("IC_SEXO"), InteiroSQL(Sexo)) << qMakePair(QStringLiteral("DT_NASCIMENTO"), DataOuNullSQL(DataNascimento))
      << qMakePair(QStringLiteral("NU_INSCRICAO_CPF"), TextoSQL(Cpf.trimmed()))
      << qMakePair(QStringLiteral("NU_DDD_CELULAR"), InteiroSQL(DDDCelular))
      << qMakePair(QStringLiteral("NU_TEL_CELULAR"), InteiroSQL(TelefoneCelular));
    return c;
}

namespace {

// The five key columns of a link, shared by the link, loan and termination inserts so that all
// three rows carry the same key.
TColunasSQL ColunasChave(const TChaveVinculo& k) {
    return {{QStringLiteral("NU_TIPO_INSO_EMPRA"), QString::number(k.Tipo)},
            {QStringLiteral("NU_INSCRICAO"), QString::number(k.Inscricao)},
            {QStringLiteral("NU_PIS"), QString::number(k.Pis)},
            {QStringLiteral("NU_CATEGORIA"), QString::number(k.Categoria)},
            {QStringLiteral("DT_ADMISSAO_VINCULO"), DataOuNullSQL(k.Admissao)}};
}

// The link's own columns (all but the key, the state and the validation mark).
TColunasSQL ColunasVinculo(const TVinculo& v) {
    // IC_CONSIGNADO is yes only when Consignado, trimmed, is "S" in either case.
    return {{QStringLiteral("CO_MOVIMENTACAO"), TextoSQL(v.CodigoMovimentacao.trimmed())},
            {QStringLiteral("CO_CBO"), TextoSQL(v.Cbo.trimmed())},
            {QStringLiteral("CO_SAQUE"), TextoSQL(v.CodigoSaque.trimmed())},
            {QStringLiteral("DT_OPCAO"), DataOuNullSQL(v.DataOpcao)},
            {QStringLiteral("NU_TIPO_INSO_TMDR"), InteiroSQL(v.TipoInscricaoTomador)},
            {QStringLiteral("NU_INSCRICAO_TMDR"), Inteiro64SQL(v.InscricaoTomador)},
            {QStringLiteral("IC_AVISO_PREVIO"), InteiroSQL(v.AvisoPrevio)},
            {QStringLiteral("DT_INICIO_AVISO_PRVO"), DataOuNullSQL(v.DataInicioAviso)},
            {QStringLiteral("IC_REPOSICAO_VAGAS"), Maiusculo(v.ReposicaoVaga)},
            {QStringLiteral("QT_HORAS_TRBS_SMNA"), InteiroSQL(v.HorasSemanais)},
            {QStringLiteral("DT_MOVIMENTACAO_VINCULO"), DataOuNullSQL(v.DataMovimentacao)},
            {QStringLiteral("NU_BANCO_CONTA"), TextoSQL(v.Banco.trimmed())},
            {QStringLiteral("NU_AGENCIA_CONTA"), TextoSQL(v.Agencia.trimmed())},
            {QStringLiteral("NU_CONTA_BANCARIA"), TextoSQL(v.ContaBancaria.trimmed())},
            {QStringLiteral("IC_CONSIGNADO"), SimNaoSQL(v.Consignado.trimmed().toUpper() == QStringLiteral("S"))}};
}

TColunasSQL ColunasConsignado(const TVinculo& v) {
    return {{QStringLiteral("CO_INSTITUICAO_CNSGTRA"), TextoSQL(v.InstituicaoConsignataria.trimmed())},
            {QStringLiteral("NU_CONTRATO"), TextoSQL(v.ContratoConsignado.trimmed())},
            {QStringLiteral("IC_VAGA_PNE"), TextoSQL(v.VagaPne.trimmed())},
            {QStringLiteral("CO_CBO_REPOSICAO"), TextoSQL(v.CboReposicao.trimmed())},
            {QStringLiteral("IC_APP_EN_NORVA"), TextoSQL(v.VagaAplicativo.trimmed())},
            {QStringLiteral("NU_DDD_TEL_RCTDOR"), InteiroSQL(v.DDDRecrutador)},
            {QStringLiteral("NU_TEL_RCTDOR"), InteiroSQL(v.TelefoneRecrutador)},
            {QStringLiteral("END_EMAIL"), TextoSQL(v.EmailRecrutador.trimmed())}};
}

// The termination input values, money as "0.00".
TColunasSQL ColunasRescisao(const TRescisao& r) {
    // An empty origin is stored as 'N'.
    const QString origem = r.OrigemSaldo.trimmed().isEmpty() ? QStringLiteral("N") : r.OrigemSaldo.trimmed().toUpper();
    return {{QStringLiteral("DT_DISSIDIO"), DataOuNullSQL(r.DataDissidio)},
            {QStringLiteral("VR_DISSIDIO"), MoedaSQL(r.ValorDissidio)},
            {QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO"), MoedaSQL(r.RemuneracaoAnterior)},
            {QStringLiteral("VR_REMUNERACAO_RESCISAO"), MoedaSQL(r.RemuneracaoRescisao)},
            {QStringLiteral("VR_AVISO_PREVIO"), MoedaSQL(r.AvisoPrevioIndenizado)},
            {QStringLiteral("IC_TIPO_PNSO_ALMNA"), Maiusculo(r.TipoPensao)},
            {QStringLiteral("VR_PENSAO_ALMNA"), MoedaSQL(r.ValorPensao)},
            {QStringLiteral("IC_ORIGEM_SALDO_RESCISORIO"), TextoSQL(origem)},
            {QStringLiteral("VR_SALDO_RESCISORIO"), MoedaSQL(r.SaldoRescisorio)}};
}

const QString kEmpregado = QStringLiteral("SFGTBG03_EMPREGADO");
const QString kVinculo = QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO");
const QString kConsignado = QStringLiteral("SFGTBG22_EMPREGADO_CNSGTRA");
const QString kRescisao = QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO");

}  // namespace

// Puts the PIS column first, then every worker column including the card.
void TTrabalhador::InserirTrabalhador() {
    Conexao->Executar(ComandoInsercao(kEmpregado, TColunasSQL{{QStringLiteral("NU_PIS"), QString::number(PisNumero())}} +
                                                      ColunasTrabalhador(true)));
}

void TTrabalhador::AtualizarTrabalhador() {
    // A category-5 link has no work card: the card of the worker's other links stays.
    Conexao->Executar(ComandoAtualizacao(kEmpregado, ColunasTrabalhador(Vinculo().Categoria != 5),
                                         QStringLiteral("NU_PIS = %1").arg(PisNumero())));
}

void TTrabalhador::InserirVinculo() {
    const TVinculo& v = Vinculo();
    // A new link is always stored in the Registrado state.
    Conexao->Executar(ComandoInsercao(kVinculo, ColunasChave(v.Chave()) + ColunasVinculo(v) +
                                                    TColunasSQL{{QStringLiteral("IC_ESTADO_MOVIMENTO"), SqlEstado::Literal(TEstadoMovimento::Registrado)}}));
}

void TTrabalhador::AtualizarVinculo() {
    const TVinculo& v = Vinculo();
    // Writes the link's in-memory state back and resets IC_VALIDACAO_VINCULO to 'N'. The row is
    // found by the key currently held in v.
    Conexao->Executar(ComandoAtualizacao(kVinculo,
                                         ColunasVinculo(v) + TColunasSQL{{QStringLiteral("IC_ESTADO_MOVIMENTO"), QString::number(v.EstadoMovimento)},
                                                                         {QStringLiteral("IC_VALIDACAO_VINCULO"), QStringLiteral("'N'")}},
                                         v.Chave().Condicao()));
}

void TTrabalhador::GravarConsignado() {
    const TVinculo& v = Vinculo();
    const QString chave = v.Chave().Condicao();
    // One loan row per link: looked up and written by the whole key, so a
    // worker's second link gets its own row.
    const bool existe =
        Conexao->Consultar(QStringLiteral("SELECT NU_PIS  FROM SFGTBG22_EMPREGADO_CNSGTRA  WHERE ") + chave)->Quantidade() > 0;
    // Chooses update or insert from the lookup above, so saving twice never adds a second loan
    // row.
    if (existe)
        Conexao->Executar(ComandoAtualizacao(kConsignado, ColunasConsignado(v), chave));
    else
        Conexao->Executar(ComandoInsercao(kConsignado, ColunasChave(v.Chave()) + ColunasConsignado(v)));
}

void TTrabalhador::InserirRescisao() {
    TVinculo& v = Vinculo();
    Conexao->Executar(ComandoInsercao(kRescisao, ColunasChave(v.Chave()) + ColunasRescisao(v.Rescisao())));
}

// The row count returned by Executar decides between keeping the update and falling back to an
// insert.
void TTrabalhador::AtualizarRescisao() {
    TVinculo& v = Vinculo();
    // A link saved without its termination row (an old register) gets one now
    // rather than losing what was typed.
    if (Conexao->Executar(ComandoAtualizacao(kRescisao, ColunasRescisao(v.Rescisao()), v.Chave().Condicao())) == 0)
        InserirRescisao();
}

bool TTrabalhador::Incluir() {
    // Cleared so that a code left from an earlier call is not read after a success.
    CodigoMensagem.clear();
    TVinculo& v = Vinculo();
    // Worker and link carry the same PIS; the worker's is the one typed.
    if (PisNumero() > 0)
        v.Pis = PisNumero();
    else
        Pis = QString::number(v.Pis).rightJustified(11, u'0');
    try {
        // Checked before the transaction opens: when a link with this key already exists, nothing
        // is written and the method returns false with code 0359.
        if (ExisteVinculo()) return Falhar(QStringLiteral("0359"));
        TTransacao transacao(*Conexao);
        // A worker already on file through another link is updated rather than inserted; that
        // update skips the card for category 5.
        if (ExisteTrabalhador(v.Pis))
            AtualizarTrabalhador();
        else
            InserirTrabalhador();
        // Worker first, then link, loan and termination, all under the link's key. Confirmar is
        // reached only when all four writes succeed.
        InserirVinculo();
        GravarConsignado();
        InserirRescisao();
        transacao.Confirmar();
    } catch (const std::exception& e) {
        // The code is kept for the caller and the exception still propagates, so Incluir returns
        // false only for 0359.
        CodigoMensagem = CodigoDaFalha(e);
        throw;
    }
    v.EstadoMovimento = 0;
    return true;
}

// With soTrabalhador only the worker row is saved. Otherwise the link, loan and termination rows
// follow in the same transaction.
bool TTrabalhador::Alterar(bool soTrabalhador) {
    CodigoMensagem.clear();
    TVinculo& v = Vinculo();
    // Whichever PIS is zero is filled from the other, as in Incluir.
    if (v.Pis == 0) v.Pis = PisNumero();
    if (PisNumero() == 0) Pis = QString::number(v.Pis).rightJustified(11, u'0');
    try {
        TTransacao transacao(*Conexao);
        AtualizarTrabalhador();
        if (!soTrabalhador) {
            // The link is found by the key held in v, so a changed key in memory matches a
            // different row, or none.
            AtualizarVinculo();
            GravarConsignado();
            // Unlike Incluir, the termination row is updated and inserted only when missing.
            AtualizarRescisao();
        }
        transacao.Confirmar();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        throw;
    }
    if (!soTrabalhador) v.ValidacaoPendente = false;
    return true;
}

bool TTrabalhador::ExcluirVinculos(bool todos) {
    CodigoMensagem.clear();
    const TVinculo& v = Vinculo();
    try {
        kdvl::ExcluirVinculos(v.TipoInscricao, v.Inscricao, v.Pis > 0 ? v.Pis : PisNumero(), v.Categoria, v.DataAdmissao, todos);
    } catch (const std::exception& e) {
        // Unlike Incluir and Alterar, a failure here becomes a false return carrying its code
        // instead of being rethrown.
        return Falhar(CodigoDaFalha(e));
    }
    return true;
}

namespace {

// Sum of the link's accounts (of RESC's key), with an extra condition.
QString SomaContas(const QString& condicao = QString()) {
    // COALESCE makes a link with no accounts sum to 0 rather than NULL. The extra condition must
    // start with AND, and the enclosing statement must alias the termination table as RESC.
    return QStringLiteral("COALESCE((SELECT SUM(CONTA.VR_SALDO_RESCISORIO) FROM SFGTBG10_CONTA_EMPREGADO_FGTS CONTA WHERE ") +
           JuncaoVinculo(QStringLiteral("CONTA."), QStringLiteral("RESC.")) + condicao + QStringLiteral("), 0)");
}

}  // namespace

bool TTrabalhador::RecalcularSaldoVinculo(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao) {
    CodigoMensagem.clear();
    // An incomplete key is not treated as an error: nothing runs and the method returns true.
    if (tipo <= 0 || categoria <= 0 || SemData(admissao) || pis <= 0 || inscricao <= 0) return true;
    const TChaveVinculo chave{tipo, inscricao, pis, categoria, admissao};
    const QString todas = SomaContas();
    // A positive total over all accounts sets origin 'C' and keeps the stored JAM value; otherwise
    // the origin becomes 'N' and JAM becomes 0. The balance counts only accounts with
    // NU_SITUACAO_PIS = 1, so accounts of 100 (situation 1) and 50 (situation 2) give origin 'C'
    // and balance 100.
    return ExecutarPadrao(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO RESC SET IC_ORIGEM_SALDO_RESCISORIO = "
                                         "CASE WHEN %1 > 0 THEN 'C' ELSE 'N' END, VR_JAM_SALDO_RESCISORIO = "
                                         "CASE WHEN %1 > 0 THEN RESC.VR_JAM_SALDO_RESCISORIO ELSE 0 END, VR_SALDO_RESCISORIO = %2 WHERE ")
                              .arg(todas, SomaContas(QStringLiteral(" AND CONTA.NU_SITUACAO_PIS = 1"))) +
                          chave.Condicao(QStringLiteral("RESC."))) >= 0;
}

// Rewrites, in one statement, every termination row whose link is open by SqlEstado::Aberto and
// not moved with code I3. It also excludes rows that have a positive VR_DISSIDIO, and rows with
// origin 'E' whose accounts sum to zero or less. Here the balance is the sum of all accounts,
// unlike RecalcularSaldoVinculo.
bool TTrabalhador::RecalcularSaldos() {
    CodigoMensagem.clear();
    const QString todas = SomaContas();
    return ExecutarPadrao(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO RESC SET VR_SALDO_RESCISORIO = %1, "
                                         "IC_ORIGEM_SALDO_RESCISORIO = CASE WHEN %1 > 0 THEN 'C' ELSE 'N' END "
                                         "WHERE EXISTS (SELECT 1 FROM SFGTBG04_VINCULO_EMPREGATICIO VINC WHERE ")
                              .arg(todas) +
                          JuncaoVinculo(QStringLiteral("VINC."), QStringLiteral("RESC.")) +
                          QStringLiteral(" AND ") + SqlEstado::Aberto(QStringLiteral("VINC.")) +
                          QStringLiteral(" AND COALESCE(VINC.CO_MOVIMENTACAO, '') <> 'I3') "
                                         "AND COALESCE(RESC.VR_DISSIDIO, 0) <= 0 "
                                         "AND NOT (COALESCE(RESC.IC_ORIGEM_SALDO_RESCISORIO, 'N') = 'E' AND %1 <= 0)")
                              .arg(todas)) >= 0;
}

// ---- worker rules -----------------------------------------------------------

bool TTrabalhador::ValidarPis() {
    // Each rule yields a message code that is empty when the rule passes, as the ValidarCelular
    // lambda below shows. AplicarRegra receives CodigoMensagem to hold that code.
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarPis(Pis); });
}

bool TTrabalhador::ValidarCpf() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarCpf(Cpf); });
}

bool TTrabalhador::ValidarNome() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarNome(Nome); });
}

bool TTrabalhador::ValidarSexo() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarSexo(Sexo); });
}

bool TTrabalhador::ValidarGrauInstrucao() {
    return AplicarRegra(CodigoMensagem, [&]() {
        // The grade is checked against reference data read through Conexao, so this rule needs an
        // open connection.
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarGrauInstrucao(GrauInstrucao);
    });
}

bool TTrabalhador::ValidarCtps(bool obrigatorio) {
    return AplicarRegra(CodigoMensagem, [&]() {
        // When obrigatorio is set, the card passes through CampoInformado first. The link's
        // category also goes to the rule.
        return TRegrasCadastro::ValidarCtps(obrigatorio ? CampoInformado(Ctps) : Ctps, Vinculo().Categoria);
    });
}

bool TTrabalhador::ValidarSerieCtps(bool obrigatorio) {
    return AplicarRegra(CodigoMensagem, [&]() {
        return TRegrasCadastro::ValidarSerieCtps(obrigatorio ? CampoInformado(SerieCtps) : SerieCtps, Vinculo().Categoria);
    });
}

bool TTrabalhador::ValidarDataNascimento() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarDataNascimento(DataNascimento); });
}

bool TTrabalhador::ValidarCelular() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // Both zero passes as not informed. DDD 11 with 9876543 fails because the phone has seven
        // digits, and a phone with DDD 0 fails as well.
        const QString erro = QStringLiteral("0502");
        if (DDDCelular < 0 || TelefoneCelular < 0) return erro;
        if (DDDCelular > 0 && TelefoneCelular < 10000000) return erro;  // fewer than 8 digits
        if (TelefoneCelular > 0 && DDDCelular < 10) return erro;        // fewer than 2 digits
        return {};
    });
}

}  // namespace kdvl
