/*
 * Downloads the consignee-institution list on a worker thread and writes it to the table on the
 * dialog's own thread. Iniciar clears the results, configures the download, starts the thread that
 * runs Baixar and a 100 ms timer that copies its Percentual into the bar. When the thread
 * finishes, AposDownload either ends the run or calls Gravar. Encerrar is the one exit for every
 * path: it stops the timer, sets CodigoResultado, Concluido and Causa, closes the window if shown
 * and emits Terminado. cancelamento_ is handed to the download, so reject and the destructor stop
 * it through that object.
 */
#include "ui/ImportInstConsig.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace kdvl {

TfrmImportInstConsig::TfrmImportInstConsig(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmImportInstConsig"));
    setWindowTitle(QStringLiteral("Atualização Instituição Consignatária."));
    lblTitulo = new QLabel(QStringLiteral("Atualização de Instituição Consignatária."), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    QFont fonte = lblTitulo->font();
    fonte.setBold(true);
    lblTitulo->setFont(fonte);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitulo);
    layout->addWidget(lblStatus);
    layout->addWidget(pbProgresso);
    setFixedSize(460, 130);

    // Mirrors the download's progress, which moves on its own thread.
    tmrProgresso = new QTimer(this);
    tmrProgresso->setInterval(100);
    connect(tmrProgresso, &QTimer::timeout, this, [this] { pbProgresso->setValue(download_.Percentual.load()); });
    // The download holds a pointer to this member, so a Cancelar call from reject or the
    // destructor is seen on the worker thread.
    download_.Progresso = &cancelamento_;
}

TfrmImportInstConsig::~TfrmImportInstConsig() {
    // thread_ is set from Iniciar until AposDownload clears it; waiting before the delete keeps
    // the worker from touching download_ while the members are being destroyed.
    if (thread_) {
        cancelamento_.Cancelar();
        thread_->wait();
        delete thread_;
    }
}

bool TfrmImportInstConsig::Iniciar() {
    // Each run starts from cleared results, so a second run on the same window keeps no earlier
    // code, cause or counts.
    Concluido = false;
    CodigoResultado.clear();
    Causa.clear();
    Incluidas = Alteradas = 0;
    pbProgresso->setValue(10);
    // When this fails no thread is started, and download_.CodigoMensagem holds the code the
    // callers pass to Encerrar.
    const bool configurado = EnderecoFixo.isEmpty() ? download_.Configurar() : download_.ConfigurarEndereco(EnderecoFixo);
    if (!configurado) return false;
    lblStatus->setText(QStringLiteral("Obtendo Arquivo do Servidor da NORVA."));
    // The lambda captures this, which is why the destructor cancels and waits before the dialog
    // goes away.
    thread_ = QThread::create([this] { download_.Baixar(); });
    // Queued to this thread: the table is written where the connection lives.
    connect(thread_, &QThread::finished, this, &TfrmImportInstConsig::AposDownload);
    tmrProgresso->start();
    thread_->start();
    return true;
}

void TfrmImportInstConsig::AtualizarAutomatico() {
    Silencioso = true;
    // A configuration failure still goes through Encerrar, so Terminado is emitted even though no
    // thread ran.
    if (!Iniciar()) Encerrar(download_.CodigoMensagem);
}

QString TfrmImportInstConsig::Atualizar() {
    Silencioso = false;
    if (!Iniciar()) {
        Encerrar(download_.CodigoMensagem);
        return CodigoResultado;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The queued finished signal can only be handled by an event loop, so AposDownload and Gravar
    // run inside this exec while the window is visible, and Encerrar's accept ends it.
    exec();  // closed by Encerrar
    QApplication::restoreOverrideCursor();
    return CodigoResultado;
}

void TfrmImportInstConsig::reject() {
    // Escape ends the download (within a tenth of a second); the run then closes the window.
    if (thread_) cancelamento_.Cancelar();
    else QDialog::reject();
}

void TfrmImportInstConsig::AposDownload() {
    // Deleted later rather than here because the slot is reached from the thread's finished
    // signal; the null pointer tells reject and the destructor that nothing is running.
    thread_->deleteLater();
    thread_ = nullptr;
    // An error code or a cancellation ends the run without writing the table.
    if (!download_.CodigoMensagem.isEmpty() || download_.Cancelado) return Encerrar(download_.CodigoMensagem);
    lblStatus->setText(QStringLiteral("Atualizando informações de Instituição Consignatária."));
    Gravar();
}

void TfrmImportInstConsig::Gravar() {
    // The silent run waits while another operation holds the connection (a
    // transaction, or a modal window whose worker thread may be using it).
    if (Silencioso && (BancoDados == nullptr || BancoDados->EmTransacao() || QApplication::activeModalWidget())) {
        // Only the silent run waits, retrying once a second until the connection is free; the run
        // on demand writes at once.
        QTimer::singleShot(1000, this, &TfrmImportInstConsig::Gravar);
        return;
    }
    if (!download_.Gravar()) return Encerrar(download_.CodigoMensagem);
    Incluidas = download_.Incluidas;
    Alteradas = download_.Alteradas;
    lblStatus->setText(QStringLiteral("Concluindo Atualização."));
    // Emitted before Encerrar, so the lists refill before Terminado reports the end.
    emit InstituicoesAtualizadas();
    pbProgresso->setValue(100);
    lblStatus->setText(QStringLiteral("Processo Finalizado com Sucesso."));
    Encerrar(QString());
}

void TfrmImportInstConsig::Encerrar(const QString& codigo) {
    tmrProgresso->stop();
    CodigoResultado = codigo;
    Concluido = CodigoResultado.isEmpty();
    // The silent run shows nothing, and the connection may be busy elsewhere.
    if (!Silencioso && !download_.CodigoCausa.isEmpty() && BancoDados)
        Causa = MontarMensagem(*BancoDados, download_.CodigoCausa, tmErro, download_.ValoresCausa).texto;
    // The detail is added in parentheses after the cause: a cause "X" with detail "Y" gives "X
    // (Y)", and with no cause just "(Y)".
    if (!download_.Detalhe.isEmpty()) Causa += (Causa.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + download_.Detalhe + u')';
    // The silent run never shows the window, so there is nothing to accept there.
    if (isVisible()) accept();
    emit Terminado(CodigoResultado);
}

}  // namespace kdvl
