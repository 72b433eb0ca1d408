// Payroll import: valid generated files, the write, re-import, cancellation,
// and the failures that must leave the register as it was.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "core/LiteraisSQL.h"
#include "core/Sistema.h"
#include "exchange/ArqFolha.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"
#include "core/Inconsistencia.h"
#include "exchange/LeiauteFolha.h"
#include "register/Arvore.h"

#include <QDir>
#include <QFile>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Turns a calendar day into the program's double date through DataDeQDate, so expectations compare
// against register columns in the same form.
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

// Counts what the import announces and cancels on demand.
class TProgressoTeste : public TProgresso {
public:
    // The announced total: DefinirMaximo replaces it, and each widened step adds one more, so
    // Maximo minus Ampliacoes is what the import announced up front.
    int Maximo = 0;
    int Posicao = 0;
    // Counts only the steps taken with ampliar set; the tests expect it to equal the tree nodes
    // the import adds, e.g. one establishment and two links give three.
    int Ampliacoes = 0;
    // Last phase marked in the range 1 to 4; marks above 4 go into Etapas but leave this and the
    // step counter alone, so steps after mark 5 still count toward phase 1.
    int Etapa = 0;
    // Every mark in arrival order, those above 4 included, so a whole run can be compared at once,
    // e.g. {1, 5, 2, 6, 3, 7, 4, 8}.
    QList<int> Etapas;
    int CancelarNaEtapa = 0;   // cancel after `CancelarApos` steps of this phase
    // With CancelarNaEtapa 3 and CancelarApos 12, Cancelar fires on the twelfth step after
    // MarcarEtapa(3), and again on each later step of that phase because the test is >= rather
    // than ==.
    int CancelarApos = 0;
    // Only grows while Etapa equals the cancel target, because the && stops before the increment
    // otherwise.
    int passosNaEtapa_ = 0;

    // Resets the per-phase count only for phases 1 to 4, so the cancel point is measured from the
    // start of one of those phases.
    void MarcarEtapa(int etapa) override {
        Etapas << etapa;
        if (etapa <= 4) {
            Etapa = etapa;
            passosNaEtapa_ = 0;
        }
    }
    void DefinirMaximo(int maximo) override { Maximo = maximo; }
    // A widened step raises the total and advances at once, so it shows in both Maximo and
    // Posicao; a plain step only moves Posicao.
    void AvancarProgresso(bool ampliar) override {
        if (ampliar) {
            ++Maximo;
            ++Ampliacoes;
        }
        ++Posicao;
        // Cancelar is inherited from TProgresso; the import sees the request through the same
        // object it reports to.
        if (CancelarNaEtapa == Etapa && ++passosNaEtapa_ >= CancelarApos) Cancelar();
    }
};

