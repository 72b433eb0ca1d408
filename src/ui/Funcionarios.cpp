#include "ui/Funcionarios.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Utilitarios.h"
#include "register/ContaSaldoTrabalhador.h"
#include "register/Empresa.h"
#include "register/Rescisao.h"
#include "register/Vinculo.h"
#include "ui/CamposEmpresa.h"
#include "ui/ComboBoxPesqRef.h"
#include "ui/DataEdicao.h"
#include "ui/Edicao.h"
#include "ui/FloatEdit.h"
#include "ui/SaldoRescisorioTelas.h"
#include "ui/TelaRelatorios.h"
#include "ui/UtilitariosTela.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kdvl {

const QString TfrmFuncionarios::PrefixoTela = QStringLiteral("40");

namespace {

using C = TCampoTrabalhador;

QGroupBox* Grupo(const QString& titulo, QGridLayout*& grade) {
    auto* g = new QGroupBox(titulo);
    grade = new QGridLayout(g);
    return g;
}

void Linha(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* controle, int colunas = 1) {
    grade->addWidget(new QLabel(rotulo), linha, coluna);
    grade->addWidget(controle, linha, coluna + 1, 1, colunas);
}

TEdicao* NovaEdicao(const char* nome, int tamanho, bool numeros, bool zeros = false) {
    auto* e = new TEdicao;
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(tamanho);
    // Short fields as wide as what they hold; names and e-mails take the row.
    if (tamanho <= 20) e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(tamanho + 2, u'0')) + 16);
    e->CompletarZerosDireita = zeros;
    if (numeros) TFramePadrao::SomenteNumeros(e);
    return e;
}

TComboBoxPesqRef* NovaLista(const char* nome, int tamanhoEditavel = 0) {
    auto* c = new TComboBoxPesqRef;
    c->setObjectName(QLatin1String(nome));
    if (tamanhoEditavel > 0) {
        c->setEditable(true);
        c->DefinirMaxLength(tamanhoEditavel);
    }
    return c;
}

QComboBox* NovaEscolha(const char* nome, const QStringList& itens) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    c->setCurrentIndex(-1);
    return c;
}

TDataEdicao* NovaData(const char* nome) {
    auto* d = new TDataEdicao;
    d->setObjectName(QLatin1String(nome));
    d->setMaximumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    return d;
}

TFloatEdit* NovoValor(const char* nome) {
    auto* f = new TFloatEdit;
    f->setObjectName(QLatin1String(nome));
    f->DefinirFormatoValor(fNumero);
    f->DefinirMax(999999999999999.0);
    f->DefinirValor(0);
    f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("0.000.000.000.000,000")) + 16);
    return f;
}

const QStringList kSimNao{QStringLiteral("Sim"), QStringLiteral("Não")};

// "Sim" 'S', "Não" 'N', nothing chosen "".
QString SimNaoEscolhido(const QComboBox* c) {
    return c->currentIndex() == 0 ? QStringLiteral("S") : c->currentIndex() == 1 ? QStringLiteral("N") : QString();
}
void EscolherSimNao(QComboBox* c, const QString& valor) {
    const QString v = valor.trimmed().toUpper();
    c->setCurrentIndex(v == QStringLiteral("S") ? 0 : v == QStringLiteral("N") ? 1 : -1);
}

// The item whose code (the text before " - ") is `codigo`; none when absent.
void EscolherPorCodigo(QComboBox* c, const QString& codigo, int largura = 0) {
    const QString procurado = largura > 0 && !codigo.trimmed().isEmpty() ? codigo.trimmed().rightJustified(largura, u'0')
                                                                         : codigo.trimmed();
    for (int i = 0; i < c->count(); ++i) {
        if (CodigoItemLista(c->itemText(i)) == procurado) {
            c->setCurrentIndex(i);
            return;
        }
    }
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(procurado);
}

QString CodigoEscolhido(const QComboBox* c) {
    if (c->isEditable()) return CodigoItemLista(c->currentText());
    return c->currentIndex() >= 0 ? CodigoItemLista(c->currentText()) : QString();
}

bool MesmoMes(double a, double b) {
    if (SemData(a) || SemData(b) || SituacaoData(a) != 0 || SituacaoData(b) != 0) return false;
    const QDate x = QDateDeData(a), y = QDateDeData(b);
    return x.year() == y.year() && x.month() == y.month();
}

void Habilitar(QWidget* w, bool habilitar, const QString& motivo = QString()) {
    w->setEnabled(habilitar);
    w->setToolTip(habilitar ? QString() : motivo);
}

}  // namespace

