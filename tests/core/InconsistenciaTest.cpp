// The inconsistency log: the form of every column and the listings.
#include "BancoTeste.h"
#include "core/Inconsistencia.h"

#include <functional>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Fixture on the test database. Its helpers read SFGTBG18_INCONSISTENCIA_ARQUIVO with plain SQL
// rather than through TInconsistencia, so the tests see what was actually stored.
class Inconsistencia_ : public TBancoTeste {
protected:
    // The stored row, every column as text ("<null>" for Null).
    QStringList LinhaGravada(int numero) {
        // The column order of this SELECT gives the indices the tests pass to value(): 2 is the
        // record code, 3 the line, 4 the content, 12 the admission date and 14 the employee name.
        // With no row the list stays empty, and value() then returns an empty string.
        auto ds = Db().Consultar(QStringLiteral(
            "SELECT NU_MENSAGEM, NU_ARQUIVO, CO_REGISTRO, NU_LINHA_ERRO, DE_CONTEUDO_CAMPO, NU_TIPO_INSCRICAO_RSPNL_INCNA, "
            "NU_INSCRICAO_RSPNL_INCNA, NO_RAZAO_SOCIAL_RSPNL_INCNA, NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, "
            "NO_RAZAO_SOCIAL, CO_PIS_INCONSISTENCIA, DT_ADMISSAO_INCONSISTENCIA, CO_CATEGORIA_INCONSISTENCIA, NO_EMPREGADO "
            "FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_INCONSISTENCIA = %1").arg(numero));
        QStringList r;
        if (ds->Quantidade() == 0) return r;
        for (int i = 0; i < ds->Colunas().size(); ++i)
            r << (ds->Campo(i).Nulo() ? QStringLiteral("<null>") : ds->Campo(i).Texto());
        return r;
    }
    int UltimoNumero() {
        // The highest number is taken as the row just inserted, so each check reads back the row
        // of the latest Incluir.
        return Db().Consultar(QStringLiteral("SELECT MAX(NU_INCONSISTENCIA) AS N FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"))
            ->Campo(QStringLiteral("N")).Inteiro();
    }
    qint64 Contar() {
        // Counts all rows; used to show that a refused insert adds nothing.
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"))->Campo(QStringLiteral("N")).Inteiro64();
    }
    static void Preencher(TInconsistencia& i) {
        // Limpar runs first so nothing from an earlier iteration survives. The values then form
        // one complete row, with an apostrophe and accented letters to exercise quoting, and the
        // admission date as eight digits in day, month, year order.
        i.Limpar();
        i.NumeroMensagem = 11;
        i.TipoArquivo = 1;
        i.CodigoRegistro = QStringLiteral("40");
        i.LinhaErro = 7;
        i.ConteudoCampo = QStringLiteral("PIS/PASEP: 1234567890A");
        i.TipoInscricaoResponsavel = QStringLiteral("1");
        i.InscricaoResponsavel = QStringLiteral("11222333000181");
        i.NomeResponsavel = QStringLiteral("CONTABIL D'ÁVILA");
        i.TipoInscricaoEmpresa = QStringLiteral("1");
        i.InscricaoEmpresa = QStringLiteral("00012345000190");
        i.RazaoSocial = QStringLiteral("INDÚSTRIA SÃO JOÃO");
        i.Pis = QStringLiteral("10987654321");
        i.DataAdmissao = QStringLiteral("05032009");
        i.Categoria = QStringLiteral("01");
        i.NomeEmpregado = QStringLiteral("JOSÉ DA CONCEIÇÃO");
    }
};

}  // namespace

