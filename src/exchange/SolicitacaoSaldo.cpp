/*
 * Lists establishments and their terminated links from the database and turns the chosen links
 * into element "40" records. From those records it writes a balance request: a header, an
 * establishment line whenever the establishment changes, one worker line per element, and a
 * trailer with the establishment count. SolicitarSaldo hands SalvarComEnvelope three steps in
 * order. GerarLinhas sets IdentificadorArquivo and the counts. RegistrarSolicitacao inserts the
 * protocol, establishment and worker rows with the same grouping. EmpacotarSolicitacao writes the
 * envelope. Both grouping passes compare only consecutive records, so the caller's order decides
 * how many establishment lines appear.
 */
#include "exchange/SolicitacaoSaldo.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/Utilitarios.h"
#include "core/Transacao.h"
#include "exchange/IdentificadorArquivo.h"
#include "exchange/LeiauteSolicitacao.h"
#include "register/ChaveVinculo.h"

#include <algorithm>

namespace kdvl {
namespace {

// Zero-padded to six digits: 7 gives "000007".
QString Sequencia(int n) { return QString::number(n).rightJustified(6, u'0'); }


// The establishment of an element, compared by type and number: a CNPJ and a
// CEI with the same digits are two establishments.
struct TChaveEmpresa {
    // Trimmed type text, as the record holds it.
    QString tipo;
    // A default key has -1 here, while a record yields 0 or more, so a fresh key never matches a
    // record's key.
    qint64 inscricao = -1;
    // Equal only when both type and number match.
    bool operator==(const TChaveEmpresa&) const = default;
};
// Non-digits are removed before conversion, so masked and bare forms of one number give the same
// key.
TChaveEmpresa ChaveEmpresa(const TRegRegistro& r) { return {r.TipoInscricao.trimmed(), Utilitarios.SoDigitos(r.Inscricao).toLongLong()}; }

// Only type "40" elements are workers; GerarLinhas, RegistrarSolicitacao and SolicitarSaldo skip
// or test everything else through this.
bool EhTrabalhador(const TRegRegistro& r) { return r.TipoRegistro == u"40"; }

}  // namespace

// Establishments in state E or A, ordered by name, then type, then number. The number is
// zero-padded to 14 digits whatever the type.
std::vector<TEmpresaSolicitacao> ListarEmpresasSolicitacao() {
    std::vector<TEmpresaSolicitacao> empresas;
    auto ds = BancoDados->Consultar(QStringLiteral(
        "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL FROM SFGTBG02_EMPRESA "
        "WHERE IC_ESTADO_EMPRESA IN ('E', 'A') ORDER BY NO_RAZAO_SOCIAL, NU_TIPO_INSO_EMPRA, NU_INSCRICAO"));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TEmpresaSolicitacao e;
        e.TipoInscricao = ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
        e.Inscricao = QString::number(ds->Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64()).rightJustified(14, u'0');
        e.RazaoSocial = ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto().trimmed();
        empresas.push_back(std::move(e));
    }
    return empresas;
}

// The inner join with SFGTBG06 keeps only links that have a termination row matched on all five
// key columns; the other joins bring in the worker's and the establishment's names. Both filter
// values enter the SQL through QString::number, and a registration with no digits becomes 0.
std::vector<TVinculoSolicitacao> ListarVinculosSolicitacao(int tipo, const QString& inscricao) {
    std::vector<TVinculoSolicitacao> vinculos;
    auto ds = BancoDados->Consultar(QStringLiteral(
        "SELECT V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS, V.NU_CATEGORIA, V.DT_ADMISSAO_VINCULO, "
        "V.IC_ESTADO_MOVIMENTO, T.NO_EMPREGADO, E.NO_RAZAO_SOCIAL "
        "FROM SFGTBG04_VINCULO_EMPREGATICIO V "
        "JOIN SFGTBG06_INFORMACAO_RESCISAO R ON R.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND R.NU_INSCRICAO = V.NU_INSCRICAO "
        "AND R.NU_PIS = V.NU_PIS AND R.NU_CATEGORIA = V.NU_CATEGORIA AND R.DT_ADMISSAO_VINCULO = V.DT_ADMISSAO_VINCULO "
        "JOIN SFGTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS "
        "JOIN SFGTBG02_EMPRESA E ON E.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND E.NU_INSCRICAO = V.NU_INSCRICAO "
        "WHERE V.NU_TIPO_INSO_EMPRA = %1 AND V.NU_INSCRICAO = %2 "
        "ORDER BY T.NO_EMPREGADO, V.NU_PIS, V.NU_CATEGORIA, V.DT_ADMISSAO_VINCULO")
                                         .arg(QString::number(tipo), QString::number(Utilitarios.SoDigitos(inscricao).toLongLong())));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TVinculoSolicitacao v;
        v.TipoInscricao = ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
        v.Inscricao = QString::number(ds->Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64()).rightJustified(14, u'0');
        v.Pis = QString::number(ds->Campo(QStringLiteral("NU_PIS")).Inteiro64()).rightJustified(11, u'0');
        v.Categoria = ds->Campo(QStringLiteral("NU_CATEGORIA")).Inteiro();
        v.Admissao = ds->Campo(QStringLiteral("DT_ADMISSAO_VINCULO")).Data();
        const TCampo estado = ds->Campo(QStringLiteral("IC_ESTADO_MOVIMENTO"));
        // A null movement state reads as 0.
        v.EstadoMovimento = estado.Nulo() ? 0 : estado.Inteiro();
        v.Nome = ds->Campo(QStringLiteral("NO_EMPREGADO")).Texto().trimmed();
        v.RazaoSocial = ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto().trimmed();
        vinculos.push_back(std::move(v));
    }
    return vinculos;
}

