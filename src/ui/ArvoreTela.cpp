/*
 * Shows a TArvore in a QTreeView. TModeloArvore adapts the tree's nodes to Qt's item model and
 * registers as the tree's observer, so each before/after notice from the tree becomes a begin/end
 * reset, insert or remove call. TOrdemArvore sorts the rows by text, ignoring case and accents.
 * TArvoreTela joins model, sorter and view, and maps view indexes back to nodes for its signals.
 * Icons are drawn in code and cached by index. Notices raised on another thread run on the model's
 * thread, and the caller waits for them.
 */
#include "ui/ArvoreTela.h"

#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThread>
#include <QTreeView>

namespace kdvl {

// ---------------------------------------------------------------- icons

namespace {

// The shapes Desenhar can draw; the shape says the level of the node.
enum class Figura { Predio, Empresa, Pessoa, Alerta };

// A small picture drawn in code: the shape says the level, the colour the state,
// the mark what happened to it.
QIcon Desenhar(Figura figura, const QColor& cor, QChar marca) {
    QPixmap pm(16, 16);
    // A transparent 16x16 canvas, so the picture's corners show the row's background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cor.darker(160), 1));
    p.setBrush(cor);
    switch (figura) {
        case Figura::Predio:
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            p.setBrush(Qt::white);
            // Four white windows at (5,4), (9,4), (5,8) and (9,8), then a door at the bottom
            // centre.
            for (int y : {4, 8})
                for (int x : {5, 9}) p.drawRect(QRectF(x, y, 2, 2));
            p.drawRect(QRectF(7, 11, 2, 3.5));
            break;
        case Figura::Empresa:
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 2, 2);
            p.drawRect(QRectF(5.5, 1.5, 5, 2));
            break;
        case Figura::Pessoa:
            p.drawEllipse(QRectF(5, 1.5, 6, 6));
            p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
            break;
        case Figura::Alerta: {
            QPainterPath t;
            t.moveTo(8, 1.5);
            t.lineTo(15, 14.5);
            t.lineTo(1, 14.5);
            t.closeSubpath();
            p.drawPath(t);
            break;
        }
    }
    // A null QChar means the icon has no mark.
    if (!marca.isNull()) {
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        // Black on the yellow triangle, white on the darker shapes.
        p.setPen(figura == Figura::Alerta ? Qt::black : Qt::white);
        // On the person the mark goes in the body below the head (y 8 to 16); on the other shapes
        // it goes in their middle.
        const QRectF area = figura == Figura::Pessoa ? QRectF(2, 8, 12, 8) : QRectF(1, 4, 14, 11);
        p.drawText(area, Qt::AlignCenter, QString(marca));
    }
    p.end();
    return QIcon(pm);
}

}  // namespace

QIcon IconeArvoreTela(int indice) {
    // Each index is drawn once and then served from this cache. An unknown index falls to default,
    // and its null QIcon is cached as well.
    static QHash<int, QIcon> cache;
    const auto it = cache.constFind(indice);
    if (it != cache.constEnd()) return *it;
    QIcon icone;
    switch (indice) {
        case icoRaiz: icone = Desenhar(Figura::Predio, QColor(40, 70, 140), QChar()); break;
        case icoEmpresa: icone = Desenhar(Figura::Empresa, QColor(60, 120, 200), QChar()); break;
        case icoEmpresaParticipante: icone = Desenhar(Figura::Empresa, QColor(40, 150, 60), QChar(u'✓')); break;
        case icoEmpresaFechada: icone = Desenhar(Figura::Empresa, QColor(130, 130, 130), QChar(u'F')); break;
        case icoTrabalhador: icone = Desenhar(Figura::Pessoa, QColor(60, 120, 200), QChar()); break;
        case icoTrabalhadorParticipante: icone = Desenhar(Figura::Pessoa, QColor(40, 150, 60), QChar(u'✓')); break;
        case icoTrabalhadorFechado: icone = Desenhar(Figura::Pessoa, QColor(220, 130, 30), QChar(u'F')); break;
        case icoTrabalhadorRecolhido: icone = Desenhar(Figura::Pessoa, QColor(110, 110, 110), QChar(u'$')); break;
        case icoAlteracaoPendente: icone = Desenhar(Figura::Alerta, QColor(245, 200, 40), QChar(u'!')); break;
        default: break;
    }
    cache.insert(indice, icone);
    return icone;
}

// ---------------------------------------------------------------- model

