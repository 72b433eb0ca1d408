#pragma once
// The balance request ("SolicitacaoIS.GR", 67-character lines) that asks the
// bank for the balance of each chosen worker: written, registered as file type 7
// with its establishments and workers, and sent inside an envelope.
#include "exchange/Arquivo.h"
#include "exchange/EnvelopeSolicitacao.h"
#include "exchange/Protocolo.h"
#include "exchange/RegRegistro.h"
#include "register/Responsavel.h"

#include <QStringList>
#include <vector>

namespace kdvl {

inline const QString kArquivoSolicitacaoSaldo = QStringLiteral("SolicitacaoIS.GR");
inline const QString kEnvelopeSolicitacaoSaldo = QStringLiteral("SolicitacaoIS.KDV");
inline const QString kPastaSolicitacaoSaldo = QStringLiteral("Arquivos/Solicitacao de Saldo");

// An establishment the request may name, and one of its links that has
// termination data.
struct TEmpresaSolicitacao {
    int TipoInscricao = 0;
    QString Inscricao;  // 14 digits
    QString RazaoSocial;
};
struct TVinculoSolicitacao {
    int TipoInscricao = 0;
    QString Inscricao;  // 14 digits
    QString RazaoSocial;
    QString Pis;  // 11 digits
    int Categoria = 0;
    double Admissao = DataNula;
    QString Nome;
    int EstadoMovimento = 0;
};

// Every establishment of the register, by razão social.
std::vector<TEmpresaSolicitacao> ListarEmpresasSolicitacao();
// The links of the establishment that have termination data, by name.
std::vector<TVinculoSolicitacao> ListarVinculosSolicitacao(int tipo, const QString& inscricao);
// The request's element ("40") of one link.
TRegRegistro RegistroSolicitacao(const TVinculoSolicitacao& vinculo);

class TSolicitacaoSaldoRecisorio : public TArquivo {
public:
    // Loads the responsible party.
    TSolicitacaoSaldoRecisorio();

    TProtocolo Protocolo;  // the registry row (type 7)
    TResponsavel Responsavel;
    TRelogioSolicitacao Relogio;  // empty: the server's clock

    // What the last request wrote.
    QString IdentificadorArquivo;
    int QuantidadeEmpresas = 0;
    int QuantidadeTrabalhadores = 0;

    // The lines of the request for the elements "40" of `registros`, in order;
    // a new establishment line whenever type or inscription changes. Sets
    // IdentificadorArquivo and the counts. Throws a record failure (EFalha) for a value that
    // does not fit its field.
    QStringList GerarLinhas(const TArrRegRegistro& registros, const QDateTime& momento);

    // Writes, registers and packs the request into the envelope
    // `caminhoEnvelope`. The registry rows and the envelope go together: they
    // are committed only when every insert succeeded and the envelope was
    // written; otherwise nothing stays and CodigoMensagem holds the envelope's
    // code (empty for a database failure).
    bool SolicitarSaldo(const QString& caminhoEnvelope, const TArrRegRegistro& registros);

    // The registry row and the establishment and worker rows. Runs inside the
    // caller's transaction, or commits its own; true only when every insert
    // succeeded.
    bool RegistrarSolicitacao(const QString& identificador, const QString& caminho, const TArrRegRegistro& registros,
                              double dataGeracao);
    // The envelope with "SolicitacaoIS.GR" and the five stamp fields.
    bool EmpacotarSolicitacao(const QString& caminhoEnvelope, const QString& identificador, const QStringList& linhas);

    TCamposEnvelope CamposEnvelope(const QString& identificador) const;
};

}  // namespace kdvl
