/*
 * Widget-side helpers over Utilitarios: drop-down lists are filled through Encher, searches and
 * date checks show their message codes, AvancarCampo moves the focus along the tab order, and one
 * shared label serves as the hint. The grid helpers work in sequence: AjustarColunas sizes the
 * columns, LarguraNecessaria sums them, and AjustarJanelaAGrade widens the window to that sum.
 */
#include "ui/UtilitariosTela.h"

#include "ui/DialogoMensagem.h"
#include "core/Utilitarios.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace kdvl {
namespace {

// Each item keeps its number as data, or an empty QVariant when it has none. Only a list of
// exactly one item gets it selected; an empty list or one of three items ends with index -1,
// nothing selected.
void Encher(QComboBox* lista, const std::vector<TItemLista>& itens) {
    lista->clear();
    for (const TItemLista& item : itens) lista->addItem(item.texto, item.temNumero ? QVariant(item.numero) : QVariant());
    lista->setCurrentIndex(itens.size() == 1 ? 0 : -1);
}

// One label for the whole program; QPointer turns null by itself if the label is destroyed, for
// example with its parent.
QPointer<QLabel>& Dica() {
    static QPointer<QLabel> dica;
    return dica;
}

}  // namespace

void PreencherCombo(QComboBox* lista, const QString& sql, bool comItemGeral, bool incluirVazio) {
    const bool manterEspacos = lista->objectName() == QStringLiteral("cmbCBO");
    Encher(lista, Utilitarios.ItensLista(sql, manterEspacos, comItemGeral, incluirVazio));
}

void PreencherLista(QComboBox* lista, TListaReferencia referencia) {
    // A width above zero selects the zero-filled filling; zero or less the plain one.
    const int largura = LarguraLista(referencia);
    if (largura > 0) PreencherComboComZeros(lista, ConsultaLista(referencia), largura);
    else PreencherCombo(lista, ConsultaLista(referencia), false, false);
}

void PreencherComboComZeros(QComboBox* lista, const QString& sql, int tamanho) {
    Encher(lista, Utilitarios.ItensLista(sql, false, false, false, tamanho));
}

bool LocalizarNaColecao(TConjuntoDados& resultado, const QString& prefixo, bool parcial, const QString& chave) {
    if (Utilitarios.LocalizarNaColecao(resultado, parcial, chave)) return true;
    // The code is the prefix followed by "0092", e.g. prefix "05" gives "050092".
    Mensagem(prefixo + QStringLiteral("0092"), tmInformacao, kBotoesOK);
    return false;
}

bool ValidarCampoData(const QString& texto, const QString& prefixo, const QString& codigoInvalido,
                      const QString& codigoVazio) {
    // An empty code means the date is accepted.
    const QString codigo = CodigoCampoData(texto, codigoInvalido, codigoVazio);
    if (codigo.isEmpty()) return true;
    Mensagem(prefixo + codigo, tmErro, kBotoesOK);
    return false;
}

void AvancarCampo(QWidget* janela, int tecla) {
    QWidget* foco = janela ? janela->focusWidget() : QApplication::focusWidget();
    if (!foco) return;
    bool avancar = false;
    if (auto* edicao = qobject_cast<QLineEdit*>(foco)) {
        // Measured trimmed. With maxLength 10, a "data" edit holding 9 characters advances; a
        // "moeda" edit with maxLength 12 advances at 9; any other edit with 9 of 10 advances
        // unless the key is 8.
        const qsizetype tamanho = edicao->text().trimmed().size();
        const qsizetype maximo = edicao->maxLength();
        const QString tipo = edicao->property("tipoCampo").toString();
        if (tipo == QStringLiteral("data")) avancar = tamanho == maximo - 1;
        else if (tipo == QStringLiteral("moeda")) avancar = tamanho == maximo - 3;
        else avancar = tamanho == maximo - 1 && tecla != 8;
    } else if (auto* lista = qobject_cast<QComboBox*>(foco)) {
        avancar = lista->currentIndex() >= 0;
    }
    if (!avancar) return;
    if (QWidget* proximo = foco->nextInFocusChain(); proximo && proximo != foco) {
        // Follow the tab order to the next control that can take the focus.
        QWidget* w = proximo;
        while (w != foco && !(w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))) w = w->nextInFocusChain();
        if (w != foco) w->setFocus(Qt::TabFocusReason);
    }
}

