#pragma once
// The register of the termination file's golden cases, set up by statement
// scripts, and a row count: shared by the command tests that generate the file.
#include "../calculation/RegistroCalculo.h"

#include "core/DBUtils.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace kdvl::teste {

inline const QString kFixturesRescisorio = QStringLiteral(KDVL_FIXTURES_DIR "/rescisorio/");

// One statement per line; "--" starts a comment line.
inline void ExecutarScript(TIbxUtils& db, const QString& caminho) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString sql = linha.trimmed();
        if (!sql.isEmpty() && !sql.startsWith(QStringLiteral("--"))) db.Executar(sql);
    }
}

// The first column of the first row of a COUNT query.
inline qint64 Contar(TIbxUtils& db, const QString& sql) {
    auto ds = db.Consultar(sql);
    ds->Primeiro();
    return ds->Campo(0).Inteiro64();
}

// The indices of June 2005 and the one-establishment register of the golden files.
inline void PrepararUmEstabelecimento(TIbxUtils& db) {
    IndiceProRata(db, "2005-06-01", "2005-06-10", 0.0868, 0.0855, 0.0851);
    IndiceSimplificado(db, "2005-06-01", "2005-02-01", 0.004, 1.0125, 1.0200);
    IndiceSimplificado(db, "2005-06-01", "2005-03-01", 0.003, 1.0110, 1.0210);
    IndiceGuia(db, "2005-06-01", "2005-03-16", "2005-06-10", 0.0850, 0.5200);
    IndiceGuia(db, "2005-06-01", "2005-03-23", "2005-06-10", 0.0500, 0.5200);
    ExecutarScript(db, kFixturesRescisorio + QStringLiteral("base.sql"));
    ExecutarScript(db, kFixturesRescisorio + QStringLiteral("um-estabelecimento/cadastro.sql"));
}

}  // namespace kdvl::teste