// The category is zero-padded to two digits, so 3 becomes "03", and the admission date is
// formatted with "ddmmyyyy". GerarLinhas strips both back to digits. Nome carries the
// establishment's razão social, which RegistrarSolicitacao stores on the establishment row.
TRegRegistro RegistroSolicitacao(const TVinculoSolicitacao& v) {
    TRegRegistro r;
    r.TipoRegistro = QStringLiteral("40");
    r.TipoInscricao = QString::number(v.TipoInscricao);
    r.Inscricao = v.Inscricao;
    r.Nome = v.RazaoSocial;
    r.Pis = v.Pis;
    r.Categoria = QString::number(v.Categoria).rightJustified(2, u'0');
    r.DataAdmissao = FormatarDataHora(QStringLiteral("ddmmyyyy"), v.Admissao);
    r.NomeEmpregado = v.Nome;
    return r;
}

// The responsible party is loaded only here; SolicitarSaldo tests the TipoInscricao loaded at
// construction.
TSolicitacaoSaldoRecisorio::TSolicitacaoSaldoRecisorio() {
    Protocolo.TipoArquivo = taSolicitacaoSaldo;
    Responsavel.CarregarResponsavel();
}

// Both counts are reset first, so they always describe this call's lines.
QStringList TSolicitacaoSaldoRecisorio::GerarLinhas(const TArrRegRegistro& registros, const QDateTime& momento) {
    QStringList linhas;
    QuantidadeEmpresas = 0;
    QuantidadeTrabalhadores = 0;

    TEscritorRegistro cabecalho(LeiauteSaldoCabecalho());
    cabecalho.Numero(QStringLiteral("TipoInscricao"), Responsavel.TipoInscricao)
        .Texto(QStringLiteral("Inscricao"), Responsavel.InscricaoFormatada())
        .Data(QStringLiteral("DataSolicitacao"), DataDeQDate(momento.date()))
        .Texto(kCampoSequenciaSolicitacao, Sequencia(1));
    // The identifier is derived from the header's leading kBaseIdentificadorSaldo characters
    // before it is written into that header.
    IdentificadorArquivo = GerarIdentificadorArquivo(cabecalho.Linha().left(kBaseIdentificadorSaldo), momento);
    cabecalho.Texto(QStringLiteral("IdentificadorArquivo"), IdentificadorArquivo);
    linhas << cabecalho.Linha();

    TChaveEmpresa anterior;
    for (const TRegRegistro& r : registros) {
        if (!EhTrabalhador(r)) continue;
        const TChaveEmpresa chave = ChaveEmpresa(r);
        // A new establishment line opens for the first worker and whenever type or number differs
        // from the previous worker's. Workers of A, A, B, A give A, w, w, B, w, A, w, and
        // QuantidadeEmpresas becomes 3.
        if (QuantidadeTrabalhadores == 0 || !(chave == anterior)) {
            TEscritorRegistro empresa(LeiauteSaldoEmpresa());
            empresa.Texto(QStringLiteral("TipoInscricao"), r.TipoInscricao.trimmed())
                .Texto(QStringLiteral("Inscricao"), Utilitarios.SoDigitos(r.Inscricao))
                .Texto(kCampoSequenciaSolicitacao, Sequencia(static_cast<int>(linhas.size()) + 1));
            linhas << empresa.Linha();
            ++QuantidadeEmpresas;
            anterior = chave;
        }
        TEscritorRegistro trabalhador(LeiauteSaldoTrabalhador());
        trabalhador.Texto(QStringLiteral("TipoInscricao"), r.TipoInscricao.trimmed())
            .Texto(QStringLiteral("Inscricao"), Utilitarios.SoDigitos(r.Inscricao))
            .Texto(QStringLiteral("Pis"), Utilitarios.SoDigitos(r.Pis))
            .Texto(QStringLiteral("Categoria"), Utilitarios.SoDigitos(r.Categoria))
            .Texto(QStringLiteral("DataAdmissao"), Utilitarios.SoDigitos(r.DataAdmissao))
            .Texto(kCampoSequenciaSolicitacao, Sequencia(static_cast<int>(linhas.size()) + 1));
        linhas << trabalhador.Linha();
        ++QuantidadeTrabalhadores;
    }

    TEscritorRegistro trailer(LeiauteSaldoTrailer());
    // The trailer carries the establishment count, not the worker count.
    trailer.Numero(QStringLiteral("QuantidadeEmpresas"), QuantidadeEmpresas)
        .Texto(kCampoSequenciaSolicitacao, Sequencia(static_cast<int>(linhas.size()) + 1));
    linhas << trailer.Linha();
    return linhas;
}

