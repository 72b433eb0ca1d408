// The help menu: the about box's texts (version row, index period) and "Site
// da NORVA" with the address of PSMN.ini, both reached from the main window.
#include "DialogosTeste.h"
#include "TelaTeste.h"
#include "core/Configuracao.h"
#include "core/Datas.h"
#include "register/Arvore.h"
#include "ui/Principal.h"
#include "ui/Sobre.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Overwrites PSMN.ini in the program's folder with exactly the given bytes, so each case sees only
// its own settings.
void EscreverIni(const QByteArray& conteudo) {
    QFile f(CaminhoPrograma(QStringLiteral("PSMN.ini")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(conteudo);
}

}  // namespace

class SobreTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        abertos_.clear();
        // External openings go to a recorder that logs the URL and returns abridorFunciona_. A
        // browser failure can then be simulated without opening anything.
        AbrirEnderecoExterno = [this](const QUrl& u) {
            abertos_ << u.toString();
            return abridorFunciona_;
        };
        abridorFunciona_ = true;
    }
    void cleanup() {
        // DataEdital is global; resetting it keeps one test's period out of the next.
        DataEdital = DataNula;
        banco_.reset();
    }

    void aboutBoxShowsTheLatestVersionAndTheIndexPeriod() {
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBT22_PARAMETRO_SISTEMA"));
        // Two versions are stored, and the box shows the later one: 1.0 of 01/03/2005.
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBT22_PARAMETRO_SISTEMA VALUES ('0.9', '2004-06-01')"));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBT22_PARAMETRO_SISTEMA VALUES ('1.0', '2005-03-01')"));
        // An edital date of 14/02/2025 gives the period 10/02/2025 to 09/03/2025, from the 10th of
        // its month to the 9th of the next.
        DataEdital = DataDeQDate(QDate(2025, 2, 14));
        TfrmSobre sobre;
        QCOMPARE(sobre.windowTitle(), QStringLiteral("Sobre o KDVL"));
        QCOMPARE(sobre.lblSistema->text(), QStringLiteral("Sistema KDVL Eletrônica"));
        QCOMPARE(sobre.lblNomeLongo->text(), QStringLiteral("Kadevela"));
        QCOMPARE(sobre.lblVersao->text(), QStringLiteral("Versão 1.0  - 01/03/2005"));
        QCOMPARE(sobre.lblTituloVigencia->text(), QStringLiteral("Tabela de Índices do FGTS - Vigência:"));
        QCOMPARE(sobre.lblVigencia->text(), QStringLiteral("10/02/2025 à 09/03/2025"));
        QCOMPARE(sobre.btnOK->text(), QStringLiteral("&OK"));
        sobre.show();
        sobre.btnOK->click();
        QCOMPARE(sobre.result(), int(QDialog::Accepted));

        // December runs into January; no table says so instead of an empty line.
        DataEdital = DataDeQDate(QDate(2024, 12, 31));
        QCOMPARE(TfrmSobre().lblVigencia->text(), QStringLiteral("10/12/2024 à 09/01/2025"));
        DataEdital = DataNula;
        QCOMPARE(TfrmSobre().lblVigencia->text(), QStringLiteral("nenhuma tabela de índices carregada"));
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBT22_PARAMETRO_SISTEMA"));
        // With no version rows, the label keeps only its prefix "Versão ".
        QCOMPARE(TfrmSobre().lblVersao->text(), QStringLiteral("Versão "));
    }

    void siteAddressIsOpenedOnlyWhenItIsAWebAddress() {
        const struct {
            const char* nome;
            QByteArray ini;
            QString aberto;   // empty: nothing opened
            QString codigo;   // the message, empty: none
        } casos[] = {
            {"default", "LOGSQL=N\r\n", kSiteNorvaPadrao, {}},
            {"configured", "SITE_NORVA=https://banco.example/fgts\r\n", QStringLiteral("https://banco.example/fgts"), {}},
            {"a local file", "SITE_NORVA=file:///etc/passwd\r\n", {}, QStringLiteral("FE0761")},
            {"a program", "SITE_NORVA=/usr/bin/xterm\r\n", {}, QStringLiteral("FE0761")},
            {"no host", "SITE_NORVA=https://\r\n", {}, QStringLiteral("FE0761")},
        };
        // An ini without SITE_NORVA opens kSiteNorvaPadrao. A configured web address with a host
        // is opened as given. A file URL, a bare path and a scheme with no host are refused with
        // FE0761, and nothing reaches the opener.
        for (const auto& c : casos) {
            EscreverIni(c.ini);
            abertos_.clear();
            QStringList vistas;
            const bool ok = AbrirSiteNorva(AnotarMensagens(vistas));
            // The return value is true exactly when an address was passed to the opener.
            QCOMPARE(ok, !c.aberto.isEmpty());
            QVERIFY2(abertos_ == (c.aberto.isEmpty() ? QStringList() : QStringList{c.aberto}), c.nome);
            QVERIFY2(vistas == (c.codigo.isEmpty() ? QStringList() : QStringList{c.codigo}), c.nome);
        }
        // A browser that does not start is told.
        EscreverIni("SITE_NORVA=https://banco.example/\r\n");
        // The opener now reports failure, which must give FE0760 and a false return.
        abridorFunciona_ = false;
        QStringList vistas;
        QVERIFY(!AbrirSiteNorva(AnotarMensagens(vistas)));
        QCOMPARE(vistas, QStringList{QStringLiteral("FE0760")});
    }

    void helpMenuOpensTheAboutBoxAndTheSite() {
        EscreverIni("SITE_NORVA=https://banco.example/kdvl\r\n");
        TDialogosTeste* dialogos = nullptr;
        auto janela = JanelaTeste(dialogos);
        auto* site = janela->findChild<QAction*>(QStringLiteral("actSiteNorva"));
        auto* sobre = janela->findChild<QAction*>(QStringLiteral("actSobre"));
        QVERIFY(site && sobre);
        QVERIFY(site->isEnabled() && sobre->isEnabled());
        QCOMPARE(site->text(), QStringLiteral("Site da &NORVA"));
        QCOMPARE(sobre->text(), QStringLiteral("&Sobre ..."));

        // The site action goes through the same recorder and opens the address written to
        // PSMN.ini.
        site->trigger();
        QCOMPARE(abertos_, QStringList{QStringLiteral("https://banco.example/kdvl")});

        QString titulo;
        // The about box runs modally, so trigger does not return until the box closes. A timer
        // queued beforehand finds the box as the active modal widget, records its title and
        // presses OK.
        QTimer::singleShot(100, janela.get(), [&titulo] {
            if (auto* caixa = qobject_cast<TfrmSobre*>(QApplication::activeModalWidget())) {
                titulo = caixa->windowTitle();
                caixa->btnOK->click();
            }
        });
        sobre->trigger();
        QCOMPARE(titulo, QStringLiteral("Sobre o KDVL"));
        janela.reset();
        // Arvore is global and is cleared after the window is destroyed, so the next test starts
        // with it empty.
        Arvore.Limpar();
    }

private:
    std::unique_ptr<TBancoAberto> banco_;
    QStringList abertos_;
    bool abridorFunciona_ = true;
};

QTEST_MAIN(SobreTest)
#include "SobreTest.moc"
