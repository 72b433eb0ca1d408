/*
 * Two dialogs over the files the program has generated. TfrmSelecaoArqEnvio lists a given set of
 * files and hands back the protocol and identifier of the chosen row. TfrmArquivosEnviadosNv loads
 * every file through ListarArquivosGerados into arquivos_ and shows four tabs: the sortable file
 * grid, the details of the current file, its establishments, and the workers of the current
 * establishment. The last three are fetched on demand from the current file's identifier. Each
 * file row keeps its index in arquivos_, so sorting never breaks the link. Save, delete, print and
 * find act on the current row, and the prompts they use are replaceable member callbacks.
 */
#include "ui/ArquivosEnviados.h"

#include "ui/ArvoreTela.h"
#include "ui/Localizar.h"
#include "ui/TelaRelatorios.h"
#include "ui/UtilitariosTela.h"
#include "core/Sistema.h"
#include "exchange/Protocolo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QStyle>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kdvl {
namespace {

// kRoleIndice holds a row's position in arquivos_ on its Arquivo cell; kRoleOrdem holds a numeric
// sort key.
constexpr int kRoleIndice = Qt::UserRole + 1;
constexpr int kRoleOrdem = Qt::UserRole + 2;

// An item that sorts by a key of its own (the generation moment sorts as a moment).
class TItemOrdenado : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // When both items carry a numeric key they compare as doubles, so generation moments sort by
    // time and not by their text. If either item lacks a key, the plain text decides.
    bool operator<(const QTableWidgetItem& outro) const override {
        const QVariant a = data(kRoleOrdem), b = outro.data(kRoleOrdem);
        if (a.isValid() && b.isValid()) return a.toDouble() < b.toDouble();
        return text() < outro.text();
    }
};

// Grids are read-only, select whole rows and hide row numbers; sorting stays off unless a caller
// turns it on.
QTableWidget* NovaGrade(QWidget* pai, const QString& nome, const QStringList& titulos) {
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Every cell is a TItemOrdenado, so cells without a sort key still sort by text.
QTableWidgetItem* Item(const QString& texto) { return new TItemOrdenado(texto); }

// Icons 27 (attended) and 28 (rejected) of the program's image list.
QIcon IconeSituacao(int indice) {
    // Each icon is built once, on first use; a missing image falls back to the style's apply or
    // cancel icon. Any index other than 27 gives the rejected icon.
    static const QIcon atendido = [] {
        const QIcon i = IconeArvoreTela(27);
        return i.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton) : i;
    }();
    static const QIcon rejeitado = [] {
        const QIcon i = IconeArvoreTela(28);
        return i.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton) : i;
    }();
    return indice == 27 ? atendido : rejeitado;
}

}  // namespace

// ---- Seleção de Arquivo -------------------------------------------------------------------

