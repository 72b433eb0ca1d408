/*
 * Imports an occurrence file whose lines are of type "00" (a load's header), "10" (an
 * establishment) and "40" (a worker). Processar clears the last run and the old inconsistencies,
 * reads and trims the lines, then runs three checking passes and writes the rows in a fourth.
 * Registros holds one summary per line, used for every inconsistency row, and cabecalho_ maps each
 * line to its header's index. Any inconsistency clears ImportacaoValida, which each pass returns,
 * so a file with any fault stops before GravarOcorrencias writes anything.
 */
#include "exchange/ArqChaveIdentificacao.h"

#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "exchange/LeiauteOcorrencia.h"
#include "exchange/Registro.h"
#include "register/Estabelecimento.h"
#include "register/RegrasCadastro.h"

#include <QDir>
#include <QSet>

namespace kdvl {
namespace {

// Codes of faults of the file as a whole.
constexpr int kArquivoVazio = 720;
constexpr int kSemCabecalho = 721;
constexpr int kTrabalhadorSemEmpresa = 722;
constexpr int kSequenciaRepetida = 723;
constexpr int kEstadoInvalido = 724;

// Predicate for the worker record type, handed to HerdarDaLinhaAnterior in PreencherRegistro.
bool EhTrabalhador(const QString& t) { return t == u"40"; }

// Cuts only trailing spaces, unlike trimmed(): leading blanks and other whitespace stay, and an
// all-blank string becomes empty.
QString SemBrancosFinais(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n);
}

// The log keeps admission dates as ddmmyyyy; the file writes yyyymmdd.
QString DiaMesAno(const QString& aaaammdd) {
    // Only an 8-character value is reordered; any other length, such as a short line's blank
    // field, is returned unchanged.
    return aaaammdd.size() == 8 ? aaaammdd.mid(6, 2) + aaaammdd.mid(4, 2) + aaaammdd.left(4) : aaaammdd;
}

// 1900-01-01 itself counts as too early (<=); DataNula never does, so an empty date passes this
// test.
bool AntesDe1900(double data) { return data != DataNula && data <= DataDeQDate(QDate(1900, 1, 1)); }

}  // namespace

TArqChaveIdentificacao::TArqChaveIdentificacao() { TipoArquivo = iaChaveIdentificacao; }

TArqChaveIdentificacao::~TArqChaveIdentificacao() = default;

// Clears what the last run left, so a reused object starts with no message, no counts, no
// summaries and an accepting state.
void TArqChaveIdentificacao::Reiniciar() {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeInconsistencias = 0;
    ImportacaoValida = true;
    Importacoes.clear();
    EmpresasGravadas = TrabalhadoresGravados = 0;
    Registros.clear();
    cabecalho_.clear();
}

// Every row, notice or not, marks the import invalid. The code is padded to four digits (11 gives
// "0011"). When the row cannot be written, "0396" is set and EAbortarProcesso unwinds to
// Processar, which rolls back any open transaction.
void TArqChaveIdentificacao::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    ImportacaoValida = false;
    CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
    if (!GravarInconsistencia(*Conexao, ComandoSQL, TipoArquivo, dados)) {
        CodigoMensagem = QStringLiteral("0396");
        throw EAbortarProcesso();
    }
}

