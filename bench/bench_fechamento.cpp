// Times the closing of a large collection: a register of N links in E
// establishments (distinct registrations of distinct companies: the guia
// identifier holds the registration's root digits and the second it was made,
// so guias of one root wait for a fresh second each), the made-up index
// tables, every link
// participating. Runs `kdvl-cli collection close` on it as the user would, then
// writes the same rows the closing wrote with bare literal INSERTs into the
// register as it was before, and prints the ratio of the two and the closing's
// peak memory.
//
//   bench_fechamento [N] [E]     (default 50000 links in 1000 establishments)
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "tools/IndicesFicticios.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace kdvl;

namespace {

// One line on stdout, flushed so stage timings show as they happen.
void Linha(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

// Writes one office company, a payment opening, `empresas` client companies and n links. Each link
// gets an employee and termination information.
void Registro(TIbxUtils& db, int n, int empresas) {
    db.Executar(QStringLiteral(
        "INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, NU_INSS, NO_RAZAO_SOCIAL, "
        "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 1, 515, 'ESCRITORIO DE MEDICAO', 'R')"));
    // The payment date matches the date given to PreencherIndicesFicticios in main.
    db.Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                               "VALUES (1, 11222333000181, '2025-02-10')"));
    // Registrations are 20000000000000 + E × 1000000, so E = 3 gives 20000003000000.
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE E INTEGER = 0; BEGIN "
        "  WHILE (E < %1) DO BEGIN "
        "    INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, NU_INSS, NO_RAZAO_SOCIAL, SG_UF, "
        "      NU_IBGE, IC_ESTADO_EMPRESA) VALUES (1, 20000000000000 + :E * 1000000, 1, 515, 'EMPRESA ' || :E, 'SP', 4711302, 'E'); "
        "    E = E + 1; "
        "  END "
        "END").arg(empresas));
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS "
        "DECLARE I INTEGER = 0; DECLARE R DATE; DECLARE P BIGINT; DECLARE C INTEGER; DECLARE A INTEGER; DECLARE X BIGINT; "
        "DECLARE V1 NUMERIC(15,2); DECLARE V2 NUMERIC(15,2); DECLARE V3 NUMERIC(15,2); DECLARE S NUMERIC(15,2); BEGIN "
        "  WHILE (I < %1) DO BEGIN "
        "    X = 20000000000000 + MOD(I, %2) * 1000000; "
        "    R = DATEADD(-MOD(I * 7, 300) DAY TO DATE '2025-02-03'); "
        "    P = 10000000000 + I; "
        "    C = CASE MOD(I, 10) WHEN 0 THEN 7 WHEN 1 THEN 4 ELSE 1 END; "
        "    A = MOD(I, 3) + 1; "
        "    V1 = 1000 + MOD(I * 37, 5000) + MOD(I, 100) / 100.00; "
        "    V2 = 1000 + MOD(I * 53, 5000) + MOD(I, 97) / 100.00; "
        "    V3 = CASE A WHEN 2 THEN 1500.55 ELSE 0 END; "
        "    S = 5000 + MOD(I * 91, 20000) + 0.37; "
        "    INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (:P, 'TRABALHADOR ' || :I); "
        "    INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "      DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_OPCAO, IC_AVISO_PREVIO, IC_ESTADO_MOVIMENTO, "
        "      DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO, CO_SAQUE) "
        "      VALUES (1, :X, :P, :C, '2015-02-02', 'I1', '2015-02-02', :A, 1, :R, 'N', '01'); "
        "    INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "      DT_ADMISSAO_VINCULO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, "
        "      IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, VR_SALDO_RESCISORIO, IC_ORIGEM_SALDO_RESCISORIO) "
        "      VALUES (1, :X, :P, :C, '2015-02-02', 0, :V1, :V2, :V3, 'N', 0, :S, 'E'); "
        "    I = I + 1; "
        "  END "
        "END").arg(n).arg(empresas));
}

// User tables and their row counts.
QMap<QString, int> Contagens(TIbxUtils& db) {
    // Counts come from one COUNT(*) query per table, with table names taken from the system
    // relations.
    QMap<QString, int> n;
    auto ds = db.Consultar(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                          "AND RDB$VIEW_BLR IS NULL"));
    QStringList tabelas;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) tabelas << ds->Campo(0).Texto().trimmed();
    for (const QString& t : tabelas) n[t] = db.Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + t)->Campo(0).Inteiro();
    return n;
}

// Every row of the table as a literal INSERT (values as the engine writes them as text).
QStringList Insercoes(TIbxUtils& db, const QString& tabela) {
    // Columns are listed in their field position order so values and names line up.
    auto cs = db.Consultar(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                                          "ORDER BY RDB$FIELD_POSITION").arg(tabela));
    QStringList colunas, textos;
    for (cs->Primeiro(); !cs->Fim(); cs->Proximo()) {
        colunas << cs->Campo(0).Texto().trimmed();
        // Each column is cast to text so every value comes back as a string the engine must
        // convert again on insert.
        textos << QStringLiteral("CAST(%1 AS VARCHAR(600))").arg(colunas.last());
    }
    QStringList sql;
    auto ds = db.Consultar(QStringLiteral("SELECT ") + textos.join(u',') + QStringLiteral(" FROM ") + tabela);
    const QString cabeca = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(tabela, colunas.join(u','));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        QStringList v;
        for (int i = 0; i < colunas.size(); ++i) {
            const TCampo c = ds->Campo(i);
            // Nulls become NULL; every other value is quoted, with inner quotes doubled.
            v << (c.Nulo() ? QStringLiteral("NULL") : u'\'' + c.Texto().replace(u'\'', QStringLiteral("''")) + u'\'');
        }
        sql << cabeca + v.join(u',') + u')';
    }
    return sql;
}

