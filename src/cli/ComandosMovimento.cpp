// collection: the collection movement — opening, status, simulation, closing and
// withdrawal.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"

#include "calculation/Movimento.h"
#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "core/Sistema.h"
#include "exchange/Fechamento.h"
#include "register/EstadoMovimento.h"
#include "register/Participacao.h"
#include "register/ChaveVinculo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <tuple>

namespace kdvl::cli {
namespace {

// Formats cents as units and two-digit cents, with the sign handled apart so that % on a negative
// value gives no negative digits. For example, -1234 becomes "-12.34" and 5 becomes "0.05".
QString Valor(qint64 c) {
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3").arg(c < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// The movement needs the register's responsible party (the tree is not built).
bool ConferirResponsavel() {
    // On false, the error line has already been written. Every caller then returns kSaidaRecusada
    // without printing anything more.
    if (TCadastroMovimento::HaResponsavel()) return true;
    EscreverErro(QStringLiteral("Não foi possível montar a árvore: não existe responsável cadastrado ou a consulta falhou."));
    return false;
}

// The links taken out of the movement, one line each on standard error.
void RelatarFalhas(const TMovimento& m) {
    // Each failure is one stderr line: the link key, a tab, then the texts of all its codes joined
    // by " | ".
    for (const TFalhaMovimento& f : m.Falhas) {
        QStringList textos;
        for (const QString& c : f.Codigos) textos << TextoCodigo(c);
        EscreverErro(f.Chave.Texto() + u'\t' + textos.join(QStringLiteral(" | ")));
    }
}

// Only Tipo and Inscricao are written, and only on success. On a parse failure the key is left
// untouched and false is returned.
bool LerEmpresa(const QString& texto, TChaveVinculo* chave) {
    const auto c = LerTipoInscricao(texto);
    if (c) {
        chave->Tipo = c->tipo;
        chave->Inscricao = c->inscricao;
    }
    return c.has_value();
}

// ---------------------------------------------------------------- open

int Abrir(const QStringList& args) {
    // The date defaults to DataNaoConvertida. Blank text becomes DataNula and a valid dd/MM/yyyy
    // becomes a date. Invalid text such as "31/02/2024" is not refused here: it reaches
    // SalvarAbertura as DataNaoConvertida, and the refusal comes from the movement's message code.
    if (args.size() != 1) throw EUso{QStringLiteral("Informe a data de recolhimento: dd/mm/aaaa.")};
    const QString texto = args.first().trimmed();
    double data = DataNaoConvertida;
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (texto.isEmpty())
        data = DataNula;
    else if (d.isValid())
        data = DataDeQDate(d);
    TMovimento movimento;
    if (!movimento.SalvarAbertura(data))
        return EscreverRecusa(
            {.codigo = CodigoOuFalha(movimento.CodigoMensagem), .valores = movimento.ValoresMensagem});
    Escrever(QStringLiteral("Movimento aberto: pagamento=%1").arg(DataParaTexto(data)));
    return 0;
}

// ---------------------------------------------------------------- status

int Situacao(const QStringList& args) {
    if (!args.isEmpty()) throw EUso{QStringLiteral("status não recebe argumentos.")};
    // DataPagamentoSistema has to be loaded before it is read. A non-positive value prints as an
    // empty date.
    CarregarDataPagamento();
    Escrever(QStringLiteral("pagamento=%1").arg(DataPagamentoSistema > 0 ? DataParaTexto(DataPagamentoSistema) : QString()));
    // One counter for each of the four movement states 0 to 3. They are zero-initialised, so a
    // state with no links prints links=0.
    int quantidade[4] = {};
    EstadoMovimento::ContarPorEstado(*BancoDados, quantidade);
    for (int e = 0; e <= 3; ++e) Escrever(QStringLiteral("estado\t%1\tlinks=%2").arg(e).arg(quantidade[e]));
    return 0;
}

// ---------------------------------------------------------------- simulate

int Simular(const QStringList& args) {
    // The accepted forms are: no arguments (every link), "--establishment TIPO:INSCRICAO", or one
    // link key. Any other two-argument combination, or three or more arguments, falls through to
    // the usage error.
    TEscopoMovimento escopo = TEscopoMovimento::Todos;
    TChaveVinculo alvo;
    if (args.size() == 2 && args[0] == QStringLiteral("--establishment")) {
        if (!LerEmpresa(args[1], &alvo)) throw EUso{QStringLiteral("Estabelecimento inválido: %1 (TIPO:INSCRICAO)").arg(args[1])};
        escopo = TEscopoMovimento::Empresa;
    } else if (args.size() == 1) {
        if (!TChaveVinculo::LerTexto(args[0], &alvo))
            throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(args[0])};
        escopo = TEscopoMovimento::Vinculo;
    } else if (!args.isEmpty()) {
        throw EUso{QStringLiteral("Informe nada (todos), --establishment TIPO:INSCRICAO ou uma chave de vínculo.")};
    }
    if (!ConferirResponsavel()) return kSaidaRecusada;
    TMovimento movimento;
    const bool ok = movimento.Simular(escopo, alvo);
    // The lines are copied and sorted lexicographically by type, registration, PIS, category and
    // admission. The output order therefore does not depend on how Simular produced them.
    std::vector<TLinhaSimulacao> linhas = movimento.Linhas;
    std::sort(linhas.begin(), linhas.end(), [](const TLinhaSimulacao& a, const TLinhaSimulacao& b) {
        return std::tie(a.Chave.Tipo, a.Chave.Inscricao, a.Chave.Pis, a.Chave.Categoria, a.Chave.Admissao) <
               std::tie(b.Chave.Tipo, b.Chave.Inscricao, b.Chave.Pis, b.Chave.Categoria, b.Chave.Admissao);
    });
    // The total is summed in cents, like each line. The summary line appears only when at least
    // one line exists.
    qint64 total = 0;
    for (const TLinhaSimulacao& l : linhas) {
        Escrever(l.Chave.Texto() + QStringLiteral("\ttotal=") + Valor(l.Total));
        total += l.Total;
    }
    if (!linhas.empty()) Escrever(QStringLiteral("total=%1\tlinks=%2").arg(Valor(total)).arg(linhas.size()));
    // The computed lines are printed even when the simulation fails. The failed links and the
    // calculation failure follow on stderr before the refusal.
    if (ok) return 0;
    RelatarFalhas(movimento);
    // The calculation failure is printed only when it names a worker, that is, when its Pis is
    // positive.
    if (movimento.FalhaCalculo.Pis > 0) EscreverErro(movimento.FalhaCalculo.Texto());
    return EscreverRecusa({.codigo = CodigoOuFalha(movimento.CodigoMensagem), .valores = movimento.ValoresMensagem});
}

// ---------------------------------------------------------------- close

int Fechar(const QStringList& args) {
    QStringList resto = args;
    // "--stages" may appear before or after the path. Every occurrence is removed, and exactly one
    // argument must be left.
    const bool etapas = resto.removeAll(QStringLiteral("--stages")) > 0;
    if (resto.size() != 1) throw EUso{QStringLiteral("Informe o envelope a gerar (ARQUIVO.KDV).")};
    if (resto.first().startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: %1").arg(resto.first())};
    // The destination is checked first, so a bad path is refused before the register or the
    // participants are read.
    const auto destino = DestinoOuRecusa(resto.first());
    if (!destino) return kSaidaRecusada;
    // Stage messages go to stderr only with --stages or when stderr is a terminal. Piped runs stay
    // quiet unless they ask for the messages.
    auto etapa = [&](const QString& texto) {
        if (etapas || SaidaErroEhTerminal()) EscreverErro(texto);
    };
    if (!ConferirResponsavel()) return kSaidaRecusada;
    etapa(QStringLiteral("Conferindo participantes"));
    TMovimento movimento;
    // The participants are checked before any closing object exists. A failure lists the offending
    // links and exits without writing the envelope.
    if (!movimento.ConferirFechamento()) {
        RelatarFalhas(movimento);
        return EscreverRecusa(
            {.codigo = CodigoOuFalha(movimento.CodigoMensagem), .valores = movimento.ValoresMensagem});
    }

    TFechamento fechamento;
    fechamento.CaminhoEnvelope = *destino;
    TProgresso progresso;
    fechamento.Progresso = &progresso;
    etapa(QStringLiteral("Calculando KDVL"));
    bool ok = false;
    {
        // Ctrl-C and SIGTERM cancel as the progress window's "Cancelar" does.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = fechamento.Fechar();
    }
    // Cancellation is read from the progress object that the signal guard set. It is told apart
    // from an ordinary refusal so that the exit code reflects the signal.
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Fechamento cancelado por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!ok) {
        EscreverRecusa({.codigo = CodigoOuFalha(fechamento.CodigoMensagem), .valores = fechamento.ValoresMensagem});
        EscreverErro(QStringLiteral("Nada foi gravado. As inconsistências: kdvl-cli inconsistencies --kind 3"));
        return kSaidaRecusada;
    }
    Escrever(QStringLiteral("Identificador: %1").arg(fechamento.Identificador));
    Escrever(QStringLiteral("Estabelecimentos: %1").arg(fechamento.QuantidadeEmpresas));
    Escrever(QStringLiteral("Trabalhadores: %1").arg(fechamento.QuantidadeTrabalhadores));
    Escrever(QStringLiteral("Guias: %1").arg(fechamento.QuantidadeEmpresas));
    Escrever(QStringLiteral("Envelope: %1").arg(fechamento.CaminhoEnvelope));
    Escrever(QStringLiteral("Vínculos fechados: %1; movimento encerrado (nova abertura necessária).").arg(fechamento.VinculosFechados));
    return 0;
}

// ---------------------------------------------------------------- withdraw

int Retirar(const QStringList& args) {
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe --all, --establishment TIPO:INSCRICAO ou chaves de vínculo.")};
    struct TAlvo {
        TEscopoMovimento escopo;
        TChaveVinculo chave;
        QString texto;
    };
    QList<TAlvo> alvos;
    if (args.first() == QStringLiteral("--all")) {
        if (args.size() != 1) throw EUso{QStringLiteral("--all não recebe outros argumentos.")};
        alvos.append({TEscopoMovimento::Todos, {}, QStringLiteral("--all")});
    } else if (args.first() == QStringLiteral("--establishment")) {
        TChaveVinculo c;
        if (args.size() != 2 || !LerEmpresa(args[1], &c))
            throw EUso{QStringLiteral("Informe um estabelecimento: TIPO:INSCRICAO.")};
        alvos.append({TEscopoMovimento::Empresa, c, args[1]});
    } else {
        for (const QString& texto : args) {
            TChaveVinculo c;
            if (!TChaveVinculo::LerTexto(texto, &c))
                throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
            // The refusal item is the key re-rendered by Texto(), not the text as typed. Leading
            // zeros and spacing may therefore differ from the input.
            alvos.append({TEscopoMovimento::Vinculo, c, c.Texto()});
        }
    }
    if (!ConferirResponsavel()) return kSaidaRecusada;
    int recusados = 0, retirados = 0;
    // Each target gets a fresh TMovimento. A refused target is reported and counted, and the
    // remaining targets are still processed.
    for (const TAlvo& a : alvos) {
        TMovimento movimento;
        if (movimento.Retirar(a.escopo, a.chave)) {
            retirados += movimento.QuantidadeRetirados;
            continue;
        }
        ++recusados;
        EscreverRecusa({.forma = TFormaRecusa::Item,
                        .item = a.texto,
                        .codigo = movimento.CodigoMensagem,
                        .valores = movimento.ValoresMensagem});
    }
    Escrever(QStringLiteral("Vínculos retirados: %1; recusados: %2.").arg(retirados).arg(recusados));
    // The summary is always printed. The exit code is 1-style refusal only when at least one
    // target failed.
    return recusados > 0 ? kSaidaRecusada : 0;
}

// ---------------------------------------------------------------- collection

int Collection(const QStringList& args) {
    // The first argument picks the subcommand, and the remaining arguments go to its handler,
    // which checks their count itself.
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe open, status, simulate, close ou withdraw.")};
    const QString sub = args.first();
    const QStringList resto = args.mid(1);
    if (sub == QStringLiteral("open")) return Abrir(resto);
    if (sub == QStringLiteral("status")) return Situacao(resto);
    if (sub == QStringLiteral("simulate")) return Simular(resto);
    if (sub == QStringLiteral("close")) return Fechar(resto);
    if (sub == QStringLiteral("withdraw")) return Retirar(resto);
    throw EUso{QStringLiteral("Subcomando desconhecido: %1").arg(sub)};
}

const TRegistroComando kCollection{
    {QStringLiteral("collection"),
     QStringLiteral("open dd/mm/aaaa | status | simulate [--establishment TIPO:INSCRICAO | CHAVE] | close ARQUIVO.KDV [--stages] | "
                    "withdraw --all | --establishment TIPO:INSCRICAO | CHAVE..."),
     QStringLiteral("O movimento de recolhimento. open: grava a abertura com a data de recolhimento (conferida na tabela "
                    "de índices). status: a data de recolhimento e os vínculos por estado. simulate: calcula os vínculos "
                    "participantes (CHAVE, TAB, total=V, em ordem de chave, e a linha do total); os que falham nas "
                    "regras saem do movimento e são listados na saída de erro com o código. close: confere os "
                    "participantes, gera o arquivo rescisório no envelope ARQUIVO.KDV, fecha os vínculos e remove a "
                    "abertura, tudo numa transação (falha ou Ctrl-C: nada é gravado). withdraw: retira a participação "
                    "ou o fechamento (todos, um estabelecimento ou os vínculos dados), recalcula os complementos e "
                    "exclui as alterações cadastrais do escopo. Saída 1 com a mensagem quando recusado."),
     true, Collection}};

}  // namespace
}  // namespace kdvl::cli
