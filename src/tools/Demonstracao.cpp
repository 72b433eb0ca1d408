/*
 * Builds the demonstration register and the text of its read-me. MontarDemonstracao works in a
 * fixed order: it picks a business-day payment date, fills and loads made-up indices for it,
 * generates a payroll with fixed options and a fixed seed, writes the file, and imports it through
 * the caller's TArqFolha. LeiaMeDemonstracao then turns the returned date and line count into the
 * folder's LEIA-ME text.
 */
#include "tools/Demonstracao.h"

#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Negocio.h"
#include "core/Utilitarios.h"
#include "exchange/ArqFolha.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace kdvl {

TDemonstracao MontarDemonstracao(const QDate& hoje, const QString& arquivo, TArqFolha& folha) {
    TDemonstracao demo;
    // Moves forward one day at a time until EhDiaUtil accepts the date. A business day is kept as
    // it is, so only a non-business `hoje` is moved.
    QDate dia = hoje;
    while (!Utilitarios.EhDiaUtil(DataDeQDate(dia))) dia = dia.addDays(1);
    demo.DataRecolhimento = DataDeQDate(dia);
    // The made-up indices are written for the chosen date before CarregarDataEdital loads them, so
    // the validity check on the next line sees them.
    PreencherIndicesFicticios(*BancoDados, demo.DataRecolhimento);
    CarregarDataEdital();
    // When the date falls outside the validity of the loaded indices, the register's current
    // payment date replaces it. The generator and the read-me both use this replacement date.
    if (!Utilitarios.DentroVigenciaIndices(demo.DataRecolhimento)) demo.DataRecolhimento = DataRecolhimentoVigente(*BancoDados);

    // A few establishments of six workers, one of them the responsible party
    // and one worker with links in two of them.
    TOpcoesGeradorFolha o;
    // A fixed seed gives the same establishments and workers for the same payment date each time.
    o.Semente = 2024;
    o.Estabelecimentos = 4;
    o.TrabalhadoresPorEstabelecimento = 6;
    o.PercentualComplementos = 40;
    o.DataRecolhimento = demo.DataRecolhimento;
    o.ResponsavelEstabelecimento = true;
    o.TrabalhadorRepetido = true;
    // Terminations of the last two months, the latest on the day the demo is
    // made (never after it): a few parcels are paid on time, most late.
    o.MovimentacaoDiasAntesMaximo = 60;
    // Days from today to the payment date, never negative. If today is a Saturday and the payment
    // is on Monday, this is 2, so the latest movement lands on today and never after it.
    o.MovimentacaoDiasAntesMinimo = std::max(0, static_cast<int>(demo.DataRecolhimento - DataDeQDate(hoje)));
    const QByteArray dados = GerarFolha(o);
    // Every line ends with a newline, whether LF or CRLF, so counting '\n' counts the lines.
    demo.Linhas = static_cast<int>(dados.count('\n'));
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // QSaveFile writes to a temporary file and replaces `arquivo` only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw EFalha(QStringLiteral("Não foi possível gravar %1.").arg(arquivo));

    folha.NomeArquivo = arquivo;
    demo.Importada = folha.Importar();
    CarregarDataPagamento();
    return demo;
}

// %1 takes the description of the made-up indices, %2 the line count, %3 the payment date as text,
// and %4 the folder in each command example.
QString LeiaMeDemonstracao(const TDemonstracao& demo, const QString& pasta) {
    return QStringLiteral(
               "PASTA DE DEMONSTRAÇÃO do KDVL Eletrônica\n"
               "=========================================\n\n"
               "Esta pasta foi criada por `kdvl-cli demo` para experimentar o programa. Não é o\n"
               "cadastro de ninguém: as empresas, os trabalhadores e os valores foram gerados ao\n"
               "acaso, e as tabelas de índices (SFGTBT16, SFGTBT17 e SFGTBT18) foram preenchidas\n"
               "com números FICTÍCIOS e redondos:\n\n%1.\n\n"
               "Nenhum valor calculado aqui vale para um recolhimento de verdade; use sempre uma\n"
               "pasta própria, com a tabela oficial de índices, para o cadastro real.\n\n"
               "Conteúdo:\n"
               "- Arquivos/KDVL.re: a folha de pagamento gerada (%2 linhas), já importada;\n"
               "- um recolhimento aberto com data de pagamento %3.\n\n"
               "Para abrir o programa nesta pasta:\n\n"
               "    KDVL_HOME=%4 ./build/kdvl\n\n"
               "e, pela linha de comando:\n\n"
               "    ./build/kdvl-cli --home %4 tree\n"
               "    ./build/kdvl-cli --home %4 calculate TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa\n")
        .arg(DescricaoIndicesFicticios(), QString::number(demo.Linhas), DataParaTexto(demo.DataRecolhimento), pasta);
}

}  // namespace kdvl
