// The envelope: the built-in zip envelope (round trip, tampering, hostile
// archives), the wrappers' codes, the two envelope operations and a replacement
// library loaded from PSMN.ini.
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/EnvelopeZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

using namespace kdvl;

namespace {

// The guide and the export are the two content files that Conteudos writes. kGuia is passed last
// to GerarEnvelope, so the stamp's content file name field holds it.
const QString kGuia = QStringLiteral("GuiaKDVL.GR");
const QString kExportacao = QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA.txt");
// The identifier is 30 characters long and starts the export file's data line. RoundTrip builds a
// wrong identifier by keeping its first 29 characters and adding 'X'.
const QString kNra = QStringLiteral("123456789012345678901234567890");

// The fields of a termination file for one establishment, in their order.
const TCamposEnvelope kCamposRescisorio{
    {QStringLiteral("tparquivo"), QStringLiteral("3")},
    {QStringLiteral("tpresponsavel"), QStringLiteral("1")},
    {QStringLiteral("inscresponsavel"), QStringLiteral("11222333000181")},
    {QStringLiteral("nomeresponsavel"), QStringLiteral("ESCRITÓRIO CONTÁBIL")},
    {QStringLiteral("datarecolhimento"), QStringLiteral("10/05/2024")},
    {QStringLiteral("nra"), kNra},
    {QStringLiteral("versaokdvl"), QStringLiteral("3.3.9 ")},
    {QStringLiteral("qtdempresas"), QStringLiteral("1")},
    {QStringLiteral("tpinscempresa"), QStringLiteral("1")},
    {QStringLiteral("inscempresa"), QStringLiteral("44555666000181")},
};

// A file that cannot be opened reads as "<ausente>" rather than as an empty array, so a missing
// file never compares equal to expected empty content.
QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The ASSERT only leaves this helper, not the calling test. QFile opened WriteOnly truncates,
// which lets the tampering cases overwrite an envelope with shorter bytes.
void Gravar(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(bytes);
}

// A library that forwards to the built-in one and fails the calls a test picks.
class TBibliotecaFalha final : public IBibliotecaEnvelope {
public:
    // (entry point, first text argument) → fail
    std::function<bool(const QString&, const QString&)> Falhar = [](const QString&, const QString&) { return false; };
    // Each entry point that passes through Ver is logged here in call order. LeSeloDeEnvio never
    // calls Ver, so it is never logged and a test cannot make it fail.
    QStringList Chamadas;