// Each test starts from the TBancoTeste base, plus fictitious indices, the edital date and the
// current collection date that every generated file carries.
class Folha_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        PreencherIndicesFicticios(Db(), Dia(2025, 2, 10), false);
        CarregarDataEdital();
        // Read after the indices and edital date are loaded; test 129 later checks that the import
        // writes this same date into SFGTBG01.
        recolhimento_ = DataRecolhimentoVigente(Db());
    }

    // The generator options, with the fixture's collection date always filled in; establishments
    // times workers gives the expected link count, e.g. 5 and 8 give 40.
    TOpcoesGeradorFolha Opcoes(int empresas, int trabalhadores, int complementos = 40, quint64 semente = 1) const {
        TOpcoesGeradorFolha o;
        o.Semente = semente;
        o.Estabelecimentos = empresas;
        o.TrabalhadoresPorEstabelecimento = trabalhadores;
        o.PercentualComplementos = complementos;
        o.DataRecolhimento = recolhimento_;
        return o;
    }

    // With the default name, a later call overwrites the earlier file. The path is returned even
    // when opening fails, because the check is only an EXPECT.
    QString Gravar(const QByteArray& dados, const QString& nome = QStringLiteral("KDVL.re")) {
        const QString caminho = QDir(Pasta()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
        return caminho;
    }
    // Generates the payroll bytes from the options and writes them under the default name.
    QString Gravar(const TOpcoesGeradorFolha& o) { return Gravar(GerarFolha(o)); }

    // onde is appended raw after the table name, so it can hold a WHERE clause or, as in test 129,
    // a table alias followed by one.
    int Contar(const QString& tabela, const QString& onde = QString()) {
        auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(tabela, onde));
        return ds->Campo(0).Inteiro();
    }

    // "line:code" of the payroll inconsistencies, in recording order.
    QStringList Inconsistencias() {
        // A failed listing is only an EXPECT, so the caller gets an empty or partial list rather
        // than an abort.
        TInconsistencia i;
        EXPECT_TRUE(i.ListarFolha());
        QStringList r;
        // Returns before the cursor is walked when nothing was listed.
        if (i.Quantidade() == 0) return r;
        for (i.Primeiro(); !i.Fim(); i.Proximo())
            r << QStringLiteral("%1:%2").arg(i.LinhaErro).arg(i.NumeroMensagem, 4, 10, QChar(u'0'));
        return r;
    }

    // The rows of the register, as one text per table, to compare before and after.
    QStringList Retrato() {
        // Each table becomes one string, "TABLE=row;row;...", so two snapshots compare as plain
        // string lists.
        QStringList r;
        for (const char* t : {"SFGTBG01_ABERTURA_RECOLHIMENTO", "SFGTBG02_EMPRESA", "SFGTBG03_EMPREGADO", "SFGTBG04_VINCULO_EMPREGATICIO",
                              "SFGTBG05_ALTERACAO_CADASTRAL", "SFGTBG06_INFORMACAO_RESCISAO", "SFGTBG07_COMPLEMENTO_SALDO",
                              "SFGTBG10_CONTA_EMPREGADO_FGTS", "SFGTBG22_EMPREGADO_CNSGTRA"}) {
            auto ds = Db().Consultar(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            QStringList linhas;
            for (int l = 0; l < ds->Quantidade(); ++l) {
                QStringList c;
                for (int k = 0; k < ds->Colunas().size(); ++k) {
                    const TValor& v = ds->Valor(l, k);
                    // Text is kept as read and nulls become NULL. Any other value is shown as
                    // "integer/real", so a change in either part changes the string.
                    c << (v.tipo == TValor::Nulo ? QStringLiteral("NULL") : v.tipo == TValor::Texto ? v.texto : QString::number(v.inteiro) + u'/' + QString::number(v.real));
                }
                linhas << c.join(u'|');
            }
            // Sorted so the order in which the database returns rows cannot make equal registers
            // differ.
            linhas.sort();
            r << QLatin1String(t) + u'=' + linhas.join(u';');
        }
        return r;
    }

    // DataNula until SetUp reads the current collection date.
    double recolhimento_ = DataNula;
};

}  // namespace

