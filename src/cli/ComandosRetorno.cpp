// import-guias: the bank's processed-guias file (or its rejection notice of a
// resend request).
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "exchange/ArqRetornoGuia.h"

#include <QFileInfo>

namespace kdvl::cli {
namespace {

// Exactly one non-option argument is accepted: the processed-guias file.
int ImportGuias(const QStringList& args) {
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        throw EUso{QStringLiteral("Informe o arquivo de guias processadas.")};
    TArqRetornoGuia retorno;
    // The path is made absolute before the importer receives it.
    retorno.NomeArquivo = QFileInfo(args.first()).absoluteFilePath();
    TProgresso progresso;
    retorno.Progresso = &progresso;
    bool ok = false;
    {
        // The canceller lives only for the `Importar` call, as in termination-file.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = retorno.Importar();
    }
    // Cancellation is checked first, so a cancelled import reports the signal even if the importer
    // also set a message code.
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Importação cancelada por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    // The rejection-notice check comes before the `ok` check, so a notice is handled here whether
    // or not `Importar` succeeded.
    if (retorno.AvisoRejeicao) {
        // Read as the notice reader reads it: one line per reason.
        if (!retorno.AvisoLido) {
            EscreverErro(QStringLiteral("O arquivo é um aviso de rejeição de solicitação de reenvio, e foi recusado."));
            EscreverErro(
                TextoCodigo(retorno.CodigoMensagem.isEmpty() ? QStringLiteral("0385") : retorno.CodigoMensagem));
            EscreverErro(QStringLiteral("Nenhum motivo foi gravado. A lista completa: kdvl-cli inconsistencies --kind 5"));
            return kSaidaRecusada;
        }
        Escrever(QStringLiteral("Aviso de rejeição da solicitação de reenvio %1 lido.").arg(retorno.IdentificadorArquivo));
        // Each reason's message number is zero-padded to four digits before lookup, e.g. 42
        // becomes "0042".
        for (const TArqReeenvioRejeitado::TRejeicao& r : retorno.Rejeicoes)
            Escrever(QStringLiteral("%1\t%2").arg(r.Linha).arg(
                TextoCodigo(QString::number(r.Mensagem).rightJustified(4, u'0'))));
        return 0;
    }
    if (!ok) {
        // A refused guias file without a code falls back to "0442" for the "last inconsistency"
        // text.
        const QString codigo = retorno.CodigoMensagem.isEmpty() ? QStringLiteral("0442") : retorno.CodigoMensagem;
        // Only the count and the last inconsistency are shown; the full list is left to the
        // inconsistencies command.
        EscreverErro(QStringLiteral("Arquivo recusado: %1 inconsistência(s); a última: %2")
                         .arg(retorno.QuantidadeInconsistencias)
                         .arg(TextoCodigo(codigo)));
        EscreverErro(QStringLiteral("Nada foi gravado. A lista completa: kdvl-cli inconsistencies --kind 5"));
        return kSaidaRecusada;
    }
    Escrever(QStringLiteral("Identificador: %1").arg(retorno.IdentificadorArquivo));
    Escrever(QStringLiteral("Guias gravadas: %1").arg(retorno.GuiasGravadas));
    Escrever(QStringLiteral("Trabalhadores gravados: %1").arg(retorno.TrabalhadoresGravados));
    Escrever(QStringLiteral("Vínculos recolhidos: %1").arg(retorno.VinculosRecolhidos));
    return 0;
}

const TRegistroComando kImportGuias{
    {QStringLiteral("import-guias"), QStringLiteral("ARQUIVO"),
     QStringLiteral("Importa o arquivo de guias processadas devolvido pelo banco: grava as guias com banco, agência e "
                    "datas, e passa os vínculos encerrados a recolhidos; imprime as guias gravadas e os vínculos "
                    "recolhidos. Saída 1 quando o arquivo é recusado (nada é gravado; kdvl-cli inconsistencies --kind 5 "
                    "lista as inconsistências). Um aviso de rejeição de reenvio é lido como em import-resend-notice."),
     true, ImportGuias}};

}  // namespace
}  // namespace kdvl::cli
