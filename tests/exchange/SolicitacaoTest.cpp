// The balance request and the resend request: the files they pack (compared
// byte for byte with golden files after extraction from the envelope), their
// registry rows, and what stays after a failure.
#include "BancoTeste.h"
#include "SolicitacaoTeste.h"
#include "core/Mensagens.h"
#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "exchange/ArqFolha.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/EnvelopeZip.h"
#include "exchange/SolicitacaoReenvio.h"
#include "exchange/SolicitacaoSaldo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// A fixed clock, milliseconds included, so the identifiers and the dates written to the registry
// can be predicted.
const QDateTime kMomento(QDate(2026, 3, 5), QTime(14, 30, 15, 123));

// An unreadable file yields an empty array; callers assert that a golden file is not empty.
QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture's tab-separated rows, without comments.
QList<QStringList> Tabela(const QString& caminho) {
    QList<QStringList> linhas;
    for (const QByteArray& l : Ler(caminho).split('\n')) {
        const QString t = QString::fromUtf8(l);
        if (t.trimmed().isEmpty() || t.startsWith(u'#')) continue;
        linhas << t.split(u'\t');
    }
    return linhas;
}

QStringList Casos(const QString& tipo) {
    // Case folders sorted by name, so a case keeps its index, and with it its clock minute, from
    // run to run.
    return QDir(QStringLiteral(KDVL_FIXTURES_DIR "/") + tipo).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class Solicitacao_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        // The envelope's seal carries the responsible party, so one must exist before any request
        // is made.
        InserirResponsavel(Db());
        ASSERT_TRUE(saida_.isValid());
    }
    void TearDown() override {
        // Brings back the default envelope library after SemBiblioteca, so later tests build real
        // envelopes.
        DefinirFabricaBibliotecaEnvelope({});
        TBancoTeste::TearDown();
    }
    int Contar(const QString& tabela) {
        // The table argument may carry a WHERE clause appended to it, as the counts further down
        // do.
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabela)->Campo(QStringLiteral("N")).Inteiro();
    }
    QString Envelope(const QString& nome) const { return QDir(saida_.path()).filePath(nome); }
    // The content file, taken back out of the envelope.
    QByteArray Extrair(const QString& envelope, const QString& nome) {
        QTemporaryDir destino;
        QString codigo;
        // Unpacks the one named entry into a temporary folder, which is deleted on return after
        // the bytes are read; on failure the code explains why.
        EXPECT_TRUE(ExtrairArquivoEnvelope(envelope, QString(), nome, destino.path(), &codigo)) << codigo.toStdString();
        return Ler(QDir(destino.path()).filePath(nome));
    }
    // Nothing but the envelope in the chosen folder, and no scratch left in TEMP.
    void SoEnvelope(const QStringList& esperado) {
        // The exact list of entries must match, so a leftover scratch file or a partial envelope
        // makes the test fail.
        EXPECT_EQ(QDir(saida_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), esperado);
        EXPECT_TRUE(QDir(CaminhoPrograma(QStringLiteral("TEMP"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    static void SemBiblioteca() {
        // A factory that returns no library makes envelope building fail, which the tests expect
        // to show as code 0489.
        DefinirFabricaBibliotecaEnvelope([]() -> std::unique_ptr<IBibliotecaEnvelope> { return nullptr; });
    }

    QTemporaryDir saida_;
};

// Fixture columns are taken by position; value() gives an empty string for a column a row does not
// have.
TArrRegRegistro Registros(const QString& caso) {
    TArrRegRegistro registros;
    for (const QStringList& c : Tabela(QStringLiteral(KDVL_FIXTURES_DIR "/solicitacao-saldo/") + caso + QStringLiteral("/registros.tsv"))) {
        TRegRegistro r;
        r.TipoRegistro = c.value(0);
        r.TipoInscricao = c.value(1);
        r.Inscricao = c.value(2);
        r.Nome = c.value(3);
        r.Pis = c.value(4);
        r.Categoria = c.value(5);
        r.DataAdmissao = c.value(6);
        r.NomeEmpregado = c.value(7);
        registros.push_back(r);
    }
    return registros;
}

}  // namespace

// Each case folder holds the request's input and the file the envelope must carry.
TEST_F(Solicitacao_, BalanceRequestsMatchTheirGoldenFiles) {
    const QStringList casos = Casos(QStringLiteral("solicitacao-saldo"));
    ASSERT_FALSE(casos.isEmpty());
    for (int i = 0; i < casos.size(); ++i) {
        const QString& caso = casos[i];
        SCOPED_TRACE(caso.toStdString());
        const QString pasta = QStringLiteral(KDVL_FIXTURES_DIR "/solicitacao-saldo/") + caso;
        const QString envelope = Envelope(caso + QStringLiteral(".KDV"));
        TSolicitacaoSaldoRecisorio s;
        // Each case a minute apart: two requests never share an identifier.
        const QDateTime momento = kMomento.addSecs(60 * i);
        // Replacing the clock fixes the moment the request stamps on the file, the envelope and
        // the registry.
        s.Relogio = [momento] { return momento; };
        ASSERT_TRUE(s.SolicitarSaldo(envelope, Registros(caso))) << s.CodigoMensagem.toStdString();
        const QByteArray esperado = Ler(pasta + QStringLiteral("/SolicitacaoIS.GR"));
        ASSERT_FALSE(esperado.isEmpty());
        // The unpacked content must equal the golden file byte for byte, line ends included.
        EXPECT_EQ(Extrair(envelope, kArquivoSolicitacaoSaldo), esperado);

        // The identifier stamps the header, the envelope and the registry row.
        const QByteArray cabecalho = esperado.left(67);
        EXPECT_EQ(s.IdentificadorArquivo.toLatin1(), cabecalho.mid(31, 30));
        TConteudoEnvelope conteudo;
        ASSERT_EQ(LerSeloEnvelope(envelope, &conteudo), feNenhuma);
        QStringList campos;
        for (const TCampoSelo& c : conteudo.Campos)
            if (c.Chave.startsWith(kPrefixoCampoNegocio)) campos << c.Chave.mid(kPrefixoCampoNegocio.size()) + u'=' + c.Valor;
        EXPECT_EQ(campos, (QStringList{QStringLiteral("tparquivo=7"), QStringLiteral("tpresponsavel=1"),
                                       QStringLiteral("inscresponsavel=11222333000181"),
                                       QStringLiteral("nomeresponsavel=") + kNomeResponsavel,
                                       QStringLiteral("nra=") + s.IdentificadorArquivo}));
        // The registry row is type 7 and holds the envelope's full path and the day of the fixed
        // moment.
        auto arq = Db().Consultar(QStringLiteral("SELECT NU_ARQUIVO, NM_ARQUIVO, CAST(DT_GERACAO_ARQUIVO AS DATE) AS D "
                                                 "FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                                  s.IdentificadorArquivo + u'\'');
        ASSERT_EQ(arq->Quantidade(), 1);
        EXPECT_EQ(arq->Campo(QStringLiteral("NU_ARQUIVO")).Inteiro(), 7);
        EXPECT_EQ(arq->Campo(QStringLiteral("NM_ARQUIVO")).Texto(), envelope);
        EXPECT_EQ(QDateDeData(arq->Campo(QStringLiteral("D")).Data()), momento.date());
        // The registry keeps the moment, not only the day: it orders the files.
        auto hora = Db().Consultar(QStringLiteral("SELECT DT_GERACAO_ARQUIVO FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = '") +
                                   s.IdentificadorArquivo + u'\'');
        // The comparison is to the second; the milliseconds of kMomento are not checked.
        EXPECT_EQ(QDateTimeDeDataHora(hora->Campo(0).Data()).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                  momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        // One dispatch row per establishment line, one worker row per worker line.
        const int empresas = static_cast<int>(esperado.count("\r\n1"));
        const int trabalhadores = static_cast<int>(esperado.count("\r\n2"));
        EXPECT_EQ(s.QuantidadeEmpresas, empresas);
        EXPECT_EQ(s.QuantidadeTrabalhadores, trabalhadores);
        const QString doArquivo = QStringLiteral(" WHERE NU_IDENTIFICADOR_ARQUIVO = '") + s.IdentificadorArquivo + u'\'';
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG15_ENVIO_EMPRESA") + doArquivo), empresas);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG16_ENVIO_EMPREGADO") + doArquivo), trabalhadores);
    }
    QStringList envelopes;
    // After every case the folder must hold exactly one envelope per case and nothing else.
    for (const QString& caso : casos) envelopes << caso + QStringLiteral(".KDV");
    SoEnvelope(envelopes);
}

// Every line is 67 characters with its sequence at 62-67, and the trailer
// counts the establishment lines, whatever the grouping.
TEST_F(Solicitacao_, BalanceRequestLinesAreNumberedWithoutGaps) {
    TArrRegRegistro registros = Registros(QStringLiteral("dois-estabelecimentos"));
    TSolicitacaoSaldoRecisorio s;
    const QStringList linhas = s.GerarLinhas(registros, kMomento);
    // For this fixture the first characters read "0122129": a header, two establishments with
    // three workers between them, and a trailer.
    ASSERT_EQ(linhas.size(), 7);
    for (int i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].size(), 67);
        EXPECT_EQ(linhas[i].right(6), QString::number(i + 1).rightJustified(6, u'0'));
    }
    EXPECT_EQ(QString(linhas[0][0]) + linhas[1][0] + linhas[2][0] + linhas[3][0] + linhas[4][0] + linhas[5][0] + linhas[6][0],
              QStringLiteral("0122129"));
    // Positions 2-7 of the trailer count the establishment lines: two here.
    EXPECT_EQ(linhas[6].mid(1, 6), QStringLiteral("000002"));
}

// One failed insert spoils the request even when the last insert succeeds:
// the first worker's name does not fit its column.
TEST_F(Solicitacao_, BalanceRequestKeepsNothingWhenAnyInsertFails) {
    TArrRegRegistro registros = Registros(QStringLiteral("dois-estabelecimentos"));
    // A 90-character name is longer than the column that stores it, so that insert fails.
    registros[2].NomeEmpregado = QString(90, u'X');
    TSolicitacaoSaldoRecisorio s;
    s.Relogio = [] { return kMomento; };
    EXPECT_FALSE(s.SolicitarSaldo(Envelope(kEnvelopeSolicitacaoSaldo), registros));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG13_ARQUIVO")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG15_ENVIO_EMPRESA")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG16_ENVIO_EMPREGADO")), 0);
    // Neither the registry rows nor the envelope file remain.
    SoEnvelope({});
}

