#pragma once
// Pieces shared by the establishment and responsible frames: the registration
// field with its mask by type, zero padding on leaving and the drop-down
// helpers. Their message hook, TExibidorMensagem, comes along.
#include "ui/ExibidorMensagem.h"

#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace kdvl {

// The registration mask of a type: 1 CNPJ "99.999.999/9999-99", 2 CEI
// "999999999999" (blank shown as space).
QString MascaraInscricao(int tipo);
int TamanhoInscricao(int tipo);  // 14, 12, 0 for no type

// The digits typed in a field, masks' literals left out.
QString DigitosCampo(const QLineEdit* campo);

// Puts the mask of the type on the registration field; the number is cleared
// when it no longer fits the new mask.
void AplicarTipoInscricao(QLineEdit* numero, int tipo);

// Leaving the field: a non-zero number gets leading zeros up to `tamanho`
// digits and is written back. Returns the digits.
QString CompletarCampoZeros(QLineEdit* campo, int tamanho);

// The drop-down lists "1 - CNPJ", "1     - Não optante": the number at the
// start of the chosen item; 0 when nothing is chosen.
int NumeroItemEscolhido(const QComboBox* lista);
void EscolherItemPorNumero(QComboBox* lista, int numero);
// Chooses the item whose text is `texto`; an editable list with no such item
// shows the text as typed; a plain list is left with no item.
void EscolherItemPorTexto(QComboBox* lista, const QString& texto);

// Runs `acao` when `campo` loses the focus to another control of its window
// (not to a pop-up or another window, and not to one of `exceto`: the save
// button runs the check itself, the cancel button needs none).
void AoSairDoCampo(QWidget* campo, std::function<void()> acao, const QList<QWidget*>& exceto = {});

}  // namespace kdvl
