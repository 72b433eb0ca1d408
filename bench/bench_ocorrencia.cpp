// Load of the bank's identification-key occurrence file: a file of N workers in
// E establishments (a new responsible record every 90,000 lines, as the
// five-digit sequence numbers allow) is loaded with `kdvl-cli
// load-occurrences`; the rows it wrote are then written again by bare literal
// INSERTs into a copy of the empty register; prints both times, their ratio
// and the load's peak memory.
//
//   bench_ocorrencia [--links N] [--establishments E] [--dir PASTA]
//   (default 100000 workers in 1000 establishments)
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "exchange/Arquivo.h"

#include "ApoioBench.h"
#include "../tests/support/OcorrenciaChaveTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace kdvl;
using namespace kdvl::bench;
namespace oc = kdvl::teste::ocorrencia;

namespace {

const QStringList kTabelasOcorrencia{QStringLiteral("SFGTBG19_RESPONSAVEL_HMLGO"), QStringLiteral("SFGTBG20_EMPRESA_HMLGO"),
                                     QStringLiteral("SFGTBG21_EMPREGADO_HMLGO")};

QString Arquivo(const QString& pasta, int trabalhadores, int empresas) {
    QStringList linhas;
    linhas.reserve(trabalhadores + empresas + 4);
    oc::TResponsavel r;
    int sequencia = 0;
    auto cabecalho = [&] {
        sequencia = 0;
        linhas << oc::Linha(r, ++sequencia);
    };
    cabecalho();
    int trabalhador = 0;
    for (int e = 0; e < empresas; ++e) {
        if (sequencia > 90000) cabecalho();
        oc::TEmpresa emp;
        emp.codigoEstabelecimento = QString::number(1000 + e);
        linhas << oc::Linha(r, emp, ++sequencia);
        const int quantos = trabalhadores / empresas + (e < trabalhadores % empresas ? 1 : 0);
        for (int t = 0; t < quantos; ++t, ++trabalhador) {
            oc::TTrabalhador trab;
            trab.pis = oc::Pis(trabalhador + 1);
            if (trabalhador % 2) trab.chave = trab.chave.left(22);
            linhas << oc::Linha(r, emp, trab, ++sequencia);
        }
    }
    const QString caminho = QDir(pasta).filePath(QStringLiteral("OCORRENCIA.GR"));
    if (!GravarLinhas(caminho, linhas)) Falhar(QStringLiteral("arquivo não gravado"));
    return caminho;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int trabalhadores = 100000;
    int empresas = 1000;
    QString pastaBase;
    LerOpcoesBench(trabalhadores, empresas, pastaBase, QStringLiteral("--links N --establishments N --dir PASTA"), {}, true);
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_ocorrencia-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaCarga = QDir(pastaBase).filePath(QStringLiteral("carga"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    PrepararAmbienteFirebird();

    Dizer(QStringLiteral("Preparando o arquivo em %1 ...").arg(pastaBase));
    QDir().mkpath(pastaCarga);
    DefinirPastaPrograma(pastaCarga);
    InicializarPastaPrograma();
    CopiarPasta(pastaCarga, pastaReferencia);
    const QString arquivo = Arquivo(pastaBase, trabalhadores, empresas);

    // The load, in a process of its own.
    QElapsedTimer relogio;
    relogio.start();
    struct rusage uso {};
    const int status = Executar({QStringLiteral("--home"), pastaCarga, QStringLiteral("load-occurrences"), arquivo}, &uso, true);
    const double segundosCarga = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    if (status != 0) Falhar(QStringLiteral("a carga falhou (saída %1)").arg(status));

    // The same rows, by bare literal INSERTs in one transaction, into the empty register.
    Conectar(pastaCarga);
    const QStringList comandos = ComandosInsercao(*BancoDados, kTabelasOcorrencia, true);
    DesconectarBanco();
    Conectar(pastaReferencia);
    relogio.restart();
    BancoDados->IniciarTransacao();
    for (const QString& sql : comandos) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const double segundosInsercao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    DesconectarBanco();

    const double razao = segundosCarga / segundosInsercao;
    Dizer(QStringLiteral("%1 trabalhadores em %2 estabelecimentos").arg(trabalhadores).arg(empresas));
    Dizer(QStringLiteral("Carga (kdvl-cli load-occurrences): %1 s").arg(segundosCarga, 0, 'f', 2));
    Dizer(QStringLiteral("INSERTs literais (%1 linhas, uma transação): %2 s").arg(comandos.size()).arg(segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Razão: %1 (meta: no máximo 2,0) %2").arg(razao, 0, 'f', 2).arg(razao <= 2.0 ? u"OK" : u"ACIMA"));
    Dizer(QStringLiteral("Pico de memória da carga: %1 MB").arg(PicoMB(uso), 0, 'f', 1));
    return 0;
}
