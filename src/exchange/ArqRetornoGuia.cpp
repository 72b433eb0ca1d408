/*
 * Imports a bank's guia return file, or, for iaRetornoGuia, the answer to a termination collection
 * file this register generated. A file whose first line marks it as a rejection notice goes whole
 * to TArqReeenvioRejeitado. Any other file runs three passes in order: structure, keys, then the
 * fields of each record. Each pass runs only when the one before found nothing, and GravarGuias
 * writes in one transaction only after all three. Registros holds one summary per line, built by
 * Resumir and emptied by Liberar, so each inconsistency can name its responsible party,
 * establishment and worker. Acumular sums each record, and the records 80 and 90 are checked
 * against those sums.
 */
#include "exchange/ArqRetornoGuia.h"
#include "register/EstadoMovimento.h"

#include "slips/CodigoBarras.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Mensagens.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "exchange/ArqFolha.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/LeituraVinculo.h"
#include "exchange/Protocolo.h"
#include "exchange/Registro.h"
#include "register/ChaveVinculo.h"

#include <QSet>
#include <cmath>
#include <iterator>

namespace kdvl {
namespace {

// The worker record and the records that follow it for the same link: amounts (42) and complements
// (44-46). Their summaries and inconsistencies carry the worker key as well as the establishment
// key.
bool TipoTrabalhador(const QString& t) { return t == u"40" || t == u"42" || t == u"44" || t == u"45" || t == u"46"; }
// The complement records, each a set of competence entries checked by ValidarCompetencias.
bool TipoComplemento(const QString& t) { return t == u"44" || t == u"45" || t == u"46"; }

// Header; per establishment its guia (10), each worker with its amounts (40,
// 42) and complements (44-46), and its totals (80); the file's totals (90).
const TEstruturaRegistros& EstruturaRetorno() {
    // Each pair lists record types and the types that may come right after them. For example, a
    // complement (42, 44, 45, 46) may be followed by another complement, a new worker 40, a new
    // establishment 10 or the establishment totals 80. The record 90 ends the file and nothing may
    // follow it.
    static const TEstruturaRegistros estrutura({"00", "10", "40"}, "90",
                                               {{{"00"}, {"10"}},
                                                {{"10"}, {"40"}},
                                                {{"40"}, {"42"}},
                                                {{"42", "44", "45", "46"}, {"10", "40", "44", "45", "46", "80"}},
                                                {{"80"}, {"10", "90"}},
                                                {{"90"}, {}}});
    return estrutura;
}

// The totals of the records 80 and 90 (the file has no termination balance):
// field, label of a total that is not digits (the file's money totals add
// "Total "), and message of a total that differs from the sum.
struct TTotalGuia {
    const char* campo;
    const char* rotulo;
    int mensagem;
    bool moeda;
};
// Entries follow the order of the sums in ConferirTotais, and a static_assert there keeps the two
// the same length. The counts of records 50 and 51 are summed as 0, so any layout holding them
// must carry zeros. Money totals are flagged so that the record 90 labels them "Total ...".
const TTotalGuia kTotaisGuia[] = {
    {"TotalDeposito", "Depósito FGTS: ", 315, true},
    {"TotalJam", "JAM Calculado: ", 316, true},
    {"TotalMulta", "Multa: ", 317, true},
    {"TotalContribuicao", "Contribução Social: ", 318, true},
    {"TotalMultaContribuicao", "Multa Contribução Social: ", 319, true},
    {"TotalRemuneracao", "Remuneração: ", 320, true},
    {"TotalSaldoRescisorio", "Saldo Rescisório: ", 321, true},
    {"Quantidade40", "Quantidade de Registro tipo 40: ", 322, false},
    {"Quantidade42", "Quantidade de Registro tipo 42: ", 323, false},
    {"Quantidade44", "Quantidade de Registro tipo 44: ", 324, false},
    {"Quantidade45", "Quantidade de Registro tipo 45: ", 325, false},
    {"Quantidade46", "Quantidade de Registro tipo 46: ", 326, false},
    {"Quantidade50", "Quantidade de Registro tipo 50: ", 327, false},
    {"Quantidade51", "Quantidade de Registro tipo 51: ", 328, false},
};

// A ddmmyyyy date as yyyymmdd, to compare in calendar order.
QString Ordenavel(const QString& ddmmaaaa) { return ddmmaaaa.mid(4, 4) + ddmmaaaa.mid(2, 2) + ddmmaaaa.left(2); }

// The label of the sequence-number field, used by Sequencia and by the trailer's own check.
const QString kLabelSequencia = QStringLiteral("Número Sequêncial: ");

// A date the bank can have written: a real day from the fund's first year to
// the end of the century (a date a century away is a fault of the file).
bool DataPlausivel(double data) {
    const QDate d = QDateDeData(data);
    // Both ends are inclusive: 31/12/2099 passes and 01/01/2100 fails, as does any date QDate
    // cannot represent.
    return d.isValid() && d.year() >= 1967 && d.year() <= 2099;
}

// The links a termination file carried, as its worker rows of the registry hold them.
QSet<TChaveVinculo> VinculosDoArquivo(TIbxUtils& db, const QString& identificador) {
    // Keys of the links recorded as sent under this identifier; an empty set when the identifier
    // has no worker rows.
    QSet<TChaveVinculo> vinculos;
    const auto ds = db.Consultar(QStringLiteral("SELECT NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, "
                                                "NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO FROM SFGTBG16_ENVIO_EMPREGADO "
                                                "WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
                                 AspasSQL(identificador));
    // The admission date is floored so that a time of day stored with it cannot keep a key from
    // matching the floored key built in GravarGuias.
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
        vinculos.insert({ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64(), ds->Campo(2).Inteiro64(), ds->Campo(3).Inteiro(),
                         std::floor(ds->Campo(4).Data())});
    return vinculos;
}

// The termination files this register generated (the only ones a return answers).
bool ArquivoRescisorioGerado(TIbxUtils& db, const QString& identificador) {
    // Counts registry rows of this identifier that are of either termination collection type. A
    // file of any other type, or one not in the registry, gives 0.
    const auto ds = db.Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
                                 AspasSQL(identificador) + QStringLiteral(" AND NU_ARQUIVO IN (%1, %2)")
                                                               .arg(taRecolhimentoRescisorio)
                                                               .arg(taRecolhimentoVersaoAnterior));
    return ds->Campo(0).Inteiro() > 0;
}

}  // namespace

// TipoArquivo starts as the guia type so inconsistencies are filed under it; Importar sets it
// again on each run.
TArqRetornoGuia::TArqRetornoGuia(int tipoGuia) : TipoGuia(tipoGuia) { TipoArquivo = tipoGuia; }

TArqRetornoGuia::~TArqRetornoGuia() = default;

// A line that is all blanks from its 91st character on is the bank's rejection notice rather than
// a return.
bool TArqRetornoGuia::EhAvisoRejeicao(const QString& primeiraLinha) { return SoCaractere(primeiraLinha.mid(90), u' '); }

// Puts every counter, result, summary and sequence state back to its start, so one object can
// import several files; Importar calls it first.
void TArqRetornoGuia::Reiniciar() {
    RegistroValido = true;
    ImportacaoValida = true;
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeInconsistencias = 0;
    GuiasGravadas = TrabalhadoresGravados = VinculosRecolhidos = 0;
    DataProcessamento = DataNula;
    AvisoRejeicao = AvisoLido = false;
    Rejeicoes.clear();
    IdentificadorArquivo.clear();
    DataRecolhimento = DataNula;
    Registros.clear();
    PisDaEmpresa.clear();
    EmpresaAnterior = {};
    TrabalhadorAnterior = {};
    ReiniciarAcumuladores();
    linhaAtual_ = -1;
    ultimaEmpresa_ = -1;
    leitor_.reset();
    temEmpresa_ = temTrabalhador_ = false;
    chaveEmpresaAnterior_ = -1;
    barrasAnterior_.clear();
    vinculosDaEmpresa_.clear();
    fpasEmpresa_.clear();
}

// Any inconsistency invalidates both the current record and the whole import. The code is
// zero-padded to four digits, so 11 becomes "0011". When the row cannot be written, the code
// becomes 0396 and the run aborts. Importar catches that abort and rolls back any open
// transaction.
void TArqRetornoGuia::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    RegistroValido = false;
    ImportacaoValida = false;
    CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
    if (!GravarInconsistencia(*Conexao, ComandoSQL, TipoArquivo, dados)) {
        CodigoMensagem = QStringLiteral("0396");
        throw EAbortarProcesso();
    }
}

