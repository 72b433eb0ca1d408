#include "ui/ConsultaGuiasTotal.h"

#include "ui/Localizar.h"
#include "ui/SortStringGrid.h"
#include "core/DBUtils.h"
#include "core/FormatoMoeda.h"
#include "core/LogErro.h"
#include "core/Utilitarios.h"
#include "slips/GuiaImpressa.h"
#include "slips/GuiaTrabalhador.h"
#include "register/Arvore.h"
#include "reports/RelGuiaTotalizadora.h"
#include "ui/QReportPreview.h"
#include "ui/ArvoreTela.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QStyle>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>


namespace {
// The guia print shows its pages in the preview window unless a test put its own hook.
void InstalarPreviewGuias() {
    if (kdvl::AbrirPreviewGuias) return;
    kdvl::AbrirPreviewGuias = [](kdvl::TRelPadrao& relatorio, const QString& titulo) {
        kdvl::TQReportPreview preview(&relatorio);
        preview.TituloPreview = titulo;
        preview.Visualizar();
    };
}
}  // namespace

namespace kdvl {
namespace {


QString TextoData(double data) {
    return data == DataNula ? QString() : QDateDeData(data).toString(QStringLiteral("dd/MM/yyyy"));
}

// A CNPJ with its punctuation, a CEI as its digits.
QString TextoInscricao(const TLinhaConsultaGuia& g) {
    const QString inscricao = QString::number(g.Inscricao);
    return g.TipoInscricao == 1 ? Utilitarios.FormatarCNPJ(inscricao) : inscricao;
}

// Pictures 26 (processed) and 25 (validated) of the program's image list.
QIcon IconeGuia(bool quitada) {
    static const QIcon processada = [] {
        const QIcon i = IconeArvoreTela(26);
        return i.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton) : i;
    }();
    static const QIcon validada = [] {
        const QIcon i = IconeArvoreTela(25);
        return i.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : i;
    }();
    return quitada ? processada : validada;
}

// The print's order from the grid's sorted column (the query sorts ascending).
QString ColunaOrdemGuias(int coluna) {
    switch (coluna) {
        case TfrmConsultaGuiasTotal::cgStatus: return QStringLiteral("DT_QUITACAO");
        case TfrmConsultaGuiasTotal::cgRazao: return QStringLiteral("NO_RAZAO_SOCIAL");
        case TfrmConsultaGuiasTotal::cgVencimento: return QStringLiteral("DT_RECOLHIMENTO");
        case TfrmConsultaGuiasTotal::cgValor: return QStringLiteral("VR_TOTAL_RECOLHIDO");
        default: return kOrdemGuias.section(u' ', 0, 0);
    }
}

QString ColunaOrdemTrabalhadores(int coluna) {
    switch (coluna) {
        case TfrmConsultaGuiasTotal::ctNome: return QStringLiteral("NO_EMPREGADO");
        case TfrmConsultaGuiasTotal::ctAdmissao: return QStringLiteral("DT_ADMISSAO_GUIA");
        default: return kOrdemTrabalhadores.section(u' ', 0, 0);
    }
}

TSortStringGrid* NovaGrade(const QString& nome, const QStringList& titulos, bool multipla) {
    auto* g = new TSortStringGrid;
    g->setObjectName(nome);
    g->DefinirColunas(static_cast<int>(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multipla ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    g->DefinirLinhas(2);
    g->SortOnClick = true;
    return g;
}

}  // namespace

// ---------------------------------------------------------------- consultation

TfrmConsultaGuiasTotal::TfrmConsultaGuiasTotal(QWidget* dono, const QString& tipo)
    : TfrmConsultaGuiasTotal(dono, tipo, false) {}

TfrmConsultaGuiasTotal::TfrmConsultaGuiasTotal(QWidget* dono, const QString& tipo, bool seletor)
    : QDialog(dono), tipo_(tipo), seletor_(seletor) {
    setObjectName(seletor ? QStringLiteral("frmSelecaoConsultaGuias") : QStringLiteral("frmConsultaGuiasTotal"));
    QString titulo = seletor ? QStringLiteral("Seleção de Consulta de Guias") : QStringLiteral("Consulta de Guias");
    if (tipo == u"Processadas") titulo += QStringLiteral(" - Guias Processadas ");
    else if (tipo == u"Informativas") titulo += QStringLiteral(" - Guias Validadas ");
    setWindowTitle(titulo);
    MostrarMensagem = ExibidorMensagemDialogo();
    PedirChaveGuia = [this] { return SolicitarChaveEmpresa(3, this); };
    PedirChaveTrabalhador = [this] { return SolicitarChaveTrabalhador(this); };
    EscolherGuia = [this](const QStringList& linhas) {
        TfrmSelecaoConsultaGuias s(this, tipo_);
        s.CarregarLinhas(linhas);
        s.exec();
        return s.LinhaEscolhida();
    };

    sgEmpresa = NovaGrade(QStringLiteral("sgEmpresa"),
                          {QString(), QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Vencimento"),
                           QStringLiteral("Valor"), QStringLiteral("Linha"), QStringLiteral("Tipo")},
                          !seletor);
    sgEmpresa->setColumnHidden(cgLinha, true);
    sgEmpresa->setColumnHidden(cgTipo, true);
    // The status cell keeps "S"/"N" to sort by, and shows its picture instead.
    sgEmpresa->OnGetCellFormat = [](int coluna, int, QStyleOptionViewItem& opcao) {
        if (coluna != cgStatus || opcao.text.isEmpty()) return;
        opcao.icon = IconeGuia(opcao.text == u"S");
        opcao.features |= QStyleOptionViewItem::HasDecoration;
        opcao.decorationSize = QSize(16, 16);
        opcao.text.clear();
    };
    sgEmpresa->DefinirAlinhamentoColuna(cgValor, Qt::AlignRight | Qt::AlignVCenter);
    connect(sgEmpresa, &TSortStringGrid::ordenacaoTerminada, this, [this](int coluna) { ordemGuias_ = coluna; });
    sgEmpresa->setMouseTracking(true);
    sgEmpresa->viewport()->installEventFilter(this);
    sgTrabalhador = NovaGrade(QStringLiteral("sgTrabalhador"),
                              {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"), QStringLiteral("Valor"),
                               QStringLiteral("Categoria"), QStringLiteral("Linha")},
                              true);
    sgTrabalhador->setColumnHidden(ctCategoria, true);
    sgTrabalhador->setColumnHidden(ctLinha, true);
    sgTrabalhador->DefinirAlinhamentoColuna(ctValor, Qt::AlignRight | Qt::AlignVCenter);

    pgcGuias = new QTabWidget;
    tsGuia = new QWidget;
    auto* lg = new QVBoxLayout(tsGuia);
    lg->addWidget(sgEmpresa);
    btnSelecionarTodas = new QPushButton(QStringLiteral("&Selecionar Todas"));
    lg->addWidget(btnSelecionarTodas, 0, Qt::AlignLeft);
    tsTrabalhador = new QWidget;
    auto* lt = new QVBoxLayout(tsTrabalhador);
    auto* cab = new QFormLayout;
    edtInscricao = new QLineEdit;
    edtInscricao->setReadOnly(true);
    edtRazaoSocial = new QLineEdit;
    edtRazaoSocial->setReadOnly(true);
    cab->addRow(QStringLiteral("Inscrição"), edtInscricao);
    cab->addRow(QStringLiteral("Razão Social"), edtRazaoSocial);
    lt->addLayout(cab);
    lt->addWidget(sgTrabalhador);
    chkSelecionarTodos = new QCheckBox(QStringLiteral("&Selecionar Todos"));
    lt->addWidget(chkSelecionarTodos);
    pgcGuias->addTab(tsGuia, QStringLiteral("Guia"));
    pgcGuias->addTab(tsTrabalhador, QStringLiteral("Trabalhador"));

    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"));
    btnExcluir = new QPushButton(QStringLiteral("Excl&uir"));
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton* b : {btnImprimir, btnExcluir, btnLocalizar, btnSelecionar, btnFechar}) botoes->addWidget(b);
    auto* l = new QVBoxLayout(this);
    if (seletor) {
        l->addWidget(sgEmpresa, 1);
        for (QWidget* w : std::initializer_list<QWidget*>{btnImprimir, btnExcluir, btnLocalizar, btnFechar, btnSelecionarTodas})
            w->hide();
        delete pgcGuias;
        pgcGuias = nullptr;
        tsGuia = tsTrabalhador = nullptr;
        btnSelecionar->setDefault(true);
    } else {
        l->addWidget(pgcGuias, 1);
        btnSelecionar->hide();
    }
    l->addLayout(botoes);
    resize(720, 480);

    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnSelecionarTodas, &QPushButton::clicked, this, [this] { btnSelecionarTodasClick(); });
    connect(chkSelecionarTodos, &QCheckBox::toggled, this, [this](bool marcado) {
        for (int i = 1; i < sgTrabalhador->Linhas(); ++i) sgTrabalhador->SelecionarLinha(i, marcado);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    connect(sgEmpresa, &QTableWidget::cellDoubleClicked, this, [this] {
        if (seletor_) accept();
        else AbrirPaginaTrabalhador();
    });
    if (pgcGuias)
        connect(pgcGuias, &QTabWidget::currentChanged, this, [this](int) {
            if (!EhPaginaGuia()) AbrirPaginaTrabalhador();
            btnExcluir->setEnabled(EhPaginaGuia() && !sgEmpresa->GradeVazia());
        });
}

bool TfrmConsultaGuiasTotal::TemPaginaTrabalhador() const { return pgcGuias && pgcGuias->indexOf(tsTrabalhador) >= 0; }

void TfrmConsultaGuiasTotal::RemoverPaginaTrabalhador() {
    if (TemPaginaTrabalhador()) pgcGuias->removeTab(pgcGuias->indexOf(tsTrabalhador));
}

bool TfrmConsultaGuiasTotal::EhPaginaGuia() const { return !pgcGuias || pgcGuias->currentWidget() == tsGuia; }

int TfrmConsultaGuiasTotal::CarregarGuias(const QString& tipo, const QString& identificador, bool somenteEnviadas) {
    tipo_ = tipo;
    identificador_ = identificador;
    somenteEnviadas_ = somenteEnviadas;
    std::vector<TLinhaConsultaGuia> guias;
    try {
        guias = ConsultarGuias(*BancoDados, TipoGuiasDoTexto(tipo), identificador, somenteEnviadas);
    } catch (const std::exception& e) {
        MostrarMensagem(QStringLiteral("GR") + CodigoDaFalha(e), tmErro, kBotoesOK, bmOK);
        return 0;
    }
    guias_ = std::move(guias);
    const int quantidade = static_cast<int>(guias_.size());
    sgEmpresa->LimparSelecao();
    sgEmpresa->clearContents();
    sgEmpresa->DefinirLinhas(std::max(quantidade, 1) + 1);
    for (int i = 0; i < quantidade; ++i) {
        const TLinhaConsultaGuia& g = guias_[static_cast<size_t>(i)];
        const int linha = i + 1;
        sgEmpresa->DefinirCelula(cgStatus, linha, g.Quitada ? QStringLiteral("S") : QStringLiteral("N"));
        sgEmpresa->DefinirCelula(cgInscricao, linha, TextoInscricao(g));
        sgEmpresa->DefinirCelula(cgRazao, linha, g.RazaoSocial);
        sgEmpresa->DefinirCelula(cgVencimento, linha, TextoData(g.DataRecolhimento));
        sgEmpresa->DefinirCelula(cgValor, linha, FormatarCentesimos(g.TotalCentavos));
        sgEmpresa->DefinirCelula(cgLinha, linha, g.CodigoBarras);
        sgEmpresa->DefinirCelula(cgTipo, linha, QString::number(g.TipoInscricao));
        sgEmpresa->DefinirChaveLinha(linha, i);
        if (QTableWidgetItem* item = sgEmpresa->item(linha - 1, cgStatus))
            item->setToolTip(g.Quitada ? QStringLiteral("Guia Processada") : QStringLiteral("Guia Validada"));
    }
    // First by inscription type, inscription and name.
    sgEmpresa->Ordenar({cgTipo, cgInscricao, cgRazao}, TSortOptions{tcTexto, sdAscending, false, {}});
    ordemGuias_ = cgInscricao;
    if (quantidade > 0) sgEmpresa->IrParaCelula(cgInscricao, 1);
    AjustarColunas(sgEmpresa);
    AjustarJanelaAGrade(this, sgEmpresa);
    guiaTrabalhadores_.clear();
    btnExcluir->setEnabled(quantidade > 0);
    return quantidade;
}

const TLinhaConsultaGuia* TfrmConsultaGuiasTotal::GuiaDaLinha(int linha) const {
    const int i = sgEmpresa->ChaveLinha(linha);
    return i >= 0 && i < static_cast<int>(guias_.size()) ? &guias_[static_cast<size_t>(i)] : nullptr;
}

const TLinhaTrabalhadorGuia* TfrmConsultaGuiasTotal::TrabalhadorDaLinha(int linha) const {
    const int i = sgTrabalhador->ChaveLinha(linha);
    return i >= 0 && i < static_cast<int>(trabalhadores_.size()) ? &trabalhadores_[static_cast<size_t>(i)] : nullptr;
}

QString TfrmConsultaGuiasTotal::LinhaDaGuia(int linha) const {
    const TLinhaConsultaGuia* g = GuiaDaLinha(linha);
    return g ? Utilitarios.SoDigitos(g->CodigoBarras) : QString();
}

QList<int> TfrmConsultaGuiasTotal::LinhasEscolhidas() const {
    QList<int> l = sgEmpresa->LinhasSelecionadas();
    if (l.isEmpty() && !sgEmpresa->GradeVazia() && sgEmpresa->LinhaAtual() >= 1) l << sgEmpresa->LinhaAtual();
    return l;
}

void TfrmConsultaGuiasTotal::CarregarTrabalhadores(const QString& linha) {
    if (linha == guiaTrabalhadores_) return;  // only when the guia changed
    guiaTrabalhadores_ = linha;
    sgTrabalhador->LimparSelecao();
    sgTrabalhador->clearContents();
    trabalhadores_.clear();
    try {
        trabalhadores_ = ConsultarTrabalhadoresGuia(*BancoDados, linha);
    } catch (const std::exception& e) {
        MostrarMensagem(QStringLiteral("GR") + CodigoDaFalha(e), tmErro, kBotoesOK, bmOK);
        sgTrabalhador->DefinirLinhas(2);
        return;
    }
    const int quantidade = static_cast<int>(trabalhadores_.size());
    sgTrabalhador->DefinirLinhas(std::max(quantidade, 1) + 1);
    for (int i = 0; i < quantidade; ++i) {
        const TLinhaTrabalhadorGuia& t = trabalhadores_[static_cast<size_t>(i)];
        const int l = i + 1;
        sgTrabalhador->DefinirCelula(ctPis, l, Utilitarios.FormatarPIS(QString::number(t.Pis)));
        sgTrabalhador->DefinirCelula(ctNome, l, t.Nome);
        sgTrabalhador->DefinirCelula(ctAdmissao, l, TextoData(t.DataAdmissao));
        sgTrabalhador->DefinirCelula(ctValor, l, FormatarCentesimos(t.TotalCentavos));
        sgTrabalhador->DefinirCelula(ctCategoria, l, QString::number(t.Categoria));
        sgTrabalhador->DefinirCelula(ctLinha, l, t.CodigoBarras);
        sgTrabalhador->DefinirChaveLinha(l, i);
    }
    if (quantidade > 0) sgTrabalhador->IrParaCelula(ctPis, 1);
    AjustarColunas(sgTrabalhador);
}

void TfrmConsultaGuiasTotal::AbrirPaginaTrabalhador() {
    if (!TemPaginaTrabalhador()) return;
    const QList<int> escolhidas = LinhasEscolhidas();
    if (escolhidas.size() != 1 || sgEmpresa->GradeVazia()) {
        const QSignalBlocker b(pgcGuias);
        pgcGuias->setCurrentWidget(tsGuia);
        MostrarMensagem(QStringLiteral("GR0229"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    const TLinhaConsultaGuia* g = GuiaDaLinha(escolhidas.first());
    if (!g) return;
    edtInscricao->setText(TextoInscricao(*g));
    edtRazaoSocial->setText(g->RazaoSocial);
    CarregarTrabalhadores(g->CodigoBarras);
    const QSignalBlocker b(pgcGuias);
    pgcGuias->setCurrentWidget(tsTrabalhador);
    btnExcluir->setEnabled(false);
}

void TfrmConsultaGuiasTotal::btnSelecionarTodasClick() {
    TSortStringGrid* g = EhPaginaGuia() ? sgEmpresa : sgTrabalhador;
    for (int i = 1; i < g->Linhas(); ++i) g->SelecionarLinha(i, true);
}

void TfrmConsultaGuiasTotal::btnImprimirClick() {
    if (EhPaginaGuia()) {
        if (sgEmpresa->GradeVazia()) return;
        TListaDadoEmpresa lista;
        QHash<QString, int> contagem;
        try {
            contagem = QuantidadesTrabalhadores(*BancoDados);
        } catch (const std::exception& e) {
            RegistrarErroTecnico(e);
        }
        for (int linha : LinhasEscolhidas()) {
            const TLinhaConsultaGuia* g = GuiaDaLinha(linha);
            if (!g) continue;
            TDadoEmpresa d;
            d.CodigoBarras = Utilitarios.SoDigitos(g->CodigoBarras);
            d.TotalCentavos = TotalGuiaCentavos(g->TotalCentavos, d.CodigoBarras);
            d.QuantidadeTrabalhadores = contagem.value(d.CodigoBarras);
            lista.push_back(d);
        }
        TRelGuiaTotalizadora relatorio;
        QString codigo;
        InstalarPreviewGuias();
        if (!relatorio.ImprimirGuias(lista, ColunaOrdemGuias(ordemGuias_), &codigo))
            MostrarMensagem(QStringLiteral("GR") + codigo, tmInformacao, kBotoesOK, bmOK);
        return;
    }
    if (guiaTrabalhadores_.isEmpty() || sgTrabalhador->GradeVazia()) return;
    std::vector<TChaveGuiaTrabalhador> chaves;
    if (!chkSelecionarTodos->isChecked()) {
        QList<int> linhas = sgTrabalhador->LinhasSelecionadas();
        if (linhas.isEmpty()) linhas << sgTrabalhador->LinhaAtual();
        for (int l : linhas) {
            TChaveGuiaTrabalhador k;  // no row: a key that matches nobody
            if (const TLinhaTrabalhadorGuia* t = TrabalhadorDaLinha(l)) {
                k.Pis = t->Pis;
                k.DataAdmissao = t->DataAdmissao;
                k.Categoria = t->Categoria;
            }
            chaves.push_back(k);
        }
    }
    TREL_Padrao_Recolhimento relatorio;
    QString codigo;
    InstalarPreviewGuias();
    if (!relatorio.ImprimirDemonstrativo(guiaTrabalhadores_, chaves, nullptr, ColunaOrdemTrabalhadores(sgTrabalhador->SortColumn()),
                                         &codigo))
        MostrarMensagem(QStringLiteral("GR") + codigo, tmInformacao, kBotoesOK, bmOK);
}

void TfrmConsultaGuiasTotal::btnExcluirClick() {
    if (!EhPaginaGuia() || sgEmpresa->GradeVazia()) return;
    if (MostrarMensagem(QStringLiteral("GR0430"), tmConfirmacao, kBotoesSimNao, bmNao) != kRespostaSim) return;
    QStringList linhas;
    for (int l : LinhasEscolhidas()) linhas << LinhaDaGuia(l);
    std::vector<TChaveVinculo> devolvidos;
    QString codigo;
    if (!ExcluirGuias(linhas, &devolvidos, &codigo)) {
        MostrarMensagem(QStringLiteral("GR") + codigo, tmErro, kBotoesOK, bmOK);
        return;
    }
    for (const TChaveVinculo& c : devolvidos) Arvore.DefinirEstadoVinculo(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao, 2);
    CarregarGuias(tipo_, identificador_, somenteEnviadas_);
}

bool TfrmConsultaGuiasTotal::SelecionarGuiaPorLinha(const QString& linha) {
    for (int i = 1; i < sgEmpresa->Linhas(); ++i)
        if (LinhaDaGuia(i) == linha) {
            sgEmpresa->LimparSelecao();
            sgEmpresa->IrParaCelula(cgInscricao, i);
            return true;
        }
    return false;
}

bool TfrmConsultaGuiasTotal::SelecionarTrabalhadorPorPis(qint64 pis) {
    for (int i = 1; i < sgTrabalhador->Linhas(); ++i)
        if (const TLinhaTrabalhadorGuia* t = TrabalhadorDaLinha(i); t && t->Pis == pis) {
            sgTrabalhador->LimparSelecao();
            sgTrabalhador->IrParaCelula(ctPis, i);
            return true;
        }
    return false;
}

void TfrmConsultaGuiasTotal::LocalizarGuia(const QString& chave) {
    const TRegLocalizar k = DividirChave(chave);
    const QString prefixo = chave.section(u'-', 0, 0);
    bool achou = false;
    if (prefixo == kPrefixoInscricao) {
        const qint64 alvo = k.Valor.toLongLong();
        for (int i = 1; i < sgEmpresa->Linhas() && !achou; ++i)
            if (const TLinhaConsultaGuia* g = GuiaDaLinha(i); g && g->Inscricao == alvo) {
                sgEmpresa->LimparSelecao();
                sgEmpresa->IrParaCelula(cgInscricao, i);
                achou = true;
            }
    } else if (prefixo == kPrefixoRazao) {
        achou = !sgEmpresa->GradeVazia() && sgEmpresa->LocalizarTexto(cgRazao, k.Valor, true);
    } else if (prefixo == kPrefixoPis) {
        // The guias of the kind that carry the PIS: one is selected, several are chosen from.
        const qint64 pis = k.Valor.toLongLong();
        QStringList linhas;
        try {
            auto ds = BancoDados->Consultar(SqlGuiasDoPis(pis, TipoGuiasDoTexto(tipo_)));
            for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
                const QString l = ds->Campo(QStringLiteral("CO_BARRAS")).Texto().trimmed();
                if (!linhas.contains(l)) linhas << l;
            }
        } catch (const std::exception& e) {
            RegistrarErroTecnico(e);
        }
        QString escolhida = linhas.size() == 1 ? linhas.first() : linhas.size() > 1 ? EscolherGuia(linhas) : QString();
        if (!escolhida.isEmpty() && SelecionarGuiaPorLinha(escolhida)) {
            achou = true;
            AbrirPaginaTrabalhador();
            SelecionarTrabalhadorPorPis(pis);
        } else if (linhas.size() > 1 && escolhida.isEmpty()) {
            return;  // the user gave up choosing
        }
    }
    if (!achou) MostrarMensagem(QStringLiteral("GR0092"), tmInformacao, kBotoesOK, bmOK);
}

void TfrmConsultaGuiasTotal::LocalizarTrabalhador(const QString& chave) {
    const TRegLocalizar k = DividirChave(chave);
    bool achou = false;
    if (!sgTrabalhador->GradeVazia()) {
        if (k.TipoNo == u"F") achou = SelecionarTrabalhadorPorPis(k.Valor.toLongLong());
        else achou = sgTrabalhador->LocalizarTexto(ctNome, k.Valor, true);
    }
    if (!achou) MostrarMensagem(QStringLiteral("GR0092"), tmInformacao, kBotoesOK, bmOK);
}

void TfrmConsultaGuiasTotal::btnLocalizarClick() {
    const QString chave = EhPaginaGuia() ? PedirChaveGuia() : PedirChaveTrabalhador();
    if (chave.isEmpty()) return;
    if (EhPaginaGuia()) LocalizarGuia(chave);
    else LocalizarTrabalhador(chave);
}

bool TfrmConsultaGuiasTotal::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == sgEmpresa->viewport() && evento->type() == QEvent::MouseMove) {
        const auto* m = static_cast<QMouseEvent*>(evento);
        const QModelIndex i = sgEmpresa->indexAt(m->position().toPoint());
        if (i.isValid() && i.column() == cgStatus) {
            if (const TLinhaConsultaGuia* g = GuiaDaLinha(i.row() + 1))
                QToolTip::showText(m->globalPosition().toPoint(),
                                   g->Quitada ? QStringLiteral("Guia Processada") : QStringLiteral("Guia Validada"), sgEmpresa);
        } else {
            QToolTip::hideText();
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmConsultaGuiasTotal::keyPressEvent(QKeyEvent* evento) {
    QToolTip::hideText();
    if (evento->key() == Qt::Key_Alt) return;  // swallowed
    QDialog::keyPressEvent(evento);
}

// ---------------------------------------------------------------- chooser

TfrmSelecaoConsultaGuias::TfrmSelecaoConsultaGuias(QWidget* dono, const QString& tipo)
    : TfrmConsultaGuiasTotal(dono, tipo, true) {}

int TfrmSelecaoConsultaGuias::CarregarLinhas(const QStringList& linhas) {
    CarregarGuias(tipo_, QString(), false);
    for (int i = sgEmpresa->Linhas() - 1; i >= 1; --i)
        if (!sgEmpresa->GradeVazia() && !linhas.contains(LinhaDaGuia(i))) sgEmpresa->ExcluirLinha(i, false);
    if (!sgEmpresa->GradeVazia()) sgEmpresa->IrParaCelula(cgInscricao, 1);
    return sgEmpresa->GradeVazia() ? 0 : sgEmpresa->Linhas() - 1;
}

void TfrmSelecaoConsultaGuias::done(int r) {
    escolhida_ = sgEmpresa->GradeVazia() ? QString() : LinhaDaGuia(std::max(sgEmpresa->LinhaAtual(), 1));
    QDialog::done(r);
}

// ---------------------------------------------------------------- kind filter

TfrmSelecaoGuias::TfrmSelecaoGuias(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmSelecaoGuias"));
    setWindowTitle(QStringLiteral("Filtro de Pesquisa de Guia"));
    MostrarMensagem = ExibidorMensagemDialogo();
    MostrarConsulta = [](TfrmConsultaGuiasTotal& c) { c.exec(); };
    auto* grupo = new QGroupBox(QStringLiteral("Seleção por:"));
    auto* lg = new QVBoxLayout(grupo);
    rbProcessadas = new QRadioButton(QStringLiteral("Guias Processadas na NORVA"));
    rbInformativas = new QRadioButton(QStringLiteral("Guias de Recolhimento para pagamento"));
    rbTodas = new QRadioButton(QStringLiteral("Todas Guias"));
    rbTodas->setChecked(true);
    for (QRadioButton* r : {rbProcessadas, rbInformativas, rbTodas}) lg->addWidget(r);
    btnConsultar = new QPushButton(QStringLiteral("&Consultar"));
    btnConsultar->setDefault(true);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConsultar);
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addLayout(botoes);
    connect(btnConsultar, &QPushButton::clicked, this, [this] { btnConsultarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

QString TfrmSelecaoGuias::TipoEscolhido() const {
    if (rbProcessadas->isChecked()) return QStringLiteral("Processadas");
    if (rbInformativas->isChecked()) return QStringLiteral("Informativas");
    if (rbTodas->isChecked()) return QStringLiteral("");
    return QString();
}

void TfrmSelecaoGuias::btnConsultarClick() {
    const QString tipo = TipoEscolhido();
    if (tipo.isNull()) {
        MostrarMensagem(QStringLiteral("GR0264"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    setEnabled(false);
    {
        TfrmConsultaGuiasTotal consulta(this, tipo);
        consulta.MostrarMensagem = MostrarMensagem;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int n = consulta.CarregarGuias(tipo, QString(), true);
        QApplication::restoreOverrideCursor();
        if (n > 0) MostrarConsulta(consulta);
        else MostrarMensagem(QStringLiteral("GR0087"), tmInformacao, kBotoesOK, bmOK);
    }
    setEnabled(true);
}

// ---------------------------------------------------------------- entry operations

void AbrirFiltroGuias(QWidget* pai) {
    TfrmSelecaoGuias d(pai);
    d.exec();
}

bool AbrirConsultaGuias(QWidget* pai, const QString& tipo, const QString& identificador, bool comTrabalhador,
                        bool somenteEnviadas, const TExibidorMensagem& mostrar) {
    TfrmConsultaGuiasTotal c(pai, tipo);
    if (mostrar) c.MostrarMensagem = mostrar;
    if (!comTrabalhador) c.RemoverPaginaTrabalhador();
    if (c.CarregarGuias(tipo, identificador, somenteEnviadas) == 0) {
        c.MostrarMensagem(QStringLiteral("FE0087"), tmInformacao, kBotoesOK, bmOK);
        return false;
    }
    c.exec();
    return true;
}

bool ImprimirGuiaProcessada(const TRecArvore& item, const TExibidorMensagem& mostrar) {
    TGuiaTrabalhador gt;
    TVinculo& v = gt.Vinculo();
    v.TipoInscricao = item.TipoInscricao;
    v.Inscricao = item.Inscricao;
    v.Pis = item.Pis;
    v.Categoria = item.Categoria;
    v.DataAdmissao = item.DataAdmissao;
    gt.Trabalhador().Pis = QString::number(item.Pis).rightJustified(11, u'0');
    if (!gt.CarregarPorVinculo() || gt.Quantidade() == 0) {
        mostrar(QStringLiteral("FE0434"), tmInformacao, kBotoesOK, bmOK);
        return false;
    }
    TREL_Padrao_Recolhimento relatorio;
    QString codigo;
    InstalarPreviewGuias();
    if (!relatorio.ImprimirDemonstrativo(gt.CodigoBarras, {}, &gt, kOrdemTrabalhadores, &codigo)) {
        mostrar(QStringLiteral("FE") + codigo, tmInformacao, kBotoesOK, bmOK);
        return false;
    }
    return true;
}

}  // namespace kdvl
