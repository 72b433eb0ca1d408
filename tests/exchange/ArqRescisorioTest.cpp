// The termination collection file: golden files of small registers with fixed
// clocks, the file's own totals and barcodes, what is stored with it, and runs
// that fail or are cancelled leaving the register as it was.
#include "../calculation/RegistroCalculo.h"
#include "BancoTeste.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "core/Inconsistencia.h"
#include "core/Mensagens.h"
#include "core/LiteraisSQL.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/Arquivo.h"
#include "exchange/BibliotecaEnvelope.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/EnvelopeZip.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kdvl::teste {
namespace {

// Each subfolder here is one golden case holding cadastro.sql, the expected content file and
// selo.txt, while base.sql at the root is loaded for every test by SetUp.
const QString kFixtures = QStringLiteral(KDVL_FIXTURES_DIR "/rescisorio/");
// Fixed clocks make the file, its stamp fields and the identifiers come out identical on every
// run, so the golden files can be compared byte for byte.
const QDateTime kServidor(QDate(2005, 6, 9), QTime(10, 11, 12, 345));
const QDateTime kLocal(QDate(2005, 6, 9), QTime(10, 11, 13));
const QDateTime kGuia(QDate(2005, 6, 9), QTime(10, 20, 30));

// Returns the marker text instead of an empty array when the file cannot be opened, so a missing
// file never equals an existing empty one and ExecutarScript can refuse it.
QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Parent folders are created first, so a golden mismatch can be written under a case folder that
// does not exist yet; a failed open aborts only this helper, not the calling test.
void Gravar(const QString& caminho, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(bytes);
}

// One statement per line; "--" starts a comment line.
void ExecutarScript(TIbxUtils& db, const QString& caminho) {
    // The assertion returns from this helper only, so a missing script reports a failure and runs
    // no statements, while the test itself goes on.
    const QByteArray dados = Ler(caminho);
    ASSERT_NE(dados, QByteArray("<ausente>")) << caminho.toStdString();
    // A statement cannot span lines; trimming also drops a trailing carriage return, so scripts
    // saved with CRLF line ends run unchanged.
    for (const QString& linha : QString::fromUtf8(dados).split(u'\n')) {
        const QString sql = linha.trimmed();
        if (sql.isEmpty() || sql.startsWith(QStringLiteral("--"))) continue;
        db.Executar(sql);
    }
}

// Reads the first column of the first row as a 64-bit integer, so it expects a query that always
// yields a row, as COUNT(*) does.
qint64 Contar(TIbxUtils& db, const QString& sql) {
    auto ds = db.Consultar(sql);
    ds->Primeiro();
    return ds->Campo(0).Inteiro64();
}

// The guia identifiers' clock stands still; a wait moves it on and is counted,
// so a run that waited shows it.
struct TRelogioGuias {
    // The identifiers' clock starts at the fixed guia time and moves only when the emitter asks to
    // wait.
    QDateTime agora = kGuia;
    int esperas = 0;
    // The emitter gets two callbacks: one reads the current time and the other waits. The wait
    // adds the requested milliseconds instead of sleeping, so a wait of 500 ms moves 10:20:30 to
    // 10:20:30.5 at once and bumps esperas.
    TEmissorIdentificadorGuia emissor{[this] { return agora; },
                                      [this](int ms) {
                                          ++esperas;
                                          agora = agora.addMSecs(ms);
                                      }};
};

class Rescisorio_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        // Cleared before each test and again in TearDown, so a payment date set by one test never
        // reaches the next.
        DataPagamentoSistema = DataNula;
        // The made-up index rows the calculation tests work their values out with.
        TIbxUtils& db = Db();
        // Index rows go in before base.sql and the case's cadastro.sql, so the calculation finds
        // them on the first run.
        IndiceProRata(db, "2005-06-01", "2005-06-10", 0.0868, 0.0855, 0.0851);
        IndiceSimplificado(db, "2005-06-01", "2005-02-01", 0.004, 1.0125, 1.0200);
        IndiceSimplificado(db, "2005-06-01", "2005-03-01", 0.003, 1.0110, 1.0210);
        IndiceGuia(db, "2005-06-01", "2005-03-16", "2005-06-10", 0.0850, 0.5200);
        IndiceGuia(db, "2005-06-01", "2005-03-23", "2005-06-10", 0.0500, 0.5200);
        ExecutarScript(db, kFixtures + QStringLiteral("base.sql"));
        // Every envelope and extraction folder is written into this temporary folder, which is
        // checked for leftovers afterwards.
        ASSERT_TRUE(saida_.isValid());
    }
    void TearDown() override {
        // Clears any factory a test installed, such as the one that cannot write, so later tests
        // build envelopes normally.
        DefinirFabricaBibliotecaEnvelope({});
        DataPagamentoSistema = DataNula;
        TBancoTeste::TearDown();
    }

    QString Envelope() const { return QDir(saida_.path()).filePath(kNomeEnvelopeRescisorio); }

    // Fills in what Processar needs: the envelope path, the optional progress object and the
    // clocks. The emitter is shared by every run in the same test, so a second run sees the guia
    // clock where the first left it. On false, CodigoMensagem holds the failure code.
    bool Gerar(TArqRescisorio& a, TProgresso* progresso = nullptr) {
        a.CaminhoEnvelope = Envelope();
        a.Progresso = progresso;
        a.Relogio = {[] { return kServidor; }, [] { return kLocal; }, &guias_.emissor};
        return a.Processar();
    }

    // Rows that a run writes (the inconsistencies aside) and the stored calculations.
    QList<qint64> Vestigios() {
        // Seven counts in a fixed order: the six tables a run writes, then the rescisão rows that
        // carry a calculated due date.
        QList<qint64> n;
        for (const char* t : {"SFGTBG08_GUIA_TOTALIZADORA", "SFGTBG09_GUIA_INDIVIDUAL", "SFGTBG13_ARQUIVO",
                              "SFGTBG14_OCORRENCIA_GUIA", "SFGTBG15_ENVIO_EMPRESA", "SFGTBG16_ENVIO_EMPREGADO"})
            n << Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t)));
        // A rescisão row counts as a stored calculation only once its due date has been filled in.
        n << Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM SFGTBG06_INFORMACAO_RESCISAO WHERE DT_DEVIDA_RESCISAO IS NOT NULL"));
        return n;
    }
    // Hidden entries are listed too, so a leftover work file or folder of any kind shows up in the
    // comparisons.
    QStringList ArquivosDaSaida() const { return QDir(saida_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    TRelogioGuias guias_;
    QTemporaryDir saida_;
};

// ---- The file's own arithmetic ----------------------------------------------------

// Checks the lines as the bank would: lengths, sequence, order, each record 80
// and 90 against the sum of its records in cents, and each record 10's barcode
// (check digits, block digits, total). Returns the establishment totals (cents)
// in file order.
QList<qint64> ConferirArquivo(const QStringList& linhas) {
    // Establishment totals in cents, appended at each record 80 in file order, are later matched
    // one by one to the records 10.
    QList<qint64> guias;
    // emp sums the current establishment and is reset at each record 10; arq sums the whole file
    // at each record 80. Record 90 is not checked for a saldo total, so arq.saldo is never added
    // to.
    struct TSoma {
        qint64 n40 = 0, n42 = 0, n44 = 0, n45 = 0, n46 = 0;
        qint64 dep = 0, jam = 0, multa = 0, cntro = 0, mcntro = 0, remu = 0, saldo = 0;
    } emp, arq;
    QString barras;
    EXPECT_FALSE(linhas.isEmpty());
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        SCOPED_TRACE("linha " + std::to_string(i + 1));
        EXPECT_EQ(l.size(), 500);
        EXPECT_EQ(l.right(6), QString::number(i + 1).rightJustified(6, u'0'));
        const QString tipo = l.left(2);
        // The header type 00 must appear on the first line only, and the trailer type 90 on the
        // last line only.
        EXPECT_EQ(i == 0, tipo == u"00");
        EXPECT_EQ(i == linhas.size() - 1, tipo == u"90");
        const Registro* leiaute = LeiauteGuia(tipo);
        EXPECT_NE(leiaute, nullptr) << tipo.toStdString();
        // A type with no layout has already failed above and is skipped, since its fields cannot
        // be read.
        if (!leiaute) continue;
        const TLeitorRegistro r(*leiaute, l);
        // c reads a money field in cents, with k choosing the occurrence of a repeated field; n
        // reads an integer field.
        auto c = [&r](const char* nome, int k = 0) { return r.Centavos(QString::fromLatin1(nome), k); };
        auto n = [&r](const char* nome) { return r.Inteiro64(QString::fromLatin1(nome)); };
        if (tipo == u"10") {
            // Resetting here means each record 80 is checked only against the records since the
            // last record 10.
            emp = {};
            barras = r.Texto(QStringLiteral("CodigoBarras"));
            EXPECT_NE(barras, QString(44, u'9'));
            // The barcode must survive being turned into the typed line and checked back.
            EXPECT_TRUE(ConferirLinhaDigitavel(GerarLinhaDigitavel(barras))) << barras.toStdString();
            // The check digit sits at index 3 and is computed over the other 43 digits.
            EXPECT_EQ(DigitoModulo11(barras.left(3) + barras.mid(4)), barras.mid(3, 1));
            EXPECT_EQ(r.Texto(QStringLiteral("DigitosLinha")), DigitosDaLinha(barras));
        } else if (tipo == u"40") {
            ++emp.n40;
            emp.remu += c("RemuneracaoAnterior") + c("RemuneracaoRescisao") + c("AvisoPrevioIndenizado");
            emp.saldo += c("SaldoRescisorio");
        } else if (tipo == u"42") {
            ++emp.n42;
            // A record 42 carries four groups of five values, so group p occupies occurrences p*5
            // to p*5+4; for p = 2 that means 10 to 14 for deposit, JAM, fine, contribution and
            // fine on contribution.
            for (int p = 0; p < 4; ++p) {
                emp.dep += c("Valor", p * 5);
                emp.jam += c("Valor", p * 5 + 1);
                emp.multa += c("Valor", p * 5 + 2);
                emp.cntro += c("Valor", p * 5 + 3);
                emp.mcntro += c("Valor", p * 5 + 4);
            }
        } else if (tipo == u"44") {
            ++emp.n44;
        } else if (tipo == u"45") {
            ++emp.n45;
        } else if (tipo == u"46") {
            ++emp.n46;
        } else if (tipo == u"80") {
            EXPECT_EQ(c("TotalDeposito"), emp.dep);
            EXPECT_EQ(c("TotalJam"), emp.jam);
            EXPECT_EQ(c("TotalMulta"), emp.multa);
            EXPECT_EQ(c("TotalContribuicao"), emp.cntro);
            EXPECT_EQ(c("TotalMultaContribuicao"), emp.mcntro);
            EXPECT_EQ(c("TotalRemuneracao"), emp.remu);
            EXPECT_EQ(c("TotalSaldoRescisorio"), emp.saldo);
            EXPECT_EQ(n("Quantidade40"), emp.n40);
            EXPECT_EQ(n("Quantidade42"), emp.n42);
            EXPECT_EQ(n("Quantidade44"), emp.n44);
            EXPECT_EQ(n("Quantidade45"), emp.n45);
            EXPECT_EQ(n("Quantidade46"), emp.n46);
            const qint64 guia = emp.dep + emp.jam + emp.multa + emp.cntro + emp.mcntro;
            // Eleven digits from index 4 hold the total in cents; a guia of 1234.56 gives
            // 00000123456, which reads as 123456.
            EXPECT_EQ(barras.mid(4, 11).toLongLong(), guia);  // the barcode carries the guia's total
            guias << guia;
            // Comma expressions add the establishment counts and sums into the file totals once
            // its record 80 has been checked.
            arq.n40 += emp.n40, arq.n42 += emp.n42, arq.n44 += emp.n44, arq.n45 += emp.n45, arq.n46 += emp.n46;
            arq.dep += emp.dep, arq.jam += emp.jam, arq.multa += emp.multa, arq.cntro += emp.cntro;
            arq.mcntro += emp.mcntro, arq.remu += emp.remu;
        } else if (tipo == u"90") {
            EXPECT_EQ(c("TotalRemuneracao"), arq.remu);
            EXPECT_EQ(c("TotalDeposito"), arq.dep);
            EXPECT_EQ(c("TotalJam"), arq.jam);
            EXPECT_EQ(c("TotalMulta"), arq.multa);
            EXPECT_EQ(c("TotalContribuicao"), arq.cntro);
            EXPECT_EQ(c("TotalMultaContribuicao"), arq.mcntro);
            EXPECT_EQ(n("Quantidade40"), arq.n40);
            EXPECT_EQ(n("Quantidade42"), arq.n42);
            EXPECT_EQ(n("Quantidade44"), arq.n44);
            EXPECT_EQ(n("Quantidade45"), arq.n45);
            EXPECT_EQ(n("Quantidade46"), arq.n46);
        }
    }
    return guias;
}

