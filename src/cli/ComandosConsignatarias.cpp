// download-consignees: the consignee-institution list from the bank's server.
#include "cli/Comandos.h"

#include "core/Progresso.h"
#include "core/Sinais.h"
#include "maintenance/DownloadConsignatarias.h"

namespace kdvl::cli {
namespace {

// --url and --timeout each need a value after them. A flag with no value, or any other argument,
// is a usage error.
int DownloadConsignees(const QStringList& args) {
    TDownloadConsignatarias download;
    QString endereco;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--url") && i + 1 < args.size()) {
            endereco = args[++i];
        } else if (a == QStringLiteral("--timeout") && i + 1 < args.size()) {
            bool ok = false;
            const double segundos = args[++i].toDouble(&ok);
            // Accepts seconds in (0, 3600], fractions included, converted to milliseconds: 2.5
            // becomes 2500.
            if (!ok || segundos <= 0 || segundos > 3600) throw EUso{QStringLiteral("Prazo inválido: %1 (segundos, até 3600).").arg(args[i])};
            download.PrazoMs = static_cast<int>(segundos * 1000);
        } else {
            throw EUso{QStringLiteral("Uso: download-consignees [--url ENDEREÇO] [--timeout SEGUNDOS]")};
        }
    }
    // Without --url the address comes from Configurar; with it, from ConfigurarEndereco. If
    // configuration fails, Atualizar is never called and ok stays false.
    const bool configurado = endereco.isEmpty() ? download.Configurar() : download.ConfigurarEndereco(endereco);
    TProgresso progresso;
    download.Progresso = &progresso;
    bool ok = false;
    if (configurado) {
        // The signal guard covers only the download.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = download.Atualizar();
    }
    // Cancellation is read from the download object and checked before the general failure, so it
    // gets the signal's exit code.
    if (!ok && download.Cancelado) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Atualização cancelada por %1: nada foi alterado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!ok) {
        QString causa;
        // The cause is the coded text, with Detalhe appended in parentheses. When there is no
        // coded cause, Detalhe stands alone.
        if (!download.CodigoCausa.isEmpty()) causa = TextoCodigo(download.CodigoCausa, download.ValoresCausa);
        if (!download.Detalhe.isEmpty())
            causa += causa.isEmpty() ? download.Detalhe : QStringLiteral(" (") + download.Detalhe + QStringLiteral(")");
        return EscreverRecusa({.codigo = CodigoOuFalha(download.CodigoMensagem), .detalheAbaixo = causa});
    }
    // 0792 is filled with the counts of included, altered and unchanged institutions.
    Escrever(TextoCodigo(QStringLiteral("0792"), {QString::number(download.Incluidas), QString::number(download.Alteradas),
                                                   QString::number(download.Inalteradas)}));
    Escrever(QStringLiteral("Cópia local: %1").arg(download.CopiaLocal));
    return 0;
}

const TRegistroComando kDownloadConsignees{
    {QStringLiteral("download-consignees"), QStringLiteral("[--url ENDEREÇO] [--timeout SEGUNDOS]"),
     QStringLiteral("Atualiza as instituições consignatárias com a lista do servidor da NORVA (endereço e nome do "
                    "arquivo no confServer.txt da pasta do programa, ou --url): inclui as novas, altera as descrições "
                    "mudadas, numa transação, e substitui a cópia local. O download inteiro tem um prazo (30 segundos; "
                    "--timeout muda) e um limite de tamanho. Recusado: saída 1 com 0505, 0506 ou 0507 e a causa, "
                    "nada alterado."),
     true, DownloadConsignees}};

}  // namespace
}  // namespace kdvl::cli
