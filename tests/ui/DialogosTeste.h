#pragma once
// The main window's dialogs for the tests: messages and notices are noted and
// answered from fields, files come from fields, the closing runs with no
// progress window. The closing listing is counted (or not offered), and opened
// for real only when asked.
#include "calculation/Movimento.h"
#include "exchange/Fechamento.h"
#include "ui/DialogosPrincipal.h"
#include "ui/Principal.h"

namespace kdvl::teste {

class TDialogosTeste : public TDialogosPrincipal {
public:
    TDialogosTeste() : TDialogosPrincipal(nullptr) {}

    QStringList Mensagens;  // the codes shown, with or without values
    int Resposta = kRespostaSimJanela;
    QStringList Avisos;
    bool RespostaConfirmar = false;

    bool ComRelatorioFechamento = true;  // false: the window offers no listing
    bool RelatorioFechamentoReal = false;
    int RelatoriosFechamento = 0;

    int SelecoesEmpresa = 0;
    TResultadoLocalizacao Localizacao;
    QString Recibo;
    QString Envelope;
    qint64 TotalSimulado = -1;

    int MostrarMensagem(const QString& codigo, int, BotoesMensagem, int) override {
        Mensagens << codigo;
        return Resposta;
    }
    int MostrarMensagemValores(const QString& codigo, int, BotoesMensagem, const QStringList&, int) override {
        Mensagens << codigo;
        return Resposta;
    }
    void MostrarAviso(const QString& texto) override { Avisos << texto; }
    bool Confirmar(const QString&) override { return RespostaConfirmar; }

    bool OfereceRelatorioFechamento() const override { return ComRelatorioFechamento; }
    void AbrirRelatorioFechamento() override {
        ++RelatoriosFechamento;
        if (RelatorioFechamentoReal) TDialogosPrincipal::AbrirRelatorioFechamento();
    }
    void AbrirSelecaoEmpresa(TfrmSelecaoEmpresa&) override { ++SelecoesEmpresa; }
    TResultadoLocalizacao AbrirLocalizar() override { return Localizacao; }

    QString EscolherArquivoFolha() override { return QString(); }
    QString EscolherArquivoRetorno() override { return QString(); }
    QString EscolherEnvelope() override { return Envelope; }
    QString EscolherRecibo() override { return Recibo; }
    QString EscolherEnvelopeRecibo(const QString&) override { return QString(); }
    QString ArquivoIndices;
    QString EscolherArquivoIndices() override { return ArquivoIndices; }

    bool ComConsultaGuias = false;  // true: the consultation is offered and noted
    QStringList GuiasConsultadas;   // identifier, and "+envelope" for guias read from it
    bool OfereceConsultaGuiasInformativas() const override { return ComConsultaGuias; }
    void ConsultarGuiasInformativas(const QString& identificador, bool guiasDoEnvelope) override {
        GuiasConsultadas << identificador + (guiasDoEnvelope ? QStringLiteral("+envelope") : QString());
    }

    void ExibirSimulacao(const TMovimento& simulacao) override { TotalSimulado = simulacao.TotalSimulado(); }
    bool ExecutarFechamento(const QString& envelope) override {
        TFechamento f;
        f.CaminhoEnvelope = envelope;
        return f.Fechar();
    }
};

// A main window over test dialogs; `dialogos` stays valid while the window lives.
inline std::unique_ptr<TfrmPrincipal> JanelaTeste(TDialogosTeste*& dialogos) {
    auto proprios = std::make_unique<TDialogosTeste>();
    dialogos = proprios.get();
    return std::make_unique<TfrmPrincipal>(nullptr, std::move(proprios));
}

}  // namespace kdvl::teste