// Each case uses its own seed and shape and empties the register first, so the counts belong to
// that case alone.
TEST_F(Folha_, GeneratedFilesImportCleanlyAndTheCountsMatchTheRows) {
    struct Caso {
        const char* nome;
        quint64 semente;
        int empresas, trabalhadores, complementos;
        bool responsavelEmpresa, repetido, lf;
    };
    const Caso casos[] = {
        {"several establishments, domestic employer among them", 1, 5, 8, 60, false, false, false},
        {"responsible is also an establishment, one worker in two establishments", 2, 4, 6, 50, true, true, false},
        {"LF line ends, every worker with complements", 3, 2, 10, 100, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TOpcoesGeradorFolha o = Opcoes(c.empresas, c.trabalhadores, c.complementos, c.semente);
        o.ResponsavelEstabelecimento = c.responsavelEmpresa;
        o.TrabalhadorRepetido = c.repetido;
        o.FimDeLinhaLF = c.lf;
        // Emptied in the order complements, rescission data, links, workers, companies, opening,
        // so each table goes before the tables whose key columns its rows repeat.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG07_COMPLEMENTO_SALDO"));
        for (const char* t : {"SFGTBG06_INFORMACAO_RESCISAO", "SFGTBG04_VINCULO_EMPREGATICIO", "SFGTBG03_EMPREGADO", "SFGTBG02_EMPRESA",
                              "SFGTBG01_ABERTURA_RECOLHIMENTO"})
            Db().Executar(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        TArqFolha folha;
        folha.NomeArquivo = Gravar(o);
        // On a refusal, the logged inconsistencies are printed with the failure.
        ASSERT_TRUE(folha.Importar()) << Inconsistencias().join(u' ').toStdString();
        EXPECT_EQ(folha.QuantidadeInconsistencias, 0);
        EXPECT_TRUE(Inconsistencias().isEmpty());
        // With 4 establishments of 6 workers and one repeated worker, this gives 25 links but only
        // 24 workers, since the repeated worker has two links.
        const int vinculos = c.empresas * c.trabalhadores + (c.repetido ? 1 : 0);
        EXPECT_EQ(folha.VinculosGravados, vinculos);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), vinculos);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO")), vinculos);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), vinculos - (c.repetido ? 1 : 0));
        EXPECT_EQ(folha.TrabalhadoresGravados, vinculos - (c.repetido ? 1 : 0));
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO")), folha.ComplementosGravados);
        EXPECT_GT(folha.ComplementosGravados, 0);
        // 'A' counts in both sets, so it marks a responsible that is also an establishment: with
        // responsavelEmpresa the 4 establishments include it, and the responsible total stays 1.
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA"), QStringLiteral("WHERE IC_ESTADO_EMPRESA IN ('E', 'A')")), c.empresas);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA"), QStringLiteral("WHERE IC_ESTADO_EMPRESA IN ('R', 'A')")), 1);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA"), QStringLiteral("WHERE IC_ESTADO_EMPRESA = 'A'")), c.responsavelEmpresa ? 1 : 0);
        // The link's total of complement deposits is the sum of its rows.
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO R"),
                         QStringLiteral("WHERE COALESCE(R.VR_DEPOSITO_CMPLO_SALDO, 0) <> COALESCE((SELECT SUM(C.VR_DEPOSITO) FROM "
                                        "SFGTBG07_COMPLEMENTO_SALDO C WHERE C.NU_TIPO_INSO_EMPRA = R.NU_TIPO_INSO_EMPRA AND "
                                        "C.NU_INSCRICAO = R.NU_INSCRICAO AND C.NU_PIS = R.NU_PIS AND C.NU_CATEGORIA = R.NU_CATEGORIA "
                                        "AND C.DT_ADMISSAO_VINCULO = R.DT_ADMISSAO_VINCULO), 0)")),
                  0);
        // The import writes exactly one opening row, dated with the collection date the generator
        // received.
        auto abertura = Db().Consultar(QStringLiteral("SELECT DT_PAGAMENTO FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
        ASSERT_EQ(abertura->Quantidade(), 1);
        EXPECT_EQ(abertura->Campo(0).Data(), recolhimento_);
        // Imported links are registered, not taking part in the collection.
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"), QStringLiteral("WHERE IC_ESTADO_MOVIMENTO <> 0")), 0);
    }
}

