// The report of the identification-key occurrence files, from files loaded by
// the real load: accepted workers with their keys in the printed form, rejected
// ones with the bank's code and text, and the selection of the screen.
#include "BancoTeste.h"
#include "OcorrenciaChaveTeste.h"

#include "core/Datas.h"
#include "exchange/ArqChaveIdentificacao.h"
#include "exchange/Arquivo.h"
#include "reports/RelOcorrenciaChave.h"

#include <QDir>

using namespace kdvl;
using namespace kdvl::teste;
using namespace kdvl::teste::ocorrencia;

namespace {

class RelOcorrenciaChave_ : public TBancoTeste {
protected:
    QString Carregar(const QStringList& linhas) {
        const QString caminho = QDir(Pasta()).filePath(QStringLiteral("OCORRENCIA.GR"));
        EXPECT_TRUE(GravarLinhas(caminho, linhas));
        TArqChaveIdentificacao arq;
        arq.NomeArquivo = caminho;
        EXPECT_TRUE(arq.Processar()) << arq.CodigoMensagem.toStdString();
        return arq.Importacoes.value(0);
    }
    // Each row's cells joined by "|", and the page header lines of the first row.
    static QStringList Texto(const TRelOcorrenciaChaveIdentificacao& rel) {
        QStringList linhas;
        for (int i = 0; i < rel.QuantidadeLinhas(); ++i) linhas << rel.Linha(i).mid(0, 6).join(u'|');
        return linhas;
    }
};

TEST_F(RelOcorrenciaChave_, AcceptedWorkersWithTheirKeysRejectedOnesWithTheirCodes) {
    TResponsavel r;
    r.texto = QStringLiteral("ARQUIVO ACATADO MOTIVO: UM MOTIVO: DOIS");
    TEmpresa e;
    TTrabalhador a, b, c;
    a.chave = QStringLiteral("1234567890123456789012");
    b.pis = Pis(2);
    c.pis = Pis(3);
    c.chave.clear();
    c.codigo = QStringLiteral("0207");
    c.texto = QStringLiteral("PIS NAO CADASTRADO");
    const QString acatada = Carregar({Linha(r, 1), Linha(r, e, 2), Linha(r, e, a, 3), Linha(r, e, b, 4), Linha(r, e, c, 5)});

    TRelOcorrenciaChaveIdentificacao rel;
    rel.Carregar(rel.Listar(Db(), TFiltroOcorrenciaChave{.importacao = acatada}));
    EXPECT_EQ(rel.Titulo, QStringLiteral("RELATÓRIO DE MOVIMENTAÇÕES ACATADAS"));
    const QStringList linhas = Texto(rel);
    ASSERT_EQ(linhas.size(), 4) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("EMPRESA: 44.555.666/0001-81 - COMERCIO BETA\nMENSAGEM: 0000 - EMPRESA ACATADA|||||"));
    EXPECT_EQ(linhas[1], QStringLiteral("100.00000.01-6|JOSE DA SILVA|15/01/2020|01|10/01/2025 - I1|MOVIMENTACAO ACATADA\n"
                                        "CHAVE IDENTIFICAÇÃO: 1-23456789012-34567890-12\nDATA PREV. PAGTO: 20/02/2025"));
    EXPECT_TRUE(linhas[2].endsWith(QStringLiteral("CHAVE IDENTIFICAÇÃO: 12-34567890123-45678901-23\nDATA PREV. PAGTO: 20/02/2025")))
        << linhas[2].toStdString();
    EXPECT_TRUE(linhas[3].endsWith(QStringLiteral("|0207 / PIS NAO CADASTRADO"))) << linhas[3].toStdString();
    const QStringList cabecalho = rel.CabecalhoPagina(0);
    EXPECT_TRUE(cabecalho.contains(QStringLiteral("RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO CONTABIL ALFA")));
    EXPECT_TRUE(cabecalho.contains(QStringLiteral("MOTIVO: DOIS"))) << cabecalho.join(u'\n').toStdString();

    // A rejected file: its own title and every worker's code and text; the
    // selection of the worker page prints only the workers chosen.
    r.estado = QStringLiteral("2");
    r.codigo = QStringLiteral("0031");
    r.texto = QStringLiteral("ARQUIVO REJEITADO");
    TTrabalhador d = c;
    d.pis = Pis(4);
    const QString rejeitada = Carregar({Linha(r, 1), Linha(r, e, 2), Linha(r, e, c, 3), Linha(r, e, d, 4)});
    TRelOcorrenciaChaveIdentificacao rej;
    rej.Carregar(rej.Listar(Db(), TFiltroOcorrenciaChave{.importacao = rejeitada, .linhasEmpregado = {4}}));
    EXPECT_EQ(rej.Titulo, QStringLiteral("RELATÓRIO DE MOVIMENTAÇÕES REJEITADAS"));
    const QStringList r2 = Texto(rej);
    ASSERT_EQ(r2.size(), 2) << r2.join(u'\n').toStdString();
    EXPECT_TRUE(r2[1].startsWith(QStringLiteral("100.00000.04-"))) << r2[1].toStdString();
    EXPECT_TRUE(r2[1].endsWith(QStringLiteral("|0207 / PIS NAO CADASTRADO")));
    EXPECT_TRUE(rej.CabecalhoPagina(0).contains(QStringLiteral("CÓDIGO/MENSAGEM DE ERRO: 0031 - ARQUIVO REJEITADO")));

    // Both loads in one report: a page each, each under its own verdict.
    TRelOcorrenciaChaveIdentificacao todas;
    todas.Carregar(todas.Listar(Db(), TFiltroOcorrenciaChave{}));
    EXPECT_EQ(todas.QuantidadeLinhas(), 7);
    EXPECT_EQ(todas.Preparar(), 2);
}

}  // namespace
