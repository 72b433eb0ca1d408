// participate and unparticipate: the register tree's marking and unmarking of
// the links that take part in the open collection.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "core/Inconsistencia.h"
#include "register/Arvore.h"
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
        const QStringList partes = resto[1].split(u':');
        bool okTipo = false, okInscricao = false;
        if (partes.size() == 2 && partes[1].size() <= 14) {
            a.tipo = partes[0].toInt(&okTipo);
            a.inscricao = partes[1].toLongLong(&okInscricao);
        }
        if (!okTipo || !okInscricao || (a.tipo != 1 && a.tipo != 2) || a.inscricao <= 0)
            throw EUso{QStringLiteral("Estabelecimento inválido: %1 (TIPO:INSCRICAO)").arg(resto[1])};
        a.empresa = true;
        return a;
    }
    for (const QString& texto : resto) {
        TChaveVinculo chave;
        if (!TChaveVinculo::LerTexto(texto, &chave))
            throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
        a.vinculos.append(chave);
        a.textos.append(chave.Texto());
    }
    return a;
}

QString TextoEmpresa(int tipo, qint64 inscricao) {
    return QStringLiteral("%1:%2").arg(tipo).arg(QString::number(inscricao).rightJustified(tipo == 2 ? 12 : 14, u'0'));
}

QString TextoCodigo(const QString& codigo) {
    return codigo + QStringLiteral(" - ") + MontarMensagem(*BancoDados, codigo, tmErro).texto;
}

// One refusal line: the item, a tab, why.
int Recusar(const QString& item, const QString& motivo) {
    Escrever(item + u'\t' + motivo);
    return 1;
}

QString Motivo(TResultadoMarcacao r, const QString& codigo) {
    if (r == TResultadoMarcacao::ItemNaoModificavel) return kItemNaoModificavel;
    return TextoCodigo(codigo.isEmpty() ? kCodigoErroBanco : codigo);
}

// The links of the tree (not closed nor collected) of one establishment, or of
// all, by the columns the closing inconsistencies carry.
QString ChaveInconsistencia(const QString& tipo, const QString& inscricao, const QString& pis, const QString& categoria,
                            const QString& admissao) {
    auto numero = [](const QString& s) { return QString::number(s.trimmed().toLongLong()); };
    return QStringList{numero(tipo), numero(inscricao), numero(pis), numero(categoria), admissao.trimmed()}.join(u'|');
}

// The marking of many links records each refusal as a closing inconsistency:
// one line per link, its codes in recording order. Links left out because the
// account-occurrence question was answered "no" are refused with its code.
int RelatarRecusas(const std::vector<int>& itens, const QList<int>& pulados, const QString& codigoPergunta) {
    QHash<QString, QString> chaves;
    for (int i : itens) {
        const TRecArvore& r = Arvore.Itens()[static_cast<size_t>(i)];
        const TChaveVinculo c{r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao};
        chaves.insert(ChaveInconsistencia(QString::number(r.TipoInscricao), QString::number(r.Inscricao),
                                          QString::number(r.Pis), QString::number(r.Categoria),
                                          FormatarDataHora(QStringLiteral("ddmmyyyy"), r.DataAdmissao)),
                      c.Texto());
    }
    QStringList ordem;
    QHash<QString, QStringList> motivos;
    TInconsistencia log;
    log.FiltroArquivo = QString::number(iaFechamento);
    if (!log.Listar()) throw std::runtime_error("Não foi possível ler as inconsistências do fechamento.");
    if (log.Quantidade() > 0) {
        for (log.Primeiro(); !log.Fim(); log.Proximo()) {
            const QString k = ChaveInconsistencia(log.TipoInscricaoEmpresa, log.InscricaoEmpresa, log.Pis, log.Categoria,
                                                  log.DataAdmissao);
            const QString item = chaves.value(
                k, QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(log.TipoInscricaoEmpresa, log.InscricaoEmpresa.trimmed(), log.Pis.trimmed(), log.Categoria,
                            log.DataAdmissao.trimmed()));
            const QString codigo = QString::number(log.NumeroMensagem).rightJustified(4, u'0');
            if (!motivos.contains(item)) ordem.append(item);
            motivos[item].append(codigo + QStringLiteral(" - ") +
                                 (log.DescricaoMensagem.trimmed().isEmpty() ? MontarMensagem(*BancoDados, codigo, tmErro).texto
                                                                            : log.DescricaoMensagem.trimmed()));
        }
    }
    for (int i : pulados) {
        const TRecArvore& r = Arvore.Itens()[static_cast<size_t>(i)];
        const QString item = TChaveVinculo{r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao}.Texto();
        if (!motivos.contains(item)) ordem.append(item);
        motivos[item].append(TextoCodigo(codigoPergunta));
    }
    for (const QString& item : ordem) Escrever(item + u'\t' + motivos.value(item).join(QStringLiteral(" | ")));
    return static_cast<int>(ordem.size());
}

