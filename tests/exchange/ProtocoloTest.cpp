// The registry of generated files and its detail tables.
#include "BancoTeste.h"
#include "exchange/IdentificadorArquivo.h"
#include "exchange/Protocolo.h"

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }
double Momento(int a, int m, int d, int h, int mi, int s) {
    return DataHoraDeQDateTime(QDateTime(QDate(a, m, d), QTime(h, mi, s)));
}

class Protocolo_ : public TBancoTeste {
protected:
    bool Registrar(const QString& id, int tipo, double geracao = DataNula) {
        TProtocolo p;
        p.IdentificadorArquivo = id;
        p.TipoArquivo = tipo;
        p.DataGeracao = geracao;
        return p.Incluir();
    }
    QString Valor(const QString& sql) {
        auto ds = Db().Consultar(sql);
        if (ds->Quantidade() == 0) return QStringLiteral("<nenhuma>");
        return ds->Campo(0).Nulo() ? QStringLiteral("<null>") : ds->Campo(0).Texto();
    }
};

}  // namespace

TEST_F(Protocolo_, CreationDefaults) {
    TProtocolo p;
    EXPECT_EQ(p.IdentificadorArquivo, QStringLiteral("1"));
    EXPECT_EQ(p.DataEnvioProtocolo, DataNula);
    EXPECT_EQ(p.DataGeracao, DataNula);
    EXPECT_EQ(p.TipoArquivo, 0);
    EXPECT_TRUE(p.Protocolo.isEmpty());
}

TEST_F(Protocolo_, IncludeLocateChangeDelete) {
    TProtocolo p;
    p.IdentificadorArquivo = QStringLiteral("200903051407090450000000004464");
    p.DescricaoArquivo = QStringLiteral("Solicitação de Saldo Rescisório");  // type found by its description
    p.NomeArquivo = QStringLiteral("/arquivos/SolicitacaoIS.GR");
    p.DataGeracao = Momento(2009, 3, 5, 14, 7, 9);
    ASSERT_TRUE(p.Incluir());
    EXPECT_EQ(p.TipoArquivo, 7);
    EXPECT_FALSE(p.Incluir());  // the same identifier twice

    TProtocolo l;
    l.IdentificadorArquivo = p.IdentificadorArquivo;
    ASSERT_TRUE(l.Localizar());
    EXPECT_EQ(l.TipoArquivo, 7);
    EXPECT_EQ(l.DescricaoArquivo, QStringLiteral("Solicitação de Saldo Rescisório"));
    EXPECT_EQ(l.NomeArquivo, p.NomeArquivo);
    EXPECT_EQ(l.DataGeracao, p.DataGeracao);
    EXPECT_EQ(l.DataEnvioProtocolo, DataNula);
    EXPECT_TRUE(l.ArquivoValido.isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CO_PROTOCOLO FROM SFGTBG13_ARQUIVO")), QString());

    // The receipt: protocol and send date (stored as a date only).
    l.Protocolo = QStringLiteral("PRT-0001");
    l.DataEnvioProtocolo = Momento(2009, 3, 6, 10, 30, 0);
    l.ArquivoAtendido = QStringLiteral("S");
    ASSERT_TRUE(l.Alterar());
    TProtocolo m;
    m.IdentificadorArquivo = p.IdentificadorArquivo;
    ASSERT_TRUE(m.Localizar());
    EXPECT_EQ(m.Protocolo, QStringLiteral("PRT-0001"));
    EXPECT_EQ(m.DataEnvioProtocolo, Dia(2009, 3, 6));
    EXPECT_EQ(m.DataGeracao, p.DataGeracao);
    EXPECT_EQ(m.ArquivoAtendido, QStringLiteral("S"));

    TProtocolo desconhecido;
    desconhecido.IdentificadorArquivo = QStringLiteral("999");
    EXPECT_FALSE(desconhecido.Localizar());
    EXPECT_FALSE(desconhecido.Excluir());
    desconhecido.IdentificadorArquivo = QStringLiteral("  ");
    EXPECT_FALSE(desconhecido.Localizar());

    EXPECT_TRUE(m.Excluir());
    EXPECT_FALSE(m.Localizar());
    EXPECT_FALSE(m.Excluir());
}

TEST_F(Protocolo_, ListByTypesOrderedByDescription) {
    int n = 0;
    for (int t : {1, 2, 3, 6, 7, 9, 7}) ASSERT_TRUE(Registrar(QStringLiteral("ID%1").arg(++n), t));
    TProtocolo p;
    ASSERT_TRUE(p.ListarPorTipos({3, 6, 7, 9}));
    QList<int> tipos;
    for (p.Primeiro(); !p.Fim(); p.Proximo()) tipos << p.TipoArquivo;
    // Recolhimento Rescisório, Recolhimento Rescisório de Versão Anterior,
    // Solicitação de Reenvio ..., Solicitação de Saldo Rescisório.
    EXPECT_EQ(tipos, (QList<int>{3, 9, 6, 7, 7}));
    ASSERT_TRUE(p.ListarPorTipos({2}));
    EXPECT_EQ(p.Quantidade(), 1);
    EXPECT_EQ(p.TipoArquivo, 2);  // first row loaded
    ASSERT_TRUE(p.ListarPorTipos({}));
    EXPECT_EQ(p.Quantidade(), 0);
}

TEST_F(Protocolo_, MarkValidity) {
    ASSERT_TRUE(Registrar(QStringLiteral("A"), 7, Momento(2009, 1, 1, 8, 0, 0)));
    TProtocolo p;
    p.IdentificadorArquivo = QStringLiteral("A");
    ASSERT_TRUE(p.MarcarValidade(true, Momento(2009, 3, 5, 14, 7, 9)));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ARQUIVO_VALIDO FROM SFGTBG13_ARQUIVO")), QStringLiteral("S"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DT_GERACAO_ARQUIVO FROM SFGTBG13_ARQUIVO")), QStringLiteral("05/03/2009 14:07:09"));

    // Without a moment the generation moment stays, to the second, and an
    // empty protocol stays empty (not NULL).
    ASSERT_TRUE(p.MarcarValidade(false, 0));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ARQUIVO_VALIDO FROM SFGTBG13_ARQUIVO")), QStringLiteral("N"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DT_GERACAO_ARQUIVO FROM SFGTBG13_ARQUIVO")), QStringLiteral("05/03/2009 14:07:09"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG13_ARQUIVO WHERE CO_PROTOCOLO IS NULL")), QStringLiteral("0"));

    p.IdentificadorArquivo = QStringLiteral("B");
    EXPECT_FALSE(p.MarcarValidade(true, 0));
}