TEST_F(Folha_, OneEstablishmentWithTwoWorkersWritesItsRowsAndGrowsTheProgressByItsNodes) {
    // No complements: the file is header 00, one 10, two 40s and trailer 90, five lines in all,
    // matching Registros.
    TOpcoesGeradorFolha o = Opcoes(1, 2, 0);
    TArqFolha folha;
    folha.NomeArquivo = Gravar(o);
    TProgressoTeste p;
    folha.Progresso = &p;
    ASSERT_TRUE(folha.Importar());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA"), QStringLiteral("WHERE IC_ESTADO_EMPRESA = 'R'")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA"), QStringLiteral("WHERE IC_ESTADO_EMPRESA = 'E'")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO")), 2);
    // One establishment and two links become nodes of the tree.
    EXPECT_EQ(p.Ampliacoes, 3);
    // Five steps a line; the three widened steps are the tree rebuild's, which
    // the command line does without.
    EXPECT_EQ(p.Maximo, 5 * 5 + 3);
    // Maximo less the three widened steps leaves 25, equal to the steps taken: five lines times
    // five steps.
    EXPECT_EQ(p.Posicao, 5 * 5);
    // Each of phases 1 to 4 is followed by a mark four higher, and phases come in order.
    EXPECT_EQ(p.Etapas, (QList<int>{1, 5, 2, 6, 3, 7, 4, 8}));

    // The summary of the lines stays readable.
    ASSERT_EQ(folha.Registros.size(), 5u);
    EXPECT_EQ(folha.Registros[0].TipoRegistro, QStringLiteral("00"));
    EXPECT_EQ(folha.Registros[0].Nome, QStringLiteral("ESCRITORIO CONTABIL FICTICIO"));
    // A worker line's summary repeats its establishment's name and inscription, so an
    // inconsistency on that line can name the company.
    const TRegRegistro& t = folha.Registros[2];
    EXPECT_EQ(t.TipoRegistro, QStringLiteral("40"));
    EXPECT_EQ(t.Nome, folha.Registros[1].Nome);
    EXPECT_EQ(t.Inscricao, folha.Registros[1].Inscricao);
    EXPECT_EQ(t.Pis.size(), 11);
    EXPECT_EQ(t.DataAdmissao.size(), 8);
    EXPECT_FALSE(t.NomeEmpregado.isEmpty());
    // The worker name is kept without its fixed-width padding.
    EXPECT_FALSE(t.NomeEmpregado.endsWith(u' '));
    EXPECT_EQ(folha.Registros[4].TipoRegistro, QStringLiteral("90"));
    // The trailer summary carries no inscription.
    EXPECT_TRUE(folha.Registros[4].Inscricao.isEmpty());
}

// The nodes as kdvl-cli tree prints them: level, icon and text, depth-first.
QStringList NosArvore(const TArvore& arvore) {
    QStringList r;
    // A std::function lets the lambda call itself. The walk visits a parent before its children,
    // so lists from two trees compare line by line.
    std::function<void(const TNoArvore*)> andar = [&](const TNoArvore* no) {
        r << QStringLiteral("%1\t%2\t%3").arg(no->Nivel()).arg(no->Icone).arg(no->Texto);
        for (int i = 0; i < no->QuantidadeFilhos(); ++i) andar(no->Filho(i));
    };
    // Roots are walked in index order, each with its whole subtree.
    for (int i = 0; i < arvore.QuantidadeRaizes(); ++i) andar(arvore.Raiz(i));
    return r;
}

TEST_F(Folha_, TheInstalledHookRebuildsTheTreeAfterASuccessfulImportOnly) {
    // Its destructor removes the hook and empties the global tree even when an ASSERT leaves the
    // test early, so later tests see neither.
    struct TRemover {
        ~TRemover() {
            RemoverArvoreImportacao();
            Arvore.Limpar();
        }
    } remover;
    // The tree is emptied after the hook goes in, so any node seen later came from an import.
    InstalarArvoreImportacao(Arvore);
    Arvore.Limpar();

    // A refused file leaves the tree alone.
    {
        TArqFolha folha;
        // One line is enough to be refused; the empty tree afterwards shows the hook runs only on
        // success.
        folha.NomeArquivo = Gravar(QByteArray("00 linha qualquer\r\n"));
        ASSERT_FALSE(folha.Importar());
        EXPECT_EQ(Arvore.Quantidade(), 0);
    }

    TArqFolha folha;
    folha.NomeArquivo = Gravar(Opcoes(2, 2, 0));
    TProgressoTeste p;
    folha.Progresso = &p;
    ASSERT_TRUE(folha.Importar());
    // Past the five steps a line, the rebuild advances once per row it reads.
    EXPECT_GT(p.Posicao, 7 * 5);
    EXPECT_LE(p.Posicao, p.Maximo);
    EXPECT_EQ(p.Etapas, (QList<int>{1, 5, 2, 6, 3, 7, 4, 8}));

    // What the import left in the global tree is what a fresh build of the
    // register gives: root, two establishments, two links under each.
    const QStringList nos = NosArvore(Arvore);
    // A tree built fresh from the register is the reference for what the hook left behind.
    TArvore nova;
    ASSERT_TRUE(nova.Montar());
    EXPECT_EQ(nos, NosArvore(nova));
    // Seven nodes: one root, two establishments and four links; the depth-first order gives the
    // levels 0, 1, 2, 2, 1, 2, 2.
    ASSERT_EQ(nos.size(), 7);
    QStringList niveis;
    // section takes the text before the first tab, which is the level.
    for (const QString& n : nos) niveis << n.section(u'\t', 0, 0);
    EXPECT_EQ(niveis, (QStringList{"0", "1", "2", "2", "1", "2", "2"}));
    EXPECT_TRUE(nos[0].endsWith(QStringLiteral("ESCRITORIO CONTABIL FICTICIO"))) << nos[0].toStdString();
    // The rebuild selected the first node.
    EXPECT_EQ(Arvore.Indice, 0);
}