TEST_F(Inconsistencia_, EveryColumnInItsForm) {
    TInconsistencia i;
    Preencher(i);
    // Incluir returns 1 when the row is written; other tests show other codes when it is refused.
    ASSERT_EQ(i.Incluir(), 1);
    const QString conteudo = QStringLiteral("PIS/PASEP: 1234567890A").leftJustified(70, u' ');
    // The content is read back blank-padded to 70 characters and the date as 05/03/2009, while the
    // apostrophe in the responsible's name is stored as written.
    EXPECT_EQ(LinhaGravada(UltimoNumero()),
              (QStringList{"11", "1", "40", "7", conteudo, "1", "11222333000181", "CONTABIL D'ÁVILA", "1", "00012345000190",
                           "INDÚSTRIA SÃO JOÃO", "10987654321", "05/03/2009", "01", "JOSÉ DA CONCEIÇÃO"}));
}

TEST_F(Inconsistencia_, ContentIsExactly70Characters) {
    struct Caso {
        const char* oQue;
        QString conteudo;
        QString gravado;
    };
    // Worked case: 60 x and 40 y make 100 characters, and only the first 70 (60 x and 10 y) are
    // stored.
    const Caso casos[] = {
        {"3 characters and 67 blanks", QStringLiteral("abc"), QStringLiteral("abc") + QString(67, u' ')},
        {"100 characters cut to 70", QString(60, u'x') + QString(40, u'y'), QString(60, u'x') + QString(10, u'y')},
        {"empty is 70 blanks", QString(), QString(70, u' ')},
        {"leading blanks kept", QStringLiteral("  a"), QStringLiteral("  a") + QString(67, u' ')},
        {"apostrophes", QStringLiteral("O'NEIL '"), QStringLiteral("O'NEIL '") + QString(62, u' ')},
    };
    for (const Caso& c : casos) {
        TInconsistencia i;
        Preencher(i);
        i.ConteudoCampo = c.conteudo;
        ASSERT_EQ(i.Incluir(), 1) << c.oQue;
        EXPECT_EQ(LinhaGravada(UltimoNumero()).value(4), c.gravado) << c.oQue;
    }
}

TEST_F(Inconsistencia_, NullsAndDates) {
    struct Caso {
        const char* oQue;
        std::function<void(TInconsistencia&)> mudar;
        int coluna;  // of LinhaGravada
        QString gravado;
    };
    // Each case changes one field of the full row and checks one column of LinhaGravada. Blank,
    // all-zero or impossible dates become Null instead of failing the insert, while a real 29
    // February and a date already written with slashes are stored. Empty texts stay empty strings,
    // whereas a zero line and a blank inscription become Null.
    const Caso casos[] = {
        {"line 0 is Null", [](TInconsistencia& i) { i.LinhaErro = 0; }, 3, "<null>"},
        {"blank company inscription is Null", [](TInconsistencia& i) { i.InscricaoEmpresa = QStringLiteral("   "); }, 9, "<null>"},
        {"empty record code is two apostrophes", [](TInconsistencia& i) { i.CodigoRegistro.clear(); }, 2, ""},
        {"empty employee name is an empty text", [](TInconsistencia& i) { i.NomeEmpregado.clear(); }, 14, ""},
        {"blank admission date", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("        "); }, 12, "<null>"},
        {"all-zero admission date", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("00000000"); }, 12, "<null>"},
        {"31 February", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("31022009"); }, 12, "<null>"},
        {"month 13", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("01132009"); }, 12, "<null>"},
        {"letters in the date", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("0503AB09"); }, 12, "<null>"},
        {"short date", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("050309"); }, 12, "<null>"},
        {"29 February of a leap year", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("29022008"); }, 12, "29/02/2008"},
        {"date already with slashes", [](TInconsistencia& i) { i.DataAdmissao = QStringLiteral("05/03/2009"); }, 12, "05/03/2009"},
        // The key columns keep the text as read: the row reporting a value that
        // is not a number must still show that value.
        {"PIS with a letter", [](TInconsistencia& i) { i.Pis = QStringLiteral("1098765432A"); }, 11, "1098765432A"},
        {"empty PIS", [](TInconsistencia& i) { i.Pis.clear(); }, 11, ""},
        {"inscription type not a digit", [](TInconsistencia& i) { i.TipoInscricaoEmpresa = QStringLiteral("X"); }, 8, "X"},
        {"responsible inscription too long", [](TInconsistencia& i) { i.InscricaoResponsavel = QString(25, u'9'); }, 6, QString(20, u'9')},
        {"category with blanks around", [](TInconsistencia& i) { i.Categoria = QStringLiteral(" 5 "); }, 13, "5"},
        {"empty category", [](TInconsistencia& i) { i.Categoria.clear(); }, 13, ""},
        // Names longer than their columns are cut rather than losing the row.
        {"company name of 50", [](TInconsistencia& i) { i.RazaoSocial = QString(50, u'R'); }, 10, QString(40, u'R')},
        {"employee name of 80", [](TInconsistencia& i) { i.NomeEmpregado = QString(80, u'E'); }, 14, QString(70, u'E')},
    };
    for (const Caso& c : casos) {
        TInconsistencia i;
        Preencher(i);
        c.mudar(i);
        // On failure the message also prints ComandoInclusao next to the case, so the statement
        // can be read.
        ASSERT_EQ(i.Incluir(), 1) << c.oQue << "\n" << i.ComandoInclusao().toStdString();
        EXPECT_EQ(LinhaGravada(UltimoNumero()).value(c.coluna), c.gravado) << c.oQue;
    }
}

