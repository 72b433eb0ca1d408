// The worker frame in the main window: "Novo > Trabalhador" and the
// establishment's "&Novo Trabalhador" open it in insert mode, "Alterar" and
// "Excluir" act on a worker node, and the tree follows each save.
#include "register/Arvore.h"
#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "FormularioTrabalhadorTeste.h"
#include "ui/Empresas.h"
#include "ui/Principal.h"
#include "TelaTeste.h"

#include <QAction>
#include <QLabel>
#include <QTreeView>
#include <QPushButton>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

class TrabalhadorJanelaTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts with two establishments: 191 in state 'R', and kCnpj in state 'E' with its
    // tax and location fields filled. The tree must be built before any node is selected.
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (1, 191, 'ESCRITORIO CONTABIL', 'R')"));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, SG_UF, "
                                            "NU_IBGE, NU_INSS, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (1, %1, 1, 'SP', "
                                            "4711302, 515, 'COMERCIO AA LTDA', 'E')")
                                 .arg(kCnpj));
        // JanelaTeste sets dialogos_, which collects the message codes the window shows.
        janela_ = JanelaTeste(dialogos_);
        janela_->show();
        QVERIFY(janela_->ArvoreMontada());
    }
    void cleanup() {
        janela_.reset();
        banco_.reset();
    }

    void newEditAndDeleteThroughTheWindow() {
        // Child 0 of the root is COMERCIO AA LTDA, as the form's label later shows.
        TNoArvore* empresa = Arvore.Raiz()->Filho(0);
        janela_->SelecionarNo(empresa);
        QVERIFY(janela_->actNovoTrabalhador->isEnabled());
        QVERIFY(janela_->frmEmpresas1->btnNovoTrabalhador->isEnabled());
        janela_->actNovoTrabalhador->trigger();
        TfrmFuncionarios* f = janela_->frmFuncionarios1;
        QVERIFY(f->isVisibleTo(janela_.get()));
        QVERIFY(f->Editando());
        QCOMPARE(ModoEdicao, kModoInclusao);
        QVERIFY(!janela_->tvCadastro->isEnabled());  // the rest of the window waits for Salvar or Cancelar

        // Preencher fills the form with a worker named JOSE DA SILVA. Saving notes two codes, adds
        // one child node, selects it and enables the tree again.
        Preencher(*f);
        f->btnSalvar->click();
        QCOMPARE(dialogos_->Mensagens, (QStringList{"400146", "400078"}));
        QCOMPARE(empresa->QuantidadeFilhos(), 1);
        TNoArvore* no = empresa->Filho(0);
        QCOMPARE(no->Texto, QStringLiteral("JOSE DA SILVA"));
        QCOMPARE(janela_->NoSelecionado(), no);
        QVERIFY(janela_->tvCadastro->isEnabled());

        // Alterar on the worker node.
        QVERIFY(janela_->actAlterar->isEnabled() && janela_->actExcluir->isEnabled());
        dialogos_->Mensagens.clear();
        // Alterar edits the same node in place: the pointer is kept and only its text changes.
        janela_->actAlterar->trigger();
        QVERIFY(f->Editando());
        f->edtNome->setText(QStringLiteral("MARIA DA SILVA"));
        f->btnSalvar->click();
        QCOMPARE(dialogos_->Mensagens, (QStringList{"400147", "400001"}));
        QCOMPARE(no->Texto, QStringLiteral("MARIA DA SILVA"));

        // Excluir on the worker node: the node leaves, its establishment is shown.
        dialogos_->Mensagens.clear();
        // Excluir notes two codes, removes the node and selects the establishment again.
        janela_->actExcluir->trigger();
        QCOMPARE(dialogos_->Mensagens, (QStringList{"400036", "400068"}));
        QCOMPARE(empresa->QuantidadeFilhos(), 0);
        QCOMPARE(janela_->NoSelecionado(), empresa);
        QVERIFY(janela_->frmEmpresas1->isVisibleTo(janela_.get()));

        // The establishment's own button opens the same form.
        janela_->frmEmpresas1->btnNovoTrabalhador->click();
        QVERIFY(f->isVisibleTo(janela_.get()) && f->Editando());
        QVERIFY(f->lblEmpresa->text().contains(QStringLiteral("COMERCIO AA LTDA")));
        f->btnCancelar->click();
        QVERIFY(!f->Editando());
        QVERIFY(janela_->frmEmpresas1->isVisibleTo(janela_.get()));
    }

private:
    // cleanup() resets janela_ before banco_, so the window is destroyed while BancoDados is still
    // connected.
    std::unique_ptr<TBancoAberto> banco_;
    TDialogosTeste* dialogos_ = nullptr;
    std::unique_ptr<TfrmPrincipal> janela_;
};

QTEST_MAIN(TrabalhadorJanelaTest)
#include "TrabalhadorJanelaTest.moc"
