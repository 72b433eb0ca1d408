#include "ui/Entrada.h"

#include "core/Configuracao.h"
#include "core/LogErro.h"
#include "exchange/ArqFolha.h"
#include "ui/BackupTela.h"
#include "ui/DialogoMensagem.h"
#include "ui/ProgImporta.h"
#include "ui/SolicitacaoIS.h"
#include "ui/Splash.h"
#include "ui/TelaRelatorios.h"
#include "ui/TelaResponsavel.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kdvl {

namespace {

const QString kTexto1 = QStringLiteral(
    "Esta é a primeira vez que o sistema está sendo executado. Para continuar \r\né necessário que os dados do "
    "responsável sejam cadastrados.");
const QString kTexto2 = QStringLiteral(
    "Você pode optar por importar os dados de uma folha de pagamento ou \r\ncadastrá-los através de formulário, ou "
    "restaurar Backup da base.");

// The file dialog stays open until an accepted payroll is chosen or it is cancelled.
QString EscolherFolhaDialogo(QWidget* pai) {
    QFileDialog dialogo(pai, QStringLiteral("Selecione o arquivo de folha de pagamento para importação"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de importação de folha de pagamento (KDVL.re)"));
    dialogo.selectFile(QStringLiteral("KDVL.re"));
    while (dialogo.exec() == QDialog::Accepted) {
        const QStringList escolhidos = dialogo.selectedFiles();
        if (!escolhidos.isEmpty() && ArquivoFolhaAceito(escolhidos.first()))
            return QFileInfo(escolhidos.first()).absoluteFilePath();
    }
    return QString();
}

}  // namespace

bool ArquivoFolhaAceito(const QString& caminho) {
    const QFileInfo arquivo(caminho);
    return arquivo.fileName().toUpper() == u"KDVL.RE" && arquivo.isFile();
}

TfrmEntrada::TfrmEntrada(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), EscolherArquivoFolha(EscolherFolhaDialogo) {
    setObjectName(QStringLiteral("frmEntrada"));
    setWindowTitle(QStringLiteral("KDVL Eletrônica"));

    pnlOpcoes_ = new QWidget;
    pnlOpcoes_->setObjectName(QStringLiteral("pnlOpcoes"));
    imgPrograma = new QLabel;
    imgPrograma->setObjectName(QStringLiteral("imgPrograma"));
    imgPrograma->setPixmap(ImagemPrograma(80));
    lblTexto1 = new QLabel(QString(kTexto1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblTexto1->setObjectName(QStringLiteral("lblTexto1"));
    lblTexto2 = new QLabel(QString(kTexto2).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblTexto2->setObjectName(QStringLiteral("lblTexto2"));
    grpOpcoes = new QGroupBox(QStringLiteral("Escolha uma das Opções"));
    grpOpcoes->setObjectName(QStringLiteral("grpOpcoes"));
    rbImportarFolha = new QRadioButton(QStringLiteral("Importar Folha de Pagamento"));
    rbImportarFolha->setObjectName(QStringLiteral("rbImportarFolha"));
    rbCadastrarResponsavel = new QRadioButton(QStringLiteral("Cadastrar Responsável"));
    rbCadastrarResponsavel->setObjectName(QStringLiteral("rbCadastrarResponsavel"));
    rbRestaurarBackup = new QRadioButton(QStringLiteral("Restaurar Backup"));
    rbRestaurarBackup->setObjectName(QStringLiteral("rbRestaurarBackup"));
    rbImportarFolha->setChecked(true);
    auto* lg = new QVBoxLayout(grpOpcoes);
    for (QRadioButton* r : {rbImportarFolha, rbCadastrarResponsavel, rbRestaurarBackup}) lg->addWidget(r);

    auto* textos = new QVBoxLayout;
    textos->addWidget(lblTexto1);
    textos->addSpacing(8);
    textos->addWidget(lblTexto2);
    textos->addSpacing(12);
    textos->addWidget(grpOpcoes);
    textos->addStretch(1);
    auto* lo = new QHBoxLayout(pnlOpcoes_);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->setSpacing(16);
    lo->addWidget(imgPrograma, 0, Qt::AlignTop);
    lo->addLayout(textos, 1);

    frmResponsavel1 = new TfrmResponsavel;
    frmResponsavel1->setObjectName(QStringLiteral("frmResponsavel1"));
    frmResponsavel1->hide();

    btnVoltar = new QPushButton(QStringLiteral("&Voltar"));
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
    btnVoltar->hide();
    btnAvancar = new QPushButton(QStringLiteral("&Avançar"));
    btnAvancar->setObjectName(QStringLiteral("btnAvancar"));
    btnAvancar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnVoltar, &QPushButton::clicked, this, &TfrmEntrada::Voltar);
    connect(btnAvancar, &QPushButton::clicked, this, &TfrmEntrada::Avancar);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    lblInstrucao = new QLabel(QStringLiteral("Avançar salva o responsável."));
    lblInstrucao->setObjectName(QStringLiteral("lblInstrucao"));
    lblInstrucao->hide();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblInstrucao);
    botoes->addStretch(1);
    for (QPushButton* b : {btnVoltar, btnAvancar, btnCancelar}) botoes->addWidget(b);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 12);
    l->addWidget(pnlOpcoes_, 1);
    l->addWidget(frmResponsavel1, 1);
    l->addLayout(botoes);

    setFixedSize(qMax(560, sizeHint().width()), qMax(kAltura, sizeHint().height()));
    Centralizar();
    btnAvancar->setFocus(Qt::OtherFocusReason);
}

void TfrmEntrada::Avancar() {
    if (rbImportarFolha->isChecked())
        ImportarFolha();
    else if (rbCadastrarResponsavel->isChecked())
        CadastrarResponsavel();
    else
        RestaurarBackup();
}

void TfrmEntrada::Voltar() { MostrarFrame(false); }

void TfrmEntrada::reject() {
    if (!frmResponsavel1->isHidden())
        Voltar();
    else
        QDialog::reject();
}

bool TfrmEntrada::Cadastrado() const {
    try {
        return !CadastroVazio();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

void TfrmEntrada::ImportarFolha() {
    // The choices wait while the file is chosen and read; they come back in every case.
    pnlOpcoes_->setEnabled(false);
    btnAvancar->setEnabled(false);
    btnCancelar->setEnabled(false);
    struct TReabrir {
        TfrmEntrada* j;
        ~TReabrir() {
            j->pnlOpcoes_->setEnabled(true);
            j->btnAvancar->setEnabled(true);
            j->btnCancelar->setEnabled(true);
            TfrmProgImporta::Ofertas.SolicitacaoSaldo = nullptr;
        }
    } reabrir{this};
    const QString arquivo = EscolherArquivoFolha ? EscolherArquivoFolha(this) : QString();
    if (arquivo.trimmed().isEmpty()) return;
    // The progress window's closing offers: the listing of the inconsistencies,
    // and the balance request of the imported workers.
    InstalarOfertasRelatorios();
    TfrmProgImporta::Ofertas.SolicitacaoSaldo = OfertaSolicitacaoSaldo(this);
    TfrmProgImporta progresso(this);
    progresso.NomeArquivo = arquivo;
    progresso.IniciarOperacao(toFolha, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
    progresso.exec();
    if (progresso.Sucesso && Cadastrado()) accept();
}

void TfrmEntrada::CadastrarResponsavel() {
    if (frmResponsavel1->isHidden()) {
        // A new record every time the frame comes in.
        frmResponsavel1->IniciarInclusao();
        // The wizard's "&Avançar" saves; the frame's own buttons have no place here.
        for (QWidget* b : std::initializer_list<QWidget*>{frmResponsavel1->btnSalvar, frmResponsavel1->btnCancelar,
                                                          frmResponsavel1->btnAlterar, frmResponsavel1->btnExcluir,
                                                          frmResponsavel1->btnNovaEmpresa})
            b->hide();
        MostrarFrame(true);
        frmResponsavel1->cmbTipo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!frmResponsavel1->ValidarDados()) return;
    if (frmResponsavel1->MostrarMensagem(QStringLiteral("000035"), tmConfirmacao, kBotoesSimNao, bmSim) != kRespostaSim)
        return;
    ModoEdicao = kModoInclusao;
    if (frmResponsavel1->Gravar()) accept();
}

void TfrmEntrada::RestaurarBackup() {
    TfrmRestaurarBackup janela(this);
    janela.ImprimirInconsistencias = [&janela] { MostrarRelatorio(&janela, QStringLiteral("fechamento")); };
    if (PrepararRestauracao) PrepararRestauracao(janela);
    bool escolheu = false;
    janela.EscolherArquivo = [&escolheu, escolher = janela.EscolherArquivo](QWidget* pai, const QString& titulo,
                                                                           const QString& caminho, const QString& filtro) {
        const QString arquivo = escolher ? escolher(pai, titulo, caminho, filtro) : QString();
        escolheu = !arquivo.trimmed().isEmpty();
        return arquivo;
    };
    try {
        // Its "&Avançar" at once: the user meets the file dialog, not a second window to click through.
        janela.show();
        janela.Avancar();
        // An archive refused (another password, a damaged file): the window stays for another
        // try, where "Backup protegido com senha própria" can be ticked.
        if (escolheu && !janela.Restaurado && !janela.isHidden()) {
            janela.hide();  // shown again as modal
            janela.exec();
        }
        janela.btnCancelar->click();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
    if (Cadastrado()) accept();
}

void TfrmEntrada::MostrarFrame(bool mostrar) {
    pnlOpcoes_->setVisible(!mostrar);
    frmResponsavel1->setVisible(mostrar);
    btnVoltar->setVisible(mostrar);
    lblInstrucao->setVisible(mostrar);
    if (mostrar) {
        layout()->activate();
        setFixedSize(width(), qMax(kAlturaResponsavel, layout()->totalSizeHint().height()));
    } else {
        setFixedSize(width(), qMax(kAltura, layout()->totalSizeHint().height()));
        btnAvancar->setFocus(Qt::OtherFocusReason);
    }
    Centralizar();
}

void TfrmEntrada::Centralizar() {
    QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (tela) move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace kdvl
