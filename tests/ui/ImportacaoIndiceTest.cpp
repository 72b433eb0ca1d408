// "&Índices do FGTS": the open dialog takes only an index archive's name, the
// window shows its one label, and the main window's command imports, shows
// "TI" + the result and reloads the dates either way.
#include "DialogosTeste.h"
#include "IndicesTeste.h"
#include "TelaTeste.h"
#include "core/Configuracao.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "maintenance/ImportacaoIndices.h"
#include "register/Arvore.h"
#include "ui/ImportacaoIndice.h"
#include "ui/Principal.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kdvl;

namespace {

// One fixed timestamp is passed as both times of every data file, so the archive's contents never
// depend on the clock at test time.
const QDateTime kHora(QDate(2026, 12, 1), QTime(9, 27));

// A small archive written by zip; `prorata` is the pro-rata data file.
QString Arquivo(const QString& destino, const QByteArray& prorata) {
    // The folder holds the data files only until they are zipped, and it is removed when Arquivo
    // returns; the archive itself is written under `destino`, which must outlive it.
    QTemporaryDir pasta;
    // Four data files are written, and only DIAUTIL and the pro-rata file have content;
    // GUIARESCISORIA and SIMPLIFICADO are written empty.
    teste::GravarDadosIndice(pasta.path(), QStringLiteral("DIAUTIL"),
                             "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('12/14/2026');\r\n", kHora, kHora);
    teste::GravarDadosIndice(pasta.path(), QStringLiteral("GUIARESCISORIA"), QByteArray(), kHora, kHora);
    teste::GravarDadosIndice(pasta.path(), QStringLiteral("SIMPLIFICADO"), QByteArray(), kHora, kHora);
    teste::GravarDadosIndice(pasta.path(), QStringLiteral("PRORATA"), prorata, kHora, kHora);
    const QString arquivo = QDir(destino).filePath(QStringLiteral("IndicesKDVL.zip"));
    // Only the files named by NomesArquivosIndice go into the archive.
    teste::CompactarZip(arquivo, pasta.path(), TImportacaoIndices::NomesArquivosIndice());
    return arquivo;
}

// A single INSERT ending in \r\n, like the DIAUTIL line; its first date is the one DataEdital must
// hold after a successful import.
const QByteArray kProrata = "INSERT INTO \"SFGTBT18_INDICE_PRORATA\" (\"DT_EDITAL_PRORATA\", \"DT_RECOLHIMENTO_PRORATA\") "
                            "VALUES ('12/01/2026', '12/14/2026');\r\n";

}  // namespace