    // A failing call returns its own non-zero number (90 to 96) in place of the built-in result,
    // so the wrappers can be checked to replace it with their fixed codes.
    int IniciaEnvelopador(int modo, const QString& pasta) override {
        return Ver("IniciaEnvelopador", pasta) ? 90 : base_->IniciaEnvelopador(modo, pasta);
    }
    // On a picked failure this returns 0 instead of asking the built-in library for a handle.
    int CriaEnvelopadorHandle() override { return Ver("CriaEnvelopadorHandle", {}) ? 0 : base_->CriaEnvelopadorHandle(); }
    // The operation number is part of the name Falhar sees: op 3 is "InsereArquivo3" and op 5 is
    // "InsereArquivo5". A test can therefore fail adding files without failing extraction, and the
    // reverse.
    int InsereArquivo(int h, const QString& arquivo, int op, const QString& texto) override {
        return Ver(QStringLiteral("InsereArquivo%1").arg(op), arquivo) ? 91 : base_->InsereArquivo(h, arquivo, op, texto);
    }
    // The key is passed as the matching argument, so a test can fail one stamp field by a part of
    // its key, such as ".nra".
    int EscreveSeloDeEnvio(int h, const QString& chave, int indice, const QString& valor) override {
        return Ver("EscreveSeloDeEnvio", chave) ? 92 : base_->EscreveSeloDeEnvio(h, chave, indice, valor);
    }
    // Reads of the stamp always go to the built-in library.
    int LeSeloDeEnvio(int h, const QString& chave, int indice, QString* valor) override {
        return base_->LeSeloDeEnvio(h, chave, indice, valor);
    }
    int CarregaDadosSelo(int h, const QString& e) override {
        return Ver("CarregaDadosSelo", e) ? 93 : base_->CarregaDadosSelo(h, e);
    }
    int CarregaListaDeArquivos(int h, const QString& e) override {
        return Ver("CarregaListaDeArquivos", e) ? 94 : base_->CarregaListaDeArquivos(h, e);
    }
    int ValidaEnvelope(const QString& e) override { return Ver("ValidaEnvelope", e) ? 95 : base_->ValidaEnvelope(e); }
    int AtualizaMudancasEmEnvelope(int h, const QString& e, int o1, int o2, int o3) override {
        return Ver("AtualizaMudancasEmEnvelope", e) ? 96 : base_->AtualizaMudancasEmEnvelope(h, e, o1, o2, o3);
    }

private:
    // The name is recorded before Falhar decides. The default Falhar returns false, so an
    // unadjusted instance behaves like the built-in library.
    bool Ver(const QString& nome, const QString& arg) {
        Chamadas << nome;
        return Falhar(nome, arg);
    }
    // Each instance forwards to its own newly created built-in library.
    std::unique_ptr<IBibliotecaEnvelope> base_ = CriarBibliotecaEnvelopeInterna();
};

// Each test gets a fresh temporary folder that serves as the program folder. PSMN.ini, the content
// files and the envelopes all live there.
class Envelope_ : public ::testing::Test {
protected:
    // The program folder must be set before anything reads PSMN.ini or writes envelopes. The
    // ASSERT stops the test if the temporary folder could not be made.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        pasta_ = dir_.path();
        DefinirPastaPrograma(pasta_);
    }
    // The factory and the folder are cleared so that a failing library installed by Usar, or a
    // folder about to be deleted, does not carry into the next test.
    void TearDown() override {
        DefinirFabricaBibliotecaEnvelope({});
        DefinirPastaPrograma(QString());
    }
    QString Caminho(const QString& nome) const { return QDir(pasta_).filePath(nome); }
    // mkpath creates every missing level, so "a/b" makes both folders. It is harmless when the
    // folder already exists.
    QString NovaPasta(const QString& nome) const {
        QDir(pasta_).mkpath(nome);
        return Caminho(nome);
    }
    // The two content files of a termination envelope, in the program folder.
    void Conteudos() {
        // The export has a header line and one data line starting with kNra. The guide is two
        // 500-character lines with CRLF endings: 500+2+500+2 = 1004 bytes, the size the stamp
        // later records.
        Gravar(Caminho(kExportacao), "NU_IDENTIFICADOR_ARQUIVO;VR_TOTAL\n" + kNra.toLatin1() + ";1234.56\n");
        Gravar(Caminho(kGuia), QByteArray(500, '0') + "\r\n" + QByteArray(500, '9') + "\r\n");
    }
    // The content is kept in memory before building because GerarEnvelope deletes the files.
    // EXPECT rather than ASSERT lets callers go on with the path even when building failed.
    QString Envelope() {
        QString codigo;
        Conteudos();
        conteudoExportacao_ = Ler(Caminho(kExportacao));
        conteudoGuia_ = Ler(Caminho(kGuia));
        EXPECT_TRUE(GerarEnvelope(pasta_, QStringLiteral("GuiaKDVL.KDV"), kCamposRescisorio, {kExportacao, kGuia}, &codigo))
            << codigo.toStdString();
        return Caminho(QStringLiteral("GuiaKDVL.KDV"));
    }
    // The factory makes a new TBibliotecaFalha each time the program asks for a library and runs
    // ajustar on it. Anything ajustar's own lambdas capture by reference must outlive the whole
    // test.
    void Usar(std::function<void(TBibliotecaFalha&)> ajustar) {
        DefinirFabricaBibliotecaEnvelope([ajustar]() -> std::unique_ptr<IBibliotecaEnvelope> {
            auto b = std::make_unique<TBibliotecaFalha>();
            ajustar(*b);
            return b;
        });
    }

    QTemporaryDir dir_;
    QString pasta_;
    QByteArray conteudoExportacao_, conteudoGuia_;
};

