#include "Rescisao.h"

#include "LiteraisSQL.h"
#include "LogErro.h"
#include "Vinculo.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace kdvl {
namespace {

// The computed columns of one parcel: due date, then deposit, JAM, fine,
// contribution and fine on the contribution.
struct TColunasParcela {
    const char* data;
    const char* valores[5];
};

const TColunasParcela kParcelas[4] = {
    {"DT_DEVIDA_ANTERIOR_RESCISAO",
     {"VR_DEPOSITO_ANTERIOR_RESCISAO", "VR_JAM_ANTERIOR_RESCISAO", "VR_MULTA_ANTERIOR_RESCISAO", "VR_CNTRO_ANTERIOR_RESCISAO",
      "VR_MULTA_CNTRO_ANTERIOR_RSCSO"}},
    {"DT_DEVIDA_RESCISAO",
     {"VR_DEPOSITO_RESCISAO", "VR_JAM_RESCISAO", "VR_MULTA_RESCISAO", "VR_CNTRO_RESCISAO", "VR_MULTA_CNTRO_RESCISAO"}},
    {"DT_DEVIDA_AVISO_PREVIO",
     {"VR_DEPOSITO_AVISO_PREVIO", "VR_JAM_AVISO_PREVIO", "VR_MULTA_AVISO_PREVIO", "VR_CNTRO_AVISO_PREVIO",
      "VR_MULTA_CNTRO_AVISO_PREVIO"}},
    {"DT_DEVIDA_MULTA_RESCISORIA",
     {"VR_DEPOSITO_MULTA_RESCISORIA", "VR_JAM_MULTA_RESCISORIA", "VR_MULTA_MULTA_RESCISORIA", "VR_CNTRO_MULTA_RESCISORIA",
      "VR_MULTA_CNTRO_MULTA_RESCISORIA"}},
};

// Money compared in whole cents.
qint64 Centavos(double valor) { return std::llround(valor * 100.0); }

double Normal(double data) { return SemData(data) ? DataNula : data; }

int AnoMes(double data) {
    const QDate d = QDateDeData(data);
    return d.year() * 100 + d.month();
}

QString Letra(const QString& texto) { return texto.trimmed().toUpper(); }

}  // namespace

TRescisao::TRescisao(TVinculo* dono) : dono_(dono) { DefinirConsulta(); }

TRescisao::~TRescisao() = default;

void TRescisao::DefinirConsulta() {
    Campos = QStringLiteral("SELECT RESC.* ");
    Tabelas = QStringLiteral("FROM SFGTBG06_INFORMACAO_RESCISAO RESC ");
    LimparPropriedades();
}

void TRescisao::LimparPropriedades() {
    TipoInscricao = 0;
    Inscricao = 0;
    Pis = 0;
    Categoria = 0;
    DataAdmissao = DataNula;
    DataDissidio = DataNula;
    ValorDissidio = RemuneracaoAnterior = RemuneracaoRescisao = AvisoPrevioIndenizado = 0;
    TipoPensao.clear();
    ValorPensao = 0;
    SaldoRescisorio = 0;
    OrigemSaldo = QStringLiteral("N");
    JamSaldo = 0;
    DepositoComplemento = 0;
    ParcelaAnterior = ParcelaRescisao = ParcelaAvisoPrevio = ParcelaMultaRescisoria = TValoresParcela{};
    carregado_ = false;
}

void TRescisao::LiberarPartes() { vinculo_.reset(); }

