#include "core/Importacao.h"

#include "core/DBUtils.h"
#include "core/LogErro.h"

namespace kdvl {

TEstruturaRegistros::TEstruturaRegistros(QStringList abertura, QString ultimo,
                                         std::initializer_list<TSucessao> sucessoes)
    : abertura_(std::move(abertura)), ultimo_(std::move(ultimo)) {
    tamanhoTipo_ = abertura_.isEmpty() ? ultimo_.size() : abertura_.first().size();
    for (const TSucessao& s : sucessoes)
        for (const QString& tipo : s.Tipos) sucessores_.insert(tipo, s.Seguintes);
}

bool TEstruturaRegistros::Permitido(const QString& tipo, const QString& seguinte) const {
    const auto it = sucessores_.constFind(tipo);
    return it != sucessores_.cend() && it->contains(seguinte);
}

TImportacao::~TImportacao() = default;

void TImportacao::IniciarEtapa(TEtapaImportacao etapa) {
    if (Progresso) Progresso->MarcarEtapa(static_cast<int>(etapa));
}

void TImportacao::ConcluirEtapa(TEtapaImportacao etapa) {
    if (Progresso) Progresso->MarcarEtapa(static_cast<int>(etapa) + 4);
}

void TImportacao::DefinirMaximo(int maximo) {
    if (Progresso) Progresso->DefinirMaximo(maximo);
}

void TImportacao::Avancar(bool ampliar) {
    if (Progresso) Progresso->AvancarProgresso(ampliar);
}

TFalhaEstrutura TImportacao::PercorrerEstrutura(const TEstruturaRegistros& e, const QStringList& linhas,
                                                const std::function<void(int)>& preencher, bool avancarNaOrdem) {
    const int n = static_cast<int>(linhas.size());
    const int abertura = static_cast<int>(e.Abertura().size());
    bool leiaute = n > abertura && e.Tipo(linhas[n - 1]) == e.Ultimo();
    for (int i = 0; leiaute && i < abertura; ++i) leiaute = e.Tipo(linhas[i]) == e.Abertura()[i];
    if (!leiaute) {
        if (n > 0 && abertura > 0 && e.Tipo(linhas[0]) == e.Abertura().first()) preencher(0);
        return {TFalhaEstrutura::Leiaute, -1, QString()};
    }
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return {TFalhaEstrutura::Cancelada};
        const QString tipo = e.Tipo(linhas[i]);
        if (!e.Conhecido(tipo)) return {TFalhaEstrutura::TipoDesconhecido, i, tipo};
        preencher(i);
        Avancar();
    }
    const QString& primeiro = e.Abertura().first();
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return {TFalhaEstrutura::Cancelada};
        const QString tipo = e.Tipo(linhas[i]);
        if (i > 0 && tipo == primeiro) return {TFalhaEstrutura::Repetido, i, tipo};
        if (tipo == e.Ultimo() && i != n - 1) return {TFalhaEstrutura::ForaDoFim, i, tipo};
        if (i + 1 < n) {
            const QString seguinte = e.Tipo(linhas[i + 1]);
            if (!e.Permitido(tipo, seguinte)) return {TFalhaEstrutura::Sucessor, i + 1, seguinte};
        }
        if (avancarNaOrdem) Avancar();
    }
    return {};
}

bool TImportacao::ExecutarPasso(TIbxUtils& db, TComando*& comando, const std::function<bool()>& passo) {
    TComando proprio(db);
    proprio.IniciarTransacao();
    comando = &proprio;
    bool ok = false;
    try {
        ok = passo();
    } catch (...) {
        comando = nullptr;
        proprio.Confirmar();
        throw;
    }
    comando = nullptr;
    proprio.Confirmar();
    return ok;
}

bool TImportacao::GravarInconsistencia(TIbxUtils& db, TComando* comando, int tipoArquivo,
                                       const TDadosInconsistencia& dados) {
    ++QuantidadeInconsistencias;
    if (!mensagensLidas_) {
        auto ds = db.Consultar(QStringLiteral("SELECT NU_MENSAGEM FROM SFGTBT13_MENSAGEM_SISTEMA"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) mensagens_.insert(ds->Campo(0).Inteiro());
        mensagensLidas_ = true;
    }
    if (!mensagens_.contains(dados.Mensagem)) return false;
    linha_.Preencher(dados, tipoArquivo);
    try {
        db.Executar(linha_.ComandoInclusao(), comando);
    } catch (const std::exception& e) {
        // The log keeps going: a row that could not be written is in LogErro.log.
        RegistrarErroTecnico(e);
    }
    return true;
}

}  // namespace kdvl
