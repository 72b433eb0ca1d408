/*
 * Manages establishment rows of SFGTBG02_EMPRESA (state 'E', or 'A' when the responsible party is
 * also an establishment). It builds listing queries on the column list and table inherited from
 * TEstabelecimento, and it inserts, updates, deletes or demotes rows inside a TTransacao. Each
 * writing method clears CodigoMensagem, catches any std::exception into a message code, and
 * returns true only when no code was set. The choice between inserting, promoting an 'R' row and
 * refusing comes from DecidirChaveNova, which both VerificarChaveNova and Incluir use. The
 * validations fill CodigoMensagem, and Validar runs them in the screen's field order.
 */
#include "register/Empresa.h"
#include "register/EstadoMovimento.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "register/ChaveVinculo.h"
#include "register/ExclusaoVinculos.h"

namespace kdvl {
namespace {


// Every establishment query starts its WHERE here, so the filters added after it must begin with
// "AND"; rows in state 'R' never pass.
const QString kEstabelecimentos = QStringLiteral("WHERE EMP.IC_ESTADO_EMPRESA IN ('E', 'A') ");
const QString kOrdem = QStringLiteral("ORDER BY EMP.NO_RAZAO_SOCIAL, EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO");

}  // namespace

void TEmpresa::LimparPropriedades() {
    TEstabelecimento::LimparPropriedades();
    CNAE.clear();
    FPAS.clear();
    Simples = 0;
    SaldoEmpresa = 0;
}

void TEmpresa::CarregarLinha() {
    TEstabelecimento::CarregarLinha();
    const TCampo cnae = Campo(QStringLiteral("NU_IBGE"));
    CNAE = cnae.Nulo() ? QString() : cnae.Texto();
    const TCampo fpas = Campo(QStringLiteral("FPAS"));
    FPAS = fpas.Nulo() ? QString() : fpas.Texto();
    Simples = Campo(QStringLiteral("SIMPLES")).Inteiro();
    // Only the rows of ListarComSaldos carry SALDO_EMPRESA; rows of every other listing leave the
    // field at 0.
    SaldoEmpresa = ExisteCampo(QStringLiteral("SALDO_EMPRESA")) ? Campo(QStringLiteral("SALDO_EMPRESA")).Real() : 0;
}

bool TEmpresa::Carregar(int tipo, const QString& inscricao) {
    // Unlike LocalizarPorChave, this only finds rows in state 'E' or 'A'. The inscription is
    // trimmed and parsed, and text that is no number becomes 0.
    return ConsultarPadrao(Campos + Tabelas + kEstabelecimentos +
                           QStringLiteral("AND EMP.NU_TIPO_INSO_EMPRA = %1 AND EMP.NU_INSCRICAO = %2")
                               .arg(tipo)
                               .arg(inscricao.trimmed().toLongLong()));
}

bool TEmpresa::ListarTodas() { return ConsultarPadrao(Campos + Tabelas + kEstabelecimentos + kOrdem); }

bool TEmpresa::ListarComVinculos() {
    // The EXISTS keeps only establishments with at least one link in SFGTBG04, in any movement
    // state.
    return ConsultarPadrao(Campos + Tabelas + kEstabelecimentos +
                           QStringLiteral("AND EXISTS (SELECT 1 FROM SFGTBG04_VINCULO_EMPREGATICIO VINC "
                                          "WHERE VINC.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA "
                                          "AND VINC.NU_INSCRICAO = EMP.NU_INSCRICAO) ") +
                           kOrdem);
}

bool TEmpresa::ListarPorNome(const QString& nome) {
    return ConsultarPadrao(Campos + Tabelas + kEstabelecimentos + QStringLiteral("AND EMP.NO_RAZAO_SOCIAL LIKE ") +
                           PadraoLikeSQL(nome) + u' ' + kOrdem);
}

// The LEFT JOIN keeps an establishment with no accounts as one row with a NULL sum. A pis filter
// in the WHERE restricts both the rows and the sum to that worker's accounts.
bool TEmpresa::ListarComSaldos(int tipo, qint64 inscricao, qint64 pis, const QString& ordem, bool todas) {
    QString sql = Campos + QStringLiteral(", SUM(TRAB.VR_SALDO_RESCISORIO) AS SALDO_EMPRESA ") + Tabelas +
                  QStringLiteral("LEFT JOIN SFGTBG10_CONTA_EMPREGADO_FGTS TRAB ON TRAB.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA "
                                 "AND TRAB.NU_INSCRICAO = EMP.NU_INSCRICAO ") +
                  kEstabelecimentos + QStringLiteral("AND COALESCE(TRAB.NU_SITUACAO_CONTA_EMPREGADO, 0) <> 3 ");
    // Zero or negative filter values add no condition, so ListarComSaldos(0, 0, 0) lists every
    // establishment, just as todas does.
    if (!todas) {
        if (tipo > 0) sql += QStringLiteral("AND EMP.NU_TIPO_INSO_EMPRA = %1 ").arg(tipo);
        if (inscricao > 0) sql += QStringLiteral("AND EMP.NU_INSCRICAO = %1 ").arg(inscricao);
        if (pis > 0) sql += QStringLiteral("AND TRAB.NU_PIS = %1 ").arg(pis);
    }
    // The GROUP BY repeats each plain column of Campos. The HAVING treats a NULL sum as 0 and
    // drops negative totals: accounts of -50 and 20 sum to -30, and that establishment is left
    // out.
    sql += QStringLiteral(
        "GROUP BY EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, EMP.NU_SIMPLES, EMP.SG_UF, EMP.NU_IBGE, EMP.NU_INSS, "
        "EMP.DE_LOGRADOURO, EMP.NO_BAIRRO, EMP.NU_CEP, EMP.NO_LOCALIDADE, EMP.NU_DDD, EMP.NU_TELEFONE, "
        "EMP.IC_ESTADO_EMPRESA, EMP.NO_CONTATO, EMP.CO_ENDERECO_VIRTUAL_CONTATO, EMP.NO_RAZAO_SOCIAL "
        "HAVING COALESCE(SUM(TRAB.VR_SALDO_RESCISORIO), 0) >= 0 ");
    // The caller's text goes in unchanged after ORDER BY.
    if (!ordem.trimmed().isEmpty()) sql += QStringLiteral("ORDER BY ") + ordem;
    return ConsultarPadrao(sql);
}

// Walks the rows already loaded, from the first, and compares only the numeric inscription (not
// the type), so "00123" matches 123. The first match is loaded; with no match the dataset is left
// at its end.
bool TEmpresa::LocalizarNaLista(const QString& inscricao) {
    const qint64 alvo = inscricao.trimmed().toLongLong();
    auto& ds = ObterDataSet();
    for (ds.Primeiro(); !ds.Fim(); ds.Proximo()) {
        if (ds.Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64() == alvo) {
            CarregarLinha();
            return true;
        }
    }
    return false;
}

int TEmpresa::ContarVinculosCategoria(int tipo, const QString& inscricao, int categoria, bool igual) {
    return kdvl::ContarVinculosCategoria(Conexao, tipo, inscricao.trimmed().toLongLong(), categoria, igual);
}

bool TEmpresa::TemVinculosNosEstados(const QList<int>& estados) {
    // The key comes without an alias because the table is not aliased here. An empty state list
    // counts links in any state.
    auto ds = Conexao->Consultar(QStringLiteral("SELECT COUNT(*) AS CONTA FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                                 ChaveSQL(QString()) +
                                 (estados.isEmpty() ? QString() : QStringLiteral(" AND ") + SqlEstado::Em(estados)));
    return ds->Campo(QStringLiteral("CONTA")).Inteiro() > 0;
}

// A blank state means no row. "R" is the responsible party's row. Any other non-blank state, not
// only 'E' or 'A', counts as existing.
TChaveNovaEmpresa TEmpresa::DecidirChaveNova(const QString& estadoExistente) {
    const QString e = estadoExistente.trimmed();
    if (e.isEmpty()) return TChaveNovaEmpresa::Livre;
    if (e == QStringLiteral("R")) return TChaveNovaEmpresa::PromoverResponsavel;
    return TChaveNovaEmpresa::Existente;
}

TChaveNovaEmpresa TEmpresa::VerificarChaveNova(int tipo, const QString& inscricao) {
    CodigoMensagem.clear();
    // LocalizarPorChave has no state filter, so an 'R' row is found and its fields overwrite this
    // object's.
    if (!LocalizarPorChave(tipo, inscricao)) return TChaveNovaEmpresa::Falha;
    const TChaveNovaEmpresa d = DecidirChaveNova(Quantidade() > 0 ? EstadoEmpresa : QString());
    if (d == TChaveNovaEmpresa::Existente) CodigoMensagem = QStringLiteral("0207");
    return d;
}

bool TEmpresa::Incluir() {
    CodigoMensagem.clear();
    try {
        // The state is read again at save time from this object's own key, so Incluir does not
        // depend on an earlier VerificarChaveNova.
        auto ds = Conexao->Consultar(QStringLiteral("SELECT IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA WHERE ") + ChaveSQL(QString()));
        const TChaveNovaEmpresa decisao =
            DecidirChaveNova(ds->Quantidade() > 0 ? ds->Campo(QStringLiteral("IC_ESTADO_EMPRESA")).Texto() : QString());
        if (decisao == TChaveNovaEmpresa::Existente) {
            CodigoMensagem = QStringLiteral("0207");
            return false;
        }
        if (decisao == TChaveNovaEmpresa::PromoverResponsavel) {
            TTransacao transacao(*Conexao);
            // Alterar writes the screen's fields over the 'R' row. Its failure is turned into an
            // exception so that this transaction is never confirmed and the state change below
            // does not run alone.
            if (!Alterar()) throw EFalha(QStringLiteral("Falha ao completar o responsável"));
            // The responsible party is one row; the key is added so that a
            // stray second 'R' row could never be promoted by mistake.
            Conexao->Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A' WHERE IC_ESTADO_EMPRESA = 'R' AND ") +
                              ChaveSQL(QString()));
            transacao.Confirmar();
            EstadoEmpresa = QStringLiteral("A");
            return true;
        }
        TTransacao transacao(*Conexao);
        // A new row always starts in state 'E' with NULL contact columns. Its thirteen
        // placeholders are filled by LigarColunas at indexes 0 to 12.
        TComandoPreparado c(*Conexao, QStringLiteral(
                                          "INSERT INTO SFGTBG02_EMPRESA (NU_SIMPLES, SG_UF, NU_IBGE, NU_INSS, NO_RAZAO_SOCIAL, "
                                          "DE_LOGRADOURO, NO_BAIRRO, NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, "
                                          "NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_CONTATO, CO_ENDERECO_VIRTUAL_CONTATO, "
                                          "IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, Null, Null, 'E')"));
        LigarColunas(c);
        c.Executar();
        transacao.Confirmar();
        EstadoEmpresa = QStringLiteral("E");
    } catch (const std::exception& ex) {
        CodigoMensagem = CodigoDaFalha(ex);
    }
    return CodigoMensagem.isEmpty();
}

void TEmpresa::LigarColunas(TComandoPreparado& c) {
    const TEndereco& e = Endereco();
    // A Simples of 0 is stored as NULL.
    if (Simples == 0) c.Nulo(0);
    else c.Inteiro(0, Simples);
    c.TextoOuNulo(1, e.UF);
    NumeroOuNulo(c, 2, CNAE);
    NumeroOuNulo(c, 3, FPAS);
    c.TextoOuNulo(4, RazaoSocial);
    c.TextoOuNulo(5, e.Logradouro);
    c.TextoOuNulo(6, e.Bairro);
    NumeroOuNulo(c, 7, e.CEP);
    c.TextoOuNulo(8, e.Cidade);
    NumeroOuNulo(c, 9, DDD);
    NumeroOuNulo(c, 10, Telefone);
    // The key goes last, at 11 and 12: in the UPDATE these are the WHERE parameters, so the same
    // binding serves both statements.
    c.Inteiro(11, TipoInscricao);
    c.Inteiro(12, InscricaoNumero());
}

bool TEmpresa::Alterar() {
    CodigoMensagem.clear();
    try {
        TTransacao transacao(*Conexao);
        // Only the registration columns change; the state and contact columns keep their values.
        TComandoPreparado c(*Conexao, QStringLiteral("UPDATE SFGTBG02_EMPRESA SET NU_SIMPLES = ?, SG_UF = ?, NU_IBGE = ?, NU_INSS = ?, "
                                                     "NO_RAZAO_SOCIAL = ?, DE_LOGRADOURO = ?, NO_BAIRRO = ?, NU_CEP = ?, "
                                                     "NO_LOCALIDADE = ?, NU_DDD = ?, NU_TELEFONE = ? "
                                                     "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?"));
        LigarColunas(c);
        c.Executar();
        transacao.Confirmar();
    } catch (const std::exception& ex) {
        CodigoMensagem = CodigoDaFalha(ex);
    }
    return CodigoMensagem.isEmpty();
}

bool TEmpresa::Excluir() {
    CodigoMensagem.clear();
    try {
        TTransacao transacao(*Conexao);
        // The links go first, inside the same transaction, so no link is left pointing at a
        // deleted row.
        ExcluirVinculos(TipoInscricao, InscricaoNumero(), 0, 0, 0, true);
        // 'E' rows are deleted. An 'A' row stays as the responsible party, in state 'R', with
        // CNAE, FPAS and Simples cleared. In any other state only the links are removed. The state
        // test in each WHERE keeps the statement from touching a row whose state has changed since
        // it was loaded.
        if (EstadoEmpresa == QStringLiteral("E")) {
            Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA WHERE ") + ChaveSQL(QString()) +
                              QStringLiteral(" AND IC_ESTADO_EMPRESA = 'E'"));
        } else if (EstadoEmpresa == QStringLiteral("A")) {
            Conexao->Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'R', NU_SIMPLES = NULL, NU_IBGE = NULL, "
                                             "NU_INSS = NULL WHERE IC_ESTADO_EMPRESA = 'A' AND ") +
                              ChaveSQL(QString()));
            EstadoEmpresa = QStringLiteral("R");
        }
        transacao.Confirmar();
    } catch (const std::exception& ex) {
        CodigoMensagem = CodigoDaFalha(ex);
    }
    return CodigoMensagem.isEmpty();
}