TfrmFuncionarios::TfrmFuncionarios(QWidget* parent)
    : TFramePadrao(parent), MostrarMensagem(ExibidorMensagemDialogo()), trabalhador_(std::make_unique<TTrabalhador>()) {
    setObjectName(QStringLiteral("frmFuncionarios"));
    DefinirTitulo(QStringLiteral("Cadastro de Trabalhador"));

    pgcTrabalhador = new QTabWidget;
    pgcTrabalhador->setObjectName(QStringLiteral("pgcTrabalhador"));
    auto* area = new QVBoxLayout(AreaDados());
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(pgcTrabalhador);
    // The pages' own tabs sit outside the data area, so that a record being
    // looked at (data area disabled) can still be read page by page.
    pgcTrabalhador->tabBar()->hide();
    abas_ = new QTabBar;
    abas_->setObjectName(QStringLiteral("tbPaginas"));
    abas_->setExpanding(false);
    abas_->setDrawBase(false);
    if (auto* principal = qobject_cast<QBoxLayout*>(layout())) principal->insertWidget(0, abas_);
    connect(abas_, &QTabBar::currentChanged, pgcTrabalhador, &QTabWidget::setCurrentIndex);
    connect(pgcTrabalhador, &QTabWidget::currentChanged, abas_, &QTabBar::setCurrentIndex);

    // ---- "Dados Cadastrais"
    auto* pagina1 = new QWidget;
    auto* p1 = new QVBoxLayout(pagina1);
    pgcTrabalhador->addTab(pagina1, QStringLiteral("Dados Cadas&trais"));
    abas_->addTab(QStringLiteral("Dados Cadas&trais"));
    lblEmpresa = new QLabel;
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblEmpresa->setWordWrap(true);
    QGridLayout* g = nullptr;
    p1->addWidget(Grupo(QStringLiteral("Empresa"), g));
    g->addWidget(lblEmpresa, 0, 0);

    edtPis = new TMaskEdicao;
    edtPis->setObjectName(QStringLiteral("edtPis"));
    edtPis->setInputMask(QStringLiteral("999.99999.99-9; "));
    cmbCategoria = NovaLista("cmbCategoria");
    edtNome = NovaEdicao("edtNome", 70, false);
    cmbSexo = NovaEscolha("cmbSexo", {QStringLiteral("1 - Masculino"), QStringLiteral("2 - Feminino")});
    cmbGrauInstrucao = NovaLista("cmbGrauInstrucao");
    edtCpf = new TMaskEdicao;
    edtCpf->setObjectName(QStringLiteral("edtCpf"));
    edtCpf->setInputMask(QStringLiteral("999.999.999-99; "));
    cmbCBO = NovaLista("cmbCBO", 6);
    edtCtps = NovaEdicao("edtCtps", 7, true, true);
    edtSerie = NovaEdicao("edtSerie", 5, true, true);
    p1->addWidget(Grupo(QStringLiteral("Identificação"), g));
    Linha(g, 0, 0, QStringLiteral("PIS/PASEP"), edtPis);
    Linha(g, 0, 2, QStringLiteral("Categoria"), cmbCategoria, 3);
    Linha(g, 1, 0, QStringLiteral("Nome"), edtNome, 5);
    Linha(g, 2, 0, QStringLiteral("Sexo"), cmbSexo);
    Linha(g, 2, 2, QStringLiteral("Grau de Instrução"), cmbGrauInstrucao, 3);
    Linha(g, 3, 0, QStringLiteral("CPF"), edtCpf);
    Linha(g, 3, 2, QStringLiteral("CBO"), cmbCBO);
    Linha(g, 4, 0, QStringLiteral("CTPS"), edtCtps);
    Linha(g, 4, 2, QStringLiteral("Série"), edtSerie);
    g->setColumnStretch(5, 1);

    auto* linhaDatas = new QHBoxLayout;
    p1->addLayout(linhaDatas);
    dtNascimento = NovaData("dtNascimento");
    dtAdmissao = NovaData("dtAdmissao");
    dtOpcao = NovaData("dtOpcao");
    linhaDatas->addWidget(Grupo(QStringLiteral("Datas"), g));
    Linha(g, 0, 0, QStringLiteral("Nascimento"), dtNascimento);
    Linha(g, 1, 0, QStringLiteral("Admissão"), dtAdmissao);
    Linha(g, 2, 0, QStringLiteral("Opção"), dtOpcao);
    cmbMovimentacao = NovaLista("cmbMovimentacao");
    dtMovimentacao = NovaData("dtMovimentacao");
    cmbAvisoPrevio = NovaEscolha("cmbAvisoPrevio", {QStringLiteral("1 - Trabalhado"), QStringLiteral("2 - Indenizado"),
                                                    QStringLiteral("3 - Ausência/Dispensa")});
    dtInicioAviso = NovaData("dtInicioAviso");
    auto* movAviso = new QVBoxLayout;
    linhaDatas->addLayout(movAviso, 1);
    movAviso->addWidget(Grupo(QStringLiteral("Movimentação"), g));
    Linha(g, 0, 0, QStringLiteral("Código"), cmbMovimentacao);
    Linha(g, 1, 0, QStringLiteral("Data"), dtMovimentacao);
    g->setColumnStretch(1, 1);
    movAviso->addWidget(Grupo(QStringLiteral("Aviso Prévio"), g));
    Linha(g, 0, 0, QStringLiteral("Tipo"), cmbAvisoPrevio);
    Linha(g, 0, 2, QStringLiteral("Data Início"), dtInicioAviso);

    edtHoras = NovaEdicao("edtHoras", 2, true);
    cmbSaque = NovaLista("cmbSaque");
    cmbConsignado = NovaEscolha("cmbConsignado", kSimNao);
    cmbReposicao = NovaEscolha("cmbReposicao", kSimNao);
    cmbReposicao->hide();
    edtDDDCelular = NovaEdicao("edtDDDCelular", 2, true);
    edtCelular = NovaEdicao("edtCelular", 9, true);
    p1->addWidget(Grupo(QStringLiteral("Outros"), g));
    Linha(g, 0, 0, QStringLiteral("Horas Trabalhadas (por semana)"), edtHoras);
    Linha(g, 0, 2, QStringLiteral("Código de Saque"), cmbSaque, 3);
    Linha(g, 1, 0, QStringLiteral("Trabalhador possui Consignado"), cmbConsignado);
    g->addWidget(cmbReposicao, 1, 2);
    auto* telefone = new QHBoxLayout;
    telefone->addWidget(new QLabel(QStringLiteral("DDD")));
    telefone->addWidget(edtDDDCelular);
    telefone->addWidget(new QLabel(QStringLiteral("Número")));
    telefone->addWidget(edtCelular);
    auto* rotuloTelefone = new QLabel(QStringLiteral("Telefone do Trabalhador"));
    const QString dicaSms = QStringLiteral(
        "Oriente o trabalhador a acessar a página da NORVA na Internet e realizar a adesão ao serviço SMS FGTS.");
    rotuloTelefone->setToolTip(dicaSms);
    edtCelular->setToolTip(dicaSms);
    edtDDDCelular->setToolTip(dicaSms);
    g->addWidget(rotuloTelefone, 2, 0);
    telefone->addStretch(1);
    g->addLayout(telefone, 2, 1, 1, 4);
    auto* lblSms = new QLabel(dicaSms);
    lblSms->setObjectName(QStringLiteral("lblSms"));
    lblSms->setWordWrap(true);
    g->addWidget(lblSms, 3, 1, 1, 4);
    g->setColumnStretch(3, 1);
    p1->addStretch(1);

    // ---- "Dados Financeiros"
    auto* pagina2 = new QWidget;
    auto* p2 = new QVBoxLayout(pagina2);
    pgcTrabalhador->addTab(pagina2, QStringLiteral("Dados Fi&nanceiros"));
    abas_->addTab(QStringLiteral("Dados Fi&nanceiros"));
    lblEmpresaFinanceiro = new QLabel;
    lblEmpresaFinanceiro->setObjectName(QStringLiteral("lblEmpresaFinanceiro"));
    lblTrabalhador = new QLabel;
    lblTrabalhador->setObjectName(QStringLiteral("lblTrabalhador"));
    p2->addWidget(Grupo(QStringLiteral("Identificação"), g));
    g->addWidget(lblEmpresaFinanceiro, 0, 0);
    g->addWidget(lblTrabalhador, 1, 0);

    dtDissidio = NovaData("dtDissidio");
    edtValorDissidio = NovoValor("edtValorDissidio");
    edtRemuneracaoAnterior = NovoValor("edtRemuneracaoAnterior");
    edtRemuneracaoRescisao = NovoValor("edtRemuneracaoRescisao");
    edtAvisoIndenizado = NovoValor("edtAvisoIndenizado");
    auto* linha2 = new QHBoxLayout;
    p2->addLayout(linha2);
    linha2->addWidget(Grupo(QStringLiteral("Dissídio"), g));
    Linha(g, 0, 0, QStringLiteral("Data"), dtDissidio);
    Linha(g, 1, 0, QStringLiteral("Valor FGTS"), edtValorDissidio);
    linha2->addWidget(Grupo(QStringLiteral("Remuneração"), g), 1);
    Linha(g, 0, 0, QStringLiteral("Mês Anterior à Rescisão"), edtRemuneracaoAnterior);
    Linha(g, 1, 0, QStringLiteral("Mês de Rescisão"), edtRemuneracaoRescisao);
    Linha(g, 2, 0, QStringLiteral("Aviso Prévio Indenizado"), edtAvisoIndenizado);

    cmbPensao = NovaEscolha("cmbPensao", {QStringLiteral("Não existe"), QStringLiteral("Percentual"), QStringLiteral("Valor")});
    lblValorPensao = new QLabel(QStringLiteral("Valor:"));
    edtValorPensao = NovoValor("edtValorPensao");
    edtSaldoBanco = NovoValor("edtSaldoBanco");
    edtSaldoBanco->setReadOnly(true);
    btnContas = new QPushButton(QStringLiteral("..."));
    btnContas->setObjectName(QStringLiteral("btnContas"));
    btnContas->setToolTip(QStringLiteral("Selecionar conta(s) para compor saldo."));
    btnContas->setMaximumWidth(32);
    edtSaldoEmpregador = NovoValor("edtSaldoEmpregador");
    auto* linha3 = new QHBoxLayout;
    p2->addLayout(linha3);
    linha3->addWidget(Grupo(QStringLiteral("Pensão Alimentícia"), g));
    Linha(g, 0, 0, QStringLiteral("Indicativo"), cmbPensao);
    g->addWidget(lblValorPensao, 1, 0);
    g->addWidget(edtValorPensao, 1, 1);
    linha3->addWidget(Grupo(QStringLiteral("Valor Base para Fins Rescisórios"), g), 1);
    Linha(g, 0, 0, QStringLiteral("Informado pela NORVA"), edtSaldoBanco);
    g->addWidget(btnContas, 0, 2);
    Linha(g, 1, 0, QStringLiteral("Informado pelo Empregador"), edtSaldoEmpregador);

    edtBanco = NovaEdicao("edtBanco", 3, true, true);
    edtAgencia = NovaEdicao("edtAgencia", 4, true, true);
    edtConta = NovaEdicao("edtConta", 13, true, true);
    cmbTipoTomador = NovaEscolha("cmbTipoTomador", {QStringLiteral("   "), QStringLiteral("1 - CNPJ"), QStringLiteral("2 - CEI")});
    edtInscricaoTomador = new TMaskEdicao;
    edtInscricaoTomador->setObjectName(QStringLiteral("edtInscricaoTomador"));
    auto* linha4 = new QHBoxLayout;
    p2->addLayout(linha4);
    linha4->addWidget(Grupo(QStringLiteral("Dados Bancários"), g));
    Linha(g, 0, 0, QStringLiteral("Banco"), edtBanco);
    Linha(g, 1, 0, QStringLiteral("Agência"), edtAgencia);
    Linha(g, 2, 0, QStringLiteral("Conta Corrente"), edtConta);
    linha4->addWidget(Grupo(QStringLiteral("Inscrição Tomador"), g), 1);
    Linha(g, 0, 0, QStringLiteral("Tipo"), cmbTipoTomador);
    Linha(g, 1, 0, QStringLiteral("Número"), edtInscricaoTomador);
    p2->addStretch(1);

    // ---- "Dados Consignado"
    auto* pagina3 = new QWidget;
    auto* p3 = new QVBoxLayout(pagina3);
    pgcTrabalhador->addTab(pagina3, QStringLiteral("Dados Consi&gnado"));
    abas_->addTab(QStringLiteral("Dados Consi&gnado"));
    cmbInstituicao = NovaLista("cmbInstituicao");
    edtContrato = NovaEdicao("edtContrato", 20, false);
    cmbInstituicao->setMinimumWidth(cmbInstituicao->fontMetrics().horizontalAdvance(QString(50, u'X')));
    p3->addWidget(Grupo(QStringLiteral("Consignado"), g));
    auto* lblNotaConsignado = new QLabel(
        QStringLiteral("Informados quando \"Trabalhador possui Consignado\" é \"Sim\" (página Dados Cadastrais)."));
    lblNotaConsignado->setObjectName(QStringLiteral("lblNotaConsignado"));
    lblNotaConsignado->setWordWrap(true);
    g->addWidget(lblNotaConsignado, 0, 0, 1, 3);
    Linha(g, 1, 0, QStringLiteral("Instituição Consignatária"), cmbInstituicao);
    Linha(g, 2, 0, QStringLiteral("Número do Contrato"), edtContrato);
    g->setColumnStretch(2, 1);
    cmbVagaAplicativo = NovaEscolha("cmbVagaAplicativo", kSimNao);
    cmbCboReposicao = NovaLista("cmbCboReposicao", 6);
    cmbVagaPne = NovaEscolha("cmbVagaPne", kSimNao);
    edtDDDRecrutador = NovaEdicao("edtDDDRecrutador", 2, true);
    edtTelRecrutador = NovaEdicao("edtTelRecrutador", 9, true);
    edtEmail = NovaEdicao("edtEmail", 60, false);
    grpReposicao = Grupo(QStringLiteral("Reposição de Vaga"), g);
    grpReposicao->setObjectName(QStringLiteral("grpReposicao"));
    Linha(g, 0, 0, QStringLiteral("Disponibilizar Vaga APP"), cmbVagaAplicativo);
    Linha(g, 0, 2, QStringLiteral("CBO"), cmbCboReposicao);
    Linha(g, 1, 0, QStringLiteral("Vaga para PNE"), cmbVagaPne);
    Linha(g, 2, 0, QStringLiteral("DDD"), edtDDDRecrutador);
    Linha(g, 2, 2, QStringLiteral("Telefone"), edtTelRecrutador);
    Linha(g, 3, 0, QStringLiteral("E-mail"), edtEmail, 3);
    p3->addWidget(grpReposicao);
    grpReposicao->hide();
    p3->addStretch(1);

    btnOcorrenciaSaldo = new QPushButton(QStringLiteral("&Ocorrência Saldo"));
    btnOcorrenciaSaldo->setObjectName(QStringLiteral("btnOcorrenciaSaldo"));
    PainelBotoes()->insertWidget(1, btnOcorrenciaSaldo);

    // Field behaviour.
    SomenteNumeros(edtPis);
    SomenteNumeros(edtCpf);
    SomenteNumeros(edtInscricaoTomador);
    MudaFoco(edtPis);
    MudaFoco(edtCpf);
    SomenteChr(edtNome);
    for (TDataEdicao* d : {dtNascimento, dtAdmissao, dtOpcao, dtMovimentacao, dtInicioAviso, dtDissidio}) MudaFocoData(d);
    for (TComboBoxPesqRef* c : {cmbCategoria, cmbGrauInstrucao, cmbMovimentacao, cmbSaque, cmbInstituicao}) MudaFocoCombo(c);

    connect(cmbCategoria, &QComboBox::currentIndexChanged, this, [this] { AoMudarCategoria(); });
    connect(cmbAvisoPrevio, &QComboBox::currentIndexChanged, this, [this] { AoMudarAviso(); });
    connect(cmbPensao, &QComboBox::currentIndexChanged, this, [this] { AoMudarPensao(); });
    connect(cmbTipoTomador, &QComboBox::currentIndexChanged, this, [this] {
        const int tipo = cmbTipoTomador->currentIndex();
        if (tipo > 0) AplicarTipoInscricao(edtInscricaoTomador, tipo);
        else edtInscricaoTomador->setInputMask(QString()), edtInscricaoTomador->clear();
        Habilitar(edtInscricaoTomador, tipo > 0 && Editando(), QStringLiteral("Escolha o tipo de inscrição do tomador."));
    });
    for (QComboBox* c : {static_cast<QComboBox*>(cmbMovimentacao), static_cast<QComboBox*>(cmbSaque)})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            AtualizarConsignado();
            AtualizarSaldos();
        });
    connect(cmbConsignado, &QComboBox::currentIndexChanged, this, [this] {
        // A loan needs an institution; with an empty table it cannot be given (asked when chosen,
        // not on every edit: a fresh register has no institutions).
        if (!exibindo_ && Editando() && cmbConsignado->currentIndex() == 0 && cmbInstituicao->count() == 0) {
            Erro(QStringLiteral("0508"));
            cmbConsignado->setCurrentIndex(1);
            return;
        }
        AtualizarConsignado();
    });
    connect(cmbReposicao, &QComboBox::currentIndexChanged, this,
            [this] { grpReposicao->setVisible(cmbReposicao->currentIndex() == 0); });
    for (TDataEdicao* d : {dtAdmissao, dtMovimentacao})
        connect(d, &QLineEdit::textChanged, this, [this] {
            AoMudarDatas();
            AtualizarConsignado();
        });
    connect(dtDissidio, &QLineEdit::textChanged, this, [this] { AtualizarSaldos(); });
    connect(edtValorDissidio, &TFloatEdit::valorAlterado, this, [this] { AtualizarSaldos(); });
    connect(edtValorPensao, &TFloatEdit::valorAlterado, this, [this](double v) {
        // A percentage above 100 is no percentage: back to 0.
        if (cmbPensao->currentIndex() == 1 && v > 100) edtValorPensao->DefinirValor(0);
    });
    AoSairDoCampo(dtAdmissao, [this] { AoSairAdmissao(); }, {btnCancelar});
    AoSairDoCampo(edtPis, [this] { AoSairPis(); }, {btnCancelar, abas_});
    connect(btnContas, &QPushButton::clicked, this, &TfrmFuncionarios::btnContasClick);
    connect(btnOcorrenciaSaldo, &QPushButton::clicked, this, &TfrmFuncionarios::btnOcorrenciaSaldoClick);

    btnOcorrenciaSaldo->setEnabled(false);
    btnOcorrenciaSaldo->setToolTip(QStringLiteral("Disponível para um trabalhador já cadastrado."));
}

