/*
 * Turns a request's lines into an envelope and ties its registration to a database transaction.
 * GravarEnvelopeSolicitacao writes the plain file into a scratch folder under TEMP, has
 * GerarEnvelope pack it there, and only then moves the finished envelope to its resolved
 * destination. RegistrarComEnvelope runs the registering callback, then the packing callback, and
 * confirms the transaction only when both return true. SalvarComEnvelope runs the generating
 * callback before that pair and logs a std::exception from any of them. MomentoSolicitacao
 * supplies the moment that stamps a request.
 */
#include "exchange/EnvelopeSolicitacao.h"

#include "core/Saida.h"

#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "exchange/Arquivo.h"
#include "exchange/IdentificadorArquivo.h"
#include "register/ChaveVinculo.h"
#include "register/Responsavel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>

namespace kdvl {

// An injected clock wins when it is set; an empty std::function falls back to the server time of
// the global BancoDados connection.
QDateTime MomentoSolicitacao(const TRelogioSolicitacao& relogio) {
    return relogio ? relogio() : MomentoServidor(*BancoDados);
}

namespace {


}  // namespace

bool GravarEnvelopeSolicitacao(const QString& caminhoEnvelope, const QString& nomeConteudo, const QStringList& linhas,
                               const TCamposEnvelope& campos, QString* codigoErro) {
    if (codigoErro) codigoErro->clear();
    // Every failure below goes through this lambda, so the fixed code and the false result always
    // come together; a null codigoErro just skips the code.
    const auto Falhar = [codigoErro](const char* codigo) {
        if (codigoErro) *codigoErro = QString::fromLatin1(codigo);
        return false;
    };
    // A link is followed; a folder, FIFO, device or socket is never replaced.
    const TDestinoSaida alvo = ResolverDestinoSaida(caminhoEnvelope);
    if (!alvo.Ok()) return Falhar("0491");
    const QFileInfo destino(alvo.Caminho);
    // QTemporaryDir removes the scratch folder and everything in it when it leaves scope, on every
    // return path below, so the plain file never outlives this call.
    const QString temp = CaminhoPrograma(QStringLiteral("TEMP"));
    if (!QDir().mkpath(temp)) return Falhar("0489");
    QTemporaryDir trabalho(QDir(temp).filePath(QStringLiteral("solicitacao-XXXXXX")));
    if (!trabalho.isValid()) return Falhar("0489");
    const QString pasta = trabalho.path();
    if (!GravarLinhas(QDir(pasta).filePath(nomeConteudo), linhas)) return Falhar("0489");
    const QString nomeEnvelope = destino.fileName();
    // The content file and the envelope are built side by side in the scratch folder, so equal
    // names, compared case-blind, would make them the same path.
    if (nomeEnvelope.compare(nomeConteudo, Qt::CaseInsensitive) == 0) return Falhar("0491");
    // GerarEnvelope sets its own code ("0489", "0490" or "0491"), so the result is passed on
    // without overwriting it.
    if (!GerarEnvelope(pasta, nomeEnvelope, campos, {nomeConteudo}, codigoErro)) return false;
    // The envelope reaches its destination only once it is complete.
    if (!ColocarNoDestino(QDir(pasta).filePath(nomeEnvelope), destino.absoluteFilePath())) return Falhar("0491");
    return true;
}

TCamposEnvelope CamposEnvelopeSolicitacao(int tipoArquivo, const TResponsavel& responsavel, const QString& identificador) {
    return {{QStringLiteral("tparquivo"), QString::number(tipoArquivo)},
            {QStringLiteral("tpresponsavel"), QString::number(responsavel.TipoInscricao)},
            {QStringLiteral("inscresponsavel"), responsavel.InscricaoFormatada()},
            {QStringLiteral("nomeresponsavel"), responsavel.RazaoSocial},
            {QStringLiteral("nra"), identificador}};
}

bool RegistrarComEnvelope(TIbxUtils* conexao, const QString& caminhoEnvelope, const std::function<bool()>& registrar,
                          const std::function<bool()>& empacotar) {
    // This stays false unless empacotar returns true, so an exception from empacotar itself
    // removes nothing; one thrown later, by Confirmar, removes the written envelope.
    bool envelopeGravado = false;
    try {
        TTransacao transacao(*conexao);
        bool ok = registrar();
        if (ok) ok = envelopeGravado = empacotar();
        // When either step returns false, Confirmar is skipped and the rows are not committed.
        if (ok) transacao.Confirmar();
        return ok;
    } catch (...) {
        // An envelope whose rows were not kept would answer to nothing.
        if (envelopeGravado) QFile::remove(caminhoEnvelope);
        throw;
    }
}

bool SalvarComEnvelope(TIbxUtils* conexao, const QString& caminhoEnvelope, QString& identificador,
                       const std::function<bool()>& gerar, const std::function<bool()>& registrar,
                       const std::function<bool()>& empacotar) {
    bool ok = false;
    try {
        // The && short-circuits: when gerar returns false, nothing is registered or packed. Only
        // std::exception is caught and logged; other exceptions propagate.
        ok = gerar() && RegistrarComEnvelope(conexao, caminhoEnvelope, registrar, empacotar);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    // The identifier is cleared on every unsaved outcome, whether it came from a false return or a
    // logged exception.
    if (!ok) identificador.clear();
    return ok;
}

}  // namespace kdvl
