/*
 * Holds the process-wide tree of the register: the responsible party at the root, establishments
 * below it, workers below those and pending name changes below the workers. Each node is paired
 * with a flat item in itens_. An establishment's worker and change items directly follow its own
 * item, and the range look-ups depend on that. Hashes from employer or link key to item index are
 * rebuilt by Indexar whenever indexado_ is cleared. Montar fills nodes and items from one query,
 * and the Selecionar family copies an item into the tree's current fields. Structural and icon
 * changes reach registered observers as before/after pairs, and state changes made elsewhere
 * arrive through EstadosAlterados.
 */
#include "register/Arvore.h"

#include "core/Configuracao.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "register/EstadoMovimento.h"
#include "register/Participacao.h"

#include <algorithm>
#include <unordered_set>

namespace kdvl {

// The single instance; its constructor registers it for state-change notices.
TArvore Arvore;

namespace {

// A null account situation becomes -1, so it is kept apart from a stored 0.
qint16 SituacaoOuMenosUm(const TCampo& c) { return c.Nulo() ? qint16(-1) : static_cast<qint16>(c.Inteiro()); }

bool Contem(const QList<int>& estados, int estado) { return estados.contains(estado); }

// Counts Montar calls, failed ones included; it is read through Montagens().
int montagens = 0;

}  // namespace

// Registrado and any state not listed get the plain worker icon.
int IconeTrabalhador(int estado) {
    switch (static_cast<TEstadoMovimento>(estado)) {
        case TEstadoMovimento::Participante: return icoTrabalhadorParticipante;
        case TEstadoMovimento::Fechado: return icoTrabalhadorFechado;
        case TEstadoMovimento::Recolhido: return icoTrabalhadorRecolhido;
        default: return icoTrabalhador;
    }
}

// Takes the numbers SituacaoPelosEstados returns; 1 and 2 have icons of their own, and any other
// value gets the plain one.
int IconeEmpresa(int situacao) {
    switch (situacao) {
        case 1: return icoEmpresaParticipante;
        case 2: return icoEmpresaFechada;
        default: return icoEmpresa;
    }
}

// Counts ancestors: root 0, establishment 1, worker 2, pending change 3.
int TNoArvore::Nivel() const {
    int n = 0;
    for (const TNoArvore* p = pai_; p; p = p->pai_) ++n;
    return n;
}

TArvore::TArvore() { AdicionarObservadorEstado(this); }
TArvore::~TArvore() { RemoverObservadorEstado(this); }

int TArvore::Montagens() { return montagens; }

TIbxUtils& TArvore::Db() {
    // The tree lives for the whole process while the connection may be replaced.
    Conexao = BancoDados;
    // Throwing here lets every caller's catch block handle a missing connection.
    if (!Conexao) throw FalhaBanco(QStringLiteral("Banco de dados não conectado"));
    return *Conexao;
}

// The type goes into bits 48 and up and is XORed with the registration number. Example: type 1,
// registration 123 gives 281474976710656 ^ 123 = 281474976710779. Keys stay distinct while
// registrations are below 2^48.
qint64 TArvore::ChaveEmpregador(int tipo, qint64 inscricao) { return (static_cast<qint64>(tipo) << 48) ^ inscricao; }

TNoArvore* TArvore::Raiz(int i) const {
    // An out-of-range index gives null instead of throwing.
    return i >= 0 && i < QuantidadeRaizes() ? raizes_[static_cast<size_t>(i)].get() : nullptr;
}

void TArvore::AdicionarObservador(TObservadorArvore* observador) {
    // Duplicates are ignored, so each observer is notified once per event.
    if (!observadores_.contains(observador)) observadores_.append(observador);
}

void TArvore::RemoverObservador(TObservadorArvore* observador) { observadores_.removeAll(observador); }

// ---------------------------------------------------------------- index

void TArvore::Indexar() {
    // A full rebuild. It is needed after any insert or erase in the middle of itens_, because
    // those shift the indices the maps hold. The capacity reserved for establishments assumes
    // about one per eight items.
    empresas_.clear();
    primeiroTrabalhador_.clear();
    vinculos_.clear();
    alteracoes_.clear();
    empresas_.reserve(static_cast<qsizetype>(itens_.size() / 8 + 1));
    vinculos_.reserve(static_cast<qsizetype>(itens_.size()));
    indexado_ = true;
    for (int i = 0; i < Quantidade(); ++i) {
        // Each node's back-pointer is refreshed for the same reason; IndiceDoNo checks it against
        // the item before trusting it.
        itens_[static_cast<size_t>(i)].No->item_ = i;
        IndexarItem(i);
    }
}

// The look-ups of one item: its establishment, the first worker item of its
// employer, its link or register change (the first item of a key is the one found).
void TArvore::IndexarItem(int i) {
    const TRecArvore& r = itens_[static_cast<size_t>(i)];
    const qint64 emp = ChaveEmpregador(r.TipoInscricao, r.Inscricao);
    // The root has no parent. When the root and an establishment share an employer, only the
    // level-1 item is stored, so LocalizarEmpresa lands on the establishment.
    if (r.EhEmpresa() && r.No->pai_ && !empresas_.contains(emp)) empresas_.insert(emp, i);
    if (r.EhDeTrabalhador()) {
        if (!primeiroTrabalhador_.contains(emp)) primeiroTrabalhador_.insert(emp, i);
        // Worker items and pending-change items go to separate maps, and both count for the
        // employer's first worker. Only the first item of each key is kept.
        auto& mapa = r.TipoNo == kNoTrabalhador ? vinculos_ : alteracoes_;
        const TChaveVinculo k = r.Chave();
        if (!mapa.contains(k)) mapa.insert(k, i);
    }
}

void TArvore::AnexarItem(const TRecArvore& item) {
    const int i = Quantidade();
    itens_.push_back(item);
    item.No->item_ = i;
    // Appending shifts no index, so a built index is extended in place; an unbuilt one is rebuilt
    // in full at the next look-up.
    if (indexado_) IndexarItem(i);
}

int TArvore::IndiceDoNo(const TNoArvore* no) {
    if (!no) return -1;
    if (!indexado_) Indexar();
    const int i = no->item_;
    // A stale back-pointer (the node's item moved or was erased) gives -1 instead of a wrong item.
    if (i < 0 || i >= Quantidade() || itens_[static_cast<size_t>(i)].No != no) return -1;
    return i;
}

const TRecArvore* TArvore::ItemDoNo(const TNoArvore* no) {
    const int i = IndiceDoNo(no);
    return i < 0 ? nullptr : &itens_[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------- nodes

TNoArvore* TArvore::CriarNo(TNoArvore* pai, const QString& texto, int icone, bool avisar) {
    // Nodes are owned through unique_ptr by the parent's child list, or by raizes_ for a root. New
    // nodes always go at the end.
    auto& lista = pai ? pai->filhos_ : raizes_;
    const int posicao = static_cast<int>(lista.size());
    // Montar passes false because observers get one whole reset around it instead.
    if (avisar)
        for (auto* o : observadores_) o->AntesInserir(pai, posicao);
    auto no = std::make_unique<TNoArvore>();
    no->Texto = texto;
    no->Icone = icone;
    no->pai_ = pai;
    no->posicao_ = posicao;
    TNoArvore* p = no.get();
    lista.push_back(std::move(no));
    if (avisar)
        for (auto* o : observadores_) o->DepoisInserir(p);
    return p;
}

void TArvore::AvisarAlterado(TNoArvore* no) {
    for (auto* o : observadores_) o->NoAlterado(no);
}

void TArvore::Limpar() {
    for (auto* o : observadores_) o->AntesReiniciar();
    EsvaziarItens();
    for (auto* o : observadores_) o->DepoisReiniciar();
}

// Indexing the empty list marks the index as built, so AnexarItem keeps it current while Montar
// appends. Only the selected index and node are reset; the other selected fields keep their
// values.
void TArvore::EsvaziarItens() {
    itens_.clear();
    raizes_.clear();
    Indexar();
    Indice = -1;
    No = nullptr;
}

bool TArvore::Montar(const TProgressoArvore& progresso) {
    ++montagens;
    // AntesReiniciar here is paired with DepoisReiniciar at the end on every path. After a
    // failure, whatever was built before it stays in the tree.
    for (auto* o : observadores_) o->AntesReiniciar();
    EsvaziarItens();
    bool ok = false;
    try {
        TIbxUtils& db = Db();
        // These counts only size the reservation below.
        const qint64 empresas = db.Consultar(QStringLiteral(
            "SELECT COUNT(NU_INSCRICAO) AS TOTAL_EMPRESA FROM SFGTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('E','A')"))
                                    ->Campo(0).Inteiro64();
        const qint64 alteracoes = db.Consultar(QStringLiteral(
            "SELECT COUNT(NU_INSCRICAO) AS TOTAL_ALTCAD FROM SFGTBG05_ALTERACAO_CADASTRAL"))->Campo(0).Inteiro64();
        auto ds = db.Consultar(ConsultaCadastro());
        const int total = ds->Quantidade();
        // An empty result is a failure; it is logged below and Montar returns false.
        if (total == 0) throw EFalha(QStringLiteral("Não existe responsável cadastrado."));
        itens_.reserve(static_cast<size_t>(total + empresas + alteracoes + 2));

        const int cTipo = ds->IndiceCampo(QStringLiteral("NU_TIPO_INSO_EMPRA"));
        const int cInscricao = ds->IndiceCampo(QStringLiteral("NU_INSCRICAO"));
        const int cRazao = ds->IndiceCampo(QStringLiteral("NO_RAZAO_SOCIAL"));
        const int cPis = ds->IndiceCampo(QStringLiteral("PIS"));
        const int cNome = ds->IndiceCampo(QStringLiteral("NO_EMPREGADO"));
        const int cEstado = ds->IndiceCampo(QStringLiteral("IC_ESTADO_MOVIMENTO"));
        const int cEstadoEmpresa = ds->IndiceCampo(QStringLiteral("IC_ESTADO_EMPRESA"));
        const int cCategoria = ds->IndiceCampo(QStringLiteral("NU_CATEGORIA"));
        const int cAdmissao = ds->IndiceCampo(QStringLiteral("DT_ADMISSAO_VINCULO"));
        const int cValidacao = ds->IndiceCampo(QStringLiteral("IC_VALIDACAO_VINCULO"));
        const int cNomeAlt = ds->IndiceCampo(QStringLiteral("NO_EMPREGADO_ALT_CAD"));
        const int cSitEmpresa = ds->IndiceCampo(QStringLiteral("NU_SITUACAO_CONTA_EMPRESA"));
        const int cSitEmpregado = ds->IndiceCampo(QStringLiteral("NU_SITUACAO_CONTA_EMPREGADO"));
        const int cConfirmacao = ds->IndiceCampo(QStringLiteral("IC_CONFIRMACAO"));

        // The root: the responsible row, or the row that is responsible and establishment at once.
        auto campo = [&](int linha, int coluna) { return TCampo(&ds->Valor(linha, coluna), QString()); };
        int linhaRaiz = -1;
        // An "R" row anywhere wins; an "A" row is taken only when no "R" row exists. Example: "A"
        // on row 0 and "R" on row 2 makes row 2 the root.
        for (const char* estado : {"R", "A"}) {
            for (int linha = 0; linha < total && linhaRaiz < 0; ++linha)
                if (campo(linha, cEstadoEmpresa).Texto().trimmed() == QLatin1String(estado)) linhaRaiz = linha;
            if (linhaRaiz >= 0) break;
        }
        if (linhaRaiz < 0) throw EFalha(QStringLiteral("Não existe responsável cadastrado."));
        {
            TRecArvore r;
            r.TipoInscricao = static_cast<qint16>(campo(linhaRaiz, cTipo).Inteiro());
            r.Inscricao = campo(linhaRaiz, cInscricao).Inteiro64();
            r.SituacaoConta = SituacaoOuMenosUm(campo(linhaRaiz, cSitEmpresa));
            r.TipoNo = campo(linhaRaiz, cEstadoEmpresa).Texto().trimmed();
            r.No = CriarNo(nullptr, campo(linhaRaiz, cRazao).Texto(), icoRaiz, false);
            AnexarItem(r);
        }

        // The loop needs the rows of one employer to be adjacent. An employer key that appears
        // again after another one opens a second establishment node.
        qint64 empregadorAnterior = -1;
        bool haVinculoAnterior = false;
        TRecArvore vinculoAnterior;
        TNoArvore* noEmpresa = nullptr;
        int indiceEmpresa = -1;
        TNoArvore* noTrabalhador = nullptr;

        // The finished establishment's situation is computed from its worker items before the next
        // employer starts. The nulls make the rows of an employer without a node be skipped.
        auto fecharEmpresa = [&] {
            if (indiceEmpresa >= 0) DefinirSituacaoEmpresa(indiceEmpresa, SituacaoPelosItens(indiceEmpresa));
            noEmpresa = nullptr;
            indiceEmpresa = -1;
            noTrabalhador = nullptr;
        };
        // Attaches the row's name to the last worker node as a pending change whose Estado is 0;
        // nothing is added when no worker node exists.
        auto adicionarAlteracao = [&](int linha, const TRecArvore& base) {
            if (!noTrabalhador) return;
            TRecArvore c = base;
            c.TipoNo = kNoAlteracao;
            c.Estado = 0;
            c.No = CriarNo(noTrabalhador, campo(linha, cNomeAlt).Texto().trimmed(), icoAlteracaoPendente, false);
            AnexarItem(c);
        };
        auto pendente = [&](int linha) { return campo(linha, cConfirmacao).Texto().trimmed() == QLatin1String("N"); };
        // The same row can also carry that worker's first pending change.
        auto adicionarTrabalhador = [&](int linha, const TRecArvore& base) {
            TRecArvore f = base;
            f.TipoNo = kNoTrabalhador;
            f.No = CriarNo(noEmpresa, campo(linha, cNome).Texto(), IconeTrabalhador(f.Estado), false);
            AnexarItem(f);
            noTrabalhador = f.No;
            if (pendente(linha)) adicionarAlteracao(linha, base);
        };

        for (int linha = 0; linha < total; ++linha) {
            if (progresso) progresso(linha, total);
            TRecArvore r;
            r.TipoInscricao = static_cast<qint16>(campo(linha, cTipo).Inteiro());
            r.Inscricao = campo(linha, cInscricao).Inteiro64();
            r.Pis = campo(linha, cPis).Inteiro64();
            const qint64 empregador = ChaveEmpregador(r.TipoInscricao, r.Inscricao);
            const QString estadoEmpresa = campo(linha, cEstadoEmpresa).Texto().trimmed();
            // Worker fields are read only when the row has a PIS; a row without one describes the
            // employer alone.
            if (r.Pis > 0) {
                r.Categoria = static_cast<qint16>(campo(linha, cCategoria).Inteiro());
                r.DataAdmissao = campo(linha, cAdmissao).Data();
                r.Estado = static_cast<quint16>(campo(linha, cEstado).Inteiro());
                r.ValidacaoPendente = campo(linha, cValidacao).Texto().trimmed() == QLatin1String("S");
                r.SituacaoConta = SituacaoOuMenosUm(campo(linha, cSitEmpregado));
            }

            // Rows with the same link but another account add no worker, only a change if pending.
            // Example: PIS 1, category 1, accounts 11 and 12 give one worker node.
            if (empregador == empregadorAnterior) {
                // noEmpresa is null when this employer got no node, so its rows are skipped.
                if (noEmpresa && r.Pis > 0) {
                    if (haVinculoAnterior && r.MesmoVinculo(vinculoAnterior)) {
                        // A further account row of the same link.
                        if (pendente(linha)) adicionarAlteracao(linha, r);
                    } else {
                        adicionarTrabalhador(linha, r);
                    }
                }
            } else {
                fecharEmpresa();
                // Other employer states (such as a responsible-only row) get no establishment
                // node.
                if (estadoEmpresa == kNoAmbos || estadoEmpresa == kNoEmpresa) {
                    TRecArvore e;
                    e.TipoInscricao = r.TipoInscricao;
                    e.Inscricao = r.Inscricao;
                    e.SituacaoConta = SituacaoOuMenosUm(campo(linha, cSitEmpresa));
                    e.TipoNo = estadoEmpresa;
                    e.No = CriarNo(raizes_.front().get(), campo(linha, cRazao).Texto(), icoEmpresa, false);
                    AnexarItem(e);
                    noEmpresa = e.No;
                    indiceEmpresa = Quantidade() - 1;
                    if (r.Pis > 0) adicionarTrabalhador(linha, r);
                }
            }
            empregadorAnterior = empregador;
            // Cleared after an employer-only row, so the next row cannot match it as the same
            // link.
            haVinculoAnterior = r.Pis > 0;
            vinculoAnterior = r;
        }
        // The last establishment gets its situation after the loop.
        fecharEmpresa();
        if (progresso) progresso(total, total);
        ok = true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        ok = false;
    }
    for (auto* o : observadores_) o->DepoisReiniciar();
    return ok;
}

bool TArvore::RecarregarArvore(const TProgressoArvore& progresso) {
    bool ok = false;
    try {
        // If the payment date fails to load, Montar is not run.
        CarregarDataPagamento();
        ok = Montar(progresso);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        ok = false;
    }
    // The first item, the root, becomes the selection.
    if (ok && Quantidade() > 0) Selecionar(0);
    // Observers learn the result either way.
    for (auto* o : observadores_) o->ArvoreRecarregada(ok);
    return ok;
}

void TArvore::Reordenar() {
    for (auto* o : observadores_) o->AntesReiniciar();
    // Each sibling list is sorted by text, case-insensitively and stably, and positions are
    // renumbered. itens_ keeps its build order, so the range look-ups still work.
    std::function<void(std::vector<std::unique_ptr<TNoArvore>>&)> ordenar = [&](auto& lista) {
        std::stable_sort(lista.begin(), lista.end(),
                         [](const auto& a, const auto& b) { return a->Texto.compare(b->Texto, Qt::CaseInsensitive) < 0; });
        for (size_t i = 0; i < lista.size(); ++i) {
            lista[i]->posicao_ = static_cast<int>(i);
            ordenar(lista[i]->filhos_);
        }
    };
    ordenar(raizes_);
    for (auto* o : observadores_) o->DepoisReiniciar();
}

// ---------------------------------------------------------------- lookups

void TArvore::Selecionar(int i) {
    // The index must be valid; this copies the item into the current fields and does no check.
    const TRecArvore& r = itens_[static_cast<size_t>(i)];
    Indice = i;
    TipoInscricao = r.TipoInscricao;
    Inscricao = r.Inscricao;
    Pis = r.Pis;
    Categoria = r.Categoria;
    DataAdmissao = r.DataAdmissao;
    Estado = r.Estado;
    No = r.No;
    SituacaoConta = r.SituacaoConta;
    TipoNo = r.TipoNo;
    ValidacaoPendente = r.ValidacaoPendente;
}

bool TArvore::SelecionarNo(const TNoArvore* no) {
    const int i = IndiceDoNo(no);
    if (i < 0) return false;
    Selecionar(i);
    return true;
}

void TArvore::IrParaPrimeiro() {
    if (itens_.empty()) throw EFalha(QStringLiteral("Árvore vazia."));
    Selecionar(0);
}

void TArvore::IrParaProximo() {
    if (itens_.empty()) throw EFalha(QStringLiteral("Árvore vazia."));
    // Reading past the last item would copy out whatever lies beyond the array.
    if (Indice + 1 >= Quantidade()) throw EFalha(QStringLiteral("Fim da árvore: não há próximo item."));
    Selecionar(Indice + 1);
}

bool TArvore::LocalizarEmpresa(int tipo, qint64 inscricao) {
    if (!indexado_) Indexar();
    // Finds the level-1 establishment, never the root.
    const auto it = empresas_.constFind(ChaveEmpregador(tipo, inscricao));
    if (it == empresas_.constEnd()) return false;
    Selecionar(*it);
    return true;
}

bool TArvore::LocalizarPrimeiroTrabalhador(int tipo, qint64 inscricao) {
    if (!indexado_) Indexar();
    const auto it = primeiroTrabalhador_.constFind(ChaveEmpregador(tipo, inscricao));
    // The first worker or change item of the employer, in item order.
    if (it == primeiroTrabalhador_.constEnd()) return false;
    Selecionar(*it);
    return true;
}

bool TArvore::LocalizarVinculo(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao,
                               const QString& tipoNo) {
    if (!indexado_) Indexar();
    // The key is built through a scratch record, so Chave() produces the same form the maps store.
    TRecArvore r;
    r.TipoInscricao = static_cast<qint16>(tipo);
    r.Inscricao = inscricao;
    r.Pis = pis;
    r.Categoria = static_cast<qint16>(categoria);
    r.DataAdmissao = admissao;
    const auto& mapa = tipoNo == kNoAlteracao ? alteracoes_ : vinculos_;
    const auto it = mapa.constFind(r.Chave());
    if (it == mapa.constEnd()) return false;
    Selecionar(*it);
    return true;
}

int TArvore::IndiceEmpresaDoNo(const TNoArvore* no) {
    // Walks up to the level-1 ancestor; the root and null give -1.
    for (const TNoArvore* n = no; n; n = n->pai_)
        if (n->Nivel() == 1) return IndiceDoNo(n);
    return -1;
}

// Half-open range of the items after the establishment that share its employer, change items
// included. Example: establishment 5, workers 6 and 7, change 8, next establishment 9 gives {6,
// 9}. -1 gives the empty {0, 0}.
std::pair<int, int> TArvore::FaixaTrabalhadores(int indiceEmpresa) {
    if (indiceEmpresa < 0) return {0, 0};
    const TRecArvore& e = itens_[static_cast<size_t>(indiceEmpresa)];
    int fim = indiceEmpresa + 1;
    while (fim < Quantidade()) {
        const TRecArvore& r = itens_[static_cast<size_t>(fim)];
        if (!r.EhDeTrabalhador() || !r.MesmoEmpregador(e)) break;
        ++fim;
    }
    return {indiceEmpresa + 1, fim};
}

int TArvore::QuantidadeTrabalhadores(const TNoArvore* noEmpresa) {
    const int i = IndiceDoNo(noEmpresa);
    if (i < 0 || !itens_[static_cast<size_t>(i)].EhEmpresa()) return 0;
    const auto [ini, fim] = FaixaTrabalhadores(i);
    // Pending-change items are counted too.
    return fim - ini;
}

// With primeiro set, the count stops at the first match, so the result is 0 or 1. Change items
// take part with Estado 0.
int TArvore::ContarPorEstado(const QList<int>& estados, bool primeiro) const {
    int n = 0;
    for (const TRecArvore& r : itens_) {
        if (!r.EhDeTrabalhador() || !Contem(estados, r.Estado)) continue;
        ++n;
        if (primeiro) break;
    }
    return n;
}

int TArvore::ContarPorEstadoNaEmpresa(const TNoArvore* no, const QList<int>& estados) {
    const auto [ini, fim] = FaixaTrabalhadores(IndiceEmpresaDoNo(no));
    int n = 0;
    for (int i = ini; i < fim; ++i)
        if (Contem(estados, itens_[static_cast<size_t>(i)].Estado)) ++n;
    return n;
}

int TArvore::ContarParticipantes() const {
    // Counts items of any kind whose Estado is 1; an establishment item's Estado holds its
    // situation (see DefinirSituacaoEmpresa).
    return static_cast<int>(std::count_if(itens_.begin(), itens_.end(), [](const TRecArvore& r) { return r.Estado == 1; }));
}

QString TArvore::RazaoSocialAtual() {
    // Reads the stored name, not the node text. It is empty when the selection has no employer.
    if (TipoInscricao <= 0 || Inscricao <= 0) return {};
    auto ds = Db().Consultar(QStringLiteral("SELECT NO_RAZAO_SOCIAL FROM SFGTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = %1"
                                            " AND NU_INSCRICAO         = %2")
                                 .arg(TipoInscricao)
                                 .arg(Inscricao));
    return ds->Quantidade() > 0 ? ds->Campo(0).Texto().toUpper().trimmed() : QString();
}

QString TArvore::NomeTrabalhadorAtual() {
    if (Pis <= 0) return {};
    auto ds = Db().Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(Pis));
    return ds->Quantidade() > 0 ? ds->Campo(0).Texto().toUpper().trimmed() : QString();
}

int TArvore::SituacaoEmpresa(int tipo, qint64 inscricao) {
    // Only links in the four listed states take part in the situation.
    auto ds = Db().Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO"
                                            " WHERE NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO         = %2 AND ")
                                 .arg(tipo)
                                 .arg(inscricao) +
                             SqlEstado::Em({TEstadoMovimento::Registrado, TEstadoMovimento::Participante,
                                            TEstadoMovimento::Fechado, TEstadoMovimento::Recolhido}));
    QList<int> estados;
    for (int i = 0; i < ds->Quantidade(); ++i) estados.append(static_cast<int>(ds->Valor(i, 0).inteiro));
    return SituacaoPelosEstados(estados);
}

