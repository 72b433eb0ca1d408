// The whole register through a zip archive: a backup restores table for table,
// archives of an independent zip tool restore, and a hostile or broken archive
// is refused with the register unchanged and nothing left in TEMP.
#include "BancoTeste.h"
#include "RegistroCompleto.h"
#include "core/Sistema.h"
#include "maintenance/ArquivoZip.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <zip.h>

using namespace kdvl;
using kdvl::teste::InstantaneoRegistro;
using kdvl::teste::PreencherRegistroCompleto;
using kdvl::teste::TBancoTeste;
using kdvl::teste::TInstantaneo;

namespace {

// The shared archive password, used both when extracting in SetUp and when the external zip tool
// builds an archive.
const QString kSenha = QStringLiteral("pltw4817");

// The entries of an archive to build: name and content.
struct TEntrada {
    // Raw bytes, so names with "..", slashes or backslashes reach libzip unchanged.
    QByteArray nome;
    QByteArray dados;
};

// Writes an archive with libzip as it is told, names included (folders, "..").
// `cifra` and `senha` encrypt every entry.
void GravarZip(const QString& caminho, const std::vector<TEntrada>& entradas, int cifra = ZIP_EM_TRAD_PKWARE,
               const char* senha = "pltw4817") {
    QFile::remove(caminho);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    // ASSERT_ macros in a void helper return only from this function: the caller goes on, with the
    // failure already recorded.
    ASSERT_NE(z, nullptr);
    for (const TEntrada& e : entradas) {
        // The source borrows the entry's bytes (last argument 0), so `entradas` must outlive
        // zip_close, which is where libzip reads them.
        zip_source_t* s = zip_source_buffer(z, e.dados.constData(), static_cast<zip_uint64_t>(e.dados.size()), 0);
        // ZIP_FL_ENC_RAW stores the name bytes as given, without any conversion of the name's
        // encoding.
        const zip_int64_t i = zip_file_add(z, e.nome.constData(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << e.nome.constData() << ": " << zip_strerror(z);
        if (cifra != ZIP_EM_NONE) {
            // Encryption is set per entry after it is added; with ZIP_EM_NONE the entries are
            // stored unencrypted.
            ASSERT_EQ(zip_file_set_encryption(z, static_cast<zip_uint64_t>(i), cifra, senha), 0);
        }
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Replaces every occurrence of `de` by `para` (same length) in a file: gives an
// archive two entries of one name, which no writer makes on purpose.
void TrocarBytes(const QString& caminho, const QByteArray& de, const QByteArray& para) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The replacement has the same length, so every offset in the archive stays valid when the
    // bytes are written back over the file in place.
    QByteArray d = f.readAll();
    d.replace(de, para);
    f.seek(0);
    f.write(d);
}

// SetUp fills a complete register, takes a backup of it and keeps that backup's entries as bytes,
// so tests can rebuild archives with changes. It then alters the register, so that a restore that
// ran can be told apart from one that was refused.
class BackupSistema_ : public TBancoTeste {
protected:
    // A backup of the full register, and its entries as plain bytes.
    void SetUp() override {
        TBancoTeste::SetUp();
        const QString erro = PreencherRegistroCompleto(Db(), Pasta());
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        // A text with a line break in a table every restore touches.
        Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET NO_RAZAO_SOCIAL = 'LINHA 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                                     "'LINHA 2' WHERE NU_INSCRICAO = (SELECT MIN(NU_INSCRICAO) FROM SFGTBG02_EMPRESA)"));
        // Taken after the line-break edit, so backup_ is what a successful restore must reproduce,
        // including the CR LF inside a value.
        backup_ = InstantaneoRegistro(Db());
        arquivo_ = QDir(Pasta()).filePath(QStringLiteral("copia.zip"));
        TBackupSistema b;
        ASSERT_TRUE(b.FazerBackup(arquivo_)) << b.CodigoMensagem.toStdString() << " " << b.CodigoCausa.toStdString();
        QTemporaryDir dir;
        TRegraExtracao regra;
        regra.nomes << QStringLiteral("VERSAO.txt");
        for (const QString& t : TBackup::TabelasRegistro()) regra.nomes << TBackup::NomeArquivo(t);
        regra.senha = kSenha;
        QStringList extraidos;
        ASSERT_TRUE(ExtrairZip(arquivo_, dir.path(), regra, &extraidos).Ok());
        for (const QString& n : extraidos) {
            QFile f(QDir(dir.path()).filePath(n));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            entradas_.push_back({n.toLatin1(), f.readAll()});
        }
        // The register the restores must not touch when they refuse.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA"));
        // Together with the deletion above, this makes antes_ differ from backup_ (checked below):
        // a refused restore must leave antes_, an accepted one must leave backup_.
        Db().Executar(QStringLiteral("UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = 'ANTES DA RESTAURACAO'"));
        antes_ = InstantaneoRegistro(Db());
        ASSERT_NE(antes_, backup_);
    }

    // Restores; on failure "code/cause", else "".
    std::string Restaurar(const QString& arquivo, const QString& senha = {}, quint64 maiorEntrada = 1ull << 31) {
        TBackupSistema b;
        b.Senha = senha;
        // The size limit for entries; the default 1ull << 31 is 2147483648 bytes.
        b.MaiorEntrada = maiorEntrada;
        // Both opening and restoring must succeed. A failure returns "code/cause", e.g.
        // "0104/0606", or "0251/" when there is no cause.
        if (b.AbrirBackup(arquivo) && b.Restaurar(true)) return {};
        return (b.CodigoMensagem + u'/' + b.CodigoCausa).toStdString();
    }

    bool TempVazio() const {
        // TEMP counts as empty only with no file, folder or hidden entry left, so any leftover
        // extracted file fails the check.
        return QDir(CaminhoPrograma(QStringLiteral("TEMP"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }

    QString arquivo_;
    std::vector<TEntrada> entradas_;
    TInstantaneo backup_, antes_;
};

TEST_F(BackupSistema_, ABackupRestoresTableForTableInTheArchiveFormatOthersRead) {
    // Names at the root, deflated, each entry with the shared password.
    zip_t* z = zip_open(QFile::encodeName(arquivo_).constData(), ZIP_RDONLY, nullptr);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_get_num_entries(z, 0), 24);
    // Every entry must be deflated, use the traditional encryption and sit at the root, with no
    // '/' in its name.
    for (zip_uint64_t i = 0; i < 24; ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, i, 0, &st), 0);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        EXPECT_EQ(st.encryption_method, ZIP_EM_TRAD_PKWARE) << st.name;
        EXPECT_FALSE(QByteArray(st.name).contains('/'));
    }
    zip_discard(z);
    EXPECT_EQ(entradas_.front().nome, "VERSAO.txt");

    ASSERT_EQ(Restaurar(arquivo_), "");
    EXPECT_TRUE(InstantaneoRegistro(Db()) == backup_);
    EXPECT_TRUE(TempVazio());
    // The generator of the inconsistency numbers continues after the restored rows.
    EXPECT_GE(Db().Consultar(QStringLiteral("SELECT GEN_ID(GEN_SFGTBG18_ARQUIVO_ID, 0) FROM RDB$DATABASE"))->Campo(0).Inteiro(), 7);
}

TEST_F(BackupSistema_, ArchivesOfAnIndependentZipToolRestore) {
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    // Skipped when no zip executable is found on PATH.
    if (zip.isEmpty()) GTEST_SKIP() << "zip not installed";
    QTemporaryDir dir;
    QStringList nomes;
    // Writes the extracted bytes under their own names, so the tool archives them at the root.
    for (const TEntrada& e : entradas_) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(e.nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(e.dados);
        nomes << QString::fromLatin1(e.nome);
    }
    // Deflate at level 9 with the traditional encryption, and the same without a password.
    for (const QStringList& opcoes : {QStringList{QStringLiteral("-P"), kSenha}, QStringList{}}) {
        const QString destino = QDir(Pasta()).filePath(QStringLiteral("infozip.zip"));
        QFile::remove(destino);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // -q is quiet, -9 is the highest compression and -X leaves out extra file attributes;
        // `opcoes` adds the password or nothing.
        p.start(zip, QStringList{QStringLiteral("-q"), QStringLiteral("-9"), QStringLiteral("-X")} + opcoes + QStringList{destino} + nomes);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        // Deleting rows before each restore makes the register differ from backup_ again, so the
        // equality check afterwards shows that this restore did the work.
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA"));
        ASSERT_EQ(Restaurar(destino), "");
        EXPECT_TRUE(InstantaneoRegistro(Db()) == backup_);
    }
}

TEST_F(BackupSistema_, AnOwnPasswordGivesAesEntriesThatOnlyItOpens) {
    const QString aes = QDir(Pasta()).filePath(QStringLiteral("aes.zip"));
    TBackupSistema b;
    b.Senha = QStringLiteral("uma senha só minha");
    ASSERT_TRUE(b.FazerBackup(aes));
    const TInstantaneo salvo = InstantaneoRegistro(Db());
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG22_EMPREGADO_CNSGTRA"));
    const TInstantaneo mudado = InstantaneoRegistro(Db());
    std::vector<TEntradaZip> lista;
    ASSERT_TRUE(ListarZip(aes, lista).Ok());
    zip_t* z = zip_open(QFile::encodeName(aes).constData(), ZIP_RDONLY, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    // Checks the first entry only.
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
    zip_discard(z);

    // Both with no password and with a wrong one, the same pair comes back and the register stays
    // `mudado`.
    EXPECT_EQ(Restaurar(aes), "0104/0606");
    EXPECT_EQ(Restaurar(aes, QStringLiteral("outra senha qualquer")), "0104/0606");
    EXPECT_TRUE(InstantaneoRegistro(Db()) == mudado);
    ASSERT_EQ(Restaurar(aes, QStringLiteral("uma senha só minha")), "");
    EXPECT_TRUE(InstantaneoRegistro(Db()) == salvo);
}

TEST_F(BackupSistema_, HostileOrBrokenArchivesAreRefusedWithTheRegisterUnchanged) {
    // The defaults are the traditional encryption with the shared password, so only the password
    // cases set `cifra` and `senha`.
    struct TCaso {
        const char* nome;
        std::function<void(std::vector<TEntrada>&)> mudar;
        const char* esperado;
        int cifra = ZIP_EM_TRAD_PKWARE;
        const char* senha = "pltw4817";
    };
    // Appends one CRLF-terminated line to the named entry; if no entry has that name, nothing
    // changes.
    auto linha = [](std::vector<TEntrada>& es, const char* arquivo, const QByteArray& l) {
        for (TEntrada& e : es)
            if (e.nome == arquivo) e.dados += l + "\r\n";
    };
    auto remover = [](std::vector<TEntrada>& es, const char* arquivo) {
        std::erase_if(es, [&](const TEntrada& e) { return e.nome == arquivo; });
    };
    auto renomear = [](std::vector<TEntrada>& es, const char* de, const char* para) {
        for (TEntrada& e : es)
            if (e.nome == de) e.nome = para;
    };
    const std::vector<TCaso> casos = {
        {"zip slip", [&](auto& es) { renomear(es, "SFGTBG02_EMPRESA.txt", "../SFGTBG02_EMPRESA.txt"); }, "0104/0601"},
        {"folder", [&](auto& es) { renomear(es, "SFGTBG02_EMPRESA.txt", "bkp/SFGTBG02_EMPRESA.txt"); }, "0104/0601"},
        {"absolute", [&](auto& es) { renomear(es, "SFGTBG02_EMPRESA.txt", "/tmp/SFGTBG02_EMPRESA.txt"); }, "0104/0601"},
        {"backslash", [&](auto& es) { renomear(es, "SFGTBG02_EMPRESA.txt", "..\\SFGTBG02_EMPRESA.txt"); }, "0104/0601"},
        {"foreign entry", [&](auto& es) { es.push_back({"LEIA-ME.txt", "x"}); }, "0104/0602"},
        {"same name in another case", [&](auto& es) { es.push_back({"versao.TXT", "3.3.9"}); }, "0104/0603"},
        {"no version file", [&](auto& es) { remover(es, "VERSAO.txt"); }, "0104/0604"},
        {"a table file missing", [&](auto& es) { remover(es, "SFGTBG21_EMPREGADO_HMLGO.txt"); }, "0104/0604"},
        {"no table file at all",
         [&](auto& es) { std::erase_if(es, [](const TEntrada& e) { return e.nome != "VERSAO.txt"; }); }, "0104/0604"},
        {"stacked statement",
         [&](auto& es) {
             linha(es, "SFGTBG14_OCORRENCIA_GUIA.txt",
                   "INSERT INTO \"SFGTBG14_OCORRENCIA_GUIA\" (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA\", "
                   "\"DE_LINHA_ARQUIVO\") VALUES ('X', 9, 'x'); DELETE FROM SFGTBG02_EMPRESA;");
         },
         "0104/0574"},
        {"a statement that is no INSERT", [&](auto& es) { linha(es, "SFGTBG14_OCORRENCIA_GUIA.txt", "DELETE FROM SFGTBG02_EMPRESA;"); },
         "0104/0574"},
        {"a value that is no literal",
         [&](auto& es) {
             linha(es, "SFGTBG14_OCORRENCIA_GUIA.txt",
                   "INSERT INTO \"SFGTBG14_OCORRENCIA_GUIA\" (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA\", "
                   "\"DE_LINHA_ARQUIVO\") VALUES ((SELECT MAX(NU_IDENTIFICADOR_ARQUIVO) FROM SFGTBG13_ARQUIVO), 9, 'x');");
         },
         "0104/0574"},
        {"a row of another table",
         [&](auto& es) {
             linha(es, "SFGTBG14_OCORRENCIA_GUIA.txt", "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('01/01/2099');");
         },
         "0104/0575"},
        {"an unknown column",
         [&](auto& es) {
             linha(es, "SFGTBG14_OCORRENCIA_GUIA.txt",
                   "INSERT INTO \"SFGTBG14_OCORRENCIA_GUIA\" (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA\", "
                   "\"DE_LINHA_X\") VALUES ('X', 9, 'x');");
         },
         "0104/0576"},
        {"a column the table has and the backup lacks",
         [&](auto& es) {
             // Replaces the whole table file with one statement that names only two columns.
             for (TEntrada& e : es)
                 if (e.nome == "SFGTBG14_OCORRENCIA_GUIA.txt")
                     e.dados = "INSERT INTO \"SFGTBG14_OCORRENCIA_GUIA\" (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA\") "
                               "VALUES ('X', 9);\r\n";
         },
         "0479/0479"},
        {"a row the database refuses (duplicate key)",
         [&](auto& es) {
             for (TEntrada& e : es)
                 if (e.nome == "SFGTBT15_DIA_UTIL.txt") e.dados += e.dados.left(e.dados.indexOf('\n') + 1);
         },
         "0104/0583"},
        {"a date that is no date",
         [&](auto& es) { linha(es, "SFGTBT15_DIA_UTIL.txt", "INSERT INTO \"SFGTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES ('02/30/2099');"); },
         "0104/0577"},
        {"another password", [](auto&) {}, "0104/0606", ZIP_EM_TRAD_PKWARE, "outra123"},
        {"AES under another password", [](auto&) {}, "0104/0606", ZIP_EM_AES_256, "outra123"},
        // Last: entries without a password are read as they are, and restore.
        {"entries without a password", [](auto&) {}, "", ZIP_EM_NONE, ""},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a fresh copy of the extracted entries.
        std::vector<TEntrada> es = entradas_;
        c.mudar(es);
        const QString caminho = QDir(Pasta()).filePath(QStringLiteral("hostil.zip"));
        GravarZip(caminho, es, c.cifra, c.senha);
        EXPECT_EQ(Restaurar(caminho), c.esperado);
        // An empty expected code means the restore must succeed and yield backup_; any other code
        // means the register must still be antes_.
        EXPECT_TRUE(InstantaneoRegistro(Db()) == (*c.esperado ? antes_ : backup_));
        EXPECT_TRUE(TempVazio());
    }
}

TEST_F(BackupSistema_, ArchivesThatAreNoArchiveOrExpandTooFarAreRefused) {
    const QString caminho = QDir(Pasta()).filePath(QStringLiteral("ruim.zip"));
    // Two entries of one name.
    std::vector<TEntrada> es = entradas_;
    // Added as "VERSAO.tx_" and then renamed in the raw bytes, since zip_file_add fails on a name
    // already present unless ZIP_FL_OVERWRITE is given.
    es.push_back({"VERSAO.tx_", "3.3.9"});
    GravarZip(caminho, es);
    TrocarBytes(caminho, "VERSAO.tx_", "VERSAO.txt");
    // The library itself finds such an archive inconsistent.
    EXPECT_EQ(Restaurar(caminho), "0104/0600");

    // A bomb: one entry that expands far beyond the limit from a small archive.
    es = entradas_;
    for (TEntrada& e : es)
        if (e.nome == "SFGTBG14_OCORRENCIA_GUIA.txt") e.dados = QByteArray(8 << 20, ' ');
    GravarZip(caminho, es);
    EXPECT_LT(QFileInfo(caminho).size(), 1 << 20);
    EXPECT_EQ(Restaurar(caminho, {}, 4 << 20), "0104/0605");

    // Not a zip, a truncated zip, a missing file.
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("INSERT INTO \"SFGTBG02_EMPRESA\" ...\r\n");
    f.close();
    EXPECT_EQ(Restaurar(caminho), "0104/0600");
    QFile::remove(caminho);
    QFile::copy(arquivo_, caminho);
    // A copy of the good backup cut to half its size.
    QFile::resize(caminho, QFileInfo(arquivo_).size() / 2);
    EXPECT_EQ(Restaurar(caminho), "0104/0600");
    // A file that does not exist gives "0251/", with an empty cause.
    EXPECT_EQ(Restaurar(QDir(Pasta()).filePath(QStringLiteral("nao-existe.zip"))), "0251/");
    // After every refusal in this test, the register is still antes_.
    EXPECT_TRUE(InstantaneoRegistro(Db()) == antes_);
    EXPECT_TRUE(TempVazio());
}

TEST_F(BackupSistema_, AFailedBackupLeavesNoArchiveAndKeepsAnOldOne) {
    const QString destino = QDir(Pasta()).filePath(QStringLiteral("antigo.zip"));
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("backup anterior");
    }
    // A table the export cannot read fails it.
    Db().Executar(QStringLiteral("DROP TABLE SFGTBG21_EMPREGADO_HMLGO"));
    TBackupSistema b;
    // The export fails on the dropped table; the old file must keep its content and TEMP must be
    // left empty.
    EXPECT_FALSE(b.FazerBackup(destino));
    EXPECT_EQ(b.CodigoMensagem, QStringLiteral("0107"));
    EXPECT_EQ(b.CodigoCausa, QStringLiteral("0584"));
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("backup anterior"));
    EXPECT_TRUE(TempVazio());

    // A destination that is a folder.
    EXPECT_FALSE(b.FazerBackup(Pasta()));
    EXPECT_EQ(b.CodigoMensagem, QStringLiteral("0107"));
    EXPECT_FALSE(b.CodigoCausa.isEmpty());
}

}  // namespace
