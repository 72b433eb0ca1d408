// Fuzz target: a backup archive over any bytes, written to a file and extracted
// as the restore does (its 24 names, all required, the shared password), then
// every line of its table files read by the table-line parser. No database. A
// refused archive leaves nothing in the folder; an accepted one leaves exactly
// the expected names.
#include "core/Win1252.h"
#include "maintenance/ArquivoZip.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupSistema.h"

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
    const QString arquivo = QDir(origem.path()).filePath(QStringLiteral("backup.zip"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) __builtin_trap();
        f.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho));
    }
    TRegraExtracao regra;
    regra.nomes << QStringLiteral("VERSAO.txt");
    for (const QString& t : TBackup::TabelasRegistro()) regra.nomes << TBackup::NomeArquivo(t);
    regra.todos = true;
    regra.senha = TBackupSistema::SenhaCompativel();
    regra.maiorEntrada = 1 << 20;
    regra.maiorTotal = 4 << 20;
    QStringList extraidos;
    const TResultadoZip r = ExtrairZip(arquivo, pasta.path(), regra, &extraidos);
    QStringList presentes = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!r.Ok()) {
        if (r.Codigo.isEmpty() || !presentes.isEmpty() || !extraidos.isEmpty()) __builtin_trap();
        return 0;
    }
    presentes.sort();
    QStringList esperados = regra.nomes;
    esperados.sort();
    if (presentes != esperados) __builtin_trap();
    for (const QString& nome : presentes) {
        QFile f(QDir(pasta.path()).filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) __builtin_trap();
        for (const QByteArray& bruta : f.readAll().split('\n')) {
            TLinhaTabela lida;
            if (!LerLinhaTabela(DecodificarWin1252(bruta), lida).isEmpty()) continue;
            if (lida.valores.size() != static_cast<size_t>(lida.colunas.size())) __builtin_trap();
        }
    }
    return 0;
}
