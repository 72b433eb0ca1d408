#include "exchange/ReciboProtocolo.h"

#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Win1252.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/Protocolo.h"
#include "slips/GuiaEmpresa.h"
#include "maintenance/Backup.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace kdvl {
namespace {

const QString kErroLeiaute = QStringLiteral("0385");
const QString kErroAssinatura = QStringLiteral("0491");
const QString kErroGuias = QStringLiteral("0486");
const QString kErroArquivo = QStringLiteral("0487");
const QString kErroAbrir = QStringLiteral("0151");

// The trusted certificates are the user's own files, not the receipt's: they
// keep a bound of their own.
constexpr qint64 kMaxBytesCertificado = qint64(4) << 20;

bool TemControle(const QString& texto) {
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return true;
    return false;
}

// ---- OpenSSL handles ---------------------------------------------------------------

struct LiberaBio {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberaCms {
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct LiberaStore {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct LiberaX509 {
    void operator()(X509* x) const { X509_free(x); }
};
using TBio = std::unique_ptr<BIO, LiberaBio>;

// Every certificate of the files of the folder (PEM, several per file, or DER).
// Null when the folder holds none: a configured store that trusts nothing
// must not pass for no store at all.
std::unique_ptr<X509_STORE, LiberaStore> CarregarCertificados(const QString& pasta) {
    std::unique_ptr<X509_STORE, LiberaStore> store(X509_STORE_new());
    if (!store) return nullptr;
    int carregados = 0;
    const QFileInfoList arquivos = QDir(pasta).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : arquivos) {
        if (info.size() > kMaxBytesCertificado) continue;
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.read(kMaxBytesCertificado);
        TBio bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
        int nesteArquivo = 0;
        while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            std::unique_ptr<X509, LiberaX509> cert(x);
            if (X509_STORE_add_cert(store.get(), cert.get()) == 1) ++nesteArquivo;
        }
        if (nesteArquivo == 0) {
            TBio der(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
            std::unique_ptr<X509, LiberaX509> cert(d2i_X509_bio(der.get(), nullptr));
            if (cert && X509_STORE_add_cert(store.get(), cert.get()) == 1) ++nesteArquivo;
        }
        carregados += nesteArquivo;
    }
    ERR_clear_error();
    return carregados > 0 ? std::move(store) : nullptr;
}

// The DER bytes of the Base64 text: blanks and line breaks anywhere, and the
// armour lines of a PEM block, are ignored; anything else not Base64 fails.
bool DecodificarBase64(const QString& texto, QByteArray* der) {
    QByteArray limpo;
    limpo.reserve(texto.size());
    const QStringList linhas = texto.split(u'\n');
    for (const QString& linha : linhas) {
        const QString l = linha.trimmed();
        if (l.startsWith(QStringLiteral("-----BEGIN ")) || l.startsWith(QStringLiteral("-----END "))) continue;
        for (const QChar c : l) {
            if (c.isSpace()) continue;
            if (c.unicode() > 0x7f) return false;
            limpo.append(static_cast<char>(c.unicode()));
        }
    }
    if (limpo.isEmpty()) return false;
    auto r = QByteArray::fromBase64Encoding(limpo, QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty()) return false;
    *der = r.decoded;
    return true;
}

// Whether the markup keeps within the receipt's bounds: few attributes per
// element (the XML reader compares each one with all before it, so thousands
// of them cost seconds) and little nesting. One pass over the bytes; comments,
// CDATA and processing instructions are skipped, a document type is refused
// (the reader refuses it too, but only after reading it whole). Markup that is
// not well-formed passes here and is refused by the reader.
bool MarcacaoDentroDosLimites(const QByteArray& xml) {
    const char* p = xml.constData();
    const qsizetype n = xml.size();
    const auto comeca = [&](qsizetype i, const char* s) { return QByteArrayView(p + i, n - i).startsWith(s); };
    const auto pular = [&](qsizetype i, const char* fim) -> qsizetype {
        const qsizetype f = xml.indexOf(fim, i);
        return f < 0 ? n : f + static_cast<qsizetype>(qstrlen(fim));
    };
    int profundidade = 0;
    qsizetype i = 0;
    while ((i = xml.indexOf('<', i)) >= 0) {
        if (comeca(i, "<!--")) {
            i = pular(i + 4, "-->");
        } else if (comeca(i, "<![CDATA[")) {
            i = pular(i + 9, "]]>");
        } else if (comeca(i, "<?")) {
            i = pular(i + 2, "?>");
        } else if (comeca(i, "<!")) {
            return false;  // a document type
        } else if (comeca(i, "</")) {
            if (profundidade > 0) --profundidade;
            i = pular(i + 2, ">");
        } else {
            int atributos = 0;
            char aspa = 0;
            char anterior = 0;
            for (++i; i < n; ++i) {
                const char c = p[i];
                if (aspa) {
                    if (c == aspa) aspa = 0;
                } else if (c == '"' || c == '\'') {
                    aspa = c;
                } else if (c == '=') {
                    if (++atributos > kMaxAtributosRecibo) return false;
                } else if (c == '>') {
                    break;
                }
                if (!aspa && c != ' ' && c != '\t' && c != '\r' && c != '\n') anterior = c;
            }
            if (i >= n) return true;
            ++i;
            if (anterior != '/' && ++profundidade > kMaxProfundidadeRecibo) return false;
        }
    }
    return true;
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------------

QString LerReciboProtocolo(const QByteArray& xml, TDadosRecibo* dados) {
    *dados = {};
    if (xml.size() > kMaxBytesRecibo || !MarcacaoDentroDosLimites(xml)) return kErroLeiaute;
    QXmlStreamReader r(xml);
    QStringList pilha;  // element names from the document element down
    QSet<QString> lidos;
    QString dataTexto;
    bool temData = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                // No DTD, hence no entity of any kind: nothing is fetched or expanded.
                return kErroLeiaute;
            case QXmlStreamReader::StartElement: {
                const QString nome = r.name().toString();
                pilha.append(nome);
                const bool rodape = pilha.size() == 3 && pilha[1] == QStringLiteral("footer");
                const bool corpo = pilha.size() == 3 && pilha[1] == QStringLiteral("body");
                if (pilha.size() == 2 && (nome == QStringLiteral("footer") || nome == QStringLiteral("body"))) {
                    if (lidos.contains(nome)) return kErroLeiaute;
                    lidos.insert(nome);
                }
                const bool campoRodape = rodape && (nome == QStringLiteral("signature") || nome == QStringLiteral("content_id") ||
                                                    nome == QStringLiteral("protocol_id") ||
                                                    nome == QStringLiteral("protocol_date"));
                const bool campoCorpo = corpo && nome == QStringLiteral("info");
                if (!campoRodape && !campoCorpo) break;
                const QString chave = pilha[1] + u'/' + nome;
                if (lidos.contains(chave)) return kErroLeiaute;
                lidos.insert(chave);
                const QString texto = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                pilha.removeLast();  // readElementText consumed the end tag
                if (r.hasError()) return kErroLeiaute;
                if (nome == QStringLiteral("signature")) dados->Assinatura = texto;
                else if (nome == QStringLiteral("content_id")) dados->Identificador = texto.trimmed();
                else if (nome == QStringLiteral("protocol_id")) dados->Protocolo = texto.trimmed();
                else if (nome == QStringLiteral("protocol_date")) {
                    dataTexto = texto.trimmed();
                    temData = true;
                } else dados->Envelope = texto.trimmed();
                break;
            }
            case QXmlStreamReader::EndElement:
                if (!pilha.isEmpty()) pilha.removeLast();
                break;
            default: break;
        }
    }
    if (r.hasError()) return kErroLeiaute;
    if (dados->Assinatura.trimmed().isEmpty() || dados->Identificador.isEmpty() || dados->Protocolo.isEmpty())
        return kErroLeiaute;
    if (dados->Identificador.size() > kMaxTamanhoIdentificador || dados->Protocolo.size() > kMaxTamanhoProtocolo ||
        TemControle(dados->Identificador) || TemControle(dados->Protocolo) || TemControle(dados->Envelope))
        return kErroLeiaute;
    // The register keeps them as Windows-1252 text: anything else would be stored
    // with '?' in its place, and two different protocols would become one.
    if (!RepresentavelWin1252(dados->Identificador) || !RepresentavelWin1252(dados->Protocolo)) return kErroLeiaute;
    // The date is recorded as the delivery's: it must be one.
    // Exactly dd/mm/yyyy in digits: the date reader alone would take a sign or a far year.
    static const QRegularExpression forma(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    const QDate data = QDate::fromString(dataTexto, QStringLiteral("dd/MM/yyyy"));
    if (!temData || !forma.match(dataTexto).hasMatch() || !data.isValid() || data.year() < 1900) return kErroLeiaute;
    dados->DataProtocolo = DataDeQDate(data);
    return {};
}

// ---- Signature -------------------------------------------------------------------------

QString PastaCertificadosConfigurada() {
    bool ok = false;
    const QStringList linhas = LerLinhasTexto(CaminhoPrograma(QStringLiteral("PSMN.ini")), &ok);
    if (!ok) return {};
    QString pasta;
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0 || linha.left(igual).trimmed() != kChavePastaCertificados) continue;
        pasta = linha.mid(igual + 1).trimmed();  // the last line wins
    }
    if (pasta.isEmpty()) return {};
    return QDir::isAbsolutePath(pasta) ? pasta : QDir(PastaPrograma()).absoluteFilePath(pasta);
}

bool VerificarAssinatura(const QString& assinatura, QByteArray* conteudo, QString* codigoErro) {
    return VerificarAssinatura(assinatura, PastaCertificadosConfigurada(), conteudo, codigoErro);
}

bool VerificarAssinatura(const QString& assinatura, const QString& pastaCertificados, QByteArray* conteudo,
                         QString* codigoErro) {
    if (codigoErro) codigoErro->clear();
    if (conteudo) conteudo->clear();
    const auto falha = [codigoErro] {
        ERR_clear_error();
        if (codigoErro) *codigoErro = kErroAssinatura;
        return false;
    };
    QByteArray der;
    if (assinatura.size() > kMaxBytesRecibo || !DecodificarBase64(assinatura, &der)) return falha();

    TBio entrada(BIO_new_mem_buf(der.constData(), static_cast<int>(der.size())));
    if (!entrada) return falha();
    std::unique_ptr<CMS_ContentInfo, LiberaCms> cms(d2i_CMS_bio(entrada.get(), nullptr));
    if (!cms) return falha();
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || CMS_is_detached(cms.get()) == 1) return falha();