bool TArqChaveIdentificacao::Processar() {
    Reiniciar();
    TipoArquivo = iaChaveIdentificacao;
    // A caller's own import moment is kept; only an unset one is taken from the clock.
    if (DataImportacao <= DataNula) DataImportacao = DataHoraDeQDateTime(QDateTime::currentDateTime());
    try {
        ExcluirInconsistencias();
        IniciarEtapa(TEtapaImportacao::Estrutura);
        if (!AbrirLeitura()) {
            // 542 when the file is irregular, 151 otherwise; either way nothing is read.
            IncluirInconsistencia({.Mensagem = ArquivoIrregular ? 542 : 151, .Conteudo = NomeArquivo});
            return false;
        }
        PrepararLinhas();
        // Four steps per line: each of the four passes calls Avancar once for every line.
        DefinirMaximo(4 * static_cast<int>(Linhas.size()));
        if (GravaArquivo) GravarLinhas(QDir(PastaPrograma()).filePath(QStringLiteral("TESTE_OCORRENCIA_CHAVE.txt")), Linhas);

        auto passo = [this](bool (TArqChaveIdentificacao::*p)()) {
            // The inconsistencies of one pass are written in a transaction of their own.
            return ExecutarPasso(*Conexao, ComandoSQL, [this, p] { return (this->*p)(); });
        };
        // Short-circuit: a pass runs only when every earlier one returned true. GravarOcorrencias
        // is not wrapped in passo because it opens its own transaction.
        const bool ok = passo(&TArqChaveIdentificacao::ValidarEstrutura) && passo(&TArqChaveIdentificacao::ValidarChaves) &&
                        passo(&TArqChaveIdentificacao::ValidarRegistros) && GravarOcorrencias();
        Fechar();
        // On failure CodigoMensagem keeps the code of the last inconsistency recorded.
        if (ok) CodigoMensagem.clear();
        return ok;
    } catch (const EAbortarProcesso&) {
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        Fechar();
        return false;
    }
}

// Trimming comes before sizing, so Registros and cabecalho_ have exactly one entry per record; -1
// in cabecalho_ means no header assigned yet.
void TArqChaveIdentificacao::PrepararLinhas() {
    // Blank lines after the last record (an editor's last line end) are no records.
    while (!Linhas.isEmpty() && Linhas.last().trimmed().isEmpty()) Linhas.removeLast();
    const size_t n = static_cast<size_t>(Linhas.size());
    Registros.assign(n, TRegRegistro{});
    cabecalho_.assign(n, -1);
}

// ---- Summaries and inconsistencies -----------------------------------------------

void TArqChaveIdentificacao::PreencherRegistro(int indice) {
    // Rebuilds the line's summary from scratch; a type without a layout keeps only its type.
    TRegRegistro& r = Registros[static_cast<size_t>(indice)];
    const QString& linha = Linhas[indice];
    const QString tipo = linha.left(2);
    r = TRegRegistro{};
    r.TipoRegistro = tipo;
    const Registro* leiaute = LeiauteOcorrencia(tipo);
    if (!leiaute) return;
    // Cut from a line of any length: a short line reads as blanks.
    const TLeitorRegistro l(*leiaute, linha);
    r.TipoInscricao = l.Texto(QStringLiteral("TipoInscricao"));
    r.Inscricao = l.Texto(QStringLiteral("Inscricao"));
    if (tipo == u"00") {
        r.Nome = l.TextoAparado(QStringLiteral("RazaoSocial"));
    } else if (tipo == u"10") {
        // Both parts are joined before trailing blanks are cut, so blanks between the name and its
        // complement are kept.
        r.Nome = SemBrancosFinais(l.Texto(QStringLiteral("RazaoSocial")) + l.Texto(QStringLiteral("ComplementoNome")));
    } else {
        // A worker's summary first takes fields from the previous line's summary, then gets its
        // own worker fields.
        if (indice > 0) HerdarDaLinhaAnterior(r, Registros[static_cast<size_t>(indice - 1)], EhTrabalhador);
        r.Pis = l.Texto(QStringLiteral("Pis"));
        r.Categoria = l.Texto(QStringLiteral("Categoria"));
        r.DataAdmissao = DiaMesAno(l.Texto(QStringLiteral("DataAdmissao")));
        r.NomeEmpregado = l.TextoAparado(QStringLiteral("Nome"));
        r.CodigoMovimentacao = l.TextoAparado(QStringLiteral("CodigoMovimentacao"));
    }
}

