#pragma once
// The listings on screen: a report built by name shown in the preview (or the
// report's "no rows" answer), the establishment selection that precedes the
// worker listing, and the worker listing's order dialog.
#include "reports/Relatorios.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace kdvl {

class TEmpresa;
class TSortStringGrid;

// Replaceable for tests. The default of the first shows the report in the
// preview, modally; of the second, the message by code or the system box.
extern std::function<void(TRelListagem& relatorio, QWidget* pai)> ExibirRelatorio;
extern std::function<void(const TSemDados& semDados, QWidget* pai)> ExibirSemDados;

// Reads the rows, builds the report and shows it; when it has no rows, its
// answer. Returns whether a report was shown. Database errors pass through.
bool MostrarRelatorio(QWidget* pai, const QString& nome, const TOpcoesRelatorio& opcoes = {});

// The progress window's and the main window's offers of the inconsistency
// reports.
void InstalarOfertasRelatorios();

// "Selecionar Empresa": the grid of establishments with "&Selecionar Todas".
class TfrmModeloSelecaoEmpresaTrabalhador : public QDialog {
    Q_OBJECT
public:
    // `empresa` holds the list of establishments (loaded by the caller, not owned).
    TfrmModeloSelecaoEmpresaTrabalhador(TEmpresa& empresa, QWidget* pai = nullptr);

    // Fills the grid from the entity's list; whether there is any establishment.
    bool Preencher();

    QString Ordenacao = QStringLiteral("NO_RAZAO_SOCIAL");
    bool CliqueGrade = false;

    TSortStringGrid* grdEmpresa;
    QCheckBox* chkSelecionarTodas;
    QPushButton* btnFechar;

protected:
    void showEvent(QShowEvent* evento) override;
    // The chosen establishments in the order of selection.
    std::vector<TEstabelecimentoSelecionado> Selecionados() const;

private:
    void LinhaClicada();
    void CaixaAlterada(bool marcada);
    void CabecalhoClicado(int coluna);

    TEmpresa& empresa_;
    int quantidade_ = 0;
    std::vector<TEstabelecimentoSelecionado> estabelecimentos_;  // as read; each grid row keeps its index
    bool selecionandoPeloPrograma_ = false;
};

// "Selecionar Empresas": the selection that opens the worker listing.
class TfrmSelecaoEmpresa : public TfrmModeloSelecaoEmpresaTrabalhador {
    Q_OBJECT
public:
    TfrmSelecaoEmpresa(TEmpresa& empresa, QWidget* pai = nullptr);
    void Imprimir();

    QPushButton* btnImprimir;
    // Opens the order dialog; tests take the values here.
    std::function<void(const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordenacao, bool todas)>
        AbrirRelatorioTrabalhadores;

protected:
    void showEvent(QShowEvent* evento) override;
};

// "Relatório de Trabalhadores": the order of the worker listing.
class TfrmRelEmpregados : public QDialog {
    Q_OBJECT
public:
    TfrmRelEmpregados(std::vector<TEstabelecimentoSelecionado> selecao, QString ordenacao, bool todas,
                      QWidget* pai = nullptr);
    // The full order clause of the choice.
    QString Ordem() const;
    void Imprimir();

    QRadioButton* rbPis;
    QRadioButton* rbNome;
    QRadioButton* rbAdmissao;
    QRadioButton* rbCategoria;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;

private:
    std::vector<TEstabelecimentoSelecionado> selecao_;
    QString ordenacao_;
    bool todas_;
};

}  // namespace kdvl
