#include "TelaResponsavel.h"

#include "ComboBoxPesqRef.h"
#include "DBUtils.h"
#include "Edicao.h"
#include "UtilitariosTela.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kdvl {

const QString TfrmResponsavel::PrefixoTela = QStringLiteral("00");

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

QString ChaveTexto(int tipo, qint64 inscricao) { return QStringLiteral("%1/%2").arg(tipo).arg(inscricao); }

}  // namespace

TfrmResponsavel::TfrmResponsavel(QWidget* parent) : TFramePadrao(parent), MostrarMensagem(ExibidorMensagemDialogo()) {
    setObjectName(QStringLiteral("frmResponsavel"));
    DefinirTitulo(QStringLiteral("Cadastro de Responsável"));
    PermiteExcluir = false;
    btnExcluir->hide();

    auto* paginas = new QTabWidget;
    auto* pagina = new QWidget;
    paginas->addTab(pagina, QStringLiteral("Responsável"));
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
    edtCidade = Edicao(20);
    cmbUF = new TComboBoxPesqRef;
    cmbUF->setEditable(true);
    cmbUF->DefinirMaxLength(2);
    edtCEP = new TMaskEdicao;
    edtCEP->setInputMask(QStringLiteral("99999-999; "));
    Linha(g, 0, 0, QStringLiteral("Logradouro"), edtLogradouro, 3);
    Linha(g, 1, 0, QStringLiteral("Bairro"), edtBairro);
    Linha(g, 1, 2, QStringLiteral("Cidade"), edtCidade);
    Linha(g, 2, 0, QStringLiteral("UF"), cmbUF);
    Linha(g, 2, 2, QStringLiteral("CEP"), edtCEP);

    corpo->addWidget(Grupo(QStringLiteral("Contato na Empresa"), g));
    edtNomeContato = Edicao(20);
    edtDDD = Edicao(4);
    edtDDD->CompletarZerosDireita = true;
    edtTelefone = Edicao(8);
    edtEmail = Edicao(60);
    Linha(g, 0, 0, QStringLiteral("Nome"), edtNomeContato, 3);
    Linha(g, 1, 0, QStringLiteral("DDD"), edtDDD);
    Linha(g, 1, 2, QStringLiteral("Telefone"), edtTelefone);
    Linha(g, 2, 0, QStringLiteral("E-mail"), edtEmail, 3);
    corpo->addStretch(1);

    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    edtInscricao->setObjectName(QStringLiteral("edtInscricao"));
    edtRazaoSocial->setObjectName(QStringLiteral("edtRazaoSocial"));
    edtLogradouro->setObjectName(QStringLiteral("edtLogradouro"));
    edtBairro->setObjectName(QStringLiteral("edtBairro"));
    edtCidade->setObjectName(QStringLiteral("edtCidade"));
    cmbUF->setObjectName(QStringLiteral("cmbUF"));
    edtCEP->setObjectName(QStringLiteral("edtCEP"));
    edtNomeContato->setObjectName(QStringLiteral("edtNomeContato"));
    edtDDD->setObjectName(QStringLiteral("edtDDD"));
    edtTelefone->setObjectName(QStringLiteral("edtTelefone"));
    edtEmail->setObjectName(QStringLiteral("edtEmail"));

    btnNovaEmpresa = new QPushButton(QStringLiteral("&Nova Empresa"));
    PainelBotoes()->insertWidget(1, btnNovaEmpresa);

    SomenteNumeros(edtInscricao);
    SomenteNumeros(edtCEP);
    SomenteNumeros(edtDDD);
    SomenteNumeros(edtTelefone);
    // Letters, digits, space and - . @ _ as typed or pasted.
    edtEmail->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9 .@_-]*")), edtEmail));
    MudaFoco(edtInscricao);
    MudaFoco(edtCEP);

    connect(cmbTipo, &QComboBox::currentIndexChanged, this,
            [this] { AplicarTipoInscricao(edtInscricao, NumeroItemEscolhido(cmbTipo)); });
    AoSairDoCampo(
        edtInscricao,
        [this] {
            if (Editando()) BuscarChave();
        },
        {btnCancelar});
    AoSairDoCampo(edtCEP, [this] { CompletarCampoZeros(edtCEP, 8); });
    connect(btnNovaEmpresa, &QPushButton::clicked, this, [this] {
        if (!Editando()) emit novaEmpresaSolicitada();
    });
}

