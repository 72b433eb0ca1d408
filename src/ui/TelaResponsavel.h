#pragma once
// TfrmResponsavel: the responsible-party frame ("Cadastro de Responsável"),
// shown for the root of the register tree and inside the first-run wizard.
// The responsible party cannot be deleted.
#include "ui/FrameEstabelecimento.h"
#include "register/Responsavel.h"

#include <memory>

class QPushButton;

namespace kdvl {

class TfrmResponsavel : public TFrameEstabelecimento {
    Q_OBJECT
public:
    explicit TfrmResponsavel(QWidget* parent = nullptr);
    ~TfrmResponsavel() override;

    static const QString PrefixoTela;  // "00"

    TResponsavel& Responsavel();

    // Loads the responsible row and shows it.
    bool ExibirResponsavel();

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
    bool Gravar() override;

    TEdicao* edtNomeContato;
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

private:
    void CopiarCampos();
    void MostrarLinha(TResponsavel& r);

    std::unique_ptr<TResponsavel> responsavel_;
    QString chaveExibida_;  // key of the row the form was filled from
};

}  // namespace kdvl
