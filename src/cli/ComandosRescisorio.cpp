// termination-file: the termination collection file of the links in the open
// collection, packed into the envelope at the given path.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "exchange/ArqRescisorio.h"

#include <QDir>
#include <QFileInfo>

namespace kdvl::cli {
namespace {

int TerminationFile(const QStringList& args) {
    // Exactly one argument is accepted, the envelope path, and it must not look like an option.
    if (args.size() != 1) throw EUso{QStringLiteral("Informe o envelope a gerar (ARQUIVO.KDV).")};
    if (args.first().startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: %1").arg(args.first())};
    // The destination is resolved before generation, so a refused path ends the command before any
    // link is read.
    const auto destino = DestinoOuRecusa(args.first());
    if (!destino) return kSaidaRecusada;

    TArqRescisorio arquivo;
    arquivo.CaminhoEnvelope = *destino;
    TProgresso progresso;
    // The same progress object is shared by the generator and the signal canceller; it is local to
    // this function and outlives `Processar`.
    arquivo.Progresso = &progresso;
    bool ok = false;
    {
        // Ctrl-C and SIGTERM cancel as the progress window's "Cancelar" does.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = arquivo.Processar();
    }
    // Cancellation is checked before the ordinary failure. A failed run whose progress was
    // cancelled exits with the code derived from the received signal, which the help text gives as
    // 130 or 143.
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Geração cancelada por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!ok) {
        // A failure without its own code falls back to `kCodigoErroBanco`, so a message is always
        // built from some code.
        const QString codigo = arquivo.CodigoMensagem.isEmpty() ? kCodigoErroBanco : arquivo.CodigoMensagem;
        EscreverErro(MontarMensagem(*BancoDados, codigo, tmErro, arquivo.ValoresMensagem).texto);
        EscreverErro(QStringLiteral("Nada foi gravado. As inconsistências: kdvl-cli inconsistencies --kind 3"));
        return kSaidaRecusada;
    }
    // These counts are printed only after `Processar` succeeded, so they describe the envelope
    // actually written.
    Escrever(QStringLiteral("Identificador: %1").arg(arquivo.IdentificadorArquivo));
    Escrever(QStringLiteral("Estabelecimentos: %1").arg(arquivo.QuantidadeEmpresas));
    Escrever(QStringLiteral("Trabalhadores: %1").arg(arquivo.QuantidadeTrabalhadores));
    Escrever(QStringLiteral("Guias: %1").arg(arquivo.QuantidadeEmpresas));
    Escrever(QStringLiteral("Envelope: %1").arg(arquivo.CaminhoEnvelope));
    return 0;
}

const TRegistroComando kTerminationFile{
    {QStringLiteral("termination-file"), QStringLiteral("ARQUIVO.KDV"),
     QStringLiteral("Gera o arquivo rescisório (GuiaKDVL.GR) dos vínculos que participam do recolhimento aberto, grava "
                    "as guias e registra o arquivo, e o empacota no envelope ARQUIVO.KDV (um arquivo que já exista é "
                    "substituído). Imprime o identificador e o número de estabelecimentos, trabalhadores e guias. Na "
                    "falha, saída 1 com a mensagem: nada é gravado (só as inconsistências, tipo 3). Ctrl-C ou SIGTERM "
                    "cancelam sem gravar nada (saída 130 ou 143). Os vínculos continuam participando: o fechamento do "
                    "movimento é quem os passa a fechados."),
     true, TerminationFile}};

}  // namespace
}  // namespace kdvl::cli
