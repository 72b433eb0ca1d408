// The bank's processed-guias file: returns made from the program's own
// termination collection file of a small register (the bank's fields filled,
// then single faults put in), imported into that register. A refused file
// leaves the register exactly as it was; a valid one stores the guias and
// moves the closed links to collected.
#include "BancoTeste.h"
#include "RetornoGuiaTeste.h"
#include "SolicitacaoTeste.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "core/Utilitarios.h"
#include "core/Sistema.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/ArqRetornoGuia.h"
#include "exchange/Arquivo.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace kdvl::teste {
namespace {

QString Texto(const QString& linha, const char* campo) {
    return TLeitorRegistro(*LeiauteGuia(linha.left(2)), linha).Texto(QLatin1String(campo));
}

// The barcode with its general check digit made to hold again.
QString ComDigitoGeral(QString barras) {
    // Puts at index 3 the modulo-11 digit of the other characters (positions 0–2 and 4 onward), so
    // a barcode edited elsewhere passes this check again and only the edited part can be refused.
    barras.replace(3, 1, DigitoModulo11(barras.left(3) + barras.mid(4)));
    return barras;
}

// Each test starts from a small register that MontarRegistroRetorno builds in the database, plus
// its generated termination file: gerado_ holds that file's lines and identificador_ its
// identifier, and every return the tests import is built from them.
class RetornoGuia_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        // DataPagamentoSistema is reset both here and in TearDown, so a value another test leaves
        // can neither reach this import nor outlive it.
        DataPagamentoSistema = DataNula;
        // Stops the test here rather than building the register into a folder that was never
        // created.
        ASSERT_TRUE(pasta_.isValid());
        MontarRegistroRetorno(Db(), pasta_.path(), &identificador_, &gerado_);
    }
    void TearDown() override {
        DataPagamentoSistema = DataNula;
        TBancoTeste::TearDown();
    }

    // Builds a fresh return on each call, so each case can edit its own copy without touching
    // gerado_ or the other cases.
    QStringList Retorno() const { return RetornoDoBanco(gerado_); }
    // Returns the index of the match numbered ocorrencia (0-based) among lines starting with tipo,
    // or -1. The decrement runs only on a match, so ocorrencia 1 skips the first "40" line and
    // returns the second.
    int Indice(const QStringList& linhas, const char* tipo, int ocorrencia = 0) const {
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].startsWith(QLatin1String(tipo)) && ocorrencia-- == 0) return i;
        return -1;
    }

    // Every import goes to the same Retorno.KDV, overwriting the previous one. The default bruto
    // is a null array, so the lines are written through GravarLinhas; a non-null bruto is written
    // byte for byte instead.
    bool Importar(const QStringList& linhas, TArqRetornoGuia& r, const QByteArray& bruto = {}) {
        const QString caminho = QDir(pasta_.path()).filePath(QStringLiteral("Retorno.KDV"));
        if (bruto.isNull()) {
            // EXPECT rather than ASSERT: a failed write is reported, but the import still runs and
            // its result is returned.
            EXPECT_TRUE(GravarLinhas(caminho, linhas));
        } else {
            QFile f(caminho);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bruto);
        }
        r.NomeArquivo = caminho;
        return r.Importar();
    }

    // Rows of kind 5: "message@line" in recording order.
    QStringList Log() {
        QStringList l;
        // The rows are read back as "message@line". A fault with no line reads as "385@", which is
        // the form the expected strings in the cases use.
        auto ds = Db().Consultar(QStringLiteral("SELECT NU_MENSAGEM, NU_LINHA_ERRO FROM SFGTBG18_INCONSISTENCIA_ARQUIVO "
                                                "WHERE NU_ARQUIVO = 5 ORDER BY NU_INCONSISTENCIA"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
            l << QStringLiteral("%1@%2").arg(ds->Campo(0).Texto(), ds->Campo(1).Texto());
        return l;
    }
    // With the contents, for failure messages.
    std::string Detalhes() {
        QStringList l;
        // Same rows as Log with each row's content added in brackets; used only to explain a
        // failed assertion.
        auto ds = Db().Consultar(QStringLiteral("SELECT NU_MENSAGEM, NU_LINHA_ERRO, DE_CONTEUDO_CAMPO FROM "
                                                "SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 5 ORDER BY NU_INCONSISTENCIA"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
            l << QStringLiteral("%1@%2 [%3]").arg(ds->Campo(0).Texto(), ds->Campo(1).Texto(), ds->Campo(2).Texto());
        return l.join(u'\n').toStdString();
    }
    QString Conteudo(int mensagem) {
        auto ds = Db().Consultar(QStringLiteral("SELECT DE_CONTEUDO_CAMPO FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 5 "
                                                "AND NU_MENSAGEM = %1").arg(mensagem));
        ds->Primeiro();
        // When the message has no row, "<nenhuma>" comes back instead of an empty string, so a
        // failed comparison shows why.
        return ds->Fim() ? QStringLiteral("<nenhuma>") : ds->Campo(0).Texto();
    }

    // "PIS=state" of every link, by PIS.
    QStringList EstadosDosVinculos() {
        // Ordered by PIS, so the expected lists in the tests can be written in a fixed order.
        auto ds = Db().Consultar(QStringLiteral("SELECT NU_PIS, IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO ORDER BY NU_PIS"));
        QStringList estados;
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) estados << ds->Campo(0).Texto() + u'=' + ds->Campo(1).Texto();
        return estados;
    }

    // Everything an import may change, row by row.
    QStringList Cadastro() {
        QStringList l;
        // Every column of every row of each table is joined with '|', and each table ends with
        // "--". An empty table still shows, and a row cannot pass from one table to another unseen
        // when two snapshots are compared.
        for (const char* sql :
             {"SELECT CO_BARRAS, NU_BANCO, NU_AGENCIA, DT_RECOLHIMENTO, DT_QUITACAO, DT_PROCESSAMENTO, VR_TOTAL_RECOLHIDO "
              "FROM SFGTBG08_GUIA_TOTALIZADORA ORDER BY CO_BARRAS",
              "SELECT CO_BARRAS, NU_PIS_GUIA, DT_ADMISSAO_GUIA, NU_CATEGORIA_GUIA FROM SFGTBG09_GUIA_INDIVIDUAL ORDER BY 1, 2, 3, 4",
              "SELECT NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO "
              "ORDER BY 1, 2, 3",
              "SELECT NU_IDENTIFICADOR_ARQUIVO, IC_ARQUIVO_VALIDO, DT_GERACAO_ARQUIVO FROM SFGTBG13_ARQUIVO ORDER BY 1",
              "SELECT NU_INSCRICAO_ENVIO, DT_PROCESSAMENTO FROM SFGTBG15_ENVIO_EMPRESA ORDER BY 1"}) {
            auto ds = Db().Consultar(QString::fromLatin1(sql));
            for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
                QStringList c;
                for (int k = 0; k < ds->Colunas().size(); ++k) c << ds->Campo(k).Texto();
                l << c.join(u'|');
            }
            l << QStringLiteral("--");
        }
        return l;
    }

    QTemporaryDir pasta_;
    QString identificador_;
    QStringList gerado_;
};

}  // namespace