// An envelope that cannot be built leaves no registry row and gives its code.
TEST_F(Solicitacao_, FailedEnvelopeLeavesNoRowAndGivesTheCode) {
    SemBiblioteca();
    {
        TSolicitacaoSaldoRecisorio s;
        s.Relogio = [] { return kMomento; };
        EXPECT_FALSE(s.SolicitarSaldo(Envelope(kEnvelopeSolicitacaoSaldo), Registros(QStringLiteral("dois-estabelecimentos"))));
        EXPECT_EQ(s.CodigoMensagem, QStringLiteral("0489"));
        EXPECT_TRUE(s.IdentificadorArquivo.isEmpty());
    }
    {
        TSolicitacaoReenvio r;
        r.Relogio = [] { return kMomento; };
        // Adding a guia does not need the envelope library; only saving does.
        ASSERT_TRUE(r.IncluirGuia(QStringLiteral("1"), QStringLiteral("00000000000191"), QStringLiteral("10/03/2026"),
                                  DividirLinhaDigitavel(kLinhaA)));
        EXPECT_FALSE(r.SalvarSolicitacao(Envelope(kEnvelopeSolicitacaoReenvio)));
        EXPECT_EQ(r.CodigoMensagem, QStringLiteral("0489"));
        EXPECT_EQ(r.Guias.size(), 1u);  // the list stays for another try
    }
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG13_ARQUIVO")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG15_ENVIO_EMPRESA")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG16_ENVIO_EMPREGADO")), 0);
    SoEnvelope({});
}