TEST_F(Inconsistencia_, UnknownMessageInsertsNothing) {
    // Unknown message numbers, 9876 and 0, both make Incluir return 396 and write no row, as
    // Contar confirms.
    TInconsistencia i;
    Preencher(i);
    i.NumeroMensagem = 9876;
    EXPECT_EQ(i.Incluir(), 396);
    i.NumeroMensagem = 0;
    EXPECT_EQ(i.Incluir(), 396);
    EXPECT_EQ(Contar(), 0);
}

TEST_F(Inconsistencia_, ListingsFilterByKindInRecordingOrder) {
    TInconsistencia i;
    // Recorded out of the order of every other column, so only the recording order fits.
    const struct {
        int tipo, mensagem, linha;
        const char* inscricao;
        const char* nome;
    } linhas[] = {
        {1, 135, 9, "99999999000199", "ZECA"}, {2, 401, 1, "", ""}, {1, 11, 3, "11111111000111", "ANA"},
        {3, 422, 0, "22222222000122", "BIA"},  {1, 212, 1, "", ""},
    };
    for (const auto& l : linhas) {
        // Preencher resets the row each time, so only the five listed fields differ between the
        // inserts.
        Preencher(i);
        i.TipoArquivo = l.tipo;
        i.NumeroMensagem = l.mensagem;
        i.LinhaErro = l.linha;
        i.InscricaoEmpresa = QString::fromLatin1(l.inscricao);
        i.NomeEmpregado = QString::fromLatin1(l.nome);
        ASSERT_EQ(i.Incluir(), 1);
    }

    // Lists with one filter and collects kind/message for each row through Primeiro, Fim and
    // Proximo. Quantidade is checked first, so an empty result gives an empty list. A blank filter
    // lists like no filter, and a kind with no rows gives nothing.
    auto listar = [&](const QString& filtro) {
        TInconsistencia l;
        l.FiltroArquivo = filtro;
        EXPECT_TRUE(l.Listar());
        QStringList r;
        if (l.Quantidade() == 0) return r;
        for (l.Primeiro(); !l.Fim(); l.Proximo()) r << QStringLiteral("%1/%2").arg(l.TipoArquivo).arg(l.NumeroMensagem);
        return r;
    };
    EXPECT_EQ(listar(QString()), (QStringList{"1/135", "2/401", "1/11", "3/422", "1/212"}));
    EXPECT_EQ(listar(QStringLiteral(" ")), listar(QString()));
    EXPECT_EQ(listar(QStringLiteral("1")), (QStringList{"1/135", "1/11", "1/212"}));
    EXPECT_EQ(listar(QStringLiteral("4")), QStringList{});

    TInconsistencia l;
    // ListarFolha returns three rows, as many as filter 1, and loads the first, message 135, which
    // was inserted before the others. The admission date comes back as eight digits again,
    // although the stored column holds 05/03/2009.
    ASSERT_TRUE(l.ListarFolha());
    EXPECT_EQ(l.Quantidade(), 3);
    // The first row is loaded, with the message text of the catalogue.
    EXPECT_EQ(l.NumeroMensagem, 135);
    EXPECT_EQ(l.LinhaErro, 9);
    EXPECT_EQ(l.CodigoRegistro, QStringLiteral("40"));
    EXPECT_EQ(l.DescricaoMensagem, QStringLiteral("Sequência de registros inválida."));
    EXPECT_EQ(l.DataAdmissao, QStringLiteral("05032009"));
    EXPECT_EQ(l.InscricaoEmpresa, QStringLiteral("99999999000199"));
    EXPECT_EQ(l.NomeResponsavel, QStringLiteral("CONTABIL D'ÁVILA"));
    EXPECT_EQ(l.ConteudoCampo.size(), 70);
    // ListarFechamento leaves FiltroArquivo set to 3 on the object.
    EXPECT_TRUE(l.ListarFechamento());
    EXPECT_EQ(l.FiltroArquivo, QStringLiteral("3"));
    EXPECT_TRUE(l.ListarCargaSaldo());
    EXPECT_EQ(l.Quantidade(), 1);
    // An empty listing still succeeds, and the loaded fields are cleared rather than keeping the
    // row of the previous listing.
    EXPECT_TRUE(l.ListarChaveIdentificacao());
    EXPECT_EQ(l.Quantidade(), 0);
    EXPECT_EQ(l.NumeroMensagem, 0);  // nothing loaded from an empty list
    EXPECT_TRUE(l.ListarRetornoGuia());

    // A filter is a number, never SQL.
    l.FiltroArquivo = QStringLiteral("1 OR 1=1");
    EXPECT_FALSE(l.Listar());

    i.TipoArquivo = 3;
    // Deletes the rows of i's TipoArquivo, 3. Afterwards ListarFechamento, whose filter is 3,
    // returns false, unlike the empty but successful listing above.
    ASSERT_TRUE(i.ExcluirPorArquivo());
    EXPECT_FALSE(l.ListarFechamento());
}

