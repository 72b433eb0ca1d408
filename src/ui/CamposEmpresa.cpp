#include "ui/CamposEmpresa.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace kdvl {
namespace {

class TFiltroSaida : public QObject {
public:
    TFiltroSaida(QWidget* campo, std::function<void()> acao, const QList<QWidget*>& exceto)
        : QObject(campo), acao_(std::move(acao)) {
        for (QWidget* w : exceto) exceto_ << w;
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (repassando_ || motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason) return false;
        QWidget* destino = QApplication::focusWidget();
        for (const QPointer<QWidget>& w : exceto_)
            if (w && w == destino) return false;
        // The field finishes its own leaving first (padding, caret); the check
        // may then put the focus back on it.
        repassando_ = true;
        QCoreApplication::sendEvent(objeto, evento);
        repassando_ = false;
        acao_();
        return true;
    }

private:
    std::function<void()> acao_;
    QList<QPointer<QWidget>> exceto_;
    bool repassando_ = false;
};

}  // namespace

QString MascaraInscricao(int tipo) {
    return tipo == 2 ? QStringLiteral("999999999999; ") : QStringLiteral("99.999.999/9999-99; ");
}

int TamanhoInscricao(int tipo) { return tipo == 1 ? 14 : tipo == 2 ? 12 : 0; }

QString DigitosCampo(const QLineEdit* campo) {
    QString d;
    for (QChar c : campo->text())
        if (c >= u'0' && c <= u'9') d += c;
    return d;
}

void AplicarTipoInscricao(QLineEdit* numero, int tipo) {
    const QString mascara = MascaraInscricao(tipo);
    if (numero->inputMask() == mascara) return;
    const QString digitos = DigitosCampo(numero);
    numero->setInputMask(mascara);
    numero->setText(digitos.size() <= (tipo == 2 ? 12 : 14) ? digitos : QString());
}

QString CompletarCampoZeros(QLineEdit* campo, int tamanho) {
    const QString digitos = DigitosCampo(campo);
    if (digitos.isEmpty() || digitos.toLongLong() == 0 || digitos.size() >= tamanho) return digitos;
    const QString completo = digitos.rightJustified(tamanho, u'0');
    campo->setText(completo);
    return completo;
}

int NumeroItemEscolhido(const QComboBox* lista) {
    if (lista->currentIndex() < 0) return 0;
    const QString t = lista->currentText().trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n] >= u'0' && t[n] <= u'9') ++n;
    return t.left(n).toInt();
}

void EscolherItemPorNumero(QComboBox* lista, int numero) {
    for (int i = 0; i < lista->count(); ++i) {
        const QString t = lista->itemText(i).trimmed();
        qsizetype n = 0;
        while (n < t.size() && t[n] >= u'0' && t[n] <= u'9') ++n;
        if (n > 0 && t.left(n).toInt() == numero) {
            lista->setCurrentIndex(i);
            return;
        }
    }
    lista->setCurrentIndex(-1);
}

void EscolherItemPorTexto(QComboBox* lista, const QString& texto) {
    const int i = texto.isEmpty() ? -1 : lista->findText(texto);
    lista->setCurrentIndex(i);
    if (lista->isEditable()) lista->setEditText(i >= 0 ? lista->itemText(i) : texto);
}

void AoSairDoCampo(QWidget* campo, std::function<void()> acao, const QList<QWidget*>& exceto) {
    campo->installEventFilter(new TFiltroSaida(campo, std::move(acao), exceto));
}

}  // namespace kdvl