// ---- Golden files -------------------------------------------------------------------

std::vector<std::string> Casos() {
    std::vector<std::string> casos;
    // Sorted folder names become the parameters, gathered when the suite is registered, so adding
    // a case folder adds a test.
    for (const QString& c : QDir(kFixtures).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) casos.push_back(c.toStdString());
    return casos;
}

class RescisorioGolden_ : public Rescisorio_, public ::testing::WithParamInterface<std::string> {
protected:
    QString Caso() const { return QString::fromStdString(GetParam()); }
};

// The whole file, byte for byte, the stamp fields in order, and everything the
// run stores with it: the guias keyed by their final lines with their totals,
// a worker line per worker, every line of the file, and the registry row.
TEST_P(RescisorioGolden_, FileStampAndStoredRows) {
    const QString pasta = kFixtures + Caso() + u'/';
    ExecutarScript(Db(), pasta + QStringLiteral("cadastro.sql"));

    TArqRescisorio a;
    ASSERT_TRUE(Gerar(a)) << a.CodigoMensagem.toStdString();
    // Each guia's identifier is taken at a distinct establishment, so the emitter should never
    // have had to wait.
    EXPECT_EQ(guias_.esperas, 0);  // distinct establishments never wait for the clock

    // What went into the envelope is what the golden file holds.
    const QString extraido = QDir(saida_.path()).filePath(QStringLiteral("extraido"));
    QDir().mkpath(extraido);
    // Extraction uses the run's own identifier, so it also proves the envelope was stored under
    // that identifier.
    ASSERT_TRUE(ExtrairArquivoEnvelope(Envelope(), a.IdentificadorArquivo, kNomeArquivoRescisorio, extraido))
        << UltimoErroCodigo.toStdString();
    const QByteArray gerado = Ler(QDir(extraido).filePath(kNomeArquivoRescisorio));
    const QByteArray esperado = Ler(pasta + kNomeArquivoRescisorio);
    if (gerado != esperado) {
        // The generated file is saved beside the test sources so it can be inspected or copied
        // over the golden one. Only the first differing line is reported, and value() yields an
        // empty line past the end, so a missing or extra line counts as a difference.
        Gravar(QStringLiteral(KDVL_TEST_DIR "/rescisorio/") + Caso() + u'/' + kNomeArquivoRescisorio, gerado);
        const QStringList g = DividirLinhas(gerado), e = DividirLinhas(esperado);
        for (int i = 0; i < std::max(g.size(), e.size()); ++i)
            if (g.value(i) != e.value(i)) {
                ADD_FAILURE() << "linha " << i + 1 << "\n gerada:   " << g.value(i).toStdString()
                              << "\n esperada: " << e.value(i).toStdString();
                break;
            }
        FAIL() << "o arquivo gerado ficou em " KDVL_TEST_DIR "/rescisorio/";
    }
    // The envelope must also hold the guias export next to the content file.
    EXPECT_TRUE(ExtrairArquivoEnvelope(Envelope(), a.IdentificadorArquivo, kNomeExportacaoGuias, extraido));

    QStringList selo;
    // Stamp fields are written as name, tab, value, one per line with a closing newline, and
    // compared with selo.txt in the order the run produced them.
    for (const auto& [nome, valor] : a.CamposSelo) selo << nome + u'\t' + valor;
    EXPECT_EQ(selo.join(u'\n') + u'\n', QString::fromUtf8(Ler(pasta + QStringLiteral("selo.txt"))));

    const QStringList linhas = DividirLinhas(gerado);
    const QList<qint64> totais = ConferirArquivo(linhas);
    // One total per record 80, so the number of establishments equals the number of totals.
    EXPECT_EQ(a.QuantidadeEmpresas, totais.size());

    // Stored with the file.
    const QString id = TextoSQL(a.IdentificadorArquivo);
    // The registry row must record this envelope's path and identifier, exactly once.
    EXPECT_EQ(Contar(Db(), "SELECT COUNT(*) FROM SFGTBG13_ARQUIVO WHERE NU_ARQUIVO = 3 AND NM_ARQUIVO = " + TextoSQL(Envelope()) +
                               " AND NU_IDENTIFICADOR_ARQUIVO = " + id),
              1);
    // One stored occurrence per line of the file, header and trailer included.
    EXPECT_EQ(Contar(Db(), "SELECT COUNT(*) FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_IDENTIFICADOR_ARQUIVO = " + id), linhas.size());
    int k = 0;
    for (const QString& l : linhas) {
        if (!l.startsWith(QStringLiteral("10"))) continue;
        // The barcode sits at index 216 of a record 10, and the stored rows key on its typed line,
        // not on the raw digits.
        const QString linhaDigitavel = TextoSQL(GerarLinhaDigitavel(l.mid(216, 44)));
        SCOPED_TRACE(l.mid(216, 44).toStdString());
        // Totals come in file order, so the k-th record 10 pairs with the k-th record 80's total.
        const qint64 total = totais.value(k++);
        // Stored amounts are in currency units; multiplying by 100 compares them with the cents
        // summed from the file.
        EXPECT_EQ(Contar(Db(), "SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = " + linhaDigitavel +
                                   " AND NU_IDENTIFICADOR_ARQUIVO = " + id + " AND VR_TOTAL_RECOLHIDO * 100 = " +
                                   QString::number(total)),
                  1);
        EXPECT_EQ(Contar(Db(), "SELECT COUNT(*) FROM SFGTBG15_ENVIO_EMPRESA WHERE CO_BARRAS_ENVIO_EMPRESA = " + linhaDigitavel +
                                   " AND VR_TOTAL_RECOLHIDO * 100 = " + QString::number(total)),
                  1);
    }
    // Each worker has exactly one record 40, so counting those lines gives the number of workers.
    const qint64 trabalhadores = linhas.filter(QRegularExpression(QStringLiteral("^40"))).size();
    EXPECT_EQ(a.QuantidadeTrabalhadores, trabalhadores);
    EXPECT_EQ(Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM SFGTBG09_GUIA_INDIVIDUAL I JOIN SFGTBG08_GUIA_TOTALIZADORA G "
                                          "ON G.CO_BARRAS = I.CO_BARRAS WHERE G.NU_IDENTIFICADOR_ARQUIVO = ") + id),
              trabalhadores);
    EXPECT_EQ(Contar(Db(), "SELECT COUNT(*) FROM SFGTBG16_ENVIO_EMPREGADO WHERE NU_IDENTIFICADOR_ARQUIVO = " + id), trabalhadores);
    // The links keep their state: the closing moves them on.
    EXPECT_EQ(Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO <> 1")), 0);
    // Only the envelope and the extraction folder made here may remain, with no content file or
    // work folder left by the run.
    EXPECT_EQ(ArquivosDaSaida(), QStringList({QStringLiteral("extraido"), kNomeEnvelopeRescisorio}));
}

