// "Instituição Consig&natária ": the window runs the download on a thread and
// writes the table here; a refusal changes nothing; the silent run returns at
// once, even against a server that stalls, and never shows the window.
#include "ServidorHttpTeste.h"
#include "TelaTeste.h"
#include "core/DBUtils.h"
#include "ui/ImportInstConsig.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

using namespace kdvl;
using kdvl::teste::TServidorLista;

namespace {

// Answers by path. boa.txt gets a two-line list with its exact length; parada.txt gets headers
// promising 500 bytes, then nothing for 60 seconds; any other path gets a 404.
void Responder(TServidorLista& s, int fd, const std::string& caminho) {
    const std::string lista = "  123BANCO EXEMPLO\r\n00456CREDITO D'OESTE\r\n";
    if (caminho == "boa.txt") {
        s.Enviar(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(lista.size()) + "\r\n\r\n" + lista);
    } else if (caminho == "parada.txt") {
        s.Enviar(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: 500\r\n\r\n");
        s.Esperar(std::chrono::seconds(60));
    } else {
        s.Enviar(fd, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    }
}

// Row count of the institution table, read after each import.
int Instituicoes() {
    return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT24_INSTITUICAO_CNSGTRA"))->Campo(0).Inteiro();
}

}  // namespace

class ImportInstConsigTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowCarriesItsCaptionsAndNoCloseButton() {
        TfrmImportInstConsig janela;
        QCOMPARE(janela.windowTitle(), QStringLiteral("Atualização Instituição Consignatária."));
        QCOMPARE(janela.lblTitulo->text(), QStringLiteral("Atualização de Instituição Consignatária."));
        QCOMPARE(janela.pbProgresso->maximum(), 100);
        QVERIFY(!(janela.windowFlags() & Qt::WindowCloseButtonHint));
    }

    void aGoodListIsStoredAndARefusalChangesNothing() {
        teste::TBancoAberto banco;
        TServidorLista servidor(Responder);
        {
            // The first window lives in its own block. Atualizar returns an empty string on
            // success, stores two rows for the two list lines and emits one update signal.
            TfrmImportInstConsig janela;
            QSignalSpy atualizadas(&janela, &TfrmImportInstConsig::InstituicoesAtualizadas);
            janela.EnderecoFixo = servidor.Endereco(QStringLiteral("boa.txt"));
            QCOMPARE(janela.Atualizar(), QString());
            QVERIFY(janela.Concluido);
            QCOMPARE(janela.Incluidas, 2);
            QCOMPARE(atualizadas.count(), 1);
            QCOMPARE(janela.lblStatus->text(), QStringLiteral("Processo Finalizado com Sucesso."));
            QVERIFY(!janela.isVisible());
        }
        QCOMPARE(Instituicoes(), 2);
        TfrmImportInstConsig janela;
        janela.EnderecoFixo = servidor.Endereco(QStringLiteral("ausente.txt"));
        // A 404 returns 0507 and fills Causa with the HTTP code, while the two rows from the first
        // run stay.
        QCOMPARE(janela.Atualizar(), QStringLiteral("0507"));
        QVERIFY2(janela.Causa.startsWith(QStringLiteral("O servidor respondeu com o código HTTP 404")), qPrintable(janela.Causa));
        QCOMPARE(Instituicoes(), 2);
    }

    void theSilentRunReturnsAtOnceAndNeverShowsTheWindow() {
        teste::TBancoAberto banco;
        TServidorLista servidor(Responder);
        TfrmImportInstConsig janela;
        QSignalSpy terminado(&janela, &TfrmImportInstConsig::Terminado);
        janela.EnderecoFixo = servidor.Endereco(QStringLiteral("parada.txt"));
        QElapsedTimer relogio;
        relogio.start();
        // Must return within 500 ms even though parada.txt stalls for 60 seconds.
        janela.AtualizarAutomatico();
        QVERIFY(relogio.elapsed() < 500);
        QVERIFY(!janela.isVisible());
        // Destroyed mid-download (the program closing): the download ends at once.
    }

    void withoutConfServerTheSilentRunEndsQuietly() {
        teste::TBancoAberto banco;
        TfrmImportInstConsig janela;
        QSignalSpy terminado(&janela, &TfrmImportInstConsig::Terminado);
        // With no EnderecoFixo set, Terminado has already fired once with 0507 by the time the
        // call returns; the count is read without waiting.
        janela.AtualizarAutomatico();
        QCOMPARE(terminado.count(), 1);
        QCOMPARE(terminado.first().first().toString(), QStringLiteral("0507"));
        QVERIFY(!janela.isVisible());
    }
};

QTEST_MAIN(ImportInstConsigTest)
#include "ImportInstConsigTest.moc"
