// Participation of links in the open collection: the questions before marking,
// the participation rules, and marking and unmarking with their state writes.
#include "register/Arvore.h"

#include "register/ContaSaldoTrabalhador.h"
#include "core/Inconsistencia.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "register/Rescisao.h"
#include "register/Responsavel.h"
#include "core/Sistema.h"
#include "register/Vinculo.h"

#include <cmath>

namespace kdvl {

namespace {

bool Fechado(int estado) { return estado == 2 || estado == 3; }
bool TemData(double data) { return data != DataNula && data != 0 && data != DataNaoConvertida; }
qint64 Centavos(double valor) { return qRound64(valor * 100.0); }
qint64 Dia(double data) { return static_cast<qint64>(std::floor(data)); }

QString InscricaoTexto(int tipo, qint64 inscricao) {
    return QString::number(inscricao).rightJustified(tipo == 2 ? 12 : 14, u'0');
}

// The balance rules apply to a termination without dissídio value whose
// balance came from the bank ('C') or is none ('N'), except for movement I3.
bool SaldoConferivel(const TVinculo& v, const TRescisao& r) {
    const QString origem = r.OrigemSaldo.trimmed();
    return r.ValorDissidio <= 0 && v.CodigoMovimentacao.trimmed() != QLatin1String("I3") &&
           (origem == QLatin1String("C") || origem == QLatin1String("N"));
}

}  // namespace

// A batch of state writes: one transaction (the caller's when there is one);
// unless confirmed, the transaction it opened is rolled back and every item it
// touched gets its state and icon back.
class TLoteEstados {
public:
    explicit TLoteEstados(TArvore& arvore) : arvore_(arvore), transacao_(arvore.Db()) {
        anterior_ = arvore_.registro_;
        arvore_.registro_ = &alteracoes_;
    }
    ~TLoteEstados() {
        arvore_.registro_ = anterior_;
        if (confirmado_) return;
        transacao_.Desfazer();  // before the items are told of their old states
        arvore_.Restaurar(alteracoes_);
    }
    TLoteEstados(const TLoteEstados&) = delete;
    TLoteEstados& operator=(const TLoteEstados&) = delete;