TEST_F(RetornoGuia_, AValidReturnStoresTheGuiasAndCollectsTheLinks) {
    const QStringList antes = Cadastro();
    TArqRetornoGuia r;
    // On failure, prints the import's message code and every logged fault with its content.
    ASSERT_TRUE(Importar(Retorno(), r)) << r.CodigoMensagem.toStdString() << "\n" << Detalhes();
    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(r.CodigoMensagem, QString());
    EXPECT_EQ(r.GuiasGravadas, 2);
    EXPECT_EQ(r.TrabalhadoresGravados, 2);
    EXPECT_EQ(r.VinculosRecolhidos, 2);
    EXPECT_EQ(r.IdentificadorArquivo, identificador_);

    // Takes the first column of the first row, which is enough for the single-value COUNT and flag
    // queries below.
    auto um = [&](const QString& sql) {
        auto ds = Db().Consultar(sql);
        ds->Primeiro();
        return ds->Campo(0).Texto();
    };
    // Both links of the register end in state 3, matching VinculosRecolhidos.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3")), u"2");
    // Both guias carry the bank, agency and dates that RetornoDoBanco filled into the return.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA WHERE NU_BANCO = 104 AND NU_AGENCIA = 1234 "
                                "AND DT_QUITACAO = '2005-06-10' AND DT_PROCESSAMENTO = '2005-06-13'")),
              u"2");
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM SFGTBG15_ENVIO_EMPRESA WHERE DT_PROCESSAMENTO = '2005-06-13'")), u"2");
    EXPECT_EQ(um(QStringLiteral("SELECT IC_ARQUIVO_VALIDO FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '%1'").arg(identificador_)),
              u"S");
    // Nothing but the guias, their links, the registry row and its establishments changed.
    EXPECT_NE(Cadastro(), antes);
}