TEST_F(Inconsistencia_, ClosingInconsistency) {
    TInconsistencia i;
    Preencher(i);  // stale values must not leak into the closing row
    // The code text 0422 is stored as message 422 in kind 3, with an empty record code, a Null
    // line and 70 blanks of content; none of the values Preencher left on i appear. Designated
    // initializers must follow the declaration order of the struct's fields.
    ASSERT_TRUE(i.IncluirInconsistenciaFechamento(QStringLiteral("0422"), {.NomeEmpregado = QStringLiteral("MARIA"),
                                                                           .DataAdmissao = QStringLiteral("05032009"),
                                                                           .Categoria = QStringLiteral("1"),
                                                                           .Pis = QStringLiteral("10987654321"),
                                                                           .RazaoSocial = QStringLiteral("EMPRESA"),
                                                                           .InscricaoEmpresa = QStringLiteral("12345678000190"),
                                                                           .TipoInscricaoEmpresa = QStringLiteral("1"),
                                                                           .NomeResponsavel = QStringLiteral("RESPONSAVEL"),
                                                                           .InscricaoResponsavel = QStringLiteral("11222333000181"),
                                                                           .TipoInscricaoResponsavel = QStringLiteral("1")}));
    EXPECT_EQ(LinhaGravada(UltimoNumero()),
              (QStringList{"422", "3", "", "<null>", QString(70, u' '), "1", "11222333000181", "RESPONSAVEL", "1",
                           "12345678000190", "EMPRESA", "10987654321", "05/03/2009", "1", "MARIA"}));
    // Not a number: message 0, which has no text.
    EXPECT_FALSE(i.IncluirInconsistenciaFechamento(QStringLiteral("FE"), {}));
    // The count still shows only the closing row inserted above.
    EXPECT_EQ(Contar(), 1);
}
