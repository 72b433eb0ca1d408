#pragma once
// "Backup do Sistema" and "Restaurar Backup": the two windows of the register's
// archive. The work is TBackupSistema's; the windows choose the file, ask the
// question of another version and show the codes (prefix "99"), with the
// cause of a refusal in their status line.
#include "ui/ExibidorMensagem.h"
#include "ui/ReenvioArqProcessado.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kdvl {

class TBackupSistema;

// The open dialog of the restore: the chosen path, or "" when cancelled.
TEscolhaArquivo EscolhaArquivoAbrirDialogo();

// What the two windows share: texts, a picture, the status, the user's own
// password and the two buttons.
class TJanelaBackup : public QDialog {
    Q_OBJECT
public:
    QLabel* lblTexto1;
    QLabel* lblTexto2;
    QLabel* lblStatus;
    QCheckBox* chkSenhaPropria;
    QLineEdit* edtSenha;
    QPushButton* btnAvancar;
    QPushButton* btnCancelar;

    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    TEscolhaArquivo EscolherArquivo;

protected:
    TJanelaBackup(QWidget* parent, const QString& nome, const QString& titulo, const QString& texto1, const QString& texto2,
                  const QString& rotuloSenha);
    void Ocupar(bool ocupado, const QString& status = {});
    // The status line shows why the work failed (the code behind the window's one).
    void MostrarCausa(const TBackupSistema& b);
    // The password typed, or "" with its refusal shown (too short).
    bool SenhaEscolhida(QString& senha);
    QLayout* linhaSenha_;
};

class TfrmBackup : public TJanelaBackup {
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget* parent = nullptr);
    QLineEdit* edtConfirmacao;
    // The archive written by the last "&Avançar" (empty: none).
    QString ArquivoGravado;

public slots:
    void Avancar();
};

class TfrmRestaurarBackup : public TJanelaBackup {
    Q_OBJECT
public:
    // Mode 0 is the only one: the older table-file layout is not read.
    explicit TfrmRestaurarBackup(QWidget* parent = nullptr, int modo = 0);
    int Modo = 0;

    // After a restore: the main window reloads its tree (else only the dates are reloaded).
    std::function<void()> AoRestaurar;
    // The closing inconsistency listing, offered when the revalidation found failing links.
    std::function<void()> ImprimirInconsistencias;
    bool Restaurado = false;

public slots:
    void Avancar();
};

}  // namespace kdvl
