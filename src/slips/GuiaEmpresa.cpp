/*
 * TGuiaEmpresa maps one row of the totalizing guia table, with its paying establishment
 * (TEmpresa), and writes that row back. DefinirConsulta builds the shared SELECT prefix from
 * Colunas(); each Carregar method appends a WHERE, and CarregarLinha copies the current row into
 * the fields and the establishment. Gravar and GravarProcessamento first ask Existe whether the
 * line is stored, then choose INSERT or UPDATE. AtualizarCodigoBarras and Excluir change the guia
 * and its worker lines in one transaction, and failures leave a code in CodigoMensagem with a
 * false return.
 */
#include "slips/GuiaEmpresa.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "slips/ConsultaEmPartes.h"

#include <QSet>

namespace kdvl {
namespace {

// This message code is set when a write is asked for with an empty line.
const QString kSemCodigoBarras = QStringLiteral("0533");

// A NULL date becomes DataNula in the fields.
double DataOuNula(const TCampo& c) { return c.Nulo() ? DataNula : c.Data(); }
QString TextoOuVazio(const TCampo& c) { return c.Nulo() ? QString() : c.Texto(); }

// A number the statement carries unquoted: its digits, or Null. Anything else
// is quoted, so the engine refuses it instead of reading it as SQL.
QString Numero(const QString& texto) { return NumeroOuNull(texto); }

}  // namespace

// The column order is a contract. Gravar's INSERT lists all 21 columns and supplies values in this
// order. GravarProcessamento's INSERT takes the first 20, which is everything but
// VR_TOTAL_RECOLHIDO. CarregarPorLista accepts only these names as a sort column.
const QStringList& TGuiaEmpresa::Colunas() {
    static const QStringList c{
        QStringLiteral("CO_BARRAS"),       QStringLiteral("NU_IDENTIFICADOR_ARQUIVO"), QStringLiteral("NU_TIPO_INSCRICAO_GUIA"),
        QStringLiteral("NU_INSCRICAO_GUIA"), QStringLiteral("NO_RAZAO_SOCIAL"),        QStringLiteral("DE_LOGRADOURO"),
        QStringLiteral("NU_DDD"),          QStringLiteral("NU_TELEFONE"),              QStringLiteral("NU_CEP"),
        QStringLiteral("NO_BAIRRO"),       QStringLiteral("NO_LOCALIDADE"),            QStringLiteral("SG_UF_GUIA_TOTALIZADORA"),
        QStringLiteral("NU_FPAS_GUIA"),    QStringLiteral("NU_SIMPLES_GUIA"),          QStringLiteral("NU_CNAE_GUIA"),
        QStringLiteral("NU_BANCO"),        QStringLiteral("NU_AGENCIA"),               QStringLiteral("DT_RECOLHIMENTO"),
        QStringLiteral("DT_QUITACAO"),     QStringLiteral("DT_PROCESSAMENTO"),         QStringLiteral("VR_TOTAL_RECOLHIDO"),
    };
    return c;
}

// The qualified call runs this class's DefinirConsulta and not an override, since it runs during
// construction.
TGuiaEmpresa::TGuiaEmpresa() : empresa_(std::make_unique<TEmpresa>()) { TGuiaEmpresa::DefinirConsulta(); }

TGuiaEmpresa::~TGuiaEmpresa() = default;

void TGuiaEmpresa::DefinirConsulta() {
    CodigoBarras.clear();
    Banco.clear();
    Agencia.clear();
    DataProcessamento = DataQuitacao = DataRecolhimento = DataNula;
    ValorTotalRecolhido = 0;
    QStringList campos;
    for (const QString& c : Colunas()) campos << QStringLiteral("GUIAEMP.") + c;
    // Campos and Tabelas each end with a space, so a WHERE clause can be appended directly.
    Campos = QStringLiteral("SELECT ") + campos.join(QStringLiteral(", ")) + u' ';
    Tabelas = QStringLiteral("FROM SFGTBG08_GUIA_TOTALIZADORA GUIAEMP ");
}

void TGuiaEmpresa::CarregarLinha() {
    // The base class loads first, and the fields below read from the current row.
    TNegocio::CarregarLinha();
    CodigoBarras = Campo(QStringLiteral("CO_BARRAS")).Texto();
    IdentificadorArquivo = Campo(QStringLiteral("NU_IDENTIFICADOR_ARQUIVO")).Texto();
    Banco = TextoOuVazio(Campo(QStringLiteral("NU_BANCO")));
    Agencia = TextoOuVazio(Campo(QStringLiteral("NU_AGENCIA")));
    DataRecolhimento = DataOuNula(Campo(QStringLiteral("DT_RECOLHIMENTO")));
    DataQuitacao = DataOuNula(Campo(QStringLiteral("DT_QUITACAO")));
    DataProcessamento = DataOuNula(Campo(QStringLiteral("DT_PROCESSAMENTO")));
    ValorTotalRecolhido = Campo(QStringLiteral("VR_TOTAL_RECOLHIDO")).Real();

    TEmpresa& e = Empresa();
    e.TipoInscricao = Campo(QStringLiteral("NU_TIPO_INSCRICAO_GUIA")).Inteiro();
    // The numeric inscription is padded to 14 digits; for example, 1234 becomes 00000000001234.
    e.Inscricao = QString::number(Campo(QStringLiteral("NU_INSCRICAO_GUIA")).Inteiro64()).rightJustified(14, u'0');
    e.RazaoSocial = Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto();
    e.DDD = TextoOuVazio(Campo(QStringLiteral("NU_DDD")));
    e.Telefone = TextoOuVazio(Campo(QStringLiteral("NU_TELEFONE")));
    e.FPAS = TextoOuVazio(Campo(QStringLiteral("NU_FPAS_GUIA")));
    e.Simples = Campo(QStringLiteral("NU_SIMPLES_GUIA")).Inteiro();
    e.CNAE = TextoOuVazio(Campo(QStringLiteral("NU_CNAE_GUIA")));
    TEndereco& end = e.Endereco();
    end.Logradouro = Campo(QStringLiteral("DE_LOGRADOURO")).Texto();
    const TCampo cep = Campo(QStringLiteral("NU_CEP"));
    // A NULL CEP stays empty rather than becoming eight zeros.
    end.CEP = cep.Nulo() ? QString() : QString::number(cep.Inteiro64()).rightJustified(8, u'0');
    end.Bairro = Campo(QStringLiteral("NO_BAIRRO")).Texto();
    end.Cidade = Campo(QStringLiteral("NO_LOCALIDADE")).Texto();
    end.UF = Campo(QStringLiteral("SG_UF_GUIA_TOTALIZADORA")).Texto();
}

bool TGuiaEmpresa::CarregarPorCodigoBarras() {
    return ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE GUIAEMP.CO_BARRAS = ") + TextoSQL(CodigoBarras));
}

// Fails with kCodigoErroBanco, before any query runs, on an empty list or on a sort column outside
// Colunas(). The column is compared trimmed and upper-cased, so "co_barras " is accepted.
bool TGuiaEmpresa::CarregarPorLista(const TListaDadoEmpresa& lista, const QString& colunaOrdem) {
    CodigoMensagem.clear();
    const QString ordem = colunaOrdem.trimmed().toUpper();
    if (lista.empty() || (!ordem.isEmpty() && !Colunas().contains(ordem))) {
        CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    // Each line once: the same guia chosen twice is one row.
    QStringList linhas;
    // Deduplication works on the quoted literal, which is exactly what goes into the IN list.
    QSet<QString> vistas;
    for (const TDadoEmpresa& d : lista) {
        const QString literal = TextoSQL(d.CodigoBarras);
        if (!vistas.contains(literal)) {
            vistas.insert(literal);
            linhas << literal;
        }
    }
    try {
        // The IN list is cut into parts of kItensPorConsulta, and the joined, optionally sorted
        // rows replace the object's data set.
        AtribuirDataSet(ConsultarEmPartes(
            *Conexao, linhas,
            [this](const QStringList& parte) {
                return Campos + Tabelas + QStringLiteral("WHERE GUIAEMP.CO_BARRAS IN (") + parte.join(u',') + u')';
            },
            ordem));
        Primeiro();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    // Success means an empty message code, whether or not any row came back.
    return CodigoMensagem.isEmpty();
}

bool TGuiaEmpresa::CarregarPorIdentificadorArquivo() {
    if (!ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE GUIAEMP.NU_IDENTIFICADOR_ARQUIVO = ") +
                         TextoSQL(IdentificadorArquivo)))
        return false;
    // A file with no guias is reported as false, the same as a failed query.
    return Quantidade() > 0;
}

std::unique_ptr<TConjuntoDados> TGuiaEmpresa::ObterLinhasArquivo(const QString& identificador) {
    // A blank identifier gets nullptr rather than an empty result set, so callers must check for
    // it.
    if (identificador.trimmed().isEmpty()) return nullptr;
    // The file's lines come back in NU_LINHA order.
    return Conexao->Consultar(
        QStringLiteral("SELECT DE_LINHA_ARQUIVO FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
        TextoSQL(identificador) + QStringLiteral(" ORDER BY NU_LINHA"));
}

bool TGuiaEmpresa::Existe(bool* existe) {
    try {
        const auto ds = Conexao->Consultar(QStringLiteral("SELECT CO_BARRAS FROM SFGTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ") +
                                           TextoSQL(CodigoBarras));
        *existe = ds->Quantidade() > 0;
        return true;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

// NU_TIPO_INSCRICAO_GUIA .. NU_CNAE_GUIA, in the order of Colunas().
QString TGuiaEmpresa::ValoresPagador() const {
    // Thirteen values are produced. The inscription and Simples go unquoted, the free-text fields
    // go through TextoSQL, and the digit fields go through Numero.
    const TEmpresa& e = *empresa_;
    TEmpresa& m = *empresa_;
    const TEndereco& end = m.Endereco();
    return QString::number(e.TipoInscricao) + u',' + e.InscricaoFormatada() + u',' + TextoSQL(e.RazaoSocial) + u',' +
           TextoSQL(end.Logradouro) + u',' + Numero(e.DDD) + u',' + Numero(e.Telefone) + u',' + Numero(end.CEP) + u',' +
           TextoSQL(end.Bairro) + u',' + TextoSQL(end.Cidade) + u',' + TextoSQL(end.UF) + u',' + Numero(e.FPAS) + u',' +
           QString::number(e.Simples) + u',' + Numero(e.CNAE);
}

bool TGuiaEmpresa::Gravar() {
    CodigoMensagem.clear();
    // The line is trimmed in place, so the existence check, the stored key and the WHERE all use
    // the trimmed form.
    CodigoBarras = CodigoBarras.trimmed();
    // An empty line used to fall into the UPDATE of nothing and report success.
    if (CodigoBarras.isEmpty()) {
        CodigoMensagem = kSemCodigoBarras;
        return false;
    }
    bool existe = false;
    // A failed existence check has already set CodigoMensagem.
    if (!Existe(&existe)) return false;
    const TEmpresa& e = *empresa_;
    const TEndereco& end = empresa_->Endereco();
    QString sql;
    if (!existe) {
        // The insert leaves NU_BANCO and NU_AGENCIA NULL, while GravarProcessamento is the method
        // that writes them.
        sql = QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (") + Colunas().join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + TextoSQL(CodigoBarras) + u',' + TextoSQL(IdentificadorArquivo) + u',' +
              ValoresPagador() + QStringLiteral(",Null,Null,") + DataSQL(DataRecolhimento) + u',' + DataSQL(DataQuitacao) +
              u',' + DataSQL(DataProcessamento) + u',' + MoedaSQL(ValorTotalRecolhido) + u')';
    } else {
        // The update rewrites every column except the line and the file, and it also sets bank and
        // agency back to NULL.
        sql = QStringLiteral("UPDATE SFGTBG08_GUIA_TOTALIZADORA SET ") +
              QStringLiteral("NU_TIPO_INSCRICAO_GUIA = ") + QString::number(e.TipoInscricao) +
              QStringLiteral(", NU_INSCRICAO_GUIA = ") + e.InscricaoFormatada() +
              QStringLiteral(", NO_RAZAO_SOCIAL = ") + TextoSQL(e.RazaoSocial) +
              QStringLiteral(", DE_LOGRADOURO = ") + TextoSQL(end.Logradouro) +
              QStringLiteral(", NU_DDD = ") + Numero(e.DDD) + QStringLiteral(", NU_TELEFONE = ") + Numero(e.Telefone) +
              QStringLiteral(", NU_CEP = ") + Numero(end.CEP) + QStringLiteral(", NO_BAIRRO = ") + TextoSQL(end.Bairro) +
              QStringLiteral(", NO_LOCALIDADE = ") + TextoSQL(end.Cidade) +
              QStringLiteral(", SG_UF_GUIA_TOTALIZADORA = ") + TextoSQL(end.UF) +
              QStringLiteral(", NU_FPAS_GUIA = ") + Numero(e.FPAS) + QStringLiteral(", NU_SIMPLES_GUIA = ") +
              QString::number(e.Simples) + QStringLiteral(", NU_CNAE_GUIA = ") + Numero(e.CNAE) +
              QStringLiteral(", NU_BANCO = Null, NU_AGENCIA = Null") +
              QStringLiteral(", DT_RECOLHIMENTO = ") + DataSQL(DataRecolhimento) +
              QStringLiteral(", DT_QUITACAO = ") + DataSQL(DataQuitacao) +
              QStringLiteral(", DT_PROCESSAMENTO = ") + DataSQL(DataProcessamento) +
              QStringLiteral(", VR_TOTAL_RECOLHIDO = ") + MoedaSQL(ValorTotalRecolhido) +
              QStringLiteral(" WHERE CO_BARRAS = ") + TextoSQL(CodigoBarras);
    }
    // Any result of 0 or more counts as success.
    return ExecutarPadrao(sql) >= 0;
}

bool TGuiaEmpresa::GravarProcessamento() {
    CodigoMensagem.clear();
    CodigoBarras = CodigoBarras.trimmed();
    if (CodigoBarras.isEmpty()) {
        CodigoMensagem = kSemCodigoBarras;
        return false;
    }
    // A processed guia always names its bank and agency.
    if (Banco.trimmed().isEmpty() || Agencia.trimmed().isEmpty()) {
        // This message code is set when the bank or the agency is blank.
        CodigoMensagem = QStringLiteral("0442");
        return false;
    }
    bool existe = false;
    if (!Existe(&existe)) return false;
    QString sql;
    // A stored guia keeps its pagador and its total; only bank, agency and the three dates change.
    if (existe) {
        sql = QStringLiteral("UPDATE SFGTBG08_GUIA_TOTALIZADORA SET NU_BANCO = ") + Numero(Banco) +
              QStringLiteral(", NU_AGENCIA = ") + Numero(Agencia) + QStringLiteral(", DT_RECOLHIMENTO = ") +
              DataSQL(DataRecolhimento) + QStringLiteral(", DT_QUITACAO = ") + DataSQL(DataQuitacao) +
              QStringLiteral(", DT_PROCESSAMENTO = ") + DataSQL(DataProcessamento) +
              QStringLiteral(" WHERE CO_BARRAS = ") + TextoSQL(CodigoBarras);
    } else {
        // A new guia is inserted with the first 20 columns, which leaves VR_TOTAL_RECOLHIDO out of
        // the statement.
        sql = QStringLiteral("INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (") + Colunas().mid(0, 20).join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + TextoSQL(CodigoBarras) + u',' + TextoSQL(IdentificadorArquivo) + u',' +
              ValoresPagador() + u',' + Numero(Banco) + u',' + Numero(Agencia) + u',' + DataSQL(DataRecolhimento) + u',' +
              DataSQL(DataQuitacao) + u',' + DataSQL(DataProcessamento) + u')';
    }
    return ExecutarPadrao(sql) >= 0;
}

bool TGuiaEmpresa::AtualizarCodigoBarras(const QString& linhaAtual, const QString& linhaNova, double total) {
    // The worker lines follow their guia to the new line.
    CodigoMensagem.clear();
    try {
        // Both tables change in one transaction, and a throw skips Confirmar.
        TTransacao transacao(*Conexao);
        Conexao->Executar(QStringLiteral("UPDATE SFGTBG08_GUIA_TOTALIZADORA SET CO_BARRAS = ") + TextoSQL(linhaNova) +
                          QStringLiteral(", VR_TOTAL_RECOLHIDO = ") + MoedaSQL(total) +
                          QStringLiteral(" WHERE CO_BARRAS = ") + TextoSQL(linhaAtual));
        // Without this second update the worker lines would keep the old line, and Excluir, which
        // finds worker lines through their guia's line, could no longer reach them.
        Conexao->Executar(QStringLiteral("UPDATE SFGTBG09_GUIA_INDIVIDUAL SET CO_BARRAS = ") + TextoSQL(linhaNova) +
                          QStringLiteral(" WHERE CO_BARRAS = ") + TextoSQL(linhaAtual));
        transacao.Confirmar();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

// clausulaWhere must start with WHERE and name columns of SFGTBG08_GUIA_TOTALIZADORA unqualified,
// since it is used both inside the subquery and in the final delete.
bool TGuiaEmpresa::Excluir(const QString& clausulaWhere) {
    CodigoMensagem.clear();
    try {
        TTransacao transacao(*Conexao);
        // The worker lines have no key tying them to their guia: delete them first, together.
        Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS IN "
                                         "(SELECT CO_BARRAS FROM SFGTBG08_GUIA_TOTALIZADORA ") +
                          clausulaWhere + u')');
        // This delete must come second. Deleting the guias first would leave the subquery above
        // with nothing to match, so the worker lines would stay behind.
        Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG08_GUIA_TOTALIZADORA ") + clausulaWhere);
        transacao.Confirmar();
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
    }
    return CodigoMensagem.isEmpty();
}

bool TGuiaEmpresa::ExcluirPorCodigoBarras() {
    // The stored CodigoBarras is used as it stands; this method does not trim it.
    return Excluir(QStringLiteral("WHERE CO_BARRAS = ") + TextoSQL(CodigoBarras));
}

bool TGuiaEmpresa::ExcluirPorIdentificadorArquivo(const QString& identificador) {
    return Excluir(QStringLiteral("WHERE NU_IDENTIFICADOR_ARQUIVO = ") + TextoSQL(identificador));
}

}  // namespace kdvl
