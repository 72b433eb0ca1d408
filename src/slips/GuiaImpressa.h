#pragma once
// What the printed guia and the worker statement show, as text, built from the
// stored rows. The page drawing only places these texts; every rule about what
// a field holds lives here.
#include "slips/GuiaEmpresa.h"

#include <QHash>
#include <QStringList>
#include <array>

namespace kdvl {

class TGuiaTrabalhador;

// Positions 5-15 of a 44-digit barcode, in cents; 0 when they are not digits.
qint64 CentavosDoCodigoBarras(const QString& codigoBarras);
// The total a guia is printed and listed with: the stored total when there is
// one; guias stored from a processed file carry none, and then the barcode's.
qint64 TotalGuiaCentavos(qint64 armazenado, const QString& linha);
// "11- Identificador": positions 28-44 of the barcode made back from the
// stored line; empty when the line is not 48 digits.
QString IdentificadorDaLinha(const QString& linha);
// The line in four groups of 12 digits; empty when it is not 48 digits.
QStringList GruposDaLinha(const QString& linha);
// CNPJ as 99.999.999/9999-99 for type 1; otherwise the 12 digits as stored.
QString InscricaoImpressa(int tipo, const QString& inscricao);

// The guias of a print run, by line: total and worker count.
QHash<QString, const TDadoEmpresa*> IndicePorLinha(const TListaDadoEmpresa& lista);

// One totalizing guia page (both copies carry the same items).
struct TGuiaImpressa {
    QString Linha;                 // as stored
    QString CodigoBarras;          // 44 digits; empty when the line holds anything but 48 digits
    QStringList GruposLinha;       // four groups of 12
    QString RazaoSocial;           // 01
    QString Inscricao;             // 02
    QString Endereco;              // 03
    QString Contato;               // 04: DDD-telefone
    QString CEP;                   // 05: 99.999-999
    QString Bairro, Municipio, UF; // 06, 07, 08
    QString FPAS, Simples;         // 09, 10
    QString Identificador;         // 11
    QString Total;                 // 12: 1.234,56
    QString Validade;              // 13: dd/mm/yyyy, blank when not set
    QString Trabalhadores;         // 14
};

// The page of the loaded guia; `dado` is its entry of the print list (nullptr
// when it is not in the list: total and count 0).
TGuiaImpressa MontarGuiaImpressa(TGuiaEmpresa& guia, const TDadoEmpresa* dado);

// One page of the worker statement.
struct TDemonstrativoImpresso {
    bool Quitada = false;  // a settlement date: "Comprovante", with the payment block
    QString Titulo;
    QString Identificador;
    // Employer.
    QString RazaoSocial, Inscricao, Endereco, CEP, Municipio, UF, FPAS, Simples, CNAE;
    QString Tomador;  // "CNPJ/CEI Tomador de serviço: ..." or empty
    // Worker.
    QString Nome, Pis, Admissao, Opcao, Ctps, Nascimento, Categoria, Movimentacao, AvisoPrevio, Dissidio;
    // Financial block: [row][column]; rows Remuneração/Saldo, Depósito, JAM,
    // Encargos, Contrib.Social; columns previous month, termination month,
    // indemnified notice, termination fine.
    std::array<std::array<QString, 4>, 5> Valores;
    QString ValorTrabalhador;  // deposits and JAM
    QString ValorEmpresa;      // all 20 amounts
    // Payment (settled guias only).
    QString BancoAgencia, DataQuitacao;
};

inline const QString kTituloComprovante = QStringLiteral("Comprovante do Trabalhador de Recolhimento FGTS Rescisório");
inline const QString kTituloDemonstrativo = QStringLiteral("Demonstrativo do Trabalhador de Recolhimento FGTS Rescisório");

// The page of the current worker line with its loaded guia.
TDemonstrativoImpresso MontarDemonstrativo(TGuiaEmpresa& guia, TGuiaTrabalhador& trabalhador);
// "Banco/Agência:" value: bank cut or zero-padded to 3, "/", agency with "-"
// before its last character, cut or zero-padded to 6.
QString BancoAgenciaImpresso(const QString& banco, const QString& agencia);

}  // namespace kdvl