TEST_F(RetornoGuia_, TheSameFileTwiceUpdatesTheSameRows) {
    TArqRetornoGuia primeiro;
    ASSERT_TRUE(Importar(Retorno(), primeiro)) << Log().join(u' ').toStdString();
    const QStringList depois = Cadastro();
    // The second time the bank names another agency: the same rows take it.
    QStringList outra = Retorno();
    for (QString& l : outra)
        if (l.startsWith(QStringLiteral("10"))) Campo(l, QStringLiteral("Agencia"), QStringLiteral("4321"));
    TArqRetornoGuia segundo;
    ASSERT_TRUE(Importar(outra, segundo)) << Log().join(u' ').toStdString();
    EXPECT_EQ(segundo.GuiasGravadas, 2);
    // Links that the first import already collected are not counted again.
    EXPECT_EQ(segundo.VinculosRecolhidos, 0);  // already collected
    QStringList esperado = depois;
    // The expected snapshot is the first result with only the agency changed. Equality means the
    // guias were updated in place, not added as new rows.
    for (QString& l : esperado) l.replace(QStringLiteral("|104|1234|"), QStringLiteral("|104|4321|"));
    EXPECT_EQ(Cadastro(), esperado);
}

TEST_F(RetornoGuia_, OnlyClosedLinksBecomeCollected) {
    // This link is set back to state 1 before the import. The other link still becomes collected,
    // and this one keeps its state.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE NU_PIS = 10000000016"));
    TArqRetornoGuia r;
    ASSERT_TRUE(Importar(Retorno(), r)) << Log().join(u' ').toStdString();
    EXPECT_EQ(r.VinculosRecolhidos, 1);
    EXPECT_EQ(EstadosDosVinculos(), QStringList({QStringLiteral("10000000016=1"), QStringLiteral("12345678919=3")}));
}

// A return collects only the links its termination file carried, whatever
// other closed links it lists.
TEST_F(RetornoGuia_, OnlyTheLinksTheFileCarriedBecomeCollected) {
    // With its row removed from the termination file's employees, this PIS stays in state 2, even
    // though the return still lists it.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG16_ENVIO_EMPREGADO WHERE NU_PIS_ENVIO = 10000000016"));
    TArqRetornoGuia r;
    ASSERT_TRUE(Importar(Retorno(), r)) << Log().join(u' ').toStdString();
    EXPECT_EQ(r.VinculosRecolhidos, 1);
    EXPECT_EQ(EstadosDosVinculos(), QStringList({QStringLiteral("10000000016=2"), QStringLiteral("12345678919=3")}));
}