void MostrarDica(QWidget* janela, const QPoint& ponto, const QString& texto) {
    if (texto.trimmed().isEmpty()) return;
    QPointer<QLabel>& dica = Dica();
    if (!dica) {
        // Built on the first call, parented to the window of that call; later calls reuse it
        // whatever window they pass.
        dica = new QLabel(janela, Qt::ToolTip);
        dica->setWordWrap(true);
        dica->setMaximumWidth(100);
        dica->setMargin(2);
        dica->setFrameShape(QFrame::Box);
    }
    dica->setText(texto);
    dica->adjustSize();
    dica->move(ponto + QPoint(10, 10));
    dica->show();
}

void EsconderDica(QWidget*) {
    QPointer<QLabel>& dica = Dica();
    if (!dica) return;
    dica->hide();
    // Deleted and reset to null, so that the next MostrarDica builds a new label.
    dica->deleteLater();
    dica = nullptr;
}

void AjustarColunas(QTableWidget* grade, int larguraMaxima) {
    QHeaderView* cabecalho = grade->horizontalHeader();
    // A stretched last column would be cut back to the room left; the window grows instead.
    cabecalho->setStretchLastSection(false);
    for (int c = 0; c < grade->columnCount(); ++c) {
        // Hidden columns keep their width.
        if (grade->isColumnHidden(c)) continue;
        cabecalho->setSectionResizeMode(c, QHeaderView::Interactive);
        grade->resizeColumnToContents(c);
        // A little air, so that no text touches the next column.
        grade->setColumnWidth(c, std::min(grade->columnWidth(c) + 8, larguraMaxima));
    }
}

int LarguraNecessaria(const QTableWidget* grade) {
    // Frame on both sides, the row header when visible and every visible column; the scroll bar's
    // width is always added, even when no bar shows.
    int largura = 2 * grade->frameWidth();
    if (grade->verticalHeader()->isVisible()) largura += grade->verticalHeader()->width();
    for (int c = 0; c < grade->columnCount(); ++c)
        if (!grade->isColumnHidden(c)) largura += grade->columnWidth(c);
    return largura + grade->verticalScrollBar()->sizeHint().width();
}

void AjustarJanelaAGrade(QWidget* janela, const QTableWidget* grade) {
    // Activated first, so that the widths compared below are the laid-out ones.
    if (janela->layout()) janela->layout()->activate();
    // What the window holds beside the grid (margins, page frames).
    const int borda = grade->width() >= 100 && grade->width() < janela->width() ? janela->width() - grade->width() : 48;
    int desejada = LarguraNecessaria(grade) + borda;
    if (const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen())
        desejada = std::min(desejada, tela->availableGeometry().width() - 40);
    if (desejada > janela->width()) janela->resize(desejada, janela->height());
}

}  // namespace kdvl


namespace kdvl {

void AjustarColunasMinimo(QTableWidget* grade, const QList<int>& minimas, int larguraMaxima) {
    // The minimums are applied after the content sizing, by column index; entries past the column
    // count are ignored, and a minimum may exceed larguraMaxima.
    AjustarColunas(grade, larguraMaxima);
    for (int c = 0; c < minimas.size() && c < grade->columnCount(); ++c)
        if (!grade->isColumnHidden(c)) grade->setColumnWidth(c, std::max(grade->columnWidth(c), minimas[c]));
}

}  // namespace kdvl
