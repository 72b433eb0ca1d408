#pragma once
// Summary of one line of a read exchange file (payroll, guia file; the index is
// the line number - 1): what an inconsistency row of that line names. Trailers
// and lines of any other type keep only TipoRegistro.
#include <QString>
#include <vector>

namespace kdvl {

struct TRegRegistro {
    QString TipoRegistro;
    QString TipoInscricao;
    QString Inscricao;
    QString Nome;  // 00: the responsible; 10: the establishment; worker records: the last establishment
    QString Pis;
    QString Categoria;
    QString DataAdmissao;  // ddmmyyyy
    QString NomeEmpregado;
    QString DataNascimento;  // ddmmyyyy
    QString CodigoMovimentacao;
};
using TArrRegRegistro = std::vector<TRegRegistro>;

}  // namespace kdvl
