// kdvl-cli load-occurrences and occurrences: a file loaded, listed, refused
// and deleted.
#include "BancoTeste.h"
#include "OcorrenciaChaveTeste.h"

#include "exchange/Arquivo.h"

#include <QDir>

using namespace kdvl;
using namespace kdvl::teste;
using namespace kdvl::teste::ocorrencia;

namespace {

// Fixture over the shared test register; its one helper puts a prepared file where the load
// command can read it.
class CliOcorrencia_ : public TBancoTeste {
protected:
    // Each call writes the same OCORRENCIA.GR in the test folder, so a second call replaces the
    // first file; a failed write is recorded but the path is still returned, so the command's own
    // failure shows too.
    QString Gravar(const QStringList& linhas) {
        const QString caminho = QDir(Pasta()).filePath(QStringLiteral("OCORRENCIA.GR"));
        EXPECT_TRUE(GravarLinhas(caminho, linhas));
        return caminho;
    }
};

TEST_F(CliOcorrencia_, LoadsListsAndDeletes) {
    QStringList linhas = Arquivo(1, 1);
    TTrabalhador t;
    t.pis = Pis(7);
    t.chave = QStringLiteral("1234567890123456789012");
    t.validade = QStringLiteral("20250301");
    // The built worker is appended after the lines of Arquivo(1, 1), which is why the load below
    // reports two workers.
    linhas << Linha(TResponsavel{}, TEmpresa{}, t, 4);
    const TSaidaCli s = ExecutarCli({QStringLiteral("load-occurrences"), Gravar(linhas)});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 3);
    EXPECT_TRUE(s.linhas[0].startsWith(QStringLiteral("Importação: "))) << s.linhas[0].toStdString();
    // "Importação: " is 12 characters long, so mid(12) keeps just the import number used by the
    // listing and the delete.
    const QString numero = s.linhas[0].mid(12);
    EXPECT_EQ(s.linhas[1], QStringLiteral("Empresas gravadas: 1"));
    EXPECT_EQ(s.linhas[2], QStringLiteral("Trabalhadores gravados: 2"));

    const TSaidaCli lista = ExecutarCli({QStringLiteral("occurrences")});
    ASSERT_EQ(lista.codigo, 0) << lista.erro.toStdString();
    const QString tab(u'\t');
    // The whole list is compared, so row order counts: two company rows with empty last fields,
    // then workers in the order Pis(1), Pis(7). The key "1234567890123456789012" comes back
    // grouped 1-11-8-2 with dashes and the validity 20250301 as 01/03/2025.
    EXPECT_EQ(lista.linhas,
              QStringList({numero + QStringLiteral("\t0\t1:11222333000181\t1\t0000\t\t"),
                           numero + QStringLiteral("\t1\t1:44555666000181\t1\t0000\t\t"),
                           numero + tab + QStringLiteral("2\t") + Pis(1) + QStringLiteral("\t1\t0100\t12-34567890123-45678901-23\t20/02/2025"),
                           numero + tab + QStringLiteral("2\t") + Pis(7) + QStringLiteral("\t1\t0100\t1-23456789012-34567890-12\t01/03/2025")}))
        << lista.linhas.join(u'\n').toStdString();

    // After the delete the listing must be empty; deleting the same number again is an error (exit
    // 1, code 0092), not a silent no-op.
    const TSaidaCli exclusao = ExecutarCli({QStringLiteral("occurrences"), QStringLiteral("delete"), numero});
    EXPECT_EQ(exclusao.codigo, 0) << exclusao.erro.toStdString();
    EXPECT_TRUE(ExecutarCli({QStringLiteral("occurrences")}).linhas.isEmpty());
    const TSaidaCli denovo = ExecutarCli({QStringLiteral("occurrences"), QStringLiteral("delete"), numero});
    EXPECT_EQ(denovo.codigo, 1);
    EXPECT_TRUE(denovo.erro.contains(QStringLiteral("0092"))) << denovo.erro.toStdString();
}

TEST_F(CliOcorrencia_, ARefusedFileWritesNothingAndTellsWhy) {
    QStringList linhas = Arquivo(1, 2);
    // Two faults are planted on two lines, an impossible 31 February and a changed value on the
    // next line, so the summary below counts 2.
    Por(linhas[2], 44, 8, QStringLiteral("20250231"));
    Por(linhas[3], 33, 11, QStringLiteral("10000000019"));
    const TSaidaCli s = ExecutarCli({QStringLiteral("load-occurrences"), Gravar(linhas)});
    // The file is refused as a whole: no result lines, and the listing stays empty even though
    // other lines were sound.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.linhas.isEmpty());
    EXPECT_TRUE(s.erro.contains(QStringLiteral("2 inconsistência(s); a última: 0109 - "))) << s.erro.toStdString();
    EXPECT_TRUE(ExecutarCli({QStringLiteral("occurrences")}).linhas.isEmpty());

    // The detail of each refusal is kept as an inconsistency of kind 4 and read back through a
    // separate command.
    const TSaidaCli lista = ExecutarCli({QStringLiteral("inconsistencies"), QStringLiteral("--kind"), QStringLiteral("4")});
    EXPECT_EQ(lista.codigo, 0) << lista.erro.toStdString();
    const QString texto = lista.linhas.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("0212"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("0109"))) << texto.toStdString();

    // A missing argument is a usage error (2); a file that does not exist is a plain failure (1).
    EXPECT_EQ(ExecutarCli({QStringLiteral("load-occurrences")}).codigo, 2);
    EXPECT_EQ(ExecutarCli({QStringLiteral("occurrences"), QStringLiteral("delete")}).codigo, 2);
    EXPECT_EQ(ExecutarCli({QStringLiteral("load-occurrences"), QDir(Pasta()).filePath(QStringLiteral("nada.GR"))}).codigo, 1);
}

}  // namespace