TfrmResponsavel::~TfrmResponsavel() = default;

TResponsavel& TfrmResponsavel::Responsavel() {
    if (!responsavel_) responsavel_ = std::make_unique<TResponsavel>();
    return *responsavel_;
}

void TfrmResponsavel::PreencherListas() {
    if (listasPreenchidas_) return;
    PreencherCombo(cmbUF, QStringLiteral("SELECT SG_UF FROM SFGTBT08_UNIDADE_FEDERACAO ORDER BY 1"), false, false);
    cmbUF->setCurrentIndex(-1);
    cmbUF->setEditText(QString());
    listasPreenchidas_ = true;
}

bool TfrmResponsavel::ExibirResponsavel() {
    TResponsavel& r = Responsavel();
    if (!r.CarregarResponsavel()) {
        Erro(r.CodigoMensagem);
        return false;
    }
    if (r.Quantidade() == 0) return false;
    ExibirDados();
    return true;
}

void TfrmResponsavel::IniciarInclusao() {
    ModoEdicao = kModoInclusao;
    btnAlterarClick();
}

void TfrmResponsavel::MostrarLinha(TResponsavel& r) {
    PreencherListas();
    chaveExibida_ = ChaveTexto(r.TipoInscricao, r.InscricaoNumero());
    EscolherItemPorNumero(cmbTipo, r.TipoInscricao);
    edtInscricao->setText(r.TipoInscricao == 1 || r.TipoInscricao == 2 ? r.InscricaoFormatada() : QString());
    edtRazaoSocial->setText(r.RazaoSocial);
    const TEndereco& end = r.Endereco();
    edtLogradouro->setText(end.Logradouro);
    edtBairro->setText(end.Bairro);
    edtCidade->setText(end.Cidade);
    EscolherItemPorTexto(cmbUF, end.UF);
    edtCEP->setText(end.CEP);
    edtNomeContato->setText(r.NomeContato);
    edtDDD->setText(CompletarZerosEsquerda(r.DDD, 4));
    edtTelefone->setText(r.Telefone);
    edtEmail->setText(r.EmailContato);
}

void TfrmResponsavel::ExibirDados() { MostrarLinha(Responsavel()); }

void TfrmResponsavel::CopiarCampos() {
    TResponsavel& r = Responsavel();
    r.TipoInscricao = NumeroItemEscolhido(cmbTipo);
    r.Inscricao = DigitosCampo(edtInscricao);
    QString nome = edtRazaoSocial->text();
    while (nome.endsWith(u' ')) nome.chop(1);
    r.RazaoSocial = nome;
    TEndereco& end = r.Endereco();
    end.Logradouro = edtLogradouro->text();
    end.Bairro = edtBairro->text();
    end.Cidade = edtCidade->text();
    end.UF = cmbUF->currentText().trimmed();
    end.CEP = DigitosCampo(edtCEP);
    QString contato = edtNomeContato->text();
    while (contato.endsWith(u' ')) contato.chop(1);
    r.NomeContato = contato;
    r.DDD = edtDDD->text();
    r.Telefone = edtTelefone->text();
    r.EmailContato = edtEmail->text().trimmed();
}

