/*
 * Business object over SFGTBG10_CONTA_EMPREGADO_FGTS, the FGTS accounts of each employment link.
 * The List methods clear the loaded fields and run one query through the base class's
 * ConsultarPadrao; CarregarLinha copies the current row into the public fields and marks the
 * object as loaded, and Localizar scans the result for one account. The worker, link and
 * termination objects are created on first request and are loaded by the row's key only when a row
 * has been loaded; LiberarPartes drops them so that the next request builds them again. Incluir
 * writes the fields in one transaction, and the Validar methods each check one rule of the balance
 * load and leave its message code.
 */
#include "register/ContaSaldoTrabalhador.h"
#include "register/EstadoMovimento.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "register/Rescisao.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace kdvl {
namespace {

// Listings leave out accounts in situation 3. COALESCE treats a NULL situation as 0, so those rows
// stay: a bare "<> 3" on NULL is unknown and would drop them.
const QString kSemSituacao3 = QStringLiteral("COALESCE(CTAEPG.NU_SITUACAO_CONTA_EMPREGADO, 0) <> 3");

// Joined with commas and no spaces; an empty list gives an empty string, which is why
// ListarPorEstados appends the IN clause only for a non-empty list.
QString ListaNumeros(const QList<qint64>& numeros) {
    QStringList partes;
    for (qint64 n : numeros) partes << QString::number(n);
    return partes.join(u',');
}

}  // namespace

TContaSaldoTrabalhador::TContaSaldoTrabalhador() { DefinirConsulta(); }

TContaSaldoTrabalhador::~TContaSaldoTrabalhador() = default;

void TContaSaldoTrabalhador::DefinirConsulta() {
    Campos = QStringLiteral("SELECT CTAEPG.* ");
    Tabelas = QStringLiteral("FROM SFGTBG10_CONTA_EMPREGADO_FGTS CTAEPG ");
    LimparPropriedades();
}

// Clearing carregado_ does not release parts that were already created; only LiberarPartes does
// that.
void TContaSaldoTrabalhador::LimparPropriedades() {
    DefinirChave({});
    MesMaiorCompetencia = AnoMaiorCompetencia = 0;
    SituacaoConta = SituacaoPis = 0;
    ContaEmpregado = 0;
    Saldo = 0;
    DataGravacao = DataNula;
    SituacaoContaEmpresa = 0;
    ContaEmpresa = 0;
    DataCreditoJuros = DataNula;
    NomeEmpregado.clear();
    carregado_ = false;
}

void TContaSaldoTrabalhador::LiberarPartes() {
    trabalhador_.reset();
    vinculo_.reset();
    rescisao_.reset();
}

// A NULL date column becomes DataNula, so SemData and DataOuNullSQL treat it as no date. The name
// is trimmed.
void TContaSaldoTrabalhador::CarregarLinha() {
    TNegocio::CarregarLinha();
    auto data = [&](const QString& coluna) {
        const TCampo c = Campo(coluna);
        return c.Nulo() ? DataNula : c.Data();
    };
    TipoInscricao = Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
    Inscricao = Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64();
    Pis = Campo(QStringLiteral("NU_PIS")).Inteiro64();
    Categoria = Campo(QStringLiteral("NU_CATEGORIA")).Inteiro();
    DataAdmissao = data(QStringLiteral("DT_ADMISSAO_VINCULO"));
    MesMaiorCompetencia = Campo(QStringLiteral("MM_MAIOR_COMPETENCIA")).Inteiro();
    AnoMaiorCompetencia = Campo(QStringLiteral("AA_MAIOR_COMPETENCIA")).Inteiro();
    SituacaoConta = Campo(QStringLiteral("NU_SITUACAO_CONTA_EMPREGADO")).Inteiro();
    SituacaoPis = Campo(QStringLiteral("NU_SITUACAO_PIS")).Inteiro();
    ContaEmpregado = Campo(QStringLiteral("NU_EMPREGADO_NORVA")).Inteiro64();
    Saldo = Campo(QStringLiteral("VR_SALDO_RESCISORIO")).Real();
    DataGravacao = data(QStringLiteral("DT_GRAVACAO_ARQUIVO"));
    SituacaoContaEmpresa = Campo(QStringLiteral("NU_SITUACAO_CONTA_EMPRESA")).Inteiro();
    ContaEmpresa = Campo(QStringLiteral("NU_EMPRESA_NORVA")).Inteiro64();
    DataCreditoJuros = data(QStringLiteral("DT_CREDITO_JUROS"));
    NomeEmpregado = Campo(QStringLiteral("NO_EMPREGADO")).Texto().trimmed();
    carregado_ = true;
}