// Rewrites an envelope's archive: `mudar` gets it open for writing.
void Reescrever(const QString& envelope, const std::function<void(zip_t*)>& mudar) {
    // Flags 0 open an existing archive for changes without creating one. The changes only reach
    // the disk at zip_close.
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(envelope).constData(), 0, &erro);
    ASSERT_NE(z, nullptr);
    mudar(z);
    // The archive is rewritten here, so every source added by mudar must still be readable at this
    // point.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

// An existing entry is replaced in place, keeping its index; a new name is added as an extra
// entry.
void Substituir(zip_t* z, const char* nome, const QByteArray& bytes) {
    static QList<QByteArray> guardados;  // libzip reads the buffer at close
    // Each buffer stays in this static list for the whole run, because the source only points at
    // the bytes and libzip reads them later in zip_close.
    guardados.append(bytes);
    // The last argument 0 tells libzip not to free the buffer itself.
    zip_source_t* s = zip_source_buffer(z, guardados.last().constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const zip_int64_t i = zip_name_locate(z, nome, 0);
    if (i >= 0)
        ASSERT_EQ(zip_file_replace(z, static_cast<zip_uint64_t>(i), s, 0), 0);
    else
        ASSERT_GE(zip_file_add(z, nome, s, 0), 0);
}

// The whole entry is read, using the size from zip_stat. An archive that cannot be opened gives an
// empty array.
QByteArray LerEntrada(const QString& envelope, const char* nome) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(envelope).constData(), ZIP_RDONLY, &erro);
    if (!z) return {};
    zip_stat_t st;
    zip_stat(z, nome, 0, &st);
    QByteArray b(static_cast<qsizetype>(st.size), '\0');
    zip_file_t* f = zip_fopen(z, nome, 0);
    zip_fread(f, b.data(), st.size);
    zip_fclose(f);
    // zip_discard closes the read-only archive without writing anything.
    zip_discard(z);
    return b;
}

}  // namespace

// The stamp carries the fixed fields, then the business fields in order with
// their counter; the content file name field holds the last file given.
TEST_F(Envelope_, BuildsTheStampInOrderAndDeletesTheContentFiles) {
    // GerarEnvelope is expected to remove both content files once they are inside the envelope, as
    // the next two checks show.
    const QString envelope = Envelope();
    EXPECT_FALSE(QFile::exists(Caminho(kExportacao)));
    EXPECT_FALSE(QFile::exists(Caminho(kGuia)));
    TConteudoEnvelope c;
    // With the output argument, validation also returns the stamp's fields and the list of content
    // files.
    ASSERT_EQ(ValidarEnvelopeZip(envelope, &c), feNenhuma);

    // The two fixed fields carry counter 0. Each business field gets the prefix and a counter
    // counted from 1 in kCamposRescisorio's order, so tparquivo gets 1 and inscempresa gets 10.
    QList<TCampoSelo> esperados{{kChaveNivelExigido, 0, QStringLiteral("2")}, {kChaveNomeArquivo, 0, kGuia}};
    int indice = 0;
    for (const auto& [nome, valor] : kCamposRescisorio) esperados.append({kPrefixoCampoNegocio + nome, ++indice, valor});
    EXPECT_EQ(c.Campos, esperados);
    ASSERT_EQ(c.Arquivos.size(), 2);
    EXPECT_EQ(c.Arquivos[0].Nome, kExportacao);
    EXPECT_EQ(c.Arquivos[1].Nome, kGuia);
    // The recorded size is the guide's 1004 bytes.
    EXPECT_EQ(c.Arquivos[1].Bytes, conteudoGuia_.size());
}

