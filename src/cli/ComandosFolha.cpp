// generate-payroll, import-payroll and demo: payroll files from the command line.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"
#include "core/Saida.h"

#include "register/Arvore.h"
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "core/Sinais.h"
#include "exchange/ArqFolha.h"
#include "tools/Demonstracao.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <limits>
#include <memory>

namespace kdvl::cli {
namespace {

// Only the exact dd/MM/yyyy form is accepted. An impossible day such as 31/02/2024 gives an
// invalid QDate and becomes a usage error, not a silently shifted date.
double LerData(const QString& texto) {
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw EUso{QStringLiteral("Data inválida: %1 (use dd/mm/aaaa)").arg(texto)};
    return DataDeQDate(d);
}

// Both bounds are inclusive. Text that is not a number, or does not fit an int, leaves ok false.
// For example "--complements 101" against 0..100 throws with the option name and the allowed
// range.
int LerInteiro(const QString& texto, int minimo, int maximo, const QString& opcao) {
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok || n < minimo || n > maximo)
        throw EUso{QStringLiteral("Valor inválido para %1: %2 (%3 a %4)").arg(opcao, texto).arg(minimo).arg(maximo)};
    return n;
}

// Confirmar is reached only after the whole buffer has been written. A failed open or a short
// write returns false before it.
bool GravarArquivo(const QString& caminho, const QByteArray& dados) {
    TArquivoSaida f(caminho);
    if (!f.Abrir() || f.Dispositivo().write(dados) != dados.size()) return false;
    return f.Confirmar();
}

// The payment date of the program folder's index table, when there is one.
double DataDaPastaPrograma() {
    // Each early return gives DataNula, so GeneratePayroll then demands --date. This happens when
    // there is no database file, when another instance holds the folder's lock, or when the
    // connection fails.
    if (!QFileInfo::exists(CaminhoBancoDados())) return DataNula;
    // The lock lives to the end of the function, so it is still held while DesconectarBanco runs
    // on the way out.
    TTravaInstancia trava(PastaPrograma());
    if (trava.EmUso()) return DataNula;
    if (ConectarBanco() != ResultadoConexao::Ok) return DataNula;
    double data = DataNula;
    // Any exception from reading the index table is swallowed. This way the database is still
    // disconnected below, and the caller only sees DataNula.
    try {
        data = DataRecolhimentoVigente(*BancoDados);
    } catch (...) {
    }
    DesconectarBanco();
    return data;
}

// Options fill a TOpcoesGeradorFolha, and the single positional argument is the target file. Bad
// input is thrown as EUso. After parsing, the date is resolved, the destination is checked, the
// file is generated in memory, then written and summarized.
int GeneratePayroll(const QStringList& args) {
    TOpcoesGeradorFolha o;
    QString arquivo;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The lambda consumes the next argument by advancing the loop's own index, so the loop
        // does not read that value again as an option. It throws when the option is the last
        // argument.
        auto valor = [&]() -> QString {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o valor de %1.").arg(a)};
            return args[++i];
        };
        // The seed is read as a non-negative int and only then widened to quint64. So no seed
        // above the int maximum can be given here.
        if (a == u"--seed") o.Semente = static_cast<quint64>(LerInteiro(valor(), 0, std::numeric_limits<int>::max(), a));
        else if (a == u"--establishments") o.Estabelecimentos = LerInteiro(valor(), 1, 100000, a);
        else if (a == u"--workers") o.TrabalhadoresPorEstabelecimento = LerInteiro(valor(), 1, 1000000, a);
        else if (a == u"--complements") o.PercentualComplementos = LerInteiro(valor(), 0, 100, a);
        else if (a == u"--date") o.DataRecolhimento = LerData(valor());
        else if (a == u"--responsible-is-establishment") o.ResponsavelEstabelecimento = true;
        else if (a == u"--shared-worker") o.TrabalhadorRepetido = true;
        else if (a == u"--lf") o.FimDeLinhaLF = true;
        else if (a == u"--fault") {
            // --fault may repeat. A name whose description comes back empty is unknown and is
            // refused before it reaches the generator.
            const QString f = valor();
            if (DescricaoFalhaGeradorFolha(f).isEmpty()) throw EUso{QStringLiteral("Falha desconhecida: %1 (veja --list-faults)").arg(f)};
            o.Falhas << f;
        } else if (a == u"--list-faults") {
            // Listing ends the command at once with exit 0. Arguments after it are never parsed,
            // and no file is written even if one was named.
            for (const QString& f : FalhasGeradorFolha()) Escrever(f + u'\t' + DescricaoFalhaGeradorFolha(f));
            return 0;
        } else if (a.startsWith(QStringLiteral("--"))) {
            // Any other "--" token is an error. The first plain argument is the file; a second one
            // is refused.
            throw EUso{QStringLiteral("Opção desconhecida: %1").arg(a)};
        } else if (arquivo.isEmpty()) {
            arquivo = a;
        } else {
            throw EUso{QStringLiteral("Argumento a mais: %1").arg(a)};
        }
    }
    if (arquivo.isEmpty()) throw EUso{QStringLiteral("Informe o arquivo a gerar.")};
    // The date comes from the program folder's index table only when --date was not given, or left
    // the date at or below DataNula.
    if (o.DataRecolhimento <= DataNula) {
        o.DataRecolhimento = DataDaPastaPrograma();
        if (o.DataRecolhimento <= DataNula)
            throw EUso{QStringLiteral("Informe --date: a pasta do programa não tem tabela de índices de onde tirar a data de recolhimento.")};
    }
    // The destination is checked before generating, so a refused path costs no generation work and
    // returns kSaidaRecusada.
    const auto destino = DestinoOuRecusa(arquivo);
    if (!destino) return kSaidaRecusada;
    const QByteArray dados = GerarFolha(o);
    if (!GravarArquivo(*destino, dados)) {
        EscreverErro(QStringLiteral("Não foi possível gravar %1.").arg(arquivo));
        return 1;
    }
    // This counts newline bytes, so a final line without a trailing newline would not be counted.
    const qsizetype linhas = dados.count('\n');
    Escrever(QStringLiteral("%1: %2 linhas, data de recolhimento %3").arg(arquivo).arg(linhas).arg(DataParaTexto(o.DataRecolhimento)));
    return 0;
}

