// The identification-key occurrence consultation: the pages open only for one
// chosen row, the worker page shows the keys, printing takes the selection,
// deleting a load takes its rows and closes the screen when none is left.
#include "ui/ConsultaOcorrenciaChave.h"
#include "TelaTeste.h"
#include "OcorrenciaChaveTeste.h"

#include "exchange/ArqChaveIdentificacao.h"
#include "exchange/Arquivo.h"
#include "reports/RelOcorrenciaChave.h"

#include <QDir>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>

using namespace kdvl;
namespace oc = kdvl::teste::ocorrencia;

namespace {

// Each slot opens a new database and loads two occurrence files. The first comes from
// oc::Arquivo(2, 3). The second has a responsible line in state "2" and one empty establishment
// line.
class ConsultaOcorrenciaChaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<teste::TBancoAberto> banco_;
    QStringList mensagens_;

    // The lines are written to OCORRENCIA.GR in the program folder, and TArqChaveIdentificacao
    // then processes that file into the tables. Both loads in init use the same path.
    void Carregar(const QStringList& linhas) {
        const QString caminho = QDir(PastaPrograma()).filePath(QStringLiteral("OCORRENCIA.GR"));
        QVERIFY(GravarLinhas(caminho, linhas));
        TArqChaveIdentificacao arq;
        arq.NomeArquivo = caminho;
        QVERIFY(arq.Processar());
    }
    // Returns the row count of one table, read as a 64-bit integer.
    qint64 Contar(const char* tabela) {
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela));
        return ds->Campo(0).Inteiro64();
    }

