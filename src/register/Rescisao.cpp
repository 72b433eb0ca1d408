/*
 * Reads, validates and clears the termination row of one link in SFGTBG06_INFORMACAO_RESCISAO.
 * CarregarLinha copies the key, the input values and the four parcels into doubles. DadosRegras
 * merges these into the link's own values in whole cents before TRegrasCadastro checks them. The
 * link is the owner given at construction, or else a private TVinculo that Vinculo() builds on
 * demand from the key read by CarregarLinha. The kParcelas table ties each parcel to its columns,
 * both for reading them and for setting them to NULL.
 */
#include "register/Rescisao.h"
#include "register/EstadoMovimento.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "register/Vinculo.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace kdvl {
namespace {

// The computed columns of one parcel: due date, then deposit, JAM, fine,
// contribution and fine on the contribution.
struct TColunasParcela {
    // The due-date column of the parcel.
    const char* data;
    // The value columns, in the order Deposito, Jam, Multa, Contribuicao, MultaContribuicao, which
    // CarregarLinha relies on by index.
    const char* valores[5];
};

// The order is previous month, termination, notice, termination fine. It must match the parcelas
// array in CarregarLinha, which pairs them by index.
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

// Trims and uppercases, so " n" and "N" compare equal in the pension rules.
QString Letra(const QString& texto) { return texto.trimmed().toUpper(); }

}  // namespace

// Sets the query text and starts from cleared properties.
TRescisao::TRescisao(TVinculo* dono) : dono_(dono) { DefinirConsulta(); }

TRescisao::~TRescisao() = default;

// Carregar and ListarParticipantes append their own WHERE clause to Campos + Tabelas, so their
// conditions must use the RESC. prefix.
void TRescisao::DefinirConsulta() {
    Campos = QStringLiteral("SELECT RESC.* ");
    Tabelas = QStringLiteral("FROM SFGTBG06_INFORMACAO_RESCISAO RESC ");
    LimparPropriedades();
}

// Resetting carregado_ means a link built by Vinculo() after this point is not loaded from the
// now-cleared key.
void TRescisao::LimparPropriedades() {
    DefinirChave({});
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

// Drops only the privately built link, so the next Vinculo() builds a new one. An owner's link is
// not touched.
void TRescisao::LiberarPartes() { vinculo_.reset(); }

// The base row is read first. NULL dates become DataNula. The key fields read here are the ones
// Vinculo() uses to load the link.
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
    // A blank origin falls back to "N", the same value the cleared state holds.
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
    // Set only once a whole row has been read, which makes Vinculo() load the link by this key.
    carregado_ = true;
}

// An owner always wins. Otherwise the link is built once and returned until LiberarPartes resets
// it.
TVinculo& TRescisao::Vinculo() {
    if (dono_) return *dono_;
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>();
        if (carregado_) vinculo_->Carregar(TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao);
    }
    return *vinculo_;
}

// Properties are cleared before the query, so a failed query leaves nothing from an earlier row.
// The parameter order (tipo, categoria, admissao, pis, inscricao) differs from TChaveVinculo's,
// which is filled field by field.
bool TRescisao::Carregar(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao) {
    LimparPropriedades();
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE ") +
                           TChaveVinculo{tipo, inscricao, pis, categoria, admissao}.Condicao(QStringLiteral("RESC.")));
}

bool TRescisao::ListarParticipantes(int tipo, qint64 inscricao) {
    LimparPropriedades();
    // The join keeps only links in the Participante state.
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC ON ") +
                           JuncaoVinculo(QStringLiteral("RESC."), QStringLiteral("VINC.")) +
                           QStringLiteral(" WHERE RESC.NU_TIPO_INSO_EMPRA = %1 AND RESC.NU_INSCRICAO = %2 AND ") +
                           SqlEstado::Igual(TEstadoMovimento::Participante, QStringLiteral("VINC.")) +
                           QStringLiteral(" ORDER BY RESC.NU_PIS, RESC.DT_ADMISSAO_VINCULO, RESC.NU_CATEGORIA")
                               .arg(tipo)
                               .arg(inscricao));
}

TAliquotaVigente TRescisao::AliquotaVigente(bool remuneracaoMinima, double data) {
    const TAliquotaCadastro a = TReferenciasBanco(Conexao).AliquotaVigente(CategoriaRegras(), data, remuneracaoMinima);
    return {a.Minimo, a.Aliquota};
}

// With an owner, the link's category is always used. A standalone row uses its own category unless
// it is 0 or below, in which case Vinculo() is built to supply one.
int TRescisao::CategoriaRegras() { return dono_ || Categoria <= 0 ? Vinculo().Categoria : Categoria; }

// Money passes through llround, so binary rounding does not lose a cent. For example, 12.34 × 100
// gives 1233.999…, which becomes 1234 cents rather than 1233.
TValoresVinculo TRescisao::DadosRegras() {
    TValoresVinculo d = Vinculo().DadosRegras();
    d.Categoria = CategoriaRegras();
    d.DataDissidio = DataDissidio;
    d.ValorDissidio = Centavos(ValorDissidio);
    d.RemuneracaoAnterior = Centavos(RemuneracaoAnterior);
    d.RemuneracaoRescisao = Centavos(RemuneracaoRescisao);
    d.AvisoPrevioIndenizado = Centavos(AvisoPrevioIndenizado);
    d.TipoPensao = TipoPensao;
    d.ValorPensao = Centavos(ValorPensao);
    d.SaldoRescisorio = Centavos(SaldoRescisorio);
    d.OrigemSaldo = OrigemSaldo;
    return d;
}