// soTipo and soCabecalho drop the key flags: by default an establishment row carries ciEmpresa, a
// worker row ciEmpresa and ciTrabalhador, and a header none. An index outside Registros (-1 for an
// empty file) gives no type and an empty record code.
void TArqChaveIdentificacao::Registrar(int indice, int mensagem, const QString& conteudo, bool soTipo, bool soCabecalho) {
    const bool naLinha = indice >= 0 && static_cast<size_t>(indice) < Registros.size();
    const QString tipo = naLinha ? Registros[static_cast<size_t>(indice)].TipoRegistro : QString();
    int chaves = 0;
    if (!soTipo && !soCabecalho && tipo == u"10") chaves = ciEmpresa;
    if (!soTipo && !soCabecalho && tipo == u"40") chaves = ciEmpresa | ciTrabalhador;
    TDadosInconsistencia d = DadosDaLinha(Registros, indice, mensagem, conteudo, chaves);
    if (!naLinha) d.CodigoRegistro.clear();
    // The header of the line's own load (a file may hold several).
    if (naLinha && !soTipo && tipo != u"00") {
        int h = cabecalho_[static_cast<size_t>(indice)];
        if (h < 0 && Registros[0].TipoRegistro == u"00") h = 0;
        if (h >= 0) {
            const TRegRegistro& c = Registros[static_cast<size_t>(h)];
            d.TipoInscricaoResponsavel = c.TipoInscricao;
            d.InscricaoResponsavel = c.Inscricao;
            d.NomeResponsavel = c.Nome;
        }
    }
    IncluirInconsistencia(d);
}

// Returns whether the field was accepted. With vazioPermitido an all-blank field passes; otherwise
// it must parse as a 64-bit integer, or fault 11 is recorded with the field's content.
bool TArqChaveIdentificacao::Digitos(const TLeitorRegistro& l, int indice, const char* campo, bool soCabecalho,
                                     bool vazioPermitido) {
    const QString nome = QLatin1String(campo);
    if (vazioPermitido && SoCaractere(l.Texto(nome), u' ')) return true;
    if (l.LerInteiro64(nome).Ok()) return true;
    Registrar(indice, 11, l.Conteudo(nome), false, soCabecalho);
    return false;
}

// 212 when the field cannot be read as a date, 43 when it is on or before 1900-01-01; a date read
// as DataNula gets no 1900 check.
void TArqChaveIdentificacao::Data(const TLeitorRegistro& l, int indice, const char* campo) {
    const QString nome = QLatin1String(campo);
    const TCampoLido<double> d = l.LerData(nome);
    if (!d.Ok()) Registrar(indice, 212, l.Conteudo(nome));
    else if (AntesDe1900(d.Valor)) Registrar(indice, 43, l.Conteudo(nome));
}

// ---- ValidarEstrutura ------------------------------------------------------------------

bool TArqChaveIdentificacao::ValidarEstrutura() {
    IniciarEtapa(TEtapaImportacao::Estrutura);
    const int n = static_cast<int>(Linhas.size());
    // An empty file is logged against index -1, so its row has no record code and carries the file
    // name.
    if (n == 0) {
        Registrar(-1, kArquivoVazio, NomeArquivo);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString tipo = Linhas[i].left(2);
        // The first unknown type stops the pass at once; its summary is reset so the row still
        // shows the type that failed.
        if (!LeiauteOcorrencia(tipo)) {
            TRegRegistro& r = Registros[static_cast<size_t>(i)];
            r = TRegRegistro{};
            r.TipoRegistro = tipo;
            Registrar(i, 113, tipo, false, true);
            return false;
        }
        PreencherRegistro(i);
        Avancar();
    }
    // Every record belongs to a load (a header) and every worker to an establishment of it.
    int cabecalho = -1;
    bool temEmpresa = false;
    for (int i = 0; i < n; ++i) {
        const QString& tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        if (tipo == u"00") {
            cabecalho = i;
            temEmpresa = false;
        } else if (cabecalho < 0) {
            // Lines before the first header get 721 with soTipo, so the row carries neither keys
            // nor a responsible party.
            Registrar(i, kSemCabecalho, tipo, true);
            return false;
        } else if (tipo == u"10") {
            temEmpresa = true;
        }
        // A header line maps to its own index.
        cabecalho_[static_cast<size_t>(i)] = cabecalho;
        if (tipo == u"40" && !temEmpresa) {
            Registrar(i, kTrabalhadorSemEmpresa, tipo);
            return false;
        }
    }
    return ImportacaoValida;
}

// ---- ValidarChaves --------------------------------------------------------------------------

