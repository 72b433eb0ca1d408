// Stored guias and their worker lines on a real database.
#include "BancoTeste.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "slips/GuiaEmpresa.h"
#include "slips/GuiaTrabalhador.h"

#include <QDate>
#include <set>

namespace kdvl::teste {
namespace {

// A calendar day as the serial date DataDeQDate returns, the form the guia date fields hold.
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

// A valid line whose barcode carries `n` in its identifier (distinct lines for distinct n).
QString Linha(int n) {
    // A barcode for 10/03/2009 with value 100 + n, whose identifier is n padded to 17 digits (n =
    // 7 gives "00000000000000007"). It is turned into its digitable line, and the guia tables are
    // matched on that line in CO_BARRAS.
    const QString barras = MontarCodigoBarras(Dia(2009, 3, 10), 100 + n, QStringLiteral("%1").arg(n, 17, 10, QLatin1Char('0')));
    return GerarLinhaDigitavel(barras);
}

class Guias_ : public TBancoTeste {
protected:
    // Counts a table's rows, optionally with a WHERE condition given as SQL text, and reads the
    // count through the alias N.
    int Contar(const QString& tabela, const QString& condicao = QString()) {
        auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabela +
                                 (condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao));
        return ds->Campo(QStringLiteral("N")).Inteiro();
    }

    // Each call gives the same payer data. The name contains a quote, and reloading it unchanged
    // shows it went through the SQL intact.
    void Preencher(TGuiaEmpresa& g, const QString& linha, const QString& identificador = QStringLiteral("ARQ1")) {
        g.CodigoBarras = linha;
        g.IdentificadorArquivo = identificador;
        g.DataRecolhimento = Dia(2009, 3, 10);
        g.ValorTotalRecolhido = 1234.56;
        TEmpresa& e = g.Empresa();
        e.TipoInscricao = 1;
        e.Inscricao = QStringLiteral("00123456000199");
        e.RazaoSocial = QStringLiteral("COMERCIO D'AGUA LTDA");
        e.DDD = QStringLiteral("11");
        e.Telefone = QStringLiteral("33334444");
        e.FPAS = QStringLiteral("515");
        e.Simples = 1;
        e.CNAE = QStringLiteral("4711302");
        TEndereco& end = e.Endereco();
        end.Logradouro = QStringLiteral("RUA A 10");
        end.Bairro = QStringLiteral("CENTRO");
        end.Cidade = QStringLiteral("SAO PAULO");
        end.CEP = QStringLiteral("01001000");
        end.UF = QStringLiteral("SP");
    }

    // The PIS is zero-padded to 11 digits, so 1205641254 is kept as "01205641254". The
    // settlement's values are set below in ValoresGuia order as i + 1 + 0.01·i, i.e. 1.00, 2.01,
    // 3.02…; index 19 gives the 20.19 expected in the link lookup.
    void PreencherTrabalhador(TGuiaTrabalhador& g, const QString& linha, qint64 pis, int categoria,
                              double admissao = Dia(2015, 3, 2)) {
        g.CodigoBarras = linha;
        TTrabalhador& t = g.Trabalhador();
        TVinculo& v = g.Vinculo();
        TRescisao& r = g.Rescisao();
        t.Pis = QString::number(pis).rightJustified(11, u'0');
        t.Nome = QStringLiteral("JOSE DA SILVA");
        t.DataNascimento = Dia(1980, 5, 10);
        t.Ctps = QStringLiteral("0012345");
        t.SerieCtps = QStringLiteral("00012");
        v.Categoria = categoria;
        v.DataAdmissao = admissao;
        v.DataOpcao = admissao;
        v.DataMovimentacao = Dia(2023, 6, 15);
        v.CodigoMovimentacao = QStringLiteral("I1");
        v.AvisoPrevio = 2;
        v.TipoInscricaoTomador = 1;
        v.InscricaoTomador = 191;
        r.DataDissidio = DataNula;
        r.RemuneracaoAnterior = 3000;
        r.RemuneracaoRescisao = 1500.5;
        r.AvisoPrevioIndenizado = 700.01;
        r.SaldoRescisorio = 9999.99;
        const auto valores = ValoresGuia(r);
        for (size_t i = 0; i < valores.size(); ++i) *valores[i] = static_cast<double>(i + 1) + 0.01 * static_cast<double>(i);
    }