TEST_F(Folha_, ReimportUpdatesWithoutDuplicatingAndStartsTheLinksExtrasAgain) {
    // Seed 11 with 100 for PercentualComplementos, so the file gives complements to compare before
    // and after.
    TOpcoesGeradorFolha o = Opcoes(2, 5, 100, 11);
    const QString arquivo = Gravar(o);
    {
        TArqFolha folha;
        folha.NomeArquivo = arquivo;
        ASSERT_TRUE(folha.Importar());
    }
    // Snapshot of the first import, compared again after the reimport.
    const QStringList antes = Retrato();
    const int complementos = Contar(QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO"));
    ASSERT_GT(complementos, 0);

    // Things that happened to one link since: a name typed on screen, a balance
    // account and a register change from the bank, a complement month typed by hand.
    auto ds = Db().Consultar(QStringLiteral("SELECT FIRST 1 NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO "
                                            "FROM SFGTBG07_COMPLEMENTO_SALDO"));
    // The five key columns of one complement row, formatted as an SQL value list, so the inserts
    // below attach to that link; the date goes through DataSQL.
    const QString chave = QStringLiteral("%1, %2, %3, %4, %5")
                              .arg(ds->Campo(0).Inteiro())
                              .arg(ds->Campo(1).Inteiro64())
                              .arg(ds->Campo(2).Inteiro64())
                              .arg(ds->Campo(3).Inteiro())
                              .arg(DataSQL(ds->Campo(4).Data()));
    const qint64 pis = ds->Campo(2).Inteiro64();
    // A name changed on the worker of that link; the final snapshot check expects the file's name
    // back.
    Db().Executar(QStringLiteral("UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = 'OUTRO NOME' WHERE NU_PIS = %1").arg(pis));
    // An account row for the link; after reimport the table must be empty again.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, VR_SALDO_RESCISORIO, NU_SITUACAO_PIS) VALUES (%1, 123, 500.00, 1)")
                      .arg(chave));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_NORVA_ALT_CDSTL, IC_CONFIRMACAO) VALUES (%1, 406, 123, 'N')")
                      .arg(chave));
    // A hand-typed complement with number 3 for a month the file does not have.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                                 "VALUES (%1, 3, 2001, 1, 10.00, 0.80)")
                      .arg(chave));
    // Every link is moved to movement state 1, which the reimport must reset.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1"));

    TArqFolha folha;
    folha.NomeArquivo = arquivo;
    TProgressoTeste p;
    folha.Progresso = &p;
    ASSERT_TRUE(folha.Importar()) << Inconsistencias().join(u' ').toStdString();
    // Every establishment and link already exists, so the tree gets no new nodes.
    EXPECT_EQ(p.Ampliacoes, 0);  // nothing new for the tree
    // The hand-typed complement is gone and the file's complements are back, so the count equals
    // the first import's.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO")), complementos);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL")), 0);
    // Updated links come back revalidated ('N') and out of the collection.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"), QStringLiteral("WHERE IC_VALIDACAO_VINCULO = 'N'")), 10);
    // Without a balance of its own a link's balance comes from its accounts, now
    // none: the JAM on it is zero.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO"),
                     QStringLiteral("WHERE IC_ORIGEM_SALDO_RESCISORIO = 'N' AND VR_JAM_SALDO_RESCISORIO <> 0")),
              0);
    // Apart from those marks, the register is the one of the first import.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = NULL"));
    // With both marks cleared, the comparison holds only if the first import had left these
    // columns NULL.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_JAM_SALDO_RESCISORIO = NULL"));
    // The snapshot also shows the worker name and IC_ESTADO_MOVIMENTO back to their first-import
    // values.
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(Folha_, ReimportOfAClosedLinkIsRefusedAndRewritesNothing) {
    const QString arquivo = Gravar(Opcoes(1, 3, 0, 5));
    {
        TArqFolha folha;
        folha.NomeArquivo = arquivo;
        ASSERT_TRUE(folha.Importar());
    }
    // The link with the lowest PIS is the one marked closed below.
    auto ds = Db().Consultar(QStringLiteral("SELECT FIRST 1 NU_PIS FROM SFGTBG04_VINCULO_EMPREGATICIO ORDER BY NU_PIS"));
    const qint64 pis = ds->Campo(0).Inteiro64();
    // Movement state 2 on that link, plus an account row built from its own key columns.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE NU_PIS = %1").arg(pis));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, VR_SALDO_RESCISORIO) SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, "
                                 "NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, 77, 900.00 FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS = %1")
                      .arg(pis));
    const QStringList antes = Retrato();
    TArqFolha folha;
    folha.NomeArquivo = arquivo;
    EXPECT_FALSE(folha.Importar());
    EXPECT_EQ(Inconsistencias(), QStringList{QStringLiteral("3:0231")});
    EXPECT_EQ(folha.CodigoMensagem, QStringLiteral("0231"));
    // Both the closed state and the account row survive, along with every other row.
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(Folha_, CancellingLeavesTheRegisterAsItWas) {
    {
        TArqFolha primeira;
        primeira.NomeArquivo = Gravar(Opcoes(2, 4, 50, 21));
        ASSERT_TRUE(primeira.Importar());
    }
    const QStringList antes = Retrato();
    // Another seed and shape, so any row it wrote would change the snapshot.
    const QString outro = Gravar(GerarFolha(Opcoes(3, 6, 50, 22)), QStringLiteral("outra.re"));
    struct Caso {
        const char* nome;
        int etapa, passos;
    };
    // The cancel points are measured in steps after each phase's mark: phase 3 after 12 steps and
    // after 1, phase 2 after 5, phase 1 after 3.
    for (const Caso& c : {Caso{"while writing, halfway", 3, 12}, Caso{"while writing, at the first line", 3, 1},
                          Caso{"while validating the fields", 2, 5}, Caso{"while reading the structure", 1, 3}}) {
        SCOPED_TRACE(c.nome);
        TArqFolha folha;
        folha.NomeArquivo = outro;
        TProgressoTeste p;
        p.CancelarNaEtapa = c.etapa;
        p.CancelarApos = c.passos;
        folha.Progresso = &p;
        EXPECT_FALSE(folha.Importar());
        EXPECT_TRUE(folha.Cancelado());
        // No transaction may be left open after a cancel, wherever it came.
        EXPECT_FALSE(Db().EmTransacao());
        EXPECT_EQ(Retrato(), antes);
        // Mark 7 never arrives once the import is cancelled; in full runs it follows phase 3.
        EXPECT_FALSE(p.Etapas.contains(7));
    }
}

