// The list grid: kind detection, ordering (also with keys that do not
// convert), selection in click order, row deletion and the searches.
#include "ui/SortStringGrid.h"

#include <QHeaderView>
#include <QTest>
#include <random>

using namespace kdvl;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A grid with one column per list, data rows from row 1.
void Preencher(TSortStringGrid& g, const QList<QStringList>& colunas) {
    // Row 0 gets a "ColN" heading and the data start at row 1, so the grid has one row more than
    // the first list. colunas must not be empty, and no list may be longer than the first.
    g.DefinirColunas(static_cast<int>(colunas.size()));
    g.DefinirLinhas(static_cast<int>(colunas.first().size()) + 1);
    for (int c = 0; c < colunas.size(); ++c) {
        g.DefinirCelula(c, 0, QStringLiteral("Col%1").arg(c));
        for (int l = 0; l < colunas[c].size(); ++l) g.DefinirCelula(c, l + 1, colunas[c][l]);
    }
}

// Reads rows 1 to Linhas()-1 of column c, which includes any footer rows.
QStringList Coluna(const TSortStringGrid& g, int c) {
    QStringList r;
    for (int l = 1; l < g.Linhas(); ++l) r << g.Celula(c, l);
    return r;
}

// Reorders the keys by the index list: ordem {2,0,1} over {"a","b","c"} gives {"c","a","b"}.
QStringList Aplicar(const QStringList& chaves, const std::vector<int>& ordem) {
    QStringList r;
    for (int i : ordem) r << chaves[i];
    return r;
}

// Grid row 1 is model row 0, because the heading row is not a model row.
QRect Retangulo(TSortStringGrid& g, int linha) { return g.visualRect(g.model()->index(linha - 1, 0)); }

// Clicks the centre of the row's first cell on the viewport. The grid must be shown and exposed
// for the rectangle to be valid.
void Clicar(TSortStringGrid& g, int linha, Qt::KeyboardModifiers mod = {}) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mod, Retangulo(g, linha).center());
}

}  // namespace

class SortStringGridTest : public QObject {
    Q_OBJECT
private slots:
    void DetectsTheKindOfAColumn_data();
    void DetectsTheKindOfAColumn();
    void OrdersKeys_data();
    void OrdersKeys();
    void KeysThatDoNotConvertNeverScrambleALargeSort();
    void GridSortMovesWholeRowsAndSparesTheFooter();
    void SortsByTypeThenRegistrationAsText();
    void TooFewRowsAreNotSorted();
    void HeaderClicksAlternateDirectionAcrossGrids();
    void SelectionKeepsClickOrder();
    void SingleSelectionAndEmptyGridClicks();
    void DeletingRowsRenumbersTheSelection_data();
    void DeletingRowsRenumbersTheSelection();
    void SearchesIgnoreCase_data();
    void SearchesIgnoreCase();
};

// Each row gives the cells of one column and the kind DetectarTipoColuna must return for them. A
// single cell that fits no kind makes the whole column text, while blank cells are skipped.
void SortStringGridTest::DetectsTheKindOfAColumn_data() {
    QTest::addColumn<QStringList>("celulas");
    QTest::addColumn<int>("tipo");
    QTest::newRow("numbers with separators") << QStringList{"1.234,56", "999,99", "12"} << int(tcNumerico);
    QTest::newRow("dates") << QStringList{"01/02/2005", "15/01/2005"} << int(tcDataHora);
    QTest::newRow("times") << QStringList{"10:30", "08:05:59"} << int(tcHora);
    QTest::newRow("texts") << QStringList{"Ana", "Beto"} << int(tcTexto);
    QTest::newRow("one text makes the column text") << QStringList{"10", "2", "dez"} << int(tcTexto);
    QTest::newRow("blanks say nothing") << QStringList{"10", "", "  ", "3"} << int(tcNumerico);
    QTest::newRow("dates with a blank") << QStringList{"", "01/02/2005"} << int(tcDataHora);
    QTest::newRow("-1 is not a number") << QStringList{"5", "-1"} << int(tcTexto);
    QTest::newRow("day 0 is not a date") << QStringList{"30/12/1899", "01/01/2000"} << int(tcTexto);
    QTest::newRow("00:00 is not a time") << QStringList{"00:00", "10:00"} << int(tcTexto);
    QTest::newRow("impossible date") << QStringList{"31/02/2005"} << int(tcTexto);
}

