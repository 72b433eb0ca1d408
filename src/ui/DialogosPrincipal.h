#pragma once
// The dialogs the main window opens, behind one interface: the window asks
// through it, the program passes the real dialogs and the tests their own answers.
#include "core/Mensagens.h"
#include "register/Localizacao.h"

#include <QString>
#include <QStringList>

class QFileInfo;
class QWidget;

namespace kdvl {

class TfrmSelecaoEmpresa;
class TMovimento;

class IDialogosPrincipal {
public:
    virtual ~IDialogosPrincipal() = default;

    // Message `codigo` (prefix + 4 digits) and the answer (6 Sim, 7 Não, 2 Cancelar, 1 OK).
    virtual int MostrarMensagem(const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) = 0;
    // A message that carries values (the index period of FE0201, of 000372).
    virtual int MostrarMensagemValores(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores,
                                       int padrao) = 0;
    // The plain refusal box.
    virtual void MostrarAviso(const QString& texto) = 0;
    // A plain Yes/No question (true: Sim).
    virtual bool Confirmar(const QString& pergunta) = 0;

    // The closing inconsistency listing; when not offered, the notice 0400 is shown instead.
    virtual bool OfereceRelatorioFechamento() const = 0;
    virtual void AbrirRelatorioFechamento() = 0;
    // Shows the filled establishment selection.
    virtual void AbrirSelecaoEmpresa(TfrmSelecaoEmpresa& selecao) = 0;
    // The record chosen in the search dialog (empty: nothing chosen).
    virtual TResultadoLocalizacao AbrirLocalizar() = 0;

    // Files chosen by the user; empty when cancelled. The payroll, the
    // processed-guias file, the closing's envelope, the protocol receipt and
    // the envelope asked for when the receipt's one is not there.
    virtual QString EscolherArquivoFolha() = 0;
    virtual QString EscolherArquivoRetorno() = 0;
    virtual QString EscolherEnvelope() = 0;
    virtual QString EscolherRecibo() = 0;
    virtual QString EscolherEnvelopeRecibo(const QString& ausente) = 0;
    // The index archive; only its accepted names close the dialog.
    virtual QString EscolherArquivoIndices() = 0;

    // Shows the simulation's result.
    virtual void ExibirSimulacao(const TMovimento& simulacao) = 0;
    // Runs the closing's generation; whether it succeeded.
    virtual bool ExecutarFechamento(const QString& envelope) = 0;

    // The guia consultation of kind "Informativas" for a file identifier while
    // a receipt is registered; when not offered, the guias are not shown.
    // Guias read from the envelope are only for a look: no worker page, and
    // not restricted to files already acknowledged.
    virtual bool OfereceConsultaGuiasInformativas() const = 0;
    virtual void ConsultarGuiasInformativas(const QString& identificador, bool guiasDoEnvelope) = 0;
};

// The payroll file is "KDVL.re" in any case ("KDVL.RE", "kdvl.re"), and must exist.
bool ArquivoFolhaAceito(const QFileInfo& arquivo);

// The real dialogs, over the window `janela`.
class TDialogosPrincipal : public IDialogosPrincipal {
public:
    explicit TDialogosPrincipal(QWidget* janela) : janela_(janela) {}

    int MostrarMensagem(const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) override;
    int MostrarMensagemValores(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores,
                               int padrao) override;
    void MostrarAviso(const QString& texto) override;
    bool Confirmar(const QString& pergunta) override;
    bool OfereceRelatorioFechamento() const override { return true; }
    void AbrirRelatorioFechamento() override;
    void AbrirSelecaoEmpresa(TfrmSelecaoEmpresa& selecao) override;
    TResultadoLocalizacao AbrirLocalizar() override;
    QString EscolherArquivoFolha() override;
    QString EscolherArquivoRetorno() override;
    QString EscolherEnvelope() override;
    QString EscolherRecibo() override;
    QString EscolherEnvelopeRecibo(const QString& ausente) override;
    QString EscolherArquivoIndices() override;
    void ExibirSimulacao(const TMovimento& simulacao) override;
    bool ExecutarFechamento(const QString& envelope) override;
    bool OfereceConsultaGuiasInformativas() const override { return true; }
    void ConsultarGuiasInformativas(const QString& identificador, bool guiasDoEnvelope) override;

protected:
    QWidget* janela_;
};

}  // namespace kdvl
