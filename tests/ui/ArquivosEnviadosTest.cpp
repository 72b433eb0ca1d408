// The list of generated files: which rows and icons it shows, the details of a
// file, deletion, search and printing, with the messages noted instead of shown.
#include "ui/ArquivosEnviados.h"
#include "TelaTeste.h"

#include "exchange/Protocolo.h"
#include "ui/Localizar.h"
#include "ui/TelaRelatorios.h"
#include "ui/UtilitariosTela.h"

#include <QHeaderView>
#include <QTimer>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// The identifiers are 30 digits long, and kId3r differs from kId3 in its date part and last
// digits. kProtocolo has 32 characters, which the screens show as four dotted groups of 8.
const QString kId3 = QStringLiteral("200903051407090450000000000003");
const QString kId3r = QStringLiteral("200903061407090450000000000033");
const QString kId7 = QStringLiteral("200903071407090450000000000007");
const QString kProtocolo = QStringLiteral("AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDD");

}  // namespace

// Each test gets a fresh database in init, which cleanup drops. vistas_ collects the codes of
// messages shown, and respostas_ holds preset answers by message code.
class ArquivosEnviadosTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TBancoAberto> banco_;
    QStringList vistas_;
    QHash<QString, int> respostas_;

    // Inserts one file row named /envio/<id>.KDV. A null valido or atendido is written as SQL
    // NULL, and the protocol defaults to empty.
    void Arquivo(const QString& id, int tipo, const char* geracao, const char* valido, const char* atendido,
                 const QString& protocolo = {}) {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, NU_ARQUIVO, NM_ARQUIVO, "
                                            "DT_GERACAO_ARQUIVO, IC_ARQUIVO_VALIDO, IC_ARQUIVO_ATENDIDO, CO_PROTOCOLO) VALUES ('") +
                             id + QStringLiteral("', ") + QString::number(tipo) + QStringLiteral(", '/envio/") + id +
                             QStringLiteral(".KDV', '") + QString::fromLatin1(geracao) + QStringLiteral("', ") +
                             (valido ? u'\'' + QString::fromLatin1(valido) + u'\'' : QStringLiteral("NULL")) + QStringLiteral(", ") +
                             (atendido ? u'\'' + QString::fromLatin1(atendido) + u'\'' : QStringLiteral("NULL")) +
                             QStringLiteral(", '") + protocolo + QStringLiteral("')"));
    }
    // Inserts an establishment of the file with a total of 1234.5 and payment on 2009-03-10, which
    // the details pages show as 1.234,50 and 10/03/2009.
    void Empresa(const QString& id, qint64 inscricao, const QString& nome) {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG15_ENVIO_EMPRESA (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_ENVIO, "
                                            "NU_INSCRICAO_ENVIO, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, DT_RECOLHIMENTO_ENVIO_EMPRESA) "
                                            "VALUES ('") +
                             id + QStringLiteral("', 1, ") + QString::number(inscricao) + QStringLiteral(", '") + nome +
                             QStringLiteral("', 1234.5, '2009-03-10')"));
    }
    // Inserts a worker admitted on 2001-02-03 in category 1; the PIS goes into the SQL unquoted,
    // as a number.
    void Empregado(const QString& id, qint64 inscricao, const QString& pis, const QString& nome) {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG16_ENVIO_EMPREGADO (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_ENVIO, "
                                            "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NO_EMPREGADO, DT_ADMISSAO_ENVIO, NU_CATEGORIA_ENVIO, "
                                            "VR_TOTAL_RECOLHIDO) VALUES ('") +
                             id + QStringLiteral("', 1, ") + QString::number(inscricao) + QStringLiteral(", ") + pis +
                             QStringLiteral(", '") + nome + QStringLiteral("', '2001-02-03', 1, 100)"));
    }
    // Sets up these files: kId3 valid and attended with a protocol, kId3r attended but rejected,
    // kId7 a balance request with no flags, "1" of the earlier version, and a type-1 payroll
    // import that the list must leave out. Only kId3 and kId3r get an establishment, both with the
    // same inscription.
    void Preencher() {
        Arquivo(kId3, taRecolhimentoRescisorio, "2009-03-05 14:07:09", "S", "S", kProtocolo);
        Arquivo(kId3r, taRecolhimentoRescisorio, "2009-03-06 10:00:00", "N", "S");
        Arquivo(kId7, taSolicitacaoSaldo, "2009-03-07 09:00:00", nullptr, nullptr);
        Arquivo(QStringLiteral("1"), taRecolhimentoVersaoAnterior, "2009-03-01 08:00:00", "S", "S");
        Arquivo(QStringLiteral("200903081407090450000000000001"), 1, "2009-03-08 08:00:00", nullptr, nullptr);  // a payroll import
        Empresa(kId3, 11222333000181LL, QStringLiteral("ALFA LTDA"));
        Empresa(kId3r, 11222333000181LL, QStringLiteral("ALFA LTDA"));
    }
    // Routes the screen's messages into vistas_ and answers them from respostas_, so no dialog
    // blocks the test.
    std::unique_ptr<TfrmArquivosEnviadosNv> Tela() {
        auto t = std::make_unique<TfrmArquivosEnviadosNv>();
        t->Exibir = AnotarMensagens(vistas_, &respostas_);
        return t;
    }
    // Finds the row whose identifier cell equals `id`, or -1 if none does.
    static int Linha(TfrmArquivosEnviadosNv& t, const QString& id) {
        for (int l = 0; l < t.sgEnvio->rowCount(); ++l)
            if (t.sgEnvio->item(l, TfrmArquivosEnviadosNv::colIdentificador)->text() == id) return l;
        return -1;
    }

