/*
 * Stores the responsible company's row in SFGTBG02_EMPRESA (state 'R' or 'A') and the key of the
 * SFGTBG01_ABERTURA_RECOLHIMENTO rows, adding contact and e-mail to TEstabelecimento's fields.
 * Incluir and Alterar write through prepared commands whose parameters LigarColunas binds in one
 * shared order. When the typed key differs from the current responsible row, Alterar moves the
 * role in one transaction: it creates or reactivates the new key's row, points the opening at it,
 * and deletes or retires the old row. Validar runs the per-field rules in screen order.
 */
#include "register/Responsavel.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "register/ChaveVinculo.h"

#include <functional>

namespace kdvl {
namespace {

// Unprefixed key condition with the numbers written straight into the SQL, shared by the queries
// and updates below.
QString Chave(int tipo, qint64 inscricao) {
    return QStringLiteral("NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2").arg(tipo).arg(inscricao);
}

}  // namespace

void TResponsavel::LimparPropriedades() {
    TEstabelecimento::LimparPropriedades();
    NomeContato.clear();
    EmailContato.clear();
}

void TResponsavel::CarregarLinha() {
    TEstabelecimento::CarregarLinha();
    NomeContato = Campo(QStringLiteral("NO_CONTATO")).Texto().trimmed();
    EmailContato = Campo(QStringLiteral("CO_ENDERECO_VIRTUAL_CONTATO")).Texto().trimmed();
}

// Both 'R' and 'A' rows count as the responsible company.
bool TResponsavel::CarregarResponsavel() {
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE EMP.IC_ESTADO_EMPRESA IN ('R', 'A')"));
}

// The row's columns in the order of the insert and the update, the key last.
// Contact and e-mail are kept as typed: blank stays an empty text, not NULL.
void TResponsavel::LigarColunas(TComandoPreparado& c) {
    // Indices 10 and 11 are the key in both statements: insert values in one, WHERE parameters in
    // the other. The insert binds its state at 12 afterwards.
    const TEndereco& e = Endereco();
    c.TextoOuNulo(0, e.UF);
    c.TextoOuNulo(1, RazaoSocial);
    c.TextoOuNulo(2, e.Logradouro);
    c.TextoOuNulo(3, e.Bairro);
    NumeroOuNulo(c, 4, e.CEP);
    c.TextoOuNulo(5, e.Cidade);
    NumeroOuNulo(c, 6, DDD);
    NumeroOuNulo(c, 7, Telefone);
    c.Texto(8, NomeContato);
    c.Texto(9, EmailContato);
    c.Inteiro(10, TipoInscricao);
    c.Inteiro(11, InscricaoNumero());
}

// The caller chooses the state. The insert runs in its own transaction, committed only after
// Executar returns.
void TResponsavel::InserirLinha(const QString& estado) {
    TTransacao transacao(*Conexao);
    TComandoPreparado c(*Conexao, QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (SG_UF, NO_RAZAO_SOCIAL, DE_LOGRADOURO, NO_BAIRRO, "
                                                 "NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, NO_CONTATO, "
                                                 "CO_ENDERECO_VIRTUAL_CONTATO, NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_EMPRESA) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    LigarColunas(c);
    c.Texto(12, estado);
    c.Executar();
    transacao.Confirmar();
}

void TResponsavel::AtualizarColunas() {
    TTransacao transacao(*Conexao);
    TComandoPreparado c(*Conexao, QStringLiteral("UPDATE SFGTBG02_EMPRESA SET SG_UF = ?, NO_RAZAO_SOCIAL = ?, DE_LOGRADOURO = ?, "
                                                 "NO_BAIRRO = ?, NU_CEP = ?, NO_LOCALIDADE = ?, NU_DDD = ?, NU_TELEFONE = ?, "
                                                 "NO_CONTATO = ?, CO_ENDERECO_VIRTUAL_CONTATO = ? "
                                                 "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?"));
    LigarColunas(c);
    c.Executar();
    transacao.Confirmar();
}

// EstadoEmpresa changes only after the insert succeeds. An exception becomes a message code
// instead of escaping.
bool TResponsavel::Incluir() {
    CodigoMensagem.clear();
    try {
        InserirLinha(QStringLiteral("R"));
        EstadoEmpresa = QStringLiteral("R");
    } catch (const std::exception& ex) {
        CodigoMensagem = CodigoDaFalha(ex);
    }
    return CodigoMensagem.isEmpty();
}

bool TResponsavel::Alterar() {
    CodigoMensagem.clear();
    try {
        TTransacao transacao(*Conexao);
        auto antigo = Conexao->Consultar(QStringLiteral(
            "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('R', 'A')"));
        // With no responsible row, haAntigo is false, and the old key defaults to 0, 0 and is
        // never used.
        const bool haAntigo = antigo->Quantidade() > 0;
        const int tipoAntigo = haAntigo ? antigo->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro() : 0;
        const qint64 inscAntiga = haAntigo ? antigo->Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64() : 0;
        const QString estadoAntigo = haAntigo ? antigo->Campo(QStringLiteral("IC_ESTADO_EMPRESA")).Texto() : QString();
        const bool mesmaChave = haAntigo && tipoAntigo == TipoInscricao && inscAntiga == InscricaoNumero();

        // Whether any row, in any state, already exists for the typed key.
        auto novo = Conexao->Consultar(QStringLiteral("SELECT IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA WHERE ") +
                                       Chave(TipoInscricao, InscricaoNumero()));
        // An old 'R' row is deleted, while an old 'A' row is kept as 'E'. The state in each WHERE
        // keeps other rows of the old key untouched.
        auto largarAntigo = [&] {
            if (!haAntigo) return;
            if (estadoAntigo == QStringLiteral("R"))
                Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA = 'R' AND ") +
                                  Chave(tipoAntigo, inscAntiga));
            else
                Conexao->Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'E' WHERE IC_ESTADO_EMPRESA = 'A' AND ") +
                                  Chave(tipoAntigo, inscAntiga));
        };
        // Without a WHERE, this repoints every opening row to the new key.
        const QString chaveAbertura =
            QStringLiteral("UPDATE SFGTBG01_ABERTURA_RECOLHIMENTO SET NU_TIPO_INSO_EMPRA = %1, NU_INSCRICAO = %2")
                .arg(TipoInscricao)
                .arg(InscricaoNumero());
        // For example, an old 'R' row with key (1, 111) and a new key (1, 222) with no row: insert
        // (1, 222, 'R'), repoint the opening, then delete (1, 111).
        if (novo->Quantidade() == 0) {
            InserirLinha(QStringLiteral("R"));
            Conexao->Executar(chaveAbertura);
            largarAntigo();
            EstadoEmpresa = QStringLiteral("R");
        } else if (!mesmaChave) {
            Conexao->Executar(chaveAbertura);
            largarAntigo();
            Conexao->Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A' WHERE IC_ESTADO_EMPRESA = 'E' AND ") +
                              Chave(TipoInscricao, InscricaoNumero()));
            EstadoEmpresa = QStringLiteral("A");
        }
        // Runs in every case, rewriting the new key's columns, even right after the insert.
        AtualizarColunas();
        transacao.Confirmar();
    } catch (const std::exception& ex) {
        CodigoMensagem = CodigoDaFalha(ex);
    }
    return CodigoMensagem.isEmpty();
}

