// The 30-character identifier of a generated file.
#include "BancoTeste.h"
#include "exchange/IdentificadorArquivo.h"

#include <QRegularExpression>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

const QDateTime kMomento(QDate(2009, 3, 5), QTime(14, 7, 9, 45));

// 274 × 0xFF + 0x82 = 70000. The last character is U+201A, byte 0x82 in
// Windows-1252: the sum is of the file's bytes, not of the Unicode code points.
QString TextoSoma70000() { return QString(274, QChar(0xFF)) + QChar(0x201A); }

}  // namespace

TEST(IdentificadorArquivo, TimestampAndByteSumModulo65536) {
    EXPECT_EQ(SomaBytesModulo(TextoSoma70000()), 4464u);
    EXPECT_EQ(GerarIdentificadorArquivo(TextoSoma70000(), kMomento), QStringLiteral("200903051407090450000000004464"));

    struct Caso {
        const char* oQue;
        QString texto;
        quint32 soma;
    };
    const Caso casos[] = {
        {"empty text", QString(), 0},
        {"plain ASCII", QStringLiteral("00"), 96},
        {"accented letter is one byte", QStringLiteral("É"), 0xC9},
        {"euro sign is byte 0x80", QString(QChar(0x20AC)), 0x80},
        {"sum of exactly 65536 wraps to 0", QString(257, QChar(0xFF)) + QChar(0x01), 0},
        {"65535 is kept", QString(257, QChar(0xFF)), 65535},
    };
    for (const Caso& c : casos) EXPECT_EQ(SomaBytesModulo(c.texto), c.soma) << c.oQue;

    // Texts whose sums differ by exactly 65536, generated in the same
    // millisecond, get the same identifier.
    const QString a = QStringLiteral("AB");
    const QString b = a + QString(257, QChar(0xFF)) + QChar(0x01);
    EXPECT_EQ(GerarIdentificadorArquivo(a, kMomento), GerarIdentificadorArquivo(b, kMomento));
    // Midnight and single-digit fields are zero-filled.
    EXPECT_EQ(GerarIdentificadorArquivo(a, QDateTime(QDate(2010, 1, 2), QTime(0, 0, 0, 7))),
              QStringLiteral("201001020000000070000000000131"));
}

class IdentificadorServidor_ : public TBancoTeste {};

TEST_F(IdentificadorServidor_, DefaultReadsTheServerClock) {
    const QDateTime antes = MomentoServidor(Db());
    const QString id = GerarIdentificadorArquivo(QStringLiteral("00"));
    const QDateTime depois = MomentoServidor(Db());
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{30}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(id.endsWith(QStringLiteral("0000000000096")));
    const QDateTime momento = QDateTime::fromString(id.left(17), QStringLiteral("yyyyMMddhhmmsszzz"));
    ASSERT_TRUE(momento.isValid());
    EXPECT_LE(antes, momento);
    EXPECT_LE(momento, depois);
}
