#pragma once
// TfrmResponsavel: the responsible-party frame ("Cadastro de Responsável"),
// shown for the root of the register tree and inside the first-run wizard.
// The responsible party cannot be deleted.
#include "CamposEmpresa.h"
#include "FramePadrao.h"
#include "Responsavel.h"

#include <memory>

class QComboBox;
class QPushButton;

namespace kdvl {

class TComboBoxPesqRef;
class TEdicao;
class TMaskEdicao;

class TfrmResponsavel : public TFramePadrao {
    Q_OBJECT
public:
    explicit TfrmResponsavel(QWidget* parent = nullptr);
    ~TfrmResponsavel() override;

    static const QString PrefixoTela;  // "00"

    TResponsavel& Responsavel();

    // Fills the state list, once.
    void PreencherListas();
    // Loads the responsible row and shows it.
    bool ExibirResponsavel();
    // Starts typing a new responsible party (first run).
    void IniciarInclusao();

    void ExibirDados() override;
    // Copies the fields into the entity and runs its checks in the screen's
    // order; on failure shows the code and puts the focus on the field.
    bool ValidarDados() override;
    // Leaving the registration: pads it and, when the key differs from the
    // row shown and a row with that key exists, shows that row.
    void BuscarChave();
    // Saves without asking: insert mode in a transaction of its own with
    // notice 0078; edit mode through TResponsavel::Alterar with notice 0001.
    // The wizard asks its own confirmation and calls this.
    bool Gravar();

    TExibidorMensagem MostrarMensagem;

    QComboBox* cmbTipo;
    TMaskEdicao* edtInscricao;
    TEdicao* edtRazaoSocial;
    TEdicao* edtLogradouro;
    TEdicao* edtBairro;
    TEdicao* edtCidade;
    TComboBoxPesqRef* cmbUF;
    TMaskEdicao* edtCEP;
    TEdicao* edtNomeContato;
    TEdicao* edtDDD;
    TEdicao* edtTelefone;
    TEdicao* edtEmail;
    QPushButton* btnNovaEmpresa;

signals:
    // The root of the tree: a new responsible party, or the saved one with its
    // (possibly new) key, name and state.
    void responsavelIncluido(int tipo, qint64 inscricao, const QString& razaoSocial, const QString& estado);
    void responsavelAlterado(int tipo, qint64 inscricao, const QString& razaoSocial, const QString& estado);
    void novaEmpresaSolicitada();

public slots:
    void btnAlterarClick() override;
    void btnSalvarClick() override;

private:
    void CopiarCampos();
    void MostrarLinha(TResponsavel& r);
    QWidget* ControleDoCampo(TResponsavel::CampoTela campo) const;
    void Erro(const QString& codigo);
    void Aviso(const QString& codigo);

    std::unique_ptr<TResponsavel> responsavel_;
    bool listasPreenchidas_ = false;
    QString chaveExibida_;  // key of the row the form was filled from
};

}  // namespace kdvl
