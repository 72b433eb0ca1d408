// The worker frame on a real database: a link created, changed and deleted,
// each with its questions and notices; a bad field refused with the code, on
// its page, with the focus on it; the category's effects on the form.
#include "ui/ComboBoxPesqRef.h"
#include "ui/DataEdicao.h"
#include "ui/Edicao.h"
#include "ui/FloatEdit.h"
#include "ui/Funcionarios.h"
#include "ui/SaldoRescisorioTelas.h"
#include "../register/CadastroTeste.h"
#include "FormularioTrabalhadorTeste.h"
#include "TelaTeste.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Counts a table's rows through the shared BancoDados connection, showing what saving and deleting
// wrote.
int Contar(const QString& tabela) {
    return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela)->Campo(0).Inteiro();
}

}  // namespace

// As used here, mensagens_ gathers the codes of the messages shown, in order, and respostas_ sets
// the answer given for a code.
class FuncionariosTest : public QObject, TTelaTeste<TfrmFuncionarios> {
    Q_OBJECT

private slots:
    // Each test opens the database and adds the employer with kCnpj, so IniciarInclusao(1, kCnpj)
    // finds it and shows its name in lblEmpresa.
    void init() {
        QVERIFY(Abrir());
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, SG_UF, "
                                            "NU_IBGE, NU_INSS, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (1, %1, 1, 'SP', "
                                            "4711302, 515, 'COMERCIO AA LTDA', 'E')")
                                 .arg(kCnpj));
    }
    void cleanup() { Fechar(); }

    void createsEditsAndDeletesALink() {
        // The signal's second argument carries the worker name, which is checked after saving.
        QSignalSpy incluido(frame_, &TfrmFuncionarios::trabalhadorIncluido);
        frame_->IniciarInclusao(1, kCnpj);
        QVERIFY(frame_->Editando());
        QVERIFY(frame_->lblEmpresa->text().contains(QStringLiteral("COMERCIO AA LTDA")));
        QVERIFY(frame_->edtPis->isEnabled() && frame_->cmbCategoria->isEnabled());
        QVERIFY(!frame_->btnOcorrenciaSaldo->isEnabled() && !frame_->btnOcorrenciaSaldo->toolTip().isEmpty());
        Preencher(*frame_);
        // Category 1: the option date follows the admission and cannot be typed.
        QVERIFY(!frame_->dtOpcao->isEnabled());
        // Saving shows two messages in that order and writes one link and one termination record.
        // The stored CBO is the code Escolher picked by prefix.
        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, (QStringList{"400146", "400078"}));
        QVERIFY(!frame_->Editando());
        QCOMPARE(incluido.count(), 1);
        QCOMPARE(incluido[0][1].toString(), QStringLiteral("JOSE DA SILVA"));
        QCOMPARE(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 1);
        QCOMPARE(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO")), 1);
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT CO_CBO FROM SFGTBG04_VINCULO_EMPREGATICIO"))->Campo(0).Texto(),
                 QStringLiteral("001111"));

        // Shown from the register and changed: the key stays locked.
        const TChaveVinculo chave{1, kCnpj, kPisA.toLongLong(), 1, Dia(2015, 3, 2)};
        // The key repeats what Preencher entered: employer type 1 with kCnpj, kPisA, category 1
        // and admission 2015-03-02.
        QVERIFY(frame_->ExibirVinculo(chave));
        QCOMPARE(frame_->edtNome->text(), QStringLiteral("JOSE DA SILVA"));
        QCOMPARE(frame_->cmbCategoria->currentText().left(2), QStringLiteral("01"));
        QCOMPARE(frame_->edtRemuneracaoRescisao->Valor(), 1500.5);
        QVERIFY(frame_->lblTrabalhador->text().endsWith(QStringLiteral("JOSE DA SILVA")));
        QVERIFY(frame_->btnOcorrenciaSaldo->isEnabled());
        mensagens_.clear();
        QSignalSpy alterado(frame_, &TfrmFuncionarios::trabalhadorAlterado);
        // Alteration mode makes Alterar keep the shown values instead of clearing them.
        ModoEdicao = kModoAlteracao;
        frame_->btnAlterarClick();
        // Every key field must be locked and carry a tooltip; the objectName in the failure
        // message names the field that broke the rule.
        for (QWidget* w : std::initializer_list<QWidget*>{frame_->edtPis, frame_->cmbCategoria, frame_->dtAdmissao, frame_->dtOpcao})
            QVERIFY2(!w->isEnabled() && !w->toolTip().isEmpty(), qPrintable(w->objectName()));
        frame_->edtNome->setText(QStringLiteral("MARIA DA SILVA"));
        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, (QStringList{"400147", "400001"}));
        QCOMPARE(alterado.count(), 1);
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO"))->Campo(0).Texto(),
                 QStringLiteral("MARIA DA SILVA"));

        // No balance occurrences for this link: its own notice.
        mensagens_.clear();
        frame_->btnOcorrenciaSaldo->click();
        QCOMPARE(mensagens_, QStringList{"400419"});

        // "Não" keeps it; "Sim" deletes the link and its worker.
        QSignalSpy excluido(frame_, &TfrmFuncionarios::trabalhadorExcluido);
        mensagens_.clear();
        // With this answer to 400036 the deletion backs out and the count stays 1. Once respostas_
        // is cleared, the second press goes ahead.
        respostas_[QStringLiteral("400036")] = 7;
        frame_->btnExcluirClick();
        QCOMPARE(mensagens_, QStringList{"400036"});
        QCOMPARE(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 1);
        respostas_.clear();
        mensagens_.clear();
        // One confirmed deletion removes the link, the worker and the termination record.
        frame_->btnExcluirClick();
        QCOMPARE(mensagens_, (QStringList{"400036", "400068"}));
        QCOMPARE(excluido.count(), 1);
        QCOMPARE(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
        QCOMPARE(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 0);
        QCOMPARE(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO")), 0);
    }

    void refusesABadFieldOnItsPageWithTheFocus_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("pagina");
        // Each row gives the control's objectName, the value put in it, the expected message code
        // and the tab the frame must switch to.
        QTest::newRow("fake PIS") << "edtPis" << "12345678900" << "400109" << 0;
        QTest::newRow("name with three equal letters") << "edtNome" << "JOSE DA SILVAAA" << "400093" << 0;
        QTest::newRow("no birth date") << "dtNascimento" << "" << "400329" << 0;
        QTest::newRow("impossible movement date") << "dtMovimentacao" << "31/02/2023" << "400051" << 0;
        QTest::newRow("no hours") << "edtHoras" << "" << "400111" << 0;
        QTest::newRow("short bank") << "edtBanco" << "1" << "400032" << 1;
        QTest::newRow("no pay at all") << "edtRemuneracaoAnterior" << "0" << "400225" << 1;
    }

    void refusesABadFieldOnItsPageWithTheFocus() {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, codigo);
        QFETCH(int, pagina);
        frame_->IniciarInclusao(1, kCnpj);
        Preencher(*frame_);
        QWidget* controle = frame_->findChild<QWidget*>(campo);
        QVERIFY(controle);
        // Currency fields take their value through DefinirValor. The rescission pay is zeroed as
        // well, because Preencher left it at 1500.5 and the no-pay row needs both pays at zero.
        if (auto* valorMoeda = qobject_cast<TFloatEdit*>(controle)) {
            valorMoeda->DefinirValor(valor.toDouble());
            frame_->edtRemuneracaoRescisao->DefinirValor(0);
        } else if (auto* data = qobject_cast<TDataEdicao*>(controle)) {
            data->setText(valor);
        } else {
            static_cast<QLineEdit*>(controle)->setText(valor);
        }
        // Starting on tab 2 shows that the frame itself goes back to the field's tab.
        frame_->pgcTrabalhador->setCurrentIndex(2);

        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, QStringList{codigo});
        QCOMPARE(frame_->pgcTrabalhador->currentIndex(), pagina);
        // On failure, prints the name of the widget that holds the focus instead, or "none".
        QVERIFY2(controle->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
        QVERIFY(frame_->Editando());
        // The refusal writes nothing and leaves the frame in editing.
        QCOMPARE(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
    }

    void categoryFiveHasNoWorkCardAndAbsenceNotice() {
        frame_->IniciarInclusao(1, kCnpj);
        Preencher(*frame_);
        // Category 05 clears and locks the work card and series, sets the aviso prévio combo to
        // index 2 and locks it along with the dissídio date, and unlocks the option date.
        Escolher(frame_->cmbCategoria, QStringLiteral("05"));
        QVERIFY(frame_->edtCtps->text().isEmpty() && !frame_->edtCtps->isEnabled());
        QVERIFY(frame_->edtSerie->text().isEmpty() && !frame_->edtSerie->isEnabled());
        QCOMPARE(frame_->cmbAvisoPrevio->currentIndex(), 2);
        QVERIFY(!frame_->cmbAvisoPrevio->isEnabled() && !frame_->dtDissidio->isEnabled());
        QVERIFY(frame_->dtOpcao->isEnabled());
        // Back to category 1: what was typed comes back.
        Escolher(frame_->cmbCategoria, QStringLiteral("01"));
        QCOMPARE(frame_->edtCtps->text(), QStringLiteral("1234567"));
        QVERIFY(frame_->edtCtps->isEnabled());
    }

    void loanAndBalanceFieldsFollowTheMovement() {
        frame_->IniciarInclusao(1, kCnpj);
        Preencher(*frame_);
        // Saque 01 needs an institution, and the register has none: no loan.
        QVERIFY(!frame_->cmbConsignado->isEnabled());
        QVERIFY(!frame_->cmbConsignado->toolTip().isEmpty());
        // Saque 02 unlocks the loan field. A movement date of 2016-07-13 locks it again and forces
        // index 1.
        Escolher(frame_->cmbSaque, QStringLiteral("02"));
        QVERIFY(frame_->cmbConsignado->isEnabled());
        frame_->dtMovimentacao->DefinirData(Dia(2016, 7, 13));
        QVERIFY(!frame_->cmbConsignado->isEnabled());
        QCOMPARE(frame_->cmbConsignado->currentIndex(), 1);
        frame_->dtMovimentacao->DefinirData(Dia(2023, 6, 15));
        // Choosing a loan with no institution to choose from is refused at once.
        Escolher(frame_->cmbConsignado, QStringLiteral("Sim"));
        // The refusal resets the choice to index 1 in the same step.
        QCOMPARE(mensagens_, QStringList{"400508"});
        QCOMPARE(frame_->cmbConsignado->currentIndex(), 1);

        // Without bank accounts the employer informs the balance; a dissídio leaves no balance.
        QVERIFY(frame_->edtSaldoEmpregador->isEnabled());
        QVERIFY(!frame_->btnContas->isEnabled() && !frame_->btnContas->toolTip().isEmpty());
        // A dissídio date locks the employer balance.
        frame_->dtDissidio->DefinirData(Dia(2023, 7, 1));
        QVERIFY(!frame_->edtSaldoEmpregador->isEnabled());
        // Admitted in the termination month: no previous month's pay.
        frame_->dtMovimentacao->DefinirData(Dia(2015, 3, 20));
        // A movement on 2015-03-20 falls in the admission month, so the previous month's pay is
        // locked and set to zero.
        QVERIFY(!frame_->edtRemuneracaoAnterior->isEnabled());
        QCOMPARE(frame_->edtRemuneracaoAnterior->Valor(), 0.0);
    }

    void bankAccountsAreChosenInTheirSelection() {
        frame_->IniciarInclusao(1, kCnpj);
        Preencher(*frame_);
        // Saving first stores the link, so the accounts inserted below can carry its key.
        frame_->btnSalvar->click();
        // The same key in SQL form, matching the TChaveVinculo passed to ExibirVinculo.
        const QString chave = QStringLiteral("1, %1, %2, 1, '2015-03-02'").arg(kCnpj).arg(kPisA);
        // A matched account and one the user may add.
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                            "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO) "
                                            "VALUES (%1, 11111111111, 1, 100)").arg(chave));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                            "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO) "
                                            "VALUES (%1, 22222222222, 2, 50.25)").arg(chave));
        QVERIFY(frame_->ExibirVinculo(TChaveVinculo{1, kCnpj, kPisA.toLongLong(), 1, Dia(2015, 3, 2)}));
        ModoEdicao = kModoAlteracao;
        frame_->btnAlterarClick();
        QVERIFY(frame_->btnContas->isEnabled());
        int vistas = 0;
        // EscolherContas stands in for showing the selection window. The lambda gets the filled
        // selection, picks rows, presses Selecionar and reports whether the selection was
        // accepted.
        frame_->EscolherContas = [&](TfrmSaldoRecisorio& escolha) {
            ++vistas;
            for (int r = 0; r < escolha.sgSaldo->rowCount(); ++r)
                if (escolha.sgSaldo->item(r, 0)->text() == u"NÃO") escolha.sgSaldo->selectRow(r);
            escolha.btnSelecionarClick();
            return escolha.result() == QDialog::Accepted;
        };
        frame_->btnContas->click();
        QCOMPARE(vistas, 1);
        // 150.25 is 100 + 50.25, the balances of both inserted accounts, and the employer balance
        // is zeroed once accounts are chosen.
        QCOMPARE(frame_->edtSaldoBanco->Valor(), 150.25);
        QCOMPARE(frame_->edtSaldoEmpregador->Valor(), 0.0);

        // Cancelled: the fields stay as they were.
        frame_->edtSaldoBanco->DefinirValor(1);
        // Returning false acts as a cancelled selection.
        frame_->EscolherContas = [](TfrmSaldoRecisorio&) { return false; };
        frame_->btnContas->click();
        QCOMPARE(frame_->edtSaldoBanco->Valor(), 1.0);
    }
};

QTEST_MAIN(FuncionariosTest)
#include "FuncionariosTest.moc"
