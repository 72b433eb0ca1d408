/*
 * Runs the collection movement's business operations over the register: the deposit details of one
 * link, checking and saving the opening payment date, simulating what the participating links
 * cost, the check run before closing, and the withdrawal at three scopes. Each public operation
 * clears its message fields, opens a TLoteEstados transaction and, for simulation and withdrawal,
 * hands the work to a private method that runs inside it. Simulation and the closing check share
 * one path: delete the old closing inconsistencies, read the pending register changes into
 * cadastro_, validate each listed link through participacao_, take failing links out with
 * TirarDoMovimento, then rebuild Falhas from the recorded inconsistencies with LerFalhas.
 */
#include "calculation/Movimento.h"

#include "calculation/Calculo.h"
#include "calculation/ComplementoSaldo.h"
#include "core/Configuracao.h"
#include "core/Datas.h"
#include "core/Inconsistencia.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "register/AlteracaoCadastral.h"
#include "register/EstadoMovimento.h"
#include "register/Empresa.h"
#include "register/Rescisao.h"
#include "register/Responsavel.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

#include <QHash>
#include <cmath>
#include <memory>

namespace kdvl {

namespace {

// Rounds to the nearest cent, with halves going away from zero: 0.125 gives 12.5, which becomes
// 13. Totals are built by adding amounts that were each rounded first.
qint64 Centavos(double valor) { return std::llround(valor * 100.0); }

// The closing inconsistencies are recorded with the key columns as text; this
// is the key they name, as numbers.
QString ChaveRegistrada(const QString& tipo, const QString& inscricao, const QString& pis, const QString& categoria,
                        const QString& admissao) {
    // Parsing and printing again drops spaces and leading zeros, so " 00123" and "123" give the
    // same key part, and text that is not a number gives "0". The admission date is only trimmed.
    auto numero = [](const QString& s) { return QString::number(s.trimmed().toLongLong()); };
    // The parts are joined with '|' to make one hash key, which LerFalhas uses to group rows by
    // link.
    return QStringList{numero(tipo), numero(inscricao), numero(pis), numero(categoria), admissao.trimmed()}.join(u'|');
}

// The termination data of the participating links, read one establishment at a
// time (the links come grouped by establishment, in the order of its rows)
// instead of one query per link.
class TRescisoesEstabelecimento {
public:
    // A copy of the link's row owned by the link (the rules read its movement
    // code), or nullptr when the row was not in the listing: the link reads its own.
    std::unique_ptr<TRescisao> Do(TVinculo& v) {
        // The listing is reloaded only when the establishment changes. This depends on the links
        // arriving grouped by establishment and in the listing's row order, because the cursor is
        // kept from one call to the next.
        if (!lido_ || v.TipoInscricao != tipo_ || v.Inscricao != inscricao_) {
            lido_ = true;
            tipo_ = v.TipoInscricao;
            inscricao_ = v.Inscricao;
            // When listing fails, every link of that establishment gets nullptr until a different
            // establishment comes.
            ok_ = lista_.ListarParticipantes(tipo_, inscricao_);
        }
        if (!ok_) return nullptr;
        // A merge walk: rows that sort before the link are skipped (c < 0). A row that sorts after
        // it stops the walk without being consumed (c > 0), so a later link can still match it.
        for (; !lista_.Fim(); lista_.Proximo()) {
            const int c = Comparar(lista_, v);
            if (c > 0) break;
            if (c < 0) continue;
            // The copy is created with the link as its owner. It is handed to the caller, which
            // keeps it for one validation.
            auto r = std::make_unique<TRescisao>(&v);
            Copiar(lista_, *r);
            // Moves past the matched row so the next link starts after it.
            lista_.Proximo();
            return r;
        }
        return nullptr;
    }

private:
    // The row's key (PIS, admission, category) against the link's, in the links' order.
    static int Comparar(const TRescisao& r, const TVinculo& v) {
        // Compares in the order PIS, admission date, category. If the links come in any other
        // order, the skipped rows are lost and those links fall back to nullptr.
        if (r.Pis != v.Pis) return r.Pis < v.Pis ? -1 : 1;
        if (r.DataAdmissao != v.DataAdmissao) return r.DataAdmissao < v.DataAdmissao ? -1 : 1;
        if (r.Categoria != v.Categoria) return r.Categoria < v.Categoria ? -1 : 1;
        return 0;
    }
    // Copies the key and each value field by name. A field added to TRescisao reaches the copy
    // only if it is listed here.
    static void Copiar(const TRescisao& de, TRescisao& para) {
        para.DefinirChave(de.Chave());
        para.DataDissidio = de.DataDissidio;
        para.ValorDissidio = de.ValorDissidio;
        para.RemuneracaoAnterior = de.RemuneracaoAnterior;
        para.RemuneracaoRescisao = de.RemuneracaoRescisao;
        para.AvisoPrevioIndenizado = de.AvisoPrevioIndenizado;
        para.TipoPensao = de.TipoPensao;
        para.ValorPensao = de.ValorPensao;
        para.SaldoRescisorio = de.SaldoRescisorio;
        para.OrigemSaldo = de.OrigemSaldo;
        para.JamSaldo = de.JamSaldo;
        para.DepositoComplemento = de.DepositoComplemento;
        para.ParcelaAnterior = de.ParcelaAnterior;
        para.ParcelaRescisao = de.ParcelaRescisao;
        para.ParcelaAvisoPrevio = de.ParcelaAvisoPrevio;
        para.ParcelaMultaRescisoria = de.ParcelaMultaRescisoria;
    }

