/*
 * Computes the four termination parcels of a link (Anterior, Rescisao, AvisoPrevio and the fine,
 * MultaRescisoria) and writes them to SFGTBG06_INFORMACAO_RESCISAO. CalcularParcelas clears the
 * previous result and derives the edital from the payment date. It then builds the fine's balance
 * base and each parcel's due date, pay month and contribution flag. Finally it calls
 * CalcularParcela in parcel order, with the fine last because its base sums the other three.
 * CalcularParcela takes its indices from the shared TCacheIndices and truncates every amount to
 * cents; the CalcularGravar overloads then store the result through a literal or a prepared UPDATE
 * with the same columns.
 */
#include "calculation/Calculo.h"

#include "core/DBUtils.h"
#include "core/DiaUtil.h"
#include "core/Inconsistencia.h"
#include "core/LiteraisSQL.h"
#include "core/Negocio.h"
#include "register/Rescisao.h"
#include "core/Utilitarios.h"
#include "register/Vinculo.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace kdvl {
namespace {

// Turns a calendar date into a day count; the constants below are computed with it at static
// initialisation.
double Data(int ano, int mes, int dia) { return DataDeQDate(QDate(ano, mes, dia)); }

// From 11/11/2017 on, the termination deposits fall due ten calendar days after
// the termination, without moving to a business day.
const double kReferencia2017 = Data(2017, 11, 11);
// Contribution applies to pay months from 01/01/2002 up to, but not including, 01/01/2007.
const double kInicioContribuicao = Data(2002, 1, 1);
const double kFimContribuicao = Data(2007, 1, 1);
// Compared with <= against a month's first day, so category 4 takes the reduced rates for pay
// months up to and including January 2003.
const double kLimiteCategoria4 = Data(2003, 1, 1);
// Option dates before this day fall in class coAte0971; from this day on they fall in coMaior0971.
const double kOpcaoSetembro71 = Data(1971, 9, 23);
const double kSetembro89 = Data(1989, 9, 1);

// An invalid date becomes 30/12/1899, so the helpers below never work on an invalid QDate; such a
// date's AnoMes is 189912.
QDate Calendario(double data) {
    const QDate d = QDateDeData(data);
    return d.isValid() ? d : QDate(1899, 12, 30);
}
int Dia(double data) { return Calendario(data).day(); }
int AnoMes(double data) {
    const QDate d = Calendario(data);
    return d.year() * 100 + d.month();
}
bool MesmoMes(double a, double b) { return AnoMes(a) == AnoMes(b); }
double PrimeiroDia(double data) {
    const QDate d = Calendario(data);
    return DataDeQDate(QDate(d.year(), d.month(), 1));
}
double SetimoDia(double data) {
    const QDate d = Calendario(data);
    return DataDeQDate(QDate(d.year(), d.month(), 7));
}
// The calendar month shift (the day is kept, or the month's last day).
double SomarMeses(double data, int meses) { return DataDeQDate(Calendario(data).addMonths(meses)); }

// trunc2 of the calculation.
double Tr(double valor) { return Utilitarios.Truncar(2, valor); }
// A sum or difference of cent values is a cent value: drop the binary residue.
double Cent(double valor) { return std::round(valor * 100.0) / 100.0 + 0.0; }
// Rounds to whole cents, so TotalCalculado adds integers without floating drift.
qint64 EmCentavos(double valor) { return std::llround(valor * 100.0); }

// Column of the JAM and simplified factors by option date; -1 before 1967.
int ClasseDaOpcao(double dataOpcao) {
    // Worked cases: 10/05/1971 is not in the switch, is not before 1967 and is before 23/09/1971,
    // so it gives coAte0971. Any date in 1966, or an invalid one, gives -1.
    const QDate d = QDateDeData(dataOpcao);
    if (!d.isValid()) return -1;
    switch (d.year()) {
        case 1967: return coOpcao67;
        case 1968: return coOpcao68;
        case 1969: return coOpcao69;
        case 1970: return coOpcao70;
        default: break;
    }
    if (d.year() < 1967) return -1;
    return dataOpcao < kOpcaoSetembro71 ? coAte0971 : coMaior0971;
}

}  // namespace

