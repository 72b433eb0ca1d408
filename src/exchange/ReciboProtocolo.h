#pragma once
// The protocol receipt the transmission channel returns for a delivered file:
// an XML document with a signed message (Base64 CMS with its content attached)
// and, beside it, the file identifier, the protocol number and its date.
//
// A receipt comes from outside. It is read with DTDs refused, its signature is
// verified, and its identifier and protocol are recorded only when the signed
// content itself carries them: the elements beside the signature are not
// signed. The envelope it names is only ever extracted into TEMP.
#include "core/Datas.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kdvl {

// The PSMN.ini key naming the folder of trusted certificates (PEM or DER).
inline const QString kChavePastaCertificados = QStringLiteral("CERTIFICADOS_PROTOCOLO");

// A receipt is a few kilobytes: anything far larger is refused unread.
inline constexpr qint64 kMaxBytesRecibo = qint64(64) << 10;
// Bounds of its markup, checked in one pass before the XML reader sees it.
inline constexpr int kMaxAtributosRecibo = 64;     // per element
inline constexpr int kMaxProfundidadeRecibo = 32;  // elements open at once
inline constexpr int kMaxTamanhoIdentificador = 30;
inline constexpr int kMaxTamanhoProtocolo = 32;

struct TDadosRecibo {
    QString Assinatura;     // footer/signature
    QString Identificador;  // footer/content_id
    QString Protocolo;      // footer/protocol_id
    double DataProtocolo = DataNula;  // footer/protocol_date
    QString Envelope;       // body/info: the path of the envelope that was sent
};

// Reads the receipt's elements by name. Empty on success; "0385" for a
// document that is larger than kMaxBytesRecibo or beyond the bounds of its
// markup, is not well-formed, carries a DTD, repeats or nests one of its
// elements, lacks the signature, the identifier or the protocol, holds one too
// long, with control characters or with characters the register cannot store
// (outside Windows-1252), or a protocol date that is no dd/mm/yyyy date.
QString LerReciboProtocolo(const QByteArray& xml, TDadosRecibo* dados);

// The trusted-certificates folder PSMN.ini names (relative to the program
// folder), or "" when it names none.
QString PastaCertificadosConfigurada();

// Verifies the signed message (Base64 of a CMS signed-data with its content
// attached; blanks and line breaks and PEM armour are ignored). With a trust
// folder the signer's chain must verify against its certificates; without
// one only the signature over the content is checked. False with
// *codigoErro "0491" on any failure ("" on success); the signed content in `conteudo`.
bool VerificarAssinatura(const QString& assinatura, QByteArray* conteudo = nullptr, QString* codigoErro = nullptr);
bool VerificarAssinatura(const QString& assinatura, const QString& pastaCertificados, QByteArray* conteudo,
                         QString* codigoErro = nullptr);

// Whether `valor` occurs in `texto` as a whole token (not inside a longer run
// of letters and digits).
bool ContemComoTermo(const QString& texto, const QString& valor);

// Loads the exported guia rows of `pasta` restricted to `identificador` into
// the guia table. False with the message code (and its values) on failure.
using TCarregadorGuias = std::function<bool(const QString& pasta, const QString& identificador, QString* codigo,
                                            QStringList* valores)>;
// The strict table import.
bool CarregarGuiasExportadas(const QString& pasta, const QString& identificador, QString* codigo, QStringList* valores);

class TRegistroProtocolo {
public:
    QString CaminhoRecibo;
    // The envelope to read the guias from when none are stored; empty: the one
    // the receipt names.
    QString CaminhoEnvelope;
    // Asked when the envelope does not exist: a path, or "" to give up.
    std::function<QString(const QString& caminhoAusente)> EscolherEnvelope;
    // Shows the guias of the file while they are loaded ("Informativas").
    std::function<void(const QString& identificador)> ConsultarGuias;
    TCarregadorGuias CarregarGuias = CarregarGuiasExportadas;

    // What the receipt carried and what was done.
    TDadosRecibo Recibo;
    int TipoArquivo = 0;
    bool GuiasDoEnvelope = false;  // the guias came from the envelope (and were removed again)
    bool Cancelado = false;        // no envelope was chosen: nothing recorded, no message

    QString CodigoMensagem;
    QStringList ValoresMensagem;

    // Reads, verifies and records the receipt's protocol against its file.
    // False with CodigoMensagem (or Cancelado); nothing is recorded then.
    bool RegistrarProtocolo();

private:
    bool Falhar(const QString& codigo, const QStringList& valores = {});
    bool RegistrarComGuiasDoEnvelope();
    bool GravarProtocolo();
};

}  // namespace kdvl