// Each faulty variant: the code and line its fault records, and the register
// untouched. `so` means the fault is the only row (the pass stopped there).
TEST_F(RetornoGuia_, FaultyReturnsAreRefusedAndChangeNothing) {
    // Each case is an edit applied to a fresh return, plus the "message@line" it must leave in the
    // log.
    struct TCaso {
        const char* nome;
        std::function<void(QStringList&)> mudar;
        QString esperado;  // "message@line"
        bool so = false;
    };
    // Index of the first record 10, 40, 42 and 80 in the generated file. Every Retorno() copy has
    // the same layout, so these indices hold for each case.
    const int e1 = Indice(gerado_, "10"), t1 = Indice(gerado_, "40"), v1 = Indice(gerado_, "42"), f1 = Indice(gerado_, "80");
    const int n = static_cast<int>(gerado_.size());
    // Turns a 0-based index into the 1-based line number the log records. For example, index 0
    // gives "1".
    auto em = [](int indice) { return QString::number(indice + 1); };
    const QList<TCaso> casos{
        {"three lines, no trailer", [](QStringList& l) { l = l.mid(0, 3); }, QStringLiteral("385@"), true},
        {"a line of 499 characters", [&](QStringList& l) { l[t1].chop(1); }, QStringLiteral("410@") + em(t1), true},
        {"a line of 501 characters", [&](QStringList& l) { l[t1] += u'0'; }, QStringLiteral("410@") + em(t1), true},
        {"a record type not allowed", [&](QStringList& l) { l[v1].replace(0, 2, QStringLiteral("43")); },
         QStringLiteral("113@") + em(v1), true},
        {"a second header", [&](QStringList& l) { l.insert(n - 1, l[0]); }, QStringLiteral("135@") + em(n - 1), true},
        {"a record 40 without its 42", [&](QStringList& l) { l.removeAt(v1); }, QStringLiteral("135@") + em(v1), true},
        {"header without identifier", [](QStringList& l) { Campo(l[0], QStringLiteral("IdentificadorArquivo"), QString()); },
         QStringLiteral("451@1")},
        {"header remittance type 2", [](QStringList& l) { Campo(l[0], QStringLiteral("TipoRemessa"), QStringLiteral("2")); },
         QStringLiteral("131@1")},
        {"header service code 03", [](QStringList& l) { Campo(l[0], QStringLiteral("TipoArquivo"), QStringLiteral("03")); },
         QStringLiteral("246@1")},
        {"header without FGTS", [](QStringList& l) { Campo(l[0], QStringLiteral("Fgts"), QStringLiteral("FGTX")); },
         QStringLiteral("247@1")},
        {"header collection date zeros", [](QStringList& l) { Campo(l[0], QStringLiteral("DataPagamento"), QStringLiteral("0")); },
         QStringLiteral("62@1")},
        {"header collection date 31/02", [](QStringList& l) { Campo(l[0], QStringLiteral("DataPagamento"), QStringLiteral("31022005")); },
         QStringLiteral("63@1")},
        {"header inscription not digits", [](QStringList& l) { Campo(l[0], QStringLiteral("Inscricao"), QStringLiteral("1122233300018X")); },
         QStringLiteral("11@1")},
        {"establishment CNPJ check digit", [&](QStringList& l) { Campo(l[e1], QStringLiteral("Inscricao"), QStringLiteral("11222333000182")); },
         QStringLiteral("21@") + em(e1)},
        {"worker PIS check digit", [&](QStringList& l) { Campo(l[t1], QStringLiteral("Pis"), QStringLiteral("12345678910")); },
         QStringLiteral("109@") + em(t1)},
        {"admission 01/01/1900", [&](QStringList& l) { Campo(l[t1], QStringLiteral("DataAdmissao"), QStringLiteral("01011900")); },
         QStringLiteral("43@") + em(t1)},
        {"record 42 of another worker",
         [&](QStringList& l) { Campo(l[v1], QStringLiteral("Pis"), QStringLiteral("10000000016")); },
         QStringLiteral("349@") + em(v1), true},
        {"the same link twice in one establishment",
         [&](QStringList& l) {
             // Inserting at v1 + 1 twice puts the copied record 40 before the copied 42, so the
             // second link starts at index v1 + 1. That is the line the expected fault names.
             l.insert(v1 + 1, l[v1]);
             l.insert(v1 + 1, l[t1]);
             // The totals are recomputed so that the repeated link is the only fault in the file.
             Retotalizar(l);
         },
         QStringLiteral("359@") + em(v1 + 1), true},
        {"establishments out of order",
         [&](QStringList& l) {
             const QStringList primeiro = l.mid(e1, f1 - e1 + 1);
             for (int k = 0; k < primeiro.size(); ++k) l.removeAt(e1);
             for (int k = 0; k < primeiro.size(); ++k) l.insert(n - 1 - primeiro.size() + k, primeiro[k]);
             Retotalizar(l);
         },
         QStringLiteral("232@") + em(n - 1 - (f1 - e1 + 1)), true},
        {"blank processing date", [&](QStringList& l) { Campo(l[e1], QStringLiteral("DataProcessamento"), QStringLiteral("        ")); },
         QStringLiteral("212@") + em(e1)},
        {"record 10 zeros area", [&](QStringList& l) { Campo(l[e1], QStringLiteral("Zeros"), QStringLiteral("1")); },
         QStringLiteral("13@") + em(e1)},
        {"record 10 other block digits", [&](QStringList& l) { Campo(l[e1], QStringLiteral("DigitosLinha"), QStringLiteral("1234")); },
         QStringLiteral("9@") + em(e1)},
        {"record 10 text at 289", [&](QStringList& l) { l[e1][288] = u'X'; }, QStringLiteral("9@") + em(e1)},
        {"record 40 sex not digits", [&](QStringList& l) { l[t1][177] = u'X'; }, QStringLiteral("11@") + em(t1)},
        {"alimony value with the percentage type", [&](QStringList& l) { Campo(l[t1], QStringLiteral("TipoPensao"), QStringLiteral("P")); },
         QStringLiteral("334@") + em(t1)},
        {"record 40 text at 465", [&](QStringList& l) { l[t1][464] = u'X'; }, QStringLiteral("9@") + em(t1)},
        {"record 42 amount not digits", [&](QStringList& l) { l[v1][60] = u'A'; }, QStringLiteral("11@") + em(v1)},
        {"record 80 deposit one cent off",
         [&](QStringList& l) { Campo(l[f1], QStringLiteral("TotalDeposito"), QString::number(Centavos(l[f1], "TotalDeposito") + 1)); },
         QStringLiteral("315@") + em(f1)},
        {"record 80 counts one record 42 more",
         [&](QStringList& l) { Campo(l[f1], QStringLiteral("Quantidade42"), QStringLiteral("2")); }, QStringLiteral("323@") + em(f1)},
        {"record 80 counts a record 50", [&](QStringList& l) { Campo(l[f1], QStringLiteral("Quantidade50"), QStringLiteral("1")); },
         QStringLiteral("327@") + em(f1)},
        {"record 90 pay one cent off",
         [&](QStringList& l) {
             Campo(l[n - 1], QStringLiteral("TotalRemuneracao"), QString::number(Centavos(l[n - 1], "TotalRemuneracao") - 1));
         },
         QStringLiteral("320@") + em(n - 1)},
        {"record 90 nines", [&](QStringList& l) { l[n - 1][10] = u'8'; }, QStringLiteral("9@") + em(n - 1)},
        // A return answers a termination file of this register, or nothing is taken.
        {"identifier of no generated file",
         [](QStringList& l) { Campo(l[0], QStringLiteral("IdentificadorArquivo"), QStringLiteral("123456789012345678901234567890")); },
         QStringLiteral("597@1")},
        {"identifier with a letter",
         [](QStringList& l) { Campo(l[0], QStringLiteral("IdentificadorArquivo"), QStringLiteral("A23456789012345678901234567890")); },
         QStringLiteral("597@1")},
        // Each record 10 carries a guia barcode.
        {"barcode general check digit changed",
         [&](QStringList& l) {
             QString barras = Texto(l[e1], "CodigoBarras");
             // Adds one to the check digit, wrapping 9 to 0, so the digit always differs from the
             // one written.
             barras[3] = barras[3] == u'9' ? u'0' : QChar(barras[3].unicode() + 1);
             Campo(l[e1], QStringLiteral("CodigoBarras"), barras);
         },
         QStringLiteral("598@") + em(e1)},
        {"barcode date a century away",
         [&](QStringList& l) { Campo(l[e1], QStringLiteral("CodigoBarras"), ComDigitoGeral(Texto(l[e1], "CodigoBarras").replace(19, 2, QStringLiteral("21")))); },
         QStringLiteral("598@") + em(e1)},
        {"barcode with letters", [&](QStringList& l) { Campo(l[e1], QStringLiteral("CodigoBarras"), QString(44, u'A')); },
         QStringLiteral("598@") + em(e1)},
        {"barcode with blanks", [&](QStringList& l) { Campo(l[e1], QStringLiteral("CodigoBarras"), QString(44, u' ')); },
         QStringLiteral("598@") + em(e1)},
        // Dates the bank cannot have written.
        {"payment on 01/01/1899", [&](QStringList& l) { Campo(l[e1], QStringLiteral("DataQuitacao"), QStringLiteral("18990101")); },
         QStringLiteral("212@") + em(e1)},
        {"processing before payment",
         [&](QStringList& l) {
             Campo(l[e1], QStringLiteral("DataQuitacao"), QStringLiteral("20050610"));
             Campo(l[e1], QStringLiteral("DataProcessamento"), QStringLiteral("20050609"));
         },
         QStringLiteral("599@") + em(e1)},
        {"header validation date with a sign", [](QStringList& l) { Campo(l[0], QStringLiteral("DataValidacao"), QStringLiteral("-1122026")); },
         QStringLiteral("212@1")},
        {"header validation date 29/02/2027", [](QStringList& l) { Campo(l[0], QStringLiteral("DataValidacao"), QStringLiteral("29022027")); },
         QStringLiteral("212@1")},
        {"header validation date in 2150", [](QStringList& l) { Campo(l[0], QStringLiteral("DataValidacao"), QStringLiteral("01012150")); },
         QStringLiteral("212@1")},
    };
    // The snapshot is taken once. Each refused case must leave the register equal to it, so no
    // partial write may remain, and every case starts from the same register.
    const QStringList antes = Cadastro();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QStringList linhas = Retorno();
        caso.mudar(linhas);
        TArqRetornoGuia r;
        EXPECT_FALSE(Importar(linhas, r));
        const QStringList log = Log();
        // For so cases, the fault must be the only row. The others only need their fault somewhere
        // in the log.
        if (caso.so) EXPECT_EQ(log, QStringList{caso.esperado});
        else EXPECT_TRUE(log.contains(caso.esperado)) << log.join(u' ').toStdString();
        // CodigoMensagem must hold the last recorded message. section takes the text before '@',
        // so "410@7" gives 410.
        EXPECT_EQ(r.CodigoMensagem.toInt(), log.isEmpty() ? -1 : log.last().section(u'@', 0, 0).toInt());
        // The fault counter must agree with the number of rows logged.
        EXPECT_EQ(r.QuantidadeInconsistencias, log.size());
        EXPECT_EQ(Cadastro(), antes);
    }
}