// Holds the per-link values CalcularParcela needs besides the parcel itself; movimento is already
// trimmed and uppercased.
struct TCalculo::TContexto {
    double pagamento = DataNula;     // P
    double edital = DataNula;        // E
    double movimentacao = 0;         // R
    double opcao = 0;                // O
    int categoria = 0;
    QString movimento;
};

// A cache passed in is used as it is; otherwise the shared one is reserved. Holding the shared_ptr
// keeps the cache, and the tables it has loaded, alive for this engine's life.
TCalculo::TCalculo(std::shared_ptr<TCacheIndices> cache)
    : diaUtil_(ReservarDiaUtil()), cache_(cache ? std::move(cache) : ReservarCacheIndices()) {}

TCalculo::~TCalculo() = default;

double TCalculo::LerDataPagamento() const { return kdvl::LerDataPagamento(); }

// On or after the 10th, the edital is the first day of the payment month; before the 10th, it is
// the first day of the previous month. E.g. 09/03/2005 gives 01/02/2005 and 10/03/2005 gives
// 01/03/2005.
double TCalculo::DataEditalDe(double dataPagamento) {
    const double primeiro = PrimeiroDia(dataPagamento);
    return Dia(dataPagamento) >= 10 ? primeiro : SomarMeses(primeiro, -1);
}

// Writes a kErroIndice inconsistency for the closing file, through the shared ComandoSQL when it
// is set, otherwise through a command of its own on BancoDados.
void TCalculo::RegistrarFaltaJam() {
    TInconsistencia i;
    i.Limpar();
    i.NumeroMensagem = kErroIndice.toInt();
    i.TipoArquivo = iaFechamento;
    if (ComandoSQL) {
        i.Incluir(ComandoSQL);
    } else {
        TComando proprio(*BancoDados);
        i.Incluir(&proprio);
    }
}

// Returns -1 on failure. Only a missing simplified row records an inconsistency; an option before
// 1967, or an invalid one, fails without recording anything. Category 2 takes the after-09/1971
// column whatever its option date.
double TCalculo::FatorJam(int categoria, double competencia, double dataOpcao, double dataEdital) {
    const TIndiceSimplificado* s = cache_->IndiceSimplificado(dataEdital, competencia);
    if (!s) {
        RegistrarFaltaJam();
        return -1;
    }
    if (categoria == 2) return s->Jam[coMaior0971];
    const int classe = ClasseDaOpcao(dataOpcao);
    return classe < 0 ? -1 : s->Jam[classe];
}

// The result is Truncar(9, s*a). With no pro rata row, a stays 0 and so does the result, which
// CalcularParcela rejects as a missing index. When n is 2 or more, the two-month rate is scaled by
// a simplified factor. An invalid option leaves s at 1, and a missing simplified row makes it 0.
double TCalculo::FatorProRata(double competenciaIndice, double dataPagamento, double competencia, double dataOpcao,
                              double dataEdital) {
    double a = 0;
    double s = 1;
    if (const TIndiceProRata* p = cache_->IndiceProRata(dataEdital, dataPagamento)) {
        const int n = MesesEntre(dataEdital, competencia);
        if (n >= 2) {
            a = p->Atraso2Meses;
            const int dia = Dia(dataPagamento);
            // A payment on day 1 to 7 picks column 2 for pay months before 09/1989 and column 1
            // after; day 8 or 9 picks column 2; day 10 onwards picks column 1. Column c is read as
            // Simplificado[opcao][c - 1].
            const int classe = dia <= 7 ? (competencia < kSetembro89 ? 2 : 1) : dia <= 9 ? 2 : 1;
            const int opcao = ClasseDaOpcao(dataOpcao);
            if (opcao >= 0) {
                const TIndiceSimplificado* si = cache_->IndiceSimplificado(dataEdital, competenciaIndice);
                s = si ? si->Simplificado[opcao][classe - 1] : 0;
            }
        } else if (n == 1) {
            a = p->Atraso1Mes;
        } else if (n == 0) {
            a = p->AtrasoMes;
        }
    }
    return Utilitarios.Truncar(9, s * a);
}

