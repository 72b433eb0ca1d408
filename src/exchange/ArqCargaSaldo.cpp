/*
 * Imports the bank's fixed-width balance file (records 0 header, 1 establishment, 2 worker
 * account, 8 establishment totals, 9 trailer) into the worker-account table. Importar drives four
 * passes over Linhas: ValidarEstrutura checks the record types and their order, ValidarRegistros
 * checks the totals and then each field, and GravarContas writes the accepted accounts in one
 * transaction. Each fault goes through Registrar into the inconsistency log, and any fault that is
 * not a warning stops the writing. Accounts whose link is not yet registered are held in a
 * tab-separated pending file, which LerSaldosPendentes and GravarSaldosPendentes read and rewrite,
 * until ConfirmarSaldosPendentes writes them for the links the user chooses.
 */
#include "exchange/ArqCargaSaldo.h"

#include "calculation/ComplementoSaldo.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "exchange/ArqFolha.h"
#include "exchange/Protocolo.h"
#include "register/AlteracaoCadastral.h"
#include "register/ContaSaldoTrabalhador.h"
#include "register/EstadoMovimento.h"
#include "register/RegrasCadastro.h"
#include "register/Rescisao.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace kdvl {
namespace {

// Builds a QString from UTF-8 source text, so the accented labels of the layouts keep their
// characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// The admission by its day: the file's date and the register's compare as days.
TChaveVinculo PorDia(TChaveVinculo c) {
    // Dates are doubles whose fraction is dropped here, so keys from the file, the register and
    // the pending file hash and compare alike.
    c.Admissao = std::floor(c.Admissao);
    return c;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------

const Registro& LeiauteCargaCabecalho() {
    // Each entry gives the field's name, its 1-based start column, its width and its kind, then
    // optionally a label and a literal such as "FGTS"; Sequencia, for example, spans columns 155
    // to 160.
    static const Registro r{L("0"), kTamanhoCargaSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("0")},
        {L("TipoRemessa"), 2, 1, Campo::Numerico, L("Tipo Remessa: "), L("3")},
        {L("CodigoServico"), 3, 2, Campo::Numerico, L("Código de Serviço: "), L("02")},
        {L("Fgts"), 5, 4, Campo::Alfa, {}, L("FGTS")},
        {L("TipoInscricao"), 9, 1, Campo::Numerico, L("Tipo Inscrição: ")},
        {L("Inscricao"), 10, 14, Campo::Numerico, L("Inscrição: ")},
        {L("Nome"), 24, 30, Campo::Alfa},
        {L("DataGravacao"), 54, 8, Campo::Data, L("Data Gravação Arquivo: ")},
        {L("IdentificadorArquivo"), 62, 30, Campo::Alfa},
        {L("Brancos"), 92, 35, Campo::Alfa},
        {L("Zeros"), 127, 28, Campo::Numerico},
        {L("Sequencia"), 155, 6, Campo::Numerico, L("Número Sequêncial: ")},
    }};
    return r;
}

const Registro& LeiauteCargaEmpresa() {
    // CodigoMensagem at columns 87..88 is what ValidarEstrutura reads directly with mid(86, 2),
    // since mid counts from 0.
    static const Registro r{L("1"), kTamanhoCargaSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("1")},
        {L("ContaEmpresa"), 2, 14, Campo::Numerico, L("Número Empresa Norva: ")},
        {L("RazaoSocial"), 16, 40, Campo::Alfa},
        {L("DataCredito"), 56, 8, Campo::Data, L("Data Crédito: ")},
        {L("DataContabil"), 64, 8, Campo::Data, L("Data Contábil: ")},
        {L("TipoInscricao"), 72, 1, Campo::Numerico, L("Tipo Inscrição: ")},
        {L("Inscricao"), 73, 14, Campo::Numerico, L("Inscrição: ")},
        {L("CodigoMensagem"), 87, 2, Campo::Numerico, L("Mensagem: ")},
        {L("Zeros"), 89, 66, Campo::Numerico},
        {L("Sequencia"), 155, 6, Campo::Numerico, L("Número Sequêncial: ")},
    }};
    return r;
}

const Registro& LeiauteCargaTrabalhador() {
    // Saldo is read as a plain number in ConferirTotais and as cents in ValidarTrabalhador;
    // MaiorCompetencia is split there by /100 and %100.
    static const Registro r{L("2"), kTamanhoCargaSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("2")},
        {L("ContaEmpresa"), 2, 14, Campo::Numerico, L("Número Empresa Norva: ")},
        {L("ContaEmpregado"), 16, 11, Campo::Numerico, L("Número Empregado Norva: ")},
        {L("Nome"), 27, 40, Campo::Alfa},
        {L("DataAdmissao"), 67, 8, Campo::Data, L("Data Admissão: ")},
        {L("Saldo"), 75, 13, Campo::Moeda, L("Saldo Base para Fins Rescisórios: ")},
        {L("Categoria"), 88, 2, Campo::Numerico, L("Categoria: ")},
        {L("TipoInscricao"), 90, 1, Campo::Numerico, L("Tipo Inscrição: ")},
        {L("Inscricao"), 91, 14, Campo::Numerico, L("Inscrição: ")},
        {L("Pis"), 105, 11, Campo::Numerico, L("PIS: ")},
        {L("SituacaoPis"), 116, 2, Campo::Numerico, L("Situacao do PIS: ")},
        {L("SituacaoConta"), 118, 2, Campo::Numerico, L("Situacao da Conta: ")},
        {L("MaiorCompetencia"), 120, 6, Campo::Numerico, L("Maior Competência: ")},  // yyyymm
        {L("Zeros"), 126, 29, Campo::Numerico},
        {L("Sequencia"), 155, 6, Campo::Numerico, L("Número Sequêncial: ")},
    }};
    return r;
}

const Registro& LeiauteCargaTotalEmpresa() {
    // Only the type, the count and the total are declared, at the same columns as the trailer's
    // QuantidadeTotais and TotalSaldo; columns 2..15 are not read.
    static const Registro r{L("8"), kTamanhoCargaSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("8")},
        {L("QuantidadeTrabalhadores"), 16, 7, Campo::Numerico, L("Quantidade de Depósito Optante: ")},
        {L("TotalSaldo"), 23, 16, Campo::Moeda, L("Valor Total do Saldo Disponível: ")},
    }};
    return r;
}

const Registro& LeiauteCargaTrailer() {
    // ConferirTotais compares the three counts with the records 1, 2 and 8 actually met, and
    // TotalSaldo with the sum of every record 2's Saldo.
    static const Registro r{L("9"), kTamanhoCargaSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("9")},
        {L("QuantidadeEmpresas"), 2, 7, Campo::Numerico, L("Quantidade de Registro 1: ")},
        {L("QuantidadeTrabalhadores"), 9, 7, Campo::Numerico, L("Quantidade de Registro 2: ")},
        {L("QuantidadeTotais"), 16, 7, Campo::Numerico, L("Quantidade de Registro 8: ")},
        {L("TotalSaldo"), 23, 16, Campo::Moeda, L("Valor Total das Contas Apresentadas: ")},
    }};
    return r;
}

// Chooses the layout by the record's first character; any other type gives nullptr, which
// ValidarEstrutura logs as 113 and ConferirTotais skips.
const Registro* LeiauteCargaSaldo(const QString& tipo) {
    if (tipo == u"0") return &LeiauteCargaCabecalho();
    if (tipo == u"1") return &LeiauteCargaEmpresa();
    if (tipo == u"2") return &LeiauteCargaTrabalhador();
    if (tipo == u"8") return &LeiauteCargaTotalEmpresa();
    if (tipo == u"9") return &LeiauteCargaTrailer();
    return nullptr;
}

