/*
 * Copies the register into one zip archive and replaces the register from one, working inside a
 * scratch folder under TEMP that pasta_ owns and that is removed when pasta_ is reset. FazerBackup
 * exports each table into that folder and hands each finished file to a zip writer, then seals the
 * archive with either the compatible password or the user's own. A restore takes two calls:
 * AbrirBackup extracts into a fresh scratch folder and reads the backup's version, and Restaurar
 * imports from that same folder and then drops it. Restaurar therefore needs a successful
 * AbrirBackup before it. Failures that carry a message code are recorded by Falhar, which also
 * drops the scratch folder.
 */
#include "maintenance/BackupSistema.h"

#include "core/Configuracao.h"
#include "core/Datas.h"
#include "core/DBUtils.h"
#include "core/Progresso.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "maintenance/ArquivoZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kdvl {

namespace {

// Codes the window shows for each kind of failure; a failure's underlying cause is kept apart in
// CodigoCausa.
const QString kRestauracaoFalhou = QStringLiteral("0104");
const QString kBackupFalhou = QStringLiteral("0107");
const QString kSemPastaBackup = QStringLiteral("0137");
const QString kSemPastaTemp = QStringLiteral("0227");
const QString kBackupInexistente = QStringLiteral("0251");
const QString kEstruturaAlterada = QStringLiteral("0479");

// The version entry comes first in the archive's name list, and a restore requires it along with
// every table file.
const QString kArquivoVersao = QStringLiteral("VERSAO.txt");

}  // namespace

// Leading spaces are kept, while line-end characters are stripped. For example, a first line of
// "abc123" followed by CR LF becomes "abc123". That is 6 characters, so it is cleared and the
// function returns false.
bool LerSenhaArquivo(const QString& caminho, QString& senha) {
    senha.clear();
    QFile f(caminho);
    // A directory or a file that cannot be opened gives false, with senha already left empty.
    if (!QFileInfo(caminho).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    QByteArray linha = f.readLine(4096);
    while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
    senha = QString::fromUtf8(linha);
    // A password shorter than 8 characters is treated as no password, so the caller never gets a
    // short one.
    if (senha.size() < 8) senha.clear();
    return !senha.isEmpty();
}

TBackupSistema::TBackupSistema() = default;
TBackupSistema::~TBackupSistema() = default;

// A function-local static, built once on first use; used whenever Senha is empty.
const QString& TBackupSistema::SenhaCompativel() {
    static const QString senha = QStringLiteral("pltw4817");
    return senha;
}

QString TBackupSistema::NomePadrao() {
    const QDateTime agora = QDateTimeDeDataHora(Utilitarios.DataServidor(true));
    // The name takes the server's date and time, not the local clock, as 12 digits: year, month,
    // day, hour, minute.
    return QStringLiteral("KDVL_db_") + agora.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".zip");
}

QString TBackupSistema::PastaBackup() { return CaminhoPrograma(QStringLiteral("Backup")); }

bool TBackupSistema::CriarPastaBackup() {
    if (!CriarPasta(PastaBackup())) return Falhar(kSemPastaBackup);
    return true;
}

// With no progress object attached, a run is never considered cancelled.
bool TBackupSistema::Cancelado() const { return Progresso && Progresso->Cancelado(); }

bool TBackupSistema::Falhar(const QString& codigo, const QString& causa, const QStringList& valores, const QString& detalhe) {
    pasta_.reset();  // the scratch folder goes with the failed work
    CodigoMensagem = codigo;
    CodigoCausa = causa;
    ValoresCausa = valores;
    Detalhe = detalhe;
    return false;
}

// A scratch folder of this run under TEMP: nothing else there is touched, and
// a run killed mid-way leaves it to the emptying of TEMP at the next start.
bool TBackupSistema::PastaTrabalho(const QString& prefixo) {
    // TEMP is created when missing; if it cannot be created, the caller reports kSemPastaTemp.
    const QString temp = CaminhoPrograma(QStringLiteral("TEMP"));
    if (!CriarPasta(temp)) return false;
    // QTemporaryDir replaces the XXXXXX with random characters, so runs never share a folder.
    // Assigning to pasta_ destroys any previous scratch folder first.
    pasta_ = std::make_unique<QTemporaryDir>(QDir(temp).filePath(prefixo + QStringLiteral("-XXXXXX")));
    return pasta_->isValid();
}

