#pragma once
// The termination collection file: one 500-character guia record file for every
// link in the collection movement, grouped by establishment, with one guia per
// establishment, stored with its worker lines and registered with its
// identifier, and packed into the envelope the user carries to the bank.
//
// The envelope's path is chosen before the run. The envelope is built before
// the commit and removed when the commit fails, so a failed or cancelled run
// leaves neither registry rows nor guias nor a file; only the inconsistencies
// (written in a transaction of their own) remain.
#include "slips/CodigoBarras.h"
#include "core/Progresso.h"
#include "exchange/Arquivo.h"
#include "exchange/ArqGuia.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/Protocolo.h"
#include "register/Empresa.h"
#include "register/Responsavel.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace kdvl {

class TCalculo;
class TComando;
class TComandoPreparado;
class TRescisao;
class TTrabalhador;
class TEscritorRegistro;
class TVinculo;
struct TEntradaCalculo;

inline const QString kNomeArquivoRescisorio = QStringLiteral("GuiaKDVL.GR");
inline const QString kNomeExportacaoGuias = QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA.txt");
inline const QString kNomeEnvelopeRescisorio = QStringLiteral("GuiaKDVL.KDV");

// The clocks of a run. The file identifier and the registry date come from the
// database server; the generation moment of the header from the local clock;
// the guia identifiers from the emitter (which waits only when one would
// repeat). Tests fix all three.
struct TRelogioRescisorio {
    std::function<QDateTime()> Servidor;
    std::function<QDateTime()> Local;
    TEmissorIdentificadorGuia* Emissor = nullptr;
};

// Counts and sums of one establishment or of the whole file. Money in cents.
struct TTotaisRescisorio {
    int Registros40 = 0, Registros42 = 0, Registros44 = 0, Registros45 = 0, Registros46 = 0;
    qint64 Remuneracao = 0, Deposito = 0, Jam = 0, Multa = 0, Contribuicao = 0, MultaContribuicao = 0;
    qint64 SaldoRescisorio = 0;
    qint64 Guia = 0;  // what the guia collects: deposit, JAM, fine, contribution and its fine
    void Somar(const TTotaisRescisorio& outro);
};

class TArqRescisorio : public TArquivo {
public:
    TArqRescisorio();
    ~TArqRescisorio() override;

    // Full path of the envelope, chosen before the run (its folder must exist).
    QString CaminhoEnvelope;
    TProgresso* Progresso = nullptr;
    TRelogioRescisorio Relogio;  // empty members: the program's clocks
    // The payment date; DataPagamentoSistema (or the opening's) when not set.
    double DataPagamento = DataNula;

    // What the last run produced.
    QString IdentificadorArquivo;
    int QuantidadeEmpresas = 0;
    int QuantidadeTrabalhadores = 0;
    QString LinhaCodigoBarras;  // the digitable line of the last establishment closed
    TTotaisRescisorio TotaisArquivo;
    TCamposEnvelope CamposSelo;  // the business fields of the envelope's stamp

    bool Cancelado() const { return Progresso && Progresso->Cancelado(); }

    // The whole generation. Without a transaction of the caller's it opens one
    // and commits it after the envelope was built (a failed commit removes the
    // envelope). Inside the caller's transaction (the closing) it commits
    // nothing: on failure the caller rolls back; after the caller's commit fails
    // it calls DesfazerEnvelope. True on success; otherwise CodigoMensagem holds
    // the code to show, nothing of the run is left and the envelope path holds
    // what it held before.
    bool Processar() override;
    // Removes the envelope of the last successful run inside a caller's
    // transaction and puts back the file the path held before it.
    void DesfazerEnvelope();

    // Writes the envelope at CaminhoEnvelope again from the stored lines of a
    // file already generated, with the guias stored for its identifier. The
    // establishment count is not recomputed: the stamp carries "qtdempresas"
    // "0" and no establishment fields. Commits nothing; after the caller's
    // commit fails it calls DesfazerEnvelope. False with CodigoMensagem.
    bool Reempacotar(const QString& identificador, const QStringList& linhas, double dataPagamento);

