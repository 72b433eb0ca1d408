// The register tree on screen: rebuilt from another thread, kept in step, sorted.
#include "register/Arvore.h"
#include "ui/ArvoreTela.h"
#include "BancoTeste.h"
#include "core/Sistema.h"

#include <QFile>
#include <QThread>
#include <QTreeView>
#include <QtTest>

using namespace kdvl;

// Each test starts from a scratch program folder and a database filled from the full tree fixture,
// so the row counts asserted below (one root, six registrations under it, nine after three are
// added) come from that script.
class ArvoreTelaTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // KDVL_HOME is unset before the program folder is pointed at the scratch folder, so each
        // run starts without it.
        qunsetenv("KDVL_HOME");
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
        QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/arvore/completo/registro.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString comando;
        // Runs the fixture script statement by statement. Lines starting with -- and blank lines
        // are skipped, and other lines accumulate until one ends in ';'. The trailing semicolon is
        // then chopped and the command executed, so a statement spread over three lines runs once,
        // after its third line.
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (linha.trimmed().startsWith(QStringLiteral("--")) || linha.trimmed().isEmpty()) continue;
            comando += linha + u'\n';
            if (linha.trimmed().endsWith(u';')) {
                comando = comando.trimmed();
                comando.chop(1);
                BancoDados->Executar(comando);
                comando.clear();
            }
        }
    }
    void cleanup() {
        // Teardown runs in reverse order: the connection is deleted before the program folder is
        // cleared and the scratch folder removed.
        delete BancoDados;
        BancoDados = nullptr;
        DefinirPastaPrograma(QString());
        pasta_.reset();
    }

    // The payroll import rebuilds the tree on its worker thread while the view is shown.
    void rebuiltOnAWorkerThread() {
        TArvore arvore;
        QTreeView vista;
        TArvoreTela tela(arvore, &vista);
        vista.show();
        QSignalSpy recarregada(tela.Modelo(), &TModeloArvore::recarregada);
        bool ok = false;
        QThread* t = QThread::create([&] { ok = arvore.RecarregarArvore(); });
        // RecarregarArvore runs off the GUI thread. The loop below keeps processing events while
        // it runs so queued notifications can reach the model, and wait() makes sure the thread
        // has ended before it is deleted.
        t->start();
        while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        t->wait();
        delete t;
        QVERIFY(ok);
        // QTRY_COMPARE waits because the reload reaches the model through the event queue and may
        // land after the worker has finished.
        QTRY_COMPARE(recarregada.size(), 1);
        QAbstractItemModel* m = vista.model();
        // One top-level row for the root, with the fixture's six registrations beneath it.
        QCOMPARE(m->rowCount(), 1);
        const QModelIndex raiz = m->index(0, 0);
        QCOMPARE(m->rowCount(raiz), 6);
        QTRY_VERIFY(vista.isExpanded(raiz));  // the view expands on the queued reload
        QCOMPARE(tela.NoSelecionado(), arvore.Raiz());
        QCOMPARE(m->index(1, 0, raiz).data().toString(), QStringLiteral("BETA INDUSTRIA SA"));
        // Row 1 falls after ALFA COMERCIO LTDA in the sorted order and carries the closed-company
        // icon through kPapelIcone.
        QCOMPARE(m->index(1, 0, raiz).data(TModeloArvore::kPapelIcone).toInt(), static_cast<int>(icoEmpresaFechada));
    }

    void keptInStepAndSortedByText() {
        TArvore arvore;
        QTreeView vista;
        TArvoreTela tela(arvore, &vista);
        QVERIFY(arvore.Montar());
        // The model is read straight after Montar with no waiting, unlike the worker reload above.
        QAbstractItemModel* m = vista.model();
        const QModelIndex raiz = m->index(0, 0);
        qint64 inscricao = 100;
        // Inscricao runs 101 to 103 under type 1, so ZULU BAR gets 103, which LocalizarEmpresa(1,
        // 103) finds below.
        for (const char* nome : {"ÁLVARO PECAS", "ALBERTO MOVEIS", "ZULU BAR"}) {
            TRecArvore r;
            r.TipoInscricao = 1;
            r.Inscricao = ++inscricao;
            arvore.AdicionarNo(r, kNoEmpresa, icoEmpresa, arvore.Raiz(), QString::fromUtf8(nome), QString());
        }
        auto textos = [&] {
            QStringList r;
            for (int i = 0; i < m->rowCount(raiz); ++i) r << m->index(i, 0, raiz).data().toString();
            return r;
        };
        // Accents and case do not move a name away from its letters.
        QCOMPARE(textos(), (QStringList{QStringLiteral("ALBERTO MOVEIS"), QStringLiteral("ALFA COMERCIO LTDA"),
                                        QStringLiteral("ÁLVARO PECAS"), QStringLiteral("BETA INDUSTRIA SA"),
                                        QStringLiteral("DELTA OBRAS"), QStringLiteral("DELTA OBRAS"),
                                        QStringLiteral("ESCRITORIO CONTABIL CENTRAL"), QStringLiteral("GAMA SERVICOS LTDA"),
                                        QStringLiteral("ZULU BAR")}));

        // A renamed node moves; a worker marked changes its establishment's icon; a removed node goes.
        QVERIFY(arvore.LocalizarEmpresa(1, 103));
        // LocalizarEmpresa reports success through its return value and leaves the match in
        // arvore.No.
        TNoArvore* zulu = arvore.No;
        // Renaming ZULU BAR to AAA BAR moves it from the last row to the first.
        arvore.RenomearNo(QStringLiteral("AAA BAR"), kNoEmpresa, zulu);
        QCOMPARE(textos().first(), QStringLiteral("AAA BAR"));
        TRecArvore w;
        w.Pis = 10000000099;
        w.Categoria = 1;
        w.DataAdmissao = DataDeQDate(QDate(2020, 1, 1));
        w.Estado = 1;
        TNoArvore* novo = arvore.AdicionarNo(w, kNoTrabalhador, icoTrabalhadorParticipante, zulu, QString(), QStringLiteral("NOVO"));
        QVERIFY(novo);
        // Marking the company's state after adding a participating worker turns its icon from
        // icoEmpresa to icoEmpresaParticipante, and removing the worker turns it back.
        arvore.AtualizarSituacaoEmpresa(novo);
        QCOMPARE(tela.IndiceDaVista(zulu).data(TModeloArvore::kPapelIcone).toInt(), static_cast<int>(icoEmpresaParticipante));
        QCOMPARE(m->rowCount(tela.IndiceDaVista(zulu)), 1);
        arvore.RemoverNo(novo);
        QCOMPARE(m->rowCount(tela.IndiceDaVista(zulu)), 0);
        QCOMPARE(tela.IndiceDaVista(zulu).data(TModeloArvore::kPapelIcone).toInt(), static_cast<int>(icoEmpresa));
        arvore.RemoverNo(zulu);
        // Nine rows less ZULU leaves eight.
        QCOMPARE(m->rowCount(raiz), 8);
        // Selecting by node must map back to the same node through NoSelecionado.
        tela.Selecionar(arvore.Raiz()->Filho(0)->Filho(0));
        QCOMPARE(tela.NoSelecionado(), arvore.Raiz()->Filho(0)->Filho(0));
    }

    void iconsAreDistinct() {
        const int indices[] = {0, 1, 3, 9, 11, 16, 23, 24, 25};
        // Each listed index must give a non-null icon whose 16×16 image differs from every earlier
        // one in the list. Only j < i is compared, so each pair is checked once.
        for (int i : indices) {
            const QIcon icone = IconeArvoreTela(i);
            QVERIFY(!icone.isNull());
            QImage img = icone.pixmap(16, 16).toImage();
            for (int j : indices)
                if (j < i) QVERIFY2(img != IconeArvoreTela(j).pixmap(16, 16).toImage(), qPrintable(QStringLiteral("%1 = %2").arg(i).arg(j)));
        }
        // Index 2 yields no icon.
        QVERIFY(IconeArvoreTela(2).isNull());
    }

private:
    std::unique_ptr<teste::TPastaTeste> pasta_;
};

QTEST_MAIN(ArvoreTelaTest)
#include "ArvoreTelaTest.moc"
