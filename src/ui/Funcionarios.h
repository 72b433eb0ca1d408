#pragma once
// TfrmFuncionarios: the worker frame ("Cadastro de Trabalhador"). One link
// of the establishment selected in the register tree, with its worker, its
// termination values and its loan data, on three pages. It copies the fields
// into its TTrabalhador and calls TCadastroTrabalhador; what the tree must
// learn is emitted as signals for the main window to pass on.
#include "register/CadastroTrabalhador.h"
#include "register/ChaveVinculo.h"
#include "ui/ExibidorMensagem.h"
#include "ui/FramePadrao.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QTabBar;
class QTabWidget;

namespace kdvl {

class TComboBoxPesqRef;
class TDataEdicao;
class TEdicao;
class TFloatEdit;
class TfrmSaldoRecisorio;
class TMaskEdicao;

class TfrmFuncionarios : public TFramePadrao {
    Q_OBJECT
public:
    explicit TfrmFuncionarios(QWidget* parent = nullptr);
    ~TfrmFuncionarios() override;

    static const QString PrefixoTela;  // "40"

    // Messages and questions (tests answer them; the main window asks through its dialogs).
    TExibidorMensagem MostrarMensagem;
    // The account selection of "...": true when the user chose (tests answer it).
    std::function<bool(TfrmSaldoRecisorio& escolha)> EscolherContas;

    TTrabalhador& Trabalhador() { return *trabalhador_; }

    // Loads the link of a tree node and shows it; false when it is not there.
    bool ExibirVinculo(const TChaveVinculo& chave);
    // A new link of the establishment: insert mode with an empty form.
    void IniciarInclusao(int tipo, qint64 inscricao);
    // The consignee institutions read again (after a download of their list).
    void RecarregarInstituicoes();

    void ExibirDados() override;
    // Copies the fields into the entity and runs the form's checks; on failure
    // shows the code, opens the field's page and puts the focus there.
    bool ValidarDados() override;
    void LimparCampos() override;

    // The control of a form field (nullptr for Nenhum).
    QWidget* Controle(TCampoTrabalhador campo) const;

    QTabWidget* pgcTrabalhador;
    // "Dados Cadastrais".
    QLabel* lblEmpresa;
    TMaskEdicao* edtPis;
    TComboBoxPesqRef* cmbCategoria;
    TEdicao* edtNome;
    QComboBox* cmbSexo;
    TComboBoxPesqRef* cmbGrauInstrucao;
    TMaskEdicao* edtCpf;
    TComboBoxPesqRef* cmbCBO;
    TEdicao* edtCtps;
    TEdicao* edtSerie;
    TDataEdicao* dtNascimento;
    TDataEdicao* dtAdmissao;
    TDataEdicao* dtOpcao;
    TComboBoxPesqRef* cmbMovimentacao;
    TDataEdicao* dtMovimentacao;
    QComboBox* cmbAvisoPrevio;
    TDataEdicao* dtInicioAviso;
    TEdicao* edtHoras;
    TComboBoxPesqRef* cmbSaque;
    QComboBox* cmbConsignado;
    QComboBox* cmbReposicao;  // not offered: hidden
    TEdicao* edtDDDCelular;
    TEdicao* edtCelular;
    // "Dados Financeiros".
    QLabel* lblEmpresaFinanceiro;
    QLabel* lblTrabalhador;
    TDataEdicao* dtDissidio;
    TFloatEdit* edtValorDissidio;
    TFloatEdit* edtRemuneracaoAnterior;
    TFloatEdit* edtRemuneracaoRescisao;
    TFloatEdit* edtAvisoIndenizado;
    QComboBox* cmbPensao;
    QLabel* lblValorPensao;
    TFloatEdit* edtValorPensao;
    TFloatEdit* edtSaldoBanco;
    QPushButton* btnContas;
    TFloatEdit* edtSaldoEmpregador;
    TEdicao* edtBanco;
    TEdicao* edtAgencia;
    TEdicao* edtConta;
    QComboBox* cmbTipoTomador;
    TMaskEdicao* edtInscricaoTomador;
    // "Dados Consignado".
    TComboBoxPesqRef* cmbInstituicao;
    TEdicao* edtContrato;
    QGroupBox* grpReposicao;
    QComboBox* cmbVagaAplicativo;
    TComboBoxPesqRef* cmbCboReposicao;
    QComboBox* cmbVagaPne;
    TEdicao* edtDDDRecrutador;
    TEdicao* edtTelRecrutador;
    TEdicao* edtEmail;

    QPushButton* btnOcorrenciaSaldo;

signals:
    void trabalhadorIncluido(const TChaveVinculo& chave, const QString& nome);
    void trabalhadorAlterado(const TChaveVinculo& chave, const QString& nome);
    void trabalhadorExcluido(const TChaveVinculo& chave);

public slots:
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnExcluirClick() override;
    void btnCancelarClick() override;
    // "...": the bank's balance from the link's accounts.
    void btnContasClick();
    // "&Ocorrência Saldo": the balance-occurrence listing of this link.
    void btnOcorrenciaSaldoClick();

private:
    void PreencherListas();
    void CopiarChave();
    void CopiarCampos();
    void MostrarEmpresa();
    bool Gravar();
    void Erro(const QString& codigo);
    void Aviso(const QString& codigo);
    int Perguntar(const QString& codigo, int padrao);
    void AbrirPagina(TCampoTrabalhador campo);

    // Field behaviour.
    int CategoriaEscolhida() const;
    void AoMudarCategoria();
    void AoSairAdmissao();
    void AoMudarAviso();
    void AoMudarDatas();
    void AoMudarPensao();
    void AtualizarConsignado();
    void AtualizarSaldos();
    void AoSairPis();
    void HabilitarChave();

    QTabBar* abas_ = nullptr;
    std::unique_ptr<TTrabalhador> trabalhador_;
    int tipoEmpresa_ = 0;
    qint64 inscricaoEmpresa_ = 0;
    bool listasPreenchidas_ = false;
    bool exibindo_ = false;   // the fields are being filled from the entity
    int categoriaAnterior_ = -1;
    QString ctpsGuardada_;    // typed before category 5 cleared them
    QString serieGuardada_;
    QString pisConsultado_;   // the PIS whose register data were last offered
};

}  // namespace kdvl
