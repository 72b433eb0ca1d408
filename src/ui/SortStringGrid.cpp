/*
 * Implements a sortable string grid whose row 0 is the column header and whose data rows are
 * numbered from 1, one above their model row. Free functions read cells as numbers, dates or
 * times, guess a column's type and compute a stable sort order. Ordenar turns that order into
 * moves of whole rows of items, so hidden data and row keys travel with them. The selection is a
 * list of grid rows in click order, kept by the grid itself and painted by TDelegadoGrade along
 * with footer rows and column alignment. The options of the last sort are shared by every grid,
 * and a header click sorts in the opposite direction.
 */
#include "ui/SortStringGrid.h"

#include "core/Datas.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <algorithm>

namespace kdvl {

// ---- Sort keys and ordering ----

TSortOptions& UltimaOrdenacao() {
    // One instance for the whole program; it starts descending so that the first header click on
    // any grid sorts ascending.
    static TSortOptions ultima{tcAutomatico, sdDescending, false, {}};
    return ultima;
}

// Dots and commas are removed before the test, so "1.234" reads as 1234 and "-7" as -7. Blank
// text, or any other character as in "12a", gives no number.
std::optional<double> NumeroDaCelula(const QString& celula) {
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d+$"));
    QString s = celula.trimmed();
    s.remove(u'.').remove(u',');
    if (!numero.match(s).hasMatch()) return std::nullopt;
    return s.toDouble();
}

namespace {

std::optional<QDate> DataDaParte(const QString& d, const QString& m, const QString& a) {
    int ano = a.toInt();
    // "49" becomes 2049 and "50" becomes 1950; four-digit years are used as given.
    if (a.size() <= 2) ano += ano < 50 ? 2000 : 1900;  // two-digit years, window at 50
    const QDate data(ano, m.toInt(), d.toInt());
    // Impossible dates, such as 31/02/2024, give no value.
    if (!data.isValid()) return std::nullopt;
    return data;
}

// Fraction of a day: "12:00" gives 43200 / 86400 = 0.5. Seconds default to 0, and an hour above 23
// or a minute or second above 59 gives no value.
std::optional<double> FracaoDoDia(const QString& h, const QString& m, const QString& s) {
    const int hh = h.toInt(), mm = m.toInt(), ss = s.isEmpty() ? 0 : s.toInt();
    if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;
    return (hh * 3600 + mm * 60 + ss) / 86400.0;
}

// Date only, with no time part; a date that DataDeQDate turns into 0 does not count as one.
bool EhData(const QString& celula) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(celula.trimmed());
    if (!m.hasMatch()) return false;
    const auto data = DataDaParte(m.captured(1), m.captured(2), m.captured(3));
    return data && DataDeQDate(*data) != 0;
}

}  // namespace

