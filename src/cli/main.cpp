// kdvl-cli: the program's operations without a screen.
#include "cli/Comandos.h"

#include "core/Configuracao.h"
#include "core/LogErro.h"
#include "core/Sinais.h"
#include "core/Sistema.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>

namespace kdvl::cli {
namespace {

std::map<QString, TComandoCli>& Registro() {
    static std::map<QString, TComandoCli> r;
    return r;
}

void Ajuda() {
    Escrever(QStringLiteral("Uso: kdvl-cli [--home PASTA] COMANDO [ARGUMENTOS]\n"));
    Escrever(QStringLiteral("A pasta do programa é KDVL_HOME quando definida, senão --home, senão a pasta do executável (instalado: ~/.local/share/KDVL).\n"));
    Escrever(QStringLiteral("Comandos:"));
    for (const auto& [nome, c] : Registro())
        Escrever(QStringLiteral("  %1 %2\n      %3").arg(nome, c.uso, c.descricao));
}

}  // namespace

void RegistrarComando(TComandoCli comando) { Registro()[comando.nome] = std::move(comando); }

void Escrever(const QString& texto) {
    const QByteArray b = (texto + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

void EscreverErro(const QString& texto) {
    const QByteArray b = (texto + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
}

bool SaidaErroEhTerminal() { return ::isatty(STDERR_FILENO) != 0; }

// The command named on the line, read before Qt starts: the first word that
// is not an option (--home takes a value).
QString NomeComandoDaLinha(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--home")) {
            ++i;
            continue;
        }
        if (!a.startsWith(QStringLiteral("--"))) return a;
    }
    return QString();
}

namespace {

// On the signal thread. A running import is cancelled and finishes on its own
// (rollback, its message, exit 130/143); anything else ends at once. A second
// signal never waits.
void AoReceberSinal(int sinal) {
    if (QuantidadeSinais() == 1 && CancelarOperacaoAtiva()) return;
    EscreverErro(QStringLiteral("Interrompido por %1.").arg(NomeSinal(sinal)));
    std::_Exit(CodigoSaidaSinal(SinalRecebido()));
}

// Whether the command named on the line (after the leading options) draws pages.
bool PrecisaGui(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--home")) {
            ++i;
            continue;
        }
        if (a.startsWith(QStringLiteral("--"))) continue;
        const auto it = Registro().find(a);
        return it != Registro().end() && it->second.precisaGui;
    }
    return false;
}

}  // namespace

}  // namespace kdvl::cli

int main(int argc, char** argv) {
    using namespace kdvl;
    using namespace kdvl::cli;
    // Before anything starts a thread (the database engine installs handlers of its own).
    BloquearSinaisTermino();
    // The commands that draw pages need fonts, hence a GUI application; without
    // a display it draws offscreen.
    const bool gui = PrecisaGui(argc, argv);
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session the GUI application would warn about its runtime folder on every run.
    if (gui && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray pasta = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(::getuid());
        if (QDir().mkpath(QString::fromLocal8Bit(pasta)) &&
            QFile::setPermissions(QString::fromLocal8Bit(pasta), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", pasta);
    }
    std::unique_ptr<QCoreApplication> aplicacao =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *aplicacao;
    EsperarSinais(AoReceberSinal);
    QCoreApplication::setApplicationName(kTituloAplicacao);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QStringList args = app.arguments().mid(1);
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opcao = args.takeFirst();
        if (opcao == QStringLiteral("--home") && !args.isEmpty()) {
            DefinirPastaPrograma(args.takeFirst());
        } else if (opcao == QStringLiteral("--help")) {
            Ajuda();
            return 0;
        } else {
            EscreverErro(QStringLiteral("Opção desconhecida: %1").arg(opcao));
            return kSaidaUso;
        }
    }
    if (args.isEmpty()) {
        Ajuda();
        return kSaidaUso;
    }
    const QString nome = args.takeFirst();
    const auto it = Registro().find(nome);
    if (it == Registro().end()) {
        EscreverErro(QStringLiteral("Comando desconhecido: %1 (veja kdvl-cli --help)").arg(nome));
        return kSaidaUso;
    }
    const TComandoCli& comando = it->second;

    // Only what touches the program folder's database needs it alone; checks
    // and conversions may run side by side.
    std::unique_ptr<TTravaInstancia> trava;
    const bool usaPasta = comando.precisaBanco || comando.nome == QStringLiteral("init");
    if (usaPasta && QDir(PastaPrograma()).exists()) {
        trava = std::make_unique<TTravaInstancia>(PastaPrograma());
        if (trava->EmUso()) {
            EscreverErro(QStringLiteral("O programa já está em execução com a pasta %1.").arg(PastaPrograma()));
            return kSaidaPastaEmUso;
        }
        // What a run killed mid-way left in TEMP goes now that the folder is ours.
        if (comando.precisaBanco) EsvaziarTemp();
    }
    try {
        if (comando.precisaBanco) {
            QString mensagem;
            switch (ConectarBanco(&mensagem)) {
                case ResultadoConexao::Ok: break;
                case ResultadoConexao::SemConfiguracao:
                case ResultadoConexao::PastaInvalida:
                    EscreverErro(mensagem);
                    return kSaidaRecusada;
                case ResultadoConexao::ErroBanco:
                    // The message carries the cause itself when the log could not be written.
                    if (mensagem == kMensagemErroBanco)
                        mensagem += QStringLiteral(" (detalhes em %1)").arg(CaminhoPrograma(QStringLiteral("LogErro.log")));
                    EscreverErro(mensagem);
                    return kSaidaRecusada;
            }
        }
        const int r = comando.executar(args);
        DesconectarBanco();
        // A signal that came too late to cancel anything still ends with its status.
        if (SinalRecebido() != 0 && r == 0) {
            EscreverErro(QStringLiteral("Interrompido por %1.").arg(NomeSinal(SinalRecebido())));
            return CodigoSaidaSinal(SinalRecebido());
        }
        return r;
    } catch (const EUso& e) {
        EscreverErro(e.mensagem);
        EscreverErro(QStringLiteral("Uso: kdvl-cli %1 %2").arg(comando.nome, comando.uso));
        DesconectarBanco();
        return kSaidaUso;
    } catch (const std::exception& e) {
        RegistrarExcecao(e);
        EscreverErro(TextoExcecao(e));
        try {
            DesconectarBanco();
        } catch (...) {
        }
        return kSaidaRecusada;
    }
}
