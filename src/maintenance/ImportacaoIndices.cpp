/*
 * Imports the four index tables from a zip archive in three stages that share one scratch folder.
 * ImportarIndices creates a fresh folder under TEMP and removes it, with everything in it, when it
 * returns. Conferir checks the archive's name, extracts exactly the eight expected entries keeping
 * their times, and checks each data file against its control file. Gravar runs only after Conferir
 * succeeds. Inside one savepoint transaction it empties and reloads the tables, resets the
 * opening, reloads the edict date and recalculates the complement deposits, rolling everything
 * back on any failure.
 */
#include "maintenance/ImportacaoIndices.h"

#include "calculation/ComplementoSaldo.h"
#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Falha.h"
#include "core/Progresso.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "maintenance/ArquivoZip.h"
#include "register/Arvore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kdvl {

namespace {

// Message codes of this unit.
const QString kImportacaoRecusada = QStringLiteral("0192");
// Cause codes reported under kImportacaoRecusada; kSemPastaTemporaria is used as both the message
// and its cause.
const QString kSemPastaTemporaria = QStringLiteral("0227");
const QString kControleNaoConfere = QStringLiteral("0630");
const QString kNomeNaoAceito = QStringLiteral("0631");

}  // namespace

// The order matters: entry i (0-3) is a data file, entry i + 4 is its control file, and entry i is
// loaded into TabelasIndice()[i].
const QStringList& TImportacaoIndices::NomesArquivosIndice() {
    static const QStringList nomes = {
        QStringLiteral("DIAUTIL"),     QStringLiteral("GUIARESCISORIA"),     QStringLiteral("SIMPLIFICADO"),
        QStringLiteral("PRORATA"),     QStringLiteral("DIAUTIL.001"),        QStringLiteral("GUIARESCISORIA.001"),
        QStringLiteral("SIMPLIFICADO.001"), QStringLiteral("PRORATA.001"),
    };
    return nomes;
}

// Same order as the first four names above. For example, DIAUTIL is loaded into SFGTBT15_DIA_UTIL.
const QStringList& TImportacaoIndices::TabelasIndice() {
    static const QStringList tabelas = {
        QStringLiteral("SFGTBT15_DIA_UTIL"),
        QStringLiteral("SFGTBT16_INDICE_GUIA_RESCISORIA"),
        QStringLiteral("SFGTBT17_INDICE_SIMPLIFICADO"),
        QStringLiteral("SFGTBT18_INDICE_PRORATA"),
    };
    return tabelas;
}

bool TImportacaoIndices::NomeArquivoAceito(const QString& caminho) {
    const QString nome = QFileInfo(caminho).fileName();
    // One name must match case exactly and the other may be in any case. For example,
    // "ind_kdvl.zip" is accepted while "indiceskdvl.zip" is not.
    return nome == QStringLiteral("IndicesKDVL.zip") || nome.compare(QStringLiteral("IND_KDVL.ZIP"), Qt::CaseInsensitive) == 0;
}

QString TImportacaoIndices::PastaTemporaria() {
    const QString base = Utilitarios.LerPastasRegistro(QStringLiteral("Ambiente"), {QStringLiteral("Caminho")}).value(0);
    // TEMP goes under the path held in the registry key, or under the program folder when that key
    // is empty.
    return QDir(base.isEmpty() ? PastaPrograma() : base).filePath(QStringLiteral("TEMP"));
}

void TImportacaoIndices::Limpar() {
    // Resumo is not cleared here; callers that rebuild it clear it themselves.
    CodigoMensagem.clear();
    CodigoCausa.clear();
    ValoresCausa.clear();
    Detalhe.clear();
    Cancelado = false;
}

bool TImportacaoIndices::Falhar(const QString& codigo, const QString& causa, const QStringList& valores, const QString& detalhe) {
    CodigoMensagem = codigo;
    CodigoCausa = causa;
    ValoresCausa = valores;
    Detalhe = detalhe;
    return false;
}