// An account agrees with the register only when its account situation is 0; then PIS situation 1
// requires the bank's name to equal the registered one, 2 requires it to differ, and any other
// value passes. Names are compared trimmed and upper-cased: situation 2 with "Ana Lima" against
// "ANA LIMA" is a divergence.
bool ContaSemDivergencia(const TContaCarregada& c, const QString& nomeCadastrado) {
    if (c.SituacaoConta != 0) return false;
    const bool igual = c.Nome.trimmed().toUpper() == nomeCadastrado.trimmed().toUpper();
    if (c.SituacaoPis == 1) return igual;
    if (c.SituacaoPis == 2) return !igual;
    return true;
}

// ---- TArqCargaSaldo -------------------------------------------------------------

TArqCargaSaldo::TArqCargaSaldo() { TipoArquivo = iaCargaSaldo; }

TArqCargaSaldo::~TArqCargaSaldo() = default;

// Clears every per-load field so one object can import several files; only conta_ survives between
// loads, created on the first.
void TArqCargaSaldo::Reiniciar() {
    RegistroValido = true;
    ImportacaoValida = true;
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeInconsistencias = 0;
    Carregado = false;
    SemDivergencia = true;
    ContaGravada = AtualizarArvore = false;
    ContasGravadas = VinculosAtualizados = 0;
    IdentificadorArquivo.clear();
    DataGravacao = DataNula;
    Pendentes.clear();
    Registros.clear();
    recusado_ = false;
    UltimaMensagem = 0;
    // Stays -1 until ValidarRegistros sets it, so a field fault logged earlier is tied to no line.
    linhaAtual_ = -1;
    trabalhadoresEmpresa_ = contadorEmpresas_ = contadorTrabalhadores_ = contadorTotais_ = 0;
    somaEmpresa_ = somaArquivo_ = 0;
    situacaoEmpresa_ = 0;
    contaEmpresa_ = 0;
    dataCredito_ = DataNula;
    contas_.clear();
    empresasCodigo3_.clear();
    contasVistas_.clear();
    if (!conta_) conta_ = std::make_unique<TContaSaldoTrabalhador>();
}

// Every logged fault marks the current record invalid and the load divergent; only faults that
// EhAviso does not call warnings set recusado_, which keeps GravarContas from running.
void TArqCargaSaldo::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    RegistroValido = false;
    SemDivergencia = false;
    UltimaMensagem = dados.Mensagem;
    if (!EhAviso(dados.Mensagem)) {
        recusado_ = true;
        ImportacaoValida = false;
    }
    // If the log itself cannot be written, 0396 is set and EAbortarProcesso unwinds to Importar,
    // which rolls back any open transaction and keeps 0396 instead of 0402.
    if (!GravarInconsistencia(*Conexao, ComandoSQL, TipoArquivo, dados)) {
        CodigoMensagem = QStringLiteral("0396");
        throw EAbortarProcesso();
    }
}

void TArqCargaSaldo::CarregarRegras() {
    // Loaded once per import; Importar releases regras_ before referencias_, the object it was
    // built from.
    if (regras_) return;
    referencias_ = std::make_unique<TReferenciasMemoria>();
    referencias_->Carregar(*Conexao, false);
    regras_ = std::make_unique<TRegrasCadastro>(*referencias_);
}

void TArqCargaSaldo::CarregarVinculos() {
    // Reads every link in one query, keyed by inscription type, inscription, PIS, category and
    // admission day, with its movement state, movement code, dissídio, registered name and whether
    // accounts already exist.
    vinculos_.clear();
    const auto ds = Conexao->Consultar(QStringLiteral(
        "SELECT V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS, V.NU_CATEGORIA, V.DT_ADMISSAO_VINCULO, "
        "COALESCE(V.IC_ESTADO_MOVIMENTO, 0), V.CO_MOVIMENTACAO, COALESCE(R.VR_DISSIDIO, 0) * 100, T.NO_EMPREGADO, "
        "(SELECT COUNT(*) FROM SFGTBG10_CONTA_EMPREGADO_FGTS C WHERE C.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND "
        "C.NU_INSCRICAO = V.NU_INSCRICAO AND C.NU_PIS = V.NU_PIS AND C.NU_CATEGORIA = V.NU_CATEGORIA AND "
        "C.DT_ADMISSAO_VINCULO = V.DT_ADMISSAO_VINCULO) "
        "FROM SFGTBG04_VINCULO_EMPREGATICIO V "
        "LEFT JOIN SFGTBG06_INFORMACAO_RESCISAO R ON R.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND "
        "R.NU_INSCRICAO = V.NU_INSCRICAO AND R.NU_PIS = V.NU_PIS AND R.NU_CATEGORIA = V.NU_CATEGORIA AND "
        "R.DT_ADMISSAO_VINCULO = V.DT_ADMISSAO_VINCULO "
        "LEFT JOIN SFGTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS"));
    vinculos_.reserve(static_cast<qsizetype>(ds->Quantidade()));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        // The admission is floored as PorDia does for the file's keys, so the lookup in
        // ValidarTrabalhador matches by day.
        const TChaveVinculo chave{ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64(), ds->Campo(2).Inteiro64(),
                                  ds->Campo(3).Inteiro(), std::floor(ds->Campo(4).Data())};
        TVinculoCarga v;
        v.Estado = ds->Campo(5).Inteiro();
        v.CodigoMovimentacao = ds->Campo(6).Texto().trimmed().toUpper();
        // The query already multiplied VR_DISSIDIO by 100, so rounding gives cents: 12.34 becomes
        // 1234.
        v.DissidioCentavos = std::llround(ds->Campo(7).Real());
        // Kept trimmed and upper-cased because GravarContas compares it directly with the bank's
        // name treated the same way.
        v.NomeCadastrado = ds->Campo(8).Texto().trimmed().toUpper();
        v.TemContas = ds->Campo(9).Inteiro() > 0;
        vinculos_.insert(chave, v);
    }
}

// ---- Importar ---------------------------------------------------------------------

bool TArqCargaSaldo::Importar() {
    // Must run first: it sets ImportacaoValida and SemDivergencia to true and empties the lists
    // the passes append to.
    Reiniciar();
    bool gravado = false;
    try {
        ExcluirInconsistencias();
        IniciarEtapa(TEtapaImportacao::Estrutura);
        if (!AbrirLeitura()) {
            IncluirInconsistencia({.Mensagem = 151, .Conteudo = NomeArquivo});
        } else {
            // One summary entry per line for the log; the progress maximum counts four passes over
            // every line, two in ValidarEstrutura and two in ValidarRegistros.
            Registros.assign(static_cast<size_t>(Linhas.size()), TRegRegistro{});
            DefinirMaximo(4 * static_cast<int>(Linhas.size()));
            // Accounts are written only when structure and header pass and no non-warning fault
            // was logged on any record.
            if (ValidarEstrutura() && ValidarRegistros() && !recusado_) gravado = GravarContas();
        }
    } catch (const EAbortarProcesso&) {
        // Reached when the log cannot be written; anything GravarContas began is undone.
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        gravado = false;
    }
    Fechar();
    // Rules, references and links are released after every import, so the next one reads the
    // register again.
    regras_.reset();
    referencias_.reset();
    vinculos_.clear();
    Carregado = gravado;
    // A cancelled import that wrote nothing ends with no message at all.
    if (Cancelado() && !gravado) {
        CodigoMensagem.clear();
        return false;
    }
    if (!gravado) {
        // 0396 is kept; any other unwritten load, refused or failed, reports 0402.
        if (CodigoMensagem != u"0396") CodigoMensagem = QStringLiteral("0402");
        return false;
    }
    // Only a loaded file leaves the folder: a refused one (or an envelope of the
    // user's own picked by mistake) stays where it was.
    if (ExcluirArquivoCarregado) QFile::remove(NomeArquivo);
    // The tree is reloaded when accounts were written or a name change was recorded.
    if (AtualizarArvore || ContaGravada) {
        IniciarEtapa(TEtapaImportacao::Arvore);
        if (ArvoreImportacao.Recarregar) ArvoreImportacao.Recarregar(Progresso);
        ConcluirEtapa(TEtapaImportacao::Arvore);
    }
    // A stored load still returns false, with 0253, when any fault was logged or any account
    // diverged; Carregado tells whether it was stored.
    CodigoMensagem = SemDivergencia ? QString() : QStringLiteral("0253");
    return SemDivergencia;
}