bool TEmpresa::ValidarCNAE() {
    CodigoMensagem.clear();
    const QString c = CNAE.trimmed();
    bool digitos = !c.isEmpty();
    // QChar::isDigit also accepts digits of other scripts, so the code < 128 test keeps only ASCII
    // 0 to 9.
    for (QChar ch : c) digitos = digitos && ch.isDigit() && ch.unicode() < 128;
    if (c.isEmpty())
        CodigoMensagem = QStringLiteral("0019");
    else if (!digitos || !ExisteNaReferencia(Conexao, QStringLiteral("NU_IBGE"), QStringLiteral("SFGTBT03_ATIVIDADE_CNAE_NIVEL_5"),
                                           QString::number(c.toLongLong())))
        CodigoMensagem = QStringLiteral("0140");
    return CodigoMensagem.isEmpty();
}

bool TEmpresa::ValidarFPAS() {
    CodigoMensagem.clear();
    const QString f = FPAS.trimmed();
    bool digitos = !f.isEmpty();
    for (QChar ch : f) digitos = digitos && ch.isDigit() && ch.unicode() < 128;
    if (f.isEmpty()) {
        CodigoMensagem = QStringLiteral("0070");
    } else if (!digitos || !ExisteNaReferencia(Conexao, QStringLiteral("NU_INSS"), QStringLiteral("SFGTBT01_FPAS"), TextoSQL(f))) {
        CodigoMensagem = QStringLiteral("0244");
    } else if (f == QStringLiteral("868") && TipoInscricao != 2) {
        CodigoMensagem = QStringLiteral("0226");
    } else if (f != QStringLiteral("868") && ContarVinculosCategoria(TipoInscricao, Inscricao, 6, true) > 0) {
        CodigoMensagem = QStringLiteral("0429");
    } else if (f == QStringLiteral("868") && ContarVinculosCategoria(TipoInscricao, Inscricao, 6, false) > 0) {
        CodigoMensagem = QStringLiteral("0432");
    }
    return CodigoMensagem.isEmpty();
}

