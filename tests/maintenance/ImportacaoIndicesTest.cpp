// The index archive on a real database: archives written by the Info-ZIP zip
// command replace the four tables, close the opening and recompute the
// complements; hostile archives change nothing and leave nothing in TEMP.
#include "BancoTeste.h"
#include "IndicesTeste.h"
#include "calculation/Movimento.h"
#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "exchange/ArqFolha.h"
#include "maintenance/Backup.h"
#include "maintenance/ImportacaoIndices.h"
#include "tools/Demonstracao.h"
#include "tools/IndicesFicticios.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Default stamp for every data file and its control file. The cases that move a control or a data
// file by 60 seconds measure from it, and the name test checks that the tests' control number for
// it equals the program's.
const QDateTime kHora(QDate(2026, 12, 1), QTime(9, 27));

// Small data files with CR LF line ends and the three date spellings the lines may use.
const QByteArray kDiaUtil =
    "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('12/14/2026');\r\n"
    "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('2026-12-15');\r\n"
    "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('16.12.2026');\r\n";
// One row, so after a successful import SFGTBT16 must hold exactly 1.
const QByteArray kGuia =
    "INSERT INTO \"SFGTBT16_INDICE_GUIA_RESCISORIA\" (\"DT_EDITAL_GUIA\", \"DT_VENCIMENTO\", \"DT_RCLTO_INDICE_RESCISORIA\", "
    "\"VR_INDICE\", \"VR_INDICE_MULTA_RESCISORIA\") VALUES ('12/01/2026', '11/09/2026', '12/14/2026', 0.081234567, 0.5);\r\n";
// One row, the expected count of SFGTBT17 after a successful import.
const QByteArray kSimplificado =
    "INSERT INTO \"SFGTBT17_INDICE_SIMPLIFICADO\" (\"DT_EDITAL_SIMPLIFICADO\", \"DT_COMPETENCIA_SIMPLIFICADO\", "
    "\"IN_JAM_OPCAO_67\") VALUES ('12/01/2026', '11/01/2026', 1.5);\r\n";
// Two rows that differ only in DT_RECOLHIMENTO_PRORATA. The duplicate-key case appends the first
// of them again, and every copy made by Copia carries this same text.
const QByteArray kProrata =
    "INSERT INTO \"SFGTBT18_INDICE_PRORATA\" (\"DT_EDITAL_PRORATA\", \"DT_RECOLHIMENTO_PRORATA\", \"IN_ATRASO_2_MESES\", "
    "\"IN_ATRASO_1_MES\", \"IN_ATRASO_MES\") VALUES ('12/01/2026', '12/14/2026', 0.088, 0.0884, 0.084);\r\n"
    "INSERT INTO \"SFGTBT18_INDICE_PRORATA\" (\"DT_EDITAL_PRORATA\", \"DT_RECOLHIMENTO_PRORATA\", \"IN_ATRASO_2_MESES\", "
    "\"IN_ATRASO_1_MES\", \"IN_ATRASO_MES\") VALUES ('12/01/2026', '12/15/2026', 0.088, 0.0884, 0.084);\r\n";

// What an archive is made of: the files of a folder, the names zip gets, and
// changes made to the archive's bytes afterwards.
struct TMontagem {
    // Holds each data file and its control file until the TMontagem goes out of scope, when the
    // folder is deleted with them.
    QTemporaryDir pasta;
    // Starts as the importer's own entry list, so an untouched TMontagem builds an archive that
    // passes. The cases add, drop or rename names here, and only names in this list reach zip.
    QStringList entradas = TImportacaoIndices::NomesArquivosIndice();
    QString nomeArquivo = QStringLiteral("IndicesKDVL.zip");
    // Handed to CompactarZip. The folder case clears it so that its entry sub/PRORATA keeps its
    // folder inside the archive.
    bool juntar = true;
    // 64ull << 20 is 67,108,864 bytes. Only the refusal loop copies it into
    // TImportacaoIndices::MaiorEntrada, and the expansion case lowers it to 4096.
    quint64 maiorEntrada = 64ull << 20;
    // Each pair must keep its length: XXXPRORATA and ../PRORATA are both 10 bytes. That way the
    // sizes and offsets stored in the zip headers still fit the patched bytes.
    std::vector<std::pair<QByteArray, QByteArray>> trocas;  // in the archive's bytes
    // When set, Montar skips zip and writes a file that begins with the zip local-header signature
    // but holds only text after it.
    bool naoZip = false;