class ImportacaoIndiceTest : public QObject {
    Q_OBJECT

private slots:
    // The progress window's title, centred message and missing close button are fixed values the
    // test compares directly.
    void theWindowShowsItsOneLabel() {
        TfrmImportacaoIndice janela;
        QCOMPARE(janela.windowTitle(), QStringLiteral("KDVL Eletrônica"));
        QCOMPARE(janela.lblMensagem->text(), QStringLiteral("Aguarde. Importando Índices do FGTS..."));
        QCOMPARE(janela.lblMensagem->alignment(), Qt::Alignment(Qt::AlignCenter));
        QVERIFY(!(janela.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // The dialog stays open on a name outside the rule or a missing file.
    void theDialogClosesOnlyOnAnIndexArchive() {
        // The two files are created empty, because only their existence and names matter to
        // Aceitavel.
        QTemporaryDir pasta;
        for (const char* nome : {"indicesKDVL.zip", "ind_kdvl.zip"}) {
            QFile f(QDir(pasta.path()).filePath(QString::fromUtf8(nome)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The name Arquivo uses is rejected here because the file does not exist in this folder.
        QVERIFY(!TDialogoArquivoIndice::Aceitavel(QDir(pasta.path()).filePath(QStringLiteral("IndicesKDVL.zip"))));  // missing
        // This file exists, yet its name is still refused; the next line shows a name that the
        // same check accepts.
        QVERIFY(!TDialogoArquivoIndice::Aceitavel(QDir(pasta.path()).filePath(QStringLiteral("indicesKDVL.zip"))));
        QVERIFY(TDialogoArquivoIndice::Aceitavel(QDir(pasta.path()).filePath(QStringLiteral("ind_kdvl.zip"))));

        TDialogoArquivoIndice dialogo;
        QCOMPARE(dialogo.windowTitle(), QStringLiteral("Importar arquivo de índice..."));
        QCOMPARE(dialogo.nameFilters(), QStringList{QStringLiteral("Arquivos de importação (*.zip)")});
        // open() shows the dialog without blocking, so the test can call accept() and then see
        // whether the dialog is still visible.
        dialogo.open();
        dialogo.setDirectory(pasta.path());
        dialogo.selectFile(QDir(pasta.path()).filePath(QStringLiteral("indicesKDVL.zip")));
        dialogo.accept();
        QVERIFY(dialogo.isVisible());
        dialogo.selectFile(QDir(pasta.path()).filePath(QStringLiteral("ind_kdvl.zip")));
        dialogo.accept();
        QVERIFY(!dialogo.isVisible());
        QCOMPARE(dialogo.result(), int(QDialog::Accepted));
    }

    void theCommandImportsAndReloadsTheDates() {
        teste::TBancoAberto banco;
        // An opening with a payment date is stored and loaded into DataPagamentoSistema before the
        // window exists, so the test can tell whether an import reloads the dates.
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (DT_PAGAMENTO) VALUES ('2025-01-10')"));
        CarregarDataPagamento();
        // JanelaTeste fills `dialogos` with the scripted dialogs, through which the test picks the
        // archive and reads the message codes that were shown.
        teste::TDialogosTeste* dialogos = nullptr;
        auto janela = teste::JanelaTeste(dialogos);
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        // The command is looked up by its object name, so renaming the action makes this check
        // fail.
        auto* comando = janela->findChild<QAction*>(QStringLiteral("actCargaIndices"));
        QVERIFY(comando);
        QVERIFY(comando->isEnabled());

        // Refused: the opening and its date stay, the cause is on the status line.
        QTemporaryDir destino;
        // The pro-rata file also carries a DELETE on another table; the import is refused with
        // TI0192, the payment date is unchanged, and the status line starts with "TI0574 - ".
        dialogos->ArquivoIndices = Arquivo(destino.path(), kProrata + "DELETE FROM SFGTBG02_EMPRESA;\r\n");
        comando->trigger();
        QCOMPARE(dialogos->Mensagens, QStringList{QStringLiteral("TI0192")});
        QCOMPARE(DataPagamentoSistema, DataDeQDate(QDate(2025, 1, 10)));
        QVERIFY(janela->statusBar()->currentMessage().startsWith(QStringLiteral("TI0574 - ")));

        dialogos->Mensagens.clear();
        // A valid archive gives TI0074, reloading clears the payment date to DataNula, and
        // DataEdital now holds the edital date from kProrata.
        dialogos->ArquivoIndices = Arquivo(destino.path(), kProrata);
        comando->trigger();
        QCOMPARE(dialogos->Mensagens, QStringList{QStringLiteral("TI0074")});
        QCOMPARE(DataPagamentoSistema, DataNula);
        QCOMPARE(DataEdital, DataDeQDate(QDate(2026, 12, 1)));

        // Cancelled in the dialog: nothing happens.
        dialogos->Mensagens.clear();
        // An empty ArquivoIndices stands for cancelling the dialog; in that case no message is
        // shown at all.
        dialogos->ArquivoIndices.clear();
        comando->trigger();
        QVERIFY(dialogos->Mensagens.isEmpty());
        // The window goes first, and then Arvore and both dates are reset, because these globals
        // are shared by the whole process.
        janela.reset();
        Arvore.Limpar();
        DataPagamentoSistema = DataNula;
        DataEdital = DataNula;
    }
};

QTEST_MAIN(ImportacaoIndiceTest)
#include "ImportacaoIndiceTest.moc"