// ---------------------------------------------------------------- situations and states

int TArvore::SituacaoPelosItens(int indiceEmpresa) const {
    if (indiceEmpresa < 0) return 0;
    const TRecArvore& e = itens_[static_cast<size_t>(indiceEmpresa)];
    QList<int> estados;
    for (int i = indiceEmpresa + 1; i < Quantidade(); ++i) {
        const TRecArvore& r = itens_[static_cast<size_t>(i)];
        // The scan ends at the first item that is not a worker item of this employer, the same
        // range FaixaTrabalhadores uses.
        if (!r.EhDeTrabalhador() || !r.MesmoEmpregador(e)) break;
        // Pending-change items carry no state of their own.
        if (r.EhTrabalhador()) estados.append(r.Estado);
    }
    return SituacaoPelosEstados(estados);
}

void TArvore::DefinirSituacaoEmpresa(int indiceEmpresa, int situacao) {
    TRecArvore& e = itens_[static_cast<size_t>(indiceEmpresa)];
    // An establishment item keeps its situation in Estado.
    e.Estado = static_cast<quint16>(situacao);
    const int icone = IconeEmpresa(situacao);
    // Observers are told only when the icon actually changes.
    if (e.No->Icone != icone) {
        e.No->Icone = icone;
        AvisarAlterado(e.No);
    }
}

