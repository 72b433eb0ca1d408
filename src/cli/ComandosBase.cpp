// init and message.
#include "cli/Comandos.h"

#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"

namespace kdvl::cli {
namespace {

int Init(const QStringList&) {
    const QString problema = ProblemaCaminhoPasta(PastaPrograma());
    if (!problema.isEmpty()) {
        EscreverErro(problema);
        return kSaidaRecusada;
    }
    const auto r = InicializarPastaPrograma([](const QString& etapa) {
        if (SaidaErroEhTerminal()) EscreverErro(QStringLiteral("Criando: %1").arg(etapa));
    });
    Escrever(QStringLiteral("Pasta do programa: %1").arg(PastaPrograma()));
    Escrever(r.iniCriado ? QStringLiteral("PSMN.ini criado") : QStringLiteral("PSMN.ini já existente"));
    for (const QString& p : r.pastasCriadas) Escrever(QStringLiteral("Pasta criada: %1").arg(p));
    Escrever(r.bancoCriado ? QStringLiteral("Banco de dados criado: %1").arg(CaminhoBancoDados())
                           : QStringLiteral("Banco de dados já existente: %1").arg(CaminhoBancoDados()));
    return 0;
}

int Message(const QStringList& args) {
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe o código da mensagem.")};
    const TMensagemMontada m = MontarMensagem(*BancoDados, args.first(), tmInformacao, args.mid(1));
    Escrever(m.texto);
    return 0;
}

const TRegistroComando kInit{{QStringLiteral("init"), QString(),
                              QStringLiteral("Cria a pasta do programa: PSMN.ini, BD/KDVL.FDB e as pastas de troca (só o que falta)."),
                              false, Init}};
const TRegistroComando kMessage{{QStringLiteral("message"), QStringLiteral("CODIGO [VALOR...]"),
                                 QStringLiteral("Mostra o texto da mensagem como a tela o mostraria."), true, Message}};

}  // namespace
}  // namespace kdvl::cli
