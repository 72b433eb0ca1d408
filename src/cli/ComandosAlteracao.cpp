// confirm-changes: the answer to the register changes the bank reported (a
// worker's name at the bank differing from the register), as the main window
// asks it on a pending-change node. establishment-key: what saving a new
// establishment with a key would do.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "register/Arvore.h"
#include "register/ChaveVinculo.h"
#include "register/Empresa.h"

namespace kdvl::cli {
namespace {

// Builds a link key from a tree item's own fields, in the order TChaveVinculo takes them. It is
// used only when no key was given, to collect the pending-change nodes.
TChaveVinculo ChaveDoItem(const TRecArvore& r) { return {r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao}; }

// Both flags are removed from the list before the keys are parsed, so only keys remain. Exactly
// one flag must be given: both or neither is a usage error. chaves and textos are filled in step,
// so textos[k] is always the normalized text (Texto()) of chaves[k].
int ConfirmChanges(const QStringList& args) {
    QStringList resto = args;
    // removeAll returns how many copies it removed, so a repeated flag counts the same as one.
    const bool manter = resto.removeAll(QStringLiteral("--keep-register")) > 0;
    const bool adotar = resto.removeAll(QStringLiteral("--adopt-bank-name")) > 0;
    if (manter == adotar) throw EUso{QStringLiteral("Informe --keep-register ou --adopt-bank-name.")};
    QList<TChaveVinculo> chaves;
    QStringList textos;
    for (const QString& texto : resto) {
        TChaveVinculo chave;
        // A leading dash is refused as a bad key, so an unknown option is not read as a key.
        if (texto.startsWith(u'-') || !TChaveVinculo::LerTexto(texto, &chave))
            throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
        chaves.append(chave);
        textos.append(chave.Texto());
    }
    // The tree must be built before LocalizarVinculo or Itens can be used. If it cannot be built,
    // no key is handled.
    if (!Arvore.Montar()) {
        EscreverErro(QStringLiteral("Não foi possível montar a árvore: não existe responsável cadastrado ou a consulta falhou."));
        return kSaidaRecusada;
    }
    // Without keys: every link with a pending change, in the tree's order.
    if (chaves.isEmpty()) {
        for (const TRecArvore& r : Arvore.Itens()) {
            if (r.TipoNo != kNoAlteracao) continue;
            const TChaveVinculo c = ChaveDoItem(r);
            // Comparing the normalized texts drops repeats: a link that shows up on two
            // pending-change nodes gives one entry.
            if (textos.contains(c.Texto())) continue;
            chaves.append(c);
            textos.append(c.Texto());
        }
    }
    int feitos = 0;
    int recusados = 0;
    for (int k = 0; k < chaves.size(); ++k) {
        const TChaveVinculo& c = chaves[k];
        // The search looks only at kNoAlteracao nodes. A key with no pending change is refused on
        // its own line, and the loop goes on to the next key. When the search succeeds, Arvore.No
        // holds the node it found.
        if (!Arvore.LocalizarVinculo(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao, kNoAlteracao)) {
            EscreverRecusa({.forma = TFormaRecusa::Item,
                            .item = textos[k],
                            .texto = QStringLiteral("Nenhuma alteração cadastral pendente para o vínculo.")});
            ++recusados;
            continue;
        }
        TNoArvore* no = Arvore.No;
        // The node's text is read before ConfirmarAlteracaoPendente runs, and it is printed as the
        // bank's name whichever flag was chosen.
        const QString nomeBanco = no->Texto.trimmed();
        // adotar true takes the bank's name and false keeps the register's. A refusal reports the
        // tree's CodigoMensagem on the item's own line.
        if (!Arvore.ConfirmarAlteracaoPendente(no, adotar)) {
            EscreverRecusa({.forma = TFormaRecusa::Item, .item = textos[k], .codigo = Arvore.CodigoMensagem});
            ++recusados;
            continue;
        }
        Escrever(textos[k] + u'\t' +
                 (adotar ? QStringLiteral("nome da NORVA adotado: ") + nomeBanco
                         : QStringLiteral("nome do cadastro mantido; alteração confirmada (%1)").arg(nomeBanco)));
        ++feitos;
    }
    Escrever(QStringLiteral("Alterações resolvidas: %1; recusadas: %2.").arg(feitos).arg(recusados));
    // One refused key makes the exit code kSaidaRecusada even when others succeeded. For example,
    // with 3 keys and 1 refused the summary reads 2; 1. With no keys and no pending node the
    // summary is 0; 0 and the exit code is 0.
    return recusados > 0 ? kSaidaRecusada : 0;
}

// Exactly one TIPO:INSCRICAO argument is accepted. The number goes back to decimal text, so
// "1:00123" is checked as "123".
int EstablishmentKey(const QStringList& args) {
    if (args.size() != 1) throw EUso{QStringLiteral("Informe um estabelecimento: TIPO:INSCRICAO.")};
    const auto [tipo, inscricao] = ExigirTipoInscricao(args[0]);
    TEmpresa consulta;
    // Livre and PromoverResponsavel both exit 0. Existente and Falha fall through to the refusal
    // built from the query's CodigoMensagem.
    switch (consulta.VerificarChaveNova(tipo, QString::number(inscricao))) {
        case TChaveNovaEmpresa::Livre: Escrever(QStringLiteral("livre: um novo estabelecimento")); return 0;
        case TChaveNovaEmpresa::PromoverResponsavel:
            // The query object's RazaoSocial is read after VerificarChaveNova and printed trimmed.
            Escrever(QStringLiteral("responsável: a inclusão o torna também estabelecimento (%1)").arg(consulta.RazaoSocial.trimmed()));
            return 0;
        case TChaveNovaEmpresa::Existente:
        case TChaveNovaEmpresa::Falha: break;
    }
    return EscreverRecusa({.codigo = consulta.CodigoMensagem});
}

const TRegistroComando kConfirmChanges{
    {QStringLiteral("confirm-changes"), QStringLiteral("--keep-register | --adopt-bank-name [TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa...]"),
     QStringLiteral("Responde às alterações cadastrais pendentes (nome do trabalhador na NORVA diferente do cadastro) dos "
                    "vínculos dados, ou de todos: --keep-register mantém o nome do cadastro e confirma a alteração (consta "
                    "do relatório de alterações cadastrais); --adopt-bank-name adota o nome da NORVA, que deve passar na "
                    "regra do nome do trabalhador. Uma linha por vínculo e um resumo; saída 1 quando algum foi recusado."),
     true, ConfirmChanges}};

const TRegistroComando kEstablishmentKey{
    {QStringLiteral("establishment-key"), QStringLiteral("TIPO:INSCRICAO"),
     QStringLiteral("Diz o que a inclusão de um estabelecimento com esta chave faria: livre (nova linha), responsável "
                    "(a linha do responsável passa a ser também estabelecimento) ou recusada (empresa já cadastrada, "
                    "saída 1). Não grava nada."),
     true, EstablishmentKey}};

}  // namespace
}  // namespace kdvl::cli
