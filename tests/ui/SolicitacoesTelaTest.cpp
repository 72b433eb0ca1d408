// The two request screens: the resend window hands its fields to the logic and
// shows the codes; the balance request screen moves rows between grids and
// builds the request from what the user selected.
#include "ui/DataEdicao.h"
#include "ui/ReenvioArqProcessado.h"
#include "ui/SolicitacaoIS.h"
#include "SolicitacaoTeste.h"
#include "TelaTeste.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kdvl;
using namespace kdvl::teste;

// Each slot gets a fresh TBancoAberto from init(), so rows inserted by one test never reach the
// next. saida_ is one temporary folder shared by every slot, and it is removed when the test
// object is destroyed.
class SolicitacoesTelaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TBancoAberto> banco_;
    // Every message code the screens show, in order, noted by the hook from AnotarMensagens;
    // init() empties it, so each test starts counting from zero.
    QStringList vistas_;
    QTemporaryDir saida_;

    // Reads one COUNT(*) through the alias N. `tabela` is appended as it stands, so a caller can
    // put a WHERE clause after the table name, as the resend test does for the file row.
    int Contar(const QString& tabela) {
        return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabela)->Campo(QStringLiteral("N")).Inteiro();
    }
    // Inserts an establishment in state 'E' and UF 'SP'. The name goes between single quotes
    // through arg() without escaping, so it must not contain a quote.
    void Empresa(int tipo, qint64 inscricao, const QString& nome) {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, SG_UF, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (%1, %2, 'SP', '%3', 'E')")
                                 .arg(tipo)
                                 .arg(inscricao)
                                 .arg(nome));
    }
    // Creates the employee, then a link with category 1 and a fixed admission date. With
    // `rescisao` the same key also goes into the termination table, and only such links appear in
    // the balance screen's worker grid.
    void Vinculo(int tipo, qint64 inscricao, qint64 pis, const QString& nome, bool rescisao) {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, '%2')").arg(pis).arg(nome));
        // The column list and values are built once, so the link row and its termination row share
        // exactly the same key.
        const QString chave = QStringLiteral("(NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO) "
                                             "VALUES (%1, %2, %3, 1, '2015-03-02')")
                                  .arg(tipo)
                                  .arg(inscricao)
                                  .arg(pis);
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO ") + chave);
        if (rescisao) BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO ") + chave);
    }
    // A negative `tipo` leaves the combo untouched. activated is emitted by hand because
    // setCurrentIndex alone does not emit it, and the screen reacts to that signal.
    // DividirLinhaDigitavel must give at least eight parts, one per box.
    void Digitar(TfrmReenvioArqProcessado& t, int tipo, const QString& inscricao, const QString& data, const QString& linha) {
        if (tipo >= 0) {
            t.cmbTipoInscricao->setCurrentIndex(tipo);
            emit t.cmbTipoInscricao->activated(tipo);
        }
        t.edtInscricao->setText(inscricao);
        t.edtDataPagamento->setText(data);
        const QStringList caixas = DividirLinhaDigitavel(linha);
        for (int i = 0; i < 8; ++i) t.edtCod[i]->setText(caixas[i]);
    }

