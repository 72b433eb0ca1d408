// Fuzz target: the line reader of the table files over any bytes, and the
// conversion of what it reads for every kind of column. No database. A line
// that is read must be written back to a line that reads the same.
#include "core/Win1252.h"
#include "maintenance/Backup.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace kdvl;
    static const TColunaTabela kColunas[] = {
        {QStringLiteral("N"), TTipoColunaTabela::Inteiro, 0}, {QStringLiteral("V"), TTipoColunaTabela::Inteiro, 2},
        {QStringLiteral("F"), TTipoColunaTabela::Inteiro, 9}, {QStringLiteral("R"), TTipoColunaTabela::Real, 0},
        {QStringLiteral("T"), TTipoColunaTabela::Texto, 0},   {QStringLiteral("D"), TTipoColunaTabela::Data, 0},
        {QStringLiteral("H"), TTipoColunaTabela::Hora, 0},    {QStringLiteral("M"), TTipoColunaTabela::DataHora, 0},
    };
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    for (const QByteArray& bruta : bytes.split('\n')) {
        const QString linha = DecodificarWin1252(bruta);
        TLinhaTabela lida;
        if (!LerLinhaTabela(linha, lida).isEmpty()) continue;
        if (lida.valores.size() != static_cast<size_t>(lida.colunas.size())) __builtin_trap();
        for (const TColunaTabela& coluna : kColunas) {
            std::vector<TColunaTabela> colunas;
            std::vector<TValor> valores;
            for (const TLiteral& literal : lida.valores) {
                const auto valor = ConverterLiteral(literal, coluna);
                if (!valor) continue;
                colunas.push_back(coluna);
                valores.push_back(*valor);
            }
            // Written again, every accepted value reads back to the same literal.
            TLinhaTabela denovo;
            const QString escrita = MontarLinhaTabela(lida.tabela, colunas, valores);
            if (escrita.contains(u'\n') || escrita.contains(u'\r')) __builtin_trap();
            if (!colunas.empty() && !LerLinhaTabela(escrita, denovo).isEmpty()) __builtin_trap();
            for (size_t i = 0; i < denovo.valores.size(); ++i) {
                const auto valor = ConverterLiteral(denovo.valores[i], coluna);
                if (!valor || LiteralValor(*valor, coluna.tipo) != LiteralValor(valores[i], coluna.tipo)) __builtin_trap();
            }
        }
    }
    return 0;
}
