// Fuzz target: the protocol receipt reader and the signature check over any
// bytes. No database and no trust folder: only the signature over the content.
#include "exchange/ReciboProtocolo.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    kdvl::TDadosRecibo recibo;
    const QString codigo = kdvl::LerReciboProtocolo(bytes, &recibo);
    if (codigo.isEmpty()) {
        // What was accepted keeps the limits the registry relies on.
        if (recibo.Identificador.isEmpty() || recibo.Identificador.size() > kdvl::kMaxTamanhoIdentificador ||
            recibo.Protocolo.isEmpty() || recibo.Protocolo.size() > kdvl::kMaxTamanhoProtocolo ||
            !(recibo.DataProtocolo > kdvl::DataNula))
            __builtin_trap();
        QByteArray conteudo;
        if (kdvl::VerificarAssinatura(recibo.Assinatura, QString(), &conteudo))
            (void)kdvl::ContemComoTermo(QString::fromUtf8(conteudo), recibo.Protocolo);
    } else if (codigo != QStringLiteral("0385")) {
        __builtin_trap();
    }
    // The signature check alone, on the raw bytes as Base64 text.
    (void)kdvl::VerificarAssinatura(QString::fromLatin1(bytes.left(1 << 16)), QString(), nullptr);
    return 0;
}
