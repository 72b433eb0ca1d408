// validate-links: the revalidation of every employment link, as a restore of a
// backup from another version runs it.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Inconsistencia.h"
#include "core/Transacao.h"
#include "register/Vinculo.h"

#include <QHash>

namespace kdvl::cli {
namespace {

// No arguments are accepted. Failures are collected inside the transaction block and printed only
// after it ends, so nothing is printed if an `EFalha` escapes first.
int ValidateLinks(const QStringList& args) {
    if (!args.isEmpty()) throw EUso{QStringLiteral("O comando não tem argumentos.")};
    struct TFalha {
        QString chave;
        QString codigo;
    };
    QList<TFalha> falhas;
    bool todosValidos = true;
    {
        // The inner braces bound the transaction object. `Confirmar` is reached only after
        // clearing the old inconsistencies, loading the links and revalidating them; an `EFalha`
        // thrown earlier leaves the block without confirming.
        TTransacao transacao;
        // The closing inconsistencies are replaced by this revalidation's.
        TInconsistencia anteriores;
        anteriores.TipoArquivo = iaFechamento;
        if (!anteriores.ExcluirPorArquivo()) throw EFalha(QStringLiteral("Não foi possível limpar as inconsistências de fechamento."));
        TVinculo vinculos;
        if (!vinculos.CarregarTodos()) throw EFalha(QStringLiteral("Não foi possível ler os vínculos."));
        // The callback records each failed link as its key text and message code. The boolean
        // result, not the number of callbacks, decides the exit status.
        todosValidos = vinculos.ValidarVinculos(true, nullptr, [&](const TVinculo& v, const QString& codigo) {
            falhas.append({v.Chave().Texto(), codigo});
        });
        transacao.Confirmar();
    }
    // Message texts are cached per code, so `MontarMensagem` runs once per distinct code. For
    // example, ten links failing with the same code build its text once and print it ten times.
    QHash<QString, QString> textos;
    for (const TFalha& f : falhas) {
        if (!textos.contains(f.codigo)) textos.insert(f.codigo, MontarMensagem(*BancoDados, f.codigo, tmErro).texto);
        Escrever(f.chave + u'\t' + f.codigo + u'\t' + textos.value(f.codigo));
    }
    return todosValidos ? 0 : 1;
}

const TRegistroComando kValidateLinks{
    {QStringLiteral("validate-links"), QString(),
     QStringLiteral("Revalida todos os vínculos do cadastro, como a restauração de uma cópia de outra versão: marca cada "
                    "vínculo (pendente quando falha, o que o retira do movimento), grava as inconsistências de fechamento e "
                    "imprime uma linha por vínculo com erro: TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa, código e texto da "
                    "mensagem, separados por tabulação. Saída 0 quando todos passam, 1 quando algum falha."),
     true, ValidateLinks}};

}  // namespace
}  // namespace kdvl::cli
