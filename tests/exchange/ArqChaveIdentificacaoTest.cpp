// The bank's identification-key occurrence file, written by the test from the
// bank's layout table: valid files are stored field for field, each faulty
// file is refused with the code and line of its fault and nothing stored.
#include "BancoTeste.h"
#include "OcorrenciaChaveTeste.h"

#include "core/Datas.h"
#include "core/Sistema.h"
#include "exchange/ArqChaveIdentificacao.h"
#include "exchange/Arquivo.h"
#include "exchange/OcorrenciaChave.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace kdvl::teste {
namespace {

using namespace ocorrencia;

// Each helper writes lines to OCORRENCIA.GR in the fixture folder and processes them with the
// import date 2025-02-12, the date later checked as DataRetorno.
class ChaveIdentificacao_ : public TBancoTeste {
protected:
    QString Gravar(const QStringList& linhas) {
        const QString caminho = QDir(Pasta()).filePath(QStringLiteral("OCORRENCIA.GR"));
        // EXPECT is used rather than ASSERT because gtest's fatal assertions only compile in
        // functions returning void.
        EXPECT_TRUE(GravarLinhas(caminho, linhas));
        return caminho;
    }
    bool Carregar(const QStringList& linhas, TArqChaveIdentificacao& arq) {
        arq.NomeArquivo = Gravar(linhas);
        arq.DataImportacao = DataDeQDate(QDate(2025, 2, 12));
        return arq.Processar();
    }
    // Counting a table's rows lets tests prove that a refused file stored nothing.
    qint64 Contar(const char* tabela) {
        auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela));
        ds->Primeiro();
        return ds->Campo(0).Inteiro64();
    }
    // The first inconsistency of kind 4: "code line".
    QString PrimeiraInconsistencia() {
        // The code is zero-padded to four digits and a null line number prints as 0, which is why
        // an empty file reads "0720 0".
        auto ds = Db().Consultar(QStringLiteral("SELECT NU_MENSAGEM, NU_LINHA_ERRO FROM SFGTBG18_INCONSISTENCIA_ARQUIVO "
                                                "WHERE NU_ARQUIVO = 4 ORDER BY NU_INCONSISTENCIA"));
        ds->Primeiro();
        if (ds->Fim()) return QStringLiteral("(none)");
        return QStringLiteral("%1 %2").arg(ds->Campo(0).Inteiro(), 4, 10, QChar(u'0')).arg(ds->Campo(1).Nulo() ? 0 : ds->Campo(1).Inteiro());
    }
};