void TRescisao::CarregarLinha() {
    TNegocio::CarregarLinha();
    auto data = [&](const QString& coluna) {
        const TCampo c = Campo(coluna);
        return c.Nulo() ? DataNula : c.Data();
    };
    auto valor = [&](const QString& coluna) { return Campo(coluna).Real(); };
    TipoInscricao = Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
    Inscricao = Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64();
    Pis = Campo(QStringLiteral("NU_PIS")).Inteiro64();
    Categoria = Campo(QStringLiteral("NU_CATEGORIA")).Inteiro();
    DataAdmissao = data(QStringLiteral("DT_ADMISSAO_VINCULO"));
    DataDissidio = data(QStringLiteral("DT_DISSIDIO"));
    ValorDissidio = valor(QStringLiteral("VR_DISSIDIO"));
    RemuneracaoAnterior = valor(QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO"));
    RemuneracaoRescisao = valor(QStringLiteral("VR_REMUNERACAO_RESCISAO"));
    AvisoPrevioIndenizado = valor(QStringLiteral("VR_AVISO_PREVIO"));
    TipoPensao = Campo(QStringLiteral("IC_TIPO_PNSO_ALMNA")).Texto().trimmed();
    ValorPensao = valor(QStringLiteral("VR_PENSAO_ALMNA"));
    SaldoRescisorio = valor(QStringLiteral("VR_SALDO_RESCISORIO"));
    OrigemSaldo = Campo(QStringLiteral("IC_ORIGEM_SALDO_RESCISORIO")).Texto().trimmed();
    if (OrigemSaldo.isEmpty()) OrigemSaldo = QStringLiteral("N");
    JamSaldo = valor(QStringLiteral("VR_JAM_SALDO_RESCISORIO"));
    DepositoComplemento = valor(QStringLiteral("VR_DEPOSITO_CMPLO_SALDO"));
    TValoresParcela* parcelas[4] = {&ParcelaAnterior, &ParcelaRescisao, &ParcelaAvisoPrevio, &ParcelaMultaRescisoria};
    for (int i = 0; i < 4; ++i) {
        TValoresParcela& p = *parcelas[i];
        const TColunasParcela& c = kParcelas[i];
        p.DataDevida = data(QLatin1String(c.data));
        p.Deposito = valor(QLatin1String(c.valores[0]));
        p.Jam = valor(QLatin1String(c.valores[1]));
        p.Multa = valor(QLatin1String(c.valores[2]));
        p.Contribuicao = valor(QLatin1String(c.valores[3]));
        p.MultaContribuicao = valor(QLatin1String(c.valores[4]));
    }
    carregado_ = true;
}

TVinculo& TRescisao::Vinculo() {
    if (dono_) return *dono_;
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>();
        if (carregado_) vinculo_->Carregar(TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao);
    }
    return *vinculo_;
}

bool TRescisao::Carregar(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao) {
    LimparPropriedades();
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE ") +
                           TChaveVinculo{tipo, inscricao, pis, categoria, admissao}.Condicao(QStringLiteral("RESC.")));
}

TAliquotaVigente TRescisao::AliquotaVigente(bool remuneracaoMinima, double data) {
    TAliquotaVigente resultado;
    if (SemData(data) || SituacaoData(data) != 0) return resultado;
    const int categoria = dono_ || Categoria <= 0 ? Vinculo().Categoria : Categoria;
    auto ds = ConsultarReferencia(Conexao, QStringLiteral("SELECT AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, "
                                                "VR_REMUNERACAO_MINIMA, VR_SALDO_RESCISORIO_MINIMO FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO "
                                                "WHERE NU_CATEGORIA = %1 ORDER BY AA_COMPETENCIA_ALIQUOTA desc , MM_COMPETENCIA_ALIQUOTA desc ")
                                     .arg(categoria));
    const int mes = AnoMes(data);
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const int inicio = ds->Campo(QStringLiteral("AA_COMPETENCIA_ALIQUOTA")).Inteiro() * 100 +
                           ds->Campo(QStringLiteral("MM_COMPETENCIA_ALIQUOTA")).Inteiro();
        if (inicio > mes) continue;
        resultado.Minimo = ds->Campo(remuneracaoMinima ? QStringLiteral("VR_REMUNERACAO_MINIMA")
                                                       : QStringLiteral("VR_SALDO_RESCISORIO_MINIMO"))
                               .Real();
        resultado.Aliquota = ds->Campo(QStringLiteral("PC_ALIQUOTA")).Real();
        break;
    }
    return resultado;
}

