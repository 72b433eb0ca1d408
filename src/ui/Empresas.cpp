#include "Empresas.h"

#include "ComboBoxPesqRef.h"
#include "DBUtils.h"
#include "Edicao.h"
#include "UtilitariosTela.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kdvl {

const QString TfrmEmpresas::PrefixoTela = QStringLiteral("10");

namespace {

QGroupBox* Grupo(const QString& titulo, QGridLayout*& grade) {
    auto* g = new QGroupBox(titulo);
    grade = new QGridLayout(g);
    return g;
}

void Linha(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* controle, int colunas = 1) {
    grade->addWidget(new QLabel(rotulo), linha, coluna);
    grade->addWidget(controle, linha, coluna + 1, 1, colunas);
}

TEdicao* Edicao(int tamanho) {
    auto* e = new TEdicao;
    e->setMaxLength(tamanho);
    return e;
}

TComboBoxPesqRef* Lista(int tamanho) {
    auto* c = new TComboBoxPesqRef;
    if (tamanho > 0) {
        c->setEditable(true);
        c->DefinirMaxLength(tamanho);
    }
    return c;
}

}  // namespace

TfrmEmpresas::TfrmEmpresas(QWidget* parent) : TFramePadrao(parent), MostrarMensagem(ExibidorMensagemDialogo()) {
    setObjectName(QStringLiteral("frmEmpresas"));
    DefinirTitulo(QStringLiteral("Cadastro de Empresa"));

    auto* paginas = new QTabWidget;
    auto* pagina = new QWidget;
    paginas->addTab(pagina, QStringLiteral("Empresa"));
    auto* corpo = new QVBoxLayout(pagina);
    auto* area = new QVBoxLayout(AreaDados());
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(paginas);

    // Created in tab order.
    QGridLayout* g = nullptr;
    corpo->addWidget(Grupo(QStringLiteral("Inscrição"), g));
    cmbTipo = new QComboBox;
    cmbTipo->addItems({QStringLiteral("1 - CNPJ"), QStringLiteral("2 - CEI")});
    cmbTipo->setCurrentIndex(-1);
    edtInscricao = new TMaskEdicao;
    edtInscricao->setInputMask(MascaraInscricao(1));
    edtRazaoSocial = Edicao(40);
    Linha(g, 0, 0, QStringLiteral("Tipo"), cmbTipo);
    Linha(g, 0, 2, QStringLiteral("Número"), edtInscricao);
    Linha(g, 1, 0, QStringLiteral("Razão Social"), edtRazaoSocial, 3);

    corpo->addWidget(Grupo(QStringLiteral("Endereço"), g));
    edtLogradouro = Edicao(50);
    edtBairro = Edicao(20);
    edtCEP = new TMaskEdicao;
    edtCEP->setInputMask(QStringLiteral("99999-999; "));
    edtCidade = Edicao(20);
    cmbUF = Lista(2);
    Linha(g, 0, 0, QStringLiteral("Logradouro"), edtLogradouro, 3);
    Linha(g, 1, 0, QStringLiteral("Bairro"), edtBairro);
    Linha(g, 1, 2, QStringLiteral("CEP"), edtCEP);
    Linha(g, 2, 0, QStringLiteral("Cidade"), edtCidade);
    Linha(g, 2, 2, QStringLiteral("UF"), cmbUF);

    corpo->addWidget(Grupo(QStringLiteral("Telefone"), g));
    edtDDD = Edicao(4);
    edtDDD->CompletarZerosDireita = true;
    edtTelefone = Edicao(8);
    Linha(g, 0, 0, QStringLiteral("DDD"), edtDDD);
    Linha(g, 0, 2, QStringLiteral("Número"), edtTelefone);

    auto* codigos = new QHBoxLayout;
    corpo->addLayout(codigos);
    codigos->addWidget(Grupo(QStringLiteral("CNAE"), g));
    cmbCNAE = Lista(7);
    Linha(g, 0, 0, QStringLiteral("Código"), cmbCNAE);
    codigos->addWidget(Grupo(QStringLiteral("FPAS"), g));
    cmbFPAS = Lista(3);
    Linha(g, 0, 0, QStringLiteral("Código"), cmbFPAS);
    corpo->addWidget(Grupo(QStringLiteral("SIMPLES"), g));
    cmbSimples = Lista(0);
    Linha(g, 0, 0, QStringLiteral("Opção"), cmbSimples);
    corpo->addStretch(1);

    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    edtInscricao->setObjectName(QStringLiteral("edtInscricao"));
    edtRazaoSocial->setObjectName(QStringLiteral("edtRazaoSocial"));
    edtLogradouro->setObjectName(QStringLiteral("edtLogradouro"));
    edtBairro->setObjectName(QStringLiteral("edtBairro"));
    edtCEP->setObjectName(QStringLiteral("edtCEP"));
    edtCidade->setObjectName(QStringLiteral("edtCidade"));
    cmbUF->setObjectName(QStringLiteral("cmbUF"));
    edtDDD->setObjectName(QStringLiteral("edtDDD"));
    edtTelefone->setObjectName(QStringLiteral("edtTelefone"));
    cmbCNAE->setObjectName(QStringLiteral("cmbCNAE"));
    cmbFPAS->setObjectName(QStringLiteral("cmbFPAS"));
    cmbSimples->setObjectName(QStringLiteral("cmbSimples"));

    btnNovoTrabalhador = new QPushButton(QStringLiteral("&Novo Trabalhador"));
    PainelBotoes()->insertWidget(1, btnNovoTrabalhador);

    SomenteNumeros(edtInscricao);
    SomenteNumeros(edtCEP);
    SomenteNumeros(edtDDD);
    SomenteNumeros(edtTelefone);
    MudaFoco(edtInscricao);
    MudaFoco(edtCEP);

    connect(cmbTipo, &QComboBox::currentIndexChanged, this,
            [this] { AplicarTipoInscricao(edtInscricao, NumeroItemEscolhido(cmbTipo)); });
    AoSairDoCampo(
        edtInscricao,
        [this] {
            if (Editando() && ModoEdicao == kModoInclusao) VerificarChave();
        },
        {btnSalvar, btnCancelar});
    AoSairDoCampo(edtCEP, [this] { CompletarCampoZeros(edtCEP, 8); });
    connect(btnNovoTrabalhador, &QPushButton::clicked, this, [this] {
        if (!Editando() && tipoSelecionado_ > 0 && inscricaoSelecionada_ > 0)
            emit novoTrabalhadorSolicitado(tipoSelecionado_, inscricaoSelecionada_);
    });
}

