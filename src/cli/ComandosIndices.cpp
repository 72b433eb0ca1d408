// import-indices: the index tables replaced from the bank's archive.
#include "cli/Comandos.h"

#include "core/Datas.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "core/Sistema.h"
#include "maintenance/ImportacaoIndices.h"

#include <QFileInfo>

namespace kdvl::cli {
namespace {

// Takes exactly one argument, the archive path, and refuses anything that looks like an option.
// The path is made absolute before the import sees it, so a relative name resolves against the
// current directory.
int ImportIndices(const QStringList& args) {
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        throw EUso{QStringLiteral("Informe o arquivo de índices (IndicesKDVL.zip ou IND_KDVL.ZIP).")};
    TImportacaoIndices importacao;
    TProgresso progresso;
    // The progress object is attached before the import starts, so the signal guard below can
    // cancel the running import through it.
    importacao.Progresso = &progresso;
    bool ok = false;
    {
        // The guard exists only for this block. Ctrl-C or SIGTERM therefore cancels just the
        // import call, and signal handling ends before any output is written.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = importacao.ImportarIndices(QFileInfo(args.first()).absoluteFilePath());
    }
    // Cancellation is tested before the generic failure. A cancelled import exits with the
    // signal's code (130 or 143) rather than 1.
    if (!ok && importacao.Cancelado) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Importação cancelada por %1: nada foi alterado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!ok) {
        // The cause below the message: which entry, file or line, and why.
        QString causa;
        // The cause is shown only when its code differs from the headline code, so the same
        // message is never printed twice.
        if (!importacao.CodigoCausa.isEmpty() && importacao.CodigoCausa != importacao.CodigoMensagem)
            causa = TextoCodigo(importacao.CodigoCausa, importacao.ValoresCausa);
        // With a cause, the detail goes in parentheses after it ("cause (detail)"). Without one,
        // the detail stands alone.
        if (!importacao.Detalhe.isEmpty())
            causa += (causa.isEmpty() ? QString() : QStringLiteral(" (")) + importacao.Detalhe + (causa.isEmpty() ? QString() : QStringLiteral(")"));
        return EscreverRecusa({.forma = TFormaRecusa::Texto,
                               .codigo = QStringLiteral("TI") + CodigoOuFalha(importacao.CodigoMensagem),
                               .detalheAbaixo = causa});
    }
    for (const auto& r : importacao.Resumo) Escrever(QStringLiteral("%1: %2 linhas importadas").arg(r.tabela).arg(r.linhas));
    // A non-positive edital date means the pro-rata table came empty, so no date is printed.
    Escrever(QStringLiteral("Data do edital: %1")
                 .arg(importacao.DataEditalImportada > 0 ? DataParaTexto(importacao.DataEditalImportada)
                                                         : QStringLiteral("nenhuma (tabela de pró-rata vazia)")));
    Escrever(QStringLiteral("Abertura do recolhimento removida: abra o movimento com uma nova data de recolhimento."));
    return 0;
}

const TRegistroComando kImportIndices{
    {QStringLiteral("import-indices"), QStringLiteral("ARQUIVO.zip"),
     QStringLiteral("Substitui as tabelas de índices (dias úteis, guia rescisória, simplificado e pró-rata) pelas do "
                    "arquivo de índices (IndicesKDVL.zip ou IND_KDVL.ZIP): confere as oito entradas e os arquivos de "
                    "controle, remove a abertura do recolhimento e recalcula os complementos de saldo, tudo numa "
                    "transação. Mostra as linhas por tabela e a nova data do edital. Recusado: saída 1 com TI0192 "
                    "e a causa, nada alterado; Ctrl-C ou SIGTERM desfazem tudo (saída 130 ou 143)."),
     true, ImportIndices}};

}  // namespace
}  // namespace kdvl::cli