bool TRescisao::LimparCalculo(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao) {
    QStringList nulos;
    for (const TColunasParcela& c : kParcelas) {
        nulos << QLatin1String(c.data) + QStringLiteral(" = NULL");
        for (const char* v : c.valores) nulos << QLatin1String(v) + QStringLiteral(" = NULL");
    }
    nulos << QStringLiteral("VR_JAM_SALDO_RESCISORIO = NULL");
    // The key is compared column by column (a two-digit category would not fit
    // a one-character text of the key).
    QString sql = QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO RESC SET ") + nulos.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE EXISTS (SELECT 1 FROM SFGTBG04_VINCULO_EMPREGATICIO VINC WHERE ") +
                  JuncaoVinculo(QStringLiteral("VINC."), QStringLiteral("RESC.")) +
                  QStringLiteral(" AND VINC.IC_ESTADO_MOVIMENTO in (2, 3))");
    if (tipo >= 0) sql += QStringLiteral(" AND RESC.NU_TIPO_INSO_EMPRA = %1").arg(tipo);
    if (inscricao > 0) sql += QStringLiteral(" AND RESC.NU_INSCRICAO = %1").arg(inscricao);
    if (pis > 0) sql += QStringLiteral(" AND RESC.NU_PIS = %1").arg(pis);
    if (categoria > 0) sql += QStringLiteral(" AND RESC.NU_CATEGORIA = %1").arg(categoria);
    if (!SemData(admissao)) sql += QStringLiteral(" AND RESC.DT_ADMISSAO_VINCULO = ") + DataSQL(admissao);
    return ExecutarPadrao(sql) >= 0;
}

QString TRescisao::ConferirMinimo(double valor, double data) {
    if (Centavos(valor) <= 0) return {};
    const TAliquotaVigente a = AliquotaVigente(true, data);
    if (Centavos(valor) >= Centavos(a.Minimo)) return {};
    const qint64 aliquota = std::llround(a.Aliquota * 100.0);
    if (aliquota == 200) return QStringLiteral("0447");
    if (aliquota == 800) return QStringLiteral("0448");
    return {};
}

bool TRescisao::ValidarDataDissidio() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const double dissidio = Normal(DataDissidio);
        const int situacao = SituacaoData(dissidio);
        if (situacao == 2) return QStringLiteral("0472");
        if (dissidio == DataNula) return {};
        if (situacao == 1) return QStringLiteral("0048");
        TVinculo& v = Vinculo();
        const double admissao = Normal(v.DataAdmissao);
        const double movimento = Normal(v.DataMovimentacao);
        if (admissao != DataNula && dissidio < admissao) return QStringLiteral("0047");
        // The award must come after the termination.
        if (movimento != DataNula && movimento >= dissidio) return QStringLiteral("0409");
        return {};
    });
}

bool TRescisao::ValidarValorDissidio() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const qint64 valor = Centavos(ValorDissidio);
        const bool comData = !SemData(DataDissidio);
        if (valor != 0) {
            if (!comData) return QStringLiteral("0191");
            if (valor > 0 && Letra(Vinculo().CodigoMovimentacao) == QStringLiteral("I3")) return QStringLiteral("0444");
            const QString origem = Letra(OrigemSaldo).isEmpty() ? QStringLiteral("N") : Letra(OrigemSaldo);
            if (valor > 0 && origem != QStringLiteral("N")) return QStringLiteral("0482");
        } else if (comData) {
            ValorDissidio = 0;
            return QStringLiteral("0136");
        }
        return {};
    });
}

QString TRescisao::RegraTipoPensao(const QString& tipoPensao) {
    const QString tipo = Letra(tipoPensao);
    if (tipo.isEmpty()) return QStringLiteral("0081");
    if (tipo != QStringLiteral("N") && tipo != QStringLiteral("P") && tipo != QStringLiteral("V")) return QStringLiteral("0082");
    return {};
}

bool TRescisao::ValidarTipoPensao() {
    return AplicarRegra(CodigoMensagem, [&]() { return RegraTipoPensao(TipoPensao); });
}

