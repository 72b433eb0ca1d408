#pragma once
// "Adicionar Competência": the pay month and pay of a new balance complement.
#include "Mensagens.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace kdvl {

class TComplementoSaldo;
class TFloatEdit;

// Shows a message by code with the values of its "&" marks and returns the
// answer (6 Sim, 7 Não, 1 OK ...). The screens default to the modal dialog;
// tests put their own answers in.
using TExibidorMensagemValores =
    std::function<int(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int botaoPadrao)>;
TExibidorMensagemValores ExibidorMensagemValoresDialogo();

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
    TExibidorMensagemValores Exibir = ExibidorMensagemValoresDialogo();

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
