#include "ui/BackupTela.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "maintenance/BackupSistema.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kdvl {

namespace {

const QString kFiltroZip = QStringLiteral("Arquivos Zip (*.zip)");
const QString kSenhaCurta = QStringLiteral("990611");

// The hourglass for the time of one piece of work.
struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TEscolhaArquivo EscolhaArquivoAbrirDialogo() {
    return [](QWidget* pai, const QString& titulo, const QString& caminho, const QString& filtro) {
        return QFileDialog::getOpenFileName(pai, titulo, caminho, filtro);
    };
}

// ---- TJanelaBackup ------------------------------------------------------------

TJanelaBackup::TJanelaBackup(QWidget* parent, const QString& nome, const QString& titulo, const QString& texto1,
                             const QString& texto2, const QString& rotuloSenha)
    : QDialog(parent) {
    setObjectName(nome);
    setWindowTitle(titulo);
    auto* figura = new QLabel(this);
    figura->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    figura->setAlignment(Qt::AlignTop);
    lblTexto1 = new QLabel(texto1, this);
    lblTexto1->setObjectName(QStringLiteral("lblTexto1"));
    lblTexto2 = new QLabel(texto2, this);
    lblTexto2->setObjectName(QStringLiteral("lblTexto2"));
    chkSenhaPropria = new QCheckBox(rotuloSenha, this);
    chkSenhaPropria->setObjectName(QStringLiteral("chkSenhaPropria"));
    chkSenhaPropria->setToolTip(QStringLiteral(
        "Sem senha própria o arquivo usa a senha comum a todas as instalações: qualquer uma o restaura, "
        "mas ele não fica protegido. Com senha própria (AES-256) só quem a souber o restaura."));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setPlaceholderText(QStringLiteral("Senha (8 caracteres ou mais)"));
    edtSenha->setEnabled(false);
    connect(chkSenhaPropria, &QCheckBox::toggled, edtSenha, &QWidget::setEnabled);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().height() * 3);
    btnAvancar = new QPushButton(QStringLiteral("&Avançar"), this);
    btnAvancar->setObjectName(QStringLiteral("btnAvancar"));
    btnAvancar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* textos = new QVBoxLayout;
    textos->addWidget(lblTexto1);
    textos->addSpacing(6);
    textos->addWidget(lblTexto2);
    textos->addSpacing(10);
    textos->addWidget(chkSenhaPropria);
    auto* senhas = new QHBoxLayout;
    senhas->addWidget(edtSenha);
    linhaSenha_ = senhas;
    textos->addLayout(senhas);
    textos->addWidget(lblStatus);
    textos->addStretch();
    auto* topo = new QHBoxLayout;
    topo->addWidget(figura);
    topo->addLayout(textos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAvancar);
    botoes->addWidget(btnCancelar);
    auto* geral = new QVBoxLayout(this);
    geral->addLayout(topo);
    geral->addLayout(botoes);
    setMinimumWidth(520);
}

void TJanelaBackup::Ocupar(bool ocupado, const QString& status) {
    lblStatus->setText(status);
    btnAvancar->setEnabled(!ocupado);
    btnCancelar->setEnabled(!ocupado);
    // The status shows before the work blocks the window.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TJanelaBackup::MostrarCausa(const TBackupSistema& b) {
    if (b.CodigoCausa.isEmpty()) return;
    lblStatus->setText(QStringLiteral("Motivo: ") +
                       MontarMensagem(*BancoDados, QStringLiteral("99") + b.CodigoCausa, tmInformacao, b.ValoresCausa).texto);
}

bool TJanelaBackup::SenhaEscolhida(QString& senha) {
    senha.clear();
    if (!chkSenhaPropria->isChecked()) return true;
    senha = edtSenha->text();
    auto* confirmacao = findChild<QLineEdit*>(QStringLiteral("edtConfirmacao"));
    if (senha.size() < 8 || (confirmacao && confirmacao->text() != senha)) {
        Exibir(kSenhaCurta, tmAviso, kBotoesOK, bmOK);
        edtSenha->setFocus();
        return false;
    }
    return true;
}

// ---- TfrmBackup -----------------------------------------------------------------

