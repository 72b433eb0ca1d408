/*
 * Clears the five address fields so the object can take another row.
 */
#include "register/Endereco.h"

namespace kdvl {

void TEndereco::Limpar() {
    Logradouro.clear();
    Bairro.clear();
    Cidade.clear();
    CEP.clear();
    UF.clear();
}

}  // namespace kdvl
