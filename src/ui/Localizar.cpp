/*
 * Holds the search dialogs and the functions that open them. TfrmLocalizar picks a key (name,
 * CNPJ, CEI or PIS) and a target (company or worker), runs PesquisarCadastro and lists the rows
 * found; however it closes, done turns the current grid row into the record returned.
 * TfrmLocalizaPadrao provides a registration field and a name field whose key presses pass an
 * event filter that can keep a field to digits and empty a paired field. The company, worker and
 * protocol dialogs add their fields, visibility and a MontarChave that builds the returned key
 * string. Each opener runs its dialog modally and returns its result or key.
 */
#include "ui/Localizar.h"

#include "ui/SortStringGrid.h"
#include "core/Utilitarios.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kdvl {

// ---------------------------------------------------------------- TfrmLocalizar

TfrmLocalizar::TfrmLocalizar(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmLocalizar"));
    setWindowTitle(QStringLiteral("Localizar Empresa/Trabalhador"));
    // Messages go through dialogs unless this member is replaced.
    MostrarMensagem = ExibidorMensagemDialogo();

    auto* chave = new QGroupBox(QStringLiteral(" Chave de Pesquisa "));
    auto* lc = new QHBoxLayout(chave);
    grupo_ = new QButtonGroup(this);
    rbNome = new QRadioButton(QStringLiteral("Nome"));
    rbCNPJ = new QRadioButton(QStringLiteral("CNPJ"));
    rbCEI = new QRadioButton(QStringLiteral("CEI"));
    rbPIS = new QRadioButton(QStringLiteral("PIS/PASEP"));
    // Ids 0 to 3 follow Nome, CNPJ, CEI, PIS, and ChaveEscolhida casts the checked id straight to
    // TChavePesquisa, so the order must match that enum.
    int id = 0;
    for (QRadioButton* r : {rbNome, rbCNPJ, rbCEI, rbPIS}) {
        grupo_->addButton(r, id++);
        lc->addWidget(r);
    }
    // Nome starts checked, so the combo is usable and the field takes any text from the start.
    rbNome->setChecked(true);

    auto* dados = new QGroupBox(QStringLiteral(" Dados p/ Busca "));
    auto* ld = new QFormLayout(dados);
    cmbProcurarPor = new QComboBox;
    cmbProcurarPor->setObjectName(QStringLiteral("cmbProcurarPor"));
    // Index 0 is Empresa and 1 is Trabalhador; ProcurarPor casts the index to TProcurarPor, so the
    // order matters.
    cmbProcurarPor->addItems({QStringLiteral("Empresa"), QStringLiteral("Trabalhador")});
    edtConteudo = new QLineEdit;
    edtConteudo->setObjectName(QStringLiteral("edtConteudo"));
    edtConteudo->setMaxLength(115);
    ld->addRow(QStringLiteral("Procurar Por:"), cmbProcurarPor);
    ld->addRow(QStringLiteral("Conteúdo:"), edtConteudo);

    grdResultado = new TSortStringGrid;
    grdResultado->setObjectName(QStringLiteral("grdResultado"));
    grdResultado->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResultado->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No sorting and no clickable header keep grid row i+1 on registros_[i], which done relies on.
    grdResultado->setSortingEnabled(false);
    grdResultado->horizontalHeader()->setSectionsClickable(false);

    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"));
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Enabled by TextoAlterado as soon as the field has text.
    btnLocalizar->setEnabled(false);
    btnLocalizar->setDefault(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnLocalizar);
    botoes->addWidget(btnFechar);

    auto* l = new QVBoxLayout(this);
    l->addWidget(chave);
    l->addWidget(dados);
    l->addWidget(grdResultado, 1);
    l->addLayout(botoes);
    resize(640, 420);

    connect(grupo_, &QButtonGroup::idClicked, this, [this] { EscolherChave(); });
    // A new target changes the length limit and the columns; rebuilding the header also clears the
    // rows shown.
    connect(cmbProcurarPor, &QComboBox::currentIndexChanged, this, [this] {
        edtConteudo->setMaxLength(TamanhoMaximoPesquisa(ChaveEscolhida(), ProcurarPor()));
        MontarCabecalho();
    });
    connect(edtConteudo, &QLineEdit::textChanged, this, [this] { TextoAlterado(); });
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    // A double-click accepts; done then takes the row that was clicked.
    connect(grdResultado, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    MontarCabecalho();
}

namespace {

// Names and corporate names are long: their columns may take this much.
constexpr int kLarguraNome = 640;


// The result columns' widths before a search; the found rows only widen them.
QList<int> LargurasResultado(TProcurarPor procurarPor) {
    // For example, a worker search starts with 290, 136 and 88 for Nome, PIS/PASEP and Data
    // Admissão.
    return procurarPor == TProcurarPor::Empresa ? QList<int>{390, 125} : QList<int>{290, 136, 88};
}

}  // namespace

// With no button checked, checkedId gives -1, which is read as Nome.
TChavePesquisa TfrmLocalizar::ChaveEscolhida() const { return static_cast<TChavePesquisa>(std::max(grupo_->checkedId(), 0)); }

TProcurarPor TfrmLocalizar::ProcurarPor() const { return static_cast<TProcurarPor>(cmbProcurarPor->currentIndex()); }

void TfrmLocalizar::MontarCabecalho() {
    const bool empresa = ProcurarPor() == TProcurarPor::Empresa;
    const QStringList titulos = empresa ? QStringList{QStringLiteral("Razão Social"), QStringLiteral("Inscrição")}
                                        : QStringList{QStringLiteral("Nome"), QStringLiteral("PIS/PASEP"), QStringLiteral("Data Admissão")};
    const QList<int> larguras = LargurasResultado(ProcurarPor());
    grdResultado->clearContents();
    grdResultado->DefinirColunas(static_cast<int>(titulos.size()));
    grdResultado->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < titulos.size(); ++i) grdResultado->setColumnWidth(i, larguras[i]);
    // The grid holds its first row plus one empty row 1 until a search fills it.
    grdResultado->DefinirLinhas(2);
    for (int c = 0; c < grdResultado->Colunas(); ++c) grdResultado->DefinirCelula(c, 1, QString());
}