    std::unique_ptr<X509_STORE, LiberaStore> store;
    unsigned int flags = CMS_BINARY;
    if (pastaCertificados.isEmpty()) {
        flags |= CMS_NO_SIGNER_CERT_VERIFY;
    } else {
        if (!QFileInfo(pastaCertificados).isDir()) return falha();
        store = CarregarCertificados(pastaCertificados);
        if (!store) return falha();
    }
    TBio saida(BIO_new(BIO_s_mem()));
    if (!saida) return falha();
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, saida.get(), flags) != 1) return falha();
    if (conteudo) {
        char* p = nullptr;
        const long n = BIO_get_mem_data(saida.get(), &p);
        if (n > 0 && p) *conteudo = QByteArray(p, static_cast<qsizetype>(n));
    }
    ERR_clear_error();
    return true;
}

bool ContemComoTermo(const QString& texto, const QString& valor) {
    if (valor.isEmpty()) return false;
    const auto palavra = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = texto.indexOf(valor); i >= 0; i = texto.indexOf(valor, i + 1)) {
        const qsizetype fim = i + valor.size();
        const bool antes = i > 0 && palavra(texto[i - 1]) && palavra(valor.front());
        const bool depois = fim < texto.size() && palavra(texto[fim]) && palavra(valor.back());
        if (!antes && !depois) return true;
    }
    return false;
}