// ---- Inconsistencies -----------------------------------------------------------------

void TArqCargaSaldo::PreencherRegistro(int indice) {
    // Records 8 and 9 and unknown types keep only their type, so their log entries carry no
    // inscription or worker.
    TRegRegistro& r = Registros[static_cast<size_t>(indice)];
    const QString& linha = Linhas[indice];
    r = TRegRegistro{};
    r.TipoRegistro = linha.left(1);
    const Registro* leiaute = LeiauteCargaSaldo(r.TipoRegistro);
    if (!leiaute || r.TipoRegistro == u"8" || r.TipoRegistro == u"9") return;
    const TLeitorRegistro l(*leiaute, linha);
    r.TipoInscricao = l.Texto(QStringLiteral("TipoInscricao"));
    r.Inscricao = l.Texto(QStringLiteral("Inscricao"));
    if (r.TipoRegistro == u"0") {
        r.Nome = l.TextoAparado(QStringLiteral("Nome"));
    } else if (r.TipoRegistro == u"1") {
        r.Nome = l.TextoAparado(QStringLiteral("RazaoSocial"));
    } else {
        // The razão social of the last record 1 before it.
        for (int k = indice - 1; k >= 0; --k) {
            const TRegRegistro& a = Registros[static_cast<size_t>(k)];
            if (a.TipoRegistro == u"1" || a.TipoRegistro == u"2") {
                r.Nome = a.Nome;
                break;
            }
        }
        r.Pis = l.Texto(QStringLiteral("Pis"));
        r.Categoria = l.Texto(QStringLiteral("Categoria"));
        r.DataAdmissao = l.Texto(QStringLiteral("DataAdmissao"));
        r.NomeEmpregado = l.TextoAparado(QStringLiteral("Nome"));
    }
}

void TArqCargaSaldo::Registrar(int indice, int mensagem, const QString& conteudo) {
    // Index -1, used for whole-file faults, has no record, so only the responsible key applies.
    const bool naLinha = indice >= 0 && static_cast<size_t>(indice) < Registros.size();
    const QString tipo = naLinha ? Registros[static_cast<size_t>(indice)].TipoRegistro : QString();
    // Faults of records 1 and 8 also carry the establishment; faults of record 2 carry the
    // establishment and the worker.
    int chaves = ciResponsavel;
    if (tipo == u"1" || tipo == u"8") chaves |= ciEmpresa;
    if (tipo == u"2") chaves |= ciEmpresa | ciTrabalhador;
    TDadosInconsistencia d = DadosDaLinha(Registros, indice, mensagem, conteudo, chaves);
    // The two-digit record code of the log ("00", "01", "02", "08", "09").
    if (naLinha && !tipo.isEmpty()) d.CodigoRegistro = tipo.rightJustified(2, u'0');
    else if (!d.CodigoRegistro.isEmpty()) d.CodigoRegistro = QStringLiteral("00");
    IncluirInconsistencia(d);
}

// ---- ValidarEstrutura ---------------------------------------------------------------

bool TArqCargaSaldo::ValidarEstrutura() {
    // Two passes: the first requires a known type on every line and fills its summary, the second
    // checks the order of types; each stops at its first fault.
    IniciarEtapa(TEtapaImportacao::Estrutura);
    const int n = static_cast<int>(Linhas.size());
    // Resized here as well, so the pass still works when Registros was not prepared by Importar.
    if (Registros.size() != static_cast<size_t>(n)) Registros.assign(static_cast<size_t>(n), TRegRegistro{});
    auto tipo = [&](int i) { return Linhas[i].left(1); };
    // The message code of a record 1 (not 0: the establishment may have no accounts).
    auto comOcorrencia = [&](int i) { return Linhas[i].mid(86, 2) != u"00"; };
    const bool cabecalho = n > 0 && tipo(0) == u"0";
    // A minimal file has at least three lines: header first, a record 1 second, the trailer last,
    // and either a worker third or a message code on the record 1. Example: 0, 1, 9 passes only
    // when columns 87..88 of the record 1 are not "00".
    bool leiaute = n > 2 && cabecalho && tipo(1) == u"1" && tipo(n - 1) == u"9" && (tipo(2) == u"2" || comOcorrencia(1));
    if (!leiaute) {
        // Only the header's summary is filled before the whole-file 401 entry is logged.
        if (cabecalho) PreencherRegistro(0);
        Registrar(-1, 401, QString());
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString t = tipo(i);
        // An unknown type empties its summary down to the type and is logged with that character
        // as content.
        if (!LeiauteCargaSaldo(t)) {
            TRegRegistro& r = Registros[static_cast<size_t>(i)];
            r = TRegRegistro{};
            r.TipoRegistro = t;
            Registrar(i, 113, t);
            return false;
        }
        PreencherRegistro(i);
        Avancar();
    }
    bool ocorrencia = false;  // of the last record 1
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString t = tipo(i);
        const QString seguinte = i + 1 < n ? tipo(i + 1) : QString();
        int falha = -1;
        // A misplaced header or trailer is blamed on its own line; every other order fault is
        // blamed on the following line, the one that should not be there.
        if ((t == u"0" && i != 0) || (t == u"9" && i != n - 1)) falha = i;
        else if (t == u"1") {
            // After a record 1 without a code a worker must follow; with one, a worker or the
            // totals record 8 may follow. A 2 is followed by 2 or 8, an 8 by 1 or 9, and the 0 by
            // 1.
            ocorrencia = comOcorrencia(i);
            if (!ocorrencia && seguinte != u"2") falha = i + 1;
            else if (ocorrencia && seguinte != u"2" && seguinte != u"8") falha = i + 1;
        } else if (t == u"2" && seguinte != u"2" && seguinte != u"8") falha = i + 1;
        else if (t == u"8" && seguinte != u"1" && seguinte != u"9") falha = i + 1;
        else if (t == u"0" && seguinte != u"1") falha = i + 1;
        if (falha >= 0) {
            Registrar(falha, 135, QString());
            return false;
        }
        Avancar();
    }
    ConcluirEtapa(TEtapaImportacao::Estrutura);
    return true;
}

// ---- Field checks of one line ---------------------------------------------------------

bool TArqCargaSaldo::Inteiro(const TLeitorRegistro& l, const QString& campo, int* valor) {
    // The value is stored even when the read fails; a failure logs 11 with the field's raw content
    // on the current line.
    const TCampoLido<int> c = l.LerInteiro(campo);
    *valor = c.Valor;
    if (!c.Ok()) Registrar(linhaAtual_, 11, l.Conteudo(campo));
    return c.Ok();
}

bool TArqCargaSaldo::Inteiro64(const TLeitorRegistro& l, const QString& campo, qint64* valor) {
    const TCampoLido<qint64> c = l.LerInteiro64(campo);
    *valor = c.Valor;
    if (!c.Ok()) Registrar(linhaAtual_, 11, l.Conteudo(campo));
    return c.Ok();
}

// Date faults use message 212 instead of 11.
bool TArqCargaSaldo::Data(const TLeitorRegistro& l, const QString& campo, double* valor) {
    const TCampoLido<double> c = l.LerData(campo);
    *valor = c.Valor;
    if (!c.Ok()) Registrar(linhaAtual_, 212, l.Conteudo(campo));
    return c.Ok();
}

