// The responsible-party frame on a real database: the first save, refusals
// with the focus on the field, and changing the key.
#include "ui/ComboBoxPesqRef.h"
#include "ui/Edicao.h"
#include "ui/TelaResponsavel.h"
#include "TelaTeste.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Three registrations completed with check digits. A is the responsible party the tests start
// from. B begins with a zero, so once it is stored as a number it reads back one character
// shorter. No row holds C until the last test saves it.
const QString kCnpjA = ComDVCnpj(QStringLiteral("112223330001"));
const QString kCnpjB = ComDVCnpj(QStringLiteral("045970160001"));
const QString kCnpjC = ComDVCnpj(QStringLiteral("334445550001"));

// Fills every field that the save checks with acceptable values, so a refusal test can spoil
// exactly one field and expect exactly one message.
void Preencher(TfrmResponsavel& f, const QString& cnpj) {
    f.cmbTipo->setCurrentIndex(0);
    f.edtInscricao->setText(cnpj);
    f.edtRazaoSocial->setText(QStringLiteral("ESCRITORIO CONTABIL"));
    f.edtLogradouro->setText(QStringLiteral("AV PAULISTA 1000"));
    f.edtBairro->setText(QStringLiteral("BELA VISTA"));
    f.edtCidade->setText(QStringLiteral("SAO PAULO"));
    f.cmbUF->setCurrentIndex(f.cmbUF->findText(QStringLiteral("SP")));
    f.edtCEP->setText(QStringLiteral("01310100"));
    f.edtNomeContato->setText(QStringLiteral("MARIA SILVA"));
    f.edtDDD->setText(QStringLiteral("0011"));
    f.edtTelefone->setText(QStringLiteral("30304040"));
    f.edtEmail->setText(QStringLiteral("maria@contabil.com.br"));
}

// Reads every establishment row as "key state name", ordered by key. The name is trimmed, so
// trailing spaces in the stored name do not affect comparisons.
QStringList Linhas() {
    auto ds = BancoDados->Consultar(
        QStringLiteral("SELECT NU_INSCRICAO, IC_ESTADO_EMPRESA, NO_RAZAO_SOCIAL FROM SFGTBG02_EMPRESA ORDER BY NU_INSCRICAO"));
    QStringList r;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
        r << QStringLiteral("%1 %2 %3").arg(ds->Campo(0).Texto(), ds->Campo(1).Texto(), ds->Campo(2).Texto().trimmed());
    return r;
}

}  // namespace

// Every question is answered Sim.
class ResponsavelTelaTest : public QObject, TTelaTeste<TfrmResponsavel> {
    Q_OBJECT

private slots:
    // Each test starts on a freshly opened frame; a false return from Abrir fails the test before
    // any widget is touched.
    void init() { QVERIFY(Abrir()); }
    void cleanup() { Fechar(); }

    // The first save on an empty table inserts one row in state R and commits. It emits
    // responsavelIncluido once and returns to view mode. The delete button stays hidden before,
    // during and after the inclusion.
    void savesTheFirstResponsible() {
        QSignalSpy incluido(frame_, &TfrmResponsavel::responsavelIncluido);
        QVERIFY(!frame_->btnExcluir->isVisible());
        frame_->IniciarInclusao();
        QVERIFY(!frame_->btnExcluir->isVisible());
        Preencher(*frame_, kCnpjA);
        frame_->btnSalvar->click();
        // mensagens_ collects each message code the frame shows, in order; both codes must appear
        // and nothing else.
        QCOMPARE(mensagens_, (QStringList{"000035", "000078"}));
        QCOMPARE(Linhas(), QStringList{kCnpjA + " R ESCRITORIO CONTABIL"});
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT NO_CONTATO, CO_ENDERECO_VIRTUAL_CONTATO FROM SFGTBG02_EMPRESA"));
        QCOMPARE(ds->Campo(0).Texto(), QStringLiteral("MARIA SILVA"));
        QCOMPARE(ds->Campo(1).Texto(), QStringLiteral("maria@contabil.com.br"));
        // The save must leave no transaction open, or later statements on the same connection
        // would run inside it.
        QVERIFY(!BancoDados->EmTransacao());
        QCOMPARE(incluido.count(), 1);
        // Signal argument 1 carries the key as a number and argument 3 the state letter.
        QCOMPARE(incluido[0][1].toLongLong(), kCnpjA.toLongLong());
        QCOMPARE(incluido[0][3].toString(), QStringLiteral("R"));
        QCOMPARE(ModoEdicao, kModoVisualizacao);
        QVERIFY(!frame_->btnExcluir->isVisible());
    }