// ---- Recording ------------------------------------------------------------------------

bool TRegistroProtocolo::Falhar(const QString& codigo, const QStringList& valores) {
    CodigoMensagem = codigo;
    ValoresMensagem = valores;
    return false;
}

bool TRegistroProtocolo::RegistrarProtocolo() {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Recibo = {};
    TipoArquivo = 0;
    GuiasDoEnvelope = false;
    Cancelado = false;

    QFile arquivo(CaminhoRecibo);
    const QFileInfo info(CaminhoRecibo);
    if (!info.exists()) return Falhar(kErroAbrir);
    // A folder, a pipe or a device is no receipt (a pipe would block the read).
    if (!info.isFile() || info.size() > kMaxBytesRecibo) return Falhar(kErroLeiaute);
    if (!arquivo.open(QIODevice::ReadOnly)) return Falhar(kErroAbrir);
    const QByteArray xml = arquivo.read(kMaxBytesRecibo + 1);
    arquivo.close();
    const QString erro = LerReciboProtocolo(xml, &Recibo);
    if (!erro.isEmpty()) return Falhar(erro);

    QByteArray assinado;
    QString codigoAssinatura;
    if (!VerificarAssinatura(Recibo.Assinatura, &assinado, &codigoAssinatura)) return Falhar(codigoAssinatura);
    // The elements beside the signature are not signed: the signed content must carry them.
    const QString textoAssinado = QString::fromUtf8(assinado);
    if (!ContemComoTermo(textoAssinado, Recibo.Identificador) || !ContemComoTermo(textoAssinado, Recibo.Protocolo))
        return Falhar(kErroAssinatura);

    TProtocolo protocolo;
    protocolo.IdentificadorArquivo = Recibo.Identificador;
    // "1" marks a row without an identifier of its own: no receipt can name it.
    if (Recibo.Identificador == QStringLiteral("1")) return Falhar(kErroArquivo);
    if (!protocolo.Localizar()) return Falhar(protocolo.CodigoMensagem.isEmpty() ? kErroArquivo : kCodigoErroBanco);
    TipoArquivo = protocolo.TipoArquivo;
    if (TipoArquivo == taSolicitacaoReenvio || TipoArquivo == taSolicitacaoSaldo) {
        // Requests carry no guias.
        return GravarProtocolo();
    }
    if (TipoArquivo != taRecolhimentoRescisorio && TipoArquivo != taRecolhimentoVersaoAnterior)
        return Falhar(kErroArquivo);  // a received file has no protocol

    TGuiaEmpresa guias;
    guias.IdentificadorArquivo = Recibo.Identificador;
    const bool temGuias = guias.CarregarPorIdentificadorArquivo();
    if (!guias.CodigoMensagem.isEmpty()) return Falhar(kErroGuias);
    if (temGuias) {
        if (!GravarProtocolo()) return false;
        if (ConsultarGuias) ConsultarGuias(Recibo.Identificador);
        return true;
    }
    return RegistrarComGuiasDoEnvelope();
}

