// report: one listing written as PDF.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"
#include "core/Saida.h"

#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "reports/Relatorios.h"

#include <QSaveFile>
#include <stdexcept>

namespace kdvl::cli {
namespace {

// The text is trimmed before `LerTipoInscricao` parses it. A parse failure is a usage error that
// quotes the text as typed.
TEstabelecimentoSelecionado LerEstabelecimento(const QString& texto) {
    const auto c = LerTipoInscricao(texto.trimmed());
    if (!c) throw EUso{QStringLiteral("Estabelecimento inválido (TIPO:INSCRICAO, tipo 1 CNPJ ou 2 CEI): ") + texto};
    return {c->tipo, c->inscricao};
}

// Prints one line per available report, name then description separated by a tab. This is the
// output of `--list`.
int Listar() {
    for (const TInfoRelatorio& r : RelatoriosDisponiveis()) Escrever(r.nome + QStringLiteral("\t") + r.descricao);
    return 0;
}

int Report(const QStringList& args) {
    // `--list` is honoured only as the sole argument. Mixed with anything else, it reaches the
    // loop branch that refuses it.
    if (args == QStringList{QStringLiteral("--list")}) return Listar();
    QString nome, saida;
    TOpcoesRelatorio opcoes;
    bool temTipo = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The lambda captures `i` by reference, so each call moves the loop past the value it
        // consumed. A missing value is reported with the option's name.
        auto valor = [&]() -> QString {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o valor de %1.").arg(a)};
            return args[++i];
        };
        if (a == QStringLiteral("--establishment")) {
            // `--establishment` may repeat; each occurrence appends one more establishment to the
            // options.
            opcoes.estabelecimentos.push_back(LerEstabelecimento(valor()));
        } else if (a == QStringLiteral("--kind")) {
            const QString v = valor();
            bool ok = false;
            // The kind must convert to an integer from 1 to 5, so "6" or "x" are refused.
            // `temTipo` records that the option was given, which `opcoes.tipo` alone does not
            // show.
            opcoes.tipo = v.toInt(&ok);
            if (!ok || opcoes.tipo < 1 || opcoes.tipo > 5) throw EUso{QStringLiteral("Tipo de arquivo inválido (1 a 5): ") + v};
            temTipo = true;
        } else if (a == QStringLiteral("--identifier")) {
            // The identifier is trimmed before the length check, so an all-blank value becomes
            // empty and is refused. The limit is 1 to 30 characters.
            opcoes.identificador = valor().trimmed();
            if (opcoes.identificador.isEmpty() || opcoes.identificador.size() > 30)
                throw EUso{QStringLiteral("Identificador de arquivo inválido (até 30 caracteres).")};
        } else if (a == QStringLiteral("--import")) {
            // The import number follows the same rule: trimmed, then 1 to 30 characters.
            opcoes.importacao = valor().trimmed();
            if (opcoes.importacao.isEmpty() || opcoes.importacao.size() > 30)
                throw EUso{QStringLiteral("Número de importação inválido (até 30 caracteres).")};
        } else if (a == QStringLiteral("--list")) {
            throw EUso{QStringLiteral("--list não se combina com outros argumentos.")};
        } else if (a.startsWith(QStringLiteral("--"))) {
            throw EUso{QStringLiteral("Opção desconhecida: ") + a};
        } else if (nome.isEmpty()) {
            nome = a;
        } else if (saida.isEmpty()) {
            saida = a;
        } else {
            throw EUso{QStringLiteral("Argumento a mais: ") + a};
        }
    }
    if (nome.isEmpty() || saida.isEmpty()) throw EUso{QStringLiteral("Informe o relatório e o arquivo PDF.")};
    bool conhecido = false;
    // The name is checked against the same list `--list` prints, before the database is opened.
    for (const TInfoRelatorio& r : RelatoriosDisponiveis()) conhecido = conhecido || r.nome == nome;
    if (!conhecido) throw EUso{QStringLiteral("Relatório desconhecido: %1 (veja kdvl-cli report --list)").arg(nome)};
    // The inconsistencias report cannot be built without a file kind, so it demands `--kind`.
    if (nome == QStringLiteral("inconsistencias") && !temTipo)
        throw EUso{QStringLiteral("O relatório inconsistencias pede --kind N.")};
    // The output destination is resolved before the lock and the database connection, so a refused
    // path costs no database work.
    const auto destino = DestinoOuRecusa(saida);
    if (!destino) return kSaidaRecusada;
    saida = *destino;

    // The database, as every command that reads the register opens it.
    TTravaInstancia trava(PastaPrograma());
    // If another instance holds the program folder, the command stops with `kSaidaPastaEmUso`
    // before connecting. The lock object stays alive until the function returns, which covers the
    // whole export.
    if (trava.EmUso()) {
        EscreverErro(QStringLiteral("O programa já está em execução com a pasta %1.").arg(PastaPrograma()));
        return kSaidaPastaEmUso;
    }
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) {
        EscreverErro(mensagem);
        return kSaidaRecusada;
    }

    TSemDados semDados;
    std::unique_ptr<TRelListagem> rel;
    try {
        // An `std::invalid_argument` from `CriarRelatorio` becomes a usage error with its message.
        // A null report means there is no data, and `semDados` then supplies either plain text or
        // a code to build the message from.
        rel = CriarRelatorio(*BancoDados, nome, opcoes, &semDados);
    } catch (const std::invalid_argument& e) {
        throw EUso{QString::fromStdString(e.what())};
    }
    if (!rel) {
        EscreverErro(semDados.codigo.isEmpty() ? semDados.texto
                                               : MontarMensagem(*BancoDados, semDados.codigo, semDados.tipoMensagem).texto);
        return kSaidaRecusada;
    }
    // `Preparar` runs before the output file is opened, and its page count is reported in the
    // final summary.
    const int paginas = rel->Preparar();
    // Written beside the target and renamed at the end: a failure leaves no file.
    TArquivoSaida arquivo(saida);
    if (!arquivo.Abrir()) {
        EscreverErro(QStringLiteral("Não foi possível gravar %1: %2").arg(saida, arquivo.Erro()));
        return kSaidaRecusada;
    }
    // Any `std::exception` during export is refused before `Confirmar`, so the temporary file is
    // never renamed over the target.
    try {
        rel->ExportarPDF(arquivo.Dispositivo());
    } catch (const std::exception&) {
        EscreverErro(QStringLiteral("Não foi possível gravar %1.").arg(saida));
        return kSaidaRecusada;
    }
    if (!arquivo.Confirmar()) {
        EscreverErro(QStringLiteral("Não foi possível gravar %1: %2").arg(saida, arquivo.Erro()));
        return kSaidaRecusada;
    }
    // The summary gives the report name, the path, the page count from `Preparar` and the line
    // count the report holds after export.
    Escrever(QStringLiteral("Relatório %1 gravado em %2: %3 página(s), %4 linha(s).")
                 .arg(nome, saida)
                 .arg(paginas)
                 .arg(rel->QuantidadeLinhas()));
    return 0;
}

const TRegistroComando kReport{{QStringLiteral("report"),
                                QStringLiteral("NOME SAIDA.pdf [--establishment TIPO:INSCRICAO]... [--kind N] "
                                               "[--identifier ID_ARQUIVO] [--import IMPORTACAO] | --list"),
                                QStringLiteral("Grava um relatório em PDF; --list mostra os relatórios disponíveis."),
                                false, Report, true}};

}  // namespace
}  // namespace kdvl::cli
