// envelope build|show|extract: the envelope the bank receives, without the database.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"
#include "core/Saida.h"

#include "core/Mensagens.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/EnvelopeZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>

namespace kdvl::cli {
namespace {

// Tabs and line breaks become spaces so a stamp value cannot break the tab-separated columns.
QString SemQuebras(QString s) {
    for (QChar& c : s)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    return s;
}

// build OUT --field NAME=VALUE ... FILE...
int Construir(const QStringList& args) {
    // The first argument is the output. After it, --field pairs and content files may come in any
    // order, and the fields keep their order.
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe o envelope a gravar.")};
    const QString pedido = args.first();
    TCamposEnvelope campos;
    QStringList arquivos;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--field")) {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("--field precisa de NOME=VALOR.")};
            const QString campo = args[++i];
            const qsizetype igual = campo.indexOf(u'=');
            // The name is split at the first '=': a missing '=' or an empty name is refused.
            // "A=b=c" gives name "A" and value "b=c", and the value may be empty.
            if (igual <= 0) throw EUso{QStringLiteral("Campo inválido: %1 (NOME=VALOR)").arg(campo)};
            campos.append({campo.left(igual), campo.mid(igual + 1)});
        } else {
            arquivos.append(args[i]);
        }
    }
    if (arquivos.isEmpty()) throw EUso{QStringLiteral("Informe ao menos um arquivo de conteúdo.")};
    // An output destination that is not accepted ends with the refused exit code.
    const auto destino = DestinoOuRecusa(pedido);
    if (!destino) return kSaidaRecusada;
    const QString saida = *destino;
    // Every content file is checked as a regular file before any copy is made.
    for (const QString& arquivo : arquivos)
        if (!QFileInfo(arquivo).isFile()) return RecusarCodigo(QStringLiteral("0595"), {arquivo});

    // The envelope operation deletes its content files: it works on copies, in
    // a scratch folder of the system's (this command runs without the program
    // folder), never beside the user's output.
    const QFileInfo infoSaida(saida);
    // QTemporaryDir removes its folder when it goes out of scope, so the copies go away on every
    // return path.
    QTemporaryDir trabalho(QDir::temp().filePath(QStringLiteral("kdvl-envelope-XXXXXX")));
    if (!trabalho.isValid()) return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = QStringLiteral("0491"), .detalhe = trabalho.errorString()});
    QStringList nomes;
    QSet<QString> vistos;
    for (const QString& arquivo : arquivos) {
        const QFileInfo info(arquivo);
        const QString nome = info.fileName();
        if (!NomeConteudoSeguro(nome)) return RecusarCodigo(QStringLiteral("0594"), {nome});
        // Only the file name is kept and names are compared case-folded. So "a.txt" and "A.TXT",
        // or two files with the same name in different folders, are refused as repeats.
        if (vistos.contains(nome.toCaseFolded()))
            return EscreverRecusa({.forma = TFormaRecusa::Embutido,
                                   .codigo = QStringLiteral("0489"),
                                   .detalhe = QStringLiteral("nome repetido: %1").arg(nome)});
        vistos.insert(nome.toCaseFolded());
        if (!QFile::copy(info.absoluteFilePath(), QDir(trabalho.path()).filePath(nome)))
            return EscreverRecusa({.forma = TFormaRecusa::Embutido,
                                   .codigo = QStringLiteral("0489"),
                                   .detalhe = QStringLiteral("não foi possível copiar %1").arg(arquivo)});
        nomes.append(nome);
    }
    const QString nomeEnvelope = infoSaida.fileName();
    // The envelope is written into the same scratch folder as the copies, so its name must differ
    // from every content name.
    if (vistos.contains(nomeEnvelope.toCaseFolded()))
        return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = QStringLiteral("0491"), .detalhe = QStringLiteral("o envelope tem o nome de um arquivo de conteúdo")});
    QString codigoErro;
    // GerarEnvelope works inside the scratch folder, and only its result is placed at the
    // destination afterwards.
    if (!GerarEnvelope(trabalho.path(), nomeEnvelope, campos, nomes, &codigoErro))
        return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = codigoErro});
    if (!ColocarNoDestino(QDir(trabalho.path()).filePath(nomeEnvelope), saida))
        return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = QStringLiteral("0491"), .detalhe = QStringLiteral("não foi possível gravar %1").arg(saida)});
    Escrever(QStringLiteral("Envelope gravado: %1 (%2 arquivo(s), %3 campo(s) de negócio).")
                 .arg(saida)
                 .arg(nomes.size())
                 .arg(campos.size()));
    return 0;
}

// The envelope checked as the bank's library checks it: empty when valid, else
// the failure code and the library's result.
QString ValidarEnvelopeArquivo(const QString& envelope, int* resultado) {
    // The three steps stop at the first failure, which leaves CodigoErro and ResultadoBiblioteca
    // set. *resultado is written only on failure, so callers start it at 0.
    TEnvelopadorQTX env;
    env.Caminho = envelope;
    env.PastaTrabalho = QFileInfo(envelope).absolutePath();
    if (env.IniciarEnvelopador() && env.CriarHandle() && env.ValidarEnvelope()) return QString();
    *resultado = env.ResultadoBiblioteca;
    return env.CodigoErro;
}

