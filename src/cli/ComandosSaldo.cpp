// load-balances, pending-balances and confirm-balances: the bank's balance file
// and the accounts it held back because their links were already in a collection.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "exchange/ArqCargaSaldo.h"
#include "register/EstadoMovimento.h"

#include <QDateTime>
#include <QFileInfo>

namespace kdvl::cli {
namespace {

// Formats cents as units.cents, padding the cents to two digits. For non-negative amounts, 12345
// gives "123.45" and 5 gives "0.05".
QString Valor(qint64 centavos) {
    return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

int LoadBalances(const QStringList& args) {
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        throw EUso{QStringLiteral("Informe o arquivo de saldo rescisório.")};
    TArqCargaSaldo carga;
    carga.NomeArquivo = QFileInfo(args.first()).absoluteFilePath();
    // The load is stamped with the current local date and time at the start of the command.
    carga.DataCarga = DataHoraDeQDateTime(QDateTime::currentDateTime());
    TProgresso progresso;
    carga.Progresso = &progresso;
    {
        TCancelamentoPorSinal cancelamento(progresso);
        // The return value of `Importar` is not used; `Carregado` is what decides success below.
        carga.Importar();
    }
    // Cancellation is checked first, as in the other importing commands.
    if (!carga.Carregado && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Carga cancelada por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!carga.Carregado) {
        // A positive `UltimaMensagem` is shown as a zero-padded four-digit code, e.g. 7 becomes
        // "0007". Otherwise the text comes from `CodigoOuFalha` applied to `CodigoMensagem`.
        const QString ultima = carga.UltimaMensagem > 0 ? QString::number(carga.UltimaMensagem).rightJustified(4, u'0')
                                                        : CodigoOuFalha(carga.CodigoMensagem);
        EscreverErro(QStringLiteral("Arquivo recusado: %1 inconsistência(s); a última: %2")
                         .arg(carga.QuantidadeInconsistencias)
                         .arg(TextoCodigo(ultima)));
        EscreverErro(QStringLiteral("Nada foi gravado. A lista completa: kdvl-cli inconsistencies --kind 2"));
        return kSaidaRecusada;
    }
    Escrever(QStringLiteral("Contas gravadas: %1").arg(carga.ContasGravadas));
    Escrever(QStringLiteral("Contas pendentes: %1").arg(carga.Pendentes.size()));
    Escrever(QStringLiteral("Vínculos atualizados: %1").arg(carga.VinculosAtualizados));
    // A successful load may still carry a message code. It is printed on the error stream, but the
    // exit code stays 0.
    if (!carga.CodigoMensagem.isEmpty()) EscreverErro(TextoCodigo(carga.CodigoMensagem));
    // The hint points to pending-balances only when the load held back some accounts for
    // confirmation.
    if (carga.ContasPendentes())
        EscreverErro(QStringLiteral("Vínculos em movimento aguardam confirmação: kdvl-cli pending-balances"));
    return 0;
}

int PendingBalances(const QStringList& args) {
    if (!args.isEmpty()) throw EUso{QStringLiteral("pending-balances não recebe argumentos.")};
    for (const TContaCarregada& a : LerSaldosPendentes()) {
        // The link's current movement state is read at listing time, so it can differ from the
        // state when the balance was loaded.
        const int estado = EstadoMovimento::Ler(*BancoDados, a.Chave);
        Escrever(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(a.Chave.Texto(), QString::number(a.ContaEmpregado).rightJustified(11, u'0'), Valor(a.SaldoCentavos))
                     .arg(estado));
    }
    return 0;
}

int ConfirmBalances(const QStringList& args) {
    QStringList resto = args;
    const bool todos = resto.removeAll(QStringLiteral("--all")) > 0;
    for (const QString& a : resto)
        if (a.startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: %1").arg(a)};
    // Exactly one of `--all` or keys must be given. `--all` together with keys, or neither, makes
    // both sides equal and is refused.
    if (todos == !resto.isEmpty()) throw EUso{QStringLiteral("Informe --all ou as chaves dos vínculos.")};
    std::vector<TContaCarregada> pendentes = LerSaldosPendentes();
    QList<TChaveVinculo> vinculos;
    if (todos) {
        // With `--all`, the keys of the pending accounts are collected in their order without
        // repeats, so a link with several pending accounts is confirmed once.
        for (const TContaCarregada& a : pendentes)
            if (!vinculos.contains(a.Chave)) vinculos << a.Chave;
    } else {
        for (const QString& texto : resto) {
            TChaveVinculo chave;
            if (!TChaveVinculo::LerTexto(texto, &chave))
                throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
            // The admission value is floored before it is compared with the pending keys through
            // ==, so a fractional part in the parsed value does not block a match.
            chave.Admissao = std::floor(chave.Admissao);
            bool pendente = false;
            for (const TContaCarregada& a : pendentes) pendente = pendente || a.Chave == chave;
            // A key with no pending account stops the command before anything is confirmed.
            if (!pendente) {
                EscreverErro(QStringLiteral("Vínculo sem saldo pendente: %1. Nada foi gravado.").arg(texto));
                return kSaidaRecusada;
            }
            vinculos << chave;
        }
    }
    TResultadoConfirmacao r;
    // On refusal only the code and the "Nada foi gravado." note are written.
    if (!ConfirmarSaldosPendentes(pendentes, vinculos, r))
        return EscreverRecusa({.codigo = r.CodigoMensagem, .detalheAbaixo = QStringLiteral("Nada foi gravado.")});
    // The pending list is written back after a successful confirmation. A failure there is
    // reported but still exits 0, since the confirmation itself already returned true.
    if (!GravarSaldosPendentes(pendentes))
        EscreverErro(QStringLiteral("A lista de saldos pendentes não pôde ser atualizada."));
    Escrever(QStringLiteral("Vínculos atualizados: %1").arg(r.Vinculos));
    Escrever(QStringLiteral("Contas gravadas: %1").arg(r.Contas));
    // When the confirmation reports a divergence, the text of code "0253" goes to the error
    // stream; the exit code stays 0.
    if (!r.SemDivergencia) EscreverErro(TextoCodigo(QStringLiteral("0253")));
    return 0;
}

const TRegistroComando kLoadBalances{
    {QStringLiteral("load-balances"), QStringLiteral("ARQUIVO"),
     QStringLiteral("Carrega o arquivo de saldo rescisório do banco: substitui as contas de cada vínculo e guarda as de "
                    "vínculos em movimento (participando, fechado ou recolhido) para confirmação; imprime as contas "
                    "gravadas, as pendentes e os vínculos atualizados, e remove o arquivo carregado. Saída 1 quando o "
                    "arquivo é recusado (nada é gravado; kdvl-cli inconsistencies --kind 2 lista as inconsistências)."),
     true, LoadBalances}};

const TRegistroComando kPendingBalances{
    {QStringLiteral("pending-balances"), QString(),
     QStringLiteral("Lista as contas guardadas para confirmação, uma por linha: CHAVE, conta do trabalhador, saldo e o "
                    "estado atual do vínculo (-1 quando o vínculo não existe mais)."),
     true, PendingBalances}};

const TRegistroComando kConfirmBalances{
    {QStringLiteral("confirm-balances"), QStringLiteral("--all | CHAVE..."),
     QStringLiteral("Confirma as contas pendentes dos vínculos (CHAVE como em calculate): substitui as contas do vínculo "
                    "por todas as pendentes, limpa o cálculo de um vínculo fechado ou recolhido e devolve o vínculo ao "
                    "estado 0, tudo numa transação."),
     true, ConfirmBalances}};

}  // namespace
}  // namespace kdvl::cli
