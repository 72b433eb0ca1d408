#include "register/Participacao.h"

#include "core/Configuracao.h"
#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/Inconsistencia.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "register/ContaSaldoTrabalhador.h"
#include "register/Rescisao.h"
#include "register/Responsavel.h"
#include "register/Vinculo.h"

#include <cmath>

namespace kdvl {

namespace {

bool TemData(double data) { return data != DataNula && data != 0 && data != DataNaoConvertida; }
qint64 Centavos(double valor) { return qRound64(valor * 100.0); }
qint64 Dia(double data) { return static_cast<qint64>(std::floor(data)); }
qint64 ChaveEmpregador(int tipo, qint64 inscricao) { return (static_cast<qint64>(tipo) << 48) ^ inscricao; }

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

qint16 SituacaoOuMenosUm(const TCampo& c) { return c.Nulo() ? qint16(-1) : static_cast<qint16>(c.Inteiro()); }

const QList<int> kTodosEstados = {0, 1, 2, 3};

}  // namespace

// The link key sits in the ORDER BY before the account situation, so the
// account rows of a link stay together even when two links share the
// worker's name.
QString ConsultaCadastro() {
    return QStringLiteral(
               "SELECT EMP.NU_TIPO_INSO_EMPRA,        EMP.NU_INSCRICAO,        TRIM(EMP.NO_RAZAO_SOCIAL) AS NO_RAZAO_SOCIAL,"
               "        COALESCE (VINC.NU_PIS, 0)    AS PIS,        TRIM(TRAB.NO_EMPREGADO)   AS NO_EMPREGADO,"
               "        ") +
           SqlEstado::ComNulo(QStringLiteral("VINC.")) +
           QStringLiteral(
               " AS IC_ESTADO_MOVIMENTO,        EMP.IC_ESTADO_EMPRESA,"
               "        VINC.NU_CATEGORIA,        VINC.DT_ADMISSAO_VINCULO,        VINC.IC_VALIDACAO_VINCULO,"
               "        CONEMP.NO_EMPREGADO AS NO_EMPREGADO_ALT_CAD,"
               "        CONEMP.NU_SITUACAO_CONTA_EMPRESA,        CONEMP.NU_SITUACAO_CONTA_EMPREGADO,"
               "        COALESCE((SELECT ALT.IC_CONFIRMACAO          FROM SFGTBG05_ALTERACAO_CADASTRAL ALT"
               "          WHERE ALT.NU_INSCRICAO        = VINC.NU_INSCRICAO"
               "          AND   ALT.NU_TIPO_INSO_EMPRA  = VINC.NU_TIPO_INSO_EMPRA"
               "          AND   ALT.NU_PIS              = VINC.NU_PIS"
               "          AND   ALT.NU_CATEGORIA        = VINC.NU_CATEGORIA"
               "          AND   ALT.DT_ADMISSAO_VINCULO = VINC.DT_ADMISSAO_VINCULO"
               "          AND   ALT.IC_CONFIRMACAO      = 'N'"
               "          AND   ALT.NU_TIPO_ALTERACAO   = 406"
               "          AND   ALT.NU_EMPREGADO_NORVA_ALT_CDSTL = CONEMP.NU_EMPREGADO_NORVA  )          , 'S' ) AS IC_CONFIRMACAO"
               " FROM SFGTBG02_EMPRESA EMP"
               "    LEFT OUTER JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC"
               "      ON  VINC.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA"
               "      AND VINC.NU_INSCRICAO       = EMP.NU_INSCRICAO"
               "    LEFT OUTER JOIN SFGTBG03_EMPREGADO TRAB"
               "      ON VINC.NU_PIS = TRAB.NU_PIS"
               "    LEFT JOIN SFGTBG10_CONTA_EMPREGADO_FGTS CONEMP"
               "      ON  CONEMP.NU_INSCRICAO         = VINC.NU_INSCRICAO"
               "      AND CONEMP.NU_TIPO_INSO_EMPRA   = VINC.NU_TIPO_INSO_EMPRA"
               "      AND CONEMP.NU_PIS               = VINC.NU_PIS"
               "      AND CONEMP.NU_CATEGORIA         = VINC.NU_CATEGORIA"
               "      AND CONEMP.DT_ADMISSAO_VINCULO  = VINC.DT_ADMISSAO_VINCULO"
               " ORDER BY NO_RAZAO_SOCIAL, EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, NO_EMPREGADO,"
               "         VINC.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO,"
               "         CONEMP.NU_SITUACAO_CONTA_EMPREGADO");
}

// ---------------------------------------------------------------- the register

TCadastroMovimento::TCadastroMovimento() { AdicionarObservadorEstado(this); }
TCadastroMovimento::~TCadastroMovimento() { RemoverObservadorEstado(this); }

bool TCadastroMovimento::Ler() {
    Empresas.clear();
    Vinculos.clear();
    try {
        if (!BancoDados) throw FalhaBanco(QStringLiteral("Banco de dados não conectado"));
        auto ds = BancoDados->Consultar(ConsultaCadastro());
        const int total = ds->Quantidade();
        if (total == 0) throw EFalha(QStringLiteral("Não existe responsável cadastrado."));
        const int cTipo = ds->IndiceCampo(QStringLiteral("NU_TIPO_INSO_EMPRA"));
        const int cInscricao = ds->IndiceCampo(QStringLiteral("NU_INSCRICAO"));
        const int cPis = ds->IndiceCampo(QStringLiteral("PIS"));
        const int cEstado = ds->IndiceCampo(QStringLiteral("IC_ESTADO_MOVIMENTO"));
        const int cEstadoEmpresa = ds->IndiceCampo(QStringLiteral("IC_ESTADO_EMPRESA"));
        const int cCategoria = ds->IndiceCampo(QStringLiteral("NU_CATEGORIA"));
        const int cAdmissao = ds->IndiceCampo(QStringLiteral("DT_ADMISSAO_VINCULO"));
        const int cSitEmpresa = ds->IndiceCampo(QStringLiteral("NU_SITUACAO_CONTA_EMPRESA"));
        const int cSitEmpregado = ds->IndiceCampo(QStringLiteral("NU_SITUACAO_CONTA_EMPREGADO"));
        const int cConfirmacao = ds->IndiceCampo(QStringLiteral("IC_CONFIRMACAO"));
        auto campo = [&](int linha, int coluna) { return TCampo(&ds->Valor(linha, coluna), QString()); };

        bool responsavel = false;
        for (int linha = 0; linha < total && !responsavel; ++linha) {
            const QString e = campo(linha, cEstadoEmpresa).Texto().trimmed();
            responsavel = e == QLatin1String("R") || e == QLatin1String("A");
        }
        if (!responsavel) throw EFalha(QStringLiteral("Não existe responsável cadastrado."));

        qint64 empregadorAnterior = -1;
        bool empresaAberta = false;
        for (int linha = 0; linha < total; ++linha) {
            const int tipo = campo(linha, cTipo).Inteiro();
            const qint64 inscricao = campo(linha, cInscricao).Inteiro64();
            const qint64 empregador = ChaveEmpregador(tipo, inscricao);
            if (empregador != empregadorAnterior) {
                if (empresaAberta) Empresas.back().Fim = static_cast<int>(Vinculos.size());
                const QString estadoEmpresa = campo(linha, cEstadoEmpresa).Texto().trimmed();
                empresaAberta = estadoEmpresa == QLatin1String("A") || estadoEmpresa == QLatin1String("E");
                if (empresaAberta) {
                    TEmpresaCadastro e;
                    e.Tipo = tipo;
                    e.Inscricao = inscricao;
                    e.SituacaoConta = SituacaoOuMenosUm(campo(linha, cSitEmpresa));
                    e.Primeiro = e.Fim = static_cast<int>(Vinculos.size());
                    Empresas.push_back(e);
                }
                empregadorAnterior = empregador;
            }
            const qint64 pis = campo(linha, cPis).Inteiro64();
            if (!empresaAberta || pis <= 0) continue;
            TChaveVinculo c{tipo, inscricao, pis, campo(linha, cCategoria).Inteiro(), campo(linha, cAdmissao).Data()};
            const bool pendente = campo(linha, cConfirmacao).Texto().trimmed() == QLatin1String("N");
            const bool mesmo = static_cast<int>(Vinculos.size()) > Empresas.back().Primeiro && Vinculos.back().Chave == c;
            if (!mesmo) {
                // The first account row of a link gives its account situation.
                TVinculoCadastro v;
                v.Chave = c;
                v.Estado = campo(linha, cEstado).Inteiro();
                v.SituacaoConta = SituacaoOuMenosUm(campo(linha, cSitEmpregado));
                Vinculos.push_back(v);
            }
            if (pendente) Vinculos.back().AlteracaoPendente = true;
        }
        if (empresaAberta) Empresas.back().Fim = static_cast<int>(Vinculos.size());
        Indexar();
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        Indexar();
        return false;
    }
}

void TCadastroMovimento::Adicionar(const TEmpresaCadastro& empresa, const std::vector<TVinculoCadastro>& vinculos) {
    TEmpresaCadastro e = empresa;
    e.Primeiro = static_cast<int>(Vinculos.size());
    Vinculos.insert(Vinculos.end(), vinculos.begin(), vinculos.end());
    e.Fim = static_cast<int>(Vinculos.size());
    Empresas.push_back(e);
    const int i = static_cast<int>(Empresas.size()) - 1;
    const qint64 k = ChaveEmpregador(e.Tipo, e.Inscricao);
    if (!empresas_.contains(k)) empresas_.insert(k, i);
    for (int v = e.Primeiro; v < e.Fim; ++v) {
        const TVinculoCadastro& vc = Vinculos[static_cast<size_t>(v)];
        if (!vinculos_.contains(vc.Chave)) vinculos_.insert(vc.Chave, v);
        if (vc.AlteracaoPendente) pendentes_.insert(vc.Chave);
    }
}

bool TCadastroMovimento::HaResponsavel() {
    try {
        if (!BancoDados) throw FalhaBanco(QStringLiteral("Banco de dados não conectado"));
        return BancoDados
                   ->Consultar(QStringLiteral(
                       "SELECT COUNT(*) FROM SFGTBG02_EMPRESA WHERE TRIM(IC_ESTADO_EMPRESA) IN ('R', 'A')"))
                   ->Campo(0)
                   .Inteiro() > 0;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

bool TCadastroMovimento::LerAlteracoesPendentes() {
    pendentes_.clear();
    try {
        if (!BancoDados) throw FalhaBanco(QStringLiteral("Banco de dados não conectado"));
        // The same pending changes the register's query marks, for the links of establishments.
        auto ds = BancoDados->Consultar(
            QStringLiteral("SELECT DISTINCT VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.NU_CATEGORIA,"
                           " VINC.DT_ADMISSAO_VINCULO FROM SFGTBG04_VINCULO_EMPREGATICIO VINC"
                           " JOIN SFGTBG02_EMPRESA EMP ON EMP.NU_TIPO_INSO_EMPRA = VINC.NU_TIPO_INSO_EMPRA"
                           "  AND EMP.NU_INSCRICAO = VINC.NU_INSCRICAO AND EMP.IC_ESTADO_EMPRESA IN ('E', 'A')"
                           " JOIN SFGTBG10_CONTA_EMPREGADO_FGTS CONEMP ON ") +
            JuncaoVinculo(QStringLiteral("CONEMP."), QStringLiteral("VINC.")) +
            QStringLiteral(" JOIN SFGTBG05_ALTERACAO_CADASTRAL ALT ON ") +
            JuncaoVinculo(QStringLiteral("ALT."), QStringLiteral("VINC.")) +
            QStringLiteral("  AND ALT.IC_CONFIRMACAO = 'N' AND ALT.NU_TIPO_ALTERACAO = 406"
                           "  AND ALT.NU_EMPREGADO_NORVA_ALT_CDSTL = CONEMP.NU_EMPREGADO_NORVA"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
            pendentes_.insert(TChaveVinculo{ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64(), ds->Campo(2).Inteiro64(),
                                            ds->Campo(3).Inteiro(), ds->Campo(4).Data()});
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

void TCadastroMovimento::Indexar() {
    empresas_.clear();
    vinculos_.clear();
    pendentes_.clear();
    vinculos_.reserve(static_cast<qsizetype>(Vinculos.size()));
    for (int i = 0; i < static_cast<int>(Empresas.size()); ++i) {
        const TEmpresaCadastro& e = Empresas[static_cast<size_t>(i)];
        const qint64 k = ChaveEmpregador(e.Tipo, e.Inscricao);
        if (!empresas_.contains(k)) empresas_.insert(k, i);
    }
    for (int v = 0; v < static_cast<int>(Vinculos.size()); ++v) {
        const TVinculoCadastro& vc = Vinculos[static_cast<size_t>(v)];
        if (!vinculos_.contains(vc.Chave)) vinculos_.insert(vc.Chave, v);
        if (vc.AlteracaoPendente) pendentes_.insert(vc.Chave);
    }
}

int TCadastroMovimento::LocalizarEmpresa(int tipo, qint64 inscricao) const {
    return empresas_.value(ChaveEmpregador(tipo, inscricao), -1);
}

int TCadastroMovimento::LocalizarVinculo(const TChaveVinculo& chave) const { return vinculos_.value(chave, -1); }

int TCadastroMovimento::EmpresaDoVinculo(int vinculo) const {
    if (vinculo < 0) return -1;
    const TChaveVinculo& c = Vinculos[static_cast<size_t>(vinculo)].Chave;
    return LocalizarEmpresa(c.Tipo, c.Inscricao);
}

int TCadastroMovimento::Situacao(int empresa) const {
    if (empresa < 0) return 0;
    const TEmpresaCadastro& e = Empresas[static_cast<size_t>(empresa)];
    QList<int> estados;
    for (int v = e.Primeiro; v < e.Fim; ++v) estados.append(Vinculos[static_cast<size_t>(v)].Estado);
    return SituacaoPelosEstados(estados);
}

int TCadastroMovimento::ContarPorEstado(const QList<int>& estados) const {
    int n = 0;
    for (const TVinculoCadastro& v : Vinculos)
        if (estados.contains(v.Estado)) ++n;
    return n;
}

void TCadastroMovimento::EstadosAlterados(const std::vector<TMudancaEstado>& mudancas) {
    for (const TMudancaEstado& m : mudancas) {
        if (m.Alcance == TMudancaEstado::TAlcance::Vinculo) {
            const int i = LocalizarVinculo(m.Chave);
            if (i >= 0 && m.Abrange(m.Chave, Vinculos[static_cast<size_t>(i)].Estado))
                Vinculos[static_cast<size_t>(i)].Estado = Numero(m.Para);
            continue;
        }
        for (TVinculoCadastro& v : Vinculos)
            if (m.Abrange(v.Chave, v.Estado)) v.Estado = Numero(m.Para);
    }
}

// ---------------------------------------------------------------- participation

TParticipacao::TParticipacao(TCadastroMovimento& cadastro) : cadastro_(cadastro) {}
TParticipacao::~TParticipacao() = default;

TIbxUtils& TParticipacao::Db() {
    Conexao = BancoDados;
    if (!Conexao) throw FalhaBanco(QStringLiteral("Banco de dados não conectado"));
    return *Conexao;
}

TResultadoMarcacao TParticipacao::Preparar(bool fechado, bool limpar) {
    CodigoMensagem.clear();
    if (fechado) return TResultadoMarcacao::ItemNaoModificavel;
    if (DataPagamentoSistema == DataNula) {
        CodigoMensagem = QStringLiteral("0062");
        return TResultadoMarcacao::Falhou;
    }
    if (limpar) {
        TInconsistencia fechamento;
        fechamento.TipoArquivo = iaFechamento;
        if (!fechamento.ExcluirPorArquivo()) {
            CodigoMensagem = fechamento.CodigoMensagem.isEmpty() ? kCodigoErroBanco : fechamento.CodigoMensagem;
            return TResultadoMarcacao::Falhou;
        }
    }
    return TResultadoMarcacao::Feito;
}

QString TParticipacao::VerificarSituacao(TEscopoMovimento escopo, int indice) {
    const auto& vinculos = cadastro_.Vinculos;
    if (escopo == TEscopoMovimento::Todos) {
        for (int e = 0; e < static_cast<int>(cadastro_.Empresas.size()); ++e) {
            const TEmpresaCadastro& emp = cadastro_.Empresas[static_cast<size_t>(e)];
            if (cadastro_.Situacao(e) != 2 && emp.SituacaoConta == 3) return QStringLiteral("0416");
            for (int k = emp.Primeiro; k < emp.Fim; ++k) {
                const TVinculoCadastro& v = vinculos[static_cast<size_t>(k)];
                if (!EstadoFechado(v.Estado) && v.SituacaoConta == 3) return QStringLiteral("0416");
            }
        }
        return {};
    }
    if (indice < 0) return {};
    if (escopo == TEscopoMovimento::Empresa) {
        const TEmpresaCadastro& emp = cadastro_.Empresas[static_cast<size_t>(indice)];
        if (emp.SituacaoConta == 3) return QStringLiteral("0415");
        // Every open link is looked at: marking forces the links with an account
        // occurrence when no question was asked, so none may be missed.
        if (cadastro_.Situacao(indice) == 2) return {};
        for (int k = emp.Primeiro; k < emp.Fim; ++k) {
            const TVinculoCadastro& v = vinculos[static_cast<size_t>(k)];
            if (!EstadoFechado(v.Estado) && v.SituacaoConta == 3) return QStringLiteral("0417");
        }
        return {};
    }
    const TVinculoCadastro& item = vinculos[static_cast<size_t>(indice)];
    if (item.SituacaoConta == 3) return QStringLiteral("0418");
    const TChaveVinculo& c = item.Chave;
    TVinculo v;
    if (!v.Carregar(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao) || v.Quantidade() == 0) return {};
    TRescisao& r = v.Rescisao();
    if (!SaldoConferivel(v, r)) return {};
    TContaSaldoTrabalhador contas;
    if (!contas.ListarVinculo(v.Chave(), kTodosEstados) || contas.Quantidade() == 0) return {};
    if (Centavos(r.SaldoRescisorio) != Centavos(contas.SomaSaldos(v.Chave()))) return QStringLiteral("0435");
    return {};
}

bool TParticipacao::ValidarParticipacao(int modo, TVinculo* vinculo, const QString& origem, TResponsavel* responsavel,
                                        TRescisao* dadosRescisao) {
    if (!vinculo) throw EFalha(QStringLiteral("Classe não instanciada ou não é uma classe do tipo TVinculo."));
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
    if (cadastro_.ExisteAlteracaoPendente(vinculo->Chave()) && falhar(QStringLiteral("0139"))) return false;

    TRescisao& rescisao = dadosRescisao ? *dadosRescisao : vinculo->Rescisao();
    if (!rescisao.ValidarRemuneracaoI3(true)) {
        if (falhar(rescisao.CodigoMensagem)) return false;
    } else if (!rescisao.ValidarValoresParticipacao()) {
        if (falhar(rescisao.CodigoMensagem)) return false;
    }
    if (TemData(vinculo->DataAdmissao) && Dia(vinculo->DataAdmissao) > Dia(pagamento) && falhar(QStringLiteral("0141")))
        return false;
    if (SaldoConferivel(*vinculo, rescisao)) {
        TContaSaldoTrabalhador contas;
        if (!contas.ListarVinculo(vinculo->Chave(), kTodosEstados)) {
            if (falhar(contas.CodigoMensagem)) return false;
        } else if (contas.Quantidade() > 0) {
            contas.Primeiro();
            if (TemData(contas.DataGravacao) && std::llabs(Dia(pagamento) - Dia(contas.DataGravacao)) > 15 &&
                falhar(QStringLiteral("0142")))
                return false;
            if ((origem == kOrigemParticiparResponsavel || origem == kOrigemParticiparEmpresa) &&
                vinculo->EstadoMovimento == Numero(TEstadoMovimento::Registrado) &&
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

void TParticipacao::RegistrarFalha(int modo, TVinculo* vinculo, TResponsavel* responsavel) {
    if (!vinculo) throw EFalha(QStringLiteral("Classe não instanciada ou não é uma classe do tipo TVinculo."));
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

void TParticipacao::RegistrarFalhaFechamento(const QString& codigo, TVinculo* vinculo, TResponsavel* responsavel) {
    CodigoMensagem = codigo;
    RegistrarFalha(2, vinculo, responsavel);
}

// ---------------------------------------------------------------- state writes

bool TParticipacao::GravarEstadoVinculo(const TChaveVinculo& chave, TEstadoMovimento estado) {
    CodigoMensagem.clear();
    try {
        // A link that is not there any more was not written either.
        if (EstadoMovimento::Gravar(Db(), chave, estado) > 0) return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    CodigoMensagem = kCodigoErroBanco;
    return false;
}

bool TParticipacao::GravarEstadoEmpresa(int tipo, qint64 inscricao, TEstadoMovimento estado, const QList<int>& estados) {
    CodigoMensagem.clear();
    try {
        EstadoMovimento::GravarEmpresa(Db(), tipo, inscricao, estados, estado);
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }
    CodigoMensagem = kCodigoErroBanco;
    return false;
}

// ---------------------------------------------------------------- marking

bool TParticipacao::ParticiparItem(int indice, const QString& origem, TResponsavel* responsavel) {
    const TChaveVinculo c = cadastro_.Vinculos[static_cast<size_t>(indice)].Chave;
    TVinculo v;
    if (!v.Carregar(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao) || v.Quantidade() == 0) {
        // The link could not be read: nothing to check it against.
        v.TipoInscricao = c.Tipo;
        v.Inscricao = c.Inscricao;
        v.Pis = c.Pis;
        v.Categoria = c.Categoria;
        v.DataAdmissao = c.Admissao;
        CodigoMensagem = kCodigoErroBanco;
        RegistrarFalha(2, &v, responsavel);
        return false;
    }
    if (!ValidarParticipacao(2, &v, origem, responsavel)) return false;
    if (!GravarEstadoVinculo(c, TEstadoMovimento::Participante)) {
        RegistrarFalha(2, &v, responsavel);
        return false;
    }
    return true;
}

TResultadoMarcacao TParticipacao::ParticiparVinculo(int indice, bool forcar) {
    CodigoMensagem.clear();
    if (indice < 0) return TResultadoMarcacao::NadaFeito;
    const TVinculoCadastro item = cadastro_.Vinculos[static_cast<size_t>(indice)];
    if (EstadoFechado(item.Estado)) return TResultadoMarcacao::ItemNaoModificavel;
    if (!forcar) return TResultadoMarcacao::NadaFeito;
    const TChaveVinculo& c = item.Chave;
    TVinculo v;
    if (!v.Carregar(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao) || v.Quantidade() == 0) {
        CodigoMensagem = kCodigoErroBanco;
        return TResultadoMarcacao::Falhou;
    }
    if (!ValidarParticipacao(1, &v, kOrigemParticipar, nullptr)) return TResultadoMarcacao::Falhou;
    if (!GravarEstadoVinculo(c, TEstadoMovimento::Participante)) return TResultadoMarcacao::Falhou;
    return TResultadoMarcacao::Feito;
}

TResultadoMarcacao TParticipacao::ParticiparEmpresa(int e, bool forcar) {
    CodigoMensagem.clear();
    if (e < 0) return TResultadoMarcacao::NadaFeito;
    if (cadastro_.Situacao(e) == 2) return TResultadoMarcacao::ItemNaoModificavel;
    TResponsavel responsavel;
    responsavel.CarregarResponsavel();
    TResponsavel* resp = responsavel.Quantidade() > 0 ? &responsavel : nullptr;

    bool algumFalhou = false;
    TLoteEstados lote(&Db());
    const TEmpresaCadastro emp = cadastro_.Empresas[static_cast<size_t>(e)];
    for (int k = emp.Primeiro; k < emp.Fim; ++k) {
        const TVinculoCadastro& r = cadastro_.Vinculos[static_cast<size_t>(k)];
        if (EstadoFechado(r.Estado) || (!forcar && r.SituacaoConta == 3)) continue;
        if (!ParticiparItem(k, kOrigemParticiparEmpresa, resp)) algumFalhou = true;
    }
    lote.Confirmar();
    CodigoMensagem.clear();
    return algumFalhou ? TResultadoMarcacao::Falhou : TResultadoMarcacao::Feito;
}

TResultadoMarcacao TParticipacao::ParticiparTudo(bool forcar) {
    CodigoMensagem.clear();
    TResponsavel responsavel;
    responsavel.CarregarResponsavel();
    TResponsavel* resp = responsavel.Quantidade() > 0 ? &responsavel : nullptr;

    bool algumFalhou = false;
    TLoteEstados lote(&Db());
    for (int k = 0; k < static_cast<int>(cadastro_.Vinculos.size()); ++k) {
        const TVinculoCadastro& r = cadastro_.Vinculos[static_cast<size_t>(k)];
        if (EstadoFechado(r.Estado) || (!forcar && r.SituacaoConta == 3)) continue;
        if (!ParticiparItem(k, kOrigemParticiparResponsavel, resp)) algumFalhou = true;
    }
    lote.Confirmar();
    CodigoMensagem.clear();
    return algumFalhou ? TResultadoMarcacao::Falhou : TResultadoMarcacao::Feito;
}

// ---------------------------------------------------------------- unmarking

bool TParticipacao::DesmarcarItemVinculo(int indice) {
    return GravarEstadoVinculo(cadastro_.Vinculos[static_cast<size_t>(indice)].Chave, TEstadoMovimento::Registrado);
}

bool TParticipacao::DesmarcarItemEmpresa(int e, const QList<int>& estados) {
    const TEmpresaCadastro& emp = cadastro_.Empresas[static_cast<size_t>(e)];
    return GravarEstadoEmpresa(emp.Tipo, emp.Inscricao, TEstadoMovimento::Registrado, estados);
}

TResultadoMarcacao TParticipacao::DesmarcarVinculo(int indice) {
    CodigoMensagem.clear();
    if (indice < 0) return TResultadoMarcacao::NadaFeito;
    if (EstadoFechado(cadastro_.Vinculos[static_cast<size_t>(indice)].Estado)) return TResultadoMarcacao::ItemNaoModificavel;
    return DesmarcarItemVinculo(indice) ? TResultadoMarcacao::Feito : TResultadoMarcacao::Falhou;
}

TResultadoMarcacao TParticipacao::DesmarcarEmpresa(int e, const QList<int>& estados) {
    CodigoMensagem.clear();
    if (e < 0) return TResultadoMarcacao::NadaFeito;
    // Unmarking an establishment whose links are all closed or collected would
    // show it as registered; only the withdrawal of the closing (states 2, 3) reopens it.
    if (cadastro_.Situacao(e) == 2 && !estados.contains(Numero(TEstadoMovimento::Fechado)) &&
        !estados.contains(Numero(TEstadoMovimento::Recolhido)))
        return TResultadoMarcacao::ItemNaoModificavel;
    return DesmarcarItemEmpresa(e, estados) ? TResultadoMarcacao::Feito : TResultadoMarcacao::Falhou;
}

bool TParticipacao::DesmarcarTudo(const QList<int>& estados) {
    CodigoMensagem.clear();
    bool ok = true;
    TLoteEstados lote(&Db());
    // An establishment whose situation is in the set is unmarked in one
    // statement; the links of the others one by one.
    for (int e = 0; e < static_cast<int>(cadastro_.Empresas.size()); ++e) {
        if (estados.contains(cadastro_.Situacao(e))) {
            ok = DesmarcarItemEmpresa(e, estados) && ok;
            continue;
        }
        const TEmpresaCadastro& emp = cadastro_.Empresas[static_cast<size_t>(e)];
        for (int k = emp.Primeiro; k < emp.Fim; ++k)
            if (estados.contains(cadastro_.Vinculos[static_cast<size_t>(k)].Estado)) ok = DesmarcarItemVinculo(k) && ok;
    }
    if (!ok) return false;  // the batch rolls back: nothing half done
    lote.Confirmar();
    return true;
}

bool TParticipacao::RetirarVinculo(int indice) {
    CodigoMensagem.clear();
    if (indice < 0) return false;
    return DesmarcarItemVinculo(indice);
}

bool TParticipacao::FecharVinculo(int indice) {
    CodigoMensagem.clear();
    if (indice < 0) return false;
    return GravarEstadoVinculo(cadastro_.Vinculos[static_cast<size_t>(indice)].Chave, TEstadoMovimento::Fechado);
}

}  // namespace kdvl