void SortStringGridTest::DetectsTheKindOfAColumn() {
    QFETCH(QStringList, celulas);
    QFETCH(int, tipo);
    QCOMPARE(DetectarTipoColuna(celulas), tipo);
}

// Each row gives the keys, the comparison kind, the direction, and the keys in the order
// OrdemOrdenada must produce.
void SortStringGridTest::OrdersKeys_data() {
    QTest::addColumn<QStringList>("chaves");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("direcao");
    QTest::addColumn<QStringList>("esperado");
    const int asc = sdAscending, desc = sdDescending;
    // '.' groups thousands and ',' marks decimals, so "1.234,56" reads as 1234.56 and sorts last
    // in ascending order: 12 < 999.99 < 1234.56.
    QTest::newRow("numbers drop their separators") << QStringList{"1.234,56", "999,99", "12,00"} << int(tcNumerico) << asc
                                                   << QStringList{"12,00", "999,99", "1.234,56"};
    QTest::newRow("dates by calendar") << QStringList{"01/02/2005", "15/01/2005", "31/12/2004"} << int(tcDataHora) << asc
                                       << QStringList{"31/12/2004", "15/01/2005", "01/02/2005"};
    // As text, "01/02/2005" comes before "15/01/2005" on its first characters, though it is the
    // later date.
    QTest::newRow("the same dates as text") << QStringList{"01/02/2005", "15/01/2005"} << int(tcTexto) << asc
                                            << QStringList{"01/02/2005", "15/01/2005"};
    QTest::newRow("date and time") << QStringList{"01/02/2005 10:00", "01/02/2005 09:59", "31/01/2005 23:00"}
                                   << int(tcDataHora) << asc
                                   << QStringList{"31/01/2005 23:00", "01/02/2005 09:59", "01/02/2005 10:00"};
    QTest::newRow("times") << QStringList{"10:00", "9:30", "23:59:59"} << int(tcHora) << desc
                           << QStringList{"23:59:59", "10:00", "9:30"};
    // "A" and "a" tie and keep their input order (index 1 before index 2), and so do "b" and "B".
    // Descending reverses the groups but not the order inside a tie.
    QTest::newRow("text ignores case, ties keep order")
        << QStringList{"b", "A", "a", "B"} << int(tcTexto) << asc << QStringList{"A", "a", "b", "B"};
    QTest::newRow("ties keep order descending too")
        << QStringList{"b", "A", "a", "B"} << int(tcTexto) << desc << QStringList{"b", "B", "A", "a"};
    QTest::newRow("accents collate in place") << QStringList{"Zé", "Álvaro", "Beto"} << int(tcTexto) << asc
                                              << QStringList{"Álvaro", "Beto", "Zé"};
    // Keys that do not convert: after the others, in their original order.
    QTest::newRow("numbers with junk ascending") << QStringList{"10", "abc", "2", "", "xyz", "1"} << int(tcNumerico) << asc
                                                 << QStringList{"1", "2", "10", "abc", "", "xyz"};
    QTest::newRow("numbers with junk descending") << QStringList{"10", "abc", "2", "", "xyz", "1"} << int(tcNumerico) << desc
                                                  << QStringList{"10", "2", "1", "abc", "", "xyz"};
    // The blank and the impossible 31/02/2005 both fail to convert, so they follow the real dates
    // in input order.
    QTest::newRow("dates with blanks and junk") << QStringList{"", "02/01/2005", "31/02/2005", "01/01/2005"}
                                                << int(tcDataHora) << asc
                                                << QStringList{"01/01/2005", "02/01/2005", "", "31/02/2005"};
}

// TipoComparacao and Direcao are quint8, so the fetched ints are narrowed.
void SortStringGridTest::OrdersKeys() {
    QFETCH(QStringList, chaves);
    QFETCH(int, tipo);
    QFETCH(int, direcao);
    QFETCH(QStringList, esperado);
    TSortOptions o;
    o.TipoComparacao = static_cast<quint8>(tipo);
    o.Direcao = static_cast<quint8>(direcao);
    QCOMPARE(Aplicar(chaves, OrdemOrdenada(chaves, o)), esperado);
}

