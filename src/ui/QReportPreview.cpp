#include "ui/QReportPreview.h"

#include "ui/DialogoMensagem.h"
#include "core/Sistema.h"
#include "reports/RelPadrao.h"

#include <QAbstractPrintDialog>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace kdvl {

// ---- Zoom steps ----

const QList<int>& ItensZoom() {
    static const QList<int> itens{10, 25, 40, 55, 70, 85, 100, 200, 300, 400, 500};
    return itens;
}

TEstadoZoom PassoZoom(TEstadoZoom atual, bool mais) {
    const QList<int>& itens = ItensZoom();
    const int ultimo = static_cast<int>(itens.size()) - 1;
    int item = atual.item;
    if (item >= 0) {
        item = std::clamp(item + (mais ? 1 : -1), 0, ultimo);
    } else if (atual.zoom <= 100) {
        int acima = 0;
        while (acima < ultimo && itens[acima] <= atual.zoom) ++acima;
        item = mais ? acima : std::max(acima - 1, 0);
    } else {
        if (mais) return atual;
        item = static_cast<int>(itens.indexOf(100));
    }
    return {itens[item], item};
}

// ---- The page on screen ----

class TVisaoPagina : public QWidget {
public:
    TVisaoPagina(const TRelPadrao& relatorio, QWidget* pai) : QWidget(pai), relatorio_(relatorio) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::PointingHandCursor);
    }

    void Mostrar(int pagina, int zoom) {
        pagina_ = pagina;
        escala_ = zoom / 100.0 * logicalDpiX() / 72.0;
        setFixedSize((relatorio_.TamanhoPagina() * escala_).toSize());
        update();
    }

    std::function<void()> AoClicar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(escala_, escala_);
        relatorio_.DesenharPagina(p, pagina_);
    }
    void mousePressEvent(QMouseEvent* evento) override {
        if (evento->button() == Qt::LeftButton && AoClicar) AoClicar();
    }

private:
    const TRelPadrao& relatorio_;
    int pagina_ = 1;
    double escala_ = 1;
};

// ---- Component ----

TQReportPreview::TQReportPreview(TRelPadrao* relatorio, QObject* parent) : QObject(parent), Relatorio(relatorio) {}

std::unique_ptr<TfrmPreview> TQReportPreview::CriarJanela(QWidget* pai) {
    if (!Relatorio) throw std::logic_error("Visualização sem relatório.");
    if (OnOpenQuery) OnOpenQuery();
    Relatorio->TituloDocumento = TituloPreview;
    Relatorio->Preparar();
    if (BeforePreview) {
        BeforePreview();
        Relatorio->Preparar();  // what BeforePreview changed is laid out again
    }
    return std::make_unique<TfrmPreview>(*this, pai);
}