    // An untouched TMontagem therefore has all four data files with matching controls; cases
    // overwrite single files afterwards.
    TMontagem() {
        Dados(QStringLiteral("DIAUTIL"), kDiaUtil);
        Dados(QStringLiteral("GUIARESCISORIA"), kGuia);
        Dados(QStringLiteral("SIMPLIFICADO"), kSimplificado);
        Dados(QStringLiteral("PRORATA"), kProrata);
    }
    QString Caminho(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }
    // The data file is always stamped with kHora while its control may get another moment, which
    // is how the one-minute-later control case is built.
    void Dados(const QString& nome, const QByteArray& dados, const QDateTime& controle = kHora) {
        GravarDadosIndice(pasta.path(), nome, dados, kHora, controle);
    }
    // Another entry with the data and time of PRORATA.
    void Copia(const QString& nome) { GravarComHora(pasta.path(), nome, kProrata, kHora); }

    // Returns the archive path inside destinoPasta. The byte patching runs after zip because the
    // patched names are never names of files handed to zip.
    QString Montar(const QString& destinoPasta) {
        const QString destino = QDir(destinoPasta).filePath(nomeArquivo);
        if (naoZip) {
            QFile f(destino);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 isto não é um zip\n");
            return destino;
        }
        EXPECT_TRUE(CompactarZip(destino, pasta.path(), entradas, juntar));
        if (!trocas.empty()) {
            QFile f(destino);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            for (const auto& [de, para] : trocas) {
                EXPECT_EQ(de.size(), para.size());
                EXPECT_TRUE(bytes.contains(de));
                // replace changes every occurrence, so a name is patched both where the local
                // header holds it and where the central directory does.
                bytes.replace(de, para);
            }
            // Writing from offset 0 with bytes of unchanged length overwrites the whole file, so
            // nothing stale remains past the end.
            f.seek(0);
            f.write(bytes);
        }
        return destino;
    }
};

// Fixture on the test database base class. The helpers read the live database through Db() and the
// working folder through Pasta().
class ImportacaoIndices_ : public TBancoTeste {
protected:
    // The four tables, the opening and the process-wide dates, as one text.
    QString Estado() {
        // Each value is rendered as type:integer:real:text and each table's rows are sorted. Two
        // snapshots are therefore equal only when every row of the four tables, the opening date
        // and both globals match, whatever order the SELECT returns rows in.
        QStringList partes;
        for (const QString& t : TImportacaoIndices::TabelasIndice()) {
            auto ds = Db().Consultar(QStringLiteral("SELECT * FROM ") + t);
            QStringList linhas;
            for (int l = 0; l < ds->Quantidade(); ++l) {
                QStringList valores;
                for (int c = 0; c < ds->Colunas().size(); ++c) {
                    const TValor v = ds->Valor(l, c);
                    // 17 significant digits print every double distinctly, so a rate that changed
                    // only in its last bit still shows.
                    valores << QStringLiteral("%1:%2:%3:%4").arg(v.tipo).arg(v.inteiro).arg(v.real, 0, 'g', 17).arg(v.texto);
                }
                linhas << valores.join(u',');
            }
            linhas.sort();
            partes << t + u'=' + linhas.join(u';');
        }
        partes << QStringLiteral("abertura=") + Db().Consultar(QStringLiteral("SELECT CAST(DT_PAGAMENTO AS CHAR(10)) FROM "
                                                                              "SFGTBG01_ABERTURA_RECOLHIMENTO"))
                                                    ->Campo(0)
                                                    .Texto();
        // The globals are part of the snapshot, so a refused import must also put the in-memory
        // dates back, not only the rows.
        partes << QStringLiteral("edital=%1 pagamento=%2").arg(DataEdital).arg(DataPagamentoSistema);
        return partes.join(u'\n');
    }