bool TEmpresa::ValidarSimples() {
    // Every rule runs; the last one that fails sets the code.
    CodigoMensagem.clear();
    const QString f = FPAS.trimmed();
    // Example: with FPAS 868 and Simples 4, 0123 is set first, then 0126 replaces it, so the
    // caller sees 0126.
    if (f == QStringLiteral("868") && Simples != 1) CodigoMensagem = QStringLiteral("0123");
    if ((f == QStringLiteral("582") || f == QStringLiteral("639")) && Simples != 1 && Simples != 5)
        CodigoMensagem = QStringLiteral("0124");
    // A Simples of 0 is looked up as "0", like any other value.
    if (!ExisteNaReferencia(Conexao, QStringLiteral("NU_SIMPLES"), QStringLiteral("SFGTBT02_TIPO_OPCAO_SIMPLES"), QString::number(Simples)))
        CodigoMensagem = QStringLiteral("0213");
    if (Simples == 4 && (f != QStringLiteral("604") || TipoInscricao != 2)) CodigoMensagem = QStringLiteral("0126");
    return CodigoMensagem.isEmpty();
}

bool TEmpresa::Validar(CampoTela* campo) {
    // The entries follow the screen's field order, so the first field that fails is the one
    // reported.
    const bool ok = ValidarEmOrdem<CampoTela>(
        {
            {CampoTela::Tipo, [this] { return ValidarTipoInscricao(); }},
            {CampoTela::Inscricao, [this] { return ValidarInscricao(); }},
            {CampoTela::RazaoSocial, [this] { return ValidarRazaoSocial(true); }},
            {CampoTela::Logradouro, [this] { return ValidarLogradouro(); }},
            {CampoTela::Bairro, [this] { return ValidarBairro(); }},
            {CampoTela::CEP, [this] { return ValidarCEP(); }},
            {CampoTela::Cidade, [this] { return ValidarCidade(); }},
            {CampoTela::UF, [this] { return ValidarUF(); }},
            {CampoTela::DDD, [this] { return ValidarDDD(); }},
            {CampoTela::Telefone, [this] { return ValidarTelefone(); }},
            {CampoTela::CNAE, [this] { return ValidarCNAE(); }},
            {CampoTela::FPAS, [this] { return ValidarFPAS(); }},
            {CampoTela::Simples, [this] {
                 // A Simples of 0 means no option was chosen (LigarColunas stores it as NULL), so
                 // 0125 is reported before the Simples rules run.
                 CodigoMensagem = Simples == 0 ? QStringLiteral("0125") : QString();
                 return CodigoMensagem.isEmpty() && ValidarSimples();
             }},
        },
        campo, CampoTela::Nenhum);
    // An FPAS failure that names the CNAE puts the focus there.
    if (!ok && campo && *campo == CampoTela::FPAS && CodigoMensagem == QStringLiteral("0020")) *campo = CampoTela::CNAE;
    return ok;
}

}  // namespace kdvl
