#pragma once
// TfrmEmpresas: the establishment frame ("Cadastro de Empresa"). It copies the
// fields into its TEmpresa and calls it; what the register tree must learn is
// emitted as signals for the main window to pass on.
#include "register/Empresa.h"
#include "ui/FrameEstabelecimento.h"

#include <memory>

class QPushButton;

namespace kdvl {

class TfrmEmpresas : public TFrameEstabelecimento {
    Q_OBJECT
public:
    explicit TfrmEmpresas(QWidget* parent = nullptr);
    ~TfrmEmpresas() override;

    static const QString PrefixoTela;  // "10"

    // The frame's establishment, created on first use (after the connection).
    TEmpresa& Empresa();

    // Loads the establishment of a tree node and shows it (view mode is the
    // main window's business).
    bool ExibirEmpresa(int tipo, qint64 inscricao);
    // The establishment selected in the register tree; 0, 0 for none.
    void DefinirEmpresaSelecionada(int tipo, qint64 inscricao);

    void ExibirDados() override;
    // Copies the fields into the entity and runs its checks in the screen's
    // order; on failure shows the code and puts the focus on the field.
    bool ValidarDados() override;
    // The lookup of the typed key (insert mode): a responsible-only key fills
    // the form from the responsible; an establishment's key shows 0207, clears
    // the number and returns false.
    bool VerificarChave();
    // Inserts or updates through the entity, with its notices and signals.
    bool Gravar() override;

    TComboBoxPesqRef* cmbCNAE;
    TComboBoxPesqRef* cmbFPAS;
    TComboBoxPesqRef* cmbSimples;
    QPushButton* btnNovoTrabalhador;

signals:
    void empresaIncluida(int tipo, qint64 inscricao, const QString& razaoSocial, const QString& estado);
    void empresaAlterada(int tipo, qint64 inscricao, const QString& razaoSocial, const QString& estado);
    void empresaExcluida(int tipo, qint64 inscricao);
    // The responsible row changed role with this establishment ('A' after the
    // insert on its key, 'R' after the establishment was deleted).
    void responsavelAlterado(int tipo, qint64 inscricao, const QString& razaoSocial, const QString& estado);
    void novoTrabalhadorSolicitado(int tipo, qint64 inscricao);

public slots:
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnExcluirClick() override;

protected:
    void PreencherOutrasListas() override;  // CNAE, FPAS, SIMPLES

private:
    void CopiarCampos();

    std::unique_ptr<TEmpresa> empresa_;
    int tipoSelecionado_ = 0;
    qint64 inscricaoSelecionada_ = 0;
    QString chaveCopiada_;  // responsible's key whose data already filled the form
};

}  // namespace kdvl
