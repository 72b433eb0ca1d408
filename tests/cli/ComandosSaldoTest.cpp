// kdvl-cli load-balances, pending-balances and confirm-balances over the demo
// register: the bank's answer to the demo's balance request is written here
// position by position from the bank's layout (not with the program's record
// declarations), then loaded whole, refused for each fault, and loaded in its
// admissible variants.
#include "BancoTeste.h"
#include "CargaSaldoTeste.h"

#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "exchange/Arquivo.h"
#include "exchange/SolicitacaoSaldo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

using namespace kdvl;
using namespace kdvl::teste::saldo;

namespace {

// ---- The demo register, made once ----------------------------------------------

QString CriarDemo() {
    // Function-local statics: the demo register is built once per test process, in a temporary
    // folder that lives until the process ends, and every test copies it instead of changing it.
    static QTemporaryDir dir;
    static QString pasta;
    // The path is empty only on the first call; after that the same folder is returned without
    // running the command line again.
    if (pasta.isEmpty()) {
        pasta = QDir(dir.path()).filePath(QStringLiteral("demo"));
        QProcess p;
        // Runs the command line as `demo <folder>` and waits up to 300000 ms, five minutes, for it
        // to build the register.
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("demo"), pasta});
        p.waitForFinished(300000);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and so
        // only compile in functions returning void; a failed build is reported with the command's
        // standard error.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    return pasta;
}

// Copies every file under de, through all subfolders, to the same relative path under para. Parent
// folders are made first because QFile::copy does not create them, and it does not overwrite, so
// para should not hold these files yet.
void CopiarPasta(const QString& de, const QString& para) {
    QDirIterator it(de, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origem = it.next();
        const QString destino = QDir(para).filePath(QDir(de).relativeFilePath(origem));
        QDir().mkpath(QFileInfo(destino).absolutePath());
        QFile::copy(origem, destino);
    }
}

// One command-line run: the exit code (-1 until a run sets it), standard output split into its
// non-empty lines, and standard error trimmed.
struct TSaida {
    int codigo = -1;
    QStringList linhas;
    QString erro;
};

