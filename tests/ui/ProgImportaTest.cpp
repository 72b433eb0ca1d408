// The progress window: its steps, a payroll import on the worker thread with
// its closing dialogs, and a cooperative cancel.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "ui/DialogoMensagem.h"
#include "ui/ProgImporta.h"
#include "core/Sistema.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>

using namespace kdvl;

namespace {

// Answers every message dialog with its first button and keeps its text.
class TRespondedor : public QObject {
public:
    QStringList Textos;
    TRespondedor() {
        // Polls every 10 ms instead of waiting for a signal. The tick still fires while a modal
        // dialog runs its own event loop, so dialogs opened inside exec() are answered too. The
        // exact counts the tests check rely on the click hiding the dialog before the next tick;
        // otherwise its text would be recorded again.
        connect(&relogio_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* m = qobject_cast<TfrmMensagem*>(w);
                if (!m || !m->isVisible()) continue;
                Textos << m->findChild<QLabel*>(QStringLiteral("lblTexto"))->text();
                m->Botoes().first()->click();
            }
        });
        relogio_.start(10);
    }

private:
    // Owned by the responder, so polling stops when the responder goes out of scope at the end of
    // each test.
    QTimer relogio_;
};

}  // namespace

class ProgImportaTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Each test starts from a new temporary folder. KDVL_HOME is unset first, so a value from
        // the environment plays no part when the program folder is pointed at that folder.
        qunsetenv("KDVL_HOME");
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        BancoDados = new TIbxUtils();
        // The folder must be set before CaminhoBancoDados is read, because the database path is
        // taken from the current program folder.
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
        // Fills fictitious indices up to 10 Feb 2025 before CarregarDataEdital runs, so the
        // payroll generator can take its collection date from this database.
        PreencherIndicesFicticios(*BancoDados, DataDeQDate(QDate(2025, 2, 10)), false);
        CarregarDataEdital();
    }
    void cleanup() {
        // The database is deleted before the folder is reset, so the connection is closed before
        // its folder goes away.
        delete BancoDados;
        BancoDados = nullptr;
        pasta_.reset();
    }

    // With one step only label 0 shows; the default steps show all four. MarcarEtapa(1) shows step
    // 0 as in progress. MarcarEtapa(5) goes past it, so step 0 is shown as done. MarcarEtapa(4)
    // shows a label again even after it was hidden. Progress trace: maximum 10, two plain advances
    // give position 2, and an advance with true gives position 3 with maximum 11. So true also
    // raises the maximum by one.
    void stepsAndProgress() {
        TfrmProgImporta j;
        j.IniciarOperacao(toArquivoRescisorio, QStringLiteral("Geração de arquivo KDVL"), {QStringLiteral("Calculando KDVL")});
        QCOMPARE(j.windowTitle(), QStringLiteral("Geração de arquivo KDVL"));
        QVERIFY(!j.LabelInformacao[0]->isHidden());
        for (int k = 1; k < 4; ++k) QVERIFY(j.LabelInformacao[k]->isHidden());
        j.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
        for (int k = 0; k < 4; ++k) {
            QVERIFY(!j.LabelInformacao[k]->isHidden());
            QVERIFY(j.ImagemEmAndamento[k]->isHidden());
            QVERIFY(j.ImagemConcluida[k]->isHidden());
        }
        QCOMPARE(j.LabelInformacao[2]->text(), QStringLiteral("Incluindo informações na base"));
        QVERIFY(!j.LabelProgresso->isHidden());
        j.MarcarEtapa(1);
        QVERIFY(!j.ImagemEmAndamento[0]->isHidden());
        j.MarcarEtapa(5);
        QVERIFY(j.ImagemEmAndamento[0]->isHidden());
        QVERIFY(!j.ImagemConcluida[0]->isHidden());
        j.LabelInformacao[3]->hide();
        j.MarcarEtapa(4);
        QVERIFY(!j.LabelInformacao[3]->isHidden());
        j.DefinirMaximo(10);
        j.AvancarProgresso(false);
        j.AvancarProgresso(false);
        j.AvancarProgresso(true);
        QCOMPARE(j.Maximo, 11);
        QCOMPARE(j.Posicao, 3);
        QCOMPARE(j.Gauge->maximum(), 11);
        QCOMPARE(j.Gauge->value(), 3);
    }

    void importsOnTheWorkerThreadAndClosesWithItsMessage() {
        // An empty failure list gives a valid file: 2 establishments of 3 workers, which is why 6
        // employment rows are expected afterwards.
        const QString arquivo = Gerar({});
        TRespondedor respostas;
        TfrmProgImporta j;
        j.NomeArquivo = arquivo;
        j.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
        // The import runs inside exec(). A success shows exactly one message, code 0074 with the
        // 99 prefix, and accepts the dialog. The file object is released and the wait cursor
        // restored.
        QCOMPARE(j.exec(), int(QDialog::Accepted));
        QVERIFY(j.Sucesso);
        QVERIFY(j.Finalizado);
        QVERIFY(!j.EmExecucao);
        QVERIFY(!j.ObjetoArquivo);
        QVERIFY(j.CodigoResultado.isEmpty());
        QCOMPARE(respostas.Textos, QStringList{QStringLiteral("990074 - Importação realizada com sucesso.")});
        QVERIFY(j.Gauge->value() > 0);
        QVERIFY(!j.ImagemConcluida[2]->isHidden());
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO"))->Campo(0).Inteiro(), 6);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void aRefusedFileShowsTheLastCodeAndWritesNothing() {
        // The "sem-asterisco" fault makes the file refused. The last code, 0385, stays in
        // CodigoResultado, a second message with code 0476 follows it, and not even an employer
        // row reaches the database.
        const QString arquivo = Gerar({QStringLiteral("sem-asterisco")});
        TRespondedor respostas;
        TfrmProgImporta j;
        j.NomeArquivo = arquivo;
        j.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
        QCOMPARE(j.exec(), int(QDialog::Rejected));
        QVERIFY(!j.Sucesso);
        QCOMPARE(j.CodigoResultado, QStringLiteral("0385"));
        QCOMPARE(respostas.Textos.size(), 2);
        QVERIFY(respostas.Textos[0].startsWith(QStringLiteral("990385 - ")));
        QVERIFY(respostas.Textos[1].startsWith(QStringLiteral("990476 - ")));
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA"))->Campo(0).Inteiro(), 0);
    }

    // A termination file that failed without leaving closing inconsistencies
    // (a database or envelope error) says so with its own code.
    void aFailedTerminationFileWithoutInconsistenciesShowsItsCode() {
        TRespondedor respostas;
        TfrmProgImporta j;
        // DefinirOperacao replaces the payroll import with this lambda, which fails at once and
        // leaves code 1108.
        j.DefinirOperacao([](TProgresso&, QString& codigo) {
            codigo = QStringLiteral("1108");
            return false;
        });
        j.IniciarOperacao(toArquivoRescisorio, QStringLiteral("Geração de arquivo KDVL"), {QStringLiteral("Calculando KDVL")});
        QCOMPARE(j.exec(), int(QDialog::Rejected));
        QCOMPARE(respostas.Textos.size(), 1);
        QVERIFY2(respostas.Textos[0].startsWith(QStringLiteral("991108 - ")), qPrintable(respostas.Textos.value(0)));
    }

    void cancellingIsCooperativeAndTheWindowCannotBeClosedMeanwhile() {
        TRespondedor respostas;
        TfrmProgImporta j;
        // Both are atomic because the operation lambda writes them from the worker thread while
        // the GUI thread reads them.
        std::atomic<bool> viuCancelamento{false};
        std::atomic<QThread*> threadOperacao{nullptr};
        j.DefinirOperacao([&](TProgresso& p, QString& codigo) {
            threadOperacao = QThread::currentThread();
            p.MarcarEtapa(1);
            // 100000 steps of 1 ms each would take about 100 s, so the test can only finish in
            // time through the cancel path.
            p.DefinirMaximo(100000);
            for (int i = 0; i < 100000; ++i) {
                // Cancel is cooperative: the operation must poll Cancelado itself. Here it clears
                // the code so no result message is shown.
                if (p.Cancelado()) {
                    viuCancelamento = true;
                    codigo.clear();
                    return false;
                }
                p.AvancarProgresso(false);
                QThread::msleep(1);
            }
            return true;
        });
        j.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
        bool continuouAberta = false;
        QTimer relogio;
        // Waits until the gauge reaches 20, which proves the worker is advancing. It then tries a
        // close request and Escape before pressing Cancel, which must disable itself at once.
        connect(&relogio, &QTimer::timeout, &j, [&] {
            if (j.Gauge->value() < 20) return;
            relogio.stop();
            j.close();  // as Alt+F4 would
            QTest::keyClick(&j, Qt::Key_Escape);
            continuouAberta = j.isVisible();
            j.btnCancelar->click();
            QVERIFY(!j.btnCancelar->isEnabled());
        });
        relogio.start(5);
        j.exec();
        // Still visible after close() and Escape: both are ignored while the operation runs.
        QVERIFY(continuouAberta);
        QVERIFY(viuCancelamento);
        QVERIFY(j.Cancelado());
        QVERIFY(!j.Sucesso);
        QVERIFY(j.Finalizado);
        QVERIFY(threadOperacao.load() != nullptr && threadOperacao.load() != QThread::currentThread());
        QVERIFY(respostas.Textos.isEmpty());  // a cancelled run shows nothing
    }

private:
    QString Gerar(const QStringList& falhas) {
        // Writes a generated payroll file named KDVL.re into the test folder. Each entry of falhas
        // names a fault for GerarFolha to inject. The collection date is the one in force in the
        // test database.
        TOpcoesGeradorFolha o;
        o.Estabelecimentos = 2;
        o.TrabalhadoresPorEstabelecimento = 3;
        o.DataRecolhimento = DataRecolhimentoVigente(*BancoDados);
        o.Falhas = falhas;
        const QString caminho = QDir(pasta_->Caminho()).filePath(QStringLiteral("KDVL.re"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(GerarFolha(o));
        return caminho;
    }

    std::unique_ptr<teste::TPastaTeste> pasta_;
};

QTEST_MAIN(ProgImportaTest)
#include "ProgImportaTest.moc"
