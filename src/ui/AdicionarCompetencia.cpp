/*
 * Builds a modal dialog with a month combo, a year combo and a pay field. On Salvar it asks the
 * TComplementoSaldo given to the constructor to validate the new month for the dialog's group.
 * Only when that passes does it keep "MM/YYYY" and the pay and accept, so callers should read
 * Competencia and Remuneracao only after exec returns Accepted. A refusal shows a message built
 * from the group and the complement's CodigoMensagem, then moves focus to the field that code
 * points at.
 */
#include "ui/AdicionarCompetencia.h"

#include "calculation/ComplementoSaldo.h"
#include "ui/FloatEdit.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kdvl {

TfrmAdicionarCompetencia::TfrmAdicionarCompetencia(TComplementoSaldo& complemento, int grupo, QWidget* parent)
    : QDialog(parent), complemento_(complemento), grupo_(grupo) {
    setObjectName(QStringLiteral("TfrmAdicionarCompetencia"));
    setWindowTitle(QStringLiteral("Adicionar Competência"));

    cmbMes = new QComboBox(this);
    cmbMes->setObjectName(QStringLiteral("cmbMes"));
    // Months are padded to two digits, so 3 becomes "03" and the kept text has the "MM/YYYY"
    // shape.
    for (int m = 1; m <= 12; ++m) cmbMes->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // Index -1 leaves the combo blank, so an untouched month reaches the validator as an empty
    // string rather than as "01".
    cmbMes->setCurrentIndex(-1);
    cmbAno = new QComboBox(this);
    cmbAno->setObjectName(QStringLiteral("cmbAno"));
    // Years run from 1967 to the current year of the system clock; the combo also starts blank.
    for (int a = 1967; a <= QDate::currentDate().year(); ++a) cmbAno->addItem(QString::number(a));
    cmbAno->setCurrentIndex(-1);
    edtRemuneracao = new TFloatEdit(this);
    edtRemuneracao->setObjectName(QStringLiteral("edtRemuneracao"));
    edtRemuneracao->DefinirFormatoValor(fNumero);
    edtRemuneracao->DefinirMax(999999999999999.0);

    auto* campos = new QFormLayout;
    auto* competencia = new QHBoxLayout;
    competencia->addWidget(cmbMes);
    competencia->addWidget(cmbAno);
    campos->addRow(QStringLiteral("Mês de Competência"), competencia);
    campos->addRow(QStringLiteral("Remuneração"), edtRemuneracao);

    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    // Neither button is auto-default, so pressing Enter in a field does not press Salvar or
    // Cancelar.
    btnSalvar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(btnSalvar, &QPushButton::clicked, this, &TfrmAdicionarCompetencia::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAdicionarCompetencia::btnSalvarClick() {
    // A combo with no selection gives an empty string, which the validator rejects with its own
    // code.
    const QString mes = cmbMes->currentIndex() >= 0 ? cmbMes->currentText() : QString();
    const QString ano = cmbAno->currentIndex() >= 0 ? cmbAno->currentText() : QString();
    const double valor = edtRemuneracao->Valor();
    if (!complemento_.ValidarNovaCompetencia(grupo_, mes, ano, valor)) {
        const QString codigo = complemento_.CodigoMensagem;
        // The message code is 42 plus the group followed by the complement's code, e.g. group 1
        // with "0278" gives "430278".
        Exibir(QString::number(42 + grupo_) + codigo, tmErro, kBotoesOK, {}, bmOK);
        // Code 0278 points at the month and 0274 at the pay; any other refused code points at the
        // year.
        if (codigo == QStringLiteral("0278")) cmbMes->setFocus();
        else if (codigo == QStringLiteral("0274")) edtRemuneracao->setFocus();
        else cmbAno->setFocus();
        return;
    }
    // Set only after validation, so a cancelled or refused dialog keeps an empty competency and a
    // pay of 0.
    competencia_ = mes + u'/' + ano;
    remuneracao_ = valor;
    accept();
}

}  // namespace kdvl
