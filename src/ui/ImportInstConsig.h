#pragma once
// "Instituição Consig&natária ": the window of the consignee-institution
// download. The download runs on a thread of its own (the window and the main
// window stay responsive); the table is written back on this thread.
#include "core/Progresso.h"
#include "maintenance/DownloadConsignatarias.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QThread;
class QTimer;

namespace kdvl {

class TfrmImportInstConsig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportInstConsig(QWidget* parent = nullptr);
    // Cancels a running download and waits for its thread.
    ~TfrmImportInstConsig() override;

    // The silent run at start-up: only when confServer.txt names a server; no
    // window, no message; returns at once and ends with Terminado.
    void AtualizarAutomatico();
    // The run on demand: the window shown modally until the end; the result
    // code ("0505", "0506", "0507", or empty on success). Causa: its cause's text.
    QString Atualizar();
    // An address of the caller's choosing instead of confServer.txt (tests).
    QString EnderecoFixo;

    bool Silencioso = false;
    bool Concluido = false;
    QString CodigoResultado;
    QString Causa;
    int Incluidas = 0;
    int Alteradas = 0;

    QLabel* lblTitulo = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QTimer* tmrProgresso = nullptr;

public slots:
    void reject() override;

signals:
    // The table changed: lists of institutions (the worker screen's) refill.
    void InstituicoesAtualizadas();
    // The run ended, successfully or not.
    void Terminado(const QString& codigo);

private:
    bool Iniciar();
    void AposDownload();
    void Gravar();
    void Encerrar(const QString& codigo);

    TDownloadConsignatarias download_;
    TProgresso cancelamento_;
    QThread* thread_ = nullptr;
};

}  // namespace kdvl
