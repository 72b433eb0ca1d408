#include "ui/Inicio.h"

#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "ui/DialogoMensagem.h"
#include "ui/EncerramentoSinal.h"
#include "ui/Principal.h"
#include "core/Sistema.h"
#include "core/Sinais.h"

#include <QLocale>
#include <QMessageBox>

namespace kdvl {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    // QSettings keeps the window's geometry under these names.
    setOrganizationName(kOrganizacaoAplicacao);
    setApplicationName(kTituloAplicacao);
    setApplicationDisplayName(kTituloAplicacao);
}

bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        TratarExcecao(e);
    } catch (...) {
        TratarExcecao(std::runtime_error("Exceção desconhecida"));
    }
    return false;
}

int IniciarSistema() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    InstalarGanchosInterface();
    InstalarEncerramentoPorSinal();

    TTravaInstancia trava(PastaPrograma());
    if (trava.EmUso()) {
        QMessageBox::information(nullptr, kTituloAplicacao,
                                 QStringLiteral("O programa já está em execução nesta pasta:\n%1").arg(PastaPrograma()));
        return 0;
    }
    EsvaziarTemp();  // what a run killed mid-way left there

    QString mensagem;
    switch (ConectarBanco(&mensagem)) {
        case ResultadoConexao::Ok: break;
        case ResultadoConexao::SemConfiguracao:
            QMessageBox::critical(nullptr, kLegendaSemIni, kTextoSemIni);
            return 1;
        case ResultadoConexao::ErroBanco:
        case ResultadoConexao::PastaInvalida:
            QMessageBox::critical(nullptr, kTituloAplicacao, mensagem);
            return 1;
    }
    CriarPastasTroca();

    // The first-run wizard takes this place once it exists; until then the main
    // window opens on any register, an empty one on the responsible-party frame.
    TfrmPrincipal principal;
    principal.show();
    DefinirJanelaEncerravel(&principal);
    if (!principal.ArvoreMontada() && !principal.RegistroVazio())
        QMessageBox::critical(&principal, kTituloAplicacao, kTextoFalhaLeituraCadastro);
    const int r = QApplication::exec();
    DefinirJanelaEncerravel(nullptr);
    DesconectarBanco();
    return SinalEncerramento() != 0 ? CodigoSaidaSinal(SinalEncerramento()) : r;
}

}  // namespace kdvl
