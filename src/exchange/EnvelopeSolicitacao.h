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

// The moment that stamps a request (its date and its identifier). By default
// the database server's clock; tests fix it.
using TRelogioSolicitacao = std::function<QDateTime()>;
QDateTime MomentoSolicitacao(const TRelogioSolicitacao& relogio);

// Writes `linhas` as `nomeConteudo`, packs it with `campos` into the envelope
// `caminhoEnvelope` (replacing a file of that name) and removes the scratch.
// False with UltimoErroCodigo: "0489" when the plain file cannot be written or
// added, "0490" stamp, "0491" when the envelope cannot be written or put in
// its place.
bool GravarEnvelopeSolicitacao(const QString& caminhoEnvelope, const QString& nomeConteudo, const QStringList& linhas,
                               const TCamposEnvelope& campos);

}  // namespace kdvl
