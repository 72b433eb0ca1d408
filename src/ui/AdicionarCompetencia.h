#pragma once
// "Adicionar Competência": the pay month and pay of a new balance complement.
#include "ui/ExibidorMensagem.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kdvl {

class TComplementoSaldo;
class TFloatEdit;

class TfrmAdicionarCompetencia : public QDialog {
    Q_OBJECT
public:
    // `complemento` holds the link (Chave); the month goes to complement group `grupo`.
    TfrmAdicionarCompetencia(TComplementoSaldo& complemento, int grupo, QWidget* parent = nullptr);

    QComboBox* cmbMes;
    QComboBox* cmbAno;
    TFloatEdit* edtRemuneracao;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    TExibidorMensagem Exibir = ExibidorMensagemDialogo();

    // After Salvar: "MM/YYYY" and the pay.
    QString Competencia() const { return competencia_; }
    double Remuneracao() const { return remuneracao_; }

public slots:
    void btnSalvarClick();

private:
    TComplementoSaldo& complemento_;
    int grupo_;
    QString competencia_;
    double remuneracao_ = 0;
};

}  // namespace kdvl