    void Confirmar() {
        transacao_.Confirmar();
        if (anterior_) anterior_->insert(anterior_->end(), alteracoes_.begin(), alteracoes_.end());
        confirmado_ = true;
    }

private:
    TArvore& arvore_;
    TTransacao transacao_;
    bool confirmado_ = false;
    std::vector<TArvore::TAlteracaoItem> alteracoes_;
    std::vector<TArvore::TAlteracaoItem>* anterior_ = nullptr;
};

void TArvore::Restaurar(const std::vector<TAlteracaoItem>& alteracoes) {
    for (auto it = alteracoes.rbegin(); it != alteracoes.rend(); ++it) {
        if (it->indice < 0 || it->indice >= Quantidade()) continue;
        TRecArvore& r = itens_[static_cast<size_t>(it->indice)];
        r.Estado = it->estado;
        if (r.No->Icone != it->icone) {
            r.No->Icone = it->icone;
            AvisarAlterado(r.No);
        }
    }
}

bool TArvore::ExisteAlteracaoPendente(const TRecArvore& vinculo) {
    if (!indexado_) Indexar();
    return alteracoes_.contains(ChaveVinculo(vinculo));
}

// ---------------------------------------------------------------- preconditions

TResultadoMarcacao TArvore::PrepararParticipacao(TNoArvore* no) {
    CodigoMensagem.clear();
    if (no && IconeFechado(no->Icone)) return TResultadoMarcacao::ItemNaoModificavel;
    if (DataPagamentoSistema == DataNula) {
        CodigoMensagem = QStringLiteral("0062");
        return TResultadoMarcacao::Falhou;
    }
    if (!no || no->Nivel() <= 1) {
        TInconsistencia fechamento;
        fechamento.TipoArquivo = iaFechamento;
        if (!fechamento.ExcluirPorArquivo()) {
            CodigoMensagem = fechamento.CodigoMensagem.isEmpty() ? kCodigoErroBanco : fechamento.CodigoMensagem;
            return TResultadoMarcacao::Falhou;
        }
    }
    return TResultadoMarcacao::Feito;
}

// ---------------------------------------------------------------- questions

QString TArvore::VerificarSituacao(TNoArvore* no, int modo) {
    if (modo == 0) {
        for (int i = 1; i < Quantidade(); ++i) {
            const TRecArvore& r = itens_[static_cast<size_t>(i)];
            if (Fechado(r.Estado)) continue;
            if ((r.TipoNo == kNoEmpresa || r.TipoNo == kNoTrabalhador || (r.TipoNo == kNoAmbos && r.No->pai_)) &&
                r.SituacaoConta == 3)
                return QStringLiteral("0416");
        }
        return {};
    }
    const int i = IndiceDoNo(no);
    if (i < 0) return {};
    const TRecArvore& item = itens_[static_cast<size_t>(i)];
    if (modo == 1) {
        if (!item.EhEmpresa()) return {};
        if (item.SituacaoConta == 3) return QStringLiteral("0415");
        // Every open link is looked at: marking forces the links with an account
        // occurrence when no question was asked, so none may be missed.
        if (item.Estado == 2) return {};
        const auto [ini, fim] = FaixaTrabalhadores(i);
        for (int k = ini; k < fim; ++k) {
            const TRecArvore& r = itens_[static_cast<size_t>(k)];
            if (r.EhTrabalhador() && !Fechado(r.Estado) && r.SituacaoConta == 3) return QStringLiteral("0417");
        }
        return {};
    }
    if (!item.EhTrabalhador()) return {};
    if (item.SituacaoConta == 3) return QStringLiteral("0418");
    TVinculo v;
    if (!v.Carregar(item.TipoInscricao, item.Inscricao, item.Pis, item.Categoria, item.DataAdmissao) || v.Quantidade() == 0)
        return {};
    TRescisao& r = v.Rescisao();
    if (!SaldoConferivel(v, r)) return {};
    TContaSaldoTrabalhador contas;
    if (!contas.ListarVinculo(v.Chave(), {0, 1, 2, 3}) || contas.Quantidade() == 0) return {};
    if (Centavos(r.SaldoRescisorio) != Centavos(contas.SomaSaldos(v.Chave()))) return QStringLiteral("0435");
    return {};
}

// ---------------------------------------------------------------- rules

bool TArvore::ValidarParticipacao(int modo, TVinculo* vinculo, const QString& origem, TResponsavel* responsavel) {
    if (!vinculo) throw ENegocio(QStringLiteral("Classe não instanciada ou não é uma classe do tipo TVinculo."));
    CodigoMensagem.clear();
    bool passou = true;
    // Mode 1 stops at the first failure; mode 2 records each one and goes on.
    auto falhar = [&](const QString& codigo) {
        CodigoMensagem = codigo;
        passou = false;
        RegistrarFalha(modo, vinculo, responsavel);
        return modo == 1;
    };

    if (vinculo->ValidacaoPendente) {
        if (!vinculo->ValidarVinculoAtual()) {
            falhar(vinculo->CodigoMensagem.isEmpty() ? kCodigoErroBanco : vinculo->CodigoMensagem);
            return false;
        }
    }
    if (DataPagamentoSistema == DataNula) {
        falhar(QStringLiteral("0062"));
        return false;
    }
    const double pagamento = DataPagamentoSistema;
    TRecArvore chave;
    chave.TipoInscricao = static_cast<qint16>(vinculo->TipoInscricao);
    chave.Inscricao = vinculo->Inscricao;
    chave.Pis = vinculo->Pis;
    chave.Categoria = static_cast<qint16>(vinculo->Categoria);
    chave.DataAdmissao = vinculo->DataAdmissao;
    if (ExisteAlteracaoPendente(chave) && falhar(QStringLiteral("0139"))) return false;

    TRescisao& rescisao = vinculo->Rescisao();
    if (!rescisao.ValidarRemuneracaoI3(true)) {
        if (falhar(rescisao.CodigoMensagem)) return false;
    } else if (!rescisao.ValidarValoresParticipacao()) {
        if (falhar(rescisao.CodigoMensagem)) return false;
    }
    if (TemData(vinculo->DataAdmissao) && Dia(vinculo->DataAdmissao) > Dia(pagamento) && falhar(QStringLiteral("0141")))
        return false;
    if (SaldoConferivel(*vinculo, rescisao)) {
        TContaSaldoTrabalhador contas;
        if (!contas.ListarVinculo(vinculo->Chave(), {0, 1, 2, 3})) {
            if (falhar(contas.CodigoMensagem)) return false;
        } else if (contas.Quantidade() > 0) {
            contas.Primeiro();
            if (TemData(contas.DataGravacao) && std::llabs(Dia(pagamento) - Dia(contas.DataGravacao)) > 15 &&
                falhar(QStringLiteral("0142")))
                return false;
            if ((origem == kOrigemParticiparResponsavel || origem == kOrigemParticiparEmpresa) &&
                vinculo->EstadoMovimento == 0 &&
                Centavos(rescisao.SaldoRescisorio) != Centavos(contas.SomaSaldos(vinculo->Chave())) &&
                falhar(QStringLiteral("0454")))
                return false;
        }
    }
    if (TemData(vinculo->DataMovimentacao) && Dia(vinculo->DataMovimentacao) - Dia(pagamento) > 30 &&
        falhar(QStringLiteral("0223")))
        return false;
    if (TemData(rescisao.DataDissidio) && Dia(rescisao.DataDissidio) > Dia(pagamento) && falhar(QStringLiteral("0420")))
        return false;
    return passou;
}

void TArvore::RegistrarFalha(int modo, TVinculo* vinculo, TResponsavel* responsavel) {
    if (!vinculo) throw ENegocio(QStringLiteral("Classe não instanciada ou não é uma classe do tipo TVinculo."));
    if (modo != 2) return;  // mode 1: the screen shows the code and the command ends
    QString nomeEmpresa, nomeTrabalhador;
    try {
        auto e = Db().Consultar(QStringLiteral("SELECT NO_RAZAO_SOCIAL FROM SFGTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = %1"
                                               " AND NU_INSCRICAO = %2")
                                    .arg(vinculo->TipoInscricao)
                                    .arg(vinculo->Inscricao));
        if (e->Quantidade() > 0) nomeEmpresa = e->Campo(0).Texto().trimmed();
        auto t = Db().Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(vinculo->Pis));
        if (t->Quantidade() > 0) nomeTrabalhador = t->Campo(0).Texto().toUpper().trimmed();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    const QString codigo = CodigoMensagem;
    TInconsistencia inconsistencia;
    inconsistencia.IncluirInconsistenciaFechamento(
        codigo, {.NomeEmpregado = nomeTrabalhador,
                 .DataAdmissao = FormatarDataHora(QStringLiteral("ddmmyyyy"), vinculo->DataAdmissao),
                 .Categoria = QString::number(vinculo->Categoria),
                 .Pis = QString::number(vinculo->Pis).rightJustified(11, u'0'),
                 .RazaoSocial = nomeEmpresa,
                 .InscricaoEmpresa = InscricaoTexto(vinculo->TipoInscricao, vinculo->Inscricao),
                 .TipoInscricaoEmpresa = QString::number(vinculo->TipoInscricao),
                 .NomeResponsavel = responsavel ? responsavel->RazaoSocial : QString(),
                 .InscricaoResponsavel = responsavel ? responsavel->InscricaoFormatada() : QString(),
                 .TipoInscricaoResponsavel = responsavel ? QString::number(responsavel->TipoInscricao) : QString()});
    CodigoMensagem = codigo;
}

// ---------------------------------------------------------------- marking

bool TArvore::ParticiparItem(int indice, const QString& origem, TResponsavel* responsavel) {
    const TRecArvore item = itens_[static_cast<size_t>(indice)];
    TVinculo v;
    if (!v.Carregar(item.TipoInscricao, item.Inscricao, item.Pis, item.Categoria, item.DataAdmissao) ||
        v.Quantidade() == 0) {
        // The link could not be read: nothing to check it against.
        v.TipoInscricao = item.TipoInscricao;
        v.Inscricao = item.Inscricao;
        v.Pis = item.Pis;
        v.Categoria = item.Categoria;
        v.DataAdmissao = item.DataAdmissao;
        CodigoMensagem = kCodigoErroBanco;
        RegistrarFalha(2, &v, responsavel);
        return false;
    }
    if (!ValidarParticipacao(2, &v, origem, responsavel)) return false;
    if (!GravarEstadoVinculo(item, 1)) {
        RegistrarFalha(2, &v, responsavel);
        return false;
    }
    DefinirEstadoItem(indice, 1, icoTrabalhadorParticipante);
    return true;
}

TResultadoMarcacao TArvore::ParticiparVinculo(TNoArvore* no, bool forcar) {
    CodigoMensagem.clear();
    const int i = IndiceDoNo(no);
    if (i < 0 || !itens_[static_cast<size_t>(i)].EhTrabalhador()) return TResultadoMarcacao::NadaFeito;
    const TRecArvore item = itens_[static_cast<size_t>(i)];
    if (Fechado(item.Estado)) return TResultadoMarcacao::ItemNaoModificavel;
    if (!forcar) return TResultadoMarcacao::NadaFeito;
    TVinculo v;
    if (!v.Carregar(item.TipoInscricao, item.Inscricao, item.Pis, item.Categoria, item.DataAdmissao) ||
        v.Quantidade() == 0) {
        CodigoMensagem = kCodigoErroBanco;
        return TResultadoMarcacao::Falhou;
    }
    if (!ValidarParticipacao(1, &v, kOrigemParticipar, nullptr)) return TResultadoMarcacao::Falhou;
    // The icon changes only once the database holds the new state.
    if (!GravarEstadoVinculo(item, 1)) return TResultadoMarcacao::Falhou;
    DefinirEstadoItem(i, 1, icoTrabalhadorParticipante);
    const int e = IndiceEmpresaDoNo(no);
    if (e >= 0) DefinirSituacaoEmpresa(e, 1);
    return TResultadoMarcacao::Feito;
}

TResultadoMarcacao TArvore::ParticiparEmpresa(TNoArvore* no, bool forcar) {
    CodigoMensagem.clear();
    const int e = IndiceDoNo(no);
    if (e < 0 || !itens_[static_cast<size_t>(e)].EhEmpresa() || !no->pai_) return TResultadoMarcacao::NadaFeito;
    if (itens_[static_cast<size_t>(e)].Estado == 2) return TResultadoMarcacao::ItemNaoModificavel;
    TResponsavel responsavel;
    responsavel.CarregarResponsavel();
    TResponsavel* resp = responsavel.Quantidade() > 0 ? &responsavel : nullptr;

    bool algumFalhou = false, algumMarcado = false;
    TLoteEstados lote(*this);
    const auto [ini, fim] = FaixaTrabalhadores(e);
    for (int k = ini; k < fim; ++k) {
        const TRecArvore& r = itens_[static_cast<size_t>(k)];
        if (!r.EhTrabalhador() || Fechado(r.Estado) || (!forcar && r.SituacaoConta == 3)) continue;
        if (ParticiparItem(k, kOrigemParticiparEmpresa, resp))
            algumMarcado = true;
        else
            algumFalhou = true;
    }
    if (algumMarcado) DefinirSituacaoEmpresa(e, 1);
    lote.Confirmar();
    CodigoMensagem.clear();
    return algumFalhou ? TResultadoMarcacao::Falhou : TResultadoMarcacao::Feito;
}

TResultadoMarcacao TArvore::ParticiparTudo(bool forcar) {
    CodigoMensagem.clear();
    IrParaPrimeiro();
    TResponsavel responsavel;
    responsavel.CarregarResponsavel();
    TResponsavel* resp = responsavel.Quantidade() > 0 ? &responsavel : nullptr;

    bool algumFalhou = false;
    TLoteEstados lote(*this);
    for (int e = 1; e < Quantidade(); ++e) {
        const TRecArvore& emp = itens_[static_cast<size_t>(e)];
        if (!emp.EhEmpresa() || !emp.No->pai_) continue;
        bool algumMarcado = false;
        const auto [ini, fim] = FaixaTrabalhadores(e);
        for (int k = ini; k < fim; ++k) {
            const TRecArvore& r = itens_[static_cast<size_t>(k)];
            if (!r.EhTrabalhador() || Fechado(r.Estado) || (!forcar && r.SituacaoConta == 3)) continue;
            if (ParticiparItem(k, kOrigemParticiparResponsavel, resp))
                algumMarcado = true;
            else
                algumFalhou = true;
        }
        if (algumMarcado) DefinirSituacaoEmpresa(e, 1);
        e = std::max(e, fim - 1);
    }
    lote.Confirmar();
    CodigoMensagem.clear();
    return algumFalhou ? TResultadoMarcacao::Falhou : TResultadoMarcacao::Feito;
}

// ---------------------------------------------------------------- unmarking

bool TArvore::DesmarcarItemVinculo(int indice) {
    const TRecArvore item = itens_[static_cast<size_t>(indice)];
    if (!GravarEstadoVinculo(item, 0)) return false;
    DefinirEstadoItem(indice, 0, icoTrabalhador);
    const int e = IndiceEmpresaDoNo(item.No);
    if (e >= 0) {
        int situacao = SituacaoPelosItens(e);
        try {
            situacao = SituacaoEmpresa(item.TipoInscricao, item.Inscricao);
        } catch (const std::exception& erro) {
            RegistrarErroTecnico(erro);
        }
        DefinirSituacaoEmpresa(e, situacao);
    }
    return true;
}

bool TArvore::DesmarcarItemEmpresa(int indice, const QList<int>& estados) {
    const TRecArvore emp = itens_[static_cast<size_t>(indice)];
    if (!GravarEstadoEmpresa(emp.TipoInscricao, emp.Inscricao, 0, estados)) return false;
    const auto [ini, fim] = FaixaTrabalhadores(indice);
    for (int k = ini; k < fim; ++k) {
        const TRecArvore& r = itens_[static_cast<size_t>(k)];
        if (r.EhTrabalhador() && estados.contains(r.Estado)) DefinirEstadoItem(k, 0, icoTrabalhador);
    }
    DefinirSituacaoEmpresa(indice, SituacaoPelosItens(indice));
    return true;
}

TResultadoMarcacao TArvore::DesmarcarVinculo(TNoArvore* no) {
    CodigoMensagem.clear();
    const int i = IndiceDoNo(no);
    if (i < 0 || !itens_[static_cast<size_t>(i)].EhTrabalhador()) return TResultadoMarcacao::NadaFeito;
    if (Fechado(itens_[static_cast<size_t>(i)].Estado)) return TResultadoMarcacao::ItemNaoModificavel;
    return DesmarcarItemVinculo(i) ? TResultadoMarcacao::Feito : TResultadoMarcacao::Falhou;
}

TResultadoMarcacao TArvore::DesmarcarEmpresa(TNoArvore* no, const QList<int>& estados) {
    CodigoMensagem.clear();
    const int e = IndiceDoNo(no);
    if (e < 0 || !itens_[static_cast<size_t>(e)].EhEmpresa() || !no->pai_) return TResultadoMarcacao::NadaFeito;
    // Unmarking an establishment whose links are all closed or collected would
    // show it as registered; only the withdrawal of the closing (states 2, 3) reopens it.
    if (itens_[static_cast<size_t>(e)].Estado == 2 && !estados.contains(2) && !estados.contains(3))
        return TResultadoMarcacao::ItemNaoModificavel;
    return DesmarcarItemEmpresa(e, estados) ? TResultadoMarcacao::Feito : TResultadoMarcacao::Falhou;
}

bool TArvore::DesmarcarTudo(const QList<int>& estados) {
    CodigoMensagem.clear();
    bool ok = true;
    TLoteEstados lote(*this);
    for (int i = 0; i < Quantidade(); ++i) {
        const TRecArvore& r = itens_[static_cast<size_t>(i)];
        if (!estados.contains(r.Estado)) continue;
        if (r.EhEmpresa() && r.No->pai_)
            ok = DesmarcarItemEmpresa(i, estados) && ok;
        else if (r.EhTrabalhador())
            ok = DesmarcarItemVinculo(i) && ok;
    }
    if (!ok) return false;  // the batch rolls back: nothing half done
    lote.Confirmar();
    return true;
}

bool TArvore::RetirarVinculo(TNoArvore* no) {
    CodigoMensagem.clear();
    const int i = IndiceDoNo(no);
    if (i < 0 || !itens_[static_cast<size_t>(i)].EhTrabalhador()) return false;
    return DesmarcarItemVinculo(i);
}

void TArvore::RegistrarFalhaFechamento(const QString& codigo, TVinculo* vinculo, TResponsavel* responsavel) {
    CodigoMensagem = codigo;
    RegistrarFalha(2, vinculo, responsavel);
}

bool TArvore::FecharVinculo(TNoArvore* no) {
    CodigoMensagem.clear();
    const int i = IndiceDoNo(no);
    if (i < 0 || !itens_[static_cast<size_t>(i)].EhTrabalhador()) return false;
    if (!GravarEstadoVinculo(itens_[static_cast<size_t>(i)], 2)) return false;
    DefinirEstadoItem(i, 2, icoTrabalhadorFechado);
    return true;
}

}  // namespace kdvl