bool TImportacaoIndices::Conferir(const QString& arquivo, const QString& pasta) {
    Limpar();
    if (!NomeArquivoAceito(arquivo)) return Falhar(kImportacaoRecusada, kNomeNaoAceito, {QFileInfo(arquivo).fileName()});

    // Exactly the eight names, each once: anything else in the archive refuses
    // it before a byte is written.
    TRegraExtracao regra;
    regra.nomes = NomesArquivosIndice();
    regra.todos = true;
    regra.maiorEntrada = MaiorEntrada;
    // The total allowed is the per-entry limit times the eight entries; with the default limit
    // that is 8 × MaiorEntrada.
    regra.maiorTotal = MaiorEntrada * static_cast<quint64>(NomesArquivosIndice().size());
    regra.manterHora = true;  // the control numbers are derived from it
    regra.progresso = Progresso;
    const TResultadoZip zip = ExtrairZip(arquivo, pasta, regra);
    if (zip.Cancelado) {
        Cancelado = true;
        return false;
    }
    if (!zip.Ok()) return Falhar(kImportacaoRecusada, zip.Codigo, zip.Valores, zip.Detalhe);

    const QDir dir(pasta);
    // Each data file is checked against its own control file, so DIAUTIL pairs with DIAUTIL.001
    // and so on.
    for (int i = 0; i < 4; ++i) {
        const QString& dados = NomesArquivosIndice()[i];
        const QString& controle = NomesArquivosIndice()[i + 4];
        if (!Utilitarios.ConferirArquivoIndices(dir.filePath(dados), dir.filePath(controle))) {
            // The detail records the data file's time and the control number expected for it, so a
            // mismatch can be traced.
            const QDateTime hora = QFileInfo(dir.filePath(dados)).lastModified();
            return Falhar(kImportacaoRecusada, kControleNaoConfere, {dados, controle},
                          QStringLiteral("número esperado para %1: %2")
                              .arg(hora.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                              .arg(Utilitarios.NumeroControleIndices(hora)));
        }
    }
    return true;
}

bool TImportacaoIndices::Gravar(const QString& pasta) {
    Limpar();
    Resumo.clear();
    DataEditalImportada = DataNula;
    const QDir dir(pasta);
    bool ok = false;
    {
        // Work inside a savepoint, so a failure undoes only this import, even when a caller's
        // transaction is open.
        TTransacao transacao(*BancoDados, TTransacao::TModo::PontoSalvamento);
        try {
            ok = [&] {
                // All four tables are emptied before any is loaded, so no row from the old indices
                // survives a successful import.
                for (const QString& tabela : TabelasIndice())
                    BancoDados->Executar(QStringLiteral("DELETE FROM ") + tabela);
                for (int i = 0; i < 4; ++i) {
                    const QString& tabela = TabelasIndice()[i];
                    TBackup linhas(tabela, QString());
                    linhas.Progresso = Progresso;
                    // Each line an INSERT into this table only, with literal values.
                    if (!linhas.ImportarLinhas(tabela, dir.filePath(NomesArquivosIndice()[i]))) {
                        if (linhas.Cancelado()) {
                            Cancelado = true;
                            return false;
                        }
                        return Falhar(kImportacaoRecusada, linhas.CodigoMensagem, linhas.ValoresMensagem, linhas.Detalhe);
                    }
                    // Resumo gains one entry set per table, in the order of TabelasIndice().
                    for (const auto& r : linhas.Resumo) Resumo.push_back(r);
                }
                // The opening's payment date was checked against the old indices.
                if (!Arvore.ZerarAbertura()) return Falhar(kImportacaoRecusada, Arvore.CodigoMensagem);
                // The edict date is reloaded from the new indices before the complements are
                // recalculated, because the complement step reports against DataEdital.
                CarregarDataEdital();
                // Every complement deposit carries JAM of the old edict.
                TComplementoSaldo complementos;
                if (!complementos.RecalcularComplementos())
                    return Falhar(kImportacaoRecusada, complementos.CodigoMensagem,
                                  {complementos.MesCompetencia + complementos.AnoCompetencia, DataParaTexto(DataEdital)},
                                  complementos.Chave.Texto());
                // Complements are summed only after all of them have been recalculated; a failure
                // in either step rolls back the whole import.
                if (!complementos.SomarComplementosSelecao())
                    return Falhar(kImportacaoRecusada, complementos.CodigoMensagem);
                return true;
            }();
            if (ok) transacao.Confirmar();
        } catch (const std::exception& e) {
            // An exception is reported like any other refusal, and ok becomes false, so the
            // rollback below runs.
            ok = Falhar(kImportacaoRecusada, CodigoDaFalha(e), {}, QString::fromUtf8(e.what()));
        }
        if (!ok) transacao.Desfazer();
    }
    // After a rollback the process-wide dates follow the kept tables again.
    CarregarDataEdital();
    CarregarDataPagamento();
    // DataEditalImportada is set only on success; after a failure it stays DataNula.
    if (ok) DataEditalImportada = DataEdital;
    return ok;
}

bool TImportacaoIndices::ImportarIndices(const QString& arquivo) {
    Limpar();
    Resumo.clear();
    // A fresh folder of its own under TEMP, removed with all it holds.
    const QString temporaria = PastaTemporaria();
    // mkpath creates every missing level, and the isDir check refuses a path that exists as a
    // file.
    if (!QDir().mkpath(temporaria) || !QFileInfo(temporaria).isDir())
        return Falhar(kSemPastaTemporaria, kSemPastaTemporaria, {}, temporaria);
    QTemporaryDir pasta(QDir(temporaria).filePath(QStringLiteral("indices-XXXXXX")));
    if (!pasta.isValid()) return Falhar(kSemPastaTemporaria, kSemPastaTemporaria, {}, pasta.errorString());
    // Gravar runs only when Conferir has succeeded, and pasta removes the extracted files when
    // this function returns, whatever the result.
    return Conferir(arquivo, pasta.path()) && Gravar(pasta.path());
}

}  // namespace kdvl
