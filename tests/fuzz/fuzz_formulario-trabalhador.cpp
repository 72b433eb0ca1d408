// Fuzz target: the worker form of kdvl-cli (NAME=value lines) over any bytes.
// No database: only the reading. A form that is accepted writes back as a
// form that reads again to the same values.
#include "register/CadastroTrabalhador.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

QByteArray Texto(kdvl::TTrabalhador& t) {
    QStringList linhas;
    for (const auto& [nome, valor] : kdvl::CamposFormulario(t)) linhas << nome + u'=' + valor;
    return linhas.join(u'\n').toUtf8();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    kdvl::TTrabalhador t;
    double saldo = 0;
    QString erro;
    if (!kdvl::LerFormulario(bytes, t, &saldo, &erro)) {
        if (erro.isEmpty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const QByteArray escrito = Texto(t);
    kdvl::TTrabalhador relido;
    if (!kdvl::LerFormulario(escrito, relido, &saldo, &erro)) __builtin_trap();
    if (Texto(relido) != escrito) __builtin_trap();
    return 0;
}