// Each test gets its own copy of the demo register, a balance request for all its links, and the
// 25 accounts the bank will answer with, one per requested link.
class CliSaldo_ : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = QDir(dir_.path()).filePath(QStringLiteral("p"));
        CopiarPasta(CriarDemo(), pasta_);
        // The request envelope is written under the copy's Arquivos folder. Its second output line
        // reads "Identificador: <id>", and section keeps the text after ": ", or gives empty text
        // if that line is missing.
        const TSaida s = Cli({QStringLiteral("request-balance"), Caminho(QStringLiteral("Arquivos/pedido.KDV")), QStringLiteral("--all")});
        ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
        identificador_ = s.linhas.value(1).section(QStringLiteral(": "), 1);
        QDir().mkpath(Caminho(QStringLiteral("pedido")));
        // The plain request is taken out of the envelope into the copy's pedido folder, where its
        // records can be read by position.
        const TSaida x = Cli({QStringLiteral("envelope"), QStringLiteral("extract"), Caminho(QStringLiteral("Arquivos/pedido.KDV")),
                              kArquivoSolicitacaoSaldo, Caminho(QStringLiteral("pedido"))});
        ASSERT_EQ(x.codigo, 0) << x.erro.toStdString();
        QFile f(Caminho(QStringLiteral("pedido/") + kArquivoSolicitacaoSaldo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The request read by position: 1 type, 2 registration type, 3-16
        // registration, 17-27 PIS, 28-29 category, 30-37 admission.
        QHash<QString, QString> nomes;
        // The demo's employee names, keyed so that the PIS text read from the request finds them;
        // a PIS with no row gives an empty name.
        Consultar(QStringLiteral("SELECT NU_PIS, NO_EMPREGADO FROM SFGTBG03_EMPREGADO"),
                  [&](TConjuntoDados& ds) { nomes.insert(Z(ds.Campo(0).Inteiro64(), 11), ds.Campo(1).Texto().trimmed()); });
        for (const QString& l : DividirLinhas(f.readAll())) {
            // A type 1 record names the employer: its registration type at index 1 and its
            // 14-character registration at 2 to 15. mid counts from 0, so layout position 2 is
            // mid(1, 1).
            if (l.startsWith(u'1')) empresas_ << qMakePair(l.mid(1, 1), l.mid(2, 14));
            // Only type 2 records, the workers, become accounts; the header, the trailer and any
            // other record are skipped.
            if (!l.startsWith(u'2')) continue;
            // The layout positions above shifted to 0-based: positions 17-27 become mid(16, 11)
            // and 30-37 become mid(29, 8); the other fields keep their defaults.
            TContaBanco c{l.mid(1, 1), l.mid(2, 14), l.mid(16, 11), l.mid(27, 2), l.mid(29, 8), {}};
            c.nome = nomes.value(c.pis);
            // Account numbers follow the order of the file: the link at index 3 gets 70000000003,
            // which is how pending-balances prints it later.
            c.conta = 70000000000LL + contas_.size();
            // Balances are in cents and grow by 1234 per link: index 3 gives 100000 + 3702 =
            // 103702, printed as 1037.02, and index 4 gives 104936, printed as 1049.36.
            c.saldo = 100000 + 1234 * contas_.size();
            contas_ << c;
        }
        // The tests index links up to 24 and count 25 rows, so the demo request must hold exactly
        // 25 workers.
        ASSERT_EQ(contas_.size(), 25);
    }

    QString Caminho(const QString& relativo) const { return QDir(pasta_).filePath(relativo); }

    // Every command runs with --home on this test's copy, so no test touches another's register. A
    // run that has not ended within 120 s is reported as a failure.
    TSaida Cli(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), pasta_} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    // Opens a connection for each call and closes it once the rows are read, so the test holds no
    // connection while the command line runs. linha is called for every row, from first to last.
    void Consultar(const QString& sql, const std::function<void(TConjuntoDados&)>& linha) {
        TIbxUtils db;
        db.CaminhoBanco = Caminho(QStringLiteral("BD/KDVL.FDB"));
        db.Conectar();
        auto ds = db.Consultar(sql);
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) linha(*ds);
        db.Desconectar();
    }
    // Returns the trimmed text of the first column of the last row, or empty text when the query
    // returns no row.
    QString Valor(const QString& sql) {
        QString v;
        Consultar(sql, [&](TConjuntoDados& ds) { v = ds.Campo(0).Texto().trimmed(); });
        return v;
    }
    // Runs one statement on its own connection, opened and closed around it as in Consultar.
    void Executar(const QString& sql) {
        TIbxUtils db;
        db.CaminhoBanco = Caminho(QStringLiteral("BD/KDVL.FDB"));
        db.Conectar();
        db.Executar(sql);
        db.Desconectar();
    }
    // The accounts, one text per row, to see that a refused load changed nothing.
    QString Contas() {
        // LIST joins all rows into one text. The inner ORDER BY fixes their order, so two
        // snapshots are equal only when the rows and their balances are.
        return Valor(QStringLiteral("SELECT LIST(NU_PIS || ':' || NU_EMPREGADO_NORVA || ':' || VR_SALDO_RESCISORIO, ',') FROM "
                                    "(SELECT * FROM SFGTBG10_CONTA_EMPREGADO_FGTS ORDER BY 1, 2, 3, 4, 5, 6)"));
    }
    // Writes the lines in Latin-1 with CRLF after each, under Arquivos/Saldo Rescisorio, and makes
    // the folder if needed. WriteOnly truncates, so with the default name each call replaces the
    // previous file.
    QString Gravar(const QStringList& linhas, const QString& nome = QStringLiteral("Saldo.KDV")) {
        const QString caminho = Caminho(QStringLiteral("Arquivos/Saldo Rescisorio/") + nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        return caminho;
    }
    // Builds the bank's answer from the current identifier, employers and accounts, so changing
    // contas_ before the call changes the file.
    QStringList Resposta() const { return ArquivoBanco(identificador_, empresas_, contas_); }
    // Builds the key the command line prints and accepts: type, registration, PIS, category and
    // admission. For type 2 only the last 12 of the 14 characters are kept. The category loses its
    // leading zeros ("01" gives 1), and a DDMMYYYY admission becomes DD/MM/YYYY.
    QString Chave(const TContaBanco& c) const {
        const QString inscricao = c.tipo == u"2" ? c.inscricao.right(12) : c.inscricao;
        return QStringLiteral("%1:%2:%3:%4:%5/%6/%7")
            .arg(c.tipo, inscricao, c.pis, QString::number(c.categoria.toInt()), c.admissao.left(2), c.admissao.mid(2, 2),
                 c.admissao.mid(4));
    }
    // Builds a WHERE fragment for the link of c. The texts are placed as read, so zero-padded
    // numbers compare as numbers, and the DDMMYYYY admission becomes 'YYYY-MM-DD'.
    QString Condicao(const TContaBanco& c) const {
        return QStringLiteral("NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2 AND NU_PIS = %3 AND NU_CATEGORIA = %4 AND "
                              "DT_ADMISSAO_VINCULO = '%5-%6-%7'")
            .arg(c.tipo, c.inscricao, c.pis, c.categoria, c.admissao.mid(4), c.admissao.mid(2, 2), c.admissao.left(2));
    }

    // Removed with the fixture, and the copy of the register goes with it.
    QTemporaryDir dir_;
    QString pasta_;
    // The request's identifier, written into each answer so the load can match the answer to the
    // request.
    QString identificador_;
    // The registration type and registration of each type 1 record, in file order.
    QList<QPair<QString, QString>> empresas_;
    QList<TContaBanco> contas_;
};

}  // namespace