    // Each row spoils one field after a valid fill and names the only message code the save may
    // show.
    void refusesWithTheCodeAndFocus_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("name with two spaces") << "edtRazaoSocial" << "ESCRITORIO  CONTABIL" << "000177";
        QTest::newRow("contact with digits") << "edtNomeContato" << "MARIA 2" << "000097";
        QTest::newRow("DDD 0001") << "edtDDD" << "0001" << "000024";
        QTest::newRow("e-mail without a point") << "edtEmail" << "maria@contabil" << "000065";
        QTest::newRow("street empty") << "edtLogradouro" << "" << "000096";
        // A CEP made of one repeated digit is refused even though it has the full eight digits.
        QTest::newRow("CEP of one digit") << "edtCEP" << "11111111" << "000101";
        QTest::newRow("unknown UF") << "cmbUF" << "XX" << "000133";
    }

    void refusesWithTheCodeAndFocus() {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, codigo);
        frame_->IniciarInclusao();
        Preencher(*frame_, kCnpjA);
        QWidget* controle = frame_->findChild<QWidget*>(campo);
        QVERIFY(controle);
        // A combo box takes the bad value as edit text, since XX is not one of its items; a line
        // edit takes it through setText.
        if (auto* lista = qobject_cast<QComboBox*>(controle)) lista->setEditText(valor);
        else static_cast<QLineEdit*>(controle)->setText(valor);
        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, QStringList{codigo});
        // A refusal must put the focus on the offending control, keep the frame editing and write
        // no row.
        QVERIFY(controle->hasFocus());
        QVERIFY(frame_->Editando());
        QVERIFY(Linhas().isEmpty());
    }

    void emailKeepsOnlyItsCharacters() {
        frame_->IniciarInclusao();
        // Typing goes through the field's filter: #, ! and the parentheses are dropped, while
        // letters, digits, dot, @, hyphen, underscore and space are kept.
        Digitar(frame_->edtEmail, QStringLiteral("jo#ao.s!@x-y_z.com (1)"));
        QCOMPARE(frame_->edtEmail->text(), QStringLiteral("joao.s@x-y_z.com 1"));
    }

    void changingTheKeyToAnEstablishment() {
        frame_->IniciarInclusao();
        Preencher(*frame_, kCnpjA);
        frame_->btnSalvar->click();
        // B is inserted directly as an establishment (state E), with the name, UF, DDD and CEP
        // that typing its key must load.
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, SG_UF, "
                                            "DE_LOGRADOURO, NO_BAIRRO, NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, NU_SIMPLES, "
                                            "IC_ESTADO_EMPRESA) VALUES (1, %1, 'LOJA DO BAIRRO', 'RJ', 'RUA UM', 'CENTRO', "
                                            "20040002, 'RIO DE JANEIRO', 21, 22223333, 1, 'E')")
                                 .arg(kCnpjB.toLongLong()));
        // A payment opening under A, used to check that changing the key moves dependent rows to
        // the new key.
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                                            "VALUES (1, %1, '2024-05-10')")
                                 .arg(kCnpjA.toLongLong()));
        // Loads the saved responsible party into the frame; the key appears with the CNPJ mask.
        QVERIFY(frame_->ExibirResponsavel());
        QCOMPARE(frame_->edtInscricao->displayText(), QStringLiteral("11.222.333/0001-81"));

        QSignalSpy alterado(frame_, &TfrmResponsavel::responsavelAlterado);
        mensagens_.clear();
        frame_->btnAlterarClick();
        frame_->edtInscricao->clear();
        Digitar(frame_->edtInscricao, kCnpjB);  // leaving the key shows the establishment's row
        QCOMPARE(frame_->edtRazaoSocial->text(), QStringLiteral("LOJA DO BAIRRO"));
        QCOMPARE(frame_->cmbUF->currentText(), QStringLiteral("RJ"));
        // The stored DDD 21 appears padded to four digits, and the CEP 20040002 appears masked as
        // 20040-002.
        QCOMPARE(frame_->edtDDD->text(), QStringLiteral("0021"));
        QCOMPARE(frame_->edtCEP->text(), QStringLiteral("20040-002"));
        frame_->edtNomeContato->setText(QStringLiteral("JOSE"));
        frame_->edtEmail->setText(QStringLiteral("jose@loja.com"));
        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, (QStringList{"000035", "000001"}));
        // The old responsible-only row is gone; the establishment is both.
        QCOMPARE(Linhas(), QStringList{kCnpjB.mid(1) + " A LOJA DO BAIRRO"});
        // The payment opening now carries B's key, so the change moved it off A.
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT NU_INSCRICAO FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
        QCOMPARE(ds->Campo(0).Inteiro64(), kCnpjB.toLongLong());
        QCOMPARE(alterado.count(), 1);
        QCOMPARE(alterado[0][1].toLongLong(), kCnpjB.toLongLong());
        // Argument 2 carries the name, here B's loaded name and not A's.
        QCOMPARE(alterado[0][2].toString(), QStringLiteral("LOJA DO BAIRRO"));
        QCOMPARE(alterado[0][3].toString(), QStringLiteral("A"));
        QCOMPARE(ModoEdicao, kModoVisualizacao);

        // To a new key: a new responsible row, the old 'A' stays an establishment.
        mensagens_.clear();
        frame_->btnAlterarClick();
        frame_->edtInscricao->clear();
        Digitar(frame_->edtInscricao, kCnpjC);
        QCOMPARE(frame_->edtRazaoSocial->text(), QStringLiteral("LOJA DO BAIRRO"));  // nothing to load
        frame_->edtRazaoSocial->setText(QStringLiteral("NOVO ESCRITORIO"));
        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, (QStringList{"000035", "000001"}));
        // B falls back from A to E, and C gets its own R row with the edited name. B appears
        // without its leading zero because it was stored as a number.
        QCOMPARE(Linhas(), (QStringList{kCnpjB.mid(1) + " E LOJA DO BAIRRO", kCnpjC + " R NOVO ESCRITORIO"}));
        QCOMPARE(alterado.count(), 2);
        QCOMPARE(alterado[1][3].toString(), QStringLiteral("R"));
    }

    void newEstablishmentButton() {
        // The new-establishment button only raises a request signal, once per click.
        QSignalSpy pedido(frame_, &TfrmResponsavel::novaEmpresaSolicitada);
        frame_->btnNovaEmpresa->click();
        QCOMPARE(pedido.count(), 1);
    }
};

QTEST_MAIN(ResponsavelTelaTest)
#include "ResponsavelTelaTest.moc"