// Date with an optional time, as the day value of DataDeQDate plus the fraction of the day. For
// example, "01/02/2024 06:00" adds 0.25, and a bad time discards the whole cell.
std::optional<double> DataHoraDaCelula(const QString& celula) {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(celula.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const auto data = DataDaParte(m.captured(1), m.captured(2), m.captured(3));
    if (!data) return std::nullopt;
    double valor = DataDeQDate(*data);
    if (m.hasCaptured(4)) {
        const auto hora = FracaoDoDia(m.captured(4), m.captured(5), m.captured(6));
        if (!hora) return std::nullopt;
        valor += *hora;
    }
    return valor;
}

// Time alone: "9:05" reads, while "24:00" and "9:5" give no value.
std::optional<double> HoraDaCelula(const QString& celula) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = re.match(celula.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return FracaoDoDia(m.captured(1), m.captured(2), m.captured(3));
}

// Each kind stays possible while every non-blank cell fits it, and blank cells are skipped, so an
// all-blank column counts as numeric. A number equal to -1 rules numeric out, and a time of 00:00
// rules time out. The first kind left wins, in the order number, date, time, text; for example,
// "10:30" fails number and date and is read as time.
int DetectarTipoColuna(const QStringList& celulas) {
    bool numerico = true, data = true, hora = true;
    for (const QString& c : celulas) {
        // Stops reading once no kind is left.
        if (!(numerico || data || hora)) break;
        if (c.trimmed().isEmpty()) continue;
        if (numerico) {
            const auto n = NumeroDaCelula(c);
            numerico = n && *n != -1;
        }
        if (data) data = EhData(c);
        if (hora) {
            const auto h = HoraDaCelula(c);
            hora = h && *h != 0;
        }
    }
    if (numerico) return tcNumerico;
    if (data) return tcDataHora;
    if (hora) return tcHora;
    return tcTexto;
}

// Returns positions, not keys: element i is the original index of the key placed i-th. Without
// DiferenciaMaiusculas, keys are uppercased before parsing, before collation and before the custom
// comparator sees them.
std::vector<int> OrdemOrdenada(const QStringList& chaves, const TSortOptions& opcoes) {
    struct TChave {
        QString texto;
        std::optional<double> valor;
    };
    const int tipo = opcoes.TipoComparacao;
    std::vector<TChave> k(chaves.size());
    for (int i = 0; i < chaves.size(); ++i) {
        k[i].texto = opcoes.DiferenciaMaiusculas ? chaves[i] : chaves[i].toUpper();
        if (tipo == tcNumerico) k[i].valor = NumeroDaCelula(k[i].texto);
        else if (tipo == tcDataHora) k[i].valor = DataHoraDaCelula(k[i].texto);
        else if (tipo == tcHora) k[i].valor = HoraDaCelula(k[i].texto);
    }
    // Text is ordered by Brazilian Portuguese collation.
    QCollator colacao(QLocale(QLocale::Portuguese, QLocale::Brazil));
    colacao.setCaseSensitivity(opcoes.DiferenciaMaiusculas ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const bool descendente = opcoes.Direcao == sdDescending;

    std::vector<int> ordem(chaves.size());
    for (int i = 0; i < static_cast<int>(ordem.size()); ++i) ordem[i] = i;
    // A strict ordering: keys that do not convert form one block after the
    // others, and every tie falls back to the original position.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        // Take the numeric keys "10", "x" and "2": ascending gives "2", "10", "x", and descending
        // gives "10", "2", "x". Two keys that both fail to convert leave r at 0 and keep their
        // order.
        int r = 0;
        if (tipo == tcNumerico || tipo == tcDataHora || tipo == tcHora) {
            const auto& va = k[a].valor;
            const auto& vb = k[b].valor;
            if (va && vb) r = (*va < *vb) ? -1 : (*va > *vb ? 1 : 0);
            else if (va != vb) return va.has_value();  // convertible first, whatever the direction
        } else if (tipo == tcPersonalizado && opcoes.Comparador) {
            // tcPersonalizado without a Comparador falls through to the collation below; the
            // comparator's result is read like the collator's, as below zero, zero or above zero.
            r = opcoes.Comparador(k[a].texto, k[b].texto);
        } else {
            r = colacao.compare(k[a].texto, k[b].texto);
        }
        if (r == 0) return a < b;
        // Only the comparison result is flipped for descending, so ties still keep their original
        // order.
        return descendente ? r > 0 : r < 0;
    });
    return ordem;
}

// Equality always ignores case.
bool CelulaIgual(const QString& celula, const QString& texto) {
    return celula.compare(texto, Qt::CaseInsensitive) == 0;
}

// Containment ignores case, by uppercasing both sides, unless diferenciaMaiusculas is set.
bool CelulaContem(const QString& celula, const QString& texto, bool diferenciaMaiusculas) {
    return diferenciaMaiusculas ? celula.contains(texto) : celula.toUpper().contains(texto.toUpper());
}

// ---- Drawing: our own selection list, footer rows and column alignment ----