// Loads the reference tables once per import and builds the rules on them. Importar resets both at
// the end, regras_ before referencias_.
void TArqRetornoGuia::CarregarRegras() {
    if (regras_) return;
    referencias_ = std::make_unique<TReferenciasFolha>();
    referencias_->Carregar(*Conexao);
    regras_ = std::make_unique<TRegrasCadastro>(*referencias_);
}

// ---- Importar ---------------------------------------------------------------------

bool TArqRetornoGuia::Importar() {
    Reiniciar();
    // A missing guia type is a programming fault: it throws instead of becoming an inconsistency.
    if (TipoGuia <= 0) throw EFalha(QStringLiteral("Tipo de Guia não definido."));
    TipoArquivo = TipoGuia;
    bool ok = false;
    try {
        ExcluirInconsistencias();
        IniciarEtapa(TEtapaImportacao::Estrutura);
        if (!AbrirLeitura()) {
            // Message 151 carries the file name; nothing else runs for a file that cannot be read.
            IncluirInconsistencia({.Mensagem = 151, .Conteudo = NomeArquivo});
        } else if (!Linhas.isEmpty() && TipoGuia == iaRetornoGuia && EhAvisoRejeicao(Linhas.first())) {
            // Only termination returns can be rejection notices, and only when the file has at
            // least one line.
            LerAvisoRejeicao();
        } else {
            // One empty summary per line, filled as the passes read.
            Registros.assign(static_cast<size_t>(Linhas.size()), TRegRegistro{});
            DefinirMaximo(5 * static_cast<int>(Linhas.size()));
            // Each pass returns false on any inconsistency, so a later pass never sees a file an
            // earlier one refused.
            if (ValidarEstrutura() && ValidarChaves() && ValidarRegistros()) {
                ok = GravarGuias();
                // A cancelled run stops without a 442; any other failure to write leaves one.
                if (!ok && !Cancelado())
                    IncluirInconsistencia({.Mensagem = 442});
            }
        }
    } catch (const EAbortarProcesso&) {
        // An inconsistency that could not be recorded ends the run; a transaction still open at
        // that point is undone.
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        ok = false;
    }
    // The file and the per-run readers are released on every path, success or failure.
    Fechar();
    leitor_.reset();
    regras_.reset();
    referencias_.reset();
    // Only a successful import clears the message and asks the import tree to reload, when a
    // reload callback is set.
    if (ok) {
        CodigoMensagem.clear();
        IniciarEtapa(TEtapaImportacao::Arvore);
        if (ArvoreImportacao.Recarregar) ArvoreImportacao.Recarregar(Progresso);
        ConcluirEtapa(TEtapaImportacao::Arvore);
    }
    return ok;
}

// Hands the lines, connection, type, name and progress to the rejection-notice reader. Its
// rejections become this import's inconsistency count.
bool TArqRetornoGuia::LerAvisoRejeicao() {
    AvisoRejeicao = true;
    TArqReeenvioRejeitado aviso;
    aviso.Conexao = Conexao;
    aviso.TipoArquivo = TipoArquivo;
    aviso.NomeArquivo = NomeArquivo;
    aviso.Linhas = Linhas;
    aviso.Progresso = Progresso;
    AvisoLido = aviso.Importar();
    Rejeicoes = aviso.Rejeicoes;
    QuantidadeInconsistencias = static_cast<int>(aviso.Rejeicoes.size());
    // A notice that could not be read passes its message code on and leaves the registry as it
    // was.
    if (!AvisoLido) {
        CodigoMensagem = aviso.CodigoMensagem;
        return false;
    }
    // The notice names the file it refers to; its registry row is looked up by that identifier.
    IdentificadorArquivo = aviso.IdentificadorArquivo;
    // The bank refused the resend request: its registry row is no longer valid.
    TProtocolo protocolo;
    protocolo.Conexao = Conexao;
    protocolo.IdentificadorArquivo = IdentificadorArquivo;
    protocolo.MarcarValidade(false, 0);
    return true;
}

// ---- Inconsistencies ------------------------------------------------------------------

void TArqRetornoGuia::PreencherRegistro(int indice) {
    // The summary is rebuilt from scratch, so a line summarised twice ends up the same both times.
    TRegRegistro& r = Registros[static_cast<size_t>(indice)];
    const QString& linha = Linhas[indice];
    const QString tipo = EstruturaRetorno().Tipo(linha);
    r = TRegRegistro{};
    r.TipoRegistro = tipo;
    const Registro* leiaute = LeiauteGuia(tipo);
    // An unknown type and the record 90 keep only their type; neither names an establishment or
    // worker.
    if (!leiaute || tipo == u"90") return;
    // Cut from a line of any length: a short line reads as blanks.
    const TLeitorRegistro l(*leiaute, linha);
    r.TipoInscricao = l.Texto(QStringLiteral("TipoInscricao"));
    r.Inscricao = l.Texto(QStringLiteral("Inscricao"));
    // Header and establishment carry a name and no worker key.
    if (tipo == u"00" || tipo == u"10") {
        r.Nome = l.TextoAparado(QStringLiteral("RazaoSocial"));
        return;
    }
    // The previous line's summary is passed in. This is why Resumir frees that summary only after
    // this call.
    if (indice > 0) HerdarDaLinhaAnterior(r, Registros[static_cast<size_t>(indice - 1)], TipoTrabalhador);
    // The record 80 carries establishment keys but no worker key.
    if (tipo == u"80") return;
    r.Pis = l.Texto(QStringLiteral("Pis"));
    r.Categoria = l.Texto(QStringLiteral("Categoria"));
    r.DataAdmissao = l.Texto(QStringLiteral("DataAdmissao"));
    // Only the record 40 carries the worker's name, birth date and movement code.
    if (tipo == u"40") {
        r.NomeEmpregado = l.TextoAparado(QStringLiteral("Nome"));
        r.DataNascimento = l.Texto(QStringLiteral("DataNascimento"));
        r.CodigoMovimentacao = l.TextoAparado(QStringLiteral("CodigoMovimentacao"));
    }
}

