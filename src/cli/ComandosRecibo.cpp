// register-protocol: records the protocol of a signed receipt against its file.
// files: the list of generated files; files repack / files delete: the list
// screen's "&Salvar Arquivo" and "Excl&uir".
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "exchange/ArquivosGerados.h"
#include "exchange/ReciboProtocolo.h"

#include <QDate>
#include <QFileInfo>

namespace kdvl::cli {
namespace {

// Arguments are parsed in one pass. `--envelope` takes the argument after it, any other argument
// starting with "--" is refused, the first bare argument is the receipt and a second bare argument
// is refused. So `RECIBO.xml --envelope E.KDV` and `--envelope E.KDV RECIBO.xml` parse the same
// way.
int RegisterProtocol(const QStringList& args) {
    QString recibo, envelope;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--envelope")) {
            // The bound check comes before `++i`, so a trailing `--envelope` is reported as a
            // usage error instead of reading past the end of the list.
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o envelope de --envelope.")};
            envelope = args[++i];
        } else if (a.startsWith(QStringLiteral("--"))) {
            throw EUso{QStringLiteral("Opção desconhecida: ") + a};
        } else if (recibo.isEmpty()) {
            recibo = a;
        } else {
            throw EUso{QStringLiteral("Argumento a mais: ") + a};
        }
    }
    // The loop uses emptiness to tell whether a receipt was seen, so an empty argument ("") leaves
    // `recibo` unset and fails here unless a later bare argument fills it.
    if (recibo.isEmpty()) throw EUso{QStringLiteral("Informe o recibo de protocolo (RECIBO.xml).")};

    TRegistroProtocolo registro;
    registro.CaminhoRecibo = recibo;
    // The envelope path is made absolute only when one was given. The empty QString otherwise
    // leaves `RegistrarProtocolo` to fall back on the receipt's own envelope, as the help text
    // describes.
    registro.CaminhoEnvelope = envelope.isEmpty() ? QString() : QFileInfo(envelope).absoluteFilePath();
    // On refusal the registry's message code gets the prefix "FE" and its values are passed on.
    // Whatever `EscreverRecusa` returns becomes the command's exit code.
    if (!registro.RegistrarProtocolo()) {
        EscreverErro(QStringLiteral("Protocolo não registrado:"));
        return EscreverRecusa({.forma = TFormaRecusa::Texto,
                               .codigo = QStringLiteral("FE") + registro.CodigoMensagem,
                               .valores = registro.ValoresMensagem});
    }
    // Success prints three key=value lines. The protocol date goes through `QDateDeData` and is
    // shown as dd/MM/yyyy.
    Escrever(QStringLiteral("identificador=") + registro.Recibo.Identificador);
    Escrever(QStringLiteral("protocolo=") + registro.Recibo.Protocolo);
    Escrever(QStringLiteral("data=") + QDateDeData(registro.Recibo.DataProtocolo).toString(QStringLiteral("dd/MM/yyyy")));
    // `GuiasDoEnvelope` set means the envelope's guias were compared with the stored file; this
    // note tells the user they were not kept.
    if (registro.GuiasDoEnvelope)
        Escrever(QStringLiteral("As guias do envelope conferem com o arquivo e não foram mantidas."));
    return 0;
}

// With no arguments the command lists the generated files. Otherwise the first argument picks the
// subcommand, and each subcommand demands an exact argument count.
int Files(const QStringList& args) {
    if (args.isEmpty()) {
        std::vector<TArquivoGerado> arquivos;
        QString codigo;
        // Listing failures prefix their code with "AE" and carry no message values.
        if (!ListarArquivosGerados(&arquivos, &codigo))
            return EscreverRecusa({.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("AE") + codigo});
        // Each line is tab-separated: type number, generation text, identifier, protocol, path. An
        // empty protocol still yields its tab, so the columns stay aligned.
        for (const TArquivoGerado& a : arquivos)
            Escrever(QString::number(a.Tipo) + u'\t' + a.GeracaoTexto() + u'\t' + a.Identificador + u'\t' + a.Protocolo +
                     u'\t' + a.Caminho);
        return 0;
    }
    const QString sub = args.first();
    if (sub == QStringLiteral("repack")) {
        // Exactly three arguments are needed: "repack", the identifier and the output envelope.
        if (args.size() != 3) throw EUso{QStringLiteral("Uso: files repack IDENTIFICADOR SAIDA.KDV")};
        // The output path is resolved before any work. A refused destination returns
        // `kSaidaRecusada` without touching the stored files.
        const auto destino = DestinoOuRecusa(args[2]);
        if (!destino) return kSaidaRecusada;
        TArquivosGerados arquivos;
        // `SalvarArquivo` failures also get the "AE" prefix together with their values. On success
        // `NovoCaminho` holds the path that was written and registered.
        if (!arquivos.SalvarArquivo(args[1], *destino))
            return EscreverRecusa({.forma = TFormaRecusa::Texto,
                                   .codigo = QStringLiteral("AE") + arquivos.CodigoMensagem,
                                   .valores = arquivos.ValoresMensagem});
        Escrever(QStringLiteral("Envelope gravado: ") + arquivos.NovoCaminho);
        return 0;
    }
    if (sub == QStringLiteral("delete")) {
        if (args.size() != 2) throw EUso{QStringLiteral("Uso: files delete IDENTIFICADOR")};
        TArquivosGerados arquivos;
        // Unlike repack, a delete refusal passes only the prefixed code, with no message values.
        if (!arquivos.Excluir(args[1]))
            return EscreverRecusa(
                {.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("AE") + arquivos.CodigoMensagem});
        Escrever(QStringLiteral("Arquivo excluído: ") + args[1]);
        return 0;
    }
    // Any other first argument, including one that looks like an option, is a usage error.
    throw EUso{QStringLiteral("Subcomando desconhecido: ") + sub};
}

const TRegistroComando kRegisterProtocol{
    {QStringLiteral("register-protocol"), QStringLiteral("RECIBO.xml [--envelope ENVELOPE.KDV]"),
     QStringLiteral("Lê o recibo de protocolo, verifica sua assinatura (o conteúdo assinado deve trazer o identificador e "
                    "o protocolo do recibo) e registra o protocolo e sua data no arquivo gerado. Imprime identificador=, "
                    "protocolo= e data=. Sem guias gravadas, as do envelope (o do recibo, ou --envelope) são conferidas "
                    "com o arquivo. Recusado: saída 1 com a mensagem, nada é registrado."),
     true, RegisterProtocol}};

const TRegistroComando kFiles{
    {QStringLiteral("files"), QStringLiteral("[repack IDENTIFICADOR SAIDA.KDV | delete IDENTIFICADOR]"),
     QStringLiteral("Sem argumentos, lista os arquivos gerados para envio, um por linha: "
                    "TIPO<TAB>GERAÇÃO dd/mm/aaaa hh:mm:ss<TAB>IDENTIFICADOR<TAB>PROTOCOLO<TAB>CAMINHO. "
                    "repack grava de novo o envelope de um arquivo rescisório a partir das linhas gravadas e registra o "
                    "novo caminho; delete exclui o arquivo, suas guias e suas linhas. Recusado: saída 1 com a mensagem."),
     true, Files}};

}  // namespace
}  // namespace kdvl::cli
