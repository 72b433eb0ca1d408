#pragma once
// Summary of one line of a read exchange file (payroll, guia file; the index is
// the line number - 1): what an inconsistency row of that line names. Trailers
// and lines of any other type keep only TipoRegistro.
#include "core/Inconsistencia.h"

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

// What a line's summary takes from the line before (summarised just before it):
// after an establishment or a worker record the establishment's name, and after
// a worker record, unless the line is a new worker (40), the worker.
inline void HerdarDaLinhaAnterior(TRegRegistro& r, const TRegRegistro& anterior, bool (*trabalhador)(const QString&)) {
    const bool aposTrabalhador = trabalhador(anterior.TipoRegistro);
    if (anterior.TipoRegistro == u"10" || aposTrabalhador) r.Nome = anterior.Nome;
    if (r.TipoRegistro != u"40" && aposTrabalhador) {
        r.NomeEmpregado = anterior.NomeEmpregado;
        r.DataNascimento = anterior.DataNascimento;
        r.CodigoMovimentacao = anterior.CodigoMovimentacao;
    }
}

// Which keys of the summaries an inconsistency row carries.
enum TChavesInconsistencia : int {
    ciResponsavel = 1,  // the header's (line 0 of type "00"), when the file has one
    ciEmpresa = 2,      // the establishment of the line
    ciTrabalhador = 4,  // the worker of the line
};

// One inconsistency of line `indice` (0-based; outside the lines: the file's),
// of the line's record type (outside the lines: the header's, if any), with the
// keys `chaves` asks for.
inline TDadosInconsistencia DadosDaLinha(const TArrRegRegistro& registros, int indice, int mensagem,
                                         const QString& conteudo, int chaves) {
    static const TRegRegistro vazio;
    const bool temCabecalho = !registros.empty() && registros[0].TipoRegistro == u"00";
    const bool naLinha = indice >= 0 && static_cast<size_t>(indice) < registros.size();
    const TRegRegistro& r = naLinha ? registros[static_cast<size_t>(indice)] : vazio;
    TDadosInconsistencia d{.Mensagem = mensagem,
                           .Linha = indice + 1,
                           .CodigoRegistro = naLinha ? r.TipoRegistro : (temCabecalho ? QStringLiteral("00") : QString()),
                           .Conteudo = conteudo};
    if (chaves & ciEmpresa) {
        d.RazaoSocial = r.Nome;
        d.InscricaoEmpresa = r.Inscricao;
        d.TipoInscricaoEmpresa = r.TipoInscricao;
    }
    if (chaves & ciTrabalhador) {
        d.NomeEmpregado = r.NomeEmpregado;
        d.DataAdmissao = r.DataAdmissao;
        d.Categoria = r.Categoria;
        d.Pis = r.Pis;
    }
    if ((chaves & ciResponsavel) && temCabecalho) {
        d.NomeResponsavel = registros[0].Nome;
        d.InscricaoResponsavel = registros[0].Inscricao;
        d.TipoInscricaoResponsavel = registros[0].TipoInscricao;
    }
    return d;
}

}  // namespace kdvl
