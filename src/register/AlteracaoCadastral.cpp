/*
 * Maps rows of SFGTBG05_ALTERACAO_CADASTRAL to and from the object's fields, and applies the
 * user's decision on a reported name change. DefinirConsulta fixes the SELECT list and FROM
 * clause. Carregar completes them with the key conditions and an ORDER BY, and CarregarLinha fills
 * the fields from the current row and marks the object loaded. Incluir, Alterar and Excluir write
 * the current fields back through the base class's execution. The worker part is built lazily by
 * Trabalhador and dropped by LiberarPartes. ConfirmarAlteracao works directly on the connection
 * inside one transaction, which is confirmed only after every statement ran without throwing.
 */
#include "register/AlteracaoCadastral.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Utilitarios.h"
#include "core/Transacao.h"
#include "register/Trabalhador.h"

#include <QStringList>

namespace kdvl {
namespace {

// The table that Incluir and Alterar pass to the command builders; the other statements here spell
// the name out themselves.
const QString kTabela = QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL");

}  // namespace

// The query parts are fixed at construction, so Carregar can be called on a fresh object.
TAlteracaoCadastral::TAlteracaoCadastral() { DefinirConsulta(); }

TAlteracaoCadastral::~TAlteracaoCadastral() = default;

void TAlteracaoCadastral::DefinirConsulta() {
    Campos = QStringLiteral("SELECT ALT.NU_TIPO_INSO_EMPRA, ALT.NU_INSCRICAO, ALT.NU_PIS, ALT.NU_CATEGORIA, ALT.DT_ADMISSAO_VINCULO, "
                            "ALT.NU_TIPO_ALTERACAO, ALT.DE_CONTEUDO_ANTERIOR, ALT.IC_CONFIRMACAO, "
                            "ALT.NU_EMPRESA_NORVA_ALT_CADASTRAL, ALT.NU_EMPREGADO_NORVA_ALT_CDSTL ");
    Tabelas = QStringLiteral("FROM SFGTBG05_ALTERACAO_CADASTRAL ALT ");
    LimparPropriedades();
}

// Confirmacao goes back to "N" (unconfirmed), the same value Incluir writes for a blank
// confirmation. Clearing carregado_ stops Trabalhador from loading by key unless a PIS is set.
void TAlteracaoCadastral::LimparPropriedades() {
    DefinirChave({});
    TipoAlteracao = 0;
    ConteudoAnterior.clear();
    Confirmacao = QStringLiteral("N");
    ContaEmpresaBanco = 0;
    ContaEmpregadoBanco = 0;
    carregado_ = false;
}

// Dropping the worker makes the next Trabalhador() call build it again and load it for whatever
// key is current then.
void TAlteracaoCadastral::LiberarPartes() { trabalhador_.reset(); }

void TAlteracaoCadastral::CarregarLinha() {
    // The base class handles the row first; the fields are then read by column name.
    TNegocio::CarregarLinha();
    TipoInscricao = Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
    Inscricao = Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64();
    Pis = Campo(QStringLiteral("NU_PIS")).Inteiro64();
    Categoria = Campo(QStringLiteral("NU_CATEGORIA")).Inteiro();
    const TCampo admissao = Campo(QStringLiteral("DT_ADMISSAO_VINCULO"));
    // A null admission becomes DataNula, so that Excluir (through SemData) and Incluir (through
    // DataOuNullSQL) treat it as absent.
    DataAdmissao = admissao.Nulo() ? DataNula : admissao.Data();
    TipoAlteracao = Campo(QStringLiteral("NU_TIPO_ALTERACAO")).Inteiro();
    ConteudoAnterior = Campo(QStringLiteral("DE_CONTEUDO_ANTERIOR")).Texto().trimmed();
    Confirmacao = Campo(QStringLiteral("IC_CONFIRMACAO")).Texto().trimmed();
    ContaEmpresaBanco = Campo(QStringLiteral("NU_EMPRESA_NORVA_ALT_CADASTRAL")).Inteiro64();
    ContaEmpregadoBanco = Campo(QStringLiteral("NU_EMPREGADO_NORVA_ALT_CDSTL")).Inteiro64();
    carregado_ = true;
}

// Built on the first call and cached. It is loaded only when a row was read or a PIS is set;
// otherwise an empty worker is kept, and setting the key later does not reload it until
// LiberarPartes runs.
TTrabalhador& TAlteracaoCadastral::Trabalhador() {
    if (!trabalhador_) {
        trabalhador_ = std::make_unique<TTrabalhador>();
        if (carregado_ || Pis > 0) trabalhador_->Carregar(TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao);
    }
    return *trabalhador_;
}

bool TAlteracaoCadastral::Carregar(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    LimparPropriedades();
    // Only the values actually given become conditions, prefixed with the ALT alias. With every
    // argument at its default the text is empty, no WHERE is added, and the whole table is read in
    // key order.
    const QString c = CondicoesChaveInformada(QStringLiteral("ALT."), tipo, inscricao, pis, categoria, admissao);
    return ConsultarPadrao(Campos + Tabelas + (c.isEmpty() ? QString() : QStringLiteral("WHERE ") + c) +
                           QStringLiteral(" ORDER BY ALT.NU_TIPO_INSO_EMPRA, ALT.NU_INSCRICAO, ALT.NU_PIS, ALT.DT_ADMISSAO_VINCULO, "
                                          "ALT.NU_CATEGORIA, ALT.NU_EMPREGADO_NORVA_ALT_CDSTL"));
}

bool TAlteracaoCadastral::Incluir() {
    // The previous content is trimmed and cut to 100 characters, and a blank confirmation is
    // written as "N". Any non-negative result of ExecutarPadrao counts as success.
    return ExecutarPadrao(ComandoInsercao(
               kTabela, {{QStringLiteral("NU_TIPO_INSO_EMPRA"), QString::number(TipoInscricao)},
                         {QStringLiteral("NU_INSCRICAO"), QString::number(Inscricao)},
                         {QStringLiteral("NU_PIS"), QString::number(Pis)},
                         {QStringLiteral("NU_CATEGORIA"), QString::number(Categoria)},
                         {QStringLiteral("DT_ADMISSAO_VINCULO"), DataOuNullSQL(DataAdmissao)},
                         {QStringLiteral("NU_TIPO_ALTERACAO"), QString::number(TipoAlteracao)},
                         {QStringLiteral("DE_CONTEUDO_ANTERIOR"), TextoSQL(ConteudoAnterior.trimmed().left(100))},
                         {QStringLiteral("IC_CONFIRMACAO"), TextoSQL(Confirmacao.trimmed().isEmpty() ? QStringLiteral("N") : Confirmacao.trimmed())},
                         {QStringLiteral("NU_EMPRESA_NORVA_ALT_CADASTRAL"), QString::number(ContaEmpresaBanco)},
                         {QStringLiteral("NU_EMPREGADO_NORVA_ALT_CDSTL"), QString::number(ContaEmpregadoBanco)}})) >= 0;
}

// Only content, confirmation and employer account are written. The link key, the kind and the
// worker account only select the row, so changing any of them here updates nothing new.
bool TAlteracaoCadastral::Alterar() {
    return ExecutarPadrao(ComandoAtualizacao(
               kTabela,
               {{QStringLiteral("DE_CONTEUDO_ANTERIOR"), TextoSQL(ConteudoAnterior.trimmed().left(100))},
                {QStringLiteral("IC_CONFIRMACAO"), TextoSQL(Confirmacao.trimmed().isEmpty() ? QStringLiteral("N") : Confirmacao.trimmed())},
                {QStringLiteral("NU_EMPRESA_NORVA_ALT_CADASTRAL"), QString::number(ContaEmpresaBanco)}},
               Chave().Condicao() + QStringLiteral(" AND NU_TIPO_ALTERACAO = %1 AND NU_EMPREGADO_NORVA_ALT_CDSTL = %2")
                                        .arg(TipoAlteracao)
                                        .arg(ContaEmpregadoBanco))) >= 0;
}

// The employer always filters; each other field filters only when set. Example: Pis 0 and
// Categoria 5 delete the employer's category-5 changes of every worker.
bool TAlteracaoCadastral::Excluir(bool todaTabela) {
    QString sql = QStringLiteral("DELETE FROM SFGTBG05_ALTERACAO_CADASTRAL");
    if (!todaTabela) {
        sql += QStringLiteral(" WHERE NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2").arg(TipoInscricao).arg(Inscricao);
        if (Pis > 0) sql += QStringLiteral(" AND NU_PIS = %1").arg(Pis);
        if (Categoria > 0) sql += QStringLiteral(" AND NU_CATEGORIA = %1").arg(Categoria);
        if (!SemData(DataAdmissao)) sql += QStringLiteral(" AND DT_ADMISSAO_VINCULO = ") + DataSQL(DataAdmissao);
        if (TipoAlteracao > 0) sql += QStringLiteral(" AND NU_TIPO_ALTERACAO = %1").arg(TipoAlteracao);
        if (ContaEmpregadoBanco > 0) sql += QStringLiteral(" AND NU_EMPREGADO_NORVA_ALT_CDSTL = %1").arg(ContaEmpregadoBanco);
    }
    return ExecutarPadrao(sql) >= 0;
}

bool TAlteracaoCadastral::ExisteAlteracaoNome(const TChaveVinculo& chave, qint64 conta) {
    QString sql = QStringLiteral("SELECT NU_PIS FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE ") + chave.Condicao() +
                  QStringLiteral(" AND NU_TIPO_ALTERACAO = %1").arg(kAlteracaoNome);
    if (conta > 0) sql += QStringLiteral(" AND NU_EMPREGADO_NORVA_ALT_CDSTL = %1").arg(conta);
    // True when at least one change of kind 406 matches, without reading the rows.
    return Conexao->Consultar(sql)->Quantidade() > 0;
}

bool TAlteracaoCadastral::NomeIgualCadastro(const QString& nome, qint64 pis) {
    auto ds = Conexao->Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(pis));
    // A PIS with no register row never counts as equal.
    if (ds->Quantidade() == 0) return false;
    return ds->Campo(QStringLiteral("NO_EMPREGADO")).Texto().trimmed().toUpper() == nome.trimmed().toUpper();
}