TfrmFuncionarios::~TfrmFuncionarios() = default;

QWidget* TfrmFuncionarios::Controle(TCampoTrabalhador campo) const {
    switch (campo) {
        case C::Nenhum: return nullptr;
        case C::Pis: return edtPis;
        case C::Cpf: return edtCpf;
        case C::Categoria: return cmbCategoria;
        case C::CodigoMovimentacao: return cmbMovimentacao;
        case C::Nome: return edtNome;
        case C::Sexo: return cmbSexo;
        case C::GrauInstrucao: return cmbGrauInstrucao;
        case C::Cbo: return cmbCBO;
        case C::Ctps: return edtCtps;
        case C::SerieCtps: return edtSerie;
        case C::DataNascimento: return dtNascimento;
        case C::DataAdmissao: return dtAdmissao;
        case C::DataOpcao: return dtOpcao;
        case C::DataMovimentacao: return dtMovimentacao;
        case C::AvisoPrevio: return cmbAvisoPrevio;
        case C::DataInicioAviso: return dtInicioAviso;
        case C::HorasSemanais: return edtHoras;
        case C::ReposicaoVaga: return cmbReposicao;
        case C::CodigoSaque: return cmbSaque;
        case C::TipoInscricaoTomador: return cmbTipoTomador;
        case C::InscricaoTomador: return edtInscricaoTomador;
        case C::Banco: return edtBanco;
        case C::Agencia: return edtAgencia;
        case C::ContaBancaria: return edtConta;
        case C::DataDissidio: return dtDissidio;
        case C::ValorDissidio: return edtValorDissidio;
        case C::RemuneracaoAnterior: return edtRemuneracaoAnterior;
        case C::RemuneracaoRescisao: return edtRemuneracaoRescisao;
        case C::AvisoPrevioIndenizado: return edtAvisoIndenizado;
        case C::TipoPensao: return cmbPensao;
        case C::ValorPensao: return edtValorPensao;
        case C::TelefoneCelular: return edtCelular;
        case C::Consignado: return cmbConsignado;
        case C::InstituicaoConsignataria: return cmbInstituicao;
        case C::ContratoConsignado: return edtContrato;
        case C::VagaPne: return cmbVagaPne;
        case C::VagaAplicativo: return cmbVagaAplicativo;
        case C::CboReposicao: return cmbCboReposicao;
        case C::DDDRecrutador: return edtDDDRecrutador;
        case C::TelefoneRecrutador: return edtTelRecrutador;
        case C::EmailRecrutador: return edtEmail;
    }
    return nullptr;
}

