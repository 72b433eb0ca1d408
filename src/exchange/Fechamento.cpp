#include "exchange/Fechamento.h"

#include "core/Configuracao.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "exchange/ArqRescisorio.h"
#include "register/EstadoMovimento.h"

namespace kdvl {

namespace {

class TGeradorRescisorio : public TGeradorFechamento {
public:
    bool Gerar(const QString& caminhoEnvelope, TProgresso* progresso) override {
        arquivo_ = std::make_unique<TArqRescisorio>();
        arquivo_->CaminhoEnvelope = caminhoEnvelope;
        arquivo_->Progresso = progresso;
        const bool ok = arquivo_->Processar();
        CodigoMensagem = arquivo_->CodigoMensagem;
        ValoresMensagem = arquivo_->ValoresMensagem;
        Identificador = arquivo_->IdentificadorArquivo;
        QuantidadeEmpresas = arquivo_->QuantidadeEmpresas;
        QuantidadeTrabalhadores = arquivo_->QuantidadeTrabalhadores;
        return ok;
    }
    void DesfazerEnvelope() override {
        if (arquivo_) arquivo_->DesfazerEnvelope();
    }

private:
    std::unique_ptr<TArqRescisorio> arquivo_;
};

}  // namespace

std::unique_ptr<TGeradorFechamento> CriarGeradorRescisorio() { return std::make_unique<TGeradorRescisorio>(); }

TFechamento::TFechamento() = default;
TFechamento::~TFechamento() = default;

bool TFechamento::Fechar() {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Identificador.clear();
    QuantidadeEmpresas = QuantidadeTrabalhadores = VinculosFechados = 0;

    std::unique_ptr<TGeradorFechamento> gerador = FabricaGerador ? FabricaGerador() : CriarGeradorRescisorio();
    bool ok = false;
    bool gerado = false;
    try {
        TTransacao transacao(*Conexao);
        // Joins the transaction above: the observers hear of the closed links
        // only once it is committed.
        TLoteEstados estados(Conexao);
        gerado = gerador->Gerar(CaminhoEnvelope, Progresso);
        if (gerado && !Cancelado()) {
            // In the generator's transaction: the file, its guias and the closed
            // links are committed together or not at all.
            const qint64 fechados = EstadoMovimento::FecharParticipantes(*Conexao);
            Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
            if (AntesConfirmar) AntesConfirmar();
            if (!Cancelado()) {
                transacao.Confirmar();
                estados.Confirmar();
                VinculosFechados = static_cast<int>(fechados);
                ok = true;
            }
        } else if (gerado) {
            CodigoMensagem.clear();  // cancelled: no code, the caller says so
        } else {
            CodigoMensagem = gerador->CodigoMensagem;
            ValoresMensagem = gerador->ValoresMensagem;
        }
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        ok = false;
    }
    if (!ok) {
        if (gerado) gerador->DesfazerEnvelope();
        if (CodigoMensagem.isEmpty() && !Cancelado()) CodigoMensagem = kCodigoErroBanco;
    } else {
        Identificador = gerador->Identificador;
        QuantidadeEmpresas = gerador->QuantidadeEmpresas;
        QuantidadeTrabalhadores = gerador->QuantidadeTrabalhadores;
    }
    try {
        CarregarDataPagamento();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    return ok;
}

}  // namespace kdvl