private slots:
    void init() {
        banco_ = std::make_unique<teste::TBancoAberto>();
        mensagens_.clear();
        QStringList linhas = oc::Arquivo(2, 3);
        Carregar(linhas);
        oc::TResponsavel r;
        r.estado = QStringLiteral("2");
        r.texto = QStringLiteral("ARQUIVO REJEITADO");
        // The second load's state "2" is what the grid shows as "Rejeitado"; the first load
        // appears above it as "Acatado".
        Carregar({oc::Linha(r, 1), oc::Linha(r, oc::TEmpresa{}, 2)});
    }
    void cleanup() { banco_.reset(); }

    void pagesPrintAndDelete() {
        TfrmConsultaOcorrenciaChaveIdentificacao c;
        c.MostrarMensagem = teste::AnotarMensagens(mensagens_);
        std::vector<TFiltroOcorrenciaChave> impressos;
        c.ImprimirSelecao = [&impressos](const TFiltroOcorrenciaChave& f) { impressos.push_back(f); };
        // CarregarResponsaveis returns the number of loads listed, one per file processed in init.
        QCOMPARE(c.CarregarResponsaveis(), 2);
        c.show();
        QCOMPARE(c.sgResponsavel->item(0, 0)->text(), QStringLiteral("Acatado"));
        QCOMPARE(c.sgResponsavel->item(1, 0)->text(), QStringLiteral("Rejeitado"));

        // Two loads chosen: the establishment page does not open.
        c.sgResponsavel->selectAll();
        // With both loads selected, the change to page 1 is undone to page 0 and GR0229 is
        // recorded.
        c.pgcOcorrencia->setCurrentIndex(1);
        QCOMPARE(c.pgcOcorrencia->currentIndex(), 0);
        QCOMPARE(mensagens_, QStringList{QStringLiteral("GR0229")});

        c.sgResponsavel->clearSelection();
        c.sgResponsavel->selectRow(0);
        c.pgcOcorrencia->setCurrentIndex(1);
        QCOMPARE(c.pgcOcorrencia->currentIndex(), 1);
        QCOMPARE(c.sgEmpresa->rowCount(), 2);
        c.pgcOcorrencia->setCurrentIndex(2);
        QCOMPARE(c.pgcOcorrencia->currentIndex(), 2);
        QCOMPARE(c.sgTrabalhador->rowCount(), 3);
        // Column 4 shows the identification key split by dashes.
        QCOMPARE(c.sgTrabalhador->item(0, 4)->text(), QStringLiteral("12-34567890123-45678901-23"));

        // Printing on the worker page takes the chosen workers of the chosen establishment.
        c.sgTrabalhador->clearSelection();
        // The print filter gets establishment entry 2 and worker entry 4. These are not the grid
        // indexes 0 and 1 selected here.
        c.sgTrabalhador->selectRow(1);
        c.Imprimir();
        QCOMPARE(impressos.size(), size_t(1));
        QCOMPARE(impressos[0].linhasEmpresa, std::vector<int>{2});
        QCOMPARE(impressos[0].linhasEmpregado, std::vector<int>{4});

        // Search on the worker page, by name.
        c.Localizar(QStringLiteral("inexistente"));
        QCOMPARE(mensagens_.last(), QStringLiteral("GR0092"));

        // Deleting one establishment takes its workers.
        c.pgcOcorrencia->setCurrentIndex(1);
        c.sgEmpresa->clearSelection();
        c.sgEmpresa->selectRow(0);
        // Deleting the first establishment also deletes its workers. The counts cover both loads:
        // 2 establishments and 3 workers remain.
        c.Excluir();
        QCOMPARE(Contar("SFGTBG20_EMPRESA_HMLGO"), qint64(2));
        QCOMPARE(Contar("SFGTBG21_EMPREGADO_HMLGO"), qint64(3));

        // Deleting both loads empties everything and closes the screen.
        c.sgResponsavel->selectAll();
        // Deleting both loads empties the responsible and worker tables. With no rows left, the
        // screen hides itself.
        c.Excluir();
        QCOMPARE(Contar("SFGTBG19_RESPONSAVEL_HMLGO"), qint64(0));
        QCOMPARE(Contar("SFGTBG21_EMPREGADO_HMLGO"), qint64(0));
        QVERIFY(!c.isVisible());
    }

    // Every column of every page shows its whole content and header.
    void columnsFitTheirContent() {
        TfrmConsultaOcorrenciaChaveIdentificacao c;
        c.MostrarMensagem = teste::AnotarMensagens(mensagens_);
        c.CarregarResponsaveis();
        c.show();
        c.sgResponsavel->selectRow(0);
        // Opening each page in turn fills all three grids from the first load before any width is
        // measured.
        for (int pagina : {0, 1, 2}) {
            c.pgcOcorrencia->setCurrentIndex(pagina);
            QCOMPARE(c.pgcOcorrencia->currentIndex(), pagina);
        }
        for (QTableWidget* g : {c.sgResponsavel, c.sgEmpresa, c.sgTrabalhador}) {
            QVERIFY(g->rowCount() > 0);
            const QFontMetrics fm(g->font());
            const QFontMetrics cab(g->horizontalHeader()->font());
            // Every column must be at least as wide as its header text in the header font and as
            // every cell text in the grid font. The failing text is reported.
            for (int col = 0; col < g->columnCount(); ++col) {
                const QString titulo = g->horizontalHeaderItem(col)->text();
                QVERIFY2(g->columnWidth(col) >= cab.horizontalAdvance(titulo), qPrintable(titulo));
                for (int l = 0; l < g->rowCount(); ++l)
                    QVERIFY2(g->columnWidth(col) >= fm.horizontalAdvance(g->item(l, col)->text()), qPrintable(g->item(l, col)->text()));
            }
        }
        // The status shows its picture beside its word.
        QVERIFY(c.sgResponsavel->columnWidth(0) >=
                c.sgResponsavel->iconSize().width() + QFontMetrics(c.sgResponsavel->font()).horizontalAdvance(QStringLiteral("Rejeitado")));
    }

    // Under Xvfb, KDVL_SCREENSHOT=file.png keeps a picture of the worker page.
    void screenshot() {
        // The test is skipped unless the variable names a file. KDVL_PAGINA picks the page and
        // gives 0 when it is unset. The 300 ms wait lets the layout settle before grab.
        const QString arquivo = qEnvironmentVariable("KDVL_SCREENSHOT");
        if (arquivo.isEmpty()) QSKIP("KDVL_SCREENSHOT not set");
        TfrmConsultaOcorrenciaChaveIdentificacao c;
        c.MostrarMensagem = teste::AnotarMensagens(mensagens_);
        c.CarregarResponsaveis();
        c.show();
        c.sgResponsavel->selectRow(0);
        c.pgcOcorrencia->setCurrentIndex(qEnvironmentVariableIntValue("KDVL_PAGINA"));
        QTest::qWait(300);
        QVERIFY(c.grab().save(arquivo));
    }
};

}  // namespace

QTEST_MAIN(ConsultaOcorrenciaChaveTest)
#include "ConsultaOcorrenciaChaveTest.moc"
