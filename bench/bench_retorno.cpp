// Import of the bank's processed-guias file: a register of N links in E
// establishments is closed with `kdvl-cli collection close`, the termination
// file it wrote gets the bank's fields (bank, agency, payment and processing
// dates in every guia) and is imported with `kdvl-cli import-guias`. The guia
// and worker-line rows the import wrote are then written again by bare literal
// INSERTs into the register as it was before the import; prints both times,
// their ratio and the import's peak memory.
//
//   bench_retorno [--links N] [--establishments E] [--dir PASTA]
//   (default 50000 links in 1000 establishments)
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/Arquivo.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include "ApoioBench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace kdvl;
using namespace kdvl::bench;

namespace {

const QStringList kTabelasRetorno{QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL")};

// A number written in syllables: names hold no digits and no run of one letter.
QString Letras(int n) {
    static const char* const silabas[] = {"BA", "CE", "DI", "FO", "GU", "LA", "ME", "NI", "PO", "RU"};
    QString t;
    do {
        t.prepend(QLatin1String(silabas[n % 10]));
        n /= 10;
    } while (n > 0);
    return t;
}

// The register: index tables, the responsible party, the open collection and
// `empresas` establishments with valid registrations; `n` links, every one
// participating, with valid worker numbers and names of letters.
void GravarCadastro(TIbxUtils& db, int n, int empresas) {
    db.IniciarTransacao();
    db.Executar(QStringLiteral(
        "INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, SG_UF, NO_RAZAO_SOCIAL, DE_LOGRADOURO, "
        "NO_BAIRRO, NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, NO_CONTATO, IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, "
        "'SP', 'ESCRITORIO DE MEDICAO', 'RUA UM', 'CENTRO', 1001000, 'SAO PAULO', 11, 32345678, 'MARIA SOUZA', 'R')"));
    db.Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                               "VALUES (1, 11222333000181, '2025-02-10')"));
    QStringList inscricoes;
    for (int e = 0; e < empresas; ++e) {
        inscricoes << CompletarCnpj(QStringLiteral("%1").arg(200000000001LL + e * 10000LL, 12, 10, QLatin1Char('0')));
        db.Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, NU_INSS, "
                                   "NO_RAZAO_SOCIAL, DE_LOGRADOURO, NO_BAIRRO, NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, SG_UF, NU_IBGE, "
                                   "IC_ESTADO_EMPRESA) VALUES (1, %1, 1, 515, 'EMPRESA %2', 'RUA %2', 'CENTRO', 21020000, "
                                   "'SAO PAULO', 11, 25551234, 'SP', 4711302, 'E')")
                        .arg(inscricoes.last(), Letras(e)));
    }
    for (int i = 0; i < n; ++i) {
        const QString x = inscricoes[i % empresas];
        const QString pis = CompletarPis(QString::number(1234500001LL + i * 7LL));
        const QString r = QDate(2025, 2, 3).addDays(-((i * 7) % 300)).toString(QStringLiteral("''yyyy-MM-dd''"));
        const int c = i % 10 == 0 ? 7 : (i % 10 == 1 ? 4 : 1);
        const int a = i % 3 + 1;
        const QString v1 = QStringLiteral("%1.%2").arg(1000 + (i * 37) % 5000).arg(i % 100, 2, 10, QLatin1Char('0'));
        const QString v2 = QStringLiteral("%1.%2").arg(1000 + (i * 53) % 5000).arg(i % 97, 2, 10, QLatin1Char('0'));
        const QString v3 = a == 2 ? QStringLiteral("1500.55") : QStringLiteral("0");
        const QString s = QStringLiteral("%1.37").arg(5000 + (i * 91) % 20000);
        db.Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, "
                                   "NU_SERIE_CTPS, IC_SEXO, DT_NASCIMENTO) VALUES (%1, 7, 'TRABALHADOR %2', '1234567', '00012', "
                                   "%3, '1980-02-03')").arg(pis, Letras(i)).arg(i % 2 + 1));
        db.Executar(QStringLiteral(
            "INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, CO_CBO, DT_OPCAO, NU_TIPO_INSO_TMDR, IC_AVISO_PREVIO, "
            "IC_REPOSICAO_VAGAS, QT_HORAS_TRBS_SMNA, IC_ESTADO_MOVIMENTO, DT_MOVIMENTACAO_VINCULO, IC_CONSIGNADO, "
            "IC_VALIDACAO_VINCULO, CO_SAQUE) VALUES (1, %1, %2, %3, '2015-02-02', 'I1', '005211', '2015-02-02', 0, %4, "
            "'N', 44, 1, %5, 'N', 'N', '01')")
                        .arg(x, pis).arg(c).arg(a).arg(r));
        db.Executar(QStringLiteral(
            "INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, "
            "IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, VR_SALDO_RESCISORIO, IC_ORIGEM_SALDO_RESCISORIO) "
            "VALUES (1, %1, %2, %3, '2015-02-02', 0, %4, %5, %6, 'N', 0, %7, 'E')")
                        .arg(x, pis).arg(c).arg(v1, v2, v3, s));
    }
    db.Confirmar();
}

// Puts a value into a field of a guia line, zero-filled for numbers.
void PorCampo(QString& linha, const QString& nome, const QString& valor) {
    const kdvl::Registro* leiaute = LeiauteGuia(linha.left(2));
    if (!leiaute) Falhar(QStringLiteral("registro sem leiaute: %1").arg(linha.left(2)));
    const Campo& c = leiaute->Localizar(nome);
    linha.replace(c.Posicao - 1, c.Tamanho,
                  c.Tipo == Campo::Alfa ? valor.leftJustified(c.Tamanho, u' ', true) : valor.rightJustified(c.Tamanho, u'0', true));
}