TfrmBackup::TfrmBackup(QWidget* parent)
    : TJanelaBackup(parent, QStringLiteral("TfrmBackup"), QStringLiteral("Backup do Sistema"),
                    QStringLiteral("O Backup permite a geração de uma cópia de segurança\r\ndos dados cadastrais do sistema."),
                    QStringLiteral("Serão armazenados os dados do responsável, empresas \r\ne empregados."),
                    QStringLiteral("Proteger com senha própria")) {
    EscolherArquivo = EscolhaArquivoDialogo();
    edtConfirmacao = new QLineEdit(this);
    edtConfirmacao->setObjectName(QStringLiteral("edtConfirmacao"));
    edtConfirmacao->setEchoMode(QLineEdit::Password);
    edtConfirmacao->setPlaceholderText(QStringLiteral("Repita a senha"));
    edtConfirmacao->setEnabled(false);
    connect(chkSenhaPropria, &QCheckBox::toggled, edtConfirmacao, &QWidget::setEnabled);
    linhaSenha_->addWidget(edtConfirmacao);
    connect(btnAvancar, &QPushButton::clicked, this, &TfrmBackup::Avancar);
}

void TfrmBackup::Avancar() {
    ArquivoGravado.clear();
    TBackupSistema b;
    if (!SenhaEscolhida(b.Senha)) return;
    if (!b.CriarPastaBackup()) {
        Exibir(QStringLiteral("99") + b.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        return;
    }
    QString arquivo = EscolherArquivo(this, QStringLiteral("Salvar Backup da Base de Dados"),
                                      QDir(TBackupSistema::PastaBackup()).filePath(TBackupSistema::NomePadrao()), kFiltroZip);
    if (arquivo.trimmed().isEmpty()) return;
    if (QFileInfo(arquivo).suffix().isEmpty()) arquivo += QStringLiteral(".zip");
    Ocupar(true, QStringLiteral("Aguarde geração do Backup!"));
    bool ok = false;
    {
        TCursorEspera espera;
        ok = b.FazerBackup(arquivo);
    }
    Ocupar(false);
    if (!ok) {
        MostrarCausa(b);
        Exibir(QStringLiteral("99") + b.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        return;
    }
    ArquivoGravado = arquivo;
    Exibir(QStringLiteral("990252"), tmInformacao, kBotoesOK, bmOK);
    accept();
}

// ---- TfrmRestaurarBackup ----------------------------------------------------------

TfrmRestaurarBackup::TfrmRestaurarBackup(QWidget* parent, int modo)
    : TJanelaBackup(parent, QStringLiteral("TfrmRestaurarBackup"), QStringLiteral("Restaurar Backup"),
                    QStringLiteral("Ao restaurar o backup do sistema, todos os dados\r\nexistentes serão substituídos."),
                    QStringLiteral("Clique em Avançar e selecione o local onde se encontra \r\no arquivo do backup."),
                    QStringLiteral("Backup protegido com senha própria")),
      Modo(modo) {
    EscolherArquivo = EscolhaArquivoAbrirDialogo();
    connect(btnAvancar, &QPushButton::clicked, this, &TfrmRestaurarBackup::Avancar);
}

void TfrmRestaurarBackup::Avancar() {
    Restaurado = false;
    TBackupSistema b;
    if (!SenhaEscolhida(b.Senha)) return;
    if (!b.CriarPastaBackup()) {
        Exibir(QStringLiteral("99") + b.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        return;
    }
    const QString arquivo =
        EscolherArquivo(this, QStringLiteral("Escolha o Arquivo de Backup"), TBackupSistema::PastaBackup(), kFiltroZip);
    if (arquivo.trimmed().isEmpty()) return;
    Ocupar(true, QStringLiteral("Aguarde validação do Backup!"));
    bool ok = false;
    {
        TCursorEspera espera;
        ok = b.AbrirBackup(arquivo);
    }
    if (!ok) {
        Ocupar(false);
        MostrarCausa(b);
        Exibir(QStringLiteral("99") + b.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        btnCancelar->setFocus();
        return;
    }
    Ocupar(true, QStringLiteral("Aguarde restauração do Backup!"));
    bool revalidar = true;
    if (!b.MesmaVersao())
        revalidar = Exibir(QStringLiteral("990477"), tmConfirmacao, kBotoesSimNao, bmSim) != 7;
    {
        TCursorEspera espera;
        ok = b.Restaurar(revalidar);
    }
    if (!ok) {
        Ocupar(false);
        MostrarCausa(b);
        Exibir(QStringLiteral("99") + b.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        return;
    }
    Restaurado = true;
    lblStatus->setText(QStringLiteral("Preparando visualização da tela!"));
    if (AoRestaurar) {
        TCursorEspera espera;
        AoRestaurar();
    }
    Ocupar(false);
    if (b.HouveInconsistencia()) {
        if (Exibir(QStringLiteral("990478"), tmConfirmacao, kBotoesSimNao, bmSim) == kRespostaSim && ImprimirInconsistencias) {
            TCursorEspera espera;
            ImprimirInconsistencias();
        }
    } else {
        Exibir(QStringLiteral("990255"), tmInformacao, kBotoesOK, bmOK);
    }
    accept();
}

}  // namespace kdvl
