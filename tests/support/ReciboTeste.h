#pragma once
// Signed protocol receipts made at test time: a self-signed certificate and
// its key are created in a temporary folder with the openssl tool, and the
// content is signed with "openssl cms -sign -nodetach". No key is kept.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kdvl::teste {

class TAssinanteTeste {
public:
    explicit TAssinanteTeste(const QString& nome = QStringLiteral("Canal de Teste")) {
        Ok = Executar({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), Caminho(QStringLiteral("chave.pem")), QStringLiteral("-out"),
                       Certificado(), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=") + nome});
    }

    bool Ok = false;
    QString Certificado() const { return Caminho(QStringLiteral("certificado.pem")); }

    // The DER bytes of the signed message with the content attached.
    QByteArray AssinarDer(const QByteArray& conteudo, bool destacado = false) {
        QFile f(Caminho(QStringLiteral("conteudo.bin")));
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) return {};
        f.close();
        QStringList args{QStringLiteral("cms"),    QStringLiteral("-sign"),   QStringLiteral("-binary"),
                         QStringLiteral("-in"),     f.fileName(),             QStringLiteral("-signer"),
                         Certificado(),             QStringLiteral("-inkey"), Caminho(QStringLiteral("chave.pem")),
                         QStringLiteral("-outform"), QStringLiteral("DER"),   QStringLiteral("-out"),
                         Caminho(QStringLiteral("assinado.der"))};
        if (!destacado) args << QStringLiteral("-nodetach");  // without it the content travels apart
        if (!Executar(args)) return {};
        QFile s(Caminho(QStringLiteral("assinado.der")));
        if (!s.open(QIODevice::ReadOnly)) return {};
        return s.readAll();
    }

    // Base64 in lines of 64 characters, as the receipts carry it.
    static QString Base64(const QByteArray& der) {
        const QByteArray b = der.toBase64();
        QString texto = QStringLiteral("\n");
        for (qsizetype i = 0; i < b.size(); i += 64) texto += QString::fromLatin1(b.mid(i, 64)) + u'\n';
        return texto;
    }

    QString Assinar(const QByteArray& conteudo) { return Base64(AssinarDer(conteudo)); }

private:
    QString Caminho(const QString& nome) const { return QDir(dir_.path()).filePath(nome); }
    static bool Executar(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "openssl " << args.join(u' ').toStdString() << ": " << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    QTemporaryDir dir_;
};

// What the channel signs: the file identifier and the protocol number.
inline QByteArray ConteudoAssinado(const QString& identificador, const QString& protocolo) {
    return (QStringLiteral("<recibo><nra>") + identificador + QStringLiteral("</nra><protocolo>") + protocolo +
            QStringLiteral("</protocolo></recibo>"))
        .toUtf8();
}

// A receipt document; an empty value leaves its element out.
inline QByteArray ReciboXml(const QString& assinatura, const QString& identificador, const QString& protocolo,
                            const QString& data, const QString& envelope = {}, const QString& antes = {}) {
    QString x = antes + QStringLiteral("<protocol>\n  <body>");
    if (!envelope.isEmpty()) x += QStringLiteral("<info>") + envelope.toHtmlEscaped() + QStringLiteral("</info>");
    x += QStringLiteral("</body>\n  <footer>\n");
    if (!assinatura.isEmpty()) x += QStringLiteral("    <signature>") + assinatura + QStringLiteral("</signature>\n");
    if (!identificador.isEmpty()) x += QStringLiteral("    <content_id>") + identificador + QStringLiteral("</content_id>\n");
    if (!protocolo.isEmpty()) x += QStringLiteral("    <protocol_id>") + protocolo + QStringLiteral("</protocol_id>\n");
    if (!data.isEmpty()) x += QStringLiteral("    <protocol_date>") + data + QStringLiteral("</protocol_date>\n");
    x += QStringLiteral("  </footer>\n</protocol>\n");
    return x.toUtf8();
}

}  // namespace kdvl::teste
