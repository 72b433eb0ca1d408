#pragma once
// TfrmEntrada: the first-run wizard, shown at start-up while nobody is
// registered. Its three ways to a first employer: import a payroll file,
// type the responsible party, or restore a backup. It closes (accepted) once
// one of them registered somebody.
#include "ui/ExibidorMensagem.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kdvl {

class TfrmResponsavel;
class TfrmRestaurarBackup;

// The payroll the wizard takes: an existing file whose name, upper-cased, is "KDVL.RE".
bool ArquivoFolhaAceito(const QString& caminho);

class TfrmEntrada : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAltura = 324;             // the choices
    static constexpr int kAlturaResponsavel = 430;  // the responsible-party frame

    explicit TfrmEntrada(QWidget* parent = nullptr);

    QLabel* imgPrograma;
    QLabel* lblTexto1;
    QLabel* lblTexto2;
    QGroupBox* grpOpcoes;  // "Escolha uma das Opções"
    QRadioButton* rbImportarFolha;
    QRadioButton* rbCadastrarResponsavel;
    QRadioButton* rbRestaurarBackup;
    TfrmResponsavel* frmResponsavel1;  // hidden until "Cadastrar Responsável"
    QLabel* lblInstrucao;  // beside the buttons while the frame is shown
    QPushButton* btnVoltar;
    QPushButton* btnAvancar;
    QPushButton* btnCancelar;

    // Replaceable for tests. The payroll file ("" when cancelled; the dialog
    // takes only ArquivoFolhaAceito names). The restore window, before it is
    // shown and run (answers, files). Messages of the frame and of the
    // confirmation go through frmResponsavel1->MostrarMensagem.
    std::function<QString(QWidget* pai)> EscolherArquivoFolha;
    std::function<void(TfrmRestaurarBackup&)> PrepararRestauracao;

public slots:
    // Acts on the chosen option.
    void Avancar();
    // Back from the frame to the choices.
    void Voltar();

protected:
    // Esc on the frame goes back to the choices; on the choices it cancels.
    void reject() override;

private:
    void ImportarFolha();
    void CadastrarResponsavel();
    void RestaurarBackup();
    void MostrarFrame(bool mostrar);
    void Centralizar();
    // Somebody is registered: the wizard is done.
    bool Cadastrado() const;

    QWidget* pnlOpcoes_;
};

}  // namespace kdvl