void TfrmLocalizar::EscolherChave() {
    const TChavePesquisa chave = ChaveEscolhida();
    // The key can decide the target; only Nome leaves the choice to the user.
    const TProcurarPor forcado = ProcurarPorDaChave(chave, ProcurarPor());
    {
        // The blocker keeps the combo's handler from running, since this method sets the length
        // and rebuilds the header itself.
        const QSignalBlocker b(cmbProcurarPor);
        cmbProcurarPor->setCurrentIndex(static_cast<int>(forcado));
    }
    cmbProcurarPor->setEnabled(chave == TChavePesquisa::Nome);
    edtConteudo->setMaxLength(TamanhoMaximoPesquisa(chave, forcado));
    // Registrations and PIS take digits only.
    if (chave == TChavePesquisa::Nome)
        edtConteudo->setValidator(nullptr);
    else
        edtConteudo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtConteudo));
    // Cleared because text valid for one key may break the new key's digit or length rule.
    edtConteudo->clear();
    MontarCabecalho();
    edtConteudo->setFocus();
    // Disables Localizar again now that the field is empty.
    TextoAlterado();
}

void TfrmLocalizar::TextoAlterado() {
    btnLocalizar->setEnabled(!edtConteudo->text().isEmpty());
    // Localizar becomes the default again after a search gave that role to Fechar.
    btnLocalizar->setDefault(true);
}