QWidget* TfrmResponsavel::ControleDoCampo(TResponsavel::CampoTela campo) const {
    using C = TResponsavel::CampoTela;
    switch (campo) {
        case C::Tipo: return cmbTipo;
        case C::Inscricao: return edtInscricao;
        case C::RazaoSocial: return edtRazaoSocial;
        case C::NomeContato: return edtNomeContato;
        case C::DDD: return edtDDD;
        case C::Telefone: return edtTelefone;
        case C::Email: return edtEmail;
        case C::Logradouro: return edtLogradouro;
        case C::Bairro: return edtBairro;
        case C::CEP: return edtCEP;
        case C::Cidade: return edtCidade;
        case C::UF: return cmbUF;
        case C::Nenhum: break;
    }
    return nullptr;
}

void TfrmResponsavel::Erro(const QString& codigo) { MostrarMensagem(PrefixoTela + codigo, tmErro, kBotoesOK, bmOK); }

void TfrmResponsavel::Aviso(const QString& codigo) { MostrarMensagem(PrefixoTela + codigo, tmInformacao, kBotoesOK, bmOK); }

bool TfrmResponsavel::ValidarDados() {
    CopiarCampos();
    TResponsavel& r = Responsavel();
    TResponsavel::CampoTela campo = TResponsavel::CampoTela::Nenhum;
    if (r.Validar(&campo)) return true;
    Erro(r.CodigoMensagem);
    if (QWidget* controle = ControleDoCampo(campo)) controle->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfrmResponsavel::BuscarChave() {
    const int tipo = NumeroItemEscolhido(cmbTipo);
    const int tamanho = TamanhoInscricao(tipo);
    if (tamanho == 0) return;
    const QString digitos = CompletarCampoZeros(edtInscricao, tamanho);
    if (digitos.isEmpty() || digitos.toLongLong() == 0) return;
    // The same key again keeps what was typed since the row was shown.
    if (ChaveTexto(tipo, digitos.toLongLong()) == chaveExibida_) return;
    TResponsavel consulta;
    if (!consulta.LocalizarPorChave(tipo, digitos)) {
        Erro(consulta.CodigoMensagem);
        return;
    }
    if (consulta.Quantidade() > 0) MostrarLinha(consulta);
}

bool TfrmResponsavel::Gravar() {
    TResponsavel& r = Responsavel();
    if (ModoEdicao == kModoInclusao) {
        // The insert re-raises its failure so that this transaction rolls back.
        const bool propria = !BancoDados->EmTransacao();
        try {
            if (propria) BancoDados->IniciarTransacao();
            r.Incluir();
            if (propria) BancoDados->Confirmar();
        } catch (const std::exception&) {
            if (propria && BancoDados->EmTransacao()) BancoDados->Desfazer();
            Erro(r.CodigoMensagem.isEmpty() ? QStringLiteral("0144") : r.CodigoMensagem);
            return false;
        }
        emit responsavelIncluido(r.TipoInscricao, r.InscricaoNumero(), r.RazaoSocial.trimmed(), r.EstadoEmpresa);
        Aviso(QStringLiteral("0078"));
        return true;
    }
    if (!r.Alterar()) {
        Erro(r.CodigoMensagem);
        return false;
    }
    // Read back: the state may have changed with the key ('R' or 'A').
    if (!r.CarregarResponsavel()) {
        Erro(r.CodigoMensagem);
        return false;
    }
    ExibirDados();
    emit responsavelAlterado(r.TipoInscricao, r.InscricaoNumero(), r.RazaoSocial.trimmed(), r.EstadoEmpresa);
    Aviso(QStringLiteral("0001"));
    return true;
}

void TfrmResponsavel::btnAlterarClick() {
    PreencherListas();
    TFramePadrao::btnAlterarClick();
    if (ModoEdicao == kModoInclusao) chaveExibida_.clear();
    cmbTipo->setFocus(Qt::OtherFocusReason);
}

void TfrmResponsavel::btnSalvarClick() {
    if (!ValidarDados()) return;
    if (MostrarMensagem(PrefixoTela + QStringLiteral("0035"), tmConfirmacao, kBotoesSimNao, bmSim) != kRespostaSim) return;
    if (!Gravar()) return;
    TFramePadrao::btnSalvarClick();
}

}  // namespace kdvl
