#pragma once
// The screens around the balances the bank's balance file loaded: the
// confirmation of the accounts held back because their links were already in a
// collection, the consultation of the loaded balances per establishment and per
// worker (with its establishment choice), and the choice of a link's accounts
// that the worker screen opens.
#include "exchange/ArqCargaSaldo.h"
#include "ui/ExibidorMensagem.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kdvl {

class TContaSaldoTrabalhador;

// The balance file to load: the open dialog of "&Valor para Fins Rescisórios".
QString EscolherArquivoSaldo(QWidget* pai);

class TfrmConfAtualSaldoRescisorio : public QDialog {
    Q_OBJECT
public:
    // How the screen shows a message (tests note the codes).
    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    explicit TfrmConfAtualSaldoRescisorio(QWidget* pai = nullptr);

    // One row per link of `pendentes` (kept by the screen); whether there is any.
    bool CarregarPendentes(const std::vector<TContaCarregada>& pendentes);

    bool Concluido = false;       // saved at least one row, or cancelled
    bool Cancelado = false;
    bool SemDivergencia = true;   // false when a saved account diverged
    const std::vector<TContaCarregada>& Pendentes() const { return pendentes_; }

    QTableWidget* sgTrabalhador = nullptr;
    QCheckBox* chkSelect = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

public slots:
    void btnSalvarClick();
    void btnCancelarClick();
    void chkSelectClick();

private:
    void AtualizarSelecaoTodas();
    std::vector<TContaCarregada> pendentes_;
    std::vector<TChaveVinculo> linhas_;  // the link of each row
};

class TfrmConsultaSaldoCarregadoIS : public QDialog {
    Q_OBJECT
public:
    // How the screen shows a message (tests note the codes).
    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    explicit TfrmConsultaSaldoCarregadoIS(QWidget* pai = nullptr);

    // The establishments with balances (filtered by PIS when pis > 0); whether any.
    bool CarregarEmpresas(qint64 pis = 0);
    // The accounts of one establishment on page "Trabalhador".
    bool CarregarContas(int tipo, qint64 inscricao);

    QTabWidget* PageControlEmpTrab = nullptr;
    QTableWidget* dbgEmpresa = nullptr;
    QTableWidget* dbgTrabalhador = nullptr;
    QLineEdit* EditInsc = nullptr;
    QLineEdit* EditRazaoSocial = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnLocalizar = nullptr;
    QPushButton* btnCancelar = nullptr;

public slots:
    void btnLocalizarClick();
    void btnExcluirClick();
    void btnImprimirClick();

protected:
    bool IrParaTrabalhador();
    int LinhaEmpresa() const;
    int empresaMostrada_ = -1;
    qint64 pisLocalizar_ = 0;
};

// The establishments that hold accounts of one PIS; "&Selecionar" returns one.
class TfrmSelecaoConsultaSaldo : public TfrmConsultaSaldoCarregadoIS {
    Q_OBJECT
public:
    explicit TfrmSelecaoConsultaSaldo(QWidget* pai = nullptr);
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    QPushButton* btnSelecionar = nullptr;

public slots:
    void btnSelecionarClick();
};

class TfrmSaldoRecisorio : public QDialog {
    Q_OBJECT
public:
    // How the screen shows a message (tests note the codes).
    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    // `contas` holds the link's accounts as the worker screen listed them.
    TfrmSaldoRecisorio(TContaSaldoTrabalhador& contas, QWidget* pai);
    bool Carregar();
    double SaldoSelecionado = 0;

    QTableWidget* sgSaldo = nullptr;
    QPushButton* btnSelecionar = nullptr;

public slots:
    void btnSelecionarClick();

private:
    TContaSaldoTrabalhador& contas_;
    std::vector<TLinhaSaldo> linhas_;
};

}  // namespace kdvl
