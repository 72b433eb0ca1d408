#pragma once
// A reader of outside input run with no database behind it (fuzz targets): an
// inconsistency is not recorded, it clears both validity flags, is counted and
// leaves its code in CodigoMensagem.
#include "core/Inconsistencia.h"

#include <QString>

template <class TLeitor>
class TLeitorSemBanco : public TLeitor {
public:
    int Recusadas = 0;
    void IncluirInconsistencia(const kdvl::TDadosInconsistencia& dados) override {
        this->RegistroValido = false;
        this->ImportacaoValida = false;
        this->CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
        ++Recusadas;
    }
};
