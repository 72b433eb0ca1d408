#pragma once
// One row of the inconsistency log of the exchange files
// (SFGTBG18_INCONSISTENCIA_ARQUIVO).
#include "core/Negocio.h"

#include <QString>

namespace kdvl {

// Kinds of file in the log (NU_ARQUIVO of SFGTBG18; not the file types of
// SFGTBT12_TIPO_ARQUIVO).
enum TipoArquivoInconsistencia : int {
    iaFolha = 1,               // payroll import
    iaCargaSaldo = 2,          // balance load
    iaFechamento = 3,          // closing / termination collection file
    iaChaveIdentificacao = 4,  // identification-key occurrence file
    iaRetornoGuia = 5,         // processed-guias return
};

// One inconsistency to record, field by field: what it is (message, line,
// record type, offending text) and whom it concerns.
struct TDadosInconsistencia {
    int Mensagem = 0;
    int Linha = 0;  // 1-based; 0 for the whole file
    QString CodigoRegistro{};
    QString Conteudo{};  // the offending text, after its field's label
    QString NomeEmpregado{};
    QString DataAdmissao{};  // ddmmyyyy
    QString Categoria{};
    QString Pis{};
    QString RazaoSocial{};
    QString InscricaoEmpresa{};
    QString TipoInscricaoEmpresa{};
    QString NomeResponsavel{};
    QString InscricaoResponsavel{};
    QString TipoInscricaoResponsavel{};
};

class TInconsistencia : public TNegocio {
public:
    TInconsistencia();

    int NumeroInconsistencia = 0;
    int NumeroMensagem = 0;
    int TipoArquivo = 0;
    QString CodigoRegistro;
    int LinhaErro = 0;
    QString ConteudoCampo;
    QString TipoInscricaoResponsavel;
    QString InscricaoResponsavel;
    QString NomeResponsavel;
    QString TipoInscricaoEmpresa;
    QString InscricaoEmpresa;
    QString RazaoSocial;
    QString Pis;
    QString DataAdmissao;  // ddmmyyyy
    QString Categoria;
    QString NomeEmpregado;
    QString DescricaoMensagem;  // read only: text of the message, from the listing
    QString FiltroArquivo;      // kind listed by Listar; empty lists all kinds

    void Limpar();
    // Clears the row and takes the values of one inconsistency of kind `tipoArquivo`.
    void Preencher(const TDadosInconsistencia& dados, int tipoArquivo);

    bool ExcluirPorArquivo();
    // 1 when inserted; 396 when NumeroMensagem has no text (nothing inserted);
    // 0 on a database error.
    int Incluir(TComando* comando = nullptr);

    // The listing of FiltroArquivo in the order the rows were recorded; the first
    // row is loaded. False when the query failed.
    bool Listar();
    bool ListarFolha();
    bool ListarCargaSaldo();
    // Whether the closing left any inconsistency.
    bool ListarFechamento();
    bool ListarChaveIdentificacao();
    bool ListarRetornoGuia();

    // One row of the closing (kind 3); a code that is no number gives message 0,
    // which has no text: nothing is recorded. The message of `dados` is ignored.
    bool IncluirInconsistenciaFechamento(const QString& codigoMensagem, const TDadosInconsistencia& dados);

    // The INSERT statement of the current fields (used by Incluir).
    QString ComandoInclusao() const;

protected:
    void DefinirConsulta() override;
    void CarregarLinha() override;

private:
    bool ListarTipo(int tipo);
};

}  // namespace kdvl