void TQReportPreview::Visualizar(QWidget* pai) {
    struct TLibera {
        TRelPadrao* relatorio;
        ~TLibera() {
            if (relatorio) relatorio->Liberar();
        }
    } libera{Relatorio};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TfrmPreview> janela;
    try {
        janela = CriarJanela(pai);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
    if (AfterPreview) AfterPreview();
    janela->exec();
}

// ---- Window ----

TfrmPreview::TfrmPreview(TQReportPreview& componente, QWidget* pai)
    : QDialog(pai), componente_(componente), relatorio_(*componente.Relatorio) {
    setWindowTitle(componente.TituloPreview);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    const int botoes = componente.EnabledButtons;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Menu.
    auto* menu = new QMenuBar(this);
    QMenu* arquivo = menu->addMenu(QStringLiteral("&Arquivo"));
    acImprimir = arquivo->addAction(QStringLiteral("&Imprimir..."), this, &TfrmPreview::Imprimir);
    acImprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    acImprimir->setEnabled(botoes & TQReportPreview::Printer);
    arquivo->addSeparator();
    QAction* sair = arquivo->addAction(QStringLiteral("Sai&r"), this, &QDialog::accept);
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* visualizar = menu->addMenu(QStringLiteral("&Visualizar"));
    acMaisZoom = visualizar->addAction(QStringLiteral("Mais zoom"));
    acMaisZoom->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    acMaisZoom->setEnabled(botoes & TQReportPreview::ZoomIn);
    acMenosZoom = visualizar->addAction(QStringLiteral("Menos zoom"));
    acMenosZoom->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    acMenosZoom->setEnabled(botoes & TQReportPreview::ZoomOut);
    layout->setMenuBar(menu);

    // Button bar.
    auto* barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto botao = [&](const QString& texto, int flag, auto slot) {
        QAction* a = barra->addAction(texto, this, slot);
        a->setToolTip(texto);
        a->setEnabled(flag == 0 || (botoes & flag));
        return a;
    };
    botao(QStringLiteral("Imprimir"), TQReportPreview::Printer, &TfrmPreview::Imprimir);
    barra->addSeparator();
    navegacao_ << botao(QStringLiteral("Primeira Página"), TQReportPreview::FirstPage, [this] { IrParaPagina(1); })
               << botao(QStringLiteral("Página Anterior"), TQReportPreview::PriorPage, [this] { IrParaPagina(pagina_ - 1); })
               << botao(QStringLiteral("Próxima Página"), TQReportPreview::NextPage, [this] { IrParaPagina(pagina_ + 1); })
               << botao(QStringLiteral("Última Página"), TQReportPreview::LastPage, [this] { IrParaPagina(Paginas()); });
    barra->addSeparator();
    btMaisZoom_ = new QToolButton(barra);
    btMenosZoom_ = new QToolButton(barra);
    auto* grupo = new QButtonGroup(this);
    for (auto [b, texto, flag] : {std::tuple{btMaisZoom_, QStringLiteral("Mais Zoom"), int(TQReportPreview::ZoomIn)},
                                  std::tuple{btMenosZoom_, QStringLiteral("Menos Zoom"), int(TQReportPreview::ZoomOut)}}) {
        b->setText(texto);
        b->setToolTip(texto);
        b->setCheckable(true);
        b->setEnabled(botoes & flag);
        grupo->addButton(b);
        barra->addWidget(b);
    }
    btMaisZoom_->setChecked(true);
    // A zoom button also steps in its direction, as the menu items do.
    connect(btMaisZoom_, &QToolButton::clicked, this, &TfrmPreview::PassoDeZoom);
    connect(btMenosZoom_, &QToolButton::clicked, this, &TfrmPreview::PassoDeZoom);
    connect(acMaisZoom, &QAction::triggered, this, [this] {
        btMaisZoom_->setChecked(true);
        PassoDeZoom();
    });
    connect(acMenosZoom, &QAction::triggered, this, [this] {
        btMenosZoom_->setChecked(true);
        PassoDeZoom();
    });
    cbZoom = new QComboBox(barra);
    cbZoom->setEditable(true);
    cbZoom->setInsertPolicy(QComboBox::NoInsert);
    cbZoom->setToolTip(QStringLiteral("Zoom"));
    for (int z : ItensZoom()) cbZoom->addItem(QStringLiteral("%1%").arg(z));
    cbZoom->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}%?")), cbZoom));
    cbZoom->setEnabled(botoes & TQReportPreview::Zoom);
    barra->addWidget(cbZoom);
    connect(cbZoom, &QComboBox::activated, this, [this](int i) { AplicarZoom({ItensZoom()[i], i}); });
    connect(cbZoom->lineEdit(), &QLineEdit::returnPressed, this, &TfrmPreview::ZoomDigitado);
    barra->addSeparator();
    botao(QStringLiteral("Exportar para PDF"), TQReportPreview::ExportPDF, &TfrmPreview::ExportarPDF);
    barra->addSeparator();
    botao(QStringLiteral("Fechar Relatório"), 0, &QDialog::accept);
    layout->addWidget(barra);

    // The page.
    rolagem_ = new QScrollArea(this);
    rolagem_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    rolagem_->setBackgroundRole(QPalette::Dark);
    visao_ = new TVisaoPagina(relatorio_, rolagem_);
    visao_->AoClicar = [this] { PassoDeZoom(); };
    rolagem_->setWidget(visao_);
    layout->addWidget(rolagem_, 1);

    status_ = new QStatusBar(this);
    painelStatus_ = new QLabel(status_);
    status_->addWidget(painelStatus_, 1);
    layout->addWidget(status_);

    const int inicial = std::clamp(componente.DefaultZoom, 1, 999);
    AplicarZoom({inicial, static_cast<int>(ItensZoom().indexOf(inicial))});
    resize(900, 700);
}

int TfrmPreview::Paginas() const { return relatorio_.Paginas(); }

QString TfrmPreview::TextoStatus() const { return QStringLiteral("Página %1 de %2").arg(pagina_).arg(Paginas()); }

bool TfrmPreview::MaisZoomPressionado() const { return btMaisZoom_->isChecked(); }

void TfrmPreview::IrParaPagina(int pagina) {
    pagina_ = std::clamp(pagina, 1, std::max(Paginas(), 1));
    Atualizar();
}

