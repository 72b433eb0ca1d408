// Fuzz target: the guia file reader and the digitable-line check over any bytes.
// No database: inconsistencies are only counted.
#include "slips/CodigoBarras.h"
#include "exchange/ArqGuia.h"
#include "exchange/Arquivo.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// Records each inconsistency without a database: the current record and the whole import are
// marked invalid and the refusal is counted.
class TArqGuiaSemBanco : public kdvl::TArqGuia {
public:
    int Recusadas = 0;
    void IncluirInconsistencia(const kdvl::TDadosInconsistencia&) override {
        RegistroValido = false;
        ImportacaoValida = false;
        ++Recusadas;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const QStringList linhas = kdvl::DividirLinhas(bytes);
    TArqGuiaSemBanco arq;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        // Only a line that LerRegistro accepts is accumulated, then loaded by the loader for its
        // record type; other types are only accumulated.
        if (arq.LerRegistro(linha, i)) {
            arq.Acumular();
            switch (arq.TipoRegistroAtual) {
                case 0: arq.CarregarResponsavel(); break;
                case 10: arq.CarregarGuiaEmpresa(); break;
                case 40: arq.CarregarGuiaTrabalhador(); break;
                case 42: arq.CarregarValores(); break;
                default: break;
            }
        }
        // The line check and the barcode round trip on any text.
        const bool valida = kdvl::ConferirLinhaDigitavel(linha);
        // QString::left returns the whole text when it is shorter than a digitable line, so any
        // input length reaches the conversion.
        const QString barras = kdvl::CodigoBarrasDaLinha(linha.left(kdvl::kTamanhoLinhaDigitavel));
        const QString deVolta = kdvl::GerarLinhaDigitavel(barras);
        // The round trip is required only for a line that passes the check at exactly the
        // digitable-line length: its barcode must regenerate the same line.
        if (valida && linha.size() == kdvl::kTamanhoLinhaDigitavel && deVolta != linha) __builtin_trap();
        (void)kdvl::DigitosDaLinha(linha);
    }
    return 0;
}
