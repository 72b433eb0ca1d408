// The list of generated files: which rows and icons it shows, the details of a
// file, deletion, search and printing, with the messages noted instead of shown.
#include "ui/ArquivosEnviados.h"
#include "TelaTeste.h"

#include "exchange/Protocolo.h"
#include "reports/RelPadrao.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

const QString kId3 = QStringLiteral("200903051407090450000000000003");
const QString kId3r = QStringLiteral("200903061407090450000000000033");
const QString kId7 = QStringLiteral("200903071407090450000000000007");
const QString kProtocolo = QStringLiteral("AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDD");

}  // namespace

class ArquivosEnviadosTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TBancoAberto> banco_;
    QStringList vistas_;
    QHash<QString, int> respostas_;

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
    void Empresa(const QString& id, qint64 inscricao, const QString& nome) {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG15_ENVIO_EMPRESA (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_ENVIO, "
                                            "NU_INSCRICAO_ENVIO, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, DT_RECOLHIMENTO_ENVIO_EMPRESA) "
                                            "VALUES ('") +
                             id + QStringLiteral("', 1, ") + QString::number(inscricao) + QStringLiteral(", '") + nome +
                             QStringLiteral("', 1234.5, '2009-03-10')"));
    }
    void Preencher() {
        Arquivo(kId3, taRecolhimentoRescisorio, "2009-03-05 14:07:09", "S", "S", kProtocolo);
        Arquivo(kId3r, taRecolhimentoRescisorio, "2009-03-06 10:00:00", "N", "S");
        Arquivo(kId7, taSolicitacaoSaldo, "2009-03-07 09:00:00", nullptr, nullptr);
        Arquivo(QStringLiteral("1"), taRecolhimentoVersaoAnterior, "2009-03-01 08:00:00", "S", "S");
        Arquivo(QStringLiteral("200903081407090450000000000001"), 1, "2009-03-08 08:00:00", nullptr, nullptr);  // a payroll import
        Empresa(kId3, 11222333000181LL, QStringLiteral("ALFA LTDA"));
        Empresa(kId3r, 11222333000181LL, QStringLiteral("ALFA LTDA"));
    }
    std::unique_ptr<TfrmArquivosEnviadosNv> Tela() {
        auto t = std::make_unique<TfrmArquivosEnviadosNv>();
        t->Exibir = AnotarMensagens(vistas_, &respostas_);
        return t;
    }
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

    void EmptyRegistryShowsAE0310AndNoWindow() {
        auto t = Tela();
        QVERIFY(!t->Carregar());
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0310")});
    }

    void RowsIconsAndOrder() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        QCOMPARE(t->sgEnvio->rowCount(), 4);  // the payroll import is no generated file
        // Sorted by generation, the first row selected.
        QCOMPARE(t->sgEnvio->item(0, TfrmArquivosEnviadosNv::colGeracao)->text(), QStringLiteral("01/03/2009 08:00:00"));
        QCOMPARE(t->LinhaAtual(), 0);
        QCOMPARE(t->sgEnvio->item(0, TfrmArquivosEnviadosNv::colMomento)->text(), QStringLiteral("01/03/2009 08:00:00,000"));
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
        for (const auto& c : casos) {
            const int l = Linha(*t, c.id);
            QVERIFY2(l >= 0, qPrintable(c.id));
            QTableWidgetItem* icone = t->sgEnvio->item(l, TfrmArquivosEnviadosNv::colIcone);
            QCOMPARE(icone->toolTip(), c.dica);
            QCOMPARE(icone->icon().isNull(), c.dica.isEmpty());
        }
        QCOMPARE(t->sgEnvio->item(0, TfrmArquivosEnviadosNv::colTipo)->text(), QStringLiteral("9"));
    }

    void DetailsDependOnTheType() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->show();
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        t->pgcArquivos->setCurrentIndex(1);
        QVERIFY(!t->lblProtocolo->isVisibleTo(t.get()));
        QVERIFY(!t->lblDataRecolhimento->isVisibleTo(t.get()));
        t->pgcArquivos->setCurrentIndex(0);
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        t->pgcArquivos->setCurrentIndex(1);
        QVERIFY(t->lblProtocolo->isVisibleTo(t.get()));
        QCOMPARE(t->lblProtocolo->text(), QStringLiteral("AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD"));
        QCOMPARE(t->lblDataRecolhimento->text(), QStringLiteral("10/03/2009"));
        t->pgcArquivos->setCurrentIndex(2);
        QCOMPARE(t->sgEmpresa->rowCount(), 1);
        QCOMPARE(t->sgEmpresa->item(0, 0)->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(t->sgEmpresa->item(0, 3)->text(), QStringLiteral("1.234,50"));
        QVERIFY(vistas_.isEmpty());

        // A resend request has no worker page.
        t->pgcArquivos->setCurrentIndex(0);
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
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0297")});
    }

    void DeleteAsksAndRemovesTheRow() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        respostas_.insert(QStringLiteral("AE0036"), 7);  // Não
        t->Excluir();
        QCOMPARE(t->sgEnvio->rowCount(), 4);
        respostas_.clear();
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        t->Excluir();
        QCOMPARE(vistas_, QStringList({QStringLiteral("AE0036"), QStringLiteral("AE0036"), QStringLiteral("AE0068")}));
        QCOMPARE(t->sgEnvio->rowCount(), 3);
        QCOMPARE(Linha(*t, kId7), -1);
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                                       kId7 + u'\'')->Campo(0).Inteiro(),
                 0);
    }

    void SaveWithoutStoredLinesShowsAE0306() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        QVERIFY(t->btnSalvar->isEnabled());
        t->EscolherEnvelope = [](QWidget*, const QString&) { return QStringLiteral("/tmp/nao-gravado.KDV"); };
        t->SalvarArquivo();
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0306")});
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        QVERIFY(!t->btnSalvar->isEnabled());
    }

    void SearchByProtocolAndByInscription() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        TPesquisaArquivo pesquisa;
        t->Pesquisar = [&](QWidget*, const QStringList&, TPesquisaArquivo* p) {
            *p = pesquisa;
            return true;
        };
        pesquisa = {QStringLiteral("Protocolo"), QStringLiteral("AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD")};
        t->Localizar();
        QCOMPARE(t->LinhaAtual(), Linha(*t, kId3));
        pesquisa = {QStringLiteral("Protocolo"), QStringLiteral("12345")};
        t->Localizar();
        QCOMPARE(vistas_, QStringList{QStringLiteral("AE0348")});

        // Two files carried the establishment: the user picks one.
        std::vector<TArquivoGerado> oferecidos;
        t->EscolherArquivo = [&](QWidget*, const std::vector<TArquivoGerado>& a) {
            oferecidos = a;
            return kId3r;
        };
        pesquisa = {QString::fromUtf8("Inscrição"), QStringLiteral("11.222.333/0001-81")};
        t->Localizar();
        QCOMPARE(oferecidos.size(), size_t(2));
        QCOMPARE(t->LinhaAtual(), Linha(*t, kId3r));
        pesquisa = {QString::fromUtf8("Inscrição"), QStringLiteral("99999999000199")};
        t->Localizar();
        QCOMPARE(vistas_.last(), QStringLiteral("AE0092"));
    }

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

    void PrintsTheRowsOfTheCurrentKind() {
        Preencher();
        auto t = Tela();
        QVERIFY(t->Carregar());
        int linhas = -1;
        QString titulo;
        t->MostrarRelatorio = [&](TRelPadrao& r) {
            linhas = r.QuantidadeLinhas();
            titulo = r.Titulo;
        };
        t->sgEnvio->setCurrentCell(Linha(*t, kId3), 1);
        t->Imprimir();
        QCOMPARE(linhas, 3);  // both termination files and the one of the former version
        t->sgEnvio->setCurrentCell(Linha(*t, kId7), 1);
        t->Imprimir();
        QCOMPARE(linhas, 1);
    }
};

QTEST_MAIN(ArquivosEnviadosTest)
#include "ArquivosEnviadosTest.moc"