// Index 0 is empty so that stage numbers 1 to 4 index this table directly.
const char* const kEtapasImportacao[] = {"", "Validando arquivo", "Validando informações", "Incluindo informações na base",
                                          "Preparando visualização da tela"};

// A bar on standard error, drawn only when it is a terminal; with `linhas`, each
// stage is also written as a line when it starts (for logs and scripts).
class TProgressoTerminal : public TProgresso {
public:
    // ativo_ decides whether the bar is drawn at all; linhas_ decides whether each stage is also
    // written as its own line. The clock starts here to throttle redraws.
    TProgressoTerminal(bool ativo, bool linhas) : ativo_(ativo), linhas_(linhas) { relogio_.start(); }
    // Destruction ends the bar's line, so later output never lands after a \r-drawn bar.
    ~TProgressoTerminal() override { Encerrar(); }
    // A stage outside 1 to 4 leaves etapa_ unchanged, but still forces a redraw.
    void MarcarEtapa(int etapa) override {
        if (etapa >= 1 && etapa <= 4) {
            etapa_ = etapa;
            if (linhas_) {
                // The bar's line is closed first, so the stage text starts on a fresh line instead
                // of over the bar.
                Encerrar();
                EscreverErro(QStringLiteral("Etapa: %1").arg(QString::fromUtf8(kEtapasImportacao[etapa])));
            }
        }
        Desenhar(true);
    }
    // The maximum is kept at 1 or more, so Desenhar never divides by zero.
    void DefinirMaximo(int maximo) override { maximo_ = std::max(1, maximo); }
    void AvancarProgresso(bool ampliar) override {
        // With ampliar the maximum grows together with the position. For example, 5 of 10 becomes
        // 6 of 11, not 6 of 10.
        if (ampliar) ++maximo_;
        ++posicao_;
        Desenhar(false);
    }
    void Encerrar() {
        // The newline is written only if a bar was drawn since the last call, so repeated calls
        // add nothing.
        if (ativo_ && desenhou_) EscreverErroSemFim(QStringLiteral("\n"));
        desenhou_ = false;
    }

private:
    static void EscreverErroSemFim(const QString& t) {
        const QByteArray b = t.toUtf8();
        // fwrite without an added newline lets the next \r redraw the same line. The flush makes
        // each frame appear at once.
        std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
        std::fflush(stderr);
    }
    void Desenhar(bool sempre) {
        // Unforced redraws happen at most every 200 ms. ultimo_ starts at -1000, so the first
        // unforced call always draws.
        if (!ativo_ || (!sempre && relogio_.elapsed() - ultimo_ < 200)) return;
        ultimo_ = relogio_.elapsed();
        // The percentage is capped at 100 because the position can pass the maximum. Example:
        // position 7 of 20 gives 35%, and 35*30/100 = 10 '#' followed by 20 '.'.
        const int pct = static_cast<int>(std::min<qint64>(100, 100LL * posicao_ / maximo_));
        const int cheio = pct * 30 / 100;
        // \r returns to the start of the line. The trailing spaces cover leftovers of a longer
        // earlier stage name.
        EscreverErroSemFim(QStringLiteral("\r[%1%2] %3% %4   ")
                               .arg(QString(cheio, u'#'), QString(30 - cheio, u'.'))
                               .arg(pct, 3)
                               .arg(QString::fromUtf8(kEtapasImportacao[etapa_])));
        desenhou_ = true;
    }
    bool ativo_;
    bool linhas_;
    bool desenhou_ = false;
    int etapa_ = 1;
    qint64 posicao_ = 0, maximo_ = 1, ultimo_ = -1000;
    QElapsedTimer relogio_;
};