bool TRegistroProtocolo::GravarProtocolo() {
    TProtocolo protocolo;
    protocolo.IdentificadorArquivo = Recibo.Identificador;
    if (!protocolo.Localizar()) return Falhar(protocolo.CodigoMensagem.isEmpty() ? kErroArquivo : kCodigoErroBanco);
    protocolo.Protocolo = Recibo.Protocolo;
    protocolo.DataEnvioProtocolo = Recibo.DataProtocolo;
    if (!protocolo.Alterar()) return Falhar(protocolo.CodigoMensagem.isEmpty() ? kCodigoErroBanco : protocolo.CodigoMensagem);
    return true;
}

bool TRegistroProtocolo::RegistrarComGuiasDoEnvelope() {
    QString envelope = CaminhoEnvelope.isEmpty() ? Recibo.Envelope : CaminhoEnvelope;
    while (!QFileInfo(envelope).isFile()) {
        if (!EscolherEnvelope) {
            // Without a dialog to ask, a missing envelope is the receipt's fault to name.
            return Falhar(QStringLiteral("0488"));
        }
        envelope = EscolherEnvelope(envelope);
        if (envelope.isEmpty()) {
            Cancelado = true;
            return false;
        }
    }

    // Only into a folder of its own under TEMP: nothing the envelope holds lands elsewhere.
    QDir().mkpath(CaminhoPrograma(QStringLiteral("TEMP")));
    QTemporaryDir temp(QDir(CaminhoPrograma(QStringLiteral("TEMP"))).filePath(QStringLiteral("recibo-XXXXXX")));
    if (!temp.isValid()) return Falhar(QStringLiteral("0489"));
    QString codigoEnvelope;
    if (!ExtrairArquivoEnvelope(envelope, Recibo.Identificador, kNomeExportacaoGuias, temp.path(), &codigoEnvelope))
        return Falhar(codigoEnvelope.isEmpty() ? QStringLiteral("0488") : codigoEnvelope);

    try {
        TTransacao transacao;  // an early return rolls back
        QString codigo;
        QStringList valores;
        if (!CarregarGuias(temp.path(), Recibo.Identificador, &codigo, &valores))
            return Falhar(codigo.isEmpty() ? kErroGuias : codigo, valores);
        if (!GravarProtocolo()) return false;
        GuiasDoEnvelope = true;
        TGuiaEmpresa guias;
        // Without a consultation the guias only prove the envelope: they go at once.
        if (!ConsultarGuias && !guias.ExcluirPorIdentificadorArquivo(Recibo.Identificador)) return Falhar(kCodigoErroBanco);
        transacao.Confirmar();
    } catch (const std::exception& e) {
        return Falhar(CodigoDaFalha(e));
    }
    if (ConsultarGuias) {
        ConsultarGuias(Recibo.Identificador);
        TGuiaEmpresa guias;
        guias.ExcluirPorIdentificadorArquivo(Recibo.Identificador);
    }
    return true;
}

}  // namespace kdvl

namespace kdvl {

// The guia table's file of the folder, through the strict table import: each
// line is parsed and its values bound, never run; every row must belong to the
// identifier, and only that identifier's rows are replaced.
bool CarregarGuiasExportadas(const QString& pasta, const QString& identificador, QString* codigo, QStringList* valores) {
    TBackup importacao(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), TBackup::CondicaoIdentificador(identificador));
    importacao.ColunaExigida = QStringLiteral("NU_IDENTIFICADOR_ARQUIVO");
    importacao.ValorExigido = identificador;
    if (importacao.ImportarTabelas(pasta)) return true;
    if (codigo) *codigo = importacao.CodigoMensagem;
    if (valores) *valores = importacao.ValoresMensagem;
    if (!importacao.Detalhe.isEmpty()) RegistrarErroTecnico(std::runtime_error(importacao.Detalhe.toStdString()));
    return false;
}

}  // namespace kdvl
