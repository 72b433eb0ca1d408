#include "exchange/ArqFolha.h"
#include "register/EstadoMovimento.h"

#include "register/Arvore.h"
#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "exchange/LeiauteFolha.h"
#include "exchange/LeituraVinculo.h"
#include "core/LogErro.h"
#include "core/Mensagens.h"
#include "exchange/Registro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "register/Trabalhador.h"
#include "core/Utilitarios.h"

#include <cmath>

namespace kdvl {

// Process-wide hooks to the tree view. Both start empty, so Importar neither counts rows for the
// progress maximum nor reloads anything until InstalarArvoreImportacao fills them.
TArvoreImportacao ArvoreImportacao;

// The lambdas capture `arvore` by reference, so that tree must outlive the hooks or be removed
// with RemoverArvoreImportacao first.
void InstalarArvoreImportacao(TArvore& arvore) {
    ArvoreImportacao.Quantidade = [&arvore] { return arvore.Quantidade(); };
    ArvoreImportacao.Recarregar = [&arvore](TProgresso* progresso) {
        // Without a progress object `passo` stays empty, and the reload runs without reporting
        // steps.
        TProgressoArvore passo;
        // Montar reports each row and then (atual == total) its end: only the rows are steps.
        if (progresso)
            passo = [progresso](int atual, int total) {
                // With three rows the calls are (1,3), (2,3) and (3,3). Only the first two
                // advance, so the final end report does not count as a third row.
                if (atual < total) progresso->AvancarProgresso(false);
            };
        return arvore.RecarregarArvore(passo);
    };
}

// Assigning a default-constructed value empties both functions, and Importar then skips the tree
// entirely.
void RemoverArvoreImportacao() { ArvoreImportacao = TArvoreImportacao{}; }

namespace {

// Dates at or below DataNula and the plain zero both count as "no date" in the file's date checks.
bool SemDataFolha(double d) { return d <= DataNula || d == 0; }

// A worker record is the 40 itself or one of its complements 43, 44 and 45. The complement types
// are listed on their own on the next line.
bool TipoTrabalhador(const QString& t) { return t == u"40" || t == u"43" || t == u"44" || t == u"45"; }
bool TipoComplemento(const QString& t) { return t == u"43" || t == u"44" || t == u"45"; }

// Header, establishments each with its workers (a worker's complements after
// it), trailer.
const TEstruturaRegistros& EstruturaFolha() {
    // Each pair lists record types and the types that may follow them. For example, after a 40 or
    // a complement may come another complement, another 40, a new establishment 10 or the trailer
    // 90, and nothing may follow the trailer.
    static const TEstruturaRegistros estrutura({"00", "10", "40"}, "90",
                                               {{{"00"}, {"10"}},
                                                {{"10"}, {"40"}},
                                                {{"40", "43", "44", "45"}, {"10", "40", "43", "44", "45", "90"}},
                                                {{"90"}, {}}});
    // Built once on first use and shared by every import.
    return estrutura;
}

// The date of a ddmmyyyy text (DataNula for blanks or zeros, DataNaoConvertida otherwise).
double DataDeTexto(const QString& t) {
    // Both an all-blank and an all-zero field mean "not informed", not "invalid".
    if (SoCaractere(t, u' ') || SoCaractere(t, u'0')) return DataNula;
    // Day is at positions 0-1, month at 2-3 and year at 4-7. "31022020" builds 31/02/2020, which
    // is invalid and gives DataNaoConvertida.
    const QDate d(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    // The length check also rejects short texts whose leading part happens to form a valid date.
    // "0102202" reads as year 202, which is valid, yet it fails because its size is 7.
    return d.isValid() && t.size() == 8 ? DataDeQDate(d) : DataNaoConvertida;
}


}  // namespace

// The statements of the write, prepared once per import.
struct TArqFolha::TComandosGravacao {
    // Every statement is prepared once when the write starts and rebound for each line. The
    // parameter positions used below follow the column order of these texts. In inserirVinculo the
    // movement state is a literal between QT_HORAS_TRBS_SMNA and DT_MOVIMENTACAO_VINCULO, so
    // parameters 0 to 14 come before it and 15 to 18 after it.
    explicit TComandosGravacao(TIbxUtils& db)
        : inserirTrabalhador(db, QStringLiteral(
              "INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, IC_SEXO, "
              "DT_NASCIMENTO, NU_INSCRICAO_CPF) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
          alterarTrabalhador(db, QStringLiteral(
              "UPDATE SFGTBG03_EMPREGADO SET NU_GRAU_INSTRUCAO = ?, NO_EMPREGADO = ?, IC_SEXO = ?, DT_NASCIMENTO = ?, "
              "NU_INSCRICAO_CPF = ?, NU_CTPS = ?, NU_SERIE_CTPS = ? WHERE NU_PIS = ?")),
          alterarTrabalhadorSemCtps(db, QStringLiteral(
              "UPDATE SFGTBG03_EMPREGADO SET NU_GRAU_INSTRUCAO = ?, NO_EMPREGADO = ?, IC_SEXO = ?, DT_NASCIMENTO = ?, "
              "NU_INSCRICAO_CPF = ? WHERE NU_PIS = ?")),
          inserirVinculo(db, QStringLiteral(
              "INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
              "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, CO_CBO, CO_SAQUE, DT_OPCAO, NU_TIPO_INSO_TMDR, NU_INSCRICAO_TMDR, "
              "IC_AVISO_PREVIO, DT_INICIO_AVISO_PRVO, IC_REPOSICAO_VAGAS, QT_HORAS_TRBS_SMNA, IC_ESTADO_MOVIMENTO, "
              "DT_MOVIMENTACAO_VINCULO, NU_BANCO_CONTA, NU_AGENCIA_CONTA, NU_CONTA_BANCARIA, IC_CONSIGNADO) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ") + SqlEstado::Literal(TEstadoMovimento::Registrado) +
              QStringLiteral(", ?, ?, ?, ?, 'N')")),
          alterarVinculo(db, QStringLiteral(
              "UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = ?, CO_CBO = ?, CO_SAQUE = ?, DT_OPCAO = ?, "
              "NU_TIPO_INSO_TMDR = ?, NU_INSCRICAO_TMDR = ?, IC_AVISO_PREVIO = ?, DT_INICIO_AVISO_PRVO = ?, "
              "IC_REPOSICAO_VAGAS = ?, QT_HORAS_TRBS_SMNA = ?, ") + SqlEstado::Atribuir(TEstadoMovimento::Registrado) + QStringLiteral(", DT_MOVIMENTACAO_VINCULO = ?, "
              "NU_BANCO_CONTA = ?, NU_AGENCIA_CONTA = ?, NU_CONTA_BANCARIA = ?, IC_VALIDACAO_VINCULO = 'N' "
              "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?")),
          inserirRescisao(db, QStringLiteral(
              "INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
              "DT_ADMISSAO_VINCULO, DT_DISSIDIO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, "
              "VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, VR_SALDO_RESCISORIO, IC_ORIGEM_SALDO_RESCISORIO, "
              "VR_DEPOSITO_CMPLO_SALDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          alterarRescisao(db, QStringLiteral(
              "UPDATE SFGTBG06_INFORMACAO_RESCISAO SET DT_DISSIDIO = ?, VR_DISSIDIO = ?, VR_REMUNERACAO_ANTERIOR_RSCSO = ?, "
              "VR_REMUNERACAO_RESCISAO = ?, VR_AVISO_PREVIO = ?, IC_TIPO_PNSO_ALMNA = ?, VR_PENSAO_ALMNA = ?, "
              "VR_SALDO_RESCISORIO = ?, IC_ORIGEM_SALDO_RESCISORIO = ?, VR_DEPOSITO_CMPLO_SALDO = ? "
              "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?")),
          zerarJamSaldo(db, QStringLiteral(
              "UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_JAM_SALDO_RESCISORIO = 0 "
              "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?")),
          excluirAlteracoes(db, QStringLiteral(
              "DELETE FROM SFGTBG05_ALTERACAO_CADASTRAL "
              "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?")),
          excluirComplementos(db, QStringLiteral(
              "DELETE FROM SFGTBG07_COMPLEMENTO_SALDO "
              "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?")),
          excluirContas(db, QStringLiteral(
              "DELETE FROM SFGTBG10_CONTA_EMPREGADO_FGTS "
              "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?")),
          inserirComplemento(db, QStringLiteral(
              "INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
              "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {}

    // Worker rows, insert or update. The variant without CTPS leaves NU_CTPS and NU_SERIE_CTPS as
    // they are, and its PIS is parameter 5 instead of 7.
    TComandoPreparado inserirTrabalhador, alterarTrabalhador, alterarTrabalhadorSemCtps;
    // The link: the insert takes the key at 0-4 and the link fields at 5-18, while the update
    // takes the fields at 0-13 and the key at 14-18.
    TComandoPreparado inserirVinculo, alterarVinculo;
    // Termination data: the insert takes the key first and the fields at 5-14, while the update
    // takes the fields at 0-9 and the key at 10-14.
    TComandoPreparado inserirRescisao, alterarRescisao, zerarJamSaldo;
    // These three deletes take only the five key parameters and clear the link's dependent rows
    // before the file's data is rewritten.
    TComandoPreparado excluirAlteracoes, excluirComplementos, excluirContas;
    // One row per complement month: the key, then the complement number, year, month, remuneration
    // and deposit.
    TComandoPreparado inserirComplemento;
};

namespace {

// The five key parameters from `primeiro` on.
void Chave(TComandoPreparado& c, int primeiro, const TValoresVinculo& v) {
    // The five key columns share one order in every statement above, so only the starting position
    // changes between an insert (0) and an update (after the SET fields).
    c.Inteiro(primeiro, v.TipoInscricao);
    c.Inteiro(primeiro + 1, v.Inscricao);
    c.Inteiro(primeiro + 2, v.PisNumero);
    c.Inteiro(primeiro + 3, v.Categoria);
    c.Data(primeiro + 4, v.DataAdmissao);
}

}  // namespace

// Importar sets the file type again, so a changed TipoArquivo is restored on each run.
TArqFolha::TArqFolha() { TipoArquivo = iaFolha; }

TArqFolha::~TArqFolha() = default;

// Clears all per-import state so that a second Importar on the same object starts from nothing.
// That covers the counters, the sequence keys, the carried dates of the last 40, the pending
// complements and the months already reported without an index row.
void TArqFolha::Reiniciar() {
    ArquivoValido = true;
    RegistroValido = true;
    NovoNoArvore = false;
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeInconsistencias = 0;
    EstabelecimentosGravados = TrabalhadoresGravados = VinculosGravados = ComplementosGravados = 0;
    chaveEmpresaAnterior_ = -1;
    tipoEmpresaAnterior_ = 0;
    inscricaoEmpresaAnterior_.clear();
    temTrabalhadorAnterior_ = false;
    chaveTrabalhadorAnterior_ = {};
    nascimentoAnterior_ = opcaoAnterior_ = dissidioAnterior_ = movimentacaoAnterior_ = DataNula;
    codigoMovimentacaoAnterior_.clear();
    CompetenciasVistas.clear();
    menorAdmissaoArquivo_.clear();
    pisGravados_.clear();
    complementosPendentes_.clear();
    proximoComplemento_ = 0;
    semJam_.clear();
    Registros.clear();
}

// Every record begins with its two-digit type: the layout to read it with.
QString TArqFolha::TipoLinha(int indice) const { return Linhas[indice].left(2); }

// Returns the stored equal text when there is one. Otherwise the text is inserted and the set's
// copy is returned, so later equal texts share that copy.
QString TArqFolha::Internar(const QString& texto) {
    // Registros keeps ten texts per line; most repeat (types, registrations,
    // dates, names of establishments), so equal texts share one copy.
    auto it = textos_.constFind(texto);
    if (it != textos_.cend()) return *it;
    return *textos_.insert(texto);
}

// Called by the structure walk once per line in file order, and fills the line's summary used by
// the sequence checks and the inconsistency keys.
void TArqFolha::PreencherRegistro(int indice) {
    TRegRegistro& r = Registros[static_cast<size_t>(indice)];
    const QString tipo = TipoLinha(indice);
    r.TipoRegistro = Internar(tipo);
    const Registro* leiaute = LeiauteFolha(tipo);
    // The trailer and types without a layout keep only their type. Registrar then falls back to
    // the responsible's keys for them.
    if (!leiaute || tipo == u"90") return;
    const TLeitorRegistro l(*leiaute, Linhas[indice]);
    r.TipoInscricao = Internar(l.Texto(QStringLiteral("TipoInscricao")));
    r.Inscricao = Internar(l.Texto(QStringLiteral("Inscricao")));
    if (tipo == u"00" || tipo == u"10") {
        r.Nome = Internar(l.TextoAparado(QStringLiteral("RazaoSocial")));
        return;
    }
    // PIS, category and admission feed ValidarSequencia and the earliest-admission map, which
    // parse them from these texts.
    r.Pis = l.Texto(QStringLiteral("Pis"));
    r.Categoria = Internar(l.Texto(QStringLiteral("Categoria")));
    r.DataAdmissao = Internar(l.Texto(QStringLiteral("DataAdmissao")));
    // The establishment's name, and for complements the worker of the last
    // record 40, come down from the line before.
    if (indice > 0) HerdarDaLinhaAnterior(r, Registros[static_cast<size_t>(indice - 1)], TipoTrabalhador);
    if (tipo == u"40") {
        r.NomeEmpregado = l.TextoAparado(QStringLiteral("Nome"));
        r.DataNascimento = Internar(l.Texto(QStringLiteral("DataNascimento")));
        r.CodigoMovimentacao = Internar(l.Texto(QStringLiteral("CodigoMovimentacao")));
    }
}

// Picks which keys accompany the inconsistency from the line's record type. A header or the
// trailer gets only the responsible's keys, a 10 adds the establishment's and a worker type adds
// the establishment's and the worker's. `soCabecalho` keeps only the responsible's keys.
void TArqFolha::Registrar(int indice, int mensagem, const QString& conteudo, const QString& codigoRegistro, bool soCabecalho) {
    // A negative index means the whole file, and an index past the summaries can come from the
    // write loop after its last line. Both give an empty type.
    const bool naLinha = indice >= 0 && static_cast<size_t>(indice) < Registros.size();
    const QString tipo = naLinha ? Registros[static_cast<size_t>(indice)].TipoRegistro : QString();
    int chaves = ciResponsavel;
    if (!soCabecalho && tipo == u"10") chaves |= ciEmpresa;
    if (!soCabecalho && TipoTrabalhador(tipo)) chaves |= ciEmpresa | ciTrabalhador;
    TDadosInconsistencia d = DadosDaLinha(Registros, indice, mensagem, conteudo, chaves);
    // A null `codigoRegistro` (the default) means "the line's own type". An explicit empty but
    // non-null text is used as it is.
    d.CodigoRegistro = codigoRegistro.isNull() ? tipo : codigoRegistro;
    IncluirInconsistencia(d);
}

void TArqFolha::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    // Any inconsistency invalidates the file and the current record. The passes return
    // ArquivoValido and the structure pass checks CodigoMensagem, so either flag stops the import.
    ArquivoValido = false;
    RegistroValido = false;
    // Values are cleared here, so any message values must be set after the call, as
    // ValidarDataRecolhimento does.
    ValoresMensagem.clear();
    // The code is kept with four digits: message 43 becomes "0043".
    CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
    if (!GravarInconsistencia(*Conexao, ComandoSQL, TipoArquivo, dados)) {
        // When even the inconsistency cannot be stored, the import stops through the abort
        // exception caught in Importar, with its own code.
        CodigoMensagem = QStringLiteral("0396");
        throw EAbortarProcesso();
    }
}

// `passo` is a member pointer, so the same wrapper runs each validation pass against this object.
bool TArqFolha::Passo(bool (TArqFolha::*passo)()) {
    // The inconsistencies of one pass are written in one transaction of their own.
    return ExecutarPasso(*Conexao, ComandoSQL, [this, passo] { return (this->*passo)(); });
}

bool TArqFolha::Importar() {
    Reiniciar();
    TipoArquivo = iaFolha;
    try {
        // Inconsistencies left by an earlier import are removed before anything new is recorded.
        ExcluirInconsistencias();
        if (!AbrirLeitura()) {
            // Message 542 when the file was flagged irregular, otherwise 151, with the file name
            // as content.
            IncluirInconsistencia({.Mensagem = ArquivoIrregular ? 542 : 151, .Conteudo = NomeArquivo});
            return false;
        }
        // Trailing lines without the end mark (an empty last line, a cut line) are no records.
        while (!Linhas.isEmpty() && (Linhas.last().size() < kTamanhoRegistroFolha || Linhas.last().at(kTamanhoRegistroFolha - 1) != u'*'))
            Linhas.removeLast();
        // One empty summary per remaining line, with the same indices as Linhas. PreencherRegistro
        // fills them during the structure pass.
        Registros.assign(static_cast<size_t>(Linhas.size()), TRegRegistro{});
        const int arvore = ArvoreImportacao.Quantidade ? ArvoreImportacao.Quantidade() : 0;
        // Five progress units per line plus the tree's rows. For example, 100 lines and 20 tree
        // rows give a maximum of 520.
        DefinirMaximo(5 * static_cast<int>(Linhas.size()) + arvore);

        // The && chain stops at the first pass that fails. The write is not wrapped in Passo
        // because it opens and confirms its own transaction.
        const bool ok = Passo(&TArqFolha::ValidarEstrutura) && Passo(&TArqFolha::ValidarIdentificacao) &&
                        Passo(&TArqFolha::ValidarRegistros) && GravarRegistros();
        // The cached references, rules, reader and interned texts are released on both success and
        // failure. ValidarRegistros therefore reloads the references on the next import.
        regras_.reset();
        referencias_.reset();
        leitor_.reset();
        textos_.clear();
        Fechar();
        if (!ok) return false;
        // The file opened (or moved) the collection: the process-wide payment date follows.
        CarregarDataPagamento();
        IniciarEtapa(TEtapaImportacao::Arvore);
        // The tree is rebuilt only after the write has been confirmed and the file closed.
        if (ArvoreImportacao.Recarregar) ArvoreImportacao.Recarregar(Progresso);
        ConcluirEtapa(TEtapaImportacao::Arvore);
        return true;
    } catch (const EAbortarProcesso&) {
        // An abort can leave a pass's or the write's transaction open, and its changes are undone
        // before returning.
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        Fechar();
        return false;
    }
}

// ---- ValidarEstrutura -------------------------------------------------------

bool TArqFolha::ValidarEstrutura() {
    // The structure stage stays open here and is closed at the start of ValidarRegistros.
    IniciarEtapa(TEtapaImportacao::Estrutura);
    // Cleared so that the return value reflects only what this pass recorded.
    CodigoMensagem.clear();
    // Walks the lines against EstruturaFolha and fills each summary through PreencherRegistro as
    // it goes.
    const TFalhaEstrutura f = PercorrerEstrutura(EstruturaFolha(), Linhas, [this](int i) { PreencherRegistro(i); }, true);
    switch (f.Tipo) {
        case TFalhaEstrutura::Nenhuma: break;
        case TFalhaEstrutura::Cancelada: return false;
        case TFalhaEstrutura::Leiaute: {
            // A layout failure is reported for the whole file with the header's keys. The record
            // code is "00" only when the first line really is a header; otherwise it is null, so
            // the line type (empty for the file) is used.
            const bool cabecalho = !Linhas.isEmpty() && TipoLinha(0) == u"00";
            Registrar(-1, 385, QString(), cabecalho ? QStringLiteral("00") : QString(), true);
            return false;
        }
        case TFalhaEstrutura::TipoDesconhecido:
            // The summary receives the unknown type so that the inconsistency carries it.
            Registros[static_cast<size_t>(f.Indice)].TipoRegistro = f.TipoRegistro;
            Registrar(f.Indice, 113, f.TipoRegistro, f.TipoRegistro);
            return false;
        case TFalhaEstrutura::Repetido:
        case TFalhaEstrutura::ForaDoFim:
        // These three failures record 135 and fall through. The return then sees the code set by
        // Registrar and yields false.
        case TFalhaEstrutura::Sucessor: Registrar(f.Indice, 135, f.TipoRegistro); break;
    }
    return CodigoMensagem.isEmpty();
}

// ---- ValidarIdentificacao -----------------------------------------------------

bool TArqFolha::ValidarIdentificacao() {
    // Reads the identification keys of every line and records every unreadable or invalid one
    // without stopping. Only a cancel ends the loop early.
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        // The trailer carries no keys, and a type without a layout is skipped.
        const Registro* leiaute = tipo == u"90" ? nullptr : LeiauteFolha(tipo);
        if (leiaute) {
            // The reader and the current line are kept in members because Regra and its overloads
            // read them to locate the inconsistency.
            leitor_ = std::make_unique<TLeitorRegistro>(*leiaute, Linhas[i]);
            linhaAtual_ = i;
            tipoAtual_ = tipo;
            const TCampoLido<int> tipoInscricao = leitor_->LerInteiro(QStringLiteral("TipoInscricao"));
            // An unparsable field gives 11 with its raw content. Only a readable one goes on to
            // the registration rules.
            if (!tipoInscricao.Ok()) Registrar(i, 11, leitor_->Conteudo(QStringLiteral("TipoInscricao")));
            else Regra(TRegrasCadastro::ValidarTipoInscricao(tipoInscricao.Valor), QStringLiteral("TipoInscricao"), 0);
            const TCampoLido<qint64> inscricao = leitor_->LerInteiro64(QStringLiteral("Inscricao"));
            if (!inscricao.Ok()) Registrar(i, 11, leitor_->Conteudo(QStringLiteral("Inscricao")));
            else Regra(TRegrasCadastro::ValidarInscricao(tipoInscricao.Valor, inscricao.Valor), QStringLiteral("Inscricao"), 0);
            if (TipoTrabalhador(tipo)) {
                if (!leitor_->LerInteiro64(QStringLiteral("Pis")).Ok()) Registrar(i, 11, leitor_->Conteudo(QStringLiteral("Pis")));
                else Regra(TRegrasCadastro::ValidarPis(leitor_->Texto(QStringLiteral("Pis"))), QStringLiteral("Pis"), 0);
                const TCampoLido<double> admissao = leitor_->LerData(QStringLiteral("DataAdmissao"));
                // An unreadable admission gives 212. A readable, non-empty admission whose
                // SituacaoData is 2 gives 43.
                if (!admissao.Ok()) Registrar(i, 212, leitor_->Conteudo(QStringLiteral("DataAdmissao")));
                else if (!SemDataFolha(admissao.Valor) && SituacaoData(admissao.Valor) == 2)
                    Registrar(i, 43, leitor_->Texto(QStringLiteral("DataAdmissao")));
                if (!leitor_->LerInteiro(QStringLiteral("Categoria")).Ok())
                    Registrar(i, 11, leitor_->Conteudo(QStringLiteral("Categoria")));
            }
        }
        // One progress step per line, whatever the record type.
        Avancar();
    }
    return ArquivoValido;
}

// ---- field helpers --------------------------------------------------------------

bool TArqFolha::TesteNumerico(const QString& campo, int indice) {
    // `indice` selects one occurrence of a repeated field, such as one of a complement's
    // competence months.
    if (leitor_->LerInteiro64(campo, indice).Ok()) return true;
    Registrar(linhaAtual_, 11, leitor_->Conteudo(campo, indice));
    return false;
}

bool TArqFolha::TesteData(const QString& campo) {
    if (leitor_->LerData(campo).Ok()) return true;
    Registrar(linhaAtual_, 212, leitor_->Conteudo(campo));
    return false;
}

// An empty code means the rule passed. Otherwise the code text becomes the message number: "0232"
// gives 232.
bool TArqFolha::Regra(const QString& codigo, const QString& conteudo) {
    if (codigo.isEmpty()) return true;
    Registrar(linhaAtual_, codigo.toInt(), conteudo);
    return false;
}

// The unnamed int only selects this overload: the content is the named field's text from the
// current reader, read only on failure.
bool TArqFolha::Regra(const QString& codigo, const QString& campo, int) {
    return Regra(codigo, codigo.isEmpty() ? QString() : leitor_->Texto(campo));
}

// `passou` is evaluated before the call, so the entity's CodigoMensagem is the one its Validar*
// call just set.
bool TArqFolha::RegraEntidade(TNegocio& entidade, bool passou, const QString& conteudo) {
    return Regra(passou ? QString() : entidade.CodigoMensagem, conteudo);
}

// A field reserved for blanks that holds anything else gives 9, with its text.
void TArqFolha::ConferirBrancos(const QString& campo) {
    const QString t = leitor_->Texto(campo);
    if (!SoCaractere(t, u' ')) Registrar(linhaAtual_, 9, t);
}

// A field reserved for zeros that holds anything else gives 13.
void TArqFolha::ConferirZeros(const QString& campo) {
    const QString t = leitor_->Texto(campo);
    if (!SoCaractere(t, u'0')) Registrar(linhaAtual_, 13, t);
}

void TArqFolha::ConferirFim() {
    // A line longer than the layout gives 211 with its length. Otherwise the end field must be
    // exactly "*".
    if (leitor_->Excedente())
        Registrar(linhaAtual_, 211, QStringLiteral("Tamanho da linha: %1").arg(leitor_->TamanhoLinha()));
    else if (leitor_->Texto(QStringLiteral("Fim")) != u"*")
        Registrar(linhaAtual_, 211, leitor_->Texto(QStringLiteral("Fim")));
}

// ---- LerRegistro ------------------------------------------------------------------

bool TArqFolha::LerRegistro(int indice, bool validando) {
    // Loads the line into the shared state of its type and leaves the reader positioned on it. A
    // complement loads nothing of its own and is checked against what the preceding 40 left.
    const QString tipo = Registros[static_cast<size_t>(indice)].TipoRegistro;
    const Registro* leiaute = LeiauteFolha(tipo);
    linhaAtual_ = indice;
    tipoAtual_ = tipo;
    // The current line and type are set even without a layout, so an inconsistency still points at
    // this line.
    if (!leiaute) return false;
    leitor_ = std::make_unique<TLeitorRegistro>(*leiaute, Linhas[indice]);
    TLeitorRegistro& l = *leitor_;
    auto texto = [&](const char* c) { return l.Texto(QLatin1String(c)); };
    auto aparado = [&](const char* c) { return l.TextoAparado(QLatin1String(c)); };
    if (tipo == u"00") {
        TResponsavel& r = responsavel_;
        // Kept apart from the responsible's data; ValidarCabecalho requires it to be 2.
        tipoRemessa_ = l.Inteiro(QStringLiteral("TipoRemessa"));
        r.TipoInscricao = l.Inteiro(QStringLiteral("TipoInscricao"));
        r.Inscricao = texto("Inscricao");
        r.RazaoSocial = aparado("RazaoSocial");
        r.NomeContato = aparado("NomeContato");
        r.Endereco().Logradouro = aparado("Logradouro");
        r.Endereco().Bairro = aparado("Bairro");
        r.Endereco().CEP = texto("CEP");
        r.Endereco().Cidade = aparado("Cidade");
        r.Endereco().UF = aparado("UF");
        r.DDD = texto("DDD");
        r.Telefone = texto("NumeroTelefone");
        r.EmailContato = aparado("Email");
        dataRecolhimento_ = l.Data(QStringLiteral("DataRecolhimento"));
        // The collection date of the header becomes the responsible's payment date, and "R" is the
        // state given to the responsible.
        r.DataPagamento = dataRecolhimento_;
        r.EstadoEmpresa = QStringLiteral("R");
    } else if (tipo == u"10") {
        TEmpresa& e = empresa_;
        e.TipoInscricao = l.Inteiro(QStringLiteral("TipoInscricao"));
        e.Inscricao = texto("Inscricao");
        e.RazaoSocial = aparado("RazaoSocial");
        e.Endereco().Logradouro = aparado("Logradouro");
        e.Endereco().Bairro = aparado("Bairro");
        e.Endereco().CEP = texto("CEP");
        e.Endereco().Cidade = aparado("Cidade");
        e.Endereco().UF = aparado("UF");
        e.DDD = texto("DDD");
        e.Telefone = texto("NumeroTelefone");
        e.CNAE = texto("CNAE");
        e.Simples = l.Inteiro(QStringLiteral("Simples"));
        e.FPAS = texto("FPAS");
        e.EstadoEmpresa = QStringLiteral("E");
        // The establishment's FPAS is stored in vinculo_ so that each following 40 receives it.
        vinculo_.FpasEmpresa = e.FPAS;
    } else if (tipo == u"40") {
        TValoresVinculo& v = vinculo_;
        // The argument reads the old FpasEmpresa before the assignment replaces the whole value,
        // so the FPAS of the last 10 survives into the new worker.
        v = LerValoresVinculo(l, v.FpasEmpresa, QStringLiteral("SaldoInformado"));
        // "E" when a positive saldo is informed, else "N". On an existing link, "N" also zeroes
        // its JAM saldo during the write.
        v.OrigemSaldo = v.SaldoRescisorio > 0 ? QStringLiteral("E") : QStringLiteral("N");
        // Carried to the complement records of this worker.
        nascimentoAnterior_ = v.DataNascimento;
        opcaoAnterior_ = v.DataOpcao;
        dissidioAnterior_ = v.DataDissidio;
        movimentacaoAnterior_ = v.DataMovimentacao;
        codigoMovimentacaoAnterior_ = v.CodigoMovimentacao;
    } else if (tipo == u"90") {
        // The trailer's field of nines is checked only during validation, not when reading for the
        // write.
        if (validando && !SoCaractere(texto("Noves"), u'9')) Registrar(indice, 10, texto("Noves"));
    }
    return true;
}

// ---- ValidarRegistros ---------------------------------------------------------------

bool TArqFolha::ValidarRegistros() {
    // Closes the structure stage only here, once the identification pass has also passed.
    ConcluirEtapa(TEtapaImportacao::Estrutura);
    IniciarEtapa(TEtapaImportacao::Campos);
    // References and rules are loaded once per import. Importar resets them afterwards.
    if (!referencias_) {
        referencias_ = std::make_unique<TReferenciasFolha>();
        referencias_->Carregar(*Conexao);
        regras_ = std::make_unique<TRegrasCadastro>(*referencias_);
    }
    // The earliest admission of each PIS among the file's worker records.
    menorAdmissaoArquivo_.clear();
    for (const TRegRegistro& r : Registros) {
        if (r.TipoRegistro != u"40") continue;
        const double adm = DataDeTexto(r.DataAdmissao);
        if (SemDataFolha(adm) || adm == DataNaoConvertida) continue;
        const qint64 pis = r.Pis.toLongLong();
        auto it = menorAdmissaoArquivo_.find(pis);
        if (it == menorAdmissaoArquivo_.end()) menorAdmissaoArquivo_.insert(pis, adm);
        else if (adm < *it) *it = adm;
    }
    // The ordering state starts afresh, since the sequence checks only run in this pass.
    chaveEmpresaAnterior_ = -1;
    temTrabalhadorAnterior_ = false;
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        // Cleared per line so that it tells whether this record alone raised an inconsistency.
        RegistroValido = true;
        LerRegistro(i, true);
        // An order fault ends the pass. Later lines go unchecked, and the file is already invalid.
        if (!ValidarSequencia(i)) break;
        if (tipoAtual_ == u"00") ValidarCabecalho();
        else if (tipoAtual_ == u"10") ValidarEmpresa();
        else if (tipoAtual_ == u"40") ValidarTrabalhador();
        else if (TipoComplemento(tipoAtual_)) ValidarComplemento();
        else if (tipoAtual_ == u"90") ValidarTrailer();
        Avancar();
    }
    ConcluirEtapa(TEtapaImportacao::Campos);
    return ArquivoValido;
}

bool TArqFolha::ValidarSequencia(int indice) {
    const TRegRegistro& r = Registros[static_cast<size_t>(indice)];
    if (r.TipoRegistro == u"10") {
        // Type and registration form one number: type 1 with registration 12345678000190 gives
        // 112345678000190. Establishments must come in strictly ascending order: a smaller number
        // gives 0232 and an equal one gives 0386.
        const qint64 chave = r.TipoInscricao.toLongLong() * 100000000000000LL + r.Inscricao.toLongLong();
        bool ok = true;
        if (chave < chaveEmpresaAnterior_) ok = Regra(QStringLiteral("0232"), r.Inscricao);
        else if (chave == chaveEmpresaAnterior_) ok = Regra(QStringLiteral("0386"), r.Inscricao);
        // Updated even on failure, so that the next establishment is compared with this one.
        chaveEmpresaAnterior_ = chave;
        tipoEmpresaAnterior_ = r.TipoInscricao.toInt();
        inscricaoEmpresaAnterior_ = r.Inscricao;
        temTrabalhadorAnterior_ = false;
        return ok;
    }
    if (r.TipoRegistro == u"40") {
        // A worker must belong to the establishment of the last 10; otherwise 0349 is recorded and
        // the pass stops.
        if (r.TipoInscricao.toInt() != tipoEmpresaAnterior_ || r.Inscricao.toLongLong() != inscricaoEmpresaAnterior_.toLongLong())
            return Regra(QStringLiteral("0349"), r.Inscricao);
        const TChaveVinculo c = ChaveVinculoFolha(r.TipoInscricao.toInt(), r.Inscricao.toLongLong(), r.Pis.toLongLong(),
                                                  r.Categoria.toInt(), DataDeTexto(r.DataAdmissao));
        bool ok = true;
        if (temTrabalhadorAnterior_) {
            const TChaveVinculo& a = chaveTrabalhadorAnterior_;
            // Workers must ascend by PIS, then admission, then category. A key equal to the
            // previous one gives 0359. For example, a previous (PIS 100, 2010, category 3)
            // followed by (PIS 100, 2010, category 1) gives 0232.
            if (c == a) ok = Regra(QStringLiteral("0359"), r.Pis);
            else if (c.Pis < a.Pis || (c.Pis == a.Pis && c.Admissao < a.Admissao) ||
                     (c.Pis == a.Pis && c.Admissao <= a.Admissao && c.Categoria < a.Categoria))
                ok = Regra(QStringLiteral("0232"), r.Pis);
        }
        chaveTrabalhadorAnterior_ = c;
        temTrabalhadorAnterior_ = true;
        return ok;
    }
    if (TipoComplemento(r.TipoRegistro)) {
        const TChaveVinculo c = ChaveVinculoFolha(r.TipoInscricao.toInt(), r.Inscricao.toLongLong(), r.Pis.toLongLong(),
                                                  r.Categoria.toInt(), DataDeTexto(r.DataAdmissao));
        // A complement must carry the same link key as the last 40. The content is the PIS when
        // only the worker part differs, otherwise the registration.
        if (!temTrabalhadorAnterior_ || !(c == chaveTrabalhadorAnterior_)) {
            const bool mesmaEmpresa = temTrabalhadorAnterior_ && c.Tipo == chaveTrabalhadorAnterior_.Tipo &&
                                      c.Inscricao == chaveTrabalhadorAnterior_.Inscricao;
            return Regra(QStringLiteral("0349"), mesmaEmpresa ? r.Pis : r.Inscricao);
        }
    }
    return true;
}

void TArqFolha::ValidarCabecalho() {
    TResponsavel& r = responsavel_;
    ConferirBrancos(QStringLiteral("Brancos1"));
    // The remittance type is read only when numeric and must then equal 2; otherwise 0131 is
    // recorded.
    if (TesteNumerico(QStringLiteral("TipoRemessa")) && tipoRemessa_ != 2)
        Regra(QStringLiteral("0131"), QStringLiteral("TipoRemessa"), 0);
    if (TesteNumerico(QStringLiteral("TipoInscricao"))) RegraEntidade(r, r.ValidarTipoInscricao(), leitor_->Texto(QStringLiteral("TipoInscricao")));
    if (TesteNumerico(QStringLiteral("Inscricao"))) RegraEntidade(r, r.ValidarInscricao(), r.Inscricao);
    RegraEntidade(r, r.ValidarRazaoSocial(false), r.RazaoSocial);
    RegraEntidade(r, r.ValidarNomeContato(), r.NomeContato);
    RegraEntidade(r, r.ValidarLogradouro(), leitor_->TextoAparado(QStringLiteral("Logradouro")));
    RegraEntidade(r, r.ValidarBairro(), leitor_->TextoAparado(QStringLiteral("Bairro")));
    if (TesteNumerico(QStringLiteral("CEP"))) RegraEntidade(r, r.ValidarCEP(), r.Endereco().CEP);
    RegraEntidade(r, r.ValidarCidade(), leitor_->TextoAparado(QStringLiteral("Cidade")));
    RegraEntidade(r, r.ValidarUF(), r.Endereco().UF);
    // The DDD is checked only when the phone is numeric and passes its own rule.
    if (TesteNumerico(QStringLiteral("Telefone")) && RegraEntidade(r, r.ValidarTelefone(), r.Telefone))
        RegraEntidade(r, r.ValidarDDD(), leitor_->Texto(QStringLiteral("DDD")));
    RegraEntidade(r, r.ValidarEmail(), r.EmailContato);
    ValidarDataRecolhimento();
    ConferirBrancos(QStringLiteral("Brancos2"));
    ConferirFim();
}

void TArqFolha::ValidarDataRecolhimento() {
    const QString campo = QStringLiteral("DataRecolhimento");
    const TCampoLido<double> lida = leitor_->LerData(campo);
    const double data = lida.Valor;
    const bool naoData = !lida.Ok();
    // The checks run in order and the first match wins. An empty date gives 62, and an unreadable
    // date or a non-zero SituacaoData gives 63. A date outside the index validity gives 541 or
    // 201, and one that is not a business day gives 397.
    if (data == DataNula) {
        Registrar(linhaAtual_, 62, leitor_->Conteudo(campo));
    } else if (naoData || SituacaoData(data) != 0) {
        Registrar(linhaAtual_, 63, leitor_->Conteudo(campo));
    } else if (!Utilitarios.DentroVigenciaIndices(data)) {
        // A new folder has no index table yet: then no period exists to name.
        if (Conexao->Consultar(QStringLiteral("SELECT FIRST 1 1 FROM SFGTBT18_INDICE_PRORATA"))->Quantidade() == 0) {
            Registrar(linhaAtual_, 541, leitor_->Texto(campo));
        } else {
            Registrar(linhaAtual_, 201, leitor_->Texto(campo));
            // Set after Registrar because IncluirInconsistencia clears ValoresMensagem.
            ValoresMensagem = QStringList{Utilitarios.PeriodoVigenciaIndices(true)};
        }
    } else if (!Utilitarios.EhDiaUtil(data)) {
        Registrar(linhaAtual_, 397, leitor_->Texto(campo));
    }
}

// Same pattern as the header: each field's rule runs only when it is numeric, and the entity's
// code is recorded through RegraEntidade.
void TArqFolha::ValidarEmpresa() {
    TEmpresa& e = empresa_;
    if (TesteNumerico(QStringLiteral("TipoInscricao"))) RegraEntidade(e, e.ValidarTipoInscricao(), leitor_->Texto(QStringLiteral("TipoInscricao")));
    if (TesteNumerico(QStringLiteral("Inscricao"))) RegraEntidade(e, e.ValidarInscricao(), e.Inscricao);
    ConferirZeros(QStringLiteral("Zeros"));
    RegraEntidade(e, e.ValidarRazaoSocial(false), e.RazaoSocial);
    RegraEntidade(e, e.ValidarLogradouro(), leitor_->TextoAparado(QStringLiteral("Logradouro")));
    RegraEntidade(e, e.ValidarBairro(), leitor_->TextoAparado(QStringLiteral("Bairro")));
    if (TesteNumerico(QStringLiteral("CEP"))) RegraEntidade(e, e.ValidarCEP(), e.Endereco().CEP);
    RegraEntidade(e, e.ValidarCidade(), leitor_->TextoAparado(QStringLiteral("Cidade")));
    RegraEntidade(e, e.ValidarUF(), e.Endereco().UF);
    if (TesteNumerico(QStringLiteral("Telefone")) && RegraEntidade(e, e.ValidarTelefone(), e.Telefone))
        RegraEntidade(e, e.ValidarDDD(), leitor_->Texto(QStringLiteral("DDD")));
    if (TesteNumerico(QStringLiteral("CNAE"))) RegraEntidade(e, e.ValidarCNAE(), e.CNAE);
    if (TesteNumerico(QStringLiteral("Simples"))) RegraEntidade(e, e.ValidarSimples(), leitor_->Texto(QStringLiteral("Simples")));
    if (TesteNumerico(QStringLiteral("FPAS"))) RegraEntidade(e, e.ValidarFPAS(), e.FPAS);
    ConferirBrancos(QStringLiteral("Brancos"));
    ConferirFim();
}

void TArqFolha::ValidarTrabalhador() {
    // vinculo_ and leitor_ were loaded by LerRegistro for this line, and the rules compare their
    // values with the cached references.
    const TRegrasCadastro& g = *regras_;
    TValoresVinculo& v = vinculo_;
    TLeitorRegistro& l = *leitor_;
    // Restarted per worker, so a repeated month is detected only among the complements of one 40.
    CompetenciasVistas.clear();

    // Type, registration and PIS passed the identification and the sequence.
    if (TesteNumerico(QStringLiteral("TipoInscricaoTomador"))) Regra(g.ValidarTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), QStringLiteral("TipoInscricaoTomador"), 0);
    if (TesteNumerico(QStringLiteral("InscricaoTomador"))) Regra(g.ValidarInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), QStringLiteral("InscricaoTomador"), 0);
    {
        // Receives this PIS's earliest admission in the file, or DataNula when none was recorded.
        const QString codigo = g.ValidarDataAdmissao(v, true, menorAdmissaoArquivo_.value(v.PisNumero, DataNula));
        // Code 0443 is reported with the birth date as content; every other code uses the
        // admission date.
        Regra(codigo, codigo == u"0443" ? QStringLiteral("DataNascimento") : QStringLiteral("DataAdmissao"), 0);
    }
    Regra(g.ValidarCategoria(v), QStringLiteral("Categoria"), 0);
    Regra(g.ValidarNome(v.Nome), v.Nome);
    if (TesteNumerico(QStringLiteral("Ctps"))) Regra(g.ValidarCtps(v.Ctps, v.Categoria), QStringLiteral("Ctps"), 0);
    if (TesteNumerico(QStringLiteral("SerieCtps"))) Regra(g.ValidarSerieCtps(v.SerieCtps, v.Categoria), QStringLiteral("SerieCtps"), 0);
    if (TesteNumerico(QStringLiteral("Sexo"))) Regra(g.ValidarSexo(v.Sexo), QStringLiteral("Sexo"), 0);
    if (TesteNumerico(QStringLiteral("GrauInstrucao"))) Regra(g.ValidarGrauInstrucao(v.GrauInstrucao), QStringLiteral("GrauInstrucao"), 0);
    if (TesteData(QStringLiteral("DataNascimento"))) Regra(g.ValidarDataNascimento(v.DataNascimento), QStringLiteral("DataNascimento"), 0);
    if (TesteNumerico(QStringLiteral("HorasSemanais"))) Regra(g.ValidarHoras(v.HorasSemanais), QStringLiteral("HorasSemanais"), 0);
    Regra(g.ValidarCbo(v), QStringLiteral("Cbo"), 0);
    if (TesteData(QStringLiteral("DataOpcao"))) Regra(g.ValidarDataOpcao(v), QStringLiteral("DataOpcao"), 0);
    Regra(g.ValidarCodigoMovimentacao(v), QStringLiteral("CodigoMovimentacao"), 0);
    if (TesteData(QStringLiteral("DataMovimentacao"))) Regra(g.ValidarDataMovimentacao(v), QStringLiteral("DataMovimentacao"), 0);
    Regra(g.ValidarSaque(v), QStringLiteral("CodigoSaque"), 0);
    // The notice start is checked only when the notice field is numeric and passes, so one fault
    // does not produce a second one on the dependent field.
    bool avisoOk = false;
    if (TesteNumerico(QStringLiteral("AvisoPrevio"))) avisoOk = Regra(g.ValidarAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio), QStringLiteral("AvisoPrevio"), 0);
    if (TesteData(QStringLiteral("DataInicioAviso")) && avisoOk) Regra(g.ValidarDataAviso(v), QStringLiteral("DataInicioAviso"), 0);
    Regra(g.ValidarReposicao(v.ReposicaoVaga), QStringLiteral("ReposicaoVaga"), 0);
    // The same dependency applies: the dissídio value is checked only after a valid dissídio date.
    bool dissidioOk = false;
    if (TesteData(QStringLiteral("DataDissidio"))) dissidioOk = Regra(g.ValidarDataDissidio(v), QStringLiteral("DataDissidio"), 0);
    if (TesteNumerico(QStringLiteral("ValorDissidio")) && dissidioOk) Regra(g.ValidarValorDissidio(v), QStringLiteral("ValorDissidio"), 0);
    if (TesteNumerico(QStringLiteral("RemuneracaoAnterior"))) {
        // The labour reform's rules on the movement codes I5 and I6.
        Regra(g.ValidarMovimentacaoI5I6(v), QStringLiteral("Informações Rescisão - Reforma Trabalhista"));
        Regra(g.ValidarRemuneracaoAnterior(v), QStringLiteral("RemuneracaoAnterior"), 0);
    }
    if (TesteNumerico(QStringLiteral("RemuneracaoRescisao"))) Regra(g.ValidarRemuneracaoRescisao(v), QStringLiteral("RemuneracaoRescisao"), 0);
    if (TesteNumerico(QStringLiteral("AvisoPrevioIndenizado"))) {
        Regra(g.ValidarAvisoIndenizado(v), QStringLiteral("AvisoPrevioIndenizado"), 0);
        // The three amounts are summed for this rule, so 1000.00, 500.00 and 200.00 are judged as
        // 1700.00.
        Regra(g.ValidarRemuneracaoI3(v.CodigoMovimentacao, v.RemuneracaoAnterior + v.RemuneracaoRescisao + v.AvisoPrevioIndenizado, false),
              QStringLiteral("AvisoPrevioIndenizado"), 0);
    }
    Regra(g.ValidarTipoPensao(v.TipoPensao), QStringLiteral("TipoPensao"), 0);
    const QString tipoPensao = v.TipoPensao;
    // Both amounts are read in centavos before their numeric tests, and each test below uses the
    // other field's value.
    const qint64 percentual = l.Centavos(QStringLiteral("PercentualPensao"));
    const qint64 valor = l.Centavos(QStringLiteral("ValorPensao"));
    if (TesteNumerico(QStringLiteral("PercentualPensao"))) {
        // Percent and value exclude each other. For example, type "P" with a positive value gives
        // 0334 on the value, and type "V" with a positive percent gives 0335. Type "N" may carry
        // neither.
        if ((tipoPensao == u"P" || tipoPensao == u"N") && valor > 0) {
            Regra(QStringLiteral("0334"), QStringLiteral("ValorPensao"), 0);
        } else {
            Regra(g.ValidarPensaoPercentual(tipoPensao, percentual, true), QStringLiteral("PercentualPensao"), 0);
        }
    }
    if (TesteNumerico(QStringLiteral("ValorPensao"))) {
        if ((tipoPensao == u"V" || tipoPensao == u"N") && percentual > 0) {
            Regra(QStringLiteral("0335"), QStringLiteral("PercentualPensao"), 0);
        } else {
            Regra(g.ValidarPensaoValor(tipoPensao, valor), QStringLiteral("ValorPensao"), 0);
        }
    }
    if (TesteNumerico(QStringLiteral("Cpf"))) Regra(g.ValidarCpf(v.Cpf), QStringLiteral("Cpf"), 0);
    // Bank, agency and account are a chain: the agency is checked only after the bank passes, and
    // the account only after both.
    bool bancoOk = false, agenciaOk = false;
    if (TesteNumerico(QStringLiteral("Banco"))) bancoOk = Regra(g.ValidarBanco(v), QStringLiteral("Banco"), 0);
    if (TesteNumerico(QStringLiteral("Agencia")) && bancoOk) agenciaOk = Regra(g.ValidarAgencia(v), QStringLiteral("Agencia"), 0);
    if (TesteNumerico(QStringLiteral("ContaCorrente")) && bancoOk && agenciaOk) Regra(g.ValidarConta(v), QStringLiteral("ContaCorrente"), 0);
    // The informed saldo only needs to be numeric.
    TesteNumerico(QStringLiteral("SaldoInformado"));
    ConferirBrancos(QStringLiteral("Brancos"));
    ConferirFim();

