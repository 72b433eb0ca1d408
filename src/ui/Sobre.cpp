/*
 * Builds the fixed-size About dialog: program image, name, version and the period of the loaded
 * index tables. Both texts are computed once, when the dialog is built. It also opens the
 * configured site address through a replaceable opener, after checking that the address is
 * web-only.
 */
#include "ui/Sobre.h"

#include "core/Configuracao.h"
#include "core/LogErro.h"
#include "core/Utilitarios.h"
#include "ui/Splash.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kdvl {

// A replaceable hook that opens an address; by default QDesktopServices::openUrl, returning
// whether the open succeeded.
TAbridorEndereco AbrirEnderecoExterno = [](const QUrl& endereco) { return QDesktopServices::openUrl(endereco); };

// If reading the version throws a std::exception, the error is logged and the text is "Versão "
// with nothing after it.
QString TextoVersaoSobre() {
    QString versao;
    try {
        versao = Utilitarios.VersaoSistema(true);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);  // the box still opens; the log tells why the version is missing
    }
    return QStringLiteral("Versão ") + versao;
}

// An empty period is replaced by a fixed sentence, so the label is never blank.
QString TextoVigenciaSobre() {
    const QString periodo = Utilitarios.PeriodoVigenciaIndices(true);
    return periodo.isEmpty() ? QStringLiteral("nenhuma tabela de índices carregada") : periodo;
}

TfrmSobre::TfrmSobre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre o KDVL"));
    setModal(true);

    imgPrograma = new QLabel;
    imgPrograma->setObjectName(QStringLiteral("imgPrograma"));
    imgPrograma->setPixmap(ImagemPrograma(72));
    imgPrograma->setAlignment(Qt::AlignTop);
    lblSistema = new QLabel(QStringLiteral("Sistema KDVL Eletrônica"));
    lblSistema->setObjectName(QStringLiteral("lblSistema"));
    QFont titulo = lblSistema->font();
    titulo.setBold(true);
    titulo.setPointSizeF(titulo.pointSizeF() * 1.3);
    lblSistema->setFont(titulo);
    lblNomeLongo = new QLabel(QStringLiteral("Kadevela"));
    lblNomeLongo->setObjectName(QStringLiteral("lblNomeLongo"));
    lblVersao = new QLabel(TextoVersaoSobre());
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblTituloVigencia = new QLabel(QStringLiteral("Tabela de Índices do FGTS - Vigência:"));
    lblTituloVigencia->setObjectName(QStringLiteral("lblTituloVigencia"));
    lblVigencia = new QLabel(TextoVigenciaSobre());
    lblVigencia->setObjectName(QStringLiteral("lblVigencia"));
    for (QLabel* l : {lblVersao, lblVigencia}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* textos = new QVBoxLayout;
    textos->addWidget(lblSistema);
    textos->addWidget(lblNomeLongo);
    textos->addSpacing(12);
    textos->addWidget(lblVersao);
    textos->addSpacing(6);
    textos->addWidget(lblTituloVigencia);
    textos->addWidget(lblVigencia);
    textos->addStretch(1);
    auto* corpo = new QHBoxLayout;
    corpo->setSpacing(18);
    corpo->addWidget(imgPrograma, 0, Qt::AlignTop);
    corpo->addLayout(textos, 1);

    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOK);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 20, 20, 14);
    l->addLayout(corpo);
    l->addSpacing(10);
    l->addLayout(botoes);
    setMinimumWidth(380);
    // Fixes the size to the layout's hint, widened to at least 380, so the box cannot be resized.
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}

// Parses the configured address strictly. It must be valid, have a host and use http or https,
// otherwise FE0761 is shown with the text and the result is false. If the opener fails, FE0760 is
// shown and the result is false as well.
bool AbrirSiteNorva(const TExibidorMensagem& exibir) {
    const QString texto = EnderecoSiteNorva();
    const QUrl endereco(texto, QUrl::StrictMode);
    // Only a web address: the key must not start a program or open a local file.
    const bool web = endereco.isValid() && !endereco.host().isEmpty() &&
                     (endereco.scheme() == u"http" || endereco.scheme() == u"https");
    if (!web) {
        exibir(QStringLiteral("FE0761"), tmErro, kBotoesOK, {texto}, bmOK);
        return false;
    }
    if (AbrirEnderecoExterno(endereco)) return true;
    exibir(QStringLiteral("FE0760"), tmErro, kBotoesOK, {texto}, bmOK);
    return false;
}

}  // namespace kdvl