void TArqRetornoGuia::Resumir(int indice) {
    if (indice == 0) ultimaEmpresa_ = -1;
    PreencherRegistro(indice);
    Liberar(indice - 1);
    if (Registros[static_cast<size_t>(indice)].TipoRegistro == u"10") {
        const int anterior = ultimaEmpresa_;
        ultimaEmpresa_ = indice;
        Liberar(anterior);
    }
}

void TArqRetornoGuia::Liberar(int indice) {
    // The header names the responsible party of every inconsistency.
    if (indice <= 0 || indice == ultimaEmpresa_ || static_cast<size_t>(indice) >= Registros.size()) return;
    Registros[static_cast<size_t>(indice)] = TRegRegistro{};
}

void TArqRetornoGuia::ResumirAte(int indice) {
    for (int i = 0; i <= indice && static_cast<size_t>(i) < Registros.size(); ++i) Resumir(i);
}

// Picks the keys the inconsistency carries. A 10 or 80 gets establishment and responsible party. A
// worker type also gets the worker. A fault with no line (-1) gets only the responsible party. The
// header, 90 and unknown types get none. soTipo drops every key; for a 42 line, for example, only
// the type and message remain.
void TArqRetornoGuia::Registrar(int indice, int mensagem, const QString& conteudo, bool soTipo) {
    const bool naLinha = indice >= 0 && static_cast<size_t>(indice) < Registros.size();
    const QString tipo = naLinha ? Registros[static_cast<size_t>(indice)].TipoRegistro : QString();
    const bool empresa = tipo == u"10" || tipo == u"80" || TipoTrabalhador(tipo);
    int chaves = 0;
    if (!soTipo && empresa) chaves |= ciEmpresa | (TipoTrabalhador(tipo) ? ciTrabalhador : 0);
    if (!soTipo && (indice < 0 || empresa)) chaves |= ciResponsavel;
    IncluirInconsistencia(DadosDaLinha(Registros, indice, mensagem, conteudo, chaves));
}

// ---- ValidarEstrutura ---------------------------------------------------------------

bool TArqRetornoGuia::ValidarEstrutura() {
    IniciarEtapa(TEtapaImportacao::Estrutura);
    CodigoMensagem.clear();
    const size_t n = static_cast<size_t>(Linhas.size());
    // The summaries are resized when Linhas no longer matches them.
    if (Registros.size() != n) Registros.assign(n, TRegRegistro{});
    // Each line is summarised as the walk reaches it.
    const TFalhaEstrutura f = PercorrerEstrutura(EstruturaRetorno(), Linhas, [this](int i) { Resumir(i); }, false);
    // The order is checked after every line was summarised: the faulty line's
    // summary is made again.
    if (f.Tipo == TFalhaEstrutura::Repetido || f.Tipo == TFalhaEstrutura::ForaDoFim || f.Tipo == TFalhaEstrutura::Sucessor)
        ResumirAte(f.Indice);
    switch (f.Tipo) {
        case TFalhaEstrutura::Nenhuma: return ImportacaoValida;
        // A cancelled walk records nothing.
        case TFalhaEstrutura::Cancelada: return false;
        case TFalhaEstrutura::Leiaute:
            // A layout fault is filed against no line, so it carries only the responsible party.
            Registrar(-1, 385, QString());
            // Overrides the "0385" message IncluirInconsistencia already set, keeping the shown
            // code fixed.
            CodigoMensagem = QStringLiteral("0385");
            return false;
        case TFalhaEstrutura::TipoDesconhecido: {
            // The summary of an unknown type holds just the type read, so the inconsistency shows
            // it and no keys.
            TRegRegistro& r = Registros[static_cast<size_t>(f.Indice)];
            r = TRegRegistro{};
            r.TipoRegistro = f.TipoRegistro;
            Registrar(f.Indice, 113, f.TipoRegistro, true);
            return false;
        }
        case TFalhaEstrutura::Repetido:
            Registrar(f.Indice, 135, f.TipoRegistro, true);
            // The shown code becomes 0385 in place of the 0135 just recorded.
            CodigoMensagem = QStringLiteral("0385");
            return false;
        case TFalhaEstrutura::ForaDoFim: Registrar(f.Indice, 135, f.TipoRegistro, true); return false;
        // Unlike a repeated record or one after the end, a wrong successor is filed with its keys.
        case TFalhaEstrutura::Sucessor: Registrar(f.Indice, 135, f.TipoRegistro); return false;
    }
    return false;
}

// ---- ValidarChaves ----------------------------------------------------------------------

bool TArqRetornoGuia::ValidarChaves() {
    // Checks only the key fields of every line: registration type and number, and, for worker
    // types, PIS, admission and category.
    const int n = static_cast<int>(Linhas.size());
    if (Registros.size() != static_cast<size_t>(n)) Registros.assign(static_cast<size_t>(n), TRegRegistro{});
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        Resumir(i);
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        // Totals carry no keys of their own.
        if (tipo == u"80" || tipo == u"90") {
            Avancar();
            continue;
        }
        const Registro* leiaute = LeiauteGuia(tipo);
        // A type without a layout was already refused by the structure pass.
        if (!leiaute) continue;
        const TLeitorRegistro l(*leiaute, Linhas[i]);
        // Header faults are filed without keys.
        const bool soTipo = tipo == u"00";
        auto conteudo = [&](const char* campo) { return l.Conteudo(QLatin1String(campo)); };
        auto texto = [&](const char* campo) { return l.Texto(QLatin1String(campo)); };
        // A rule returns an empty code when it passes, or a four-digit code such as "0007" that is
        // recorded as 7.
        auto regra = [&](const QString& codigo, const QString& valor) {
            if (!codigo.isEmpty()) Registrar(i, codigo.toInt(), valor, soTipo);
        };
        const TCampoLido<int> tipoInscricao = l.LerInteiro(QStringLiteral("TipoInscricao"));
        // Not a number gives 11 with the raw content; a number is then checked by the
        // registration-type rule.
        if (!tipoInscricao.Ok()) Registrar(i, 11, conteudo("TipoInscricao"), soTipo);
        else regra(TRegrasCadastro::ValidarTipoInscricao(tipoInscricao.Valor), texto("TipoInscricao"));
        const TCampoLido<qint64> inscricao = l.LerInteiro64(QStringLiteral("Inscricao"));
        // The registration number is checked against its type only when the type itself was read.
        if (!inscricao.Ok()) Registrar(i, 11, conteudo("Inscricao"), soTipo);
        else if (tipoInscricao.Ok()) regra(TRegrasCadastro::ValidarInscricao(tipoInscricao.Valor, inscricao.Valor), texto("Inscricao"));
        if (TipoTrabalhador(tipo)) {
            if (!l.LerInteiro64(QStringLiteral("Pis")).Ok()) Registrar(i, 11, conteudo("Pis"));
            else regra(TRegrasCadastro::ValidarPis(texto("Pis")), texto("Pis"));
            const TCampoLido<double> admissao = l.LerData(QStringLiteral("DataAdmissao"));
            // 212 for an admission date that cannot be read; 43 for one on or before 01/01/1900. A
            // null date passes here.
            if (!admissao.Ok()) Registrar(i, 212, conteudo("DataAdmissao"));
            else if (admissao.Valor != DataNula && admissao.Valor <= DataDeQDate(QDate(1900, 1, 1)))
                Registrar(i, 43, texto("DataAdmissao"));
            if (!l.LerInteiro(QStringLiteral("Categoria")).Ok()) Registrar(i, 11, conteudo("Categoria"));
        }
        Avancar();
    }
    // Every line is checked even after a fault, so all key errors of the file are reported in one
    // run.
    return ImportacaoValida;
}

