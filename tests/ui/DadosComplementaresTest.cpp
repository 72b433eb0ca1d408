// The balance-complement frame: adding months through the dialog, deleting
// them, the totals and the refusals, on a real database.
#include "../calculation/RegistroCalculo.h"
#include "ui/AdicionarCompetencia.h"
#include "BancoTeste.h"
#include "ui/DadosComplementares.h"
#include "ui/FloatEdit.h"
#include "core/Sistema.h"
#include "ui/SortStringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Parses the test link's key text into the key type the frame's Carregar expects.
TChaveVinculo ChaveDe(const TVinculoTeste& v) {
    TChaveVinculo c;
    TChaveVinculo::LerTexto(v.Chave(), &c);
    return c;
}

// Every message the frame shows, with its values; questions are answered Yes.
struct TMensagensVistas {
    // codigos lists every message code in the order shown; valores holds, at the same index, the
    // values passed with that message.
    QStringList codigos;
    QList<QStringList> valores;
    // Every call returns the response of the bmSim button, so each question the frame asks is
    // answered Yes.
    TExibidorMensagemValores Exibidor() {
        return [this](const QString& codigo, int, BotoesMensagem, const QStringList& v, int) {
            codigos << codigo;
            valores << v;
            return BotoesInfo()[bmSim].resposta;
        };
    }
};

// Fills the add-month dialog once it is open; an empty month first, to see it refused.
void PreencherDialogo(const QString& mes, const QString& ano, double remuneracao) {
    // singleShot(0) runs once the dialog's modal loop starts, because the click that opens the
    // dialog blocks until it closes. The empty save must leave the dialog visible.
    QTimer::singleShot(0, [=] {
        auto* dlg = qobject_cast<TfrmAdicionarCompetencia*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Adicionar Competência"));
        dlg->btnSalvar->click();
        QVERIFY(dlg->isVisible());
        dlg->cmbMes->setCurrentText(mes);
        dlg->cmbAno->setCurrentText(ano);
        dlg->edtRemuneracao->DefinirValor(remuneracao);
        dlg->btnSalvar->click();
    });
}

}  // namespace

class DadosComplementaresTest : public QObject {
    Q_OBJECT

private slots:
    // KDVL_HOME is unset, then a temporary program folder and the database are set up. The rate
    // table is reduced to one row. The edital is set to 01/06/2005, a link is added (movement
    // 20/07/2005, balance 1000.00) and a collection is opened from 10/06/2005.
    void init() {
        qunsetenv("KDVL_HOME");
        pasta_ = std::make_unique<TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
        TIbxUtils& db = *BancoDados;
        db.Executar(QStringLiteral("DELETE FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO"));
        db.Executar(QStringLiteral("INSERT INTO SFGTBT14_ALIQUOTA_CALCULO_DPSTO VALUES (1, 1967, 1, 8, 0, 0)"));
        IndiceSimplificado(db, "2005-06-01", "2005-05-01", 0.003, 1, 1);
        DataEdital = Dt("2005-06-01");
        vinculo_ = TVinculoTeste{.movimentacao = "2005-07-20", .saldo = 1000.00};
        InserirVinculo(db, vinculo_);
        Abertura(db, "2005-06-10");
    }
    void cleanup() {
        // The cleanup undoes init's globals: the database is deleted, the edital goes back to
        // DataNula and the program folder is cleared before the temporary one is removed.
        delete BancoDados;
        BancoDados = nullptr;
        DataEdital = DataNula;
        DefinirPastaPrograma(QString());
        pasta_.reset();
    }