void TArqCargaSaldo::Regra(const QString& codigo, const QString& conteudo) {
    // The rule functions return a message code, empty when the value passes; a code "0123" is
    // logged as 123.
    if (!codigo.isEmpty()) Registrar(linhaAtual_, codigo.toInt(), conteudo);
}

void TArqCargaSaldo::Sequencia(const TLeitorRegistro& l) {
    // Only checks that the sequence is numeric; its value is never compared with the line's
    // position.
    int sequencia = 0;
    Inteiro(l, QStringLiteral("Sequencia"), &sequencia);
}

// ---- ValidarRegistros -------------------------------------------------------------------

bool TArqCargaSaldo::ValidarRegistros() {
    // Totals run over every line before any field check, so count and sum faults are logged even
    // when the header later fails.
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        linhaAtual_ = i;
        ConferirTotais(i);
        Avancar();
    }
    IniciarEtapa(TEtapaImportacao::Campos);
    // Loaded once, after the structure passed, for the worker checks below.
    CarregarRegras();
    CarregarVinculos();
    bool cabecalhoValido = false;
    bool empresaAceita = false;
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        linhaAtual_ = i;
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        if (tipo == u"0") {
            cabecalhoValido = ValidarCabecalho(i);
        } else if (tipo == u"1") {
            // A header fault stops here: every header fault is logged, nothing more.
            if (!cabecalhoValido) break;
            empresaAceita = ValidarEmpresa(i);
        } else if (tipo == u"2" && cabecalhoValido && empresaAceita) {
            ValidarTrabalhador(i);
        }
        Avancar();
    }
    ConcluirEtapa(TEtapaImportacao::Campos);
    // A rejected establishment or worker does not fail this pass; its faults stop the writing
    // through recusado_.
    return cabecalhoValido && !Cancelado();
}

void TArqCargaSaldo::ConferirTotais(int indice) {
    const QString tipo = Registros[static_cast<size_t>(indice)].TipoRegistro;
    const Registro* leiaute = LeiauteCargaSaldo(tipo);
    if (!leiaute) return;
    const TLeitorRegistro l(*leiaute, Linhas[indice]);
    if (tipo == u"1") {
        // Per-establishment counters restart at each record 1; the file-wide ones never restart.
        trabalhadoresEmpresa_ = 0;
        somaEmpresa_ = 0;
        ++contadorEmpresas_;
    } else if (tipo == u"2") {
        ++trabalhadoresEmpresa_;
        ++contadorTrabalhadores_;
        qint64 saldo = 0;
        // Saldo is summed as the field's number, the same units as the totals: workers with 12345
        // and 655 need TotalSaldo 13000 on the record 8. A non-numeric Saldo logs 11 and stays out
        // of both sums.
        if (Inteiro64(l, QStringLiteral("Saldo"), &saldo)) {
            somaEmpresa_ += saldo;
            somaArquivo_ += saldo;
        }
    } else if (tipo == u"8") {
        ++contadorTotais_;
        int quantidade = 0;
        // The worker count is that of records 2 since the last record 1.
        if (Inteiro(l, QStringLiteral("QuantidadeTrabalhadores"), &quantidade) && quantidade != trabalhadoresEmpresa_)
            Registrar(indice, 357, l.Texto(QStringLiteral("QuantidadeTrabalhadores")));
        qint64 total = 0;
        if (Inteiro64(l, QStringLiteral("TotalSaldo"), &total) && total != somaEmpresa_)
            Registrar(indice, 358, l.Texto(QStringLiteral("TotalSaldo")));
    } else if (tipo == u"9") {
        // The counts are copied when the trailer is met, which the structure pass puts on the last
        // line.
        const struct {
            const char* campo;
            int contador;
            int mensagem;
        } contagens[] = {{"QuantidadeEmpresas", contadorEmpresas_, 295},
                         {"QuantidadeTrabalhadores", contadorTrabalhadores_, 343},
                         {"QuantidadeTotais", contadorTotais_, 344}};
        for (const auto& c : contagens) {
            int quantidade = 0;
            if (Inteiro(l, QLatin1String(c.campo), &quantidade) && quantidade != c.contador)
                Registrar(indice, c.mensagem, l.Texto(QLatin1String(c.campo)));
        }
        qint64 total = 0;
        if (Inteiro64(l, QStringLiteral("TotalSaldo"), &total) && total != somaArquivo_)
            Registrar(indice, 330, l.Texto(QStringLiteral("TotalSaldo")));
    }
}

bool TArqCargaSaldo::ValidarCabecalho(int indice) {
    const TLeitorRegistro l(LeiauteCargaCabecalho(), Linhas[indice]);
    // The header is valid only if no inconsistency, warnings included, was added while checking
    // it.
    const int antes = QuantidadeInconsistencias;
    // Stored before the checks: GravarContas finds the request by the identifier, and each account
    // keeps DataGravacao.
    IdentificadorArquivo = l.Texto(QStringLiteral("IdentificadorArquivo")).trimmed();
    DataGravacao = l.Data(QStringLiteral("DataGravacao"));
    if (SoCaractere(IdentificadorArquivo, u' ') || SoCaractere(IdentificadorArquivo, u'0'))
        Registrar(indice, 450, l.Texto(QStringLiteral("IdentificadorArquivo")));
    int valor = 0;
    // The remittance type must be 3 and the service code 2; a non-numeric value logs 11 instead,
    // through Inteiro.
    if (Inteiro(l, QStringLiteral("TipoRemessa"), &valor) && valor != 3) Registrar(indice, 131, l.Texto(QStringLiteral("TipoRemessa")));
    if (Inteiro(l, QStringLiteral("CodigoServico"), &valor) && valor != 2)
        Registrar(indice, 246, l.Texto(QStringLiteral("CodigoServico")));
    // The literal is compared case-insensitively.
    if (l.Texto(QStringLiteral("Fgts")).toUpper() != u"FGTS") Registrar(indice, 247, l.Texto(QStringLiteral("Fgts")));
    int tipo = 0;
    const bool tipoOk = Inteiro(l, QStringLiteral("TipoInscricao"), &tipo);
    if (tipoOk) Regra(TRegrasCadastro::ValidarTipoInscricao(tipo), l.Texto(QStringLiteral("TipoInscricao")));
    qint64 inscricao = 0;
    // The inscription is checked against its type only when the type itself passed, so one bad
    // type is not logged twice.
    if (Inteiro64(l, QStringLiteral("Inscricao"), &inscricao) && tipoOk && TRegrasCadastro::ValidarTipoInscricao(tipo).isEmpty())
        Regra(TRegrasCadastro::ValidarInscricao(tipo, inscricao), l.Texto(QStringLiteral("Inscricao")));
    double data = DataNula;
    Data(l, QStringLiteral("DataGravacao"), &data);
    if (!SoCaractere(l.Texto(QStringLiteral("Brancos")), u' ')) Registrar(indice, 9, l.Texto(QStringLiteral("Brancos")));
    if (!SoCaractere(l.Texto(QStringLiteral("Zeros")), u'0')) Registrar(indice, 13, l.Texto(QStringLiteral("Zeros")));
    Sequencia(l);
    return QuantidadeInconsistencias == antes;
}

