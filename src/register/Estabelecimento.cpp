/*
 * Loads, formats and validates the employer rows of SFGTBG02_EMPRESA that the establishment and
 * the responsible party share. DefinirConsulta sets the column list and table that subclasses
 * extend with their own WHERE clauses. CarregarLinha copies the current row into the fields and
 * into the address, which is created on first use. Each validation clears CodigoMensagem and sets
 * a message code on failure.
 */
#include "register/Estabelecimento.h"

#include "register/ChaveVinculo.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Utilitarios.h"
#include "register/RegrasCadastro.h"

namespace kdvl {
namespace {


// Only uppercase ASCII letters, digits and space pass, so callers uppercase first; accented
// letters and punctuation are refused.
bool SoLetrasDigitosEspaco(const QString& s) {
    for (QChar c : s)
        if (!(c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))) return false;
    return true;
}

// Three equal letters or spaces in a row (digits may repeat).
bool TemRepeticaoTripla(const QString& s) {
    // Examples: "AAA" and three spaces give true; "AAB", "A A" and "111" give false.
    int corrida = 0;
    QChar anterior;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i].toUpper();
        if (i == 0 || c != anterior || c.isDigit())
            corrida = 1;
        else
            ++corrida;
        if (corrida >= 3) return true;
        anterior = c;
    }
    return false;
}

}  // namespace

void NumeroOuNulo(TComandoPreparado& comando, int indice, const QString& texto) {
    // Surrounding spaces are dropped first, so " 12 " is bound as the integer 12.
    const QString t = texto.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (t.isEmpty()) comando.Nulo(indice);
    else if (ok) comando.Inteiro(indice, n);
    else comando.Texto(indice, t);
}

// The virtual call runs TEstabelecimento's own DefinirConsulta, because the derived part does not
// exist yet while this constructor runs.
TEstabelecimento::TEstabelecimento() { DefinirConsulta(); }

TEstabelecimento::~TEstabelecimento() = default;

TEndereco& TEstabelecimento::Endereco() {
    if (!endereco_) endereco_ = std::make_unique<TEndereco>();
    return *endereco_;
}

void TEstabelecimento::DefinirConsulta() {
    // The aliases SIMPLES, FPAS and NU_IBGE are the names TEmpresa::CarregarLinha reads. The
    // trailing space lets Tabelas be appended directly.
    Campos = QStringLiteral(
        "SELECT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO AS NU_INSCRICAO, EMP.NU_SIMPLES AS SIMPLES, EMP.SG_UF  , "
        "EMP.NU_IBGE AS NU_IBGE, EMP.NU_INSS AS FPAS, EMP.DE_LOGRADOURO , EMP.NO_BAIRRO  , EMP.NU_CEP  , "
        "EMP.NO_LOCALIDADE  , EMP.NU_DDD  , EMP.NU_TELEFONE  , EMP.IC_ESTADO_EMPRESA, EMP.NO_CONTATO, "
        "EMP.CO_ENDERECO_VIRTUAL_CONTATO, TRIM(EMP.NO_RAZAO_SOCIAL)AS NO_RAZAO_SOCIAL ");
    Tabelas = QStringLiteral("FROM SFGTBG02_EMPRESA EMP ");
    LimparPropriedades();
}

void TEstabelecimento::LimparPropriedades() {
    TipoInscricao = 0;
    Inscricao.clear();
    RazaoSocial.clear();
    EstadoEmpresa.clear();
    DDD.clear();
    Telefone.clear();
    // The address is cleared only if it has already been created.
    if (endereco_) endereco_->Limpar();
}

// The next Endereco() call then creates a fresh, empty address.
void TEstabelecimento::LiberarPartes() { endereco_.reset(); }

void TEstabelecimento::CarregarLinha() {
    TNegocio::CarregarLinha();
    TipoInscricao = Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
    // The inscription is padded to 14 digits whatever its type: 123 becomes "00000000000123".
    Inscricao = QString::number(Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64()).rightJustified(14, u'0');
    RazaoSocial = Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto().trimmed();
    EstadoEmpresa = Campo(QStringLiteral("IC_ESTADO_EMPRESA")).Texto();
    const TCampo ddd = Campo(QStringLiteral("NU_DDD"));
    DDD = ddd.Nulo() ? QString() : ddd.Texto();
    const TCampo tel = Campo(QStringLiteral("NU_TELEFONE"));
    Telefone = tel.Nulo() ? QString() : tel.Texto();
    TEndereco& e = Endereco();
    e.Logradouro = Campo(QStringLiteral("DE_LOGRADOURO")).Texto().trimmed();
    e.Bairro = Campo(QStringLiteral("NO_BAIRRO")).Texto().trimmed();
    e.Cidade = Campo(QStringLiteral("NO_LOCALIDADE")).Texto().trimmed();
    const TCampo cep = Campo(QStringLiteral("NU_CEP"));
    // Postal codes are kept as numbers: put back the leading zero of São Paulo's.
    e.CEP = cep.Nulo() ? QString() : QString::number(cep.Inteiro64()).rightJustified(8, u'0');
    e.UF = Campo(QStringLiteral("SG_UF")).Texto().trimmed();
}

QString TEstabelecimento::InscricaoFormatada() const {
    const qint64 n = InscricaoNumero();
    // Example: 123 with type 2 gives "000000000123"; any type other than 1 or 2 gives "0".
    if (TipoInscricao == 1) return QString::number(n).rightJustified(14, u'0');
    if (TipoInscricao == 2) return QString::number(n).rightJustified(12, u'0');
    return QStringLiteral("0");
}

