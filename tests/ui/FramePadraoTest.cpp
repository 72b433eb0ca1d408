// The register frame base: mode switching, clearing, focus movement and the
// character filters (typed and pasted).
#include "ui/ComboBoxPesqRef.h"
#include "ui/DataEdicao.h"
#include "ui/Edicao.h"
#include "ui/FloatEdit.h"
#include "ui/FramePadrao.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace kdvl;

namespace {

// Minimal frame with one control of each kind in AreaDados. FocusMovesOnWhenFull depends on this
// row order: ddd hands on to fim, data to valor and nome to data.
class TFrameTeste : public TFramePadrao {
public:
    TFrameTeste() {
        auto* l = new QFormLayout(AreaDados());
        l->addRow("Nome", nome = new TEdicao);
        l->addRow("Data", data = new TDataEdicao);
        l->addRow("Valor", valor = new TFloatEdit);
        l->addRow("UF", uf = new QComboBox);
        l->addRow("Cat", categoria = new TComboBoxPesqRef);
        l->addRow("DDD", ddd = new QLineEdit);
        l->addRow("Fim", fim = new QLineEdit);
        // The items let Preencher pick indexes 1 and 0, and let LimparCampos have a selection to
        // reset to -1.
        uf->addItems({"SP", "RJ"});
        categoria->addItems({"01 - Empregado", "05 - Avulso"});
        DefinirTitulo("Cadastro de Teste");
    }
    TEdicao* nome;
    TDataEdicao* data;
    TFloatEdit* valor;
    QComboBox* uf;
    TComboBoxPesqRef* categoria;
    QLineEdit* ddd;
    QLineEdit* fim;
};

// The main window's side of the switch.
class TJanelaTeste : public QMainWindow, public TJanelaCadastro {
public:
    // Records the frame's calls instead of acting on them. navegacao starts true so ModeSwitching
    // can see it turned off while editing and back on afterwards; reexibicoes counts the
    // redisplays, which the data rows expect only after Cancelar.
    void HabilitarNavegacao(bool h) override { navegacao = h; }
    void ReexibirSelecao() override { ++reexibicoes; }
    bool navegacao = true;
    int reexibicoes = 0;
};

// Gives each control that Vazio checks a non-empty value, so Vazio is false until something clears
// it; fim is left alone because Vazio ignores it.
void Preencher(TFrameTeste& f) {
    f.nome->setText("JOSE");
    f.data->DefinirData(38367);
    f.valor->DefinirValor(12.5);
    f.uf->setCurrentIndex(1);
    f.categoria->setCurrentIndex(0);
    f.ddd->setText("11");
}

// True only when all six filled controls are back in their cleared state; -700000.0 is the Data()
// that ClearsEveryInputControl finds after LimparCampos.
bool Vazio(const TFrameTeste& f) {
    return f.nome->text().isEmpty() && f.data->Data() == -700000.0 && f.valor->Valor() == 0 &&
           f.uf->currentIndex() == -1 && f.categoria->currentIndex() == -1 && f.ddd->text().isEmpty();
}

}  // namespace

class FramePadraoTest : public QObject {
    Q_OBJECT
private slots:
    void ModeSwitching_data();
    void ModeSwitching();
    void ViewModeKeepsAFrameWithoutDeletion();
    void ClearsEveryInputControl();
    void FiltersTypedAndPastedText_data();
    void FiltersTypedAndPastedText();
    void FocusMovesOnWhenFull();
    void ZeroFillOnLeaving_data();
    void ZeroFillOnLeaving();
};

// Each row gives the global ModoEdicao before Alterar is pressed, the mode expected after, whether
// that press clears the fields, the closing button and the expected ReexibirSelecao calls. From
// inclusion the press stays in inclusion and clears the fields; from view it becomes alteration
// and keeps the values.
void FramePadraoTest::ModeSwitching_data() {
    QTest::addColumn<int>("modoInicial");
    QTest::addColumn<int>("modoEditando");
    QTest::addColumn<bool>("limpa");
    QTest::addColumn<QString>("saida");  // button that ends the editing
    QTest::addColumn<int>("reexibicoes");
    QTest::newRow("new record, saved") << kModoInclusao << kModoInclusao << true << "salvar" << 0;
    QTest::newRow("edit, saved") << kModoVisualizacao << kModoAlteracao << false << "salvar" << 0;
    QTest::newRow("edit, cancelled") << kModoVisualizacao << kModoAlteracao << false << "cancelar" << 1;
    QTest::newRow("new record, cancelled") << kModoInclusao << kModoInclusao << true << "cancelar" << 1;
}

