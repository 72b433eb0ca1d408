#pragma once
// The guia consultation: the kind filter dialog, the consultation screen with
// its guia and worker pages (search, deletion, printing) and the chooser of one
// guia, plus the entry operations of the main window. The queries, the print
// list and the deletion are in slips/ConsultaGuias.
#include "ui/ExibidorMensagem.h"
#include "slips/ConsultaGuias.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kdvl {

class TSortStringGrid;
struct TRecArvore;

class TfrmConsultaGuiasTotal : public QDialog {
    Q_OBJECT
public:
    // Columns of the guia grid (the last two hidden) and of the worker grid.
    enum { cgStatus, cgInscricao, cgRazao, cgVencimento, cgValor, cgLinha, cgTipo, cgColunas };
    enum { ctPis, ctNome, ctAdmissao, ctValor, ctCategoria, ctLinha, ctColunas };

    TfrmConsultaGuiasTotal(QWidget* dono, const QString& tipo);

    // Lists the guias of the kind ("Processadas", "Informativas" or empty),
    // of one file when given; the number listed.
    int CarregarGuias(const QString& tipo, const QString& identificador, bool somenteEnviadas);
    void RemoverPaginaTrabalhador();
    bool TemPaginaTrabalhador() const;

    // The guia page's rows chosen (the current one when none is marked).
    QList<int> LinhasEscolhidas() const;
    QString LinhaDaGuia(int linha) const;  // its digits
    // The typed rows behind the grids' rows (nullptr for an empty grid).
    const TLinhaConsultaGuia* GuiaDaLinha(int linha) const;
    const TLinhaTrabalhadorGuia* TrabalhadorDaLinha(int linha) const;
    QString GuiaSelecionada() const { return guiaTrabalhadores_; }

    // Commands.
    void AbrirPaginaTrabalhador();
    void btnSelecionarTodasClick();
    void btnImprimirClick();
    void btnExcluirClick();
    void btnLocalizarClick();

    // Hooks the tests replace: the messages, the two key dialogs and the
    // chooser of one of several guias of a PIS (the chosen line, or empty).
    TExibidorMensagem MostrarMensagem;
    std::function<QString()> PedirChaveGuia;
    std::function<QString()> PedirChaveTrabalhador;
    std::function<QString(const QStringList& linhas)> EscolherGuia;

    QTabWidget* pgcGuias;
    QWidget* tsGuia;
    QWidget* tsTrabalhador;
    TSortStringGrid* sgEmpresa;
    TSortStringGrid* sgTrabalhador;
    QLineEdit* edtInscricao;
    QLineEdit* edtRazaoSocial;
    QPushButton* btnSelecionarTodas;
    QCheckBox* chkSelecionarTodos;
    QPushButton* btnImprimir;
    QPushButton* btnExcluir;
    QPushButton* btnLocalizar;
    QPushButton* btnFechar;
    QPushButton* btnSelecionar;  // the chooser's only button

protected:
    TfrmConsultaGuiasTotal(QWidget* dono, const QString& tipo, bool seletor);
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

    bool EhPaginaGuia() const;
    void CarregarTrabalhadores(const QString& linha);
    bool SelecionarGuiaPorLinha(const QString& linha);
    bool SelecionarTrabalhadorPorPis(qint64 pis);
    void LocalizarGuia(const QString& chave);
    void LocalizarTrabalhador(const QString& chave);

    // What the grids show, as read; each grid row keeps the index of its own.
    std::vector<TLinhaConsultaGuia> guias_;
    std::vector<TLinhaTrabalhadorGuia> trabalhadores_;
    QString tipo_;
    QString identificador_;
    bool somenteEnviadas_ = false;
    QString guiaTrabalhadores_;  // the line whose workers are listed
    int ordemGuias_ = cgInscricao;  // the column the guia grid was last sorted by
    bool seletor_ = false;
};

// The guia list alone, single selection; hands back the line of the current row.
class TfrmSelecaoConsultaGuias : public TfrmConsultaGuiasTotal {
    Q_OBJECT
public:
    TfrmSelecaoConsultaGuias(QWidget* dono, const QString& tipo);
    // Only these guias of the kind.
    int CarregarLinhas(const QStringList& linhas);
    QString LinhaEscolhida() const { return escolhida_; }

public slots:
    void done(int r) override;

private:
    QString escolhida_;
};

class TfrmSelecaoGuias : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecaoGuias(QWidget* pai = nullptr);
    QString TipoEscolhido() const;  // "Processadas", "Informativas", "" ; null when none chosen
    void btnConsultarClick();

    TExibidorMensagem MostrarMensagem;
    // How the consultation is shown once it found guias (modal by default).
    std::function<void(TfrmConsultaGuiasTotal&)> MostrarConsulta;

    QRadioButton* rbProcessadas;
    QRadioButton* rbInformativas;
    QRadioButton* rbTodas;
    QPushButton* btnConsultar;
    QPushButton* btnFechar;
};

// ---- Entry operations of the main window ----

// "Por &Guias".
void AbrirFiltroGuias(QWidget* pai);
// The consultation of a kind and file: shown when it found guias, otherwise
// message FE0087. False when nothing was found.
bool AbrirConsultaGuias(QWidget* pai, const QString& tipo, const QString& identificador, bool comTrabalhador,
                        bool somenteEnviadas, const TExibidorMensagem& mostrar);
// "Imprimir Guia Processada" for a worker item: its processed guia's statement,
// or message FE0434.
bool ImprimirGuiaProcessada(const TRecArvore& item, const TExibidorMensagem& mostrar);

}  // namespace kdvl