bool TArqChaveIdentificacao::ValidarChaves() {
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        // Trailing blanks are cut before the length check, so the line's content must end exactly
        // at kTamanhoRegistroOcorrencia; a wrong length gets 410 and skips this line's field
        // checks.
        const QString linha = SemBrancosFinais(Linhas[i]);
        if (linha.size() != kTamanhoRegistroOcorrencia) {
            Registrar(i, 410, QString());
            Avancar();
            continue;
        }
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        // Never null here: ValidarEstrutura already refused any type without a layout.
        const TLeitorRegistro l(*LeiauteOcorrencia(tipo), linha);
        // An empty code means the rule passed; any other code is parsed as the message number.
        auto regra = [&](const QString& codigo, const QString& valor) {
            if (!codigo.isEmpty()) Registrar(i, codigo.toInt(), valor);
            return codigo.isEmpty();
        };
        const TCampoLido<int> tipoInscricao = l.LerInteiro(QStringLiteral("TipoInscricao"));
        // An unreadable type is fault 11 only on an establishment; on other types the read value
        // still goes to ValidarTipoInscricao.
        if (!tipoInscricao.Ok() && tipo == u"10") Registrar(i, 11, l.Conteudo(QStringLiteral("TipoInscricao")));
        else regra(TRegrasCadastro::ValidarTipoInscricao(tipoInscricao.Valor), l.Texto(QStringLiteral("TipoInscricao")));
        const TCampoLido<qint64> inscricao = l.LerInteiro64(QStringLiteral("Inscricao"));
        // The number is checked against its type only when the type was read and passed its rule,
        // so one bad type yields no second fault on the number.
        if (!inscricao.Ok()) Registrar(i, 11, l.Conteudo(QStringLiteral("Inscricao")));
        else if (tipoInscricao.Ok() && TRegrasCadastro::ValidarTipoInscricao(tipoInscricao.Valor).isEmpty())
            regra(TRegrasCadastro::ValidarInscricao(tipoInscricao.Valor, inscricao.Valor), l.Texto(QStringLiteral("Inscricao")));
        if (tipo == u"40") {
            // The PIS must be digits before its rule runs.
            if (!l.LerInteiro64(QStringLiteral("Pis")).Ok()) Registrar(i, 11, l.Conteudo(QStringLiteral("Pis")));
            else regra(TRegrasCadastro::ValidarPis(l.Texto(QStringLiteral("Pis"))), l.Texto(QStringLiteral("Pis")));
            // A link always has an admission date.
            const TCampoLido<double> admissao = l.LerData(QStringLiteral("DataAdmissao"));
            // Unlike Data(), a null admission date is a fault here.
            if (!admissao.Ok() || admissao.Valor == DataNula) Registrar(i, 212, l.Conteudo(QStringLiteral("DataAdmissao")));
            else if (AntesDe1900(admissao.Valor)) Registrar(i, 43, l.Texto(QStringLiteral("DataAdmissao")));
            // Categoria must be readable as an integer or fault 11 is logged.
            if (!l.LerInteiro(QStringLiteral("Categoria")).Ok()) Registrar(i, 11, l.Conteudo(QStringLiteral("Categoria")));
        }
        Avancar();
    }
    return ImportacaoValida;
}

// ---- ValidarRegistros -----------------------------------------------------------------------