void FramePadraoTest::ModeSwitching() {
    QFETCH(int, modoInicial);
    QFETCH(int, modoEditando);
    QFETCH(bool, limpa);
    QFETCH(QString, saida);
    QFETCH(int, reexibicoes);
    TJanelaTeste janela;
    auto* frame = new TFrameTeste;
    janela.setCentralWidget(frame);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    Preencher(*frame);

    // View: fields locked, Alterar/Excluir offered.
    QVERIFY(!frame->nome->isEnabled());
    QVERIFY(frame->btnAlterar->isVisible() && frame->btnExcluir->isVisible());
    QVERIFY(!frame->btnSalvar->isVisible() && !frame->btnCancelar->isVisible());

    // ModoEdicao is a global that the frame reads when Alterar is pressed, so it is set after
    // Preencher and decides whether the values are wiped.
    ModoEdicao = modoInicial;
    QTest::mouseClick(frame->btnAlterar, Qt::LeftButton);
    QCOMPARE(ModoEdicao, modoEditando);
    QCOMPARE(Vazio(*frame), limpa);
    QVERIFY(frame->Editando());
    QVERIFY(frame->nome->isEnabled() && frame->valor->isEnabled() && frame->categoria->isEnabled());
    QVERIFY(!janela.navegacao);
    QVERIFY(frame->btnSalvar->isVisible() && frame->btnSalvar->isEnabled());
    QVERIFY(frame->btnCancelar->isVisible() && frame->btnCancelar->isEnabled());
    QVERIFY(!frame->btnAlterar->isVisible() && !frame->btnExcluir->isVisible());
    // Salvar and Cancelar stand where Alterar and Excluir stood.
    QCOMPARE(frame->btnSalvar->x(), frame->btnAlterar->x());

    // Either exit button must restore view mode, lock the fields and give the window its
    // navigation back.
    QTest::mouseClick(saida == "salvar" ? frame->btnSalvar : frame->btnCancelar, Qt::LeftButton);
    QCOMPARE(ModoEdicao, kModoVisualizacao);
    QVERIFY(!frame->Editando());
    QVERIFY(!frame->nome->isEnabled());
    QVERIFY(janela.navegacao);
    QCOMPARE(janela.reexibicoes, reexibicoes);
    QVERIFY(frame->btnAlterar->isVisible() && frame->btnAlterar->isEnabled());
    QVERIFY(frame->btnExcluir->isVisible() && frame->btnExcluir->isEnabled());
    QVERIFY(!frame->btnSalvar->isVisible() && !frame->btnCancelar->isVisible());
}

void FramePadraoTest::ViewModeKeepsAFrameWithoutDeletion() {
    TFrameTeste frame;
    // Both the flag and the hidden button are set, and the test checks that leaving the edit
    // brings Alterar back but not Excluir.
    frame.PermiteExcluir = false;
    frame.btnExcluir->hide();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    ModoEdicao = kModoVisualizacao;
    // The slots are called directly, so no mouse click is involved.
    frame.btnAlterarClick();
    frame.btnSalvarClick();
    QVERIFY(frame.btnAlterar->isVisible());
    QVERIFY(!frame.btnExcluir->isVisible());
}

void FramePadraoTest::ClearsEveryInputControl() {
    TFrameTeste frame;
    // Being editable, the combo could keep the edit text "05" with no index selected; the check on
    // currentText shows that LimparCampos empties that as well.
    frame.categoria->setEditable(true);
    Preencher(frame);
    frame.categoria->setEditText("05");
    frame.LimparCampos();
    QVERIFY(Vazio(frame));
    QCOMPARE(frame.categoria->currentText(), QString());
    // With no DefinirFormatoValor(fNumero) call, the cleared value keeps the R$ prefix, and the
    // date mask shows only its separators.
    QCOMPARE(frame.valor->text(), QStringLiteral("R$ 0,00"));
    QCOMPARE(frame.data->displayText(), QStringLiteral("  /  /    "));
}

// A paste that holds any refused character is dropped whole: "45x" leaves 123 and "Zé" leaves "Ab
// c". Typed keys, by contrast, are filtered one at a time. Under the mask "99999-999; " the letter
// in "01a310" is skipped, giving "01310-".
void FramePadraoTest::FiltersTypedAndPastedText_data() {
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("depoisDeColar");
    QTest::newRow("digits") << "numeros" << "" << "1a2 -3" << "123" << "45x" << "123";
    QTest::newRow("digits, clean paste") << "numeros" << "" << "12" << "12" << "34" << "1234";
    QTest::newRow("letters") << "chr" << "" << "Ab c1-_" << "Ab c" << "Zé" << "Ab c";
    QTest::newRow("letters and digits") << "alfa" << "" << "a1 B2_." << "a1 B2" << " x9" << "a1 B2 x9";
    QTest::newRow("digits under a mask") << "numeros" << "99999-999; " << "01a310" << "01310-" << "" << "01310-";
}

