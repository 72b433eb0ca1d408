// The search dialog of the main window and the key dialogs of the
// consultation screens, on a small register.
#include "ui/Localizar.h"
#include "ui/SortStringGrid.h"
#include "TelaTeste.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kdvl;

class LocalizarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<teste::TBancoAberto> banco_;
    // The codes of the messages the dialog would have shown, gathered through AnotarMensagens and
    // cleared before each test.
    QStringList mensagens_;

    // Each dialog gets the message hook and is shown, so that clicks and visibility behave as they
    // do on screen.
    std::unique_ptr<TfrmLocalizar> Dialogo() {
        auto d = std::make_unique<TfrmLocalizar>();
        d->MostrarMensagem = teste::AnotarMensagens(mensagens_);
        d->show();
        return d;
    }

private slots:
    // Every test opens its own database and loads the small register into the tree.
    void init() {
        banco_ = std::make_unique<teste::TBancoAberto>();
        teste::CarregarRegistroArvore();
        mensagens_.clear();
    }
    void cleanup() { banco_.reset(); }

    // PIS forces "Trabalhador" and locks the list. The maximum text lengths are 11 for PIS, 14 for
    // CNPJ, 12 for CEI, 70 for a worker's name and 115 for a company's name. Companies show two
    // result columns and workers three.
    void pisForcesWorkerAndLocksTheList() {
        auto d = Dialogo();
        QVERIFY(d->rbNome->isChecked());
        QCOMPARE(d->cmbProcurarPor->currentText(), QStringLiteral("Empresa"));
        QCOMPARE(d->grdResultado->columnCount(), 2);
        d->rbPIS->click();
        QCOMPARE(d->cmbProcurarPor->currentText(), QStringLiteral("Trabalhador"));
        QVERIFY(!d->cmbProcurarPor->isEnabled());
        QCOMPARE(d->edtConteudo->maxLength(), 11);
        QCOMPARE(d->grdResultado->columnCount(), 3);
        // Going back to the name key unlocks the list but keeps "Trabalhador".
        d->rbNome->click();
        QVERIFY(d->cmbProcurarPor->isEnabled());
        QCOMPARE(d->cmbProcurarPor->currentText(), QStringLiteral("Trabalhador"));
        QCOMPARE(d->edtConteudo->maxLength(), 70);
        d->cmbProcurarPor->setCurrentIndex(0);
        QCOMPARE(d->edtConteudo->maxLength(), 115);
        d->rbCNPJ->click();
        QCOMPARE(d->cmbProcurarPor->currentText(), QStringLiteral("Empresa"));
        QCOMPARE(d->edtConteudo->maxLength(), 14);
        d->rbCEI->click();
        QCOMPARE(d->edtConteudo->maxLength(), 12);
    }

    // Typing "ab1" keeps all three characters only under the name key; every other key keeps just
    // "1".
    void lettersOnlyForNames_data() {
        QTest::addColumn<int>("chave");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("Nome") << 0 << QStringLiteral("ab1");
        QTest::newRow("CNPJ") << 1 << QStringLiteral("1");
        QTest::newRow("CEI") << 2 << QStringLiteral("1");
        QTest::newRow("PIS") << 3 << QStringLiteral("1");
    }
    void lettersOnlyForNames() {
        QFETCH(int, chave);
        QFETCH(QString, esperado);
        auto d = Dialogo();
        QRadioButton* radios[] = {d->rbNome, d->rbCNPJ, d->rbCEI, d->rbPIS};
        radios[chave]->click();
        d->edtConteudo->setFocus();
        QTest::keyClicks(d->edtConteudo, QStringLiteral("ab1"));
        QCOMPARE(d->edtConteudo->text(), esperado);
        // "Localizar" is enabled exactly while the text is not empty.
        QVERIFY(d->btnLocalizar->isEnabled());
        d->edtConteudo->clear();
        QVERIFY(!d->btnLocalizar->isEnabled());
    }

    // A long name is shown whole, and the dialog widens for it.
    void longNameIsNotCut() {
        // A 60-character name is stored for the worker with PIS 10000000007.
        const QString nome = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA FERREIRA DE ALBUQUERQUEZ");
        QCOMPARE(nome.size(), 60);
        BancoDados->Executar(QStringLiteral("UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = '%1' WHERE NU_PIS = 10000000007").arg(nome));
        auto d = Dialogo();
        const int antes = d->width();
        d->rbPIS->click();
        d->edtConteudo->setText(QStringLiteral("10000000007"));
        d->btnLocalizarClick();
        QCOMPARE(d->grdResultado->Celula(0, 1), nome);
        const QFontMetrics fm(d->grdResultado->font());
        QVERIFY(d->grdResultado->columnWidth(0) >= fm.horizontalAdvance(nome));
        // The PIS 10000000007 is shown formatted as "100.00000.00-7", and its column is at least
        // as wide as that text.
        QVERIFY(d->grdResultado->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("100.00000.00-7")));
        QVERIFY(d->width() > antes);
    }

    // "&Fechar" after a search still answers the current row.
    void closingReturnsTheCurrentRow() {
        auto d = Dialogo();
        d->rbPIS->click();
        d->edtConteudo->setText(QStringLiteral("10000000007"));
        d->btnLocalizarClick();
        QVERIFY(mensagens_.isEmpty());
        // One heading row plus the two links of this PIS.
        QCOMPARE(d->grdResultado->Linhas(), 3);  // two links, no empty trailing row
        QCOMPARE(d->grdResultado->Celula(1, 1), QStringLiteral("100.00000.00-7"));
        QCOMPARE(d->grdResultado->Celula(2, 2), QStringLiteral("01/06/2018"));
        // "&Fechar" is the default button, and closing with it still builds the result from the
        // grid's current position.
        QVERIFY(d->btnFechar->isDefault());
        d->grdResultado->IrParaCelula(0, 2);
        d->btnFechar->click();
        const TResultadoLocalizacao r = d->Resultado();
        QCOMPARE(r.Tipo, 1);
        QCOMPARE(r.TipoInscricao, qint16(1));
        QCOMPARE(r.Inscricao, 44555666000181LL);
        QCOMPARE(r.Pis, 10000000007LL);
        QCOMPARE(r.Categoria, 5);
        QCOMPARE(r.DataAdmissao, DataDeQDate(QDate(2018, 6, 1)));
    }

    // Columns: which key radio is used, the list index (0 company, 1 worker), the text, the
    // expected message code, and the expected first result row. A CNPJ is shown formatted while a
    // CEI is shown as stored. "%" finds nothing (990092) and blank text gives 990405.
    void searchesAndTheirMessages_data() {
        QTest::addColumn<int>("chave");
        QTest::addColumn<int>("procurarPor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("primeiraLinha");
        QTest::newRow("name of establishment") << 0 << 0 << QStringLiteral("delta") << QString()
                                               << QStringList{QStringLiteral("DELTA OBRAS"), QStringLiteral("00.123.456/7890-12")};
        QTest::newRow("CEI as stored") << 2 << 0 << QStringLiteral("123456789012") << QString()
                                       << QStringList{QStringLiteral("DELTA OBRAS"), QStringLiteral("123456789012")};
        QTest::newRow("worker name") << 0 << 1 << QStringLiteral("rocha") << QString()
                                     << QStringList{QStringLiteral("DANIELA ROCHA"), QStringLiteral("100.00000.00-4"),
                                                    QStringLiteral("07/07/2008")};
        QTest::newRow("nothing found") << 0 << 1 << QStringLiteral("ninguem") << QStringLiteral("990092") << QStringList{};
        QTest::newRow("a percent is no wildcard") << 0 << 0 << QStringLiteral("%") << QStringLiteral("990092") << QStringList{};
        QTest::newRow("blank text") << 0 << 0 << QStringLiteral("   ") << QStringLiteral("990405") << QStringList{};
    }
    void searchesAndTheirMessages() {
        QFETCH(int, chave);
        QFETCH(int, procurarPor);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, primeiraLinha);
        auto d = Dialogo();
        QRadioButton* radios[] = {d->rbNome, d->rbCNPJ, d->rbCEI, d->rbPIS};
        radios[chave]->click();
        d->cmbProcurarPor->setCurrentIndex(procurarPor);
        d->edtConteudo->setText(texto);
        d->btnLocalizarClick();
        QCOMPARE(mensagens_, mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        // With no result the grid keeps its heading and one empty row, and closing returns a
        // default TResultadoLocalizacao.
        if (primeiraLinha.isEmpty()) {
            QCOMPARE(d->grdResultado->Linhas(), 2);  // heads and one empty row
            QVERIFY(d->grdResultado->GradeVazia());
            d->btnFechar->click();
            QCOMPARE(d->Resultado(), TResultadoLocalizacao{});
        } else {
            QCOMPARE(d->grdResultado->LinhaTextos(1), primeiraLinha);
        }
    }

    // Typing in the name or the registration field clears the other, and the registration takes
    // digits only, so "x4" becomes "4". When both a registration and a PIS are given, the key uses
    // the registration. With argument 1 only the registration field is shown.
    void companyKeyDialogEmptiesTheOtherField() {
        TfrmLocalizaEmpresa d(3);
        d.show();
        QTest::keyClicks(d.edtNome, QStringLiteral("alfa"));
        QTest::keyClicks(d.edtInscricao, QStringLiteral("x4"));
        QCOMPARE(d.edtInscricao->text(), QStringLiteral("4"));
        QVERIFY(d.edtNome->text().isEmpty());
        QTest::keyClicks(d.edtNome, QStringLiteral("b"));
        QVERIFY(d.edtInscricao->text().isEmpty());
        // Registration and PIS both given: the registration.
        d.edtNome->clear();
        QTest::keyClicks(d.edtInscricao, QStringLiteral("445"));
        QTest::keyClicks(d.edtPis, QStringLiteral("100"));
        d.btnLocalizar->click();
        QCOMPARE(d.Chave(), QStringLiteral("INSCRICAO-445"));
        // Closed with "&Fechar": no key.
        TfrmLocalizaEmpresa f(1);
        f.show();
        QVERIFY(!f.btnLocalizar->isEnabled());
        QVERIFY(!f.edtNome->isVisible() && !f.edtPis->isVisible() && f.edtInscricao->isVisible());
        QTest::keyClicks(f.edtInscricao, QStringLiteral("1"));
        QVERIFY(f.btnLocalizar->isEnabled());
        f.btnFechar->click();
        QVERIFY(f.Chave().isEmpty());
        QVERIFY(!DividirChave(f.Chave()).Encontrado);
    }

    void workerKeyDialog() {
        TfrmLocalizaTrabalhador d;
        d.show();
        QTest::keyClicks(d.edtNome, QStringLiteral("ana paula"));
        d.btnLocalizar->click();
        // The worker key is the upper-cased name with the "NOME-" prefix.
        QCOMPARE(d.Chave(), QStringLiteral("NOME-ANA PAULA"));
    }

    // Four groups of eight characters: "PROTOCOLO-" and 35 characters with three dots.
    void protocolMask() {
        // With argument 2 the PIS field is shown and the name field is not; with argument 1 the
        // PIS field is hidden.
        TfrmLocalizaProtocolo d(2);
        d.show();
        QVERIFY(d.edtPis->isVisible() && !d.edtNome->isVisible());
        QTest::keyClicks(d.edtInscricao, QStringLiteral("123"));
        d.edtProtocolo->setFocus();
        d.edtProtocolo->home(false);
        // 32 characters are typed; lower-case letters come out upper-case, a dot is placed after
        // each group of eight, and typing here clears the registration field.
        QTest::keyClicks(d.edtProtocolo, QStringLiteral("abcdefgh12345678ABCDEFGH87654321"));
        QVERIFY(d.edtInscricao->text().isEmpty());
        d.btnLocalizar->click();
        QCOMPARE(d.Chave(), QStringLiteral("PROTOCOLO-ABCDEFGH.12345678.ABCDEFGH.87654321"));
        QCOMPARE(d.Chave().size(), 10 + 35);
        TfrmLocalizaProtocolo curto(1);
        QVERIFY(!curto.edtPis->isVisibleTo(&curto));
    }

    // The key is split at its first '-': the prefix picks the node type (PIS/PASEP gives "F",
    // RAZAO and INSCRICAO give "E") and the rest is the value. So "RAZAO-ALFA-BETA" gives
    // "ALFA-BETA". An empty key is not found, its type is "E", and Chave always keeps the whole
    // input.
    void splitKeys_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<QString>("tipoNo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("pis") << QStringLiteral("PIS/PASEP-10000000001") << true << QStringLiteral("F") << QStringLiteral("10000000001");
        QTest::newRow("name with a dash") << QStringLiteral("RAZAO-ALFA-BETA") << true << QStringLiteral("E") << QStringLiteral("ALFA-BETA");
        QTest::newRow("registration") << QStringLiteral("INSCRICAO-123") << true << QStringLiteral("E") << QStringLiteral("123");
        QTest::newRow("empty") << QString() << false << QStringLiteral("E") << QString();
    }
    void splitKeys() {
        QFETCH(QString, chave);
        QFETCH(bool, encontrado);
        QFETCH(QString, tipoNo);
        QFETCH(QString, valor);
        const TRegLocalizar r = DividirChave(chave);
        QCOMPARE(r.Encontrado, encontrado);
        QCOMPARE(r.TipoNo, tipoNo);
        QCOMPARE(r.Chave, chave);
        QCOMPARE(r.Valor, valor);
    }
};

QTEST_MAIN(LocalizarTest)
#include "LocalizarTest.moc"
