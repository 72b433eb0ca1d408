/*
 * Gives the worker-frame tests one shared set of valid entries. Escolher picks combo items by code
 * prefix, and Preencher uses it together with setText and DefinirData to fill TfrmFuncionarios.
 * FuncionariosTest fills the form with Preencher and then spoils one field or changes the
 * category, so these values must keep passing validation.
 */
#pragma once
// A valid worker form for the screen tests (the values of PreencherValido).
#include "ui/ComboBoxPesqRef.h"
#include "ui/DataEdicao.h"
#include "ui/Edicao.h"
#include "ui/FloatEdit.h"
#include "ui/Funcionarios.h"
#include "../register/CadastroTeste.h"

#include <QComboBox>

namespace kdvl::teste {

// Matches by prefix, so "01" selects an item such as "01 - Empregado". Empty text or no match
// gives index -1, which clears the selection, and an editable combo then shows the raw text.
inline void Escolher(QComboBox* lista, const QString& texto) {
    const int i = texto.isEmpty() ? -1 : lista->findText(texto, Qt::MatchStartsWith);
    lista->setCurrentIndex(i);
    if (lista->isEditable()) lista->setEditText(i >= 0 ? lista->itemText(i) : texto);
}

// A valid category-1 link, as PreencherValido has it.
inline void Preencher(TfrmFuncionarios& f) {
    // kPisA and the admission date 2015-03-02 are also the link key that FuncionariosTest builds
    // for ExibirVinculo and in its SQL, so changing either breaks those lookups.
    f.edtPis->setText(kPisA);
    f.dtAdmissao->DefinirData(Dia(2015, 3, 2));
    Escolher(f.cmbCategoria, QStringLiteral("01"));
    f.dtOpcao->DefinirData(Dia(2015, 3, 2));
    f.edtNome->setText(QStringLiteral("JOSE DA SILVA"));
    Escolher(f.cmbSexo, QStringLiteral("1"));
    Escolher(f.cmbGrauInstrucao, QStringLiteral("05"));
    f.edtCpf->setText(QStringLiteral("52998224725"));
    Escolher(f.cmbCBO, QStringLiteral("001111"));
    f.edtCtps->setText(QStringLiteral("1234567"));
    f.edtSerie->setText(QStringLiteral("12345"));
    f.dtNascimento->DefinirData(Dia(1980, 5, 10));
    Escolher(f.cmbMovimentacao, QStringLiteral("I1"));
    f.dtMovimentacao->DefinirData(Dia(2023, 6, 15));
    Escolher(f.cmbAvisoPrevio, QStringLiteral("1"));
    f.dtInicioAviso->DefinirData(Dia(2023, 5, 16));
    f.edtHoras->setText(QStringLiteral("44"));
    Escolher(f.cmbSaque, QStringLiteral("01"));
    f.edtRemuneracaoAnterior->DefinirValor(3000);
    f.edtRemuneracaoRescisao->DefinirValor(1500.5);
}

}  // namespace kdvl::teste