TEST_F(Solicitacao_, EmptyRequestsAreRefused) {
    TSolicitacaoSaldoRecisorio s;
    TArrRegRegistro semTrabalhador = Registros(QStringLiteral("dois-estabelecimentos"));
    // Removing the worker records (type "40") leaves establishments with nothing to request, which
    // is refused with the same code as a resend request with no guias.
    std::erase_if(semTrabalhador, [](const TRegRegistro& r) { return r.TipoRegistro == u"40"; });
    EXPECT_FALSE(s.SolicitarSaldo(Envelope(kEnvelopeSolicitacaoSaldo), semTrabalhador));
    EXPECT_EQ(s.CodigoMensagem, QStringLiteral("0088"));
    TSolicitacaoReenvio r;
    EXPECT_FALSE(r.SalvarSolicitacao(Envelope(kEnvelopeSolicitacaoReenvio)));
    EXPECT_EQ(r.CodigoMensagem, QStringLiteral("0088"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG13_ARQUIVO")), 0);
    SoEnvelope({});
}

TEST_F(Solicitacao_, ResendRequestsMatchTheirGoldenFiles) {
    const QStringList casos = Casos(QStringLiteral("solicitacao-reenvio"));
    ASSERT_FALSE(casos.isEmpty());
    for (int i = 0; i < casos.size(); ++i) {
        const QString& caso = casos[i];
        SCOPED_TRACE(caso.toStdString());
        const QString pasta = QStringLiteral(KDVL_FIXTURES_DIR "/solicitacao-reenvio/") + caso;
        TSolicitacaoReenvio r;
        // One minute apart, as for the balance requests, so no two cases share an identifier.
        const QDateTime momento = kMomento.addSecs(60 * i);
        r.Relogio = [momento] { return momento; };
        const QList<QStringList> guias = Tabela(pasta + QStringLiteral("/guias.tsv"));
        for (const QStringList& g : guias)
            ASSERT_TRUE(r.IncluirGuia(g.value(0), g.value(1), g.value(2), DividirLinhaDigitavel(g.value(3))))
                << r.CodigoMensagem.toStdString();
        const QString envelope = Envelope(caso + QStringLiteral(".KDV"));
        ASSERT_TRUE(r.SalvarSolicitacao(envelope)) << r.CodigoMensagem.toStdString();
        // Success also reports a message code, and the saved guias are removed from the list.
        EXPECT_EQ(r.CodigoMensagem, QStringLiteral("0243"));
        EXPECT_TRUE(r.Guias.empty());
        const QByteArray esperado = Ler(pasta + QStringLiteral("/GuiaKDVL.GR"));
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(Extrair(envelope, kArquivoSolicitacaoReenvio), esperado);
        // In the resend file the identifier lies at offsets 54-83.
        EXPECT_EQ(r.IdentificadorArquivo.toLatin1(), esperado.mid(54, 30));

        // The registry row (type 6) and one dispatch row per guia with its date and 48 digits.
        const QString doArquivo = QStringLiteral(" WHERE NU_IDENTIFICADOR_ARQUIVO = '") + r.IdentificadorArquivo + u'\'';
        EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT NU_ARQUIVO FROM SFGTBG13_ARQUIVO") + doArquivo)
                      ->Campo(QStringLiteral("NU_ARQUIVO")).Inteiro(), 6);
        // The payment date cast to CHAR(10) reads back as yyyy-MM-dd, the form the expected
        // strings are turned into below.
        auto envios = Db().Consultar(QStringLiteral("SELECT NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO, CO_BARRAS_ENVIO_EMPRESA, "
                                                    "CAST(DT_RECOLHIMENTO_ENVIO_EMPRESA AS CHAR(10)) AS D FROM SFGTBG15_ENVIO_EMPRESA") +
                                     doArquivo + QStringLiteral(" ORDER BY CO_BARRAS_ENVIO_EMPRESA"));
        ASSERT_EQ(envios->Quantidade(), guias.size());
        QStringList obtidos, esperados;
        for (envios->Primeiro(); !envios->Fim(); envios->Proximo())
            obtidos << envios->Campo(QStringLiteral("CO_BARRAS_ENVIO_EMPRESA")).Texto() + u' ' +
                           envios->Campo(QStringLiteral("D")).Texto();
        for (const QStringList& g : guias) {
            const QDate d = QDate::fromString(g.value(2), QStringLiteral("dd/MM/yyyy"));
            esperados << g.value(3) + u' ' + d.toString(QStringLiteral("yyyy-MM-dd"));
        }
        // The query sorts by bar code; sorting the expected strings, which begin with the same
        // digits, puts both lists in one order.
        esperados.sort();
        EXPECT_EQ(obtidos, esperados);
    }
}

// IncluirGuia checks in the window's order and names the field to focus.
TEST_F(Solicitacao_, IncluirGuiaRefusesInTheWindowsOrder) {
    struct TCaso {
        const char* nome;
        QString tipo, inscricao, data, linha;
        const char* codigo;  // "" for accepted
        TCampoReenvio foco;
    };
    const QString cnpj = QStringLiteral("11.222.333/0001-81");
    const QString data = QStringLiteral("10/03/2026");
    // The line of kLinhaA with its twelfth character replaced by 9.
    const QString linhaErrada = kLinhaA.left(11) + QStringLiteral("9") + kLinhaA.mid(12);
    // All cases run in order on one request object, so the guia accepted in "accepted" is already
    // there when the same line is offered for another establishment.
    const QList<TCaso> casos{
        {"no type (even with everything else empty)", {}, {}, {}, {}, "0239", TCampoReenvio::Tipo},
        {"no registration", QStringLiteral("1"), {}, data, kLinhaA, "0240", TCampoReenvio::Inscricao},
        {"CNPJ with wrong check digits", QStringLiteral("1"), QStringLiteral("11222333000182"), data, kLinhaA, "0021", TCampoReenvio::Inscricao},
        {"CEI with wrong check digits", QStringLiteral("2"), QStringLiteral("111111111119"), data, kLinhaA, "0018", TCampoReenvio::Inscricao},
        {"a CNPJ given as CEI", QStringLiteral("2"), QStringLiteral("11222333000181"), data, kLinhaA, "0018", TCampoReenvio::Inscricao},
        {"empty date", QStringLiteral("1"), cnpj, {}, kLinhaA, "0063", TCampoReenvio::Data},
        {"blank date of the mask", QStringLiteral("1"), cnpj, QStringLiteral("  /  /    "), kLinhaA, "0063", TCampoReenvio::Data},
        {"not a calendar date", QStringLiteral("1"), cnpj, QStringLiteral("31/02/2026"), kLinhaA, "0063", TCampoReenvio::Data},
        {"incomplete date", QStringLiteral("1"), cnpj, QStringLiteral("10/03/26"), kLinhaA, "0063", TCampoReenvio::Data},
        {"date before 1900", QStringLiteral("1"), cnpj, QStringLiteral("10/03/1899"), kLinhaA, "0063", TCampoReenvio::Data},
        {"no digitable line", QStringLiteral("1"), cnpj, data, {}, "0241", TCampoReenvio::CodigoBarras},
        {"last box empty", QStringLiteral("1"), cnpj, data, kLinhaA.left(47), "0241", TCampoReenvio::CodigoBarras},
        {"a check digit wrong", QStringLiteral("1"), cnpj, data, linhaErrada, "0242", TCampoReenvio::CodigoBarras},
        {"a letter in a box", QStringLiteral("1"), cnpj, data, QStringLiteral("A") + kLinhaA.mid(1), "0242", TCampoReenvio::CodigoBarras},
        {"accepted", QStringLiteral("1"), cnpj, data, kLinhaA, "", TCampoReenvio::Nenhum},
        {"the same line for another establishment", QStringLiteral("2"), QStringLiteral("111111111118"), data, kLinhaA, "0471", TCampoReenvio::CodigoBarras},
        {"another line", QStringLiteral("2"), QStringLiteral("111111111118"), data, kLinhaB, "", TCampoReenvio::Nenhum},
    };
    TSolicitacaoReenvio r;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Preset to a value some cases must overwrite, so a refusal that leaves the focus unset
        // would still be noticed.
        TCampoReenvio foco = TCampoReenvio::Tipo;
        const bool aceito = r.IncluirGuia(c.tipo, c.inscricao, c.data, DividirLinhaDigitavel(c.linha), &foco);
        EXPECT_EQ(aceito, QString::fromLatin1(c.codigo).isEmpty());
        EXPECT_EQ(r.CodigoMensagem, QString::fromLatin1(c.codigo));
        EXPECT_EQ(foco, c.foco);
    }
    // Only the two accepted cases add a guia.
    ASSERT_EQ(r.Guias.size(), 2u);
    // The grid's columns: registration as shown, date, boxes joined by blanks, type, bar code.
    const TGuiaReenvio& g = r.Guias[0];
    // The registration is kept as typed, with its mask, for display, while Inscricao holds the
    // digits only.
    EXPECT_EQ(g.InscricaoFormatada, cnpj);
    EXPECT_EQ(g.DataPagamento, data);
    EXPECT_EQ(g.LinhaDigitavel, DividirLinhaDigitavel(kLinhaA).join(u' '));
    EXPECT_EQ(g.TipoInscricao, 1);
    EXPECT_EQ(g.CodigoBarras, QStringLiteral("85800000012345602392026031006420003600001232"));
    EXPECT_EQ(r.Guias[1].Inscricao, QStringLiteral("111111111118"));
}

