#pragma once
// The screens of the collection movement: the opening frame shown for the
// register tree's root on the movement tab, the simulation window and the
// deposit details of one worker. The work is TMovimento's (calculation/Movimento.h).
#include "calculation/Movimento.h"
#include "core/Mensagens.h"

#include <QDialog>
#include <QFrame>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kdvl {

class TDataEdicao;
class TJanelaCadastro;
class TNoArvore;

// Shows message `codigo` (prefix + 4 digits) with its values; returns the answer.
using TMensagemValores =
    std::function<int(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int padrao)>;

class TfrmAbreMovimento : public QFrame {
    Q_OBJECT
public:
    explicit TfrmAbreMovimento(QWidget* parent = nullptr);

    TJanelaCadastro* Janela = nullptr;
    TMensagemValores MostrarMensagem;
    // "Deseja Incluir Complemento Saldo?": true for Sim.
    std::function<bool(const QString& pergunta)> Confirmar;
    // What the main window does for the buttons and for the complement offer.
    std::function<void()> AoSimular;
    std::function<void()> AoFechar;
    std::function<void(TNoArvore* no)> AoIncluirComplemento;

    // Shows DataPagamentoSistema; "&Simulação" and "Fec&hamento" need an opening.
    void Exibir();

    void btnNovaAberturaClick();
    void btnSalvarClick();
    void btnCancelarClick();

    QTabWidget* pgcAbertura;
    TDataEdicao* edtDataRecolhimento;
    QPushButton* btnNovaAbertura;
    QPushButton* btnSimulacao;
    QPushButton* btnFechamento;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

private:
    void Alternar(bool editando);
    double dataAnterior_ = DataNula;
};

class TfrmSimulaMovimento : public QDialog {
    Q_OBJECT
public:
    TfrmSimulaMovimento(const TMovimento& simulacao, QWidget* parent = nullptr);

    // The workers of one establishment on the "Trabalhador" page.
    void FiltrarEmpresa(int linhaEmpresa);
    void AbrirDetalhes();

    TMensagemValores MostrarMensagem;

    QTabWidget* pgcSimulacao;
    QTableWidget* grdEmpresa;
    QLabel* lblInscricao;
    QLabel* lblRazaoSocial;
    QTableWidget* grdTrabalhador;
    QPushButton* btnDetalhes;
    QPushButton* btnFechar;

    // The filtered result set shown on the worker page.
    const std::vector<TLinhaSimulacao>& Filtrados() const { return filtrados_; }

private:
    std::vector<TEmpresaSimulacao> empresas_;
    std::vector<TLinhaSimulacao> linhas_;
    std::vector<TLinhaSimulacao> filtrados_;
};

class TfrmDetalhesRecolEmp : public QDialog {
    Q_OBJECT
public:
    TfrmDetalhesRecolEmp(std::vector<TLinhaSimulacao> trabalhadores, int atual, QWidget* parent = nullptr);

    // Calculates and shows the worker; false (the message in Codigo/Valores)
    // when the calculation failed.
    bool Mostrar(int indice);
    QString Codigo;
    QStringList Valores;

    QLabel* lblEmpresa;
    QLabel* lblDataPagamento;
    QLabel* lblPis;
    QLabel* lblNome;
    QLabel* lblMovimentacao;
    QLabel* lblAviso;
    QLabel* lblValores[4][7];  // by parcel: pay/base, deposit, JAM, contribution, fine, fine on contribution, due date
    QLabel* lblTotalTrabalhador;
    QLabel* lblTotalRecolher;
    QPushButton* btnAnterior;
    QPushButton* btnProximo;
    QPushButton* btnFechar;

private:
    std::vector<TLinhaSimulacao> trabalhadores_;
    int atual_ = 0;
};

}  // namespace kdvl