// Resets every output, so nothing of the previous link remains readable.
void TCalculo::Limpar() {
    ParcelaAnterior = TParcelaCalculo{};
    ParcelaRescisao = TParcelaCalculo{};
    ParcelaAvisoPrevio = TParcelaCalculo{};
    ParcelaMultaRescisoria = TParcelaCalculo{};
    CodigoErro.clear();
    JamSaldo = 0;
    DataPagamentoCalculo = DataNula;
    DataEditalCalculo = DataNula;
}

bool TCalculo::CalcularParcelas(const TEntradaCalculo& entrada) {
    // Nothing of the previous link may survive a failure of this one.
    Limpar();
    const double P = entrada.DataPagamento;
    // Written as !(P > 0), so a NaN date fails as well as zero and negative ones.
    if (!(P > 0)) {
        CodigoErro = kErroSemAbertura;
        return false;
    }
    TContexto ctx;
    ctx.pagamento = P;
    ctx.edital = DataEditalDe(P);
    ctx.movimentacao = entrada.DataMovimentacao;
    ctx.opcao = entrada.DataOpcao;
    ctx.categoria = entrada.Chave.Categoria;
    ctx.movimento = entrada.CodigoMovimentacao.trimmed().toUpper();
    DataPagamentoCalculo = P;
    DataEditalCalculo = ctx.edital;
    const double E = ctx.edital;
    const double R = ctx.movimentacao;
    const double Q = entrada.DataDissidio;
    const bool temDissidio = Q > 0;

    // Fine base of the balance.
    bool falhouJamSaldo = false;
    double baseSaldo = 0;
    if (temDissidio) {
        // With a dissidio, the base is its value alone: no balance JAM and no complement deposit.
        baseSaldo = entrada.ValorDissidio;
    } else {
        baseSaldo = entrada.SaldoRescisorio;
        if (baseSaldo > 0 && entrada.OrigemSaldo.trimmed().toUpper() == QStringLiteral("C")) {
            const double L = entrada.DataCreditoJuros;
            // The balance gets JAM only when its interest was credited in an earlier month than
            // the edital's. m is the first day of the month before the credit, e.g. a credit on
            // 15/06/2004 gives 01/05/2004.
            if (AnoMes(L) < AnoMes(E)) {
                const double m = PrimeiroDia(SomarMeses(L, -1));
                const double f = FatorJam(ctx.categoria, m, ctx.opcao, E);
                // Without a factor the balance JAM is unknown: the calculation fails
                // instead of subtracting the balance.
                if (f < 0) {
                    falhouJamSaldo = true;
                } else {
                    JamSaldo = Tr(baseSaldo * f);
                    // JamSaldo is truncated, and the sum is then rounded to whole cents.
                    baseSaldo = Cent(baseSaldo + JamSaldo);
                }
            }
        }
        baseSaldo = Cent(baseSaldo + entrada.DepositoComplemento);
    }

    // These three arrays are index-aligned: 0 Anterior, 1 Rescisao, 2 AvisoPrevio, 3 the fine,
    // whose base is the balance base.
    TParcelaCalculo* const parcelas[4] = {&ParcelaAnterior, &ParcelaRescisao, &ParcelaAvisoPrevio,
                                          &ParcelaMultaRescisoria};
    const int codigos[4] = {cpAnterior, cpRescisao, cpAvisoPrevio, cpMultaRescisoria};
    const double bases[4] = {entrada.RemuneracaoAnterior, entrada.RemuneracaoRescisao, entrada.AvisoPrevioIndenizado,
                             baseSaldo};

    // Due dates.
    TDiaUtil& dias = *diaUtil_;
    const bool antes2017 = R < kReferencia2017;
    double devida[4] = {};  // 406, 407, 408, 400
    // A dissidio dated after the movement puts every parcel at the dissidio's due date.
    if (Q > R) {
        const double v = dias.DataVencimento(Q);
        for (double& d : devida) d = v;
    } else if (entrada.AvisoPrevio == 2 || entrada.AvisoPrevio == 3) {
        // Trace for R = 30/01/2018, which is after 2017, so there is no business-day move. The
        // fine is due 09/02/2018; day 9 is past the 7th of a later month, so Rescisao and
        // AvisoPrevio move to 07/02/2018. Anterior is due on the 7th of R's month, moved by
        // AjustarDiaUtil.
        devida[0] = dias.AjustarDiaUtil(false, SetimoDia(R));
        double h = antes2017 ? dias.AjustarDiaUtil(false, R + 10) : R + 10;
        devida[3] = h;
        if (Dia(h) > 7 && !MesmoMes(h, R)) h = antes2017 ? dias.AjustarDiaUtil(false, SetimoDia(h)) : SetimoDia(h);
        devida[1] = devida[2] = h;
    } else {
        // Notice type 1 (worked); 0 is taken as 1.
        const double n1 = antes2017 ? dias.AjustarDiaUtil(true, R + 1) : R + 10;
        // Before 11/11/2017, n1 and n0 are the day after R, moved by AjustarDiaUtil with flag true
        // and false respectively; from that date on, both are R + 10.
        const double n0 = antes2017 ? dias.AjustarDiaUtil(false, R + 1) : R + 10;
        // From the 7th of R's month on, Anterior is due on the 7th of that month. Before the 7th,
        // n0 replaces n1 when n1 falls after the 7th.
        if (Dia(R) >= 7) {
            devida[0] = dias.AjustarDiaUtil(false, SetimoDia(R));
        } else {
            devida[0] = Dia(n1) > 7 ? n0 : n1;
        }
        double h = n1;
        devida[3] = devida[2] = h;
        // Only from 11/11/2017 does Rescisao move back to the 7th of a later month; AvisoPrevio
        // and the fine keep n1.
        if (!antes2017 && Dia(h) > 7 && !MesmoMes(h, R)) h = SetimoDia(h);
        devida[1] = h;
    }

    // Pay months.
    const double mesBase = PrimeiroDia(temDissidio ? Q : R);
    // The base month is the dissidio's whenever Q > 0, even though the due dates above test Q > R;
    // otherwise it is the movement's. Anterior takes the month before the base month.
    const double competencia[4] = {SomarMeses(mesBase, -1), mesBase, mesBase, mesBase};

    // Social contribution.
    const int fpas = entrada.Fpas;
    const int simples = entrada.Simples;
    // Any of these conditions removes the contribution from all four parcels, as the movements I5
    // and I6 do below.
    const bool semContribuicao = fpas == 868 || ctx.categoria == 6 || simples == 5 || simples == 6;
    // Removes the contribution only from the first three parcels.
    const bool semContribuicaoMensal =
        (fpas == 604 && ((entrada.Chave.Tipo == 2 && (simples == 1 || simples == 2)) ||
                         (entrada.Chave.Tipo == 1 && simples != 1 && simples != 3))) ||
        (fpas != 604 && simples == 2);
    const bool i5i6 = ctx.movimento == QStringLiteral("I5") || ctx.movimento == QStringLiteral("I6");

    for (int i = 0; i < 4; ++i) {
        TParcelaCalculo& p = *parcelas[i];
        p.DataDevida = devida[i];
        p.Competencia = competencia[i];
        p.VencimentoCompetencia = dias.DataVencimento(competencia[i]);
        p.Base = bases[i];
        p.JamSaldo = JamSaldo;
        bool incide = !semContribuicao && !i5i6;
        // The first three parcels also need a pay month within 2002 to 2006. The fine gets a
        // contribution only with movement I1 on or after 01/01/2002.
        if (i < 3) {
            if (p.Competencia < kInicioContribuicao || p.Competencia >= kFimContribuicao) incide = false;
            if (semContribuicaoMensal) incide = false;
        } else if (!(ctx.movimento == QStringLiteral("I1") && R >= kInicioContribuicao)) {
            incide = false;
        }
        p.IncideContribuicao = incide ? 'S' : 'N';
        // A payment on the due day itself still counts as on time.
        p.NoPrazo = P > p.DataDevida ? 'N' : 'S';
    }

    // Returns after dates and flags are set but before any parcel is calculated, so all amounts
    // are 0 and Calculado() is false.
    if (falhouJamSaldo) {
        CodigoErro = kErroIndice;
        return false;
    }

    // The fine's base needs the other three parcels: it comes last.
    for (int i = 0; i < 4; ++i) {
        // A failed parcel stops the chain; the later parcels keep only the dates and flags set
        // above.
        if (i > 0 && !parcelas[i - 1]->Calculada) break;
        *parcelas[i] = CalcularParcela(codigos[i], *parcelas[i], ctx);
        // A parcel without a positive base loses its due date only after it was calculated. The
        // fine is judged by the BaseMulta it has just computed.
        const double base = i < 3 ? bases[i] : parcelas[i]->BaseMulta;
        if (!(base > 0)) parcelas[i]->DataDevida = DataNula;
    }
    return Calculado();
}