INSTANTIATE_TEST_SUITE_P(Casos, RescisorioGolden_, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             // Test names may hold only letters, digits and underscores, so
                             // dois-estabelecimentos is registered as dois_estabelecimentos.
                             std::string nome = i.param;
                             for (char& c : nome)
                                 if (c == '-') c = '_';
                             return nome;
                         });

// ---- Runs that do not end in a file -----------------------------------------------

// A library that builds the envelope as the built-in one does but cannot write it.
class TBibliotecaSemGravar final : public IBibliotecaEnvelope {
public:
    // Every call goes to the built-in library except the final write, which returns a fixed
    // non-zero code. The envelope is therefore built as usual and only saving it fails.
    int IniciaEnvelopador(int m, const QString& p) override { return base_->IniciaEnvelopador(m, p); }
    int CriaEnvelopadorHandle() override { return base_->CriaEnvelopadorHandle(); }
    int InsereArquivo(int h, const QString& a, int o, const QString& t) override { return base_->InsereArquivo(h, a, o, t); }
    int EscreveSeloDeEnvio(int h, const QString& c, int i, const QString& v) override {
        return base_->EscreveSeloDeEnvio(h, c, i, v);
    }
    int LeSeloDeEnvio(int h, const QString& c, int i, QString* v) override { return base_->LeSeloDeEnvio(h, c, i, v); }
    int CarregaDadosSelo(int h, const QString& e) override { return base_->CarregaDadosSelo(h, e); }
    int CarregaListaDeArquivos(int h, const QString& e) override { return base_->CarregaListaDeArquivos(h, e); }
    int ValidaEnvelope(const QString& e) override { return base_->ValidaEnvelope(e); }
    int AtualizaMudancasEmEnvelope(int, const QString&, int, int, int) override { return 96; }

private:
    // Each instance builds its own built-in library to forward to.
    std::unique_ptr<IBibliotecaEnvelope> base_ = CriarBibliotecaEnvelopeInterna();
};