class TDelegadoGrade : public QStyledItemDelegate {
public:
    explicit TDelegadoGrade(TSortStringGrid* grade) : QStyledItemDelegate(grade), grade_(grade) {}

protected:
    // The view itself selects nothing, so the selected look comes from the grid's list, and
    // indice.row() + 1 converts the model row to the grid's numbering. Footer rows never look
    // selected and take the footer colour, plus the footer font when one is set. Alignment is the
    // column's own or AlignmentHorz, always centred vertically. OnGetCellFormat runs last, so it
    // can change any of this.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const int linha = indice.row() + 1;
        const int coluna = indice.column();
        if (grade_->EhRodape(linha)) {
            opcao->state &= ~QStyle::State_Selected;
            opcao->backgroundBrush = grade_->FooterColor;
            if (grade_->FooterFont) opcao->font = *grade_->FooterFont;
        } else if (grade_->LinhaEstaSelecionada(linha)) {
            opcao->state |= QStyle::State_Selected;
        } else {
            opcao->state &= ~QStyle::State_Selected;
        }
        const Qt::Alignment horz = grade_->alinhamentos_.value(coluna, grade_->AlignmentHorz);
        opcao->displayAlignment = horz | Qt::AlignVCenter;
        if (grade_->OnGetCellFormat) grade_->OnGetCellFormat(coluna, linha, *opcao);
    }

private:
    TSortStringGrid* grade_;
};

// ---- The grid ----

TSortStringGrid::TSortStringGrid(QWidget* parent) : QTableWidget(1, 1, parent) {
    // The delegate is parented to the grid and is deleted with it.
    setItemDelegate(new TDelegadoGrade(this));
    setSelectionMode(QAbstractItemView::NoSelection);  // the selection is ours, in click order
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Header clicks sort through CliqueCabecalho.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TSortStringGrid::CliqueCabecalho);
}

// The count includes the head row, and at least one data row is kept: 5 gives 4 data rows, while 0
// or 1 gives 1. The footer count is then clamped again to the new size.
void TSortStringGrid::DefinirLinhas(int linhas) {
    setRowCount(std::max(linhas, 2) - 1);
    DefinirFooterRows(footerRows_);
}

// Row 0 reads the header item; a cell with no item reads as empty.
QString TSortStringGrid::Celula(int coluna, int linha) const {
    const QTableWidgetItem* it = linha == 0 ? horizontalHeaderItem(coluna) : item(linha - 1, coluna);
    return it ? it->text() : QString();
}

// Items are created on first write, for the header as well as for data cells.
void TSortStringGrid::DefinirCelula(int coluna, int linha, const QString& texto) {
    if (linha == 0) {
        if (QTableWidgetItem* it = horizontalHeaderItem(coluna)) it->setText(texto);
        else setHorizontalHeaderItem(coluna, new QTableWidgetItem(texto));
        return;
    }
    if (QTableWidgetItem* it = item(linha - 1, coluna)) it->setText(texto);
    else setItem(linha - 1, coluna, new QTableWidgetItem(texto));
}

// The key lives in the UserRole of the column-0 item, so it follows the row through sorting. Rows
// outside the data range, and grids with no columns, are ignored.
void TSortStringGrid::DefinirChaveLinha(int linha, int chave) {
    if (linha < 1 || linha >= Linhas() || columnCount() == 0) return;
    QTableWidgetItem* it = item(linha - 1, 0);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(linha - 1, 0, it);
    }
    it->setData(Qt::UserRole, chave);
}

