// Fuzz target: the consignee-institution list reader over any bytes, with and
// without a declared charset. No database. An accepted list holds each code
// once, five digits, with a description the database can store as it is; a
// refused one holds nothing and names its cause.
#include "core/Win1252.h"
#include "maintenance/DownloadConsignatarias.h"

#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace kdvl;
    const QByteArray corpo(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    static const QByteArray kTipos[] = {QByteArray(), "text/plain", "text/plain; charset=utf-8",
                                        "text/plain; charset=\"UTF-16\"", "text/plain; charset=windows-1252", "text/html"};
    for (const QByteArray& tipo : kTipos) {
        const TListaConsignatarias lista = LerListaConsignatarias(corpo, tipo);
        if (!lista.CodigoCausa.isEmpty()) {
            if (!lista.Instituicoes.empty()) __builtin_trap();
            continue;
        }
        if (lista.Instituicoes.empty()) __builtin_trap();
        QSet<QString> codigos;
        for (const auto& inst : lista.Instituicoes) {
            if (inst.Codigo.size() != 5 || codigos.contains(inst.Codigo)) __builtin_trap();
            for (const QChar c : inst.Codigo)
                if (c < u'0' || c > u'9') __builtin_trap();
            codigos.insert(inst.Codigo);
            if (inst.Descricao.isEmpty() || inst.Descricao.size() > 70 || inst.Descricao != inst.Descricao.trimmed() ||
                !RepresentavelWin1252(inst.Descricao))
                __builtin_trap();
        }
    }
    return 0;
}