bool TArqCargaSaldo::ValidarEmpresa(int indice) {
    const TLeitorRegistro l(LeiauteCargaEmpresa(), Linhas[indice]);
    // Reset so only this record's faults decide whether its workers are read.
    RegistroValido = true;
    TContaSaldoTrabalhador& c = *conta_;
    int codigo = 0;
    const bool codigoOk = l.LerInteiro(QStringLiteral("CodigoMensagem")).Ok();
    // Read without logging so a bad code is reported as 11 only at the end, after the other
    // fields.
    codigo = l.Inteiro(QStringLiteral("CodigoMensagem"));
    // Kept for the workers that follow, whatever this record's faults, and copied into each of
    // their accounts.
    situacaoEmpresa_ = codigo;
    contaEmpresa_ = l.Inteiro64(QStringLiteral("ContaEmpresa"));
    dataCredito_ = l.Data(QStringLiteral("DataCredito"));

    int tipo = 0;
    const bool tipoOk = Inteiro(l, QStringLiteral("TipoInscricao"), &tipo);
    if (tipoOk) Regra(TRegrasCadastro::ValidarTipoInscricao(tipo), l.Texto(QStringLiteral("TipoInscricao")));
    qint64 inscricao = 0;
    if (Inteiro64(l, QStringLiteral("Inscricao"), &inscricao) && tipoOk && TRegrasCadastro::ValidarTipoInscricao(tipo).isEmpty())
        Regra(TRegrasCadastro::ValidarInscricao(tipo, inscricao), l.Texto(QStringLiteral("Inscricao")));
    // A nonzero code requires a blank razão social, a zero company account and, below, no
    // accounting date.
    if (codigo != 0 && !l.TextoAparado(QStringLiteral("RazaoSocial")).isEmpty())
        Registrar(indice, 281, l.TextoAparado(QStringLiteral("RazaoSocial")));
    qint64 conta = 0;
    if (Inteiro64(l, QStringLiteral("ContaEmpresa"), &conta) && codigo != 0 && conta != 0)
        Registrar(indice, 280, l.Texto(QStringLiteral("ContaEmpresa")));
    double credito = DataNula;
    // The credit date is judged by the account object together with the code, which is why the
    // code is set first.
    if (Data(l, QStringLiteral("DataCredito"), &credito)) {
        c.SituacaoContaEmpresa = codigo;
        c.DataCreditoJuros = credito;
        if (!c.ValidarCreditoJuros()) Regra(c.CodigoMensagem, l.Texto(QStringLiteral("DataCredito")));
    }
    double contabil = DataNula;
    if (Data(l, QStringLiteral("DataContabil"), &contabil)) {
        if (codigo != 0 && contabil != DataNula) Registrar(indice, 347, l.Texto(QStringLiteral("DataContabil")));
        else if (codigo == 0 && contabil != DataNula && contabil < DataDeQDate(QDate(1967, 1, 1)))
            Registrar(indice, 370, l.Texto(QStringLiteral("DataContabil")));
    }
    // A non-numeric code logs 11; codes above 3 log 248.
    if (!codigoOk) Registrar(indice, 11, l.Conteudo(QStringLiteral("CodigoMensagem")));
    else if (codigo > 3) Registrar(indice, 248, l.Texto(QStringLiteral("CodigoMensagem")));
    if (!SoCaractere(l.Texto(QStringLiteral("Zeros")), u'0')) Registrar(indice, 13, l.Texto(QStringLiteral("Zeros")));
    Sequencia(l);
    // Any fault above rejects the establishment and thereby all its workers.
    if (!RegistroValido) return false;
    // Occurrences of the bank: the establishment's accounts did not come.
    if (codigo == 1 || codigo == 2) {
        Registrar(indice, codigo == 1 ? 439 : 440, QStringLiteral("Ocorrência:"));
        return false;
    }
    // Code 3: the bank closed the establishment's accounts; those of its open
    // links go before the file's are written.
    if (codigo == 3) empresasCodigo3_.append({tipo, inscricao});
    return true;
}

void TArqCargaSaldo::ValidarTrabalhador(int indice) {
    const TLeitorRegistro l(LeiauteCargaTrabalhador(), Linhas[indice]);
    // Reset so the write decision below depends on this record's faults alone.
    RegistroValido = true;
    auto texto = [&](const char* campo) { return l.Texto(QLatin1String(campo)); };

    TContaCarregada a;
    // The key is read without logging; a date below DataNula is raised to it and the time dropped,
    // so the key is by day.
    a.Chave = {l.Inteiro(QStringLiteral("TipoInscricao")), l.Inteiro64(QStringLiteral("Inscricao")),
               l.Inteiro64(QStringLiteral("Pis")), l.Inteiro(QStringLiteral("Categoria")),
               std::floor(std::max(l.Data(QStringLiteral("DataAdmissao")), DataNula))};
    a.ContaEmpregado = l.Inteiro64(QStringLiteral("ContaEmpregado"));
    a.Nome = l.TextoAparado(QStringLiteral("Nome"));
    a.SaldoCentavos = l.Centavos(QStringLiteral("Saldo"));
    a.SituacaoPis = l.Inteiro(QStringLiteral("SituacaoPis"));
    a.SituacaoConta = l.Inteiro(QStringLiteral("SituacaoConta"));
    const int competencia = l.Inteiro(QStringLiteral("MaiorCompetencia"));
    // Example: 202312 gives year 2023 and month 12.
    a.AnoMaiorCompetencia = competencia / 100;
    a.MesMaiorCompetencia = competencia % 100;
    // These come from the last ValidarEmpresa, which always runs before its workers.
    a.SituacaoContaEmpresa = situacaoEmpresa_;
    a.ContaEmpresa = contaEmpresa_;
    a.DataCreditoJuros = dataCredito_;
    a.DataGravacao = DataGravacao;

    // conta_ carries the values its validators check; a failing validator leaves its code in
    // CodigoMensagem, which regraConta logs.
    TContaSaldoTrabalhador& c = *conta_;
    c.DefinirChave(a.Chave);
    c.ContaEmpregado = a.ContaEmpregado;
    c.Saldo = static_cast<double>(a.SaldoCentavos) / 100.0;
    c.SituacaoPis = a.SituacaoPis;
    c.SituacaoConta = a.SituacaoConta;
    c.AnoMaiorCompetencia = a.AnoMaiorCompetencia;
    c.MesMaiorCompetencia = a.MesMaiorCompetencia;
    auto regraConta = [&](bool passou, const QString& conteudo) {
        if (!passou) Regra(c.CodigoMensagem, conteudo);
    };

    // These values feed the register rules for category and admission date.
    TValoresVinculo v;
    v.TipoInscricao = a.Chave.Tipo;
    v.Inscricao = a.Chave.Inscricao;
    v.PisNumero = a.Chave.Pis;
    v.Pis = texto("Pis");
    v.Categoria = a.Chave.Categoria;
    v.DataAdmissao = l.Data(QStringLiteral("DataAdmissao"));

    int tipo = 0;
    const bool tipoOk = Inteiro(l, QStringLiteral("TipoInscricao"), &tipo);
    if (tipoOk) Regra(TRegrasCadastro::ValidarTipoInscricao(tipo), texto("TipoInscricao"));
    qint64 inscricao = 0;
    if (Inteiro64(l, QStringLiteral("Inscricao"), &inscricao) && tipoOk && TRegrasCadastro::ValidarTipoInscricao(tipo).isEmpty())
        Regra(TRegrasCadastro::ValidarInscricao(tipo, inscricao), texto("Inscricao"));
    int categoria = 0;
    // Each field reaches its rule only when numeric; otherwise Inteiro has already logged 11.
    if (Inteiro(l, QStringLiteral("Categoria"), &categoria)) Regra(regras_->ValidarCategoria(v, true), texto("Categoria"));
    qint64 pis = 0;
    if (Inteiro64(l, QStringLiteral("Pis"), &pis)) Regra(TRegrasCadastro::ValidarPis(texto("Pis")), texto("Pis"));
    double admissao = DataNula;
    if (Data(l, QStringLiteral("DataAdmissao"), &admissao)) Regra(regras_->ValidarDataAdmissao(v, false), texto("DataAdmissao"));
    qint64 contaEmpresa = 0;
    // With account situation 3 the company account must be zero and, below, the name blank.
    if (Inteiro64(l, QStringLiteral("ContaEmpresa"), &contaEmpresa) && a.SituacaoConta == 3 && contaEmpresa != 0)
        Registrar(indice, 215, texto("ContaEmpresa"));
    qint64 contaEmpregado = 0;
    if (Inteiro64(l, QStringLiteral("ContaEmpregado"), &contaEmpregado)) regraConta(c.ValidarContaEmpregado(), texto("ContaEmpregado"));
    int situacaoPis = 0;
    if (Inteiro(l, QStringLiteral("SituacaoPis"), &situacaoPis)) regraConta(c.ValidarSituacaoPis(), texto("SituacaoPis"));
    if (a.SituacaoConta == 3 && !a.Nome.isEmpty()) Registrar(indice, 283, a.Nome);
    int situacaoConta = 0;
    if (Inteiro(l, QStringLiteral("SituacaoConta"), &situacaoConta)) regraConta(c.ValidarSituacaoConta(), texto("SituacaoConta"));
    int maior = 0;
    if (Inteiro(l, QStringLiteral("MaiorCompetencia"), &maior)) regraConta(c.ValidarMaiorCompetencia(), texto("MaiorCompetencia"));
    // Saldo is checked against the situations without a numeric read, since ConferirTotais already
    // logged a bad Saldo.
    regraConta(c.ValidarSaldoSituacao(), texto("Saldo"));
    if (!SoCaractere(texto("Zeros"), u'0')) Registrar(indice, 13, texto("Zeros"));
    Sequencia(l);
    if (!RegistroValido) return;

    // The same account twice: which of the two is the bank's is unknown.
    const QPair<TChaveVinculo, qint64> chaveConta{a.Chave, a.ContaEmpregado};
    // Keyed by link and employee account, so one worker may hold several accounts; the later copy
    // is logged as 650 and not kept, the first stays.
    if (contasVistas_.contains(chaveConta)) {
        Registrar(indice, 650, texto("ContaEmpregado"));
        return;
    }
    contasVistas_.insert(chaveConta);

    // A link absent from the register is logged as 289 and its account dropped.
    const auto vinculo = vinculos_.constFind(PorDia(a.Chave));
    if (vinculo == vinculos_.cend()) {
        Registrar(indice, 289, QString());
        return;
    }
    a.Estado = vinculo->Estado;
    a.SemDivergencia = ContaSemDivergencia(a, vinculo->NomeCadastrado);
    // Once one account diverges, the load as a whole does.
    if (!a.SemDivergencia) SemDivergencia = false;
    // Registered links are written by this load; any other state holds the account in Pendentes
    // for ConfirmarSaldosPendentes.
    if (a.Estado == Numero(TEstadoMovimento::Registrado)) contas_.push_back(std::move(a));
    else Pendentes.push_back(std::move(a));
}

