#include "ui/FrameEstabelecimento.h"

#include "ui/UtilitariosTela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kdvl {

TFrameEstabelecimento::TFrameEstabelecimento(const QString& prefixo, const QString& aba, QWidget* parent)
    : TFramePadrao(parent), MostrarMensagem(ExibidorMensagemDialogo()), prefixo_(prefixo) {
    auto* paginas = new QTabWidget;
    auto* pagina = new QWidget;
    paginas->addTab(pagina, aba);
    corpo_ = new QVBoxLayout(pagina);
    auto* area = new QVBoxLayout(AreaDados());
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(paginas);

    // The tab order is the order the controls are laid out in: here the
    // registration group; the screen lays out the rest.
    QGridLayout* g = nullptr;
    corpo_->addWidget(Grupo(QStringLiteral("Inscrição"), g));
    cmbTipo = new QComboBox;
    cmbTipo->addItems({QStringLiteral("1 - CNPJ"), QStringLiteral("2 - CEI")});
    cmbTipo->setCurrentIndex(-1);
    edtInscricao = new TMaskEdicao;
    edtInscricao->setInputMask(MascaraInscricao(1));
    edtRazaoSocial = NovaEdicao(40);
    Linha(g, 0, 0, QStringLiteral("Tipo"), cmbTipo);
    Linha(g, 0, 2, QStringLiteral("Número"), edtInscricao);
    Linha(g, 1, 0, QStringLiteral("Razão Social"), edtRazaoSocial, 3);

    edtLogradouro = NovaEdicao(50);
    edtBairro = NovaEdicao(20);
    edtCEP = new TMaskEdicao;
    edtCEP->setInputMask(QStringLiteral("99999-999; "));
    edtCidade = NovaEdicao(20);
    cmbUF = NovaLista(2);
    edtDDD = NovaEdicao(4);
    edtDDD->CompletarZerosDireita = true;
    edtTelefone = NovaEdicao(8);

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

    SomenteNumeros(edtInscricao);
    SomenteNumeros(edtCEP);
    SomenteNumeros(edtDDD);
    SomenteNumeros(edtTelefone);
    MudaFoco(edtInscricao);
    MudaFoco(edtCEP);

    connect(cmbTipo, &QComboBox::currentIndexChanged, this,
            [this] { AplicarTipoInscricao(edtInscricao, NumeroItemEscolhido(cmbTipo)); });
    AoSairDoCampo(edtCEP, [this] { CompletarCampoZeros(edtCEP, 8); });
}

void TFrameEstabelecimento::AdicionarGrupoEndereco(const QList<QWidget*>& ordem) {
    const auto rotulo = [this](QWidget* controle) {
        return controle == edtBairro ? QStringLiteral("Bairro")
               : controle == edtCEP  ? QStringLiteral("CEP")
               : controle == edtCidade ? QStringLiteral("Cidade")
                                       : QStringLiteral("UF");
    };
    QGridLayout* g = nullptr;
    corpo_->addWidget(Grupo(QStringLiteral("Endereço"), g));
    Linha(g, 0, 0, QStringLiteral("Logradouro"), edtLogradouro, 3);
    for (int i = 0; i < ordem.size(); ++i) Linha(g, 1 + i / 2, 2 * (i % 2), rotulo(ordem[i]), ordem[i]);
}

QGroupBox* TFrameEstabelecimento::Grupo(const QString& titulo, QGridLayout*& grade) {
    auto* g = new QGroupBox(titulo);
    grade = new QGridLayout(g);
    return g;
}

void TFrameEstabelecimento::Linha(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* controle,
                                  int colunas) {
    grade->addWidget(new QLabel(rotulo), linha, coluna);
    grade->addWidget(controle, linha, coluna + 1, 1, colunas);
}

TEdicao* TFrameEstabelecimento::NovaEdicao(int tamanho) {
    auto* e = new TEdicao;
    e->setMaxLength(tamanho);
    return e;
}

TComboBoxPesqRef* TFrameEstabelecimento::NovaLista(int tamanho) {
    auto* c = new TComboBoxPesqRef;
    if (tamanho > 0) {
        c->setEditable(true);
        c->DefinirMaxLength(tamanho);
    }
    return c;
}