void TfrmPreview::AplicarZoom(TEstadoZoom zoom) {
    zoom_ = zoom;
    if (zoom.item >= 0) cbZoom->setCurrentIndex(zoom.item);
    else cbZoom->setCurrentIndex(-1);
    cbZoom->setEditText(QStringLiteral("%1%").arg(zoom.zoom));
    Atualizar();
}

void TfrmPreview::PassoDeZoom() {
    const bool mais = MaisZoomPressionado();
    if (!(componente_.EnabledButtons & (mais ? TQReportPreview::ZoomIn : TQReportPreview::ZoomOut))) return;
    AplicarZoom(PassoZoom(zoom_, mais));
}

void TfrmPreview::ZoomDigitado() {
    QString digitos = cbZoom->currentText();
    digitos.remove(u'%');
    const int valor = digitos.trimmed().toInt();
    if (valor <= 0) {
        AplicarZoom(zoom_);  // a blank text keeps the zoom
        return;
    }
    AplicarZoom({valor, -1});
}

void TfrmPreview::Atualizar() {
    visao_->Mostrar(pagina_, zoom_.zoom);
    painelStatus_->setText(TextoStatus());
    const int botoes = componente_.EnabledButtons;
    navegacao_[0]->setEnabled((botoes & TQReportPreview::FirstPage) && pagina_ > 1);
    navegacao_[1]->setEnabled((botoes & TQReportPreview::PriorPage) && pagina_ > 1);
    navegacao_[2]->setEnabled((botoes & TQReportPreview::NextPage) && pagina_ < Paginas());
    navegacao_[3]->setEnabled((botoes & TQReportPreview::LastPage) && pagina_ < Paginas());
}

void TfrmPreview::Imprimir() {
    if (!(componente_.EnabledButtons & TQReportPreview::Printer)) return;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(relatorio_.Orientacao());
    QPrintDialog dialogo(&impressora, this);
    dialogo.setMinMax(1, Paginas());
    dialogo.setFromTo(1, Paginas());
    dialogo.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                       QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintCurrentPage |
                       QAbstractPrintDialog::PrintShowPageSize);
    if (dialogo.exec() != QDialog::Accepted) return;
    int de = 1, ate = Paginas();
    switch (impressora.printRange()) {
    case QPrinter::PageRange:
        if (impressora.fromPage() > 0) de = impressora.fromPage();
        if (impressora.toPage() > 0) ate = impressora.toPage();
        break;
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        de = ate = pagina_;  // the page in view
        break;
    default:
        break;
    }
    const int copias = std::max(impressora.copyCount(), 1);
    if (componente_.BeforePrint) componente_.BeforePrint();

    QProgressDialog progresso(this);
    progresso.setWindowTitle(QStringLiteral("Progresso de Impressão"));
    progresso.setCancelButtonText(QStringLiteral("Cancelar"));
    progresso.setMinimumWidth(165);
    progresso.setMinimumDuration(0);
    progresso.setWindowModality(Qt::WindowModal);
    const int total = copias * std::max(ate - de + 1, 1);
    progresso.setRange(0, total);
    progresso.setLabelText(QStringLiteral("0% Concluído"));
    // With driver-made copies each painted page stands for all of them.
    const int passo = impressora.supportsMultipleCopies() ? copias : 1;
    int feitas = 0;
    try {
        relatorio_.Imprimir(impressora, de, ate, copias, impressora.collateCopies(), [&] {
            feitas = std::min(feitas + passo, total);
            progresso.setValue(feitas);
            progresso.setLabelText(QStringLiteral("%1% Concluído").arg(feitas * 100 / total));
            QCoreApplication::processEvents();
            return !progresso.wasCanceled();
        });
    } catch (const std::exception&) {
        progresso.close();
        QMessageBox::critical(this, kTituloAplicacao,
                              QStringLiteral("Ocorreu um erro ao tentar imprimir. Verifique se existe impressora instalada!"));
    }
    if (componente_.AfterPrint) componente_.AfterPrint();
}

void TfrmPreview::ExportarPDF() {
    if (!(componente_.EnabledButtons & TQReportPreview::ExportPDF)) return;
    const QString nome = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar relatorio para formato pdf"),
                                                      QDir(PastaPrograma()).filePath(QStringLiteral("RelatorioKDVL.pdf")),
                                                      QStringLiteral("*.pdf"));
    if (nome.trimmed().isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        relatorio_.ExportarPDF(nome);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        TratarExcecao(e);
    }
}

}  // namespace kdvl