TfrmEmpresas::~TfrmEmpresas() = default;

TEmpresa& TfrmEmpresas::Empresa() {
    if (!empresa_) empresa_ = std::make_unique<TEmpresa>();
    return *empresa_;
}

void TfrmEmpresas::PreencherListas() {
    if (listasPreenchidas_) return;
    PreencherCombo(cmbUF, QStringLiteral("SELECT SG_UF FROM SFGTBT08_UNIDADE_FEDERACAO ORDER BY 1"), false, false);
    PreencherComboComZeros(
        cmbCNAE, QStringLiteral("SELECT Cast(NU_IBGE AS CHAR(7))  AS NU_IBGE FROM SFGTBT03_ATIVIDADE_CNAE_NIVEL_5 ORDER BY 1"), 7);
    PreencherCombo(cmbFPAS, QStringLiteral("SELECT NU_INSS FROM SFGTBT01_FPAS ORDER BY 1 "), false, false);
    PreencherCombo(cmbSimples,
                   QStringLiteral("SELECT CAST(NU_SIMPLES AS CHAR(5)) || ' - ' || DE_SIMPLES FROM SFGTBT02_TIPO_OPCAO_SIMPLES ORDER BY 1"),
                   false, false);
    for (TComboBoxPesqRef* c : {cmbUF, cmbCNAE, cmbFPAS, cmbSimples}) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
    }
    listasPreenchidas_ = true;
}

bool TfrmEmpresas::ExibirEmpresa(int tipo, qint64 inscricao) {
    TEmpresa& e = Empresa();
    if (!e.Carregar(tipo, QString::number(inscricao))) {
        Erro(e.CodigoMensagem);
        return false;
    }
    if (e.Quantidade() == 0) return false;
    ExibirDados();
    return true;
}

void TfrmEmpresas::IniciarInclusao() {
    ModoEdicao = kModoInclusao;
    btnAlterarClick();
}

void TfrmEmpresas::DefinirEmpresaSelecionada(int tipo, qint64 inscricao) {
    tipoSelecionado_ = tipo;
    inscricaoSelecionada_ = inscricao;
}

