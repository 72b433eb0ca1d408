#pragma once
// The register rules that a payroll import applies to every worker record: the
// worker, link, termination-data and balance-complement checks with their codes,
// and the deposit of a complement month. A file holds up to hundreds of
// thousands of workers, so every reference table is read once per import into
// hashed sets and every rule answers from memory; only the establishment and
// the responsible party (a few per file) go through their entities.
//
// The rules carry the names of the entity operations they mirror; each returns
// the code of the first failed rule, or an empty text.
#include "Datas.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <unordered_map>
#include <vector>

namespace kdvl {

class TIbxUtils;

// Key of an employment link; the registration type takes part (a CNPJ and a CEI
// with the same number are different employers).
struct TChaveVinculoFolha {
    int Tipo = 0;
    qint64 Inscricao = 0;
    qint64 Pis = 0;
    int Categoria = 0;
    qint64 Admissao = 0;  // day count
    bool operator==(const TChaveVinculoFolha&) const = default;
};

struct THashChaveVinculoFolha {
    size_t operator()(const TChaveVinculoFolha& c) const noexcept;
};

// One worker record as the rules see it. Money in cents.
struct TVinculoFolha {
    // Worker.
    QString Pis;  // 11 digits as read
    QString Nome;
    QString Ctps;       // as read (zero-filled); a value of 0 counts as none
    QString SerieCtps;  // idem
    int Sexo = 0;
    int GrauInstrucao = 0;
    double DataNascimento = DataNula;
    QString Cpf;  // 11 digits; all zeros counts as none

    // Link.
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    qint64 PisNumero = 0;
    int Categoria = 0;
    double DataAdmissao = DataNula;
    int TipoInscricaoTomador = 0;
    qint64 InscricaoTomador = 0;
    int HorasSemanais = 0;
    QString Cbo;
    double DataOpcao = DataNula;
    QString CodigoMovimentacao;
    double DataMovimentacao = DataNula;
    QString CodigoSaque;
    int AvisoPrevio = 0;
    double DataInicioAviso = DataNula;
    QString ReposicaoVaga;
    QString Banco;          // digits as read; all zeros counts as none
    QString Agencia;        // idem
    QString ContaBancaria;  // idem

    // Termination data.
    double DataDissidio = DataNula;
    qint64 ValorDissidio = 0;
    qint64 RemuneracaoAnterior = 0;
    qint64 RemuneracaoRescisao = 0;
    qint64 AvisoPrevioIndenizado = 0;
    QString TipoPensao;
    qint64 ValorPensao = 0;  // the amount checked by the pension rule at hand (value or percentage)
    qint64 SaldoRescisorio = 0;
    QString OrigemSaldo = QStringLiteral("N");

    // The FPAS of the establishment of the preceding record 10.
    QString FpasEmpresa;
};

// A rate row in force: the percentage and the minimum pay (or balance).
struct TAliquotaFolha {
    double Minimo = 0;
    double Aliquota = 0;
};

class TReferenciasFolha {
public:
    // Reads every reference table the rules use, and the facts of the stored
    // register that they compare against (links, workers, admissions by PIS).
    void Carregar(TIbxUtils& db);

    bool ExisteCategoria(int categoria) const { return categorias_.contains(categoria); }
    bool ExisteCbo(const QString& cbo) const { return cbos_.contains(cbo); }
    bool ExisteSaque(const QString& saque) const { return saques_.contains(saque); }
    bool ExisteMovimentacao(const QString& codigo) const { return movimentacoes_.contains(codigo); }
    bool ExisteGrauInstrucao(int grau) const { return graus_.contains(grau); }
    bool ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const;

    // The rate of the category in force in the month of `data` (the latest start
    // month not after it) with its minimum pay or minimum balance; zeros when none.
    TAliquotaFolha AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const;
    // The deposit rate of a complement month: the last row of the category whose
    // start month is not after it, in ascending order of start month; 0 when none.
    double AliquotaComplemento(int categoria, int anoMes) const;

    // The JAM factor of a pay month for the current edital (one read of the
    // table per import): -1 when there is no row for the month or the option
    // year is before 1967. `semLinha` tells the first case apart.
    double FatorJam(int categoria, double competencia, double dataOpcao, double dataEdital, bool& semLinha);

    // The stored register when the import started.
    // -1 when the link is not registered, else its movement state.
    int EstadoVinculo(const TChaveVinculoFolha& chave) const;
    bool TrabalhadorCadastrado(qint64 pis) const { return pisCadastrados_.contains(pis); }
    // The earliest admission among the stored links of the PIS; DataNula when none.
    double MenorAdmissaoCadastrada(qint64 pis) const;

private:
    struct TLinhaAliquota {
        int anoMes = 0;
        double aliquota = 0, remuneracaoMinima = 0, saldoMinimo = 0;
    };
    struct TJam {
        double fator[6] = {};
    };

