// export-tables and import-tables: the register's tables as statement files.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "maintenance/Backup.h"

#include <QFileInfo>

namespace kdvl::cli {
namespace {

// Tables that carry the identifier of an exchange file.
const QStringList kTabelasComIdentificador = {
    QStringLiteral("SFGTBG13_ARQUIVO"),           QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"),
    QStringLiteral("SFGTBG15_ENVIO_EMPRESA"),     QStringLiteral("SFGTBG16_ENVIO_EMPREGADO"),
    QStringLiteral("SFGTBG14_OCORRENCIA_GUIA"),   QStringLiteral("SFGTBG19_RESPONSAVEL_HMLGO"),
    QStringLiteral("SFGTBG20_EMPRESA_HMLGO"),     QStringLiteral("SFGTBG21_EMPREGADO_HMLGO"),
};

// Options shared by both table commands; extra keeps the value exactly as typed, and temExtra
// records that the option appeared even when its value is blank, so each command can apply its own
// rule for a blank value.
struct TOpcoesTabelas {
    QString pasta;
    QString tabela;
    QString extra;  // --where or --identifier
    bool temExtra = false;
};

// Makes one pass over the arguments; the valor lambda consumes the next argument by advancing i,
// and throws when the option is the last word. For example, ["out", "--table", "T", "--where",
// "A=1"] gives pasta "out", tabela "T" and extra "A=1". Any other word starting with "--" is
// refused, so --where is unknown to import and --identifier is unknown to export. A second plain
// word is also refused.
TOpcoesTabelas LerOpcoes(const QStringList& args, const QString& opcaoExtra) {
    TOpcoesTabelas o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto valor = [&]() -> QString {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o valor de %1.").arg(a)};
            return args[++i];
        };
        if (a == u"--table") o.tabela = valor().trimmed();
        else if (a == opcaoExtra) {
            o.extra = valor();
            o.temExtra = true;
        } else if (a.startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: ") + a};
        else if (o.pasta.isEmpty()) o.pasta = a;
        else throw EUso{QStringLiteral("Argumento a mais: ") + a};
    }
    if (o.pasta.isEmpty()) throw EUso{QStringLiteral("Informe a pasta.")};
    // The condition or identifier applies to a single table, so it is refused without --table.
    if (o.temExtra && o.tabela.isEmpty()) throw EUso{QStringLiteral("%1 só vale com --table.").arg(opcaoExtra)};
    // Made absolute, so both the operation and the printed "gravado em" message name the same full
    // folder.
    o.pasta = QFileInfo(o.pasta).absoluteFilePath();
    return o;
}

// Prints one line per entry the operation left in b.Resumo; called only after the operation
// succeeded.
void Resumir(const TBackup& b, const QString& verbo) {
    for (const auto& r : b.Resumo) Escrever(QStringLiteral("%1: %2 linhas %3").arg(r.tabela).arg(r.linhas).arg(verbo));
}

// Runs the export or the import; Ctrl-C and SIGTERM end it as a failure does
// (nothing placed, or rolled back), then with the signal's exit status. 0 when done.
int Executar(TBackup& b, bool (TBackup::*operacao)(const QString&), const QString& pasta, const QString& cancelada) {
    // The progress object lives on this frame, and b.Progresso is pointed at it for the duration
    // of the operation.
    TProgresso progresso;
    b.Progresso = &progresso;
    bool ok = false;
    {
        // The inner block confines the signal cancellation guard to the operation call itself, so
        // it has ended before the outcome is examined.
        TCancelamentoPorSinal cancelamento(progresso);
        ok = (b.*operacao)(pasta);
    }
    // A cancellation is told apart from an ordinary failure only when the operation failed and
    // progress reports it cancelled; the exit status then comes from the signal, not from a
    // refusal.
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(cancelada.arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (ok) return 0;
    // The refusal code is "99" followed by the operation's code; for example, "0581" becomes
    // "990581", the same form as the codes refused directly by the commands below.
    return EscreverRecusa({.forma = TFormaRecusa::Texto,
                           .codigo = QStringLiteral("99") + b.CodigoMensagem,
                           .valores = b.ValoresMensagem,
                           .detalheAbaixo = b.Detalhe});
}

int ExportTables(const QStringList& args) {
    const TOpcoesTabelas o = LerOpcoes(args, QStringLiteral("--where"));
    // An empty table means every register table; a named table must be one of them, or it is
    // refused with code 990581 before any work starts.
    if (!o.tabela.isEmpty() && !TBackup::TabelasRegistro().contains(o.tabela))
        return EscreverRecusa(
            {.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("990581"), .valores = QStringList{o.tabela}});
    QString condicao;
    if (o.temExtra) {
        // The user's own condition on their own database, read in a read-only
        // transaction; one condition only.
        const QString c = o.extra.trimmed();
        // A blank condition, or one containing ';', is refused, which keeps it to a single
        // condition.
        if (c.isEmpty() || c.contains(u';'))
            return EscreverRecusa({.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("990582")});
        // Detects a leading WHERE keyword followed by whitespace; size > 6 requires something
        // after it. For example, "where a=1" is kept as is, "a=1" becomes "WHERE a=1", and
        // "WHEREa=1" becomes "WHERE WHEREa=1".
        const bool comWhere = c.size() > 6 && c.left(5).compare(QStringLiteral("WHERE"), Qt::CaseInsensitive) == 0 && c[5].isSpace();
        condicao = comWhere ? c : QStringLiteral("WHERE ") + c;
    }
    // A default TBackup covers all tables; the two-argument form limits it to one table and one
    // condition.
    TBackup b = o.tabela.isEmpty() ? TBackup() : TBackup(o.tabela, condicao);
    // Any nonzero status (refusal, failure or signal) is returned unchanged; only success reaches
    // the summary.
    if (const int r = Executar(b, &TBackup::ExportarTabelas, o.pasta, QStringLiteral("Exportação cancelada por %1: nada foi gravado.")))
        return r;
    Resumir(b, QStringLiteral("exportadas"));
    Escrever(QStringLiteral("VERSAO.txt gravado em %1").arg(o.pasta));
    return 0;
}

int ImportTables(const QStringList& args) {
    const TOpcoesTabelas o = LerOpcoes(args, QStringLiteral("--identifier"));
    if (!o.tabela.isEmpty() && !TBackup::TabelasRegistro().contains(o.tabela))
        return EscreverRecusa(
            {.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("990581"), .valores = QStringList{o.tabela}});
    // Built with an empty condition; the identifier branch below replaces it.
    TBackup b = o.tabela.isEmpty() ? TBackup() : TBackup(o.tabela, QString());
    if (o.temExtra) {
        // temExtra implies a non-empty table (enforced by LerOpcoes), so this only checks that the
        // table carries a file identifier.
        if (!kTabelasComIdentificador.contains(o.tabela))
            return EscreverRecusa(
                {.forma = TFormaRecusa::Texto, .codigo = QStringLiteral("990585"), .valores = QStringList{o.tabela}});
        // A blank identifier is a usage error, not a refusal.
        if (o.extra.trimmed().isEmpty()) throw EUso{QStringLiteral("Informe o identificador do arquivo.")};
        // The raw identifier, untrimmed, feeds the condition, and the next two lines set the
        // column and the value it requires.
        b.Condicao = TBackup::CondicaoIdentificador(o.extra);
        b.ColunaExigida = QStringLiteral("NU_IDENTIFICADOR_ARQUIVO");
        b.ValorExigido = o.extra;
    }
    // Only a folder the export wrote.
    b.ExigirVersao = true;
    if (const int r = Executar(b, &TBackup::ImportarTabelas, o.pasta, QStringLiteral("Importação cancelada por %1: nada foi alterado.")))
        return r;
    Resumir(b, QStringLiteral("importadas"));
    return 0;
}

// Registers export-tables with its usage and help text, and with the flag set to true, as worker
// and import-tables have it.
const TRegistroComando kExportTables{
    {QStringLiteral("export-tables"), QStringLiteral("PASTA [--table TABELA [--where \"CONDICAO\"]]"),
     QStringLiteral("Grava VERSAO.txt e um arquivo de INSERTs por tabela do cadastro na pasta (ou só a tabela dada, "
                    "com as linhas da condição). Nada fica na pasta se a gravação falhar."),
     true, ExportTables}};
const TRegistroComando kImportTables{
    {QStringLiteral("import-tables"), QStringLiteral("PASTA [--table TABELA [--identifier ID]]"),
     QStringLiteral("Substitui as linhas das tabelas pelas dos arquivos da pasta (com --identifier, só as linhas "
                    "daquele arquivo). A pasta deve ser uma gravada por export-tables (com VERSAO.txt e nenhum outro "
                    "arquivo). Cada linha é conferida; qualquer falha não altera nada (saída 1); Ctrl-C ou SIGTERM "
                    "desfazem tudo (saída 130 ou 143)."),
     true, ImportTables}};

}  // namespace
}  // namespace kdvl::cli
