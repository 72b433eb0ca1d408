/*
 * Checks an output path before a command does any work: DestinoOuRecusa resolves it with
 * ResolverDestinoSaida and returns the path, or prints the refusal in embedded form through
 * RecusarCodigo and returns nothing.
 */
#include "cli/DestinoSaida.h"

#include "cli/Comandos.h"
#include "core/Saida.h"

namespace kdvl::cli {

int RecusarCodigo(const QString& codigo, const QStringList& valores) {
    return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = codigo, .valores = valores});
}

std::optional<QString> DestinoOuRecusa(const QString& caminho) {
    const TDestinoSaida d = ResolverDestinoSaida(caminho);
    if (d.Ok()) return d.Caminho;
    RecusarCodigo(d.Codigo, d.Valores);
    return std::nullopt;
}

}  // namespace kdvl::cli