private slots:
    // The responsible party is inserted into each fresh database before any screen is opened.
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        InserirResponsavel(*BancoDados);
        vistas_.clear();
    }
    // Destroying TBancoAberto deletes BancoDados and sets it to null, so no test can reach the
    // previous database.
    void cleanup() { banco_.reset(); }

    void ReenvioIncluiMostraCodigosESalva() {
        TfrmReenvioArqProcessado t;
        t.Exibir = AnotarMensagens(vistas_);
        QString pedido;
        // Notes the path the screen proposes and answers with a file inside saida_, so nothing is
        // written under the program folder.
        t.EscolherArquivo = [&](QWidget*, const QString&, const QString& caminho, const QString&) {
            pedido = caminho;
            return QDir(saida_.path()).filePath(QStringLiteral("GuiaKDVL.KDV"));
        };
        // An empty list: one empty row under the titles.
        QCOMPARE(t.grdGuias->rowCount(), 1);
        // Columns 3 and 4 carry data the user does not see; after an inclusion, column 4 holds a
        // 44-character value.
        QVERIFY(t.grdGuias->isColumnHidden(3) && t.grdGuias->isColumnHidden(4));

        // Saving with no guide listed notes exactly one code and writes nothing.
        t.btnSalvar->click();
        QCOMPARE(vistas_, QStringList{QStringLiteral("SP0088")});

        // This inscription differs from the accepted one only in its last digit and is refused
        // with SP0021.
        Digitar(t, 0, QStringLiteral("11222333000182"), QStringLiteral("10/03/2026"), kLinhaA);
        t.btnIncluir->click();
        QCOMPARE(vistas_.last(), QStringLiteral("SP0021"));
        // A blank payment date is refused with SP0063, and no row is added.
        Digitar(t, 0, QStringLiteral("11222333000181"), QString(), kLinhaA);
        t.btnIncluir->click();
        QCOMPARE(vistas_.last(), QStringLiteral("SP0063"));
        // The valid entry shows no message, so vistas_ stays at three, and it fills the empty row
        // instead of adding one, so the count stays 1.
        Digitar(t, 0, QStringLiteral("11222333000181"), QStringLiteral("10/03/2026"), kLinhaA);
        t.btnIncluir->click();
        QCOMPARE(vistas_.size(), 3);
        QCOMPARE(t.grdGuias->rowCount(), 1);
        // The inscription is shown formatted, and the line is shown as its eight boxes joined by
        // spaces.
        QCOMPARE(t.grdGuias->item(0, 0)->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(t.grdGuias->item(0, 1)->text(), QStringLiteral("10/03/2026"));
        QCOMPARE(t.grdGuias->item(0, 2)->text(), DividirLinhaDigitavel(kLinhaA).join(u' '));
        QCOMPARE(t.grdGuias->item(0, 3)->text(), QStringLiteral("1"));
        QCOMPARE(t.grdGuias->item(0, 4)->text().size(), 44);
        // The boxes, the type and the date are cleared.
        QCOMPARE(t.cmbTipoInscricao->currentIndex(), -1);
        QVERIFY(t.edtCod[0]->text().isEmpty());

        // The same line for another establishment.
        Digitar(t, 1, QStringLiteral("111111111118"), QStringLiteral("10/03/2026"), kLinhaA);
        t.btnIncluir->click();
        QCOMPARE(vistas_.last(), QStringLiteral("SP0471"));

        // The screen proposes a file under the program folder's resend folder. After the first
        // four codes it notes two more, clears the grid back to one empty row and records file
        // number 6.
        t.btnSalvar->click();
        QCOMPARE(pedido, CaminhoPrograma(QStringLiteral("Arquivos/Solicitacao de Reenvio/GuiaKDVL.KDV")));
        QCOMPARE(vistas_.mid(4), (QStringList{QStringLiteral("SP0243"), QStringLiteral("SP0485")}));
        QCOMPARE(t.grdGuias->rowCount(), 1);
        QVERIFY(t.grdGuias->item(0, 0) == nullptr);
        QCOMPARE(Contar(QStringLiteral("SFGTBG13_ARQUIVO WHERE NU_ARQUIVO = 6")), 1);
        // Both buttons are usable again after a save, so another request can be built.
        QVERIFY(t.btnSalvar->isEnabled() && t.btnIncluir->isEnabled());
    }

    void ReenvioMostraOCodigoDoEnvelope() {
        TfrmReenvioArqProcessado t;
        t.Exibir = AnotarMensagens(vistas_);
        // A folder that does not exist: the envelope cannot be put there.
        t.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) {
            // The folder "nao-existe" is never created, so writing the envelope fails.
            return QDir(saida_.path()).filePath(QStringLiteral("nao-existe/GuiaKDVL.KDV"));
        };
        Digitar(t, 0, QStringLiteral("11222333000181"), QStringLiteral("10/03/2026"), kLinhaA);
        t.btnIncluir->click();
        t.btnSalvar->click();
        // SP0491 is the only code noted, because including the valid guide showed none.
        QCOMPARE(vistas_, QStringList{QStringLiteral("SP0491")});
        // No file row is recorded and the guide stays listed, so the user can save again after
        // choosing another place.
        QCOMPARE(Contar(QStringLiteral("SFGTBG13_ARQUIVO")), 0);
        QCOMPARE(t.grdGuias->item(0, 0)->text(), QStringLiteral("11.222.333/0001-81"));
    }

    // INDUSTRIA has two terminated links and one open one, CASA one terminated link, and SEM
    // RESCISOES only an open link.
    void SaldoSelecionaEmpresasETrabalhadores() {
        Empresa(1, 191, QStringLiteral("INDUSTRIA BB LTDA"));
        Empresa(2, 111111111118LL, QStringLiteral("CASA DA FAMILIA"));
        Empresa(1, 11444777000161LL, QStringLiteral("SEM RESCISOES"));
        Vinculo(1, 191, 12056412545LL, QStringLiteral("JOSE DA SILVA"), true);
        Vinculo(1, 191, 17032189759LL, QStringLiteral("ANA PEREIRA"), true);
        Vinculo(1, 191, 21098765430LL, QStringLiteral("SEM RESCISAO"), false);
        Vinculo(2, 111111111118LL, 30000000001LL, QStringLiteral("MARIA SOUZA"), true);
        Vinculo(1, 11444777000161LL, 30000000002LL, QStringLiteral("PEDRO"), false);

        TfrmSolicitacaoIS t;
        t.Exibir = AnotarMensagens(vistas_);
        QString escolhido;
        t.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) {
            escolhido = QDir(saida_.path()).filePath(QStringLiteral("SolicitacaoIS.KDV"));
            return escolhido;
        };
        // All three establishments are listed. CASA DA FAMILIA is in row 0 although it was
        // inserted second, so the grid follows name order.
        QCOMPARE(t.GridEmpDisp->rowCount(), 3);
        QCOMPARE(t.GridEmpDisp->item(0, 1)->text(), QStringLiteral("CASA DA FAMILIA"));

        // With nothing selected, both requesting and opening tab 1 give SS0116, and the tab falls
        // back to 0.
        t.btnSolicitar->click();
        QCOMPARE(vistas_.last(), QStringLiteral("SS0116"));
        t.pgcSolicitacao->setCurrentIndex(1);
        QCOMPARE(t.pgcSolicitacao->currentIndex(), 0);
        QCOMPARE(vistas_.last(), QStringLiteral("SS0116"));

        // Selecting all moves every row to the selected grid. With all three of those rows
        // selected, opening tab 1 is refused with SS0403.
        t.btnSelecionarTodosEmp->click();
        QCOMPARE(t.GridEmpSel->rowCount(), 3);
        QCOMPARE(t.GridEmpDisp->rowCount(), 0);
        t.GridEmpSel->selectAll();
        t.pgcSolicitacao->setCurrentIndex(1);
        QCOMPARE(vistas_.last(), QStringLiteral("SS0403"));
        QCOMPARE(t.pgcSolicitacao->currentIndex(), 0);

        // The establishment without termination data cannot be opened, and spoils the request.
        t.GridEmpSel->clearSelection();
        // In name order, row 2 is SEM RESCISOES. Opening it gives SS0350, and while it stays
        // selected the request is refused with SS0228. Removing it leaves two rows.
        t.GridEmpSel->selectRow(2);
        QCOMPARE(t.GridEmpSel->item(2, 1)->text(), QStringLiteral("SEM RESCISOES"));
        t.pgcSolicitacao->setCurrentIndex(1);
        QCOMPARE(vistas_.last(), QStringLiteral("SS0350"));
        t.btnSolicitar->click();
        QCOMPARE(vistas_.last(), QStringLiteral("SS0228"));
        t.GridEmpSel->clearSelection();
        t.GridEmpSel->selectRow(2);
        t.btnDesmarcarEmp->click();
        QCOMPARE(t.GridEmpSel->rowCount(), 2);

        // INDUSTRIA BB: only ANA is selected; CASA DA FAMILIA is never opened and sends all.
        t.GridEmpSel->selectRow(1);
        t.pgcSolicitacao->setCurrentIndex(1);
        QCOMPARE(t.pgcSolicitacao->currentIndex(), 1);
        QCOMPARE(t.edtRazaoSocial->text(), QStringLiteral("INDUSTRIA BB LTDA"));
        QCOMPARE(t.edtInscricao->text(), QStringLiteral("00.000.000/0001-91"));
        // Selecionadas()[1] holds the opened establishment's own pair of worker grids, the
        // available ones and the chosen ones.
        const auto& industria = t.Selecionadas()[1];
        QCOMPARE(industria.Disponiveis->rowCount(), 2);  // links with termination data only, by name
        QCOMPARE(industria.Disponiveis->item(0, 2)->text(), QStringLiteral("ANA PEREIRA"));
        // Only ANA moves, so JOSE stays behind in the available grid.
        industria.Disponiveis->selectRow(0);
        t.btnSelecionarTrab->click();
        QCOMPARE(industria.Selecionados->rowCount(), 1);

        // CASA was never opened, so its one terminated worker is sent first. INDUSTRIA sends only
        // the worker moved to its chosen grid, leaving JOSE out. The records follow the order of
        // the selected establishments grid.
        const TArrRegRegistro registros = t.MontarRegistros();
        QCOMPARE(registros.size(), size_t(2));
        QCOMPARE(registros[0].NomeEmpregado, QStringLiteral("MARIA SOUZA"));
        QCOMPARE(registros[1].NomeEmpregado, QStringLiteral("ANA PEREIRA"));
        QCOMPARE(registros[1].Pis, QStringLiteral("17032189759"));

        // The request writes the chosen file, accepts the dialog and stores one row per worker,
        // two in all.
        t.btnSolicitar->click();
        QVERIFY(QFile::exists(escolhido));
        QCOMPARE(t.result(), int(QDialog::Accepted));
        QCOMPARE(Contar(QStringLiteral("SFGTBG16_ENVIO_EMPREGADO")), 2);
    }
};

QTEST_MAIN(SolicitacoesTelaTest)
#include "SolicitacoesTelaTest.moc"
