#pragma once
// The field rules of the register: employer registration, worker, link,
// termination data and balance complements. Each rule is one function over
// plain values and returns the code of its first failed check, or an empty
// text. The entities (screens, revalidation) and the file readers call the same
// functions; only the reference lookups differ: TReferenciasBanco asks the
// database, TReferenciasMemoria answers from tables read once (an import of
// hundreds of thousands of records).
#include "core/Datas.h"
#include "register/TabelaAliquotas.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace kdvl {

class TIbxUtils;

// A worker with one of its links and the link's termination data, as the rules
// see them. Money in cents; dates as day counts (DataNula or 0 for none).
struct TValoresVinculo {
    // Worker.
    QString Pis;  // 11 digits
    QString Nome;
    QString Ctps;       // empty when not given
    QString SerieCtps;  // idem
    int Sexo = 0;
    QString GrauInstrucao;  // empty when not given
    double DataNascimento = DataNula;
    QString Cpf;  // empty when not given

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
    QString Banco;          // empty when not given
    QString Agencia;        // idem
    QString ContaBancaria;  // idem
    // The latest month (yyyymm) of the link's stored balance complements; 0 for
    // none. A file import leaves it 0: it replaces the stored complements with
    // those of the file, whose months ValidarCompetencia holds to the movement.
    int UltimaCompetenciaComplemento = 0;

    // Termination data.
    double DataDissidio = DataNula;
    qint64 ValorDissidio = 0;
    qint64 RemuneracaoAnterior = 0;
    qint64 RemuneracaoRescisao = 0;
    qint64 AvisoPrevioIndenizado = 0;
    QString TipoPensao;
    qint64 ValorPensao = 0;  // the value for 'V', the percentage (x100) for 'P'
    qint64 SaldoRescisorio = 0;
    QString OrigemSaldo = QStringLiteral("N");

    // FPAS of the link's establishment.
    QString FpasEmpresa;
};

// A fixed-width file zero-fills a numeric field that is not given (and the
// revalidation pads the work card as the files carry it): such a field is empty
// for the rules. Any other value comes back trimmed.
QString CampoInformado(const QString& campo);

// A rate row in force: the percentage and the minimum pay (or balance).
struct TAliquotaCadastro {
    double Minimo = 0;
    double Aliquota = 0;
};

// What the rules ask of the reference tables and of the stored register.
class TReferenciasCadastro {
public:
    virtual ~TReferenciasCadastro() = default;
    virtual bool ExisteCategoria(int categoria) const = 0;
    virtual bool ExisteCbo(const QString& cbo) const = 0;
    virtual bool ExisteSaque(const QString& saque) const = 0;
    virtual bool ExisteMovimentacao(const QString& codigo) const = 0;
    virtual bool ExisteGrauInstrucao(int grau) const = 0;
    virtual bool ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const = 0;
    // The rate of the category in force in the month of `data` (the latest start
    // month not after it) with its minimum pay or minimum balance; zeros when
    // there is none or `data` is no usable date.
    virtual TAliquotaCadastro AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const = 0;
    // Whether a stored link of the PIS was admitted before `data`.
    virtual bool AdmitidoAntes(qint64 pis, double data) const = 0;
};

// Each answer is a query (through the reference memory when one is active).
class TReferenciasBanco : public TReferenciasCadastro {
public:
    explicit TReferenciasBanco(TIbxUtils* conexao) : conexao_(conexao) {}
    bool ExisteCategoria(int categoria) const override;
    bool ExisteCbo(const QString& cbo) const override;
    bool ExisteSaque(const QString& saque) const override;
    bool ExisteMovimentacao(const QString& codigo) const override;
    bool ExisteGrauInstrucao(int grau) const override;
    bool ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const override;
    TAliquotaCadastro AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const override;
    bool AdmitidoAntes(qint64 pis, double data) const override;

private:
    TIbxUtils* conexao_;
};

// Every table read once by Carregar into hashed sets; answers from memory.
class TReferenciasMemoria : public TReferenciasCadastro {
public:
    // With admissoes, also the earliest admission of each PIS among the stored
    // links (a caller that scans the links itself passes false and calls
    // RegistrarAdmissao).
    void Carregar(TIbxUtils& db, bool admissoes = true);

    bool ExisteCategoria(int categoria) const override { return categorias_.contains(categoria); }
    bool ExisteCbo(const QString& cbo) const override { return cbos_.contains(cbo); }
    bool ExisteSaque(const QString& saque) const override { return saques_.contains(saque); }
    bool ExisteMovimentacao(const QString& codigo) const override { return movimentacoes_.contains(codigo); }
    bool ExisteGrauInstrucao(int grau) const override { return graus_.contains(grau); }
    bool ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const override;
    TAliquotaCadastro AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const override;
    bool AdmitidoAntes(qint64 pis, double data) const override;