// Cancels on the n-th step forward.
class TProgressoCancela final : public TProgresso {
public:
    explicit TProgressoCancela(int passo) : passo_(passo) {}
    void AvancarProgresso(bool) override {
        // Counts every step; with passo 3 the third call cancels. passo 0 never matches, since the
        // count starts at 1, so cases that are not cancelled can pass one too.
        if (++passos_ == passo_) Cancelar();
    }

private:
    int passo_;
    int passos_ = 0;
};

// Each failure leaves no registry row, guia, worker line, stored line or
// stored calculation, and the envelope's path holds what it held before.
TEST_F(Rescisorio_, AFailedRunLeavesTheRegisterAsItWas) {
    // A second link of the first establishment, terminated a week later: its
    // termination-month parcel comes out negative.
    const QStringList vinculoNegativo{
        QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (12345678920, 'OUTRO')"),
        QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                       "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_OPCAO, IC_AVISO_PREVIO, IC_ESTADO_MOVIMENTO, "
                       "DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) VALUES (1, 11222333000181, 12345678920, 1, "
                       "'2000-01-03', 'I1', '2000-01-03', 1, 1, '2005-03-22', 'N')"),
        QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                       "DT_ADMISSAO_VINCULO, VR_REMUNERACAO_RESCISAO, VR_SALDO_RESCISORIO, IC_ORIGEM_SALDO_RESCISORIO) "
                       "VALUES (1, 11222333000181, 12345678920, 1, '2000-01-03', 1000.00, 0, 'E')"),
    };
    // Deletes run in the reverse order of the inserts, child tables first.
    const QStringList semVinculoNegativo{
        QStringLiteral("DELETE FROM SFGTBG06_INFORMACAO_RESCISAO WHERE NU_PIS = 12345678920"),
        QStringLiteral("DELETE FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS = 12345678920"),
        QStringLiteral("DELETE FROM SFGTBG03_EMPREGADO WHERE NU_PIS = 12345678920"),
    };
    struct TCaso {
        const char* nome;
        QString codigo;  // CodigoMensagem; empty for a cancelled run
        QStringList preparar, desfazer;
        bool semGravarEnvelope = false;  // the envelope cannot be written
        int cancelarNoPasso = 0;
        // Written in a separate transaction, so these rows stay after the run's rollback.
        int inconsistencias = 0;  // closing inconsistencies left by the run
    };
    // Cases run in order on the same database; each one undoes its preparation so that the next
    // starts from the same register.
    const TCaso casos[] = {
        // The first link, already calculated and stored, is undone with it.
        {"calculation fails", QStringLiteral("0422"), vinculoNegativo, semVinculoNegativo, false, 0, 1},
        {"envelope not written", QStringLiteral("0491"), {}, {}, true, 0, 0},
        {"cancelled in the links", QString(), {}, {}, false, 3, 0},
        {"cancelled at the end", QString(), {}, {}, false, 4, 0},
        {"no participating link", QStringLiteral("0108"),
         {QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0")},
         {QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1")}, false, 0, 0},
        {"no payment date", QStringLiteral("0062"), {QStringLiteral("DELETE FROM SFGTBG01_ABERTURA_RECOLHIMENTO")},
         {QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                         "VALUES (1, 11444777000161, '2005-06-10')")},
         false, 0, 0},
    };
    ExecutarScript(Db(), kFixtures + QStringLiteral("dois-estabelecimentos/cadastro.sql"));
    const QList<qint64> antes = Vestigios();
    // Nothing is stored before the first case, so antes is seven zeros.
    ASSERT_EQ(antes, QList<qint64>({0, 0, 0, 0, 0, 0, 0}));
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A known content is written first, so the run must put back exactly what the path held.
        Gravar(Envelope(), "envelope anterior");
        for (const QString& sql : caso.preparar) Db().Executar(sql);
        if (caso.semGravarEnvelope)
            DefinirFabricaBibliotecaEnvelope([] { return std::make_unique<TBibliotecaSemGravar>(); });
        // A progress object is passed on every case; with step 0 it never cancels.
        TProgressoCancela progresso(caso.cancelarNoPasso);

        TArqRescisorio a;
        EXPECT_FALSE(Gerar(a, &progresso));
        EXPECT_EQ(a.CodigoMensagem, caso.codigo);
        EXPECT_EQ(Vestigios(), antes);
        // The envelope path must hold its earlier content again even when the run had replaced it
        // before failing.
        EXPECT_EQ(Ler(Envelope()), QByteArray("envelope anterior"));
        EXPECT_EQ(ArquivosDaSaida(), QStringList({kNomeEnvelopeRescisorio}));  // no content file, no work folder
        // A failed or cancelled run must not leave its transaction open.
        EXPECT_FALSE(Db().EmTransacao());
        // Written apart, they outlive the rollback.
        EXPECT_EQ(Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3")),
                  caso.inconsistencias);

        DefinirFabricaBibliotecaEnvelope({});
        // The undo statements run after the factory is cleared, restoring the register the next
        // case expects.
        for (const QString& sql : caso.desfazer) Db().Executar(sql);
    }
}