// ---- Field checks of the current line ---------------------------------------------------

bool TArqRetornoGuia::Numerico(const QString& campo, int indice, const QString& rotulo) {
    // True only for a non-empty run of ASCII digits. For "00A1" it records 11 with the label
    // followed by "00A1". A null label means the layout's own label.
    const QString t = leitor_->Texto(campo, indice);
    bool digitos = !t.isEmpty();
    for (QChar c : t)
        if (c < u'0' || c > u'9') digitos = false;
    if (digitos) return true;
    Registrar(linhaAtual_, 11, (rotulo.isNull() ? leitor_->Rotulo(campo, indice) : rotulo) + t);
    return false;
}

bool TArqRetornoGuia::DataValida(const QString& campo, const QString& rotulo) {
    // 212 with the field's label and raw text when the date cannot be read.
    const bool ok = leitor_->LerData(campo).Ok();
    if (!ok) Registrar(linhaAtual_, 212, (rotulo.isNull() ? leitor_->Rotulo(campo) : rotulo) + leitor_->Texto(campo));
    return ok;
}

bool TArqRetornoGuia::Regra(const QString& codigo, const QString& conteudo) {
    // Returns true when there is no code, so callers chain dependent checks with &&. Faults on the
    // header line carry no keys.
    if (codigo.isEmpty()) return true;
    Registrar(linhaAtual_, codigo.toInt(), conteudo, Registros[static_cast<size_t>(linhaAtual_)].TipoRegistro == u"00");
    return false;
}

bool TArqRetornoGuia::RegraEntidade(TNegocio& entidade, bool passou, const QString& conteudo) {
    // A failed entity check supplies its own CodigoMensagem; a passed one records nothing.
    return Regra(passou ? QString() : entidade.CodigoMensagem, conteudo);
}

void TArqRetornoGuia::Brancos(const QString& campo) {
    const QString t = leitor_->Texto(campo);
    // A filler field holding anything but blanks gives 0009.
    if (!SoCaractere(t, u' ')) Regra(QStringLiteral("0009"), t);
}

void TArqRetornoGuia::Sequencia() { Numerico(kCampoSequencia, 0, kLabelSequencia); }

// ---- ValidarRegistros ----------------------------------------------------------------------

bool TArqRetornoGuia::ValidarRegistros() {
    // The third pass: every field of every record, plus the order of establishments and workers.
    ConcluirEtapa(TEtapaImportacao::Estrutura);
    IniciarEtapa(TEtapaImportacao::Campos);
    CarregarRegras();
    // Every establishment asks the reference tables the same questions.
    TMemoriaReferencias memoria;
    // The sums and sequence state start empty for this pass alone.
    ReiniciarAcumuladores();
    temEmpresa_ = temTrabalhador_ = false;
    chaveEmpresaAnterior_ = -1;
    barrasAnterior_.clear();
    vinculosDaEmpresa_.clear();
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        // Registros keeps the summaries of the structure pass: the reader of
        // the guia records rewrites them the same way.
        if (!LerRegistro(Linhas[i], i)) {
            // A line the guia reader cannot load stops the pass and invalidates the import.
            ImportacaoValida = false;
            break;
        }
        Resumir(i);
        linhaAtual_ = i;
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        // Each field check below reads the current line through this reader, and each
        // inconsistency is filed at linhaAtual_.
        leitor_ = std::make_unique<TLeitorRegistro>(*LeiauteGuia(tipo), Linhas[i]);
        // An order fault stops the pass: later lines would be checked against the wrong
        // establishment or worker.
        if (!ValidarSequencia()) break;
        if (tipo == u"00") ValidarHeader();
        else if (tipo == u"10") ValidarEmpresa();
        else if (tipo == u"40") ValidarTrabalhador();
        else if (tipo == u"42") ValidarValores();
        else if (TipoComplemento(tipo)) ValidarCompetencias();
        else if (tipo == u"80") ValidarTotalEmpresa();
        else if (tipo == u"90") ValidarTotalArquivo();
        Avancar();
    }
    ConcluirEtapa(TEtapaImportacao::Campos);
    return ImportacaoValida;
}

