// The establishment frame on a real database: saving, refusing with the code
// and the focus on the field, the responsible's key, 0207 and deletion.
#include "ui/ComboBoxPesqRef.h"
#include "ui/Edicao.h"
#include "ui/Empresas.h"
#include "register/Responsavel.h"
#include "TelaTeste.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Both keys get their check digits from ComDVCnpj; kCnpjA ends in 81, as the masked text checked
// below shows.
const QString kCnpjA = ComDVCnpj(QStringLiteral("112223330001"));
const QString kCnpjB = ComDVCnpj(QStringLiteral("045970160001"));

// Empty text clears the choice (index -1); otherwise the first item starting with the text is
// picked, so "515" picks the item that begins with 515. Editable lists also get the item's whole
// text, or the typed text when nothing matched.
void Escolher(QComboBox* lista, const QString& texto) {
    const int i = texto.isEmpty() ? -1 : lista->findText(texto, Qt::MatchStartsWith);
    lista->setCurrentIndex(i);
    if (lista->isEditable()) lista->setEditText(i >= 0 ? lista->itemText(i) : texto);
}

// Everything but the key, valid.
void PreencherResto(TfrmEmpresas& f) {
    f.edtRazaoSocial->setText(QStringLiteral("COMERCIO AA 111 LTDA"));
    f.edtLogradouro->setText(QStringLiteral("RUA DAS FLORES 100"));
    f.edtBairro->setText(QStringLiteral("CENTRO"));
    f.edtCEP->setText(QStringLiteral("01310100"));
    f.edtCidade->setText(QStringLiteral("SAO PAULO"));
    // Prefix matching lets short codes stand for the longer item texts these lists show.
    Escolher(f.cmbUF, QStringLiteral("SP"));
    f.edtDDD->setText(QStringLiteral("0011"));
    f.edtTelefone->setText(QStringLiteral("32223333"));
    Escolher(f.cmbCNAE, QStringLiteral("4711302"));
    Escolher(f.cmbFPAS, QStringLiteral("515"));
    Escolher(f.cmbSimples, QStringLiteral("2"));
}

// Stores a responsible party under the given key through TResponsavel itself, bypassing the frame;
// if Incluir fails, QVERIFY only ends this helper and marks the test failed.
void GravarResponsavel(const QString& cnpj) {
    TResponsavel r;
    r.TipoInscricao = 1;
    r.Inscricao = cnpj;
    r.RazaoSocial = QStringLiteral("ESCRITORIO CONTABIL");
    r.Endereco().Logradouro = QStringLiteral("AV PAULISTA 1000");
    r.Endereco().Bairro = QStringLiteral("BELA VISTA");
    r.Endereco().CEP = QStringLiteral("01310100");
    r.Endereco().Cidade = QStringLiteral("SAO PAULO");
    r.Endereco().UF = QStringLiteral("SP");
    r.DDD = QStringLiteral("11");
    r.Telefone = QStringLiteral("30304040");
    r.NomeContato = QStringLiteral("MARIA SILVA");
    QVERIFY(r.Incluir());
}

}  // namespace

// frame_, mensagens_, respostas_, Abrir, Fechar, Digitar and DigitosCampo used below come from
// TTelaTeste.
class EmpresasTest : public QObject, TTelaTeste<TfrmEmpresas> {
    Q_OBJECT

private slots:
    // Each test gets a freshly opened frame and closes it afterwards, so no state carries over.
    void init() { QVERIFY(Abrir()); }
    void cleanup() { Fechar(); }