void TArvore::DefinirEstadoItem(int indice, int estado, int icone) {
    TRecArvore& r = itens_[static_cast<size_t>(indice)];
    r.Estado = static_cast<quint16>(estado);
    if (r.No->Icone != icone) {
        r.No->Icone = icone;
        AvisarAlterado(r.No);
    }
}

bool TArvore::DefinirEstadoVinculo(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao, int estado) {
    // The look-up moves the selection to the link. Estado is set afterwards because Selecionar
    // copied the old state.
    if (!LocalizarVinculo(tipo, inscricao, pis, categoria, admissao)) return false;
    DefinirEstadoItem(Indice, estado, IconeTrabalhador(estado));
    Estado = static_cast<quint16>(estado);
    AtualizarSituacaoEmpresa(No);
    return true;
}

void TArvore::AtualizarSituacaoEmpresa(TNoArvore* no) {
    const int i = IndiceEmpresaDoNo(no);
    if (i >= 0) DefinirSituacaoEmpresa(i, SituacaoPelosItens(i));
}

bool TArvore::GravarEstadoVinculo(const TRecArvore& item, int estado) {
    TCadastroMovimento cadastro;
    TParticipacao participacao(cadastro);
    // Writes to the database only; the tree items are not changed here. CodigoMensagem is copied
    // on success as well.
    const bool ok = participacao.GravarEstadoVinculo(item.Chave(), static_cast<TEstadoMovimento>(estado));
    CodigoMensagem = participacao.CodigoMensagem;
    return ok;
}