TEST_F(ChaveIdentificacao_, StoresEveryFieldAsTheFileGivesIt) {
    const TResponsavel r;
    TEmpresa e;
    // The 39-character company name is expected back cut to 30 characters and trimmed.
    e.nome = QStringLiteral("INDUSTRIA DE PECAS E COMPONENTES DO SUL");  // 39 characters: 30 stored
    TTrabalhador t23, t22;
    t22.pis = Pis(2);
    t22.nome = QStringLiteral("MARIA APARECIDA DOS SANTOS FERREIRA LIMA");  // all 40 positions
    t22.chave = QStringLiteral("1234567890123456789012");
    t22.codigoTrabalhador = QStringLiteral("00000000007");
    t22.texto = QString(339, u'X').replace(0, 6, QStringLiteral("CHAVE "));
    // The last argument of Linha is the record's sequence in the file, kept as LinhaEmpresa and
    // LinhaEmpregado. The lines are header 1, establishment 2, and workers 3 and 4.
    const QStringList linhas{Linha(r, 1), Linha(r, e, 2), Linha(r, e, t23, 3), Linha(r, e, t22, 4)};
    TArqChaveIdentificacao arq;
    ASSERT_TRUE(Carregar(linhas, arq)) << arq.CodigoMensagem.toStdString();
    ASSERT_EQ(arq.Importacoes.size(), 1);
    EXPECT_EQ(arq.EmpresasGravadas, 1);
    EXPECT_EQ(arq.TrabalhadoresGravados, 2);

    TResponsavelHmlgo resp;
    ASSERT_TRUE(resp.Listar());
    ASSERT_EQ(resp.Linhas.size(), 1u);
    const TLinhaResponsavelHmlgo& lr = resp.Linhas[0];
    EXPECT_EQ(lr.NumeroImportacao, arq.Importacoes[0]);
    EXPECT_EQ(lr.TipoInscricao, 1);
    EXPECT_EQ(lr.Inscricao, 11222333000181LL);
    EXPECT_EQ(lr.RazaoSocial, r.nome);
    EXPECT_EQ(QDateDeData(lr.DataRetorno), QDate(2025, 2, 12));
    EXPECT_EQ(lr.CodigoOcorrencia, r.codigo);
    EXPECT_EQ(lr.DescricaoOcorrencia, r.texto);
    EXPECT_EQ(lr.EstadoHomologacao, QStringLiteral("1"));

    TEmpresaHmlgo& emp = resp.Empresas();
    // The establishment is found through the load's import number. Its sequence 2 is then the key
    // for listing its workers.
    ASSERT_TRUE(emp.ListarPorImportacao(lr.NumeroImportacao));
    ASSERT_EQ(emp.Linhas.size(), 1u);
    const TLinhaEmpresaHmlgo& le = emp.Linhas[0];
    EXPECT_EQ(le.LinhaEmpresa, 2);
    EXPECT_EQ(le.IdentificadorGuia, 98765432109876543LL);
    EXPECT_EQ(le.CodigoEstabelecimento, 12345678901234LL);
    EXPECT_EQ(le.TipoInscricao, 1);
    EXPECT_EQ(le.Inscricao, 44555666000181LL);
    EXPECT_EQ(le.RazaoSocial, e.nome.left(30).trimmed());
    EXPECT_EQ(le.DescricaoOcorrencia, e.texto);

    TEmpregadoHmlgo& trab = emp.Empregados();
    ASSERT_TRUE(trab.ListarPorEmpresa(lr.NumeroImportacao, 2));
    ASSERT_EQ(trab.Linhas.size(), 2u);
    const TLinhaEmpregadoHmlgo& a = trab.Linhas[0];
    EXPECT_EQ(a.Pis, t23.pis.toLongLong());
    EXPECT_EQ(QDateDeData(a.DataAdmissao), QDate(2020, 1, 15));
    EXPECT_EQ(a.Categoria, 1);
    EXPECT_EQ(a.CodigoTrabalhador, 98765432101LL);  // whole, beyond 32 bits
    EXPECT_EQ(a.LinhaEmpregado, 3);
    EXPECT_EQ(a.LinhaEmpresa, 2);
    EXPECT_EQ(a.IdentificadorGuia, 98765432109876543LL);
    EXPECT_EQ(a.CodigoEstabelecimento, 12345678901234LL);
    EXPECT_EQ(a.Nome, t23.nome);
    EXPECT_EQ(a.CodigoMovimentacao, QStringLiteral("I1"));
    EXPECT_EQ(QDateDeData(a.DataMovimentacao), QDate(2025, 1, 10));
    EXPECT_EQ(a.CodigoSaque, QStringLiteral("01"));
    EXPECT_EQ(a.ChaveIdentificacao, t23.chave);
    EXPECT_EQ(QDateDeData(a.DataValidadeGuia), QDate(2025, 2, 20));
    EXPECT_EQ(a.BaseDados, QStringLiteral("01"));
    EXPECT_EQ(a.CodigoOcorrencia, QStringLiteral("0100"));
    EXPECT_EQ(a.DescricaoOcorrencia, t23.texto);
    const TLinhaEmpregadoHmlgo& b = trab.Linhas[1];
    EXPECT_EQ(b.Nome, t22.nome);  // the name ends at position 93
    EXPECT_EQ(b.ChaveIdentificacao, t22.chave);
    // "00000000007" is stored as the number 7, without its leading zeros.
    EXPECT_EQ(b.CodigoTrabalhador, 7);
    EXPECT_EQ(b.DescricaoOcorrencia, t22.texto);
    // The printed key is grouped from the right as 2, 8 and 11 digits with the rest in front. The
    // 22 characters of t22's key therefore leave a single leading digit, giving
    // "1-23456789012-34567890-12".
    EXPECT_EQ(ChaveIdentificacaoImpressa(a.ChaveIdentificacao), QStringLiteral("12-34567890123-45678901-23"));
    EXPECT_EQ(ChaveIdentificacaoImpressa(b.ChaveIdentificacao), QStringLiteral("1-23456789012-34567890-12"));

    // Listing by PIS refills Linhas with that one worker only.
    ASSERT_TRUE(trab.ListarPorPis(t22.pis.toLongLong()));
    ASSERT_EQ(trab.Linhas.size(), 1u);
    EXPECT_EQ(trab.Linhas[0].Nome, t22.nome);
}