    int Contar(const QString& tabela) { return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela)->Campo(0).Inteiro(); }

    // Old indices of another edict and an open collection.
    void IndicesAntigos() {
        // Every old row belongs to the 2025-01-01 edict, so the counts after a successful import
        // show whether any of them survived beside the 2026-12-01 rows.
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT16_INDICE_GUIA_RESCISORIA VALUES ('2025-01-01', '2024-12-06', '2025-01-10', 0.5, 0.6)"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT17_INDICE_SIMPLIFICADO (DT_EDITAL_SIMPLIFICADO, DT_COMPETENCIA_SIMPLIFICADO) "
                                     "VALUES ('2025-01-01', '2024-12-01')"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT18_INDICE_PRORATA VALUES ('2025-01-01', '2025-01-10', 0.1, 0.2, 0.3)"));
        // One opening row makes a collection open. The successful import must delete it; the
        // refused ones must keep it.
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (DT_PAGAMENTO) VALUES ('2025-01-10')"));
        // Reloads the process-wide dates from the rows just written, so DataEdital and
        // DataPagamentoSistema agree with the database before any snapshot.
        CarregarDataEdital();
        CarregarDataPagamento();
    }

    // The working folders are made under TEMP; none may stay.
    QStringList RestosTemp() {
        // Hidden entries are listed too, so a folder or file of any kind left under TEMP fails the
        // check.
        return QDir(QDir(Pasta()).filePath(QStringLiteral("TEMP"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST(ImportacaoIndicesNome, OnlyTheTwoArchiveNamesAreAccepted) {
    const struct {
        const char* nome;
        bool aceito;
    } casos[] = {
        {"IndicesKDVL.zip", true},        {"/dados/IndicesKDVL.zip", true}, {"indicesKDVL.zip", false},
        {"INDICESKDVL.ZIP", false},       {"IND_KDVL.ZIP", true},           {"ind_kdvl.zip", true},
        {"Ind_Kdvl.Zip", true},           {"IND_KDVL.ZIP.bak", false},      {"IND-KDVL.ZIP", false},
        {"xIND_KDVL.ZIP", false},         {"", false},
    };
    // The long name is accepted only in its exact letter case, with or without a folder before it,
    // and the short name in any case. A prefix, a suffix, a hyphen or an empty name is refused.
    for (const auto& c : casos)
        EXPECT_EQ(TImportacaoIndices::NomeArquivoAceito(QString::fromUtf8(c.nome)), c.aceito) << c.nome;
}

TEST(ImportacaoIndicesNome, ControlNumberOfTheTestsMatchesTheProgramsOne) {
    // 25/12/2005 14:30 gives 181004; the tests' archives rely on the same number.
    const QDateTime exemplo(QDate(2005, 12, 25), QTime(14, 30));
    EXPECT_EQ(NumeroControleTeste(exemplo), 181004);
    EXPECT_EQ(Utilitarios.NumeroControleIndices(exemplo), 181004);
    // The same agreement at kHora, the stamp every archive here is built with.
    EXPECT_EQ(Utilitarios.NumeroControleIndices(kHora), NumeroControleTeste(kHora));
}

TEST_F(ImportacaoIndices_, AnArchiveMadeByZipReplacesTheTablesAndClosesTheOpening) {
    IndicesAntigos();
    // The fixture's own table has more than three business days, so finding exactly 3 afterwards
    // shows the table was replaced rather than added to.
    const int diasAntes = Contar(QStringLiteral("SFGTBT15_DIA_UTIL"));
    ASSERT_GT(diasAntes, 3);
    // A collection is open before the import, so the empty opening table and the null payment date
    // afterwards come from the import itself.
    ASSERT_GT(DataPagamentoSistema, 0);

    TMontagem m;
    m.nomeArquivo = QStringLiteral("ind_kdvl.zip");  // the short name in any letter case
    QTemporaryDir destino;
    TImportacaoIndices importacao;
    // On failure, the cause code, its values and the detail are printed to tell which step
    // refused.
    ASSERT_TRUE(importacao.ImportarIndices(m.Montar(destino.path())))
        << importacao.CodigoCausa.toStdString() << " " << importacao.ValoresCausa.join(u' ').toStdString() << " "
        << importacao.Detalhe.toStdString();
    EXPECT_TRUE(importacao.CodigoMensagem.isEmpty());

    // The counts equal the rows in each data file (3, 1, 1 and 2), and the opening table is
    // emptied.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT15_DIA_UTIL")), 3);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT16_INDICE_GUIA_RESCISORIA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT17_INDICE_SIMPLIFICADO")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT18_INDICE_PRORATA")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO")), 0);
    // Resumo holds one entry per table with its row count: DIA_UTIL first, and PRORATA with its 2
    // rows last.
    ASSERT_EQ(importacao.Resumo.size(), 4u);
    EXPECT_EQ(importacao.Resumo[0].tabela, QStringLiteral("SFGTBT15_DIA_UTIL"));
    EXPECT_EQ(importacao.Resumo[0].linhas, 3);
    EXPECT_EQ(importacao.Resumo[3].linhas, 2);
    // The third DIA_UTIL row was spelled 16.12.2026 and still lands on 2026-12-16; the other two
    // spellings give the 14th and the 15th.
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT15_DIA_UTIL WHERE DT_UTIL = '2026-12-16'"))->Campo(0).Inteiro(), 1);

    // Every DT_EDITAL value in the files is 12/01/2026, month first. The new edict is therefore 1
    // December 2026, both in the global and in DataEditalImportada.
    const double edital = DataDeQDate(QDate(2026, 12, 1));
    EXPECT_EQ(DataEdital, edital);
    EXPECT_EQ(importacao.DataEditalImportada, edital);
    // Deleting the opening also clears the process-wide payment date.
    EXPECT_EQ(DataPagamentoSistema, DataNula);
    EXPECT_TRUE(RestosTemp().isEmpty()) << RestosTemp().join(u' ').toStdString();
}

TEST_F(ImportacaoIndices_, HostileArchivesAreRefusedAndChangeNothing) {
    IndicesAntigos();
    // One snapshot serves all cases, because each must leave the database exactly as
    // IndicesAntigos set it.
    const QString antes = Estado();
    // Appends one line after the three valid DIA_UTIL lines, so only that line can cause the
    // refusal; the control keeps kHora.
    const auto linhaDiaUtil = [](TMontagem& m, const QByteArray& linha) { m.Dados(QStringLiteral("DIAUTIL"), kDiaUtil + linha); };
    const struct {
        const char* nome;
        std::function<void(TMontagem&)> preparar;
        const char* causa;
    } casos[] = {
        {"uma nona entrada",
         [](TMontagem& m) {
             // An extra entry beyond the expected list, with ordinary content, must give 0602.
             m.Copia(QStringLiteral("LEIAME.txt"));
             m.entradas << QStringLiteral("LEIAME.txt");
         },
         "0602"},
        {"sete entradas: falta um arquivo de dados", [](TMontagem& m) { m.entradas.removeAll(QStringLiteral("SIMPLIFICADO")); },
         "0604"},
        {"falta um arquivo de controle", [](TMontagem& m) { m.entradas.removeAll(QStringLiteral("PRORATA.001")); }, "0604"},
        {"nome com pasta",
         [](TMontagem& m) {
             // The copy sits in a subfolder and keeps that path in the archive because juntar is
             // off.
             QDir(m.pasta.path()).mkdir(QStringLiteral("sub"));
             m.Copia(QStringLiteral("sub/PRORATA"));
             m.entradas.replace(m.entradas.indexOf(QStringLiteral("PRORATA")), QStringLiteral("sub/PRORATA"));
             m.juntar = false;
         },
         "0601"},
        {"nome com ../",
         [](TMontagem& m) {
             // zip is given XXXPRORATA, and the patch turns the stored name into ../PRORATA of the
             // same 10 bytes.
             m.Copia(QStringLiteral("XXXPRORATA"));
             m.entradas.replace(m.entradas.indexOf(QStringLiteral("PRORATA")), QStringLiteral("XXXPRORATA"));
             m.trocas.push_back({"XXXPRORATA", "../PRORATA"});
         },
         "0601"},
        {"nome absoluto",
         [](TMontagem& m) {
             // XPRORATA and /PRORATA are both 8 bytes, so the patch yields an absolute entry name.
             m.Copia(QStringLiteral("XPRORATA"));
             m.entradas.replace(m.entradas.indexOf(QStringLiteral("PRORATA")), QStringLiteral("XPRORATA"));
             m.trocas.push_back({"XPRORATA", "/PRORATA"});
         },
         "0601"},
        {"o mesmo nome em outra caixa",
         [](TMontagem& m) {
             // prorata differs from PRORATA only in letter case; the archive holds both and the
             // import answers 0603.
             m.Copia(QStringLiteral("prorata"));
             m.entradas << QStringLiteral("prorata");
         },
         "0603"},
        {"controle de um minuto depois",
         [](TMontagem& m) { m.Dados(QStringLiteral("PRORATA"), kProrata, kHora.addSecs(60)); }, "0630"},
        {"dados alterados depois do controle",
         [](TMontagem& m) { GravarComHora(m.pasta.path(), QStringLiteral("GUIARESCISORIA"), kGuia, kHora.addSecs(60)); }, "0630"},
        {"controle que não é número",
         [](TMontagem& m) {
             // The control file keeps its name, but its content is text rather than a number.
             QFile f(m.Caminho(QStringLiteral("SIMPLIFICADO.001")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("doze\r\n");
         },
         "0630"},
        {"linha de outra tabela",
         [&](TMontagem& m) {
             // A PRORATA row inside the DIAUTIL file is refused with 0575, even though the line
             // itself is a well-formed insert.
             linhaDiaUtil(m, "INSERT INTO \"SFGTBT18_INDICE_PRORATA\" (\"DT_EDITAL_PRORATA\", \"DT_RECOLHIMENTO_PRORATA\") "
                             "VALUES ('12/01/2026', '12/16/2026');\r\n");
         },
         "0575"},
        {"DELETE", [&](TMontagem& m) { linhaDiaUtil(m, "DELETE FROM SFGTBG02_EMPRESA;\r\n"); }, "0574"},
        {"UPDATE", [&](TMontagem& m) { linhaDiaUtil(m, "UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3;\r\n"); },
         "0574"},
        {"dois comandos numa linha",
         [&](TMontagem& m) {
             linhaDiaUtil(m, "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('12/17/2026'); DELETE FROM SFGTBG02_EMPRESA;\r\n");
         },
         "0574"},
        {"valor que não é literal",
         [&](TMontagem& m) { linhaDiaUtil(m, "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES (CURRENT_DATE);\r\n"); }, "0574"},
        {"coluna desconhecida",
         [&](TMontagem& m) {
             linhaDiaUtil(m, "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\", \"NU_PIS\") VALUES ('12/17/2026', 1);\r\n");
         },
         "0576"},
        {"data inválida",
         [&](TMontagem& m) { linhaDiaUtil(m, "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('02/30/2026');\r\n"); }, "0577"},
        {"chave primária repetida: a base recusa e tudo é desfeito",
         [](TMontagem& m) { m.Dados(QStringLiteral("PRORATA"), kProrata + kProrata.left(kProrata.indexOf('\n') + 1)); }, "0583"},
        {"entrada que se expande além do limite",
         [](TMontagem& m) {
             // 1 << 20 newlines, that is 1,048,576 bytes, compress to very little but expand far
             // beyond the 4096-byte limit set for this case.
             m.maiorEntrada = 4096;
             m.Dados(QStringLiteral("PRORATA"), kProrata + QByteArray(1 << 20, '\n'));
         },
         "0605"},
        {"arquivo que não é zip", [](TMontagem& m) { m.naoZip = true; }, "0600"},
        {"nome do arquivo fora da regra", [](TMontagem& m) { m.nomeArquivo = QStringLiteral("indicesKDVL.zip"); }, "0631"},
    };
    // Each case builds its own folder, archive and importer, so one case's files or settings never
    // reach the next.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TMontagem m;
        c.preparar(m);
        QTemporaryDir destino;
        const QString arquivo = m.Montar(destino.path());
        TImportacaoIndices importacao;
        // Every case copies its own limit, so only the expansion case runs with 4096 and the rest
        // run with 64 MiB.
        importacao.MaiorEntrada = m.maiorEntrada;
        EXPECT_FALSE(importacao.ImportarIndices(arquivo));
        // Every refusal shares message 0192 and differs only in CodigoCausa.
        EXPECT_EQ(importacao.CodigoMensagem, QStringLiteral("0192"));
        EXPECT_EQ(importacao.CodigoCausa, QString::fromUtf8(c.causa))
            << importacao.ValoresCausa.join(u' ').toStdString() << " " << importacao.Detalhe.toStdString();
        // Compared after each case, so a partial write by any single case shows.
        EXPECT_EQ(Estado(), antes);
        EXPECT_TRUE(RestosTemp().isEmpty()) << RestosTemp().join(u' ').toStdString();
    }
}

TEST_F(ImportacaoIndices_, AFailureAfterTheOpeningWasDeletedRestoresItAndItsDate) {
    IndicesAntigos();
    // A complement whose month is no date: its deposit cannot be recomputed,
    // after the tables were refilled and the opening deleted.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (1, 12345678000199, 10000000001, 1, '2001-01-31', 0)"));
    // The complement's month value 13 is what makes its deposit uncomputable. Its link was
    // inserted just before with the same key columns.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO VALUES (1, 12345678000199, 10000000001, 1, '2001-01-31', 1, "
                                 "2020, 13, 1000, 80)"));
    const QString antes = Estado();
    TMontagem m;
    QTemporaryDir destino;
    TImportacaoIndices importacao;
    // The default archive is valid, so the refusal 0372 comes from the recomputation that follows
    // refilling the tables.
    EXPECT_FALSE(importacao.ImportarIndices(m.Montar(destino.path())));
    EXPECT_EQ(importacao.CodigoMensagem, QStringLiteral("0192"));
    EXPECT_EQ(importacao.CodigoCausa, QStringLiteral("0372"));
    // The tables, the opening and the process-wide dates are as before.
    EXPECT_EQ(Estado(), antes);
    // The payment date equals the 2025-01-10 of the opening row IndicesAntigos inserted, showing
    // the global was restored along with the row.
    EXPECT_EQ(DataPagamentoSistema, DataDeQDate(QDate(2025, 1, 10)));
}

TEST_F(ImportacaoIndices_, AWorkingFolderThatCannotBeMadeIs0227) {
    IndicesAntigos();
    const QString antes = Estado();
    // TEMP is a file: no folder can be made under it.
    QDir(Pasta()).rmdir(QStringLiteral("TEMP"));
    QFile bloqueio(QDir(Pasta()).filePath(QStringLiteral("TEMP")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    TMontagem m;
    QTemporaryDir destino;
    TImportacaoIndices importacao;
    EXPECT_FALSE(importacao.ImportarIndices(m.Montar(destino.path())));
    // The message here is 0227 itself, not 0192 with a cause as in the refusals.
    EXPECT_EQ(importacao.CodigoMensagem, QStringLiteral("0227"));
    EXPECT_EQ(Estado(), antes);
}

TEST_F(ImportacaoIndices_, TheComplementsFollowTheNewIndicesAndANewCollectionOpens) {
    // The archive: the business days and fictitious indices of March 2025.
    const double marco = DataDeQDate(QDate(2025, 3, 10));
    // Fictitious indices for March 2025 are written to the live tables first, so exporting them
    // yields data files the import will accept.
    PreencherIndicesFicticios(Db(), marco, false);
    TMontagem m;
    // The i-th table of TabelasIndice is paired with the i-th name of NomesArquivosIndice, so each
    // exported file becomes the entry for its own table.
    for (int i = 0; i < 4; ++i) {
        const QString tabela = TImportacaoIndices::TabelasIndice()[i];
        QTemporaryDir exportada;
        // TBackup writes the table in the line format. Its file is read whole and becomes the
        // entry's data, stamped with kHora.
        TBackup exportacao(tabela, QString());
        ASSERT_TRUE(exportacao.ExportarTabelas(exportada.path()));
        QFile f(QDir(exportada.path()).filePath(TBackup::NomeArquivo(tabela)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        m.Dados(TImportacaoIndices::NomesArquivosIndice()[i], f.readAll());
    }
    // The archive holds exactly these rows, so the count after the import must be unchanged.
    const int linhasProrata = Contar(QStringLiteral("SFGTBT18_INDICE_PRORATA"));

    // The register: the demonstration's links and complements, under February's indices.
    TArqFolha folha;
    // The demonstration register is built for February 2025, before the March indices.
    const TDemonstracao demo = MontarDemonstracao(QDate(2025, 2, 10), QDir(Pasta()).filePath(QStringLiteral("Arquivos/KDVL.re")), folha);
    ASSERT_TRUE(demo.Importada) << folha.CodigoMensagem.toStdString();
    // If importing the demonstration opened no collection, one is opened at the demonstration's
    // collection date, so the import has an opening to delete.
    if (Contar(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO")) == 0) {
        TMovimento abertura;
        ASSERT_TRUE(abertura.SalvarAbertura(demo.DataRecolhimento)) << abertura.CodigoMensagem.toStdString();
    }
    // Limits the count to complements of links in state 0 or 1, the ones whose deposits are
    // checked after the import.
    const QString complementosAbertos = QStringLiteral(
        "FROM SFGTBG07_COMPLEMENTO_SALDO C JOIN SFGTBG04_VINCULO_EMPREGATICIO V ON V.NU_TIPO_INSO_EMPRA = C.NU_TIPO_INSO_EMPRA "
        "AND V.NU_INSCRICAO = C.NU_INSCRICAO AND V.NU_PIS = C.NU_PIS AND V.NU_CATEGORIA = C.NU_CATEGORIA "
        "AND V.DT_ADMISSAO_VINCULO = C.DT_ADMISSAO_VINCULO WHERE V.IC_ESTADO_MOVIMENTO IN (0, 1)");
    const int complementos = Db().Consultar(QStringLiteral("SELECT COUNT(*) ") + complementosAbertos)->Campo(0).Inteiro();
    ASSERT_GT(complementos, 0);
    // Stale deposits and sums: the import must write every one again.
    Db().Executar(QStringLiteral("UPDATE SFGTBG07_COMPLEMENTO_SALDO SET VR_DEPOSITO = 0"));
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 12345"));

    QTemporaryDir destino;
    TImportacaoIndices importacao;
    ASSERT_TRUE(importacao.ImportarIndices(m.Montar(destino.path())))
        << importacao.CodigoCausa.toStdString() << " " << importacao.Detalhe.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT18_INDICE_PRORATA")), linhasProrata);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO")), 0);
    EXPECT_EQ(DataEdital, DataDeQDate(QDate(2025, 3, 1)));

    // Every open complement now has a positive deposit.
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT COUNT(*) ") + complementosAbertos + QStringLiteral(" AND C.VR_DEPOSITO > 0"))
                  ->Campo(0)
                  .Inteiro(),
              complementos);
    // Every link's sum is its complements' sum again (NULL without any).
    EXPECT_EQ(Db().Consultar(QStringLiteral(
                                 "SELECT COUNT(*) FROM SFGTBG06_INFORMACAO_RESCISAO R WHERE R.VR_DEPOSITO_CMPLO_SALDO IS DISTINCT FROM "
                                 "(SELECT NULLIF(SUM(C.VR_DEPOSITO), 0) FROM SFGTBG07_COMPLEMENTO_SALDO C WHERE "
                                 "C.NU_TIPO_INSO_EMPRA = R.NU_TIPO_INSO_EMPRA AND C.NU_INSCRICAO = R.NU_INSCRICAO AND "
                                 "C.NU_PIS = R.NU_PIS AND C.NU_CATEGORIA = R.NU_CATEGORIA AND C.DT_ADMISSAO_VINCULO = R.DT_ADMISSAO_VINCULO)"))
                  ->Campo(0)
                  .Inteiro(),
              0);

    // The old payment date is outside the new indices; one of March opens.
    TMovimento abertura;
    // The old collection date is refused after the import. DataRecolhimentoVigente, read from the
    // new tables, gives a date that opens.
    EXPECT_FALSE(abertura.SalvarAbertura(demo.DataRecolhimento));
    EXPECT_TRUE(abertura.SalvarAbertura(DataRecolhimentoVigente(Db()))) << abertura.CodigoMensagem.toStdString();
}

}  // namespace