// A part created before any row is loaded stays empty until LiberarPartes drops it.
TTrabalhador& TContaSaldoTrabalhador::Trabalhador() {
    if (!trabalhador_) {
        trabalhador_ = std::make_unique<TTrabalhador>();
        if (carregado_) trabalhador_->Carregar(TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao);
    }
    return *trabalhador_;
}

TVinculo& TContaSaldoTrabalhador::Vinculo() {
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>();
        if (carregado_) vinculo_->Carregar(TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao);
    }
    return *vinculo_;
}

TRescisao& TContaSaldoTrabalhador::Rescisao() {
    if (!rescisao_) {
        rescisao_ = std::make_unique<TRescisao>();
        // TRescisao::Carregar takes the key in a different order from the other two parts: type,
        // category, admission, PIS, registration.
        if (carregado_) rescisao_->Carregar(TipoInscricao, Categoria, DataAdmissao, Pis, Inscricao);
    }
    return *rescisao_;
}

bool TContaSaldoTrabalhador::ListarEmpresa(int tipo, qint64 inscricao, const QString& ordem) {
    LimparPropriedades();
    QString sql = Campos + Tabelas +
                  QStringLiteral("WHERE NU_TIPO_INSO_EMPRA          =  %1 AND NU_INSCRICAO = %2 AND ").arg(tipo).arg(inscricao) +
                  kSemSituacao3;
    // `ordem` is appended verbatim; a blank one leaves the row order to the database.
    if (!ordem.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + ordem;
    return ConsultarPadrao(sql);
}

bool TContaSaldoTrabalhador::ListarPis(qint64 pis) {
    LimparPropriedades();
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE CTAEPG.NU_PIS = %1 AND ").arg(pis) + kSemSituacao3 +
                           QStringLiteral(" ORDER BY CTAEPG.NU_TIPO_INSO_EMPRA, CTAEPG.NU_INSCRICAO, CTAEPG.DT_ADMISSAO_VINCULO, "
                                          "CTAEPG.NU_CATEGORIA, CTAEPG.NU_EMPREGADO_NORVA"));
}

bool TContaSaldoTrabalhador::ListarVinculo(const TChaveVinculo& chave, const QList<int>& situacoes) {
    LimparPropriedades();
    // An empty list means every situation except 3; a given list selects exactly those situations,
    // including 3 if it is listed.
    const QString situacao = situacoes.isEmpty()
                                 ? kSemSituacao3
                                 : QStringLiteral("CTAEPG.NU_SITUACAO_CONTA_EMPREGADO IN ( ") + ListaInteiros(situacoes) + QStringLiteral(" )");
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE ") + chave.Condicao(QStringLiteral("CTAEPG.")) +
                           QStringLiteral(" AND ") + situacao + QStringLiteral(" ORDER BY CTAEPG.NU_EMPREGADO_NORVA"));
}

bool TContaSaldoTrabalhador::ListarPorEstados(const QList<int>& estados, int tipo, qint64 inscricao, const QList<qint64>& contas) {
    LimparPropriedades();
    // The inner join keeps only accounts that have a link row, so the filter by the link's state
    // can apply. A type of 0 or less drops the employer filter and ignores `inscricao`, and an
    // empty `contas` allows any account.
    QString sql = Campos + Tabelas + QStringLiteral("JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC ON ") +
                  JuncaoVinculo(QStringLiteral("VINC."), QStringLiteral("CTAEPG.")) + QStringLiteral(" WHERE ") + kSemSituacao3;
    if (!estados.isEmpty()) sql += QStringLiteral(" AND ") + SqlEstado::Em(estados, QStringLiteral("VINC."));
    if (tipo > 0)
        sql += QStringLiteral(" AND CTAEPG.NU_TIPO_INSO_EMPRA = %1 AND CTAEPG.NU_INSCRICAO = %2").arg(tipo).arg(inscricao);
    if (!contas.isEmpty()) sql += QStringLiteral(" AND CTAEPG.NU_EMPREGADO_NORVA IN (") + ListaNumeros(contas) + u')';
    return ConsultarPadrao(sql + QStringLiteral(" ORDER BY CTAEPG.NU_TIPO_INSO_EMPRA, CTAEPG.NU_INSCRICAO, CTAEPG.NU_PIS, "
                                                "CTAEPG.DT_ADMISSAO_VINCULO, CTAEPG.NU_CATEGORIA, CTAEPG.NU_EMPREGADO_NORVA"));
}