    void addsAndDeletesMonthsThroughTheTabs() {
        TMensagensVistas vistas;
        TfrmDadosComplementares frame;
        frame.Exibir = vistas.Exibidor();
        frame.Carregar(ChaveDe(vinculo_));
        frame.show();
        QCOMPARE(frame.lblEmpresa->text(), QStringLiteral("11.222.333/0001-81 - EMPRESA TESTE"));
        QCOMPARE(frame.lblTrabalhador->text(), QStringLiteral("123.45678.91-9 - TRABALHADOR"));
        // While the link is open, the first tab starts empty, the base balance is 1.000,00, the
        // KDVL total is hidden and the observation is shown.
        QVERIFY(frame.Grade(1)->GradeVazia());
        QCOMPARE(frame.edtSaldoBase->text(), QStringLiteral("1.000,00"));
        QVERIFY(!frame.edtTotalKdvl->isVisibleTo(&frame));
        QVERIFY(frame.lblObservacao->isVisibleTo(&frame));
        QVERIFY(frame.btnSimulacao->isEnabled());  // the link takes part (state 1)

        // Tab "Não Recolhidos": 1000.00 in 05/2005 = 80.00 + JAM 0.24.
        PreencherDialogo(QStringLiteral("05"), QStringLiteral("2005"), 1000.00);
        frame.btnNovoComplemento->click();
        // Every add yields two codes. The first also appears for the month refused in the refusals
        // test, matching the empty save that PreencherDialogo always tries first.
        QCOMPARE(vistas.codigos, (QStringList{"430278", "430078"}));
        QCOMPARE(frame.Grade(1)->LinhaTextos(1), (QStringList{"05/2005", "1.000,00", "80,24"}));
        QCOMPARE(frame.edtTotalGrupo[0]->text(), QStringLiteral("80,24"));
        // The balance base adds the complements to the balance: 1000.00 + 80.24 = 1080.24.
        QCOMPARE(frame.edtTotalSaldoBase->text(), QStringLiteral("1.080,24"));

        // Tab "Recolhidos e Não Processados": prefix 44; 500.00 in 06/2005 = 40.00, not due yet.
        frame.pgcGrupos->setCurrentIndex(1);
        vistas.codigos.clear();
        PreencherDialogo(QStringLiteral("06"), QStringLiteral("2005"), 500.00);
        frame.btnNovoComplemento->click();
        QCOMPARE(vistas.codigos, (QStringList{"440278", "440078"}));
        QCOMPARE(frame.Grade(2)->LinhaTextos(1), (QStringList{"06/2005", "500,00", "40,00"}));
        QCOMPARE(frame.edtTotalGrupo[1]->text(), QStringLiteral("40,00"));
        // 1080.24 + 40.00 = 1120.24. The stored complement is 80.24 + 40.00 = 120.24.
        QCOMPARE(frame.edtTotalSaldoBase->text(), QStringLiteral("1.120,24"));
        QCOMPARE(Soma(), QStringLiteral("120.24"));

        // Deleting it lowers that tab's total and the grand total only.
        vistas.codigos.clear();
        // Excluir asks first (440036, answered Yes) and then reports the deletion (440068) for the
        // current tab only.
        frame.btnExcluir->click();
        QCOMPARE(vistas.codigos, (QStringList{"440036", "440068"}));
        QVERIFY(frame.Grade(2)->GradeVazia());
        QCOMPARE(frame.edtTotalGrupo[1]->text(), QStringLiteral("0,00"));
        QCOMPARE(frame.edtTotalGrupo[0]->text(), QStringLiteral("80,24"));
        QCOMPARE(frame.edtTotalSaldoBase->text(), QStringLiteral("1.080,24"));
        QCOMPARE(Soma(), QStringLiteral("80.24"));

        // Nothing left to delete on this tab.
        vistas.codigos.clear();
        frame.btnExcluir->click();
        // With the tab empty, only 440290 is shown and no question is asked.
        QCOMPARE(vistas.codigos, QStringList{"440290"});
    }

    void refusals() {
        TMensagensVistas vistas;
        TfrmDadosComplementares frame;
        frame.Exibir = vistas.Exibidor();
        frame.Carregar(ChaveDe(vinculo_));

        // 03/2005 is due under the edital but has no JAM row: 0372 with the month and the edital.
        PreencherDialogo(QStringLiteral("03"), QStringLiteral("2005"), 1000.00);
        frame.btnNovoComplemento->click();
        QCOMPARE(vistas.codigos, (QStringList{"430278", "430372"}));
        // The refusal carries the month as MMYYYY and the edital date as its values.
        QCOMPARE(vistas.valores.last(), (QStringList{"032005", "01/06/2005"}));
        QVERIFY(frame.Grade(1)->GradeVazia());
        QCOMPARE(Soma(), QStringLiteral("0.00"));  // as the register left it

        // No open collection.
        Abertura(*BancoDados, nullptr);
        vistas.codigos.clear();
        frame.btnNovoComplemento->click();
        QCOMPARE(vistas.codigos, QStringList{"430062"});

        // A link with movement I3 receives no complements.
        Abertura(*BancoDados, "2005-06-10");
        BancoDados->Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'I3' WHERE ") +
                             vinculo_.Onde());
        // The frame is reloaded so it reads the I3 movement from the database.
        frame.Carregar(ChaveDe(vinculo_));
        vistas.codigos.clear();
        frame.btnNovoComplemento->click();
        QCOMPARE(vistas.codigos, QStringList{"430489"});

        // A closed link: its total joins the balance and its complements are kept as they are.
        BancoDados->Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE ") +
                             vinculo_.Onde());
        BancoDados->Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_RESCISAO = 80.00, "
                                            "VR_JAM_RESCISAO = 0.24 WHERE ") +
                             vinculo_.Onde());
        frame.Carregar(ChaveDe(vinculo_));
        QVERIFY(frame.edtTotalKdvl->isVisibleTo(&frame));
        QVERIFY(!frame.lblObservacao->isVisibleTo(&frame));
        QCOMPARE(frame.edtTotalKdvl->text(), QStringLiteral("80,24"));
        QCOMPARE(frame.edtTotalSaldoBase->text(), QStringLiteral("1.080,24"));
        QVERIFY(!frame.btnNovoComplemento->isEnabled());
        QVERIFY(!frame.btnExcluir->isEnabled());
        QVERIFY(!frame.btnSimulacao->isEnabled());
    }

private:
    // Reads the stored complement. A null gives "NULL"; otherwise the centavos are written as
    // units and two-digit cents, so 12024 becomes "120.24".
    QString Soma() {
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT VR_DEPOSITO_CMPLO_SALDO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") +
                                        vinculo_.Onde());
        if (ds->Campo(0).Nulo()) return QStringLiteral("NULL");
        const qint64 c = ds->Campo(0).Centavos();
        return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
    }

    std::unique_ptr<TPastaTeste> pasta_;
    TVinculoTeste vinculo_;
};

QTEST_MAIN(DadosComplementaresTest)
#include "DadosComplementaresTest.moc"
