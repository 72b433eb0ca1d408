/*
 * Fetches the bank's list of consignee institutions over HTTP or HTTPS, checks it, and merges it
 * into SFGTBT24_INSTITUICAO_CNSGTRA. Configurar or ConfigurarEndereco set Endereco and CopiaLocal.
 * Baixar then runs its own event loop to download the body under a deadline, a read-pause limit, a
 * size limit and cancellation polling, streaming the same bytes into a QSaveFile. The body is
 * decoded strictly and parsed into fixed-width lines by LerListaConsignatarias. Only when the list
 * is accepted is the copy committed and Lista filled. Gravar later inserts new codes and updates
 * changed descriptions inside one transaction. Each failure goes through Falhar into
 * CodigoMensagem, CodigoCausa, ValoresCausa and Detalhe.
 */
#include "maintenance/DownloadConsignatarias.h"

#include "core/DBUtils.h"
#include "core/Falha.h"
#include "core/Progresso.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Win1252.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <map>

namespace kdvl {
namespace {

// Column layout: the code is the first 5 characters, the description runs up to character 75, and
// anything beyond column 75 must be blank.
constexpr int kLarguraCodigo = 5;
constexpr int kFimDescricao = 75;

// Files of the program folder a list must never overwrite, whatever it is called.
bool NomeReservado(const QString& nome) {
    // The comparison ignores case, so "psmn.INI" is reserved too.
    static const QStringList reservados{QStringLiteral("PSMN.ini"), QStringLiteral("confServer.txt"),
                                        QStringLiteral("LogErro.log"), QStringLiteral("PSMNBD.log")};
    for (const QString& r : reservados)
        if (nome.compare(r, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The value of the charset parameter of a Content-Type, lower case, unquoted.
QByteArray ConjuntoDeclarado(const QByteArray& tipoConteudo) {
    // Only the first charset parameter counts. For example, text/plain; Charset="UTF-8" splits off
    // ` Charset="UTF-8"`, which after trimming, cutting the 8-character prefix and unquoting gives
    // "utf-8".
    for (const QByteArray& parte : tipoConteudo.split(';')) {
        const QByteArray p = parte.trimmed();
        if (!p.toLower().startsWith("charset=")) continue;
        QByteArray valor = p.mid(8).trimmed();
        if (valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"')) valor = valor.mid(1, valor.size() - 2);
        return valor.toLower();
    }
    return {};
}

// Strict decoding: an invalid sequence is a refusal, never a replacement character.
bool DecodificarEstrito(const QByteArray& bytes, QStringConverter::Encoding codificacao, QString& texto) {
    // UTF-16 needs whole 16-bit units, so an odd byte count is refused before any decoding starts.
    if ((codificacao == QStringConverter::Utf16LE || codificacao == QStringConverter::Utf16BE) && bytes.size() % 2 != 0)
        return false;
    // Stateless means nothing is held back for a later call, so a sequence cut off at the end
    // counts as an error here.
    QStringDecoder decodificador(codificacao, QStringDecoder::Flag::Stateless);
    texto = decodificador.decode(bytes);
    return !decodificador.hasError();
}

// The body as text: by its declared charset, else by its byte-order mark, else
// UTF-8 when it is valid UTF-8 and the single-byte convention of the bank's
// files otherwise. An unknown charset, a mark that contradicts it, or bytes
// invalid in it give false and the cause's value in `motivo`.
bool DecodificarCorpo(const QByteArray& corpo, const QByteArray& tipoConteudo, QString& texto, QString& motivo) {
    const QByteArray declarado = ConjuntoDeclarado(tipoConteudo);
    QByteArray marca;
    // Byte-order marks are checked for UTF-8, UTF-16LE and UTF-16BE; a UTF-16 body without a mark
    // gets no mark value here.
    if (corpo.startsWith("\xEF\xBB\xBF")) marca = "utf-8";
    else if (corpo.startsWith("\xFF\xFE")) marca = "utf-16le";
    else if (corpo.startsWith("\xFE\xFF")) marca = "utf-16be";

    QByteArray conjunto = declarado;
    if (conjunto == "utf8") conjunto = "utf-8";
    // A plain "utf-16" takes its byte order from the mark and defaults to big-endian. For example,
    // declared utf-16 with FF FE at the start becomes "utf-16le".
    if (conjunto == "utf-16" || conjunto == "utf16") conjunto = marca.startsWith("utf-16") ? marca : QByteArray("utf-16be");
    if (conjunto.isEmpty()) conjunto = marca;
    // motivo is set before any check, so every false return carries it. It holds the declared
    // charset, else the mark, else "sem declaração".
    motivo = QString::fromLatin1(declarado.isEmpty() ? (marca.isEmpty() ? QByteArray("sem declaração") : marca) : declarado);
    // A mark that contradicts the declaration is refused. For example, declared windows-1252 with
    // an EF BB BF start gives false and motivo "windows-1252".
    if (!marca.isEmpty() && marca != conjunto) return false;

    if (conjunto == "utf-8") return DecodificarEstrito(corpo, QStringConverter::Utf8, texto);
    if (conjunto == "utf-16le") return DecodificarEstrito(corpo, QStringConverter::Utf16LE, texto);
    if (conjunto == "utf-16be") return DecodificarEstrito(corpo, QStringConverter::Utf16BE, texto);
    // Declared ASCII allows only bytes up to 0x7F; a single higher byte refuses the body.
    if (conjunto == "us-ascii" || conjunto == "ascii") {
        for (const char c : corpo)
            if (static_cast<unsigned char>(c) > 0x7F) return false;
        texto = QString::fromLatin1(corpo);
        return true;
    }
    // All of these Latin single-byte declarations are decoded with the same Windows-1252 routine.
    if (conjunto == "windows-1252" || conjunto == "cp1252" || conjunto == "iso-8859-1" || conjunto == "latin1" ||
        conjunto == "iso-8859-15") {
        texto = DecodificarWin1252(corpo);
        return true;
    }
    // Any declared charset not handled above, for example shift_jis, is refused rather than
    // guessed.
    if (!conjunto.isEmpty()) return false;
    // Undeclared: a NUL byte is UTF-16 without its mark, not text.
    if (corpo.contains('\0')) return false;
    // An undeclared body that is valid UTF-8 is read as UTF-8; only when that fails does it fall
    // back to Windows-1252, which never refuses.
    if (DecodificarEstrito(corpo, QStringConverter::Utf8, texto)) return true;
    texto = DecodificarWin1252(corpo);
    return true;
}

// Control characters (a tab included) have no place in a name, and text the
// database's single-byte encoding cannot hold would be stored as '?'.
bool DescricaoAceita(QStringView texto) {
    // An empty description is refused too, so every accepted institution has a name.
    if (texto.isEmpty() || !RepresentavelWin1252(texto)) return false;
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

}  // namespace

TServidorConsignatarias TServidorConsignatarias::Ler(const QString& arquivo) {
    TServidorConsignatarias s;
    QFile f(arquivo);
    // A configuration file is a few lines; more than that is not one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024) return s;
    QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString& l : linhas) l = l.trimmed();
    while (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    if (linhas.size() < 2) return s;
    s.EnderecoBase = linhas.first();
    s.NomeArquivo = linhas.last();
    return s;
}

TListaConsignatarias LerListaConsignatarias(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    TListaConsignatarias lista;
    // recusar empties Instituicoes and returns the list by value, so a refused list never carries
    // a partial result.
    auto recusar = [&lista](const QString& causa, const QStringList& valores = {}) {
        lista.CodigoCausa = causa;
        lista.ValoresCausa = valores;
        lista.Instituicoes.clear();
        return lista;
    };
    const QByteArray tipo = tipoConteudo.split(';').first().trimmed().toLower();
    // An HTML media type, such as a server's error page, is refused before any decoding.
    if (tipo == "text/html" || tipo == "application/xhtml+xml") return recusar(QStringLiteral("0784"));

    QString texto, conjunto;
    if (!DecodificarCorpo(corpo, tipoConteudo, texto, conjunto)) return recusar(QStringLiteral("0789"), {conjunto});

    std::map<QString, size_t> vistos;  // code -> index in Instituicoes
    const QStringList linhas = texto.split(u'\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QString linha = linhas[i];
        if (linha.endsWith(u'\r')) linha.chop(1);
        if (linha.trimmed().isEmpty()) continue;
        // Line numbers count blank lines too, so a reported number matches the line in the file.
        const QString numero = QString::number(i + 1);
        const QString codigo = linha.left(kLarguraCodigo).trimmed();
        bool digitos = !codigo.isEmpty();
        // The trimmed code must be non-empty and contain only ASCII digits. For example, "12a45"
        // is refused with that code as its value.
        for (const QChar c : codigo) digitos = digitos && c >= u'0' && c <= u'9';
        if (!digitos) return recusar(QStringLiteral("0786"), {numero, codigo.left(20)});
        if (!linha.mid(kFimDescricao).trimmed().isEmpty()) return recusar(QStringLiteral("0794"), {numero});
        const QString descricao = linha.mid(kLarguraCodigo, kFimDescricao - kLarguraCodigo).trimmed();
        if (!DescricaoAceita(descricao)) return recusar(QStringLiteral("0787"), {numero});
        // Codes are left-padded with zeros, so " 42" and "00042" give the same key "00042" and
        // count as the same institution.
        const QString chave = codigo.rightJustified(kLarguraCodigo, u'0');
        const auto visto = vistos.find(chave);
        if (visto != vistos.end()) {
            // The same line twice is harmless; two names for one code cannot both be right.
            if (lista.Instituicoes[visto->second].Descricao != descricao)
                return recusar(QStringLiteral("0788"), {numero, chave});
            continue;
        }
        // vistos maps each key to its position in Instituicoes, so a later repetition can compare
        // its description with the first one.
        vistos.emplace(chave, lista.Instituicoes.size());
        lista.Instituicoes.push_back({chave, descricao});
    }
    // A body with no institution lines at all, for example only blank lines, is refused.
    if (lista.Instituicoes.empty()) return recusar(QStringLiteral("0785"));
    return lista;
}

bool TDownloadConsignatarias::Falhar(const QString& codigo, const QString& causa, const QStringList& valores,
                                     const QString& detalhe) {
    // Lista and the counters are left untouched here; Baixar clears Lista at its start.
    CodigoMensagem = codigo;
    CodigoCausa = causa;
    ValoresCausa = valores;
    Detalhe = detalhe;
    return false;
}

bool TDownloadConsignatarias::Configurar() {
    const TServidorConsignatarias servidor = TServidorConsignatarias::Ler(CaminhoPrograma(QStringLiteral("confServer.txt")));
    // A missing, oversized or single-line confServer.txt reports download failure 0507 with cause
    // 0780.
    if (!servidor.Configurado()) return Falhar(QStringLiteral("0507"), QStringLiteral("0780"));
    Endereco = servidor.Endereco();
    // The copy stays in the program folder whatever path the name carries.
    CopiaLocal = CaminhoPrograma(QFileInfo(servidor.NomeArquivo).fileName());
    return true;
}

bool TDownloadConsignatarias::ConfigurarEndereco(const QString& endereco) {
    Endereco = endereco;
    // The address is not checked here; Baixar rejects an invalid one. An address with no file
    // segment gets the default copy name.
    QString nome = QUrl(endereco).fileName();
    if (nome.isEmpty()) nome = QStringLiteral("InstituicoesConsignatarias.txt");
    CopiaLocal = CaminhoPrograma(nome);
    return true;
}

bool TDownloadConsignatarias::Baixar() {
    // Every output is reset first, so a failure never leaves the previous run's list or messages
    // behind.
    CodigoMensagem.clear();
    CodigoCausa.clear();
    ValoresCausa.clear();
    Detalhe.clear();
    Cancelado = false;
    Lista.clear();
    Percentual = 10;

    const QUrl url(Endereco, QUrl::StrictMode);
    // StrictMode parsing plus the scheme and host checks refuse anything that is not an absolute
    // http or https address.
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) ||
        url.host().isEmpty())
        return Falhar(QStringLiteral("0507"), QStringLiteral("0791"), {Endereco.left(200)});
    const QString nomeCopia = QFileInfo(CopiaLocal).fileName();
    // A reserved name or an existing directory at the copy's path is refused before any network
    // traffic.
    if (nomeCopia.isEmpty() || NomeReservado(nomeCopia) || QFileInfo(CopiaLocal).isDir())
        return Falhar(QStringLiteral("0506"), QStringLiteral("0793"), {nomeCopia});

    // Written beside the copy and renamed over it only when the list is accepted.
    QSaveFile copia(CopiaLocal);
    if (!copia.open(QIODevice::WriteOnly))
        return Falhar(QStringLiteral("0506"), QStringLiteral("0793"), {nomeCopia}, copia.errorString());

    QNetworkAccessManager rede;
    // Requests go directly to the server, and redirects that would downgrade from HTTPS to HTTP
    // are not followed.
    rede.setProxy(QNetworkProxy::NoProxy);
    rede.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest pedido(url);
    pedido.setRawHeader("Accept", "text/html, */*");
    pedido.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("KDVL/3.3.9"));
    // The per-request inactivity timeout is the smaller of the two limits and never less than 1
    // ms. With the defaults, min(10000, 30000) gives 10000 ms.
    pedido.setTransferTimeout(std::max(1, std::min(EsperaLeituraMs, PrazoMs)));
    Percentual = 25;

    // Only the first cause is recorded, because interromper and the status handler set motivo only
    // while it is still Nenhum.
    enum class TMotivo { Nenhum, Prazo, Tamanho, Cancelado, Status, Gravacao } motivo = TMotivo::Nenhum;
    QByteArray corpo;
    QEventLoop laco;
    QNetworkReply* resposta = rede.get(pedido);
    auto interromper = [&](TMotivo m) {
        if (motivo == TMotivo::Nenhum) motivo = m;
        // A reply that already failed (an error status) must not be aborted again.
        if (!resposta->isFinished() && resposta->error() == QNetworkReply::NoError) resposta->abort();
    };
    QObject::connect(resposta, &QNetworkReply::metaDataChanged, &laco, [&] {
        const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A redirection is followed; any other answer but 2xx is refused, body unread.
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 399)) {
            if (motivo == TMotivo::Nenhum) motivo = TMotivo::Status;
            return;
        }
        const QVariant tamanho = resposta->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above the limit aborts before any body arrives, instead of waiting for
        // the bytes to exceed it.
        if (tamanho.isValid() && tamanho.toLongLong() > TamanhoMaximo) interromper(TMotivo::Tamanho);
    });
    QObject::connect(resposta, &QNetworkReply::readyRead, &laco, [&] {
        // Data is always read, even when it will be ignored, so the reply's buffer is drained.
        const QByteArray parte = resposta->readAll();
        if (motivo != TMotivo::Nenhum) return;
        // The size is checked before appending, so corpo and the copy never exceed TamanhoMaximo.
        if (corpo.size() + parte.size() > TamanhoMaximo) return interromper(TMotivo::Tamanho);
        corpo += parte;
        if (copia.write(parte) != parte.size()) interromper(TMotivo::Gravacao);
    });
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QTimer prazo;
    prazo.setSingleShot(true);
    // The single-shot timer bounds the whole download, whatever the server does, to PrazoMs.
    QObject::connect(&prazo, &QTimer::timeout, &laco, [&] { interromper(TMotivo::Prazo); });
    QTimer cancelamento;
    // Cancellation is polled every 100 ms rather than signalled.
    QObject::connect(&cancelamento, &QTimer::timeout, &laco, [&] {
        if (Progresso && Progresso->Cancelado()) interromper(TMotivo::Cancelado);
    });
    prazo.start(PrazoMs);
    cancelamento.start(100);
    // A reply that has already finished, for example one that failed at once, would never emit
    // finished again, so the loop is skipped.
    if (!resposta->isFinished()) laco.exec();
    prazo.stop();
    cancelamento.stop();
    // Bytes still buffered after the loop get the same size and write checks as in readyRead.
    if (motivo == TMotivo::Nenhum && resposta->bytesAvailable() > 0) {
        const QByteArray resto = resposta->readAll();
        if (corpo.size() + resto.size() > TamanhoMaximo) motivo = TMotivo::Tamanho;
        else {
            corpo += resto;
            if (copia.write(resto) != resto.size()) motivo = TMotivo::Gravacao;
        }
    }

    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant tamanhoDeclarado = resposta->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray tipo = resposta->rawHeader("Content-Type");
    const QNetworkReply::NetworkError erro = resposta->error();
    const QString textoErro = resposta->errorString();
    // Everything the checks below need has been copied out, so the reply can be released here.
    resposta->deleteLater();
    Percentual = 50;

