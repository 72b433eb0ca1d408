#include "core/Transacao.h"

#include "core/LogErro.h"

#include <atomic>

namespace kdvl {

TTransacao::TTransacao(TIbxUtils& conexao, TModo modo) : conexao_(conexao), propria_(!conexao.EmTransacao()) {
    if (propria_) {
        if (modo == TModo::Leitura) {
            leitura_ = std::make_unique<TComando>(conexao_);
            leitura_->IniciarTransacaoLeitura();
        } else {
            conexao_.IniciarTransacao();
        }
    } else if (modo == TModo::PontoSalvamento) {
        // One name per guard: a nested guard must not replace its caller's savepoint.
        static std::atomic<int> contador{0};
        pontoSalvamento_ = QStringLiteral("KDVL_PONTO_%1").arg(++contador);
        conexao_.Executar(QStringLiteral("SAVEPOINT ") + pontoSalvamento_);
    }
}

TTransacao::~TTransacao() {
    Desfazer();
}

void TTransacao::Confirmar() {
    if (concluida_) return;
    if (propria_) {
        if (leitura_)
            leitura_->Confirmar();
        else
            conexao_.Confirmar();
    } else if (!pontoSalvamento_.isEmpty()) {
        conexao_.Executar(QStringLiteral("RELEASE SAVEPOINT ") + pontoSalvamento_);
    }
    concluida_ = true;
}

void TTransacao::Desfazer() {
    if (concluida_) return;
    concluida_ = true;
    try {
        if (leitura_) {
            leitura_->Desfazer();
        } else if (!conexao_.EmTransacao()) {
            // Ended meanwhile (a callee rolled it back): nothing left to undo.
        } else if (propria_) {
            conexao_.Desfazer();
        } else if (!pontoSalvamento_.isEmpty()) {
            conexao_.Executar(QStringLiteral("ROLLBACK TO SAVEPOINT ") + pontoSalvamento_);
            conexao_.Executar(QStringLiteral("RELEASE SAVEPOINT ") + pontoSalvamento_);
        }
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
}

bool TTransacao::Executar(TIbxUtils& conexao, QString& codigoMensagem, const std::function<bool()>& operacao) {
    try {
        TTransacao transacao(conexao);
        if (!operacao()) return false;  // rolled back when the transaction is ours
        transacao.Confirmar();
        return true;
    } catch (const std::exception& e) {
        codigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

}  // namespace kdvl
