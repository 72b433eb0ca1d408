#pragma once
// The envelope of a request file. The plain file is written only in a scratch
// folder under TEMP, packed there and removed with it: the chosen folder
// receives the envelope alone.
#include "exchange/EnvelopadorQTX.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kdvl {

class TIbxUtils;
class TResponsavel;

// The moment that stamps a request (its date and its identifier). By default
// the database server's clock; tests fix it.
using TRelogioSolicitacao = std::function<QDateTime()>;
QDateTime MomentoSolicitacao(const TRelogioSolicitacao& relogio);

// Writes `linhas` as `nomeConteudo`, packs it with `campos` into the envelope
// `caminhoEnvelope` (replacing a file of that name) and removes the scratch.
// False with *codigoErro: "0489" when the plain file cannot be written or
// added, "0490" stamp, "0491" when the envelope cannot be written or put in
// its place; "" on success.
bool GravarEnvelopeSolicitacao(const QString& caminhoEnvelope, const QString& nomeConteudo, const QStringList& linhas,
                               const TCamposEnvelope& campos, QString* codigoErro = nullptr);

// The five stamp fields of a request's envelope: file type, the responsible
// party and the file identifier.
TCamposEnvelope CamposEnvelopeSolicitacao(int tipoArquivo, const TResponsavel& responsavel, const QString& identificador);

// Registers a request and packs its envelope as one step, in the caller's
// transaction or one of its own: the rows are committed only together with a
// written envelope. An exception rolls back, removes an envelope already
// written and goes on to the caller.
bool RegistrarComEnvelope(TIbxUtils* conexao, const QString& caminhoEnvelope, const std::function<bool()>& registrar,
                          const std::function<bool()>& empacotar);

// Saves a request: `gerar` builds its lines (false: nothing to save, the
// caller's code set), then RegistrarComEnvelope registers and packs them. A
// failure of either step is logged. False when the request was not saved;
// then `identificador` (the request's file identifier) is cleared.
bool SalvarComEnvelope(TIbxUtils* conexao, const QString& caminhoEnvelope, QString& identificador,
                       const std::function<bool()>& gerar, const std::function<bool()>& registrar,
                       const std::function<bool()>& empacotar);

}  // namespace kdvl