// A comparison that called every unconvertible key equal to everything is not
// an ordering; with many rows that used to scramble or crash the sort.
void SortStringGridTest::KeysThatDoNotConvertNeverScrambleALargeSort() {
    // Seed 7 makes the 3000 keys the same on every run. About a third become "x<i>"; the rest are
    // numbers from 0 to 499, so ties are frequent.
    std::mt19937 sorteio(7);
    QStringList chaves;
    for (int i = 0; i < 3000; ++i)
        chaves << (sorteio() % 3 == 0 ? QStringLiteral("x%1").arg(i) : QString::number(sorteio() % 500));
    for (quint8 direcao : {quint8(sdAscending), quint8(sdDescending)}) {
        TSortOptions o;
        o.TipoComparacao = tcNumerico;
        o.Direcao = direcao;
        const std::vector<int> ordem = OrdemOrdenada(chaves, o);
        // The sorted copy must equal 0..n-1, which holds only if each index appears exactly once.
        std::vector<int> vistos = ordem;
        std::sort(vistos.begin(), vistos.end());
        for (int i = 0; i < static_cast<int>(vistos.size()); ++i) QCOMPARE(vistos[i], i);  // a permutation
        // nosNumeros turns false at the first key that does not convert. Any number after that
        // fails QVERIFY2, so every such key comes after every number in both directions.
        bool nosNumeros = true;
        for (size_t i = 1; i < ordem.size(); ++i) {
            const auto a = NumeroDaCelula(chaves[ordem[i - 1]]);
            const auto b = NumeroDaCelula(chaves[ordem[i]]);
            if (!b) {
                nosNumeros = false;
                // Two adjacent keys that do not convert must keep their input order.
                if (!a) QVERIFY(ordem[i - 1] < ordem[i]);  // junk keeps its order
                continue;
            }
            QVERIFY2(nosNumeros && a, "a number after a key that does not convert");
            // Adjacent numbers must follow the direction, and equal numbers must keep their input
            // order.
            QVERIFY(direcao == sdAscending ? *a <= *b : *a >= *b);
            if (*a == *b) QVERIFY(ordem[i - 1] < ordem[i]);  // stable
        }
    }
}

void SortStringGridTest::GridSortMovesWholeRowsAndSparesTheFooter() {
    TSortStringGrid g;
    Preencher(g, {{"30", "", "5", "100", "TOTAL"}, {"c", "blank", "a", "d", "footer"}});
    g.DefinirFooterRows(1);
    // item takes the model row, so item(0,1) is a cell of grid row 1, the "30" row; after the sort
    // the same value is read at item(1,1), where that row has moved.
    g.item(0, 1)->setData(Qt::UserRole, 42);  // hidden data travels with its row
    g.DefinirChaveLinha(1, 7);                 // and so does a row's key
    g.IrParaCelula(1, 1);                      // current: the "30" row
    g.SelecionarLinha(3, true);
    TSortOptions o;
    o.Direcao = sdAscending;
    g.Ordenar({0}, o);
    // The numbers sort ascending, the blank key follows them, and the footer row stays last
    // because it is left out of the sort.
    QCOMPARE(Coluna(g, 0), (QStringList{"5", "30", "100", "", "TOTAL"}));
    QCOMPARE(Coluna(g, 1), (QStringList{"a", "c", "d", "blank", "footer"}));
    QCOMPARE(g.item(1, 1)->data(Qt::UserRole).toInt(), 42);
    QCOMPARE(g.ChaveLinha(2), 7);
    // Row 1 now holds a row that was given no key, so it reports -1.
    QCOMPARE(g.ChaveLinha(1), -1);
    QCOMPARE(g.LinhaAtual(), 2);  // the current cell followed its row
    QCOMPARE(g.LinhasSelecionadas(), QList<int>{2});
    // The grid keeps the column and direction of its last sort.
    QCOMPARE(g.SortColumn(), 0);
    QCOMPARE(int(g.SortDirection()), int(sdAscending));

    // With SortFooter set, the footer row joins the sort, and "footer" comes first in descending
    // text order.
    g.SortFooter = true;
    o.TipoComparacao = tcTexto;
    o.Direcao = sdDescending;
    g.Ordenar({1}, o);
    QCOMPARE(Coluna(g, 1), (QStringList{"footer", "d", "c", "blank", "a"}));
}

