/*
 * Reads and checks employment links. One column table, kColunas, drives both the SELECT list
 * (ColunasVinculoSQL) and the reading of a row (LerColunas), so the link query and the worker
 * query stay in step by index. A load runs DefinirConsulta, then Consultar, then CarregarLinha and
 * LerColunas, which drops the cached parts and sets carregado_. Trabalhador, Empresa and Rescisao
 * then build their objects on first use and load them by the link's key. Each ValidarX wraps one
 * register rule in AplicarRegra over CodigoMensagem. ValidarVinculoAtual chains the rules, and
 * ValidarVinculos walks the result set in one transaction, marking each link and optionally
 * logging each failure.
 */
#include "register/Vinculo.h"
#include "register/EstadoMovimento.h"

#include "register/Empresa.h"
#include "register/Estabelecimento.h"
#include "core/Inconsistencia.h"
#include "core/LogErro.h"
#include "register/Rescisao.h"
#include "register/Responsavel.h"
#include "register/Trabalhador.h"
#include "core/Utilitarios.h"
#include "core/Transacao.h"

#include <QDate>
#include <cmath>

namespace kdvl {
namespace {

// Where a column of the link comes from: the link, its loan row or the movement table.
enum class Origem { Vinculo, Consignado, Movimentacao };

// Entries are read by position: LerColunas takes campo(0) to campo(30) in this order, so inserting
// or reordering an entry shifts every later column it reads.
struct TColuna {
    const char* nome;   // column name (and its name in the link query)
    const char* alias;  // its name in the worker query
    Origem origem;
};

// One declaration for both queries that read a link.
const TColuna kColunas[] = {
    {"NU_TIPO_INSO_EMPRA", "TP_INSCRICAO", Origem::Vinculo},
    {"NU_INSCRICAO", "NU_INSCRICAO", Origem::Vinculo},
    {"NU_PIS", "NU_PIS_VINCULO", Origem::Vinculo},
    {"NU_CATEGORIA", "CATEGORIA", Origem::Vinculo},
    {"DT_ADMISSAO_VINCULO", "DT_ADMISSAO", Origem::Vinculo},
    {"CO_MOVIMENTACAO", "CO_MOVIMENTACAO_VINCULO", Origem::Vinculo},
    {"CO_CBO", "CO_CBO_VINCULO", Origem::Vinculo},
    {"CO_SAQUE", "CO_SAQUE_VINCULO", Origem::Vinculo},
    {"DT_OPCAO", "DT_OPCAO_VINCULO", Origem::Vinculo},
    {"NU_TIPO_INSO_TMDR", "NU_TIPO_INSO_TMDR_VINCULO", Origem::Vinculo},
    {"NU_INSCRICAO_TMDR", "NU_INSCRICAO_TMDR_VINCULO", Origem::Vinculo},
    {"IC_AVISO_PREVIO", "IC_AVISO_PREVIO_VINCULO", Origem::Vinculo},
    {"DT_INICIO_AVISO_PRVO", "DT_INCO_AVISO_PRVO_VINCULO", Origem::Vinculo},
    {"IC_REPOSICAO_VAGAS", "IC_REPOSICAO_VAGAS_VINCULO", Origem::Vinculo},
    {"QT_HORAS_TRBS_SMNA", "QT_HORAS_TRBS_SMNA_VINCULO", Origem::Vinculo},
    {"IC_ESTADO_MOVIMENTO", "IC_ESTADO_MOVIMENTO_VINCULO", Origem::Vinculo},
    {"DT_MOVIMENTACAO_VINCULO", "DT_MOVIMENTACAO_VINCULO", Origem::Vinculo},
    {"NU_BANCO_CONTA", "NU_BANCO_CONTA_EMPREGADO", Origem::Vinculo},
    {"NU_AGENCIA_CONTA", "NU_AGENCIA_CONTA_EMPREGADO", Origem::Vinculo},
    {"NU_CONTA_BANCARIA", "NU_CONTA_BANCARIA_EMPREGADO", Origem::Vinculo},
    {"IC_CONSIGNADO", "IC_CONSIGNADO_VINCULO", Origem::Vinculo},
    {"IC_VALIDACAO_VINCULO", "IC_VALIDACAO_VINCULO", Origem::Vinculo},
    {"CO_INSTITUICAO_CNSGTRA", "COD_INST_CONSIG", Origem::Consignado},
    {"NU_CONTRATO", "NU_CONTRATO_CONSIG", Origem::Consignado},
    {"IC_VAGA_PNE", "IC_VAGA_PNE_CONSIG", Origem::Consignado},
    {"CO_CBO_REPOSICAO", "CO_CBO_REPOSICAO_CONSIG", Origem::Consignado},
    {"IC_APP_EN_NORVA", "IC_APP_EN_NORVA_CONSIG", Origem::Consignado},
    {"NU_DDD_TEL_RCTDOR", "NU_DDD_TEL_RCTDOR_CONSIG", Origem::Consignado},
    {"NU_TEL_RCTDOR", "NU_TEL_RCTDOR_CONSIG", Origem::Consignado},
    {"END_EMAIL", "END_EMAIL_CONSIG", Origem::Consignado},
    {"DE_MOVIMENTACAO", "DE_MOVIMENTACAO", Origem::Movimentacao},
};


}  // namespace

// Builds "table.column AS name" for each entry in table order. For example, the PIS entry gives
// "VINC.NU_PIS AS NU_PIS" for the link query and "VINCULO.NU_PIS AS NU_PIS_VINCULO" for the worker
// query.
QString ColunasVinculoSQL(bool aliasesTrabalhador) {
    QStringList partes;
    for (const TColuna& c : kColunas) {
        QString tabela;
        switch (c.origem) {
            case Origem::Vinculo: tabela = aliasesTrabalhador ? QStringLiteral("VINCULO.") : QStringLiteral("VINC."); break;
            case Origem::Consignado: tabela = aliasesTrabalhador ? QStringLiteral("EMP_CONSIG.") : QStringLiteral("CONSIG."); break;
            case Origem::Movimentacao: tabela = QStringLiteral("MOV."); break;
        }
        // The movement column's alias equals its name, so DE_MOVIMENTACAO reads the same under
        // both queries.
        partes << tabela + QLatin1String(c.nome) + QStringLiteral(" AS ") +
                      QLatin1String(aliasesTrabalhador ? c.alias : c.nome);
    }
    return partes.join(QStringLiteral(", "));
}

// With a dono, Trabalhador() returns that owner instead of building its own worker, so a worker
// and its link never create each other in a loop.
TVinculo::TVinculo(TTrabalhador* dono) : dono_(dono) { DefinirConsulta(); }

TVinculo::~TVinculo() = default;

void TVinculo::DefinirConsulta() {
    // Campos ends with a space because Consultar appends Tabelas and the condition directly after
    // it.
    Campos = QStringLiteral("SELECT ") + ColunasVinculoSQL(false) + u' ';
    // The loan row belongs to one link: joined by the whole key, so a worker's
    // second link never shows the first one's loan. The movement table is a
    // left join: a link with a code missing there must still be seen (and refused).
    Tabelas = QStringLiteral("FROM SFGTBG04_VINCULO_EMPREGATICIO VINC "
                             "LEFT JOIN SFGTBG22_EMPREGADO_CNSGTRA CONSIG ON ") +
              JuncaoVinculo(QStringLiteral("CONSIG."), QStringLiteral("VINC.")) +
              QStringLiteral(" LEFT JOIN SFGTBT07_TIPO_MOVIMENTACAO MOV ON MOV.CO_MOVIMENTACAO = VINC.CO_MOVIMENTACAO ");
    // A fresh link starts with Categoria set to kSemCategoria and carregado_ false, so parts
    // created before any load are not loaded by an empty key.
    LimparPropriedades();
}

// Returns every property to the header's defaults. Consignado becomes "N", the same value
// LerColunas uses for an empty column. Clearing carregado_ keeps parts created afterwards from
// loading.
void TVinculo::LimparPropriedades() {
    DefinirChave({.Categoria = kSemCategoria});
    EstadoMovimento = 0;
    TipoInscricaoTomador = 0;
    InscricaoTomador = 0;
    HorasSemanais = 0;
    AvisoPrevio = 0;
    ReposicaoVaga.clear();
    Cbo.clear();
    CodigoMovimentacao.clear();
    DescricaoMovimentacao.clear();
    CodigoSaque.clear();
    DataOpcao = DataMovimentacao = DataInicioAviso = DataNula;
    ValidacaoPendente = false;
    Banco.clear();
    Agencia.clear();
    ContaBancaria.clear();
    Consignado = QStringLiteral("N");
    InstituicaoConsignataria.clear();
    ContratoConsignado.clear();
    VagaPne.clear();
    CboReposicao.clear();
    VagaAplicativo.clear();
    EmailRecrutador.clear();
    DDDRecrutador = 0;
    TelefoneRecrutador = 0;
    carregado_ = false;
}

// Drops the cached worker and termination so that the next access builds and loads them for the
// new row.
void TVinculo::LiberarPartes() {
    trabalhador_.reset();
    // During a revalidation the links come in employer order: one establishment
    // is read once for all its links (Empresa() reloads when the key changes).
    if (!TMemoriaReferencias::Ativa()) empresa_.reset();
    rescisao_.reset();
}

// The base class handles the row first, then the link's columns are read under their plain names.
void TVinculo::CarregarLinha() {
    TNegocio::CarregarLinha();
    LerColunas(ObterDataSet(), false);
}

// LiberarPartes runs before any column is read, so parts of the previous row are never kept under
// the new key.
void TVinculo::LerColunas(TConjuntoDados& ds, bool a) {
    LiberarPartes();
    // Index i selects the same kColunas entry under either query, by its alias or by its name.
    auto campo = [&](int i) { return ds.Campo(QLatin1String(a ? kColunas[i].alias : kColunas[i].nome)); };
    auto data = [&](int i) {
        const TCampo c = campo(i);
        // A null date column becomes DataNula rather than whatever Data() returns on a null field.
        return c.Nulo() ? DataNula : c.Data();
    };
    TipoInscricao = campo(0).Inteiro();
    Inscricao = campo(1).Inteiro64();
    Pis = campo(2).Inteiro64();
    Categoria = campo(3).Inteiro();
    DataAdmissao = data(4);
    CodigoMovimentacao = campo(5).Texto().trimmed();
    Cbo = campo(6).Texto().trimmed();
    CodigoSaque = campo(7).Texto().trimmed();
    DataOpcao = data(8);
    TipoInscricaoTomador = campo(9).Inteiro();
    InscricaoTomador = campo(10).Inteiro64();
    AvisoPrevio = campo(11).Inteiro();
    DataInicioAviso = data(12);
    ReposicaoVaga = campo(13).Texto().trimmed();
    HorasSemanais = campo(14).Inteiro();
    EstadoMovimento = campo(15).Inteiro();
    DataMovimentacao = data(16);
    const QString banco = campo(17).Texto().trimmed();
    // The bank is a 3-digit code: "1" was typed for "001".
    Banco = Utilitarios.EhNumeroPreenchido(banco) ? QString::number(banco.toInt()).rightJustified(3, u'0') : banco;
    Agencia = campo(18).Texto().trimmed();
    ContaBancaria = campo(19).Texto().trimmed();
    Consignado = campo(20).Texto().trimmed();
    if (Consignado.isEmpty()) Consignado = QStringLiteral("N");
    // Only "S" marks the link as pending; "N", an empty value or anything else leaves it not
    // pending.
    ValidacaoPendente = campo(21).Texto().trimmed() == QStringLiteral("S");
    InstituicaoConsignataria = campo(22).Texto().trimmed();
    ContratoConsignado = campo(23).Texto().trimmed();
    VagaPne = campo(24).Texto().trimmed();
    CboReposicao = campo(25).Texto().trimmed();
    VagaAplicativo = campo(26).Texto().trimmed();
    DDDRecrutador = campo(27).Inteiro();
    TelefoneRecrutador = campo(28).Inteiro();
    EmailRecrutador = campo(29).Texto().trimmed();
    DescricaoMovimentacao = campo(30).Texto().trimmed();
    // Set last, so parts created after this point load by the key just read.
    carregado_ = true;
}

// An unowned link builds its worker once, with itself as the worker's owner. That worker is loaded
// by the five key values only when this link came from the database; otherwise it stays empty.
TTrabalhador& TVinculo::Trabalhador() {
    if (dono_) return *dono_;
    if (!trabalhador_) {
        trabalhador_ = std::make_unique<TTrabalhador>(this);
        if (carregado_) trabalhador_->Carregar(TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao);
    }
    return *trabalhador_;
}

// For example, if the establishment was loaded for registration 123 and a screen then sets
// Inscricao to 456, the mismatch creates and loads a new one. While the type or registration is 0,
// any existing object is kept. A first call without a key gives an empty, unloaded establishment.
TEmpresa& TVinculo::Empresa() {
    // The establishment follows the link's employer key, which a screen may set
    // after the first use.
    if (!empresa_ || (TipoInscricao > 0 && Inscricao > 0 &&
                      (empresa_->TipoInscricao != TipoInscricao || empresa_->InscricaoNumero() != Inscricao))) {
        empresa_ = std::make_unique<TEmpresa>();
        if (TipoInscricao > 0 && Inscricao > 0) empresa_->Carregar(TipoInscricao, QString::number(Inscricao));
    }
    return *empresa_;
}

// TRescisao::Carregar takes the key in a different order (type, category, admission, PIS,
// registration) than this class's Carregar.
TRescisao& TVinculo::Rescisao() {
    if (!rescisao_) {
        rescisao_ = std::make_unique<TRescisao>(this);
        if (carregado_) rescisao_->Carregar(TipoInscricao, Categoria, DataAdmissao, Pis, Inscricao);
    }
    return *rescisao_;
}

// Lets a caller set the code and return false in one statement.
bool TVinculo::Falhar(const QString& codigo) {
    CodigoMensagem = codigo;
    return false;
}

// The condition must bring its own WHERE or be empty. The ORDER BY covers the whole key, so a
// link's rows always come back in the same order.
bool TVinculo::Consultar(const QString& condicao) {
    return ConsultarPadrao(Campos + Tabelas + condicao +
                           QStringLiteral(" ORDER BY VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, "
                                          "VINC.DT_ADMISSAO_VINCULO, VINC.NU_CATEGORIA"));
}


// When no key value is given, the condition is empty and no WHERE is added, which loads every link
// as CarregarTodos does.
bool TVinculo::Carregar(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    const QString c = CondicoesChaveInformada(QStringLiteral("VINC."), tipo, inscricao, pis, categoria, admissao);
    return Consultar(c.isEmpty() ? QString() : QStringLiteral("WHERE ") + c);
}

bool TVinculo::CarregarTodos() { return Consultar(QString()); }

bool TVinculo::ListarParticipantes(bool todos, int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    QString c = QStringLiteral("WHERE ") + SqlEstado::Igual(TEstadoMovimento::Participante, QStringLiteral("VINC."));
    if (!todos) {
        const QString chave = CondicoesChaveInformada(QStringLiteral("VINC."), tipo, inscricao, pis, categoria, admissao);
        if (!chave.isEmpty()) c += QStringLiteral(" AND ") + chave;
    }
    return Consultar(c);
}

// Queries the connection directly, not the object's dataset, so the loaded rows and the current
// position stay as they are. The first returned row is used.
QString TVinculo::LerCodigoMovimentacao(const TChaveVinculo& chave) {
    auto ds = Conexao->Consultar(QStringLiteral("SELECT CO_MOVIMENTACAO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                                 chave.Condicao());
    return ds->Quantidade() > 0 ? ds->Campo(QStringLiteral("CO_MOVIMENTACAO")).Texto().trimmed() : QString();
}

// Same pattern on the termination table: 0 when the link has no termination row.
double TVinculo::LerValorDissidio(const TChaveVinculo& chave) {
    auto ds = Conexao->Consultar(QStringLiteral("SELECT VR_DISSIDIO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + chave.Condicao());
    return ds->Quantidade() > 0 ? ds->Campo(QStringLiteral("VR_DISSIDIO")).Real() : 0;
}

// With todaTabela, both statements run in one transaction, and Confirmar is reached only when both
// succeed. An exception is caught and turned into CodigoMensagem, and false is returned without
// re-raising.
bool TVinculo::MarcarValidacao(bool todaTabela, bool pendente) {
    CodigoMensagem.clear();
    const QString valor = SimNaoSQL(pendente);
    if (todaTabela) {
        TTransacao transacao(*Conexao);
        try {
            Conexao->Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = ") + valor);
            kdvl::EstadoMovimento::RetirarParticipacaoPendentes(*Conexao);
            transacao.Confirmar();
        } catch (const std::exception& e) {
            CodigoMensagem = CodigoDaFalha(e);
        }
        return CodigoMensagem.isEmpty();
    }
    QString sql = QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = ") + valor;
    // A pending link may not stay in the collection.
    if (pendente) sql += QStringLiteral(", ") + SqlEstado::AtribuirSemParticipacao();
    // On a failed statement the in-memory properties keep their old values.
    if (ExecutarPadrao(sql + QStringLiteral(" WHERE ") + Chave().Condicao()) < 0) return false;
    ValidacaoPendente = pendente;
    // Mirrors the database in memory: only a participating link (state 1) drops to 0, and only
    // when it is marked pending.
    if (pendente && EstadoMovimento == 1) EstadoMovimento = 0;
    return true;
}

bool TVinculo::ValidarVinculos(bool registrar, TResponsavel* responsavel, const TAoFalhar& aoFalhar) {
    CodigoMensagem.clear();
    // With no dataset there is nothing to revalidate: it returns true and writes nothing.
    if (!TemDataSet()) return true;
    std::unique_ptr<TResponsavel> proprio;
    // The responsible party is loaded once for the whole loop, only when failures are logged and
    // the caller passed none. proprio frees it on return.
    if (registrar && !responsavel) {
        proprio = std::make_unique<TResponsavel>();
        proprio->CarregarResponsavel();
        responsavel = proprio.get();
    }
    QString ultimo;
    bool falhou = false;
    // While this object lives, LiberarPartes keeps the establishment, so consecutive links of one
    // employer reuse it across rows.
    TMemoriaReferencias memoria;
    TTransacao transacao(*Conexao);
    try {
        if (Quantidade() > 0) {
            TInconsistencia inconsistencia;
            for (Primeiro(); !Fim(); Proximo()) {
                const bool valido = ValidarVinculoAtual();
                // The code is copied before MarcarValidacao, which clears CodigoMensagem.
                const QString codigo = CodigoMensagem;
                // A marking failure throws, so the catch records its code and re-raises, and
                // Confirmar is never reached.
                if (!MarcarValidacao(false, !valido)) throw EFalha(QStringLiteral("Falha ao marcar a validação do vínculo"));
                if (valido) continue;
                falhou = true;
                ultimo = codigo;
                if (registrar) {
                    TTrabalhador& t = Trabalhador();
                    TEmpresa& e = Empresa();
                    // The admission goes to the log as ddMMyyyy, or empty when there is none. The
                    // PIS is zero-padded to 11 digits, so 1234567890 becomes "01234567890".
                    inconsistencia.IncluirInconsistenciaFechamento(
                        codigo,
                        {.NomeEmpregado = t.Nome,
                         .DataAdmissao = SemData(DataAdmissao) ? QString() : QDateDeData(DataAdmissao).toString(QStringLiteral("ddMMyyyy")),
                         .Categoria = QString::number(Categoria),
                         .Pis = QString::number(Pis).rightJustified(11, u'0'),
                         .RazaoSocial = e.RazaoSocial,
                         .InscricaoEmpresa = QString::number(Inscricao),
                         .TipoInscricaoEmpresa = QString::number(TipoInscricao),
                         .NomeResponsavel = responsavel->RazaoSocial,
                         .InscricaoResponsavel = QString::number(responsavel->InscricaoNumero()),
                         .TipoInscricaoResponsavel = QString::number(responsavel->TipoInscricao)});
                }
                // The callback runs after logging, with the code of this link's failure.
                if (aoFalhar) aoFalhar(*this, codigo);
            }
        }
        // Confirmed only after every row has been marked.
        transacao.Confirmar();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        // Re-raised so that an enclosing transaction of the caller also fails.
        throw;
    }
    // Ends as the last failing link's code, or empty when every link passed.
    CodigoMensagem = ultimo;
    return !falhou;
}

// The card fields are changed on the worker object in memory, which stays attached to this link.
bool TVinculo::ValidarVinculoAtual() {
    CodigoMensagem.clear();
    TTrabalhador& t = Trabalhador();
    // The revalidation sees the card as the files carry it: zero-filled to its width.
    t.Ctps = t.Ctps.trimmed().rightJustified(7, u'0', true);
    t.SerieCtps = t.SerieCtps.trimmed().rightJustified(5, u'0', true);
    // Category 5 clears both fields after the padding, so they end up empty rather than
    // zero-filled.
    if (Categoria == 5) {
        t.Ctps.clear();
        t.SerieCtps.clear();
    }
    // Any value SemData treats as no date is normalized to DataNula before the notice rules read
    // it.
    if (SemData(DataInicioAviso)) DataInicioAviso = DataNula;

    // Copies the failing object's code onto the link, so the chain's code always lands in
    // this->CodigoMensagem. The && chain stops at the first failure, so later rules never run.
    auto regra = [this](TNegocio& dono, bool passou) {
        if (!passou) CodigoMensagem = dono.CodigoMensagem;
        return passou;
    };
    const bool vinculoValido =
        regra(t, t.ValidarPis()) && regra(t, t.ValidarCpf()) && regra(*this, ValidarCategoria(false)) &&
        regra(t, t.ValidarNome()) && regra(t, t.ValidarSexo()) && regra(t, t.ValidarGrauInstrucao()) &&
        regra(*this, ValidarCbo()) && regra(t, t.ValidarCtps(true)) && regra(t, t.ValidarSerieCtps(true)) &&
        regra(t, t.ValidarDataNascimento()) && regra(*this, ValidarDataAdmissao(true)) && regra(*this, ValidarDataOpcao()) &&
        regra(*this, ValidarDataMovimentacao()) && regra(*this, ValidarCodigoMovimentacao()) &&
        regra(*this, ValidarAvisoPrevio()) && regra(*this, ValidarDataAviso()) && regra(*this, ValidarHoras()) &&
        regra(*this, ValidarReposicao()) && regra(*this, ValidarSaque()) && regra(*this, ValidarTipoTomador()) &&
        regra(*this, ValidarInscricaoTomador()) && regra(*this, ValidarBanco()) && regra(*this, ValidarAgencia()) &&
        regra(*this, ValidarConta());
    if (!vinculoValido) return false;
    // The termination part is created, and possibly queried, only when every worker and link rule
    // has passed.
    TRescisao& r = Rescisao();
    // The dissídio date rule is skipped when there is no date; the remaining termination rules
    // still run.
    return (SemData(r.DataDissidio) || regra(r, r.ValidarDataDissidio())) && regra(r, r.ValidarValorDissidio()) &&
           regra(r, r.ValidarRemuneracaoI3(false)) && regra(r, r.ValidarRemuneracaoAnterior()) &&
           regra(r, r.ValidarRemuneracaoRescisao()) && regra(r, r.ValidarAvisoIndenizado()) &&
           regra(r, r.ValidarTipoPensao()) && regra(r, r.ValidarPensaoPercentual()) && regra(r, r.ValidarPensaoValor()) &&
           regra(r, r.ValidarValoresParticipacao());
}

// ---- link rules -------------------------------------------------------------

TValoresVinculo TVinculo::DadosRegras() const {
    // Copies only the link's own fields. Each rule method adds what it needs from elsewhere, such
    // as the FPAS, the birth date or the termination balance.
    TValoresVinculo d;
    d.TipoInscricao = TipoInscricao;
    d.Inscricao = Inscricao;
    d.PisNumero = Pis;
    d.Categoria = Categoria;
    d.DataAdmissao = DataAdmissao;
    d.TipoInscricaoTomador = TipoInscricaoTomador;
    d.InscricaoTomador = InscricaoTomador;
    d.HorasSemanais = HorasSemanais;
    d.Cbo = Cbo;
    d.DataOpcao = DataOpcao;
    d.CodigoMovimentacao = CodigoMovimentacao;
    d.DataMovimentacao = DataMovimentacao;
    d.CodigoSaque = CodigoSaque;
    d.AvisoPrevio = AvisoPrevio;
    d.DataInicioAviso = DataInicioAviso;
    d.ReposicaoVaga = ReposicaoVaga;
    d.Banco = Banco;
    d.Agencia = Agencia;
    d.ContaBancaria = ContaBancaria;
    return d;
}

bool TVinculo::ValidarCategoria(bool parcial) {
    return AplicarRegra(CodigoMensagem, [&]() {
        TValoresVinculo d = DadosRegras();
        // The establishment is read only when the whole rule runs.
        if (!parcial) d.FpasEmpresa = Empresa().FPAS;
        // Rules that consult reference tables get the connection through TReferenciasBanco; the
        // static rules need no database.
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarCategoria(d, parcial);
    });
}

bool TVinculo::ValidarTipoTomador() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarTipoTomador(TipoInscricaoTomador, InscricaoTomador); });
}

bool TVinculo::ValidarInscricaoTomador() {
    return AplicarRegra(CodigoMensagem,
                        [&]() { return TRegrasCadastro::ValidarInscricaoTomador(TipoInscricaoTomador, InscricaoTomador); });
}

// The registration is checked only after the type passes, so a wrong type reports the type's code.
bool TVinculo::ValidarTomador() { return ValidarTipoTomador() && ValidarInscricaoTomador(); }

bool TVinculo::ValidarCbo() {
    return AplicarRegra(CodigoMensagem, [&]() {
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarCbo(DadosRegras());
    });
}

bool TVinculo::ValidarCodigoMovimentacao() {
    return AplicarRegra(CodigoMensagem, [&]() {
        TValoresVinculo d = DadosRegras();
        // The match ignores case and surrounding spaces. The balance is passed in cents, rounded:
        // 1500.25 becomes 150025.
        if (CodigoMovimentacao.trimmed().toUpper() == QStringLiteral("I3"))
            d.SaldoRescisorio = std::llround(Rescisao().SaldoRescisorio * 100.0);
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarCodigoMovimentacao(d);
    });
}

bool TVinculo::ValidarMovimentacaoI5I6() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarMovimentacaoI5I6(DadosRegras()); });
}