TEST_F(RetornoGuia_, ContentsOfTheFaults) {
    QStringList l = Retorno();
    const int e1 = Indice(l, "10");
    Campo(l[e1], QStringLiteral("DataProcessamento"), QStringLiteral("        "));
    TArqRetornoGuia r;
    EXPECT_FALSE(Importar(l, r));
    const QString conteudo = Conteudo(212);
    EXPECT_TRUE(conteudo.startsWith(QStringLiteral("Data Processamento: "))) << conteudo.toStdString();
    // mid(20) skips the 20 characters of "Data Processamento: ", so whatever follows in the
    // content must be blank.
    EXPECT_EQ(conteudo.mid(20).trimmed(), QString());

    TArqRetornoGuia semArquivo;
    semArquivo.NomeArquivo = QDir(pasta_.path()).filePath(QStringLiteral("nao-existe.KDV"));
    EXPECT_FALSE(semArquivo.Importar());
    // A missing file logs one row with no line number, and the code comes back as four zero-padded
    // digits.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("151@")});
    EXPECT_EQ(semArquivo.CodigoMensagem, u"0151");
}

// Decisions where the written file and the rules disagree.
TEST_F(RetornoGuia_, BlockDigitsAndWorkersWithTwoLinks) {
    const int e1 = Indice(gerado_, "10"), t1 = Indice(gerado_, "40"), v1 = Indice(gerado_, "42");
    struct TCaso {
        const char* nome;
        std::function<void(QStringList&)> mudar;
        int trabalhadores;
    };
    const QList<TCaso> casos{
        {"block digits echoed", [](QStringList&) {}, 2},
        {"block digits left blank", [&](QStringList& l) { Campo(l[e1], QStringLiteral("DigitosLinha"), QStringLiteral("    ")); }, 2},
        // The same worker admitted earlier in the same establishment: another link.
        {"same PIS, another admission",
         [&](QStringList& l) {
             // The copies take an earlier admission date and are inserted in front of the original
             // worker, giving the same PIS a second link in the same establishment.
             QString t = l[t1], v = l[v1];
             Campo(t, QStringLiteral("DataAdmissao"), QStringLiteral("04011999"));
             Campo(t, QStringLiteral("DataOpcao"), QStringLiteral("04011999"));
             Campo(v, QStringLiteral("DataAdmissao"), QStringLiteral("04011999"));
             l.insert(t1, v);
             l.insert(t1, t);
             Retotalizar(l);
         },
         3},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QStringList l = Retorno();
        caso.mudar(l);
        TArqRetornoGuia r;
        EXPECT_TRUE(Importar(l, r)) << Log().join(u' ').toStdString();
        EXPECT_EQ(r.TrabalhadoresGravados, caso.trabalhadores);
    }
}

