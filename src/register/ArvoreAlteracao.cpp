// Register changes reported by the bank, as the tree shows them: a pending
// name change under its link, answered once for the link.
#include "register/Arvore.h"

#include "register/AlteracaoCadastral.h"
#include "register/RegrasCadastro.h"

namespace kdvl {

bool TArvore::ConfirmarAlteracaoPendente(TNoArvore* no, bool adotarNomeBanco, TNoArvore** trabalhador) {
    CodigoMensagem.clear();
    if (trabalhador) *trabalhador = no ? no->Pai() : nullptr;
    const TRecArvore* item = ItemDoNo(no);
    if (!item || item->TipoNo != kNoAlteracao || !no->Pai()) {
        CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    const TRecArvore chave = *item;
    TNoArvore* noTrabalhador = no->Pai();
    const QString nomeBanco = no->Texto;
    if (adotarNomeBanco) {
        CodigoMensagem = TRegrasCadastro::ValidarNome(nomeBanco);
        if (!CodigoMensagem.isEmpty()) return false;
    }
    TAlteracaoCadastral alteracao;
    if (!alteracao.ConfirmarAlteracao(chave.TipoInscricao, chave.Categoria,
                                      adotarNomeBanco ? QStringLiteral("N") : QStringLiteral("S"), nomeBanco,
                                      chave.DataAdmissao, chave.Pis, chave.Inscricao)) {
        CodigoMensagem = alteracao.CodigoMensagem;
        return false;
    }
    // The register holds the decision: the link's pending changes leave the tree.
    if (adotarNomeBanco) RenomearNo(nomeBanco.trimmed(), kNoTrabalhador, noTrabalhador);
    for (int i = noTrabalhador->QuantidadeFilhos() - 1; i >= 0; --i) RemoverNo(noTrabalhador->Filho(i));
    return true;
}

}  // namespace kdvl