bool TResponsavel::GravarAbertura() {
    CodigoMensagem.clear();
    try {
        auto ds = Conexao->Consultar(QStringLiteral("SELECT NU_TIPO_INSO_EMPRA FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
        // With no opening row one is inserted. Otherwise every existing row gets the new key and
        // payment date.
        if (ds->Quantidade() == 0)
            Conexao->Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                                             "VALUES (%1, %2, %3)")
                                  .arg(TipoInscricao)
                                  .arg(InscricaoNumero())
                                  .arg(DataSQL(DataPagamento)));
        else
            Conexao->Executar(QStringLiteral("UPDATE SFGTBG01_ABERTURA_RECOLHIMENTO SET NU_TIPO_INSO_EMPRA = %1, NU_INSCRICAO = %2, "
                                             "DT_PAGAMENTO = %3")
                                  .arg(TipoInscricao)
                                  .arg(InscricaoNumero())
                                  .arg(DataSQL(DataPagamento)));
    } catch (const std::exception& ex) {
        CodigoMensagem = CodigoDaFalha(ex);
    }
    return CodigoMensagem.isEmpty();
}

bool TResponsavel::ExcluirPorChave(int tipo, qint64 inscricao) {
    // Success is judged by CodigoMensagem after ExecutarPadrao, not by its return value.
    ExecutarPadrao(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA WHERE ") + Chave(tipo, inscricao));
    return CodigoMensagem.isEmpty();
}

bool TResponsavel::AlterarEstado(int tipo, qint64 inscricao, const QString& estadoAntigo, const QString& estadoNovo) {
    // The state changes only if the row is still in estadoAntigo, and both states are quoted
    // through TextoSQL.
    ExecutarPadrao(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = %1 WHERE %2 AND IC_ESTADO_EMPRESA = %3")
                       .arg(TextoSQL(estadoNovo), Chave(tipo, inscricao), TextoSQL(estadoAntigo)));
    return CodigoMensagem.isEmpty();
}

bool TResponsavel::AlterarChaveAbertura(int tipo, qint64 inscricao) {
    // Without a WHERE, every opening row takes the new key.
    ExecutarPadrao(QStringLiteral("UPDATE SFGTBG01_ABERTURA_RECOLHIMENTO SET NU_TIPO_INSO_EMPRA = %1, NU_INSCRICAO = %2").arg(tipo).arg(inscricao));
    return CodigoMensagem.isEmpty();
}

bool TResponsavel::ValidarNomeContato() {
    CodigoMensagem.clear();
    const QString n = NomeContato;
    // The name must be non-empty, with no leading space and no double space.
    bool ok = !n.isEmpty() && !n.startsWith(u' ') && !n.contains(QStringLiteral("  "));
    int corrida = 0;
    for (qsizetype i = 0; ok && i < n.size(); ++i) {
        const QChar c = n[i];
        // Only spaces and ASCII letters are allowed, so accented letters fail with "0097".
        ok = c == u' ' || (c.unicode() < 128 && c.isLetter());
        // The run counts equal neighbours ignoring case and restarts at 1 on any change. "Anna"
        // passes, while "Aaa" reaches 3 and fails.
        corrida = (i > 0 && c.toUpper() == n[i - 1].toUpper()) ? corrida + 1 : 1;
        if (corrida >= 3) ok = false;
    }
    if (!ok) CodigoMensagem = QStringLiteral("0097");
    return ok;
}

bool TResponsavel::ValidarEmail() {
    CodigoMensagem.clear();
    const QString e = EmailContato.toUpper();
    // An empty e-mail is accepted.
    if (e.isEmpty()) return true;
    // Exactly one '@' and at least one '.' anywhere, so "a.b@c" passes. After uppercasing, only
    // A–Z, digits and "@.-_" are allowed.
    bool ok = e.count(u'@') == 1 && e.contains(u'.');
    for (QChar c : e) {
        if (!ok) break;
        ok = c == u'@' || c == u'.' || c == u'-' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    }
    if (!ok) CodigoMensagem = QStringLiteral("0065");
    return ok;
}

bool TResponsavel::Validar(CampoTela* campo) {
    // The order of this list is the order in which fields are checked. campo and CampoTela::Nenhum
    // are passed on to ValidarEmOrdem.
    return ValidarEmOrdem<CampoTela>(
        {
            {CampoTela::Tipo, [this] { return ValidarTipoInscricao(); }},
            {CampoTela::Inscricao, [this] { return ValidarInscricao(); }},
            {CampoTela::RazaoSocial, [this] { return ValidarRazaoSocial(true); }},
            {CampoTela::NomeContato, [this] { return ValidarNomeContato(); }},
            {CampoTela::DDD, [this] { return ValidarDDD(); }},
            {CampoTela::Telefone, [this] { return ValidarTelefone(); }},
            {CampoTela::Email, [this] { return ValidarEmail(); }},
            {CampoTela::Logradouro, [this] { return ValidarLogradouro(); }},
            {CampoTela::Bairro, [this] { return ValidarBairro(); }},
            {CampoTela::CEP, [this] { return ValidarCEP(); }},
            {CampoTela::Cidade, [this] { return ValidarCidade(); }},
            {CampoTela::UF, [this] { return ValidarUF(); }},
        },
        campo, CampoTela::Nenhum);
}

}  // namespace kdvl