// ---- lists, loading and showing

void TfrmFuncionarios::PreencherListas() {
    if (listasPreenchidas_) return;
    const bool antes = exibindo_;
    exibindo_ = true;
    PreencherCombo(cmbCategoria, ConsultaListaTrabalhador(TListaTrabalhador::Categoria), false, false);
    PreencherCombo(cmbGrauInstrucao, ConsultaListaTrabalhador(TListaTrabalhador::GrauInstrucao), false, false);
    PreencherCombo(cmbCBO, ConsultaListaTrabalhador(TListaTrabalhador::Cbo), false, false);
    PreencherCombo(cmbCboReposicao, ConsultaListaTrabalhador(TListaTrabalhador::Cbo), false, false);
    PreencherCombo(cmbMovimentacao, ConsultaListaTrabalhador(TListaTrabalhador::Movimentacao), false, false);
    PreencherCombo(cmbSaque, ConsultaListaTrabalhador(TListaTrabalhador::Saque), false, false);
    PreencherCombo(cmbInstituicao, ConsultaListaTrabalhador(TListaTrabalhador::Instituicao), false, false);
    for (QComboBox* c : {static_cast<QComboBox*>(cmbCategoria), static_cast<QComboBox*>(cmbGrauInstrucao),
                         static_cast<QComboBox*>(cmbCBO), static_cast<QComboBox*>(cmbCboReposicao),
                         static_cast<QComboBox*>(cmbMovimentacao), static_cast<QComboBox*>(cmbSaque),
                         static_cast<QComboBox*>(cmbInstituicao)}) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
    }
    exibindo_ = antes;
    listasPreenchidas_ = true;
}

void TfrmFuncionarios::MostrarEmpresa() {
    TEmpresa e;
    QString texto;
    if (tipoEmpresa_ > 0 && e.Carregar(tipoEmpresa_, QString::number(inscricaoEmpresa_)) && e.Quantidade() > 0)
        texto = e.InscricaoFormatada() + QStringLiteral(" - ") + e.RazaoSocial.trimmed();
    lblEmpresa->setText(texto);
    lblEmpresaFinanceiro->setText(texto);
}

bool TfrmFuncionarios::ExibirVinculo(const TChaveVinculo& chave) {
    trabalhador_ = std::make_unique<TTrabalhador>();
    if (!trabalhador_->Carregar(chave.Tipo, chave.Inscricao, chave.Pis, chave.Categoria, chave.Admissao)) {
        Erro(trabalhador_->CodigoMensagem);
        return false;
    }
    if (trabalhador_->Quantidade() == 0) return false;
    tipoEmpresa_ = chave.Tipo;
    inscricaoEmpresa_ = chave.Inscricao;
    ExibirDados();
    return true;
}

