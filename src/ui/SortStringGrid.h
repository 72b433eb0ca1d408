#pragma once
// TSortStringGrid: the text grid of the list screens. Header-click sorting, a
// list of selected rows kept in click order (independent of the current cell),
// footer rows and text search.
//
// Rows are numbered as the screens count them: row 0 is the head row (the
// horizontal header), data rows are 1 .. Linhas() - 1. A grid always has at
// least one data row; "empty" means exactly one data row with every cell blank.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

namespace kdvl {

// ---- Sort keys and ordering (no widget needed) ----

enum TTipoComparacao : quint8 {
    tcAutomatico = 0,
    tcTexto = 1,
    tcNumerico = 2,
    tcDataHora = 3,
    tcHora = 4,
    tcPersonalizado = 5,
};
enum TDirecaoOrdenacao : quint8 { sdDescending = 0, sdAscending = 1 };

struct TSortOptions {
    quint8 TipoComparacao = tcAutomatico;
    quint8 Direcao = sdAscending;
    bool DiferenciaMaiusculas = false;
    std::function<int(const QString&, const QString&)> Comparador;  // kind 5
};

// Options of the last sort made by any grid; a header click sorts in the
// opposite direction, so the direction alternates across the whole program.
// Starts descending, so the first click of a session sorts ascending.
TSortOptions& UltimaOrdenacao();

// A cell as a number once "." and "," are removed (1.234,56 → 123456).
std::optional<double> NumeroDaCelula(const QString& celula);
// dd/mm/yyyy (two-digit years allowed), optionally followed by hh:nn[:ss];
// the program's day count with the time as fraction.
std::optional<double> DataHoraDaCelula(const QString& celula);
// hh:nn[:ss] as a fraction of a day.
std::optional<double> HoraDaCelula(const QString& celula);

// The comparison kind that suits a column: tcNumerico, tcDataHora, tcHora or
// tcTexto. A cell of -1, of the date 30/12/1899 or of the time 00:00 does not
// count as its kind. Blank cells say nothing about the kind and are skipped.
int DetectarTipoColuna(const QStringList& celulas);

// The order of `chaves` after a sort: position i of the result holds the index
// of the key that goes there. A key that does not convert to the kind goes
// after every key that does (in both directions); equal keys, and keys that do
// not convert, keep their original order in both directions.
std::vector<int> OrdemOrdenada(const QStringList& chaves, const TSortOptions& opcoes);

// Search rules of the grid.
bool CelulaIgual(const QString& celula, const QString& texto);                                    // ignoring case
bool CelulaContem(const QString& celula, const QString& texto, bool diferenciaMaiusculas = false);  // substring

// ---- The grid ----

class TSortStringGrid : public QTableWidget {
    Q_OBJECT
public:
    enum TSortSymbol { sgNone, sgArrow, sgGlyph, sgCustom };

    explicit TSortStringGrid(QWidget* parent = nullptr);

    // Shape and cells, counted with the head row (see above).
    int Linhas() const { return rowCount() + 1; }
    void DefinirLinhas(int linhas);  // at least 2
    int Colunas() const { return columnCount(); }
    void DefinirColunas(int colunas) { setColumnCount(colunas); }
    QString Celula(int coluna, int linha) const;
    void DefinirCelula(int coluna, int linha, const QString& texto);
    QStringList LinhaTextos(int linha) const;
    // A number kept with a data row, such as the index of the screen's typed
    // row: it moves with the row when sorted. -1 when none.
    void DefinirChaveLinha(int linha, int chave);
    int ChaveLinha(int linha) const;
    int LinhaAtual() const { return currentRow() + 1; }
    int ColunaAtual() const { return currentColumn() < 0 ? 0 : currentColumn(); }

    // Properties.
    bool MultiSelecao = true;
    bool CaseSensitive = false;
    bool SortOnClick = false;
    bool SortFooter = false;
    bool ExtendedKeys = false;
    Qt::Alignment AlignmentHorz = Qt::AlignLeft;
    QColor FooterColor = QColor(0, 255, 255);  // aqua
    std::optional<QFont> FooterFont;
    int FooterRows() const { return footerRows_; }
    void DefinirFooterRows(int n);
    int SortColumn() const { return sortColumn_; }
    quint8 SortDirection() const { return sortDirection_; }
    TSortSymbol SortSymbol() const { return sortSymbol_; }
    void DefinirSortSymbol(TSortSymbol s);
    // A column drawn with its own alignment (money right, for instance).
    void DefinirAlinhamentoColuna(int coluna, Qt::Alignment alinhamento);

    // Events that replace or surround the sort.
    std::function<void(int coluna, TSortOptions& opcoes, int linha)> OnClickSort;
    std::function<void(int coluna, TSortOptions& opcoes)> OnBeginSort;
    // May change the look of one cell before it is drawn.
    std::function<void(int coluna, int linha, QStyleOptionViewItem& opcao)> OnGetCellFormat;

    // Operations of the list screens.
    void Ordenar(const QList<int>& colunas, TSortOptions opcoes);
    int DetectarTipoColuna(int coluna) const;
    void LimparLinhas(int aPartirDe);
    void ExcluirLinha(int linha, bool reselecionar);
    void IrParaCelula(int coluna, int linha);
    int QuantidadeSelecionadas() const { return static_cast<int>(selecionadas_.size()); }
    int LinhaSelecionada(int n) const;  // 1-based, in selection order; 0 when out of range
    QList<int> LinhasSelecionadas() const { return QList<int>(selecionadas_.begin(), selecionadas_.end()); }
    void SelecionarLinha(int linha, bool marcar);
    bool LinhaEstaSelecionada(int linha) const;
    void LimparSelecao();
    bool GradeVazia() const;
    void SelecionarProxima(int linha);
    QString CelulaSelecionada(int coluna) const;
    bool LocalizarTexto(int coluna, const QString& texto, bool parcial);
    bool ProcurarTexto(const QString& texto, int coluna);
    bool EhRodape(int linha) const;

signals:
    void ordenacaoTerminada(int coluna);  // OnEndSort
    void linhaExcluida(int linha);        // OnRowDelete
    void linhaInserida(int linha);        // OnRowInsert
    void selecaoAlterada();

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void CliqueCabecalho(int coluna);
    void DefinirSelecao(std::vector<int> linhas);
    int UltimaLinhaOrdenavel() const;
    void AtualizarIndicador();

    std::vector<int> selecionadas_{1};
    int ancora_ = 1;
    int footerRows_ = 0;
    int sortColumn_ = 1;
    quint8 sortDirection_ = sdAscending;
    TSortSymbol sortSymbol_ = sgNone;
    QHash<int, Qt::Alignment> alinhamentos_;

    friend class TDelegadoGrade;
};

}  // namespace kdvl
