#include "ui/FramePadrao.h"

#include "ui/ComboBoxPesqRef.h"
#include "ui/DataEdicao.h"
#include "ui/FloatEdit.h"
#include "ui/Foco.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace kdvl {

int ModoEdicao = kModoVisualizacao;

namespace {

enum class TFiltro { Numeros, Letras, AlfaNumerico };

// Lets through only the characters a field accepts, typed or pasted. Under a
// mask its literals (/ . - and so on) and blanks are not the user's and pass.
class TValidadorCaracteres : public QValidator {
public:
    TValidadorCaracteres(QLineEdit* edit, TFiltro filtro) : QValidator(edit), edit_(edit), filtro_(filtro) {}

    State validate(QString& entrada, int&) const override {
        QString literais;
        if (!edit_->inputMask().isEmpty()) {
            QLineEdit vazio;
            vazio.setInputMask(edit_->inputMask());
            literais = vazio.displayText();
        }
        for (QChar c : entrada)
            if (!Aceito(c) && !literais.contains(c)) return Invalid;
        return Acceptable;
    }

private:
    bool Aceito(QChar c) const {
        const bool letra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digito = c >= u'0' && c <= u'9';
        switch (filtro_) {
        case TFiltro::Numeros: return digito;
        case TFiltro::Letras: return letra || c == u' ';
        case TFiltro::AlfaNumerico: return letra || digito || c == u' ';
        }
        return false;
    }

    QLineEdit* edit_;
    TFiltro filtro_;
};

// The key that fills a control also hands the focus on: the key is delivered
// first, then the focus moves.
class TFiltroAvancarCampo : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (repassando_ || evento->type() != QEvent::KeyPress) return false;
        auto* controle = qobject_cast<QWidget*>(objeto);
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (!controle || !ControleQuaseCheio(controle, tecla->key(), tecla->text())) return false;
        repassando_ = true;
        QCoreApplication::sendEvent(controle, evento);
        repassando_ = false;
        if (controle->hasFocus()) AvancarFoco(controle);
        return true;
    }

private:
    bool repassando_ = false;
};

}  // namespace

bool ControleQuaseCheio(QWidget* controle, int tecla, const QString& texto) {
    if (texto.isEmpty()) return false;  // only keys that type something
    if (auto* data = qobject_cast<TDataEdicao*>(controle))
        return data->displayText().trimmed().size() == data->maxLength() - 1;
    if (auto* valor = qobject_cast<TFloatEdit*>(controle))
        return valor->text().trimmed().size() == valor->maxLength() - 3;
    if (auto* edit = qobject_cast<QLineEdit*>(controle))
        return tecla != Qt::Key_Backspace && edit->displayText().trimmed().size() == edit->maxLength() - 1;
    if (auto* combo = qobject_cast<QComboBox*>(controle)) return combo->currentIndex() >= 0;
    return false;
}

TFramePadrao::TFramePadrao(QWidget* parent) : QFrame(parent) {
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    areaDados_ = new QWidget(this);
    principal->addWidget(areaDados_, 1);

    auto* painel = new QFrame(this);
    painel->setFrameShape(QFrame::StyledPanel);
    painelBotoes_ = new QHBoxLayout(painel);
    lblTitulo = new QLabel(painel);
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    lblTitulo->setFont(negrito);
    btnAlterar = new QPushButton(QStringLiteral("Al&terar"), painel);
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), painel);
    btnExcluir = new QPushButton(QStringLiteral("Excl&uir"), painel);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), painel);
    painelBotoes_->addWidget(lblTitulo);
    painelBotoes_->addStretch(1);
    // Salvar and Cancelar take the places of Alterar and Excluir.
    for (QPushButton* b : {btnAlterar, btnSalvar, btnExcluir, btnCancelar}) painelBotoes_->addWidget(b);
    principal->addWidget(painel);

    connect(btnAlterar, &QPushButton::clicked, this, [this] { btnAlterarClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });

    btnSalvar->hide();
    btnCancelar->hide();
    areaDados_->setEnabled(false);
}

void TFramePadrao::DefinirTitulo(const QString& titulo) { lblTitulo->setText(titulo); }