TEST_F(CliSaldo_, TheAnswerToTheDemoRequestGivesEveryLinkItsAccounts) {
    // Two links already in the collection: their accounts wait.
    Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE ") + Condicao(contas_[3]));
    Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE ") + Condicao(contas_[4]));
    // A link that takes its base balance from its accounts (not I3, no dissídio)
    // has two, apart in the file.
    int r = 5;
    while (Valor(QStringLiteral("SELECT CO_MOVIMENTACAO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") + Condicao(contas_[r])) == u"I3") ++r;
    // r is the first link from index 5 whose movement is not I3. Its copy becomes a second
    // account, appended last so the two are apart in the file.
    TContaBanco segunda = contas_[r];
    segunda.conta = 71000000000LL;
    segunda.saldo = 5000;
    // Situation 2 keeps this account out of the base balance. Its name differs from the first
    // account's, which records a registration change.
    segunda.situacaoPis = 2;
    segunda.nome = QStringLiteral("NOME ANTIGO NO BANCO");
    contas_ << segunda;
    // A balance above 2^31 cents.
    contas_[1].saldo = 3000000000LL;

    // The file holds 26 accounts: one for each of the 25 links, plus the second account of link r.
    const QString arquivo = Gravar(Resposta());
    const TSaida s = Cli({QStringLiteral("load-balances"), arquivo});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    // 26 accounts less the 2 pending ones gives 24 written; 25 links less the 2 pending ones gives
    // 23 updated.
    EXPECT_EQ(s.linhas, QStringList({QStringLiteral("Contas gravadas: 24"), QStringLiteral("Contas pendentes: 2"),
                                     QStringLiteral("Vínculos atualizados: 23")}));
    EXPECT_FALSE(QFile::exists(arquivo)) << "a loaded file leaves the folder";
    // Expected rows per link: two for r, none for the pending links 3 and 4, and one for every
    // other link.
    for (int k = 0; k < 25; ++k) {
        const QString n = Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + Condicao(contas_[k]));
        EXPECT_EQ(n, k == r ? u"2" : (k == 3 || k == 4 ? u"0" : u"1")) << k;
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_SALDO_RESCISORIO FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + Condicao(contas_[1])),
              u"30000000");
    // The base balance counts the accounts whose PIS the bank matched (situation 1).
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(VR_SALDO_RESCISORIO * 100 AS BIGINT) FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") +
                    Condicao(contas_[r])),
              QString::number(contas_[r].saldo));
    // The second name is a change for the user to confirm.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE ") + Condicao(contas_[r])), u"1");
    // After the load, the request's file row is marked valid.
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ARQUIVO_VALIDO FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                    identificador_ + u'\''),
              u"S");

    // Pending accounts, one per line and tab-separated: the key, the account number, the balance
    // in units with two decimals, and the link's movement state.
    TSaida p = Cli({QStringLiteral("pending-balances")});
    ASSERT_EQ(p.codigo, 0) << p.erro.toStdString();
    EXPECT_EQ(p.linhas, QStringList({Chave(contas_[3]) + QStringLiteral("\t70000000003\t1037.02\t1"),
                                     Chave(contas_[4]) + QStringLiteral("\t70000000004\t1049.36\t2")}));

    // A key that is not pending refuses everything.
    TSaida c = Cli({QStringLiteral("confirm-balances"), Chave(contas_[4]), Chave(contas_[5])});
    // Link 5 was loaded and is not pending, so the whole command fails with 1 and link 4 stays
    // pending too.
    EXPECT_EQ(c.codigo, 1);
    EXPECT_EQ(Cli({QStringLiteral("pending-balances")}).linhas.size(), 2);

    // Confirming link 4 writes its held account and sets its movement state back to 0.
    c = Cli({QStringLiteral("confirm-balances"), Chave(contas_[4])});
    ASSERT_EQ(c.codigo, 0) << c.erro.toStdString();
    EXPECT_EQ(c.linhas, QStringList({QStringLiteral("Vínculos atualizados: 1"), QStringLiteral("Contas gravadas: 1")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") + Condicao(contas_[4])), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG10_CONTA_EMPREGADO_FGTS WHERE ") + Condicao(contas_[4])), u"1");
    p = Cli({QStringLiteral("pending-balances")});
    EXPECT_EQ(p.linhas, QStringList({Chave(contas_[3]) + QStringLiteral("\t70000000003\t1037.02\t1")}));
    // --all confirms what is left, which is link 3.
    c = Cli({QStringLiteral("confirm-balances"), QStringLiteral("--all")});
    ASSERT_EQ(c.codigo, 0) << c.erro.toStdString();
    EXPECT_TRUE(Cli({QStringLiteral("pending-balances")}).linhas.isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") + Condicao(contas_[3])), u"0");
    // With neither a key nor --all, the command exits 2, even when nothing is pending.
    EXPECT_EQ(Cli({QStringLiteral("confirm-balances")}).codigo, 2);
}

