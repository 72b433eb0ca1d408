#pragma once
// The search dialogs: TfrmLocalizar searches the register for the main window;
// the small key dialogs (establishment, worker, protocol) only collect a
// search key that a consultation screen then looks up in its own list. The
// searches and keys themselves are built by register/Localizacao.
#include "ui/ExibidorMensagem.h"
#include "register/Localizacao.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kdvl {

class TSortStringGrid;

class TfrmLocalizar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLocalizar(QWidget* pai = nullptr);

    // The record of the grid's current row once the dialog closed; all zero
    // when nothing was found.
    TResultadoLocalizacao Resultado() const { return resultado_; }
    const std::vector<TLinhaLocalizacao>& Registros() const { return registros_; }
    TChavePesquisa ChaveEscolhida() const;
    TProcurarPor ProcurarPor() const;

    void btnLocalizarClick();

    TExibidorMensagem MostrarMensagem;
    QRadioButton* rbNome;
    QRadioButton* rbCNPJ;
    QRadioButton* rbCEI;
    QRadioButton* rbPIS;
    QComboBox* cmbProcurarPor;
    QLineEdit* edtConteudo;
    TSortStringGrid* grdResultado;
    QPushButton* btnLocalizar;
    QPushButton* btnFechar;

public slots:
    void done(int r) override;

private:
    void MontarCabecalho();
    void EscolherChave();
    void TextoAlterado();

    QButtonGroup* grupo_;
    std::vector<TLinhaLocalizacao> registros_;
    TResultadoLocalizacao resultado_;
};

// The base of the key dialogs: "Inscrição" and "Nome", "&Localizar" and "&Fechar".
class TfrmLocalizaPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLocalizaPadrao(QWidget* pai = nullptr);

    bool Confirmado = false;
    // The key built from the fields; empty when closed without "&Localizar".
    QString Chave() const { return Confirmado ? MontarChave() : QString(); }

    QLineEdit* edtInscricao;
    QLineEdit* edtNome;
    QLabel* lblInscricao;
    QLabel* lblNome;
    QPushButton* btnLocalizar;
    QPushButton* btnFechar;

protected:
    virtual QString MontarChave() const = 0;
    virtual bool PodeLocalizar() const;
    void AtualizarBotao();
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // Keys typed in `campo`: only digits, backspace and tab pass; a key that
    // passes empties `esvaziar` (when given).
    void SoDigitos(QLineEdit* campo, QLineEdit* esvaziar);
    // Any key typed in `campo` empties `esvaziar`.
    void Esvazia(QLineEdit* campo, QLineEdit* esvaziar);

    QFormLayout* formulario_;

private:
    QHash<QObject*, QPair<bool, QLineEdit*>> regras_;  // field → (digits only, field it empties)
};

class TfrmLocalizaEmpresa : public TfrmLocalizaPadrao {
    Q_OBJECT
public:
    // Mode 1: only the registration; 2: registration and name; 3: all three.
    explicit TfrmLocalizaEmpresa(int modo = 3, QWidget* pai = nullptr);
    QLineEdit* edtPis;
    QLabel* lblPis;

protected:
    QString MontarChave() const override;
    bool PodeLocalizar() const override;
};

class TfrmLocalizaTrabalhador : public TfrmLocalizaPadrao {
    Q_OBJECT
public:
    explicit TfrmLocalizaTrabalhador(QWidget* pai = nullptr);

protected:
    QString MontarChave() const override;
};

class TfrmLocalizaProtocolo : public TfrmLocalizaPadrao {
    Q_OBJECT
public:
    // Mode 2: protocol, registration and PIS; any other: protocol and registration.
    explicit TfrmLocalizaProtocolo(int modo = 2, QWidget* pai = nullptr);
    QLineEdit* edtProtocolo;
    QLineEdit* edtPis;
    QLabel* lblPis;

protected:
    QString MontarChave() const override;
    bool PodeLocalizar() const override;
};

// The openers (modal, one use each).
TResultadoLocalizacao LocalizarCadastro(QWidget* pai = nullptr);
QString SolicitarChaveEmpresa(int modo, QWidget* pai = nullptr);
QString SolicitarChaveTrabalhador(QWidget* pai = nullptr);
QString SolicitarChaveProtocolo(int modo, QWidget* pai = nullptr);
TRegLocalizar SolicitarLocalizacao(QWidget* pai = nullptr);

}  // namespace kdvl
