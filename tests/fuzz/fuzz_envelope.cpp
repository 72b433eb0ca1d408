// Fuzz target: an envelope is input from outside. The bytes become an envelope
// file that is validated, its stamp read, and one content file extracted.
#include "exchange/BibliotecaEnvelope.h"
#include "exchange/EnvelopeZip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace kdvl;
    static QTemporaryDir pasta;
    if (!pasta.isValid()) std::abort();
    const QString envelope = pasta.filePath(QStringLiteral("envelope.KDV"));
    const QString saida = pasta.filePath(QStringLiteral("saida"));
    QDir().mkpath(saida);
    {
        QFile f(envelope);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho));
    }

    TConteudoEnvelope conteudo;
    const int valido = ValidarEnvelopeZip(envelope, &conteudo);
    TConteudoEnvelope selo;
    const int lido = LerSeloEnvelope(envelope, &selo);
    // A valid envelope has a readable stamp listing only safe names.
    if (valido == feNenhuma) {
        if (lido != feNenhuma) std::abort();
        for (const TArquivoEnvelope& a : conteudo.Arquivos)
            if (!NomeConteudoSeguro(a.Nome)) std::abort();
    }

    auto biblioteca = CriarBibliotecaEnvelopeInterna();
    biblioteca->IniciaEnvelopador(1, pasta.path());
    const int handle = biblioteca->CriaEnvelopadorHandle();
    if (biblioteca->CarregaDadosSelo(handle, envelope) == 0) {
        QString valor;
        biblioteca->LeSeloDeEnvio(handle, QStringLiteral("QTXStamp.bussinessinfo.field.nra"), 6, &valor);
        for (const TArquivoEnvelope& a : selo.Arquivos) {
            if (biblioteca->InsereArquivo(handle, a.Nome, 5, saida) == 0 && valido != feNenhuma) std::abort();
        }
    }
    // Nothing may appear outside the output folder but the envelope itself.
    const QStringList fora = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (fora.size() != 2) std::abort();
    QDir(saida).removeRecursively();
    return 0;
}