// Establishments must come in ascending key order, type × 10^14 + registration. For type 1 and
// 12345678000190, that key is 112345678000190. Two establishments in a row must also not share a
// barcode.
bool TArqRetornoGuia::ValidarSequencia() {
    const TRegRegistro& r = Registros[static_cast<size_t>(linhaAtual_)];
    const QString tipo = r.TipoRegistro;
    if (tipo == u"10") {
        const qint64 chave = r.TipoInscricao.toLongLong() * 100000000000000LL + r.Inscricao.toLongLong();
        const QString barras = leitor_->Texto(QStringLiteral("CodigoBarras"));
        bool ok = true;
        // 0232 for a key below the previous one; the barcode is compared only when the order
        // holds.
        if (temEmpresa_ && chave < chaveEmpresaAnterior_) ok = Regra(QStringLiteral("0232"), r.Inscricao);
        else if (temEmpresa_ && barras == barrasAnterior_) ok = Regra(QStringLiteral("0386"), barras);
        // A new establishment starts a new worker sequence and a new set of links.
        temEmpresa_ = true;
        chaveEmpresaAnterior_ = chave;
        barrasAnterior_ = barras;
        temTrabalhador_ = false;
        vinculosDaEmpresa_.clear();
        return ok;
    }
    // Header and totals have no order of their own to check here.
    if (!TipoTrabalhador(tipo)) return true;
    // A link is the PIS, admission and category; the same worker may hold several.
    const QString chave = r.Pis + u'|' + r.DataAdmissao + u'|' + r.Categoria;
    if (tipo == u"40") {
        const TRegRegistro& e = Registros[static_cast<size_t>(linhaAtual_)];
        // The current record 10 is the last one read before this line.
        const int k = ultimaEmpresa_ < linhaAtual_ ? ultimaEmpresa_ : -1;
        // 0349 when the worker's establishment keys are not those of the record 10 before it, or
        // when there is none.
        if (k < 0 || e.TipoInscricao.toInt() != Registros[static_cast<size_t>(k)].TipoInscricao.toInt() ||
            e.Inscricao.toLongLong() != Registros[static_cast<size_t>(k)].Inscricao.toLongLong())
            return Regra(QStringLiteral("0349"), r.Inscricao);
        bool ok = true;
        // One worker's links go in ascending admission, then category. 15032010 sorts as
        // "20100315", ahead of "20110101".
        if (temTrabalhador_ && r.Pis == TrabalhadorAnterior.Pis) {
            const QString antes = Ordenavel(TrabalhadorAnterior.DataAdmissao);
            const QString agora = Ordenavel(r.DataAdmissao);
            if (agora < antes || (agora == antes && r.Categoria.toInt() < TrabalhadorAnterior.Categoria.toInt()))
                ok = Regra(QStringLiteral("0232"), r.Pis);
        }
        // The same worker may hold two links in one establishment (another
        // admission or category); only the same link twice is refused.
        if (ok && vinculosDaEmpresa_.contains(chave)) ok = Regra(QStringLiteral("0359"), r.Pis);
        // Every link of the establishment is remembered, even one just refused.
        vinculosDaEmpresa_.insert(chave);
        TrabalhadorAnterior = {r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao};
        temTrabalhador_ = true;
        return ok;
    }
    const TChaveTrabalhador& a = TrabalhadorAnterior;
    // A 42-46 record must repeat every key of the record 40 it follows; otherwise 0349.
    if (!temTrabalhador_ || r.TipoInscricao.toInt() != a.TipoInscricao.toInt() ||
        r.Inscricao.toLongLong() != a.Inscricao.toLongLong() || r.Pis != a.Pis || r.Categoria.toInt() != a.Categoria.toInt() ||
        r.DataAdmissao != a.DataAdmissao)
        return Regra(QStringLiteral("0349"), r.Pis);
    return true;
}

void TArqRetornoGuia::ValidarHeader() {
    // The responsible party is read from the header before its rules run.
    CarregarResponsavel();
    TResponsavel& p = Responsavel;
    TLeitorRegistro& l = *leitor_;
    const QString identificador = l.Texto(QStringLiteral("IdentificadorArquivo"));
    // A blank or all-zero identifier gives 0451. For a termination return, an identifier of a file
    // this register did not generate gives 0597.
    if (SoCaractere(identificador, u' ') || SoCaractere(identificador, u'0')) Regra(QStringLiteral("0451"), identificador);
    else if (TipoGuia == iaRetornoGuia && !ArquivoRescisorioGerado(*Conexao, identificador.trimmed()))
        Regra(QStringLiteral("0597"), identificador);
    // Remittance type must be 1 (0131), service code 2 (0246), and the fund label "FGTS" in any
    // case (0247).
    if (Numerico(QStringLiteral("TipoRemessa"), 0, QStringLiteral("Tipo Remessa: ")) &&
        l.Texto(QStringLiteral("TipoRemessa")).toInt() != 1)
        Regra(QStringLiteral("0131"), l.Texto(QStringLiteral("TipoRemessa")));
    if (Numerico(QStringLiteral("TipoArquivo"), 0, QStringLiteral("Código de Serviço: ")) &&
        l.Texto(QStringLiteral("TipoArquivo")).toInt() != 2)
        Regra(QStringLiteral("0246"), l.Texto(QStringLiteral("TipoArquivo")));
    if (l.Texto(QStringLiteral("Fgts")).toUpper() != u"FGTS") Regra(QStringLiteral("0247"), l.Texto(QStringLiteral("Fgts")));
    RegraEntidade(p, p.ValidarRazaoSocial(false), p.RazaoSocial);
    if (Numerico(QStringLiteral("Telefone"))) RegraEntidade(p, p.ValidarTelefone(), p.Telefone);
    RegraEntidade(p, p.ValidarDDD(), l.Texto(QStringLiteral("DDD")));
    RegraEntidade(p, p.ValidarNomeContato(), p.NomeContato);
    RegraEntidade(p, p.ValidarEmail(), p.EmailContato);
    RegraEntidade(p, p.ValidarLogradouro(), l.TextoAparado(QStringLiteral("Logradouro")));
    RegraEntidade(p, p.ValidarBairro(), l.TextoAparado(QStringLiteral("Bairro")));
    if (Numerico(QStringLiteral("CEP"))) RegraEntidade(p, p.ValidarCEP(), p.Endereco().CEP);
    RegraEntidade(p, p.ValidarCidade(), l.TextoAparado(QStringLiteral("Cidade")));
    RegraEntidade(p, p.ValidarUF(), p.Endereco().UF);

    const QString campo = QStringLiteral("DataPagamento");
    const QString bruto = l.Texto(campo);
    const TCampoLido<double> lida = l.LerData(campo);
    const double data = lida.Valor;
    const bool naoData = !lida.Ok();
    // The payment date is required: all zeros gives 0062. An unreadable or null date, or one
    // SituacaoData rejects, gives 0063. Within the indices' validity, a day that is not a business
    // day gives 0397.
    if (SoCaractere(bruto, u'0')) Regra(QStringLiteral("0062"), l.Conteudo(campo));
    else if (naoData || data == DataNula || SituacaoData(data) != 0) Regra(QStringLiteral("0063"), l.Conteudo(campo));
    else if (Utilitarios.DentroVigenciaIndices(data) && !Utilitarios.EhDiaUtil(data)) Regra(QStringLiteral("0397"), bruto);
    // The validation date may be null; when present it must be plausible.
    if (DataValida(QStringLiteral("DataValidacao"))) {
        const double validacao = l.Data(QStringLiteral("DataValidacao"));
        if (validacao != DataNula && !DataPlausivel(validacao)) Regra(QStringLiteral("0212"), l.Conteudo(QStringLiteral("DataValidacao")));
    }
    Brancos(QStringLiteral("Brancos1"));
    Sequencia();
}