    // lista_ is the listing cursor for the establishment held in tipo_ and inscricao_. lido_ stays
    // false until the first call.
    TRescisao lista_;
    bool lido_ = false, ok_ = false;
    int tipo_ = 0;
    qint64 inscricao_ = 0;
};

void LimparInconsistenciasFechamento() {
    TInconsistencia fechamento;
    fechamento.TipoArquivo = iaFechamento;
    // Throwing means the caller's transaction is not confirmed, so the old inconsistencies come
    // back with the rollback.
    if (!fechamento.ExcluirPorArquivo()) throw EFalha(QStringLiteral("Não foi possível excluir as inconsistências do fechamento."));
}

// The condition is SQL text added to the count query. An empty condition counts every
// participating link.
int ContarParticipantes(const QString& condicao) { return EstadoMovimento::ContarParticipantes(*BancoDados, condicao); }

}  // namespace

bool CalcularDetalhes(const TChaveVinculo& chave, TDetalhesRecolhimento* d, QString* codigo, QStringList* valores) {
    // The outputs are cleared first, so a false result leaves only the code and its values.
    codigo->clear();
    valores->clear();
    TVinculo v;
    // A load error and a missing link both report kCodigoErroBanco.
    if (!v.Carregar(chave.Tipo, chave.Inscricao, chave.Pis, chave.Categoria, chave.Admissao) || v.Quantidade() == 0) {
        *codigo = kCodigoErroBanco;
        return false;
    }
    TCalculo c;
    if (!c.CalcularParcelas(v) || !c.Calculado()) {
        // An index error, or a failure that has no code, is shown as 0372 with the long form of
        // the index validity period.
        if (c.CodigoErro == kErroIndice || c.CodigoErro.isEmpty()) {
            *codigo = QStringLiteral("0372");
            *valores = {Utilitarios.PeriodoVigenciaIndices(false)};
        } else {
            *codigo = c.CodigoErro;
        }
        return false;
    }
    *d = {};
    d->Chave = chave;
    TEmpresa& e = v.Empresa();
    d->Empresa = e.InscricaoFormatada() + QStringLiteral(" - ") + e.RazaoSocial.trimmed().toUpper();
    // Pads the PIS to 11 digits before formatting, so 1234 becomes "00000001234".
    d->Pis = Utilitarios.FormatarPIS(QString::number(v.Pis).rightJustified(11, u'0'));
    d->Nome = v.Trabalhador().Nome.trimmed().toUpper();
    d->DataMovimentacao = v.DataMovimentacao;
    d->CodigoMovimentacao = v.CodigoMovimentacao.trimmed();
    d->AvisoPrevio = v.AvisoPrevio;
    d->DataPagamento = c.DataPagamentoCalculo;
    TRescisao& r = v.Rescisao();
    d->Remuneracao[0] = r.RemuneracaoAnterior;
    d->Remuneracao[1] = r.RemuneracaoRescisao;
    d->Remuneracao[2] = r.AvisoPrevioIndenizado;
    d->SaldoRescisorio = c.ParcelaMultaRescisoria.BaseMulta;
    // Uses the order 406, 407, 408, 400, the same order as Parcelas and the header.
    const TParcelaCalculo* ps[4] = {&c.ParcelaAnterior, &c.ParcelaRescisao, &c.ParcelaAvisoPrevio, &c.ParcelaMultaRescisoria};
    for (int i = 0; i < 4; ++i) {
        const TParcelaCalculo& p = *ps[i];
        d->Parcelas[i] = {p.Deposito, p.Jam, p.Contribuicao, p.Multa, p.MultaContribuicao, p.DataDevida};
        // Adds the deposit and the JAM, each rounded on its own.
        d->TotalTrabalhador += Centavos(p.Deposito) + Centavos(p.Jam);
    }
    // The engine's total is rounded once, so it need not equal the sum of the rounded parcels.
    d->TotalRecolher = Centavos(c.TotalCalculado());
    return true;
}

TMovimento::TMovimento() = default;
TMovimento::~TMovimento() = default;

// Sums the establishment totals in cents. After a failed simulation Empresas is empty, so this
// gives 0.
qint64 TMovimento::TotalSimulado() const {
    qint64 total = 0;
    for (const TEmpresaSimulacao& e : Empresas) total += e.Total;
    return total;
}

// ---------------------------------------------------------------- opening

bool TMovimento::ValidarAbertura(double data) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    if (SituacaoData(data) == 1) {
        CodigoMensagem = QStringLiteral("0063");
        return false;
    }
    // The test !(data > 0) also rejects NaN.
    if (data == DataNula || !(data > 0)) {
        CodigoMensagem = QStringLiteral("0062");
        return false;
    }
    try {
        auto ds = Conexao->Consultar(
            QStringLiteral("SELECT DT_RECOLHIMENTO_PRORATA FROM SFGTBT18_INDICE_PRORATA WHERE DT_RECOLHIMENTO_PRORATA = ") +
            DataSQL(data));
        // A date found in the pro-rata table passes with no other check.
        if (ds->Quantidade() > 0) return true;
        // The date is not in the table. The branches below only choose which message explains why.
        if (!Utilitarios.DentroVigenciaIndices(data)) {
            CodigoMensagem = QStringLiteral("0201");
            ValoresMensagem = {Utilitarios.PeriodoVigenciaIndices(true)};
        } else if (!Utilitarios.EhDiaUtil(data)) {
            CodigoMensagem = QStringLiteral("0397");
        } else {
            // A business day of the period the table lacks: no pro-rata factor
            // would be found for it, so every calculation would fail.
            CodigoMensagem = QStringLiteral("0550");
            ValoresMensagem = {DataParaTexto(data)};
        }
    } catch (const std::exception& e) {
        // A query failure takes its code from the exception, and the method returns false.
        CodigoMensagem = CodigoDaFalha(e);
    }
    return false;
}