bool TVinculo::ValidarDataAdmissao(bool completo, const std::vector<TAdmissaoArquivo>* admissoesArquivo) {
    return AplicarRegra(CodigoMensagem, [&]() {
        TValoresVinculo d = DadosRegras();
        double menorArquivo = DataNula;
        if (completo) {
            // Birth date from the worker; the worker's PIS replaces the link's when the link has
            // none (0 or less).
            d.DataNascimento = Trabalhador().DataNascimento;
            if (d.PisNumero <= 0) d.PisNumero = Trabalhador().PisNumero();
            if (admissoesArquivo) {
                // Keeps the earliest valid admission among the file's records of this PIS; if none
                // qualifies it stays DataNula. For example, records with admissions A and B, where
                // B comes before A, give B.
                for (const TAdmissaoArquivo& a : *admissoesArquivo)
                    if (a.Pis == d.PisNumero && !SemData(a.Admissao) && SituacaoData(a.Admissao) == 0 &&
                        (menorArquivo == DataNula || a.Admissao < menorArquivo))
                        menorArquivo = a.Admissao;
            }
        }
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarDataAdmissao(d, completo, menorArquivo);
    });
}

bool TVinculo::ValidarDataOpcao() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarDataOpcao(DadosRegras()); });
}

bool TVinculo::ValidarDataMovimentacao() {
    return AplicarRegra(CodigoMensagem, [&]() {
        TValoresVinculo d = DadosRegras();
        // The latest month of the link's stored complements, once the key is whole.
        if (TipoInscricao > 0 && Pis > 0 && !SemData(DataAdmissao)) {
            auto ds = Conexao->Consultar(
                QStringLiteral("SELECT MAX(AA_COMPETENCIA * 100 + MM_COMPETENCIA) FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") +
                Chave().Condicao());
            // When no row comes back, UltimaCompetenciaComplemento keeps its default.
            if (!ds->Vazio()) d.UltimaCompetenciaComplemento = ds->Campo(0).Inteiro();
        }
        return TRegrasCadastro::ValidarDataMovimentacao(d);
    });
}

