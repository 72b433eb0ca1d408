#include "RegrasFolha.h"

#include "DBUtils.h"
#include "Rescisao.h"
#include "Sistema.h"
#include "Trabalhador.h"
#include "Utilitarios.h"
#include "Vinculo.h"

#include <algorithm>
#include <cmath>

namespace kdvl {
namespace {

bool SoDigitos(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A zero-filled numeric field of the file counts as not given.
bool Vazio(const QString& s) {
    for (QChar c : s)
        if (c != u'0' && c != u' ') return false;
    return true;
}

bool Entre(int valor, std::initializer_list<int> lista) { return std::find(lista.begin(), lista.end(), valor) != lista.end(); }

bool SemDataFolha(double d) { return d <= DataNula || d == 0; }
bool DataValida(double d) { return !SemDataFolha(d) && SituacaoData(d) == 0; }

QString Chave23(const QString& saque, const QString& movimentacao, int categoria) {
    return saque + u'|' + movimentacao + u'|' + QString::number(categoria);
}

}  // namespace

const QString& CboDomestico() {
    // Written as a number so that it is not taken for a message code.
    static const QString cbo = QString::number(5121).rightJustified(6, u'0');
    return cbo;
}

double DiaFolha(int ano, int mes, int dia) { return DataDeQDate(QDate(ano, mes, dia)); }

int AnoMesFolha(double data) {
    if (SemDataFolha(data)) return 0;
    const QDate d = QDateDeData(data);
    return d.isValid() ? d.year() * 100 + d.month() : 0;
}

size_t THashChaveVinculoFolha::operator()(const TChaveVinculoFolha& c) const noexcept {
    size_t h = static_cast<size_t>(c.Inscricao) * 1000003u;
    h ^= static_cast<size_t>(c.Pis) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(c.Admissao * 131 + c.Categoria * 7 + c.Tipo) + (h << 6) + (h >> 2);
    return h;
}

// ---- TReferenciasFolha ------------------------------------------------------

void TReferenciasFolha::Carregar(TIbxUtils& db) {
    db_ = &db;
    auto ds = db.Consultar(QStringLiteral("SELECT NU_CATEGORIA FROM SFGTBT04_CATEGORIA_EMPREGADO"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) categorias_.insert(ds->Campo(0).Inteiro());
    ds = db.Consultar(QStringLiteral("SELECT CO_CBO FROM SFGTBT05_OCUPACAO_NIVEL_4"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) cbos_.insert(ds->Campo(0).Texto().trimmed());
    ds = db.Consultar(QStringLiteral("SELECT CO_SAQUE FROM SFGTBT06_MOTIVO_SAQUE"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) saques_.insert(ds->Campo(0).Texto().trimmed());
    ds = db.Consultar(QStringLiteral("SELECT CO_MOVIMENTACAO FROM SFGTBT07_TIPO_MOVIMENTACAO"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) movimentacoes_.insert(ds->Campo(0).Texto().trimmed());
    ds = db.Consultar(QStringLiteral("SELECT NU_GRAU_INSTRUCAO FROM SFGTBT09_TIPO_GRAU_INSTRUCAO"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) graus_.insert(ds->Campo(0).Inteiro());
    ds = db.Consultar(QStringLiteral("SELECT CO_SAQUE, CO_MOVIMENTACAO, NU_CATEGORIA FROM SFGTBT23_SAQUE_MVMNO_CATEGORIA"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo())
        combinacoes_.insert(Chave23(ds->Campo(0).Texto().trimmed(), ds->Campo(1).Texto().trimmed(), ds->Campo(2).Inteiro()));
    ds = db.Consultar(QStringLiteral(
        "SELECT NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, VR_REMUNERACAO_MINIMA, "
        "VR_SALDO_RESCISORIO_MINIMO FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO "
        "ORDER BY NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
        TLinhaAliquota l;
        l.anoMes = ds->Campo(1).Inteiro() * 100 + ds->Campo(2).Inteiro();
        l.aliquota = ds->Campo(3).Real();
        l.remuneracaoMinima = ds->Campo(4).Real();
        l.saldoMinimo = ds->Campo(5).Real();
        aliquotas_[ds->Campo(0).Inteiro()].push_back(l);
    }

    // The stored register, for the re-import and the admission checks.
    ds = db.Consultar(QStringLiteral("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
                                     "IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO"));
    vinculos_.reserve(static_cast<size_t>(ds->Quantidade()));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
        const TChaveVinculoFolha c{ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64(), ds->Campo(2).Inteiro64(),
                                   ds->Campo(3).Inteiro(), static_cast<qint64>(ds->Campo(4).Data())};
        vinculos_[c] = ds->Campo(5).Inteiro();
        const double adm = ds->Campo(4).Data();
        auto it = menorAdmissao_.find(c.Pis);
        if (it == menorAdmissao_.end()) menorAdmissao_.insert(c.Pis, adm);
        else if (adm < *it) *it = adm;
    }
    ds = db.Consultar(QStringLiteral("SELECT NU_PIS FROM SFGTBG03_EMPREGADO"));
    pisCadastrados_.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) pisCadastrados_.insert(ds->Campo(0).Inteiro64());
}

bool TReferenciasFolha::ExisteCombinacaoSaque(const QString& saque, const QString& movimentacao, int categoria) const {
    return combinacoes_.contains(Chave23(saque, movimentacao, categoria));
}

TAliquotaFolha TReferenciasFolha::AliquotaVigente(int categoria, double data, bool remuneracaoMinima) const {
    TAliquotaFolha r;
    const int mes = AnoMesFolha(data);
    const auto it = aliquotas_.constFind(categoria);
    if (it == aliquotas_.cend() || mes == 0) return r;
    for (auto l = it->crbegin(); l != it->crend(); ++l) {
        if (l->anoMes > mes) continue;
        r.Aliquota = l->aliquota;
        r.Minimo = remuneracaoMinima ? l->remuneracaoMinima : l->saldoMinimo;
        break;
    }
    return r;
}

double TReferenciasFolha::AliquotaComplemento(int categoria, int anoMes) const {
    const auto it = aliquotas_.constFind(categoria);
    if (it == aliquotas_.cend()) return 0;
    double r = 0;
    for (const TLinhaAliquota& l : *it)
        if (l.anoMes <= anoMes) r = l.aliquota;
    return r;
}

double TReferenciasFolha::FatorJam(int categoria, double competencia, double dataOpcao, double dataEdital, bool& semLinha) {
    semLinha = false;
    if (!jamLido_ || editalJam_ != dataEdital) {
        jam_.clear();
        editalJam_ = dataEdital;
        jamLido_ = true;
        if (db_ && !SemDataFolha(dataEdital)) {
            auto ds = db_->Consultar(QStringLiteral(
                                         "SELECT DT_COMPETENCIA_SIMPLIFICADO, IN_JAM_OPCAO_67, IN_JAM_OPCAO_68, IN_JAM_OPCAO_69, "
                                         "IN_JAM_OPCAO_70, IN_JAM_OPCAO_ATE_0971, IN_JAM_OPCAO_MAIOR_0971 "
                                         "FROM SFGTBT17_INDICE_SIMPLIFICADO WHERE DT_EDITAL_SIMPLIFICADO = %1")
                                         .arg(DataSQL(dataEdital)));
            for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
                TJam j;
                for (int k = 0; k < 6; ++k) j.fator[k] = ds->Campo(k + 1).Real();
                jam_.insert(static_cast<qint64>(ds->Campo(0).Data()), j);
            }
        }
    }
    const auto it = jam_.constFind(static_cast<qint64>(std::floor(competencia)));
    if (it == jam_.cend()) {
        semLinha = true;
        return -1;
    }
    if (categoria == 2) return it->fator[5];
    const QDate opcao = QDateDeData(dataOpcao);
    if (!opcao.isValid()) return -1;
    const int ano = opcao.year();
    if (ano >= 1967 && ano <= 1970) return it->fator[ano - 1967];
    if (ano > 1970) return dataOpcao < DiaFolha(1971, 9, 23) ? it->fator[4] : it->fator[5];
    return -1;
}

int TReferenciasFolha::EstadoVinculo(const TChaveVinculoFolha& chave) const {
    const auto it = vinculos_.find(chave);
    return it == vinculos_.end() ? -1 : it->second;
}

double TReferenciasFolha::MenorAdmissaoCadastrada(qint64 pis) const { return menorAdmissao_.value(pis, DataNula); }

// ---- TRegrasFolha: registration -----------------------------------------------

QString TRegrasFolha::ValidarTipoInscricao(int tipo) { return tipo == 1 || tipo == 2 ? QString() : QStringLiteral("0129"); }

QString TRegrasFolha::ValidarInscricao(int tipo, qint64 inscricao) {
    if (tipo == 1 && !Utilitarios.ValidarCNPJ(inscricao)) return QStringLiteral("0021");
    if (tipo == 2 && !Utilitarios.ValidarCEI(inscricao)) return QStringLiteral("0018");
    return {};
}

// ---- worker -----------------------------------------------------------------

QString TRegrasFolha::ValidarPis(const TVinculoFolha& v) const { return PisValido(v.Pis) ? QString() : QStringLiteral("0109"); }

QString TRegrasFolha::ValidarCpf(const TVinculoFolha& v) const {
    const QString c = v.Cpf.trimmed();
    if (c.isEmpty() || Vazio(c)) return {};
    if (c.size() != 11 || !SoDigitos(c) || !Utilitarios.ValidarDigitosCPF(c)) return QStringLiteral("0038");
    return {};
}

QString TRegrasFolha::ValidarNome(const TVinculoFolha& v) const { return TTrabalhador::RegraNome(v.Nome); }

QString TRegrasFolha::ValidarSexo(const TVinculoFolha& v) const { return TTrabalhador::RegraSexo(v.Sexo); }

QString TRegrasFolha::ValidarGrauInstrucao(const TVinculoFolha& v) const {
    if (v.GrauInstrucao == 0) return QStringLiteral("0071");
    if (!ref_.ExisteGrauInstrucao(v.GrauInstrucao)) return QStringLiteral("0072");
    return {};
}

QString TRegrasFolha::ValidarCtps(const TVinculoFolha& v) const {
    // The file zero-fills the card: zeros are no card, and a card of "0000005" is
    // the number 5 written to the field's width, not a repeated digit.
    const QString c = v.Ctps.trimmed();
    if (c.isEmpty() || Vazio(c)) return v.Categoria == 5 ? QString() : QStringLiteral("0098");
    if (!SoDigitos(c) || Utilitarios.CaracteresIguais(c)) return QStringLiteral("0099");
    if (v.Categoria == 5) return QStringLiteral("0100");
    return {};
}

QString TRegrasFolha::ValidarSerieCtps(const TVinculoFolha& v) const {
    const QString s = v.SerieCtps.trimmed();
    const bool semSerie = s.isEmpty() || Vazio(s);
    if (v.Categoria == 5) return semSerie ? QString() : QStringLiteral("0120");
    if (semSerie) return QStringLiteral("0118");
    if (!SoDigitos(s) || Utilitarios.CaracteresIguais(s)) return QStringLiteral("0119");
    return {};
}

QString TRegrasFolha::ValidarDataNascimento(const TVinculoFolha& v) const {
    return TTrabalhador::RegraDataNascimento(v.DataNascimento);
}

// ---- link -------------------------------------------------------------------

QString TRegrasFolha::ValidarCategoria(const TVinculoFolha& v) const {
    if (v.Categoria == 0) return QStringLiteral("0015");
    if (!ref_.ExisteCategoria(v.Categoria)) return QStringLiteral("0336");
    const QString mov = v.CodigoMovimentacao.trimmed().toUpper();
    const QString fpas = v.FpasEmpresa.trimmed();
    if (v.TipoInscricao == 1 && v.Categoria == 6) return QStringLiteral("0412");
    if (v.Categoria != 6 && mov == u"I4") return QStringLiteral("0406");
    if (v.Categoria == 6 && fpas != u"868") return QStringLiteral("0424");
    if (fpas == u"868" && v.Categoria != 6) return QStringLiteral("0431");
    if (mov == u"I1" && v.Categoria == 6) return QStringLiteral("0433");
    return {};
}

QString TRegrasFolha::ValidarTipoTomador(const TVinculoFolha& v) const {
    return TVinculo::RegraTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador);
}

QString TRegrasFolha::ValidarInscricaoTomador(const TVinculoFolha& v) const {
    return TVinculo::RegraInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador);
}

QString TRegrasFolha::ValidarCbo(const TVinculoFolha& v) const {
    const QString cbo = v.Cbo.trimmed();
    if (v.Categoria == 6 && cbo != CboDomestico()) return QStringLiteral("0016");
    if (v.Categoria != 6 && cbo == CboDomestico()) return QStringLiteral("0390");
    if (cbo.isEmpty()) return QStringLiteral("0017");
    if (!ref_.ExisteCbo(cbo)) return QStringLiteral("0337");
    return {};
}

QString TRegrasFolha::ValidarCodigoMovimentacao(const TVinculoFolha& v) const {
    const QString mov = v.CodigoMovimentacao.trimmed().toUpper();
    if (mov.isEmpty()) return QStringLiteral("0027");
    if (mov == u"I3" && v.SaldoRescisorio > 0) return QStringLiteral("0483");
    if (!ref_.ExisteMovimentacao(mov)) return QStringLiteral("0338");
    return {};
}

QString TRegrasFolha::ValidarMovimentacaoI5I6(const TVinculoFolha& v) const {
    const QString mov = v.CodigoMovimentacao.trimmed().toUpper();
    const bool i5i6 = mov == u"I5" || mov == u"I6";
    if (i5i6 && DataValida(v.DataMovimentacao) && v.DataMovimentacao < DiaFolha(2017, 11, 11)) return QStringLiteral("0509");
    if (mov == u"I6" && v.Categoria != 4) return QStringLiteral("0510");
    if (i5i6 && Entre(v.Categoria, {1, 3, 4, 5, 6, 7}) && v.CodigoSaque.trimmed() != u"07") return QStringLiteral("0511");
    return {};
}

QString TRegrasFolha::ValidarDataAdmissao(const TVinculoFolha& v, const QHash<qint64, double>& menorAdmissaoArquivo) const {
    const double adm = v.DataAdmissao;
    if (!SemDataFolha(adm) && SituacaoData(adm) == 2) return QStringLiteral("0043");
    if (SemDataFolha(adm)) return Entre(v.Categoria, {1, 3, 4, 5, 6, 7}) ? QStringLiteral("0039") : QString();
    if (SituacaoData(adm) == 1) return QStringLiteral("0046");
    if (v.Categoria == 4 && adm < DiaFolha(1998, 1, 22)) return QStringLiteral("0041");
    if (v.Categoria == 7 && adm < DiaFolha(2000, 12, 20)) return QStringLiteral("0040");
    if (!DataValida(v.DataNascimento)) return {};
    if (v.DataNascimento >= adm) return QStringLiteral("0044");
    const double noArquivo = menorAdmissaoArquivo.value(v.PisNumero, DataNula);
    if (DataValida(noArquivo) && noArquivo < v.DataNascimento) return QStringLiteral("0443");
    const double cadastrada = ref_.MenorAdmissaoCadastrada(v.PisNumero);
    if (DataValida(cadastrada) && cadastrada < v.DataNascimento) return QStringLiteral("0443");
    return {};
}

QString TRegrasFolha::ValidarDataOpcao(const TVinculoFolha& v) const {
    const double op = v.DataOpcao;
    const double adm = v.DataAdmissao;
    const int s = SemDataFolha(op) ? 0 : SituacaoData(op);
    if (s == 1) return QStringLiteral("0060");
    if (s == 2) return QStringLiteral("0382");
    if (SemDataFolha(op)) return Entre(v.Categoria, {1, 3, 4, 5, 6, 7}) ? QStringLiteral("0057") : QString();
    const bool comAdmissao = DataValida(adm);
    const double constituicao = DiaFolha(1988, 10, 5);
    if (comAdmissao && op < adm) return QStringLiteral("0059");
    if (Entre(v.Categoria, {1, 3}) && op < DiaFolha(1967, 1, 1)) return QStringLiteral("0061");
    if (v.Categoria == 5 && op < DiaFolha(1981, 6, 2)) return QStringLiteral("0394");
    if (Entre(v.Categoria, {1, 3}) && comAdmissao && adm < constituicao && op > constituicao) return QStringLiteral("0058");
    if (v.Categoria == 4 && op < DiaFolha(1998, 1, 22)) return QStringLiteral("0180");
    if (v.Categoria == 6 && op < DiaFolha(2000, 3, 1)) return QStringLiteral("0182");
    if (v.Categoria == 7 && op < DiaFolha(2000, 12, 20)) return QStringLiteral("0181");
    if (comAdmissao && adm >= constituicao && op != adm && Entre(v.Categoria, {1, 3, 4, 7})) return QStringLiteral("0056");
    return {};
}

QString TRegrasFolha::ValidarDataMovimentacao(const TVinculoFolha& v) const {
    // The link's stored complements are not compared here: the import replaces
    // them with those of the file, which ValidarCompetencia checks (0411).
    const double mov = v.DataMovimentacao;
    const int s = SemDataFolha(mov) ? 0 : SituacaoData(mov);
    if (s == 1) return QStringLiteral("0051");
    if (s == 2) return QStringLiteral("0383");
    if (SemDataFolha(mov)) return QStringLiteral("0050");
    if (DataValida(v.DataOpcao) && mov < v.DataOpcao) return QStringLiteral("0426");
    if (DataValida(v.DataAdmissao) && mov < v.DataAdmissao) return QStringLiteral("0175");
    if (mov < DiaFolha(1998, 2, 16)) return QStringLiteral("0393");
    return {};
}

QString TRegrasFolha::ValidarAvisoPrevio(const TVinculoFolha& v) const {
    return TVinculo::RegraAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio);
}

QString TRegrasFolha::ValidarDataAviso(const TVinculoFolha& v) const {
    const double ini = v.DataInicioAviso;
    const int s = SemDataFolha(ini) ? 0 : SituacaoData(ini);
    if (s == 1) return QStringLiteral("0331");
    if (!SemDataFolha(ini) && v.AvisoPrevio == 2) return QStringLiteral("0145");
    if (s == 2) return QStringLiteral("0384");
    if (SemDataFolha(ini)) return {};
    if ((DataValida(v.DataAdmissao) && ini < v.DataAdmissao) || (DataValida(v.DataMovimentacao) && ini > v.DataMovimentacao))
        return QStringLiteral("0399");
    return {};
}

QString TRegrasFolha::ValidarHoras(const TVinculoFolha& v) const { return TVinculo::RegraHoras(v.HorasSemanais); }

QString TRegrasFolha::ValidarReposicao(const TVinculoFolha& v) const { return TVinculo::RegraReposicao(v.ReposicaoVaga); }

QString TRegrasFolha::ValidarSaque(const TVinculoFolha& v) const {
    const QString saque = v.CodigoSaque.trimmed();
    if (saque.isEmpty()) return QStringLiteral("0029");
    QString codigo;
    if (!ref_.ExisteSaque(saque)) codigo = QStringLiteral("0030");
    // The combination is checked whenever a code is given, and wins.
    if (!ref_.ExisteCombinacaoSaque(saque, v.CodigoMovimentacao.trimmed().toUpper(), v.Categoria)) codigo = QStringLiteral("0480");
    return codigo;
}

QString TRegrasFolha::ValidarBanco(const TVinculoFolha& v) const {
    if (!Vazio(v.Banco)) {
        if (v.Banco.trimmed().size() != 3 || !SoDigitos(v.Banco.trimmed())) return QStringLiteral("0032");
    } else if (!Vazio(v.Agencia) || !Vazio(v.ContaBancaria)) {
        return QStringLiteral("0031");
    }
    return {};
}

QString TRegrasFolha::ValidarAgencia(const TVinculoFolha& v) const {
    if (!Vazio(v.Agencia)) {
        if (!SoDigitos(v.Agencia.trimmed())) return QStringLiteral("0023");
    } else if (!Vazio(v.Banco) || !Vazio(v.ContaBancaria)) {
        return QStringLiteral("0022");
    }
    return {};
}

QString TRegrasFolha::ValidarConta(const TVinculoFolha& v) const {
    if (!Vazio(v.ContaBancaria)) {
        if (!SoDigitos(v.ContaBancaria.trimmed())) return QStringLiteral("0150");
        if (Vazio(v.Banco)) return QStringLiteral("0032");
        if (Vazio(v.Agencia)) return QStringLiteral("0023");
    } else if (!Vazio(v.Banco) || !Vazio(v.Agencia)) {
        return QStringLiteral("0150");
    }
    return {};
}

// ---- termination data ---------------------------------------------------------

QString TRegrasFolha::ConferirMinimo(const TVinculoFolha& v, qint64 valor, double data) const {
    if (valor <= 0) return {};
    const TAliquotaFolha a = ref_.AliquotaVigente(v.Categoria, data, true);
    if (static_cast<double>(valor) >= std::llround(a.Minimo * 100.0)) return {};
    if (a.Aliquota == 2) return QStringLiteral("0447");
    if (a.Aliquota == 8) return QStringLiteral("0448");
    return {};
}

QString TRegrasFolha::ValidarDataDissidio(const TVinculoFolha& v) const {
    const double d = v.DataDissidio;
    if (SemDataFolha(d)) return {};
    if (SituacaoData(d) == 2) return QStringLiteral("0472");
    if (SituacaoData(d) == 1) return QStringLiteral("0048");
    if (DataValida(v.DataAdmissao) && d < v.DataAdmissao) return QStringLiteral("0047");
    if (DataValida(v.DataMovimentacao) && d <= v.DataMovimentacao) return QStringLiteral("0409");
    return {};
}

QString TRegrasFolha::ValidarValorDissidio(const TVinculoFolha& v) const {
    if (v.ValorDissidio != 0) {
        if (SemDataFolha(v.DataDissidio)) return QStringLiteral("0191");
        if (v.ValorDissidio > 0 && v.CodigoMovimentacao.trimmed().toUpper() == u"I3") return QStringLiteral("0444");
        if (v.ValorDissidio > 0 && v.OrigemSaldo != u"N") return QStringLiteral("0482");
    } else if (!SemDataFolha(v.DataDissidio)) {
        return QStringLiteral("0136");
    }
    return {};
}

QString TRegrasFolha::ValidarTipoPensao(const TVinculoFolha& v) const { return TRescisao::RegraTipoPensao(v.TipoPensao); }

QString TRegrasFolha::ValidarPensaoPercentual(const TVinculoFolha& v) const {
    const QString t = v.TipoPensao.trimmed().toUpper();
    if (t == u"P" && v.ValorPensao <= 0) return QStringLiteral("0183");
    if (t == u"P" && v.ValorPensao > 10000) return QStringLiteral("0378");  // more than 100,00 %
    return {};
}

QString TRegrasFolha::ValidarPensaoValor(const TVinculoFolha& v) const {
    return TRescisao::RegraPensaoValor(v.TipoPensao, v.ValorPensao);
}

QString TRegrasFolha::ValidarAvisoIndenizado(const TVinculoFolha& v) const {
    const bool i3 = v.CodigoMovimentacao.trimmed().toUpper() == u"I3";
    if (v.AvisoPrevio == 2 && v.AvisoPrevioIndenizado <= 0) return QStringLiteral("0391");
    if ((v.AvisoPrevio == 1 || v.AvisoPrevio == 3) && v.AvisoPrevioIndenizado > 0 && !i3) return QStringLiteral("0392");
    if (v.AvisoPrevioIndenizado > 0 && i3) return QStringLiteral("0428");
    return ConferirMinimo(v, v.AvisoPrevioIndenizado, v.DataMovimentacao);
}

QString TRegrasFolha::ValidarRemuneracaoAnterior(const TVinculoFolha& v) const {
    if (v.RemuneracaoAnterior > 0 && !SemDataFolha(v.DataDissidio)) return QStringLiteral("0186");
    if (v.RemuneracaoAnterior > 0 && AnoMesFolha(v.DataAdmissao) != 0 &&
        AnoMesFolha(v.DataAdmissao) == AnoMesFolha(v.DataMovimentacao))
        return QStringLiteral("0425");
    const QDate mov = QDateDeData(v.DataMovimentacao);
    const double mesAnterior = mov.isValid() && !SemDataFolha(v.DataMovimentacao) ? DataDeQDate(QDate(mov.year(), mov.month(), 1).addMonths(-1)) : DataNula;
    return ConferirMinimo(v, v.RemuneracaoAnterior, mesAnterior);
}

QString TRegrasFolha::ValidarRemuneracaoRescisao(const TVinculoFolha& v) const {
    if (v.RemuneracaoRescisao > 0 && !SemDataFolha(v.DataDissidio)) return QStringLiteral("0187");
    return ConferirMinimo(v, v.RemuneracaoRescisao, v.DataMovimentacao);
}

QString TRegrasFolha::ValidarRemuneracaoI3(const TVinculoFolha& v) const {
    return TRescisao::RegraRemuneracaoI3(v.CodigoMovimentacao,
                                         v.RemuneracaoAnterior + v.RemuneracaoRescisao + v.AvisoPrevioIndenizado, false);
}

// ---- balance complements -------------------------------------------------------

QString TRegrasFolha::PodeIncluirComplemento(const TVinculoFolha& v) const {
    if (!SemDataFolha(v.DataDissidio) || v.CodigoMovimentacao.trimmed().toUpper() == u"I3") return QStringLiteral("0489");
    return {};
}

QString TRegrasFolha::ValidarCompetencia(const QString& mes, const QString& ano, double dataOpcao, double dataMovimentacao) const {
    const int m = SoDigitos(mes) ? mes.toInt() : -1;
    const int a = SoDigitos(ano) ? ano.toInt() : -1;
    if (m == 0 && a == 0) return {};
    if (m < 1 || m > 12) return QStringLiteral("0034");
    if (a < 0 || ano.size() < 4) return QStringLiteral("0034");
    if (a <= 1966) return QStringLiteral("0102");
    const int anoMes = a * 100 + m;
    const int opcao = AnoMesFolha(dataOpcao);
    const int movimento = AnoMesFolha(dataMovimentacao);
    if (opcao != 0 && anoMes < opcao) return QStringLiteral("0395");
    if (movimento != 0 && anoMes > movimento) return QStringLiteral("0411");
    return {};
}

QString TRegrasFolha::ValidarRemuneracaoCompetencia(int mes, int ano, qint64 remuneracao) const {
    if (mes == 0 && ano == 0 && remuneracao > 0) return QStringLiteral("0355");
    if (remuneracao == 0 && (mes != 0 || ano != 0)) return QStringLiteral("0356");
    return {};
}

double CalcularDepositoComplemento(TReferenciasFolha& referencias, int categoria, double dataOpcao, int ano, int mes,
                                   qint64 remuneracao, bool& semJam) {
    semJam = false;
    const QDate inicio(ano, mes, 1);
    if (!inicio.isValid()) return -1;
    const double m = DataDeQDate(inicio);
    const int anoMes = ano * 100 + mes;
    const double pagamento = static_cast<double>(remuneracao) / 100.0;
    const double aliquota = referencias.AliquotaComplemento(categoria, anoMes);
    double d = Utilitarios.Truncar(2, pagamento * aliquota / 100.0);
    // Currency changes before the real.
    if (anoMes >= 196701 && anoMes <= 198602) d = Utilitarios.Truncar(2, d / 1000.0);
    if (anoMes <= 198812) d = Utilitarios.Truncar(2, d / 1000.0);
    if (anoMes <= 199307) d = Utilitarios.Truncar(2, d / 1000.0);
    if (anoMes <= 199406) d = Utilitarios.Truncar(2, d / 2750.0);
    // JAM only for months already due under the current index table.
    const double g = DataDeQDate(inicio.addMonths(1).addDays(9));
    const QDate edital = QDateDeData(DataEdital);
    if (edital.isValid() && !SemDataFolha(DataEdital)) {
        const double limite = DataDeQDate(QDate(edital.year(), edital.month(), 1).addMonths(1));
        if (g <= limite) {
            const double f = referencias.FatorJam(categoria, m, dataOpcao, DataEdital, semJam);
            if (f > 0) d = d + Utilitarios.Truncar(2, f * d);
        }
    }
    return d;
}

}  // namespace kdvl