    // A link already closed or collected keeps its data and its accounts: the
    // import may not rewrite it.
    const int estado =
        referencias_->EstadoVinculo(ChaveVinculoFolha(v.TipoInscricao, v.Inscricao, v.PisNumero, v.Categoria, v.DataAdmissao));
    if (EstadoFechado(estado)) Registrar(linhaAtual_, 231, QStringLiteral("Estado do movimento: %1").arg(estado));
}

void TArqFolha::ValidarComplemento() {
    const TRegrasCadastro& g = *regras_;
    TLeitorRegistro& l = *leitor_;
    // Against the preceding record 40: its dates are carried to its complements.
    if (!Regra(g.PodeIncluirComplemento(dissidioAnterior_, codigoMovimentacaoAnterior_), QString())) return;

    ConferirZeros(QStringLiteral("ZeroTomador"));
    ConferirZeros(QStringLiteral("ZerosTomador"));
    struct TPar {
        QString competencia;
        qint64 valor = 0;
        // A pair is empty with a zero month and a zero amount, and filled with a month and a
        // positive amount. A month with a zero amount is neither.
        bool vazio() const { return SoCaractere(competencia, u'0') && valor == 0; }
        bool preenchido() const { return !SoCaractere(competencia, u'0') && valor > 0; }
    };
    TPar pares[kCompetenciasComplemento];
    bool todosZerados = true;
    for (int k = 0; k < kCompetenciasComplemento; ++k) {
        pares[k].competencia = l.Texto(QStringLiteral("Competencia"), k);
        pares[k].valor = l.Centavos(QStringLiteral("Remuneracao"), k);
        if (!pares[k].vazio()) todosZerados = false;
    }
    // A complement with every pair empty gives 360, with the dissídio date of its 40.
    if (todosZerados) Registrar(linhaAtual_, 360, DataParaTexto(dissidioAnterior_));
    // A filled pair after an empty one is a gap: for the pairs [empty, filled], the second gives
    // 361.
    for (int k = 1; k < kCompetenciasComplemento; ++k)
        if (pares[k].preenchido() && pares[k - 1].vazio())
            Registrar(linhaAtual_, 361, pares[k].competencia + u' ' + l.Texto(QStringLiteral("Remuneracao"), k));
    for (int k = 0; k < kCompetenciasComplemento; ++k) {
        const bool competenciaNumerica = TesteNumerico(QStringLiteral("Competencia"), k);
        const bool valorNumerico = TesteNumerico(QStringLiteral("Remuneracao"), k);
        const QString& c = pares[k].competencia;
        const QString ano = c.left(4);
        const QString mes = c.mid(4, 2);
        if (!SoCaractere(c, u'0')) {
            // The key includes the record type, so the same month in a 43 and in a 44 is not
            // counted as a repeat.
            const QString chave = tipoAtual_ + c;
            if (CompetenciasVistas.contains(chave)) Registrar(linhaAtual_, 292, c);
            else CompetenciasVistas.insert(chave);
        }
        // The competence rules need a numeric month. The content is month then year: "202003"
        // becomes "032020".
        if (!competenciaNumerica) continue;
        const QString conteudo = mes + ano;
        Regra(g.ValidarCompetencia(mes, ano, opcaoAnterior_, movimentacaoAnterior_, true), conteudo);
        if (valorNumerico) Regra(g.ValidarRemuneracaoCompetencia(mes.toInt(), ano.toInt(), pares[k].valor), conteudo);
    }
    ConferirBrancos(QStringLiteral("Brancos"));
    ConferirFim();
}