void TArqRetornoGuia::ValidarEmpresa() {
    // The guia of the establishment is loaded from the record before its rules run.
    CarregarGuiaEmpresa();
    TEmpresa& e = GuiaEmpresa.Empresa();
    TLeitorRegistro& l = *leitor_;
    // Kept for the workers of this establishment, whose amounts are read with it.
    fpasEmpresa_ = l.Texto(QStringLiteral("FPAS"));
    RegraEntidade(e, e.ValidarRazaoSocial(false), e.RazaoSocial);
    if (Numerico(QStringLiteral("Telefone"))) RegraEntidade(e, e.ValidarTelefone(), e.Telefone);
    if (Numerico(QStringLiteral("CNAE"))) RegraEntidade(e, e.ValidarCNAE(), e.CNAE);
    if (Numerico(QStringLiteral("Simples"))) RegraEntidade(e, e.ValidarSimples(), l.Texto(QStringLiteral("Simples")));
    // Bank and agency are only checked to be digits.
    Numerico(QStringLiteral("Banco"));
    Numerico(QStringLiteral("Agencia"));
    if (Numerico(QStringLiteral("FPAS"))) RegraEntidade(e, e.ValidarFPAS(), e.FPAS);
    RegraEntidade(e, e.ValidarDDD(), l.Texto(QStringLiteral("DDD")));
    RegraEntidade(e, e.ValidarLogradouro(), l.TextoAparado(QStringLiteral("Logradouro")));
    RegraEntidade(e, e.ValidarBairro(), l.TextoAparado(QStringLiteral("Bairro")));
    if (Numerico(QStringLiteral("CEP"))) RegraEntidade(e, e.ValidarCEP(), e.Endereco().CEP);
    RegraEntidade(e, e.ValidarCidade(), l.TextoAparado(QStringLiteral("Cidade")));
    RegraEntidade(e, e.ValidarUF(), e.Endereco().UF);
    bool datasPlausiveis = true;
    // A date that cannot be read excludes the order check below but is already recorded by
    // DataValida.
    for (const QString& campo : {QStringLiteral("DataQuitacao"), QStringLiteral("DataProcessamento")}) {
        const double data = l.Data(campo);
        if (!DataValida(campo)) {
            datasPlausiveis = false;
            continue;
        }
        // A processed guia always carries both dates, each a day the bank can have written.
        if ((TipoGuia == iaRetornoGuia && data == DataNula) || (data != DataNula && !DataPlausivel(data))) {
            Regra(QStringLiteral("0212"), l.Conteudo(campo));
            datasPlausiveis = false;
        }
    }
    const double quitacao = l.Data(QStringLiteral("DataQuitacao"));
    const double processamento = l.Data(QStringLiteral("DataProcessamento"));
    // 0599 when processing is before payment; checked only when both dates are present and
    // plausible.
    if (datasPlausiveis && quitacao != DataNula && processamento != DataNula && processamento < quitacao)
        Regra(QStringLiteral("0599"), l.Conteudo(QStringLiteral("DataProcessamento")));
    // The final barcode of a processed guia: what the bank returns must be one.
    if (TipoGuia == iaRetornoGuia && !ConferirCodigoBarras(l.Texto(QStringLiteral("CodigoBarras"))))
        Regra(QStringLiteral("0598"), l.Conteudo(QStringLiteral("CodigoBarras")));
    // With several establishments, the last one's processing date is the one kept.
    DataProcessamento = GuiaEmpresa.DataProcessamento;
    const QString zeros = l.Texto(QStringLiteral("Zeros"));
    // The zero filler must be all zeros; otherwise 0013.
    if (!SoCaractere(zeros, u'0')) Regra(QStringLiteral("0013"), zeros);
    // The generated file carries the four block digits of the line at 285-288;
    // the bank echoes them or leaves blanks.
    const QString digitos = l.Texto(QStringLiteral("DigitosLinha"));
    if (!SoCaractere(digitos, u' ') && digitos != DigitosDaLinha(l.Texto(QStringLiteral("CodigoBarras"))))
        Regra(QStringLiteral("0009"), digitos);
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
    // The establishment's own record takes part in the sums.
    Acumular();
}

