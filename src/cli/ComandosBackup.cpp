// backup and restore: the whole register in one zip archive.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "maintenance/BackupSistema.h"

#include <QDir>
#include <QFileInfo>

namespace kdvl::cli {
namespace {

// "99" + code and its text, as the backup windows show it.
QString Texto99(const QString& codigo, const QStringList& valores = {}) {
    // The code is prefixed with "99" and formatted as an informational message, so "0252" is
    // looked up as "990252".
    return MontarMensagem(*BancoDados, QStringLiteral("99") + codigo, tmInformacao, valores).texto;
}

// One set of options is shared by backup and restore.
struct TOpcoesBackup {
    QString arquivo;
    QString arquivoSenha;
    // Three states are kept so that giving both flags can be detected. Restore treats -1 the same
    // as 1.
    int revalidar = -1;  // -1 not said, 0 no, 1 yes
};

// restauracao turns on the revalidate flags and makes the file name required. In backup,
// --revalidate is an unknown option. The first argument that is not an option is the file; a
// second one is an error.
TOpcoesBackup LerOpcoes(const QStringList& args, bool restauracao) {
    TOpcoesBackup o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--password-file") {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o valor de --password-file.")};
            o.arquivoSenha = args[++i];
        } else if (restauracao && (a == u"--revalidate" || a == u"--no-revalidate")) {
            const int valor = a == u"--revalidate" ? 1 : 0;
            // Repeating the same flag is allowed; giving the opposite flag is a usage error.
            if (o.revalidar >= 0 && o.revalidar != valor) throw EUso{QStringLiteral("Use --revalidate ou --no-revalidate, não os dois.")};
            o.revalidar = valor;
        } else if (a.startsWith(QStringLiteral("--"))) {
            throw EUso{QStringLiteral("Opção desconhecida: ") + a};
        } else if (o.arquivo.isEmpty()) {
            o.arquivo = a;
        } else {
            throw EUso{QStringLiteral("Argumento a mais: ") + a};
        }
    }
    if (restauracao && o.arquivo.isEmpty()) throw EUso{QStringLiteral("Informe o arquivo do backup.")};
    return o;
}

// The failure as the window shows it ("99" + code), with its cause below.
int Recusar(const TBackupSistema& b) {
    QString causa;
    if (!b.CodigoCausa.isEmpty()) causa = Texto99(b.CodigoCausa, b.ValoresCausa);
    if (!b.Detalhe.isEmpty()) causa += (causa.isEmpty() ? QString() : QStringLiteral(" (")) + b.Detalhe + (causa.isEmpty() ? QString() : QStringLiteral(")"));
    return EscreverRecusa({.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("99") + b.CodigoMensagem, .detalheAbaixo = causa});
}

// Ctrl-C or SIGTERM: the work ends as a failure does (no archive, or rolled back).
int Cancelado(const QString& texto) {
    // The signal comes from SinalRecebido. Its name fills the %1 in the text, and CodigoSaidaSinal
    // picks the exit code.
    const int sinal = SinalRecebido();
    EscreverErro(texto.arg(NomeSinal(sinal)));
    return CodigoSaidaSinal(sinal);
}

// With no password file this returns true and leaves b.Senha untouched. A file that cannot be read
// is refused with 990609, naming the file.
bool SenhaDoArquivo(const TOpcoesBackup& o, TBackupSistema& b) {
    if (o.arquivoSenha.isEmpty()) return true;
    QString senha;
    if (!LerSenhaArquivo(o.arquivoSenha, senha)) {
        EscreverRecusa({.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("990609"), .valores = {o.arquivoSenha}});
        return false;
    }
    b.Senha = senha;
    return true;
}

void Resumir(const TBackupSistema& b, const QString& verbo) {
    for (const auto& r : b.Resumo()) Escrever(QStringLiteral("%1: %2 linhas %3").arg(r.tabela).arg(r.linhas).arg(verbo));
}