bool Fechado(int estado) { return estado == 2 || estado == 3; }

// The open worker items of the establishment item `e` (or of all with e < 0).
void ItensAbertos(int e, std::vector<int>* itens) {
    const auto& todos = Arvore.Itens();
    for (int i = 0; i < static_cast<int>(todos.size()); ++i) {
        const TRecArvore& r = todos[static_cast<size_t>(i)];
        if (!r.EhTrabalhador() || Fechado(r.Estado)) continue;
        if (e >= 0 && !r.MesmoEmpregador(todos[static_cast<size_t>(e)])) continue;
        itens->push_back(i);
    }
}

int Resumo(int recusados) {
    Escrever(QStringLiteral("Vínculos participantes: %1; recusados: %2.")
                 .arg(Arvore.ContarPorEstado({1}))
                 .arg(recusados));
    return recusados > 0 ? 1 : 0;
}

int Participate(const QStringList& args) {
    const TAlvos alvos = LerAlvos(args, true);
    if (!Arvore.Montar()) {
        EscreverErro(QStringLiteral("Não foi possível montar a árvore: não existe responsável cadastrado ou a consulta falhou."));
        return 1;
    }
    if (alvos.todos || alvos.empresa) {
        int e = -1;
        TNoArvore* no = Arvore.Raiz();
        if (alvos.empresa) {
            if (!Arvore.LocalizarEmpresa(alvos.tipo, alvos.inscricao)) {
                Recusar(TextoEmpresa(alvos.tipo, alvos.inscricao), QStringLiteral("Estabelecimento não encontrado."));
                return 1;
            }
            no = Arvore.No;
            e = Arvore.Indice;
        }
        switch (Arvore.PrepararParticipacao(no)) {
            case TResultadoMarcacao::Falhou: EscreverErro(TextoCodigo(Arvore.CodigoMensagem)); return kSaidaRecusada;
            case TResultadoMarcacao::ItemNaoModificavel:
                Recusar(TextoEmpresa(alvos.tipo, alvos.inscricao), kItemNaoModificavel);
                return Resumo(1);
            default: break;
        }
        const QString pergunta = Arvore.VerificarSituacao(no, alvos.empresa ? 1 : 0);
        const bool forcar = pergunta.isEmpty() || alvos.forcar;
        std::vector<int> itens;
        ItensAbertos(e, &itens);
        QList<int> pulados;
        if (!forcar)
            for (int i : itens)
                if (Arvore.Itens()[static_cast<size_t>(i)].SituacaoConta == 3) pulados.append(i);
        const TResultadoMarcacao r = alvos.empresa ? Arvore.ParticiparEmpresa(no, forcar) : Arvore.ParticiparTudo(forcar);
        if (r == TResultadoMarcacao::ItemNaoModificavel) {
            Recusar(TextoEmpresa(alvos.tipo, alvos.inscricao), kItemNaoModificavel);
            return Resumo(1);
        }
        // The questioned establishment itself was refused: nothing of it is marked.
        if (r == TResultadoMarcacao::NadaFeito) {
            Recusar(TextoEmpresa(alvos.tipo, alvos.inscricao), QStringLiteral("Não é um estabelecimento."));
            return Resumo(1);
        }
        return Resumo(RelatarRecusas(itens, pulados, pergunta));
    }
    int recusados = 0;
    for (int k = 0; k < alvos.vinculos.size(); ++k) {
        const TChaveVinculo& c = alvos.vinculos[k];
        if (!Arvore.LocalizarVinculo(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao)) {
            recusados += Recusar(alvos.textos[k], QStringLiteral("Vínculo não encontrado."));
            continue;
        }
        TNoArvore* no = Arvore.No;
        const TResultadoMarcacao previo = Arvore.PrepararParticipacao(no);
        // No open collection: refused before any link is marked.
        if (previo == TResultadoMarcacao::Falhou) {
            EscreverErro(TextoCodigo(Arvore.CodigoMensagem));
            return kSaidaRecusada;
        }
        if (previo == TResultadoMarcacao::ItemNaoModificavel) {
            recusados += Recusar(alvos.textos[k], kItemNaoModificavel);
            continue;
        }
        const QString pergunta = Arvore.VerificarSituacao(no, 2);
        const bool forcar = pergunta.isEmpty() || alvos.forcar;
        const TResultadoMarcacao r = Arvore.ParticiparVinculo(no, forcar);
        if (r == TResultadoMarcacao::Feito) continue;
        recusados += Recusar(alvos.textos[k], r == TResultadoMarcacao::NadaFeito ? TextoCodigo(pergunta)
                                                                               : Motivo(r, Arvore.CodigoMensagem));
    }
    return Resumo(recusados);
}