// Connects to the current program folder; on failure prints the reason to stderr and returns
// false.
bool Conectar() {
    QString mensagem;
    if (ConectarBanco(&mensagem) == ResultadoConexao::Ok) return true;
    std::fprintf(stderr, "%s\n", mensagem.toUtf8().constData());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int n = args.size() > 0 ? args[0].toInt() : 50000;
    const int empresas = args.size() > 1 ? args[1].toInt() : 1000;
    // More establishments than links is rejected, so each establishment gets at least one link.
    if (n <= 0 || empresas <= 0 || empresas > n) {
        std::fprintf(stderr, "Uso: bench_fechamento [N] [ESTABELECIMENTOS]\n");
        return 2;
    }

    QTemporaryDir pasta;
    DefinirPastaPrograma(pasta.path());
    QElapsedTimer t;
    t.start();
    InicializarPastaPrograma();
    if (!Conectar()) return 1;
    PreencherIndicesFicticios(*BancoDados, DataDeQDate(QDate(2025, 2, 10)), true);
    Registro(*BancoDados, n, empresas);
    // Row counts before the closing are what later picks out the tables it filled.
    const QMap<QString, int> antes = Contagens(*BancoDados);
    // The connection is closed before the database file is copied and before kdvl-cli opens it.
    DesconectarBanco();
    Linha(QStringLiteral("%1 vínculos em %2 estabelecimentos e índices gravados: %3 ms").arg(n).arg(empresas).arg(t.restart()));
    const QString banco = CaminhoBancoDados();
    const QString copia = banco + QStringLiteral(".antes");
    // The copy keeps the register as it was before closing, for the INSERT comparison.
    QFile::copy(banco, copia);
    // With KDVL_BENCH_PREPARAR set, the bench stops after building the register and prints the
    // folder, which is kept on disk.
    if (qEnvironmentVariableIsSet("KDVL_BENCH_PREPARAR")) {
        // Only the register, left in the folder for a closer look.
        pasta.setAutoRemove(false);
        Linha(pasta.path());
        return 0;
    }

    // The closing, as the user runs it.
    QProcess p;
    t.restart();
    // --stages makes kdvl-cli report each stage as a line, read below while it runs.
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), pasta.path(), QStringLiteral("collection"),
                                            QStringLiteral("close"), pasta.filePath(QStringLiteral("GuiaKDVL.KDV")),
                                            QStringLiteral("--stages")});
    // Each stage with the time it began.
    while (p.state() != QProcess::NotRunning) {
        // Waits at most 100 ms, so the loop keeps checking whether the child is still running.
        p.waitForReadyRead(100);
        // A complete line on stdout is read first; otherwise the comma operator switches to stderr
        // and tests that channel.
        while (p.canReadLine() || (p.setReadChannel(QProcess::StandardError), p.canReadLine())) {
            const QString etapa = QString::fromUtf8(p.readLine()).trimmed();
            // Switching back after every line makes each test start with stdout again.
            p.setReadChannel(QProcess::StandardOutput);
            // Blank lines and lines containing a colon are not printed as stages; each stage shows
            // the milliseconds since the closing began.
            if (!etapa.isEmpty() && !etapa.contains(u':')) Linha(QStringLiteral("  %1 ms: %2").arg(t.elapsed()).arg(etapa));
        }
        p.setReadChannel(QProcess::StandardOutput);
    }
    // Reaps the child so exitStatus and exitCode are final.
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // On failure the child's unread output from both channels is shown before exiting with 1.
        std::fprintf(stderr, "%s%s\n", p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
        return 1;
    }
    // This interval covers the whole child run, including the stage reading.
    const qint64 msFechamento = t.restart();
    rusage uso{};
    // RUSAGE_CHILDREN reports the largest resident peak among this process's waited-for children,
    // in kB.
    getrusage(RUSAGE_CHILDREN, &uso);
    Linha(QStringLiteral("fechamento (kdvl-cli collection close): %1 ms").arg(msFechamento));

    // The rows it wrote, as literal INSERTs.
    if (!Conectar()) return 1;
    const QMap<QString, int> depois = Contagens(*BancoDados);
    QStringList insercoes;
    QStringList resumo;
    for (auto it = depois.begin(); it != depois.end(); ++it) {
        // Only tables empty before the closing and non-empty after it are replayed; tables missing
        // from the earlier counts read as 0 there.
        if (it.value() <= antes.value(it.key()) || antes.value(it.key()) != 0) continue;
        insercoes << Insercoes(*BancoDados, it.key());
        resumo << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    DesconectarBanco();
    // The file is removed first because QFile::copy will not overwrite it.
    QFile::remove(banco);
    QFile::copy(copia, banco);
    if (!Conectar()) return 1;
    t.restart();
    // All replayed INSERTs share one transaction, so the figure measures bare inserts into the
    // original register.
    BancoDados->IniciarTransacao();
    for (const QString& sql : insercoes) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const qint64 msInsercoes = t.restart();
    DesconectarBanco();
    Linha(QStringLiteral("linhas gravadas pelo fechamento: %1 (%2)").arg(insercoes.size()).arg(resumo.join(QStringLiteral(", "))));
    Linha(QStringLiteral("as mesmas linhas em INSERTs literais: %1 ms").arg(msInsercoes));
    Linha(QStringLiteral("razão fechamento / INSERTs: %1 (meta: até 3,0)")
              .arg(msInsercoes > 0 ? static_cast<double>(msFechamento) / static_cast<double>(msInsercoes) : 0.0, 0, 'f', 2));
    // Dividing kB by 1024 gives MB.
    Linha(QStringLiteral("memória máxima do fechamento: %1 MB").arg(uso.ru_maxrss / 1024.0, 0, 'f', 1));
    return 0;
}