// Each fault refuses the file with the code it records first, and the register stays as it was.
TEST_F(CliSaldo_, AFaultyAnswerIsRefusedWithItsCodeAndWritesNothing) {
    // A good load comes first, so each refusal is checked against a register that already holds
    // accounts.
    ASSERT_EQ(Cli({QStringLiteral("load-balances"), Gravar(Resposta())}).codigo, 0);
    const QString antes = Contas();
    ASSERT_FALSE(antes.isEmpty());
    using TAlteracao = std::function<void(QStringList&)>;
    // em builds a change that applies Por to one line at one position. A negative line counts from
    // the end, so -1 is the last line.
    auto em = [](int linha, int posicao, const char* texto) -> TAlteracao {
        return [=](QStringList& l) { Por(l[linha < 0 ? l.size() + linha : linha], posicao, QString::fromLatin1(texto)); };
    };
    // The first record 8.
    auto total = [](const QStringList& l) {
        // Returns the index of the first line starting with 8, and relies on the answer holding
        // one.
        int i = 0;
        while (!l[i].startsWith(u'8')) ++i;
        return i;
    };
    // Each case has a name, a change to a correct answer, and the message code expected first; the
    // case with no change is built separately below.
    const struct {
        const char* nome;
        TAlteracao alterar;
        int codigo;
    } casos[] = {
        {"duas linhas", [](QStringList& l) { l = l.mid(0, 2); }, 401},
        {"sem trailer", [](QStringList& l) { l.removeLast(); }, 401},
        {"sem cabecalho", em(0, 1, "5"), 401},
        {"tipo desconhecido", em(3, 1, "5"), 113},
        {"trailer no meio", [](QStringList& l) { l.insert(3, l.last()); }, 135},
        {"total da empresa faltando", [&](QStringList& l) { l.removeAt(total(l)); }, 135},
        {"identificador zerado", em(0, 62, "000000000000000000000000000000"), 450},
        {"tipo de remessa", em(0, 2, "4"), 131},
        {"codigo de servico", em(0, 3, "03"), 246},
        {"sem FGTS", em(0, 5, "FGXS"), 247},
        {"inscricao do responsavel", em(0, 10, "11222333000182"), 21},
        {"tipo de inscricao da empresa", em(1, 72, "3"), 129},
        {"data do arquivo", em(0, 54, "31022027"), 212},
        {"brancos do cabecalho", em(0, 100, "X"), 9},
        {"zeros do cabecalho", em(0, 130, "1"), 13},
        {"sequencia", em(0, 155, "00000A"), 11},
        {"razao social com mensagem", em(1, 87, "04"), 281},
        {"data contabil antiga", em(1, 64, "31121966"), 370},
        {"saldo nao numerico", em(2, 80, "X"), 11},
        {"pis invalido", em(2, 105, "12345678901"), 109},
        {"situacao da conta", em(2, 118, "05"), 216},
        {"mes da competencia", em(2, 124, "13"), 34},
        {"zeros do trabalhador", em(2, 130, "7"), 13},
        {"quantidade da empresa", [&](QStringList& l) { Por(l[total(l)], 16, QStringLiteral("0000099")); }, 357},
        {"soma da empresa", [&](QStringList& l) { Por(l[total(l)], 38, QStringLiteral("9")); }, 358},
        {"total do arquivo", em(-1, 38, "1"), 330},
        {"conta repetida", {}, 650},
    };
    // Every case starts from a fresh correct answer, so only its own change is wrong. Gravar
    // overwrites the file that the previous refused case left behind.
    for (const auto& c : casos) {
        QStringList linhas = Resposta();
        if (c.alterar) {
            c.alterar(linhas);
        } else {
            // The same account twice, with totals that count both.
            QList<TContaBanco> contas = contas_;
            // The first account is inserted again as the second and the file is rebuilt, so its
            // counts and sums agree and only the repetition is wrong.
            contas.insert(1, contas[0]);
            linhas = ArquivoBanco(identificador_, empresas_, contas);
        }
        const QString arquivo = Gravar(linhas);
        const TSaida s = Cli({QStringLiteral("load-balances"), arquivo});
        EXPECT_EQ(s.codigo, 1) << c.nome;
        EXPECT_TRUE(s.erro.contains(QStringLiteral("inconsistencies --kind 2"))) << c.nome << ": " << s.erro.toStdString();
        // The lowest-numbered inconsistency under NU_ARQUIVO 2 must be this case's code, so no
        // earlier refusal's rows can come before it.
        EXPECT_EQ(Valor(QStringLiteral("SELECT FIRST 1 NU_MENSAGEM FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 2 "
                                       "ORDER BY NU_INCONSISTENCIA")),
                  QString::number(c.codigo))
            << c.nome;
        // The accounts still match the snapshot taken after the good load.
        EXPECT_EQ(Contas(), antes) << c.nome;
        EXPECT_TRUE(QFile::exists(arquivo)) << c.nome << ": a refused file stays";
    }
    // The recorded inconsistencies can still be listed afterwards.
    const TSaida lista = Cli({QStringLiteral("inconsistencies"), QStringLiteral("--kind"), QStringLiteral("2")});
    EXPECT_EQ(lista.codigo, 0);
    EXPECT_FALSE(lista.linhas.isEmpty());
    // load-balances with no file argument exits 2.
    EXPECT_EQ(Cli({QStringLiteral("load-balances")}).codigo, 2);
}