QString TEstabelecimento::ChaveSQL(const QString& alias) const {
    // The alias must include its dot ("EMP."); an empty alias gives bare column names for
    // statements on the unaliased table.
    return QStringLiteral("%1NU_TIPO_INSO_EMPRA = %2 AND %1NU_INSCRICAO = %3")
        .arg(alias)
        .arg(TipoInscricao)
        .arg(InscricaoNumero());
}

bool TEstabelecimento::LocalizarPorChave(int tipo, const QString& inscricao) {
    return ConsultarPadrao(Campos + Tabelas +
                           QStringLiteral("WHERE EMP.NU_TIPO_INSO_EMPRA = %1 AND   EMP.NU_INSCRICAO       = %2")
                               .arg(tipo)
                               .arg(inscricao.trimmed().toLongLong()));
}

bool TEstabelecimento::ValidarTipoInscricao() {
    CodigoMensagem.clear();
    CodigoMensagem = TRegrasCadastro::ValidarTipoInscricao(TipoInscricao);
    return CodigoMensagem.isEmpty();
}

bool TEstabelecimento::ValidarInscricao() {
    CodigoMensagem.clear();
    const QString t = Inscricao.trimmed();
    // Blank or non-numeric text is passed to the rules as 0.
    const qint64 n = Utilitarios.EhNumerico(t) && !t.isEmpty() ? t.toLongLong() : 0;
    CodigoMensagem = TRegrasCadastro::ValidarInscricao(TipoInscricao, n);
    return CodigoMensagem.isEmpty();
}

bool TEstabelecimento::ValidarRazaoSocial(bool completo) {
    CodigoMensagem.clear();
    const QString nome = RazaoSocial;
    const QString t = nome.trimmed().toUpper();
    // The leading-space test uses the untrimmed name. Double inner spaces are refused only when
    // completo is true.
    if (nome.isEmpty() || nome.startsWith(u' ') || !SoLetrasDigitosEspaco(t) || TemRepeticaoTripla(t) ||
        (completo && t.contains(QStringLiteral("  "))))
        CodigoMensagem = QStringLiteral("0177");
    return CodigoMensagem.isEmpty();
}

// On success the stored text is trimmed in place; on failure it is left as typed.
bool TEstabelecimento::ValidarTextoEndereco(QString& texto, const QString& codigo) {
    CodigoMensagem.clear();
    const QString u = texto.toUpper();
    const QString t = u.trimmed();
    if (u.isEmpty() || u.startsWith(u' ') || u.contains(QStringLiteral("  ")) || !SoLetrasDigitosEspaco(t) ||
        TemRepeticaoTripla(t))
        CodigoMensagem = codigo;
    else
        texto = texto.trimmed();
    return CodigoMensagem.isEmpty();
}

bool TEstabelecimento::ValidarLogradouro() { return ValidarTextoEndereco(Endereco().Logradouro, QStringLiteral("0096")); }
bool TEstabelecimento::ValidarBairro() { return ValidarTextoEndereco(Endereco().Bairro, QStringLiteral("0095")); }
bool TEstabelecimento::ValidarCidade() { return ValidarTextoEndereco(Endereco().Cidade, QStringLiteral("0094")); }

bool TEstabelecimento::ValidarCEP() {
    CodigoMensagem.clear();
    const QString c = Endereco().CEP;
    bool ok = !c.isEmpty() && c.size() >= 8 && Utilitarios.EhNumerico(c);
    if (ok) {
        static const QStringList proibidos{QStringLiteral("20000000"), QStringLiteral("30000000"),
                                           QStringLiteral("70000000"), QStringLiteral("80000000")};
        // Refused, for example: "11111111" (a single repeated digit) and "00999000" (its first
        // five digits make 999).
        ok = !proibidos.contains(c) && c.count(c[0]) != c.size() && c.left(5).toInt() >= 1000;
    }
    if (!ok) CodigoMensagem = QStringLiteral("0101");
    return ok;
}

bool TEstabelecimento::ValidarUF() {
    CodigoMensagem.clear();
    const QString uf = Endereco().UF.trimmed();
    if (uf.isEmpty())
        CodigoMensagem = QStringLiteral("0132");
    else if (!ExisteNaReferencia(Conexao, QStringLiteral("SG_UF"), QStringLiteral("SFGTBT08_UNIDADE_FEDERACAO"), TextoSQL(uf)))
        CodigoMensagem = QStringLiteral("0133");
    return CodigoMensagem.isEmpty();
}

bool TEstabelecimento::ValidarDDD() {
    CodigoMensagem.clear();
    const QString t = DDD.trimmed();
    bool ok = !t.isEmpty() && Utilitarios.EhNumerico(t) && t.size() <= 4;
    if (ok) {
        // The DDD is normalized to four digits and refused when three or more are zeros: "11"
        // becomes "0011" and passes; "10" becomes "0010" and fails.
        DDD = QString::number(t.toInt()).rightJustified(4, u'0');
        ok = DDD.count(u'0') < 3;
    }
    if (!ok) CodigoMensagem = QStringLiteral("0024");
    return ok;
}

bool TEstabelecimento::ValidarTelefone() {
    CodigoMensagem.clear();
    const QString t = Telefone.trimmed();
    bool ok = Utilitarios.EhNumerico(t);
    // Under 8 digits the number must have exactly 7 and not start with 0. From 8 digits on, the
    // part after the first two must not be all zeros. Finally, without leading zeros it must keep
    // at least 7 digits: "01234567" passes and "00012345" fails.
    if (ok && t.size() < 8) ok = !(t.size() == 7 && t.startsWith(u'0')) && t.size() >= 7;
    if (ok && t.size() >= 8) ok = t.mid(2).toLongLong() != 0;
    if (ok) ok = QString::number(t.toLongLong()).size() > 6;
    if (!ok) CodigoMensagem = QStringLiteral("0128");
    return ok;
}

}  // namespace kdvl