void FramePadraoTest::FiltersTypedAndPastedText() {
    QFETCH(QString, filtro);
    QFETCH(QString, mascara);
    QFETCH(QString, digitado);
    QFETCH(QString, texto);
    QFETCH(QString, colado);
    QFETCH(QString, depoisDeColar);
    QLineEdit edit;
    if (!mascara.isEmpty()) edit.setInputMask(mascara);
    if (filtro == "numeros") TFramePadrao::SomenteNumeros(&edit);
    else if (filtro == "chr") TFramePadrao::SomenteChr(&edit);
    else TFramePadrao::SomenteAlfaNumerico(&edit);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, digitado);
    QCOMPARE(edit.text(), texto);
    // An empty paste column ends the row after the typing check.
    if (colado.isEmpty()) return;
    QApplication::clipboard()->setText(colado);
    // Moves the cursor to the end without selecting, so the paste appends instead of replacing the
    // text.
    edit.end(false);
    edit.paste();
    QCOMPARE(edit.text(), depoisDeColar);
}

void FramePadraoTest::FocusMovesOnWhenFull() {
    QWidget janela;
    TFrameTeste* frame = new TFrameTeste;
    frame->setParent(&janela);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    // Enters editing so the controls are enabled and accept keys.
    frame->btnAlterarClick();
    // The three registrations cover a plain QLineEdit, a TDataEdicao and a TEdicao, each with its
    // length limit set so that it can fill.
    frame->ddd->setMaxLength(2);
    frame->MudaFoco(frame->ddd);
    frame->MudaFocoData(frame->data);
    frame->nome->setMaxLength(3);
    frame->mudaFocoEdit(frame->nome);

    frame->ddd->setFocus();
    QTRY_VERIFY(frame->ddd->hasFocus());
    QTest::keyClick(frame->ddd, Qt::Key_1);
    QVERIFY(frame->ddd->hasFocus());
    QTest::keyClick(frame->ddd, Qt::Key_1);  // the key that fills it is typed, then the focus moves
    QCOMPARE(frame->ddd->text(), QStringLiteral("11"));
    QVERIFY(frame->fim->hasFocus());

    frame->data->setFocus();
    frame->data->setCursorPosition(0);
    // 31/02/2005 fills the mask but is no date, so the focus stays; after clearing, 28/02/2005
    // moves it on to valor.
    QTest::keyClicks(frame->data, QStringLiteral("3102200"));
    QTest::keyClick(frame->data, Qt::Key_5);  // 31/02/2005 is no date: stays
    QVERIFY(frame->data->hasFocus());
    frame->data->clear();
    frame->data->setCursorPosition(0);
    QTest::keyClicks(frame->data, QStringLiteral("28022005"));
    QVERIFY(frame->valor->hasFocus());

    frame->nome->setFocus();
    QTest::keyClicks(frame->nome, QStringLiteral("ABC"));
    QVERIFY(frame->data->hasFocus());
}

void FramePadraoTest::ZeroFillOnLeaving_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("depois");
    // Only all-digit text shorter than the length is padded: "123" to 7 gains four zeros. "0",
    // "12A" and the full "1234567" come back unchanged.
    QTest::newRow("number") << "123" << "0000123";
    QTest::newRow("zero stays") << "0" << "0";
    QTest::newRow("not a number") << "12A" << "12A";
    QTest::newRow("full") << "1234567" << "1234567";
}

void FramePadraoTest::ZeroFillOnLeaving() {
    QFETCH(QString, texto);
    QFETCH(QString, depois);
    QCOMPARE(CompletarZerosEsquerda(texto, 7), depois);
    QWidget janela;
    auto* ctps = new TEdicao(&janela);
    auto* outro = new QLineEdit(&janela);
    outro->move(0, 40);
    ctps->setMaxLength(7);
    // With this flag set, losing the focus applies the same padding, so the text after the focus
    // leaves must equal CompletarZerosEsquerda's result.
    ctps->CompletarZerosDireita = true;
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    ctps->setFocus();
    ctps->setText(texto);
    outro->setFocus();
    // The focus change arrives through events, so QTRY waits for it before the text is read.
    QTRY_VERIFY(outro->hasFocus());
    QCOMPARE(ctps->text(), depois);
}

QTEST_MAIN(FramePadraoTest)
#include "FramePadraoTest.moc"
