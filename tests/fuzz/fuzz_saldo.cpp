// Fuzz target: the structure, totals and field passes of the bank's balance
// file over any bytes. No database: inconsistencies are only counted, the rules
// run over empty reference tables and an empty register.
#include "exchange/ArqCargaSaldo.h"
#include "register/RegrasCadastro.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

class TCargaSemBanco : public kdvl::TArqCargaSaldo {
public:
    int Registradas = 0;
    void IncluirInconsistencia(const kdvl::TDadosInconsistencia& dados) override {
        RegistroValido = false;
        SemDivergencia = false;
        ++Registradas;
    }

protected:
    void CarregarRegras() override {
        referencias_ = std::make_unique<kdvl::TReferenciasMemoria>();
        regras_ = std::make_unique<kdvl::TRegrasCadastro>(*referencias_);
    }
    void CarregarVinculos() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    TCargaSemBanco carga;
    carga.Linhas = kdvl::DividirLinhas(bytes);
    carga.Reiniciar();
    const bool estrutura = carga.ValidarEstrutura();
    if (estrutura) carga.ValidarRegistros();
    // A sound structure has a header, an establishment and a trailer.
    if (estrutura && (carga.Linhas.size() < 3 || !carga.Linhas.first().startsWith(u'0') || !carga.Linhas.last().startsWith(u'9')))
        __builtin_trap();
    // With an empty register no account can be written or held.
    if (carga.ContasPendentes()) __builtin_trap();
    return 0;
}