TfrmSelecaoArqEnvio::TfrmSelecaoArqEnvio(const std::vector<TArquivoGerado>& arquivos, QWidget* parent)
    : QDialog(parent), arquivos_(arquivos) {
    setObjectName(QStringLiteral("TfrmSelecaoArqEnvio"));
    setWindowTitle(QStringLiteral("Seleção de Arquivo"));
    sgArquivos = NovaGrade(this, QStringLiteral("sgArquivos"),
                           {QStringLiteral("Tipo Arquivo"), QStringLiteral("Data"), QStringLiteral("Protocolo")});
    sgArquivos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row i shows arquivos_[i], and this grid is never sorted, so Selecionar can use the current
    // row directly as an index.
    sgArquivos->setRowCount(static_cast<int>(arquivos_.size()));
    for (int i = 0; i < static_cast<int>(arquivos_.size()); ++i) {
        const TArquivoGerado& a = arquivos_[i];
        sgArquivos->setItem(i, 0, Item(a.DescricaoTipo));
        // A date of zero or less shows as an empty cell.
        sgArquivos->setItem(i, 1, Item(a.DataEnvioProtocolo > 0
                                           ? QDateDeData(a.DataEnvioProtocolo).toString(QStringLiteral("dd/MM/yyyy"))
                                           : QString()));
        sgArquivos->setItem(i, 2, Item(FormatarProtocolo(a.Protocolo)));
    }
    // The first row is preselected so that Selecionar works without a click.
    if (!arquivos_.empty()) sgArquivos->selectRow(0);
    AjustarColunas(sgArquivos);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(cancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(sgArquivos);
    l->addLayout(botoes);
    AjustarJanelaAGrade(this, sgArquivos);
    // A double-click on a row chooses it just as the button does.
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { Selecionar(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(sgArquivos, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Selecionar(); });
}

void TfrmSelecaoArqEnvio::Selecionar() {
    const int linha = sgArquivos->currentRow();
    // With no current row the dialog stays open and nothing is chosen.
    if (linha < 0 || linha >= static_cast<int>(arquivos_.size())) return;
    ProtocoloEscolhido = arquivos_[linha].Protocolo;
    IdentificadorEscolhido = arquivos_[linha].Identificador;
    accept();
}

// ---- Consulta de Arquivos Gerados ----------------------------------------------------------

TfrmArquivosEnviadosNv::TfrmArquivosEnviadosNv(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmArquivosEnviadosNv"));
    setWindowTitle(QString::fromUtf8("Consulta de Arquivos Gerados para Envio à NORVA"));

    pgcArquivos = new QTabWidget(this);
    pgcArquivos->setObjectName(QStringLiteral("pgcArquivos"));

    // The columns from colTipo onward are hidden but still hold text; the protocol and identifier
    // columns are what the find methods read.
    sgEnvio = NovaGrade(this, QStringLiteral("sgEnvio"),
                        {QString(), QStringLiteral("Arquivo"), QString::fromUtf8("Data de Geração"),
                         QStringLiteral("Nome do Arquivo"), QStringLiteral("Tipo"), QStringLiteral("Momento"),
                         QStringLiteral("Validade"), QStringLiteral("Protocolo"), QStringLiteral("Identificador"),
                         QStringLiteral("Atendimento")});
    for (int c = colTipo; c < kColunas; ++c) sgEnvio->setColumnHidden(c, true);
    sgEnvio->setSortingEnabled(true);
    // Mouse tracking lets cellEntered fire without a pressed button, which drives the file-name
    // tooltip.
    sgEnvio->setMouseTracking(true);
    pgcArquivos->addTab(sgEnvio, QStringLiteral("Controle de Arquivos"));

    auto* detalhes = new QWidget(this);
    auto* form = new QFormLayout(detalhes);
    lblArquivo = new QLabel(detalhes);
    lblDataGeracao = new QLabel(detalhes);
    lblProtocolo = new QLabel(detalhes);
    lblDataRecolhimento = new QLabel(detalhes);
    lblTituloProtocolo = new QLabel(QStringLiteral("Protocolo:"), detalhes);
    lblTituloDataRecolhimento = new QLabel(QStringLiteral("Data de Recolhimento:"), detalhes);
    lblArquivo->setObjectName(QStringLiteral("lblArquivo"));
    lblDataGeracao->setObjectName(QStringLiteral("lblDataGeracao"));
    lblProtocolo->setObjectName(QStringLiteral("lblProtocolo"));
    lblDataRecolhimento->setObjectName(QStringLiteral("lblDataRecolhimento"));
    form->addRow(QStringLiteral("Arquivo:"), lblArquivo);
    form->addRow(QString::fromUtf8("Data de Geração:"), lblDataGeracao);
    form->addRow(lblTituloProtocolo, lblProtocolo);
    form->addRow(lblTituloDataRecolhimento, lblDataRecolhimento);
    pgcArquivos->addTab(detalhes, QStringLiteral("Detalhes"));

    // Columns 0 and 1 (inscription and name) are what LocalizarNaGrade searches; header 2 is
    // retitled per file type in MostrarEmpresas.
    sgEmpresa = NovaGrade(this, QStringLiteral("sgEmpresa"),
                          {QString::fromUtf8("Inscrição"), QString::fromUtf8("Razão Social"),
                           QStringLiteral("Data de Processamento"), QStringLiteral("Valor Total"),
                           QString::fromUtf8("Código de Barras"), QStringLiteral("Data Recolhimento")});
    pgcArquivos->addTab(sgEmpresa, QStringLiteral("Empresa"));
    sgTrabalhador = NovaGrade(this, QStringLiteral("sgTrabalhador"),
                              {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QString::fromUtf8("Admissão"),
                               QStringLiteral("Valor")});
    pgcArquivos->addTab(sgTrabalhador, QStringLiteral("Trabalhador"));

    btnSalvar = new QPushButton(QStringLiteral("&Salvar Arquivo"), this);
    btnExcluir = new QPushButton(QStringLiteral("Excl&uir"), this);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnSalvar, btnExcluir, btnImprimir, btnLocalizar}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pgcArquivos);
    l->addLayout(botoes);
    resize(820, 480);

    // The default chooser opens a save dialog; the "|" in the filter becomes " (" and a ")" is
    // appended, giving "… (*.KDV)".
    EscolherEnvelope = [](QWidget* pai, const QString& caminho) {
        return QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar Arquivo"), caminho,
                                            QString::fromUtf8("Arquivo de Guias Rescisórias na Norva|*.KDV")
                                                .replace(u'|', QStringLiteral(" (")) + u')');
    };
    PedirChaveProtocolo = [this](int modo) { return SolicitarChaveProtocolo(modo, this); };
    PedirChaveEmpresa = [this](int modo) { return SolicitarChaveEmpresa(modo, this); };
    PedirChaveTrabalhador = [this] { return SolicitarChaveTrabalhador(this); };
    // Gives an empty identifier when the chooser is cancelled.
    EscolherArquivo = [](QWidget* pai, const std::vector<TArquivoGerado>& arquivos) {
        TfrmSelecaoArqEnvio d(arquivos, pai);
        return d.exec() == QDialog::Accepted ? d.IdentificadorEscolhido : QString();
    };
    connect(btnSalvar, &QPushButton::clicked, this, [this] { SalvarArquivo(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { Localizar(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click goes to the Detalhes page, which passes through AoMudarPagina like any other
    // page change.
    connect(sgEnvio, &QTableWidget::cellDoubleClicked, this, [this](int, int) { pgcArquivos->setCurrentIndex(1); });
    connect(sgEnvio, &QTableWidget::cellEntered, this, [this](int linha, int coluna) {
        if (coluna == colNome && sgEnvio->item(linha, colNome)) sgEnvio->setToolTip(sgEnvio->item(linha, colNome)->text());
        else sgEnvio->setToolTip({});
    });
    connect(sgEnvio, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { AtualizarBotoes(); });
    connect(pgcArquivos, &QTabWidget::currentChanged, this, [this](int p) { AoMudarPagina(p); });
    // Workers follow the establishment row only while the Trabalhador page (index 3) is showing.
    connect(sgEmpresa, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (pgcArquivos->currentIndex() == 3) MostrarTrabalhadores();
    });
}

// Returns false, after a message, when the listing fails (its code is shown with the "AE" prefix)
// or when there is no file at all.
bool TfrmArquivosEnviadosNv::Carregar() {
    QString codigo;
    if (!ListarArquivosGerados(&arquivos_, &codigo)) {
        Exibir(QStringLiteral("AE") + codigo, tmErro, kBotoesOK, 0);
        return false;
    }
    if (arquivos_.empty()) {
        Exibir(QStringLiteral("AE0310"), tmInformacao, kBotoesOK, 0);
        return false;
    }
    PreencherGrade();
    AjustarJanelaAGrade(this, sgEnvio);
    return true;
}

// The dialog is shown only when Carregar found files.
int TfrmArquivosEnviadosNv::Abrir() {
    if (!Carregar()) return QDialog::Rejected;
    return exec();
}

// Sorting is off while filling; otherwise rows would move as items arrive and later setItem calls
// for row i would land in other rows.
void TfrmArquivosEnviadosNv::PreencherGrade() {
    sgEnvio->setSortingEnabled(false);
    sgEnvio->clearContents();
    sgEnvio->setRowCount(static_cast<int>(arquivos_.size()));
    for (int i = 0; i < static_cast<int>(arquivos_.size()); ++i) {
        const TArquivoGerado& a = arquivos_[i];
        auto* icone = Item(QString());
        switch (a.SituacaoArquivo()) {
            case TArquivoGerado::Atendido_:
                icone->setIcon(IconeSituacao(27));
                icone->setToolTip(QStringLiteral("Atendido"));
                break;
            case TArquivoGerado::Rejeitado:
                icone->setIcon(IconeSituacao(28));
                icone->setToolTip(QStringLiteral("Rejeitado"));
                break;
            case TArquivoGerado::SemSituacao: break;
        }
        // The icon column sorts by the situation's numeric value.
        icone->setData(kRoleOrdem, static_cast<int>(a.SituacaoArquivo()));
        sgEnvio->setItem(i, colIcone, icone);
        auto* arquivo = Item(a.DescricaoTipo);
        // The only link from a grid row back to arquivos_, since sorting reorders rows.
        arquivo->setData(kRoleIndice, i);
        sgEnvio->setItem(i, colArquivo, arquivo);
        auto* geracao = Item(a.GeracaoTexto());
        geracao->setData(kRoleOrdem, a.DataGeracao);
        sgEnvio->setItem(i, colGeracao, geracao);
        sgEnvio->setItem(i, colNome, Item(a.Caminho));
        sgEnvio->setItem(i, colTipo, Item(QString::number(a.Tipo)));
        auto* momento = Item(a.MomentoOrdenacao());
        momento->setData(kRoleOrdem, a.DataGeracao);
        sgEnvio->setItem(i, colMomento, momento);
        sgEnvio->setItem(i, colValido, Item(a.Valido));
        sgEnvio->setItem(i, colProtocolo, Item(a.Protocolo));
        sgEnvio->setItem(i, colIdentificador, Item(a.Identificador));
        sgEnvio->setItem(i, colAtendido, Item(a.Atendido));
    }
    sgEnvio->setSortingEnabled(true);
    // The grid opens sorted by generation moment, oldest first, through the DataGeracao key.
    sgEnvio->sortItems(colGeracao, Qt::AscendingOrder);
    if (sgEnvio->rowCount() > 0) sgEnvio->selectRow(0);
    AjustarColunas(sgEnvio);
    AtualizarBotoes();
}

// Gives -1 when there is no current row.
int TfrmArquivosEnviadosNv::LinhaAtual() const {
    const int linha = sgEnvio->currentRow();
    return linha >= 0 && linha < sgEnvio->rowCount() ? linha : -1;
}

// Resolves the file through the stored index, not the row number; null when there is no row or the
// index is out of range.
const TArquivoGerado* TfrmArquivosEnviadosNv::ArquivoAtual() const {
    const int linha = LinhaAtual();
    if (linha < 0 || !sgEnvio->item(linha, colArquivo)) return nullptr;
    const int i = sgEnvio->item(linha, colArquivo)->data(kRoleIndice).toInt();
    return i >= 0 && i < static_cast<int>(arquivos_.size()) ? &arquivos_[i] : nullptr;
}

// Save is enabled only on page 0 for a taRecolhimentoRescisorio file; delete is enabled on page 0
// for any file.
void TfrmArquivosEnviadosNv::AtualizarBotoes() {
    const TArquivoGerado* a = ArquivoAtual();
    const int pagina = pgcArquivos->currentIndex();
    btnSalvar->setEnabled(pagina == 0 && a && a->Tipo == taRecolhimentoRescisorio);
    btnExcluir->setEnabled(pagina == 0 && a);
    // A disabled command says why.
    btnSalvar->setToolTip(btnSalvar->isEnabled() ? QString()
                          : pagina != 0 ? QStringLiteral("Volte à página Controle de Arquivos e escolha o arquivo.")
                                        : QStringLiteral("Só um arquivo de recolhimento rescisório pode ser salvo de novo."));
    btnExcluir->setToolTip(btnExcluir->isEnabled() ? QString()
                                                   : QStringLiteral("Volte à página Controle de Arquivos e escolha o arquivo."));
    // Requests of resend carry no workers.
    pgcArquivos->setTabVisible(3, !a || a->Tipo != taSolicitacaoReenvio);
}

// paginaAnterior_ remembers the page just left. Going from 2 to 3 with no establishment row
// bounces back to 2, and any page past 0 with no current file bounces back to 0. setCurrentIndex
// emits currentChanged again, so the bounced-to page is shown by a reentrant call; paginaAnterior_
// is set first so that call sees where it came from.
void TfrmArquivosEnviadosNv::AoMudarPagina(int pagina) {
    // Leaving the establishment page needs an establishment to show workers of.
    if (paginaAnterior_ == 2 && pagina == 3 && sgEmpresa->currentRow() < 0) {
        Exibir(QStringLiteral("AE0229"), tmInformacao, kBotoesOK, 0);
        paginaAnterior_ = 2;
        pgcArquivos->setCurrentIndex(2);
        return;
    }
    if (pagina > 0 && !ArquivoAtual()) {
        Exibir(QStringLiteral("AE0299"), tmInformacao, kBotoesOK, 0);
        paginaAnterior_ = 0;
        pgcArquivos->setCurrentIndex(0);
        return;
    }
    paginaAnterior_ = pagina;
    if (pagina == 1) MostrarDetalhes();
    else if (pagina == 2) MostrarEmpresas();
    else if (pagina == 3) MostrarTrabalhadores();
    AtualizarBotoes();
}

void TfrmArquivosEnviadosNv::MostrarDetalhes() {
    const TArquivoGerado* a = ArquivoAtual();
    if (!a) return;
    lblArquivo->setText(a->DescricaoTipo);
    lblDataGeracao->setText(a->GeracaoTexto());
    // Resend and balance requests have no protocol row in the details.
    const bool pedido = a->Tipo == taSolicitacaoReenvio || a->Tipo == taSolicitacaoSaldo;
    lblProtocolo->setText(FormatarProtocolo(a->Protocolo));
    lblProtocolo->setVisible(!pedido);
    lblTituloProtocolo->setVisible(!pedido);
    // For payment files the date comes from the first establishment sent; it stays empty if that
    // listing fails or holds no establishment.
    const bool recolhimento = a->Tipo == taRecolhimentoRescisorio || a->Tipo == taRecolhimentoVersaoAnterior;
    QString recolhimentoTexto;
    if (recolhimento) {
        QString codigo;
        std::vector<TEmpresaEnviada> empresas;
        if (ListarEmpresasEnviadas(a->Identificador, &empresas, &codigo) && !empresas.empty())
            recolhimentoTexto = empresas.front().DataRecolhimento;
    }
    lblDataRecolhimento->setText(recolhimentoTexto);
    lblDataRecolhimento->setVisible(recolhimento);
    lblTituloDataRecolhimento->setVisible(recolhimento);
}

// The grid, empresas_ and empresasDe_ are cleared first, so a failed or empty listing leaves
// nothing from the previous file. empresasDe_ is set only after a full fill.
void TfrmArquivosEnviadosNv::MostrarEmpresas() {
    const TArquivoGerado* a = ArquivoAtual();
    sgEmpresa->setRowCount(0);
    empresas_.clear();
    empresasDe_.clear();
    if (!a) return;
    QString codigo;
    if (!ListarEmpresasEnviadas(a->Identificador, &empresas_, &codigo)) {
        Exibir(QStringLiteral("AE") + codigo, tmErro, kBotoesOK, 0);
        return;
    }
    // Older-version payment files label column 2 as the payment date.
    sgEmpresa->horizontalHeaderItem(2)->setText(a->Tipo == taRecolhimentoVersaoAnterior ? QStringLiteral("Data de Pagamento")
                                                                                           : QStringLiteral("Data de Processamento"));
    if (empresas_.empty()) {
        Exibir(QStringLiteral("AE0297"), tmInformacao, kBotoesOK, 0);
        return;
    }
    sgEmpresa->setRowCount(static_cast<int>(empresas_.size()));
    for (int i = 0; i < static_cast<int>(empresas_.size()); ++i) {
        const TEmpresaEnviada& e = empresas_[i];
        const QStringList celulas{e.InscricaoExibida, e.RazaoSocial, e.DataProcessamento,
                                  e.ValorTotal,       e.CodigoBarras, e.DataRecolhimento};
        for (int c = 0; c < celulas.size(); ++c) sgEmpresa->setItem(i, c, Item(celulas[c]));
    }
    empresasDe_ = a->Identificador;
    // Selecting the first row fires currentCellChanged, which loads its workers only while page 3
    // is showing.
    sgEmpresa->selectRow(0);
    AjustarColunas(sgEmpresa);
    AjustarJanelaAGrade(this, sgEmpresa);
}

void TfrmArquivosEnviadosNv::MostrarTrabalhadores() {
    const TArquivoGerado* a = ArquivoAtual();
    sgTrabalhador->setRowCount(0);
    const int linha = sgEmpresa->currentRow();
    // Rows of sgEmpresa line up with empresas_ because that grid is never sorted.
    if (!a || linha < 0 || linha >= static_cast<int>(empresas_.size())) return;
    std::vector<TEmpregadoEnviado> empregados;
    QString codigo;
    // Workers are listed again on every call, by the file's identifier and the establishment's
    // inscription.
    if (!ListarEmpregadosEnviados(a->Identificador, empresas_[linha].Inscricao, &empregados, &codigo)) {
        Exibir(QStringLiteral("AE") + codigo, tmErro, kBotoesOK, 0);
        return;
    }
    sgTrabalhador->setRowCount(static_cast<int>(empregados.size()));
    for (int i = 0; i < static_cast<int>(empregados.size()); ++i) {
        const TEmpregadoEnviado& e = empregados[i];
        const QStringList celulas{e.Pis, e.Nome, e.Admissao, e.Valor};
        for (int c = 0; c < celulas.size(); ++c) sgTrabalhador->setItem(i, c, Item(celulas[c]));
    }
    AjustarColunas(sgTrabalhador);
}

void TfrmArquivosEnviadosNv::SalvarArquivo() {
    const TArquivoGerado* a = ArquivoAtual();
    if (!a) {
        Exibir(QStringLiteral("AE0299"), tmInformacao, kBotoesOK, 0);
        return;
    }
    // Other file types return silently; the button is disabled for them anyway.
    if (a->Tipo != taRecolhimentoRescisorio) return;
    // The chooser starts at the file's last saved path, or at the program's "Arquivos" folder when
    // the file has none.
    const QString inicial = a->Caminho.isEmpty() ? CaminhoPrograma(QStringLiteral("Arquivos")) : a->Caminho;
    // No chooser, or a cancelled one, ends the save with no message.
    const QString destino = EscolherEnvelope ? EscolherEnvelope(this, inicial) : QString();
    if (destino.isEmpty()) return;
    const QString identificador = a->Identificador;
    TArquivosGerados operacao;
    if (!operacao.SalvarArquivo(identificador, destino)) {
        Exibir(QStringLiteral("AE") + operacao.CodigoMensagem, tmErro, kBotoesOK, operacao.ValoresMensagem, 0);
        return;
    }
    const int linha = LinhaAtual();
    // After a successful save, both the vector entry and the visible path cell take the new path.
    const int i = sgEnvio->item(linha, colArquivo)->data(kRoleIndice).toInt();
    arquivos_[i].Caminho = operacao.NovoCaminho;
    sgEnvio->item(linha, colNome)->setText(operacao.NovoCaminho);
    Exibir(QStringLiteral("AE0485"), tmInformacao, kBotoesOK, {QStringLiteral("salvo")}, 0);
}

void TfrmArquivosEnviadosNv::Excluir() {
    const TArquivoGerado* a = ArquivoAtual();
    if (!a) {
        Exibir(QStringLiteral("AE0299"), tmInformacao, kBotoesOK, 0);
        return;
    }
    if (Exibir(QStringLiteral("AE0036"), tmConfirmacao, kBotoesSimNao, 0) != kRespostaSim) return;
    // A row without an identifier of its own is kept under "1".
    const QString identificador = a->Identificador.isEmpty() ? QStringLiteral("1") : a->Identificador;
    TArquivosGerados operacao;
    if (!operacao.Excluir(identificador)) {
        // A failed deletion shows AE0258, not the operation's own code.
        Exibir(QStringLiteral("AE0258"), tmInformacao, kBotoesOK, 0);
        return;
    }
    const int linha = LinhaAtual();
    const int i = sgEnvio->item(linha, colArquivo)->data(kRoleIndice).toInt();
    // After the erase every later index shifts down by one, so PreencherGrade rebuilds all rows
    // and their stored indices.
    arquivos_.erase(arquivos_.begin() + i);
    PreencherGrade();
    Exibir(QStringLiteral("AE0068"), tmInformacao, kBotoesOK, 0);
}

// Gives the establishments to print: only on pages 2 and 3, and only when the grid was filled for
// the current file (empresasDe_). An empty vector means the whole file.
std::vector<TEstabelecimentoSelecionado> TfrmArquivosEnviadosNv::EmpresasImpressao() const {
    std::vector<TEstabelecimentoSelecionado> selecionadas;
    const TArquivoGerado* a = ArquivoAtual();
    const int pagina = pgcArquivos->currentIndex();
    if (!a || (pagina != 2 && pagina != 3) || empresasDe_ != a->Identificador) return selecionadas;
    for (int linha = 0; linha < sgEmpresa->rowCount() && linha < static_cast<int>(empresas_.size()); ++linha) {
        if (!sgEmpresa->item(linha, 0) || !sgEmpresa->item(linha, 0)->isSelected()) continue;
        const TEmpresaEnviada& e = empresas_[linha];
        // The inscription text is converted to an integer for the report filter.
        selecionadas.push_back({e.TipoInscricao, e.Inscricao.toLongLong()});
    }
    // Every row selected is the whole file.
    if (selecionadas.size() == empresas_.size()) selecionadas.clear();
    return selecionadas;
}

void TfrmArquivosEnviadosNv::Imprimir() {
    const TArquivoGerado* atual = ArquivoAtual();
    if (!atual) {
        Exibir(QStringLiteral("AE0299"), tmInformacao, kBotoesOK, 0);
        return;
    }
    // The content of the file: a termination file by its identifier, a request
    // by its protocol (the requests' listings know no identifier).
    TOpcoesRelatorio opcoes;
    opcoes.estabelecimentos = EmpresasImpressao();
    QString nome;
    if (atual->Tipo == taSolicitacaoReenvio) {
        nome = QStringLiteral("reenvio");
        opcoes.protocolo = atual->Protocolo;
    } else if (atual->Tipo == taSolicitacaoSaldo) {
        nome = QStringLiteral("solicitacao-saldo");
        opcoes.protocolo = atual->Protocolo;
    } else {
        nome = QStringLiteral("arquivos-enviados");
        opcoes.identificador = atual->Identificador;
        opcoes.protocolo = atual->Protocolo;
    }
    MostrarRelatorio(this, nome, opcoes);
}

// A linear scan of the hidden identifier column; the first matching row becomes current.
bool TfrmArquivosEnviadosNv::SelecionarIdentificador(const QString& identificador) {
    for (int linha = 0; linha < sgEnvio->rowCount(); ++linha) {
        if (sgEnvio->item(linha, colIdentificador)->text() == identificador) {
            sgEnvio->selectRow(linha);
            sgEnvio->setCurrentCell(linha, colArquivo);
            return true;
        }
    }
    return false;
}

void TfrmArquivosEnviadosNv::Localizar() {
    const int pagina = pgcArquivos->currentIndex();
    const TArquivoGerado* a = ArquivoAtual();
    QString chave;
    // Pages 0 and 1 ask for a protocol key (mode 2); page 2 asks with mode 1 for a resend request
    // and mode 3 otherwise; page 3 asks for a worker key.
    if (pagina <= 1) chave = PedirChaveProtocolo ? PedirChaveProtocolo(2) : QString();
    // A resend request lists establishments by inscription alone.
    else if (pagina == 2) chave = PedirChaveEmpresa ? PedirChaveEmpresa(a && a->Tipo == taSolicitacaoReenvio ? 1 : 3) : QString();
    else chave = PedirChaveTrabalhador ? PedirChaveTrabalhador() : QString();
    if (chave.isEmpty()) return;
    // The key reads "PREFIX-value": the prefix is the text before the first hyphen, the value
    // everything after it, trimmed. E.g. "PROTOCOLO- 12.345" gives "PROTOCOLO" and "12.345"; later
    // hyphens stay in the value.
    const QString prefixo = chave.section(u'-', 0, 0);
    const QString valor = chave.section(u'-', 1).trimmed();
    if (pagina <= 1) {
        LocalizarArquivo(prefixo, valor);
        // On the details page the labels are refreshed for the newly current file.
        if (pagina == 1) MostrarDetalhes();
    } else {
        LocalizarNaGrade(prefixo, valor);
    }
}

void TfrmArquivosEnviadosNv::LocalizarArquivo(const QString& prefixo, const QString& valor) {
    if (prefixo == QStringLiteral("PROTOCOLO")) {
        // Dots and spaces are stripped from the sought protocol ("12.345 6" becomes "123456"). It
        // is compared case-insensitively with the trimmed protocol column, and an empty value
        // matches nothing.
        QString procurado = valor;
        procurado.remove(u'.').remove(u' ');
        for (int linha = 0; linha < sgEnvio->rowCount(); ++linha) {
            if (!procurado.isEmpty() &&
                sgEnvio->item(linha, colProtocolo)->text().trimmed().compare(procurado, Qt::CaseInsensitive) == 0) {
                sgEnvio->selectRow(linha);
                sgEnvio->setCurrentCell(linha, colArquivo);
                return;
            }
        }
        Exibir(QStringLiteral("AE0348"), tmInformacao, kBotoesOK, 0);
        return;
    }
    std::vector<TArquivoGerado> achados;
    QString codigo;
    // Any prefix other than PIS/PASEP searches by inscription.
    const bool ok = prefixo == QStringLiteral("PIS/PASEP") ? ArquivosPorPis(valor, &achados, &codigo)
                                                           : ArquivosPorInscricao(valor, &achados, &codigo);
    if (!ok) {
        Exibir(QStringLiteral("AE") + codigo, tmErro, kBotoesOK, 0);
        return;
    }
    QString escolhido;
    // A single match is taken directly, and several go to the chooser, whose cancel ends quietly.
    // No match, or a chosen file absent from the grid, shows AE0092.
    if (achados.size() == 1) escolhido = achados.front().Identificador;
    else if (achados.size() > 1) {
        if (!EscolherArquivo) return;
        escolhido = EscolherArquivo(this, achados);
        if (escolhido.isEmpty()) return;
    }
    if (escolhido.isEmpty() || !SelecionarIdentificador(escolhido)) Exibir(QStringLiteral("AE0092"), tmInformacao, kBotoesOK, 0);
}

void TfrmArquivosEnviadosNv::LocalizarNaGrade(const QString& prefixo, const QString& valor) {
    // Keeps only the digits, so "123.456.789-0" and "1234567890" compare equal.
    const auto digitos = [](const QString& t) {
        QString d;
        for (QChar c : t)
            if (c.isDigit()) d += c;
        return d;
    };
    QTableWidget* grade = pgcArquivos->currentIndex() == 2 ? sgEmpresa : sgTrabalhador;
    const auto selecionar = [grade](int linha, int coluna) {
        grade->selectRow(linha);
        grade->setCurrentCell(linha, coluna);
    };
    // A PIS on the establishment page: the establishment that sent that worker.
    if (grade == sgEmpresa && prefixo == QStringLiteral("PIS/PASEP")) {
        const TArquivoGerado* a = ArquivoAtual();
        for (int linha = 0; a && linha < static_cast<int>(empresas_.size()); ++linha) {
            std::vector<TEmpregadoEnviado> empregados;
            QString codigo;
            if (!ListarEmpregadosEnviados(a->Identificador, empresas_[linha].Inscricao, &empregados, &codigo)) {
                Exibir(QStringLiteral("AE") + codigo, tmErro, kBotoesOK, 0);
                return;
            }
            for (const TEmpregadoEnviado& e : empregados)
                if (digitos(e.Pis) == digitos(valor)) return selecionar(linha, 0);
        }
        Exibir(QStringLiteral("AE0092"), tmInformacao, kBotoesOK, 0);
        return;
    }
    // RAZAO and NOME match a case-insensitive substring of column 1; other prefixes compare the
    // digits of column 0, and a value with no digits never matches.
    const bool porNome = prefixo == QStringLiteral("RAZAO") || prefixo == QStringLiteral("NOME");
    const int coluna = porNome ? 1 : 0;
    for (int linha = 0; linha < grade->rowCount(); ++linha) {
        const QString celula = grade->item(linha, coluna) ? grade->item(linha, coluna)->text() : QString();
        const bool igual = porNome ? celula.contains(valor, Qt::CaseInsensitive)
                                   : !digitos(valor).isEmpty() && digitos(celula) == digitos(valor);
        if (igual) return selecionar(linha, coluna);
    }
    // Reached when no row matched in the current grid.
    Exibir(QStringLiteral("AE0092"), tmInformacao, kBotoesOK, 0);
}

}  // namespace kdvl
