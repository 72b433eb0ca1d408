#pragma once
// The help menu's own windows: the about box "Sobre o KDVL" and "Site da
// NORVA", which opens the bank's address in the user's browser.
#include "ui/ExibidorMensagem.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace kdvl {

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    // Reads the version row and the index period when built.
    explicit TfrmSobre(QWidget* parent = nullptr);

    QLabel* imgPrograma;
    QLabel* lblSistema;     // "Sistema KDVL Eletrônica"
    QLabel* lblNomeLongo;   // "Kadevela"
    QLabel* lblVersao;      // "Versão " + the version text
    QLabel* lblTituloVigencia;
    QLabel* lblVigencia;    // "10/MM/YYYY à 09/MM/YYYY"
    QPushButton* btnOK;
};

// "Versão " + the version text with its date (the row of the latest version).
QString TextoVersaoSobre();
// The period of the index tables loaded, or why there is none.
QString TextoVigenciaSobre();

// Opens an address outside the program (the browser); replaceable, so that a
// test sees the address instead of a browser. True when it was handed over.
using TAbridorEndereco = std::function<bool(const QUrl&)>;
extern TAbridorEndereco AbrirEnderecoExterno;

// "Site da NORVA": the address of PSMN.ini (or the default) in the browser. An
// address that is not http(s), or a browser that cannot be started, is told
// through `exibir` (FE0761, FE0760, with the address). True when opened.
bool AbrirSiteNorva(const TExibidorMensagem& exibir = ExibidorMensagemDialogo());

}  // namespace kdvl
