#include "ui/DialogoMensagem.h"

#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "core/Sistema.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kdvl {
namespace {

QIcon IconeTipo(int tipo) {
    QStyle* s = QApplication::style();
    switch (tipo) {
        case tmAviso: return s->standardIcon(QStyle::SP_MessageBoxWarning);
        case tmErro: return s->standardIcon(QStyle::SP_MessageBoxCritical);
        case tmInformacao: return s->standardIcon(QStyle::SP_MessageBoxInformation);
        case tmConfirmacao: return s->standardIcon(QStyle::SP_MessageBoxQuestion);
        default: return {};
    }
}

}  // namespace

TfrmMensagem::TfrmMensagem(const TMensagemMontada& mensagem, BotoesMensagem botoes, int botaoPadrao, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmMensagem"));
    setWindowTitle(LegendaTipoMensagem(mensagem.tipo));
    auto* layout = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    const QIcon icone = IconeTipo(mensagem.tipo);
    if (!icone.isNull()) {
        auto* img = new QLabel;
        img->setPixmap(icone.pixmap(32, 32));
        img->setAlignment(Qt::AlignTop);
        corpo->addWidget(img);
    }
    auto* texto = new QLabel(mensagem.texto);
    texto->setObjectName(QStringLiteral("lblTexto"));
    texto->setWordWrap(true);
    texto->setMinimumWidth(280);
    corpo->addWidget(texto, 1);
    layout->addLayout(corpo);

    auto* linha = new QHBoxLayout;
    linha->addStretch();
    const auto& info = BotoesInfo();
    int largura = 0;
    for (int bit = 0; bit < static_cast<int>(info.size()); ++bit) {
        if (!(botoes & (1u << bit))) continue;
        auto* b = new QPushButton(QString::fromUtf8(info[bit].legenda));
        b->setAutoDefault(false);
        largura = std::max(largura, b->sizeHint().width());
        const int resposta = info[bit].resposta;
        if (resposta != 0) {
            connect(b, &QPushButton::clicked, this, [this, resposta] {
                resposta_ = resposta;
                done(resposta);
            });
        }
        if (bit == botaoPadrao) {
            b->setDefault(true);
            b->setFocus();
        }
        botoes_ << b;
        linha->addWidget(b);
    }
    for (auto* b : botoes_) b->setFixedWidth(largura);
    linha->addStretch();
    layout->addLayout(linha);
    adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmMensagem::reject() {
    resposta_ = kRespostaCancelar;
    QDialog::done(kRespostaCancelar);
}

int ExibirMensagem(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int botaoPadrao) {
    const TMensagemMontada m = MontarMensagem(*BancoDados, codigo, tipo, valores);
    TfrmMensagem dlg(m, botoes, botaoPadrao, QApplication::activeWindow());
    dlg.exec();
    return dlg.Resposta();
}

int Mensagem(const QString& codigo, int tipo, BotoesMensagem botoes, const QString& valor, int botaoPadrao) {
    return ExibirMensagem(codigo, tipo, botoes, QStringList{valor}, botaoPadrao);
}

void MensagemPadrao(const QString& prefixo, int tipo) {
    Mensagem(CodigoMensagemPadrao(prefixo, tipo), tmInformacao, kBotoesOK);
}

void TratarExcecao(const std::exception& e) {
    const QString texto = RegistrarExcecao(e);
    QMessageBox::critical(nullptr, kTituloAplicacao, texto);
}

void InstalarGanchosInterface() {
    LegendaJanelaAtiva = [] {
        const QWidget* w = QApplication::activeWindow();
        return w ? w->windowTitle() : QString();
    };
    NomeFormAtivo = [] {
        const QWidget* w = QApplication::activeWindow();
        return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) : QString();
    };
    NomeControleFocado = [] {
        const QWidget* w = QApplication::focusWidget();
        return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) : QString();
    };
}

}  // namespace kdvl