private slots:
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        vistas_.clear();
        respostas_.clear();
    }
    void cleanup() { banco_.reset(); }

    // An empty register makes Carregar return false after showing AE0310.
    void EmptyRegistryShowsAE0310AndNoWindow() {
        auto t = Tela();
        QVERIFY(!t->Carregar());
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0310")});
    }

    void RowsIconsAndOrder() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        // Five rows are inserted but four are listed, because the type-1 import is left out.
        QCOMPARE(t->sgEnvio->rowCount(), 4);  // the payroll import is no generated file
        // Sorted by generation, the first row selected.
        QCOMPARE(t->sgEnvio->item(0, TfrmArquivosEnviadosNv::colGeracao)->text(), QStringLiteral("01/03/2009 08:00:00"));
        QCOMPARE(t->LinhaAtual(), 0);
        QCOMPARE(t->sgEnvio->item(0, TfrmArquivosEnviadosNv::colMomento)->text(), QStringLiteral("01/03/2009 08:00:00,000"));
        // Every column from colTipo up to kColunas is hidden.
        for (int c = TfrmArquivosEnviadosNv::colTipo; c < TfrmArquivosEnviadosNv::kColunas; ++c) QVERIFY(t->sgEnvio->isColumnHidden(c));

        struct {
            QString id;
            QString dica;
        } casos[] = {
            {QString(), QString()},  // identifier "1": blank, and no icon although attended and valid
            {kId3, QStringLiteral("Atendido")},
            {kId3r, QStringLiteral("Rejeitado")},
            {kId7, QString()},
        };
        // A tooltip is present only for attended files, reading Atendido when valid and Rejeitado
        // when not, and an icon is drawn exactly when there is a tooltip. The "1" file shows a
        // blank identifier, so it is looked up by the empty string.
        for (const auto& c : casos) {
            const int l = Linha(*t, c.id);
            QVERIFY2(l >= 0, qPrintable(c.id));
            QTableWidgetItem* icone = t->sgEnvio->item(l, TfrmArquivosEnviadosNv::colIcone);
            QCOMPARE(icone->toolTip(), c.dica);
            QCOMPARE(icone->icon().isNull(), c.dica.isEmpty());
        }
        // Row 0, the "1" file, keeps its type code in the hidden column as the text 9.
        QCOMPARE(t->sgEnvio->item(0, TfrmArquivosEnviadosNv::colTipo)->text(), QStringLiteral("9"));
    }

    void DetailsDependOnTheType() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->show();
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        t->pgcArquivos->setCurrentIndex(1);
        // On the details page, a balance request shows neither a protocol nor a payment date.
        QVERIFY(!t->lblProtocolo->isVisibleTo(t.get()));
        QVERIFY(!t->lblDataRecolhimento->isVisibleTo(t.get()));
        t->pgcArquivos->setCurrentIndex(0);
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        t->pgcArquivos->setCurrentIndex(1);
        QVERIFY(t->lblProtocolo->isVisibleTo(t.get()));
        // For kId3 the protocol shows in four dotted groups of 8, and the payment date comes from
        // its establishment row.
        QCOMPARE(t->lblProtocolo->text(), QStringLiteral("AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD"));
        QCOMPARE(t->lblDataRecolhimento->text(), QStringLiteral("10/03/2009"));
        t->pgcArquivos->setCurrentIndex(2);
        QCOMPARE(t->sgEmpresa->rowCount(), 1);
        // The CNPJ is shown with its punctuation and the total with Brazilian separators.
        QCOMPARE(t->sgEmpresa->item(0, 0)->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(t->sgEmpresa->item(0, 3)->text(), QStringLiteral("1.234,50"));
        QVERIFY(vistas_.isEmpty());

        // A resend request has no worker page.
        t->pgcArquivos->setCurrentIndex(0);
        // A second Carregar reloads the list with the new resend request. The worker tab 3 is
        // hidden only while that request is selected and comes back for kId3.
        Arquivo(QStringLiteral("200903091407090450000000000006"), taSolicitacaoReenvio, "2009-03-09 09:00:00", nullptr, nullptr);
        QVERIFY(t->Carregar());
        QVERIFY(t->pgcArquivos->isTabVisible(3));
        t->sgEnvio->setCurrentCell(Linha(*t, QStringLiteral("200903091407090450000000000006")), 1);
        QVERIFY(!t->pgcArquivos->isTabVisible(3));
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        QVERIFY(t->pgcArquivos->isTabVisible(3));

        // A file without establishment rows.
        t->pgcArquivos->setCurrentIndex(0);
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        t->pgcArquivos->setCurrentIndex(2);
        // kId7 has no establishment rows, so opening page 2 shows AE0297.
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0297")});
    }

    void DeleteAsksAndRemovesTheRow() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        // The first deletion is declined, so all four rows stay. With respostas_ cleared, the
        // second deletion goes through and AE0068 follows the second AE0036.
        respostas_.insert(QStringLiteral("AE0036"), 7);  // Não
        t->Excluir();
        QCOMPARE(t->sgEnvio->rowCount(), 4);
        respostas_.clear();
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        t->Excluir();
        QCOMPARE(vistas_, QStringList({QStringLiteral("AE0036"), QStringLiteral("AE0036"), QStringLiteral("AE0068")}));
        QCOMPARE(t->sgEnvio->rowCount(), 3);
        QCOMPARE(Linha(*t, kId7), -1);
        // The file row is gone from SFGTBG13_ARQUIVO as well as from the grid.
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                                       kId7 + u'\'')->Campo(0).Inteiro(),
                 0);
    }

    void SaveWithoutStoredLinesShowsAE0306() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        // Save is enabled for kId3, and the chooser is stubbed to a fixed path. The file has no
        // stored lines, so saving shows AE0306; for kId7 Save is disabled.
        QVERIFY(t->btnSalvar->isEnabled());
        t->EscolherEnvelope = [](QWidget*, const QString&) { return QStringLiteral("/tmp/nao-gravado.KDV"); };
        t->SalvarArquivo();
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0306")});
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        QVERIFY(!t->btnSalvar->isEnabled());
    }

    // The file pages ask the protocol dialog for a key; a protocol not listed
    // is AE0348; an inscription carried by two files lets the user pick one.
    void SearchByProtocolAndByInscription() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        QString chave;
        int modo = 0;
        // The stub records the mode it is called with and returns chave. The key's prefix,
        // PROTOCOLO- or INSCRICAO-, picks the kind of search, and the files page asks in mode 2.
        t->PedirChaveProtocolo = [&](int m) {
            modo = m;
            return chave;
        };
        chave = QStringLiteral("PROTOCOLO-AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD");
        t->Localizar();
        QCOMPARE(modo, 2);
        QCOMPARE(t->LinhaAtual(), Linha(*t, kId3));
        // A protocol that matches no file shows AE0348 and leaves the selection alone.
        chave = QStringLiteral("PROTOCOLO-12345   .        .        .        ");
        t->Localizar();
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0348")});

        std::vector<TArquivoGerado> oferecidos;
        // Both kId3 and kId3r carry inscription 11222333000181, so both are offered. The stub
        // picks kId3r, which then becomes the current row.
        t->EscolherArquivo = [&](QWidget*, const std::vector<TArquivoGerado>& a) {
            oferecidos = a;
            return kId3r;
        };
        chave = QStringLiteral("INSCRICAO-11222333000181");
        t->Localizar();
        QCOMPARE(oferecidos.size(), size_t(2));
        QCOMPARE(t->LinhaAtual(), Linha(*t, kId3r));
        // An inscription that no file carries shows AE0092.
        chave = QStringLiteral("INSCRICAO-99999999000199");
        t->Localizar();
        QCOMPARE(vistas_.last(), QStringLiteral("AE0092"));

        // On "Detalhes" the search moves the file and the details follow it.
        t->pgcArquivos->setCurrentIndex(1);
        chave = QStringLiteral("PROTOCOLO-AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD");
        t->Localizar();
        QCOMPARE(t->LinhaAtual(), Linha(*t, kId3));
        QCOMPARE(t->lblProtocolo->text(), QStringLiteral("AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD"));
    }

    // The real protocol dialog, typed into as a user does: its mask upper-cases
    // and puts the dots in.
    void SearchTypesIntoTheProtocolDialog() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->show();
        bool aberto = false;
        // A zero-delay timer runs once the dialog's modal loop has started. It types the protocol
        // in lower case and clicks Localizar, and the mask upper-cases it and adds the dots.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmLocalizaProtocolo*>(QApplication::activeModalWidget());
            if (!d) return;
            aberto = true;
            d->edtProtocolo->setFocus();
            d->edtProtocolo->home(false);
            QTest::keyClicks(d->edtProtocolo, QStringLiteral("aaaaaaaabbbbbbbbccccccccdddddddd"));
            QTest::mouseClick(d->btnLocalizar, Qt::LeftButton);
        });
        // The click returns only after the dialog has closed, so the checks below see the result
        // of the search.
        t->btnLocalizar->click();
        QVERIFY(aberto);
        QCOMPARE(t->LinhaAtual(), Linha(*t, kId3));
        QVERIFY(vistas_.isEmpty());
    }

    // The establishment and worker pages ask their own key dialogs and find
    // the row by inscription, name or PIS.
    void SearchOnTheEstablishmentAndWorkerPages() {
        Preencher();
        // kId3 now has a second establishment, BETA, with two workers, so its establishment page
        // shows 2 rows.
        Empresa(kId3, 33000167000101LL, QStringLiteral("BETA COMERCIO"));
        Empregado(kId3, 33000167000101LL, QStringLiteral("12345678919"), QStringLiteral("MARIA DA SILVA"));
        Empregado(kId3, 33000167000101LL, QStringLiteral("10000000019"), QStringLiteral("JOSE PEREIRA"));
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        t->pgcArquivos->setCurrentIndex(2);
        QCOMPARE(t->sgEmpresa->rowCount(), 2);
        QString chave;
        int modo = 0;
        t->PedirChaveEmpresa = [&](int m) {
            modo = m;
            return chave;
        };
        t->PedirChaveTrabalhador = [&] { return chave; };
        // Column 1 of the establishment grid holds the name.
        const auto empresaAtual = [&] { return t->sgEmpresa->item(t->sgEmpresa->currentRow(), 1)->text(); };
        struct {
            const char* chave;
            const char* empresa;
        } casos[] = {
            {"RAZAO-BETA", "BETA COMERCIO"},
            {"INSCRICAO-11222333000181", "ALFA LTDA"},
            {"PIS/PASEP-10000000019", "BETA COMERCIO"},  // the establishment that sent the worker
        };
        for (const auto& c : casos) {
            chave = QString::fromLatin1(c.chave);
            t->Localizar();
            // The establishment page asks in mode 3. Search by name, by inscription, or by the PIS
            // of a worker, which selects the establishment that sent that worker.
            QCOMPARE(modo, 3);
            QCOMPARE(empresaAtual(), QString::fromLatin1(c.empresa));
        }
        // A name that matches no establishment shows AE0092.
        chave = QStringLiteral("RAZAO-GAMA");
        t->Localizar();
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0092")});

        // The worker page lists kId3's two workers, and name or PIS moves the current row to the
        // match.
        t->pgcArquivos->setCurrentIndex(3);
        QCOMPARE(t->sgTrabalhador->rowCount(), 2);
        chave = QStringLiteral("NOME-JOSE");
        t->Localizar();
        QCOMPARE(t->sgTrabalhador->item(t->sgTrabalhador->currentRow(), 1)->text(), QStringLiteral("JOSE PEREIRA"));
        chave = QStringLiteral("PIS/PASEP-12345678919");
        t->Localizar();
        QCOMPARE(t->sgTrabalhador->item(t->sgTrabalhador->currentRow(), 1)->text(), QStringLiteral("MARIA DA SILVA"));
    }

    // The selection dialog shows the protocol in dotted groups and the date as dd/mm/yyyy.
    // Choosing row 1 accepts and reports that file's protocol and identifier.
    void SelectionDialogShowsProtocolInGroups() {
        TArquivoGerado a;
        a.DescricaoTipo = QStringLiteral("Recolhimento Rescisório");
        a.Protocolo = kProtocolo;
        a.Identificador = kId3;
        a.DataEnvioProtocolo = DataDeQDate(QDate(2009, 3, 6));
        TArquivoGerado b = a;
        b.Identificador = kId3r;
        b.Protocolo = QStringLiteral("123");
        TfrmSelecaoArqEnvio d({a, b});
        QCOMPARE(d.sgArquivos->item(0, 2)->text(), QStringLiteral("AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD"));
        QCOMPARE(d.sgArquivos->item(0, 1)->text(), QStringLiteral("06/03/2009"));
        d.sgArquivos->setCurrentCell(1, 0);
        d.Selecionar();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.ProtocoloEscolhido, QStringLiteral("123"));
        QCOMPARE(d.IdentificadorEscolhido, kId3r);
    }

    // "&Imprimir" prints what the selected file carried, through the report
    // of its kind: a termination file by its identifier (restricted to the
    // establishments selected on their page), a request by its protocol.
    void PrintsTheContentOfTheSelectedFile() {
        Preencher();
        Empresa(kId3, 33000167000101LL, QStringLiteral("BETA COMERCIO"));
        Empregado(kId3, 33000167000101LL, QStringLiteral("12345678919"), QStringLiteral("MARIA DA SILVA"));
        Empregado(kId3, 33000167000101LL, QStringLiteral("10000000019"), QStringLiteral("JOSE PEREIRA"));
        auto t = Tela();
        QVERIFY(t->Carregar());
        QString titulo;
        QStringList nomes;
        QStringList semDados;
        // The report hooks are saved here so they can be put back at the end of the test.
        const auto exibir = ExibirRelatorio;
        const auto exibirSem = ExibirSemDados;
        // Records the report's title and column 0 of each of its lines.
        ExibirRelatorio = [&](TRelListagem& r, QWidget*) {
            titulo = r.Titulo;
            nomes.clear();
            for (int i = 0; i < r.QuantidadeLinhas(); ++i) nomes << r.Linha(i).value(0);
        };
        // Records the code of a no-data notice, or its text when there is no code.
        ExibirSemDados = [&](const TSemDados& s, QWidget*) { semDados << (s.codigo.isEmpty() ? s.texto : s.codigo); };

        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        t->btnImprimir->click();
        QVERIFY2(titulo.contains(QStringLiteral("ENVIADOS")) && !titulo.contains(QStringLiteral("A SEREM")), qPrintable(titulo));
        // Printing the whole of kId3 lists a line with an empty column 0, followed by the two
        // workers.
        QCOMPARE(nomes, QStringList({QString(), QStringLiteral("JOSE PEREIRA"), QStringLiteral("MARIA DA SILVA")}));

        // Only the establishment selected on its page.
        t->pgcArquivos->setCurrentIndex(2);
        // With row 1 (BETA) selected on the establishment page, only its workers are printed, and
        // the empty line is gone.
        t->sgEmpresa->selectRow(1);
        t->btnImprimir->click();
        QCOMPARE(nomes, QStringList({QStringLiteral("JOSE PEREIRA"), QStringLiteral("MARIA DA SILVA")}));

        // A file without protocol is still to be sent.
        t->pgcArquivos->setCurrentIndex(0);
        // kId3r has no protocol, so its report is titled as still to be sent and holds one line
        // with an empty column 0.
        t->sgEnvio->setCurrentCell(Linha(*t, kId3r), 1);
        t->btnImprimir->click();
        QVERIFY2(titulo.contains(QStringLiteral("A SEREM ENVIADOS")), qPrintable(titulo));
        QCOMPARE(nomes, QStringList{QString()});

        // A balance request with nothing sent: the plain box.
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        // kId7 carried no data, so the plain no-data box appears, with text and no code.
        t->btnImprimir->click();
        QCOMPARE(semDados, QStringList{QString::fromUtf8("Não há dados para gerar o relatório")});
        ExibirRelatorio = exibir;
        ExibirSemDados = exibirSem;
    }

    // Every column shows its whole content and header, and the window opens
    // wide enough for them.
    void ColumnsFitTheirContent() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->show();
        // The file, generation and name columns are each at least as wide as every cell's text in
        // the grid font. The icon column is at least the icon width, and the window is at least
        // LarguraNecessaria.
        const QFontMetrics fm(t->sgEnvio->font());
        for (int l = 0; l < t->sgEnvio->rowCount(); ++l)
            for (int c : {int(TfrmArquivosEnviadosNv::colArquivo), int(TfrmArquivosEnviadosNv::colGeracao),
                          int(TfrmArquivosEnviadosNv::colNome)})
                QVERIFY(t->sgEnvio->columnWidth(c) >= fm.horizontalAdvance(t->sgEnvio->item(l, c)->text()));
        QVERIFY(t->sgEnvio->columnWidth(TfrmArquivosEnviadosNv::colIcone) >= t->sgEnvio->iconSize().width());
        QVERIFY(t->width() >= LarguraNecessaria(t->sgEnvio));
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        t->pgcArquivos->setCurrentIndex(2);
        // On the establishment page, each column fits both its header, measured in the header
        // font, and the first row's text.
        for (int c = 0; c < t->sgEmpresa->columnCount(); ++c) {
            const QFontMetrics cab(t->sgEmpresa->horizontalHeader()->font());
            QVERIFY2(t->sgEmpresa->columnWidth(c) >= cab.horizontalAdvance(t->sgEmpresa->horizontalHeaderItem(c)->text()),
                     qPrintable(t->sgEmpresa->horizontalHeaderItem(c)->text()));
            QVERIFY(t->sgEmpresa->columnWidth(c) >= fm.horizontalAdvance(t->sgEmpresa->item(0, c)->text()));
        }
    }
};

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after it.
QTEST_MAIN(ArquivosEnviadosTest)
#include "ArquivosEnviadosTest.moc"
