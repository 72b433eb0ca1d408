#include "exchange/IdentificadorArquivo.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Negocio.h"
#include "core/Win1252.h"

namespace kdvl {

QDateTime MomentoServidor(TDBUtils& db) {
    auto ds = db.Consultar(QStringLiteral("SELECT CURRENT_TIMESTAMP AS DATA FROM RDB$DATABASE"));
    if (ds->Quantidade() == 0) throw EFalha(QStringLiteral("Não foi possível ler a data do servidor"));
    const QDateTime momento = QDateTimeDeDataHora(ds->Campo(QStringLiteral("DATA")).Real());
    if (!momento.isValid()) throw EFalha(QStringLiteral("Não foi possível ler a data do servidor"));
    return momento;
}

quint32 SomaBytesModulo(const QString& texto) {
    quint64 soma = 0;
    for (const char b : CodificarWin1252(texto)) soma += static_cast<unsigned char>(b);
    return static_cast<quint32>(soma % 65536u);
}

QString GerarIdentificadorArquivo(const QString& texto, const QDateTime& momento) {
    return momento.toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
           QString::number(SomaBytesModulo(texto)).rightJustified(13, u'0');
}

QString GerarIdentificadorArquivo(const QString& texto) {
    if (!BancoDados) throw EFalha(QStringLiteral("Banco de dados não conectado"));
    return GerarIdentificadorArquivo(texto, MomentoServidor(*BancoDados));
}

}  // namespace kdvl
