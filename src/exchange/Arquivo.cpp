/*
 * Implements the exchange-file base: splitting Windows-1252 bytes into lines and writing lines
 * back, opening a path for reading only when it is a regular file, loading it whole into Linhas,
 * and recording inconsistencies through the owned log object. AbrirLeitura must come before
 * CarregarLinhas, which refuses a file not open in mode "L"; when loading fails, AbrirLeitura
 * closes the file again so that Aberto stays false. GravarNoLog leaves the four-digit code of each
 * recorded message in CodigoMensagem and turns the log's answer 396 into EAbortarProcesso.
 */
#include "exchange/Arquivo.h"

#include "core/LogErro.h"
#include "core/Win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kdvl {

QStringList DividirLinhas(const QByteArray& dados) {
    QStringList linhas;
    const char* p = dados.constData();
    const qsizetype n = dados.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\r' && p[i] != '\n') continue;
        linhas << DecodificarWin1252(p + inicio, i - inicio);
        // A CR directly followed by LF is one line end: the LF is skipped so it does not start an
        // empty line, e.g. "A\r\nB" gives "A","B" while "A\n\nB" gives "A","","B".
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    // When the data ends with a line end, inicio equals n here and no empty last line is added.
    if (inicio < n) linhas << DecodificarWin1252(p + inicio, n - inicio);
    return linhas;
}

bool GravarLinhas(const QString& caminho, const QStringList& linhas) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // cancelled write leaves any existing file as it was.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QString& l : linhas) {
        const QByteArray b = CodificarWin1252(l) + "\r\n";
        if (f.write(b) != b.size()) {
            f.cancelWriting();
            return false;
        }
    }
    return f.commit();
}

TArquivo::TArquivo() = default;

TArquivo::~TArquivo() {
    Linhas.clear();
    if (arquivo_.isOpen()) arquivo_.close();
}

bool TArquivo::ValidarCaminho(bool verificarAberto) {
    if (NomeArquivo.isEmpty()) return false;
    if (!QFileInfo(NomeArquivo).absoluteDir().exists()) return false;
    if (verificarAberto && Aberto) return false;
    return true;
}

bool TArquivo::AbrirLeitura() {
    ArquivoIrregular = false;
    if (!ValidarCaminho(true)) return false;
    // Opened without blocking and checked on the open descriptor, so that
    // nothing can swap the file for a pipe between the check and the read.
    const QByteArray caminho = QFile::encodeName(NomeArquivo);
    const int fd = ::open(caminho.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a path that exists and is not a file (a folder, say) is marked irregular; a missing
        // file fails with ArquivoIrregular false.
        ArquivoIrregular = QFileInfo::exists(NomeArquivo) && !QFileInfo(NomeArquivo).isFile();
        Aberto = false;
        return false;
    }
    struct stat st {};
    // fstat checks the object actually opened through fd, not the path, which could name something
    // else by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ArquivoIrregular = true;
        ::close(fd);
        Aberto = false;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    arquivo_.setFileName(NomeArquivo);
    if (!arquivo_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Aberto = false;
        return false;
    }
    Modo = QStringLiteral("L");
    Aberto = true;
    Linhas.clear();
    bool ok = false;
    try {
        ok = CarregarLinhas();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        ok = false;
    }
    if (!ok) {
        arquivo_.close();
        Aberto = false;
    }
    return ok;
}

bool TArquivo::CarregarLinhas() {
    if (!Aberto) throw EFalha(QStringLiteral("Arquivo não aberto para Leitura."));
    if (Modo != QStringLiteral("L"))
        throw EFalha(QStringLiteral("Execução não permitida pois o Arquivo não está aberto para Leitura."));
    // Seeking to 0 makes a repeated load read the whole file again instead of continuing where the
    // last read stopped.
    if (!arquivo_.isOpen() || !arquivo_.seek(0)) return false;
    const QByteArray dados = arquivo_.readAll();
    if (arquivo_.error() != QFileDevice::NoError) return false;
    Linhas = DividirLinhas(dados);
    return true;
}

void TArquivo::Fechar() {
    if (!Aberto) return;
    arquivo_.close();
    // Aberto follows the device's real state after close rather than being forced to false.
    Aberto = arquivo_.isOpen();
}

void TArquivo::ExcluirArquivo() {
    if (!NomeArquivo.isEmpty() && QFileInfo::exists(NomeArquivo)) QFile::remove(NomeArquivo);
}

bool TArquivo::ExcluirInconsistencias() {
    Inconsistencia.TipoArquivo = TipoArquivo;
    return Inconsistencia.ExcluirPorArquivo();
}

void TArquivo::IncluirInconsistencia(const TDadosInconsistencia& dados) { GravarNoLog(dados); }

int TArquivo::GravarNoLog(const TDadosInconsistencia& dados) {
    PreencherInconsistencia(dados);
    const int resultado = Inconsistencia.Incluir(ComandoSQL);
    CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
    // The message's own code is written first and then replaced by "0396" before the abort; any
    // other answer is only returned to the caller.
    if (resultado == 396) {
        CodigoMensagem = QStringLiteral("0396");
        throw EAbortarProcesso();
    }
    return resultado;
}

bool TArquivo::Importar() { throw EFalha(QStringLiteral("Importação não disponível para este arquivo.")); }

bool TArquivo::Processar() { throw EFalha(QStringLiteral("Processamento não disponível para este arquivo.")); }

}  // namespace kdvl