TParcelaCalculo TCalculo::CalcularParcela(int codigo, const TParcelaCalculo& entrada, const TContexto& ctx) {
    // Cleared for each parcel. A missing guia row or a failed JAM factor below returns the parcel
    // uncalculated without setting a code.
    CodigoErro.clear();
    TParcelaCalculo r;
    r.DataDevida = entrada.DataDevida;
    r.Base = entrada.Base;
    r.JamSaldo = JamSaldo;
    r.Calculada = true;
    r.Competencia = entrada.Competencia;
    r.IncideContribuicao = entrada.IncideContribuicao;
    r.NoPrazo = entrada.NoPrazo;
    r.VencimentoCompetencia = entrada.VencimentoCompetencia;

    const double D = entrada.DataDevida;
    const double M = entrada.Competencia;
    const double E = ctx.edital;
    const double P = ctx.pagamento;
    const bool atrasada = entrada.NoPrazo == 'N';
    const bool comContribuicao = entrada.IncideContribuicao == 'S';

    // Deposits due up to the 10th of their own pay month take the indices of the month before.
    const bool devidaAte10NoMes = codigo != cpAnterior && Dia(D) <= 10 && MesmoMes(D, M);
    // Example: a pay month of 01/03/2018 due on 07/03/2018 uses the indices of 01/02/2018;
    // Anterior never shifts.
    const double mesIndice = devidaAte10NoMes ? SomarMeses(M, -1) : M;

    double I = 0;
    double J = 0;
    if (atrasada) {
        const double vencimento = diaUtil_->AjustarDiaUtil(false, D);
        // The fine takes the guia's fine index. The other parcels take the pro rata factor when
        // due on or after their pay month's own due date, and otherwise the guia index, whose
        // absence alone returns the parcel uncalculated.
        if (codigo == cpMultaRescisoria) {
            const TIndiceGuia* g = cache_->IndiceGuia(E, vencimento, P);
            I = g ? g->IndiceMultaRescisoria : 0;
        } else if (D >= entrada.VencimentoCompetencia) {
            I = FatorProRata(mesIndice, P, M, ctx.opcao, E);
        } else {
            const TIndiceGuia* g = cache_->IndiceGuia(E, vencimento, P);
            if (!g) {
                r.Calculada = false;
                return r;
            }
            I = g->Indice;
        }
        // Catches a zero from a missing fine index or pro rata row, and also NaN.
        if (!(I > 0)) {
            CodigoErro = kErroIndice;
            r.Calculada = false;
            return r;
        }

        const double limite = SomarMeses(E, -2);
        // JAM applies when the index month is at least two months before the edital. Edital
        // 01/05/2018 gives a limit of 01/03/2018, so pay month 01/03/2018 qualifies and 01/04/2018
        // does not.
        const bool aplicaJam = devidaAte10NoMes ? limite >= SomarMeses(M, -1) : limite >= M;
        if (aplicaJam) {
            // A missing simplified row has already been recorded by FatorJam.
            J = FatorJam(ctx.categoria, mesIndice, ctx.opcao, E);
            if (J < 0) {
                r.Calculada = false;
                return r;
            }
        }
    }

    if (codigo != cpMultaRescisoria) {
        const bool reduzida = ctx.categoria == 7 || (ctx.categoria == 4 && M <= kLimiteCategoria4);
        const double d = reduzida ? 0.02 : 0.08;    // deposit
        const double t = reduzida ? 0.025 : 0.085;  // deposit and contribution
        const double k = reduzida ? 0.25 : 1.0;
        // Here kc = t/0.08, k = d/0.08 and N = t/(t − d). So X is the updated amount at the full
        // rate, and (U + Jam)/N is the contribution's share of the surplus.
        const double kc = reduzida ? 0.3125 : 1.0625;
        const double N = reduzida ? 5.0 : 17.0;
        const double B = entrada.Base;
        if (comContribuicao && !atrasada) {
            // E.g. B = 1000 at the full rate gives Deposito 80.00 and Contribuicao Tr(85.00) −
            // 80.00 = 5.00.
            r.Deposito = Tr(B * d);
            r.Contribuicao = Cent(Tr(B * t) - r.Deposito);
        } else if (comContribuicao) {
            // Worked case: B = 1000, I = 1.2, no JAM, full rate. X = 1275.00, Deposito 80.00,
            // Contribuicao 5.00, U = 1190.00, MultaContribuicao = 1190/17 = 70.00 and Multa
            // 1120.00. The five amounts always add up to X.
            const double X = Tr(B * I * kc);
            r.Deposito = Tr(B * d);
            r.Contribuicao = Cent(Tr(B * t) - r.Deposito);
            r.Jam = Tr(r.Deposito * J);
            const double U = Cent(X - (r.Deposito + r.Jam + r.Contribuicao));
            r.MultaContribuicao = Tr((U + r.Jam) / N);
            r.Multa = Cent(U - r.MultaContribuicao);
        } else if (!atrasada) {
            r.Deposito = Tr(B * d);
        } else {
            const double X = Tr(B * I * k);
            r.Deposito = Tr(B * d);
            r.Jam = Tr(r.Deposito * J);
            r.Multa = Cent(X - (r.Deposito + r.Jam));
        }
        // Deposit plus JAM is what this parcel adds to the fine's base.
        r.BaseMulta = Cent(r.Deposito + r.Jam);
    } else {
        // Without contribution, the rate depends on the movement code: I2 20%, I4, L and I1 40%,
        // and I5 and I6 20% only when on time or moved from 11/11/2017. Any other code leaves all
        // amounts and BaseMulta at 0. The multiplier is the rate divided by 0.5.
        bool temFormula = comContribuicao;
        double taxa = 0.4;
        double multiplicador = 1.0;
        if (!comContribuicao) {
            const QString& mov = ctx.movimento;
            if (mov == QStringLiteral("I2")) {
                temFormula = true;
                taxa = 0.2;
                multiplicador = 0.4;
            } else if (mov == QStringLiteral("I4") || mov == QStringLiteral("L") || mov == QStringLiteral("I1")) {
                temFormula = true;
                taxa = 0.4;
                multiplicador = 0.8;
            } else if (mov == QStringLiteral("I5") || mov == QStringLiteral("I6")) {
                temFormula = !atrasada || ctx.movimentacao >= kReferencia2017;
                taxa = 0.2;
                multiplicador = 0.4;
            }
        }
        if (temFormula) {
            // Adds the three earlier BaseMulta values, which is why the fine comes last. E.g. 5000
            // + 80 + 80 + 0 = 5160; on time with contribution, this gives Deposito 2064.00 and
            // Contribuicao 516.00.
            const double B = Cent(entrada.Base + ParcelaAnterior.BaseMulta + ParcelaRescisao.BaseMulta +
                                  ParcelaAvisoPrevio.BaseMulta);
            r.BaseMulta = B;
            if (comContribuicao && !atrasada) {
                r.Deposito = Tr(B * 0.4);
                r.Contribuicao = Cent(Tr(B * 0.5) - r.Deposito);
            } else if (comContribuicao) {
                const double X = Tr(B * I);
                r.Deposito = Tr(B * 0.4);
                r.Contribuicao = Tr(B * 0.1);
                r.Jam = Tr(r.Deposito * J);
                const double U = Cent(X - (r.Deposito + r.Jam + r.Contribuicao));
                r.MultaContribuicao = Tr((U + r.Jam) / 5.0);
                r.Multa = Cent(U - r.MultaContribuicao);
            } else if (!atrasada) {
                r.Deposito = Tr(B * taxa);
            } else {
                const double X = Tr(B * I * multiplicador);
                r.Deposito = Tr(B * taxa);
                r.Jam = Tr(r.Deposito * J);
                r.Multa = Cent(X - (r.Deposito + r.Jam));
            }
        }
    }

    // A negative amount sets kErroNegativo and marks the parcel uncalculated.
    ValidarParcela(r);
    return r;
}

