#pragma once
// Address of an employer row.
#include "core/Negocio.h"

namespace kdvl {

class TEndereco : public TNegocio {
public:
    TEndereco() { DefinirConsulta(); }
    QString Logradouro;
    QString Bairro;
    QString Cidade;
    QString CEP;
    QString UF;

    void Limpar();

protected:
    void DefinirConsulta() override { Limpar(); }
};

}  // namespace kdvl