    const QString sete = QStringLiteral("0507");
    switch (motivo) {
        // Seconds are rounded up. For example, PrazoMs 30500 gives (30500 + 999) / 1000 = 31.
        case TMotivo::Prazo: return Falhar(sete, QStringLiteral("0782"), {QString::number((PrazoMs + 999) / 1000)});
        case TMotivo::Tamanho: return Falhar(sete, QStringLiteral("0783"), {QString::number(TamanhoMaximo)});
        // A cancellation carries an empty cause, and the Cancelado flag lets the caller tell it
        // apart.
        case TMotivo::Cancelado: Cancelado = true; return Falhar(sete, QString());
        case TMotivo::Status: return Falhar(sete, QStringLiteral("0781"), {status.toString()});
        case TMotivo::Gravacao:
            return Falhar(QStringLiteral("0506"), QStringLiteral("0793"), {nomeCopia}, copia.errorString());
        case TMotivo::Nenhum: break;
    }
    // A final status outside 2xx, such as a 3xx that was not followed, is refused even though the
    // metadata check let it through.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return Falhar(sete, QStringLiteral("0781"), {status.toString()});
    // None of the handlers above aborted, so a cancel or timeout error here is read as the
    // read-pause limit, and its seconds are reported.
    if (erro == QNetworkReply::OperationCanceledError || erro == QNetworkReply::TimeoutError)
        return Falhar(sete, QStringLiteral("0782"), {QString::number((std::min(EsperaLeituraMs, PrazoMs) + 999) / 1000)});
    if (erro == QNetworkReply::HostNotFoundError || erro == QNetworkReply::TemporaryNetworkFailureError ||
        erro == QNetworkReply::NetworkSessionFailedError)
        return Falhar(QStringLiteral("0505"), QStringLiteral("0791"), {url.host()}, textoErro);
    // Closed before the declared length (or mid-chunk): an incomplete list is no list.
    if ((erro == QNetworkReply::RemoteHostClosedError && !corpo.isEmpty()) ||
        (erro == QNetworkReply::NoError && tamanhoDeclarado.isValid() && tamanhoDeclarado.toLongLong() != corpo.size()))
        return Falhar(sete, QStringLiteral("0790"), {}, textoErro);
    if (erro != QNetworkReply::NoError) return Falhar(sete, QStringLiteral("0791"), {url.host()}, textoErro);

