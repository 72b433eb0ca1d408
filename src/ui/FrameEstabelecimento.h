#pragma once
// TFrameEstabelecimento: what the establishment and responsible-party frames
// share. Both edit a row of SFGTBG02_EMPRESA (TEstabelecimento): the
// registration, name, address and telephone controls with their masks and
// padding, the page with the registration group, the messages under the
// screen's prefix, the focus on the failed field and the save sequence.
#include "ui/CamposEmpresa.h"
#include "ui/ComboBoxPesqRef.h"
#include "ui/Edicao.h"
#include "register/Estabelecimento.h"
#include "ui/ExibidorMensagem.h"
#include "ui/FramePadrao.h"

#include <QComboBox>
#include <QList>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QGroupBox;
class QVBoxLayout;

namespace kdvl {

class TFrameEstabelecimento : public TFramePadrao {
    Q_OBJECT
public:
    // `prefixo`: the screen's message prefix; `aba`: the caption of its page.
    TFrameEstabelecimento(const QString& prefixo, const QString& aba, QWidget* parent = nullptr);

    // Fills the state list and the screen's own lists, once.
    void PreencherListas();
    // Starts typing a new record (ModoEdicao 0, empty form).
    void IniciarInclusao();
    // Inserts or updates through the entity, with the screen's notices and signals.
    virtual bool Gravar() = 0;

    TExibidorMensagem MostrarMensagem;

    QComboBox* cmbTipo;
    TMaskEdicao* edtInscricao;
    TEdicao* edtRazaoSocial;
    TEdicao* edtLogradouro;
    TEdicao* edtBairro;
    TMaskEdicao* edtCEP;
    TEdicao* edtCidade;
    TComboBoxPesqRef* cmbUF;
    TEdicao* edtDDD;
    TEdicao* edtTelefone;

public slots:
    void btnAlterarClick() override;
    // Checks, asks 0035 (Enter answers yes), saves, back to view.
    void btnSalvarClick() override;

protected:
    // The page's layout, below the registration group: each screen adds its
    // address group, its telephone group and its own controls in tab order.
    QVBoxLayout* Corpo() const { return corpo_; }
    // The address group: Logradouro on the first row, then Bairro, CEP,
    // Cidade and UF two by row in the screen's order.
    void AdicionarGrupoEndereco(const QList<QWidget*>& ordem);
    static QGroupBox* Grupo(const QString& titulo, QGridLayout*& grade);
    static void Linha(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* controle, int colunas = 1);
    static TEdicao* NovaEdicao(int tamanho);
    // A lookup list; with `tamanho` it is editable up to that many characters.
    static TComboBoxPesqRef* NovaLista(int tamanho);

    // The screen's lists besides the states, filled and left with no choice.
    virtual void PreencherOutrasListas() {}

    void Erro(const QString& codigo);
    void Aviso(const QString& codigo);

    // After a load of `e` (`lido` false: it failed, the code is in
    // CodigoMensagem): shows the row when one was found.
    bool ExibirLido(TEstabelecimento& e, bool lido);
    // Fields <-> row, for the controls both screens have.
    void MostrarEstabelecimento(TEstabelecimento& e);
    void MostrarNomeEndereco(TEstabelecimento& e);  // name, address and telephone
    void CopiarEstabelecimento(TEstabelecimento& e) const;
    static QString SemBrancosFinais(QString texto);

    // Leaving the registration: the number padded to its type's width; empty
    // when no type is chosen or the number is blank or zero.
    QString CompletarInscricao(int& tipo);
    static QString ChaveTexto(int tipo, qint64 inscricao);

    // Runs the entity's save checks in the screen's order; on failure shows the
    // code and puts the focus on the field: a shared control, or one of the
    // screen's own listed in `proprios`.
    template <class TEntidade>
    bool ValidarEntidade(TEntidade& e,
                         std::initializer_list<std::pair<typename TEntidade::CampoTela, QWidget*>> proprios) {
        typename TEntidade::CampoTela campo = TEntidade::CampoTela::Nenhum;
        if (e.Validar(&campo)) return true;
        Erro(e.CodigoMensagem);
        QWidget* controle = ControleComum(campo);
        for (const auto& [proprio, widget] : proprios)
            if (proprio == campo) controle = widget;
        if (controle) controle->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    template <class C>
    QWidget* ControleComum(C campo) const {
        switch (campo) {
            case C::Tipo: return cmbTipo;
            case C::Inscricao: return edtInscricao;
            case C::RazaoSocial: return edtRazaoSocial;
            case C::Logradouro: return edtLogradouro;
            case C::Bairro: return edtBairro;
            case C::CEP: return edtCEP;
            case C::Cidade: return edtCidade;
            case C::UF: return cmbUF;
            case C::DDD: return edtDDD;
            case C::Telefone: return edtTelefone;
            default: return nullptr;
        }
    }

    QString prefixo_;
    QVBoxLayout* corpo_;
    bool listasPreenchidas_ = false;
};

}  // namespace kdvl
