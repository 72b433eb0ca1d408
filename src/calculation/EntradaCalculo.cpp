/*
 * Builds the calculation inputs (TEntradaCalculo) of employment links by two paths: from one query
 * joining the link, its termination data, its employer and the interest credit date of one of its
 * accounts, or from a loaded TVinculo entity plus a separate account query. Both paths trim and
 * upper-case the movement code, turn an empty balance origin into "N" and add the payment date of
 * the collection opening table. Every query goes through Banco, so a missing connection throws
 * EFalha.
 */
#include "calculation/EntradaCalculo.h"

#include "core/DBUtils.h"
#include "register/Empresa.h"
#include "core/LiteraisSQL.h"
#include "core/Negocio.h"
#include "register/Rescisao.h"
#include "register/Vinculo.h"

#include <QStringList>

namespace kdvl {
namespace {

// Throwing here stops every loader below before it can use an unconnected database.
TIbxUtils& Banco() {
    if (!BancoDados) throw EFalha(QStringLiteral("Banco de dados não conectado"));
    return *BancoDados;
}

// The first account of the link not in situation 3, as the account list reads
// them (no ORDER BY: the database's order).
const QString kConsulta = QStringLiteral(
    "SELECT VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO, "
    "VINC.CO_MOVIMENTACAO, VINC.DT_MOVIMENTACAO_VINCULO, VINC.DT_OPCAO, VINC.IC_AVISO_PREVIO, "
    "EMP.NU_INSS, EMP.NU_SIMPLES, "
    "RESC.DT_DISSIDIO, RESC.VR_DISSIDIO, RESC.VR_REMUNERACAO_ANTERIOR_RSCSO, RESC.VR_REMUNERACAO_RESCISAO, "
    "RESC.VR_AVISO_PREVIO, RESC.VR_SALDO_RESCISORIO, RESC.IC_ORIGEM_SALDO_RESCISORIO, RESC.VR_DEPOSITO_CMPLO_SALDO, "
    "(SELECT FIRST 1 CTA.DT_CREDITO_JUROS FROM SFGTBG10_CONTA_EMPREGADO_FGTS CTA "
    "  WHERE CTA.NU_TIPO_INSO_EMPRA = VINC.NU_TIPO_INSO_EMPRA AND CTA.NU_INSCRICAO = VINC.NU_INSCRICAO "
    "    AND CTA.NU_PIS = VINC.NU_PIS AND CTA.NU_CATEGORIA = VINC.NU_CATEGORIA "
    "    AND CTA.DT_ADMISSAO_VINCULO = VINC.DT_ADMISSAO_VINCULO AND CTA.NU_SITUACAO_CONTA_EMPREGADO <> 3) AS DT_CREDITO_JUROS "
    "FROM SFGTBG04_VINCULO_EMPREGATICIO VINC "
    "INNER JOIN SFGTBG06_INFORMACAO_RESCISAO RESC ON RESC.NU_TIPO_INSO_EMPRA = VINC.NU_TIPO_INSO_EMPRA "
    "  AND RESC.NU_INSCRICAO = VINC.NU_INSCRICAO AND RESC.NU_PIS = VINC.NU_PIS "
    "  AND RESC.NU_CATEGORIA = VINC.NU_CATEGORIA AND RESC.DT_ADMISSAO_VINCULO = VINC.DT_ADMISSAO_VINCULO "
    "LEFT JOIN SFGTBG02_EMPRESA EMP ON EMP.NU_TIPO_INSO_EMPRA = VINC.NU_TIPO_INSO_EMPRA "
    "  AND EMP.NU_INSCRICAO = VINC.NU_INSCRICAO ");

// Columns are read by position, so this order must match kConsulta's SELECT list column for column
// (20 in all); a column added to one must be added at the same place in the other.
void LerLinha(const TConjuntoDados& ds, TEntradaCalculo* e) {
    int c = 0;
    e->Chave.Tipo = ds.Campo(c++).Inteiro();
    e->Chave.Inscricao = ds.Campo(c++).Inteiro64();
    e->Chave.Pis = ds.Campo(c++).Inteiro64();
    e->Chave.Categoria = ds.Campo(c++).Inteiro();
    e->Chave.Admissao = ds.Campo(c++).Data();
    e->CodigoMovimentacao = ds.Campo(c++).Texto().trimmed().toUpper();
    e->DataMovimentacao = ds.Campo(c++).Data();
    e->DataOpcao = ds.Campo(c++).Data();
    e->AvisoPrevio = ds.Campo(c++).Inteiro();
    e->Fpas = ds.Campo(c++).Inteiro();
    e->Simples = ds.Campo(c++).Inteiro();
    e->DataDissidio = ds.Campo(c++).Data();
    e->ValorDissidio = ds.Campo(c++).Real();
    e->RemuneracaoAnterior = ds.Campo(c++).Real();
    e->RemuneracaoRescisao = ds.Campo(c++).Real();
    e->AvisoPrevioIndenizado = ds.Campo(c++).Real();
    e->SaldoRescisorio = ds.Campo(c++).Real();
    e->OrigemSaldo = ds.Campo(c++).Texto().trimmed().toUpper();
    // A NULL or blank origin becomes "N", the same default CarregarEntradaVinculo applies, so both
    // paths give equal inputs.
    if (e->OrigemSaldo.isEmpty()) e->OrigemSaldo = QStringLiteral("N");
    e->DepositoComplemento = ds.Campo(c++).Real();
    e->DataCreditoJuros = ds.Campo(c++).Data();
}

}  // namespace

// Only the first row counts; an empty table or a NULL column gives DataNula.
double LerDataPagamento() {
    const auto ds = Banco().Consultar(QStringLiteral("SELECT DT_PAGAMENTO FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
    if (ds->Vazio()) return DataNula;
    ds->Primeiro();
    const TCampo campo = ds->Campo(0);
    return campo.Nulo() ? DataNula : campo.Data();
}

bool CarregarEntradaCalculo(const TChaveVinculo& chave, TEntradaCalculo* entrada) {
    // A key without an admission date (0 or less) is refused before any query runs.
    if (chave.Admissao <= 0) return false;
    // When the key matches more than one row, only the first one read is used.
    const auto ds = Banco().Consultar(kConsulta + QStringLiteral("WHERE ") + chave.Condicao(QStringLiteral("VINC.")));
    if (ds->Vazio()) return false;
    ds->Primeiro();
    TEntradaCalculo e;
    LerLinha(*ds, &e);
    // The payment date is read again on each call, so a change to the opening table is seen.
    e.DataPagamento = LerDataPagamento();
    *entrada = e;
    return true;
}

std::vector<TEntradaCalculo> CarregarEntradasCalculo(const QString& condicao) {
    // A blank condition selects every link; the trailing space keeps the condition apart from
    // ORDER BY.
    const QString onde = condicao.trimmed().isEmpty() ? QString() : QStringLiteral("WHERE ") + condicao + u' ';
    const auto ds = Banco().Consultar(kConsulta + onde +
                                      QStringLiteral("ORDER BY VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, "
                                                     "VINC.DT_ADMISSAO_VINCULO, VINC.NU_CATEGORIA"));
    // Read once for the whole list, since it does not depend on the link.
    const double pagamento = LerDataPagamento();
    std::vector<TEntradaCalculo> r;
    r.reserve(static_cast<size_t>(ds->Quantidade()));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TEntradaCalculo e;
        LerLinha(*ds, &e);
        e.DataPagamento = pagamento;
        r.push_back(std::move(e));
    }
    return r;
}

// Fills the inputs from the entity in memory, so unsaved edits to the link, its employer and its
// termination data count, while the interest credit date and the payment date still come from the
// database.
void CarregarEntradaVinculo(TVinculo& vinculo, TEntradaCalculo* e) {
    // The entities hold "no date" as DataNula; the engine reads a missing date as 0.
    auto data = [](double d) { return SemData(d) ? 0.0 : d; };
    *e = TEntradaCalculo{};
    e->Chave = vinculo.Chave();
    const TEmpresa& empresa = vinculo.Empresa();
    bool numerico = false;
    // A non-numeric or blank FPAS text gives 0; for example " 515 " gives 515 and "" gives 0.
    const int fpas = empresa.FPAS.trimmed().toInt(&numerico);
    e->Fpas = numerico ? fpas : 0;
    e->Simples = empresa.Simples;
    e->CodigoMovimentacao = vinculo.CodigoMovimentacao.trimmed().toUpper();
    e->DataMovimentacao = data(vinculo.DataMovimentacao);
    e->DataOpcao = data(vinculo.DataOpcao);
    e->AvisoPrevio = vinculo.AvisoPrevio;

    const TRescisao& r = vinculo.Rescisao();
    e->DataDissidio = data(r.DataDissidio);
    e->ValorDissidio = r.ValorDissidio;
    e->RemuneracaoAnterior = r.RemuneracaoAnterior;
    e->RemuneracaoRescisao = r.RemuneracaoRescisao;
    e->AvisoPrevioIndenizado = r.AvisoPrevioIndenizado;
    e->SaldoRescisorio = r.SaldoRescisorio;
    e->OrigemSaldo = r.OrigemSaldo.trimmed().toUpper();
    if (e->OrigemSaldo.isEmpty()) e->OrigemSaldo = QStringLiteral("N");
    e->DepositoComplemento = r.DepositoComplemento;

    // The same account as CarregarEntradaCalculo takes.
    const auto conta = Banco().Consultar(
        QStringLiteral("SELECT FIRST 1 CTA.DT_CREDITO_JUROS FROM SFGTBG10_CONTA_EMPREGADO_FGTS CTA WHERE %1 "
                       "AND CTA.NU_SITUACAO_CONTA_EMPREGADO <> 3")
            .arg(e->Chave.Condicao(QStringLiteral("CTA."))));
    // A link without such an account gets 0, the engine's missing date.
    e->DataCreditoJuros = conta->Quantidade() > 0 ? conta->Campo(0).Data() : 0;
    e->DataPagamento = LerDataPagamento();
}

}  // namespace kdvl