    Percentual = 60;
    TListaConsignatarias lida = LerListaConsignatarias(corpo, tipo);
    // The copy has not been committed yet; on return the QSaveFile is destroyed and its temporary
    // file discarded, so the old local copy stays.
    if (!lida.CodigoCausa.isEmpty()) return Falhar(QStringLiteral("0506"), lida.CodigoCausa, lida.ValoresCausa);
    if (!copia.commit()) return Falhar(QStringLiteral("0506"), QStringLiteral("0793"), {nomeCopia}, copia.errorString());
    // Lista is filled only after the copy is in place, so a non-empty Lista always matches the
    // saved file.
    Lista = std::move(lida.Instituicoes);
    Percentual = 70;
    return true;
}

bool TDownloadConsignatarias::Gravar() {
    // Counters start at zero, so after a failure they never describe a partial write.
    Incluidas = Alteradas = Inalteradas = 0;
    Percentual = 80;
    try {
        TTransacao transacao(*BancoDados);
        std::map<QString, QString> atuais;
        {
            auto ds = BancoDados->Consultar(
                QStringLiteral("SELECT CO_INSTITUICAO_CNSGTRA, DE_INSTITUICAO_CNSGTRA FROM SFGTBT24_INSTITUICAO_CNSGTRA"));
            // Stored codes are trimmed before being used as keys, while descriptions are compared
            // exactly as stored.
            for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) atuais[ds->Campo(0).Texto().trimmed()] = ds->Campo(1).Texto();
        }
        TComandoPreparado incluir(*BancoDados, QStringLiteral("INSERT INTO SFGTBT24_INSTITUICAO_CNSGTRA "
                                                              "(CO_INSTITUICAO_CNSGTRA, DE_INSTITUICAO_CNSGTRA) VALUES (?, ?)"));
        TComandoPreparado alterar(*BancoDados, QStringLiteral("UPDATE SFGTBT24_INSTITUICAO_CNSGTRA SET DE_INSTITUICAO_CNSGTRA = ? "
                                                              "WHERE CO_INSTITUICAO_CNSGTRA = ?"));
        // Codes in Lista are unique after parsing, so no code is inserted twice within one run.
        for (const auto& inst : Lista) {
            const auto atual = atuais.find(inst.Codigo);
            if (atual == atuais.end()) {
                incluir.Texto(0, inst.Codigo);
                incluir.Texto(1, inst.Descricao);
                incluir.Executar();
                ++Incluidas;
            } else if (atual->second != inst.Descricao) {
                alterar.Texto(0, inst.Descricao);
                alterar.Texto(1, inst.Codigo);
                alterar.Executar();
                ++Alteradas;
            } else {
                ++Inalteradas;
            }
        }
        transacao.Confirmar();
    } catch (const std::exception& e) {
        // Any exception from the queries or commands zeroes the counters and reports 0506, with
        // the cause code derived from the exception.
        Incluidas = Alteradas = Inalteradas = 0;
        return Falhar(QStringLiteral("0506"), CodigoDaFalha(e), {}, QString::fromUtf8(e.what()));
    }
    Percentual = 95;
    return true;
}

}  // namespace kdvl
