#pragma once
// The whole register copied into one zip archive, and replaced from one.
//
// The archive holds "VERSAO.txt" and one file of INSERT lines per table (see
// Backup.h) at its root, deflated at level 9. By default it is encrypted with
// the traditional zip password shared by every installation, so archives move
// between installations; that password is no secret. With a password of the
// user's own the entries are AES-256.
//
// A restore extracts into a folder of its own under TEMP, only the expected
// names, and replaces every table in one transaction: the register is either
// as before or as the backup.
#include "maintenance/Backup.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace kdvl {

class TProgresso;

// The user's own password from the first line of a file: false (code 0609)
// when the file cannot be read or the password is shorter than 8 characters.
bool LerSenhaArquivo(const QString& caminho, QString& senha);

class TBackupSistema {
public:
    TBackupSistema();
    ~TBackupSistema();

    // The password every installation uses for its archives.
    static const QString& SenhaCompativel();
    // "KDVL_db_" + the server's date and time (yyyymmddhhnn) + ".zip".
    static QString NomePadrao();
    // The "Backup" folder of the program folder, created when missing (0137).
    static QString PastaBackup();
    bool CriarPastaBackup();

    // Empty: the compatible archive. Else the user's own password (AES-256);
    // a restore reads either kind with it.
    QString Senha;
    TProgresso* Progresso = nullptr;
    // Largest expansion accepted per entry and in all, for a restore.
    quint64 MaiorEntrada = 1ull << 31;
    quint64 MaiorTotal = 1ull << 34;

    // Failure: the code the window shows (0107, 0104, 0479, 0251, 0137, 0227),
    // and, behind 0107 and 0104, the code and values of the fault that caused
    // it, with a technical detail for logs.
    QString CodigoMensagem;
    QString CodigoCausa;
    QStringList ValoresCausa;
    QString Detalhe;
    bool Cancelado() const;

    // Rows per table of the last backup or restore.
    const std::vector<TBackup::TResumo>& Resumo() const { return backup_.Resumo; }

    // Writes the archive at `arquivo`; nothing is left there when it fails.
    bool FazerBackup(const QString& arquivo);

    // Restore, in two steps so that the caller can ask whether links of
    // another version are revalidated.
    bool AbrirBackup(const QString& arquivo);
    bool MesmaVersao() const { return backup_.MesmaVersao; }
    QString VersaoBackup() const { return backup_.VersaoBackup; }
    // Replaces the register; then the payment and edict dates are reloaded.
    bool Restaurar(bool revalidarVinculos);
    // The revalidation found failing links (they are closing inconsistencies).
    bool HouveInconsistencia() const { return backup_.HouveInconsistencia; }

private:
    TBackup backup_;
    std::unique_ptr<QTemporaryDir> pasta_;

    bool Falhar(const QString& codigo, const QString& causa = {}, const QStringList& valores = {}, const QString& detalhe = {});
    bool PastaTrabalho(const QString& prefixo);
};

}  // namespace kdvl
