#pragma once
// The progress window shared by every long file operation (payroll import,
// balance load, identification-key file, processed-guias return, generation of
// the termination collection file). The operation runs on a worker thread
// (TMyThread) that never touches a widget: its progress reaches the window as
// queued signals. Cancelling is cooperative: the operation stops at its next
// record and undoes what it wrote; the thread is never killed.
#include "exchange/Arquivo.h"
#include "core/Progresso.h"

#include <QDialog>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kdvl {

class TCancelamentoPorSinal;
class TfrmProgImporta;

enum TipoOperacaoArquivo : int {
    toFolha = 1,
    toCargaSaldo = 2,
    toChaveIdentificacao = 3,
    toRetornoGuia = 4,
    toArquivoRescisorio = 6,
};

// The operation's side of the window: throttled queued signals to the window.
class TProgressoJanela : public QObject, public TProgresso {
    Q_OBJECT
public:
    void MarcarEtapa(int etapa) override;
    void DefinirMaximo(int maximo) override;
    void AvancarProgresso(bool ampliar = false) override;

signals:
    void EtapaMarcada(int etapa);
    void MaximoDefinido(int maximo);
    void ProgressoAvancado(int posicao, int maximo);

private:
    void Publicar(bool sempre);
    int posicao_ = 0;
    int maximo_ = 0;
    int publicado_ = -1;  // the last position sent, in thousandths of the maximum
};

class TMyThread : public QThread {
    Q_OBJECT
public:
    explicit TMyThread(TfrmProgImporta& janela) : janela_(janela) {}

protected:
    void run() override;

private:
    TfrmProgImporta& janela_;
};

class TfrmProgImporta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgImporta(QWidget* parent = nullptr);
    ~TfrmProgImporta() override;

    // State of the run.
    int TipoOperacao = 0;
    QString NomeArquivo;
    QString CodigoResultado;
    bool Cancelado() const { return progresso_.Cancelado(); }
    bool EmExecucao = false;
    bool Sucesso = false;
    bool Finalizado = false;
    bool SaldoAtualizado = false;
    std::unique_ptr<TArquivo> ObjetoArquivo;  // the file object, until the closing dialog ran
    int Posicao = 0;
    int Maximo = 0;

    // What the worker runs instead of the file object of TipoOperacao (the kinds
    // whose file classes come later, and tests). Returns success; leaves the
    // code to show in `codigo`.
    using TOperacao = std::function<bool(TProgresso& progresso, QString& codigo)>;
    void DefinirOperacao(TOperacao operacao) { operacao_ = std::move(operacao); }

    // The offers of the closing dialogs that belong to other parts of the
    // program; without them the dialog only informs.
    struct TOfertas {
        std::function<void(const TArquivo& folha)> SolicitacaoSaldo;  // after a payroll import
        std::function<void(int tipo)> RelatorioInconsistencias;      // report of the log kind
        std::function<void()> AtualizarArvore;                       // after the collection file
    };
    static TOfertas Ofertas;

    void IniciarOperacao(int tipo, const QString& titulo, const QStringList& etapas);
    void MarcarEtapa(int etapa);
    void DefinirMaximo(int maximo);
    void AvancarProgresso(bool ampliar);
    // The closing dialog of the kind; runs on the user-interface thread while
    // ObjetoArquivo still exists.
    virtual void ConcluirOperacao();
    // The balance load's closing: the confirmation of the held accounts, the
    // result, and the offer to consult the loaded balances.
    void ConcluirCargaSaldo();

    static QStringList EtapasPadrao();

    // Controls (named as the screens and tests find them).
    QLabel* LabelInformacao[4] = {};
    QLabel* ImagemEmAndamento[4] = {};
    QLabel* ImagemConcluida[4] = {};
    QLabel* LabelProgresso = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;  // Esc does not close the window

private slots:
    void Cancelar();
    void AoTerminar();
    void AoProgredir(int posicao, int maximo);

private:
    friend class TMyThread;
    TProgressoJanela progresso_;
    TOperacao operacao_;
    std::unique_ptr<TMyThread> thread_;
    std::unique_ptr<TCancelamentoPorSinal> cancelamentoSinal_;  // while the worker runs
    bool iniciado_ = false;
    bool cursorTrocado_ = false;
};

}  // namespace kdvl
