#pragma once
// The closing of the collection movement: the participation check of every
// participating link, then, in one transaction, the termination collection
// file with its guias and registry rows, the links from state 1 to 2 and the
// opening removed. Either all of it is committed or none: a crash or a kill in
// the middle leaves the register as it was before the closing, so no link can
// be closed (and paid) twice.
#include "core/Negocio.h"
#include "core/Progresso.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace kdvl {


// What the closing needs of the file generator. It runs inside the closing's
// transaction and commits nothing; after a failed commit the closing asks it
// to take its envelope back.
class TGeradorFechamento {
public:
    virtual ~TGeradorFechamento() = default;
    virtual bool Gerar(const QString& caminhoEnvelope, TProgresso* progresso) = 0;
    virtual void DesfazerEnvelope() = 0;
    // Of the last run.
    QString CodigoMensagem;
    QStringList ValoresMensagem;
    QString Identificador;
    int QuantidadeEmpresas = 0;
    int QuantidadeTrabalhadores = 0;
};

// The program's generator: the termination collection file.
std::unique_ptr<TGeradorFechamento> CriarGeradorRescisorio();

class TFechamento : public TNegocio {
public:
    TFechamento();
    ~TFechamento() override;

    QString CaminhoEnvelope;
    TProgresso* Progresso = nullptr;
    // Replaceable for tests; empty: CriarGeradorRescisorio.
    std::function<std::unique_ptr<TGeradorFechamento>()> FabricaGerador;
    // Called inside the transaction after the states changed, before the
    // commit (tests stop or fail the run there).
    std::function<void()> AntesConfirmar;

    QStringList ValoresMensagem;

    // Run after the participation check (TMovimento::ConferirFechamento). The generation and the state change in one transaction. On failure nothing
    // of it is left (the inconsistencies aside, kept in their own transaction),
    // CodigoMensagem tells why and the envelope path holds what it held.
    // DataPagamentoSistema is read again either way. The closed links are told
    // to the state observers of the running thread after the commit (on a
    // worker thread there are none: the caller shows the register again).
    bool Fechar();
    bool Cancelado() const { return Progresso && Progresso->Cancelado(); }

    // Of the last successful closing.
    QString Identificador;
    int QuantidadeEmpresas = 0;
    int QuantidadeTrabalhadores = 0;
    int VinculosFechados = 0;

protected:
    void DefinirConsulta() override {}
};

}  // namespace kdvl