int Unparticipate(const QStringList& args) {
    const TAlvos alvos = LerAlvos(args, false);
    if (!Arvore.Montar()) {
        EscreverErro(QStringLiteral("Não foi possível montar a árvore: não existe responsável cadastrado ou a consulta falhou."));
        return 1;
    }
    if (alvos.todos) {
        if (!Arvore.DesmarcarTudo({1})) {
            Recusar(QStringLiteral("--all"), Motivo(TResultadoMarcacao::Falhou, Arvore.CodigoMensagem));
            return Resumo(1);
        }
        return Resumo(0);
    }
    if (alvos.empresa) {
        const QString item = TextoEmpresa(alvos.tipo, alvos.inscricao);
        if (!Arvore.LocalizarEmpresa(alvos.tipo, alvos.inscricao)) {
            Recusar(item, QStringLiteral("Estabelecimento não encontrado."));
            return Resumo(1);
        }
        const TResultadoMarcacao r = Arvore.DesmarcarEmpresa(Arvore.No, {1});
        if (r == TResultadoMarcacao::Feito) return Resumo(0);
        Recusar(item, r == TResultadoMarcacao::NadaFeito ? QStringLiteral("Não é um estabelecimento.")
                                                         : Motivo(r, Arvore.CodigoMensagem));
        return Resumo(1);
    }
    int recusados = 0;
    for (int k = 0; k < alvos.vinculos.size(); ++k) {
        const TChaveVinculo& c = alvos.vinculos[k];
        if (!Arvore.LocalizarVinculo(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao)) {
            recusados += Recusar(alvos.textos[k], QStringLiteral("Vínculo não encontrado."));
            continue;
        }
        const TResultadoMarcacao r = Arvore.DesmarcarVinculo(Arvore.No);
        if (r != TResultadoMarcacao::Feito) recusados += Recusar(alvos.textos[k], Motivo(r, Arvore.CodigoMensagem));
    }
    return Resumo(recusados);
}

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