// Gives -1 when the row has no key, which includes row 0 and a row emptied by ExcluirLinha.
int TSortStringGrid::ChaveLinha(int linha) const {
    const QTableWidgetItem* it = linha >= 1 ? item(linha - 1, 0) : nullptr;
    const QVariant v = it ? it->data(Qt::UserRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

QStringList TSortStringGrid::LinhaTextos(int linha) const {
    QStringList t;
    for (int c = 0; c < columnCount(); ++c) t << Celula(c, linha);
    return t;
}

// Clamped to the data rows: asking for 3 footer rows on a grid with 2 data rows gives 2.
void TSortStringGrid::DefinirFooterRows(int n) {
    footerRows_ = std::clamp(n, 0, rowCount());
    viewport()->update();
}

void TSortStringGrid::DefinirSortSymbol(TSortSymbol s) {
    sortSymbol_ = s;
    AtualizarIndicador();
}

void TSortStringGrid::DefinirAlinhamentoColuna(int coluna, Qt::Alignment alinhamento) {
    // Only the horizontal bits are kept; the delegate always adds vertical centring.
    alinhamentos_[coluna] = alinhamento & Qt::AlignHorizontal_Mask;
    viewport()->update();
}

void TSortStringGrid::AtualizarIndicador() {
    // The native header arrow stands for every symbol style.
    horizontalHeader()->setSortIndicatorShown(sortSymbol_ != sgNone);
    horizontalHeader()->setSortIndicator(sortColumn_,
                                         sortDirection_ == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// With Linhas() at 10 and 2 footer rows, rows 8 and 9 are footer; row 0 never is.
bool TSortStringGrid::EhRodape(int linha) const {
    return footerRows_ > 0 && linha >= Linhas() - footerRows_ && linha >= 1;
}

// In the same example, sorting stops at row 7, or at row 9 when SortFooter is set.
int TSortStringGrid::UltimaLinhaOrdenavel() const {
    return Linhas() - 1 - (SortFooter ? 0 : footerRows_);
}

// Judges the column's type from the sortable rows only.
int TSortStringGrid::DetectarTipoColuna(int coluna) const {
    QStringList celulas;
    for (int l = 1; l <= UltimaLinhaOrdenavel(); ++l) celulas << Celula(coluna, l);
    return kdvl::DetectarTipoColuna(celulas);
}

void TSortStringGrid::Ordenar(const QList<int>& colunas, TSortOptions opcoes) {
    // Nothing happens, not even OnBeginSort, when there are no columns, during editing, or with
    // fewer than two data rows.
    if (colunas.isEmpty() || state() == QAbstractItemView::EditingState || rowCount() < 2) return;
    // The automatic type comes from the first column alone.
    if (opcoes.TipoComparacao == tcAutomatico) opcoes.TipoComparacao = static_cast<quint8>(DetectarTipoColuna(colunas.first()));
    // Events and the indicator use the single column, or the current column when several are
    // sorted.
    const int colunaEvento = colunas.size() == 1 ? colunas.first() : ColunaAtual();
    if (OnBeginSort) OnBeginSort(colunaEvento, opcoes);

    const int primeira = 1, ultima = UltimaLinhaOrdenavel();
    QStringList chaves;
    if (colunas.size() == 1) {
        for (int l = primeira; l <= ultima; ++l) chaves << Celula(colunas.first(), l);
    } else {
        // Several columns: one text key; dates join as yyyyMMddhhmmss so that
        // the text order is the date order.
        std::vector<int> tipos;
        // Types are detected per column, only to build the key. Parts are joined with no
        // separator. A date cell such as "05/03/2024 10:00" becomes "20240305100000", and one that
        // cannot be read becomes fourteen zeros, which sorts before every readable date when
        // ascending.
        for (int c : colunas) tipos.push_back(DetectarTipoColuna(c));
        for (int l = primeira; l <= ultima; ++l) {
            QString chave;
            for (int i = 0; i < colunas.size(); ++i) {
                const QString celula = Celula(colunas[i], l);
                if (tipos[i] == tcDataHora) {
                    const auto v = DataHoraDaCelula(celula);
                    chave += v ? QDateTimeDeDataHora(*v).toString(QStringLiteral("yyyyMMddhhmmss"))
                               : QStringLiteral("00000000000000");
                } else {
                    chave += celula;
                }
            }
            chaves << chave;
        }
        // With any date column, the joined key is compared as text; otherwise the type chosen
        // above is kept.
        if (std::find(tipos.begin(), tipos.end(), int(tcDataHora)) != tipos.end()) opcoes.TipoComparacao = tcTexto;
    }

    const std::vector<int> ordem = OrdemOrdenada(chaves, opcoes);
    // The current row and column are read before the items move.
    const int atual = LinhaAtual();
    const int colAtual = currentColumn();
    // Whole rows move, items and all (hidden data included).
    std::vector<std::vector<QTableWidgetItem*>> itens(ordem.size());
    // All items of the sortable rows are taken out first, indexed by old position, then put back
    // so that row i receives old row ordem[i]; footer rows below are never touched.
    for (int i = 0; i < static_cast<int>(ordem.size()); ++i)
        for (int c = 0; c < columnCount(); ++c) itens[i].push_back(takeItem(primeira - 1 + i, c));
    int novaAtual = atual;
    for (int i = 0; i < static_cast<int>(ordem.size()); ++i) {
        for (int c = 0; c < columnCount(); ++c) setItem(primeira - 1 + i, c, itens[ordem[i]][c]);
        // The current row follows its items: if row 3 was current and lands first, novaAtual
        // becomes 1.
        if (primeira + ordem[i] == atual) novaAtual = primeira + i;
    }
    // Restores the current cell only when one existed on a data row.
    if (atual >= 1 && colAtual >= 0) setCurrentCell(novaAtual - 1, colAtual);
    // An existing selection is replaced by the current row alone, row 1 at least; an empty
    // selection stays empty.
    if (!selecionadas_.empty()) DefinirSelecao({std::max(novaAtual, 1)});

    // Stored for every grid, so the next header click anywhere flips this direction.
    UltimaOrdenacao() = opcoes;
    sortDirection_ = opcoes.Direcao;
    sortColumn_ = colunaEvento;
    AtualizarIndicador();
    emit ordenacaoTerminada(colunaEvento);
}

// Ignored when SortOnClick is off or when Shift, Control or Alt is held.
void TSortStringGrid::CliqueCabecalho(int coluna) {
    if (!SortOnClick || QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    TSortOptions opcoes;
    opcoes.TipoComparacao = tcAutomatico;
    // The direction is the opposite of the last sort in any grid, not of this grid's indicator.
    opcoes.Direcao = UltimaOrdenacao().Direcao == sdAscending ? sdDescending : sdAscending;
    opcoes.DiferenciaMaiusculas = CaseSensitive;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This guard's destructor restores the wait cursor when the function leaves, whether the sort
    // ran through OnClickSort or through Ordenar.
    struct TRestaura {
        ~TRestaura() { QApplication::restoreOverrideCursor(); }
    } restaura;
    // OnClickSort, when set, takes the place of the built-in sort and receives the options
    // prepared here.
    if (OnClickSort) OnClickSort(coluna, opcoes, 0);
    else Ordenar({coluna}, opcoes);
}

// Empties every cell from row aPartirDe down, including the header when aPartirDe is 0. Rows stay,
// and cells already empty are skipped, so no items are created for them.
void TSortStringGrid::LimparLinhas(int aPartirDe) {
    for (int l = std::max(aPartirDe, 0); l < Linhas(); ++l)
        for (int c = 0; c < columnCount(); ++c)
            if (!Celula(c, l).isEmpty()) DefinirCelula(c, l, QString());
    // Only the indicator's direction is reset; UltimaOrdenacao keeps its value.
    sortDirection_ = sdAscending;
    AtualizarIndicador();
}

// With rows 2 and 5 selected, deleting row 3 leaves 2 and 4, and deleting row 2 leaves 4.
void TSortStringGrid::ExcluirLinha(int linha, bool reselecionar) {
    if (linha < 1 || linha >= Linhas()) return;
    // The deleted row leaves the selection; the rows below it move up one.
    std::vector<int> restantes;
    for (int s : selecionadas_)
        if (s != linha) restantes.push_back(s > linha ? s - 1 : s);
    // The sole data row is never removed: its text and key are cleared, leaving the shape that
    // GradeVazia recognises.
    if (Linhas() == 2) {
        // The last data row stays, emptied: a grid keeps its empty shape.
        for (int c = 0; c < columnCount(); ++c) DefinirCelula(c, linha, QString());
        if (QTableWidgetItem* it = item(linha - 1, 0)) it->setData(Qt::UserRole, QVariant());
    } else {
        // linhaExcluida carries the grid row number, and the footer count shrinks if it now
        // exceeds the rows.
        removeRow(linha - 1);
        emit linhaExcluida(linha);
        if (footerRows_ > rowCount()) footerRows_ = rowCount();
    }
    // The current cell moves to the same row number or to the last row: deleting row 5 of 5 data
    // rows makes row 4 current. That row joins the selection if it is absent.
    if (reselecionar) {
        const int nova = std::min(linha, Linhas() - 1);
        setCurrentCell(nova - 1, ColunaAtual());
        if (std::find(restantes.begin(), restantes.end(), nova) == restantes.end()) restantes.push_back(nova);
    }
    DefinirSelecao(std::move(restantes));
}

// Clamps to data rows and existing columns: row 0 goes to 1, and row 99 on a grid with 9 data rows
// goes to 9. It scrolls even to cells that have no item.
void TSortStringGrid::IrParaCelula(int coluna, int linha) {
    linha = std::clamp(linha, 1, Linhas() - 1);
    coluna = std::clamp(coluna, 0, std::max(columnCount() - 1, 0));
    setCurrentCell(linha - 1, coluna);
    if (QTableWidgetItem* it = item(linha - 1, coluna)) scrollToItem(it);
    else scrollTo(model()->index(linha - 1, coluna));
}

// n counts from 1 in click order; out of range gives 0, since row 0 is the header.
int TSortStringGrid::LinhaSelecionada(int n) const {
    if (n < 1 || n > static_cast<int>(selecionadas_.size())) return 0;
    return selecionadas_[n - 1];
}

// Every selection change passes through here, which repaints and emits selecaoAlterada.
void TSortStringGrid::DefinirSelecao(std::vector<int> linhas) {
    selecionadas_ = std::move(linhas);
    viewport()->update();
    emit selecaoAlterada();
}

// Marking a row already selected, or unmarking an absent one, changes nothing and emits nothing.
void TSortStringGrid::SelecionarLinha(int linha, bool marcar) {
    std::vector<int> s = selecionadas_;
    const auto pos = std::find(s.begin(), s.end(), linha);
    if (marcar && pos == s.end()) s.push_back(linha);
    else if (!marcar && pos != s.end()) s.erase(pos);
    else return;
    DefinirSelecao(std::move(s));
}

bool TSortStringGrid::LinhaEstaSelecionada(int linha) const {
    return std::find(selecionadas_.begin(), selecionadas_.end(), linha) != selecionadas_.end();
}

void TSortStringGrid::LimparSelecao() { DefinirSelecao({}); }

// True only for a single data row whose cells are all empty.
bool TSortStringGrid::GradeVazia() const {
    if (Linhas() != 2) return false;
    for (int c = 0; c < columnCount(); ++c)
        if (!Celula(c, 1).isEmpty()) return false;
    return true;
}

// Selects the given row, or the one before it when it is past the end, as after deleting the last
// row; does nothing on an empty grid.
void TSortStringGrid::SelecionarProxima(int linha) {
    if (GradeVazia()) return;
    DefinirSelecao({linha >= Linhas() ? linha - 1 : linha});
}

// Uses the first row in the list, which is the first one clicked, not the topmost.
QString TSortStringGrid::CelulaSelecionada(int coluna) const {
    return selecionadas_.empty() ? QString() : Celula(coluna, selecionadas_.front());
}

// Takes the first match from the top: a cell equal to the text ignoring case, or one containing it
// when parcial is set. The grid then goes to that row in the current column, not the searched one.
bool TSortStringGrid::LocalizarTexto(int coluna, const QString& texto, bool parcial) {
    for (int l = 1; l < Linhas(); ++l) {
        const QString celula = Celula(coluna, l);
        if (CelulaIgual(celula, texto) || (parcial && CelulaContem(celula, texto))) {
            DefinirSelecao({l});
            IrParaCelula(ColunaAtual(), l);
            return true;
        }
    }
    return false;
}

// Containment follows CaseSensitive, and the grid goes to the searched column.
bool TSortStringGrid::ProcurarTexto(const QString& texto, int coluna) {
    // Data rows only: the head row can be neither selected nor current.
    for (int l = 1; l < Linhas(); ++l) {
        if (CelulaContem(Celula(coluna, l), texto, CaseSensitive)) {
            DefinirSelecao({l});
            IrParaCelula(coluna, l);
            return true;
        }
    }
    return false;
}

// Base handling runs first and moves the current cell; then the list is updated. Only left clicks
// on a cell of a non-empty grid count.
void TSortStringGrid::mousePressEvent(QMouseEvent* evento) {
    QTableWidget::mousePressEvent(evento);
    if (evento->button() != Qt::LeftButton || GradeVazia()) return;
    const QModelIndex indice = indexAt(evento->position().toPoint());
    if (!indice.isValid()) return;
    const int linha = indice.row() + 1;
    const Qt::KeyboardModifiers mod = evento->modifiers();
    // Ctrl toggles the row and makes it the anchor.
    if (MultiSelecao && (mod & Qt::ControlModifier)) {
        SelecionarLinha(linha, !LinhaEstaSelecionada(linha));
        ancora_ = linha;
    } else if (MultiSelecao && (mod & Qt::ShiftModifier)) {
        // Shift selects from the anchor to the clicked row inclusive, in that order, and keeps the
        // anchor: with the anchor at 5, a click on 2 gives 5, 4, 3, 2.
        std::vector<int> faixa;
        const int passo = linha >= ancora_ ? 1 : -1;
        for (int l = ancora_;; l += passo) {
            faixa.push_back(l);
            if (l == linha) break;
        }
        DefinirSelecao(std::move(faixa));
    } else {
        // A plain click selects one row and anchors there.
        DefinirSelecao({linha});
        ancora_ = linha;
    }
}

void TSortStringGrid::keyPressEvent(QKeyEvent* evento) {
    // The keypad flag is dropped so that keypad Insert and Delete behave like the main keys.
    const Qt::KeyboardModifiers mod = evento->modifiers() & ~Qt::KeypadModifier;
    // With ExtendedKeys set and no editor open, Ctrl+Insert inserts a row before the current model
    // row and Ctrl+Shift+Insert inserts a column. Ctrl+Delete and Ctrl+Shift+Delete remove the
    // current row or column, but never the only one.
    if (ExtendedKeys && state() != QAbstractItemView::EditingState && (mod & Qt::ControlModifier)) {
        const bool colunas = mod & Qt::ShiftModifier;
        if (evento->key() == Qt::Key_Insert) {
            if (colunas) insertColumn(std::max(currentColumn(), 0));
            else {
                insertRow(std::max(currentRow(), 0));
                emit linhaInserida(LinhaAtual());
            }
            return;
        }
        if (evento->key() == Qt::Key_Delete) {
            if (colunas && columnCount() > 1) removeColumn(std::max(currentColumn(), 0));
            else if (!colunas && rowCount() > 1) ExcluirLinha(LinhaAtual(), false);
            return;
        }
    }
    const int antes = LinhaAtual();
    QTableWidget::keyPressEvent(evento);
    switch (evento->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
        // After a navigation key, the selection follows the current row when the row changed or
        // nothing was selected; Left and Right therefore select the row only when the selection is
        // empty.
        if (LinhaAtual() >= 1 && (LinhaAtual() != antes || selecionadas_.empty())) {
            DefinirSelecao({LinhaAtual()});
            ancora_ = LinhaAtual();
        }
        break;
    default:
        break;
    }
}

}  // namespace kdvl
