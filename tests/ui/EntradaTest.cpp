// The first-run wizard, driven as a user would: its file rule, the payroll
// import through the progress window (taken and refused), the responsible
// party typed in its frame (back and forth, the question answered both ways),
// and the restore of a backup (restored, cancelled, refused and retried).
#include "core/Configuracao.h"
#include "core/Datas.h"
#include "maintenance/BackupSistema.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"
#include "ui/BackupTela.h"
#include "ui/ComboBoxPesqRef.h"
#include "ui/DialogoMensagem.h"
#include "ui/Edicao.h"
#include "ui/Entrada.h"
#include "ui/TelaResponsavel.h"
#include "TelaTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Answers every message dialog, "Não" where there is one, and keeps its text.
class TRespondedor : public QObject {
public:
    // Label text of each dialog answered, in the order answered.
    QStringList Textos;
    // Modal dialogs block the test, so a 10 ms timer checks every visible message dialog instead;
    // it takes the first button, or the last whose text contains "Não". The timer dies with the
    // object, so answering stops when it goes out of scope.
    TRespondedor() {
        connect(&relogio_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* m = qobject_cast<TfrmMensagem*>(w);
                if (!m || !m->isVisible()) continue;
                Textos << m->findChild<QLabel*>(QStringLiteral("lblTexto"))->text();
                QPushButton* escolhido = m->Botoes().first();
                for (QPushButton* b : m->Botoes())
                    if (b->text().contains(QStringLiteral("Não"))) escolhido = b;
                escolhido->click();
            }
        });
        relogio_.start(10);
    }

private:
    QTimer relogio_;
};

// Counts all rows of the register, whatever their state.
int Empresas() {
    return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA"))->Campo(0).Inteiro();
}

// Valid values for every field of the responsible frame.
void PreencherResponsavel(TfrmResponsavel& f) {
    f.cmbTipo->setCurrentIndex(0);
    f.edtInscricao->setText(ComDVCnpj(QStringLiteral("112223330001")));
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

}  // namespace

class EntradaTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh database and wizard; the responsible frame's messages are recorded in
    // mensagens_ and answered from respostas_.
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        janela_ = std::make_unique<TfrmEntrada>();
        janela_->frmResponsavel1->MostrarMensagem = AnotarMensagens(mensagens_, &respostas_);
        mensagens_.clear();
        respostas_.clear();
        janela_->show();
        // The window is made active so that the focus checks see its widgets.
        QApplication::setActiveWindow(janela_.get());
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));
    }
    void cleanup() {
        // The wizard is destroyed before the database it uses.
        janela_.reset();
        banco_.reset();
    }

    // A path is accepted only when it is an existing file whose name is KDVL.RE in any case;
    // longer or other names, missing paths, a folder of that name and the empty string are
    // refused.
    void payrollFileRuleComparesTheNameUpperCased() {
        QTemporaryDir dir;
        // Creates an empty file and returns its path; the file is closed when f goes out of scope.
        const auto criar = [&dir](const QString& nome) {
            QFile f(dir.filePath(nome));
            f.open(QIODevice::WriteOnly);
            return f.fileName();
        };
        // Makes a folder named KDVL.re so that a directory with the right name is checked too.
        QDir(dir.path()).mkpath(QStringLiteral("pasta/KDVL.re"));
        const struct {
            const char* nome;
            QString caminho;
            bool aceito;
        } casos[] = {
            {"the name itself", criar(QStringLiteral("KDVL.re")), true},
            {"another case", criar(QStringLiteral("kdvl.RE")), true},
            {"longer name", criar(QStringLiteral("KDVL.re.txt")), false},
            {"other name", criar(QStringLiteral("FOLHA.re")), false},
            {"missing file", dir.filePath(QStringLiteral("nada/KDVL.re")), false},
            {"a folder so named", dir.filePath(QStringLiteral("pasta/KDVL.re")), false},
            {"empty", QString(), false},
        };
        for (const auto& c : casos) QVERIFY2(ArquivoFolhaAceito(c.caminho) == c.aceito, c.nome);
    }

    void opensOnTheChoices() {
        QCOMPARE(janela_->windowTitle(), QStringLiteral("KDVL Eletrônica"));
        QVERIFY(!(janela_->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(janela_->grpOpcoes->title(), QStringLiteral("Escolha uma das Opções"));
        QVERIFY(janela_->rbImportarFolha->isChecked());
        QVERIFY(janela_->lblTexto1->text().startsWith(QStringLiteral("Esta é a primeira vez")));
        // The welcome text must not carry '\r' characters.
        QVERIFY(!janela_->lblTexto1->text().contains(u'\r'));
        QVERIFY(janela_->frmResponsavel1->isHidden());
        QVERIFY(janela_->btnVoltar->isHidden());
        QCOMPARE(janela_->height(), TfrmEntrada::kAltura);
        QCOMPARE(QApplication::focusWidget(), janela_->btnAvancar);
    }

    // A cancelled file dialog returns to the choices; a payroll with an
    // inconsistency leaves the wizard open; a good one registers and closes it.
    void payrollImportClosesTheWizardOnlyWhenItRegistered() {
        // Records whether any choice was usable while the file was being chosen; the empty return
        // stands for a cancelled dialog.
        janela_->EscolherArquivoFolha = [this](QWidget*) {
            escolhaHabilitada_ = janela_->btnAvancar->isEnabled() || janela_->rbImportarFolha->isEnabled();
            return QString();
        };
        janela_->btnAvancar->click();
        // escolhaHabilitada_ starts true, so this passes only if the chooser ran and found the
        // choices disabled.
        QVERIFY(!escolhaHabilitada_);  // the choices wait while the file is chosen
        QVERIFY(janela_->isVisible());
        QVERIFY(janela_->btnAvancar->isEnabled() && janela_->rbImportarFolha->isEnabled());

        // The generated payroll needs indices and the edital date loaded first.
        PreencherIndicesFicticios(*BancoDados, DataDeQDate(QDate(2025, 2, 10)), false);
        CarregarDataEdital();
        const QString ruim = GerarFolha(QStringLiteral("ruim"), {QStringLiteral("tipo-invalido")});
        janela_->EscolherArquivoFolha = [&ruim](QWidget*) { return ruim; };
        {
            // The answerer lives only in this block, so the later import gets its own.
            TRespondedor respostas;
            janela_->btnAvancar->click();
            QVERIFY2(!respostas.Textos.isEmpty(), "the progress window said nothing");
        }
        QVERIFY(janela_->isVisible());
        // result() 0 is QDialog::Rejected: the payroll with an invalid type registered nothing and
        // left the wizard open.
        QCOMPARE(janela_->result(), 0);
        QCOMPARE(Empresas(), 0);
        QVERIFY(janela_->btnAvancar->isEnabled());

        const QString boa = GerarFolha(QStringLiteral("boa"), {});
        janela_->EscolherArquivoFolha = [&boa](QWidget*) { return boa; };
        TRespondedor respostas;
        janela_->btnAvancar->click();
        QCOMPARE(janela_->result(), int(QDialog::Accepted));
        QVERIFY(!janela_->isVisible());
        QVERIFY(Empresas() > 0);
        // On failure, prints every text answered.
        QVERIFY2(respostas.Textos.join(u'|').contains(QStringLiteral("990074")), qPrintable(respostas.Textos.join(u'|')));
    }

    void responsiblePartyFrameComesAndGoes() {
        janela_->rbCadastrarResponsavel->setChecked(true);
        janela_->btnAvancar->click();
        TfrmResponsavel* f = janela_->frmResponsavel1;
        QVERIFY(f->isVisible());
        QVERIFY(!janela_->grpOpcoes->isVisible());
        QVERIFY(janela_->btnVoltar->isVisible());
        // The frame makes the wizard taller; going back restores kAltura.
        QVERIFY(janela_->height() >= TfrmEntrada::kAlturaResponsavel);
        QVERIFY(f->Editando());
        QCOMPARE(ModoEdicao, kModoInclusao);
        QVERIFY(f->cmbUF->count() > 0);
        // The wizard's buttons do the work: the frame's own are not offered.
        QVERIFY(!f->btnSalvar->isVisible() && !f->btnCancelar->isVisible() && !f->btnNovaEmpresa->isVisible());
        // After growing, the window is centred again, within 30 pixels of the screen's centre.
        QVERIFY(janela_->geometry().center().y() - janela_->screen()->availableGeometry().center().y() <= 30);

        f->edtRazaoSocial->setText(QStringLiteral("DIGITADO ANTES"));
        janela_->btnVoltar->click();
        QVERIFY(f->isHidden());
        QVERIFY(janela_->btnVoltar->isHidden());
        QVERIFY(janela_->grpOpcoes->isVisible());
        QCOMPARE(janela_->height(), TfrmEntrada::kAltura);

        janela_->btnAvancar->click();
        QVERIFY(f->isVisible());
        // Coming back starts a new empty record, without asking about what was typed before.
        QVERIFY(f->edtRazaoSocial->text().isEmpty());  // ready for a new record
        QVERIFY(mensagens_.isEmpty());

        // Esc leaves the form, not the program; on the choices it cancels.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(f->isHidden());
        QVERIFY(janela_->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!janela_->isVisible());
    }

    void responsiblePartyIsSavedAfterTheQuestion() {
        janela_->rbCadastrarResponsavel->setChecked(true);
        janela_->btnAvancar->click();
        TfrmResponsavel* f = janela_->frmResponsavel1;

        // A refused field: its code, no question.
        janela_->btnAvancar->click();
        QCOMPARE(mensagens_.size(), 1);
        QVERIFY(mensagens_.first().startsWith(QStringLiteral("00")));
        QVERIFY(mensagens_.first() != u"000035");

        PreencherResponsavel(*f);
        mensagens_.clear();
        // Answering 7 to the question saves nothing and keeps the wizard open.
        respostas_[QStringLiteral("000035")] = 7;  // Não
        janela_->btnAvancar->click();
        QCOMPARE(mensagens_, QStringList{QStringLiteral("000035")});
        QCOMPARE(Empresas(), 0);
        QVERIFY(janela_->isVisible());

        mensagens_.clear();
        respostas_.clear();
        // With no answer set the save goes on: the question, 000078, one row, and the wizard
        // accepted.
        janela_->btnAvancar->click();
        QCOMPARE(mensagens_, (QStringList{QStringLiteral("000035"), QStringLiteral("000078")}));
        QCOMPARE(Empresas(), 1);
        QCOMPARE(janela_->result(), int(QDialog::Accepted));
        QVERIFY(!janela_->isVisible());
    }

    // The restore window is shown and its "&Avançar" runs at once; then it is closed.
    void restoreRunsTheRestoreWindowAtOnce() {
        const QString arquivo = BackupComEmpresa();
        QStringList vistas;
        bool visivel = false;
        TfrmRestaurarBackup* restauracao = nullptr;
        // Runs on each restore window the wizard opens, to swap in its message and file hooks;
        // visivel shows whether that window was already on screen when the file was asked.
        janela_->PrepararRestauracao = [&](TfrmRestaurarBackup& r) {
            restauracao = &r;
            r.Exibir = AnotarMensagens(vistas);
            r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) {
                visivel = r.isVisible();
                return QString();
            };
        };
        // The file dialog cancelled: back to the choices.
        janela_->rbRestaurarBackup->setChecked(true);
        janela_->btnAvancar->click();
        QVERIFY(restauracao);
        QVERIFY(visivel);
        QVERIFY(vistas.isEmpty());
        QVERIFY(janela_->isVisible());

        // The second round picks the backup, which restores at once with 990255.
        janela_->PrepararRestauracao = [&](TfrmRestaurarBackup& r) {
            r.Exibir = AnotarMensagens(vistas);
            r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) { return arquivo; };
        };
        janela_->btnAvancar->click();
        QCOMPARE(vistas, QStringList{QStringLiteral("990255")});
        QCOMPARE(Empresas(), 1);
        QCOMPARE(janela_->result(), int(QDialog::Accepted));
    }

    // A refused archive keeps the restore window for another try (another
    // password); closing it leaves the wizard on its choices.
    void refusedRestoreKeepsItsWindowForAnotherTry() {
        // A file with text that is not a zip archive.
        const QString ruim = QDir(saida_.path()).filePath(QStringLiteral("ruim.zip"));
        QFile f(ruim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não é um zip");
        f.close();
        QStringList vistas;
        bool ficouAberta = false;
        janela_->PrepararRestauracao = [&](TfrmRestaurarBackup& r) {
            r.Exibir = AnotarMensagens(vistas);
            r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) { return ruim; };
            // Fires inside the restore window's modal loop; with &r as context it does not fire
            // once r is gone. It checks that the window is still modal with its password option
            // usable, then cancels.
            QTimer::singleShot(200, &r, [&r, &ficouAberta] {
                ficouAberta = QApplication::activeModalWidget() == &r && r.chkSenhaPropria->isEnabled();
                r.btnCancelar->click();
            });
        };
        janela_->rbRestaurarBackup->setChecked(true);
        janela_->btnAvancar->click();
        // The refusal shows only 990104, and cancelling leaves the wizard open with no
        // establishment.
        QCOMPARE(vistas, QStringList{QStringLiteral("990104")});
        QVERIFY(ficouAberta);
        QVERIFY(janela_->isVisible());
        QCOMPARE(Empresas(), 0);
    }

    void cancelCloses() {
        // The cancel button rejects the wizard.
        janela_->btnCancelar->click();
        QVERIFY(!janela_->isVisible());
        QCOMPARE(janela_->result(), int(QDialog::Rejected));
    }

