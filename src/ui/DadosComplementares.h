#pragma once
// "Complemento de Saldo do Trabalhador": the balance complements of the link
// selected in the register tree, one tab per complement group, with the
// totals of the base balance.
#include "ui/AdicionarCompetencia.h"
#include "calculation/ComplementoSaldo.h"
#include "ui/FramePadrao.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace kdvl {

class TSortStringGrid;

class TfrmDadosComplementares : public TFramePadrao {
    Q_OBJECT
public:
    explicit TfrmDadosComplementares(QWidget* parent = nullptr);

    // Shows the complements of a link.
    void Carregar(const TChaveVinculo& chave);
    void ExibirDados() override;

    int GrupoAtivo() const;        // 1, 2, 3
    QString PrefixoTela() const;   // "43", "44", "45": the active tab's
    TSortStringGrid* Grade(int grupo) const { return grades_[grupo - 1]; }
    const TResumoComplemento& Resumo() const { return resumo_; }

    QLabel* lblEmpresa;
    QLabel* lblTrabalhador;
    QTabWidget* pgcComplemento;  // the page "Com&plemento Saldo"
    QTabWidget* pgcGrupos;       // one tab per group
    QLineEdit* edtSaldoBase;
    QLineEdit* edtTotalGrupo[3];
    QLabel* lblTotalKdvl;
    QLineEdit* edtTotalKdvl;
    QLabel* lblObservacao;
    QLineEdit* edtTotalSaldoBase;
    QPushButton* btnSimulacao;
    QPushButton* btnNovoComplemento;
    // Messages and questions go through here (tests answer them).
    TExibidorMensagem Exibir = ExibidorMensagemDialogo();

signals:
    // "&Simulação": the collection movement simulates the current collection.
    void simulacaoSolicitada();

public slots:
    void btnNovoComplementoClick();
    void btnExcluirClick() override;

private:
    int Mostrar(const QString& codigo, int tipo, BotoesMensagem botoes = kBotoesOK, const QStringList& valores = {},
                int padrao = bmOK);
    void PreencherGrades();

    TComplementoSaldo complemento_;
    TChaveVinculo chave_;
    bool carregado_ = false;
    TResumoComplemento resumo_;
    TSortStringGrid* grades_[3] = {};
};

}  // namespace kdvl