// Round trip: each content file comes back byte for byte, through the
// operation of the list of generated files and through a plain extraction.
TEST_F(Envelope_, RoundTripGivesTheContentFilesBack) {
    QString codigo;
    const QString envelope = Envelope();
    // The bytes are saved first to show that extracting through IncluirArquivoEnvelope does not
    // rewrite the envelope.
    const QByteArray antes = Ler(envelope);
    // With the matching identifier, the export comes back into the program folder.
    ASSERT_TRUE(IncluirArquivoEnvelope(pasta_, QStringLiteral("GuiaKDVL.KDV"), kNra, kExportacao, &codigo))
        << codigo.toStdString();
    EXPECT_EQ(Ler(Caminho(kExportacao)), conteudoExportacao_);
    EXPECT_EQ(Ler(envelope), antes) << "an unchanged envelope is left as it was";

    // The second extraction goes to a separate folder, so a leftover guide in the program folder
    // cannot make it pass.
    const QString outra = NovaPasta(QStringLiteral("saida"));
    ASSERT_TRUE(ExtrairArquivoEnvelope(envelope, QString(), kGuia, outra, &codigo)) << codigo.toStdString();
    EXPECT_EQ(Ler(QDir(outra).filePath(kGuia)), conteudoGuia_);

    // The identifier must match; a missing content name is an extraction failure.
    EXPECT_FALSE(IncluirArquivoEnvelope(pasta_, QStringLiteral("GuiaKDVL.KDV"), kNra.left(29) + u'X', kExportacao, &codigo));
    EXPECT_EQ(codigo, QStringLiteral("0488"));
    EXPECT_FALSE(IncluirArquivoEnvelope(pasta_, QStringLiteral("GuiaKDVL.KDV"), kNra, QStringLiteral("outro.txt"), &codigo));
    EXPECT_EQ(codigo, QStringLiteral("0489"));
}