TEST_F(Folha_, FailuresOutsideTheFile) {
    // A file that cannot be opened.
    {
        TArqFolha folha;
        // The folder does not exist, so opening fails before any line is read.
        folha.NomeArquivo = QDir(Pasta()).filePath(QStringLiteral("nao-existe/KDVL.re"));
        EXPECT_FALSE(folha.Importar());
        EXPECT_EQ(folha.CodigoMensagem, QStringLiteral("0151"));
        TInconsistencia i;
        ASSERT_TRUE(i.ListarFolha());
        ASSERT_EQ(i.Quantidade(), 1);
        EXPECT_EQ(i.LinhaErro, 0);
        // The logged field holds the path cut to 70 characters; it is trimmed because the stored
        // field carries padding.
        EXPECT_EQ(i.ConteudoCampo.trimmed(), folha.NomeArquivo.left(70));
    }
    // A message without a text stops the run with 0396 and records nothing.
    {
        TOpcoesGeradorFolha o = Opcoes(1, 2);
        o.Falhas << QStringLiteral("sem-asterisco");
        // Without message 385's text, the fault that would log 385 instead ends the run with 0396.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = 385"));
        TArqFolha folha;
        folha.NomeArquivo = Gravar(o);
        EXPECT_FALSE(folha.Importar());
        EXPECT_EQ(folha.CodigoMensagem, QStringLiteral("0396"));
        EXPECT_TRUE(Inconsistencias().isEmpty());
        // No company row is written either.
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA")), 0);
    }
}