bool TAlteracaoCadastral::ConfirmarAlteracao(int tipo, int categoria, const QString& decisao, const QString& nome, double admissao,
                                             qint64 pis, qint64 inscricao) {
    // Cleared first, so the result reflects only this call.
    CodigoMensagem.clear();
    const TChaveVinculo chave{tipo, inscricao, pis, categoria, admissao};
    try {
        TTransacao transacao(*Conexao);
        // The answer is trimmed and compared case-insensitively, so "n" also selects this branch.
        if (decisao.trimmed().toUpper() == QStringLiteral("N")) {
            // The register adopts the name the bank holds.
            TComandoPreparado renomear(*Conexao, QStringLiteral("UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = ? WHERE NU_PIS = ?"));
            renomear.TextoOuNulo(0, nome.trimmed());
            renomear.Inteiro(1, pis);
            renomear.Executar();
            // Every change of the link goes, confirmed or not.
            Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE ") + chave.Condicao());
        } else {
            // The link's worker account whose holder name equals the given name is looked up.
            // Example: changes for accounts 11 and 12, and the name is held by 12: row 12 becomes
            // 'S' and row 11 is deleted. If no account matches, every unconfirmed change is
            // deleted.
            auto ds = Conexao->Consultar(QStringLiteral("SELECT NU_EMPREGADO_NORVA FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") +
                                         chave.Condicao() + QStringLiteral(" AND NO_EMPREGADO = ") + TextoSQL(nome.trimmed()));
            if (ds->Quantidade() > 0)
                Conexao->Executar(QStringLiteral("UPDATE SFGTBG05_ALTERACAO_CADASTRAL SET IC_CONFIRMACAO = 'S' WHERE ") + chave.Condicao() +
                                  QStringLiteral(" AND NU_EMPREGADO_NORVA_ALT_CDSTL = %1")
                                      .arg(ds->Campo(QStringLiteral("NU_EMPREGADO_NORVA")).Inteiro64()));
            Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE ") + chave.Condicao() +
                              QStringLiteral(" AND IC_CONFIRMACAO = 'N'"));
        }
        transacao.Confirmar();
    } catch (const std::exception& e) {
        // Any exception skips Confirmar, so nothing written above is kept; the failure is turned
        // into a message code.
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

}  // namespace kdvl
