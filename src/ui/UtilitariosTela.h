#pragma once
// The utilities that touch widgets: drop-down lists, searching a result set with
// its message, date fields with their message, field advance and hints. The
// rules themselves are in Utilitarios.h.
#include "register/ListasReferencia.h"

#include <QString>

class QComboBox;
class QPoint;
class QWidget;

namespace kdvl {

class TConjuntoDados;

// Fills the list with a reference list of the register: zero-filled to its
// width when it has one, else as PreencherCombo without the extra items.
void PreencherLista(QComboBox* lista, TListaReferencia referencia);

// Fills the list from a query (first column shown, second kept as the item's
// data); sorted; an empty item and "Todos" on top when asked; a single item is
// selected. The list named "cmbCBO" keeps the spaces of its values.
void PreencherCombo(QComboBox* lista, const QString& sql, bool comItemGeral, bool incluirVazio);
// The same without the extra items, each value padded with zeros to `tamanho`.
void PreencherComboComZeros(QComboBox* lista, const QString& sql, int tamanho);

// Searches the result set for the key of a search dialog; when nothing matches
// shows prefixo + "0092" and the current row stays.
bool LocalizarNaColecao(TConjuntoDados& resultado, const QString& prefixo, bool parcial, const QString& chave);

// A date field: true when it holds a whole date, or nothing and no code for an
// empty field was given; otherwise shows prefixo + the code as an error.
bool ValidarCampoData(const QString& texto, const QString& prefixo, const QString& codigoInvalido,
                      const QString& codigoVazio);

// Moves the focus of the window on when the focused field is about to be full
// (called from the key press, before the character is inserted). Plain and
// masked edits: one character short of their maximum and the key is not
// backspace; edits with the property "tipoCampo" = "data": one short, any key;
// "moeda": three short; drop-down lists: an item is selected.
void AvancarCampo(QWidget* janela, int tecla);

// A hint up to 100 pixels wide, 10 pixels right of and below the screen point.
void MostrarDica(QWidget* janela, const QPoint& ponto, const QString& texto);
void EsconderDica(QWidget* janela);

}  // namespace kdvl

class QDialog;
class QTableWidget;

namespace kdvl {

// Sizes every visible column of the grid to its widest cell and its header
// (an icon counts), no wider than `larguraMaxima`; the last column then takes
// what room is left. Call after filling the grid.
void AjustarColunas(QTableWidget* grade, int larguraMaxima = 420);
// The width the grid needs to show every visible column without scrolling.
int LarguraNecessaria(const QTableWidget* grade);
// Widens the window so that the grid shows its columns, within the screen's
// free area; never narrows it.
void AjustarJanelaAGrade(QWidget* janela, const QTableWidget* grade);

}  // namespace kdvl

#include <QList>

namespace kdvl {

// As AjustarColunas, but no column ends narrower than its width in `minimas`
// (the width the screen lays it out with, so that an empty or short grid keeps
// its shape).
void AjustarColunasMinimo(QTableWidget* grade, const QList<int>& minimas, int larguraMaxima = 420);

}  // namespace kdvl
