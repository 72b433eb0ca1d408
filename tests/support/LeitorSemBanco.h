#pragma once
// A reader of outside input run with no database behind it (fuzz targets): an
// inconsistency is not recorded, it clears both validity flags, is counted and
// leaves its code in CodigoMensagem.
#include <QString>

template <class TLeitor>
class TLeitorSemBanco : public TLeitor {
public:
    int Recusadas = 0;
    void IncluirInconsistencia(const QString&, const QString&, const QString&, const QString&, const QString&,
                               const QString&, const QString&, const QString&, const QString&, const QString&,
                               const QString&, const QString&, int numeroMensagem, int) override {
        this->RegistroValido = false;
        this->ImportacaoValida = false;
        this->CodigoMensagem = QString::number(numeroMensagem).rightJustified(4, u'0');
        ++Recusadas;
    }
};
