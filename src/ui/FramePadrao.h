#pragma once
// TFramePadrao: the base of the register frames shown beside the register
// tree. It owns the view/edit switch, the clearing of fields and the keystroke
// helpers the frames attach to their controls.
#include <QFrame>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kdvl {

class TComboBoxPesqRef;
class TDataEdicao;

// Frame mode, one for the whole program (frames and main window).
inline constexpr int kModoInclusao = 0;      // a new record is being typed
inline constexpr int kModoAlteracao = 1;     // the shown record is being changed
inline constexpr int kModoVisualizacao = 2;  // view
extern int ModoEdicao;

// What a frame needs from the window that holds it. The main window
// implements it; the frame finds it among its ancestors.
class TJanelaCadastro {
public:
    virtual ~TJanelaCadastro() = default;
    // The register tree, the tab control, the first six menus and the tool
    // bar: disabled while a frame is editing.
    virtual void HabilitarNavegacao(bool habilitar) = 0;
    // "Cancelar": show the stored record of the selected node again.
    virtual void ReexibirSelecao() = 0;
};

class TFramePadrao : public QFrame {
    Q_OBJECT
public:
    explicit TFramePadrao(QWidget* parent = nullptr);

    // Frames put their input controls here: it is enabled only while editing.
    QWidget* AreaDados() const { return areaDados_; }
    // The bottom panel: caption, the four buttons, room for a frame's own.
    QHBoxLayout* PainelBotoes() const { return painelBotoes_; }
    void DefinirTitulo(const QString& titulo);  // "Cadastro de ..."

    QLabel* lblTitulo;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    // False for frames whose record cannot be deleted: "Excl&uir" stays hidden.
    bool PermiteExcluir = true;

    virtual void ExibirDados() {}
    virtual bool ValidarDados() { return true; }
    // Empties every input control of the frame; money fields go to 0.
    virtual void LimparCampos();

    // ligado = back to view; false = editing.
    void AlternarEdicao(bool ligado);
    bool Editando() const { return editando_; }

    // Keystroke helpers, attached to a control once when the frame is built.
    // The focus moves on when the control is about to become full.
    void MudaFoco(QWidget* controle);
    // Focus moves on when the edit is filled to its maximum length.
    void mudaFocoEdit(QLineEdit* edit);
    // Focus moves on when an item is chosen from the list.
    void MudaFocoCombo(TComboBoxPesqRef* combo);
    // Focus moves on when a complete, valid date has been typed.
    void MudaFocoData(TDataEdicao* data);
    // Character filters; as validators they hold for pasted text too.
    static void SomenteNumeros(QLineEdit* edit);       // digits
    static void SomenteChr(QLineEdit* edit);           // letters A-Z, a-z and space
    static void SomenteAlfaNumerico(QLineEdit* edit);  // letters, digits and space
    static void SomenteNumeros(QComboBox* combo);
    static void SomenteChr(QComboBox* combo);
    static void SomenteAlfaNumerico(QComboBox* combo);

public slots:
    virtual void btnAlterarClick();
    virtual void btnSalvarClick();
    virtual void btnCancelarClick();
    virtual void btnExcluirClick() {}

private:
    TJanelaCadastro* Janela() const;

    QWidget* areaDados_;
    QHBoxLayout* painelBotoes_;
    bool editando_ = false;
};

// Whether the focused control is about to become full with this key: the
// rule behind MudaFoco, by kind of control.
bool ControleQuaseCheio(QWidget* controle, int tecla, const QString& texto);

}  // namespace kdvl