bool TRescisao::ValidarPensaoPercentual(bool importacao) {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const QString tipo = Letra(TipoPensao);
        if (tipo == QStringLiteral("P")) {
            if (Centavos(ValorPensao) <= 0) return QStringLiteral("0183");
            if (importacao && Centavos(ValorPensao) > 10000) return QStringLiteral("0378");
        } else if (tipo == QStringLiteral("N")) {
            ValorPensao = 0;
        }
        return {};
    });
}

QString TRescisao::RegraPensaoValor(const QString& tipo, qint64 valor) {
    if (Letra(tipo) == QStringLiteral("V") && valor <= 0) return QStringLiteral("0210");
    return {};
}

bool TRescisao::ValidarPensaoValor(bool importacao) {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const QString codigo = RegraPensaoValor(TipoPensao, Centavos(ValorPensao));
        if (codigo.isEmpty() && !importacao && Letra(TipoPensao) == QStringLiteral("N")) ValorPensao = 0;
        return codigo;
    });
}

bool TRescisao::ValidarAvisoIndenizado() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        TVinculo& v = Vinculo();
        const qint64 valor = Centavos(AvisoPrevioIndenizado);
        const bool i3 = Letra(v.CodigoMovimentacao) == QStringLiteral("I3");
        if (v.AvisoPrevio == 2 && valor <= 0) return QStringLiteral("0391");
        if ((v.AvisoPrevio == 1 || v.AvisoPrevio == 3) && valor > 0 && !i3) return QStringLiteral("0392");
        if (valor > 0 && i3) return QStringLiteral("0428");
        return ConferirMinimo(AvisoPrevioIndenizado, v.DataMovimentacao);
    });
}

bool TRescisao::ValidarRemuneracaoAnterior() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        if (Centavos(RemuneracaoAnterior) <= 0) return {};
        if (!SemData(DataDissidio)) return QStringLiteral("0186");
        TVinculo& v = Vinculo();
        const double admissao = Normal(v.DataAdmissao);
        const double movimento = Normal(v.DataMovimentacao);
        if (movimento == DataNula || SituacaoData(movimento) != 0) return {};
        // Admitted in the termination month: there is no previous month.
        if (admissao != DataNula && SituacaoData(admissao) == 0 && AnoMes(admissao) == AnoMes(movimento))
            return QStringLiteral("0425");
        return ConferirMinimo(RemuneracaoAnterior, DataDeQDate(QDateDeData(movimento).addMonths(-1)));
    });
}

bool TRescisao::ValidarRemuneracaoRescisao() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        if (Centavos(RemuneracaoRescisao) <= 0) return {};
        if (!SemData(DataDissidio)) return QStringLiteral("0187");
        return ConferirMinimo(RemuneracaoRescisao, Vinculo().DataMovimentacao);
    });
}

QString TRescisao::RegraRemuneracaoI3(const QString& movimentacao, qint64 remuneracoes, bool participacao) {
    if (Letra(movimentacao) != QStringLiteral("I3")) return {};
    if (remuneracoes == 0) return participacao ? QStringLiteral("0455") : QStringLiteral("0225");
    return {};
}

bool TRescisao::ValidarRemuneracaoI3(bool participacao) {
    return AplicarRegra(CodigoMensagem, [&]() {
        return RegraRemuneracaoI3(Vinculo().CodigoMovimentacao,
                                  Centavos(RemuneracaoAnterior) + Centavos(RemuneracaoRescisao) + Centavos(AvisoPrevioIndenizado),
                                  participacao);
    });
}

bool TRescisao::ValidarValoresParticipacao() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        if (Letra(Vinculo().CodigoMovimentacao) == QStringLiteral("I3")) return {};
        if (Centavos(RemuneracaoAnterior) + Centavos(RemuneracaoRescisao) + Centavos(AvisoPrevioIndenizado) +
                Centavos(SaldoRescisorio) + Centavos(ValorDissidio) + Centavos(DepositoComplemento) ==
            0)
            return QStringLiteral("0225");
        return {};
    });
}

}  // namespace kdvl