// show ENV: "valid" or the failure code, then the stamp fields and the content files.
int Mostrar(const QStringList& args) {
    if (args.size() != 1) throw EUso{QStringLiteral("Informe o envelope.")};
    const QString envelope = QFileInfo(args.first()).absoluteFilePath();
    int resultado = 0;
    // Validation runs first, and its line ("valid" or the code) is printed before the stamp.
    const QString codigo = ValidarEnvelopeArquivo(envelope, &resultado);
    Escrever(codigo.isEmpty() ? QStringLiteral("valid") : codigo);
    // What the stamp says is shown even for a tampered content file; the
    // reader is bounded and checks the archive's names first.
    TConteudoEnvelope conteudo;
    // The stamp's fields and files are listed only when it reads with feNenhuma, whatever the
    // validation said.
    if (LerSeloEnvelope(envelope, &conteudo) == feNenhuma) {
        for (const TCampoSelo& c : conteudo.Campos)
            Escrever(QStringLiteral("%1\t%2\t%3").arg(SemQuebras(c.Chave)).arg(c.Indice).arg(SemQuebras(c.Valor)));
        for (const TArquivoEnvelope& a : conteudo.Arquivos)
            Escrever(QStringLiteral("file\t%1\t%2").arg(SemQuebras(a.Nome)).arg(a.Bytes));
    }
    if (codigo.isEmpty()) return 0;
    // Exit 0 only for a valid envelope. The library's description is added only when its result is
    // not zero.
    return EscreverRecusa({.forma = TFormaRecusa::Embutido,
                           .codigo = codigo,
                           .detalhe = resultado ? DescreverFalhaEnvelope(resultado) : QString()});
}

// extract ENV NAME DIR
int Extrair(const QStringList& args) {
    if (args.size() != 3) throw EUso{QStringLiteral("Informe o envelope, o nome do arquivo e a pasta.")};
    const QString envelope = QFileInfo(args[0]).absoluteFilePath();
    // The checks run in order: the name, the destination folder, the envelope file, its validity,
    // the name in the stamp, and then the extraction.
    if (!NomeConteudoSeguro(args[1])) return RecusarCodigo(QStringLiteral("0594"), {args[1]});
    const TDestinoSaida alvo = ConferirPasta(args[2]);
    if (!alvo.Ok()) return RecusarCodigo(alvo.Codigo, alvo.Valores);
    const QString pasta = alvo.Caminho;
    if (!QFileInfo(envelope).isFile()) return RecusarCodigo(QStringLiteral("0595"), {args[0]});
    // An envelope that is not valid says why, as show does.
    int resultado = 0;
    const QString codigo = ValidarEnvelopeArquivo(envelope, &resultado);
    if (!codigo.isEmpty()) return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = codigo, .detalhe = resultado ? DescreverFalhaEnvelope(resultado) : QString()});
    TConteudoEnvelope conteudo;
    // When the stamp cannot be read, the membership check is skipped and the extraction itself
    // decides.
    if (LerSeloEnvelope(envelope, &conteudo) == feNenhuma && !conteudo.Arquivo(args[1]))
        return RecusarCodigo(QStringLiteral("0593"), {args[1]});
    QString codigoErro;
    if (!ExtrairArquivoEnvelope(envelope, QString(), args[1], pasta, &codigoErro))
        return EscreverRecusa({.forma = TFormaRecusa::Embutido, .codigo = codigoErro});
    const QString destino = QDir(pasta).filePath(args[1]);
    // The size is read from the file just written in the folder.
    Escrever(QStringLiteral("%1 gravado (%2 bytes).").arg(destino).arg(QFileInfo(destino).size()));
    return 0;
}

// The first argument picks the subcommand, and the remaining arguments are passed on to it.
int Envelope(const QStringList& args) {
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe build, show ou extract.")};
    const QString sub = args.first();
    if (sub == QStringLiteral("build")) return Construir(args.mid(1));
    if (sub == QStringLiteral("show")) return Mostrar(args.mid(1));
    if (sub == QStringLiteral("extract")) return Extrair(args.mid(1));
    throw EUso{QStringLiteral("Subcomando desconhecido: %1").arg(sub)};
}

const TRegistroComando kEnvelope{
    {QStringLiteral("envelope"),
     QStringLiteral("build SAIDA.KDV [--field NOME=VALOR ...] ARQUIVO... | show ENVELOPE | extract ENVELOPE NOME PASTA"),
     QStringLiteral("Grava um envelope com os arquivos e os campos de negócio do selo; mostra se um envelope é válido, "
                    "seus campos (CHAVE, ÍNDICE, VALOR) e arquivos (file, NOME, BYTES); grava um arquivo do envelope na "
                    "pasta."),
     false, Envelope}};

}  // namespace
}  // namespace kdvl::cli