void TArqRetornoGuia::ValidarTrabalhador() {
    const TRegrasCadastro& g = *regras_;
    TLeitorRegistro& l = *leitor_;
    CarregarGuiaTrabalhador();
    auto t = [&](const char* campo) { return l.Texto(QLatin1String(campo)); };

    TValoresVinculo& v = vinculo_;
    // The link's values are read with the establishment's FPAS and the termination balance field.
    v = LerValoresVinculo(l, fpasEmpresa_, QStringLiteral("SaldoRescisorio"));
    const qint64 percentual = l.Centavos(QStringLiteral("PercentualPensao"));
    const qint64 valor = l.Centavos(QStringLiteral("ValorPensao"));

    if (Numerico(QStringLiteral("TipoInscricaoTomador")))
        Regra(g.ValidarTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), t("TipoInscricaoTomador"));
    if (Numerico(QStringLiteral("InscricaoTomador")))
        Regra(g.ValidarInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), t("InscricaoTomador"));
    {
        // Code 0443 concerns the birth date, so that field is shown in place of the admission.
        const QString codigo = g.ValidarDataAdmissao(v, true);
        Regra(codigo, codigo == u"0443" ? t("DataNascimento") : t("DataAdmissao"));
    }
    Regra(g.ValidarCategoria(v), t("Categoria"));
    Regra(g.ValidarNome(v.Nome), v.Nome);
    if (Numerico(QStringLiteral("Cpf"))) Regra(g.ValidarCpf(v.Cpf), t("Cpf"));
    if (Numerico(QStringLiteral("Ctps"))) Regra(g.ValidarCtps(v.Ctps, v.Categoria), t("Ctps"));
    if (Numerico(QStringLiteral("SerieCtps"), 0, QStringLiteral("Serie CTPS: ")))
        Regra(g.ValidarSerieCtps(v.SerieCtps, v.Categoria), t("SerieCtps"));
    if (Numerico(QStringLiteral("Sexo"))) Regra(g.ValidarSexo(v.Sexo), t("Sexo"));
    if (Numerico(QStringLiteral("GrauInstrucao"))) Regra(g.ValidarGrauInstrucao(v.GrauInstrucao), t("GrauInstrucao"));
    if (DataValida(QStringLiteral("DataNascimento"))) Regra(g.ValidarDataNascimento(v.DataNascimento), t("DataNascimento"));
    Regra(g.ValidarCbo(v), t("Cbo"));
    if (Numerico(QStringLiteral("HorasSemanais"))) Regra(g.ValidarHoras(v.HorasSemanais), t("HorasSemanais"));
    Regra(g.ValidarReposicao(v.ReposicaoVaga), t("ReposicaoVaga"));
    Regra(g.ValidarSaque(v), t("CodigoSaque"));
    // Agency and account are checked only after bank and agency passed, since each rule depends on
    // the one before.
    if (Numerico(QStringLiteral("Banco")) && Regra(g.ValidarBanco(v), t("Banco")) && Numerico(QStringLiteral("Agencia")) &&
        Regra(g.ValidarAgencia(v), t("Agencia")) && Numerico(QStringLiteral("ContaCorrente")))
        Regra(g.ValidarConta(v), t("ContaCorrente"));
    if (DataValida(QStringLiteral("DataOpcao"))) Regra(g.ValidarDataOpcao(v), t("DataOpcao"));
    Regra(g.ValidarCodigoMovimentacao(v), t("CodigoMovimentacao"));
    if (DataValida(QStringLiteral("DataMovimentacao"))) Regra(g.ValidarDataMovimentacao(v), t("DataMovimentacao"));
    // The notice start date is checked only when the notice code passed its rule.
    if (Numerico(QStringLiteral("AvisoPrevio")) && Regra(g.ValidarAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio), t("AvisoPrevio")) &&
        DataValida(QStringLiteral("DataInicioAviso")))
        Regra(g.ValidarDataAviso(v), t("DataInicioAviso"));
    // The dispute value is checked only when a dispute date is present and valid.
    if (DataValida(QStringLiteral("DataDissidio")) && Regra(g.ValidarDataDissidio(v), t("DataDissidio")) &&
        v.DataDissidio != DataNula && Numerico(QStringLiteral("ValorDissidio")))
        Regra(g.ValidarValorDissidio(v), t("ValorDissidio"));
    DataValida(QStringLiteral("DataDevidaAnterior"), QStringLiteral("Data Recolhimento Mês Anterior: "));
    if (Numerico(QStringLiteral("RemuneracaoAnterior"), 0, QStringLiteral("Valor Remuneração do Mês Anterior: ")))
        Regra(g.ValidarRemuneracaoAnterior(v), t("RemuneracaoAnterior"));
    if (Numerico(QStringLiteral("RemuneracaoRescisao"), 0, QStringLiteral("Valor Remuneração do Mês Rescisório: ")))
        Regra(g.ValidarRemuneracaoRescisao(v), t("RemuneracaoRescisao"));
    DataValida(QStringLiteral("DataDevidaAvisoPrevio"), QStringLiteral("Data Devida Aviso Prévio Indenizado: "));
    if (Numerico(QStringLiteral("AvisoPrevioIndenizado"))) Regra(g.ValidarAvisoIndenizado(v), t("AvisoPrevioIndenizado"));
    Regra(g.ValidarTipoPensao(v.TipoPensao), t("TipoPensao"));
    // A pension of type P or N may not carry a value (0334), and one of type V or N may not carry
    // a percentage (0335); otherwise the type's own rule applies.
    if (Numerico(QStringLiteral("PercentualPensao"))) {
        if ((v.TipoPensao == u"P" || v.TipoPensao == u"N") && valor > 0) Regra(QStringLiteral("0334"), t("ValorPensao"));
        else Regra(g.ValidarPensaoPercentual(v.TipoPensao, percentual, true), t("PercentualPensao"));
    }
    if (Numerico(QStringLiteral("ValorPensao"))) {
        if ((v.TipoPensao == u"V" || v.TipoPensao == u"N") && percentual > 0) Regra(QStringLiteral("0335"), t("PercentualPensao"));
        else Regra(g.ValidarPensaoValor(v.TipoPensao, valor), t("ValorPensao"));
    }
    // The termination balance is only required to be digits.
    Numerico(QStringLiteral("SaldoRescisorio"));
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
    Acumular();
}

// Twenty amounts sit in one repeated "Valor" field; index k picks the entry and labels it.
void TArqRetornoGuia::ValidarValores() {
    CarregarValores();
    TLeitorRegistro& l = *leitor_;
    static const char* const rotulos[kValoresGuia] = {
        "Depósito FGTS Mês Anterior: ", "JAM Calculado Mês Anterior: ", "Multa Mês Anterior: ",
        "Contribuição Social Mês Anterior: ", "Multa Contribuição Social Mês Anterior: ", "Depósito FGTS Mês Rescisão: ",
        "JAM Calculado Mês Rescisão: ", "Multa Mês Rescisão: ", "Contribuição Social Mês Rescisão: ",
        "Multa Contribuição Social Mês Rescisão: ", "Depósito FGTS Aviso Prévio: ", "JAM Calculado Aviso Prévio: ",
        "Multa Aviso Prévio: ", "Contribuição Social Aviso Prévio: ", "Multa Contribuição Social Aviso Prévio: ",
        "Depósito FGTS Multa Rescisória: ", "JAM Calculado Multa Rescisória: ", "Multa Multa Rescisória: ",
        "Contribuição Social Multa Rescisória: ", "Multa Contribuição Social Multa Rescisória: "};
    const int tipoTomador = l.Inteiro(QStringLiteral("TipoInscricaoTomador"));
    const qint64 inscricaoTomador = l.Inteiro64(QStringLiteral("InscricaoTomador"));
    if (Numerico(QStringLiteral("TipoInscricaoTomador")))
        Regra(TRegrasCadastro::ValidarTipoTomador(tipoTomador, inscricaoTomador), l.Texto(QStringLiteral("TipoInscricaoTomador")));
    if (Numerico(QStringLiteral("InscricaoTomador")))
        Regra(TRegrasCadastro::ValidarInscricaoTomador(tipoTomador, inscricaoTomador), l.Texto(QStringLiteral("InscricaoTomador")));
    // Each amount that is not digits is recorded with its own label.
    for (int k = 0; k < kValoresGuia; ++k) Numerico(QStringLiteral("Valor"), k, QString::fromUtf8(rotulos[k]));
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
    // Only amounts that are digits take part in the sums.
    if (RegistroValido) Acumular();
}

void TArqRetornoGuia::ValidarCompetencias() {
    // The month is checked only when the year is digits; the remuneration is always checked.
    for (int k = 0; k < kEntradasComplementoGuia; ++k) {
        Numerico(QStringLiteral("Ano"), k) && Numerico(QStringLiteral("Mes"), k);
        Numerico(QStringLiteral("Remuneracao"), k);
    }
    Sequencia();
    // Complements take part in the sums whether or not their entries were digits.
    Acumular();
}