    void savesAValidEstablishment() {
        QSignalSpy incluida(frame_, &TfrmEmpresas::empresaIncluida);
        // A new record starts in edit mode with the focus on the type list.
        frame_->IniciarInclusao();
        QVERIFY(frame_->Editando());
        QVERIFY(frame_->cmbTipo->hasFocus());
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        PreencherResto(*frame_);
        // The last digit of the registration hands the focus on.
        Digitar(frame_->edtInscricao, kCnpjA);
        QCOMPARE(frame_->edtInscricao->displayText(), QStringLiteral("11.222.333/0001-81"));
        QVERIFY(frame_->edtRazaoSocial->hasFocus());
        // A short CEP and DDD are padded on leaving.
        frame_->edtCEP->clear();
        Digitar(frame_->edtCEP, QStringLiteral("1310100"));
        frame_->edtDDD->clear();
        Digitar(frame_->edtDDD, QStringLiteral("11"));
        frame_->edtCidade->setFocus();
        // Leaving the fields pads them: seven CEP digits 1310100 become 01310-100, and DDD 11
        // becomes 0011.
        QCOMPARE(frame_->edtCEP->displayText(), QStringLiteral("01310-100"));
        QCOMPARE(frame_->edtDDD->text(), QStringLiteral("0011"));

        frame_->btnSalvar->click();
        // A save shows exactly these two codes in this order, then returns to view mode.
        QCOMPARE(mensagens_, (QStringList{"100035", "100078"}));
        QCOMPARE(ModoEdicao, kModoVisualizacao);
        QVERIFY(!frame_->Editando());
        // The padded fields are stored as numbers without their leading zeros (CEP 1310100, DDD
        // 11), and a plain establishment gets state "E".
        auto ds = BancoDados->Consultar(QStringLiteral(
            "SELECT IC_ESTADO_EMPRESA, NO_RAZAO_SOCIAL, NU_CEP, NU_DDD, NU_IBGE, NU_INSS, NU_SIMPLES, SG_UF FROM SFGTBG02_EMPRESA"));
        QCOMPARE(ds->Quantidade(), 1);
        QCOMPARE(ds->Campo(QStringLiteral("IC_ESTADO_EMPRESA")).Texto(), QStringLiteral("E"));
        QCOMPARE(ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto(), QStringLiteral("COMERCIO AA 111 LTDA"));
        QCOMPARE(ds->Campo(QStringLiteral("NU_CEP")).Inteiro(), 1310100);
        QCOMPARE(ds->Campo(QStringLiteral("NU_DDD")).Inteiro(), 11);
        QCOMPARE(ds->Campo(QStringLiteral("NU_IBGE")).Inteiro(), 4711302);
        QCOMPARE(ds->Campo(QStringLiteral("NU_INSS")).Inteiro(), 515);
        QCOMPARE(ds->Campo(QStringLiteral("NU_SIMPLES")).Inteiro(), 2);
        QCOMPARE(ds->Campo(QStringLiteral("SG_UF")).Texto(), QStringLiteral("SP"));
        QCOMPARE(incluida.count(), 1);
        // Signal arguments: index 1 is the key, index 2 the corporate name, index 3 the state.
        QCOMPARE(incluida[0][1].toLongLong(), kCnpjA.toLongLong());
        QCOMPARE(incluida[0][2].toString(), QStringLiteral("COMERCIO AA 111 LTDA"));
        QCOMPARE(incluida[0][3].toString(), QStringLiteral("E"));

        // Shown again from the register, then changed: the key is locked.
        QVERIFY(frame_->ExibirEmpresa(1, kCnpjA.toLongLong()));
        QCOMPARE(frame_->cmbCNAE->currentText(), QStringLiteral("4711302"));
        QCOMPARE(frame_->cmbSimples->currentText().left(1), QStringLiteral("2"));
        QSignalSpy alterada(frame_, &TfrmEmpresas::empresaAlterada);
        mensagens_.clear();
        frame_->btnAlterarClick();
        // Changing a stored record locks both parts of the key and starts on the corporate name.
        QVERIFY(!frame_->edtInscricao->isEnabled() && !frame_->cmbTipo->isEnabled());
        QVERIFY(frame_->edtRazaoSocial->hasFocus());
        frame_->edtRazaoSocial->setText(QStringLiteral("COMERCIO BB LTDA"));
        frame_->btnSalvar->click();
        // A change ends with 100001 instead of the insert's 100078.
        QCOMPARE(mensagens_, (QStringList{"100035", "100001"}));
        QCOMPARE(alterada.count(), 1);
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT NO_RAZAO_SOCIAL FROM SFGTBG02_EMPRESA"))->Campo(0).Texto(),
                 QStringLiteral("COMERCIO BB LTDA"));
    }

    // Each row spoils one valid field (named by its object name) and gives the single code its
    // save must show.
    void refusesAnInvalidOneWithItsCodeAndFocus_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("no type") << "cmbTipo" << "" << "100129";
        QTest::newRow("CNPJ check digit") << "edtInscricao" << "11222333000182" << "100021";
        QTest::newRow("three equal letters") << "edtRazaoSocial" << "BAAAR" << "100177";
        QTest::newRow("CEP 70000000") << "edtCEP" << "70000000" << "100101";
        QTest::newRow("DDD 0100") << "edtDDD" << "0100" << "100024";
        QTest::newRow("phone 0123456") << "edtTelefone" << "0123456" << "100128";
        QTest::newRow("no CNAE") << "cmbCNAE" << "" << "100019";
        QTest::newRow("unknown CNAE") << "cmbCNAE" << "1234567" << "100140";
        QTest::newRow("FPAS 868 with a CNPJ") << "cmbFPAS" << "868" << "100226";
        QTest::newRow("no SIMPLES") << "cmbSimples" << "" << "100125";
    }

    void refusesAnInvalidOneWithItsCodeAndFocus() {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, codigo);
        // Everything is filled valid before one field is spoiled, so only that field can be
        // refused.
        frame_->IniciarInclusao();
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        frame_->edtInscricao->setText(kCnpjA);
        PreencherResto(*frame_);
        // The column holds object names, so a renamed widget makes findChild return null here.
        QWidget* controle = frame_->findChild<QWidget*>(campo);
        QVERIFY(controle);
        if (auto* lista = qobject_cast<QComboBox*>(controle)) Escolher(lista, valor);
        else static_cast<QLineEdit*>(controle)->setText(valor);
        // The focus is parked elsewhere first, so the focus check shows that the refusal moved it
        // to the bad field.
        frame_->edtLogradouro->setFocus();

        frame_->btnSalvar->click();
        QCOMPARE(mensagens_, QStringList{codigo});
        // On failure, prints the name of the widget that does have the focus.
        QVERIFY2(controle->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
        QVERIFY(frame_->Editando());
        QCOMPARE(ModoEdicao, kModoInclusao);
        // A refusal stays in insert mode and stores nothing.
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA"))->Campo(0).Inteiro(), 0);
    }

    // Typing the key of a stored responsible party fills the form from it and clears the SIMPLES
    // choice made before it, without a message.
    void registersOnTheResponsiblesKey() {
        GravarResponsavel(kCnpjA);
        QSignalSpy incluida(frame_, &TfrmEmpresas::empresaIncluida);
        QSignalSpy responsavel(frame_, &TfrmEmpresas::responsavelAlterado);
        frame_->IniciarInclusao();
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        Escolher(frame_->cmbSimples, QStringLiteral("1"));
        Digitar(frame_->edtInscricao, kCnpjA);  // leaves the field: the responsible's data come in
        QVERIFY(mensagens_.isEmpty());
        QCOMPARE(frame_->edtRazaoSocial->text(), QStringLiteral("ESCRITORIO CONTABIL"));
        QCOMPARE(frame_->edtLogradouro->text(), QStringLiteral("AV PAULISTA 1000"));
        QCOMPARE(frame_->edtTelefone->text(), QStringLiteral("30304040"));
        QCOMPARE(frame_->cmbUF->currentText(), QStringLiteral("SP"));
        QCOMPARE(frame_->cmbSimples->currentIndex(), -1);
        // What the user types afterwards survives leaving the key again and saving.
        frame_->edtBairro->setText(QStringLiteral("JARDINS"));
        // Leaving the key a second time must not reload the responsible's data over what was typed
        // since.
        frame_->edtInscricao->setFocus();
        frame_->edtBairro->setFocus();
        QCOMPARE(frame_->edtBairro->text(), QStringLiteral("JARDINS"));
        Escolher(frame_->cmbCNAE, QStringLiteral("4711302"));
        Escolher(frame_->cmbFPAS, QStringLiteral("515"));
        Escolher(frame_->cmbSimples, QStringLiteral("1"));

        frame_->btnSalvar->click();
        // The row keeps the responsible's contact and takes state "A"; both the inclusion and the
        // responsible signals report that state.
        QCOMPARE(mensagens_, (QStringList{"100035", "100078"}));
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT IC_ESTADO_EMPRESA, NO_BAIRRO, NU_SIMPLES, NO_CONTATO FROM SFGTBG02_EMPRESA"));
        QCOMPARE(ds->Quantidade(), 1);
        QCOMPARE(ds->Campo(0).Texto(), QStringLiteral("A"));
        QCOMPARE(ds->Campo(1).Texto(), QStringLiteral("JARDINS"));
        QCOMPARE(ds->Campo(2).Inteiro(), 1);
        QCOMPARE(ds->Campo(3).Texto(), QStringLiteral("MARIA SILVA"));
        QCOMPARE(incluida.count(), 1);
        QCOMPARE(incluida[0][3].toString(), QStringLiteral("A"));
        QCOMPARE(responsavel.count(), 1);
        QCOMPARE(responsavel[0][3].toString(), QStringLiteral("A"));

        // Deleting it gives back a responsible-only row without the establishment's codes.
        QVERIFY(frame_->ExibirEmpresa(1, kCnpjA.toLongLong()));
        mensagens_.clear();
        frame_->btnExcluir->click();
        QCOMPARE(mensagens_, (QStringList{"100036", "100068"}));
        ds = BancoDados->Consultar(QStringLiteral("SELECT IC_ESTADO_EMPRESA, NU_SIMPLES, NU_IBGE, NU_INSS FROM SFGTBG02_EMPRESA"));
        QCOMPARE(ds->Quantidade(), 1);
        QCOMPARE(ds->Campo(0).Texto(), QStringLiteral("R"));
        QVERIFY(ds->Campo(1).Nulo() && ds->Campo(2).Nulo() && ds->Campo(3).Nulo());
        QCOMPARE(responsavel.count(), 2);
        QCOMPARE(responsavel[1][3].toString(), QStringLiteral("R"));
    }

    // A first save stores kCnpjB as an establishment, so its key is taken for the rest of the
    // test.
    void anEstablishmentsKeyIsRefusedWith0207() {
        frame_->IniciarInclusao();
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        PreencherResto(*frame_);
        Digitar(frame_->edtInscricao, kCnpjB);
        frame_->btnSalvar->click();
        mensagens_.clear();

        // Leaving the key of a stored establishment.
        frame_->IniciarInclusao();
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        // Leaving a taken key shows 100207, empties the digits and keeps the focus on the key.
        Digitar(frame_->edtInscricao, kCnpjB);
        QCOMPARE(mensagens_, QStringList{"100207"});
        QCOMPARE(DigitosCampo(frame_->edtInscricao), QString());
        QVERIFY(frame_->edtInscricao->hasFocus());

        // Refused by the insert itself: empty form, insert mode, focus on the type.
        mensagens_.clear();
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        // setText fills the key without leaving the field, so the check is skipped and validation
        // passes; the insert itself then refuses it, clears the form and puts the focus back on
        // the type.
        frame_->edtInscricao->setText(kCnpjB);
        PreencherResto(*frame_);
        QVERIFY(frame_->ValidarDados());
        QVERIFY(!frame_->Gravar());
        QCOMPARE(mensagens_, QStringList{"100207"});
        QCOMPARE(frame_->cmbTipo->currentIndex(), -1);
        QCOMPARE(frame_->edtRazaoSocial->text(), QString());
        QVERIFY(frame_->cmbTipo->hasFocus());
        QVERIFY(frame_->Editando());
        QCOMPARE(ModoEdicao, kModoInclusao);
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA"))->Campo(0).Inteiro(), 1);
    }

    // Movement states of the links decide the question: none gives 100036, only 0 and 1 give
    // 100002, and any 2 or 3 gives 100446.
    void deleteAsksByTheLinksAndRunsOnAnswerYes_data() {
        QTest::addColumn<QList<int>>("estados");  // movement states of its links
        QTest::addColumn<QString>("pergunta");
        QTest::newRow("no links") << QList<int>{} << "100036";
        QTest::newRow("open links") << QList<int>{0, 1} << "100002";
        QTest::newRow("a closed link") << QList<int>{0, 2} << "100446";
        QTest::newRow("a collected link") << QList<int>{3} << "100446";
    }

    void deleteAsksByTheLinksAndRunsOnAnswerYes() {
        QFETCH(QList<int>, estados);
        QFETCH(QString, pergunta);
        const qint64 insc = kCnpjB.toLongLong();
        // The establishment and its links are written with SQL, each link getting the next PIS (1,
        // 2, …).
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (1, %1, 'LOJA', 'E')").arg(insc));
        int pis = 1;
        for (int estado : estados)
            BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                                "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (1, %1, %2, 1, '2020-01-01', %3)")
                                     .arg(insc)
                                     .arg(pis++)
                                     .arg(estado));
        QVERIFY(frame_->ExibirEmpresa(1, insc));
        QSignalSpy excluida(frame_, &TfrmEmpresas::empresaExcluida);
        auto contar = [](const char* tabela) {
            return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)))->Campo(0).Inteiro();
        };

        // Answer 7 cancels: one question, nothing deleted, no signal.
        respostas_[pergunta] = 7;  // Não: nothing happens
        frame_->btnExcluir->click();
        QCOMPARE(mensagens_, QStringList{pergunta});
        QCOMPARE(contar("SFGTBG02_EMPRESA"), 1);
        QCOMPARE(excluida.count(), 0);

        // Answer 6 deletes the establishment with all its links and leaves no transaction open.
        respostas_[pergunta] = 6;
        mensagens_.clear();
        frame_->btnExcluir->click();
        QCOMPARE(mensagens_, (QStringList{pergunta, "100068"}));
        QCOMPARE(contar("SFGTBG02_EMPRESA"), 0);
        QCOMPARE(contar("SFGTBG04_VINCULO_EMPREGATICIO"), 0);
        QVERIFY(!BancoDados->EmTransacao());
        QCOMPARE(excluida.count(), 1);
        QCOMPARE(excluida[0][1].toLongLong(), insc);
    }

    // The request is emitted only once an establishment is selected, carrying its type and key.
    void newWorkerOnlyForASelectedEstablishment() {
        QSignalSpy pedido(frame_, &TfrmEmpresas::novoTrabalhadorSolicitado);
        frame_->btnNovoTrabalhador->click();
        QCOMPARE(pedido.count(), 0);
        frame_->DefinirEmpresaSelecionada(2, 123456789012);
        frame_->btnNovoTrabalhador->click();
        QCOMPARE(pedido.count(), 1);
        QCOMPARE(pedido[0][0].toInt(), 2);
        QCOMPARE(pedido[0][1].toLongLong(), 123456789012);
    }

    void typeChangeSwitchesTheMask() {
        frame_->IniciarInclusao();
        Escolher(frame_->cmbTipo, QStringLiteral("1"));
        frame_->edtInscricao->setText(kCnpjA);
        // Type 2 limits the key to 12 digits, so the 14 CNPJ digits are cleared; seven typed
        // digits are padded on leaving, 1234567 becoming 000001234567.
        Escolher(frame_->cmbTipo, QStringLiteral("2"));  // 14 digits do not fit a CEI
        QCOMPARE(frame_->edtInscricao->maxLength(), 12);
        QCOMPARE(DigitosCampo(frame_->edtInscricao), QString());
        Digitar(frame_->edtInscricao, QStringLiteral("1234567"));
        frame_->edtRazaoSocial->setFocus();
        QCOMPARE(frame_->edtInscricao->text(), QStringLiteral("000001234567"));
    }
};

QTEST_MAIN(EmpresasTest)
#include "EmpresasTest.moc"
