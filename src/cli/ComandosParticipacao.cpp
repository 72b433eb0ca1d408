// participate and unparticipate: the marking and unmarking of the links that
// take part in the open collection, with the tree's rules but without the tree.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "core/Inconsistencia.h"
#include "register/Participacao.h"
#include "register/ChaveVinculo.h"

#include <QHash>
#include <QList>

namespace kdvl::cli {
namespace {

struct TAlvos {
    bool todos = false;
    bool empresa = false;
    int tipo = 0;
    qint64 inscricao = 0;
    QList<TChaveVinculo> vinculos;
    QStringList textos;  // the keys as given, for the refusal lines
    bool forcar = false;
};

// "--force" is stripped from any position, but only when marcar is true. For unmarking it stays in
// the list and is parsed like any other argument.
TAlvos LerAlvos(const QStringList& args, bool marcar) {
    TAlvos a;
    QStringList resto = args;
    if (marcar) a.forcar = resto.removeAll(QStringLiteral("--force")) > 0;
    if (resto.isEmpty()) throw EUso{QStringLiteral("Informe --all, --establishment TIPO:INSCRICAO ou chaves de vínculo.")};
    if (resto.first() == QStringLiteral("--all")) {
        if (resto.size() != 1) throw EUso{QStringLiteral("--all não recebe outros argumentos.")};
        a.todos = true;
        return a;
    }
    if (resto.first() == QStringLiteral("--establishment")) {
        if (resto.size() != 2) throw EUso{QStringLiteral("Informe um estabelecimento: TIPO:INSCRICAO.")};
        // The establishment key is parsed by ExigirTipoInscricao, and only its type and
        // registration are kept.
        const TChaveEstabelecimento e = ExigirTipoInscricao(resto[1]);
        a.tipo = e.tipo;
        a.inscricao = e.inscricao;
        a.empresa = true;
        return a;
    }
    for (const QString& texto : resto) {
        TChaveVinculo chave;
        if (!TChaveVinculo::LerTexto(texto, &chave))
            throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
        a.vinculos.append(chave);
        // The stored text is the normalised rendering of the parsed key, kept at the same index as
        // the key in vinculos.
        a.textos.append(chave.Texto());
    }
    return a;
}

// Type 2 registrations are padded to 12 digits and every other type to 14. For example, type 1
// with registration 123 gives "1:00000000000123".
QString TextoEmpresa(int tipo, qint64 inscricao) {
    return QStringLiteral("%1:%2").arg(tipo).arg(QString::number(inscricao).rightJustified(tipo == 2 ? 12 : 14, u'0'));
}

// ItemNaoModificavel has a fixed text. Every other result shows the text of the message code, with
// CodigoOuFalha substituting a fallback when the code is empty.
QString Motivo(TResultadoMarcacao r, const QString& codigo) {
    if (r == TResultadoMarcacao::ItemNaoModificavel) return kItemNaoModificavel;
    return TextoCodigo(CodigoOuFalha(codigo));
}

// The links of the tree (not closed nor collected) of one establishment, or of
// all, by the columns the closing inconsistencies carry.
QString ChaveInconsistencia(const QString& tipo, const QString& inscricao, const QString& pis, const QString& categoria,
                            const QString& admissao) {
    // Each numeric column goes through toLongLong, so spaces and leading zeros vanish: " 0012"
    // becomes "12", and non-numeric text becomes "0". The admission is only trimmed. The fields
    // are joined with "|".
    auto numero = [](const QString& s) { return QString::number(s.trimmed().toLongLong()); };
    return QStringList{numero(tipo), numero(inscricao), numero(pis), numero(categoria), admissao.trimmed()}.join(u'|');
}

// The marking of many links records each refusal as a closing inconsistency:
// one line per link, its codes in recording order. Links left out because the
// account-occurrence question was answered "no" are refused with its code.
int RelatarRecusas(const TCadastroMovimento& cadastro, const std::vector<int>& itens, const QList<int>& pulados,
                   const QString& codigoPergunta) {
    // Maps the normalised key of each link that was meant to be marked to its Texto() rendering.
    // Log entries can then be reported with the same text the user sees elsewhere.
    QHash<QString, QString> chaves;
    for (int i : itens) {
        const TChaveVinculo& c = cadastro.Vinculos[static_cast<size_t>(i)].Chave;
        // The admission uses the "ddmmyyyy" pattern so that, once normalised, it can match the
        // log's DataAdmissao column.
        chaves.insert(ChaveInconsistencia(QString::number(c.Tipo), QString::number(c.Inscricao), QString::number(c.Pis),
                                          QString::number(c.Categoria), FormatarDataHora(QStringLiteral("ddmmyyyy"), c.Admissao)),
                      c.Texto());
    }
    QStringList ordem;
    QHash<QString, QStringList> motivos;
    TInconsistencia log;
    // Only closing inconsistencies (iaFechamento) are read, since those are the ones the bulk
    // marking records.
    log.FiltroArquivo = QString::number(iaFechamento);
    // A read failure is thrown rather than reported per item, because without the log no refusal
    // can be attributed.
    if (!log.Listar()) throw std::runtime_error("Não foi possível ler as inconsistências do fechamento.");
    if (log.Quantidade() > 0) {
        for (log.Primeiro(); !log.Fim(); log.Proximo()) {
            const QString k = ChaveInconsistencia(log.TipoInscricaoEmpresa, log.InscricaoEmpresa, log.Pis, log.Categoria,
                                                  log.DataAdmissao);
            // A log entry with no matching link falls back to its own columns joined by colons.
            const QString item = chaves.value(
                k, QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(log.TipoInscricaoEmpresa, log.InscricaoEmpresa.trimmed(), log.Pis.trimmed(), log.Categoria,
                            log.DataAdmissao.trimmed()));
            // The message number is zero-padded to four digits, so 92 becomes "0092".
            const QString codigo = QString::number(log.NumeroMensagem).rightJustified(4, u'0');
            // ordem keeps the first time each item is seen, and motivos collects all of that
            // item's codes in log order.
            if (!motivos.contains(item)) ordem.append(item);
            // The log's own description is used when it is present. Otherwise the text is rebuilt
            // from the message catalogue as an error.
            motivos[item].append(codigo + QStringLiteral(" - ") +
                                 (log.DescricaoMensagem.trimmed().isEmpty() ? MontarMensagem(*BancoDados, codigo, tmErro).texto
                                                                            : log.DescricaoMensagem.trimmed()));
        }
    }
    // Links skipped for the account question come after the log entries. Each gets the question's
    // code, either appended to an existing item or as a new item.
    for (int i : pulados) {
        const QString item = cadastro.Vinculos[static_cast<size_t>(i)].Chave.Texto();
        if (!motivos.contains(item)) ordem.append(item);
        motivos[item].append(TextoCodigo(codigoPergunta));
    }
    for (const QString& item : ordem)
        EscreverRecusa(
            {.forma = TFormaRecusa::Item, .item = item, .texto = motivos.value(item).join(QStringLiteral(" | "))});
    // The return value is the number of distinct refused items, not the number of codes.
    return static_cast<int>(ordem.size());
}

// The open links of the establishment `e` (or of all with e < 0).
void ItensAbertos(const TCadastroMovimento& cadastro, int e, std::vector<int>* itens) {
    // Without an establishment the range is the whole link list. With one, it is that
    // establishment's half-open range [Primeiro, Fim).
    int ini = 0, fim = static_cast<int>(cadastro.Vinculos.size());
    if (e >= 0) {
        ini = cadastro.Empresas[static_cast<size_t>(e)].Primeiro;
        fim = cadastro.Empresas[static_cast<size_t>(e)].Fim;
    }
    for (int i = ini; i < fim; ++i)
        if (!EstadoFechado(cadastro.Vinculos[static_cast<size_t>(i)].Estado)) itens->push_back(i);
}

// The participant count is read from the register after marking. The exit code is 1 when anything
// was refused.
int Resumo(const TCadastroMovimento& cadastro, int recusados) {
    Escrever(QStringLiteral("Vínculos participantes: %1; recusados: %2.")
                 .arg(cadastro.ContarPorEstado({Numero(TEstadoMovimento::Participante)}))
                 .arg(recusados));
    return recusados > 0 ? 1 : 0;
}

// The register as the marking sees it, read without building the tree.
bool LerCadastro(TCadastroMovimento& cadastro) {
    if (cadastro.Ler()) return true;
    EscreverErro(QStringLiteral("Não foi possível montar a árvore: não existe responsável cadastrado ou a consulta falhou."));
    return false;
}

// The item of the k-th link given, or -1 after its refusal line (counted in *recusados).
int LocalizarVinculo(TCadastroMovimento& cadastro, const TAlvos& alvos, int k, int* recusados) {
    // A negative index means the key is not in the register. That key is refused with its text as
    // given, and the loop moves on.
    const int i = cadastro.LocalizarVinculo(alvos.vinculos[k]);
    if (i < 0)
        *recusados += EscreverRecusa(
            {.forma = TFormaRecusa::Item, .item = alvos.textos[k], .texto = QStringLiteral("Vínculo não encontrado.")});
    return i;
}

int Participate(const QStringList& args) {
    const TAlvos alvos = LerAlvos(args, true);
    TCadastroMovimento cadastro;
    // A register that cannot be read ends the command with exit 1 before any marking.
    if (!LerCadastro(cadastro)) return 1;
    TParticipacao participacao(cadastro);
    if (alvos.todos || alvos.empresa) {
        int e = -1;
        if (alvos.empresa) {
            e = cadastro.LocalizarEmpresa(alvos.tipo, alvos.inscricao);
            if (e < 0) {
                EscreverRecusa({.forma = TFormaRecusa::Item, .item = TextoEmpresa(alvos.tipo, alvos.inscricao), .texto = QStringLiteral("Estabelecimento não encontrado.")});
                return 1;
            }
        }
        // The first flag says whether the chosen establishment has situation 2; for --all it is
        // always false. The second flag marks this as a bulk preparation.
        switch (participacao.Preparar(e >= 0 && cadastro.Situacao(e) == 2, true)) {
            case TResultadoMarcacao::Falhou: return EscreverRecusa({.codigo = participacao.CodigoMensagem});
            case TResultadoMarcacao::ItemNaoModificavel:
                EscreverRecusa({.forma = TFormaRecusa::Item, .item = TextoEmpresa(alvos.tipo, alvos.inscricao), .texto = kItemNaoModificavel});
                return Resumo(cadastro, 1);
            default: break;
        }
        // A non-empty result is the code of the account-occurrence question. Empty means there is
        // no question, and marking proceeds as if forced.
        const QString pergunta =
            participacao.VerificarSituacao(alvos.empresa ? TEscopoMovimento::Empresa : TEscopoMovimento::Todos, e);
        const bool forcar = pergunta.isEmpty() || alvos.forcar;
        std::vector<int> itens;
        ItensAbertos(cadastro, e, &itens);
        QList<int> pulados;
        // When not forcing, the open links with account situation 3 are noted before marking, so
        // they can later be refused with the question's code.
        if (!forcar)
            for (int i : itens)
                if (cadastro.Vinculos[static_cast<size_t>(i)].SituacaoConta == 3) pulados.append(i);
        // The bulk call records each refused link in the closing inconsistency log. RelatarRecusas
        // reads that log back.
        const TResultadoMarcacao r =
            alvos.empresa ? participacao.ParticiparEmpresa(e, forcar) : participacao.ParticiparTudo(forcar);
        if (r == TResultadoMarcacao::ItemNaoModificavel) {
            EscreverRecusa({.forma = TFormaRecusa::Item, .item = TextoEmpresa(alvos.tipo, alvos.inscricao), .texto = kItemNaoModificavel});
            return Resumo(cadastro, 1);
        }
        // The questioned establishment itself was refused: nothing of it is marked.
        if (r == TResultadoMarcacao::NadaFeito) {
            EscreverRecusa({.forma = TFormaRecusa::Item, .item = TextoEmpresa(alvos.tipo, alvos.inscricao), .texto = QStringLiteral("Não é um estabelecimento.")});
            return Resumo(cadastro, 1);
        }
        // The refusals are the log entries for the open links plus the skipped ones, and their
        // distinct count decides the exit code.
        return Resumo(cadastro, RelatarRecusas(cadastro, itens, pulados, pergunta));
    }
    int recusados = 0;
    for (int k = 0; k < alvos.vinculos.size(); ++k) {
        const int i = LocalizarVinculo(cadastro, alvos, k, &recusados);
        if (i < 0) continue;
        // Preparation is repeated for each key, passing whether that link is closed, so the rules
        // apply link by link.
        const TResultadoMarcacao previo =
            participacao.Preparar(EstadoFechado(cadastro.Vinculos[static_cast<size_t>(i)].Estado), false);
        // No open collection: refused before any link is marked.
        if (previo == TResultadoMarcacao::Falhou) return EscreverRecusa({.codigo = participacao.CodigoMensagem});
        if (previo == TResultadoMarcacao::ItemNaoModificavel) {
            recusados +=
                EscreverRecusa({.forma = TFormaRecusa::Item, .item = alvos.textos[k], .texto = kItemNaoModificavel});
            continue;
        }
        const QString pergunta = participacao.VerificarSituacao(TEscopoMovimento::Vinculo, i);
        const bool forcar = pergunta.isEmpty() || alvos.forcar;
        const TResultadoMarcacao r = participacao.ParticiparVinculo(i, forcar);
        // A marked link is skipped silently. Only refusals produce a line.
        if (r == TResultadoMarcacao::Feito) continue;
        // NadaFeito means the link was left out because of the unanswered question, so the
        // question's code is shown. Other results use the participation's message code.
        recusados += EscreverRecusa({.forma = TFormaRecusa::Item, .item = alvos.textos[k], .texto = r == TResultadoMarcacao::NadaFeito ? TextoCodigo(pergunta)
                                                                               : Motivo(r, participacao.CodigoMensagem)});
    }
    return Resumo(cadastro, recusados);
}

int Unparticipate(const QStringList& args) {
    const TAlvos alvos = LerAlvos(args, false);
    TCadastroMovimento cadastro;
    if (!LerCadastro(cadastro)) return 1;
    TParticipacao participacao(cadastro);
    // Only links in the participant state are unmarked, whichever scope is chosen.
    const QList<int> participantes = {Numero(TEstadoMovimento::Participante)};
    if (alvos.todos) {
        // The --all form is a single operation: one failure is reported as a single refused
        // "--all" item.
        if (!participacao.DesmarcarTudo(participantes)) {
            EscreverRecusa({.forma = TFormaRecusa::Item, .item = QStringLiteral("--all"), .texto = Motivo(TResultadoMarcacao::Falhou, participacao.CodigoMensagem)});
            return Resumo(cadastro, 1);
        }
        return Resumo(cadastro, 0);
    }
    if (alvos.empresa) {
        const QString item = TextoEmpresa(alvos.tipo, alvos.inscricao);
        const int e = cadastro.LocalizarEmpresa(alvos.tipo, alvos.inscricao);
        if (e < 0) {
            EscreverRecusa({.forma = TFormaRecusa::Item, .item = item, .texto = QStringLiteral("Estabelecimento não encontrado.")});
            return Resumo(cadastro, 1);
        }
        const TResultadoMarcacao r = participacao.DesmarcarEmpresa(e, participantes);
        if (r == TResultadoMarcacao::Feito) return Resumo(cadastro, 0);
        // NadaFeito for an establishment means the located item is not an establishment. Other
        // failures show their message code.
        EscreverRecusa({.forma = TFormaRecusa::Item, .item = item, .texto = r == TResultadoMarcacao::NadaFeito ? QStringLiteral("Não é um estabelecimento.")
                                                         : Motivo(r, participacao.CodigoMensagem)});
        return Resumo(cadastro, 1);
    }
    int recusados = 0;
    for (int k = 0; k < alvos.vinculos.size(); ++k) {
        const int i = LocalizarVinculo(cadastro, alvos, k, &recusados);
        if (i < 0) continue;
        // Each given key is unmarked on its own. A refusal is counted and the loop continues with
        // the next key.
        const TResultadoMarcacao r = participacao.DesmarcarVinculo(i);
        if (r != TResultadoMarcacao::Feito) recusados += EscreverRecusa({.forma = TFormaRecusa::Item, .item = alvos.textos[k], .texto = Motivo(r, participacao.CodigoMensagem)});
    }
    return Resumo(cadastro, recusados);
}

// The same target syntax serves both commands. Only marking adds --force.
const QString kUsoParticipacao = QStringLiteral("--all | --establishment TIPO:INSCRICAO | TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa...");

const TRegistroComando kParticipate{
    {QStringLiteral("participate"), kUsoParticipacao + QStringLiteral(" [--force]"),
     QStringLiteral("Marca a participação no recolhimento aberto (todos os vínculos, os de um estabelecimento ou os "
                    "vínculos dados), com as regras da árvore. Uma linha por item recusado (ITEM, TAB, motivo); saída 1 "
                    "quando algum foi recusado. Sem --force, os vínculos com ocorrência de conta não são marcados "
                    "(recusados com o código da pergunta); com --force, são."),
     true, Participate}};

const TRegistroComando kUnparticipate{
    {QStringLiteral("unparticipate"), kUsoParticipacao,
     QStringLiteral("Desmarca a participação (todos, um estabelecimento ou os vínculos dados). Uma linha por item "
                    "recusado; saída 1 quando algum foi recusado."),
     true, Unparticipate}};

}  // namespace
}  // namespace kdvl::cli
