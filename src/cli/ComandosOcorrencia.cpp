// load-occurrences, occurrences: the bank's identification-key occurrence
// files, loaded, listed and deleted.
#include "cli/Comandos.h"

#include "core/Datas.h"
#include "core/DBUtils.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "exchange/ArqChaveIdentificacao.h"
#include "exchange/OcorrenciaChave.h"

#include <QFileInfo>

namespace kdvl::cli {
namespace {

int LoadOccurrences(const QStringList& args) {
    // Exactly one argument is accepted, the occurrence file, and it cannot start with "--". The
    // file name is stored as an absolute path.
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        throw EUso{QStringLiteral("Informe o arquivo de ocorrência chave identificação.")};
    TArqChaveIdentificacao arquivo;
    arquivo.NomeArquivo = QFileInfo(args.first()).absoluteFilePath();
    TProgresso progresso;
    arquivo.Progresso = &progresso;
    bool ok = false;
    {
        // The signal guard covers only Processar, so a cancel during loading leaves nothing
        // recorded.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = arquivo.Processar();
    }
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Carga cancelada por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!ok) {
        // A refusal reports the inconsistency count and only the last message code. The full list
        // lives in the kind-4 inconsistency log.
        EscreverErro(QStringLiteral("Arquivo recusado: %1 inconsistência(s); a última: %2")
                         .arg(arquivo.QuantidadeInconsistencias)
                         .arg(TextoCodigo(CodigoOuFalha(arquivo.CodigoMensagem))));
        EscreverErro(QStringLiteral("Nada foi gravado. A lista completa: kdvl-cli inconsistencies --kind 4"));
        return kSaidaRecusada;
    }
    for (const QString& numero : arquivo.Importacoes) Escrever(QStringLiteral("Importação: %1").arg(numero));
    Escrever(QStringLiteral("Empresas gravadas: %1").arg(arquivo.EmpresasGravadas));
    Escrever(QStringLiteral("Trabalhadores gravados: %1").arg(arquivo.TrabalhadoresGravados));
    return 0;
}

// Non-positive dates become an empty column, so the tab-separated line keeps its seven fields.
QString Data(double d) { return d > 0 ? FormatarDataHora(QStringLiteral("dd/mm/yyyy"), d) : QString(); }

// Walks the three levels in nesting order: each responsible party, then its establishments, then
// each establishment's employees. Every line has seven tab-separated fields, with level 0, 1 or 2
// in the second. Any query failure stops the listing with a refusal, after the lines already
// written.
int Listar() {
    TResponsavelHmlgo responsaveis;
    if (!responsaveis.Listar()) return EscreverRecusa(TRecusa{.codigo = responsaveis.CodigoMensagem});
    // These two references come from the responsible-party object. Each ListarPorImportacao or
    // ListarPorEmpresa call refills their Linhas before the inner loop reads them.
    TEmpresaHmlgo& empresas = responsaveis.Empresas();
    TEmpregadoHmlgo& empregados = empresas.Empregados();
    auto linha = [](const QStringList& campos) { Escrever(campos.join(u'\t')); };
    for (const TLinhaResponsavelHmlgo& r : responsaveis.Linhas) {
        linha({r.NumeroImportacao, QStringLiteral("0"), QStringLiteral("%1:%2").arg(r.TipoInscricao).arg(r.Inscricao),
               r.EstadoHomologacao, r.CodigoOcorrencia, QString(), QString()});
        if (!empresas.ListarPorImportacao(r.NumeroImportacao)) return EscreverRecusa(TRecusa{.codigo = empresas.CodigoMensagem});
        for (const TLinhaEmpresaHmlgo& e : empresas.Linhas) {
            // Establishment and employee lines repeat the responsible party's homologation state,
            // because only that level has one.
            linha({r.NumeroImportacao, QStringLiteral("1"), QStringLiteral("%1:%2").arg(e.TipoInscricao).arg(e.Inscricao),
                   r.EstadoHomologacao, e.CodigoOcorrencia, QString(), QString()});
            if (!empregados.ListarPorEmpresa(r.NumeroImportacao, e.LinhaEmpresa))
                return EscreverRecusa(TRecusa{.codigo = empregados.CodigoMensagem});
            for (const TLinhaEmpregadoHmlgo& t : empregados.Linhas)
                linha({r.NumeroImportacao, QStringLiteral("2"), QString::number(t.Pis).rightJustified(11, u'0'),
                       r.EstadoHomologacao, t.CodigoOcorrencia, ChaveIdentificacaoImpressa(t.ChaveIdentificacao),
                       Data(t.DataValidadeGuia)});
        }
    }
    return 0;
}

int Excluir(const QString& numero) {
    TResponsavelHmlgo responsavel;
    if (responsavel.Excluir(numero)) {
        Escrever(QStringLiteral("Importação %1 excluída com suas empresas e trabalhadores.").arg(numero));
        return 0;
    }
    // Nothing deleted: no such load (0092), or the database failed.
    return EscreverRecusa(TRecusa{.codigo = responsavel.CodigoMensagem.isEmpty() ? QStringLiteral("0092") : responsavel.CodigoMensagem,
                                  .contexto = QStringLiteral("importação ") + numero});
}

int Occurrences(const QStringList& args) {
    // No arguments lists everything. "delete N" removes one import, and any other first argument
    // is a usage error.
    if (args.isEmpty()) return Listar();
    if (args.first() == QStringLiteral("delete")) {
        if (args.size() != 2) throw EUso{QStringLiteral("Informe o número da importação a excluir.")};
        // The import number is trimmed before the lookup.
        return Excluir(args[1].trimmed());
    }
    throw EUso{QStringLiteral("Argumento desconhecido: ") + args.first()};
}

const TRegistroComando kLoadOccurrences{
    {QStringLiteral("load-occurrences"), QStringLiteral("ARQUIVO"),
     QStringLiteral("Carrega o arquivo de ocorrência chave identificação devolvido pelo banco: cada responsável do "
                    "arquivo vira uma importação com suas empresas e trabalhadores; imprime os números das importações "
                    "e as linhas gravadas. Saída 1 quando o arquivo é recusado (nada é gravado; kdvl-cli "
                    "inconsistencies --kind 4 lista as inconsistências)."),
     true, LoadOccurrences}};

const TRegistroComando kOccurrences{
    {QStringLiteral("occurrences"), QStringLiteral("[delete IMPORTACAO]"),
     QStringLiteral("Lista as ocorrências carregadas, uma linha por registro: importação, nível (0 responsável, "
                    "1 empresa, 2 trabalhador), inscrição ou PIS, situação do responsável, código da mensagem, chave "
                    "de identificação impressa e data de validade da guia. Com delete, exclui a importação com suas "
                    "empresas e trabalhadores."),
     true, Occurrences}};

}  // namespace
}  // namespace kdvl::cli