void SortStringGridTest::SortsByTypeThenRegistrationAsText() {
    TSortStringGrid g;
    // A CEI (type 2) with a smaller number than the CNPJs still sorts after them.
    Preencher(g, {{"2", "1", "1"}, {"000000000017", "12.345.678/0001-90", "01.000.000/0001-00"}});
    TSortOptions o;
    o.TipoComparacao = tcTexto;
    g.Ordenar({0, 1}, o);
    QCOMPARE(Coluna(g, 1), (QStringList{"01.000.000/0001-00", "12.345.678/0001-90", "000000000017"}));
    // A date column turns the joined key into text compared as yyyyMMdd.
    Preencher(g, {{"A", "A", "B"}, {"01/02/2005", "15/01/2005", "01/01/2000"}});
    // Automatic kind with a date column: the A rows order by date, 15/01 before 01/02, and the B
    // row comes after them despite its older date.
    o.TipoComparacao = tcAutomatico;
    g.Ordenar({0, 1}, o);
    QCOMPARE(Coluna(g, 1), (QStringList{"15/01/2005", "01/02/2005", "01/01/2000"}));
}

void SortStringGridTest::TooFewRowsAreNotSorted() {
    TSortStringGrid g;
    // A single data row is too few to sort: Ordenar neither reorders nor emits ordenacaoTerminada.
    Preencher(g, {{"b"}, {"x"}});
    bool ordenou = false;
    connect(&g, &TSortStringGrid::ordenacaoTerminada, this, [&] { ordenou = true; });
    g.Ordenar({0}, {});
    QVERIFY(!ordenou);
    QVERIFY(!g.GradeVazia());
    // Deleting the only data row empties the grid but leaves two rows, the heading and a blank
    // one, which still is not sorted.
    g.ExcluirLinha(1, false);
    QVERIFY(g.GradeVazia());
    QCOMPARE(g.Linhas(), 2);
    g.Ordenar({0}, {});
    QVERIFY(!ordenou);
}

void SortStringGridTest::HeaderClicksAlternateDirectionAcrossGrids() {
    // UltimaOrdenacao is shared by every grid, so it is reset here to descending, making the first
    // header click of this test ascending.
    UltimaOrdenacao() = TSortOptions{tcAutomatico, sdDescending, false, {}};  // as at start-up
    TSortStringGrid a, b;
    Preencher(a, {{"2", "1", "3"}});
    Preencher(b, {{"2", "1", "3"}});
    a.SortOnClick = b.SortOnClick = true;
    // Each header click flips the shared direction, whichever grid is clicked: a ascending, b
    // descending, a ascending again.
    emit a.horizontalHeader()->sectionClicked(0);
    QCOMPARE(Coluna(a, 0), (QStringList{"1", "2", "3"}));  // first sort of the session: ascending
    emit b.horizontalHeader()->sectionClicked(0);
    QCOMPARE(Coluna(b, 0), (QStringList{"3", "2", "1"}));  // the next one, on another grid: descending
    emit a.horizontalHeader()->sectionClicked(0);
    QCOMPARE(Coluna(a, 0), (QStringList{"1", "2", "3"}));

    // A screen's own sort replaces the grid's.
    int coluna = -1;
    quint8 direcao = 99;
    // With OnClickSort set, the handler receives the column and the options with the direction
    // already flipped, here to descending.
    b.OnClickSort = [&](int c, TSortOptions& o, int) { coluna = c, direcao = o.Direcao; };
    emit b.horizontalHeader()->sectionClicked(0);
    QCOMPARE(coluna, 0);
    QCOMPARE(int(direcao), int(sdDescending));
    QCOMPARE(Coluna(b, 0), (QStringList{"3", "2", "1"}));
}