// A tampered envelope is refused by the validation (1117 through the wrapper,
// 0488 for the list of generated files) and nothing is extracted from it.
TEST_F(Envelope_, TamperedEnvelopesAreRefused) {
    // Each case names the damage, applies it to a freshly built envelope and gives the result
    // validation must report.
    struct TCaso {
        const char* nome;
        std::function<void(const QString& envelope)> estragar;
        int falha;
    };
    // The helper builds a case that reads one entry, passes its bytes to mudar and writes the
    // result back in place of that entry.
    auto comEntrada = [](const char* entrada, std::function<QByteArray(QByteArray)> mudar) {
        return [entrada, mudar](const QString& e) {
            const QByteArray novo = mudar(LerEntrada(e, entrada));
            Reescrever(e, [&](zip_t* z) { Substituir(z, entrada, novo); });
        };
    };
    const QList<TCaso> casos{
        {"content byte changed, same size",
         comEntrada("GuiaKDVL.GR", [](QByteArray b) { b[10] = '1'; return b; }), feResumoDivergente},
        {"content file longer",
         comEntrada("GuiaKDVL.GR", [](QByteArray b) { return b + "x"; }), feTamanhoDivergente},
        {"stamp value changed by hand",
         comEntrada("QTXStamp", [](QByteArray b) { return b.replace("44555666000181", "44555666000182"); }),
         feResumoDivergente},
        {"stamp digest of a content file changed", comEntrada("QTXStamp", [](QByteArray b) {
             // The prefix `"sha256": "` is 11 characters long, so i points at the first character
             // of the first digest in the stamp. Toggling it between 'a' and 'b' (any other
             // character becomes 'a') changes it while keeping the length.
             const qsizetype i = b.indexOf("\"sha256\": \"") + 11;
             b[i] = b[i] == 'a' ? 'b' : 'a';
             return b;
         }), feResumoDivergente},
        {"stamp not JSON", comEntrada("QTXStamp", [](QByteArray) { return QByteArray("nada"); }), feSeloInvalido},
        {"stamp too large", comEntrada("QTXStamp", [](QByteArray) { return QByteArray(kMaxBytesSelo + 1, ' '); }),
         feGrandeDemais},
        {"entry not in the stamp",
         [](const QString& e) { Reescrever(e, [](zip_t* z) { Substituir(z, "extra.txt", "x"); }); }, feEntradaForaDoSelo},
        {"content entry removed",
         [](const QString& e) {
             // The entry is found by name, and its index is deleted.
             Reescrever(e, [](zip_t* z) { zip_delete(z, static_cast<zip_uint64_t>(zip_name_locate(z, "GuiaKDVL.GR", 0))); });
         },
         feConteudoAusente},
        {"stamp removed",
         [](const QString& e) {
             Reescrever(e, [](zip_t* z) { zip_delete(z, static_cast<zip_uint64_t>(zip_name_locate(z, "QTXStamp", 0))); });
         },
         feSeloAusente},
        {"truncated archive",
         [](const QString& e) {
             // Half the archive remains, which cuts off the end of the file.
             const QByteArray b = Ler(e);
             Gravar(e, b.left(b.size() / 2));
         },
         feArquivoIlegivel},
        {"not an archive", [](const QString& e) { Gravar(e, "PK não é zip"); }, feArquivoIlegivel},
        // The names are patched in the archive's bytes: a library would not write them.
        {"entry named with a parent folder",
         [](const QString& e) {
             // The placeholder and the real name are both 7 bytes ("PPPevil", "../evil"), so the
             // length fields in the archive stay right. replace patches every copy of the name in
             // the raw bytes, both in the local header and in the central directory.
             Reescrever(e, [](zip_t* z) { Substituir(z, "PPPevil", "x"); });
             Gravar(e, Ler(e).replace("PPPevil", "../evil"));
         },
         feNomeInvalido},
        {"entry named with an absolute path",
         [](const QString& e) {
             // "Xtmp_evil" and "/tmp/evil" are both 9 bytes, so the patch keeps every length field
             // valid.
             Reescrever(e, [](zip_t* z) { Substituir(z, "Xtmp_evil", "x"); });
             Gravar(e, Ler(e).replace("Xtmp_evil", "/tmp/evil"));
         },
         feNomeInvalido},
        // libzip itself refuses the same name twice; names that differ only in
        // case would overwrite each other on some disks.
        {"two entries of one name",
         [](const QString& e) {
             // "GuiaKDVL.GS" has the same 11 bytes as "GuiaKDVL.GR", so the patch turns the extra
             // entry into a second copy of the guide.
             Reescrever(e, [](zip_t* z) { Substituir(z, "GuiaKDVL.GS", "x"); });
             Gravar(e, Ler(e).replace("GuiaKDVL.GS", "GuiaKDVL.GR"));
         },
         feArquivoIlegivel},
        {"two entries whose names differ in case",
         [](const QString& e) {
             // Here the copy differs from the guide only in case, which libzip accepts. It is the
             // envelope check that has to refuse it.
             Reescrever(e, [](zip_t* z) { Substituir(z, "GuiaKDVL.GS", "x"); });
             Gravar(e, Ler(e).replace("GuiaKDVL.GS", "guiakdvl.gr"));
         },
         feNomeRepetido},
    };
    // Each case starts from a newly built envelope and, at the end, removes both the envelope and
    // the destination folder so the next case starts clean.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString codigo;
        const QString envelope = Envelope();
        caso.estragar(envelope);
        // The message describes whatever validation actually returned, so a wrong result is
        // readable in the test output.
        EXPECT_EQ(ValidarEnvelopeZip(envelope), caso.falha) << DescreverFalhaEnvelope(ValidarEnvelopeZip(envelope)).toStdString();

        // The default-constructed wrapper takes its library from the program setup, here the
        // built-in one.
        TEnvelopadorQTX env;
        env.Caminho = envelope;
        EXPECT_FALSE(env.ValidarEnvelope());
        EXPECT_EQ(env.CodigoErro, QStringLiteral("1117"));

        const QString destino = NovaPasta(QStringLiteral("destino"));
        // The envelope is named relative to the destination folder ("../" reaches the program
        // folder), with an empty identifier. The refusal is 0488 and nothing is written.
        EXPECT_FALSE(IncluirArquivoEnvelope(destino, QStringLiteral("../GuiaKDVL.KDV"), QString(), kGuia, &codigo));
        EXPECT_EQ(codigo, QStringLiteral("0488"));
        EXPECT_TRUE(QDir(destino).isEmpty());
        QDir(destino).removeRecursively();
        QFile::remove(envelope);
    }
}