// ---- GravarContas ------------------------------------------------------------------------

namespace {

// Sixteen parameters: the five key columns at 0..4 bound by Chave, then 5..15 bound by
// InserirContas.
const QString kInsercaoConta = QStringLiteral(
    "INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
    "DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NO_EMPREGADO, NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_PIS, "
    "AA_MAIOR_COMPETENCIA, MM_MAIOR_COMPETENCIA, VR_SALDO_RESCISORIO, DT_GRAVACAO_ARQUIVO, NU_SITUACAO_CONTA_EMPRESA, "
    "NU_EMPRESA_NORVA, DT_CREDITO_JUROS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Five parameters in the order Chave binds them.
const QString kCondicaoChave = QStringLiteral(
    "NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?");

// The link's base balance from its accounts: the update TTrabalhador::
// RecalcularSaldoVinculo makes, bound once for a whole load.
const QString kRecalculoSaldo = QStringLiteral(
    "UPDATE SFGTBG06_INFORMACAO_RESCISAO RESC SET "
    "IC_ORIGEM_SALDO_RESCISORIO = CASE WHEN COALESCE((SELECT SUM(CONTA.VR_SALDO_RESCISORIO) FROM SFGTBG10_CONTA_EMPREGADO_FGTS CONTA "
    "WHERE CONTA.NU_TIPO_INSO_EMPRA = RESC.NU_TIPO_INSO_EMPRA AND CONTA.NU_INSCRICAO = RESC.NU_INSCRICAO AND CONTA.NU_PIS = RESC.NU_PIS "
    "AND CONTA.NU_CATEGORIA = RESC.NU_CATEGORIA AND CONTA.DT_ADMISSAO_VINCULO = RESC.DT_ADMISSAO_VINCULO), 0) > 0 THEN 'C' ELSE 'N' END, "
    "VR_JAM_SALDO_RESCISORIO = CASE WHEN COALESCE((SELECT SUM(CONTA.VR_SALDO_RESCISORIO) FROM SFGTBG10_CONTA_EMPREGADO_FGTS CONTA "
    "WHERE CONTA.NU_TIPO_INSO_EMPRA = RESC.NU_TIPO_INSO_EMPRA AND CONTA.NU_INSCRICAO = RESC.NU_INSCRICAO AND CONTA.NU_PIS = RESC.NU_PIS "
    "AND CONTA.NU_CATEGORIA = RESC.NU_CATEGORIA AND CONTA.DT_ADMISSAO_VINCULO = RESC.DT_ADMISSAO_VINCULO), 0) > 0 "
    "THEN RESC.VR_JAM_SALDO_RESCISORIO ELSE 0 END, "
    "VR_SALDO_RESCISORIO = COALESCE((SELECT SUM(CONTA.VR_SALDO_RESCISORIO) FROM SFGTBG10_CONTA_EMPREGADO_FGTS CONTA "
    "WHERE CONTA.NU_TIPO_INSO_EMPRA = RESC.NU_TIPO_INSO_EMPRA AND CONTA.NU_INSCRICAO = RESC.NU_INSCRICAO AND CONTA.NU_PIS = RESC.NU_PIS "
    "AND CONTA.NU_CATEGORIA = RESC.NU_CATEGORIA AND CONTA.DT_ADMISSAO_VINCULO = RESC.DT_ADMISSAO_VINCULO "
    "AND CONTA.NU_SITUACAO_PIS = 1), 0) "
    "WHERE RESC.NU_TIPO_INSO_EMPRA = ? AND RESC.NU_INSCRICAO = ? AND RESC.NU_PIS = ? AND RESC.NU_CATEGORIA = ? "
    "AND RESC.DT_ADMISSAO_VINCULO = ?");

// Binds the five key values from position primeiro; every statement here puts its key first and
// passes 0.
void Chave(TComandoPreparado& c, const TChaveVinculo& k, int primeiro = 0) {
    c.Inteiro(primeiro, k.Tipo);
    c.Inteiro(primeiro + 1, k.Inscricao);
    c.Inteiro(primeiro + 2, k.Pis);
    c.Inteiro(primeiro + 3, k.Categoria);
    c.Data(primeiro + 4, k.Admissao);
}

// Writes the accounts of one link (already without accounts) with the name
// `nome`, then its base balance unless the link keeps its own (I3, dissídio).
void InserirContas(TComandoPreparado& inserir, TComandoPreparado& recalcular, const TContaCarregada* contas, size_t n,
                   const QString& nome, bool recalculo) {
    // Each account is bound in full before executing, since the one prepared statement is reused.
    for (size_t k = 0; k < n; ++k) {
        const TContaCarregada& a = contas[k];
        Chave(inserir, a.Chave);
        inserir.Inteiro(5, a.ContaEmpregado);
        // The name is cut to 70 characters.
        inserir.TextoOuNulo(6, nome.left(70));
        inserir.Inteiro(7, a.SituacaoConta);
        inserir.Inteiro(8, a.SituacaoPis);
        inserir.Inteiro(9, a.AnoMaiorCompetencia);
        inserir.Inteiro(10, a.MesMaiorCompetencia);
        inserir.Centavos(11, a.SaldoCentavos);
        inserir.Data(12, a.DataGravacao);
        inserir.Inteiro(13, a.SituacaoContaEmpresa);
        inserir.Inteiro(14, a.ContaEmpresa);
        inserir.Data(15, a.DataCreditoJuros);
        inserir.Executar();
    }
    if (recalculo && n > 0) {
        // Runs once after all inserts, keyed by the first account, as every account given shares
        // one link and the sums must include the new rows.
        Chave(recalcular, contas[0].Chave);
        recalcular.Executar();
    }
}

// The balance is left alone for a link with movement code I3 or a positive dissídio; the code was
// upper-cased when loaded.
bool Recalcula(const TVinculoCarga& v) { return v.CodigoMovimentacao != u"I3" && v.DissidioCentavos <= 0; }

}  // namespace

bool TArqCargaSaldo::GravarContas() {
    // Everything below shares one transaction, confirmed only after the request is marked.
    IniciarEtapa(TEtapaImportacao::Gravacao);
    TTransacao transacao(*Conexao);
    try {
        TContaSaldoTrabalhador empresa;
        empresa.Conexao = Conexao;
        // Code 3 establishments lose their accounts first, before this file's accounts are
        // inserted.
        for (const auto& e : empresasCodigo3_) {
            empresa.DefinirChave({e.first, e.second});
            if (!empresa.Excluir(true, true)) throw EFalha(QStringLiteral("Falha ao excluir as contas da empresa"));
        }
        TComandoPreparado inserir(*Conexao, kInsercaoConta);
        TComandoPreparado excluir(*Conexao, QStringLiteral("DELETE FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + kCondicaoChave);
        TComandoPreparado recalcular(*Conexao, kRecalculoSaldo);
        // The accounts of a link may come apart in the file: all of them are
        // kept, each link is cleared once.
        QHash<TChaveVinculo, std::vector<size_t>> porVinculo;
        // ordem keeps links in first-seen file order, so writes and progress follow the file.
        QList<TChaveVinculo> ordem;
        for (size_t k = 0; k < contas_.size(); ++k) {
            const TChaveVinculo chave = PorDia(contas_[k].Chave);
            auto it = porVinculo.find(chave);
            if (it == porVinculo.end()) {
                ordem << chave;
                it = porVinculo.insert(chave, {});
            }
            it->push_back(k);
        }
        DefinirMaximo(static_cast<int>(ordem.size()));
        std::vector<TContaCarregada> doVinculo;
        for (const TChaveVinculo& chave : ordem) {
            if (Cancelado()) return false;  // the guard rolls back
            // Every key here was found in vinculos_ by ValidarTrabalhador, so operator[] adds no
            // default entry.
            const TVinculoCarga& v = vinculos_[chave];
            // Only a link that had accounts when the links were loaded is cleared; the load's
            // accounts then replace them.
            if (v.TemContas) {
                Chave(excluir, chave);
                excluir.Executar();
            }
            doVinculo.clear();
            for (size_t k : porVinculo.value(chave)) doVinculo.push_back(contas_[k]);
            // All accounts of the link take the bank's name of its first account.
            InserirContas(inserir, recalcular, doVinculo.data(), doVinculo.size(), doVinculo.front().Nome, Recalcula(v));
            for (const TContaCarregada& a : doVinculo) {
                // Only accounts with PIS situation 2 whose bank name differs from the registered
                // one record a name change.
                if (a.SituacaoPis != 2 || a.Nome.trimmed().toUpper() == v.NomeCadastrado) continue;
                // The bank knows the worker by another name: a change for the user to confirm.
                TAlteracaoCadastral alteracao;
                alteracao.Conexao = Conexao;
                alteracao.DefinirChave(a.Chave);
                alteracao.TipoAlteracao = TAlteracaoCadastral::kAlteracaoNome;
                alteracao.ConteudoAnterior = a.Nome;
                alteracao.Confirmacao = QStringLiteral("N");
                alteracao.ContaEmpresaBanco = a.ContaEmpresa;
                alteracao.ContaEmpregadoBanco = a.ContaEmpregado;
                // An existing change for the same link and employee account is updated rather than
                // added again.
                const bool ok = alteracao.ExisteAlteracaoNome(a.Chave, a.ContaEmpregado) ? alteracao.Alterar() : alteracao.Incluir();
                if (!ok) throw EFalha(QStringLiteral("Falha ao gravar a alteração cadastral"));
                AtualizarArvore = true;
            }
            ContasGravadas += static_cast<int>(doVinculo.size());
            ++VinculosAtualizados;
            Avancar();
        }
        // The request this file answers: it is now answered.
        TProtocolo protocolo;
        protocolo.Conexao = Conexao;
        protocolo.IdentificadorArquivo = IdentificadorArquivo;
        // A file with no matching request is not an error; only a failure to mark a found request
        // is.
        if (protocolo.Localizar() && !protocolo.MarcarValidade(true, DataCarga))
            throw EFalha(QStringLiteral("Falha ao marcar a solicitação"));
    } catch (const EAbortarProcesso&) {
        // Left for Importar, which rolls back.
        throw;
    } catch (const std::exception& e) {
        // Any other failure is logged as technical and the counters and tree flag cleared, so
        // nothing reports written accounts.
        RegistrarErroTecnico(e);
        ContasGravadas = VinculosAtualizados = 0;
        AtualizarArvore = false;
        CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    transacao.Confirmar();
    // ContaGravada follows the count of accounts written.
    ContaGravada = ContasGravadas > 0;
    // The held accounts join those of earlier loads still waiting; a link of
    // this file replaces what was waiting for it.
    QSet<TChaveVinculo> novos;
    // Links in this load, held or written, replace what was waiting for them; other waiting
    // entries are kept.
    for (const TContaCarregada& a : Pendentes) novos.insert(PorDia(a.Chave));
    for (const TContaCarregada& a : contas_) novos.insert(PorDia(a.Chave));
    std::vector<TContaCarregada> lista;
    for (TContaCarregada& a : LerSaldosPendentes())
        if (!novos.contains(PorDia(a.Chave))) lista.push_back(std::move(a));
    lista.insert(lista.end(), Pendentes.begin(), Pendentes.end());
    // A failure to save the pending file is only logged: the accounts are already committed and
    // the load still succeeds.
    if (!GravarSaldosPendentes(lista)) RegistrarErroTecnico(EFalha(QStringLiteral("Falha ao gravar %1").arg(kArquivoSaldosPendentes)));
    ConcluirEtapa(TEtapaImportacao::Gravacao);
    return true;
}

// ---- Pending accounts -------------------------------------------------------------------

namespace {

// A null date becomes empty text, which is no valid ddMMyyyy and reads back as DataNula; 5 March
// 2024 is 05032024.
QString DataTexto(double d) { return SemData(d) ? QString() : QDateDeData(d).toString(QStringLiteral("ddMMyyyy")); }
double DataDeTexto(const QString& t) {
    const QDate d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    return d.isValid() ? DataDeQDate(d) : DataNula;
}

}  // namespace

std::vector<TContaCarregada> LerSaldosPendentes() {
    std::vector<TContaCarregada> contas;
    // A missing file means no pending accounts.
    QFile f(CaminhoPrograma(kArquivoSaldosPendentes));
    if (!f.open(QIODevice::ReadOnly)) return contas;
    while (!f.atEnd()) {
        // Each line holds 14 tab-separated fields in the order GravarSaldosPendentes writes them;
        // a line with another count or an unreadable key is skipped.
        const QStringList p = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
        TContaCarregada a;
        if (p.size() != 14 || !TChaveVinculo::LerTexto(p[0], &a.Chave)) continue;
        // Floored so the key matches the PorDia keys.
        a.Chave.Admissao = std::floor(a.Chave.Admissao);
        a.ContaEmpregado = p[1].toLongLong();
        a.Nome = p[2];
        a.SaldoCentavos = p[3].toLongLong();
        a.SituacaoPis = p[4].toInt();
        a.SituacaoConta = p[5].toInt();
        a.AnoMaiorCompetencia = p[6].toInt();
        a.MesMaiorCompetencia = p[7].toInt();
        a.SituacaoContaEmpresa = p[8].toInt();
        a.ContaEmpresa = p[9].toLongLong();
        a.DataCreditoJuros = DataDeTexto(p[10]);
        a.DataGravacao = DataDeTexto(p[11]);
        a.SemDivergencia = p[12] == u"True";
        a.Estado = p[13].toInt();
        contas.push_back(std::move(a));
    }
    return contas;
}

bool GravarSaldosPendentes(const std::vector<TContaCarregada>& contas) {
    const QString caminho = CaminhoPrograma(kArquivoSaldosPendentes);
    // An empty list removes the file instead of leaving it empty.
    if (contas.empty()) return !QFile::exists(caminho) || QFile::remove(caminho);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous list
    // in place.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const TContaCarregada& a : contas) {
        QString nome = a.Nome;
        // A tab in the name would split it into an extra field and make the line unreadable.
        nome.replace(u'\t', u' ');
        const QStringList p{a.Chave.Texto(),
                            QString::number(a.ContaEmpregado),
                            nome,
                            QString::number(a.SaldoCentavos),
                            QString::number(a.SituacaoPis),
                            QString::number(a.SituacaoConta),
                            QString::number(a.AnoMaiorCompetencia),
                            QString::number(a.MesMaiorCompetencia),
                            QString::number(a.SituacaoContaEmpresa),
                            QString::number(a.ContaEmpresa),
                            DataTexto(a.DataCreditoJuros),
                            DataTexto(a.DataGravacao),
                            a.SemDivergencia ? QStringLiteral("True") : QStringLiteral("False"),
                            QString::number(a.Estado)};
        f.write(p.join(u'\t').toUtf8() + '\n');
    }
    return f.commit();
}

// Writes the held accounts of the chosen links in one batch and then drops those links from
// pendentes; on any failure the result reports no links or accounts and pendentes is left
// unchanged.
bool ConfirmarSaldosPendentes(std::vector<TContaCarregada>& pendentes, const QList<TChaveVinculo>& vinculos,
                              TResultadoConfirmacao& r) {
    r = TResultadoConfirmacao{};
    TIbxUtils& db = *BancoDados;
    QSet<TChaveVinculo> escolhidos;
    // escolhidos, by day, decides what leaves pendentes at the end, including links skipped below.
    for (const TChaveVinculo& c : vinculos) escolhidos.insert(PorDia(c));
    try {
        TLoteEstados lote(&db);
        TComandoPreparado inserir(db, kInsercaoConta);
        TComandoPreparado excluir(db, QStringLiteral("DELETE FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + kCondicaoChave);
        TComandoPreparado recalcular(db, kRecalculoSaldo);
        QSet<TChaveVinculo> feitos;
        for (const TChaveVinculo& escolhido : vinculos) {
            const TChaveVinculo chave = PorDia(escolhido);
            // A link chosen twice, even at different times of day, is written once.
            if (feitos.contains(chave)) continue;
            feitos.insert(chave);
            std::vector<TContaCarregada> contas;
            for (const TContaCarregada& a : pendentes)
                if (PorDia(a.Chave) == chave) contas.push_back(a);
            if (contas.empty()) continue;
            const auto ds = db.Consultar(
                QStringLiteral("SELECT COALESCE(V.IC_ESTADO_MOVIMENTO, 0), V.CO_MOVIMENTACAO, COALESCE(R.VR_DISSIDIO, 0), T.NO_EMPREGADO "
                               "FROM SFGTBG04_VINCULO_EMPREGATICIO V LEFT JOIN SFGTBG06_INFORMACAO_RESCISAO R ON ") +
                JuncaoVinculo(QStringLiteral("R."), QStringLiteral("V.")) +
                QStringLiteral(" LEFT JOIN SFGTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS WHERE ") + chave.Condicao(QStringLiteral("V.")));
            // A link deleted since the load has nothing to receive.
            if (ds->Quantidade() == 0) continue;
            ds->Primeiro();
            const int estado = ds->Campo(0).Inteiro();
            TVinculoCarga v;
            v.CodigoMovimentacao = ds->Campo(1).Texto().trimmed().toUpper();
            // The dissídio is scaled here in code, giving the same cents the query of
            // CarregarVinculos gives.
            v.DissidioCentavos = std::llround(ds->Campo(2).Real() * 100.0);
            // The register's name of the worker is what the account keeps.
            const QString nome = ds->Campo(3).Texto().trimmed();
            // The link's existing accounts are always deleted here, while GravarContas deletes
            // only when the link had some.
            Chave(excluir, chave);
            excluir.Executar();
            // A closed link first has its rescission calculation cleared.
            if (EstadoFechado(estado)) {
                TRescisao rescisao;
                rescisao.Conexao = &db;
                if (!rescisao.LimparCalculo(chave.Tipo, chave.Categoria, chave.Admissao, chave.Pis, chave.Inscricao))
                    throw EFalha(QStringLiteral("Falha ao limpar o cálculo do vínculo"));
            }
            // Here the accounts keep the register's name, not the bank's.
            InserirContas(inserir, recalcular, contas.data(), contas.size(), nome, Recalcula(v));
            TComplementoSaldo complemento;
            complemento.Conexao = &db;
            complemento.Chave = chave;
            // Complements are summed, the link marked registered, then complements recalculated;
            // 0372 from the recalculation is not treated as a failure.
            if (!complemento.SomarComplementos()) throw EFalha(QStringLiteral("Falha ao somar os complementos"));
            EstadoMovimento::Gravar(db, chave, TEstadoMovimento::Registrado);
            if (!complemento.RecalcularComplementos(chave.Tipo, chave.Inscricao, chave.Pis) &&
                complemento.CodigoMensagem != u"0372")
                throw EFalha(QStringLiteral("Falha ao recalcular os complementos"));
            // One divergent account makes the whole confirmation divergent.
            for (const TContaCarregada& a : contas)
                if (!a.SemDivergencia) r.SemDivergencia = false;
            ++r.Vinculos;
            r.Contas += static_cast<int>(contas.size());
        }
        lote.Confirmar();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        r.Vinculos = r.Contas = 0;
        r.SemDivergencia = true;
        // The failure's own code is reported when it has one, otherwise the database error code.
        r.CodigoMensagem = CodigoDaFalha(e);
        if (r.CodigoMensagem.isEmpty()) r.CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    // Chosen links leave the list even when skipped for having no held accounts or no longer
    // existing.
    std::vector<TContaCarregada> resto;
    for (TContaCarregada& a : pendentes)
        if (!escolhidos.contains(PorDia(a.Chave))) resto.push_back(std::move(a));
    pendentes = std::move(resto);
    return true;
}

TEscolhaSaldo EscolherSaldo(const std::vector<TLinhaSaldo>& linhas, const QList<int>& selecionadas) {
    TEscolhaSaldo e;
    if (selecionadas.isEmpty()) {
        e.CodigoMensagem = QStringLiteral("0290");
        return e;
    }
    for (int i : selecionadas) {
        if (i >= 0 && static_cast<size_t>(i) < linhas.size() && linhas[static_cast<size_t>(i)].Batida) {
            e.CodigoMensagem = QStringLiteral("0287");
            return e;
        }
    }
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].Batida || selecionadas.contains(static_cast<int>(i))) e.SaldoCentavos += linhas[i].SaldoCentavos;
    return e;
}

}  // namespace kdvl