// The closing's termination file as the bank returns it.
QString RetornoDoBanco(const QString& pasta) {
    Conectar(pasta);
    auto ds = BancoDados->Consultar(QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO FROM SFGTBG13_ARQUIVO "
                                                   "ORDER BY DT_GERACAO_ARQUIVO DESC"));
    ds->Primeiro();
    if (ds->Fim()) Falhar(QStringLiteral("o fechamento não registrou o arquivo"));
    const QString identificador = ds->Campo(0).Texto().trimmed();
    DesconectarBanco();
    const QString saida = QDir(pasta).filePath(QStringLiteral("extraido"));
    QDir().mkpath(saida);
    if (!ExtrairArquivoEnvelope(QDir(pasta).filePath(kNomeEnvelopeRescisorio), identificador, kNomeArquivoRescisorio, saida))
        Falhar(QStringLiteral("o arquivo %1 não saiu do envelope").arg(identificador));
    QFile f(QDir(saida).filePath(kNomeArquivoRescisorio));
    if (!f.open(QIODevice::ReadOnly)) Falhar(QStringLiteral("arquivo extraído ilegível"));
    QStringList linhas = DividirLinhas(f.readAll());
    for (QString& linha : linhas) {
        if (!linha.startsWith(QStringLiteral("10"))) continue;
        PorCampo(linha, QStringLiteral("Banco"), QStringLiteral("104"));
        PorCampo(linha, QStringLiteral("Agencia"), QStringLiteral("1234"));
        PorCampo(linha, QStringLiteral("DataQuitacao"), QStringLiteral("20250210"));
        PorCampo(linha, QStringLiteral("DataProcessamento"), QStringLiteral("20250211"));
    }
    const QString caminho = QDir(pasta).filePath(QStringLiteral("Retorno.KDV"));
    if (!GravarLinhas(caminho, linhas)) Falhar(QStringLiteral("retorno não gravado"));
    return caminho;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int vinculos = 50000;
    int estabelecimentos = 1000;
    QString pastaBase;
    LerOpcoesBench(vinculos, estabelecimentos, pastaBase, QStringLiteral("--links N --establishments N --dir PASTA"), {}, true);
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_retorno-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaImportacao = QDir(pastaBase).filePath(QStringLiteral("importacao"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    PrepararAmbienteFirebird();

    Dizer(QStringLiteral("Preparando o cadastro em %1 ...").arg(pastaBase));
    QDir().mkpath(pastaImportacao);
    DefinirPastaPrograma(pastaImportacao);
    InicializarPastaPrograma();
    Conectar(pastaImportacao);
    PreencherIndicesFicticios(*BancoDados, DataDeQDate(QDate(2025, 2, 10)), true);
    GravarCadastro(*BancoDados, vinculos, estabelecimentos);
    DesconectarBanco();

    // The closing writes the termination file the bank returns.
    const double segundosFechamento =
        Cronometrar({QStringLiteral("--home"), pastaImportacao, QStringLiteral("collection"), QStringLiteral("close"),
                     QDir(pastaImportacao).filePath(kNomeEnvelopeRescisorio)},
                    QStringLiteral("o fechamento"), true);
    Dizer(QStringLiteral("%1 vínculos em %2 estabelecimentos fechados: %3 s").arg(vinculos).arg(estabelecimentos).arg(segundosFechamento, 0, 'f', 2));
    const QString retorno = RetornoDoBanco(pastaImportacao);
    CopiarPasta(pastaImportacao, pastaReferencia);

    // The import, in a process of its own.
    QElapsedTimer relogio;
    relogio.start();
    struct rusage uso {};
    const int status = Executar({QStringLiteral("--home"), pastaImportacao, QStringLiteral("import-guias"), retorno}, &uso);
    const double segundosImportacao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    if (status != 0) Falhar(QStringLiteral("a importação falhou (saída %1)").arg(status));

    // The same rows, by bare literal INSERTs in one transaction, into the
    // register as it was before the import (its guia rows set aside first).
    Conectar(pastaImportacao);
    const QStringList comandos = ComandosInsercao(*BancoDados, kTabelasRetorno, true);
    DesconectarBanco();
    Conectar(pastaReferencia);
    BancoDados->IniciarTransacao();
    for (auto it = kTabelasRetorno.rbegin(); it != kTabelasRetorno.rend(); ++it) BancoDados->Executar(QStringLiteral("DELETE FROM ") + *it);
    BancoDados->Confirmar();
    relogio.restart();
    BancoDados->IniciarTransacao();
    for (const QString& sql : comandos) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const double segundosInsercao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    DesconectarBanco();

    const double razao = segundosImportacao / segundosInsercao;
    Dizer(QStringLiteral("Importação (kdvl-cli import-guias): %1 s").arg(segundosImportacao, 0, 'f', 2));
    Dizer(QStringLiteral("INSERTs literais (%1 linhas, uma transação): %2 s").arg(comandos.size()).arg(segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Razão: %1 (meta: no máximo 2,0) %2").arg(razao, 0, 'f', 2).arg(razao <= 2.0 ? u"OK" : u"ACIMA"));
    Dizer(QStringLiteral("Pico de memória da importação: %1 MB").arg(PicoMB(uso), 0, 'f', 1));
    return 0;
}