bool TArqChaveIdentificacao::ValidarRegistros() {
    // Closes the structure stage opened by the earlier passes and opens the field stage.
    ConcluirEtapa(TEtapaImportacao::Estrutura);
    IniciarEtapa(TEtapaImportacao::Campos);
    TEstabelecimento nomes;  // runs the name rule of the responsible party and the establishments
    nomes.Conexao = Conexao;
    QSet<int> linhasEmpresa;  // sequence numbers of the establishments of the current load
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        const TLeitorRegistro l(*LeiauteOcorrencia(tipo), Linhas[i]);
        // Headers and establishments share the company-name rule; a failure logs 177 with the name
        // without trailing blanks.
        if (tipo == u"00" || tipo == u"10") {
            nomes.RazaoSocial = SemBrancosFinais(l.Texto(QStringLiteral("RazaoSocial")));
            if (!nomes.ValidarRazaoSocial(false)) Registrar(i, 177, nomes.RazaoSocial);
        }
        if (tipo == u"00") {
            // Each header clears the set, so sequence numbers must be unique only within one load:
            // 1, 2, 1 in one load marks the third line, while 1 after a new header is fine.
            linhasEmpresa.clear();
            Digitos(l, i, "CodigoAplicativo");
            const QString estado = l.Texto(QStringLiteral("Estado"));
            // Only the exact one-character texts "0", "1" and "2" are accepted; anything else logs
            // 724.
            if (estado != u"0" && estado != u"1" && estado != u"2") Registrar(i, kEstadoInvalido, estado);
            Digitos(l, i, "CodigoMensagem");
        } else if (tipo == u"10") {
            Digitos(l, i, "CodigoEstabelecimento");
            Digitos(l, i, "IdentificadorGuia");
            Digitos(l, i, "CodigoMensagem");
        } else {
            const QString nome = SemBrancosFinais(l.Texto(QStringLiteral("Nome")));
            if (!TRegrasCadastro::ValidarNome(nome).isEmpty()) Registrar(i, 93, nome);
            Data(l, i, "DataMovimentacao");
            Data(l, i, "DataValidadeGuia");
            // The bank's code of the worker is stored as a number: digits or nothing.
            Digitos(l, i, "CodigoTrabalhador", false, true);
            // Passes soCabecalho, so this row carries no record keys.
            Digitos(l, i, "CodigoMensagem", true);
        }
        // Every record's sequence must be digits; only an establishment's is also tested for
        // repeats, and only once it read.
        if (Digitos(l, i, "Sequencia") && tipo == u"10") {
            // The sequence number is the establishment's key within its load.
            const int sequencia = l.Inteiro(QStringLiteral("Sequencia"));
            if (linhasEmpresa.contains(sequencia)) Registrar(i, kSequenciaRepetida, l.Texto(QStringLiteral("Sequencia")));
            linhasEmpresa.insert(sequencia);
        }
        Avancar();
    }
    ConcluirEtapa(TEtapaImportacao::Campos);
    return ImportacaoValida;
}

// ---- GravarOcorrencias ----------------------------------------------------------------------