// Mirrors GerarLinhas' grouping through its own first flag, so the establishment rows match the
// establishment lines one to one.
bool TSolicitacaoSaldoRecisorio::RegistrarSolicitacao(const QString& identificador, const QString& caminho,
                                                      const TArrRegRegistro& registros, double dataGeracao) {
    TTransacao transacao(*Conexao);
    Protocolo.IdentificadorArquivo = identificador;
    Protocolo.TipoArquivo = taSolicitacaoSaldo;
    Protocolo.NomeArquivo = caminho;
    Protocolo.DataGeracao = dataGeracao;
    // Every insert must succeed: one failure anywhere spoils the request.
    bool ok = Protocolo.Incluir();
    TChaveEmpresa anterior;
    bool primeiro = true;
    for (const TRegRegistro& r : registros) {
        // Checked before the type test, so the first failure ends the loop at once.
        if (!ok) break;
        if (!EhTrabalhador(r)) continue;
        const int tipo = r.TipoInscricao.trimmed().toInt();
        const QString inscricao = Utilitarios.SoDigitos(r.Inscricao);
        const TChaveEmpresa chave = ChaveEmpresa(r);
        if (primeiro || !(chave == anterior)) {
            // The establishment row carries the razão social from r.Nome, with no date and no
            // line.
            ok = Protocolo.IncluirEnvioEmpresa(identificador, tipo, DataNula, QString(), 0, r.Nome, inscricao);
            anterior = chave;
            primeiro = false;
            if (!ok) break;
        }
        ok = Protocolo.IncluirEnvioEmpregado(identificador, tipo, 0, QString(), DataNula, r.NomeEmpregado,
                                             Utilitarios.SoDigitos(r.Pis), inscricao, Utilitarios.SoDigitos(r.Categoria).toInt(),
                                             ConverterData(Utilitarios.SoDigitos(r.DataAdmissao), false));
    }
    // Confirmar is reached only when every insert succeeded.
    if (ok) transacao.Confirmar();
    return ok;
}

TCamposEnvelope TSolicitacaoSaldoRecisorio::CamposEnvelope(const QString& identificador) const {
    return CamposEnvelopeSolicitacao(taSolicitacaoSaldo, Responsavel, identificador);
}

bool TSolicitacaoSaldoRecisorio::EmpacotarSolicitacao(const QString& caminhoEnvelope, const QString& identificador,
                                                      const QStringList& linhas) {
    return GravarEnvelopeSolicitacao(caminhoEnvelope, kArquivoSolicitacaoSaldo, linhas, CamposEnvelope(identificador),
                                     &CodigoMensagem);
}

// Resets the identifier and counts so a failed call reports none from an earlier one. A blank path
// returns false with no code. No element "40", or a zero responsible type, refuses with 0088
// before any line is written.
bool TSolicitacaoSaldoRecisorio::SolicitarSaldo(const QString& caminhoEnvelope, const TArrRegRegistro& registros) {
    CodigoMensagem.clear();
    IdentificadorArquivo.clear();
    QuantidadeEmpresas = 0;
    QuantidadeTrabalhadores = 0;
    if (caminhoEnvelope.trimmed().isEmpty()) return false;
    if (std::none_of(registros.begin(), registros.end(), EhTrabalhador) || Responsavel.TipoInscricao == 0) {
        CodigoMensagem = QStringLiteral("0088");
        return false;
    }

    QStringList linhas;
    QDateTime momento;
    return SalvarComEnvelope(
        Conexao, caminhoEnvelope, IdentificadorArquivo,
        [&] {
            // The moment is captured once and reused by the register step, so the generation time
            // matches the header date.
            momento = MomentoSolicitacao(Relogio);
            linhas = GerarLinhas(registros, momento);
            return true;
        },
        [&] { return RegistrarSolicitacao(IdentificadorArquivo, caminhoEnvelope, registros, DataHoraDeQDateTime(momento)); },
        [&] { return EmpacotarSolicitacao(caminhoEnvelope, IdentificadorArquivo, linhas); });
}

}  // namespace kdvl