bool TCalculo::ValidarParcela(TParcelaCalculo& parcela) {
    const double valores[] = {parcela.Deposito, parcela.Jam, parcela.Contribuicao, parcela.MultaContribuicao,
                              parcela.Multa, parcela.Base, parcela.BaseMulta};
    for (double v : valores) {
        if (v < 0) {
            CodigoErro = kErroNegativo;
            parcela.Calculada = false;
            return false;
        }
    }
    return true;
}

bool TCalculo::Calculado() const {
    return ParcelaAnterior.Calculada && ParcelaRescisao.Calculada && ParcelaAvisoPrevio.Calculada &&
           ParcelaMultaRescisoria.Calculada;
}

// Summed in integer cents, so, for example, 0.10 + 0.20 gives exactly 0.30.
double TCalculo::TotalCalculado() const {
    qint64 centavos = 0;
    for (const TParcelaCalculo* p : {&ParcelaAnterior, &ParcelaRescisao, &ParcelaAvisoPrevio, &ParcelaMultaRescisoria})
        centavos += EmCentavos(p->Deposito) + EmCentavos(p->Jam) + EmCentavos(p->Contribuicao) +
                    EmCentavos(p->MultaContribuicao) + EmCentavos(p->Multa);
    return static_cast<double>(centavos) / 100.0;
}