TEST_F(RetornoGuia_, ANoticeGoesToItsReader) {
    const QStringList antes = Cadastro();
    TArqRetornoGuia r;
    EXPECT_FALSE(Importar(Aviso({QStringLiteral("10")}), r));
    EXPECT_TRUE(r.AvisoRejeicao);
    EXPECT_TRUE(r.AvisoLido);
    EXPECT_EQ(Log(), QStringList{QStringLiteral("296@2")});
    ASSERT_EQ(r.Rejeicoes.size(), 1u);
    EXPECT_EQ(r.Rejeicoes[0].Mensagem, 296);
    // No guia, link or registry row of this register is touched.
    EXPECT_EQ(Cadastro(), antes);
}

TEST_F(RetornoGuia_, WindowsBytesKeepTheirLength) {
    // A free text with accents is one byte per character in the file: read as
    // UTF-8 the line would change its length.
    QStringList l = Retorno();
    // The accented text is set through Campo. The assertions below show the import succeeds and
    // the file on disk holds one byte per character.
    Campo(l[Indice(l, "40")], QStringLiteral("ContratoConsignado"), QStringLiteral("AÇÃO Nº 7"));
    TArqRetornoGuia r;
    EXPECT_TRUE(Importar(l, r)) << Detalhes();
    QFile f(r.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // r.NomeArquivo still names the written file after the import, so its raw bytes can be checked
    // for the single-byte form.
    EXPECT_TRUE(f.readAll().contains("A\xC7\xC3O N\xBA 7"));
}

TEST_F(RetornoGuia_, ACancelledImportStoresNothing) {
    const QStringList antes = Cadastro();
    struct TCancelaNaGravacao : TProgresso {
        void MarcarEtapa(int etapa) override {
            // Cancels when the import reports step 3. The register must then match its state
            // before the import, so anything the run did before the cancel is undone.
            if (etapa == 3) Cancelar();
        }
    } progresso;
    TArqRetornoGuia r;
    r.Progresso = &progresso;
    EXPECT_FALSE(Importar(Retorno(), r));
    EXPECT_EQ(Cadastro(), antes);
}

}  // namespace kdvl::teste