    // Saves one worker line under the given line. The ASSERT inside this helper stops only the
    // helper, not the calling test.
    void GravarTrabalhador(const QString& linha, qint64 pis, int categoria, double admissao = Dia(2015, 3, 2)) {
        TGuiaTrabalhador g;
        PreencherTrabalhador(g, linha, pis, categoria, admissao);
        ASSERT_TRUE(g.Gravar()) << g.CodigoMensagem.toStdString();
    }
};

TEST_F(Guias_, SaveUpdateAndProcessing) {
    const QString linha = Linha(1);
    {
        TGuiaEmpresa g;
        Preencher(g, linha);
        g.Banco = QStringLiteral("104");  // not stored by a full save
        ASSERT_TRUE(g.Gravar()) << g.CodigoMensagem.toStdString();
    }
    TGuiaEmpresa lida;
    lida.CodigoBarras = linha;
    // Lookup by the line set in CodigoBarras. Every field read back is what Preencher set.
    ASSERT_TRUE(lida.CarregarPorCodigoBarras());
    EXPECT_EQ(lida.IdentificadorArquivo, QStringLiteral("ARQ1"));
    EXPECT_EQ(lida.Empresa().RazaoSocial, QStringLiteral("COMERCIO D'AGUA LTDA"));
    EXPECT_EQ(lida.Empresa().Endereco().CEP, QStringLiteral("01001000"));
    EXPECT_EQ(lida.Empresa().Inscricao, QStringLiteral("00123456000199"));
    EXPECT_DOUBLE_EQ(lida.ValorTotalRecolhido, 1234.56);
    EXPECT_EQ(lida.DataRecolhimento, Dia(2009, 3, 10));
    EXPECT_EQ(lida.DataQuitacao, DataNula);  // stored as NULL
    EXPECT_TRUE(lida.Banco.isEmpty());

    // The bank's processing keeps the payer data and the total.
    lida.Banco = QStringLiteral("104");
    lida.Agencia = QStringLiteral("01234");
    lida.DataQuitacao = Dia(2009, 3, 11);
    lida.DataProcessamento = Dia(2009, 3, 12);
    lida.Empresa().RazaoSocial = QStringLiteral("OUTRO NOME");
    lida.ValorTotalRecolhido = 1;
    // GravarProcessamento writes the bank, agency and dates only. The new name and the total of 1
    // set above are not stored, as the reload shows.
    ASSERT_TRUE(lida.GravarProcessamento()) << lida.CodigoMensagem.toStdString();
    TGuiaEmpresa processada;
    processada.CodigoBarras = linha;
    ASSERT_TRUE(processada.CarregarPorCodigoBarras());
    EXPECT_EQ(processada.Banco, QStringLiteral("104"));
    // The agency comes back as "1234", without the leading zero it was given.
    EXPECT_EQ(processada.Agencia, QStringLiteral("1234"));
    EXPECT_EQ(processada.DataQuitacao, Dia(2009, 3, 11));
    EXPECT_EQ(processada.DataProcessamento, Dia(2009, 3, 12));
    EXPECT_EQ(processada.Empresa().RazaoSocial, QStringLiteral("COMERCIO D'AGUA LTDA"));
    EXPECT_DOUBLE_EQ(processada.ValorTotalRecolhido, 1234.56);

    // A full save again clears bank and agency.
    TGuiaEmpresa de_novo;
    // A second full save on the same line leaves a single row, with bank and agency NULL again.
    Preencher(de_novo, linha);
    ASSERT_TRUE(de_novo.Gravar());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), QStringLiteral("NU_BANCO IS NULL AND NU_AGENCIA IS NULL")), 1);

    // Processing of a guia not yet stored inserts it without a total.
    TGuiaEmpresa nova;
    Preencher(nova, Linha(2));
    nova.Banco = QStringLiteral("1");
    nova.Agencia = QStringLiteral("2");
    // Bank and agency given, but no guia yet under Linha(2): a row is inserted with a NULL total.
    ASSERT_TRUE(nova.GravarProcessamento());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"),
                     QStringLiteral("CO_BARRAS = '") + Linha(2) + QStringLiteral("' AND VR_TOTAL_RECOLHIDO IS NULL")),
              1);
    // A processing without bank or agency is refused.
    TGuiaEmpresa semBanco;
    Preencher(semBanco, Linha(3));
    semBanco.Agencia = QStringLiteral("2");
    // Agency given but no bank: refused with message 0442. The table still holds only the guias of
    // Linha(1) and Linha(2).
    EXPECT_FALSE(semBanco.GravarProcessamento());
    EXPECT_EQ(semBanco.CodigoMensagem, QStringLiteral("0442"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA")), 2);
}

// An empty line used to fall into the UPDATE branch and report success.
TEST_F(Guias_, EmptyLineIsRefusedAndWritesNothing) {
    // Both an empty string and blanks are refused, with 0533, by the company save, the processing
    // and the worker line's save. Neither table gets a row.
    for (const QString& vazia : {QString(), QStringLiteral("   ")}) {
        TGuiaEmpresa g;
        Preencher(g, vazia);
        EXPECT_FALSE(g.Gravar());
        EXPECT_EQ(g.CodigoMensagem, QStringLiteral("0533"));
        EXPECT_FALSE(g.GravarProcessamento());
        EXPECT_EQ(g.CodigoMensagem, QStringLiteral("0533"));
        TGuiaTrabalhador t;
        PreencherTrabalhador(t, vazia, 12056412545, 1);
        EXPECT_FALSE(t.Gravar());
        EXPECT_EQ(t.CodigoMensagem, QStringLiteral("0533"));
    }
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL")), 0);
}

TEST_F(Guias_, LoadByFileIdentifier) {
    TGuiaEmpresa g;
    Preencher(g, Linha(1), QStringLiteral("ARQ-A"));
    ASSERT_TRUE(g.Gravar());
    TGuiaEmpresa busca;
    busca.IdentificadorArquivo = QStringLiteral("ARQ-A");
    // A known identifier loads its guia's line. An unknown one returns false and leaves the fields
    // as they were.
    EXPECT_TRUE(busca.CarregarPorIdentificadorArquivo());
    EXPECT_EQ(busca.CodigoBarras, Linha(1));
    busca.IdentificadorArquivo = QStringLiteral("NENHUM");
    EXPECT_FALSE(busca.CarregarPorIdentificadorArquivo());
    EXPECT_EQ(busca.CodigoBarras, Linha(1));  // left as it was
    // An empty file identifier yields null from ObterLinhasArquivo.
    EXPECT_EQ(busca.ObterLinhasArquivo(QString()), nullptr);
}

// Deleting a guia used to leave its worker lines behind.
TEST_F(Guias_, DeletingAGuiaDeletesItsWorkerLinesTogether) {
    // Two guias (ARQ1, ARQ2), each with two worker lines of categories 1 and 11.
    for (int n : {1, 2}) {
        TGuiaEmpresa g;
        Preencher(g, Linha(n), n == 1 ? QStringLiteral("ARQ1") : QStringLiteral("ARQ2"));
        ASSERT_TRUE(g.Gravar());
        GravarTrabalhador(Linha(n), 12056412545, 1);
        GravarTrabalhador(Linha(n), 17032189751, 11);
    }
    TGuiaEmpresa g;
    g.CodigoBarras = Linha(1);
    // Deleting by line removes that guia and both of its worker lines. The other guia and its two
    // lines remain.
    ASSERT_TRUE(g.ExcluirPorCodigoBarras());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL"), QStringLiteral("CO_BARRAS = '") + Linha(1) + u'\''), 0);

    // Inside the caller's transaction: nothing is committed on its own.
    Db().IniciarTransacao();
    ASSERT_TRUE(g.ExcluirPorIdentificadorArquivo(QStringLiteral("ARQ2")));
    EXPECT_TRUE(Db().EmTransacao());
    Db().Desfazer();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL")), 2);

    // A failing delete changes nothing.
    EXPECT_FALSE(g.Excluir(QStringLiteral("WHERE NO_SUCH_COLUMN = 1")));
    EXPECT_EQ(g.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL")), 2);
}