TModeloArvore::TModeloArvore(TArvore& arvore, QObject* parent) : QAbstractItemModel(parent), arvore_(arvore) {
    arvore_.AdicionarObservador(this);
}

TModeloArvore::~TModeloArvore() { arvore_.RemoverObservador(this); }

QModelIndex TModeloArvore::index(int row, int column, const QModelIndex& parent) const {
    // While a reset is under way (between AntesReiniciar and DepoisReiniciar), the model reports
    // no rows and gives out no indexes. The view therefore never reaches nodes while the tree is
    // being rebuilt.
    if (reiniciando_ || column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        TNoArvore* raiz = arvore_.Raiz(row);
        // Top-level rows come from arvore_.Raiz; a null root gives an invalid index.
        return raiz ? createIndex(row, 0, raiz) : QModelIndex();
    }
    const TNoArvore* pai = No(parent);
    // A row past the parent's child count gives an invalid index instead of a bad pointer.
    if (!pai || row >= pai->QuantidadeFilhos()) return {};
    return createIndex(row, 0, pai->Filho(row));
}

QModelIndex TModeloArvore::parent(const QModelIndex& child) const {
    const TNoArvore* no = No(child);
    if (!no || !no->Pai()) return {};
    // The parent's row is its Posicao among its own siblings; the column is always 0.
    return createIndex(no->Pai()->Posicao(), 0, no->Pai());
}

int TModeloArvore::rowCount(const QModelIndex& parent) const {
    if (reiniciando_) return 0;
    if (!parent.isValid()) return arvore_.QuantidadeRaizes();
    const TNoArvore* no = No(parent);
    return no ? no->QuantidadeFilhos() : 0;
}

QVariant TModeloArvore::data(const QModelIndex& index, int role) const {
    const TNoArvore* no = No(index);
    if (!no) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return no->Texto;
        case Qt::DecorationRole: return IconeArvoreTela(no->Icone);
        // Custom roles expose the raw icon index and the node's level to callers.
        case kPapelIcone: return no->Icone;
        case kPapelNivel: return no->Nivel();
        default: return {};
    }
}

Qt::ItemFlags TModeloArvore::flags(const QModelIndex& index) const {
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

TNoArvore* TModeloArvore::No(const QModelIndex& index) const {
    // Indexes from the sorting proxy or other models are rejected here. Their internal pointer is
    // not a TNoArvore of this model.
    if (reiniciando_ || !index.isValid() || index.model() != this) return nullptr;
    return static_cast<TNoArvore*>(index.internalPointer());
}

QModelIndex TModeloArvore::Indice(const TNoArvore* no) const {
    if (reiniciando_ || !no) return {};
    // const_cast because createIndex stores a non-const pointer.
    return createIndex(no->Posicao(), 0, const_cast<TNoArvore*>(no));
}

void TModeloArvore::NaTela(const std::function<void()>& acao) {
    // From a worker thread the action is queued to the model's thread, and the caller blocks until
    // it has run. The tree therefore cannot move on before the view has seen the begin call. On
    // the model's own thread it runs directly, because a blocking queued call to itself would
    // deadlock.
    if (QThread::currentThread() == thread())
        acao();
    else
        QMetaObject::invokeMethod(this, acao, Qt::BlockingQueuedConnection);
}

void TModeloArvore::AntesReiniciar() {
    NaTela([this] {
        // beginResetModel runs before the flag is raised, while the old data can still be read.
        // DepoisReiniciar clears the flag before endResetModel, so the views reload real rows.
        beginResetModel();
        reiniciando_ = true;
    });
}

void TModeloArvore::DepoisReiniciar() {
    NaTela([this] {
        reiniciando_ = false;
        endResetModel();
    });
}

void TModeloArvore::AntesInserir(TNoArvore* pai, int posicao) {
    // A null parent means the new row is a root; exactly one row is announced, at posicao.
    NaTela([=, this] { beginInsertRows(pai ? Indice(pai) : QModelIndex(), posicao, posicao); });
}

void TModeloArvore::DepoisInserir(TNoArvore*) {
    NaTela([this] { endInsertRows(); });
}

void TModeloArvore::AntesRemover(TNoArvore* no) {
    NaTela([=, this] {
        // Parent index and position are taken now, while the node is still in the tree.
        const QModelIndex pai = no->Pai() ? Indice(no->Pai()) : QModelIndex();
        beginRemoveRows(pai, no->Posicao(), no->Posicao());
    });
}

void TModeloArvore::DepoisRemover() {
    NaTela([this] { endRemoveRows(); });
}

void TModeloArvore::NoAlterado(TNoArvore* no) {
    NaTela([=, this] {
        const QModelIndex i = Indice(no);
        // Only text and icon roles are announced. The level is not among them.
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, kPapelIcone});
    });
}

