/*
 * The responsible-party form on top of the establishment frame: one TResponsavel, created on first
 * use, is shared by showing, copying, checking and saving. Showing a row records its key in
 * chaveExibida_, so that leaving the registration looks a row up only when the typed key differs.
 * A lookup reads into a separate entity and fills the fields from it. Saving inserts or alters; an
 * altered row is read back and shown again, and each outcome is announced by a signal and a
 * notice.
 */
#include "ui/TelaResponsavel.h"

#include "core/DBUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kdvl {

const QString TfrmResponsavel::PrefixoTela = QStringLiteral("00");

TfrmResponsavel::TfrmResponsavel(QWidget* parent)
    : TFrameEstabelecimento(PrefixoTela, QStringLiteral("Responsável"), parent) {
    setObjectName(QStringLiteral("frmResponsavel"));
    DefinirTitulo(QStringLiteral("Cadastro de Responsável"));
    PermiteExcluir = false;
    btnExcluir->hide();

    // Laid out in tab order, below the registration.
    AdicionarGrupoEndereco({edtBairro, edtCidade, cmbUF, edtCEP});
    QGridLayout* g = nullptr;
    Corpo()->addWidget(Grupo(QStringLiteral("Contato na Empresa"), g));
    edtNomeContato = NovaEdicao(20);
    edtEmail = NovaEdicao(60);
    Linha(g, 0, 0, QStringLiteral("Nome"), edtNomeContato, 3);
    Linha(g, 1, 0, QStringLiteral("DDD"), edtDDD);
    Linha(g, 1, 2, QStringLiteral("Telefone"), edtTelefone);
    Linha(g, 2, 0, QStringLiteral("E-mail"), edtEmail, 3);
    Corpo()->addStretch(1);

    edtNomeContato->setObjectName(QStringLiteral("edtNomeContato"));
    edtEmail->setObjectName(QStringLiteral("edtEmail"));

    btnNovaEmpresa = new QPushButton(QStringLiteral("&Nova Empresa"));
    PainelBotoes()->insertWidget(1, btnNovaEmpresa);

    // Letters, digits, space and - . @ _ as typed or pasted.
    edtEmail->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9 .@_-]*")), edtEmail));

    // The lookup runs only while editing, so leaving the field while browsing never replaces the
    // row shown.
    AoSairDoCampo(
        edtInscricao,
        [this] {
            if (Editando()) BuscarChave();
        },
        {btnCancelar});
    connect(btnNovaEmpresa, &QPushButton::clicked, this, [this] {
        // Ignored while editing.
        if (!Editando()) emit novaEmpresaSolicitada();
    });
}

TfrmResponsavel::~TfrmResponsavel() = default;

TResponsavel& TfrmResponsavel::Responsavel() {
    // Created on the first call and kept for the form's life; every method works on this same
    // object.
    if (!responsavel_) responsavel_ = std::make_unique<TResponsavel>();
    return *responsavel_;
}

bool TfrmResponsavel::ExibirResponsavel() {
    TResponsavel& r = Responsavel();
    return ExibirLido(r, r.CarregarResponsavel());
}

void TfrmResponsavel::MostrarLinha(TResponsavel& r) {
    // Recorded before the fields are filled, so that BuscarChave can recognise this key as the one
    // already shown.
    chaveExibida_ = ChaveTexto(r.TipoInscricao, r.InscricaoNumero());
    MostrarEstabelecimento(r);
    edtNomeContato->setText(r.NomeContato);
    edtEmail->setText(r.EmailContato);
}

void TfrmResponsavel::ExibirDados() { MostrarLinha(Responsavel()); }

void TfrmResponsavel::CopiarCampos() {
    TResponsavel& r = Responsavel();
    CopiarEstabelecimento(r);
    // The name loses only trailing blanks; the e-mail is trimmed at both ends.
    r.NomeContato = SemBrancosFinais(edtNomeContato->text());
    r.EmailContato = edtEmail->text().trimmed();
}

bool TfrmResponsavel::ValidarDados() {
    // Copied first, so that the checks see what is on screen and not what was last loaded.
    CopiarCampos();
    using C = TResponsavel::CampoTela;
    return ValidarEntidade(Responsavel(), {{C::NomeContato, edtNomeContato}, {C::Email, edtEmail}});
}

void TfrmResponsavel::BuscarChave() {
    int tipo = 0;
    // Sets tipo and returns the padded digits; empty means there is nothing to look up.
    const QString digitos = CompletarInscricao(tipo);
    if (digitos.isEmpty()) return;
    // The same key again keeps what was typed since the row was shown.
    if (ChaveTexto(tipo, digitos.toLongLong()) == chaveExibida_) return;
    // A separate entity, so that a failed or empty lookup leaves the form's own entity and fields
    // as they were.
    TResponsavel consulta;
    if (!consulta.LocalizarPorChave(tipo, digitos)) {
        Erro(consulta.CodigoMensagem);
        return;
    }
    // No row with that key: the typed fields stay.
    if (consulta.Quantidade() > 0) MostrarLinha(consulta);
}

bool TfrmResponsavel::Gravar() {
    TResponsavel& r = Responsavel();
    if (ModoEdicao == kModoInclusao) {
        if (!r.Incluir()) {
            Erro(r.CodigoMensagem);
            return false;
        }
        // The name is announced trimmed at both ends.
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
    // Refreshes the fields and chaveExibida_ from the row just read back.
    ExibirDados();
    emit responsavelAlterado(r.TipoInscricao, r.InscricaoNumero(), r.RazaoSocial.trimmed(), r.EstadoEmpresa);
    Aviso(QStringLiteral("0001"));
    return true;
}

void TfrmResponsavel::btnAlterarClick() {
    TFrameEstabelecimento::btnAlterarClick();
    // In insert mode the shown key is forgotten, so that leaving the registration looks up any
    // key, even the one of the row shown before.
    if (ModoEdicao == kModoInclusao) chaveExibida_.clear();
    cmbTipo->setFocus(Qt::OtherFocusReason);
}

}  // namespace kdvl