// A content name with a folder part or ".." is refused before any library is
// asked to write it, and nothing is written anywhere.
TEST_F(Envelope_, ExtractionWritesOnlyInsideTheGivenFolder) {
    const QString envelope = Envelope();
    const QString destino = NovaPasta(QStringLiteral("a/b"));
    // The library is asked to record any extraction request but still forwards every call, so only
    // the program's own name check can stop these names.
    bool pediuExtracao = false;
    Usar([&pediuExtracao](TBibliotecaFalha& b) {
        b.Falhar = [&pediuExtracao](const QString& nome, const QString&) {
            if (nome == QStringLiteral("InsereArquivo5")) pediuExtracao = true;
            return false;
        };
    });
    // The cases are: parent folders, a bare "..", subfolders with either separator, an absolute
    // path, an empty name, and the stamp entry's own name. Each must give 0489.
    for (const QString& nome : {QStringLiteral("../GuiaKDVL.GR"), QStringLiteral("../../x"), QStringLiteral(".."),
                                QStringLiteral("sub/GuiaKDVL.GR"), QStringLiteral("sub\\GuiaKDVL.GR"),
                                QStringLiteral("/tmp/GuiaKDVL.GR"), QStringLiteral(""), QStringLiteral("QTXStamp")}) {
        SCOPED_TRACE(nome.toStdString());
        QString codigo;
        EXPECT_FALSE(ExtrairArquivoEnvelope(envelope, QString(), nome, destino, &codigo));
        EXPECT_EQ(codigo, QStringLiteral("0489"));
    }
    EXPECT_FALSE(pediuExtracao);
    EXPECT_TRUE(QDir(destino).isEmpty());
    // From "a/b", "../GuiaKDVL.GR" would land in "a", so that file must not exist.
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("a/GuiaKDVL.GR"))));

    // A link planted at the target name is not written through.
    DefinirFabricaBibliotecaEnvelope({});
    const QString fora = Caminho(QStringLiteral("fora.txt"));
    Gravar(fora, "intocado");
    // A symbolic link planted at the guide's target name points at a file outside the destination
    // folder.
    ASSERT_TRUE(QFile::link(fora, QDir(destino).filePath(kGuia)));
    // Extraction is refused, and the outside file keeps its text.
    EXPECT_FALSE(ExtrairArquivoEnvelope(envelope, QString(), kGuia, destino));
    EXPECT_EQ(Ler(fora), QByteArray("intocado"));
}

// Each failing step of the building gives its code; every stamp write is
// checked, not only the last; no envelope is left and the content files go.
TEST_F(Envelope_, EachFailingStepGivesItsCode) {
    struct TCaso {
        const char* nome;
        QString chamada;
        // QString::contains with an empty string is true, which is why an empty argument matches
        // any call.
        QString argumento;  // part of the first text argument; empty: any
        const char* codigo;
    };
    const QList<TCaso> casos{
        {"library does not start", QStringLiteral("IniciaEnvelopador"), {}, "0489"},
        {"no handle", QStringLiteral("CriaEnvelopadorHandle"), {}, "0489"},
        {"first file not added", QStringLiteral("InsereArquivo3"), kExportacao, "0489"},
        {"required level not written", QStringLiteral("EscreveSeloDeEnvio"), kChaveNivelExigido, "0490"},
        {"file name field not written", QStringLiteral("EscreveSeloDeEnvio"), kChaveNomeArquivo, "0490"},
        {"a middle business field not written", QStringLiteral("EscreveSeloDeEnvio"), QStringLiteral(".nra"), "0490"},
        {"the last business field not written", QStringLiteral("EscreveSeloDeEnvio"), QStringLiteral(".inscempresa"), "0490"},
        {"envelope not written", QStringLiteral("AtualizaMudancasEmEnvelope"), {}, "0491"},
    };
    // Every case installs a library that fails exactly one call and checks the code, and that
    // neither the envelope nor the content files remain.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString codigo;
        Usar([caso](TBibliotecaFalha& b) {
            b.Falhar = [caso](const QString& nome, const QString& arg) {
                // The argument is matched by substring. ".nra" hits the key that ends the business
                // field prefix plus "nra", and kExportacao hits the path of the first file added.
                return nome == caso.chamada && arg.contains(caso.argumento);
            };
        });
        // The previous case deleted the content files, so they are written again before each
        // build.
        Conteudos();
        EXPECT_FALSE(GerarEnvelope(pasta_, QStringLiteral("GuiaKDVL.KDV"), kCamposRescisorio, {kExportacao, kGuia}, &codigo));
        EXPECT_EQ(codigo, QString::fromLatin1(caso.codigo));
        EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("GuiaKDVL.KDV"))));
        EXPECT_FALSE(QFile::exists(Caminho(kExportacao)));
        EXPECT_FALSE(QFile::exists(Caminho(kGuia)));
    }
}

