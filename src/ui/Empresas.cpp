#include "ui/Empresas.h"

#include "core/DBUtils.h"
#include "ui/UtilitariosTela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kdvl {

const QString TfrmEmpresas::PrefixoTela = QStringLiteral("10");

TfrmEmpresas::TfrmEmpresas(QWidget* parent) : TFrameEstabelecimento(PrefixoTela, QStringLiteral("Empresa"), parent) {
    setObjectName(QStringLiteral("frmEmpresas"));
    DefinirTitulo(QStringLiteral("Cadastro de Empresa"));

    // Laid out in tab order, below the registration.
    AdicionarGrupoEndereco({edtBairro, edtCEP, edtCidade, cmbUF});
    QGridLayout* g = nullptr;
    Corpo()->addWidget(Grupo(QStringLiteral("Telefone"), g));
    Linha(g, 0, 0, QStringLiteral("DDD"), edtDDD);
    Linha(g, 0, 2, QStringLiteral("Número"), edtTelefone);

    auto* codigos = new QHBoxLayout;
    Corpo()->addLayout(codigos);
    codigos->addWidget(Grupo(QStringLiteral("CNAE"), g));
    cmbCNAE = NovaLista(7);
    Linha(g, 0, 0, QStringLiteral("Código"), cmbCNAE);
    codigos->addWidget(Grupo(QStringLiteral("FPAS"), g));
    cmbFPAS = NovaLista(3);
    Linha(g, 0, 0, QStringLiteral("Código"), cmbFPAS);
    Corpo()->addWidget(Grupo(QStringLiteral("SIMPLES"), g));
    cmbSimples = NovaLista(0);
    Linha(g, 0, 0, QStringLiteral("Opção"), cmbSimples);
    Corpo()->addStretch(1);

    cmbCNAE->setObjectName(QStringLiteral("cmbCNAE"));
    cmbFPAS->setObjectName(QStringLiteral("cmbFPAS"));
    cmbSimples->setObjectName(QStringLiteral("cmbSimples"));

    btnNovoTrabalhador = new QPushButton(QStringLiteral("&Novo Trabalhador"));
    PainelBotoes()->insertWidget(1, btnNovoTrabalhador);

    AoSairDoCampo(
        edtInscricao,
        [this] {
            if (Editando() && ModoEdicao == kModoInclusao) VerificarChave();
        },
        {btnSalvar, btnCancelar});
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

void TfrmEmpresas::PreencherOutrasListas() {
    PreencherLista(cmbCNAE, TListaReferencia::CNAE);
    PreencherLista(cmbFPAS, TListaReferencia::FPAS);
    PreencherLista(cmbSimples, TListaReferencia::Simples);
    for (TComboBoxPesqRef* c : {cmbCNAE, cmbFPAS, cmbSimples}) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
    }
}

bool TfrmEmpresas::ExibirEmpresa(int tipo, qint64 inscricao) {
    TEmpresa& e = Empresa();
    return ExibirLido(e, e.Carregar(tipo, QString::number(inscricao)));
}

void TfrmEmpresas::DefinirEmpresaSelecionada(int tipo, qint64 inscricao) {
    tipoSelecionado_ = tipo;
    inscricaoSelecionada_ = inscricao;
}

void TfrmEmpresas::ExibirDados() {
    TEmpresa& e = Empresa();
    MostrarEstabelecimento(e);
    EscolherItemPorTexto(cmbCNAE, CompletarZerosEsquerda(e.CNAE, 7));
    EscolherItemPorTexto(cmbFPAS, e.FPAS);
    EscolherItemPorNumero(cmbSimples, e.Simples);
}

void TfrmEmpresas::CopiarCampos() {
    TEmpresa& e = Empresa();
    CopiarEstabelecimento(e);
    e.CNAE = cmbCNAE->currentText().trimmed();
    e.FPAS = cmbFPAS->currentText().trimmed();
    e.Simples = NumeroItemEscolhido(cmbSimples);
}

bool TfrmEmpresas::ValidarDados() {
    CopiarCampos();
    using C = TEmpresa::CampoTela;
    return ValidarEntidade(Empresa(), {{C::CNAE, cmbCNAE}, {C::FPAS, cmbFPAS}, {C::Simples, cmbSimples}});
}

bool TfrmEmpresas::VerificarChave() {
    int tipo = 0;
    const QString digitos = CompletarInscricao(tipo);
    if (digitos.isEmpty()) return true;

    TEmpresa consulta;
    switch (consulta.VerificarChaveNova(tipo, digitos)) {
        case TChaveNovaEmpresa::Livre: return true;
        case TChaveNovaEmpresa::PromoverResponsavel: {
            // Saving will promote the responsible row. The copy is made once
            // per key, so that leaving the field again or saving keeps what the
            // user has typed since.
            const QString chave = ChaveTexto(tipo, digitos.toLongLong());
            if (chaveCopiada_ == chave) return true;
            chaveCopiada_ = chave;
            MostrarNomeEndereco(consulta);
            cmbSimples->setCurrentIndex(-1);
            return true;
        }
        case TChaveNovaEmpresa::Existente:
            Erro(consulta.CodigoMensagem);
            edtInscricao->clear();
            edtInscricao->setFocus(Qt::OtherFocusReason);
            return false;
        case TChaveNovaEmpresa::Falha: break;
    }
    Erro(consulta.CodigoMensagem);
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
    TFrameEstabelecimento::btnAlterarClick();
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
    TFrameEstabelecimento::btnSalvarClick();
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
    // One transaction of its own: the tree and the notice follow its commit,
    // so nothing is shown as deleted that could still be rolled back.
    if (!e.Excluir()) {
        Erro(e.CodigoMensagem);
        return;
    }
    LimparCampos();
    emit empresaExcluida(tipo, inscricao);
    if (estadoAntes == QStringLiteral("A")) emit responsavelAlterado(tipo, inscricao, nome, QStringLiteral("R"));
    Aviso(QStringLiteral("0068"));
}

}  // namespace kdvl