int Backup(const QStringList& args) {
    const TOpcoesBackup o = LerOpcoes(args, false);
    TBackupSistema b;
    if (!SenhaDoArquivo(o, b)) return kSaidaRecusada;
    QString arquivo = o.arquivo;
    // With no file given, the backup folder is created first and the default name is placed inside
    // it.
    if (arquivo.isEmpty()) {
        if (!b.CriarPastaBackup()) return Recusar(b);
        arquivo = QDir(TBackupSistema::PastaBackup()).filePath(TBackupSistema::NomePadrao());
    }
    // The path is made absolute before the work starts, so the summary prints the full path.
    arquivo = QFileInfo(arquivo).absoluteFilePath();
    TProgresso progresso;
    b.Progresso = &progresso;
    bool ok = false;
    {
        // The cancellation guard lives only inside this block, so it covers FazerBackup alone.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = b.FazerBackup(arquivo);
    }
    // Cancellation is checked before the general failure, so an interrupted run reports its signal
    // and exits with the signal's code.
    if (!ok && progresso.Cancelado()) return Cancelado(QStringLiteral("Backup cancelado por %1: nenhum arquivo foi gravado."));
    if (!ok) return Recusar(b);
    Resumir(b, QStringLiteral("copiadas"));
    // An empty Senha means the compatible password was used; otherwise the archive used the
    // password from the file.
    Escrever(QStringLiteral("Arquivo: %1 (%2)").arg(arquivo, b.Senha.isEmpty() ? QStringLiteral("senha compatível, não secreta")
                                                                                   : QStringLiteral("AES-256, senha própria")));
    Escrever(Texto99(QStringLiteral("0252")));
    return 0;
}

int Restore(const QStringList& args) {
    const TOpcoesBackup o = LerOpcoes(args, true);
    TBackupSistema b;
    if (!SenhaDoArquivo(o, b)) return kSaidaRecusada;
    TProgresso progresso;
    b.Progresso = &progresso;
    bool ok = false;
    // Both -1 (not said) and 1 give true; only --no-revalidate gives false.
    bool revalidar = o.revalidar != 0;  // the question's default is "Sim"
    {
        TCancelamentoPorSinal cancelamento(progresso);
        // Restaurar runs only when AbrirBackup succeeded, and both run inside the cancellation
        // scope.
        ok = b.AbrirBackup(QFileInfo(o.arquivo).absoluteFilePath());
        if (ok) ok = b.Restaurar(revalidar);
    }
    if (!ok && progresso.Cancelado()) return Cancelado(QStringLiteral("Restauração cancelada por %1: nada foi alterado."));
    if (!ok) return Recusar(b);
    Resumir(b, QStringLiteral("restauradas"));
    // The version notice depends on revalidar. An empty backup version is printed as
    // "desconhecida".
    if (!b.MesmaVersao()) {
        const QString versao = b.VersaoBackup().isEmpty() ? QStringLiteral("desconhecida") : b.VersaoBackup();
        Escrever(revalidar ? QStringLiteral("Backup de outra versão (%1): os vínculos foram validados de novo.").arg(versao)
                           : QStringLiteral("Backup de outra versão (%1): todos os vínculos aguardam validação.").arg(versao));
    }
    if (b.HouveInconsistencia())
        Escrever(QStringLiteral("Há vínculos com inconsistência: inconsistencies --kind 3 os lista; report fechamento ARQUIVO.pdf os imprime."));
    Escrever(Texto99(QStringLiteral("0255")));
    return 0;
}

const TRegistroComando kBackup{
    {QStringLiteral("backup"), QStringLiteral("[ARQUIVO.zip] [--password-file ARQUIVO]"),
     QStringLiteral("Copia todo o cadastro para um arquivo zip (padrão: Backup/KDVL_db_AAAAMMDDHHMM.zip na pasta do "
                    "programa). Sem --password-file o arquivo usa a senha compatível com as outras instalações, que não "
                    "é secreta; com ele, AES-256 sob a senha da primeira linha do arquivo (8 caracteres ou mais). Nada "
                    "é gravado se falhar."),
     true, Backup}};
const TRegistroComando kRestore{
    {QStringLiteral("restore"), QStringLiteral("ARQUIVO.zip [--revalidate | --no-revalidate] [--password-file ARQUIVO]"),
     QStringLiteral("Substitui todo o cadastro pelo do backup, numa só transação: qualquer falha não altera nada. "
                    "Backup de outra versão: --revalidate (padrão) valida de novo cada vínculo; --no-revalidate deixa "
                    "todos aguardando validação. Ctrl-C ou SIGTERM desfazem tudo (saída 130 ou 143)."),
     true, Restore}};

}  // namespace
}  // namespace kdvl::cli
