#pragma once
// The consignee institutions (payroll-loan lenders) a worker's loan names,
// refreshed from the list the bank publishes on its web server: one line per
// institution, code in positions 1-5, description in 6-75.
//
// The answer comes from outside, so it is taken only when the server said 2xx,
// within one overall deadline and a size limit, and every line reads as an
// institution; then the local copy is replaced (a temporary file renamed) and
// the table is updated in one transaction. Anything else changes nothing.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

namespace kdvl {

class TProgresso;

struct TInstituicaoConsignataria {
    QString Codigo;     // 5 digits
    QString Descricao;  // trimmed, never empty
};

// "confServer.txt" of the program folder: line 1 the server's base address,
// the last line (of two or more) the list's file name. Missing or unreadable:
// both empty.
struct TServidorConsignatarias {
    QString EnderecoBase;
    QString NomeArquivo;

    static TServidorConsignatarias Ler(const QString& arquivo);
    bool Configurado() const { return !EnderecoBase.isEmpty() && !NomeArquivo.isEmpty(); }
    QString Endereco() const { return EnderecoBase + NomeArquivo; }
};

// The list read from a body and its declared content type. CodigoCausa empty:
// accepted, Instituicoes holds each code once (blank lines skipped, identical
// repetitions dropped); otherwise the cause of the refusal and its values.
struct TListaConsignatarias {
    QString CodigoCausa;
    QStringList ValoresCausa;
    std::vector<TInstituicaoConsignataria> Instituicoes;
};
TListaConsignatarias LerListaConsignatarias(const QByteArray& corpo, const QByteArray& tipoConteudo = {});

class TDownloadConsignatarias {
public:
    static constexpr int kPrazoPadraoMs = 30000;
    static constexpr int kEsperaLeituraPadraoMs = 10000;
    static constexpr qint64 kTamanhoMaximoPadrao = 4 << 20;

    // Where from and where to: the full address, and the local copy's path.
    QString Endereco;
    QString CopiaLocal;
    // The whole download ends within PrazoMs whatever the server does; a
    // pause of EsperaLeituraMs with nothing received ends it sooner.
    int PrazoMs = kPrazoPadraoMs;
    int EsperaLeituraMs = kEsperaLeituraPadraoMs;
    qint64 TamanhoMaximo = kTamanhoMaximoPadrao;
    // Polled during the download; cancelled ends as a refusal, nothing changed.
    TProgresso* Progresso = nullptr;

    // 0..100, for a window that mirrors it from another thread.
    std::atomic<int> Percentual{0};

    // The address and local copy from "confServer.txt" of the program folder.
    // False (0507, cause 0780) when it names no server.
    bool Configurar();
    // The address given, the local copy named after its last segment.
    bool ConfigurarEndereco(const QString& endereco);

    // The network half: no database, any thread (it runs its own event loop).
    // Afterwards Lista holds the accepted institutions and the local copy is
    // replaced; on failure nothing changed.
    bool Baixar();
    // The database half, on the connection's thread: Lista into
    // SFGTBT24_INSTITUICAO_CNSGTRA in one transaction (joined when the caller
    // has one). Institutions absent from the list stay.
    bool Gravar();
    bool Atualizar() { return Baixar() && Gravar(); }

    // Result: "0505" (no connection), "0507" (download), "0506" (the list or
    // the table) or empty; the cause's code and values; a technical detail.
    QString CodigoMensagem;
    QString CodigoCausa;
    QStringList ValoresCausa;
    QString Detalhe;
    bool Cancelado = false;

    std::vector<TInstituicaoConsignataria> Lista;
    int Incluidas = 0;
    int Alteradas = 0;
    int Inalteradas = 0;

private:
    bool Falhar(const QString& codigo, const QString& causa, const QStringList& valores = {}, const QString& detalhe = {});
};

}  // namespace kdvl
