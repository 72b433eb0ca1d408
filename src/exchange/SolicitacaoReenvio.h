#pragma once
// The resend request of processed guias ("GuiaKDVL.GR", 90-character lines):
// the list of guias the user asks the bank to send again, each named by its
// establishment, payment date and digitable line; registered as file type 6
// with one dispatch row per guia and sent inside an envelope. The window keeps
// no logic of its own: it hands its fields to IncluirGuia and its chosen path
// to SalvarSolicitacao.
#include "exchange/Arquivo.h"
#include "exchange/EnvelopeSolicitacao.h"
#include "exchange/Protocolo.h"
#include "register/Responsavel.h"

#include <QStringList>
#include <vector>

namespace kdvl {

inline const QString kArquivoSolicitacaoReenvio = QStringLiteral("GuiaKDVL.GR");
inline const QString kEnvelopeSolicitacaoReenvio = QStringLiteral("GuiaKDVL.KDV");
inline const QString kPastaSolicitacaoReenvio = QStringLiteral("Arquivos/Solicitacao de Reenvio");

// One listed guia: the grid row of the window.
struct TGuiaReenvio {
    QString InscricaoFormatada;  // as shown (CNPJ with its mask, CEI 12 digits)
    QString DataPagamento;       // dd/mm/yyyy
    QString LinhaDigitavel;      // the eight box texts joined by single blanks
    int TipoInscricao = 0;
    QString CodigoBarras;  // 44 digits
    QString Inscricao;     // digits
};

// The field the window focuses after a refusal.
enum class TCampoReenvio { Nenhum, Tipo, Inscricao, Data, CodigoBarras };

// The eight box texts of a digitable line typed in one piece: 11 digits, 1, 11,
// 1, ... cut by position; a short text leaves the last boxes empty.
QStringList DividirLinhaDigitavel(const QString& linha);
// The registration as the window shows it.
QString FormatarInscricaoReenvio(int tipo, const QString& digitos);

class TSolicitacaoReenvio : public TArquivo {
public:
    TSolicitacaoReenvio();

    TProtocolo Protocolo;  // the registry row (type 6)
    TResponsavel Responsavel;
    TRelogioSolicitacao Relogio;  // empty: the server's clock
    std::vector<TGuiaReenvio> Guias;
    QString IdentificadorArquivo;  // of the last request written

    // Checks one guia in the window's order and lists it. `tipo` is "1", "2" or
    // empty; `inscricao` the registration (non-digits ignored); `data`
    // dd/mm/yyyy; `caixas` the eight box texts. False with CodigoMensagem and
    // the field to focus.
    bool IncluirGuia(const QString& tipo, const QString& inscricao, const QString& data, const QStringList& caixas,
                     TCampoReenvio* foco = nullptr);

    // Header, one record 1 per guia, trailer. Sets IdentificadorArquivo.
    QStringList GerarLinhasSolicitacao(const QDateTime& momento);
    // The registry row and one dispatch row per guia, in the caller's
    // transaction (or its own); true only when every insert succeeded.
    bool RegistrarSolicitacao(const QString& caminho, double dataGeracao);
    // The envelope with "GuiaKDVL.GR" and the five stamp fields.
    bool GravarSolicitacao(const QString& caminhoEnvelope, const QStringList& linhas);

    // Writes, registers and packs the request into `caminhoEnvelope`. The rows
    // are committed only together with a written envelope; on failure nothing
    // stays and CodigoMensagem holds the code ("0088" for an empty list, the
    // envelope's code, empty for a database failure). On success the list is
    // emptied and CodigoMensagem is "0243".
    bool SalvarSolicitacao(const QString& caminhoEnvelope);

    TCamposEnvelope CamposEnvelope() const;
};

}  // namespace kdvl