void SortStringGridTest::SelectionKeepsClickOrder() {
    TSortStringGrid g;
    Preencher(g, {{"a", "b", "c", "d", "e", "f"}});
    // Shown and exposed so that mouse clicks reach the viewport.
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.LinhasSelecionadas(), QList<int>{1});  // a new grid holds the first data row
    Clicar(g, 4);
    Clicar(g, 2, Qt::ControlModifier);
    Clicar(g, 6, Qt::ControlModifier);
    QCOMPARE(g.QuantidadeSelecionadas(), 3);
    // LinhaSelecionada counts from 1 in click order and gives 0 past the count.
    // CelulaSelecionada(0) reads column 0 of the first row clicked, "d" in row 4.
    QCOMPARE((QList<int>{g.LinhaSelecionada(1), g.LinhaSelecionada(2), g.LinhaSelecionada(3)}), (QList<int>{4, 2, 6}));
    QCOMPARE(g.LinhaSelecionada(4), 0);
    QCOMPARE(g.CelulaSelecionada(0), QStringLiteral("d"));
    Clicar(g, 2, Qt::ControlModifier);  // a second Ctrl-click takes the row out
    QCOMPARE(g.LinhasSelecionadas(), (QList<int>{4, 6}));
    // The anchor is the last Ctrl-click, row 2, even though that click deselected it. Shift-click
    // replaces the selection with the range from the anchor.
    Clicar(g, 3, Qt::ShiftModifier);  // from the anchor (last Ctrl-click, 2) to 3
    QCOMPARE(g.LinhasSelecionadas(), (QList<int>{2, 3}));
    Clicar(g, 5);
    QCOMPARE(g.LinhasSelecionadas(), QList<int>{5});
    QTest::keyClick(&g, Qt::Key_Down);  // arrows carry the selection
    QCOMPARE(g.LinhasSelecionadas(), QList<int>{6});
    // With six data rows, asking for row 7 selects row 6.
    g.SelecionarProxima(7);  // past the end: the row before
    QCOMPARE(g.LinhasSelecionadas(), QList<int>{6});
}

void SortStringGridTest::SingleSelectionAndEmptyGridClicks() {
    TSortStringGrid g;
    Preencher(g, {{"a", "b", "c"}});
    // With MultiSelecao off, a Ctrl-click replaces the selection instead of adding to it.
    g.MultiSelecao = false;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    Clicar(g, 1);
    Clicar(g, 3, Qt::ControlModifier);
    QCOMPARE(g.LinhasSelecionadas(), QList<int>{3});

    // A grid with columns but no data rows: clicking row 1 and SelecionarProxima(1) both leave
    // nothing selected.
    TSortStringGrid vazia;
    vazia.DefinirColunas(2);
    vazia.LimparSelecao();
    vazia.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vazia));
    QVERIFY(vazia.GradeVazia());
    Clicar(vazia, 1);
    QCOMPARE(vazia.QuantidadeSelecionadas(), 0);
    vazia.SelecionarProxima(1);
    QCOMPARE(vazia.QuantidadeSelecionadas(), 0);
}

// linhas data rows hold 1..n. The selection is made in the listed order, then one row is deleted.
// linhasDepois counts the heading row.
void SortStringGridTest::DeletingRowsRenumbersTheSelection_data() {
    QTest::addColumn<int>("linhas");  // data rows
    QTest::addColumn<QList<int>>("selecao");
    QTest::addColumn<int>("rodape");
    QTest::addColumn<int>("excluir");
    QTest::addColumn<bool>("reselecionar");
    QTest::addColumn<QList<int>>("selecaoDepois");
    QTest::addColumn<int>("linhasDepois");
    QTest::addColumn<int>("rodapeDepois");
    // Deleting row 2 drops it from the selection and shifts the rows after it: 5 becomes 4 and 3
    // becomes 2, in click order {4,2}. Six rows become five.
    QTest::newRow("selected row leaves, later ones shift")
        << 5 << QList<int>{5, 2, 3} << 0 << 2 << false << QList<int>{4, 2} << 5 << 0;
    QTest::newRow("unselected row, earlier selection untouched")
        << 5 << QList<int>{1, 4} << 0 << 3 << false << QList<int>{1, 3} << 5 << 0;
    // With reselect set, the row that moved into place 2 is added after the existing selection.
    QTest::newRow("reselect the row that took the place")
        << 4 << QList<int>{1} << 0 << 2 << true << QList<int>{1, 2} << 4 << 0;
    // When the last row goes, the new last row, 3, is selected.
    QTest::newRow("reselect the last when the last went")
        << 4 << QList<int>{} << 0 << 4 << true << QList<int>{3} << 4 << 0;
    // Both data rows are footer rows, so deleting one leaves a footer of 1.
    QTest::newRow("footer shrinks to the rows left")
        << 2 << QList<int>{} << 2 << 1 << false << QList<int>{} << 2 << 1;
    // The only data row is emptied rather than removed, so the grid keeps the heading plus one
    // blank row and the selection is cleared.
    QTest::newRow("only row is emptied, grid keeps two rows")
        << 1 << QList<int>{1} << 0 << 1 << false << QList<int>{} << 2 << 0;
}