void TArqFolha::ValidarTrailer() {
    ConferirBrancos(QStringLiteral("Brancos1"));
    ConferirBrancos(QStringLiteral("Brancos2"));
    ConferirFim();
}

// ---- GravarRegistros ------------------------------------------------------------------

bool TArqFolha::GravarRegistros() {
    // Everything written below belongs to one transaction, so a failure anywhere leaves no line of
    // the file stored.
    IniciarEtapa(TEtapaImportacao::Gravacao);
    TTransacao transacao(*Conexao);
    pisGravados_.clear();
    int indice = 0;
    QString codigoFalha, conteudoFalha;
    try {
        // Prepared inside the try, so a failure to prepare is reported like any other write error.
        TComandosGravacao comandos(*Conexao);
        const int n = static_cast<int>(Linhas.size());
        for (indice = 0; indice < n; ++indice) {
            if (Cancelado()) throw EAbortarProcesso();
            LerRegistro(indice, false);
            // Set by GravarLinha when an establishment or link is created, and passed on to
            // Avancar for this line.
            NovoNoArvore = false;
            // A line that cannot be written rolls the whole write back.
            if (!GravarLinha(indice, comandos, codigoFalha, conteudoFalha))
                throw EFalha(TFalha{codigoFalha, {}, indice, conteudoFalha}, QStringLiteral("falha na gravação"),
                             TOrigemFalha::Gravacao);
            Avancar(NovoNoArvore);
        }
        // The count of distinct PIS written, so a worker with two links counts once.
        TrabalhadoresGravados = static_cast<int>(pisGravados_.size());
        transacao.Confirmar();
    } catch (const EAbortarProcesso&) {
        // A refused file leaves nothing, not even in a caller's transaction.
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        // The counters are zeroed so that a refused file reports nothing stored.
        EstabelecimentosGravados = TrabalhadoresGravados = VinculosGravados = ComplementosGravados = 0;
        return false;
    } catch (const std::exception& e) {
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        EstabelecimentosGravados = TrabalhadoresGravados = VinculosGravados = ComplementosGravados = 0;
        const auto* excecao = dynamic_cast<const EFalha*>(&e);
        // Only a write failure raised by GravarLinha carries a message code. Any other exception
        // is logged as a technical error and reported as 250.
        const TFalha* falha = excecao && excecao->Origem() == TOrigemFalha::Gravacao ? &excecao->Falha() : nullptr;
        if (!falha) RegistrarErroTecnico(e);
        // After the loop the index equals the line count, so a failure in Confirmar gets an empty
        // type.
        const QString tipo = indice < static_cast<int>(Registros.size()) ? Registros[static_cast<size_t>(indice)].TipoRegistro : QString();
        // A negative complement deposit keeps its code 372 and its month; every other failure
        // becomes 250.
        if (falha && falha->Codigo == u"0372") Registrar(indice, 372, falha->Valor, tipo, true);
        else Registrar(indice, 250, QString(), tipo, true);
        return false;
    }
    ConcluirEtapa(TEtapaImportacao::Gravacao);
    return true;
}