bool TContaSaldoTrabalhador::Localizar(const TChaveVinculo& chave, qint64 conta) {
    if (!TemDataSet()) return false;
    TConjuntoDados& ds = ObterDataSet();
    // The scan starts from the first row. On a match the cursor stays on that row and the row is
    // loaded; otherwise the cursor ends past the last row and the fields keep their previous
    // values. An account with a NULL admission never matches.
    for (ds.Primeiro(); !ds.Fim(); ds.Proximo()) {
        const TCampo admissao = ds.Campo(QStringLiteral("DT_ADMISSAO_VINCULO"));
        if (ds.Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro() == chave.Tipo &&
            ds.Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64() == chave.Inscricao &&
            ds.Campo(QStringLiteral("NU_PIS")).Inteiro64() == chave.Pis &&
            ds.Campo(QStringLiteral("NU_CATEGORIA")).Inteiro() == chave.Categoria && !admissao.Nulo() &&
            admissao.Data() == chave.Admissao && ds.Campo(QStringLiteral("NU_EMPREGADO_NORVA")).Inteiro64() == conta) {
            CarregarLinha();
            return true;
        }
    }
    return false;
}

bool TContaSaldoTrabalhador::TemContaPisSituacao2ComSaldo(const TChaveVinculo& chave) {
    // Unlike the listings, this query does not filter the account situation; it asks only for PIS
    // situation 2 with a positive balance.
    return Conexao
               ->Consultar(QStringLiteral("SELECT NU_EMPREGADO_NORVA FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + chave.Condicao() +
                           QStringLiteral(" AND NU_SITUACAO_PIS = 2 AND VR_SALDO_RESCISORIO > 0"))
               ->Quantidade() > 0;
}

bool TContaSaldoTrabalhador::TemContaComSaldo(const TChaveVinculo& chave) {
    return Conexao
               ->Consultar(QStringLiteral("SELECT NU_EMPREGADO_NORVA FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + chave.Condicao() +
                           QStringLiteral(" AND VR_SALDO_RESCISORIO > 0"))
               ->Quantidade() > 0;
}

double TContaSaldoTrabalhador::SomaSaldos(const TChaveVinculo& chave) {
    // The sum runs over every account of the key, situation 3 included.
    auto ds = Conexao->Consultar(QStringLiteral("SELECT SUM(VR_SALDO_RESCISORIO) AS SOMA FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") +
                                 chave.Condicao());
    return ds->Campo(QStringLiteral("SOMA")).Real();
}

bool TContaSaldoTrabalhador::Incluir(bool recalcular) {
    CodigoMensagem.clear();
    // The name comes from the worker part when it has been created, otherwise from the loaded row.
    const QString nome = trabalhador_ ? trabalhador_->Nome.trimmed() : NomeEmpregado.trimmed();
    try {
        TTransacao transacao(*Conexao);
        Conexao->Executar(ComandoInsercao(
            QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"),
            {{QStringLiteral("NU_TIPO_INSO_EMPRA"), QString::number(TipoInscricao)},
             {QStringLiteral("NU_INSCRICAO"), QString::number(Inscricao)},
             {QStringLiteral("NU_PIS"), QString::number(Pis)},
             {QStringLiteral("NU_CATEGORIA"), QString::number(Categoria)},
             {QStringLiteral("DT_ADMISSAO_VINCULO"), DataOuNullSQL(DataAdmissao)},
             {QStringLiteral("NU_EMPREGADO_NORVA"), QString::number(ContaEmpregado)},
             {QStringLiteral("NO_EMPREGADO"), TextoSQL(nome)},
             {QStringLiteral("NU_SITUACAO_CONTA_EMPREGADO"), QString::number(SituacaoConta)},
             {QStringLiteral("NU_SITUACAO_PIS"), QString::number(SituacaoPis)},
             {QStringLiteral("AA_MAIOR_COMPETENCIA"), QString::number(AnoMaiorCompetencia)},
             {QStringLiteral("MM_MAIOR_COMPETENCIA"), QString::number(MesMaiorCompetencia)},
             {QStringLiteral("VR_SALDO_RESCISORIO"), MoedaSQL(Saldo)},
             {QStringLiteral("DT_GRAVACAO_ARQUIVO"), DataOuNullSQL(DataGravacao)},
             {QStringLiteral("NU_SITUACAO_CONTA_EMPRESA"), QString::number(SituacaoContaEmpresa)},
             {QStringLiteral("NU_EMPRESA_NORVA"), QString::number(ContaEmpresa)},
             {QStringLiteral("DT_CREDITO_JUROS"), DataOuNullSQL(DataCreditoJuros)}}));
        // The recalculation runs after the insert so that the new account is counted. Its failure
        // is raised as an exception, so Confirmar is skipped and the failure becomes the message
        // code.
        if (recalcular) {
            TTrabalhador recalculo;
            if (!recalculo.RecalcularSaldoVinculo(TipoInscricao, Categoria, DataAdmissao, Pis, Inscricao))
                throw EFalha(QStringLiteral("Falha ao recalcular o saldo do vínculo"));
        }
        transacao.Confirmar();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

bool TContaSaldoTrabalhador::Excluir(bool soAbertos, bool todaEmpresa, qint64 conta) {
    // The accounts are matched to their links column by column: an employer
    // with several links has several keys.
    QString sql = QStringLiteral("DELETE FROM SFGTBG10_CONTA_EMPREGADO_FGTS  CTAEPG   WHERE EXISTS (SELECT 1 FROM "
                                 "SFGTBG04_VINCULO_EMPREGATICIO VINC WHERE ") +
                  JuncaoVinculo(QStringLiteral("VINC."), QStringLiteral("CTAEPG."));
    // Only accounts whose link is open are deleted.
    if (soAbertos) sql += QStringLiteral(" AND ") + SqlEstado::Aberto(QStringLiteral("VINC."));
    sql += QStringLiteral(") AND CTAEPG.NU_TIPO_INSO_EMPRA = %1 AND CTAEPG.NU_INSCRICAO = %2").arg(TipoInscricao).arg(Inscricao);
    // Without todaEmpresa, the delete is narrowed from the whole employer to the loaded link's
    // key; a positive `conta` narrows it further to one account.
    if (!todaEmpresa)
        sql += QStringLiteral(" AND CTAEPG.NU_PIS = %1 AND CTAEPG.NU_CATEGORIA = %2 AND CTAEPG.DT_ADMISSAO_VINCULO = %3")
                   .arg(QString::number(Pis), QString::number(Categoria), DataOuNullSQL(DataAdmissao));
    if (conta > 0) sql += QStringLiteral(" AND CTAEPG.NU_EMPREGADO_NORVA = %1").arg(conta);
    return ExecutarPadrao(sql) >= 0;
}

// ---- rules of the balance load ----------------------------------------------

bool TContaSaldoTrabalhador::ValidarSituacaoConta() {
    // Situations 0 to 3 pass; for example, 4 gives 0216.
    return AplicarRegra(CodigoMensagem, [&]() { return SituacaoConta > 3 ? QStringLiteral("0216") : QString(); });
}

bool TContaSaldoTrabalhador::ValidarContaEmpregado() {
    // An account in situation 3 must carry account number 0.
    return AplicarRegra(CodigoMensagem,
                        [&]() { return SituacaoConta == 3 && ContaEmpregado != 0 ? QStringLiteral("0282") : QString(); });
}

bool TContaSaldoTrabalhador::ValidarSaldoSituacao() {
    return AplicarRegra(CodigoMensagem,
                        [&]() { return SituacaoConta != 0 && std::llround(Saldo * 100.0) > 0 ? QStringLiteral("0379") : QString(); });
}

bool TContaSaldoTrabalhador::ValidarSituacaoPis() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // Outside situation 3 the PIS situation must be 1 or 2; in situation 3 it must be 0.
        if (SituacaoConta != 3 && SituacaoPis != 1 && SituacaoPis != 2) return QStringLiteral("0285");
        if (SituacaoConta == 3 && SituacaoPis != 0) return QStringLiteral("0345");
        return {};
    });
}

bool TContaSaldoTrabalhador::ValidarMaiorCompetencia() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // Situation 3 needs month and year both 0. Otherwise the month must be 1 to 12 (13 gives
        // 0034) and the year must be 0 or from 1967 on (1966 gives 0102).
        if (SituacaoConta == 3) return MesMaiorCompetencia != 0 || AnoMaiorCompetencia != 0 ? QStringLiteral("0286") : QString();
        if (MesMaiorCompetencia < 1 || MesMaiorCompetencia > 12) return QStringLiteral("0034");
        if (AnoMaiorCompetencia > 0 && AnoMaiorCompetencia < 1967) return QStringLiteral("0102");
        return {};
    });
}

bool TContaSaldoTrabalhador::ValidarCreditoJuros() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const bool comData = !SemData(DataCreditoJuros);
        // An interest credit date is allowed only with company situation 0, and then not before
        // 01/01/1967.
        if (SituacaoContaEmpresa != 0 && comData) return QStringLiteral("0346");
        if (SituacaoContaEmpresa == 0 && comData && DataCreditoJuros < DataDeQDate(QDate(1967, 1, 1))) return QStringLiteral("0369");
        return {};
    });
}

}  // namespace kdvl