private:
    // Two establishments with two workers each, on the current collection date, with the given
    // faults; written as <pasta>/KDVL.re so the file-name rule accepts it.
    QString GerarFolha(const QString& pasta, const QStringList& falhas) {
        TOpcoesGeradorFolha o;
        o.Estabelecimentos = 2;
        o.TrabalhadoresPorEstabelecimento = 2;
        o.DataRecolhimento = DataRecolhimentoVigente(*BancoDados);
        o.Falhas = falhas;
        QDir(saida_.path()).mkpath(pasta);
        const QString caminho = QDir(saida_.path()).filePath(pasta + QStringLiteral("/KDVL.re"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        // Qualified with ::kdvl:: to reach the library's generator, not this method of the same
        // name.
        f.write(::kdvl::GerarFolha(o));
        return caminho;
    }

    // An archive of a register with its responsible party, made in this
    // (then emptied) register.
    QString BackupComEmpresa() {
        // A responsible-only row (state "R") so the backup holds one record.
        BancoDados->Executar(QStringLiteral(
            "INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
            "VALUES (1, 11222333000181, 'ESCRITORIO CONTABIL CENTRAL', 'R')"));
        const QString arquivo = QDir(saida_.path()).filePath(QStringLiteral("copia.zip"));
        TBackupSistema b;
        // QVERIFY expands to a bare return, which cannot appear in a method returning QString, so
        // it runs inside a lambda; a failure marks the test but this method goes on.
        [&] { QVERIFY2(b.FazerBackup(arquivo), qPrintable(b.CodigoMensagem)); }();
        // Emptying the register lets the restore be measured by Empresas().
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA"));
        return arquivo;
    }

    std::unique_ptr<TBancoAberto> banco_;
    std::unique_ptr<TfrmEntrada> janela_;
    QStringList mensagens_;
    QHash<QString, int> respostas_;
    // Created once per test object, so every test writes its files under the same folder, which is
    // removed only when the object is destroyed.
    QTemporaryDir saida_;
    bool escolhaHabilitada_ = true;
};

QTEST_MAIN(EntradaTest)
#include "EntradaTest.moc"