void TfrmLocalizar::btnLocalizarClick() {
    // The button is enabled for spaces alone, so a blank search is caught here.
    if (edtConteudo->text().trimmed().isEmpty()) {
        MostrarMensagem(QStringLiteral("990405"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MontarCabecalho();
    // Earlier results are dropped before searching, so a failure or an empty result leaves none to
    // return.
    registros_.clear();
    QString codigo;
    std::vector<TLinhaLocalizacao> linhas;
    const bool ok = PesquisarCadastro(ChaveEscolhida(), ProcurarPor(), edtConteudo->text(), linhas, &codigo);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The search's code is prefixed with "99" to form the message code.
        MostrarMensagem(QStringLiteral("99") + codigo, tmErro, kBotoesOK, bmOK);
        return;
    }
    if (linhas.empty()) {
        MostrarMensagem(QStringLiteral("990092"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    // One extra row because results start at row 1.
    grdResultado->DefinirLinhas(static_cast<int>(linhas.size()) + 1);
    for (size_t i = 0; i < linhas.size(); ++i)
        for (int c = 0; c < linhas[i].Colunas.size(); ++c)
            grdResultado->DefinirCelula(c, static_cast<int>(i) + 1, linhas[i].Colunas[c]);
    registros_ = std::move(linhas);
    // Columns start from the widths above and only grow to fit the rows, the name columns up to
    // kLarguraNome.
    AjustarColunasMinimo(grdResultado, LargurasResultado(ProcurarPor()), kLarguraNome);
    AjustarJanelaAGrade(this, grdResultado);
    grdResultado->IrParaCelula(0, 1);
    grdResultado->setFocus();
    // After results, Enter closes the dialog, which returns the current row.
    btnFechar->setDefault(true);
}

void TfrmLocalizar::done(int r) {
    // However it closes, the current row is the answer.
    resultado_ = {};
    const int linha = grdResultado->LinhaAtual();
    if (!registros_.empty()) {
        // A current row outside 1 to size, such as the first row or -1, falls back to the first
        // record; with current row 3 the answer is registros_[2].
        const size_t i = linha >= 1 && linha <= static_cast<int>(registros_.size()) ? static_cast<size_t>(linha - 1) : 0;
        resultado_ = registros_[i].Registro;
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------- key dialogs

TfrmLocalizaPadrao::TfrmLocalizaPadrao(QWidget* pai) : QDialog(pai) {
    setWindowTitle(QStringLiteral("Localizar ..."));
    edtInscricao = new QLineEdit;
    edtInscricao->setObjectName(QStringLiteral("edtInscricao"));
    edtNome = new QLineEdit;
    edtNome->setObjectName(QStringLiteral("edtNome"));
    lblInscricao = new QLabel(QStringLiteral("Inscrição"));
    lblNome = new QLabel(QStringLiteral("Nome"));
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"));
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnLocalizar->setDefault(true);
    btnLocalizar->setEnabled(false);
    formulario_ = new QFormLayout;
    formulario_->addRow(lblInscricao, edtInscricao);
    formulario_->addRow(lblNome, edtNome);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnLocalizar);
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(formulario_);
    l->addStretch(1);
    l->addLayout(botoes);
    // Typing in the registration keeps digits only and empties the name; typing a name empties the
    // registration, so only one criterion is filled at a time.
    SoDigitos(edtInscricao, edtNome);
    Esvazia(edtNome, edtInscricao);
    connect(btnLocalizar, &QPushButton::clicked, this, [this] {
        // Confirmado tells the caller which button closed the dialog.
        Confirmado = true;
        accept();
    });
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        Confirmado = false;
        reject();
    });
    for (QLineEdit* e : {edtInscricao, edtNome}) connect(e, &QLineEdit::textChanged, this, [this] { AtualizarBotao(); });
}

bool TfrmLocalizaPadrao::PodeLocalizar() const { return !edtInscricao->text().isEmpty() || !edtNome->text().isEmpty(); }

void TfrmLocalizaPadrao::AtualizarBotao() { btnLocalizar->setEnabled(PodeLocalizar()); }

void TfrmLocalizaPadrao::SoDigitos(QLineEdit* campo, QLineEdit* esvaziar) {
    // insert replaces any earlier rule for the same field.
    regras_.insert(campo, {true, esvaziar});
    campo->installEventFilter(this);
}

void TfrmLocalizaPadrao::Esvazia(QLineEdit* campo, QLineEdit* esvaziar) {
    regras_.insert(campo, {false, esvaziar});
    campo->installEventFilter(this);
}

bool TfrmLocalizaPadrao::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && regras_.contains(objeto)) {
        const auto [digitos, esvaziar] = regras_.value(objeto);
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (digitos) {
            int codigo = tecla->key();
            // A printable key is passed by its character code, Backspace as 8 and Tab as 9;
            // FiltrarTeclaNumerica returning 0 means the key is dropped.
            if (!tecla->text().isEmpty() && tecla->text()[0].isPrint()) codigo = tecla->text()[0].unicode();
            else if (tecla->key() == Qt::Key_Backspace) codigo = 8;
            else if (tecla->key() == Qt::Key_Tab) codigo = 9;
            else return QDialog::eventFilter(objeto, evento);  // arrows, delete: the field's own
            if (Utilitarios.FiltrarTeclaNumerica(codigo) == 0) return true;  // swallowed
        }
        // Any key with text that passed the digit rule empties the paired field before the key
        // reaches its own field.
        if (esvaziar && !tecla->text().isEmpty()) esvaziar->clear();
    }
    return QDialog::eventFilter(objeto, evento);
}

TfrmLocalizaEmpresa::TfrmLocalizaEmpresa(int modo, QWidget* pai) : TfrmLocalizaPadrao(pai) {
    setObjectName(QStringLiteral("frmLocalizaEmpresa"));
    setWindowTitle(QStringLiteral("Localizar Empresa"));
    lblNome->setText(QStringLiteral("Razão Social"));
    edtInscricao->setMaxLength(14);
    edtNome->setMaxLength(70);
    edtPis = new QLineEdit;
    edtPis->setObjectName(QStringLiteral("edtPis"));
    edtPis->setMaxLength(11);
    lblPis = new QLabel(QStringLiteral("PIS/PASEP"));
    formulario_->addRow(lblPis, edtPis);
    // The PIS field takes digits only and also empties the name.
    SoDigitos(edtPis, edtNome);
    connect(edtPis, &QLineEdit::textChanged, this, [this] { AtualizarBotao(); });
    // modo 1 shows the registration only, 2 adds the name, 3 also adds PIS; the height follows as
    // 107, 146 or 187.
    const bool nome = modo >= 2, pis = modo >= 3;
    lblNome->setVisible(nome);
    edtNome->setVisible(nome);
    lblPis->setVisible(pis);
    edtPis->setVisible(pis);
    resize(360, modo <= 1 ? 107 : modo == 2 ? 146 : 187);
}

// A PIS alone is also enough to enable the search.
bool TfrmLocalizaEmpresa::PodeLocalizar() const { return TfrmLocalizaPadrao::PodeLocalizar() || !edtPis->text().isEmpty(); }

QString TfrmLocalizaEmpresa::MontarChave() const { return ChaveEmpresa(edtInscricao->text(), edtNome->text(), edtPis->text()); }

TfrmLocalizaTrabalhador::TfrmLocalizaTrabalhador(QWidget* pai) : TfrmLocalizaPadrao(pai) {
    setObjectName(QStringLiteral("frmLocalizaTrabalhador"));
    setWindowTitle(QStringLiteral("Localizar Trabalhador"));
    lblInscricao->setText(QStringLiteral("PIS/PASEP"));
    edtInscricao->setMaxLength(11);
    edtNome->setMaxLength(70);
}

QString TfrmLocalizaTrabalhador::MontarChave() const { return ChaveTrabalhador(edtInscricao->text(), edtNome->text()); }

TfrmLocalizaProtocolo::TfrmLocalizaProtocolo(int modo, QWidget* pai) : TfrmLocalizaPadrao(pai) {
    setObjectName(QStringLiteral("frmLocalizaProtocolo"));
    setWindowTitle(QStringLiteral("Localizar Protocolo"));
    edtProtocolo = new QLineEdit;
    edtProtocolo->setObjectName(QStringLiteral("edtProtocolo"));
    // The mask makes letters upper case and shows blanks as spaces between the dot-separated
    // groups.
    edtProtocolo->setInputMask(QStringLiteral(">nnnnnnnn.nnnnnnnn.nnnnnnnn.nnnnnnnn; "));
    formulario_->insertRow(0, QStringLiteral("Protocolo"), edtProtocolo);
    edtInscricao->setMaxLength(14);
    edtPis = new QLineEdit;
    edtPis->setObjectName(QStringLiteral("edtPis"));
    edtPis->setMaxLength(11);
    lblPis = new QLabel(QStringLiteral("PIS/PASEP"));
    formulario_->addRow(lblPis, edtPis);
    lblNome->hide();
    edtNome->hide();
    // Typing a protocol empties the registration; the name field is hidden in this dialog.
    Esvazia(edtProtocolo, edtInscricao);
    // PIS is digits only and empties no other field.
    SoDigitos(edtPis, nullptr);
    for (QLineEdit* e : {edtProtocolo, edtPis}) connect(e, &QLineEdit::textChanged, this, [this] { AtualizarBotao(); });
    // PIS is offered only in modo 2, which also sets the taller height.
    lblPis->setVisible(modo == 2);
    edtPis->setVisible(modo == 2);
    resize(360, modo == 2 ? 186 : 146);
}

bool TfrmLocalizaProtocolo::PodeLocalizar() const {
    // The protocol's displayed text keeps the mask's dots and blanks when empty, so it is reduced
    // by ProtocoloSemPontos before the emptiness test.
    return !ProtocoloSemPontos(edtProtocolo->displayText()).isEmpty() || !edtPis->text().isEmpty() ||
           !edtInscricao->text().isEmpty();
}

QString TfrmLocalizaProtocolo::MontarChave() const {
    return ChaveProtocolo(edtProtocolo->displayText(), edtInscricao->text(), edtPis->text());
}

// ---------------------------------------------------------------- openers

TResultadoLocalizacao LocalizarCadastro(QWidget* pai) {
    TfrmLocalizar d(pai);
    d.exec();
    // A result is returned however the dialog closed, because done fills it in every case.
    return d.Resultado();
}

QString SolicitarChaveEmpresa(int modo, QWidget* pai) {
    TfrmLocalizaEmpresa d(modo, pai);
    d.exec();
    return d.Chave();
}

QString SolicitarChaveTrabalhador(QWidget* pai) {
    TfrmLocalizaTrabalhador d(pai);
    d.exec();
    return d.Chave();
}

QString SolicitarChaveProtocolo(int modo, QWidget* pai) {
    TfrmLocalizaProtocolo d(modo, pai);
    d.exec();
    return d.Chave();
}

// Opens the company dialog with all three fields and splits its key with DividirChave.
TRegLocalizar SolicitarLocalizacao(QWidget* pai) { return DividirChave(SolicitarChaveEmpresa(3, pai)); }

}  // namespace kdvl