void SortStringGridTest::DeletingRowsRenumbersTheSelection() {
    QFETCH(int, linhas);
    QFETCH(QList<int>, selecao);
    QFETCH(int, rodape);
    QFETCH(int, excluir);
    QFETCH(bool, reselecionar);
    QFETCH(QList<int>, selecaoDepois);
    QFETCH(int, linhasDepois);
    QFETCH(int, rodapeDepois);
    TSortStringGrid g;
    QStringList col;
    for (int i = 1; i <= linhas; ++i) col << QString::number(i);
    Preencher(g, {col});
    g.DefinirFooterRows(rodape);
    g.LimparSelecao();
    for (int s : selecao) g.SelecionarLinha(s, true);
    g.ExcluirLinha(excluir, reselecionar);
    QCOMPARE(g.LinhasSelecionadas(), selecaoDepois);
    QCOMPARE(g.Linhas(), linhasDepois);
    QCOMPARE(g.FooterRows(), rodapeDepois);
    if (linhas == 1) QVERIFY(g.GradeVazia());
}

// The heading of column 1 is "NOME". ProcurarTexto matches part of a cell and never the heading.
// LocalizarTexto matches the whole cell unless asked for a partial match.
void SortStringGridTest::SearchesIgnoreCase_data() {
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("diferencia");
    QTest::addColumn<int>("linha");  // 0: not found
    QTest::newRow("Procurar lower-case text finds upper-case cell") << "procurar" << "silva" << false << 2;
    QTest::newRow("Procurar never matches the head row") << "procurar" << "nom" << false << 0;
    QTest::newRow("Procurar case-sensitive") << "procurar" << "Souza" << true << 3;
    QTest::newRow("Procurar case-sensitive misses") << "procurar" << "souza" << true << 0;
    QTest::newRow("Localizar whole cell") << "localizar" << "maria souza" << false << 3;
    QTest::newRow("Localizar whole cell only") << "localizar" << "souza" << false << 0;
    QTest::newRow("Localizar partial") << "parcial" << "SOUZA" << false << 3;
}

// ProcurarTexto takes the text and then the column, while LocalizarTexto takes the column first.
// The selection is cleared beforehand, so a miss must leave nothing selected.
void SortStringGridTest::SearchesIgnoreCase() {
    QFETCH(QString, operacao);
    QFETCH(QString, texto);
    QFETCH(bool, diferencia);
    QFETCH(int, linha);
    TSortStringGrid g;
    Preencher(g, {{"1", "2", "3"}, {"ANA LIMA", "JOSÉ DA SILVA", "Maria Souza"}});
    g.DefinirCelula(1, 0, QStringLiteral("NOME"));
    g.CaseSensitive = diferencia;
    g.LimparSelecao();
    const bool achou = operacao == "procurar" ? g.ProcurarTexto(texto, 1) : g.LocalizarTexto(1, texto, operacao == "parcial");
    QCOMPARE(achou, linha > 0);
    // A hit selects only that row and makes it the current row.
    if (linha > 0) {
        QCOMPARE(g.LinhasSelecionadas(), QList<int>{linha});
        QCOMPARE(g.LinhaAtual(), linha);
    } else {
        QCOMPARE(g.QuantidadeSelecionadas(), 0);
    }
}

QTEST_MAIN(SortStringGridTest)
#include "SortStringGridTest.moc"
