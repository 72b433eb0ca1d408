#pragma once
// Base of every entity, stored guia and exchange file: holds the rows of the last
// query and the message code of the last failed operation.
#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/Falha.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <stdexcept>

namespace kdvl {

class TNegocio {
public:
    TNegocio();
    virtual ~TNegocio();
    TNegocio(const TNegocio&) = delete;
    TNegocio& operator=(const TNegocio&) = delete;

    QString CodigoMensagem;
    QString Campos;
    QString Tabelas;
    bool CarregarAssociados = true;
    TIbxUtils* Conexao = nullptr;

    void AtribuirDataSet(std::unique_ptr<TConjuntoDados> ds);
    TConjuntoDados& ObterDataSet();
    bool TemDataSet() const { return dataSet_ != nullptr; }
    TCampo Campo(const QString& nome);
    bool Fim();
    int Quantidade();
    void Primeiro();
    void Proximo();
    bool LocalizarValor(const QString& campo, const QString& valor);
    bool ExisteCampo(const QString& nome);

    // Runs the rules in order and stops at the first that fails, telling which
    // field it belongs to (the screens put the focus there). A database error
    // during a rule becomes 0144.
    template <typename TCampoTela>
    bool ValidarEmOrdem(std::initializer_list<std::pair<TCampoTela, std::function<bool()>>> regras, TCampoTela* campo,
                        TCampoTela nenhum) {
        if (campo) *campo = nenhum;
        try {
            for (const auto& [c, regra] : regras) {
                if (regra()) continue;
                if (campo) *campo = c;
                return false;
            }
        } catch (const std::exception& e) {
            RegistrarFalha(e);
            return false;
        }
        CodigoMensagem.clear();
        return true;
    }

protected:
    virtual void DefinirConsulta() = 0;
    // Frees the associated entities a row loaded; most entities hold none.
    virtual void LiberarPartes() {}
    // Copies the current row into the entity's properties; overrides call the base first.
    virtual void CarregarLinha() { LiberarPartes(); }

    // Query pattern of the entities: runs the SELECT, keeps the rows, loads the first.
    // Turns any failure into `codigoErro`; returns whether it succeeded.
    bool ConsultarPadrao(const QString& sql, const QString& codigoErro = kCodigoErroBanco);
    // Write pattern: runs the statement; a failure sets `codigoErro`. Returns rows affected or -1.
    qint64 ExecutarPadrao(const QString& sql, const QString& codigoErro = kCodigoErroBanco,
                          TComando* comando = nullptr);
    // A failure caught around an operation that may have set its own code: the
    // cause is logged and the code already set stays (else the failure's own).
    void ManterPrimeiraFalha(const std::exception& e);

private:
    void RegistrarFalha(const std::exception& e);
    TConjuntoDados& Exigir();
    std::unique_ptr<TConjuntoDados> dataSet_;
};

}  // namespace kdvl