// The array a payroll import leaves behind (lines 00, 10, 40, 43..., 90):
// only the records 40 make lines, grouped under their establishment, numbered
// without gaps.
class SolicitacaoFolha_ : public TBancoTeste {};

TEST_F(SolicitacaoFolha_, RequestFromAPayrollImport) {
    PreencherIndicesFicticios(Db(), DataDeQDate(QDate(2025, 2, 10)), false);
    CarregarDataEdital();
    TOpcoesGeradorFolha o;
    // A fixed seed makes the generated payroll, and so the records the import leaves, the same on
    // every run.
    o.Semente = 7;
    o.Estabelecimentos = 3;
    o.TrabalhadoresPorEstabelecimento = 4;
    o.PercentualComplementos = 60;
    o.DataRecolhimento = DataRecolhimentoVigente(Db());
    const QString caminho = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GerarFolha(o));
    }
    TArqFolha folha;
    folha.NomeArquivo = caminho;
    ASSERT_TRUE(folha.Importar());
    // More than five records of other types must be present, so the request is shown to skip them.
    ASSERT_GT(std::count_if(folha.Registros.begin(), folha.Registros.end(),
                            [](const TRegRegistro& r) { return r.TipoRegistro != u"40"; }), 5);

    TSolicitacaoSaldoRecisorio s;
    const QStringList linhas = s.GerarLinhas(folha.Registros, kMomento);
    EXPECT_EQ(s.QuantidadeEmpresas, folha.EstabelecimentosGravados);
    EXPECT_EQ(s.QuantidadeTrabalhadores, folha.VinculosGravados);
    // A header and a trailer, plus one line per establishment and one per worker.
    ASSERT_EQ(linhas.size(), 2 + s.QuantidadeEmpresas + s.QuantidadeTrabalhadores);
    QString empresa;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        EXPECT_EQ(l.size(), 67);
        EXPECT_EQ(l.right(6).toInt(), i + 1);
        // Positions 2-16 carry the establishment's registration; each worker line must repeat that
        // of the last establishment line before it.
        if (l.startsWith(u'1')) empresa = l.mid(1, 15);
        if (l.startsWith(u'2')) {
            EXPECT_EQ(l.mid(1, 15), empresa) << i;  // under its own establishment line
        }
    }
    // The trailer's count agrees with the number of establishment lines.
    EXPECT_EQ(linhas.last().mid(1, 6).toInt(), s.QuantidadeEmpresas);
}