    // Records through the run's own statement object (the rows survive a
    // rollback) and sets CodigoMensagem.
    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;

private:
    struct TComplemento {
        int Grupo = 0, Ano = 0, Mes = 0;
        qint64 Remuneracao = 0;
    };

    // Resolves CaminhoEnvelope and makes the run's work folder, with nothing
    // put in place yet; false with kErroEnvelope when either fails.
    bool PrepararEnvelope();
    bool Gerar();
    bool EmpacotarArquivo(const QString& identificador, double dataPagamento);
    bool ExportarGuias(const QString& pasta, const QString& identificador);
    void CarregarAuxiliares();
    void CarregarEntradas(int tipo, qint64 inscricao);  // the establishment's calculation inputs

    // Records; each returns whether its line was added.
    bool AdicionarLinha(TEscritorRegistro& escritor);
    void LerNaGuia();  // the last line, to the guia reader
    void GerarCabecalho();
    void GerarEmpresa(TVinculo& vinculo);
    bool GerarTrabalhador(TVinculo& vinculo);
    bool GerarValores(TVinculo& vinculo);
    void GerarCompetencias(TVinculo& vinculo);
    void FecharEmpresa();
    void CarregarGuiasPendentes(const QString& codigoBarras);
    bool DescarregarLinhas();
    // The link's termination data and worker: the establishment's rows, or the
    // link's own when they hold none for it.
    TRescisao& RescisaoDe(TVinculo& vinculo);
    TTrabalhador& TrabalhadorDe(TVinculo& vinculo);
    void GerarTotalEmpresa();
    void GerarTotalArquivo();
    void ChaveTrabalhador(TEscritorRegistro& e, TVinculo& vinculo) const;
    void Inconsistencia(int mensagem, const QString& registro, TVinculo* vinculo, const QString& conteudo = {});
    void Avancar();
    // The minimum termination balance of the link's category in the month of `data`.
    double SaldoMinimo(TRescisao& rescisao, int categoria, double data);

    QDateTime MomentoServidor() const;
    QDateTime MomentoLocal() const;
    TEmissorIdentificadorGuia& Emissor() const;

    // Work objects of the run.
    TResponsavel responsavel_;
    TEmpresa empresa_;
    std::unique_ptr<TCalculo> calculo_;
    std::unique_ptr<TProtocolo> protocolo_;
    std::unique_ptr<TArqGuia> guia_;
    std::unique_ptr<TComando> comando_;
    // Statements of every link, prepared once per run.
    std::unique_ptr<TComandoPreparado> gravacaoCalculo_, inclusaoGuia_, inclusaoEnvio_, inclusaoOcorrencia_;
    // The content file being written and the lines already in it.
    std::unique_ptr<QFile> saida_;
    int linhasGravadas_ = 0;
    QString primeiraEmpresa_;  // the first record 10, complete
    // Worker lines left with the placeholder barcode before the establishment
    // began (keys pis:admission:category): those are updated, not inserted.
    QSet<QString> guiasPendentes_;
    // The termination data and workers of the establishment's links, read in
    // one query each and walked in the links' order.
    std::unique_ptr<TRescisao> rescisoes_;
    std::unique_ptr<TTrabalhador> trabalhadores_;
    QHash<QString, int> entradas_;  // link key text -> index in entradasCalculo_
    std::vector<TEntradaCalculo> entradasCalculo_;
    QSet<QString> alteracoes406_;   // link key texts with a register change of type 406
    QHash<QString, std::vector<TComplemento>> complementos_;
    QHash<QString, double> saldosMinimos_;  // category:yyyymm -> minimum termination balance

    // The establishment being written.
    int tipoEmpresa_ = -1;
    qint64 inscricaoEmpresa_ = -1;
    int linhaEmpresa_ = -1;  // index in Linhas of its record 10
    TTotaisRescisorio totaisEmpresa_;
    double dataPagamento_ = DataNula;
    TTotaisRescisorio valoresTrabalhador_;  // of the worker being written

    // The envelope: built in a folder of its own beside the chosen path, then
    // moved there; the file the path held before waits in that folder.
    std::unique_ptr<QTemporaryDir> pastaTrabalho_;
    QString anterior_;  // where the previous file waits; empty when there was none
    bool envelopeNoLugar_ = false;
};

}  // namespace kdvl
