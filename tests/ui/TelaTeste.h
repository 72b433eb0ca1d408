#pragma once
// What the screen tests share: a program folder with BancoDados connected to a
// copy of its own, the frame under test in a shown, active window, a message
// hook that notes the codes, typing, and CNPJs with valid check digits.
#include "BancoTeste.h"
#include "ui/ExibidorMensagem.h"
#include "core/Sistema.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace kdvl::teste {

// A program folder of its own with BancoDados connected to its copy of the
// database; disconnected and removed on destruction.
class TBancoAberto {
public:
    TBancoAberto() {
        qunsetenv("KDVL_HOME");
        pasta_ = std::make_unique<TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }
    ~TBancoAberto() {
        delete BancoDados;
        BancoDados = nullptr;
    }
    TBancoAberto(const TBancoAberto&) = delete;
    TBancoAberto& operator=(const TBancoAberto&) = delete;

private:
    std::unique_ptr<TPastaTeste> pasta_;
};

// A message hook that notes every code shown in `vistas` and answers from
// `respostas`, Sim (6) for a code not there.
inline TExibidorMensagem AnotarMensagens(QStringList& vistas, const QHash<QString, int>* respostas = nullptr) {
    return [&vistas, respostas](const QString& codigo, int, BotoesMensagem, int) {
        vistas << codigo;
        return respostas ? respostas->value(codigo, kRespostaSim) : kRespostaSim;
    };
}

// Per test: a fresh database and a frame in a shown, active window (the focus
// moves only in an active window) whose messages are noted, not shown.
template <class TFrame>
class TTelaTeste {
protected:
    // QVERIFY(Abrir()) in init(); Fechar() in cleanup().
    bool Abrir() {
        banco_ = std::make_unique<TBancoAberto>();
        janela_ = std::make_unique<QWidget>();
        frame_ = new TFrame(janela_.get());
        janela_->resize(800, 600);
        janela_->show();
        QApplication::setActiveWindow(janela_.get());
        if (!QTest::qWaitForWindowActive(janela_.get())) return false;
        mensagens_.clear();
        respostas_.clear();
        frame_->MostrarMensagem = AnotarMensagens(mensagens_, &respostas_);
        return true;
    }
    void Fechar() {
        janela_.reset();
        banco_.reset();
    }

    std::unique_ptr<TBancoAberto> banco_;
    std::unique_ptr<QWidget> janela_;
    TFrame* frame_ = nullptr;
    QStringList mensagens_;
    QHash<QString, int> respostas_;  // code -> answer; Sim when absent
};

// The 14 digits of a CNPJ from its first 12, check digits computed here.
inline QString ComDVCnpj(const QString& base12) {
    QString s = base12;
    const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int n : {12, 13}) {
        int soma = 0;
        for (int i = 0; i < n; ++i) soma += s[i].digitValue() * pesos[13 - n + i];
        const int r = soma % 11;
        s += QString::number(r < 2 ? 0 : 11 - r);
    }
    return s;
}

// Types `texto` into the field from its start, as the user would.
inline void Digitar(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->setCursorPosition(0);
    QTest::keyClicks(campo, texto);
}

// The complete register of the tree fixture, into BancoDados. Its statements
// may span lines; each ends with ";".
inline void CarregarRegistroArvore() {
    QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/arvore/completo/registro.sql"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString comando;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (l.trimmed().startsWith(QStringLiteral("--")) || l.trimmed().isEmpty()) continue;
        comando += l + u'\n';
        if (l.trimmed().endsWith(u';')) {
            comando = comando.trimmed();
            comando.chop(1);
            BancoDados->Executar(comando);
            comando.clear();
        }
    }
}

}  // namespace kdvl::teste