TEST_F(Guias_, NewLineMovesTheWorkerLines) {
    TGuiaEmpresa g;
    // The line of 44 nines ("999999999997" four times) serves as the provisional line the guia is
    // first saved under.
    const QString provisoria = GerarLinhaDigitavel(QString(44, u'9'));
    Preencher(g, provisoria);
    ASSERT_TRUE(g.Gravar());
    GravarTrabalhador(provisoria, 12056412545, 1);
    // Replacing the provisional line by Linha(7) stores the total 50.5 on the guia and moves its
    // worker line to the new line.
    ASSERT_TRUE(g.AtualizarCodigoBarras(provisoria, Linha(7), 50.5));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"),
                     QStringLiteral("CO_BARRAS = '") + Linha(7) + QStringLiteral("' AND VR_TOTAL_RECOLHIDO = 50.5")),
              1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL"), QStringLiteral("CO_BARRAS = '") + Linha(7) + u'\''), 1);
}

// A list of guias used to be one statement of OR conditions: thousands of guias
// exceed the engine's statement length.
TEST_F(Guias_, ListOfThousandsOfGuiasSorted) {
    // 2500 guias saved in one transaction. Names run downward: Linha(n) gets 2500 − n padded to
    // five digits, so n = 0 is "EMPRESA 02500" and n = 2499 is "EMPRESA 00001".
    constexpr int kGuias = 2500;
    Db().IniciarTransacao();
    for (int n = 0; n < kGuias; ++n) {
        TGuiaEmpresa g;
        Preencher(g, Linha(n));
        g.Empresa().RazaoSocial = QStringLiteral("EMPRESA %1").arg(kGuias - n, 5, 10, QLatin1Char('0'));
        ASSERT_TRUE(g.Gravar());
    }
    Db().Confirmar();
    TListaDadoEmpresa lista;
    const auto dado = [](const QString& linha) {
        TDadoEmpresa d;
        d.CodigoBarras = linha;
        return d;
    };
    for (int n = 0; n < kGuias; ++n) lista.push_back(dado(Linha(n)));
    lista.push_back(dado(Linha(3)));  // chosen twice: one row
    TGuiaEmpresa g;
    ASSERT_TRUE(g.CarregarPorLista(lista, QStringLiteral("NO_RAZAO_SOCIAL"))) << g.CodigoMensagem.toStdString();
    // 2501 list entries, one of them repeated, give 2500 rows.
    ASSERT_EQ(g.Quantidade(), kGuias);
    // Sorted by name, the first row is "EMPRESA 00001", whose guia is Linha(2499).
    EXPECT_EQ(g.Empresa().RazaoSocial, QStringLiteral("EMPRESA 00001"));
    EXPECT_EQ(g.CodigoBarras, Linha(kGuias - 1));
    QString anterior;
    int vistos = 0;
    // Walks all rows from Primeiro, checking that names strictly increase.
    for (g.Primeiro(); vistos < g.Quantidade(); g.Proximo(), ++vistos) {
        EXPECT_LT(anterior, g.Empresa().RazaoSocial);
        anterior = g.Empresa().RazaoSocial;
    }
    // An ordering carrying a second statement is refused, and the count below shows every guia is
    // still there.
    EXPECT_FALSE(g.CarregarPorLista(lista, QStringLiteral("NO_RAZAO_SOCIAL; DELETE FROM SFGTBG08_GUIA_TOTALIZADORA")));
    // An empty list is refused.
    EXPECT_FALSE(g.CarregarPorLista({}, QString()));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA")), kGuias);
}