TEST_F(Protocolo_, StoredLinesOfAGuiaFile) {
    TProtocolo p;
    EXPECT_FALSE(p.OcorrenciaGuiaCompleta(QStringLiteral("A")));
    // Inserted out of order: the check goes by line number.
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("90999")));
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("00 D'ÁVILA  ")));
    EXPECT_TRUE(p.OcorrenciaGuiaCompleta(QStringLiteral("A")));
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("10abc")));
    EXPECT_TRUE(p.OcorrenciaGuiaCompleta(QStringLiteral("A")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DE_LINHA_ARQUIVO FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_LINHA = 1")),
              QStringLiteral("00 D'ÁVILA  "));

    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("00x")));
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("80x")));
    EXPECT_FALSE(p.OcorrenciaGuiaCompleta(QStringLiteral("B")));  // no trailer
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("10x")));
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("90x")));
    EXPECT_FALSE(p.OcorrenciaGuiaCompleta(QStringLiteral("C")));  // no header
    ASSERT_TRUE(p.IncluirOcorrenciaGuia(QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("   ")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DE_LINHA_ARQUIVO FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_IDENTIFICADOR_ARQUIVO = 'D'")),
              QStringLiteral("<null>"));

    // The line number is written unquoted: only a number is accepted.
    EXPECT_FALSE(p.IncluirOcorrenciaGuia(QStringLiteral("E"), QStringLiteral("1, 'x'); DELETE FROM SFGTBG13_ARQUIVO; --"),
                                         QStringLiteral("00")));
    EXPECT_FALSE(p.IncluirOcorrenciaGuia(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("00")));  // duplicate line
}