// Forwarded as a signal; TArvoreTela reacts to a successful reload by opening and selecting the
// first root.
void TModeloArvore::ArvoreRecarregada(bool sucesso) { emit recarregada(sucesso); }

// ---------------------------------------------------------------- order

QString TOrdemArvore::ChaveOrdem(const QString& texto) {
    // Form D splits "É" into "E" plus a combining acute. Dropping non-spacing marks and
    // uppercasing then makes "édson" and "Edson" both key as "EDSON".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString chave;
    chave.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) chave += c.toUpper();
    return chave;
}

bool TOrdemArvore::lessThan(const QModelIndex& esquerda, const QModelIndex& direita) const {
    const QString a = esquerda.data().toString();
    const QString b = direita.data().toString();
    const int c = ChaveOrdem(a).compare(ChaveOrdem(b));
    if (c != 0) return c < 0;
    // Equal keys fall back to the exact text. For "ANA" and "Ana", both keyed "ANA", 'N' (0x4E)
    // sorts before 'n', so "ANA" comes first.
    if (a != b) return a < b;
    // Equal texts keep the order in which the tree was built.
    return esquerda.row() < direita.row();
}

// ---------------------------------------------------------------- view

TArvoreTela::TArvoreTela(TArvore& arvore, QTreeView* vista)
    : QObject(vista), modelo_(new TModeloArvore(arvore, this)), ordem_(new TOrdemArvore(this)), vista_(vista) {
    ordem_->setSourceModel(modelo_);
    // Dynamic sorting re-sorts rows as nodes are inserted or change their text.
    ordem_->setDynamicSortFilter(true);
    ordem_->sort(0, Qt::AscendingOrder);
    vista_->setModel(ordem_);
    vista_->setHeaderHidden(true);
    vista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista_->setSelectionMode(QAbstractItemView::SingleSelection);
    vista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista_->setUniformRowHeights(true);
    vista_->setContextMenuPolicy(Qt::CustomContextMenu);
    vista_->setIconSize(QSize(16, 16));

    // Current-item changes are reported as nodes, not proxy indexes.
    connect(vista_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) { emit noSelecionado(NoDaVista(atual)); });
    connect(vista_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex i = vista_->indexAt(pos);
        if (!i.isValid()) return;
        // A right click first makes the clicked row current, so noSelecionado fires before the
        // menu is requested.
        if (vista_->currentIndex() != i) vista_->setCurrentIndex(i);
        emit menuSolicitado(NoDaVista(i), vista_->viewport()->mapToGlobal(pos));
    });
    connect(modelo_, &TModeloArvore::recarregada, this, [this](bool sucesso) {
        if (!sucesso) return;
        ExpandirRaiz();
        SelecionarPrimeiro();
    });
}

TNoArvore* TArvoreTela::NoDaVista(const QModelIndex& indiceVista) const {
    // View indexes belong to the proxy and must be mapped to the source first; otherwise No
    // rejects them and returns null.
    return modelo_->No(ordem_->mapToSource(indiceVista));
}

QModelIndex TArvoreTela::IndiceDaVista(const TNoArvore* no) const { return ordem_->mapFromSource(modelo_->Indice(no)); }

TNoArvore* TArvoreTela::NoSelecionado() const { return NoDaVista(vista_->currentIndex()); }

void TArvoreTela::Selecionar(const TNoArvore* no) {
    const QModelIndex i = IndiceDaVista(no);
    if (!i.isValid()) return;
    // Every ancestor is expanded so that the selected node is visible.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) vista_->expand(p);
    vista_->setCurrentIndex(i);
    vista_->scrollTo(i);
}

void TArvoreTela::SelecionarPrimeiro() {
    // Row 0 of the proxy is the first root in sort order, not in build order.
    const QModelIndex i = ordem_->index(0, 0);
    if (i.isValid()) vista_->setCurrentIndex(i);
}

void TArvoreTela::ExpandirRaiz() {
    const QModelIndex i = ordem_->index(0, 0);
    if (i.isValid()) vista_->expand(i);
}

}  // namespace kdvl