TEST_F(Guias_, WorkerLineSaveLoadAndLinkLookup) {
    TGuiaEmpresa g;
    Preencher(g, Linha(1));
    ASSERT_TRUE(g.Gravar());
    TGuiaTrabalhador t;
    PreencherTrabalhador(t, Linha(1), 12056412545, 1);
    ASSERT_TRUE(t.Gravar());
    t.Trabalhador().Nome = QStringLiteral("JOSE ALTERADO");
    ASSERT_TRUE(t.Gravar());  // same key: update
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL")), 1);

    TGuiaTrabalhador busca;
    busca.Vinculo().TipoInscricao = 1;
    busca.Vinculo().Inscricao = 123456000199;
    busca.Trabalhador().Pis = QStringLiteral("12056412545");
    busca.Vinculo().Categoria = 1;
    busca.Vinculo().DataAdmissao = Dia(2015, 3, 2);
    // Not settled nor processed yet: not found.
    ASSERT_TRUE(busca.CarregarPorVinculo());
    EXPECT_EQ(busca.Quantidade(), 0);
    g.Banco = QStringLiteral("104");
    g.Agencia = QStringLiteral("1");
    g.DataQuitacao = Dia(2009, 3, 11);
    ASSERT_TRUE(g.GravarProcessamento());
    ASSERT_TRUE(busca.CarregarPorVinculo());
    EXPECT_EQ(busca.Quantidade(), 0);  // settled but not processed
    g.DataProcessamento = Dia(2009, 3, 12);
    ASSERT_TRUE(g.GravarProcessamento());
    ASSERT_TRUE(busca.CarregarPorVinculo());
    ASSERT_EQ(busca.Quantidade(), 1);
    EXPECT_EQ(busca.Trabalhador().Nome, QStringLiteral("JOSE ALTERADO"));
    EXPECT_EQ(busca.Vinculo().InscricaoTomador, 191);
    EXPECT_DOUBLE_EQ(busca.Rescisao().SaldoRescisorio, 9999.99);
    EXPECT_DOUBLE_EQ(busca.Rescisao().AvisoPrevioIndenizado, 700.01);
    // The value at ValoresGuia index 19, filled as 20 + 0.19 by PreencherTrabalhador.
    EXPECT_DOUBLE_EQ(busca.Rescisao().ParcelaMultaRescisoria.MultaContribuicao, 20 + 0.19);
    EXPECT_EQ(busca.Rescisao().DataDissidio, DataNula);
}

