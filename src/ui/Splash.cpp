/*
 * Draws the program's picture and builds the splash window shown while data loads. ImagemPrograma
 * paints a blue rounded square holding a white slip, barcode bars and the program name onto a
 * transparent square pixmap. The TfrmSplash constructor places that picture beside a title and a
 * message label, centres the window on the primary screen, sets the wait cursor and paints at
 * once. The destructor hides the window and restores the cursor, so each splash pushes and pops
 * exactly one override cursor.
 */
#include "ui/Splash.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace kdvl {

QPixmap ImagemPrograma(int lado) {
    QPixmap imagem(lado, lado);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the antialiased rounded edge inside the pixmap rather than clipped
    // at its border.
    const QRectF area(1, 1, lado - 2, lado - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0x99));
    p.drawRoundedRect(area, lado / 6.0, lado / 6.0);
    // A slip with its barcode: what the program ends in.
    const QRectF guia(lado * 0.18, lado * 0.22, lado * 0.64, lado * 0.56);
    p.setBrush(Qt::white);
    p.drawRoundedRect(guia, lado / 24.0, lado / 24.0);
    p.setBrush(QColor(0x1f, 0x5f, 0x99));
    const double base = guia.bottom() - lado * 0.08, altura = lado * 0.16;
    double x = guia.left() + lado * 0.06;
    // Every third bar (i = 0, 3, 6 …) is wide at 0.035 of the side and the others are 0.018, each
    // followed by a 0.022 gap. The loop stops once the next bar would start within 0.06 of the
    // slip's right edge. For lado 96 a wide bar is 3.36 px and a narrow one 1.728 px.
    for (int i = 0; x < guia.right() - lado * 0.06; ++i) {
        const double largura = (i % 3 == 0 ? 0.035 : 0.018) * lado;
        p.drawRect(QRectF(x, base - altura, largura, altura));
        x += largura + 0.022 * lado;
    }
    QFont fonte = p.font();
    fonte.setBold(true);
    // The floor of 8 keeps the name legible on small pictures: lado 96 gives 13 px, while lado 40
    // gives 8 instead of 5.
    fonte.setPixelSize(qMax(8, lado / 7));
    p.setFont(fonte);
    p.setPen(QColor(0x1f, 0x5f, 0x99));
    p.drawText(QRectF(guia.left(), guia.top() + lado * 0.03, guia.width(), lado * 0.2), Qt::AlignCenter,
               QStringLiteral("KDVL"));
    return imagem;
}

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Carregando Dados ..."));
    // With this attribute off, closing the window does not delete it, so the destructor runs only
    // when its owner releases the object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::Box);
    moldura->setObjectName(QStringLiteral("pnlSplash"));
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(moldura);
    auto* l = new QHBoxLayout(moldura);
    l->setContentsMargins(24, 20, 32, 20);
    l->setSpacing(20);
    imgPrograma = new QLabel;
    imgPrograma->setObjectName(QStringLiteral("imgPrograma"));
    imgPrograma->setPixmap(ImagemPrograma(96));
    auto* textos = new QVBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("KDVL Eletrônica"));
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont grande = titulo->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    grande.setBold(true);
    titulo->setFont(grande);
    lblMensagem = new QLabel(QStringLiteral("Inicializando sistema ..."));
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    QFont negrito = lblMensagem->font();
    negrito.setBold(true);
    lblMensagem->setFont(negrito);
    textos->addStretch(1);
    textos->addWidget(titulo);
    textos->addWidget(lblMensagem);
    textos->addStretch(1);
    l->addWidget(imgPrograma);
    l->addLayout(textos);

    adjustSize();
    // This runs after adjustSize so the size is final. Subtracting rect().center() puts the
    // window's middle on the middle of the available area. With no primary screen the window is
    // not moved.
    if (QScreen* tela = QGuiApplication::primaryScreen()) move(tela->availableGeometry().center() - rect().center());
    // Override cursors stack, and the destructor's restoreOverrideCursor pops this one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
    raise();
    // The load that follows keeps the thread busy: paint now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint paints immediately, where update would only schedule painting that the busy thread
    // would not reach.
    repaint();
}

TfrmSplash::~TfrmSplash() {
    hide();
    QApplication::restoreOverrideCursor();
}

}  // namespace kdvl