TJanelaCadastro* TFramePadrao::Janela() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* janela = dynamic_cast<TJanelaCadastro*>(w)) return janela;
    return nullptr;
}

void TFramePadrao::LimparCampos() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* valor = qobject_cast<TFloatEdit*>(w)) {
            valor->DefinirValor(0);
        } else if (auto* pesq = qobject_cast<TComboBoxPesqRef*>(w)) {
            pesq->setCurrentIndex(-1);
            if (pesq->isEditable()) pesq->setEditText(QString());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setCurrentIndex(-1);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The line edits inside combos and spin boxes belong to them.
            if (!qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                edit->clear();
        }
    }
}

void TFramePadrao::AlternarEdicao(bool ligado) {
    editando_ = !ligado;
    if (TJanelaCadastro* janela = Janela()) janela->HabilitarNavegacao(ligado);
    btnAlterar->setVisible(ligado);
    btnAlterar->setEnabled(ligado);
    btnExcluir->setVisible(ligado && PermiteExcluir);
    btnExcluir->setEnabled(ligado);
    btnSalvar->setVisible(!ligado);
    btnSalvar->setEnabled(!ligado);
    btnCancelar->setVisible(!ligado);
    btnCancelar->setEnabled(!ligado);
    areaDados_->setEnabled(!ligado);
}

void TFramePadrao::btnAlterarClick() {
    if (ModoEdicao != kModoInclusao) ModoEdicao = kModoAlteracao;
    else LimparCampos();
    AlternarEdicao(false);
}

void TFramePadrao::btnSalvarClick() {
    ModoEdicao = kModoVisualizacao;
    AlternarEdicao(true);
}

void TFramePadrao::btnCancelarClick() {
    ModoEdicao = kModoVisualizacao;
    AlternarEdicao(true);
    if (TJanelaCadastro* janela = Janela()) janela->ReexibirSelecao();
}

void TFramePadrao::MudaFoco(QWidget* controle) {
    static constexpr const char* kFiltro = "kdvl_avancar_campo";
    if (controle->property(kFiltro).toBool()) return;
    controle->setProperty(kFiltro, true);
    controle->installEventFilter(new TFiltroAvancarCampo(controle));
}

void TFramePadrao::mudaFocoEdit(QLineEdit* edit) {
    connect(edit, &QLineEdit::textChanged, edit, [edit] {
        const QString texto = edit->displayText();
        if (edit->hasFocus() && texto.size() == edit->maxLength() && texto.trimmed().size() == texto.size())
            AvancarFoco(edit);
    });
}

void TFramePadrao::MudaFocoCombo(TComboBoxPesqRef* combo) {
    connect(combo, &TComboBoxPesqRef::listaFechada, combo, [combo] {
        if (combo->currentIndex() >= 0) AvancarFoco(combo);
    });
}

void TFramePadrao::MudaFocoData(TDataEdicao* data) {
    connect(data, &QLineEdit::textChanged, data, [data] {
        const QString texto = data->displayText().trimmed();
        if (data->hasFocus() && texto.size() == 10 && data->maxLength() == 10 && DataDigitadaCompleta(texto))
            AvancarFoco(data);
    });
}

void TFramePadrao::SomenteNumeros(QLineEdit* edit) { edit->setValidator(new TValidadorCaracteres(edit, TFiltro::Numeros)); }
void TFramePadrao::SomenteChr(QLineEdit* edit) { edit->setValidator(new TValidadorCaracteres(edit, TFiltro::Letras)); }
void TFramePadrao::SomenteAlfaNumerico(QLineEdit* edit) {
    edit->setValidator(new TValidadorCaracteres(edit, TFiltro::AlfaNumerico));
}
void TFramePadrao::SomenteNumeros(QComboBox* combo) {
    if (combo->lineEdit()) SomenteNumeros(combo->lineEdit());
}
void TFramePadrao::SomenteChr(QComboBox* combo) {
    if (combo->lineEdit()) SomenteChr(combo->lineEdit());
}
void TFramePadrao::SomenteAlfaNumerico(QComboBox* combo) {
    if (combo->lineEdit()) SomenteAlfaNumerico(combo->lineEdit());
}

}  // namespace kdvl