bool TArqChaveIdentificacao::GravarOcorrencias() {
    // One transaction for all rows. r, e and t carry over between lines: an establishment takes
    // the import number of the last header, and a worker takes the import number, guide,
    // establishment code and sequence of the last establishment. ValidarEstrutura guarantees a
    // header before every other record and an establishment before every worker.
    IniciarEtapa(TEtapaImportacao::Gravacao);
    CodigoMensagem.clear();
    int linhaFalha = -1;
    bool ok = true;
    bool cancelado = false;
    try {
        TTransacao transacao(*Conexao);
        TComandoPreparado responsavel(*Conexao, TResponsavelHmlgo::SqlInclusao());
        TComandoPreparado empresa(*Conexao, TEmpresaHmlgo::SqlInclusao());
        TComandoPreparado empregado(*Conexao, TEmpregadoHmlgo::SqlInclusao());
        TLinhaResponsavelHmlgo r;
        TLinhaEmpresaHmlgo e;
        TLinhaEmpregadoHmlgo t;
        const QString kTexto = QStringLiteral("DescricaoMensagem");
        const int n = static_cast<int>(Linhas.size());
        for (int i = 0; i < n; ++i) {
            if (Cancelado()) {
                cancelado = true;
                break;
            }
            // Remembers the line being written, so a failure's row points at it.
            linhaFalha = i;
            const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
            const TLeitorRegistro l(*LeiauteOcorrencia(tipo), Linhas[i]);
            if (tipo == u"00") {
                r = TLinhaResponsavelHmlgo{};
                // Each header gets a new import number, collected in Importacoes.
                r.NumeroImportacao = TResponsavelHmlgo::NovoNumeroImportacao(*Conexao);
                r.TipoInscricao = l.Inteiro(QStringLiteral("TipoInscricao"));
                r.Inscricao = l.Inteiro64(QStringLiteral("Inscricao"));
                r.RazaoSocial = l.TextoAparado(QStringLiteral("RazaoSocial"));
                r.DataRetorno = DataImportacao;
                r.CodigoOcorrencia = l.Texto(QStringLiteral("CodigoMensagem"));
                r.DescricaoOcorrencia = l.Texto(kTexto).trimmed();
                r.EstadoHomologacao = l.Texto(QStringLiteral("Estado"));
                TResponsavelHmlgo::Vincular(responsavel, r);
                responsavel.Executar();
                Importacoes << r.NumeroImportacao;
            } else if (tipo == u"10") {
                e = TLinhaEmpresaHmlgo{};
                e.NumeroImportacao = r.NumeroImportacao;
                e.LinhaEmpresa = l.Inteiro(QStringLiteral("Sequencia"));
                e.IdentificadorGuia = l.Inteiro64(QStringLiteral("IdentificadorGuia"));
                e.CodigoEstabelecimento = l.Inteiro64(QStringLiteral("CodigoEstabelecimento"));
                e.TipoInscricao = l.Inteiro(QStringLiteral("TipoInscricao"));
                e.Inscricao = l.Inteiro64(QStringLiteral("Inscricao"));
                e.RazaoSocial = l.TextoAparado(QStringLiteral("RazaoSocial"));
                e.CodigoOcorrencia = l.Texto(QStringLiteral("CodigoMensagem"));
                e.DescricaoOcorrencia = l.Texto(kTexto).trimmed();
                TEmpresaHmlgo::Vincular(empresa, e);
                empresa.Executar();
                ++EmpresasGravadas;
            } else {
                t.NumeroImportacao = e.NumeroImportacao;
                t.IdentificadorGuia = e.IdentificadorGuia;
                t.CodigoEstabelecimento = e.CodigoEstabelecimento;
                t.LinhaEmpresa = e.LinhaEmpresa;
                t.Pis = l.Inteiro64(QStringLiteral("Pis"));
                t.DataAdmissao = l.Data(QStringLiteral("DataAdmissao"));
                t.Categoria = l.Inteiro(QStringLiteral("Categoria"));
                t.CodigoTrabalhador = l.Inteiro64(QStringLiteral("CodigoTrabalhador"));
                t.LinhaEmpregado = l.Inteiro(QStringLiteral("Sequencia"));
                t.Nome = l.TextoAparado(QStringLiteral("Nome"));
                t.CodigoSaque = l.TextoAparado(QStringLiteral("CodigoSaque"));
                t.DataValidadeGuia = l.Data(QStringLiteral("DataValidadeGuia"));
                t.ChaveIdentificacao = l.TextoAparado(QStringLiteral("ChaveIdentificacao"));
                t.BaseDados = l.TextoAparado(QStringLiteral("BaseDados"));
                t.CodigoOcorrencia = l.Texto(QStringLiteral("CodigoMensagem"));
                t.DescricaoOcorrencia = l.Texto(kTexto).trimmed();
                t.CodigoMovimentacao = l.TextoAparado(QStringLiteral("CodigoMovimentacao"));
                t.DataMovimentacao = l.Data(QStringLiteral("DataMovimentacao"));
                TEmpregadoHmlgo::Vincular(empregado, t);
                empregado.Executar();
                ++TrabalhadoresGravados;
            }
            Avancar();
        }
        if (!cancelado) transacao.Confirmar();  // otherwise the guard rolls back
    } catch (const EAbortarProcesso&) {
        // Rethrown so that Processar rolls back and closes the file.
        throw;
    } catch (const std::exception& falha) {
        CodigoDaFalha(falha);  // logs the cause
        ok = false;
    }
    // The transaction did not commit, so the numbers and counts reported are cleared too; a cancel
    // records no inconsistency.
    if (cancelado || !ok) {
        Importacoes.clear();
        EmpresasGravadas = TrabalhadoresGravados = 0;
        // Recorded after the rollback, so that the row stays.
        if (!ok) Registrar(linhaFalha, 144, QString());
        return false;
    }
    ConcluirEtapa(TEtapaImportacao::Gravacao);
    return true;
}

}  // namespace kdvl