void TArqRetornoGuia::ConferirTotais(const TAcumuladorGuia& soma, bool arquivo) {
    TLeitorRegistro& l = *leitor_;
    // The nines filler must be all nines; otherwise 0009.
    const QString noves = l.Texto(QStringLiteral("Noves"));
    if (!SoCaractere(noves, u'9')) Regra(QStringLiteral("0009"), noves);
    // In the same order as kTotaisGuia.
    const qint64 somas[] = {soma.Deposito,    soma.Jam,         soma.Multa,       soma.Contribuicao, soma.MultaContribuicao,
                            soma.Remuneracao, soma.SaldoRescisorio, soma.Registros40, soma.Registros42, soma.Registros44,
                            soma.Registros45, soma.Registros46, 0,                0};
    static_assert(std::size(somas) == std::size(kTotaisGuia));
    // Every total must be digits, in the order of the record, before any is compared.
    bool digitos = true;
    // Walks the layout's fields so the labels are checked in record order; totals the layout lacks
    // are skipped.
    for (const kdvl::Campo& c : l.Leiaute().Campos()) {
        for (const TTotalGuia& t : kTotaisGuia) {
            if (c.Nome != QLatin1String(t.campo)) continue;
            // In the record 90, money totals read as "Total Depósito FGTS: "; counts keep their
            // plain label.
            const QString rotulo = (arquivo && t.moeda ? QStringLiteral("Total ") : QString()) + QString::fromUtf8(t.rotulo);
            if (!Numerico(c.Nome, 0, rotulo)) digitos = false;
        }
    }
    if (digitos) {
        for (size_t k = 0; k < std::size(kTotaisGuia); ++k) {
            const QLatin1String campo(kTotaisGuia[k].campo);
            // A differing total is recorded with its own message, 315 to 328; the counts of 50 and
            // 51 must equal 0.
            if (l.Leiaute().Contem(campo) && l.Inteiro64(campo) != somas[k])
                Registrar(linhaAtual_, kTotaisGuia[k].mensagem, l.Texto(campo));
        }
    }
    Brancos(QStringLiteral("Brancos"));
}

void TArqRetornoGuia::ValidarTotalEmpresa() {
    // The establishment's sums are copied before Acumular handles the record 80, and the
    // comparison uses the copy.
    const TAcumuladorGuia e = AcumuladorEmpresa;
    Acumular();  // the establishment joins the file's sums
    ConferirTotais(e, false);
    Sequencia();
}

// The trailer does not call Sequencia: its sequence number is checked here and filed under the
// last establishment.
void TArqRetornoGuia::ValidarTotalArquivo() {
    ConferirTotais(AcumuladorArquivo, true);
    // The trailer's sequence number carries the keys of the last record 10.
    const QString seq = leitor_->Texto(kCampoSequencia);
    bool ok = !seq.isEmpty();
    for (QChar ch : seq)
        if (ch < u'0' || ch > u'9') ok = false;
    if (!ok) {
        // The last record 10 (the header when there is none).
        const int k = ultimaEmpresa_ > 0 && ultimaEmpresa_ < linhaAtual_ ? ultimaEmpresa_ : (linhaAtual_ > 0 ? 0 : -1);
        TDadosInconsistencia d = DadosDaLinha(Registros, k, 11, kLabelSequencia + seq, ciEmpresa | ciResponsavel);
        // The keys come from another line, so the line number (1-based) and record type are set to
        // the trailer's.
        d.Linha = linhaAtual_ + 1;
        d.CodigoRegistro = QStringLiteral("90");
        IncluirInconsistencia(d);
    }
}

// ---- GravarGuias -------------------------------------------------------------------------------

bool TArqRetornoGuia::GravarGuias() {
    // Writes the whole file in one transaction: the guard undoes everything unless Confirmar is
    // reached.
    IniciarEtapa(TEtapaImportacao::Gravacao);
    CodigoMensagem.clear();
    TTransacao transacao(*Conexao);
    GuiasGravadas = TrabalhadoresGravados = VinculosRecolhidos = 0;
    bool ok = true;
    try {
        // Only a closed link becomes collected; any other state stays.
        TComandoPreparado recolher(*Conexao, EstadoMovimento::ComandoRecolher());
        // A return collects only the links its termination file carried.
        const bool soLevados = TipoGuia == iaRetornoGuia;
        // Other guia types leave the set empty and collect every link.
        const QSet<TChaveVinculo> levados = soLevados ? VinculosDoArquivo(*Conexao, IdentificadorArquivo.trimmed()) : QSet<TChaveVinculo>{};
        // Prepared once and bound again for each record 42.
        TComandoPreparado gravacao(*Conexao, TGuiaTrabalhador::SqlGravacao());
        const int n = static_cast<int>(Linhas.size());
        for (int i = 0; i < n && ok; ++i) {
            if (Cancelado()) {
                ok = false;
                break;
            }
            if (!LerRegistro(Linhas[i], i)) {
                ok = false;
                break;
            }
            // TipoRegistroAtual is set by LerRegistro for the line just loaded.
            switch (TipoRegistroAtual) {
                case 0: CarregarResponsavel(); break;
                case 10:
                    CarregarGuiaEmpresa();
                    DataProcessamento = GuiaEmpresa.DataProcessamento;
                    // Only termination returns store the guia's processing; other types only read
                    // the establishment.
                    if (TipoGuia == iaRetornoGuia) {
                        ok = GuiaEmpresa.GravarProcessamento();
                        if (ok) ++GuiasGravadas;
                    }
                    break;
                case 40: {
                    CarregarGuiaTrabalhador();
                    const TVinculo& v = GuiaTrabalhador.Vinculo();
                    // A link the termination file did not carry is neither collected nor counted.
                    if (soLevados && !levados.contains({v.TipoInscricao, v.Inscricao, v.Pis, v.Categoria, std::floor(v.DataAdmissao)}))
                        break;
                    recolher.Inteiro(0, v.TipoInscricao);
                    recolher.Inteiro(1, v.Inscricao);
                    recolher.Inteiro(2, v.Pis);
                    recolher.Inteiro(3, v.Categoria);
                    recolher.Data(4, v.DataAdmissao);
                    // Executar's affected-row count is added, so a link not in the closed state
                    // adds 0.
                    VinculosRecolhidos += static_cast<int>(recolher.Executar());
                    break;
                }
                case 42:
                    CarregarValores();
                    // The amounts of the record 42 are written with the worker loaded from the
                    // record 40 before it.
                    ok = GuiaTrabalhador.Gravar(gravacao);
                    if (ok) ++TrabalhadoresGravados;
                    break;
                default: break;
            }
            // Nothing names this line's summary any more.
            if (i > 0) Registros[static_cast<size_t>(i)] = TRegRegistro{};
            Avancar();
        }
        if (ok) {
            // The file's registry row (when this register generated it) is now valid.
            TProtocolo protocolo;
            protocolo.Conexao = Conexao;
            protocolo.IdentificadorArquivo = IdentificadorArquivo;
            // Files this register did not generate have no registry row and are left as they are.
            if (protocolo.Localizar()) {
                ok = protocolo.MarcarValidade(true, 0);
                // The processing date is registered only for termination returns and only when one
                // was read.
                if (ok && TipoGuia == iaRetornoGuia && DataProcessamento > DataNula)
                    ok = protocolo.RegistrarProcessamento(DataProcessamento);
            }
        }
    } catch (const std::exception& e) {
        // A technical error is logged and turns into a failed run.
        RegistrarErroTecnico(e);
        ok = false;
    }
    if (!ok) {
        // Nothing was committed, so the counts go back to zero.
        GuiasGravadas = TrabalhadoresGravados = VinculosRecolhidos = 0;
        return false;  // the guard rolls back
    }
    // Commits only after every line and the registry row were written.
    transacao.Confirmar();
    ConcluirEtapa(TEtapaImportacao::Gravacao);
    return true;
}

}  // namespace kdvl