// A worker line an older run left with the placeholder barcode is rewritten
// and joins the new guia, once; the other workers' lines are new.
TEST_F(Rescisorio_, AWorkerLineLeftWithThePlaceholderIsRewrittenNotDoubled) {
    ExecutarScript(Db(), kFixtures + QStringLiteral("dois-estabelecimentos/cadastro.sql"));
    // The placeholder is the fixed value of the barcode field in the establishment guia layout,
    // written as a typed line, as an older run would have stored it.
    const QString provisoria = GerarLinhaDigitavel(LeiauteGuiaEmpresa().Localizar(QStringLiteral("CodigoBarras")).Fixo);
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG09_GUIA_INDIVIDUAL (CO_BARRAS, NU_PIS_GUIA, DT_ADMISSAO_GUIA, "
                                 "NU_CATEGORIA_GUIA, NO_EMPREGADO) VALUES (") +
                  TextoSQL(provisoria) + QStringLiteral(", 12345678919, '2000-01-03', 1, 'LINHA ANTIGA')"));
    TArqRescisorio a;
    ASSERT_TRUE(Gerar(a)) << a.CodigoMensagem.toStdString();
    // More than one worker is needed so that some lines are new and one is the rewritten old line.
    ASSERT_GT(a.QuantidadeTrabalhadores, 1);
    const QString doArquivo = QStringLiteral("SELECT COUNT(*) FROM SFGTBG09_GUIA_INDIVIDUAL I JOIN SFGTBG08_GUIA_TOTALIZADORA G "
                                             "ON G.CO_BARRAS = I.CO_BARRAS WHERE G.NU_IDENTIFICADOR_ARQUIVO = ") +
                              TextoSQL(a.IdentificadorArquivo);
    // Joining on the barcode counts only lines tied to this file's guias; the count must equal the
    // workers, so the old line is not counted twice.
    EXPECT_EQ(Contar(Db(), doArquivo), a.QuantidadeTrabalhadores);
    EXPECT_EQ(Contar(Db(), doArquivo + QStringLiteral(" AND I.NU_PIS_GUIA = 12345678919 AND I.DT_ADMISSAO_GUIA = "
                                                      "'2000-01-03' AND I.NU_CATEGORIA_GUIA = 1 AND "
                                                      "I.NO_EMPREGADO <> 'LINHA ANTIGA'")),
              1);
    // The whole table holds no more rows than the workers, so the old row was rewritten rather
    // than left beside a new one.
    EXPECT_EQ(Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM SFGTBG09_GUIA_INDIVIDUAL")), a.QuantidadeTrabalhadores);
}