bool TArqFolha::GravarLinha(int indice, TComandosGravacao& c, QString& codigoFalha, QString& conteudoFalha) {
    const QString& tipo = tipoAtual_;
    if (tipo == u"00") {
        // The root is no row of the tree's rebuild: only establishments and links widen the progress.
        if (!responsavel_.Alterar() || !responsavel_.GravarAbertura()) {
            codigoFalha = responsavel_.CodigoMensagem;
            return false;
        }
        return true;
    }
    if (tipo == u"10") {
        TEmpresa& e = empresa_;
        auto ds = Conexao->Consultar(QStringLiteral("SELECT IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = %1 "
                                                    "AND NU_INSCRICAO = %2")
                                         .arg(e.TipoInscricao)
                                         .arg(e.InscricaoNumero()));
        const QString estado = ds->Quantidade() > 0 ? ds->Campo(0).Texto().trimmed() : QString();
        bool ok = false;
        // "E" and "A" mean the establishment already exists and is updated; any other or missing
        // state inserts it as a new tree node.
        if (estado == u"E" || estado == u"A") {
            ok = e.Alterar();
            // When the establishment is the responsible itself, its state "R" becomes "A".
            if (ok && responsavel_.TipoInscricao == e.TipoInscricao && responsavel_.InscricaoNumero() == e.InscricaoNumero())
                Conexao->Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A' WHERE IC_ESTADO_EMPRESA = 'R' "
                                                 "AND NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2")
                                      .arg(e.TipoInscricao)
                                      .arg(e.InscricaoNumero()));
        } else {
            ok = e.Incluir();
            NovoNoArvore = true;
        }
        if (!ok) {
            codigoFalha = e.CodigoMensagem;
            return false;
        }
        ++EstabelecimentosGravados;
        return true;
    }
    if (tipo == u"40") {
        GravarTrabalhador(indice, c);
        return true;
    }
    if (TipoComplemento(tipo)) {
        const TValoresVinculo& v = vinculo_;
        // The record type gives the complement number: 44 gives 4 - 2 = 2.
        const int numero = tipo.right(1).toInt() - 2;  // 43 -> 1, 44 -> 2, 45 -> 3
        // Consumes, in order, the pending months computed at the 40 for this number. A 43 with two
        // months and a 44 with one give the list [1, 1, 2]; the 43 writes the first two and the 44
        // the third.
        while (proximoComplemento_ < complementosPendentes_.size() && complementosPendentes_[proximoComplemento_].numero == numero) {
            const TComplementoPendente& p = complementosPendentes_[proximoComplemento_];
            if (p.deposito < 0) {
                codigoFalha = QStringLiteral("0372");
                // The content is month then year, so month 3 of 2020 becomes "032020".
                conteudoFalha = QString::number(p.mes).rightJustified(2, u'0') + QString::number(p.ano);
                return false;
            }
            Chave(c.inserirComplemento, 0, v);
            c.inserirComplemento.Inteiro(5, p.numero);
            c.inserirComplemento.Inteiro(6, p.ano);
            c.inserirComplemento.Inteiro(7, p.mes);
            c.inserirComplemento.Centavos(8, p.remuneracao);
            // The deposit is in reais and is rounded to centavos: 10.5 becomes 1050.
            c.inserirComplemento.Centavos(9, std::llround(p.deposito * 100.0));
            c.inserirComplemento.Executar();
            ++ComplementosGravados;
            ++proximoComplemento_;
        }
        return true;
    }
    return true;
}