TEST_F(Protocolo_, EstablishmentTotalsAreTheSumOfTheirWorkersInCents) {
    const QString id = QStringLiteral("F1");
    TProtocolo p;
    p.IdentificadorArquivo = id;
    EXPECT_FALSE(p.TotalizarEnvioEmpresas());  // nothing to total

    const double pagamento = Dia(2009, 3, 10);
    ASSERT_TRUE(p.IncluirEnvioEmpresa(id, 1, pagamento, {}, 0, QStringLiteral("EMPRESA UM"), QStringLiteral("11111111000111")));
    ASSERT_TRUE(p.IncluirEnvioEmpresa(id, 2, pagamento, {}, 0, QStringLiteral("OBRA DOIS"), QStringLiteral("222222222222")));
    ASSERT_TRUE(p.IncluirEnvioEmpresa(id, 1, pagamento, {}, 0, QStringLiteral("SEM EMPREGADOS"), QStringLiteral("33333333000133")));
    ASSERT_TRUE(p.IncluirEnvioEmpresa(QStringLiteral("F2"), 1, pagamento, {}, 0, QStringLiteral("OUTRO ARQUIVO"), QStringLiteral("11111111000111")));
    const double adm = Dia(2001, 2, 1);
    const double mov = Dia(2009, 2, 27);
    // Three workers whose cents add up exactly (0.1 + 0.2 is not 0.3 in binary).
    ASSERT_TRUE(p.IncluirEnvioEmpregado(id, 1, 0.10, QStringLiteral("I1"), mov, QStringLiteral("ANA"), QStringLiteral("10000000001"),
                                        QStringLiteral("11111111000111"), 1, adm));
    ASSERT_TRUE(p.IncluirEnvioEmpregado(id, 1, 0.20, QStringLiteral("I1"), mov, QStringLiteral("BIA"), QStringLiteral("10000000002"),
                                        QStringLiteral("11111111000111"), 1, adm));
    ASSERT_TRUE(p.IncluirEnvioEmpregado(id, 1, 1234567.89, QStringLiteral("I1"), mov, QStringLiteral("CAIO"), QStringLiteral("10000000003"),
                                        QStringLiteral("11111111000111"), 1, adm));
    ASSERT_TRUE(p.IncluirEnvioEmpregado(id, 2, 99.99, QStringLiteral("J"), DataNula, QStringLiteral("DUDA"), QStringLiteral("10000000004"),
                                        QStringLiteral("222222222222"), 1, adm));
    // A worker row of another establishment type with the same number does not count.
    ASSERT_TRUE(p.IncluirEnvioEmpregado(id, 2, 500, {}, 0, QStringLiteral("EVA"), QStringLiteral("10000000005"),
                                        QStringLiteral("11111111000111"), 1, adm));
    ASSERT_TRUE(p.IncluirEnvioEmpregado(QStringLiteral("F2"), 1, 7, {}, 0, QStringLiteral("FABIO"), QStringLiteral("10000000006"),
                                        QStringLiteral("11111111000111"), 1, adm));
    // The same establishment row twice must not double its total.
    ASSERT_TRUE(p.IncluirEnvioEmpresa(id, 2, pagamento, {}, 0, QStringLiteral("OBRA DOIS"), QStringLiteral("222222222222")));

    ASSERT_TRUE(p.TotalizarEnvioEmpresas());
    auto total = [&](const QString& arquivo, const QString& inscricao) {
        return Valor(QStringLiteral("SELECT MAX(VR_TOTAL_RECOLHIDO) FROM SFGTBG15_ENVIO_EMPRESA WHERE NU_IDENTIFICADOR_ARQUIVO = '%1' "
                                    "AND NU_INSCRICAO_ENVIO = %2 AND NU_TIPO_INSCRICAO_ENVIO = %3")
                         .arg(arquivo, inscricao, inscricao.size() == 12 ? QStringLiteral("2") : QStringLiteral("1")));
    };
    EXPECT_EQ(total(id, QStringLiteral("11111111000111")), QStringLiteral("1234568,19"));
    EXPECT_EQ(total(id, QStringLiteral("222222222222")), QStringLiteral("99,99"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG15_ENVIO_EMPRESA WHERE NU_INSCRICAO_ENVIO = 222222222222 "
                                   "AND VR_TOTAL_RECOLHIDO = 99.99")),
              QStringLiteral("2"));
    EXPECT_EQ(total(id, QStringLiteral("33333333000133")), QStringLiteral("<null>"));
    EXPECT_EQ(total(QStringLiteral("F2"), QStringLiteral("11111111000111")), QStringLiteral("<null>"));

    // Workers: the optional columns only when given.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DT_MOVIMENTACAO FROM SFGTBG16_ENVIO_EMPREGADO WHERE NO_EMPREGADO = 'DUDA'")),
              QStringLiteral("<null>"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CO_MOVIMENTACAO FROM SFGTBG16_ENVIO_EMPREGADO WHERE NO_EMPREGADO = 'EVA'")),
              QStringLiteral("<null>"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DT_ADMISSAO_ENVIO FROM SFGTBG16_ENVIO_EMPREGADO WHERE NO_EMPREGADO = 'ANA'")),
              QStringLiteral("01/02/2001"));
    auto empregados = p.ConsultarEnvioEmpregados(id, QStringLiteral("11111111000111"));
    EXPECT_EQ(empregados->Quantidade(), 4);
    EXPECT_EQ(empregados->Campo(QStringLiteral("NO_EMPREGADO")).Texto(), QStringLiteral("ANA"));
    EXPECT_EQ(empregados->Campo(QStringLiteral("VR_TOTAL_RECOLHIDO")).Centavos(), 10);
}