void TfrmEmpresas::ExibirDados() {
    PreencherListas();
    TEmpresa& e = Empresa();
    EscolherItemPorNumero(cmbTipo, e.TipoInscricao);
    edtInscricao->setText(e.TipoInscricao == 1 || e.TipoInscricao == 2 ? e.InscricaoFormatada() : QString());
    edtRazaoSocial->setText(e.RazaoSocial);
    const TEndereco& end = e.Endereco();
    edtLogradouro->setText(end.Logradouro);
    edtBairro->setText(end.Bairro);
    edtCEP->setText(end.CEP);
    edtCidade->setText(end.Cidade);
    EscolherItemPorTexto(cmbUF, end.UF);
    edtDDD->setText(CompletarZerosEsquerda(e.DDD, 4));
    edtTelefone->setText(e.Telefone);
    EscolherItemPorTexto(cmbCNAE, CompletarZerosEsquerda(e.CNAE, 7));
    EscolherItemPorTexto(cmbFPAS, e.FPAS);
    EscolherItemPorNumero(cmbSimples, e.Simples);
}

void TfrmEmpresas::CopiarCampos() {
    TEmpresa& e = Empresa();
    e.TipoInscricao = NumeroItemEscolhido(cmbTipo);
    e.Inscricao = DigitosCampo(edtInscricao);
    // Leading blanks are the name rule's business; trailing ones are dropped.
    QString nome = edtRazaoSocial->text();
    while (nome.endsWith(u' ')) nome.chop(1);
    e.RazaoSocial = nome;
    TEndereco& end = e.Endereco();
    end.Logradouro = edtLogradouro->text();
    end.Bairro = edtBairro->text();
    end.CEP = DigitosCampo(edtCEP);
    end.Cidade = edtCidade->text();
    end.UF = cmbUF->currentText().trimmed();
    e.DDD = edtDDD->text();
    e.Telefone = edtTelefone->text();
    e.CNAE = cmbCNAE->currentText().trimmed();
    e.FPAS = cmbFPAS->currentText().trimmed();
    e.Simples = NumeroItemEscolhido(cmbSimples);
}

QWidget* TfrmEmpresas::ControleDoCampo(TEmpresa::CampoTela campo) const {
    using C = TEmpresa::CampoTela;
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
        case C::CNAE: return cmbCNAE;
        case C::FPAS: return cmbFPAS;
        case C::Simples: return cmbSimples;
        case C::Nenhum: break;
    }
    return nullptr;
}

void TfrmEmpresas::Erro(const QString& codigo) { MostrarMensagem(PrefixoTela + codigo, tmErro, kBotoesOK, bmOK); }

void TfrmEmpresas::Aviso(const QString& codigo) { MostrarMensagem(PrefixoTela + codigo, tmInformacao, kBotoesOK, bmOK); }