// Valid files of several shapes and what each stores.
TEST_F(ChaveIdentificacao_, ValidFilesLoad) {
    // Each case names a file builder and the expected counts of loads, establishments and workers
    // it stores.
    struct TCaso {
        const char* nome;
        std::function<QStringList()> arquivo;
        int importacoes, empresas, trabalhadores;
    };
    const TCaso casos[] = {
        {"two headers are two loads",
         [] {
             QStringList l = Arquivo(1, 1);
             TResponsavel r2;
             r2.inscricao = QStringLiteral("11444777000161");
             TEmpresa e;
             // A second header with its own inscription starts a second load, and its records
             // number again from 1. The row expects 2 loads, 2 establishments and 2 workers in
             // all.
             l << Linha(r2, 1) << Linha(r2, e, 2) << Linha(r2, e, TTrabalhador{}, 3);
             return l;
         },
         2, 2, 2},
        {"a rejected file: codes and texts, no keys",
         [] {
             // A rejected header still loads, along with an establishment code and a worker with
             // no key, zero validity and no worker code.
             TResponsavel r;
             r.estado = QStringLiteral("2");
             r.codigo = QStringLiteral("0031");
             r.texto = QStringLiteral("ARQUIVO REJEITADO MOTIVO: PROCURACAO VENCIDA");
             TEmpresa e;
             e.codigo = QStringLiteral("0032");
             TTrabalhador t;
             t.chave.clear();
             t.validade = QStringLiteral("00000000");
             t.codigoTrabalhador.clear();
             t.codigo = QStringLiteral("0207");
             t.texto = QStringLiteral("TRABALHADOR NAO LOCALIZADO");
             return QStringList{Linha(r, 1), Linha(r, e, 2), Linha(r, e, t, 3)};
         },
         1, 1, 1},
        {"without power of attorney, no establishment",
         [] {
             // A header whose state is 0 is a complete load by itself.
             TResponsavel r;
             r.estado = QStringLiteral("0");
             return QStringList{Linha(r, 1)};
         },
         1, 0, 0},
        {"several establishments, a blank line at the end",
         [] { return Arquivo(3, 4) << QString(); }, 1, 3, 12},
        {"blanks after the sequence number",
         [] {
             QStringList l = Arquivo(1, 1);
             // The last record ends with digits: only what follows them may be cut.
             for (QString& s : l) s += QStringLiteral("   ");
             return l;
         },
         1, 1, 1},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The three tables are emptied before each case so every case's counts start from zero.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG21_EMPREGADO_HMLGO"));
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG20_EMPRESA_HMLGO"));
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG19_RESPONSAVEL_HMLGO"));
        TArqChaveIdentificacao arq;
        EXPECT_TRUE(Carregar(c.arquivo(), arq)) << arq.CodigoMensagem.toStdString() << " " << PrimeiraInconsistencia().toStdString();
        EXPECT_EQ(arq.Importacoes.size(), c.importacoes);
        EXPECT_EQ(Contar("SFGTBG19_RESPONSAVEL_HMLGO"), c.importacoes);
        EXPECT_EQ(Contar("SFGTBG20_EMPRESA_HMLGO"), c.empresas);
        EXPECT_EQ(Contar("SFGTBG21_EMPREGADO_HMLGO"), c.trabalhadores);
        EXPECT_EQ(PrimeiraInconsistencia().toStdString(), "(none)");
    }
}

