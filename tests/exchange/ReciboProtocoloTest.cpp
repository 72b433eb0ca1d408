// The protocol receipt: reading, signature and recording against the registry.
#include "BancoTeste.h"
#include "ReciboTeste.h"

#include "core/Datas.h"
#include "core/Mensagens.h"
#include "exchange/Protocolo.h"
#include "exchange/ReciboProtocolo.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/EnvelopadorQTX.h"
#include "maintenance/Backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// The Base64 signature below is made over these two values, so every receipt that uses
// Assinatura() must carry exactly this identifier and protocol. One character added to either one
// makes the reading refuse it as too long.
const QString kId = QStringLiteral("200903051407090450000000004464");
const QString kProtocolo = QStringLiteral("A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6");  // 32 characters

// The function-local static builds one test signer, with its key and certificate, on first use and
// shares it with every test in the binary. Tests assert its Ok flag before they rely on it.
TAssinanteTeste& Assinante() {
    static TAssinanteTeste a;
    return a;
}

// Made once, over ConteudoAssinado(kId, kProtocolo), and cached. A receipt that pairs it with
// another identifier or protocol fails the content check with 0491 (see
// RefusedReceiptsRecordNothing).
QString Assinatura() {
    static const QString s = Assinante().Assinar(ConteudoAssinado(kId, kProtocolo));
    return s;
}

// ---- Reading -----------------------------------------------------------------------

struct CasoLeitura {
    // Label streamed on failure. Every refusal gives the same code, 0385, so the name is the only
    // thing that tells the cases apart.
    const char* nome;
    QByteArray xml;
    // True means LerReciboProtocolo must return an empty code; false means it must return "0385".
    bool aceito;
};

// ReciboXml takes the signature, identifier, protocol, date and envelope path. The dd/MM/yyyy date
// is turned into the Data type. The envelope path is kept as written, with backslashes and spaces.
TEST(ReciboLeitura, ReadsTheFooterAndTheEnvelopeByName) {
    TDadosRecibo d;
    ASSERT_EQ(LerReciboProtocolo(ReciboXml(QStringLiteral("QUJD"), kId, kProtocolo, QStringLiteral("05/03/2009"),
                                           QStringLiteral("C:\\Arquivos\\Guia Rescisoria\\GuiaKDVL.KDV")),
                                 &d),
              QString());
    EXPECT_EQ(d.Assinatura, QStringLiteral("QUJD"));
    EXPECT_EQ(d.Identificador, kId);
    EXPECT_EQ(d.Protocolo, kProtocolo);
    EXPECT_EQ(d.DataProtocolo, DataDeQDate(QDate(2009, 3, 5)));
    EXPECT_EQ(d.Envelope, QStringLiteral("C:\\Arquivos\\Guia Rescisoria\\GuiaKDVL.KDV"));
}

