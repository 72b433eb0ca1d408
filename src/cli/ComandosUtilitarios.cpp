// check and truncar: the registration checks and the money truncation, without
// the database.
#include "cli/Comandos.h"

#include "slips/CodigoBarras.h"
#include "core/Utilitarios.h"
#include "register/Trabalhador.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace kdvl::cli {
namespace {

const QStringList kTiposCheck{QStringLiteral("cnpj"), QStringLiteral("cei"), QStringLiteral("cpf"), QStringLiteral("pis"),
                              QStringLiteral("cep"), QStringLiteral("linha")};

// A value as a file field holds it: digits only, no wider than the field.
bool Valido(const QString& tipo, const QString& valor) {
    const TUtilitarios& u = Utilitarios;
    // A digitable line as typed or printed: blanks and dots between the blocks are dropped.
    if (tipo == QStringLiteral("linha")) return ConferirLinhaDigitavel(valor);
    if (valor.isEmpty() || !u.EhNumerico(valor)) return false;
    if (tipo == QStringLiteral("cnpj") || tipo == QStringLiteral("cei")) {
        // Registrations are numbers in a 14-digit field: leading zeros do not matter.
        if (valor.size() > 14) return false;
        const qint64 numero = valor.toLongLong();
        return tipo == QStringLiteral("cnpj") ? u.ValidarCNPJ(numero) : u.ValidarCEI(numero);
    }
    // Eleven zeros pass both digit rules but are no number at all (the register refuses them).
    if (tipo == QStringLiteral("cpf")) return !u.SoZeros(valor, 11) && u.ValidarDigitosCPF(valor);
    // The register's PIS rule, which also refuses numbers that pass the check digit.
    if (tipo == QStringLiteral("pis")) return PisValido(valor);
    return valor.size() == 8 && u.ValidarCEP(valor);  // cep
}

QString Veredito(bool valido) { return valido ? QStringLiteral("válido") : QStringLiteral("inválido"); }

int Check(const QStringList& args) {
    if (args.size() != 2) throw EUso{QStringLiteral("Informe o tipo e o valor.")};
    const QString tipo = args[0].toLower();
    if (!kTiposCheck.contains(tipo)) throw EUso{QStringLiteral("Tipo desconhecido: %1 (%2)").arg(args[0], kTiposCheck.join(u'|'))};
    if (args[1] != QStringLiteral("-")) {
        const bool valido = Valido(tipo, args[1]);
        Escrever(Veredito(valido));
        return valido ? 0 : 1;
    }
    // One value per line; one verdict per line. No value is anywhere near this
    // long: a longer line (an endless one, say) ends the run instead of growing.
    constexpr std::size_t kMaiorLinha = 4096;
    std::streambuf* entrada = std::cin.rdbuf();
    std::string linha;
    std::string saida;
    qint64 numero = 0;
    auto julgar = [&] {
        ++numero;
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        saida += Veredito(Valido(tipo, QString::fromUtf8(linha.data(), static_cast<qsizetype>(linha.size())))).toStdString();
        saida += '\n';
        linha.clear();
        if (saida.size() > 65536) {
            std::fwrite(saida.data(), 1, saida.size(), stdout);
            saida.clear();
        }
    };
    bool longa = false;
    for (int c; (c = entrada->sbumpc()) != std::char_traits<char>::eof();) {
        if (c == '\n') {
            julgar();
        } else if (linha.size() < kMaiorLinha) {
            linha.push_back(static_cast<char>(c));
        } else {
            longa = true;
            break;
        }
    }
    if (!longa && !linha.empty()) julgar();
    std::fwrite(saida.data(), 1, saida.size(), stdout);
    std::fflush(stdout);
    if (longa) {
        EscreverErro(QStringLiteral("A linha %1 tem mais de %2 caracteres: a conferência parou nela.").arg(numero + 1).arg(kMaiorLinha));
        return kSaidaRecusada;
    }
    return 0;
}

int Truncar(const QStringList& args) {
    if (args.size() != 2) throw EUso{QStringLiteral("Informe as casas e o valor.")};
    bool ok = false;
    const int casas = args[0].toInt(&ok);
    if (!ok || casas < 0 || casas > 15) throw EUso{QStringLiteral("Casas decimais inválidas: %1 (0 a 15)").arg(args[0])};
    // A point or a comma as the decimal separator; with both, the Brazilian form 1.234,56.
    QString texto = args[1].trimmed();
    if (texto.contains(u',') && texto.contains(u'.')) texto.remove(u'.');
    texto.replace(u',', u'.');
    const double valor = texto.toDouble(&ok);  // C locale, whatever the machine's
    if (!ok || !std::isfinite(valor)) throw EUso{QStringLiteral("Valor inválido: %1").arg(args[1])};
    Escrever(QString::number(Utilitarios.Truncar(casas, valor), 'f', casas));
    return 0;
}

const TRegistroComando kCheck{{QStringLiteral("check"), QStringLiteral("cnpj|cei|cpf|pis|cep|linha VALOR|-"),
                               QStringLiteral("Confere os dígitos verificadores (CEP e PIS/PASEP: todas as regras do cadastro; "
                                              "linha: os quatro dígitos dos blocos da linha digitável da guia). Imprime "
                                              "\"válido\" (saída 0) ou \"inválido\" (saída 1); com \"-\" lê um valor por "
                                              "linha da entrada e imprime um veredito por linha (saída 0)."),
                               false, Check}};
const TRegistroComando kTruncar{{QStringLiteral("truncar"), QStringLiteral("CASAS VALOR"),
                                 QStringLiteral("Trunca o valor (ponto ou vírgula decimal) em CASAS decimais, como os "
                                                "cálculos; imprime com ponto decimal e CASAS decimais."),
                                 false, Truncar}};

}  // namespace
}  // namespace kdvl::cli