// The wrappers replace the library's number by the fixed code of each step.
TEST_F(Envelope_, WrappersCarryTheirCodes) {
    {
        // Without a library, the wrapper reports 1147 from construction. Every later call fails
        // with the same code, even on a stamp object that CriarSelo still hands out.
        TEnvelopadorQTX sem(nullptr);
        EXPECT_EQ(sem.CodigoErro, QStringLiteral("1147"));
        EXPECT_FALSE(sem.IniciarEnvelopador());
        TSeloQTX* selo = sem.CriarSelo();
        EXPECT_FALSE(selo->EscreverSelo(kChaveNivelExigido, 0, QStringLiteral("2")));
        EXPECT_EQ(selo->CodigoErro, QStringLiteral("1147"));
    }
    // This part uses the built-in library with an envelope named x.KDV in the temporary folder.
    TEnvelopadorQTX env(CriarBibliotecaEnvelopeInterna());
    env.Caminho = pasta_;
    env.NomeEnvelope = QStringLiteral("x.KDV");
    ASSERT_TRUE(env.IniciarEnvelopador());
    ASSERT_TRUE(env.CriarHandle());
    TArquivosQTX* lista = env.CriarArquivos();
    // Adding a file that does not exist gives the list's fixed code 1108.
    EXPECT_FALSE(lista->InserirArquivo(Caminho(QStringLiteral("nao-existe.txt"))));
    EXPECT_EQ(lista->CodigoErro, QStringLiteral("1108"));
    TSeloQTX* selo = env.CriarSelo();
    // Reading an absent key gives an empty value and 1146.
    EXPECT_TRUE(selo->LerSelo(QStringLiteral("QTXStamp.nada"), 0).isEmpty());
    EXPECT_EQ(selo->CodigoErro, QStringLiteral("1146"));
    // Validation fails with 1117 here, since nothing has been written to x.KDV.
    EXPECT_FALSE(env.ValidarEnvelope());
    EXPECT_EQ(env.CodigoErro, QStringLiteral("1117"));
    // A value written at counter 3 reads back from the same key and counter.
    EXPECT_TRUE(selo->EscreverSelo(QStringLiteral("QTXStamp.a"), 3, QStringLiteral("valor")));
    EXPECT_EQ(selo->LerSelo(QStringLiteral("QTXStamp.a"), 3), QStringLiteral("valor"));
}

