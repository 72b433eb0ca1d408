// Participation as the tree offers it: each command finds its node's link or
// establishment and runs TParticipacao (register/Participacao.h) over the
// tree's items; the tree's icons follow the writes as an observer of the states.
#include "register/Arvore.h"

#include "core/Sistema.h"
#include "register/Responsavel.h"
#include "register/Vinculo.h"

namespace kdvl {

// Builds the movement register from the tree's items, indexing the tree first if needed. Each
// establishment item adds one establishment and the worker items in its range. For each worker it
// records the key, the state, the account status, and whether `alteracoes_` holds a pending change
// for that key.
void TArvore::PreencherCadastro(TCadastroMovimento& cadastro) {
    if (!indexado_) Indexar();
    for (int e = 0; e < Quantidade(); ++e) {
        const TRecArvore& emp = itens_[static_cast<size_t>(e)];
        // An establishment node with no parent, the root, is never put in the register.
        // `EmpresaNoCadastro` applies the same test, so the two stay in step.
        if (!emp.EhEmpresa() || !emp.No->pai_) continue;
        TEmpresaCadastro empresa;
        empresa.Tipo = emp.TipoInscricao;
        empresa.Inscricao = emp.Inscricao;
        empresa.SituacaoConta = emp.SituacaoConta;
        std::vector<TVinculoCadastro> vinculos;
        // Only worker items inside the establishment's range become its links. Other kinds of item
        // found in the range are skipped.
        const auto [ini, fim] = FaixaTrabalhadores(e);
        for (int k = ini; k < fim; ++k) {
            const TRecArvore& r = itens_[static_cast<size_t>(k)];
            if (!r.EhTrabalhador()) continue;
            TVinculoCadastro v;
            v.Chave = r.Chave();
            v.Estado = r.Estado;
            v.SituacaoConta = r.SituacaoConta;
            v.AlteracaoPendente = alteracoes_.contains(v.Chave);
            vinculos.push_back(v);
        }
        cadastro.Adicionar(empresa, vinculos);
        // Moves the loop past the worker range so those items are not scanned again as
        // establishments. For example, with e=3 and a range of [4,9), e becomes 8 and the next
        // pass starts at 9. The max keeps e from moving backwards when the range is empty.
        e = std::max(e, fim - 1);
    }
}

// Maps a tree index to the link's position in a register built by `PreencherCadastro`, looking it
// up by key. A negative index or a non-worker item gives -1; otherwise the result is whatever
// `LocalizarVinculo` returns.
int TArvore::VinculoNoCadastro(const TCadastroMovimento& cadastro, int indice) const {
    if (indice < 0 || !itens_[static_cast<size_t>(indice)].EhTrabalhador()) return -1;
    return cadastro.LocalizarVinculo(itens_[static_cast<size_t>(indice)].Chave());
}

// Maps a tree index to the establishment's position in the register by inscription type and
// number. A negative index, a non-establishment item or the root all give -1.
int TArvore::EmpresaNoCadastro(const TCadastroMovimento& cadastro, int indice) const {
    if (indice < 0) return -1;
    const TRecArvore& r = itens_[static_cast<size_t>(indice)];
    if (!r.EhEmpresa() || !r.No->pai_) return -1;
    return cadastro.LocalizarEmpresa(r.TipoInscricao, r.Inscricao);
}

// ---------------------------------------------------------------- preconditions and questions

TResultadoMarcacao TArvore::PrepararParticipacao(TNoArvore* no) {
    // The register here is left empty. `Preparar` is given only two facts: whether the node's icon
    // is closed, and whether the node is at level 1 or above. A null node counts as not closed and
    // as top level.
    TCadastroMovimento cadastro;
    TParticipacao participacao(cadastro);
    const TResultadoMarcacao r = participacao.Preparar(no && IconeFechado(no->Icone), !no || no->Nivel() <= 1);
    CodigoMensagem = participacao.CodigoMensagem;
    return r;
}

// The register is rebuilt from the tree on each call. A modo of 0 checks everything, 1 checks the
// node's establishment, and any other value checks the node's link.
QString TArvore::VerificarSituacao(TNoArvore* no, int modo) {
    TCadastroMovimento cadastro;
    PreencherCadastro(cadastro);
    TParticipacao participacao(cadastro);
    if (modo == 0) return participacao.VerificarSituacao(TEscopoMovimento::Todos, -1);
    const int i = IndiceDoNo(no);
    if (modo == 1) return participacao.VerificarSituacao(TEscopoMovimento::Empresa, EmpresaNoCadastro(cadastro, i));
    return participacao.VerificarSituacao(TEscopoMovimento::Vinculo, VinculoNoCadastro(cadastro, i));
}

bool TArvore::ValidarParticipacao(int modo, TVinculo* vinculo, const QString& origem, TResponsavel* responsavel) {
    TCadastroMovimento cadastro;
    PreencherCadastro(cadastro);
    TParticipacao participacao(cadastro);
    const bool ok = participacao.ValidarParticipacao(modo, vinculo, origem, responsavel);
    CodigoMensagem = participacao.CodigoMensagem;
    return ok;
}

// Only records a closing failure, so the register is left unfilled. The resulting message code is
// copied to the tree.
void TArvore::RegistrarFalhaFechamento(const QString& codigo, TVinculo* vinculo, TResponsavel* responsavel) {
    TCadastroMovimento cadastro;
    TParticipacao participacao(cadastro);
    participacao.RegistrarFalhaFechamento(codigo, vinculo, responsavel);
    CodigoMensagem = participacao.CodigoMensagem;
}

// ---------------------------------------------------------------- marking and unmarking

namespace {

// Runs one participation command over the tree's register and copies its code out.
template <typename F>
auto Executar(TArvore& arvore, F&& comando) {
    // Each command gets a register freshly filled from the tree's current items. The lambdas map
    // node indices through this same register `c`, so the positions they pass agree with it.
    TCadastroMovimento cadastro;
    arvore.PreencherCadastro(cadastro);
    TParticipacao participacao(cadastro);
    const auto r = comando(cadastro, participacao);
    // The message code is copied whether the command succeeded or failed. Callers read
    // `CodigoMensagem` after the call.
    arvore.CodigoMensagem = participacao.CodigoMensagem;
    return r;
}

}  // namespace

TResultadoMarcacao TArvore::ParticiparVinculo(TNoArvore* no, bool forcar) {
    // The node's index is taken before the register is built. The lambda captures it by reference
    // and converts it inside `Executar`.
    const int i = IndiceDoNo(no);
    return Executar(*this, [&](TCadastroMovimento& c, TParticipacao& p) {
        return p.ParticiparVinculo(VinculoNoCadastro(c, i), forcar);
    });
}

TResultadoMarcacao TArvore::ParticiparEmpresa(TNoArvore* no, bool forcar) {
    const int e = IndiceDoNo(no);
    return Executar(*this, [&](TCadastroMovimento& c, TParticipacao& p) {
        return p.ParticiparEmpresa(EmpresaNoCadastro(c, e), forcar);
    });
}

TResultadoMarcacao TArvore::ParticiparTudo(bool forcar) {
    // `IrParaPrimeiro` is called before the command runs over the whole register.
    IrParaPrimeiro();
    return Executar(*this, [&](TCadastroMovimento&, TParticipacao& p) { return p.ParticiparTudo(forcar); });
}

TResultadoMarcacao TArvore::DesmarcarVinculo(TNoArvore* no) {
    const int i = IndiceDoNo(no);
    return Executar(*this, [&](TCadastroMovimento& c, TParticipacao& p) { return p.DesmarcarVinculo(VinculoNoCadastro(c, i)); });
}

TResultadoMarcacao TArvore::DesmarcarEmpresa(TNoArvore* no, const QList<int>& estados) {
    const int e = IndiceDoNo(no);
    return Executar(*this, [&](TCadastroMovimento& c, TParticipacao& p) {
        return p.DesmarcarEmpresa(EmpresaNoCadastro(c, e), estados);
    });
}

bool TArvore::DesmarcarTudo(const QList<int>& estados) {
    // The command's result is returned as a bool.
    return Executar(*this, [&](TCadastroMovimento&, TParticipacao& p) { return p.DesmarcarTudo(estados); });
}

bool TArvore::RetirarVinculo(TNoArvore* no) {
    const int i = IndiceDoNo(no);
    return Executar(*this, [&](TCadastroMovimento& c, TParticipacao& p) { return p.RetirarVinculo(VinculoNoCadastro(c, i)); });
}

bool TArvore::FecharVinculo(TNoArvore* no) {
    const int i = IndiceDoNo(no);
    return Executar(*this, [&](TCadastroMovimento& c, TParticipacao& p) { return p.FecharVinculo(VinculoNoCadastro(c, i)); });
}

}  // namespace kdvl