    QSet<int> categorias_;
    QSet<QString> cbos_;
    QSet<QString> saques_;
    QSet<QString> movimentacoes_;
    QSet<int> graus_;
    QSet<QString> combinacoes_;  // saque|movimentacao|categoria
    QHash<int, std::vector<TLinhaAliquota>> aliquotas_;  // ascending start month
    TIbxUtils* db_ = nullptr;
    double editalJam_ = DataNula;
    bool jamLido_ = false;
    QHash<qint64, TJam> jam_;  // by pay month (day count)
    std::unordered_map<TChaveVinculoFolha, int, THashChaveVinculoFolha> vinculos_;
    QSet<qint64> pisCadastrados_;
    QHash<qint64, double> menorAdmissao_;
};

// The rules. Each returns "" or the code of the first failed rule.
class TRegrasFolha {
public:
    explicit TRegrasFolha(TReferenciasFolha& referencias) : ref_(referencias) {}

    // Employer registration of a record (the entity of the establishment for
    // records 00 and 10 uses its own).
    static QString ValidarTipoInscricao(int tipo);
    static QString ValidarInscricao(int tipo, qint64 inscricao);

    // Worker.
    QString ValidarPis(const TVinculoFolha& v) const;
    QString ValidarCpf(const TVinculoFolha& v) const;
    QString ValidarNome(const TVinculoFolha& v) const;
    QString ValidarSexo(const TVinculoFolha& v) const;
    QString ValidarGrauInstrucao(const TVinculoFolha& v) const;
    QString ValidarCtps(const TVinculoFolha& v) const;
    QString ValidarSerieCtps(const TVinculoFolha& v) const;
    QString ValidarDataNascimento(const TVinculoFolha& v) const;

    // Link.
    QString ValidarCategoria(const TVinculoFolha& v) const;
    QString ValidarTipoTomador(const TVinculoFolha& v) const;
    QString ValidarInscricaoTomador(const TVinculoFolha& v) const;
    QString ValidarCbo(const TVinculoFolha& v) const;
    QString ValidarCodigoMovimentacao(const TVinculoFolha& v) const;
    QString ValidarMovimentacaoI5I6(const TVinculoFolha& v) const;
    // With the admissions of the file's worker records (earliest by PIS).
    QString ValidarDataAdmissao(const TVinculoFolha& v, const QHash<qint64, double>& menorAdmissaoArquivo) const;
    QString ValidarDataOpcao(const TVinculoFolha& v) const;
    QString ValidarDataMovimentacao(const TVinculoFolha& v) const;
    QString ValidarAvisoPrevio(const TVinculoFolha& v) const;
    QString ValidarDataAviso(const TVinculoFolha& v) const;
    QString ValidarHoras(const TVinculoFolha& v) const;
    QString ValidarReposicao(const TVinculoFolha& v) const;
    QString ValidarSaque(const TVinculoFolha& v) const;
    QString ValidarBanco(const TVinculoFolha& v) const;
    QString ValidarAgencia(const TVinculoFolha& v) const;
    QString ValidarConta(const TVinculoFolha& v) const;

    // Termination data.
    QString ValidarDataDissidio(const TVinculoFolha& v) const;
    QString ValidarValorDissidio(const TVinculoFolha& v) const;
    QString ValidarTipoPensao(const TVinculoFolha& v) const;
    // The forms of the file imports: the percentage may not pass 100; the value
    // form checks only the 'V' rule.
    QString ValidarPensaoPercentual(const TVinculoFolha& v) const;
    QString ValidarPensaoValor(const TVinculoFolha& v) const;
    QString ValidarAvisoIndenizado(const TVinculoFolha& v) const;
    QString ValidarRemuneracaoAnterior(const TVinculoFolha& v) const;
    QString ValidarRemuneracaoRescisao(const TVinculoFolha& v) const;
    QString ValidarRemuneracaoI3(const TVinculoFolha& v) const;

    // Balance complements of the link.
    QString PodeIncluirComplemento(const TVinculoFolha& v) const;
    // mes and ano as read; month 0 and year 0 together pass (an empty pair).
    QString ValidarCompetencia(const QString& mes, const QString& ano, double dataOpcao, double dataMovimentacao) const;
    QString ValidarRemuneracaoCompetencia(int mes, int ano, qint64 remuneracao) const;

private:
    // "0447" for a rate of 2, "0448" for 8, when a positive value is below the minimum.
    QString ConferirMinimo(const TVinculoFolha& v, qint64 valor, double data) const;

    TReferenciasFolha& ref_;
};

// Deposit of one complement month (pay in cents), truncated at every step; -1
// when the month does not form a date. A missing JAM row leaves the deposit
// without JAM (and reports it through semJam).
double CalcularDepositoComplemento(TReferenciasFolha& referencias, int categoria, double dataOpcao, int ano, int mes,
                                   qint64 remuneracao, bool& semJam);

// The one occupation (CBO) of domestic employees.
const QString& CboDomestico();

// Day count of a calendar date.
double DiaFolha(int ano, int mes, int dia);
// yyyymm of a date; 0 for no date.
int AnoMesFolha(double data);

}  // namespace kdvl