bool TMovimento::SalvarAbertura(double data) {
    // The same checks run first, so a failure leaves their code in place.
    if (!ValidarAbertura(data)) return false;
    TResponsavel responsavel;
    if (!responsavel.CarregarResponsavel()) {
        CodigoMensagem = responsavel.CodigoMensagem;
        return false;
    }
    if (responsavel.Quantidade() == 0) {
        CodigoMensagem = QStringLiteral("0551");
        return false;
    }
    responsavel.DataPagamento = data;
    if (!responsavel.GravarAbertura()) {
        CodigoMensagem = responsavel.CodigoMensagem;
        return false;
    }
    // The in-memory date changes only after the opening row has been written.
    DataPagamentoSistema = data;
    return true;
}

// ---------------------------------------------------------------- helpers

bool TMovimento::TirarDoMovimento(const TChaveVinculo& c) {
    // Errors are logged and not thrown, so one failed withdrawal does not end a run. The callers
    // here do not check the result.
    try {
        EstadoMovimento::RetirarParticipacao(*Conexao, c);
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

bool TMovimento::Validar(TVinculo& v, const QString& origem, TResponsavel* responsavel, TRescisao* rescisao) {
    // Relies on cadastro_, which participacao_ shares, having read the pending changes. Both
    // callers read them before their loops.
    return participacao_.ValidarParticipacao(2, &v, origem, responsavel, rescisao);
}

void TMovimento::LerFalhas() {
    Falhas.clear();
    TInconsistencia log;
    log.FiltroArquivo = QString::number(iaFechamento);
    // A failed or empty listing leaves Falhas empty.
    if (!log.Listar() || log.Quantidade() == 0) return;
    // Maps each key to a position in Falhas. Positions are used instead of pointers because
    // push_back may reallocate the vector.
    QHash<QString, size_t> indice;
    for (log.Primeiro(); !log.Fim(); log.Proximo()) {
        const QString k = ChaveRegistrada(log.TipoInscricaoEmpresa, log.InscricaoEmpresa, log.Pis, log.Categoria,
                                          log.DataAdmissao);
        auto it = indice.find(k);
        if (it == indice.end()) {
            TFalhaMovimento f;
            f.Chave.Tipo = log.TipoInscricaoEmpresa.trimmed().toInt();
            f.Chave.Inscricao = log.InscricaoEmpresa.trimmed().toLongLong();
            f.Chave.Pis = log.Pis.trimmed().toLongLong();
            f.Chave.Categoria = log.Categoria.trimmed().toInt();
            // The admission date is recorded as ddMMyyyy text.
            f.Chave.Admissao = DataDeQDate(QDate::fromString(log.DataAdmissao.trimmed(), QStringLiteral("ddMMyyyy")));
            Falhas.push_back(f);
            it = indice.insert(k, Falhas.size() - 1);
        }
        // Codes are padded to four digits, so 449 becomes "0449", and appended in listing order.
        Falhas[*it].Codigos.append(QString::number(log.NumeroMensagem).rightJustified(4, u'0'));
    }
}

// ---------------------------------------------------------------- simulation

bool TMovimento::Simular(TEscopoMovimento escopo, const TChaveVinculo& alvo) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Empresas.clear();
    Linhas.clear();
    Falhas.clear();
    FalhaCalculo = {};
    try {
        // One transaction for a run of many reads and a few writes.
        TLoteEstados transacao(Conexao);
        const bool ok = SimularEmTransacao(escopo, alvo);
        // Confirmed even when the result is false, so withdrawals and recorded inconsistencies are
        // kept. Only an exception skips the commit.
        transacao.Confirmar();
        return ok;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        // After an exception the partial results are dropped.
        Empresas.clear();
        Linhas.clear();
        return false;
    }
}

bool TMovimento::SimularEmTransacao(TEscopoMovimento escopo, const TChaveVinculo& alvo) {
    {
        TResponsavel responsavel;
        // The result of loading is not checked. Without a responsible-party row, resp is nullptr.
        responsavel.CarregarResponsavel();
        TResponsavel* resp = responsavel.Quantidade() > 0 ? &responsavel : nullptr;
        LimparInconsistenciasFechamento();

        QString condicao;
        if (escopo == TEscopoMovimento::Empresa)
            condicao = QStringLiteral(" AND NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2").arg(alvo.Tipo).arg(alvo.Inscricao);
        else if (escopo == TEscopoMovimento::Vinculo)
            condicao = QStringLiteral(" AND ") + alvo.Condicao();
        // The 0108 check runs before the pending changes and the payment date are read.
        if (ContarParticipantes(condicao) == 0) {
            CodigoMensagem = QStringLiteral("0108");
            return false;
        }
        // Must come before Validar, which checks against these pending changes.
        if (!cadastro_.LerAlteracoesPendentes()) throw EFalha(QStringLiteral("Não foi possível ler as alterações cadastrais."));
        // Without a payment date nothing can be checked nor computed: said once.
        if (DataPagamentoSistema == DataNula) {
            CodigoMensagem = QStringLiteral("0062");
            return false;
        }

        TVinculo vinculos;
        const bool lido = escopo == TEscopoMovimento::Todos
                              ? vinculos.ListarParticipantes(true)
                              : escopo == TEscopoMovimento::Empresa
                                    ? vinculos.ListarParticipantes(false, alvo.Tipo, alvo.Inscricao)
                                    : vinculos.ListarParticipantes(false, alvo.Tipo, alvo.Inscricao, alvo.Pis,
                                                                   alvo.Categoria, alvo.Admissao);
        if (!lido) {
            CodigoMensagem = vinculos.CodigoMensagem.isEmpty() ? kCodigoErroBanco : vinculos.CodigoMensagem;
            return false;
        }

        TCalculo calculo;  // one engine: its index cache serves every link
        bool algumaFalha = false;
        TEmpresaSimulacao* empresa = nullptr;
        for (vinculos.Primeiro(); !vinculos.Fim(); vinculos.Proximo()) {
            TVinculo& v = vinculos;
            // A new entry starts whenever the establishment differs from the previous link's. An
            // establishment that comes back later, not next to its other links, gets a second
            // entry.
            if (!empresa || empresa->TipoInscricao != v.TipoInscricao || empresa->Inscricao != v.Inscricao) {
                TEmpresaSimulacao e;
                e.TipoInscricao = v.TipoInscricao;
                e.Inscricao = v.Inscricao;
                e.RazaoSocial = v.Empresa().RazaoSocial.trimmed().toUpper();
                Empresas.push_back(e);
                // Safe across push_back because the pointer is taken again right after each
                // append. It is used only until the next append.
                empresa = &Empresas.back();
            }
            if (!Validar(v, kOrigemSimulacao, resp)) {
                TirarDoMovimento(v.Chave());
                algumaFalha = true;
                continue;
            }
            // A calculation that did not compute all four parcels would show a
            // low total as if it were right: the run stops and names the link.
            if (!calculo.CalcularParcelas(v) || !calculo.Calculado()) {
                // The run stops here. Links already withdrawn in this loop stay withdrawn, because
                // Simular confirms on a false result.
                FalhaCalculo = v.Chave();
                // kErroNegativo maps to 0475. Any other failure gives 0372 with the period and the
                // edital date of the calculation.
                if (calculo.CodigoErro == kErroNegativo) {
                    CodigoMensagem = QStringLiteral("0475");
                } else {
                    CodigoMensagem = QStringLiteral("0372");
                    ValoresMensagem = {PeriodoIndices(calculo.DataEditalCalculo, false),
                                       DataParaTexto(calculo.DataEditalCalculo)};
                }
                Empresas.clear();
                Linhas.clear();
                return false;
            }
            TRescisao& r = v.Rescisao();
            const double baseMulta = calculo.ParcelaMultaRescisoria.BaseMulta;
            // A zero base skips this check. For example, a minimum of 100 against a base of 80
            // records 0449 and withdraws the link.
            if (baseMulta > 0 && r.AliquotaVigente(false, v.DataMovimentacao).Minimo > baseMulta) {
                participacao_.RegistrarFalhaFechamento(QStringLiteral("0449"), &v, resp);
                TirarDoMovimento(v.Chave());
                algumaFalha = true;
                continue;
            }
            TLinhaSimulacao l;
            l.Chave = v.Chave();
            l.NomeTrabalhador = v.Trabalhador().Nome.trimmed().toUpper();
            l.DataMovimentacao = v.DataMovimentacao;
            l.CodigoMovimentacao = v.CodigoMovimentacao.trimmed();
            // The remunerations are stored as cents, each rounded on its own.
            l.Remu406 = Centavos(r.RemuneracaoAnterior);
            l.Remu407 = Centavos(r.RemuneracaoRescisao);
            l.Remu408 = Centavos(r.AvisoPrevioIndenizado);
            l.Remu400 = Centavos(r.SaldoRescisorio);
            l.Total = Centavos(calculo.TotalCalculado());
            // The establishment total is the sum of its links' rounded totals.
            empresa->Total += l.Total;
            Linhas.push_back(l);
        }
        // Establishments none of whose links made it are not listed.
        std::erase_if(Empresas, [this](const TEmpresaSimulacao& e) {
            for (const TLinhaSimulacao& l : Linhas)
                if (l.Chave.Tipo == e.TipoInscricao && l.Chave.Inscricao == e.Inscricao) return false;
            return true;
        });
        // Failures take precedence over an empty result. Linhas and Empresas keep the links that
        // did pass.
        if (algumaFalha) {
            LerFalhas();
            CodigoMensagem = QStringLiteral("0368");
            return false;
        }
        // Each pass of the loop either fails, returns or adds a line. So with no failure, an empty
        // Linhas means the listing returned no link.
        if (Linhas.empty()) {
            CodigoMensagem = QStringLiteral("0238");
            return false;
        }
        return true;
    }
}

// ---------------------------------------------------------------- closing check

bool TMovimento::ConferirFechamento() {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Falhas.clear();
    try {
        TLoteEstados transacao(Conexao);
        TResponsavel responsavel;
        responsavel.CarregarResponsavel();
        TResponsavel* resp = responsavel.Quantidade() > 0 ? &responsavel : nullptr;
        // Counted before anything is deleted. Returning here drops the transaction without
        // confirming it, so nothing changes.
        if (ContarParticipantes(QString()) == 0) {
            CodigoMensagem = QStringLiteral("0108");
            return false;
        }
        LimparInconsistenciasFechamento();
        if (!cadastro_.LerAlteracoesPendentes()) throw EFalha(QStringLiteral("Não foi possível ler as alterações cadastrais."));
        TVinculo vinculos;
        if (!vinculos.ListarParticipantes(true)) {
            CodigoMensagem = vinculos.CodigoMensagem.isEmpty() ? kCodigoErroBanco : vinculos.CodigoMensagem;
            return false;
        }
        bool algumaFalha = false;
        TRescisoesEstabelecimento rescisoes;
        for (vinculos.Primeiro(); !vinculos.Fim(); vinculos.Proximo()) {
            TVinculo& v = vinculos;
            // The copy lives for one pass of the loop. Validar receives it, or nullptr, which
            // makes the link read its own termination data.
            std::unique_ptr<TRescisao> dados = rescisoes.Do(v);
            if (Validar(v, kOrigemFechamento, resp, dados.get())) continue;
            TirarDoMovimento(v.Chave());
            algumaFalha = true;
        }
        // Read before the commit, inside the transaction that recorded the rows.
        if (algumaFalha) LerFalhas();
        // Confirmed even when some links failed, so their withdrawals are kept.
        transacao.Confirmar();
        if (algumaFalha) {
            CodigoMensagem = QStringLiteral("0368");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

// ---------------------------------------------------------------- withdrawal

bool TMovimento::Retirar(TEscopoMovimento escopo, const TChaveVinculo& alvo) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeRetirados = 0;
    bool ok = false;
    try {
        // Rolled back unless confirmed; the observers learn the states only
        // after the commit.
        TLoteEstados transacao(Conexao);
        ok = RetirarEmTransacao(escopo, alvo);
        // Without Confirmar, the transaction is rolled back when it goes out of scope.
        if (ok) transacao.Confirmar();
    } catch (const std::exception& e) {
        ManterPrimeiraFalha(e);
        ok = false;
    }
    if (!ok) {
        // A failure that brought no code of its own still reports the database code.
        if (CodigoMensagem.isEmpty()) CodigoMensagem = kCodigoErroBanco;
        // Zero because the rollback undid the count.
        QuantidadeRetirados = 0;
    }
    try {
        // The date is read again whether or not the withdrawal worked. A failure here is only
        // logged and does not change the result.
        CarregarDataPagamento();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    return ok;
}

bool TMovimento::RetirarEmTransacao(TEscopoMovimento escopo, const TChaveVinculo& alvo) {
    // The same order for every scope: computed values cleared, states back to 0,
    // then the complements recomputed with the withdrawn links among the open ones.
    TRescisao rescisao;
    TComplementoSaldo complementos;
    TAlteracaoCadastral alteracoes;
    auto falhar = [this](const TNegocio& n) {
        CodigoMensagem = n.CodigoMensagem.isEmpty() ? kCodigoErroBanco : n.CodigoMensagem;
        return false;
    };
    int tipo = -1;
    qint64 inscricao = -1, pis = 0;
    // Fechado and Recolhido are the states a withdrawal sends back to Registrado.
    const QList<int> fechados = {Numero(TEstadoMovimento::Fechado), Numero(TEstadoMovimento::Recolhido)};
    TIbxUtils& db = *Conexao;
    if (escopo == TEscopoMovimento::Todos) {
        // Counted before the states are rewritten, so the count names the establishments that were
        // closed or collected.
        QuantidadeRetirados = EstadoMovimento::ContarEstabelecimentos(db, fechados);
        if (!rescisao.LimparCalculo(-1, 0, DataNula, 0, -1)) return falhar(rescisao);
        EstadoMovimento::GravarEstabelecimentos(db, fechados, TEstadoMovimento::Registrado);
    } else if (escopo == TEscopoMovimento::Empresa) {
        // The establishment must exist with IC_ESTADO_EMPRESA 'E' or 'A'. Otherwise the code is
        // 0552.
        if (!db.Consultar(QStringLiteral("SELECT 1 FROM SFGTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2"
                                         " AND IC_ESTADO_EMPRESA IN ('E', 'A')")
                              .arg(alvo.Tipo)
                              .arg(alvo.Inscricao))
                 ->Quantidade()) {
            CodigoMensagem = QStringLiteral("0552");
            return false;
        }
        QuantidadeRetirados = EstadoMovimento::ContarEstabelecimentos(db, fechados, alvo.Tipo, alvo.Inscricao);
        tipo = alvo.Tipo;
        inscricao = alvo.Inscricao;
        if (!rescisao.LimparCalculo(tipo, 0, DataNula, 0, inscricao)) return falhar(rescisao);
        EstadoMovimento::GravarEmpresa(db, tipo, inscricao, fechados, TEstadoMovimento::Registrado);
    } else {
        // A negative state means the link was not found.
        const int estado = EstadoMovimento::Ler(db, alvo);
        if (estado < 0) {
            CodigoMensagem = QStringLiteral("0552");
            return false;
        }
        // Counts the link only when it was not already in the Registrado state.
        QuantidadeRetirados = estado != Numero(TEstadoMovimento::Registrado) ? 1 : 0;
        tipo = alvo.Tipo;
        inscricao = alvo.Inscricao;
        pis = alvo.Pis;
        if (!rescisao.LimparCalculo(alvo.Tipo, alvo.Categoria, alvo.Admissao, alvo.Pis, alvo.Inscricao))
            return falhar(rescisao);
        // Whatever its state, the link goes back to registered.
        if (EstadoMovimento::Gravar(db, alvo, TEstadoMovimento::Registrado) == 0) {
            CodigoMensagem = kCodigoErroBanco;
            return false;
        }
    }
    // The complements are recomputed first and then summed, over the same scope key.
    if (!complementos.RecalcularComplementos(tipo, inscricao, pis)) return falhar(complementos);
    if (!complementos.SomarComplementosSelecao(tipo, inscricao, pis)) return falhar(complementos);
    if (escopo == TEscopoMovimento::Todos) {
        // Deletes every pending register change.
        if (!alteracoes.Excluir(true)) return falhar(alteracoes);
    } else {
        alteracoes.TipoInscricao = alvo.Tipo;
        alteracoes.Inscricao = alvo.Inscricao;
        if (escopo == TEscopoMovimento::Vinculo) {
            alteracoes.Pis = alvo.Pis;
            alteracoes.Categoria = alvo.Categoria;
            alteracoes.DataAdmissao = alvo.Admissao;
        }
        // The key fields set above limit the delete to the establishment, or to the link for the
        // Vinculo scope.
        if (!alteracoes.Excluir(false)) return falhar(alteracoes);
    }
    return true;
}

}  // namespace kdvl