TEST(ReciboLeitura, RefusesWhatIsNotAWellFormedReceiptWithoutDtd) {
    const QString s = QStringLiteral("QUJD"), d = QStringLiteral("05/03/2009");
    const QByteArray valido = ReciboXml(s, kId, kProtocolo, d);
    // A second content_id in the footer is refused instead of letting one of the two values win.
    QByteArray repetido = valido;
    repetido.replace("</footer>", "<content_id>999</content_id></footer>");
    QByteArray aninhado = valido;
    // A child element inside protocol_id is refused: a value must be text only.
    aninhado.replace("<protocol_id>", "<protocol_id><b>x</b>");
    QByteArray fundo = valido;  // the footer one level too deep is no footer of the document
    // These replaces need ReciboXml's exact layout. If "<protocol>\n" is no longer found, nothing
    // changes, the case becomes the valid receipt, and its expectation fails.
    fundo.replace("<protocol>\n", "<protocol><x>").replace("</protocol>\n", "</x></protocol>");
    // The cases show that any DOCTYPE is refused, even one that declares nothing. Dates must be a
    // real dd/MM/yyyy day with ASCII digits and a year of 1900 or later. Non-ASCII text passes
    // only when Windows-1252 can hold it, as "AÇÃO-€1" shows.
    const CasoLeitura casos[] = {
        {"valid", valido, true},
        {"document type with an internal entity",
         ReciboXml(QStringLiteral("&x;"), kId, kProtocolo, d, {},
                   QStringLiteral("<!DOCTYPE protocol [<!ENTITY x \"QUJD\">]>\n")),
         false},
        {"document type with an external entity",
         ReciboXml(QStringLiteral("&x;"), kId, kProtocolo, d, {},
                   QStringLiteral("<!DOCTYPE protocol [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n")),
         false},
        {"document type alone", ReciboXml(s, kId, kProtocolo, d, {}, QStringLiteral("<!DOCTYPE protocol>\n")), false},
        {"undeclared entity", ReciboXml(QStringLiteral("&x;"), kId, kProtocolo, d), false},
        {"no signature", ReciboXml({}, kId, kProtocolo, d), false},
        {"no identifier", ReciboXml(s, {}, kProtocolo, d), false},
        {"no protocol", ReciboXml(s, kId, {}, d), false},
        {"no date", ReciboXml(s, kId, kProtocolo, {}), false},
        {"blank signature", ReciboXml(QStringLiteral("  \n "), kId, kProtocolo, d), false},
        {"date that does not exist", ReciboXml(s, kId, kProtocolo, QStringLiteral("31/02/2009")), false},
        {"date in another form", ReciboXml(s, kId, kProtocolo, QStringLiteral("2009-03-05")), false},
        {"date with a time", ReciboXml(s, kId, kProtocolo, QStringLiteral("05/03/2009 10:00")), false},
        {"date with a negative year", ReciboXml(s, kId, kProtocolo, QStringLiteral("05/03/-2009")), false},
        {"date with a year before 1900", ReciboXml(s, kId, kProtocolo, QStringLiteral("05/03/0009")), false},
        {"date with other digits", ReciboXml(s, kId, kProtocolo, QString::fromUtf8("٠٥/03/2009")), false},
        {"protocol of 33 characters", ReciboXml(s, kId, kProtocolo + u'7', d), false},
        {"identifier of 31 characters", ReciboXml(s, kId + u'1', kProtocolo, d), false},
        {"identifier with a control character", ReciboXml(s, QStringLiteral("12&#9;34"), kProtocolo, d), false},
        // The register holds Windows-1252 text: these would be stored with '?' in their place.
        {"protocol outside Windows-1252", ReciboXml(s, kId, QStringLiteral("A1B2\u4E2D"), d), false},
        {"protocol with a look-alike letter", ReciboXml(s, kId, QStringLiteral("\u0410") + kProtocolo.mid(1), d), false},
        {"identifier outside Windows-1252", ReciboXml(s, QStringLiteral("2009\u0663"), kProtocolo, d), false},
        {"protocol with Windows-1252 letters", ReciboXml(s, kId, QStringLiteral("AÇÃO-€1"), d), true},
        {"repeated element", repetido, false},
        {"element inside an element", aninhado, false},
        {"footer below the document element's children", fundo, false},
        {"not well-formed", valido.left(valido.size() - 5), false},
        {"empty", QByteArray(), false},
        {"binary", QByteArray("\x00\xff\xfe<protocol/>", 14), false},
    };
    // Each case gets its own TDadosRecibo, so no field from an earlier case can make a refused one
    // look filled.
    for (const CasoLeitura& c : casos) {
        TDadosRecibo dados;
        EXPECT_EQ(LerReciboProtocolo(c.xml, &dados), c.aceito ? QString() : QStringLiteral("0385")) << c.nome;
    }
}

// A valid receipt with `atributos` attributes on its document element and
// `profundidade` elements nested inside its body; `enchimento` bytes of comment.
QByteArray ReciboHostil(int atributos, int profundidade, qsizetype enchimento = 0) {
    // With atributos = 2 the root becomes <protocol a0="" a1="">. Each attribute has a distinct
    // name, so only their count can make the receipt fail.
    QByteArray raiz = "<protocol";
    for (int i = 0; i < atributos; ++i) raiz += " a" + QByteArray::number(i) + "=\"\"";
    raiz += '>';
    QByteArray x = ReciboXml(QStringLiteral("QUJD"), kId, kProtocolo, QStringLiteral("05/03/2009"));
    // This relies on ReciboXml writing "<protocol>" once; the root keeps its children and footer.
    x.replace("<protocol>", raiz);
    // With profundidade = 2 the body begins <body><x><x></x></x>. Small depths are accepted, as
    // the case (3, 5) shows.
    x.replace("<body>", "<body>" + QByteArray("<x>").repeated(profundidade) + QByteArray("</x>").repeated(profundidade));
    // A comment after the root element is legal XML, so only the total size decides. "<!--" and
    // "-->" add 7 bytes, so enchimento = kMaxBytesRecibo − base − 7 gives exactly kMaxBytesRecibo
    // bytes, and −6 gives one byte more.
    if (enchimento > 0) x += "<!--" + QByteArray(enchimento, ' ') + "-->";
    return x;
}

