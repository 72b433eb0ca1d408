/*
 * Reads and writes the worker lines of stored guias, one row each in SFGTBG09_GUIA_INDIVIDUAL,
 * moving each row into the owned link with its worker and termination. Colunas() fixes one column
 * order, and three things follow it: the SELECT list, the INSERT placeholders and the binding
 * order in Executar. A change to that order must be made in all of them together. Loading goes
 * through the base class query and CarregarLinha, by link or by guia. Writing binds the current
 * objects into a prepared statement built from SqlGravacao or SqlInclusao, and a failure is
 * reported through CodigoMensagem.
 */
#include "slips/GuiaTrabalhador.h"

#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "slips/ConsultaEmPartes.h"
#include "register/ChaveVinculo.h"

#include <QSet>
#include <cmath>

namespace kdvl {
namespace {

const QString kSemCodigoBarras = QStringLiteral("0533");

double DataOuNula(const TCampo& c) { return c.Nulo() ? DataNula : c.Data(); }
QString TextoOuVazio(const TCampo& c) { return c.Nulo() ? QString() : c.Texto(); }
// Stored amounts are read as integer cents and turned into currency units: 12345 becomes 123.45.
double Moeda(const TCampo& c) { return static_cast<double>(c.Centavos()) / 100.0; }

// The pay columns ahead of the 20 amounts; VR_MULTA_RESCISORIA of the guia
// holds the termination balance.
const QStringList kColunasRemuneracao{QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO"), QStringLiteral("VR_REMUNERACAO_RESCISAO"),
                                      QStringLiteral("VR_AVISO_PREVIO"), QStringLiteral("VR_MULTA_RESCISORIA")};

// Same order as kColunasRemuneracao, so index i of one belongs to index i of the other when
// loading and binding.
std::array<double*, 4> Remuneracoes(TRescisao& r) {
    return {&r.RemuneracaoAnterior, &r.RemuneracaoRescisao, &r.AvisoPrevioIndenizado, &r.SaldoRescisorio};
}

}  // namespace

const std::array<const char*, kQuantidadeValoresGuia> kColunasValoresGuia{
    "VR_DEPOSITO_ANTERIOR_RESCISAO", "VR_JAM_ANTERIOR_RESCISAO",      "VR_MULTA_ANTERIOR_RESCISAO",
    "VR_CNTRO_ANTERIOR_RESCISAO",    "VR_MULTA_CNTRO_ANTERIOR_RSCSO", "VR_DEPOSITO_RESCISAO",
    "VR_JAM_RESCISAO",               "VR_MULTA_RESCISAO",             "VR_CNTRO_RESCISAO",
    "VR_MULTA_CNTRO_RESCISAO",       "VR_DEPOSITO_AVISO_PREVIO",      "VR_JAM_AVISO_PREVIO",
    "VR_MULTA_AVISO_PREVIO",         "VR_CNTRO_AVISO_PREVIO",         "VR_MULTA_CNTRO_AVISO_PREVIO",
    "VR_DEPOSITO_MULTA_RESCISORIA",  "VR_JAM_MULTA_RESCISORIA",       "VR_MULTA_MULTA_RESCISORIA",
    "VR_CNTRO_MULTA_RESCISORIA",     "VR_MULTA_CNTRO_MULTA_RESCISORIA",
};

// Index p * 5 + j is period p and amount j: the termination month's JAM is 1 * 5 + 1 = 6, which is
// "VR_JAM_RESCISAO" in kColunasValoresGuia.
std::array<double*, kQuantidadeValoresGuia> ValoresGuia(TRescisao& r) {
    std::array<double*, kQuantidadeValoresGuia> v{};
    TValoresParcela* parcelas[] = {&r.ParcelaAnterior, &r.ParcelaRescisao, &r.ParcelaAvisoPrevio, &r.ParcelaMultaRescisoria};
    for (int p = 0; p < 4; ++p) {
        v[p * 5 + 0] = &parcelas[p]->Deposito;
        v[p * 5 + 1] = &parcelas[p]->Jam;
        v[p * 5 + 2] = &parcelas[p]->Multa;
        v[p * 5 + 3] = &parcelas[p]->Contribuicao;
        v[p * 5 + 4] = &parcelas[p]->MultaContribuicao;
    }
    return v;
}

// Built once on first use: 15 key and worker columns, 4 pay columns, then the 20 amounts, 39 in
// all. Both the SQL texts and the binding in Executar depend on this order.
const QStringList& TGuiaTrabalhador::Colunas() {
    static const QStringList c = [] {
        QStringList l{QStringLiteral("CO_BARRAS"),         QStringLiteral("NU_PIS_GUIA"),
                      QStringLiteral("DT_ADMISSAO_GUIA"),  QStringLiteral("NU_CATEGORIA_GUIA"),
                      QStringLiteral("NO_EMPREGADO"),      QStringLiteral("DT_OPCAO"),
                      QStringLiteral("DT_MOVIMENTACAO"),   QStringLiteral("CO_MOVIMENTACAO_GUIA"),
                      QStringLiteral("IC_AVISO_PREVIO"),   QStringLiteral("DT_DISSIDIO"),
                      QStringLiteral("DT_NASCIMENTO"),     QStringLiteral("NU_CTPS"),
                      QStringLiteral("NU_SERIE_CTPS"),     QStringLiteral("NU_TIPO_INSO_TMDR_GUIA"),
                      QStringLiteral("NU_INSCRICAO_TMDR_GUIA")};
        l << kColunasRemuneracao;
        for (const char* v : kColunasValoresGuia) l << QString::fromLatin1(v);
        return l;
    }();
    return c;
}

// The query text is built here so a new object can be loaded without further setup.
TGuiaTrabalhador::TGuiaTrabalhador() : vinculo_(std::make_unique<TVinculo>()) { TGuiaTrabalhador::DefinirConsulta(); }

TGuiaTrabalhador::~TGuiaTrabalhador() = default;

void TGuiaTrabalhador::DefinirConsulta() {
    CodigoBarras.clear();
    QStringList campos;
    for (const QString& c : Colunas()) campos << QStringLiteral("GUIATRA.") + c;
    Campos = QStringLiteral("SELECT ") + campos.join(QStringLiteral(", ")) + u' ';
    Tabelas = QStringLiteral("FROM SFGTBG09_GUIA_INDIVIDUAL GUIATRA ");
}

void TGuiaTrabalhador::CarregarLinha() {
    TNegocio::CarregarLinha();
    TVinculo& v = Vinculo();
    TTrabalhador& t = Trabalhador();
    TRescisao& r = Rescisao();
    CodigoBarras = Campo(QStringLiteral("CO_BARRAS")).Texto();
    const qint64 pis = Campo(QStringLiteral("NU_PIS_GUIA")).Inteiro64();
    // PIS is kept as text padded to 11 digits: 1234567890 becomes "01234567890". The same number
    // also goes into the link and termination keys.
    t.Pis = QString::number(pis).rightJustified(11, u'0');
    v.Pis = r.Pis = pis;
    v.DataAdmissao = r.DataAdmissao = DataOuNula(Campo(QStringLiteral("DT_ADMISSAO_GUIA")));
    v.Categoria = r.Categoria = Campo(QStringLiteral("NU_CATEGORIA_GUIA")).Inteiro();
    t.Nome = TextoOuVazio(Campo(QStringLiteral("NO_EMPREGADO")));
    v.DataOpcao = DataOuNula(Campo(QStringLiteral("DT_OPCAO")));
    v.DataMovimentacao = DataOuNula(Campo(QStringLiteral("DT_MOVIMENTACAO")));
    v.CodigoMovimentacao = TextoOuVazio(Campo(QStringLiteral("CO_MOVIMENTACAO_GUIA")));
    v.AvisoPrevio = Campo(QStringLiteral("IC_AVISO_PREVIO")).Inteiro();
    r.DataDissidio = DataOuNula(Campo(QStringLiteral("DT_DISSIDIO")));
    t.DataNascimento = DataOuNula(Campo(QStringLiteral("DT_NASCIMENTO")));
    t.Ctps = TextoOuVazio(Campo(QStringLiteral("NU_CTPS")));
    t.SerieCtps = TextoOuVazio(Campo(QStringLiteral("NU_SERIE_CTPS")));
    v.TipoInscricaoTomador = Campo(QStringLiteral("NU_TIPO_INSO_TMDR_GUIA")).Inteiro();
    v.InscricaoTomador = Campo(QStringLiteral("NU_INSCRICAO_TMDR_GUIA")).Inteiro64();
    const auto remuneracoes = Remuneracoes(r);
    for (int i = 0; i < 4; ++i) *remuneracoes[static_cast<size_t>(i)] = Moeda(Campo(kColunasRemuneracao[i]));
    const auto valores = ValoresGuia(r);
    for (int i = 0; i < kQuantidadeValoresGuia; ++i)
        *valores[static_cast<size_t>(i)] = Moeda(Campo(QString::fromLatin1(kColunasValoresGuia[static_cast<size_t>(i)])));
}

bool TGuiaTrabalhador::CarregarPorVinculo() {
    TVinculo& v = Vinculo();
    // Only guias that are both processed and settled qualify. The establishment comes from the
    // link's inscription type and number, and the worker from CondicaoChave.
    return ConsultarPadrao(Campos + Tabelas +
                           QStringLiteral("  JOIN SFGTBG08_GUIA_TOTALIZADORA GUIATOT "
                                          "  ON GUIATRA.CO_BARRAS = GUIATOT.CO_BARRAS "
                                          "WHERE GUIATOT.NU_TIPO_INSCRICAO_GUIA = ") +
                           QString::number(v.TipoInscricao) + QStringLiteral(" AND GUIATOT.NU_INSCRICAO_GUIA = ") +
                           QString::number(v.Inscricao) + QStringLiteral(" AND ") + CondicaoChave(QStringLiteral("GUIATRA.")) +
                           QStringLiteral(" AND GUIATOT.DT_QUITACAO IS NOT NULL AND GUIATOT.DT_PROCESSAMENTO IS NOT NULL"));
}

QString TGuiaTrabalhador::CondicaoChave(const QString& prefixo) const {
    const TVinculo& v = *vinculo_;
    // The PIS is taken from the worker's PisNumero(), not from the link's own Pis field.
    return prefixo + QStringLiteral("NU_PIS_GUIA = ") + QString::number(vinculo_->Trabalhador().PisNumero()) + QStringLiteral(" AND ") +
           prefixo + QStringLiteral("DT_ADMISSAO_GUIA = ") + DataSQL(v.DataAdmissao) + QStringLiteral(" AND ") + prefixo +
           QStringLiteral("NU_CATEGORIA_GUIA = ") + QString::number(v.Categoria);
}

bool TGuiaTrabalhador::CarregarPorGuia(const std::vector<TChaveGuiaTrabalhador>& chaves, const QString& colunaOrdem) {
    CodigoMensagem.clear();
    // The sort column is compared in upper case against Colunas(), so "no_empregado" is accepted,
    // while a name outside the list fails before any query.
    const QString ordem = colunaOrdem.trimmed().toUpper();
    if (!ordem.isEmpty() && !Colunas().contains(ordem)) {
        CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    const QString base = Campos + Tabelas +
                         QStringLiteral("JOIN SFGTBG08_GUIA_TOTALIZADORA GUIATOT ON GUIATRA.CO_BARRAS = GUIATOT.CO_BARRAS "
                                        "WHERE GUIATRA.CO_BARRAS = ") +
                         TextoSQL(CodigoBarras);
    // Each key compared column by column (a cast of the columns to text loses
    // two-digit categories); each key once.
    QStringList condicoes;
    QSet<QString> vistas;
    for (const TChaveGuiaTrabalhador& k : chaves) {
        const QString c = QStringLiteral("(GUIATRA.NU_PIS_GUIA = ") + QString::number(k.Pis) +
                          QStringLiteral(" AND GUIATRA.DT_ADMISSAO_GUIA = ") + DataSQL(k.DataAdmissao) +
                          QStringLiteral(" AND GUIATRA.NU_CATEGORIA_GUIA = ") + QString::number(k.Categoria) + u')';
        // Two keys with equal PIS, admission and category produce the same text, so only the first
        // is kept.
        if (!vistas.contains(c)) {
            vistas.insert(c);
            condicoes << c;
        }
    }
    try {
        AtribuirDataSet(ConsultarEmPartes(
            *Conexao, condicoes,
            [&base](const QStringList& parte) {
                // An empty group of conditions gives the unfiltered base query, which loads every
                // worker line of the guia.
                return parte.isEmpty() ? base : base + QStringLiteral(" AND (") + parte.join(QStringLiteral(" OR ")) + u')';
            },
            ordem, 100));
        // A load with no error also moves to the first row, which CarregarLinha then reads.
        Primeiro();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

bool TGuiaTrabalhador::Gravar() {
    // The statement is prepared once for this single write, inside a transaction whose failure
    // code ends up in CodigoMensagem.
    return TTransacao::Executar(*Conexao, CodigoMensagem, [this] {
        TComandoPreparado gravacao(*Conexao, SqlGravacao());
        return Gravar(gravacao);
    });
}

QString TGuiaTrabalhador::SqlInclusao() {
    return QStringLiteral("INSERT INTO SFGTBG09_GUIA_INDIVIDUAL (") + Colunas().join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + QStringList(Colunas().size(), QStringLiteral("?")).join(u',') + u')';
}

QString TGuiaTrabalhador::SqlGravacao() {
    // The primary key (line, PIS, admission, category) decides insert or update.
    return QStringLiteral("UPDATE OR ") + SqlInclusao() +
           QStringLiteral(" MATCHING (CO_BARRAS, NU_PIS_GUIA, DT_ADMISSAO_GUIA, NU_CATEGORIA_GUIA)");
}

// Insert-only or insert-or-update depends only on which SQL the caller prepared `inclusao` or
// `gravacao` with.
bool TGuiaTrabalhador::Incluir(TComandoPreparado& inclusao) { return Executar(inclusao); }

bool TGuiaTrabalhador::Gravar(TComandoPreparado& gravacao) { return Executar(gravacao); }

bool TGuiaTrabalhador::Executar(TComandoPreparado& comando) {
    CodigoMensagem.clear();
    // The trimmed line is stored back, so the object keeps the exact value that was written.
    CodigoBarras = CodigoBarras.trimmed();
    // An empty line would write a row no guia owns.
    if (CodigoBarras.isEmpty()) {
        CodigoMensagem = kSemCodigoBarras;
        return false;
    }
    TVinculo& v = Vinculo();
    TTrabalhador& t = Trabalhador();
    TRescisao& r = Rescisao();
    try {
        // Blank texts, zero codes and empty dates are NULL.
        int k = 0;
        const auto data = [&](double d) {
            if (d > DataNula) DataSQL(d);  // refuses a date with no calendar day
            comando.Data(k++, d);
        };
        const auto inteiro = [&](qint64 n) {
            // Zero for the notice indicator, the taker type or the taker inscription is written as
            // NULL, so a stored 0 cannot be told apart from an empty value.
            if (n == 0) comando.Nulo(k++);
            else comando.Inteiro(k++, n);
        };
        // The binding order must follow Colunas() exactly: 15 fields here, then 4 pay values and
        // 20 amounts, matching the 39 placeholders.
        comando.Texto(k++, CodigoBarras);
        comando.Inteiro(k++, t.PisNumero());
        data(v.DataAdmissao);
        comando.Inteiro(k++, v.Categoria);
        comando.TextoOuNulo(k++, t.Nome);
        data(v.DataOpcao);
        data(v.DataMovimentacao);
        comando.TextoOuNulo(k++, v.CodigoMovimentacao);
        inteiro(v.AvisoPrevio);
        data(r.DataDissidio);
        data(t.DataNascimento);
        comando.TextoOuNulo(k++, t.Ctps);
        comando.TextoOuNulo(k++, t.SerieCtps);
        inteiro(v.TipoInscricaoTomador);
        inteiro(v.InscricaoTomador);
        // Amounts are bound as rounded integer cents, so 12.34 is written as 1234.
        for (double* d : Remuneracoes(r)) comando.Centavos(k++, static_cast<qint64>(std::round(*d * 100.0)));
        for (double* d : ValoresGuia(r)) comando.Centavos(k++, static_cast<qint64>(std::round(*d * 100.0)));
        comando.Executar();
    } catch (const std::exception& e) {
        // Any exception thrown while binding or running, including an invalid date, becomes a
        // failure code instead of leaving the method.
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

}  // namespace kdvl
