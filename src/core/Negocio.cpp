#include "core/Negocio.h"

#include "core/LogErro.h"

namespace kdvl {

TNegocio::TNegocio() : Conexao(BancoDados) {}

TNegocio::~TNegocio() = default;

void TNegocio::AtribuirDataSet(std::unique_ptr<TConjuntoDados> ds) {
    if (dataSet_) {
        LiberarPartes();
        dataSet_->Esvaziar();
    }
    dataSet_ = std::move(ds);
}

TConjuntoDados& TNegocio::Exigir() {
    if (!dataSet_) throw EFalha(QStringLiteral("DataSet não inicializado"));
    return *dataSet_;
}

TConjuntoDados& TNegocio::ObterDataSet() { return Exigir(); }
TCampo TNegocio::Campo(const QString& nome) { return Exigir().Campo(nome); }
bool TNegocio::Fim() { return Exigir().Fim(); }
int TNegocio::Quantidade() { return Exigir().Quantidade(); }
bool TNegocio::ExisteCampo(const QString& nome) { return Exigir().ExisteCampo(nome); }

void TNegocio::Primeiro() {
    auto& ds = Exigir();
    ds.Primeiro();
    LiberarPartes();
    if (ds.Quantidade() > 0) CarregarLinha();
}

void TNegocio::Proximo() {
    auto& ds = Exigir();
    ds.Proximo();
    LiberarPartes();
    if (ds.Quantidade() > 0) CarregarLinha();
}

bool TNegocio::LocalizarValor(const QString& campo, const QString& valor) {
    auto& ds = Exigir();
    if (!ds.Localizar(campo, valor)) return false;
    CarregarLinha();
    return true;
}

void TNegocio::RegistrarFalha(const std::exception& e) {
    CodigoMensagem = CodigoDaFalha(e);
}

void TNegocio::ManterPrimeiraFalha(const std::exception& e) {
    const QString codigo = CodigoDaFalha(e);
    if (CodigoMensagem.isEmpty()) CodigoMensagem = codigo;
}

bool TNegocio::ConsultarPadrao(const QString& sql, const QString& codigoErro) {
    CodigoMensagem.clear();
    try {
        AtribuirDataSet(Conexao->Consultar(sql));
        if (dataSet_->Quantidade() > 0) CarregarLinha();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        CodigoMensagem = codigoErro;
    }
    return CodigoMensagem.isEmpty();
}

qint64 TNegocio::ExecutarPadrao(const QString& sql, const QString& codigoErro, TComando* comando) {
    CodigoMensagem.clear();
    try {
        return Conexao->Executar(sql, comando);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        CodigoMensagem = codigoErro;
        return -1;
    }
}

}  // namespace kdvl