// One fault per file: refused with its code at its line, nothing stored.
TEST_F(ChaveIdentificacao_, FaultyFilesAreRefusedWithTheirCodeAndLine) {
    struct TCaso {
        const char* nome;
        std::function<void(QStringList&)> estragar;
        const char* esperado;  // "code line"
    };
    auto em = [](int linha, int pos, int tam, const char* valor) {
        return [=](QStringList& l) { Por(l[linha], pos, tam, QString::fromUtf8(valor)); };
    };
    const TCaso casos[] = {
        {"a record of type 90", [](QStringList& l) { l << QStringLiteral("90").leftJustified(500, u'9'); }, "0113 5"},
        {"a short line", [](QStringList& l) { l[2].chop(1); }, "0410 3"},
        {"a long line", [](QStringList& l) { l[1] += u'X'; }, "0410 2"},
        {"header inscription type 3", em(0, 3, 1, "3"), "0129 1"},
        {"establishment inscription type not a digit", em(1, 18, 1, "X"), "0011 2"},
        {"establishment CNPJ with a wrong check digit", em(1, 19, 14, "44555666000182"), "0021 2"},
        {"worker inscription with a letter", em(2, 19, 14, "4455566600018A"), "0011 3"},
        {"PIS with a wrong check digit", em(3, 33, 11, "10000000019"), "0109 4"},
        {"PIS with a letter", em(3, 33, 11, "1000000001X"), "0011 4"},
        {"admission 31 February", em(2, 44, 8, "20250231"), "0212 3"},
        {"admission before 1900", em(2, 44, 8, "18991231"), "0043 3"},
        {"admission blank", em(2, 44, 8, "        "), "0212 3"},
        {"category with letters", em(2, 52, 2, "AB"), "0011 3"},
        {"responsible name blank", em(0, 18, 30, ""), "0177 1"},
        {"establishment name with signs", em(1, 33, 30, "@@ LOJA"), "0177 2"},
        {"application code a letter", em(0, 68, 1, "X"), "0011 1"},
        {"header state 9", em(0, 150, 1, "9"), "0724 1"},
        {"header message code letters", em(0, 151, 4, "AB12"), "0011 1"},
        {"establishment code with a letter", em(1, 73, 14, "1234567890123X"), "0011 2"},
        {"guia identifier blank", em(1, 87, 17, ""), "0011 2"},
        {"worker name with digits", em(3, 54, 40, "JOSE 2"), "0093 4"},
        {"movement date 30 February", em(2, 107, 8, "20250230"), "0212 3"},
        {"movement date before 1900", em(2, 107, 8, "18500101"), "0043 3"},
        {"validity date 31 April", em(3, 142, 8, "20250431"), "0212 4"},
        {"worker code with letters", em(3, 94, 11, "ABC"), "0011 4"},
        {"worker message code letters", em(3, 153, 4, "X"), "0011 4"},
        {"sequence number with a letter", em(3, 496, 5, "0000A"), "0011 4"},
        {"repeated establishment sequence",
         [](QStringList& l) {
             QString e = l[1];
             l << e;
         },
         "0723 5"},
        {"no header first", [](QStringList& l) { l.removeFirst(); }, "0721 1"},
        {"a worker before any establishment", [](QStringList& l) { l.removeAt(1); }, "0722 2"},
        {"a worker of a second header before its establishment",
         [](QStringList& l) {
             const QString trabalhador = l[2];
             l << l[0] << trabalhador;
         },
         "0722 6"},
        {"an empty file", [](QStringList& l) { l.clear(); }, "0720 0"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Tables are not emptied between these cases, so each zero count shows the refused load
        // stored nothing, not even its header.
        QStringList linhas = Arquivo(1, 2);
        c.estragar(linhas);
        TArqChaveIdentificacao arq;
        EXPECT_FALSE(Carregar(linhas, arq));
        EXPECT_EQ(PrimeiraInconsistencia().toStdString(), c.esperado);
        EXPECT_EQ(arq.CodigoMensagem, QString::fromUtf8(c.esperado).left(4));
        EXPECT_TRUE(arq.Importacoes.isEmpty());
        EXPECT_EQ(Contar("SFGTBG19_RESPONSAVEL_HMLGO"), 0);
        EXPECT_EQ(Contar("SFGTBG20_EMPRESA_HMLGO"), 0);
        EXPECT_EQ(Contar("SFGTBG21_EMPREGADO_HMLGO"), 0);
    }
}

// A missing file gives 0151, and the folder itself given as the file gives 0542.
TEST_F(ChaveIdentificacao_, AFileThatCannotBeReadIsRefused) {
    TArqChaveIdentificacao arq;
    arq.NomeArquivo = QDir(Pasta()).filePath(QStringLiteral("nao-existe.GR"));
    EXPECT_FALSE(arq.Processar());
    EXPECT_EQ(arq.CodigoMensagem, QStringLiteral("0151"));
    arq.NomeArquivo = Pasta();
    EXPECT_FALSE(arq.Processar());
    EXPECT_EQ(arq.CodigoMensagem, QStringLiteral("0542"));
}

TEST_F(ChaveIdentificacao_, InconsistenciesCarryTheKeysOfTheirLoad) {
    // The first load is valid, but the bad admission in the second refuses the whole file.
    QStringList linhas = Arquivo(1, 1);
    TResponsavel r2;
    r2.inscricao = QStringLiteral("11444777000161");
    r2.nome = QStringLiteral("SEGUNDO RESPONSAVEL");
    TEmpresa e;
    TTrabalhador t;
    t.admissao = QStringLiteral("20250231");
    linhas << Linha(r2, 1) << Linha(r2, e, 2) << Linha(r2, e, t, 3);
    TArqChaveIdentificacao arq;
    ASSERT_FALSE(Carregar(linhas, arq));
    auto ds = Db().Consultar(QStringLiteral("SELECT NU_INSCRICAO_RSPNL_INCNA, NO_RAZAO_SOCIAL_RSPNL_INCNA, NU_INSCRICAO_EMPRESA, "
                                            "CO_PIS_INCONSISTENCIA, NO_EMPREGADO, CO_REGISTRO, DE_CONTEUDO_CAMPO "
                                            "FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 4"));
    ds->Primeiro();
    ASSERT_FALSE(ds->Fim());
    // The inconsistency row carries the inscriptions and names of the second load's responsible,
    // establishment and worker, not those of the first load.
    EXPECT_EQ(ds->Campo(0).Texto(), r2.inscricao);
    EXPECT_EQ(ds->Campo(1).Texto(), r2.nome);
    EXPECT_EQ(ds->Campo(2).Texto(), e.inscricao);
    EXPECT_EQ(ds->Campo(3).Texto(), t.pis);
    EXPECT_EQ(ds->Campo(4).Texto(), t.nome);
    EXPECT_EQ(ds->Campo(5).Texto(), QStringLiteral("40"));
    // The stored content names the field and its raw value, and it is compared after trimming.
    EXPECT_EQ(ds->Campo(6).Texto().trimmed(), QStringLiteral("Data de Admissão: 20250231"));
}

// Loading one file twice gives two distinct import numbers, and 2 loads × 2 establishments × 2
// workers makes 8 worker rows.
TEST_F(ChaveIdentificacao_, TheSameFileTwiceMakesTwoLoadsAndDeletingOneTakesItsRows) {
    const QStringList linhas = Arquivo(2, 2);
    TArqChaveIdentificacao a, b;
    ASSERT_TRUE(Carregar(linhas, a));
    ASSERT_TRUE(Carregar(linhas, b));
    ASSERT_EQ(a.Importacoes.size(), 1);
    ASSERT_EQ(b.Importacoes.size(), 1);
    EXPECT_NE(a.Importacoes[0], b.Importacoes[0]);
    EXPECT_EQ(Contar("SFGTBG21_EMPREGADO_HMLGO"), 8);

    TResponsavelHmlgo resp;
    // Deleting one import takes its responsible row, its 2 establishments and their 4 workers.
    ASSERT_TRUE(resp.Excluir(a.Importacoes[0])) << resp.CodigoMensagem.toStdString();
    EXPECT_EQ(Contar("SFGTBG19_RESPONSAVEL_HMLGO"), 1);
    EXPECT_EQ(Contar("SFGTBG20_EMPRESA_HMLGO"), 2);
    EXPECT_EQ(Contar("SFGTBG21_EMPREGADO_HMLGO"), 4);
    // A second delete of the same number fails but leaves CodigoMensagem empty.
    EXPECT_FALSE(resp.Excluir(a.Importacoes[0]));  // no longer there
    EXPECT_TRUE(resp.CodigoMensagem.isEmpty());

    // One establishment of the other load, with its workers.
    ASSERT_TRUE(resp.Empresas().ExcluirLinha(b.Importacoes[0], 2));
    EXPECT_EQ(Contar("SFGTBG20_EMPRESA_HMLGO"), 1);
    EXPECT_EQ(Contar("SFGTBG21_EMPREGADO_HMLGO"), 2);
}

TEST_F(ChaveIdentificacao_, AFailedInsertRollsBackLogsAndRecords0144) {
    Db().Executar(QStringLiteral("CREATE EXCEPTION E_TESTE_OCORRENCIA 'recusado pelo teste'"));
    Db().Confirmar();
    Db().Executar(QStringLiteral("CREATE TRIGGER T_TESTE_OCORRENCIA FOR SFGTBG21_EMPREGADO_HMLGO BEFORE INSERT AS "
                                 "BEGIN IF (NEW.NU_LINHA_ARQUIVO_EMPREGADO = 4) THEN EXCEPTION E_TESTE_OCORRENCIA; END"));
    Db().Confirmar();
    TArqChaveIdentificacao arq;
    EXPECT_FALSE(Carregar(Arquivo(1, 3), arq));
    EXPECT_EQ(arq.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_EQ(PrimeiraInconsistencia().toStdString(), "0144 4");
    EXPECT_EQ(Contar("SFGTBG19_RESPONSAVEL_HMLGO"), 0);
    EXPECT_EQ(Contar("SFGTBG21_EMPREGADO_HMLGO"), 0);
    QFile log(QDir(PastaPrograma()).filePath(QStringLiteral("LogErro.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("recusado pelo teste"));
}

}  // namespace
}  // namespace kdvl::teste
