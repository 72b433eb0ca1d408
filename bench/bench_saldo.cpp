// Load of the bank's balance file: a register of N links in E establishments
// (generated payroll imported by kdvl-cli) asks the balance of all of them with
// `kdvl-cli request-balance --all`; the bank's answer gives every requested
// link one account and two of every three links a second one (one in a hundred
// of those under another name, a change for the user to confirm), and is
// loaded with `kdvl-cli load-balances`. The rows the load wrote (accounts, the
// links' base balances, the name changes) are then written again by bare
// literal INSERTs into the register as it was before the load; prints both
// times, their ratio and the load's peak memory.
//
//   bench_saldo [--links N] [--establishments E] [--dir PASTA]
//   (default 60000 links in 600 establishments: 100000 accounts)
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "exchange/Arquivo.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/SolicitacaoSaldo.h"
#include "tools/IndicesFicticios.h"

#include "ApoioBench.h"
#include "../tests/support/CargaSaldoTeste.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <numeric>
#include <sys/resource.h>

using namespace kdvl;
using namespace kdvl::bench;
namespace cs = kdvl::teste::saldo;

namespace {

// What the load writes: the accounts, the base balance of their links, the
// bank's other names of a worker.
const QStringList kTabelasSaldo{QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO"),
                                QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL")};

// The bank's answer to the register's last balance request, written into the
// folder the load reads from; `contas` gets the number of accounts.
QString RespostaDoBanco(const QString& pasta, const QString& envelope, int* contas) {
    Conectar(pasta);
    auto ds = BancoDados->Consultar(QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO FROM SFGTBG13_ARQUIVO "
                                                   "ORDER BY DT_GERACAO_ARQUIVO DESC"));
    ds->Primeiro();
    if (ds->Fim()) Falhar(QStringLiteral("a solicitação não foi registrada"));
    const QString identificador = ds->Campo(0).Texto().trimmed();
    QHash<QString, QString> nomes;
    auto empregados = BancoDados->Consultar(QStringLiteral("SELECT NU_PIS, NO_EMPREGADO FROM SFGTBG03_EMPREGADO"));
    for (empregados->Primeiro(); !empregados->Fim(); empregados->Proximo())
        nomes.insert(cs::Z(empregados->Campo(0).Inteiro64(), 11), empregados->Campo(1).Texto().trimmed());
    DesconectarBanco();

    const QString saida = QDir(pasta).filePath(QStringLiteral("pedido"));
    QDir().mkpath(saida);
    if (!ExtrairArquivoEnvelope(envelope, identificador, kArquivoSolicitacaoSaldo, saida))
        Falhar(QStringLiteral("a solicitação %1 não saiu do envelope").arg(identificador));
    QFile f(QDir(saida).filePath(kArquivoSolicitacaoSaldo));
    if (!f.open(QIODevice::ReadOnly)) Falhar(QStringLiteral("solicitação ilegível"));
    // The request by position: 1 type, 2 registration type, 3-16 registration,
    // 17-27 PIS, 28-29 category, 30-37 admission.
    QList<QPair<QString, QString>> empresas;
    QList<cs::TContaBanco> respostas;
    int vinculo = 0;
    for (const QString& l : DividirLinhas(f.readAll())) {
        if (l.startsWith(u'1')) empresas << qMakePair(l.mid(1, 1), l.mid(2, 14));
        if (!l.startsWith(u'2')) continue;
        cs::TContaBanco c{l.mid(1, 1), l.mid(2, 14), l.mid(16, 11), l.mid(27, 2), l.mid(29, 8), {}};
        c.nome = nomes.value(c.pis);
        c.conta = 70000000000LL + respostas.size();
        c.saldo = 100000 + (1234LL * vinculo) % 5000000;
        respostas << c;
        if (vinculo % 3 != 0) {
            c.conta = 80000000000LL + respostas.size();
            c.saldo = 5000 + (77LL * vinculo) % 100000;
            if (vinculo % 300 == 1) {
                c.situacaoPis = 2;
                c.nome = QStringLiteral("NOME ANTIGO NO BANCO");
            }
            respostas << c;
        }
        ++vinculo;
    }
    if (respostas.isEmpty()) Falhar(QStringLiteral("a solicitação não tem vínculos"));
    *contas = static_cast<int>(respostas.size());
    const QString caminho = QDir(pasta).filePath(QStringLiteral("Arquivos/Saldo Rescisorio/Saldo.KDV"));
    QDir().mkpath(QDir(pasta).filePath(QStringLiteral("Arquivos/Saldo Rescisorio")));
    if (!GravarLinhas(caminho, cs::ArquivoBanco(identificador, empresas, respostas))) Falhar(QStringLiteral("resposta não gravada"));
    return caminho;
}

int Contar(const QString& tabela) {
    auto ds = BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela);
    ds->Primeiro();
    return ds->Campo(0).Inteiro();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int vinculos = 60000;
    int estabelecimentos = 600;
    QString pastaBase;
    LerOpcoesBench(vinculos, estabelecimentos, pastaBase, QStringLiteral("--links N --establishments N --dir PASTA"), {}, true);
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_saldo-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaCarga = QDir(pastaBase).filePath(QStringLiteral("carga"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    PrepararAmbienteFirebird();

    Dizer(QStringLiteral("Preparando o cadastro em %1 ...").arg(pastaBase));
    const double recolhimento = PrepararPastaBench(pastaCarga);
    const QString folha = QDir(pastaBase).filePath(QStringLiteral("KDVL.re"));
    ImportarFolhaBench(pastaCarga, folha, recolhimento, vinculos, estabelecimentos);

    // The balance request of every link, and the bank's answer to it.
    const QString envelope = QDir(pastaBase).filePath(QStringLiteral("pedido.KDV"));
    Cronometrar({QStringLiteral("--home"), pastaCarga, QStringLiteral("request-balance"), envelope, QStringLiteral("--all")},
                QStringLiteral("a solicitação de saldo"), true);
    int contas = 0;
    const QString resposta = RespostaDoBanco(pastaCarga, envelope, &contas);
    CopiarPasta(pastaCarga, pastaReferencia);
    Dizer(QStringLiteral("%1 vínculos em %2 estabelecimentos; %3 contas na resposta do banco")
              .arg(vinculos / estabelecimentos * estabelecimentos)
              .arg(estabelecimentos)
              .arg(contas));

    // The load, in a process of its own.
    QElapsedTimer relogio;
    relogio.start();
    struct rusage uso {};
    const int status = Executar({QStringLiteral("--home"), pastaCarga, QStringLiteral("load-balances"), resposta}, &uso, true);
    const double segundosCarga = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    if (status != 0) Falhar(QStringLiteral("a carga falhou (saída %1)").arg(status));

    // The same rows, by bare literal INSERTs in one transaction, into the
    // register as it was before the load (its rows of those tables set aside first).
    Conectar(pastaCarga);
    const int gravadas = Contar(kTabelasSaldo[0]);
    if (gravadas != contas) Falhar(QStringLiteral("a carga gravou %1 de %2 contas").arg(gravadas).arg(contas));
    QStringList comandos;
    QList<qsizetype> porTabela;
    for (const QString& t : kTabelasSaldo) {
        comandos << ComandosInsercao(*BancoDados, {t}, true);
        porTabela << comandos.size() - std::accumulate(porTabela.cbegin(), porTabela.cend(), qsizetype{0});
    }
    DesconectarBanco();
    Conectar(pastaReferencia);
    BancoDados->IniciarTransacao();
    for (const QString& t : kTabelasSaldo) BancoDados->Executar(QStringLiteral("DELETE FROM ") + t);
    BancoDados->Confirmar();
    relogio.restart();
    BancoDados->IniciarTransacao();
    for (const QString& sql : comandos) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const double segundosInsercao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    DesconectarBanco();

    const double razao = segundosCarga / segundosInsercao;
    Dizer(QStringLiteral("Carga (kdvl-cli load-balances): %1 s").arg(segundosCarga, 0, 'f', 2));
    Dizer(QStringLiteral("INSERTs literais (%1 linhas: %2 contas, %3 vínculos, %4 alterações; uma transação): %5 s")
              .arg(comandos.size())
              .arg(porTabela[0])
              .arg(porTabela[1])
              .arg(porTabela[2])
              .arg(segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Razão: %1 (meta: no máximo 2,0) %2").arg(razao, 0, 'f', 2).arg(razao <= 2.0 ? u"OK" : u"ACIMA"));
    Dizer(QStringLiteral("Pico de memória da carga: %1 MB").arg(PicoMB(uso), 0, 'f', 1));
    return 0;
}
