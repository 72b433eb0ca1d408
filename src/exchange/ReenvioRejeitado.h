#pragma once
// Reader of the bank's rejection notice of a resend request (500-character
// lines that repeat the request and add a two-digit reason per guia). The
// notice is checked whole first; only a sound notice has its reasons recorded,
// each as an inconsistency of the processed-guias kind, all in one transaction.
#include "exchange/Arquivo.h"
#include "core/Progresso.h"
#include "register/Estabelecimento.h"

#include <QString>
#include <vector>

namespace kdvl {

// One line's keys: record type, registration type, registration and name (for
// records 1 the name is empty; for records 9 only the type is set).
struct TRegRegistroReenv {
    QString TipoRegistro;
    QString TipoInscricao;
    QString Inscricao;
    QString Nome;
};
using TArrRegRegistroReenv = std::vector<TRegRegistroReenv>;

class TArqReeenvioRejeitado : public TArquivo {
public:
    TArqReeenvioRejeitado();

    QString IdentificadorArquivo;  // of the refused request, once the notice was read
    int QuantidadeDetalhes = 0;    // records 1
    TArrRegRegistroReenv Registros;
    bool RegistroValido = true;
    bool ImportacaoValida = true;
    TProgresso* Progresso = nullptr;

    // What the last Importar recorded: line number (1-based) and message number.
    struct TRejeicao {
        int Linha = 0;
        int Mensagem = 0;
    };
    std::vector<TRejeicao> Rejeicoes;

    // Reads Linhas (filled by the caller). True when the notice was sound and
    // every reason was recorded (listed in Rejeicoes; CodigoMensagem empty);
    // otherwise CodigoMensagem holds the code and no reason stays recorded.
    bool Importar() override;

    // Clears the run's state (no database).
    void Reiniciar();
    // The passes, each only after the previous one succeeded.
    bool ValidarEstrutura();
    bool ValidarChaves();
    bool ValidarRegistros();
    bool GravarRejeicoes();

    // Records one reason of line `indiceLinha` (0-based). False when recording failed.
    bool RegistrarOcorrencia(int codigoRegistro, const QString& codigoMensagem, int indiceLinha);

    // Clears both validity flags, then records the row.
    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;

    // The reason of a record 1 (0 for none or unreadable).
    static int Motivo(const QString& linha);

private:
    // One inconsistency with the header's responsible fields when the first
    // line is a header; `linha` is 1-based (0: the whole file).
    void Registrar(int mensagem, const QString& codigoRegistro, int linha, const QString& conteudo = QString());
    void Avancar();
    bool Cancelado() const { return Progresso && Progresso->Cancelado(); }

    QString tipoResponsavel_, inscricaoResponsavel_, nomeResponsavel_;
    bool temCabecalho_ = false;
    TEstabelecimento nome_;  // runs the name rule on the header's name
};

}  // namespace kdvl