bool TBackupSistema::FazerBackup(const QString& arquivo) {
    CodigoMensagem.clear();
    // The scratch folder is made before the connection is checked, so a disconnected database
    // still fails through Falhar, which removes it.
    if (!PastaTrabalho(QStringLiteral("backup"))) return Falhar(kSemPastaTemp);
    if (!BancoDados || !BancoDados->Conectado) return Falhar(kBackupFalhou, {}, {}, QStringLiteral("base de dados desconectada"));
    const QDir dir(pasta_->path());
    if (!dir.mkdir(QStringLiteral("partes"))) return Falhar(kSemPastaTemp);
    bool ok = false;
    TResultadoZip r;
    {
        // Each table file is compressed while the next one is read.
        TZipEmPartes zip(dir.filePath(QStringLiteral("partes")));
        // backup_ is rebuilt so that a previous run's tables, summary and errors never leak into
        // this one.
        backup_ = TBackup();
        backup_.Progresso = Progresso;
        // The callback holds zip by reference, so it is only valid while the block below keeps zip
        // alive.
        backup_.AoConcluirArquivo = [&zip](const QString& caminho) { zip.Acrescentar(caminho); };
        ok = backup_.ExportarTabelas(dir.path());
        if (ok) {
            QStringList nomes{kArquivoVersao};
            for (const QString& t : backup_.Tabelas) nomes << TBackup::NomeArquivo(t);
            // Entry names follow the order VERSAO.txt, then one file per exported table. An empty
            // Senha selects the shared password with traditional encryption; otherwise the user's
            // password is used with AES-256.
            r = zip.Concluir(arquivo, nomes, Senha.isEmpty() ? SenhaCompativel() : Senha,
                             Senha.isEmpty() ? TCifraZip::Tradicional : TCifraZip::Aes256, Progresso);
        }
    }
    if (!ok) {
        // A cancelled export returns false with CodigoMensagem left empty; that empty code is how
        // callers tell a cancellation from a failure.
        if (Cancelado()) {
            pasta_.reset();
            return false;
        }
        return Falhar(kBackupFalhou, backup_.CodigoMensagem, backup_.ValoresMensagem, backup_.Detalhe);
    }
    // The block has ended, so zip is destroyed before its parts folder inside the scratch folder
    // is removed.
    pasta_.reset();
    // A cancelled compression is also reported as false with no message code.
    if (r.Cancelado) return false;
    if (!r.Ok()) return Falhar(kBackupFalhou, r.Codigo, r.Valores, r.Detalhe);
    return true;
}

bool TBackupSistema::AbrirBackup(const QString& arquivo) {
    CodigoMensagem.clear();
    if (!QFileInfo(arquivo).isFile()) return Falhar(kBackupInexistente);
    if (!PastaTrabalho(QStringLiteral("restauracao"))) return Falhar(kSemPastaTemp);
    TRegraExtracao regra;
    regra.nomes << kArquivoVersao;
    // The expected names are taken from the full table list of the register, not from whatever the
    // archive happens to contain.
    for (const QString& t : TBackup::TabelasRegistro()) regra.nomes << TBackup::NomeArquivo(t);
    // A missing table would be emptied by the restore: every file must be there.
    regra.todos = true;
    regra.senha = Senha.isEmpty() ? SenhaCompativel() : Senha;
    regra.maiorEntrada = MaiorEntrada;
    regra.maiorTotal = MaiorTotal;
    regra.progresso = Progresso;
    const TResultadoZip r = ExtrairZip(arquivo, pasta_->path(), regra);
    if (r.Cancelado) return false;
    if (!r.Ok()) return Falhar(kRestauracaoFalhou, r.Codigo, r.Valores, r.Detalhe);
    // Only a complete extraction reaches this point; backup_ is reset and then filled with the
    // archive's version, which the caller reads through MesmaVersao and VersaoBackup.
    backup_ = TBackup();
    backup_.VerificarVersao(pasta_->path());
    return true;
}

bool TBackupSistema::Restaurar(bool revalidarVinculos) {
    CodigoMensagem.clear();
    // With no scratch folder left by AbrirBackup there is nothing to import, so the restore
    // refuses.
    if (!pasta_) return Falhar(kRestauracaoFalhou);
    backup_.RevalidarVinculos = revalidarVinculos;
    backup_.ExigirVersao = true;
    backup_.Progresso = Progresso;
    const bool ok = backup_.ImportarTabelas(pasta_->path());
    // The extracted files are removed whatever the outcome, so every new restore needs another
    // AbrirBackup.
    pasta_.reset();
    // The dates the program holds follow the register, restored or kept.
    CarregarDataPagamento();
    CarregarDataEdital();
    if (ok) return true;
    if (Cancelado()) return false;
    // A structure change is reported under its own code; every other import fault falls back to
    // kRestauracaoFalhou.
    return Falhar(backup_.EstruturaAlterada ? kEstruturaAlterada : kRestauracaoFalhou, backup_.CodigoMensagem,
                  backup_.ValoresMensagem, backup_.Detalhe);
}

}  // namespace kdvl