TEST_F(CliSaldo_, AdmissibleVariantsLoad) {
    // Each case may change the accounts before the file is built and the lines after it, and
    // states whether the load reports 0253.
    const struct {
        const char* nome;
        std::function<void(QList<TContaBanco>&)> contas;  // what the bank answers
        std::function<void(QStringList&)> linhas;         // how it is written
        bool comOcorrencia;  // loaded, but with notices or divergences (0253)
    } casos[] = {
        {"brancos ao fim das linhas", {}, [](QStringList& l) { for (QString& x : l) x += QStringLiteral("   "); }, false},
        {"fgts em minusculas", {}, [](QStringList& l) { Por(l[0], 5, QStringLiteral("fgts")); }, false},
        {"data antiga do arquivo", {}, [](QStringList& l) { Por(l[0], 54, QStringLiteral("01011990")); }, false},
        {"saldo acima de 2^31 centavos", [](QList<TContaBanco>& c) { c[0].saldo = 999999999999LL; }, {}, false},
        {"linhas curtas de totais", {}, [](QStringList& l) { for (QString& x : l) if (x.startsWith(u'8') || x.startsWith(u'9')) x = x.left(38); }, false},
        {"sequencia 010000", {}, [](QStringList& l) { Por(l[1], 155, QStringLiteral("010000")); }, false},
        {"empresa com mensagem 3", {}, [](QStringList& l) {
             // An employer record with a zeroed registration, a blank 40-character name, zeros
             // from position 56 and 03 at position 87 loads; 04 at position 87 is refused with 281
             // in the test above.
             Por(l[1], 2, QStringLiteral("00000000000000"));
             Por(l[1], 16, QString(40, u' '));
             Por(l[1], 56, QStringLiteral("0000000000000000"));
             Por(l[1], 87, QStringLiteral("03"));
         }, false},
        {"nome divergente", [](QList<TContaBanco>& c) { c[0].nome = QStringLiteral("OUTRO NOME"); }, {}, true},
    };
    // Each case loads the same 25 links again, built from the fixture's accounts.
    for (const auto& c : casos) {
        QList<TContaBanco> contas = contas_;
        if (c.contas) c.contas(contas);
        QStringList linhas = ArquivoBanco(identificador_, empresas_, contas);
        if (c.linhas) c.linhas(linhas);
        const TSaida s = Cli({QStringLiteral("load-balances"), Gravar(linhas)});
        EXPECT_EQ(s.codigo, 0) << c.nome << ": " << s.erro.toStdString();
        // Every variant writes all 25 accounts.
        EXPECT_EQ(s.linhas.value(0), QStringLiteral("Contas gravadas: 25")) << c.nome;
        // 0253 appears on standard error exactly when the case expects notices or divergences.
        EXPECT_EQ(s.erro.contains(QStringLiteral("0253")), c.comOcorrencia) << c.nome << ": " << s.erro.toStdString();
    }
    // After every case has loaded there are still 25 rows, so a reload of the same accounts
    // replaces them rather than adding to them.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG10_CONTA_EMPREGADO_FGTS")), u"25");
}