// PSMN.ini names a shared library: the wrappers load it and pass it the stamp
// fields in order; a missing library is 1147 and the operation ends with 0489.
TEST_F(Envelope_, ConfiguredSharedLibraryIsLoaded) {
    QString codigo;
    // PSMN.ini names the test library's path, which KDVL_ENVELOPE_FALSO carries as a string macro.
    Gravar(Caminho(QStringLiteral("PSMN.ini")),
           QStringLiteral("LOGSQL=N\nBIBLIOTECA_ENVELOPE=%1\n").arg(QStringLiteral(KDVL_ENVELOPE_FALSO)).toUtf8());
    EXPECT_EQ(CaminhoBibliotecaConfigurada(), QStringLiteral(KDVL_ENVELOPE_FALSO));
    Conteudos();
    // With two business fields, the counters run 1 and 2.
    const TCamposEnvelope campos{{QStringLiteral("tparquivo"), QStringLiteral("7")}, {QStringLiteral("nra"), kNra}};
    ASSERT_TRUE(GerarEnvelope(pasta_, QStringLiteral("S.KDV"), campos, {kExportacao, kGuia}, &codigo))
        << codigo.toStdString();
    // The test library writes a text trace instead of an archive. It records the stamp writes in
    // order (key, counter, value) and then the full path of each file added, in the order given.
    const QByteArray esperado = "FALSO\nopcoes\t011\n"
                                "selo\tQTXStamp.envelope.requiredlevel\t0\t2\n"
                                "selo\tQTXStamp.content.file.name\t0\tGuiaKDVL.GR\n"
                                "selo\tQTXStamp.bussinessinfo.field.tparquivo\t1\t7\n"
                                "selo\tQTXStamp.bussinessinfo.field.nra\t2\t" +
                                kNra.toLatin1() + "\narquivo\t" + Caminho(kExportacao).toLatin1() + "\narquivo\t" +
                                Caminho(kGuia).toLatin1() + "\n";
    EXPECT_EQ(Ler(Caminho(QStringLiteral("S.KDV"))), esperado);

    // Extraction through the test library writes fixed content, which proves the configured
    // library was used.
    ASSERT_TRUE(IncluirArquivoEnvelope(pasta_, QStringLiteral("S.KDV"), kNra, kExportacao, &codigo)) << codigo.toStdString();
    EXPECT_EQ(Ler(Caminho(kExportacao)), QByteArray("extraido\n"));
    QFile::remove(Caminho(kExportacao));
    // A content name with "../" is refused with 0489 before the library writes it, and nothing
    // appears next to the program folder.
    EXPECT_FALSE(IncluirArquivoEnvelope(pasta_, QStringLiteral("S.KDV"), kNra, QStringLiteral("../fora.txt"), &codigo));
    EXPECT_EQ(codigo, QStringLiteral("0489"));
    EXPECT_FALSE(QFile::exists(QFileInfo(pasta_).dir().filePath(QStringLiteral("fora.txt"))));

    // A field the library refuses in the middle of the stamp.
    Conteudos();
    // The test library refuses the field named "falha" in the middle of the stamp. The build stops
    // with 0490 and leaves no envelope.
    const TCamposEnvelope comFalha{{QStringLiteral("tparquivo"), QStringLiteral("7")},
                                   {QStringLiteral("falha"), QStringLiteral("x")},
                                   {QStringLiteral("nra"), kNra}};
    EXPECT_FALSE(GerarEnvelope(pasta_, QStringLiteral("T.KDV"), comFalha, {kGuia}, &codigo));
    EXPECT_EQ(codigo, QStringLiteral("0490"));
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("T.KDV"))));

    // When the named library cannot be loaded, the wrapper reports 1147 from construction.
    Gravar(Caminho(QStringLiteral("PSMN.ini")), "BIBLIOTECA_ENVELOPE=biblioteca-que-nao-existe.so\n");
    {
        TEnvelopadorQTX env;
        EXPECT_EQ(env.CodigoErro, QStringLiteral("1147"));
    }
    Conteudos();
    // Building then fails with 0489 and leaves no envelope, but the guide is still removed.
    EXPECT_FALSE(GerarEnvelope(pasta_, QStringLiteral("U.KDV"), campos, {kExportacao, kGuia}, &codigo));
    EXPECT_EQ(codigo, QStringLiteral("0489"));
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("U.KDV"))));
    EXPECT_FALSE(QFile::exists(Caminho(kGuia)));
    // Reading S.KDV, written earlier by the test library, now fails with 0488.
    EXPECT_FALSE(IncluirArquivoEnvelope(pasta_, QStringLiteral("S.KDV"), kNra, kExportacao, &codigo));
    EXPECT_EQ(codigo, QStringLiteral("0488"));
}

// A content file of a compressible size larger than the stamp says is not read
// past what the stamp declares.
TEST_F(Envelope_, AnEntryLargerThanItsStampIsNotReadThrough) {
    const QString envelope = Envelope();
    // 64 << 20 is 67108864 bytes, far beyond the guide's 1004 bytes recorded in the stamp.
    const QByteArray grande(64 << 20, '\0');  // 64 MiB of zeros: a few dozen KiB compressed
    Reescrever(envelope, [&](zip_t* z) { Substituir(z, "GuiaKDVL.GR", grande); });
    // The archive stays under 1 MiB, which shows the entry is stored compressed.
    EXPECT_LT(QFileInfo(envelope).size(), 1 << 20);
    // Both validation and extraction report a size mismatch, and the destination stays empty.
    EXPECT_EQ(ValidarEnvelopeZip(envelope), feTamanhoDivergente);
    const QString destino = NovaPasta(QStringLiteral("d"));
    EXPECT_EQ(ExtrairArquivoEnvelopeZip(envelope, kGuia, destino), feTamanhoDivergente);
    EXPECT_TRUE(QDir(destino).isEmpty());
}
