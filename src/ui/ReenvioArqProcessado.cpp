#include "ui/ReenvioArqProcessado.h"

#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "ui/DataEdicao.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kdvl {
namespace {

const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99; ");
const QString kMascaraCei = QStringLiteral("999999999999; ");


}  // namespace

TEscolhaArquivo EscolhaArquivoDialogo() {
    return [](QWidget* pai, const QString& titulo, const QString& caminho, const QString& filtro) {
        return QFileDialog::getSaveFileName(pai, titulo, caminho, filtro);
    };
}

TfrmReenvioArqProcessado::TfrmReenvioArqProcessado(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmReenvioArqProcessado"));
    setWindowTitle(QStringLiteral("Geração de Reenvio de Guias Processadas na NORVA"));

    auto* barras = new QGroupBox(QStringLiteral("Código de Barras"), this);
    auto* linhaBarras = new QHBoxLayout(barras);
    for (int i = 0; i < 8; ++i) {
        const int largura = i % 2 == 0 ? 11 : 1;
        auto* e = new QLineEdit(barras);
        e->setObjectName(QStringLiteral("edtCod%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        e->setMaxLength(largura);
        // Digits only; backspace and tab are not characters of the text.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaximumWidth(largura == 11 ? 110 : 24);
        edtCod[i] = e;
        if (i > 0 && i % 2 == 0) linhaBarras->addWidget(new QLabel(QStringLiteral("-"), barras));
        linhaBarras->addWidget(e);
        connect(e, &QLineEdit::textEdited, this, [this, e, i](const QString& texto) {
            if (texto.size() < e->maxLength()) return;
            if (i < 7) edtCod[i + 1]->setFocus();
            else btnIncluir->setFocus();
        });
    }

    btnIncluir = new QPushButton(QStringLiteral("&Incluir"), this);
    btnIncluir->setObjectName(QStringLiteral("btnIncluir"));
    btnIncluir->setDefault(true);

    edtDataPagamento = new TDataEdicao(this);
    edtDataPagamento->setObjectName(QStringLiteral("edtDataPagamento"));
    cmbTipoInscricao = new QComboBox(this);
    cmbTipoInscricao->setObjectName(QStringLiteral("cmbTipoInscricao"));
    cmbTipoInscricao->addItems({QStringLiteral("1 - CNPJ"), QStringLiteral("2 - CEI")});
    cmbTipoInscricao->setCurrentIndex(-1);
    edtInscricao = new QLineEdit(this);
    edtInscricao->setObjectName(QStringLiteral("edtInscricao"));
    edtInscricao->setInputMask(kMascaraCnpj);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Data de Pagamento"), this), 0, 0);
    campos->addWidget(edtDataPagamento, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Tipo de Inscrição"), this), 0, 1);
    campos->addWidget(cmbTipoInscricao, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Inscrição"), this), 0, 2);
    campos->addWidget(edtInscricao, 1, 2);

    grdGuias = new QTableWidget(0, 5, this);
    grdGuias->setObjectName(QStringLiteral("grdGuias"));
    grdGuias->setHorizontalHeaderLabels({QStringLiteral("Inscrição"), QStringLiteral("Data de Pagamento"),
                                         QStringLiteral("Código de Barras"), QString(), QString()});
    grdGuias->setColumnHidden(3, true);
    grdGuias->setColumnHidden(4, true);
    grdGuias->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGuias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGuias->horizontalHeader()->setStretchLastSection(true);
    grdGuias->verticalHeader()->hide();

    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->setAutoDefault(false);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);

    auto* linhaIncluir = new QHBoxLayout;
    linhaIncluir->addWidget(barras, 1);
    linhaIncluir->addWidget(btnIncluir);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(linhaIncluir);
    layout->addLayout(campos);
    layout->addWidget(grdGuias, 1);
    layout->addLayout(botoes);

    // The window's order: barcode, date, type, registration.
    setTabOrder(edtCod[7], btnIncluir);
    setTabOrder(btnIncluir, edtDataPagamento);
    setTabOrder(edtDataPagamento, cmbTipoInscricao);
    setTabOrder(cmbTipoInscricao, edtInscricao);

    connect(btnIncluir, &QPushButton::clicked, this, &TfrmReenvioArqProcessado::IncluirGuia);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmReenvioArqProcessado::SalvarSolicitacao);
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        fechando_ = true;
        QDialog::reject();
    });
    connect(cmbTipoInscricao, &QComboBox::activated, this, &TfrmReenvioArqProcessado::TipoEscolhido);
    connect(edtInscricao, &QLineEdit::textEdited, this, [this] {
        const int completo = cmbTipoInscricao->currentIndex() == 1 ? 12 : 14;
        if (Utilitarios.SoDigitos(edtInscricao->text()).size() == completo) edtDataPagamento->setFocus();
    });
    connect(edtDataPagamento, &QLineEdit::textEdited, this, [this] {
        if (Utilitarios.SoDigitos(edtDataPagamento->text()).size() == 8 && edtDataPagamento->Data() > 0) edtCod[0]->setFocus();
    });

    PreencherGrade();
    cmbTipoInscricao->setFocus();
}