// Writes the worker, the link and its termination data from vinculo_, and leaves the complement
// months pending for the lines that follow.
void TArqFolha::GravarTrabalhador(int indice, TComandosGravacao& c) {
    const TValoresVinculo& v = vinculo_;

    // The complement months of this worker come in the lines that follow; their
    // deposits are computed now so that the link's total is written with it.
    complementosPendentes_.clear();
    proximoComplemento_ = 0;
    qint64 somaDepositos = 0;
    // Scans forward until the first line that is not a complement, which is where this worker's
    // complements end.
    for (int j = indice + 1; j < static_cast<int>(Registros.size()) && TipoComplemento(Registros[static_cast<size_t>(j)].TipoRegistro); ++j) {
        TLeitorRegistro l(LeiauteFolhaComplemento(), Linhas[j]);
        const int numero = Registros[static_cast<size_t>(j)].TipoRegistro.right(1).toInt() - 2;
        for (int k = 0; k < kCompetenciasComplemento; ++k) {
            const QString comp = l.Texto(QStringLiteral("Competencia"), k);
            const int ano = comp.left(4).toInt();
            const int mes = comp.mid(4, 2).toInt();
            // A zero competence such as "000000" gives 0 and is skipped, so only informed months
            // become pending.
            if (ano * 100 + mes <= 0) continue;
            TComplementoPendente p{numero, ano, mes, l.Centavos(QStringLiteral("Remuneracao"), k), 0};
            bool semJam = false;
            // `semJam` comes back true when the index row for that month is missing.
            p.deposito = CalcularDepositoComplemento(*referencias_, v.Categoria, v.DataOpcao, ano, mes, p.remuneracao, semJam);
            // Recorded once per competence text for the whole import, since semJam_ is cleared
            // only in Reiniciar.
            if (semJam && !semJam_.contains(comp)) {
                // The missing index row is reported once per month, among the closing's inconsistencies.
                semJam_.insert(comp);
                TInconsistencia faltaIndice;
                faltaIndice.NumeroMensagem = 372;
                faltaIndice.TipoArquivo = iaFechamento;
                faltaIndice.Incluir();
            }
            // Only positive deposits enter the link's total. A negative one stays pending so that
            // its complement line fails with 0372.
            if (p.deposito > 0) somaDepositos += std::llround(p.deposito * 100.0);
            complementosPendentes_.push_back(p);
        }
    }

    // Worker: inserted when the PIS is new, otherwise its columns are updated
    // (the mobile phone is not in the file and stays as it is).
    const QString cpf = CampoInformado(v.Cpf);
    // New only if unknown to the references and not yet written in this import. A second link of
    // the same PIS therefore updates the row just inserted.
    const bool novoTrabalhador = !referencias_->TrabalhadorCadastrado(v.PisNumero) && !pisGravados_.contains(v.PisNumero);
    // Category 5 stores no CTPS: NULL on insert and unchanged on update.
    const bool semCarteira = v.Categoria == 5;
    if (novoTrabalhador) {
        TComandoPreparado& s = c.inserirTrabalhador;
        s.Inteiro(0, v.PisNumero);
        s.Inteiro(1, v.GrauInstrucao.toInt());
        s.TextoOuNulo(2, v.Nome);
        // A CTPS field that CampoInformado reduces to empty is stored as NULL.
        s.TextoOuNulo(3, semCarteira ? QString() : CampoInformado(v.Ctps).isEmpty() ? QString() : v.Ctps);
        s.TextoOuNulo(4, semCarteira ? QString() : CampoInformado(v.SerieCtps).isEmpty() ? QString() : v.SerieCtps);
        s.Inteiro(5, v.Sexo);
        s.Data(6, v.DataNascimento);
        s.TextoOuNulo(7, cpf);
        s.Executar();
    } else {
        TComandoPreparado& s = semCarteira ? c.alterarTrabalhadorSemCtps : c.alterarTrabalhador;
        s.Inteiro(0, v.GrauInstrucao.toInt());
        s.TextoOuNulo(1, v.Nome);
        s.Inteiro(2, v.Sexo);
        s.Data(3, v.DataNascimento);
        s.TextoOuNulo(4, cpf);
        if (semCarteira) {
            s.Inteiro(5, v.PisNumero);
        } else {
            s.TextoOuNulo(5, CampoInformado(v.Ctps).isEmpty() ? QString() : v.Ctps);
            s.TextoOuNulo(6, CampoInformado(v.SerieCtps).isEmpty() ? QString() : v.SerieCtps);
            s.Inteiro(7, v.PisNumero);
        }
        s.Executar();
    }
    pisGravados_.insert(v.PisNumero);

    const TChaveVinculo chave = ChaveVinculoFolha(v.TipoInscricao, v.Inscricao, v.PisNumero, v.Categoria, v.DataAdmissao);
    // The references were loaded before the write, and a negative state means no such link.
    const bool existe = referencias_->EstadoVinculo(chave) >= 0;
    const QString banco = CampoInformado(v.Banco).isEmpty() ? QString() : v.Banco.trimmed();
    const QString agencia = CampoInformado(v.Agencia).isEmpty() ? QString() : v.Agencia.trimmed();
    const QString conta = CampoInformado(v.ContaBancaria).isEmpty() ? QString() : v.ContaBancaria.trimmed();
    auto camposVinculo = [&](TComandoPreparado& s, int p) {
        s.TextoOuNulo(p, v.CodigoMovimentacao);
        s.TextoOuNulo(p + 1, v.Cbo);
        s.TextoOuNulo(p + 2, v.CodigoSaque);
        s.Data(p + 3, v.DataOpcao);
        // A zero or negative tomador type or registration becomes NULL.
        if (v.TipoInscricaoTomador > 0) s.Inteiro(p + 4, v.TipoInscricaoTomador);
        else s.Nulo(p + 4);
        if (v.InscricaoTomador > 0) s.Inteiro(p + 5, v.InscricaoTomador);
        else s.Nulo(p + 5);
        s.Inteiro(p + 6, v.AvisoPrevio);
        s.Data(p + 7, v.DataInicioAviso);
        s.TextoOuNulo(p + 8, v.ReposicaoVaga);
        s.Inteiro(p + 9, v.HorasSemanais);
        s.Data(p + 10, v.DataMovimentacao);
        s.TextoOuNulo(p + 11, banco);
        s.TextoOuNulo(p + 12, agencia);
        s.TextoOuNulo(p + 13, conta);
    };
    auto camposRescisao = [&](TComandoPreparado& s, int p) {
        s.Data(p, v.DataDissidio);
        s.Centavos(p + 1, v.ValorDissidio);
        s.Centavos(p + 2, v.RemuneracaoAnterior);
        s.Centavos(p + 3, v.RemuneracaoRescisao);
        s.Centavos(p + 4, v.AvisoPrevioIndenizado);
        s.TextoOuNulo(p + 5, v.TipoPensao);
        s.Centavos(p + 6, v.ValorPensao);
        s.Centavos(p + 7, v.SaldoRescisorio);
        s.Texto(p + 8, v.OrigemSaldo);
        // The sum of the complement deposits; none gives NULL, as the sum over no rows.
        if (somaDepositos > 0) s.Centavos(p + 9, somaDepositos);
        else s.Nulo(p + 9);
    };
    // A new link gets its link row and its termination row, and becomes a new tree node.
    if (!existe) {
        Chave(c.inserirVinculo, 0, v);
        camposVinculo(c.inserirVinculo, 5);
        c.inserirVinculo.Executar();
        Chave(c.inserirRescisao, 0, v);
        camposRescisao(c.inserirRescisao, 5);
        c.inserirRescisao.Executar();
        NovoNoArvore = true;
    } else {
        camposVinculo(c.alterarVinculo, 0);
        Chave(c.alterarVinculo, 14, v);
        c.alterarVinculo.Executar();
        camposRescisao(c.alterarRescisao, 0);
        Chave(c.alterarRescisao, 10, v);
        c.alterarRescisao.Executar();
        // The register changes, complements and accounts of the link start again
        // from this file; the link's balance then comes from its accounts (none).
        for (TComandoPreparado* s : {&c.excluirAlteracoes, &c.excluirComplementos, &c.excluirContas}) {
            Chave(*s, 0, v);
            s->Executar();
        }
        // Only a saldo of origin "N" zeroes the stored JAM saldo.
        if (v.OrigemSaldo == u"N") {
            Chave(c.zerarJamSaldo, 0, v);
            c.zerarJamSaldo.Executar();
        }
    }
    // Counts every link written, whether inserted or updated.
    ++VinculosGravados;
}

}  // namespace kdvl
