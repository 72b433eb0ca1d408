// envelope build|show|extract: the envelope the bank receives, without the database.
#include "cli/Comandos.h"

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

// The text of a code from the catalogue the program ships (the database is not opened).
QString TextoCodigo(const QString& codigo) {
    QFile f(QStringLiteral(":/db/mensagens.tsv"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString prefixo = codigo + u'\t';
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (linha.startsWith(prefixo)) return codigo + QStringLiteral(" - ") + linha.mid(prefixo.size()).trimmed();
        }
    }
    return codigo;
}

QString SemQuebras(QString s) {
    for (QChar& c : s)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    return s;
}

int Falha(const QString& codigo, const QString& detalhe = {}) {
    EscreverErro(detalhe.isEmpty() ? TextoCodigo(codigo) : TextoCodigo(codigo) + QStringLiteral(" (") + detalhe + u')');
    return 1;
}

// build OUT --field NAME=VALUE ... FILE...
int Construir(const QStringList& args) {
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe o envelope a gravar.")};
    const QString saida = QFileInfo(args.first()).absoluteFilePath();
    TCamposEnvelope campos;
    QStringList arquivos;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--field")) {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("--field precisa de NOME=VALOR.")};
            const QString campo = args[++i];
            const qsizetype igual = campo.indexOf(u'=');
            if (igual <= 0) throw EUso{QStringLiteral("Campo inválido: %1 (NOME=VALOR)").arg(campo)};
            campos.append({campo.left(igual), campo.mid(igual + 1)});
        } else {
            arquivos.append(args[i]);
        }
    }
    if (arquivos.isEmpty()) throw EUso{QStringLiteral("Informe ao menos um arquivo de conteúdo.")};

    // The envelope operation deletes its content files: it works on copies, in
    // a scratch folder beside the output so that the result is only renamed.
    const QFileInfo infoSaida(saida);
    if (!infoSaida.absoluteDir().exists())
        return Falha(QStringLiteral("0491"), QStringLiteral("pasta inexistente: %1").arg(infoSaida.absolutePath()));
    QTemporaryDir trabalho(infoSaida.absoluteDir().filePath(QStringLiteral(".envelope-XXXXXX")));
    if (!trabalho.isValid()) return Falha(QStringLiteral("0491"), trabalho.errorString());
    QStringList nomes;
    QSet<QString> vistos;
    for (const QString& arquivo : arquivos) {
        const QFileInfo info(arquivo);
        const QString nome = info.fileName();
        if (!info.isFile()) return Falha(QStringLiteral("0489"), QStringLiteral("arquivo não encontrado: %1").arg(arquivo));
        if (!NomeConteudoSeguro(nome)) return Falha(QStringLiteral("0489"), QStringLiteral("nome inválido: %1").arg(nome));
        if (vistos.contains(nome.toCaseFolded()))
            return Falha(QStringLiteral("0489"), QStringLiteral("nome repetido: %1").arg(nome));
        vistos.insert(nome.toCaseFolded());
        if (!QFile::copy(info.absoluteFilePath(), QDir(trabalho.path()).filePath(nome)))
            return Falha(QStringLiteral("0489"), QStringLiteral("não foi possível copiar %1").arg(arquivo));
        nomes.append(nome);
    }
    const QString nomeEnvelope = infoSaida.fileName();
    if (vistos.contains(nomeEnvelope.toCaseFolded()))
        return Falha(QStringLiteral("0491"), QStringLiteral("o envelope tem o nome de um arquivo de conteúdo"));
    QString codigoErro;
    if (!GerarEnvelope(trabalho.path(), nomeEnvelope, campos, nomes, &codigoErro)) return Falha(codigoErro);
    std::error_code erro;
    std::filesystem::rename(QFile::encodeName(QDir(trabalho.path()).filePath(nomeEnvelope)).toStdString(),
                            QFile::encodeName(saida).toStdString(), erro);
    if (erro) return Falha(QStringLiteral("0491"), QString::fromStdString(erro.message()));
    Escrever(QStringLiteral("Envelope gravado: %1 (%2 arquivo(s), %3 campo(s) de negócio).")
                 .arg(saida)
                 .arg(nomes.size())
                 .arg(campos.size()));
    return 0;
}

// show ENV: "valid" or the failure code, then the stamp fields and the content files.
int Mostrar(const QStringList& args) {
    if (args.size() != 1) throw EUso{QStringLiteral("Informe o envelope.")};
    const QString envelope = QFileInfo(args.first()).absoluteFilePath();
    QString codigo;
    int resultado = 0;
    {
        TEnvelopadorQTX env;
        env.Caminho = envelope;
        env.PastaTrabalho = QFileInfo(envelope).absolutePath();
        if (!env.IniciarEnvelopador() || !env.CriarHandle() || !env.ValidarEnvelope()) {
            codigo = env.CodigoErro;
            resultado = env.ResultadoBiblioteca;
        }
    }
    Escrever(codigo.isEmpty() ? QStringLiteral("valid") : codigo);
    // What the stamp says is shown even for a tampered content file; the
    // reader is bounded and checks the archive's names first.
    TConteudoEnvelope conteudo;
    if (LerSeloEnvelope(envelope, &conteudo) == feNenhuma) {
        for (const TCampoSelo& c : conteudo.Campos)
            Escrever(QStringLiteral("%1\t%2\t%3").arg(SemQuebras(c.Chave)).arg(c.Indice).arg(SemQuebras(c.Valor)));
        for (const TArquivoEnvelope& a : conteudo.Arquivos)
            Escrever(QStringLiteral("file\t%1\t%2").arg(SemQuebras(a.Nome)).arg(a.Bytes));
    }
    if (codigo.isEmpty()) return 0;
    return Falha(codigo, resultado ? DescreverFalhaEnvelope(resultado) : QString());
}

// extract ENV NAME DIR
int Extrair(const QStringList& args) {
    if (args.size() != 3) throw EUso{QStringLiteral("Informe o envelope, o nome do arquivo e a pasta.")};
    const QString envelope = QFileInfo(args[0]).absoluteFilePath();
    const QString pasta = QFileInfo(args[2]).absoluteFilePath();
    if (!QFileInfo(pasta).isDir()) return Falha(QStringLiteral("0489"), QStringLiteral("pasta inexistente: %1").arg(args[2]));
    QString codigoErro;
    if (!ExtrairArquivoEnvelope(envelope, QString(), args[1], pasta, &codigoErro)) return Falha(codigoErro);
    const QString destino = QDir(pasta).filePath(args[1]);
    Escrever(QStringLiteral("%1 gravado (%2 bytes).").arg(destino).arg(QFileInfo(destino).size()));
    return 0;
}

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
