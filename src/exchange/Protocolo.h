#pragma once
// The registry of generated and received files (SFGTBG13_ARQUIVO) and its detail
// tables: the lines of a guia file (SFGTBG14), its establishments (SFGTBG15) and
// its workers (SFGTBG16).
#include "core/Datas.h"
#include "core/Negocio.h"

#include <QList>
#include <QString>
#include <memory>

namespace kdvl {

// File types of SFGTBT12_TIPO_ARQUIVO that the program assigns itself.
enum TipoArquivoRegistro : int {
    taRecolhimentoRescisorio = 3,
    taSolicitacaoReenvio = 6,
    taSolicitacaoSaldo = 7,
    taRecolhimentoVersaoAnterior = 9,
};

class TProtocolo : public TNegocio {
public:
    TProtocolo();

    // "1" stands for a registry row without a generated identifier.
    QString IdentificadorArquivo = QStringLiteral("1");
    QString Protocolo;
    double DataEnvioProtocolo = DataNula;
    int TipoArquivo = 0;
    QString NomeArquivo;
    QString DescricaoArquivo;  // read only (TIPARQ.DE_ARQUIVO)
    QString ArquivoValido;     // "S" / "N"
    QString ArquivoAtendido;
    double DataGeracao = DataNula;

    void Limpar();

    bool Localizar();
    // The rows of the given types, ordered by the type's description.
    bool ListarPorTipos(const QList<int>& tipos);
    bool Incluir();
    bool Alterar();
    // True only when a row was deleted.
    bool Excluir();
    // `data` > 0: that moment becomes the generation moment; otherwise it stays.
    bool MarcarValidade(bool valido, double data);

    bool IncluirOcorrenciaGuia(const QString& identificador, const QString& numeroLinha, const QString& textoLinha);
    // The stored lines of the file start with a header ("00") and end with a trailer ("90").
    bool OcorrenciaGuiaCompleta(const QString& identificador);

    bool IncluirEnvioEmpresa(const QString& identificador, int tipoInscricao, double dataRecolhimento,
                             const QString& codigoBarras, double valorTotal, const QString& razaoSocial,
                             const QString& inscricao);
    bool AlterarEnvioEmpresa(const QString& identificador, int tipoInscricao, double dataRecolhimento,
                             const QString& codigoBarras, double valorTotal, const QString& razaoSocial,
                             const QString& inscricao);
    bool IncluirEnvioEmpregado(const QString& identificador, int tipoInscricao, double valorTotal,
                               const QString& codigoMovimentacao, double dataMovimentacao, const QString& nomeEmpregado,
                               const QString& pis, const QString& inscricao, int categoria, double dataAdmissao);
    // The same row through `inclusao`, a statement of SqlEnvioEmpregado() that
    // a writer of many rows prepares once. Money in cents.
    bool IncluirEnvioEmpregado(TComandoPreparado& inclusao, const QString& identificador, int tipoInscricao,
                               qint64 totalCentavos, const QString& codigoMovimentacao, double dataMovimentacao,
                               const QString& nomeEmpregado, qint64 pis, qint64 inscricao, int categoria,
                               double dataAdmissao);
    static QString SqlEnvioEmpregado();

    // The caller owns the result. Database errors reach the caller.
    std::unique_ptr<TConjuntoDados> ConsultarEnvioEmpresas(const QString& identificador);
    std::unique_ptr<TConjuntoDados> ConsultarEnvioEmpregados(const QString& identificador, const QString& inscricao);

    bool RegistrarProcessamento(double data);
    // Writes into each establishment row of this file the sum of its workers'
    // totals. True when at least one row was updated; an update error reaches
    // the caller, who rolls back.
    bool TotalizarEnvioEmpresas();

protected:
    void DefinirConsulta() override;
    void CarregarLinha() override;

private:
    bool Executar(const QString& sql);
};

}  // namespace kdvl
