// Fuzz target: the index archive over any bytes, written to a file and checked
// and extracted as the import does, then every line of the data files read by
// the table-line parser. No database. A refused archive leaves nothing in the
// working folder; an accepted one leaves exactly the eight names, and every
// line it would insert belongs to its own table.
#include "core/Win1252.h"
#include "maintenance/Backup.h"
#include "maintenance/ImportacaoIndices.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace kdvl;
    QTemporaryDir origem;
    QTemporaryDir pasta;
    if (!origem.isValid() || !pasta.isValid()) __builtin_trap();
    const QString arquivo = QDir(origem.path()).filePath(QStringLiteral("IndicesKDVL.zip"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) __builtin_trap();
        f.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho));
    }

    TImportacaoIndices importacao;
    importacao.MaiorEntrada = 1 << 20;
    const bool ok = importacao.Conferir(arquivo, pasta.path());
    QStringList presentes = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!ok) {
        if (importacao.CodigoMensagem != QStringLiteral("0192") || importacao.CodigoCausa.isEmpty()) __builtin_trap();
        // Only a control check may fail after the extraction.
        if (importacao.CodigoCausa != QStringLiteral("0630") && !presentes.isEmpty()) __builtin_trap();
        return 0;
    }
    presentes.sort();
    QStringList esperados = TImportacaoIndices::NomesArquivosIndice();
    esperados.sort();
    if (presentes != esperados) __builtin_trap();

    for (int i = 0; i < 4; ++i) {
        QFile f(QDir(pasta.path()).filePath(TImportacaoIndices::NomesArquivosIndice()[i]));
        if (!f.open(QIODevice::ReadOnly)) __builtin_trap();
        for (const QByteArray& bruta : f.readAll().split('\n')) {
            TLinhaTabela lida;
            if (!LerLinhaTabela(DecodificarWin1252(bruta), lida).isEmpty()) continue;
            if (lida.valores.size() != static_cast<size_t>(lida.colunas.size())) __builtin_trap();
        }
    }
    return 0;
}
