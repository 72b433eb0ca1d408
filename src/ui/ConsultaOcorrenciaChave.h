#pragma once
// "Consulta Ocorrência Chave Identificação": the loads of the bank's
// identification-key occurrence files, page by page (responsible party,
// establishments of one load, workers of one establishment), with search,
// deletion and the report of the selection.
#include "exchange/OcorrenciaChave.h"
#include "ui/ExibidorMensagem.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kdvl {

struct TFiltroOcorrenciaChave;

class TfrmConsultaOcorrenciaChaveIdentificacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaOcorrenciaChaveIdentificacao(QWidget* owner = nullptr);

    // Fills the responsible page; the number of loads.
    int CarregarResponsaveis();

    void Imprimir();
    void Localizar(const QString& texto);
    void Excluir();

    QTabWidget* pgcOcorrencia;
    QTableWidget* sgResponsavel;
    QTableWidget* sgEmpresa;
    QTableWidget* sgTrabalhador;
    QCheckBox* chkSelecionarTodas;
    QLineEdit* edtResponsavel;  // inscription and name of the chosen load, on the lower pages
    QLineEdit* edtEmpresa;
    QPushButton* btnImprimir;
    QPushButton* btnLocalizar;
    QPushButton* btnExcluir;
    QPushButton* btnFechar;

    // Replaceable for tests.
    TExibidorMensagem MostrarMensagem;
    std::function<QString()> PedirTextoLocalizar;
    std::function<void(const TFiltroOcorrenciaChave& filtro)> ImprimirSelecao;

private:
    void PaginaMudou(int pagina);
    bool CarregarEmpresas();
    bool CarregarTrabalhadores();
    std::vector<int> LinhasSelecionadas(QTableWidget* grade) const;

    TResponsavelHmlgo responsaveis_;
    int paginaAnterior_ = 0;
    QString importacaoEmpresas_;  // the load the establishment grid shows
    QString empresaTrabalhadores_; // import|line of the establishment the worker grid shows
};

}  // namespace kdvl
