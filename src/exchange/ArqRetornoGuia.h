#pragma once
// Import of the bank's processed-guias file: the termination collection file
// returned with the bank's fields filled (final barcode, bank, agency, payment
// and processing dates). Three validation passes record every fault in the
// inconsistency log (kind 5); only a file without any fault is stored, in one
// transaction that also moves its links from closed (2) to collected (3) and
// marks the file's registry row. A refused file leaves the register as it was.
// A file whose first line is blank from position 91 on is the bank's rejection
// notice of a resend request and goes to its own reader.
#include "core/Importacao.h"
#include "exchange/ArqGuia.h"
#include "exchange/ReenvioRejeitado.h"
#include "exchange/RegrasFolha.h"

#include <QSet>
#include <memory>
#include <vector>

namespace kdvl {

class TComandoPreparado;
class TLeitorRegistro;

class TArqRetornoGuia : public TArqGuia, public TImportacao {
public:
    // The program creates it only with type 5 (the processed-guias return),
    // which requires the payment and processing dates of every guia.
    explicit TArqRetornoGuia(int tipoGuia = iaRetornoGuia);
    ~TArqRetornoGuia() override;

    int TipoGuia = iaRetornoGuia;

    // What the last Importar did (and QuantidadeInconsistencias).
    int GuiasGravadas = 0;
    int TrabalhadoresGravados = 0;
    int VinculosRecolhidos = 0;  // links moved from 2 to 3
    double DataProcessamento = DataNula;  // of the last guia read
    // The file was a rejection notice: its reader's result and reasons.
    bool AvisoRejeicao = false;
    bool AvisoLido = false;
    std::vector<TArqReeenvioRejeitado::TRejeicao> Rejeicoes;

    // True when the file was stored. On failure CodigoMensagem holds the code
    // of the last fault (or of the notice); a notice always returns false.
    bool Importar() override;

    // Clears the run's state (no database).
    void Reiniciar();
    // The passes over Linhas, each only after the previous one passed; each
    // returns true when it recorded nothing.
    bool ValidarEstrutura();
    bool ValidarChaves();
    bool ValidarRegistros();
    // Stores the guias, moves the links and marks the registry row in one
    // transaction; false (everything rolled back) on a failed save or a cancel.
    bool GravarGuias();

    // Clears RegistroValido and ImportacaoValida, then records the row (message
    // texts read once per import).
    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;

    // Positions 91 to the end of the line are blank: the first line of a
    // rejection notice, not of a guia file.
    static bool EhAvisoRejeicao(const QString& primeiraLinha);

protected:
    // The register rules the record 40 checks use; the import loads them once
    // from the database. Tests without a database may install their own.
    virtual void CarregarRegras();
    std::unique_ptr<TReferenciasFolha> referencias_;
    std::unique_ptr<TRegrasCadastro> regras_;

private:
    bool LerAvisoRejeicao();
    void PreencherRegistro(int indice);
    // Summarises line `indice` (the lines before it were, in order) and lets
    // go of the summaries no inconsistency can name any more: of a large file
    // only the header's, the current establishment's, the line before and this
    // one are held, each pass summarising its lines again.
    void Resumir(int indice);
    void Liberar(int indice);
    // The summaries of the lines up to `indice`, again (a fault found after a pass).
    void ResumirAte(int indice);
    // One inconsistency of line `indice` (0-based; -1 for the file) with the
    // keys its record type carries.
    void Registrar(int indice, int mensagem, const QString& conteudo, bool soTipo = false);

    // Checks of the current line (linhaAtual_, leitor_).
    bool Numerico(const QString& campo, int indice = 0, const QString& rotulo = QString());
    bool DataValida(const QString& campo, const QString& rotulo = QString());
    bool Regra(const QString& codigo, const QString& conteudo);
    bool RegraEntidade(TNegocio& entidade, bool passou, const QString& conteudo);
    void Brancos(const QString& campo);
    void Sequencia();

    bool ValidarSequencia();
    void ValidarHeader();
    void ValidarEmpresa();
    void ValidarTrabalhador();
    void ValidarValores();
    void ValidarCompetencias();
    void ValidarTotalEmpresa();
    void ValidarTotalArquivo();
    // The totals of a record 80 or 90 against `soma`: digits first, then equal.
    void ConferirTotais(const TAcumuladorGuia& soma, bool arquivo);

    int linhaAtual_ = -1;
    int ultimaEmpresa_ = -1;  // the last record 10 summarised
    std::unique_ptr<TLeitorRegistro> leitor_;
    bool temEmpresa_ = false;
    qint64 chaveEmpresaAnterior_ = -1;
    QString barrasAnterior_;
    bool temTrabalhador_ = false;
    QSet<QString> vinculosDaEmpresa_;  // link keys since the last record 10
    QString fpasEmpresa_;
    TValoresVinculo vinculo_;
};

}  // namespace kdvl