TEST_F(Folha_, EveryRunStartsWithAnEmptyLogAndFaultsWriteNothing) {
    struct Caso {
        const char* falha;
        QStringList esperado;
    };
    // The line numbers follow from the generator: 00, 10, the first worker at line 3.
    const Caso casos[] = {
        {"sem-asterisco", {QStringLiteral("0:0385")}},
        {"tres-linhas", {QStringLiteral("0:0385")}},
        {"asterisco-meio", {QStringLiteral("3:0211")}},
        {"linha-longa", {QStringLiteral("3:0211")}},
        {"trabalhador-duplicado", {QStringLiteral("4:0359")}},
        {"fora-de-ordem", {QStringLiteral("4:0232")}},
        {"remessa", {QStringLiteral("1:0131")}},
        {"pis-invalido", {QStringLiteral("3:0109")}},
    };
    // Each fault is applied to a fresh 2 by 3 file; every run starts from an empty log, so only
    // this case's entries are listed.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        TOpcoesGeradorFolha o = Opcoes(2, 3, 0, 31);
        o.Falhas << QLatin1String(c.falha);
        TArqFolha folha;
        folha.NomeArquivo = Gravar(o);
        EXPECT_FALSE(folha.Importar());
        EXPECT_EQ(Inconsistencias(), c.esperado);
        // CodigoMensagem is the code after the colon of the last expected entry, e.g. "4:0359"
        // gives "0359".
        EXPECT_EQ(folha.CodigoMensagem, c.esperado.last().mid(c.esperado.last().indexOf(u':') + 1));
        // Companies, links and the opening all stay empty: any one of them would make the sum
        // nonzero.
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA")) + Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")) +
                      Contar(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO")),
                  0);
    }
    // Trailing lines without the end mark are no records: the file imports.
    for (const char* falha : {"linha-curta-final", "linha-vazia-final", "complementos-mesmo-mes"}) {
        // These faults leave the file importable, with nothing logged.
        SCOPED_TRACE(falha);
        TOpcoesGeradorFolha o = Opcoes(2, 3, 0, 32);
        o.Falhas << QLatin1String(falha);
        TArqFolha folha;
        folha.NomeArquivo = Gravar(o);
        EXPECT_TRUE(folha.Importar()) << Inconsistencias().join(u' ').toStdString();
        EXPECT_TRUE(Inconsistencias().isEmpty());
    }
}

TEST_F(Folha_, AFileWithoutAnyEndMarkIsRefusedAsAWhole) {
    // Every line is dropped from the end: there is nothing left to index.
    TArqFolha folha;
    // No line carries the end mark, so all three are dropped.
    folha.NomeArquivo = Gravar(QByteArray("00 sem fim\r\n10 nada\r\n\r\n"));
    EXPECT_FALSE(folha.Importar());
    EXPECT_EQ(Inconsistencias(), QStringList{QStringLiteral("0:0385")});
    // No line survives, so no summary is built.
    EXPECT_TRUE(folha.Registros.empty());
}

TEST_F(Folha_, ShortLinesArePaddedBeforeTheFieldsAreCut) {
    // A worker line cut after the name is read as blanks: field errors, no crash.
    QByteArray dados = GerarFolha(Opcoes(1, 2, 0, 41));
    QList<QByteArray> linhas = dados.split('\n');
    // The '\r' is put back so the line keeps its CRLF ending after being cut to 130 characters.
    linhas[2] = linhas[2].left(130) + '\r';
    dados = linhas.join('\n');
    TArqFolha folha;
    folha.NomeArquivo = Gravar(dados);
    EXPECT_FALSE(folha.Importar());
    const QStringList r = Inconsistencias();
    EXPECT_TRUE(r.contains(QStringLiteral("3:0211"))) << r.join(u' ').toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("3:0011"))) << r.join(u' ').toStdString();
    for (const QString& x : r) EXPECT_TRUE(x.startsWith(QStringLiteral("3:"))) << x.toStdString();
}