bool TArvore::GravarEstadoEmpresa(int tipo, qint64 inscricao, int estadoNovo, const QList<int>& estados) {
    TCadastroMovimento cadastro;
    TParticipacao participacao(cadastro);
    const bool ok = participacao.GravarEstadoEmpresa(tipo, inscricao, static_cast<TEstadoMovimento>(estadoNovo), estados);
    CodigoMensagem = participacao.CodigoMensagem;
    return ok;
}

void TArvore::EstadosAlterados(const std::vector<TMudancaEstado>& mudancas) {
    if (itens_.empty()) return;
    if (!indexado_) Indexar();
    QList<int> empresas;  // establishment items whose situation is computed again
    // Only worker items whose key and current state the change covers are altered. Each affected
    // establishment is collected once and recomputed after all changes.
    auto alterar = [&](int i, const TMudancaEstado& m) {
        TRecArvore& r = itens_[static_cast<size_t>(i)];
        if (!r.EhTrabalhador() || !m.Abrange(r.Chave(), r.Estado)) return;
        DefinirEstadoItem(i, Numero(m.Para), IconeTrabalhador(Numero(m.Para)));
        const int e = IndiceEmpresaDoNo(r.No);
        if (e >= 0 && !empresas.contains(e)) empresas.append(e);
    };
    for (const TMudancaEstado& m : mudancas) {
        // A change for one link goes straight to its item; any other scope scans every item.
        if (m.Alcance == TMudancaEstado::TAlcance::Vinculo) {
            const auto it = vinculos_.constFind(m.Chave);
            if (it != vinculos_.constEnd()) alterar(*it, m);
            continue;
        }
        for (int i = 0; i < Quantidade(); ++i) alterar(i, m);
    }
    for (int e : empresas) DefinirSituacaoEmpresa(e, SituacaoPelosItens(e));
}

