// kdvl-cli download-consignees against a small HTTP server on 127.0.0.1 that
// answers each path in its own way: good lists, refusals, broken transfers and
// servers that stall or drip. Only a good answer changes the table or the
// local copy, and every run ends within its deadline.
#include "BancoTeste.h"
#include "core/DBUtils.h"
#include "ServidorHttpTeste.h"
#include "maintenance/DownloadConsignatarias.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <functional>
#include <string>

using namespace kdvl;
using namespace kdvl::teste;
using kdvl::teste::TServidorLista;
using namespace std::chrono_literals;

namespace {

std::string Cabecalho(int status, const std::string& tipo, long long tamanho = -1) {
    std::string h = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Falha") + "\r\nContent-Type: " + tipo +
                    "\r\nConnection: close\r\n";
    if (tamanho >= 0) h += "Content-Length: " + std::to_string(tamanho) + "\r\n";
    return h + "\r\n";
}

const std::string kBoa = "  123BANCO EXEMPLO\r\n"
                         "00456CREDITO D'OESTE\r\n"
                         "\r\n"
                         "789  COOPERATIVA UM\r\n";
const std::string kCurta = "00123BANCO EXEMPLO RENOMEADO\r\n";

std::string Utf16Le(const std::u16string& s) {
    std::string b = "\xFF\xFE";
    for (char16_t c : s) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

// The answers, by path.
void Responder(TServidorLista& s, int fd, const std::string& caminho) {
    auto inteira = [&](int status, const std::string& tipo, const std::string& corpo) {
        s.Enviar(fd, Cabecalho(status, tipo, static_cast<long long>(corpo.size())) + corpo);
    };
    if (caminho == "boa.txt") return inteira(200, "text/plain", kBoa);
    if (caminho == "curta.txt") return inteira(200, "text/plain", kCurta);
    if (caminho == "html.txt") return inteira(200, "text/html; charset=utf-8", "<!DOCTYPE html><html><body>Manutencao</body></html>");
    if (caminho == "html-como-texto.txt") return inteira(200, "text/plain", "<html>\r\n<body>Manutencao</body>\r\n</html>\r\n");
    if (caminho == "404.txt") return inteira(404, "text/plain", "00999NAO ENCONTRADO\r\n");
    if (caminho == "500.txt") return inteira(500, "text/plain", "00999ERRO\r\n");
    if (caminho == "vazia.txt") return inteira(200, "text/plain", "");
    if (caminho == "brancos.txt") return inteira(200, "text/plain", "\r\n   \r\n\r\n");
    if (caminho == "utf8.txt") return inteira(200, "text/plain; charset=UTF-8", "00321CR\xC3\x89" "DITO S\xC3\x83O JO\xC3\x83O\r\n");
    if (caminho == "utf8-invalido.txt") return inteira(200, "text/plain; charset=utf-8", "00321CR\xC9" "DITO\r\n");
    if (caminho == "utf16.txt") return inteira(200, "text/plain; charset=utf-16", Utf16Le(u"00654AGÊNCIA AÇÃO\r\n"));
    if (caminho == "utf16-sem-declaracao.txt") return inteira(200, "text/plain", Utf16Le(u"00654AGENCIA\r\n").substr(2));
    if (caminho == "charset-desconhecido.txt") return inteira(200, "text/plain; charset=koi8-r", "00655BANCO\r\n");
    if (caminho == "duplicadas.txt") return inteira(200, "text/plain", "00111BANCO A\r\n00222BANCO B\r\n  111BANCO OUTRO\r\n");
    if (caminho == "repetidas.txt") return inteira(200, "text/plain", "00111BANCO A\r\n00111BANCO A\r\n");
    if (caminho == "malformada.txt") return inteira(200, "text/plain", "00111BANCO A\r\n12A45BANCO B\r\n");
    if (caminho == "longa.txt") return inteira(200, "text/plain", "00111" + std::string(70, 'A') + "EXCESSO\r\n");
    if (caminho == "controle.txt") return inteira(200, "text/plain", "00111BANCO\x01" "A\r\n");
    if (caminho == "truncada.txt") {
        // Declares more than it sends, then closes.
        s.Enviar(fd, Cabecalho(200, "text/plain", 2000) + kBoa);
        return;
    }
    if (caminho == "enorme.txt" || caminho == "enorme-sem-tamanho.txt") {
        std::string linha = "00111BANCO A\r\n";
        const long long total = 5ll << 20;
        s.Enviar(fd, Cabecalho(200, "text/plain", caminho == "enorme.txt" ? total : -1));
        for (long long feito = 0; feito < total && !s.Parar(); feito += static_cast<long long>(linha.size()))
            if (!s.Enviar(fd, linha)) return;
        return;
    }
    if (caminho == "lenta.txt") {
        // Within any deadline, in pieces with pauses.
        s.Enviar(fd, Cabecalho(200, "text/plain", static_cast<long long>(kBoa.size())));
        for (size_t i = 0; i < kBoa.size(); i += 20) {
            s.Esperar(150ms);
            if (!s.Enviar(fd, kBoa.substr(i, 20))) return;
        }
        return;
    }
    if (caminho == "gotejando.txt") {
        // A byte every 200 ms for a minute: never idle long enough for a read time-out.
        s.Enviar(fd, Cabecalho(200, "text/plain", 300));
        for (int i = 0; i < 300 && !s.Parar(); ++i) {
            if (!s.Enviar(fd, std::string(1, "00111BANCO A\r\n"[i % 14]))) return;
            s.Esperar(200ms);
        }
        return;
    }
    if (caminho == "parada.txt") {
        // Headers, then silence for a minute.
        s.Enviar(fd, Cabecalho(200, "text/plain", 500));
        s.Esperar(60s);
        return;
    }
    inteira(404, "text/plain", "");
}

class ComandosConsignatarias : public TBancoTeste {
protected:
    // code -> description, in code order.
    QStringList Tabela() {
        QStringList linhas;
        auto ds = Db().Consultar(QStringLiteral("SELECT CO_INSTITUICAO_CNSGTRA, DE_INSTITUICAO_CNSGTRA FROM "
                                                "SFGTBT24_INSTITUICAO_CNSGTRA ORDER BY 1"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) linhas << ds->Campo(0).Texto() + u'=' + ds->Campo(1).Texto();
        return linhas;
    }
    QByteArray Copia(const QString& nome) {
        QFile f(QDir(Pasta()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    // The command, timed.
    TSaidaCli Baixar(const QStringList& args, qint64* ms = nullptr) {
        QElapsedTimer relogio;
        relogio.start();
        auto saida = ExecutarCli(QStringList{QStringLiteral("download-consignees")} + args);
        if (ms) *ms = relogio.elapsed();
        return saida;
    }

    TServidorLista servidor_{Responder};
};

TEST_F(ComandosConsignatarias, GoodListsInsertThenUpdateAndAShorterListLeavesNothingOfTheEarlierCopy) {
    const auto boa = Baixar({QStringLiteral("--url"), servidor_.Endereco(QStringLiteral("boa.txt"))});
    ASSERT_EQ(boa.codigo, 0) << boa.erro.toStdString();
    EXPECT_EQ(boa.linhas.value(0), QStringLiteral("0792 - Instituições consignatárias: 3 incluídas, 0 alteradas, 0 sem alteração."));
    EXPECT_EQ(Tabela(), (QStringList{QStringLiteral("00123=BANCO EXEMPLO"), QStringLiteral("00456=CREDITO D'OESTE"),
                                     QStringLiteral("00789=COOPERATIVA UM")}));
    EXPECT_EQ(Copia(QStringLiteral("boa.txt")), QByteArray::fromStdString(kBoa));

    // The local copy is named by the address; the same name with a shorter body
    // is the case that matters, so the server's name is reused through confServer.txt.
    {
        QFile conf(QDir(Pasta()).filePath(QStringLiteral("confServer.txt")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // Three lines: the last one names the file.
        conf.write((servidor_.Endereco(QString()) + QStringLiteral("\r\nignorada.txt\r\ncurta.txt\r\n")).toUtf8());
    }
    QFile::rename(QDir(Pasta()).filePath(QStringLiteral("boa.txt")), QDir(Pasta()).filePath(QStringLiteral("curta.txt")));
    const auto curta = Baixar({});
    ASSERT_EQ(curta.codigo, 0) << curta.erro.toStdString();
    EXPECT_EQ(curta.linhas.value(0), QStringLiteral("0792 - Instituições consignatárias: 0 incluídas, 1 alteradas, 0 sem alteração."));
    // Institutions absent from the new list stay.
    EXPECT_EQ(Tabela(), (QStringList{QStringLiteral("00123=BANCO EXEMPLO RENOMEADO"), QStringLiteral("00456=CREDITO D'OESTE"),
                                     QStringLiteral("00789=COOPERATIVA UM")}));
    EXPECT_EQ(Copia(QStringLiteral("curta.txt")), QByteArray::fromStdString(kCurta));

    // Again: nothing changes, and it says so.
    const auto igual = Baixar({});
    EXPECT_EQ(igual.linhas.value(0), QStringLiteral("0792 - Instituições consignatárias: 0 incluídas, 0 alteradas, 1 sem alteração."));
}

TEST_F(ComandosConsignatarias, DeclaredCharsetsAreDecodedAndSlowButCompleteAnswersAccepted) {
    struct Caso {
        const char* caminho;
        QString esperado;
    } casos[] = {
        {"utf8.txt", QStringLiteral("00321=CRÉDITO SÃO JOÃO")},
        {"utf16.txt", QStringLiteral("00654=AGÊNCIA AÇÃO")},
        {"repetidas.txt", QStringLiteral("00111=BANCO A")},
        {"lenta.txt", QStringLiteral("00789=COOPERATIVA UM")},
    };
    for (const auto& c : casos) {
        const auto saida = Baixar({QStringLiteral("--url"), servidor_.Endereco(QString::fromLatin1(c.caminho)),
                                   QStringLiteral("--timeout"), QStringLiteral("10")});
        EXPECT_EQ(saida.codigo, 0) << c.caminho << ": " << saida.erro.toStdString();
        EXPECT_TRUE(Tabela().contains(c.esperado)) << c.caminho << ": " << Tabela().join(u' ').toStdString();
    }
}

TEST_F(ComandosConsignatarias, EveryOtherAnswerIsRefusedWithinItsDeadlineAndChangesNothing) {
    ASSERT_EQ(Baixar({QStringLiteral("--url"), servidor_.Endereco(QStringLiteral("boa.txt"))}).codigo, 0);
    const QStringList antes = Tabela();
    struct Caso {
        const char* caminho;
        const char* codigo;
        const char* causa;
    } casos[] = {
        {"html.txt", "0506", "0784"},
        {"html-como-texto.txt", "0506", "0786"},
        {"404.txt", "0507", "0781"},
        {"500.txt", "0507", "0781"},
        {"truncada.txt", "0507", "0790"},
        {"vazia.txt", "0506", "0785"},
        {"brancos.txt", "0506", "0785"},
        {"utf8-invalido.txt", "0506", "0789"},
        {"utf16-sem-declaracao.txt", "0506", "0789"},
        {"charset-desconhecido.txt", "0506", "0789"},
        {"duplicadas.txt", "0506", "0788"},
        {"malformada.txt", "0506", "0786"},
        {"longa.txt", "0506", "0794"},
        {"controle.txt", "0506", "0787"},
        {"enorme.txt", "0507", "0783"},
        {"enorme-sem-tamanho.txt", "0507", "0783"},
        {"gotejando.txt", "0507", "0782"},
        {"parada.txt", "0507", "0782"},
    };
    for (const auto& c : casos) {
        const QString nome = QString::fromLatin1(c.caminho);
        // A good copy under the same name must survive the refusal.
        QFile::copy(QDir(Pasta()).filePath(QStringLiteral("boa.txt")), QDir(Pasta()).filePath(nome));
        qint64 ms = 0;
        const auto saida =
            Baixar({QStringLiteral("--url"), servidor_.Endereco(nome), QStringLiteral("--timeout"), QStringLiteral("2")}, &ms);
        EXPECT_EQ(saida.codigo, 1) << c.caminho;
        EXPECT_TRUE(saida.linhas.isEmpty()) << c.caminho;
        EXPECT_TRUE(saida.erro.startsWith(QString::fromLatin1(c.codigo) + QStringLiteral(" - "))) << c.caminho << ": " << saida.erro.toStdString();
        EXPECT_TRUE(saida.erro.contains(QStringLiteral("Detalhe: ") + QString::fromLatin1(c.causa)))
            << c.caminho << ": " << saida.erro.toStdString();
        EXPECT_LT(ms, 15000) << c.caminho;
        EXPECT_EQ(Tabela(), antes) << c.caminho;
        EXPECT_EQ(Copia(nome), QByteArray::fromStdString(kBoa)) << c.caminho;
        // No temporary file left beside it.
        EXPECT_EQ(QDir(Pasta()).entryList({nome + QStringLiteral("*")}, QDir::Files), QStringList{nome}) << c.caminho;
    }
}

TEST_F(ComandosConsignatarias, TheDefaultDeadlineHoldsAgainstAServerThatDripsForAMinute) {
    qint64 ms = 0;
    const auto saida = Baixar({QStringLiteral("--url"), servidor_.Endereco(QStringLiteral("gotejando.txt"))}, &ms);
    EXPECT_EQ(saida.codigo, 1);
    EXPECT_TRUE(saida.erro.contains(QStringLiteral("Detalhe: 0782"))) << saida.erro.toStdString();
    EXPECT_GE(ms, TDownloadConsignatarias::kPrazoPadraoMs - 1000);
    EXPECT_LT(ms, 50000);
}

TEST_F(ComandosConsignatarias, NoServerConfiguredNoServerListeningAndProtectedNamesAreRefused) {
    const auto semConf = Baixar({});
    EXPECT_EQ(semConf.codigo, 1);
    EXPECT_TRUE(semConf.erro.startsWith(QStringLiteral("0507 - "))) << semConf.erro.toStdString();
    EXPECT_TRUE(semConf.erro.contains(QStringLiteral("Detalhe: 0780")));

    // A port nobody listens on, an address that is not http, the program's own configuration as the copy's name.
    const QByteArray ini = Copia(QStringLiteral("PSMN.ini"));
    for (const QString& url : {QStringLiteral("http://127.0.0.1:9/lista.txt"), QStringLiteral("file:///etc/hostname"),
                               servidor_.Endereco(QStringLiteral("PSMN.ini"))}) {
        const auto saida = Baixar({QStringLiteral("--url"), url, QStringLiteral("--timeout"), QStringLiteral("5")});
        EXPECT_EQ(saida.codigo, 1) << url.toStdString();
        EXPECT_TRUE(saida.erro.startsWith(QStringLiteral("050"))) << saida.erro.toStdString();
    }
    EXPECT_EQ(Copia(QStringLiteral("PSMN.ini")), ini);
    EXPECT_TRUE(Tabela().isEmpty());

    EXPECT_EQ(Baixar({QStringLiteral("--timeout"), QStringLiteral("x")}).codigo, 2);
}

}  // namespace