bool TVinculo::ValidarAvisoPrevio() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarAvisoPrevio(CodigoMovimentacao, AvisoPrevio); });
}

bool TVinculo::ValidarDataAviso() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarDataAviso(DadosRegras()); });
}

bool TVinculo::ValidarHoras() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarHoras(HorasSemanais); });
}

bool TVinculo::ValidarReposicao() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarReposicao(ReposicaoVaga); });
}

bool TVinculo::ValidarSaque() {
    return AplicarRegra(CodigoMensagem, [&]() {
        const TReferenciasBanco ref(Conexao);
        return TRegrasCadastro(ref).ValidarSaque(DadosRegras());
    });
}

bool TVinculo::ValidarBanco() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarBanco(DadosRegras()); });
}

bool TVinculo::ValidarAgencia() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarAgencia(DadosRegras()); });
}

bool TVinculo::ValidarConta() {
    return AplicarRegra(CodigoMensagem, [&]() { return TRegrasCadastro::ValidarConta(DadosRegras()); });
}

bool TVinculo::ValidarInstituicao() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const QString instituicao = InstituicaoConsignataria.trimmed();
        // An empty institution returns 0495 without querying; an institution with no matching row
        // returns 0491.
        if (instituicao.isEmpty()) return QStringLiteral("0495");
        auto ds = ConsultarReferencia(Conexao, QStringLiteral("SELECT COUNT(*) AS COUNT_INSTUICAO FROM SFGTBT24_INSTITUICAO_CNSGTRA "
                                                    "WHERE CO_INSTITUICAO_CNSGTRA = ") +
                                     TextoSQL(instituicao));
        if (ds->Campo(QStringLiteral("COUNT_INSTUICAO")).Inteiro() == 0) return QStringLiteral("0491");
        return {};
    });
}

bool TVinculo::ValidarContrato() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        const QString contrato = ContratoConsignado.trimmed();
        // A non-empty contract that SemRepeticao rejects over its whole length gives 0490; this is
        // checked before the empty case, which gives 0494.
        if (!contrato.isEmpty() && !Utilitarios.SemRepeticao(contrato, static_cast<int>(contrato.size()))) return QStringLiteral("0490");
        if (contrato.isEmpty()) return QStringLiteral("0494");
        return {};
    });
}

bool TVinculo::ValidarEmailRecrutador() {
    return AplicarRegra(CodigoMensagem, [&]() -> QString {
        // A throwaway TResponsavel lends its e-mail rule, so the link reports the same code that
        // rule would set.
        TResponsavel regra;
        regra.EmailContato = EmailRecrutador.trimmed();
        return regra.ValidarEmail() ? QString() : regra.CodigoMensagem;
    });
}

}  // namespace kdvl