// Takes one payroll file and an optional --stages. It imports through TArqFolha with a terminal
// progress bar, then prints the written counts (exit 0), a cancellation (signal exit code) or the
// inconsistencies (exit 1).
int ImportPayroll(const QStringList& args) {
    QString nome;
    bool etapas = false;
    for (const QString& a : args) {
        if (a == u"--stages") etapas = true;
        else if (a.startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: %1").arg(a)};
        else if (nome.isEmpty()) nome = a;
        else throw EUso{QStringLiteral("Argumento a mais: %1").arg(a)};
    }
    if (nome.isEmpty()) throw EUso{QStringLiteral("Informe o arquivo de folha.")};
    // The file object is on the heap so that it can be released before the tree is built, while
    // the function goes on.
    auto arquivo = std::make_unique<TArqFolha>();
    TArqFolha& folha = *arquivo;
    folha.NomeArquivo = QFileInfo(nome).absoluteFilePath();
    // The bar is drawn only when standard error is a terminal; --stages turns on the per-stage
    // lines.
    TProgressoTerminal progresso(SaidaErroEhTerminal(), etapas);
    folha.Progresso = &progresso;
    bool ok = false;
    {
        // Ctrl-C and SIGTERM cancel as the progress window's "Cancelar" does.
        TCancelamentoPorSinal cancelamento(progresso);
        // The block confines the signal-driven cancellation to the Importar call itself.
        ok = folha.Importar();
    }
    // The bar's line is closed before any message, so messages start on their own line.
    progresso.Encerrar();
    // A failure caused by cancelling is told apart from an import with inconsistencies. The exit
    // code is derived from the signal received.
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Importação cancelada por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (ok) {
        // The counts are copied out because folha refers to the object that reset() is about to
        // free.
        const int estabelecimentos = folha.EstabelecimentosGravados, trabalhadores = folha.TrabalhadoresGravados,
                  vinculos = folha.VinculosGravados, complementos = folha.ComplementosGravados;
        // The tree is built once from the written register, as the window's would
        // be, only after the file's summary is released (the peak memory stays
        // the import's), and let go at once: there is no view to keep it for.
        arquivo.reset();
        // What was written stays written: a failing build is only reported.
        if (!Arvore.Montar())
            EscreverErro(QStringLiteral("A folha foi gravada, mas não foi possível montar a árvore do cadastro (veja LogErro.log)."));
        Arvore.Limpar();
        CarregarDataPagamento();
        Escrever(QStringLiteral("Estabelecimentos: %1").arg(estabelecimentos));
        Escrever(QStringLiteral("Trabalhadores: %1").arg(trabalhadores));
        Escrever(QStringLiteral("Vínculos: %1").arg(vinculos));
        Escrever(QStringLiteral("Complementos: %1").arg(complementos));
        return 0;
    }
    const QString codigo = folha.CodigoMensagem;
    // Code 0396 is reported with its message alone, without the inconsistency count. Other
    // failures print the count, then the message built with the file's values. Keys are the code
    // prefixed with "99".
    if (codigo == u"0396") {
        Escrever(MontarMensagem(*BancoDados, QStringLiteral("99") + codigo, tmErro).texto);
        return 1;
    }
    Escrever(QStringLiteral("Inconsistências: %1").arg(folha.QuantidadeInconsistencias));
    if (!codigo.isEmpty())
        Escrever(MontarMensagem(*BancoDados, QStringLiteral("99") + codigo, tmErro, folha.ValoresMensagem).texto);
    Escrever(QStringLiteral("Nada foi gravado. A lista completa: kdvl-cli inconsistencies --kind 1"));
    return 1;
}

// Requires exactly one argument, the demonstration folder, made absolute so messages and KDVL_HOME
// show a full path.
int Demo(const QStringList& args) {
    if (args.size() != 1) throw EUso{QStringLiteral("Informe a pasta da demonstração.")};
    const QString pasta = QFileInfo(args[0]).absoluteFilePath();
    // A non-empty text means the path itself is refused, with exit kSaidaRecusada.
    const QString problema = ProblemaCaminhoPasta(pasta);
    if (!problema.isEmpty()) {
        EscreverErro(problema);
        return kSaidaRecusada;
    }
    // Never over someone's register: the folder must be new or empty.
    if (QDir(pasta).exists() && !QDir(pasta).isEmpty()) {
        EscreverErro(QStringLiteral("A pasta %1 já existe e não está vazia; a demonstração usa sempre uma pasta nova.").arg(pasta));
        return 1;
    }
    // mkpath also creates missing parent folders, and succeeds when the empty folder already
    // exists.
    if (!QDir().mkpath(pasta)) {
        EscreverErro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
        return 1;
    }
    // The program folder is switched before locking, initializing and connecting, because those
    // steps act on it.
    DefinirPastaPrograma(pasta);
    TTravaInstancia trava(pasta);
    // Creation stages are echoed only when standard error is a terminal.
    InicializarPastaPrograma([](const QString& etapa) {
        if (SaidaErroEhTerminal()) EscreverErro(QStringLiteral("Criando: %1").arg(etapa));
    });
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) {
        EscreverErro(mensagem);
        return 1;
    }
    TArqFolha folha;
    // MontarDemonstracao fills folha, which is then read for the counts printed below. The
    // register file goes under Arquivos/KDVL.re in the new folder.
    const TDemonstracao demo =
        MontarDemonstracao(QDate::currentDate(), QDir(pasta).filePath(QStringLiteral("Arquivos/KDVL.re")), folha);
    if (!demo.Importada) {
        EscreverErro(QStringLiteral("A folha de demonstração não foi importada (%1 inconsistências, código %2).")
                         .arg(folha.QuantidadeInconsistencias)
                         .arg(folha.CodigoMensagem));
        return 1;
    }
    // The read-me is produced from the demonstration result and the folder path. It is the file
    // named in the "FICTÍCIOS" line below.
    QFile f(QDir(pasta).filePath(QStringLiteral("LEIA-ME.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(LeiaMeDemonstracao(demo, pasta).toUtf8()) < 0) {
        EscreverErro(QStringLiteral("Não foi possível gravar %1.").arg(f.fileName()));
        return 1;
    }
    f.close();

    Escrever(QStringLiteral("Pasta de demonstração: %1").arg(pasta));
    Escrever(QStringLiteral("Estabelecimentos: %1").arg(folha.EstabelecimentosGravados));
    Escrever(QStringLiteral("Trabalhadores: %1").arg(folha.TrabalhadoresGravados));
    Escrever(QStringLiteral("Vínculos: %1").arg(folha.VinculosGravados));
    Escrever(QStringLiteral("Complementos: %1").arg(folha.ComplementosGravados));
    Escrever(QStringLiteral("Data de pagamento do recolhimento aberto: %1").arg(DataParaTexto(demo.DataRecolhimento)));
    Escrever(QStringLiteral("Índices FICTÍCIOS; veja %1").arg(f.fileName()));
    Escrever(QStringLiteral("Para abrir: KDVL_HOME=%1 ./build/kdvl").arg(pasta));
    return 0;
}

// Each entry registers the command's name, usage line, help text, a flag and its handler. Only
// import-payroll sets that flag here.
const TRegistroComando kGenerate{
    {QStringLiteral("generate-payroll"),
     QStringLiteral("ARQUIVO [--seed N] [--establishments N] [--workers N] [--complements PCT] [--date dd/mm/aaaa] "
                    "[--responsible-is-establishment] [--shared-worker] [--lf] [--fault TIPO]... | --list-faults"),
     QStringLiteral("Gera um arquivo de folha de pagamento de teste (válido, ou com as falhas pedidas), sempre o mesmo para "
                    "as mesmas opções. Sem --date, a data de recolhimento vem da tabela de índices da pasta do programa."),
     false, GeneratePayroll}};
const TRegistroComando kImport{
    {QStringLiteral("import-payroll"), QStringLiteral("ARQUIVO [--stages]"),
     QStringLiteral("Importa a folha de pagamento: mostra o que foi gravado (saída 0), ou quantas inconsistências "
                    "impediram a importação e a última delas (saída 1; nada é gravado). Ctrl-C ou SIGTERM cancelam "
                    "sem gravar nada (saída 130 ou 143). Com --stages, cada etapa é escrita na saída de erros ao começar."),
     true, ImportPayroll}};
const TRegistroComando kDemo{
    {QStringLiteral("demo"), QStringLiteral("PASTA"),
     QStringLiteral("Cria numa pasta nova um cadastro de demonstração: folha gerada e importada, índices fictícios e um "
                    "recolhimento aberto."),
     false, Demo}};

}  // namespace
}  // namespace kdvl::cli
