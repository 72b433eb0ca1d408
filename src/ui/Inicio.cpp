#include "Inicio.h"

#include "Configuracao.h"
#include "DBUtils.h"
#include "DialogoMensagem.h"
#include "Principal.h"
#include "Sistema.h"

#include <QLocale>
#include <QMessageBox>

namespace kdvl {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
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

    TTravaInstancia trava(PastaPrograma());
    if (trava.EmUso()) {
        QMessageBox::information(nullptr, kTituloAplicacao,
                                 QStringLiteral("O programa já está em execução nesta pasta:\n%1").arg(PastaPrograma()));
        return 0;
    }

    QString mensagem;
    switch (ConectarBanco(&mensagem)) {
        case ResultadoConexao::Ok: break;
        case ResultadoConexao::SemConfiguracao:
            QMessageBox::critical(nullptr, kLegendaSemIni, kTextoSemIni);
            return 1;
        case ResultadoConexao::ErroBanco:
            QMessageBox::critical(nullptr, kTituloAplicacao, mensagem);
            return 1;
    }
    CriarPastasTroca();

    // The first-run wizard takes this place once it exists; until then the main
    // window opens on any register.
    TfrmPrincipal principal;
    principal.show();
    if (!principal.ArvoreMontada())
        QMessageBox::information(&principal, kTituloAplicacao,
                                 QStringLiteral("Não foi possível montar a árvore do cadastro: não existe responsável "
                                                "cadastrado ou a leitura do banco de dados falhou (veja LogErro.log)."));
    const int r = QApplication::exec();
    DesconectarBanco();
    return r;
}

}  // namespace kdvl
