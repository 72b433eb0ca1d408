#pragma once
// "Solicitação de Arquivo de Saldo Rescisório": the user picks establishments
// and, for each, the workers whose balance the bank should send. The file, its
// rows and its envelope are TSolicitacaoSaldoRecisorio's; the screen only moves
// rows between grids and shows the codes (prefix "SS").
#include "ui/ExibidorMensagem.h"
#include "ui/ReenvioArqProcessado.h"
#include "exchange/SolicitacaoSaldo.h"

#include <QDialog>
#include <QTableWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kdvl {

// A grid that takes rows dragged from its partner; what a drop means is the
// screen's business (the `soltou` signal).
class TGradeArrastavel : public QTableWidget {
    Q_OBJECT
public:
    explicit TGradeArrastavel(QWidget* parent = nullptr);
    TGradeArrastavel* Parceira = nullptr;

signals:
    void soltou();

protected:
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dragMoveEvent(QDragMoveEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;
};

// Shows the save dialog and writes the request for the elements "40" of
// `registros`; a failure shows "SS" and its code. True when the envelope was
// written.
bool SolicitarSaldo(QWidget* pai, const TArrRegRegistro& registros, const TExibidorMensagem& exibir,
                    const TEscolhaArquivo& escolher);

// The offer at the end of a payroll import: the balance request of the
// imported workers (the hourglass is lifted while the request is made).
std::function<void(const TArquivo& folha)> OfertaSolicitacaoSaldo(QWidget* pai);

class TfrmSolicitacaoIS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSolicitacaoIS(QWidget* parent = nullptr);

    QTabWidget* pgcSolicitacao;
    TGradeArrastavel* GridEmpDisp;
    TGradeArrastavel* GridEmpSel;
    QPushButton* btnSelecionarEmp;
    QPushButton* btnSelecionarTodosEmp;
    QPushButton* btnDesmarcarEmp;
    QPushButton* btnDesmarcarTodosEmp;
    QLineEdit* edtInscricao;
    QLineEdit* edtRazaoSocial;
    QStackedWidget* pilhaTrabalhadores;
    QPushButton* btnSelecionarTrab;
    QPushButton* btnSelecionarTodosTrab;
    QPushButton* btnDesmarcarTrab;
    QPushButton* btnDesmarcarTodosTrab;
    QPushButton* btnSolicitar;
    QPushButton* btnFechar;

    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    TEscolhaArquivo EscolherArquivo = EscolhaArquivoDialogo();

    // One selected establishment and its two worker grids.
    struct TEmpresaSelecionada {
        TEmpresaSolicitacao Empresa;
        std::vector<TVinculoSolicitacao> Vinculos;  // loaded on the first visit
        bool Aberta = false;
        QWidget* Pagina = nullptr;
        TGradeArrastavel* Disponiveis = nullptr;
        TGradeArrastavel* Selecionados = nullptr;
    };
    const std::vector<TEmpresaSelecionada>& Selecionadas() const { return selecionadas_; }

    // The selected establishments' workers as request elements; empty with the
    // code shown when the request cannot be made.
    TArrRegRegistro MontarRegistros();

public slots:
    void Solicitar();
    // Moves the highlighted (or all) establishments / workers to the other grid.
    void MoverEmpresas(bool selecionar, bool todas);
    void MoverTrabalhadores(bool selecionar, bool todos);

private:
    void PaginaMudou(int indice);
    bool AbrirTrabalhadores(TEmpresaSelecionada& e);
    TEmpresaSelecionada* EmpresaAtual();
    void MoverLinhas(QTableWidget* de, QTableWidget* para, bool todas);

    std::vector<TEmpresaSolicitacao> empresas_;
    std::vector<TEmpresaSelecionada> selecionadas_;
    int paginaAnterior_ = 0;
};

}  // namespace kdvl