bool TfrmEmpresas::ValidarDados() {
    CopiarCampos();
    TEmpresa& e = Empresa();
    TEmpresa::CampoTela campo = TEmpresa::CampoTela::Nenhum;
    if (e.Validar(&campo)) return true;
    Erro(e.CodigoMensagem);
    if (QWidget* controle = ControleDoCampo(campo)) controle->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmEmpresas::VerificarChave() {
    const int tipo = NumeroItemEscolhido(cmbTipo);
    const int tamanho = TamanhoInscricao(tipo);
    if (tamanho == 0) return true;
    const QString digitos = CompletarCampoZeros(edtInscricao, tamanho);
    if (digitos.isEmpty() || digitos.toLongLong() == 0) return true;

    TEmpresa consulta;
    if (!consulta.LocalizarPorChave(tipo, digitos)) {
        Erro(consulta.CodigoMensagem);
        return false;
    }
    if (consulta.Quantidade() == 0) return true;
    const QString chave = QStringLiteral("%1/%2").arg(tipo).arg(digitos.toLongLong());
    if (consulta.EstadoEmpresa == QStringLiteral("R")) {
        // Saving will promote the responsible row to 'A'. The copy is made once
        // per key, so that leaving the field again or saving keeps what the
        // user has typed since.
        if (chaveCopiada_ == chave) return true;
        chaveCopiada_ = chave;
        const TEndereco& end = consulta.Endereco();
        edtRazaoSocial->setText(consulta.RazaoSocial);
        edtDDD->setText(CompletarZerosEsquerda(consulta.DDD, 4));
        edtTelefone->setText(consulta.Telefone);
        edtLogradouro->setText(end.Logradouro);
        edtBairro->setText(end.Bairro);
        edtCEP->setText(end.CEP);
        edtCidade->setText(end.Cidade);
        EscolherItemPorTexto(cmbUF, end.UF);
        cmbSimples->setCurrentIndex(-1);
        return true;
    }
    Erro(QStringLiteral("0207"));
    edtInscricao->clear();
    edtInscricao->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmEmpresas::Gravar() {
    TEmpresa& e = Empresa();
    if (ModoEdicao == kModoInclusao) {
        if (!e.Incluir()) {
            Erro(e.CodigoMensagem);
            if (e.CodigoMensagem == QStringLiteral("0207")) {
                LimparCampos();
                chaveCopiada_.clear();
                cmbTipo->setFocus(Qt::OtherFocusReason);
            }
            return false;
        }
        const QString nome = e.RazaoSocial.trimmed();
        emit empresaIncluida(e.TipoInscricao, e.InscricaoNumero(), nome, e.EstadoEmpresa);
        if (e.EstadoEmpresa == QStringLiteral("A")) emit responsavelAlterado(e.TipoInscricao, e.InscricaoNumero(), nome, e.EstadoEmpresa);
        Aviso(QStringLiteral("0078"));
        return true;
    }
    if (!e.Alterar()) {
        Erro(e.CodigoMensagem);
        return false;
    }
    const QString nome = e.RazaoSocial.trimmed();
    emit empresaAlterada(e.TipoInscricao, e.InscricaoNumero(), nome, e.EstadoEmpresa);
    if (e.EstadoEmpresa == QStringLiteral("A")) emit responsavelAlterado(e.TipoInscricao, e.InscricaoNumero(), nome, e.EstadoEmpresa);
    Aviso(QStringLiteral("0001"));
    return true;
}

void TfrmEmpresas::btnAlterarClick() {
    PreencherListas();
    TFramePadrao::btnAlterarClick();
    const bool inclusao = ModoEdicao == kModoInclusao;
    cmbTipo->setEnabled(inclusao);
    edtInscricao->setEnabled(inclusao);
    if (inclusao) {
        chaveCopiada_.clear();
        cmbTipo->setFocus(Qt::OtherFocusReason);
    } else {
        edtRazaoSocial->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmEmpresas::btnSalvarClick() {
    if (ModoEdicao == kModoInclusao && !VerificarChave()) return;
    if (!ValidarDados()) return;
    if (MostrarMensagem(PrefixoTela + QStringLiteral("0035"), tmConfirmacao, kBotoesSimNao, bmSim) != kRespostaSim) return;
    if (!Gravar()) return;
    TFramePadrao::btnSalvarClick();
}

void TfrmEmpresas::btnExcluirClick() {
    TEmpresa& e = Empresa();
    if (Editando() || e.TipoInscricao == 0) return;
    const QString pergunta = e.TemVinculosNosEstados({2, 3}) ? QStringLiteral("0446")
                             : e.TemVinculosNosEstados({})    ? QStringLiteral("0002")
                                                              : QStringLiteral("0036");
    // Deleting takes the workers along: Enter alone answers no.
    if (MostrarMensagem(PrefixoTela + pergunta, tmConfirmacao, kBotoesSimNao, bmNao) != kRespostaSim) return;

    const int tipo = e.TipoInscricao;
    const qint64 inscricao = e.InscricaoNumero();
    const QString nome = e.RazaoSocial.trimmed();
    const QString estadoAntes = e.EstadoEmpresa;
    const bool propria = !BancoDados->EmTransacao();
    if (propria) BancoDados->IniciarTransacao();
    try {
        if (!e.Excluir()) {
            if (propria) BancoDados->Desfazer();
            Erro(e.CodigoMensagem);
            return;
        }
        if (propria) BancoDados->Confirmar();
    } catch (...) {
        if (propria && BancoDados->EmTransacao()) BancoDados->Desfazer();
        throw;
    }
    // The tree and the notice follow the commit: nothing is shown as deleted
    // that could still be rolled back.
    LimparCampos();
    emit empresaExcluida(tipo, inscricao);
    if (estadoAntes == QStringLiteral("A")) emit responsavelAlterado(tipo, inscricao, nome, QStringLiteral("R"));
    Aviso(QStringLiteral("0068"));
}

}  // namespace kdvl