bool TArvore::ZerarAbertura() {
    CodigoMensagem.clear();
    try {
        // Deletes every row of the table; the payment date is cleared only if that succeeded.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
    DataPagamentoSistema = DataNula;
    return true;
}

// ---------------------------------------------------------------- keeping in step

void TArvore::RenomearTrabalhadores(qint64 pis, const QString& texto) {
    // The name belongs to the PIS, so each worker item of that PIS takes the text, whatever the
    // establishment.
    if (pis <= 0) return;
    for (TRecArvore& r : itens_) {
        if (r.Pis != pis || !r.EhTrabalhador() || r.No->Texto == texto) continue;
        r.No->Texto = texto;
        AvisarAlterado(r.No);
    }
}

TNoArvore* TArvore::AdicionarNo(const TRecArvore& item, const QString& tipoNo, int icone, TNoArvore* pai,
                                const QString& nomeEmpresa, const QString& nomeTrabalhador) {
    TRecArvore r = item;
    r.TipoNo = tipoNo;
    // A new root's item goes to the front, which shifts every index, so the index is dropped.
    if (!pai) {
        r.No = CriarNo(nullptr, nomeEmpresa, icone, true);
        // The responsible party's item comes first.
        itens_.insert(itens_.begin(), r);
        indexado_ = false;
        return r.No;
    }
    const int nivel = pai->Nivel();
    // An establishment is appended after all existing items, which keeps each earlier
    // establishment's range closed.
    if (nivel == 0 && (tipoNo == kNoEmpresa || tipoNo == kNoAmbos)) {
        r.Pis = 0;
        r.No = CriarNo(pai, nomeEmpresa, icone, true);
        AnexarItem(r);
        return r.No;
    }
    // A worker takes the establishment's employer key and is inserted at the end of its range.
    if (nivel == 1 && tipoNo == kNoTrabalhador) {
        const int e = IndiceDoNo(pai);
        if (e < 0) return nullptr;
        const TRecArvore& emp = itens_[static_cast<size_t>(e)];
        r.TipoInscricao = emp.TipoInscricao;
        r.Inscricao = emp.Inscricao;
        r.No = CriarNo(pai, nomeTrabalhador, icone, true);
        const int fim = FaixaTrabalhadores(e).second;
        itens_.insert(itens_.begin() + fim, r);
        indexado_ = false;
        RenomearTrabalhadores(r.Pis, nomeTrabalhador);
        return r.No;
    }
    // Any other combination of level and kind adds nothing.
    return nullptr;
}

void TArvore::RenomearNo(const QString& texto, const QString& tipo, TNoArvore* no, int novoTipoInscricao,
                         qint64 novaInscricao) {
    if (!no) return;
    if (no->Texto != texto) {
        no->Texto = texto;
        AvisarAlterado(no);
    }
    const int i = IndiceDoNo(no);
    if (i < 0) return;
    const TRecArvore item = itens_[static_cast<size_t>(i)];
    const int nivel = no->Nivel();
    // The root and the establishment of the same employer are twins and must show the same name.
    if (tipo == kNoAmbos) {
        TNoArvore* gemeo = nullptr;
        if (nivel == 0) {
            const auto it = empresas_.constFind(ChaveEmpregador(item.TipoInscricao, item.Inscricao));
            if (it != empresas_.constEnd()) gemeo = itens_[static_cast<size_t>(*it)].No;
        } else if (nivel == 1 && !raizes_.empty()) {
            const TRecArvore* raiz = ItemDoNo(raizes_.front().get());
            if (raiz && raiz->MesmoEmpregador(item)) gemeo = raiz->No;
        }
        if (gemeo && gemeo->Texto != texto) {
            gemeo->Texto = texto;
            AvisarAlterado(gemeo);
        }
    }
    // A new registration rewrites the establishment item and each of its worker items, so the
    // employer-keyed maps are rebuilt.
    if ((tipo == kNoAmbos || tipo == kNoEmpresa) && nivel == 1 && novoTipoInscricao > 0 && novaInscricao > 0) {
        const auto [ini, fim] = FaixaTrabalhadores(i);
        for (int k = i; k < fim; ++k) {
            itens_[static_cast<size_t>(k)].TipoInscricao = static_cast<qint16>(novoTipoInscricao);
            itens_[static_cast<size_t>(k)].Inscricao = novaInscricao;
        }
        indexado_ = false;
    }
    // Renaming a worker renames every item of its PIS.
    if (tipo == kNoTrabalhador) RenomearTrabalhadores(item.Pis, texto);
}

void TArvore::AlterarTipoRaiz(const QString& tipoNo, int tipo, qint64 inscricao) {
    if (raizes_.empty()) return;
    const int i = IndiceDoNo(raizes_.front().get());
    if (i < 0) return;
    TRecArvore& r = itens_[static_cast<size_t>(i)];
    r.TipoNo = tipoNo;
    if (tipo > 0 && inscricao > 0) {
        r.TipoInscricao = static_cast<qint16>(tipo);
        r.Inscricao = inscricao;
    }
    // The root is not kept in empresas_, but its changed key affects the employer look-ups, so
    // everything is re-indexed.
    indexado_ = false;
}

void TArvore::RemoverNo(TNoArvore* no) {
    if (!no) return;
    if (!indexado_) Indexar();
    TNoArvore* pai = no->pai_;
    // Only a worker's removal changes the establishment's situation.
    const bool eraTrabalhador = no->Nivel() == 2;

    // The items of the whole subtree go: a worker's pending changes would
    // otherwise keep items pointing at deleted nodes.
    std::unordered_set<const TNoArvore*> subarvore;
    std::function<void(const TNoArvore*)> juntar = [&](const TNoArvore* n) {
        subarvore.insert(n);
        for (const auto& f : n->filhos_) juntar(f.get());
    };
    juntar(no);
    // Items go before the nodes are destroyed, so none is left pointing at a freed node.
    itens_.erase(std::remove_if(itens_.begin(), itens_.end(), [&](const TRecArvore& r) { return subarvore.count(r.No) > 0; }),
                 itens_.end());
    indexado_ = false;
    // The selection is dropped when it was removed or lies beyond the shortened list.
    if (Indice >= Quantidade() || (No && subarvore.count(No))) {
        Indice = -1;
        No = nullptr;
    }

    for (auto* o : observadores_) o->AntesRemover(no);
    auto& lista = pai ? pai->filhos_ : raizes_;
    const int posicao = no->posicao_;
    // Erasing the unique_ptr destroys the whole subtree. It happens after AntesRemover so
    // observers still see the node, and later siblings are renumbered.
    lista.erase(lista.begin() + posicao);
    for (size_t k = static_cast<size_t>(posicao); k < lista.size(); ++k) lista[k]->posicao_ = static_cast<int>(k);
    for (auto* o : observadores_) o->DepoisRemover();

    // pai is the worker's establishment.
    if (eraTrabalhador) AtualizarSituacaoEmpresa(pai);
}

}  // namespace kdvl
