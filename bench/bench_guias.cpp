// Guia printing to one PDF: pages per second and the print's peak memory.
//
// Stores N guias (two worker lines each) in a fresh register, then prints them
// all with `kdvl-cli print-guias` in a child process (its peak memory is the
// kernel's figure for the print alone), once with N guias and once with N/5:
// a print that streams page by page peaks at about the same memory for both.
#include "slips/CodigoBarras.h"
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "slips/GuiaEmpresa.h"
#include "slips/GuiaTrabalhador.h"

#include "ApoioBench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace kdvl;
using namespace kdvl::bench;

namespace {

// A register with `n` guias of distinct establishments.
void Preparar(const QString& pasta, int n) {
    // Creates the folder and its database, then writes all `n` guias with their worker lines in a
    // single transaction that is committed only at the end; any record that fails to save aborts
    // the run through Falhar.
    QDir().mkpath(pasta);
    DefinirPastaPrograma(pasta);
    InicializarPastaPrograma();
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) Falhar(mensagem);
    const double dia = DataDeQDate(QDate(2025, 3, 31));
    BancoDados->IniciarTransacao();
    for (int i = 0; i < n; ++i) {
        // The barcode combines the shared date, the number 100000+i (which also gives the total,
        // e.g. i=0 → 1000.00) and i zero-padded to 17 digits (i=42 → "00000000000000042"), so
        // every guia gets its own line.
        const QString linha = GerarLinhaDigitavel(
            MontarCodigoBarras(dia, 100000 + i, QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0'))));
        TGuiaEmpresa g;
        g.CodigoBarras = linha;
        g.IdentificadorArquivo = QStringLiteral("BENCH");
        g.DataRecolhimento = dia;
        g.ValorTotalRecolhido = (100000 + i) / 100.0;
        TEmpresa& e = g.Empresa();
        e.TipoInscricao = 1;
        // A step of 100 per guia keeps the registrations distinct: i=0 → 11222333000181, i=3 →
        // 11222333000481.
        e.Inscricao = QString::number(11222333000181LL + i * 100LL);
        e.RazaoSocial = QStringLiteral("EMPRESA %1 LTDA").arg(i, 5, 10, QLatin1Char('0'));
        e.Endereco().Logradouro = QStringLiteral("RUA DAS FLORES %1").arg(i);
        e.Endereco().Cidade = QStringLiteral("SAO PAULO");
        e.Endereco().UF = QStringLiteral("SP");
        e.Endereco().CEP = QStringLiteral("01001000");
        if (!g.Gravar()) Falhar(QStringLiteral("guia %1 não gravada").arg(i));
        // Each guia gets two worker lines tied to it by the same CodigoBarras; the PIS numbers
        // 10000000001 and 10000000002 repeat in every guia.
        for (int t = 0; t < 2; ++t) {
            TGuiaTrabalhador w;
            w.CodigoBarras = linha;
            w.Trabalhador().Pis = QString::number(10000000001LL + t);
            w.Vinculo().Categoria = 1;
            w.Vinculo().DataAdmissao = DataDeQDate(QDate(2015, 1, 5));
            if (!w.Gravar()) Falhar(QStringLiteral("trabalhador da guia %1 não gravado").arg(i));
        }
    }
    BancoDados->Confirmar();
    DesconectarBanco();
}

struct TMedida {
    double segundos = 0;
    double picoMB = 0;
    double tamanhoMB = 0;
};

// Runs print-guias in a child process and fills in three figures: wall time (which includes
// process start), the child's peak memory and the PDF's size in MB.
TMedida Imprimir(const QString& pasta) {
    const QString pdf = QDir(pasta).filePath(QStringLiteral("guias.pdf"));
    QElapsedTimer relogio;
    relogio.start();
    struct rusage uso {};
    const int status = Executar({QStringLiteral("--home"), pasta, QStringLiteral("print-guias"), pdf}, &uso);
    TMedida m;
    m.segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    // The check comes after timing, so a failed print stops the run before any figures are
    // printed.
    if (status != 0) Falhar(QStringLiteral("a impressão falhou (saída %1)").arg(status));
    m.picoMB = PicoMB(uso);
    m.tamanhoMB = static_cast<double>(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int guias = 5000;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // --guias N is the only option; a bare --guias with no value also falls through to the
        // error branch.
        if (args[i] == u"--guias" && i + 1 < args.size()) guias = args[++i].toInt();
        else Falhar(QStringLiteral("opção desconhecida %1 (--guias N)").arg(args[i]));
    }
    // The minimum of 5 keeps the smaller run at one guia or more, since it gets guias/5 (12 → 2).
    if (guias < 5) Falhar(QStringLiteral("quantidade inválida"));
    PrepararAmbienteFirebird();
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_guias-XXXXXX")));
    const int poucas = guias / 5;
    Dizer(QStringLiteral("Gravando %1 e %2 guias em %3 ...").arg(guias).arg(poucas).arg(temporaria.path()));
    const QString pastaMuitas = QDir(temporaria.path()).filePath(QStringLiteral("muitas"));
    const QString pastaPoucas = QDir(temporaria.path()).filePath(QStringLiteral("poucas"));
    // Two separate registers, so each print reads only its own guias.
    Preparar(pastaMuitas, guias);
    Preparar(pastaPoucas, poucas);

    // Each print is its own child process, so each peak memory figure covers that print alone.
    const TMedida p = Imprimir(pastaPoucas);
    const TMedida m = Imprimir(pastaMuitas);
    // Counts one page per guia: 5000 guias in 10 s → 500 pages/s.
    const double paginasPorSegundo = guias / m.segundos;
    // A print that streams page by page keeps this difference near zero whatever N is; the target
    // allows at most 30 MB.
    const double crescimento = m.picoMB - p.picoMB;
    Dizer(QStringLiteral("%1 guias em um PDF de %2 MB: %3 s, %4 páginas/s")
              .arg(guias)
              .arg(m.tamanhoMB, 0, 'f', 1)
              .arg(m.segundos, 0, 'f', 2)
              .arg(paginasPorSegundo, 0, 'f', 1));
    Dizer(QStringLiteral("Pico de memória: %1 MB com %2 guias, %3 MB com %4 (diferença %5 MB; meta: no máximo 30 MB) %6")
              .arg(m.picoMB, 0, 'f', 1)
              .arg(guias)
              .arg(p.picoMB, 0, 'f', 1)
              .arg(poucas)
              .arg(crescimento, 0, 'f', 1)
              .arg(crescimento <= 30.0 ? u"OK" : u"ACIMA"));
    return 0;
}