namespace {

// The stored columns of the four parcels, in the order of the statements below.
struct TColunasGravacao {
    const char* devida;
    const char* deposito;
    const char* jam;
    const char* multa;
    const char* contribuicao;
    const char* multaContribuicao;
};
// Row i belongs to parcel i. SqlGravacao lays out its placeholders in field order and
// CalcularGravar binds values in that same order, so both loops must change together.
const TColunasGravacao kColunasGravacao[] = {
    {"DT_DEVIDA_ANTERIOR_RESCISAO", "VR_DEPOSITO_ANTERIOR_RESCISAO", "VR_JAM_ANTERIOR_RESCISAO",
     "VR_MULTA_ANTERIOR_RESCISAO", "VR_CNTRO_ANTERIOR_RESCISAO", "VR_MULTA_CNTRO_ANTERIOR_RSCSO"},
    {"DT_DEVIDA_RESCISAO", "VR_DEPOSITO_RESCISAO", "VR_JAM_RESCISAO", "VR_MULTA_RESCISAO", "VR_CNTRO_RESCISAO",
     "VR_MULTA_CNTRO_RESCISAO"},
    {"DT_DEVIDA_AVISO_PREVIO", "VR_DEPOSITO_AVISO_PREVIO", "VR_JAM_AVISO_PREVIO", "VR_MULTA_AVISO_PREVIO",
     "VR_CNTRO_AVISO_PREVIO", "VR_MULTA_CNTRO_AVISO_PREVIO"},
    {"DT_DEVIDA_MULTA_RESCISORIA", "VR_DEPOSITO_MULTA_RESCISORIA", "VR_JAM_MULTA_RESCISORIA",
     "VR_MULTA_MULTA_RESCISORIA", "VR_CNTRO_MULTA_RESCISORIA", "VR_MULTA_CNTRO_MULTA_RESCISORIA"},
};

// Rounds half away from zero into whole cents for the prepared statement.
qint64 CentavosGravados(double valor) { return static_cast<qint64>(std::round(valor * 100.0)); }

}  // namespace

