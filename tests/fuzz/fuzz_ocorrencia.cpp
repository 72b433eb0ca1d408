// Fuzz target: the three validation passes of the identification-key
// occurrence load over any bytes. No database: inconsistencies are only
// counted, and what passes must be a file the write pass can store.
#include "exchange/ArqChaveIdentificacao.h"
#include "exchange/Arquivo.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

class TOcorrenciaSemBanco : public kdvl::TArqChaveIdentificacao {
public:
    int Recusadas = 0;
    void IncluirInconsistencia(const kdvl::TDadosInconsistencia& dados) override {
        ImportacaoValida = false;
        CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
        ++Recusadas;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    TOcorrenciaSemBanco arquivo;
    arquivo.Linhas = kdvl::DividirLinhas(bytes);
    arquivo.PrepararLinhas();
    const bool estrutura = arquivo.ValidarEstrutura();
    if (estrutura != (arquivo.Recusadas == 0)) __builtin_trap();
    if (!estrutura) return 0;
    // A structure that passed opens with a header and holds only known types.
    const QStringList& l = arquivo.Linhas;
    if (l.isEmpty() || !l.first().startsWith(QStringLiteral("00"))) __builtin_trap();
    if (!arquivo.ValidarChaves()) return 0;
    // Every line of a file whose keys passed is a whole record.
    for (const QString& linha : l) {
        QString t = linha;
        while (t.endsWith(u' ')) t.chop(1);
        if (t.size() != 500) __builtin_trap();
    }
    const int antes = arquivo.Recusadas;
    if (arquivo.ValidarRegistros() != (arquivo.Recusadas == antes)) __builtin_trap();
    return 0;
}