void TfrmReenvioArqProcessado::TipoEscolhido() {
    const QString mascara = cmbTipoInscricao->currentIndex() == 1 ? kMascaraCei : kMascaraCnpj;
    if (edtInscricao->inputMask() != mascara) {
        edtInscricao->setInputMask(mascara);
        edtInscricao->clear();
    }
    edtInscricao->setFocus();
}

void TfrmReenvioArqProcessado::PreencherGrade() {
    const auto& guias = solicitacao_.Guias;
    // An empty list keeps one empty row under the titles.
    grdGuias->setRowCount(std::max<int>(1, static_cast<int>(guias.size())));
    grdGuias->clearContents();
    for (int i = 0; i < static_cast<int>(guias.size()); ++i) {
        const TGuiaReenvio& g = guias[static_cast<size_t>(i)];
        const QStringList colunas{g.InscricaoFormatada, g.DataPagamento, g.LinhaDigitavel, QString::number(g.TipoInscricao),
                                  g.CodigoBarras};
        for (int c = 0; c < colunas.size(); ++c) grdGuias->setItem(i, c, new QTableWidgetItem(colunas[c]));
    }
    // An empty grid still shows room for a registration, a date and a whole
    // barcode line (48 digits in 8 groups).
    const QFontMetrics fm(grdGuias->font());
    AjustarColunasMinimo(grdGuias, {fm.horizontalAdvance(QStringLiteral("00.000.000/0000-00 ")),
                                    fm.horizontalAdvance(QStringLiteral("00/00/0000 ")),
                                    fm.horizontalAdvance(QString(55, u'0'))});
    AjustarJanelaAGrade(this, grdGuias);
}

void TfrmReenvioArqProcessado::LimparCampos() {
    for (QLineEdit* e : edtCod) e->clear();
    cmbTipoInscricao->setCurrentIndex(-1);
    edtInscricao->clear();
    edtDataPagamento->clear();
}

void TfrmReenvioArqProcessado::IncluirGuia() {
    const int tipo = cmbTipoInscricao->currentIndex();
    QStringList caixas;
    for (QLineEdit* e : edtCod) caixas << e->text();
    TCampoReenvio foco = TCampoReenvio::Nenhum;
    if (!solicitacao_.IncluirGuia(tipo < 0 ? QString() : QString::number(tipo + 1), edtInscricao->text(),
                                  edtDataPagamento->text(), caixas, &foco)) {
        Exibir(QStringLiteral("SP") + solicitacao_.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        switch (foco) {
            case TCampoReenvio::Tipo: cmbTipoInscricao->setFocus(); break;
            case TCampoReenvio::Inscricao: edtInscricao->setFocus(); break;
            case TCampoReenvio::Data: edtDataPagamento->setFocus(); break;
            default: edtCod[0]->setFocus(); break;
        }
        return;
    }
    PreencherGrade();
    LimparCampos();
    cmbTipoInscricao->setFocus();
}

void TfrmReenvioArqProcessado::SalvarSolicitacao() {
    const QList<QPushButton*> botoes{btnIncluir, btnSalvar, btnFechar};
    for (QPushButton* b : botoes) b->setEnabled(false);
    if (solicitacao_.Guias.empty()) {
        Exibir(QStringLiteral("SP0088"), tmErro, kBotoesOK, bmOK);
    } else {
        const QString caminho = EscolherArquivo(this, windowTitle(),
                                                QDir(CaminhoPrograma(kPastaSolicitacaoReenvio)).filePath(kEnvelopeSolicitacaoReenvio),
                                                QStringLiteral("Arquivo de Solicitação de Reenvio (*.KDV)"));
        if (!caminho.trimmed().isEmpty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const bool ok = solicitacao_.SalvarSolicitacao(caminho);
            QApplication::restoreOverrideCursor();
            if (ok) {
                Exibir(QStringLiteral("SP0243"), tmInformacao, kBotoesOK, bmOK);
                PreencherGrade();
                LimparCampos();
                Exibir(QStringLiteral("SP0485"), tmInformacao, kBotoesOK, {QStringLiteral("de Reenvio gerado")}, bmOK);
            } else {
                // The envelope's code (or a database failure): nothing was kept.
                const QString codigo = solicitacao_.CodigoMensagem.isEmpty() ? kCodigoErroBanco : solicitacao_.CodigoMensagem;
                Exibir(QStringLiteral("SP") + codigo, tmErro, kBotoesOK, bmOK);
            }
        }
    }
    for (QPushButton* b : botoes) b->setEnabled(true);
    cmbTipoInscricao->setFocus();
}

void TfrmReenvioArqProcessado::closeEvent(QCloseEvent* evento) {
    fechando_ = true;
    QDialog::closeEvent(evento);
}

void TfrmReenvioArqProcessado::reject() {
    if (fechando_) {
        QDialog::reject();
        return;
    }
    SalvarSolicitacao();
}

}  // namespace kdvl