namespace {

// A field of the first line of a record type replaced, blank-filled to its width.
void TrocarCampo(QByteArray& dados, const QByteArray& tipo, const Campo& campo, const QString& texto) {
    QList<QByteArray> linhas = dados.split('\n');
    for (QByteArray& l : linhas) {
        // Only lines starting with the record type are touched.
        if (!l.startsWith(tipo)) continue;
        // Posicao counts from 1, hence the minus one. leftJustified pads to the width but does not
        // cut, so the text must fit within Tamanho.
        l.replace(campo.Posicao - 1, campo.Tamanho, texto.leftJustified(campo.Tamanho, u' ').toLatin1());
        // Only the first line of that type is changed.
        break;
    }
    // Joined with '\n' again, so each line keeps its original ending.
    dados = linhas.join('\n');
}

}  // namespace

// Text from the file that looks like SQL or like a placeholder: a name the
// rules refuse is logged exactly as read and nothing is written; an e-mail the
// rules take ("--" is allowed there) is stored exactly as read.
TEST_F(Folha_, NamesLikeSqlOrPlaceholdersAreLoggedOrStoredAsGiven) {
    // One snapshot serves all three names, since each refused file must leave the register
    // unchanged.
    const QStringList retrato = Retrato();
    for (const char* bruto : {"%1 O'BRIEN -- LTDA", "X'); DELETE FROM SFGTBG02_EMPRESA --", "A %10 B %2"}) {
        const QString nome = QString::fromLatin1(bruto);
        SCOPED_TRACE(bruto);
        QByteArray dados = GerarFolha(Opcoes(1, 1, 0, 51));
        // The RazaoSocial field of the establishment record, changed on the first 10 line.
        const Campo& razao = LeiauteFolhaEmpresa().Localizar(QStringLiteral("RazaoSocial"));
        TrocarCampo(dados, "10", razao, nome);
        TArqFolha folha;
        folha.NomeArquivo = Gravar(dados);
        EXPECT_FALSE(folha.Importar());
        EXPECT_EQ(Retrato(), retrato);
        TInconsistencia i;
        ASSERT_TRUE(i.ListarFolha());
        bool achou = false;
        for (i.Primeiro(); i.Quantidade() > 0 && !i.Fim(); i.Proximo()) {
            // Only entries with message 177 are checked; the test needs at least one of them.
            if (i.NumeroMensagem != 177) continue;
            achou = true;
            // The logged field content ends with the name exactly as read, placeholders and quotes
            // included.
            EXPECT_TRUE(i.ConteudoCampo.trimmed().endsWith(nome)) << i.ConteudoCampo.toStdString();
            EXPECT_EQ(i.RazaoSocial.trimmed(), nome);
        }
        EXPECT_TRUE(achou) << Inconsistencias().join(u' ').toStdString();
    }

    QByteArray dados = GerarFolha(Opcoes(1, 1, 0, 52));
    const QString email = QStringLiteral("JOAO--SILVA@EXEMPLO.COM.BR");
    // The e-mail sits in the 00 header, the responsible's record.
    TrocarCampo(dados, "00", LeiauteFolhaCabecalho().Localizar(QStringLiteral("Email")), email);
    TArqFolha folha;
    folha.NomeArquivo = Gravar(dados);
    ASSERT_TRUE(folha.Importar()) << Inconsistencias().join(u' ').toStdString();
    // Stored on the responsible's company row, which is 'R', or 'A' when it is also an
    // establishment.
    auto ds = Db().Consultar(QStringLiteral("SELECT CO_ENDERECO_VIRTUAL_CONTATO FROM SFGTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('R', 'A')"));
    ASSERT_EQ(ds->Quantidade(), 1);
    // Trimmed of padding and upper-cased, it equals the text written, double hyphen included.
    EXPECT_EQ(ds->Campo(0).Texto().trimmed().toUpper(), email);
}