QString TCalculo::ComandoGravacao(const TEntradaCalculo& entrada) const {
    const TParcelaCalculo* parcelas[] = {&ParcelaAnterior, &ParcelaRescisao, &ParcelaAvisoPrevio, &ParcelaMultaRescisoria};
    QStringList sets;
    // The balance JAM is stored as 0 when ValorDissidio is positive; the calculation tests the
    // dissidio date instead.
    sets << QStringLiteral("VR_JAM_SALDO_RESCISORIO = ") + MoedaSQL(entrada.ValorDissidio > 0 ? 0.0 : JamSaldo);
    for (int i = 0; i < 4; ++i) {
        const TColunasGravacao& c = kColunasGravacao[i];
        const TParcelaCalculo& p = *parcelas[i];
        sets << QString::fromLatin1(c.devida) + QStringLiteral(" = ") + DataSQL(p.DataDevida)
             << QString::fromLatin1(c.deposito) + QStringLiteral(" = ") + MoedaSQL(p.Deposito)
             << QString::fromLatin1(c.jam) + QStringLiteral(" = ") + MoedaSQL(p.Jam)
             << QString::fromLatin1(c.multa) + QStringLiteral(" = ") + MoedaSQL(p.Multa)
             << QString::fromLatin1(c.contribuicao) + QStringLiteral(" = ") + MoedaSQL(p.Contribuicao)
             << QString::fromLatin1(c.multaContribuicao) + QStringLiteral(" = ") + MoedaSQL(p.MultaContribuicao);
    }
    return QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + entrada.Chave.Condicao();
}