bool TRescisao::LimparCalculo(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao) {
    QStringList nulos;
    // Four parcels with six columns each, plus the balance JAM, make 25 columns set to NULL. The
    // input values such as SaldoRescisorio and DepositoComplemento are kept.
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
                  QStringLiteral(" AND ") +
                  SqlEstado::Em({TEstadoMovimento::Fechado, TEstadoMovimento::Recolhido}, QStringLiteral("VINC.")) + u')';
    // Each filter is added only when given. For example, tipo = 1 and inscricao = 123, with the
    // rest "any", clears every closed or collected link of that establishment.
    if (tipo >= 0) sql += QStringLiteral(" AND RESC.NU_TIPO_INSO_EMPRA = %1").arg(tipo);
    if (inscricao > 0) sql += QStringLiteral(" AND RESC.NU_INSCRICAO = %1").arg(inscricao);
    if (pis > 0) sql += QStringLiteral(" AND RESC.NU_PIS = %1").arg(pis);
    if (categoria > 0) sql += QStringLiteral(" AND RESC.NU_CATEGORIA = %1").arg(categoria);
    if (!SemData(admissao)) sql += QStringLiteral(" AND RESC.DT_ADMISSAO_VINCULO = ") + DataSQL(admissao);
    return ExecutarPadrao(sql) >= 0;
}

bool TRescisao::ValidarDataDissidio() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // Without a dissidio date there is nothing to check, and the rule passes.
        if (SemData(DataDissidio)) return {};
        return TRegrasCadastro::ValidarDataDissidio(DadosRegras());
    });
}

bool TRescisao::ValidarValorDissidio() {
    return AplicarRegra(CodigoMensagem, [&]() {
        const QString codigo = TRegrasCadastro::ValidarValorDissidio(DadosRegras());
        // On this code the value is zeroed, but the code is still returned, so the rule fails.
        if (codigo == QStringLiteral("0136")) ValorDissidio = 0;
        return codigo;
    });
}

bool TRescisao::ValidarTipoPensao() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarTipoPensao(TipoPensao); });
}

bool TRescisao::ValidarPensaoPercentual(bool importacao) {
    return AplicarRegra(CodigoMensagem, [&]() {
        // Pension type "N", in any case or spacing, forces the value to 0 before it is checked.
        if (Letra(TipoPensao) == QStringLiteral("N")) ValorPensao = 0;
        return TRegrasCadastro::ValidarPensaoPercentual(TipoPensao, Centavos(ValorPensao), importacao);
    });
}

bool TRescisao::ValidarPensaoValor(bool importacao) {
    return AplicarRegra(CodigoMensagem, [&]() {
        const QString codigo = TRegrasCadastro::ValidarPensaoValor(TipoPensao, Centavos(ValorPensao));
        // Zeroing happens only when the rule passed and outside imports, so an import keeps the
        // value it read.
        if (codigo.isEmpty() && !importacao && Letra(TipoPensao) == QStringLiteral("N")) ValorPensao = 0;
        return codigo;
    });
}

bool TRescisao::ValidarAvisoIndenizado() {
    return AplicarRegra(CodigoMensagem, [&]() {
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarAvisoIndenizado(DadosRegras());
    });
}

bool TRescisao::ValidarRemuneracaoAnterior() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // A remuneration of zero or less is accepted without a database lookup.
        if (Centavos(RemuneracaoAnterior) <= 0) return {};
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarRemuneracaoAnterior(DadosRegras());
    });
}

bool TRescisao::ValidarRemuneracaoRescisao() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        if (Centavos(RemuneracaoRescisao) <= 0) return {};
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarRemuneracaoRescisao(DadosRegras());
    });
}

bool TRescisao::ValidarRemuneracaoI3(bool participacao) {
    return AplicarRegra(CodigoMensagem, [&]() {
        // Each amount is rounded to cents before summing. For example, 0.004 + 0.004 + 0.004 sums
        // to 0, not 1.
        return TRegrasCadastro::ValidarRemuneracaoI3(
            Vinculo().CodigoMovimentacao,
            Centavos(RemuneracaoAnterior) + Centavos(RemuneracaoRescisao) + Centavos(AvisoPrevioIndenizado), participacao);
    });
}

bool TRescisao::ValidarValoresParticipacao() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // Movement I3 skips this check.
        if (Letra(Vinculo().CodigoMovimentacao) == QStringLiteral("I3")) return {};
        // All six amounts at zero cents fail with "0225". A single 0.01 in any of them passes.
        if (Centavos(RemuneracaoAnterior) + Centavos(RemuneracaoRescisao) + Centavos(AvisoPrevioIndenizado) +
                Centavos(SaldoRescisorio) + Centavos(ValorDissidio) + Centavos(DepositoComplemento) ==
            0)
            return QStringLiteral("0225");
        return {};
    });
}

}  // namespace kdvl