void TfrmFuncionarios::IniciarInclusao(int tipo, qint64 inscricao) {
    trabalhador_ = std::make_unique<TTrabalhador>();
    tipoEmpresa_ = tipo;
    inscricaoEmpresa_ = inscricao;
    ModoEdicao = kModoInclusao;
    btnAlterarClick();
}

void TfrmFuncionarios::LimparCampos() {
    const bool antes = exibindo_;
    exibindo_ = true;
    TFramePadrao::LimparCampos();
    for (QComboBox* c : {cmbSexo, cmbAvisoPrevio, cmbConsignado, cmbVagaAplicativo, cmbVagaPne}) c->setCurrentIndex(-1);
    cmbReposicao->setCurrentIndex(1);
    cmbPensao->setCurrentIndex(0);
    cmbTipoTomador->setCurrentIndex(0);
    lblTrabalhador->clear();
    ctpsGuardada_.clear();
    serieGuardada_.clear();
    pisConsultado_.clear();
    categoriaAnterior_ = -1;
    exibindo_ = antes;
    MostrarEmpresa();
}

void TfrmFuncionarios::ExibirDados() {
    PreencherListas();
    exibindo_ = true;
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    MostrarEmpresa();
    edtPis->setText(t.Pis);
    EscolherPorCodigo(cmbCategoria, QString::number(v.Categoria), 2);
    categoriaAnterior_ = v.Categoria;
    edtNome->setText(t.Nome);
    cmbSexo->setCurrentIndex(t.Sexo >= 1 && t.Sexo <= 2 ? t.Sexo - 1 : -1);
    EscolherPorCodigo(cmbGrauInstrucao, t.GrauInstrucao, 2);
    edtCpf->setText(t.Cpf);
    EscolherPorCodigo(cmbCBO, v.Cbo);
    edtCtps->setText(t.Ctps);
    edtSerie->setText(t.SerieCtps);
    dtNascimento->DefinirData(t.DataNascimento);
    dtAdmissao->DefinirData(v.DataAdmissao);
    dtOpcao->DefinirData(v.DataOpcao);
    EscolherPorCodigo(cmbMovimentacao, v.CodigoMovimentacao);
    dtMovimentacao->DefinirData(v.DataMovimentacao);
    cmbAvisoPrevio->setCurrentIndex(v.AvisoPrevio >= 1 && v.AvisoPrevio <= 3 ? v.AvisoPrevio - 1 : -1);
    dtInicioAviso->DefinirData(v.DataInicioAviso);
    edtHoras->setText(v.HorasSemanais > 0 ? QString::number(v.HorasSemanais) : QString());
    EscolherPorCodigo(cmbSaque, v.CodigoSaque);
    EscolherSimNao(cmbConsignado, v.Consignado);
    EscolherSimNao(cmbReposicao, v.ReposicaoVaga.isEmpty() ? QStringLiteral("N") : v.ReposicaoVaga);
    edtDDDCelular->setText(t.DDDCelular > 0 ? QString::number(t.DDDCelular) : QString());
    edtCelular->setText(t.TelefoneCelular > 0 ? QString::number(t.TelefoneCelular) : QString());

    lblTrabalhador->setText(Utilitarios.FormatarPIS(t.Pis) + QStringLiteral(" - ") + t.Nome);
    dtDissidio->DefinirData(r.DataDissidio);
    edtValorDissidio->DefinirValor(r.ValorDissidio);
    edtRemuneracaoAnterior->DefinirValor(r.RemuneracaoAnterior);
    edtRemuneracaoRescisao->DefinirValor(r.RemuneracaoRescisao);
    edtAvisoIndenizado->DefinirValor(r.AvisoPrevioIndenizado);
    const QString pensao = r.TipoPensao.trimmed().toUpper();
    cmbPensao->setCurrentIndex(pensao == QStringLiteral("P") ? 1 : pensao == QStringLiteral("V") ? 2 : 0);
    edtValorPensao->DefinirValor(r.ValorPensao);
    lblValorPensao->setText(cmbPensao->currentIndex() == 1 ? QStringLiteral("Percentual:") : QStringLiteral("Valor:"));
    const bool doBanco = r.OrigemSaldo == QStringLiteral("C");
    edtSaldoBanco->DefinirValor(doBanco ? r.SaldoRescisorio : 0);
    edtSaldoEmpregador->DefinirValor(doBanco ? 0 : r.SaldoRescisorio);
    edtBanco->setText(v.Banco);
    edtAgencia->setText(v.Agencia);
    edtConta->setText(v.ContaBancaria);
    cmbTipoTomador->setCurrentIndex(v.TipoInscricaoTomador >= 0 && v.TipoInscricaoTomador <= 2 ? v.TipoInscricaoTomador : 0);
    if (v.TipoInscricaoTomador > 0) AplicarTipoInscricao(edtInscricaoTomador, v.TipoInscricaoTomador);
    else edtInscricaoTomador->setInputMask(QString());
    edtInscricaoTomador->setText(v.InscricaoTomador > 0 ? QString::number(v.InscricaoTomador)
                                                              .rightJustified(v.TipoInscricaoTomador == 2 ? 12 : 14, u'0')
                                                        : QString());

    EscolherPorCodigo(cmbInstituicao, v.InstituicaoConsignataria);
    edtContrato->setText(v.ContratoConsignado);
    EscolherSimNao(cmbVagaAplicativo, v.VagaAplicativo);
    EscolherPorCodigo(cmbCboReposicao, v.CboReposicao);
    EscolherSimNao(cmbVagaPne, v.VagaPne);
    edtDDDRecrutador->setText(v.DDDRecrutador > 0 ? QString::number(v.DDDRecrutador) : QString());
    edtTelRecrutador->setText(v.TelefoneRecrutador > 0 ? QString::number(v.TelefoneRecrutador) : QString());
    edtEmail->setText(v.EmailRecrutador);
    exibindo_ = false;
    btnOcorrenciaSaldo->setEnabled(true);
    btnOcorrenciaSaldo->setToolTip(QString());
}

// The link's key from the form: typed only while inserting (locked afterwards).
void TfrmFuncionarios::CopiarChave() {
    if (ModoEdicao != kModoInclusao) return;
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    t.Pis = DigitosCampo(edtPis);
    v.Pis = t.Pis.toLongLong();
    v.TipoInscricao = tipoEmpresa_;
    v.Inscricao = inscricaoEmpresa_;
    const QString categoria = CodigoEscolhido(cmbCategoria);
    v.Categoria = categoria.isEmpty() ? TVinculo::kSemCategoria : categoria.toInt();
    v.DataAdmissao = dtAdmissao->Data();
}

