#pragma once
// The index tables the calculation reads (business days, termination-guia,
// simplified and pro-rata indices), replaced from the archive the bank
// publishes: four data files of INSERT lines and four control files whose
// number is derived from each data file's modification time.
//
// The archive comes from outside, so only the eight expected names are
// extracted, into a folder of their own under TEMP, each line is read as an
// INSERT into its own table only, and the four tables, the collection opening
// and the complement deposits change together in one transaction or not at all.
#include "maintenance/Backup.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kdvl {

class TProgresso;

class TImportacaoIndices {
public:
    // The archive's entries: the four data files, then their control files
    // (entry i + 4 is the control file of entry i).
    static const QStringList& NomesArquivosIndice();
    // The table each data file refills, in the same order.
    static const QStringList& TabelasIndice();
    // "IndicesKDVL.zip" exactly, or "IND_KDVL.ZIP" in any letter case.
    static bool NomeArquivoAceito(const QString& caminho);

    // Bytes one entry may expand to; index files are small.
    quint64 MaiorEntrada = 64ull << 20;
    // Polled while extracting and once per line; cancelled ends as a refusal
    // with no code, everything rolled back.
    TProgresso* Progresso = nullptr;

    // Result of the last import: "0192" (refused or failed; nothing changed),
    // "0227" (no working folder under TEMP) or empty on success; the cause's
    // code, values and a technical detail (the entry, the line, the engine's text).
    QString CodigoMensagem;
    QString CodigoCausa;
    QStringList ValoresCausa;
    QString Detalhe;
    bool Cancelado = false;

    // Rows inserted per table, and the edict date of the new pro-rata table.
    std::vector<TBackup::TResumo> Resumo;
    double DataEditalImportada = 0;

    // The whole import of `arquivo`. Afterwards (success or not) DataEdital and
    // DataPagamentoSistema hold what the database holds.
    bool ImportarIndices(const QString& arquivo);

    // Its two halves, for callers with a folder of their own (and the fuzz
    // target): the archive checked and extracted into `pasta` (which exists),
    // each data file matched against its control file; no database.
    bool Conferir(const QString& arquivo, const QString& pasta);
    // The files of `pasta` written into the tables in one transaction (a
    // savepoint when the caller's one is open).
    bool Gravar(const QString& pasta);

    // The folder the working folders are made in: the configured "Caminho"
    // of [Ambiente] (the program folder by default) joined with "TEMP".
    static QString PastaTemporaria();

private:
    bool Falhar(const QString& codigo, const QString& causa, const QStringList& valores = {}, const QString& detalhe = {});
    void Limpar();
};

}  // namespace kdvl