// Keys used to be compared as a text of cast columns, which loses two-digit
// categories and leading zeros of the PIS; and they were one statement.
TEST_F(Guias_, WorkerLinesByKeysColumnByColumn) {
    TGuiaEmpresa g;
    Preencher(g, Linha(1));
    ASSERT_TRUE(g.Gravar());
    // Stored as "01205641254". With categories 1 and 11 on the same PIS, a key compared as text
    // could mix them up.
    GravarTrabalhador(Linha(1), 1205641254, 1);   // PIS with a leading zero
    GravarTrabalhador(Linha(1), 1205641254, 11);  // same PIS, category 11
    GravarTrabalhador(Linha(1), 17032189751, 1);
    GravarTrabalhador(Linha(1), 17032189751, 1, Dia(2016, 1, 4));
    GravarTrabalhador(Linha(1), 21098765430, 5);
    TGuiaTrabalhador t;
    t.CodigoBarras = Linha(1);

    // One key picks only the category 11 row of that PIS, not the category 1 row.
    ASSERT_TRUE(t.CarregarPorGuia({{1205641254, Dia(2015, 3, 2), 11}}));
    ASSERT_EQ(t.Quantidade(), 1);
    EXPECT_EQ(t.Vinculo().Categoria, 11);

    // Five keys give the rows of five single-key queries, each once.
    const std::vector<TChaveGuiaTrabalhador> chaves{{1205641254, Dia(2015, 3, 2), 1},  {1205641254, Dia(2015, 3, 2), 11},
                                                    {17032189751, Dia(2015, 3, 2), 1}, {17032189751, Dia(2016, 1, 4), 1},
                                                    {21098765430, Dia(2015, 3, 2), 5}, {21098765430, Dia(2015, 3, 2), 5}};
    // Six keys, the last repeated, give five rows, each once, ordered by NU_CATEGORIA_GUIA.
    ASSERT_TRUE(t.CarregarPorGuia(chaves, QStringLiteral("NU_CATEGORIA_GUIA")));
    ASSERT_EQ(t.Quantidade(), 5);
    int anterior = 0;
    // Categories never decrease along the rows (1, 1, 1, 5, 11).
    for (int i = 0; i < 5; ++i, t.Proximo()) {
        EXPECT_LE(anterior, t.Vinculo().Categoria);
        anterior = t.Vinculo().Categoria;
    }
    // With no keys, every worker line of the guia comes back: five.
    ASSERT_TRUE(t.CarregarPorGuia());
    EXPECT_EQ(t.Quantidade(), 5);

    // A thousand keys (most matching nothing) in parts.
    std::vector<TChaveGuiaTrabalhador> muitas(chaves);
    // A thousand more keys that match nothing still give the same five rows.
    for (int i = 0; i < 1000; ++i) muitas.push_back({30000000000 + i, Dia(2015, 3, 2), 1});
    ASSERT_TRUE(t.CarregarPorGuia(muitas)) << t.CodigoMensagem.toStdString();
    EXPECT_EQ(t.Quantidade(), 5);
    // An ordering with an extra statement appended is refused.
    EXPECT_FALSE(t.CarregarPorGuia(chaves, QStringLiteral("1; DROP TABLE X")));
}

}  // namespace
}  // namespace kdvl::teste