    // The deposit rate of a month (yyyymm): the last row of the category whose
    // start month is not after it; 0 when none.
    double AliquotaMes(int categoria, int anoMes) const;

protected:
    void RegistrarAdmissao(qint64 pis, double admissao);

private:
    QSet<int> categorias_;
    QSet<QString> cbos_;
    QSet<QString> saques_;
    QSet<QString> movimentacoes_;
    QSet<int> graus_;
    QSet<QString> combinacoes_;                          // saque|movimentacao|categoria
    TTabelaAliquotas aliquotas_;
    QHash<qint64, double> menorAdmissao_;                // by PIS
};

// The rules. Each returns "" or the code of the first failed check.
class TRegrasCadastro {
public:
    explicit TRegrasCadastro(const TReferenciasCadastro& referencias) : ref_(referencias) {}

    // Employer registration (establishment, responsible party, the records of a file).
    static QString ValidarTipoInscricao(int tipo);
    static QString ValidarInscricao(int tipo, qint64 inscricao);

    // Worker.
    static QString ValidarPis(const QString& pis);
    static QString ValidarCpf(const QString& cpf);
    static QString ValidarNome(const QString& nome);
    static QString ValidarSexo(int sexo);
    QString ValidarGrauInstrucao(const QString& grau) const;
    static QString ValidarCtps(const QString& ctps, int categoria);
    static QString ValidarSerieCtps(const QString& serie, int categoria);
    static QString ValidarDataNascimento(double data);

    // Link.
    // parcial: only that a known category is given (a screen that has no
    // establishment or movement yet).
    QString ValidarCategoria(const TValoresVinculo& v, bool parcial = false) const;
    static QString ValidarTipoTomador(int tipo, qint64 inscricao);
    static QString ValidarInscricaoTomador(int tipo, qint64 inscricao);
    QString ValidarCbo(const TValoresVinculo& v) const;
    QString ValidarCodigoMovimentacao(const TValoresVinculo& v) const;
    static QString ValidarMovimentacaoI5I6(const TValoresVinculo& v);
    // completo: also against the birth date, the stored links of the PIS and
    // the earliest admission of the PIS among the worker records of a file
    // being imported (DataNula when none).
    QString ValidarDataAdmissao(const TValoresVinculo& v, bool completo, double menorAdmissaoArquivo = DataNula) const;
    static QString ValidarDataOpcao(const TValoresVinculo& v);
    static QString ValidarDataMovimentacao(const TValoresVinculo& v);
    static QString ValidarAvisoPrevio(const QString& movimentacao, int aviso);
    static QString ValidarDataAviso(const TValoresVinculo& v);
    static QString ValidarHoras(int horas);
    static QString ValidarReposicao(const QString& reposicao);
    QString ValidarSaque(const TValoresVinculo& v) const;
    static QString ValidarBanco(const TValoresVinculo& v);
    static QString ValidarAgencia(const TValoresVinculo& v);
    static QString ValidarConta(const TValoresVinculo& v);

    // Termination data.
    static QString ValidarDataDissidio(const TValoresVinculo& v);
    static QString ValidarValorDissidio(const TValoresVinculo& v);
    static QString ValidarTipoPensao(const QString& tipo);
    // importacao: the file imports also refuse a percentage above 100 (their
    // field holds up to 999,99; the screen's field is already kept to 100).
    static QString ValidarPensaoPercentual(const QString& tipo, qint64 percentual, bool importacao);
    static QString ValidarPensaoValor(const QString& tipo, qint64 valor);
    QString ValidarAvisoIndenizado(const TValoresVinculo& v) const;
    QString ValidarRemuneracaoAnterior(const TValoresVinculo& v) const;
    QString ValidarRemuneracaoRescisao(const TValoresVinculo& v) const;
    // participacao: the code of the participation check (0455) instead of 0225.
    static QString ValidarRemuneracaoI3(const QString& movimentacao, qint64 remuneracoes, bool participacao);

    // Balance complements of the link.
    static QString PodeIncluirComplemento(double dataDissidio, const QString& movimentacao);
    // mes and ano as typed or read; with permitirVazio month 0 and year 0
    // together pass (an empty pair of a file record).
    static QString ValidarCompetencia(const QString& mes, const QString& ano, double dataOpcao, double dataMovimentacao,
                                      bool permitirVazio);
    static QString ValidarRemuneracaoCompetencia(int mes, int ano, qint64 remuneracao);

private:
    // "0447" for a rate of 2, "0448" for 8, when a positive value is below the minimum.
    QString ConferirMinimo(int categoria, qint64 valor, double data) const;

    const TReferenciasCadastro& ref_;
};

// The one occupation (CBO) of domestic employees.
const QString& CboDomestico();

// The register's PIS/PASEP rule: 11 digits, not one repeated digit, not one of the
// numbers known to be fake although their check digit holds, the first ten digits
// between 1000000001 and 2999999999, and the check digit.
bool PisValido(const QString& pis);

}  // namespace kdvl