void TFrameEstabelecimento::PreencherListas() {
    if (listasPreenchidas_) return;
    PreencherLista(cmbUF, TListaReferencia::UF);
    cmbUF->setCurrentIndex(-1);
    cmbUF->setEditText(QString());
    PreencherOutrasListas();
    listasPreenchidas_ = true;
}

void TFrameEstabelecimento::IniciarInclusao() {
    ModoEdicao = kModoInclusao;
    btnAlterarClick();
}

void TFrameEstabelecimento::btnAlterarClick() {
    PreencherListas();
    TFramePadrao::btnAlterarClick();
}

void TFrameEstabelecimento::btnSalvarClick() {
    if (!ValidarDados()) return;
    if (MostrarMensagem(prefixo_ + QStringLiteral("0035"), tmConfirmacao, kBotoesSimNao, bmSim) != kRespostaSim) return;
    if (!Gravar()) return;
    TFramePadrao::btnSalvarClick();
}

void TFrameEstabelecimento::Erro(const QString& codigo) { MostrarMensagem(prefixo_ + codigo, tmErro, kBotoesOK, bmOK); }

void TFrameEstabelecimento::Aviso(const QString& codigo) {
    MostrarMensagem(prefixo_ + codigo, tmInformacao, kBotoesOK, bmOK);
}

bool TFrameEstabelecimento::ExibirLido(TEstabelecimento& e, bool lido) {
    if (!lido) {
        Erro(e.CodigoMensagem);
        return false;
    }
    if (e.Quantidade() == 0) return false;
    ExibirDados();
    return true;
}

void TFrameEstabelecimento::MostrarEstabelecimento(TEstabelecimento& e) {
    PreencherListas();
    // The type first: it puts the registration's mask on.
    EscolherItemPorNumero(cmbTipo, e.TipoInscricao);
    edtInscricao->setText(e.TipoInscricao == 1 || e.TipoInscricao == 2 ? e.InscricaoFormatada() : QString());
    MostrarNomeEndereco(e);
}

void TFrameEstabelecimento::MostrarNomeEndereco(TEstabelecimento& e) {
    edtRazaoSocial->setText(e.RazaoSocial);
    const TEndereco& end = e.Endereco();
    edtLogradouro->setText(end.Logradouro);
    edtBairro->setText(end.Bairro);
    edtCEP->setText(end.CEP);
    edtCidade->setText(end.Cidade);
    EscolherItemPorTexto(cmbUF, end.UF);
    edtDDD->setText(CompletarZerosEsquerda(e.DDD, 4));
    edtTelefone->setText(e.Telefone);
}

void TFrameEstabelecimento::CopiarEstabelecimento(TEstabelecimento& e) const {
    e.TipoInscricao = NumeroItemEscolhido(cmbTipo);
    e.Inscricao = DigitosCampo(edtInscricao);
    // Leading blanks are the name rule's business; trailing ones are dropped.
    e.RazaoSocial = SemBrancosFinais(edtRazaoSocial->text());
    TEndereco& end = e.Endereco();
    end.Logradouro = edtLogradouro->text();
    end.Bairro = edtBairro->text();
    end.CEP = DigitosCampo(edtCEP);
    end.Cidade = edtCidade->text();
    end.UF = cmbUF->currentText().trimmed();
    e.DDD = edtDDD->text();
    e.Telefone = edtTelefone->text();
}

QString TFrameEstabelecimento::SemBrancosFinais(QString texto) {
    while (texto.endsWith(u' ')) texto.chop(1);
    return texto;
}

QString TFrameEstabelecimento::CompletarInscricao(int& tipo) {
    tipo = NumeroItemEscolhido(cmbTipo);
    const int tamanho = TamanhoInscricao(tipo);
    if (tamanho == 0) return QString();
    const QString digitos = CompletarCampoZeros(edtInscricao, tamanho);
    return digitos.toLongLong() == 0 ? QString() : digitos;
}

QString TFrameEstabelecimento::ChaveTexto(int tipo, qint64 inscricao) {
    return QStringLiteral("%1/%2").arg(tipo).arg(inscricao);
}

}  // namespace kdvl
