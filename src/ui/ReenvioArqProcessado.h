#pragma once
// "Geração de Reenvio de Guias Processadas na NORVA": the user lists guias by
// establishment, payment date and digitable line, and saves the resend request.
// The checks and the file are TSolicitacaoReenvio's; the window only collects
// the fields and shows the codes (prefix "SP").
#include "ui/ExibidorMensagem.h"
#include "exchange/SolicitacaoReenvio.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kdvl {

class TDataEdicao;

// The save dialog of a request: the chosen path, or "" when the user gives up.
using TEscolhaArquivo = std::function<QString(QWidget* pai, const QString& titulo, const QString& caminho, const QString& filtro)>;
TEscolhaArquivo EscolhaArquivoDialogo();

class TfrmReenvioArqProcessado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReenvioArqProcessado(QWidget* parent = nullptr);

    QLineEdit* edtCod[8];  // edtCod01 .. edtCod08: block, digit, block, digit, ...
    QPushButton* btnIncluir;
    TDataEdicao* edtDataPagamento;
    QComboBox* cmbTipoInscricao;
    QLineEdit* edtInscricao;
    QTableWidget* grdGuias;
    QPushButton* btnSalvar;
    QPushButton* btnFechar;

    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    TEscolhaArquivo EscolherArquivo = EscolhaArquivoDialogo();
    TSolicitacaoReenvio& Solicitacao() { return solicitacao_; }

public slots:
    void IncluirGuia();
    void SalvarSolicitacao();

protected:
    void reject() override;  // Esc saves, as the window always did; "&Fechar" closes
    void closeEvent(QCloseEvent* evento) override;  // the close box closes

private:
    void TipoEscolhido();
    void PreencherGrade();
    void LimparCampos();

    TSolicitacaoReenvio solicitacao_;
    bool fechando_ = false;
};

}  // namespace kdvl