// Each bound is tested at its edge: kMaxAtributosRecibo attributes pass and one more fails. The
// comment, CDATA and quoted-value cases show that counting skips text the parser does not treat as
// markup.
TEST(ReciboLeitura, HostileSizesAreRefusedAtOnce) {
    const struct {
        const char* nome;
        QByteArray xml;
        bool aceito;
    } casos[] = {
        {"a few attributes and a little nesting", ReciboHostil(3, 5), true},
        {"attributes up to the bound", ReciboHostil(kMaxAtributosRecibo, 0), true},
        {"one attribute too many", ReciboHostil(kMaxAtributosRecibo + 1, 0), false},
        // Under the size bound: the reader alone would take them one by one against all before.
        {"thousands of attributes", ReciboHostil(6000, 0), false},
        {"200,000 attributes (2 MB)", ReciboHostil(200000, 0), false},
        {"nesting deeper than the bound", ReciboHostil(0, kMaxProfundidadeRecibo), false},
        {"nesting 5,000 deep", ReciboHostil(0, 5000), false},
        {"padded to just the bound", ReciboHostil(0, 0, kMaxBytesRecibo - ReciboHostil(0, 0).size() - 7), true},
        {"padded one byte above the bound", ReciboHostil(0, 0, kMaxBytesRecibo - ReciboHostil(0, 0).size() - 6), false},
        // Markup inside comments, CDATA and quoted values is no element and no attribute.
        {"markup in a comment", ReciboHostil(0, 0) + "<!--" + QByteArray("<x a=1 b=2>").repeated(100) + "-->", true},
        {"markup in CDATA",
         ReciboHostil(0, 0).replace("<body>", "<body><![CDATA[" + QByteArray("<x a=1>").repeated(100) + "]]>"), true},
        {"equals signs in a quoted value",
         ReciboHostil(0, 0).replace("<protocol>", "<protocol a=\"" + QByteArray(500, '=') + "\">"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QElapsedTimer relogio;
        relogio.start();
        TDadosRecibo dados;
        // Every case must also end within 500 ms, so an oversized receipt has to be turned away
        // before the parser walks all of its attributes or levels.
        EXPECT_EQ(LerReciboProtocolo(c.xml, &dados), c.aceito ? QString() : QStringLiteral("0385"));
        // Before the bounds, 200,000 attributes took a minute and 25,000 a second.
        EXPECT_LT(relogio.elapsed(), 500);
    }
}

// ---- Signature --------------------------------------------------------------------------

TEST(ReciboAssinatura, AttachedSignatureVerifiesAndGivesItsContent) {
    // The signature is made in this process by the test signer; without it every case below would
    // fail for an unrelated reason.
    ASSERT_TRUE(Assinante().Ok);
    QByteArray conteudo;
    // Set to a non-empty value first, so the check below proves that a success clears the code.
    QString codigo = QStringLiteral("x");
    // The empty second argument names no trust folder. The signature only has to verify against
    // its own certificate, and the content it carries is handed back.
    ASSERT_TRUE(VerificarAssinatura(Assinatura(), QString(), &conteudo, &codigo)) << codigo.toStdString();
    EXPECT_EQ(conteudo, ConteudoAssinado(kId, kProtocolo));
    EXPECT_TRUE(codigo.isEmpty());

    // Blanks, tabs and CR LF anywhere, and PEM armour, are no part of the Base64.
    QString espacado = Assinatura();
    // Each line break of the Base64 becomes CR LF, tab and blank, so the decoder must drop all of
    // these wherever they occur.
    espacado.replace(u'\n', QStringLiteral("\r\n\t "));
    // The content output is optional: passing nullptr only asks for the verdict.
    EXPECT_TRUE(VerificarAssinatura(espacado, QString(), nullptr));
    // The armour lines are glued straight onto the Base64 with no line break, and they must still
    // be stripped.
    EXPECT_TRUE(VerificarAssinatura(QStringLiteral("-----BEGIN CMS-----") + Assinatura() + QStringLiteral("-----END CMS-----"),
                                    QString(), nullptr));
}

TEST(ReciboAssinatura, RefusesEverySignatureThatDoesNotVerify) {
    ASSERT_TRUE(Assinante().Ok);
    // Base64 is pure ASCII, so toLatin1 loses nothing before decoding.
    const QByteArray der = QByteArray::fromBase64(Assinatura().toLatin1());
    QByteArray assinaturaAlterada = der;
    // Flipping the lowest bit of the last DER byte alters the signature value, which the case name
    // describes, while the structure still parses.
    assinaturaAlterada[der.size() - 1] = static_cast<char>(assinaturaAlterada[der.size() - 1] ^ 0x01);
    QByteArray conteudoAlterado = der;
    // The signature carries its content inside it, so the protocol text appears in the DER. p > 0
    // proves it was found.
    const qsizetype p = conteudoAlterado.indexOf(kProtocolo.toLatin1());
    ASSERT_GT(p, 0);
    // The protocol's first character changes from 'A' to 'B', so the content no longer matches
    // what was signed.
    conteudoAlterado[p] = 'B';
    // Passing true makes a detached signature. It is refused because the content to check is not
    // inside it.
    const QString destacada = TAssinanteTeste::Base64(Assinante().AssinarDer(ConteudoAssinado(kId, kProtocolo), true));
    struct {
        const char* nome;
        QString assinatura;
    } casos[] = {
        {"signature value changed", TAssinanteTeste::Base64(assinaturaAlterada)},
        {"signed content changed", TAssinanteTeste::Base64(conteudoAlterado)},
        {"content detached", destacada},
        {"cut short", TAssinanteTeste::Base64(der.left(der.size() / 2))},
        {"not Base64", QStringLiteral("não é base64!")},
        {"Base64 of no signature", QStringLiteral("QUJDREVGR0g=")},
        {"empty", QString()},
    };
    // Content starts as "x" and the code starts empty. Every failure must set "0491" and clear the
    // content, so a caller never holds the content of a signature that failed.
    for (const auto& c : casos) {
        QString codigo;
        QByteArray conteudo = "x";
        EXPECT_FALSE(VerificarAssinatura(c.assinatura, QString(), &conteudo, &codigo)) << c.nome;
        EXPECT_EQ(codigo, QStringLiteral("0491")) << c.nome;
        EXPECT_TRUE(conteudo.isEmpty()) << c.nome;
    }
}

// With a folder, the signer is accepted only when it chains to a certificate in that folder. Here
// the test signer's certificate is copied in as canal.pem.
TEST(ReciboAssinatura, WithATrustFolderTheSignerMustChainToIt) {
    ASSERT_TRUE(Assinante().Ok);
    QTemporaryDir confiaveis, outros, vazia;
    ASSERT_TRUE(QFile::copy(Assinante().Certificado(), QDir(confiaveis.path()).filePath(QStringLiteral("canal.pem"))));
    // A second signer with its own key and certificate, trusted by nothing here.
    TAssinanteTeste outro(QStringLiteral("Outro"));
    ASSERT_TRUE(outro.Ok);
    ASSERT_TRUE(QFile::copy(outro.Certificado(), QDir(outros.path()).filePath(QStringLiteral("outro.pem"))));

    EXPECT_TRUE(VerificarAssinatura(Assinatura(), confiaveis.path(), nullptr)) << "signer trusted";
    EXPECT_FALSE(VerificarAssinatura(Assinatura(), outros.path(), nullptr)) << "signer not trusted";
    // An empty folder trusts no one: it is not read as "no folder given".
    EXPECT_FALSE(VerificarAssinatura(Assinatura(), vazia.path(), nullptr)) << "a folder that trusts nothing";
    // A folder path that does not exist also refuses, instead of falling back to the unchecked
    // verification of an empty path.
    EXPECT_FALSE(VerificarAssinatura(Assinatura(), confiaveis.path() + QStringLiteral("/nao-existe"), nullptr))
        << "a folder that is not there";
}

TEST(ReciboAssinatura, ValuesMustOccurAsWholeTerms) {
    // ContemComoTermo matches a value only when it starts and ends at a term boundary. "2345" lies
    // inside 123456 and "B.C" starts after A, so both fail. "AB" ends at the dot and passes, and
    // so does "nra", a tag name. An empty value never matches.
    const QString t = QStringLiteral("<nra>123456</nra><p>AB.CD</p>");
    struct {
        const char* valor;
        bool contido;
    } casos[] = {{"123456", true}, {"2345", false}, {"12345", false}, {"AB.CD", true}, {"AB", true},
                 {"B.C", false},   {"", false},     {"nra", true},      {"1234567", false}};
    for (const auto& c : casos) EXPECT_EQ(ContemComoTermo(t, QString::fromUtf8(c.valor)), c.contido) << c.valor;
}

// ---- Recording ---------------------------------------------------------------------------

class ReciboRegistro_ : public TBancoTeste {
protected:
    // Adds the file row that a receipt is recorded against. The fixed generation time of
    // 05/03/2009 differs from the receipt dates used below, so a check on the recorded date shows
    // which date was kept.
    void Registrar(const QString& id, int tipo) {
        TProtocolo p;
        p.IdentificadorArquivo = id;
        p.TipoArquivo = tipo;
        p.NomeArquivo = QStringLiteral("/envelopes/") + id + QStringLiteral(".KDV");
        p.DataGeracao = DataHoraDeQDateTime(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
        ASSERT_TRUE(p.Incluir());
    }
    // One guia row for id. The bar code is a fixed prefix plus the id, so each id gets a distinct
    // code.
    void Guia(const QString& id) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO, "
                                     "DT_RECOLHIMENTO) VALUES ('859100000001") + id + QStringLiteral("', '") +
                      id + QStringLiteral("', '2009-03-10')"));
    }
    // The file is truncated, so each call replaces the previous receipt at the same path. EXPECT
    // is used rather than ASSERT because a gtest ASSERT cannot return from a function that returns
    // a value.
    QString Recibo(const QByteArray& xml) {
        const QString caminho = QDir(Pasta()).filePath(QStringLiteral("recibo.xml"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        return caminho;
    }
    // Returns "<sem linha>" when there is no row, and "<nenhum>" when the protocol is null or
    // empty. Otherwise it returns the protocol and date, for example kProtocolo + " 06/03/2009".
    QString ProtocoloGravado(const QString& id) {
        auto ds = Db().Consultar(QStringLiteral("SELECT CO_PROTOCOLO, DT_ENVIO_PROTOCOLO FROM SFGTBG13_ARQUIVO "
                                                "WHERE NU_IDENTIFICADOR_ARQUIVO = '") + id + u'\'');
        if (ds->Quantidade() == 0) return QStringLiteral("<sem linha>");
        if (ds->Campo(0).Nulo() || ds->Campo(0).Texto().isEmpty()) return QStringLiteral("<nenhum>");
        return ds->Campo(0).Texto() + u' ' + QDateDeData(ds->Campo(1).Data()).toString(QStringLiteral("dd/MM/yyyy"));
    }
};

// The guias are already in the table, so no envelope is opened and GuiasDoEnvelope stays false.
// ConsultarGuias runs once, with the file's id, after the recording.
TEST_F(ReciboRegistro_, ValidReceiptRecordsProtocolAndDateAndShowsTheGuias) {
    ASSERT_TRUE(Assinante().Ok);
    Registrar(kId, taRecolhimentoRescisorio);
    Guia(kId);
    TRegistroProtocolo r;
    r.CaminhoRecibo = Recibo(ReciboXml(Assinatura(), kId, kProtocolo, QStringLiteral("06/03/2009")));
    QStringList consultados;
    r.ConsultarGuias = [&](const QString& id) { consultados << id; };
    ASSERT_TRUE(r.RegistrarProtocolo()) << r.CodigoMensagem.toStdString();
    EXPECT_EQ(ProtocoloGravado(kId), kProtocolo + QStringLiteral(" 06/03/2009"));
    EXPECT_EQ(consultados, QStringList{kId});
    EXPECT_FALSE(r.GuiasDoEnvelope);
}

TEST_F(ReciboRegistro_, RequestsAreRecordedWithoutAnyGuia) {
    ASSERT_TRUE(Assinante().Ok);
    for (int tipo : {taSolicitacaoReenvio, taSolicitacaoSaldo}) {
        // The kind's number is appended to the prefix, so each kind in the loop records against
        // its own file row.
        const QString id = QStringLiteral("20090305140709045000000000000") + QString::number(tipo);
        Registrar(id, tipo);
        TRegistroProtocolo r;
        r.CaminhoRecibo = Recibo(ReciboXml(Assinante().Assinar(ConteudoAssinado(id, kProtocolo)), id, kProtocolo,
                                           QStringLiteral("06/03/2009"), QStringLiteral("/nao/existe.KDV")));
        bool consultou = false;
        r.ConsultarGuias = [&](const QString&) { consultou = true; };
        ASSERT_TRUE(r.RegistrarProtocolo()) << tipo << ' ' << r.CodigoMensagem.toStdString();
        EXPECT_EQ(ProtocoloGravado(id), kProtocolo + QStringLiteral(" 06/03/2009")) << tipo;
        EXPECT_FALSE(consultou) << tipo;
    }
}

// kId has its own guias. outroId has none, only those of another file, so a receipt for outroId
// has to fall back on its envelope.
TEST_F(ReciboRegistro_, RefusedReceiptsRecordNothing) {
    ASSERT_TRUE(Assinante().Ok);
    Registrar(kId, taRecolhimentoRescisorio);
    Guia(kId);
    const QString outroId = QStringLiteral("200903051407090450000000009999");
    Registrar(outroId, taRecolhimentoRescisorio);
    Guia(QStringLiteral("200903051407090450000000008888"));  // guias of some other file
    const QString data = QStringLiteral("06/03/2009");
    const QByteArray der = QByteArray::fromBase64(Assinatura().toLatin1());
    QByteArray alterada = der;
    // The same bit flip as in the signature test, now inside a receipt file.
    alterada[der.size() - 1] = static_cast<char>(alterada[der.size() - 1] ^ 0x01);
    const QString desconhecido = QStringLiteral("200903051407090450000000000001");
    TAssinanteTeste outro(QStringLiteral("Outro"));
    struct {
        const char* nome;
        QByteArray xml;
        QString codigo;
    } casos[] = {
        {"tampered signature", ReciboXml(TAssinanteTeste::Base64(alterada), kId, kProtocolo, data), "0491"},
        {"protocol element differs from the signed content",
         ReciboXml(Assinatura(), kId, QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), data), "0491"},
        {"identifier element names another registered file", ReciboXml(Assinatura(), outroId, kProtocolo, data), "0491"},
        {"protocol element only part of the signed one", ReciboXml(Assinatura(), kId, kProtocolo.left(31), data), "0491"},
        {"document type with an entity",
         ReciboXml(Assinatura(), kId, QStringLiteral("&p;"), data, {},
                   QStringLiteral("<!DOCTYPE protocol [<!ENTITY p \"") + kProtocolo + QStringLiteral("\">]>")),
         "0385"},
        {"missing protocol element", ReciboXml(Assinatura(), kId, {}, data), "0385"},
        {"invalid protocol date", ReciboXml(Assinatura(), kId, kProtocolo, QStringLiteral("32/01/2009")), "0385"},
        // Signed as it stands, but the register would keep "A1B2?": refused, not stored lossy.
        {"protocol outside Windows-1252",
         ReciboXml(Assinante().Assinar(ConteudoAssinado(kId, QStringLiteral("A1B2\u4E2D"))), kId,
                   QStringLiteral("A1B2\u4E2D"), data),
         "0385"},
        {"unknown identifier",
         ReciboXml(Assinante().Assinar(ConteudoAssinado(desconhecido, kProtocolo)), desconhecido, kProtocolo, data), "0487"},
        {"the identifier of a row without one",
         ReciboXml(Assinante().Assinar(ConteudoAssinado(QStringLiteral("1"), kProtocolo)), QStringLiteral("1"), kProtocolo,
                   data),
         "0487"},
        {"no guias stored and the envelope is missing",
         ReciboXml(Assinante().Assinar(ConteudoAssinado(outroId, kProtocolo)), outroId, kProtocolo, data,
                   QStringLiteral("C:\\Arquivos\\GuiaKDVL.KDV")),
         "0488"},
    };
    // For every refusal, neither file gets a protocol and ConsultarGuias is never called. Refused
    // receipts cause no side effect that the user can see.
    for (const auto& c : casos) {
        TRegistroProtocolo r;
        r.CaminhoRecibo = Recibo(c.xml);
        bool consultou = false;
        r.ConsultarGuias = [&](const QString&) { consultou = true; };
        EXPECT_FALSE(r.RegistrarProtocolo()) << c.nome;
        EXPECT_EQ(r.CodigoMensagem, c.codigo) << c.nome;
        EXPECT_FALSE(consultou) << c.nome;
        EXPECT_EQ(ProtocoloGravado(kId), QStringLiteral("<nenhum>")) << c.nome;
        EXPECT_EQ(ProtocoloGravado(outroId), QStringLiteral("<nenhum>")) << c.nome;
    }
    // A folder is no receipt; a file that is not there is said to be so.
    const struct {
        QString caminho;
        const char* codigo;
    } caminhos[] = {
        {Pasta(), "0385"},
        {QDir(Pasta()).filePath(QStringLiteral("nenhum.xml")), "0151"},
    };
    for (const auto& c : caminhos) {
        TRegistroProtocolo r;
        r.CaminhoRecibo = c.caminho;
        EXPECT_FALSE(r.RegistrarProtocolo());
        EXPECT_EQ(r.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.caminho.toStdString();
    }
}

// Both certificates are set up so that the same receipt is first refused and then accepted, with
// the trust folder as the only change.
TEST_F(ReciboRegistro_, WithATrustFolderInTheIniAnUntrustedSignerIsRefused) {
    ASSERT_TRUE(Assinante().Ok);
    Registrar(kId, taRecolhimentoRescisorio);
    Guia(kId);
    QDir(Pasta()).mkpath(QStringLiteral("Certificados"));
    TAssinanteTeste outro(QStringLiteral("Outro"));
    ASSERT_TRUE(QFile::copy(outro.Certificado(), QDir(Pasta()).filePath(QStringLiteral("Certificados/outro.pem"))));
    QFile ini(QDir(Pasta()).filePath(QStringLiteral("PSMN.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // The leading CR LF puts the key on a line of its own even when the file does not end in a
    // line break. The relative value is resolved against Pasta(), as the next check shows.
    ini.write("\r\nCERTIFICADOS_PROTOCOLO=Certificados\r\n");
    ini.close();
    EXPECT_EQ(PastaCertificadosConfigurada(), QDir(Pasta()).filePath(QStringLiteral("Certificados")));

    TRegistroProtocolo r;
    r.CaminhoRecibo = Recibo(ReciboXml(Assinatura(), kId, kProtocolo, QStringLiteral("06/03/2009")));
    // The configured folder holds only the other signer's certificate, so the signature fails with
    // 0491 and nothing is recorded.
    EXPECT_FALSE(r.RegistrarProtocolo());
    EXPECT_EQ(r.CodigoMensagem, QStringLiteral("0491"));
    EXPECT_EQ(ProtocoloGravado(kId), QStringLiteral("<nenhum>"));

    ASSERT_TRUE(QFile::copy(Assinante().Certificado(), QDir(Pasta()).filePath(QStringLiteral("Certificados/canal.pem"))));
    // The same object succeeds once the trusted certificate is in the folder, so the folder's
    // contents are read again on each call.
    EXPECT_TRUE(r.RegistrarProtocolo()) << r.CodigoMensagem.toStdString();
    EXPECT_EQ(ProtocoloGravado(kId), kProtocolo + QStringLiteral(" 06/03/2009"));
}

}  // namespace

namespace {

TEST_F(ReciboRegistro_, GuiasFromTheEnvelopeAreShownWhileLoadedAndRemovedAfter) {
    ASSERT_TRUE(Assinante().Ok);
    Registrar(kId, taRecolhimentoRescisorio);
    // The envelope carries the file's guia row as the table export writes it.
    Guia(kId);
    QTemporaryDir trabalho;
    // Exports only the kId guia rows that Guia() just wrote; these become the envelope's contents.
    TBackup exportacao(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), TBackup::CondicaoIdentificador(kId));
    ASSERT_TRUE(exportacao.ExportarTabelas(trabalho.path())) << exportacao.CodigoMensagem.toStdString();
    QFile::remove(QDir(trabalho.path()).filePath(QStringLiteral("VERSAO.txt")));
    // The envelope carries the term nra = kId and the guia export under kNomeExportacaoGuias.
    ASSERT_TRUE(GerarEnvelope(trabalho.path(), QStringLiteral("Guia.KDV"), {{QStringLiteral("nra"), kId}}, {kNomeExportacaoGuias}));
    const QString envelope = QDir(Pasta()).filePath(QStringLiteral("Guia.KDV"));
    ASSERT_TRUE(QFile::rename(QDir(trabalho.path()).filePath(QStringLiteral("Guia.KDV")), envelope));
    // The table is emptied, so the only way to find kId's guias is to load them from the envelope.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG08_GUIA_TOTALIZADORA"));

    // Counts kId's rows in the guia table at the moment it is called.
    const auto guias = [&] {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                              kId + u'\'')->Campo(0).Inteiro();
    };
    TRegistroProtocolo r;
    // The receipt names a path of another machine: the user is asked, and first gives a wrong one.
    r.CaminhoRecibo = Recibo(ReciboXml(Assinatura(), kId, kProtocolo, QStringLiteral("06/03/2009"),
                                       QStringLiteral("C:\\Arquivos\\Guia Rescisoria\\GuiaKDVL.KDV")));
    QStringList perguntas;
    // Called with the path the receipt names, which is missing. The first answer is also missing,
    // so the question is asked again; the second answer is the real envelope.
    r.EscolherEnvelope = [&](const QString& ausente) {
        perguntas << ausente;
        return perguntas.size() == 1 ? QDir(Pasta()).filePath(QStringLiteral("nao-existe.KDV")) : envelope;
    };
    int vistas = -1;
    // Captures the count while ConsultarGuias runs. Seeing 1 then, and 0 afterwards, shows that
    // the envelope's rows exist only during that call.
    r.ConsultarGuias = [&](const QString&) { vistas = guias(); };
    ASSERT_TRUE(r.RegistrarProtocolo()) << r.CodigoMensagem.toStdString();
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_TRUE(r.GuiasDoEnvelope);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(guias(), 0);
    EXPECT_EQ(ProtocoloGravado(kId), kProtocolo + QStringLiteral(" 06/03/2009"));

    // Giving up the choice records nothing and shows nothing.
    Db().Executar(QStringLiteral("UPDATE SFGTBG13_ARQUIVO SET CO_PROTOCOLO = NULL"));
    TRegistroProtocolo desistencia;
    desistencia.CaminhoRecibo = r.CaminhoRecibo;
    // An empty answer means the user gave up: RegistrarProtocolo returns false and sets Cancelado.
    desistencia.EscolherEnvelope = [](const QString&) { return QString(); };
    EXPECT_FALSE(desistencia.RegistrarProtocolo());
    EXPECT_TRUE(desistencia.Cancelado);
    EXPECT_EQ(ProtocoloGravado(kId), QStringLiteral("<nenhum>"));
}

}  // namespace

namespace {

TEST_F(ReciboRegistro_, AFailedUpdateIsReportedNotSwallowed) {
    ASSERT_TRUE(Assinante().Ok);
    // A request kind is used, so no guia or envelope is involved and the update is the only step
    // that can fail.
    Registrar(kId, taSolicitacaoSaldo);
    Db().ExecutarDDL(QStringLiteral("CREATE EXCEPTION E_RECIBO_TESTE 'recusado'"));
    // The trigger raises an exception on every update of the file table, so the protocol update
    // fails. The failure must come back as 0144 with nothing recorded.
    Db().ExecutarDDL(QStringLiteral("CREATE TRIGGER T_RECIBO_TESTE FOR SFGTBG13_ARQUIVO BEFORE UPDATE AS BEGIN "
                                    "EXCEPTION E_RECIBO_TESTE; END"));
    TRegistroProtocolo r;
    r.CaminhoRecibo = Recibo(ReciboXml(Assinatura(), kId, kProtocolo, QStringLiteral("06/03/2009")));
    EXPECT_FALSE(r.RegistrarProtocolo());
    EXPECT_EQ(r.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_EQ(ProtocoloGravado(kId), QStringLiteral("<nenhum>"));
}

TEST_F(ReciboRegistro_, PipesAreNeitherReceiptsNorEnvelopes) {
    ASSERT_TRUE(Assinante().Ok);
    Registrar(kId, taRecolhimentoRescisorio);
    const QString fifo = QDir(Pasta()).filePath(QStringLiteral("fila"));
    // A FIFO with no writer. Opening it would block, so it must be refused as a receipt (0385) and
    // as an envelope (0488).
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    TRegistroProtocolo recibo;  // reading it would wait for a writer forever
    recibo.CaminhoRecibo = fifo;
    EXPECT_FALSE(recibo.RegistrarProtocolo());
    EXPECT_EQ(recibo.CodigoMensagem, QStringLiteral("0385"));

    TRegistroProtocolo envelope;  // no guias stored: the envelope the receipt names is a pipe
    envelope.CaminhoRecibo = Recibo(ReciboXml(Assinatura(), kId, kProtocolo, QStringLiteral("06/03/2009"), fifo));
    EXPECT_FALSE(envelope.RegistrarProtocolo());
    EXPECT_EQ(envelope.CodigoMensagem, QStringLiteral("0488"));
    EXPECT_EQ(ProtocoloGravado(kId), QStringLiteral("<nenhum>"));
}

}  // namespace
