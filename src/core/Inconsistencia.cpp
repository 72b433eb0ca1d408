/*
 * Reads and writes the rows of the file inconsistency log. Preencher copies one
 * TDadosInconsistencia into the fields. Incluir checks that the message number has a row in
 * SFGTBT13_MENSAGEM_SISTEMA, then runs the INSERT that ComandoInclusao builds as one literal text,
 * each value quoted and cut to its column by the helpers above. Listar joins the Campos and
 * Tabelas that DefinirConsulta sets with a filter on the kind in FiltroArquivo. CarregarLinha
 * copies each row it reads back into the same fields, with the admission date turned back into
 * ddMMyyyy, the form Preencher takes.
 */
#include "core/Inconsistencia.h"

#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"

namespace kdvl {
namespace {

// The log keeps the row even when a name is longer than its column: a lost
// inconsistency would hide the fault it reports.
QString AspasCortado(const QString& texto, int tamanho) { return AspasSQL(texto.left(tamanho)); }

// The registration, PIS and category columns keep the text as read (the very
// fault being logged is often a value that is not a number), cut to the column.
QString TextoCortado(const QString& texto, int tamanho) { return AspasSQL(texto.trimmed().left(tamanho)); }
// In the INSERT below only the company registration goes through this, so a blank one is stored as
// Null while the other TextoCortado columns store an empty quoted text.
QString TextoOuNull(const QString& texto, int tamanho) {
    return texto.trimmed().isEmpty() ? QStringLiteral("Null") : TextoCortado(texto, tamanho);
}

// "ddmmyyyy" (or already dd/mm/yyyy). Blank, all zeros or not a calendar date: NULL.
QString DataAdmissaoSQL(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QStringLiteral("NULL");
    // Zeros of any length, such as "0" or "00000000", mean no date, even when the text is neither
    // 8 nor 10 characters long.
    bool soZeros = true;
    for (QChar c : t)
        if (c != u'0') soZeros = false;
    if (soZeros) return QStringLiteral("NULL");
    QDate d;
    if (t.size() == 8) {
        bool digitos = true;
        for (QChar c : t)
            if (c < u'0' || c > u'9') digitos = false;
        // Day, month and year are cut from fixed places: "15032021" gives QDate(2021, 3, 15),
        // while "31022021" gives an invalid date and so NULL. Any non-digit among the 8 characters
        // leaves d invalid.
        if (digitos) d = QDate(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    } else if (t.size() == 10) {
        // Only the slashed form with two-digit day and month is read; "1/3/2021" has 8 characters,
        // fails the digit test above and gives NULL.
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    }
    if (!d.isValid()) return QStringLiteral("NULL");
    // The valid date becomes the program's date value, which DataSQL writes by default as the date
    // alone, 'yyyy-MM-dd'.
    return DataSQL(DataDeQDate(d));
}

// The column list ends in a space because Listar joins it directly to kTabelas, the WHERE and the
// ORDER BY texts.
const QString kColunas = QStringLiteral(
    "SELECT ARQ.NU_ARQUIVO, ARQ.CO_REGISTRO, ARQ.NU_LINHA_ERRO, ARQ.NU_MENSAGEM, ERRO.DE_MENSAGEM, "
    "ARQ.DE_CONTEUDO_CAMPO, ARQ.NU_TIPO_INSCRICAO_EMPRESA, ARQ.NU_INSCRICAO_EMPRESA, "
    "ARQ.NU_TIPO_INSCRICAO_RSPNL_INCNA, ARQ.NU_INSCRICAO_RSPNL_INCNA, ARQ.CO_PIS_INCONSISTENCIA, "
    "ARQ.NO_EMPREGADO, ARQ.DT_ADMISSAO_INCONSISTENCIA, ARQ.CO_CATEGORIA_INCONSISTENCIA, ARQ.NU_INCONSISTENCIA, "
    "ARQ.NO_RAZAO_SOCIAL_RSPNL_INCNA, ARQ.NO_RAZAO_SOCIAL ");
// The LEFT JOIN keeps a row whose message number has no row in the message table; its DE_MENSAGEM
// then comes from a null column.
const QString kTabelas = QStringLiteral(
    "FROM SFGTBG18_INCONSISTENCIA_ARQUIVO ARQ "
    "LEFT JOIN SFGTBT13_MENSAGEM_SISTEMA ERRO ON ERRO.NU_MENSAGEM = ARQ.NU_MENSAGEM ");

}  // namespace

// The query texts are set once here, so Listar works on a new object.
TInconsistencia::TInconsistencia() { DefinirConsulta(); }

void TInconsistencia::DefinirConsulta() {
    Campos = kColunas;
    Tabelas = kTabelas;
}

// Every row field is reset except FiltroArquivo, so a listing filter survives the clearing that
// Listar and Preencher do.
void TInconsistencia::Limpar() {
    NumeroInconsistencia = 0;
    NumeroMensagem = 0;
    TipoArquivo = 0;
    CodigoRegistro.clear();
    LinhaErro = 0;
    ConteudoCampo.clear();
    TipoInscricaoResponsavel.clear();
    InscricaoResponsavel.clear();
    NomeResponsavel.clear();
    TipoInscricaoEmpresa.clear();
    InscricaoEmpresa.clear();
    RazaoSocial.clear();
    Pis.clear();
    DataAdmissao.clear();
    Categoria.clear();
    NomeEmpregado.clear();
    DescricaoMensagem.clear();
}

void TInconsistencia::CarregarLinha() {
    TNegocio::CarregarLinha();
    NumeroInconsistencia = Campo(QStringLiteral("NU_INCONSISTENCIA")).Inteiro();
    NumeroMensagem = Campo(QStringLiteral("NU_MENSAGEM")).Inteiro();
    TipoArquivo = Campo(QStringLiteral("NU_ARQUIVO")).Inteiro();
    CodigoRegistro = Campo(QStringLiteral("CO_REGISTRO")).Texto();
    LinhaErro = Campo(QStringLiteral("NU_LINHA_ERRO")).Inteiro();
    ConteudoCampo = Campo(QStringLiteral("DE_CONTEUDO_CAMPO")).Texto();
    TipoInscricaoResponsavel = Campo(QStringLiteral("NU_TIPO_INSCRICAO_RSPNL_INCNA")).Texto();
    InscricaoResponsavel = Campo(QStringLiteral("NU_INSCRICAO_RSPNL_INCNA")).Texto();
    NomeResponsavel = Campo(QStringLiteral("NO_RAZAO_SOCIAL_RSPNL_INCNA")).Texto();
    TipoInscricaoEmpresa = Campo(QStringLiteral("NU_TIPO_INSCRICAO_EMPRESA")).Texto();
    InscricaoEmpresa = Campo(QStringLiteral("NU_INSCRICAO_EMPRESA")).Texto();
    RazaoSocial = Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto();
    Pis = Campo(QStringLiteral("CO_PIS_INCONSISTENCIA")).Texto();
    const TCampo admissao = Campo(QStringLiteral("DT_ADMISSAO_INCONSISTENCIA"));
    // A null date becomes an empty text, the form DataAdmissaoSQL turns back into NULL when the
    // row is written again.
    DataAdmissao = admissao.Nulo() ? QString() : QDateDeData(admissao.Data()).toString(QStringLiteral("ddMMyyyy"));
    Categoria = Campo(QStringLiteral("CO_CATEGORIA_INCONSISTENCIA")).Texto();
    NomeEmpregado = Campo(QStringLiteral("NO_EMPREGADO")).Texto();
    DescricaoMensagem = Campo(QStringLiteral("DE_MENSAGEM")).Texto();
}

bool TInconsistencia::ExcluirPorArquivo() {
    // Removes every row of the kind in TipoArquivo, whatever run wrote it; true unless
    // ExecutarPadrao gives a negative result.
    return ExecutarPadrao(QStringLiteral("DELETE FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = %1").arg(TipoArquivo)) >= 0;
}

QString TInconsistencia::ComandoInclusao() const {
    const QStringList valores{
        QStringLiteral("GEN_ID(GEN_SFGTBG18_ARQUIVO_ID, 1)"),
        QString::number(NumeroMensagem),
        QString::number(TipoArquivo),
        AspasCortado(CodigoRegistro, 10),
        LinhaErro == 0 ? QStringLiteral("Null") : QString::number(LinhaErro),
        AspasSQL(ConteudoCampo.left(70).leftJustified(70, u' ')),
        TextoCortado(TipoInscricaoResponsavel, 5),
        TextoCortado(InscricaoResponsavel, 20),
        AspasCortado(NomeResponsavel, 40),
        TextoCortado(TipoInscricaoEmpresa, 5),
        TextoOuNull(InscricaoEmpresa, 20),
        AspasCortado(RazaoSocial, 40),
        TextoCortado(Pis, 20),
        DataAdmissaoSQL(DataAdmissao),
        TextoCortado(Categoria, 10),
        AspasCortado(NomeEmpregado, 70),
    };
    return QStringLiteral(
               "INSERT INTO SFGTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, CO_REGISTRO, "
               "NU_LINHA_ERRO, DE_CONTEUDO_CAMPO, NU_TIPO_INSCRICAO_RSPNL_INCNA, NU_INSCRICAO_RSPNL_INCNA, "
               "NO_RAZAO_SOCIAL_RSPNL_INCNA, NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, "
               "CO_PIS_INCONSISTENCIA, DT_ADMISSAO_INCONSISTENCIA, CO_CATEGORIA_INCONSISTENCIA, NO_EMPREGADO) VALUES (") +
           valores.join(QStringLiteral(", ")) + u')';
}

int TInconsistencia::Incluir(TComando* comando) {
    try {
        auto ds = Conexao->Consultar(
            QStringLiteral("SELECT NU_MENSAGEM FROM SFGTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = %1").arg(NumeroMensagem));
        // The message check comes first so no row points at a message without text; in that case
        // nothing is written.
        if (ds->Quantidade() == 0) return 396;
        // Any exception from the check or the insert is caught below, logged, and turned into 0,
        // so the caller never receives it.
        Conexao->Executar(ComandoInclusao(), comando);
        return 1;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return 0;
    }
}

bool TInconsistencia::Listar() {
    // A filter that is not a number, such as "x", fails without querying and leaves the database
    // error code in CodigoMensagem; a blank filter lists every kind.
    const QString filtro = FiltroArquivo.trimmed();
    QString onde;
    if (!filtro.isEmpty()) {
        bool ok = false;
        const int tipo = filtro.toInt(&ok);
        if (!ok) {
            CodigoMensagem = kCodigoErroBanco;
            return false;
        }
        onde = QStringLiteral("WHERE ARQ.NU_ARQUIVO = %1 ").arg(tipo);
    }
    const QString filtroGuardado = FiltroArquivo;
    Limpar();
    FiltroArquivo = filtroGuardado;
    // The generator number leads the order; the other keys only break ties.
    return ConsultarPadrao(Campos + Tabelas + onde +
                           QStringLiteral("ORDER BY ARQ.NU_INCONSISTENCIA, ARQ.NU_INSCRICAO_EMPRESA, ARQ.NO_EMPREGADO, "
                                          "ARQ.NU_ARQUIVO, ARQ.CO_REGISTRO, ARQ.NU_LINHA_ERRO"));
}

bool TInconsistencia::ListarTipo(int tipo) {
    FiltroArquivo = QString::number(tipo);
    return Listar();
}

bool TInconsistencia::ListarFolha() { return ListarTipo(iaFolha); }
bool TInconsistencia::ListarCargaSaldo() { return ListarTipo(iaCargaSaldo); }
// Unlike the other listings, this is true only when the closing kind has at least one row, so a
// successful empty query also gives false.
bool TInconsistencia::ListarFechamento() { return ListarTipo(iaFechamento) && Quantidade() > 0; }
bool TInconsistencia::ListarChaveIdentificacao() { return ListarTipo(iaChaveIdentificacao); }
bool TInconsistencia::ListarRetornoGuia() { return ListarTipo(iaRetornoGuia); }

void TInconsistencia::Preencher(const TDadosInconsistencia& d, int tipoArquivo) {
    Limpar();
    NumeroMensagem = d.Mensagem;
    TipoArquivo = tipoArquivo;
    CodigoRegistro = d.CodigoRegistro;
    LinhaErro = d.Linha;
    ConteudoCampo = d.Conteudo;
    TipoInscricaoResponsavel = d.TipoInscricaoResponsavel;
    InscricaoResponsavel = d.InscricaoResponsavel;
    NomeResponsavel = d.NomeResponsavel;
    TipoInscricaoEmpresa = d.TipoInscricaoEmpresa;
    InscricaoEmpresa = d.InscricaoEmpresa;
    RazaoSocial = d.RazaoSocial;
    Pis = d.Pis;
    DataAdmissao = d.DataAdmissao;
    Categoria = d.Categoria;
    NomeEmpregado = d.NomeEmpregado;
}

bool TInconsistencia::IncluirInconsistenciaFechamento(const QString& codigoMensagem, const TDadosInconsistencia& dados) {
    Preencher(dados, iaFechamento);
    bool ok = false;
    // The code is trimmed before conversion: " 0123" gives 123, "12a" gives 0; Incluir's 396 and 0
    // both make the result false.
    const int numero = codigoMensagem.trimmed().toInt(&ok);
    NumeroMensagem = ok ? numero : 0;
    return Incluir(nullptr) == 1;
}

}  // namespace kdvl