TEST_F(Protocolo_, EstablishmentBarCodeAndProcessingDate) {
    const QString id = QStringLiteral("F1");
    TProtocolo p;
    p.IdentificadorArquivo = id;
    ASSERT_TRUE(p.IncluirEnvioEmpresa(id, 1, Dia(2009, 3, 10), {}, 0, QStringLiteral("EMPRESA"), QStringLiteral("11111111000111")));
    ASSERT_TRUE(p.IncluirEnvioEmpresa(id, 1, 0, QStringLiteral("8581"), 0, {}, QStringLiteral("22222222000122")));
    const QString linha = QString(48, u'8');
    ASSERT_TRUE(p.AlterarEnvioEmpresa(id, 1, Dia(2009, 3, 11), linha, 0, {}, QStringLiteral("11111111000111")));
    EXPECT_FALSE(p.AlterarEnvioEmpresa(id, 1, 0, {}, 0, {}, QStringLiteral("11111111000111")));  // nothing to change
    ASSERT_TRUE(p.RegistrarProcessamento(Dia(2009, 3, 20)));

    auto ds = p.ConsultarEnvioEmpresas(id);
    ASSERT_EQ(ds->Quantidade(), 2);
    EXPECT_EQ(ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto(), QStringLiteral("EMPRESA"));
    EXPECT_EQ(ds->Campo(QStringLiteral("CO_BARRAS_ENVIO_EMPRESA")).Texto(), linha);
    EXPECT_EQ(ds->Campo(QStringLiteral("DT_RECOLHIMENTO_ENVIO_EMPRESA")).Texto(), QStringLiteral("11/03/2009"));
    EXPECT_EQ(ds->Campo(QStringLiteral("DT_PROCESSAMENTO")).Texto(), QStringLiteral("20/03/2009"));
    EXPECT_TRUE(ds->Campo(QStringLiteral("VR_TOTAL_RECOLHIDO")).Nulo());
    ds->Proximo();
    EXPECT_EQ(ds->Campo(QStringLiteral("CO_BARRAS_ENVIO_EMPRESA")).Texto(), QStringLiteral("8581"));
    EXPECT_TRUE(ds->Campo(QStringLiteral("DT_RECOLHIMENTO_ENVIO_EMPRESA")).Nulo());
    EXPECT_TRUE(ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Nulo());
    EXPECT_EQ(ds->Campo(QStringLiteral("DT_PROCESSAMENTO")).Texto(), QStringLiteral("20/03/2009"));

    // An establishment without an inscription cannot be recorded.
    EXPECT_FALSE(p.IncluirEnvioEmpresa(id, 1, 0, {}, 0, {}, QString()));
}
