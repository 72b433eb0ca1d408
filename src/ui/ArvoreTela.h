#pragma once
// The register tree on screen: a Qt model over the nodes of TArvore, kept in
// step through the tree's observer, a proxy that shows siblings sorted by text,
// and the icons of the tree's image indexes.
#include "register/Arvore.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <functional>

class QTreeView;

namespace kdvl {

// The picture of an image index of the tree (0, 1, 3, 9, 11, 16, 23, 24, 25);
// an empty icon for any other index.
QIcon IconeArvoreTela(int indice);

class TModeloArvore : public QAbstractItemModel, public TObservadorArvore {
    Q_OBJECT
public:
    static constexpr int kPapelIcone = Qt::UserRole;       // the image index
    static constexpr int kPapelNivel = Qt::UserRole + 1;

    explicit TModeloArvore(TArvore& arvore, QObject* parent = nullptr);
    ~TModeloArvore() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TNoArvore* No(const QModelIndex& index) const;
    QModelIndex Indice(const TNoArvore* no) const;
    TArvore& Arvore() const { return arvore_; }

    // Observer of the tree. A change made on another thread (the payroll import
    // rebuilds the tree on its worker thread) is announced on this model's
    // thread, which must keep its event loop running meanwhile.
    void AntesReiniciar() override;
    void DepoisReiniciar() override;
    void AntesInserir(TNoArvore* pai, int posicao) override;
    void DepoisInserir(TNoArvore* no) override;
    void AntesRemover(TNoArvore* no) override;
    void DepoisRemover() override;
    void NoAlterado(TNoArvore* no) override;
    void ArvoreRecarregada(bool sucesso) override;

signals:
    void recarregada(bool sucesso);

private:
    void NaTela(const std::function<void()>& acao);

    TArvore& arvore_;
    bool reiniciando_ = false;  // while rebuilding, the view sees an empty tree
};

// Siblings sorted by text, case and accents folded, the same on every machine.
class TOrdemArvore : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    static QString ChaveOrdem(const QString& texto);

protected:
    bool lessThan(const QModelIndex& esquerda, const QModelIndex& direita) const override;
};

// Binds a tree view to the register tree: read-only, selection kept when the
// view loses the focus, right click selects.
class TArvoreTela : public QObject {
    Q_OBJECT
public:
    TArvoreTela(TArvore& arvore, QTreeView* vista);

    TModeloArvore* Modelo() const { return modelo_; }
    QTreeView* Vista() const { return vista_; }
    TArvore& Arvore() const { return modelo_->Arvore(); }

    TNoArvore* NoSelecionado() const;
    TNoArvore* NoDaVista(const QModelIndex& indiceVista) const;
    QModelIndex IndiceDaVista(const TNoArvore* no) const;
    // Selects the node, opening its ancestors and scrolling to it.
    void Selecionar(const TNoArvore* no);
    void SelecionarPrimeiro();
    void ExpandirRaiz();

signals:
    void noSelecionado(TNoArvore* no);
    // Right click on a node (already selected): the pop-up menu at that global position.
    void menuSolicitado(TNoArvore* no, const QPoint& posicaoGlobal);

private:
    TModeloArvore* modelo_;
    TOrdemArvore* ordem_;
    QTreeView* vista_;
};

}  // namespace kdvl