// Without a path, or with one into a missing folder, nothing starts.
TEST_F(Rescisorio_, ThePathComesFirst) {
    ExecutarScript(Db(), kFixtures + QStringLiteral("um-estabelecimento/cadastro.sql"));
    // Three paths fail: an empty one, one inside a folder that does not exist, and the output
    // folder itself, which is a directory. The clocks are set by hand because Gerar would
    // overwrite the path.
    for (const QString& caminho : {QString(), QDir(saida_.path()).filePath(QStringLiteral("falta/GuiaKDVL.KDV")), saida_.path()}) {
        SCOPED_TRACE(caminho.toStdString());
        TArqRescisorio a;
        a.CaminhoEnvelope = caminho;
        a.Relogio = {[] { return kServidor; }, [] { return kLocal; }, &guias_.emissor};
        EXPECT_FALSE(a.Processar());
        EXPECT_EQ(a.CodigoMensagem, QStringLiteral("0491"));
        EXPECT_EQ(Vestigios(), QList<qint64>({0, 0, 0, 0, 0, 0, 0}));
    }
    // Not even an envelope is created when the path is refused.
    EXPECT_TRUE(ArquivosDaSaida().isEmpty());
}

// Inside the caller's transaction (the closing) the run commits nothing: the
// caller commits with its own changes, or rolls back and takes the envelope
// away, putting back what the path held.
TEST_F(Rescisorio_, InsideTheCallersTransaction) {
    ExecutarScript(Db(), kFixtures + QStringLiteral("um-estabelecimento/cadastro.sql"));
    Gravar(Envelope(), "envelope anterior");
    {
        Db().IniciarTransacao();
        TArqRescisorio a;
        ASSERT_TRUE(Gerar(a)) << a.CodigoMensagem.toStdString();
        // The run leaves the caller's transaction open and commits nothing itself.
        EXPECT_TRUE(Db().EmTransacao());
        // The envelope is already on disk before the caller decides to commit or roll back.
        EXPECT_NE(Ler(Envelope()), QByteArray("envelope anterior"));
        Db().Desfazer();
        // After the rollback, DesfazerEnvelope restores the path's earlier content.
        a.DesfazerEnvelope();
        EXPECT_EQ(Ler(Envelope()), QByteArray("envelope anterior"));
        EXPECT_EQ(Vestigios(), QList<qint64>({0, 0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(ArquivosDaSaida(), QStringList({kNomeEnvelopeRescisorio}));
    {
        Db().IniciarTransacao();
        TArqRescisorio a;
        ASSERT_TRUE(Gerar(a)) << a.CodigoMensagem.toStdString();
        // Moves the links on as the closing would, inside the same transaction as the run.
        Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE IC_ESTADO_MOVIMENTO = 1"));
        Db().Confirmar();
        // One guia, one worker line, one registry row, six stored lines, one company row, one
        // worker row and one calculation; the six lines match the file's lines, since the golden
        // test ties that table to the line count.
        EXPECT_EQ(Vestigios(), QList<qint64>({1, 1, 1, 6, 1, 1, 1}));
    }
    EXPECT_EQ(ArquivosDaSaida(), QStringList({kNomeEnvelopeRescisorio}));
    // A zero result means the committed envelope validates.
    EXPECT_TRUE(ValidarEnvelopeZip(Envelope()) == 0);
}

}  // namespace
}  // namespace kdvl::teste