// Has 30 placeholders: the balance JAM, six per parcel, then the five key columns in the order
// CalcularGravar binds them.
QString TCalculo::SqlGravacao() {
    QStringList sets{QStringLiteral("VR_JAM_SALDO_RESCISORIO = ?")};
    for (const TColunasGravacao& c : kColunasGravacao)
        for (const char* coluna : {c.devida, c.deposito, c.jam, c.multa, c.contribuicao, c.multaContribuicao})
            sets << QString::fromLatin1(coluna) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND "
                          "DT_ADMISSAO_VINCULO = ?");
}

// A null entry clears the results and returns -1. A failed calculation also returns -1 and leaves
// the row untouched.
double TCalculo::CalcularGravar(const TEntradaCalculo* entrada, TComandoPreparado& gravacao) {
    if (!entrada) {
        Limpar();
        return -1;
    }
    if (!CalcularParcelas(*entrada)) return -1;
    const TParcelaCalculo* parcelas[] = {&ParcelaAnterior, &ParcelaRescisao, &ParcelaAvisoPrevio, &ParcelaMultaRescisoria};
    int k = 0;
    gravacao.Centavos(k++, CentavosGravados(entrada->ValorDissidio > 0 ? 0.0 : JamSaldo));
    for (const TParcelaCalculo* p : parcelas) {
        // The literal statement refuses a date with no calendar day; so does this one.
        if (p->DataDevida > DataNula) DataSQL(p->DataDevida);
        gravacao.Data(k++, p->DataDevida);
        for (double valor : {p->Deposito, p->Jam, p->Multa, p->Contribuicao, p->MultaContribuicao})
            gravacao.Centavos(k++, CentavosGravados(valor));
    }
    const TChaveVinculo& chave = entrada->Chave;
    gravacao.Inteiro(k++, chave.Tipo);
    gravacao.Inteiro(k++, chave.Inscricao);
    gravacao.Inteiro(k++, chave.Pis);
    gravacao.Inteiro(k++, chave.Categoria);
    gravacao.Data(k++, chave.Admissao);
    // A statement that matched no row throws EFalha, as the literal path does.
    if (gravacao.Executar() == 0)
        throw EFalha(QStringLiteral("Dados de rescisão do vínculo %1 não encontrados.").arg(chave.Texto()));
    return TotalCalculado();
}

double TCalculo::CalcularGravar(const TEntradaCalculo* entrada) {
    if (!entrada) {
        Limpar();
        return -1;
    }
    if (!CalcularParcelas(*entrada)) return -1;
    // The connection is checked only after a successful calculation.
    if (!BancoDados) throw EFalha(QStringLiteral("Banco de dados não conectado"));
    const qint64 linhas = BancoDados->Executar(ComandoGravacao(*entrada));
    // The termination row is created with the link; its absence is a damaged register.
    if (linhas == 0)
        throw EFalha(QStringLiteral("Dados de rescisão do vínculo %1 não encontrados.").arg(entrada->Chave.Texto()));
    return TotalCalculado();
}

bool TCalculo::CalcularParcelas(TVinculo& vinculo) {
    TEntradaCalculo entrada;
    CarregarEntradaVinculo(vinculo, &entrada);
    return CalcularParcelas(entrada);
}

double TCalculo::CalcularGravar(TVinculo& vinculo) {
    TEntradaCalculo entrada;
    CarregarEntradaVinculo(vinculo, &entrada);
    const double total = CalcularGravar(&entrada);
    if (Calculado()) {
        const TChaveVinculo& c = entrada.Chave;
        // Reached only after a successful write. The link's termination data is reloaded by its
        // key, so the in-memory link shows the stored amounts.
        vinculo.Rescisao().Carregar(c.Tipo, c.Categoria, c.Admissao, c.Pis, c.Inscricao);
    }
    return total;
}

}  // namespace kdvl