void TfrmFuncionarios::CopiarCampos() {
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    CopiarChave();
    t.Nome = edtNome->text();
    while (t.Nome.endsWith(u' ')) t.Nome.chop(1);
    t.Sexo = cmbSexo->currentIndex() + 1;
    const QString grau = CodigoEscolhido(cmbGrauInstrucao);
    t.GrauInstrucao = grau.isEmpty() ? QString() : QString::number(grau.toInt());
    t.Cpf = DigitosCampo(edtCpf);
    v.Cbo = cmbCBO->currentText().trimmed();
    t.Ctps = edtCtps->text().trimmed();
    t.SerieCtps = edtSerie->text().trimmed();
    t.DataNascimento = dtNascimento->Data();
    v.DataOpcao = dtOpcao->Data();
    v.CodigoMovimentacao = CodigoEscolhido(cmbMovimentacao);
    v.DataMovimentacao = dtMovimentacao->Data();
    v.AvisoPrevio = cmbAvisoPrevio->currentIndex() + 1;
    v.DataInicioAviso = dtInicioAviso->Data();
    v.HorasSemanais = edtHoras->text().trimmed().toInt();
    v.CodigoSaque = CodigoEscolhido(cmbSaque);
    v.Consignado = cmbConsignado->currentIndex() == 0 ? QStringLiteral("S") : QStringLiteral("N");
    v.ReposicaoVaga = cmbReposicao->currentIndex() == 0 ? QStringLiteral("S") : QStringLiteral("N");
    t.DDDCelular = edtDDDCelular->text().trimmed().toInt();
    t.TelefoneCelular = edtCelular->text().trimmed().toInt();

    r.DataDissidio = dtDissidio->Data();
    r.ValorDissidio = edtValorDissidio->Valor();
    r.RemuneracaoAnterior = edtRemuneracaoAnterior->Valor();
    r.RemuneracaoRescisao = edtRemuneracaoRescisao->Valor();
    r.AvisoPrevioIndenizado = edtAvisoIndenizado->Valor();
    r.TipoPensao = cmbPensao->currentIndex() == 1 ? QStringLiteral("P") : cmbPensao->currentIndex() == 2 ? QStringLiteral("V")
                                                                                                          : QStringLiteral("N");
    r.ValorPensao = edtValorPensao->Valor();
    v.Banco = edtBanco->text().trimmed();
    v.Agencia = edtAgencia->text().trimmed();
    v.ContaBancaria = edtConta->text().trimmed();
    v.TipoInscricaoTomador = std::max(0, cmbTipoTomador->currentIndex());
    v.InscricaoTomador = DigitosCampo(edtInscricaoTomador).toLongLong();

    v.InstituicaoConsignataria = CodigoEscolhido(cmbInstituicao);
    v.ContratoConsignado = edtContrato->text();
    v.VagaAplicativo = SimNaoEscolhido(cmbVagaAplicativo);
    v.CboReposicao = cmbCboReposicao->currentText().trimmed();
    v.VagaPne = SimNaoEscolhido(cmbVagaPne);
    v.DDDRecrutador = edtDDDRecrutador->text().trimmed().toInt();
    v.TelefoneRecrutador = edtTelRecrutador->text().trimmed().toInt();
    v.EmailRecrutador = edtEmail->text().trimmed();

    TCadastroTrabalhador(t).DefinirSaldo(edtSaldoBanco->Valor(), edtSaldoEmpregador->Valor());
}

