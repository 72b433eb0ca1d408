#pragma once
// Message dialogs by code, and the application-wide exception handler.
#include "core/Mensagens.h"

#include <QDialog>
#include <QStringList>
#include <exception>

class QPushButton;

namespace kdvl {

class TfrmMensagem : public QDialog {
    Q_OBJECT
public:
    TfrmMensagem(const TMensagemMontada& mensagem, BotoesMensagem botoes, int botaoPadrao, QWidget* parent = nullptr);
    int Resposta() const { return resposta_; }
    QList<QPushButton*> Botoes() const { return botoes_; }

protected:
    void reject() override;  // Esc and the close box answer "cancel"

private:
    int resposta_ = kRespostaCancelar;
    QList<QPushButton*> botoes_;
};

int ExibirMensagem(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int botaoPadrao);
int Mensagem(const QString& codigo, int tipo, BotoesMensagem botoes, const QString& valor = QString(), int botaoPadrao = bmOK);
void MensagemPadrao(const QString& prefixo, int tipo);

// Logs the exception to LogErro.log and shows the short message.
void TratarExcecao(const std::exception& e);

// Makes the logic's hooks read the active window and the focused control.
void InstalarGanchosInterface();

}  // namespace kdvl