bool TfrmFuncionarios::ValidarDados() {
    CopiarCampos();
    TCadastroTrabalhador cadastro(*trabalhador_);
    TCampoTrabalhador campo = C::Nenhum;
    if (cadastro.Validar(&campo)) return true;
    Erro(cadastro.CodigoMensagem);
    AbrirPagina(campo);
    if (QWidget* w = Controle(campo)) w->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfrmFuncionarios::AbrirPagina(TCampoTrabalhador campo) {
    if (campo == C::Nenhum) return;
    pgcTrabalhador->setCurrentIndex(static_cast<int>(PaginaCampo(campo)));
}

// ---- messages

void TfrmFuncionarios::Erro(const QString& codigo) { MostrarMensagem(PrefixoTela + codigo, tmErro, kBotoesOK, bmOK); }

void TfrmFuncionarios::Aviso(const QString& codigo) {
    MostrarMensagem(PrefixoTela + codigo, tmInformacao, kBotoesOK, bmOK);
}

int TfrmFuncionarios::Perguntar(const QString& codigo, int padrao) {
    return MostrarMensagem(PrefixoTela + codigo, tmConfirmacao, kBotoesSimNao, padrao);
}

// ---- buttons

void TfrmFuncionarios::btnAlterarClick() {
    PreencherListas();
    const bool inclusao = ModoEdicao == kModoInclusao;
    TFramePadrao::btnAlterarClick();
    if (inclusao) {
        trabalhador_ = std::make_unique<TTrabalhador>();
        LimparCampos();
        btnOcorrenciaSaldo->setEnabled(false);
        btnOcorrenciaSaldo->setToolTip(QStringLiteral("Disponível para um trabalhador já cadastrado."));
    }
    HabilitarChave();
    AoMudarCategoria();
    AoMudarAviso();
    AoMudarDatas();
    AoMudarPensao();
    AtualizarConsignado();
    AtualizarSaldos();
    pgcTrabalhador->setCurrentIndex(0);
    (inclusao ? static_cast<QWidget*>(edtPis) : static_cast<QWidget*>(edtNome))->setFocus(Qt::OtherFocusReason);
}

void TfrmFuncionarios::HabilitarChave() {
    const bool inclusao = ModoEdicao == kModoInclusao;
    const QString motivo = QStringLiteral("A chave do vínculo não pode ser alterada; exclua e inclua o trabalhador.");
    for (QWidget* w : std::initializer_list<QWidget*>{edtPis, cmbCategoria, dtAdmissao, dtOpcao}) Habilitar(w, inclusao, motivo);
}

void TfrmFuncionarios::btnCancelarClick() {
    TFramePadrao::btnCancelarClick();
}

void TfrmFuncionarios::btnSalvarClick() {
    if (!ValidarDados()) return;
    TCadastroTrabalhador cadastro(*trabalhador_);
    if (ModoEdicao == kModoInclusao) {
        if (Perguntar(QStringLiteral("0146"), bmSim) != kRespostaSim) return;
        if (!cadastro.Incluir()) {
            Erro(cadastro.CodigoMensagem);
            return;
        }
        TFramePadrao::btnSalvarClick();
        const TChaveVinculo chave = trabalhador_->Vinculo().Chave();
        emit trabalhadorIncluido(chave, trabalhador_->Nome.trimmed());
        Aviso(QStringLiteral("0078"));
        return;
    }
    bool excluirComplementos = false;
    QString pergunta = QStringLiteral("0147");
    TRescisao& r = trabalhador_->Vinculo().Rescisao();
    try {
        const bool contasHabilitadas = btnContas->isEnabled();
        if (contasHabilitadas && std::llround(r.SaldoRescisorio * 100) != std::llround(cadastro.SomaContas() * 100)) {
            // The balance was not taken from the accounts: offer them instead of saving.
            if (Perguntar(QStringLiteral("0414"), bmSim) == kRespostaSim) {
                btnContasClick();
                return;
            }
            pergunta.clear();
        }
        if (!SemData(r.DataDissidio) && cadastro.TemComplementos()) {
            pergunta = QStringLiteral("0371");
            excluirComplementos = true;
        }
    } catch (const std::exception& e) {
        Erro(CodigoDaFalha(e));
        return;
    }
    if (!pergunta.isEmpty() && Perguntar(pergunta, bmSim) != kRespostaSim) return;
    if (!cadastro.Alterar(excluirComplementos)) {
        Erro(cadastro.CodigoMensagem);
        return;
    }
    TFramePadrao::btnSalvarClick();
    emit trabalhadorAlterado(trabalhador_->Vinculo().Chave(), trabalhador_->Nome.trimmed());
    Aviso(QStringLiteral("0001"));
}

void TfrmFuncionarios::btnExcluirClick() {
    if (Editando() || trabalhador_->Vinculo().TipoInscricao == 0) return;
    TCadastroTrabalhador cadastro(*trabalhador_);
    // Deleting takes the link's data along: Enter alone answers no.
    if (Perguntar(cadastro.PerguntaExclusao(), bmNao) != kRespostaSim) return;
    const TChaveVinculo chave = trabalhador_->Vinculo().Chave();
    if (!cadastro.Excluir()) {
        Erro(cadastro.CodigoMensagem);
        return;
    }
    trabalhador_ = std::make_unique<TTrabalhador>();
    LimparCampos();
    btnOcorrenciaSaldo->setEnabled(false);
    emit trabalhadorExcluido(chave);
    Aviso(QStringLiteral("0068"));
}

void TfrmFuncionarios::RecarregarInstituicoes() {
    // A new list from the bank: the choice on the form stays when it is still there.
    const auto atual = CodigoEscolhido(cmbInstituicao);
    const bool antes = exibindo_;
    exibindo_ = true;
    PreencherCombo(cmbInstituicao, ConsultaListaTrabalhador(TListaTrabalhador::Instituicao), false, false);
    EscolherPorCodigo(cmbInstituicao, atual);
    exibindo_ = antes;
}

void TfrmFuncionarios::btnContasClick() {
    CopiarCampos();
    TCadastroTrabalhador cadastro(*trabalhador_);
    try {
        const TSaldoFormulario saldo = cadastro.SaldoFormulario();
        if (!saldo.DoBanco) {
            Aviso(QStringLiteral("0408"));
            return;
        }
        // The bank's accounts of the link: the matched ones count, the user may add others.
        TContaSaldoTrabalhador contas;
        double escolhido = saldo.InformadoBanco;
        if (contas.ListarVinculo(trabalhador_->Vinculo().Chave())) {
            TfrmSaldoRecisorio escolha(contas, this);
            if (MostrarMensagem) escolha.Exibir = MostrarMensagem;
            if (!escolha.Carregar()) {
                Aviso(QStringLiteral("0408"));
                return;
            }
            const bool escolheu = EscolherContas ? EscolherContas(escolha) : escolha.exec() == QDialog::Accepted;
            if (!escolheu) return;
            escolhido = escolha.SaldoSelecionado;
        }
        edtSaldoBanco->DefinirValor(escolhido);
        edtSaldoEmpregador->DefinirValor(0);
    } catch (const std::exception& e) {
        Erro(CodigoDaFalha(e));
    }
}

void TfrmFuncionarios::btnOcorrenciaSaldoClick() {
    const TChaveVinculo chave = trabalhador_->Vinculo().Chave();
    if (chave.Pis == 0) return;
    TOpcoesRelatorio opcoes;
    opcoes.vinculo = &chave;
    try {
        if (!MostrarRelatorio(this, QStringLiteral("ocorrencias-saldo"), opcoes)) Aviso(QStringLiteral("0419"));
    } catch (const std::exception& e) {
        Erro(CodigoDaFalha(e));
    }
}

// ---- field behaviour

int TfrmFuncionarios::CategoriaEscolhida() const {
    const QString c = CodigoEscolhido(cmbCategoria);
    return c.isEmpty() ? -1 : c.toInt();
}

void TfrmFuncionarios::AoMudarCategoria() {
    if (exibindo_ || !Editando()) return;
    const int categoria = CategoriaEscolhida();
    const bool inclusao = ModoEdicao == kModoInclusao;
    // Domestic employees have one occupation.
    if (categoria == 6) {
        EscolherPorCodigo(cmbCBO, CboDomestico());
        Habilitar(cmbCBO, false, QStringLiteral("A categoria 6 usa o CBO 005121."));
    } else {
        if (categoriaAnterior_ == 6 && cmbCBO->currentText().trimmed() == CboDomestico()) EscolherPorCodigo(cmbCBO, QString());
        Habilitar(cmbCBO, true);
    }
    if (categoria != categoriaAnterior_ && CodigoEscolhido(cmbMovimentacao) == QStringLiteral("I4")) cmbMovimentacao->setCurrentIndex(-1);
    const QString semCarteira = QStringLiteral("A categoria 5 não tem CTPS.");
    if (categoria == 5) {
        if (categoriaAnterior_ != 5) {
            ctpsGuardada_ = edtCtps->text();
            serieGuardada_ = edtSerie->text();
        }
        edtCtps->clear();
        edtSerie->clear();
        Habilitar(edtCtps, false, semCarteira);
        Habilitar(edtSerie, false, semCarteira);
        cmbAvisoPrevio->setCurrentIndex(2);
        Habilitar(cmbAvisoPrevio, false, QStringLiteral("A categoria 5 tem aviso prévio 3 - Ausência/Dispensa."));
        Habilitar(dtDissidio, false, QStringLiteral("A categoria 5 não tem dissídio."));
        Habilitar(edtValorDissidio, false, QStringLiteral("A categoria 5 não tem dissídio."));
    } else {
        if (categoriaAnterior_ == 5) {
            edtCtps->setText(ctpsGuardada_);
            edtSerie->setText(serieGuardada_);
        }
        Habilitar(edtCtps, true);
        Habilitar(edtSerie, true);
        Habilitar(cmbAvisoPrevio, true);
        Habilitar(dtDissidio, true);
        Habilitar(edtValorDissidio, true);
    }
    if (inclusao) {
        const bool opcaoDaAdmissao = categoria == 1 || categoria == 3 || categoria == 4 || categoria == 7;
        Habilitar(dtOpcao, !opcaoDaAdmissao, QStringLiteral("Para esta categoria a data de opção é a de admissão."));
        if (opcaoDaAdmissao) AoSairAdmissao();
    }
    categoriaAnterior_ = categoria;
}

void TfrmFuncionarios::AoSairAdmissao() {
    if (exibindo_ || !Editando() || ModoEdicao != kModoInclusao) return;
    const int categoria = CategoriaEscolhida();
    const double admissao = dtAdmissao->Data();
    const bool copia = (categoria == 1 || categoria == 3 || categoria == 4 || categoria == 7) && !SemData(admissao) &&
                       SituacaoData(admissao) == 0 && admissao >= DataDeQDate(QDate(1988, 10, 5));
    if (copia) dtOpcao->DefinirData(admissao);
    Habilitar(dtOpcao, !copia, QStringLiteral("Para esta categoria a data de opção é a de admissão."));
}

void TfrmFuncionarios::AoMudarAviso() {
    if (exibindo_ || !Editando()) return;
    const int aviso = cmbAvisoPrevio->currentIndex() + 1;
    if (aviso == 2) {
        Habilitar(edtAvisoIndenizado, true);
        dtInicioAviso->clear();
        Habilitar(dtInicioAviso, false, QStringLiteral("O aviso indenizado não tem data de início."));
    } else if (aviso == 1 || aviso == 3) {
        Habilitar(dtInicioAviso, true);
        edtAvisoIndenizado->DefinirValor(0);
        Habilitar(edtAvisoIndenizado, false, QStringLiteral("Só o aviso prévio 2 - Indenizado tem valor."));
    } else {
        Habilitar(dtInicioAviso, true);
        Habilitar(edtAvisoIndenizado, true);
    }
}

void TfrmFuncionarios::AoMudarDatas() {
    if (exibindo_ || !Editando()) return;
    // Admitted in the termination month: there is no previous month's pay.
    if (MesmoMes(dtAdmissao->Data(), dtMovimentacao->Data())) {
        edtRemuneracaoAnterior->DefinirValor(0);
        Habilitar(edtRemuneracaoAnterior, false, QStringLiteral("Admissão e movimentação no mesmo mês."));
    } else {
        Habilitar(edtRemuneracaoAnterior, true);
    }
}

void TfrmFuncionarios::AoMudarPensao() {
    if (exibindo_ || !Editando()) return;
    const int indicativo = cmbPensao->currentIndex();
    Habilitar(edtValorPensao, indicativo > 0, QStringLiteral("Escolha o indicativo da pensão alimentícia."));
    if (indicativo == 1) {
        lblValorPensao->setText(QStringLiteral("Percentual:"));
        edtValorPensao->DefinirMax(10000);
        if (edtValorPensao->Valor() > 100) edtValorPensao->DefinirValor(0);
    } else {
        lblValorPensao->setText(QStringLiteral("Valor:"));
        edtValorPensao->DefinirMax(999999999999999.0);
        if (indicativo <= 0) edtValorPensao->DefinirValor(0);
    }
}

void TfrmFuncionarios::AtualizarConsignado() {
    if (exibindo_ || !Editando()) return;
    const double movimentacao = dtMovimentacao->Data();
    const QString codigo = CodigoEscolhido(cmbMovimentacao);
    const QString saque = CodigoEscolhido(cmbSaque);
    const bool data = !SemData(movimentacao) && SituacaoData(movimentacao) == 0 &&
                      movimentacao >= DataDeQDate(QDate(2016, 7, 14));
    const bool codigoAceito = codigo != QStringLiteral("I3") && codigo != QStringLiteral("I5") && codigo != QStringLiteral("I6");
    const bool saqueAceito = saque == QStringLiteral("02") || (saque == QStringLiteral("01") && cmbInstituicao->count() > 0);
    const bool possivel = data && codigoAceito && saqueAceito;
    Habilitar(cmbConsignado, possivel,
              QStringLiteral("O consignado pede movimentação a partir de 14/07/2016, código diferente de I3, I5 e I6 "
                             "e saque 01 ou 02."));
    if (!possivel) cmbConsignado->setCurrentIndex(1);
    const bool comEmprestimo = possivel && cmbConsignado->currentIndex() == 0;
    const QString motivo = QStringLiteral("Informe \"Sim\" em Trabalhador possui Consignado.");
    if (!comEmprestimo) {
        cmbInstituicao->setCurrentIndex(-1);
        edtContrato->clear();
    }
    Habilitar(cmbInstituicao, comEmprestimo, motivo);
    Habilitar(edtContrato, comEmprestimo, motivo);
}

void TfrmFuncionarios::AtualizarSaldos() {
    if (exibindo_ || !Editando()) return;
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    CopiarChave();
    r.DataDissidio = dtDissidio->Data();
    r.ValorDissidio = edtValorDissidio->Valor();
    v.CodigoMovimentacao = CodigoEscolhido(cmbMovimentacao);
    TSaldoFormulario saldo;
    try {
        saldo = TCadastroTrabalhador(t).SaldoFormulario();
    } catch (const std::exception& e) {
        Erro(CodigoDaFalha(e));
        return;
    }
    const QString semSaldo = QStringLiteral("Com dissídio ou movimentação I3 não há saldo para fins rescisórios.");
    if (!saldo.Editavel) {
        edtSaldoBanco->DefinirValor(0);
        edtSaldoEmpregador->DefinirValor(0);
        Habilitar(edtSaldoBanco, false, semSaldo);
        Habilitar(edtSaldoEmpregador, false, semSaldo);
        Habilitar(btnContas, false, semSaldo);
        return;
    }
    Habilitar(edtSaldoBanco, true);
    if (saldo.DoBanco) {
        edtSaldoBanco->DefinirValor(saldo.InformadoBanco);
        edtSaldoEmpregador->DefinirValor(0);
        Habilitar(btnContas, true);
        Habilitar(edtSaldoEmpregador, false, QStringLiteral("O trabalhador tem conta com saldo na NORVA."));
    } else {
        Habilitar(btnContas, false, QStringLiteral("O trabalhador não possui conta com saldo na NORVA."));
        Habilitar(edtSaldoEmpregador, true);
    }
}

void TfrmFuncionarios::AoSairPis() {
    if (!Editando() || ModoEdicao != kModoInclusao) return;
    const QString pis = DigitosCampo(edtPis);
    if (pis.size() != 11 || pis == pisConsultado_) return;
    pisConsultado_ = pis;
    TTrabalhador cadastrado;
    if (!cadastrado.CarregarPorPis(pis.toLongLong()) || cadastrado.Quantidade() == 0) return;
    const bool preenchido = !edtNome->text().trimmed().isEmpty() || cmbGrauInstrucao->currentIndex() >= 0 ||
                            !edtCtps->text().trimmed().isEmpty() || !edtSerie->text().trimmed().isEmpty() ||
                            !SemData(dtNascimento->Data()) || !DigitosCampo(edtCpf).isEmpty();
    if (preenchido && Perguntar(QStringLiteral("0453"), bmSim) != kRespostaSim) return;
    exibindo_ = true;
    edtNome->setText(cadastrado.Nome);
    edtCpf->setText(cadastrado.Cpf);
    edtCtps->setText(cadastrado.Ctps);
    edtSerie->setText(cadastrado.SerieCtps);
    dtNascimento->DefinirData(cadastrado.DataNascimento);
    cmbSexo->setCurrentIndex(cadastrado.Sexo >= 1 && cadastrado.Sexo <= 2 ? cadastrado.Sexo - 1 : -1);
    EscolherPorCodigo(cmbGrauInstrucao, cadastrado.GrauInstrucao, 2);
    edtDDDCelular->setText(cadastrado.DDDCelular > 0 ? QString::number(cadastrado.DDDCelular) : QString());
    edtCelular->setText(cadastrado.TelefoneCelular > 0 ? QString::number(cadastrado.TelefoneCelular) : QString());
    // A new link of the same worker starts its own category, notice and withdrawal.
    cmbCategoria->setCurrentIndex(-1);
    cmbAvisoPrevio->setCurrentIndex(-1);
    cmbSaque->setCurrentIndex(-1);
    exibindo_ = false;
    categoriaAnterior_ = -1;
    AoMudarCategoria();
}

}  // namespace kdvl
