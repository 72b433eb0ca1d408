/*
 * Persists and reads the file registry row of TProtocolo and writes its detail rows: guia lines,
 * establishments and workers of a file. Most methods build literal SQL text with the LiteraisSQL
 * helpers, run it on Conexao, and turn a std::exception into RegistrarErroTecnico plus a false
 * result. Localizar and ListarPorTipos query through the base class with the Campos and Tabelas
 * set in DefinirConsulta, and CarregarLinha copies a fetched row into the public fields. Alterar
 * and MarcarValidade write back those fields, so a row is normally located before it is changed.
 * ConsultarEnvioEmpresas, ConsultarEnvioEmpregados and the update loop of TotalizarEnvioEmpresas
 * let database errors reach the caller.
 */
#include "exchange/Protocolo.h"

#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "exchange/IdentificadorArquivo.h"

#include <cmath>

namespace kdvl {
namespace {

// The column list shared by every query of this class; CarregarLinha reads these names back, so a
// column dropped here is missing from the loaded fields.
const QString kColunas = QStringLiteral(
    "SELECT ARQ.CO_PROTOCOLO, ARQ.DT_ENVIO_PROTOCOLO, ARQ.NU_IDENTIFICADOR_ARQUIVO, ARQ.NU_ARQUIVO, ARQ.NM_ARQUIVO, "
    "ARQ.IC_ARQUIVO_VALIDO, ARQ.IC_ARQUIVO_ATENDIDO, ARQ.DT_GERACAO_ARQUIVO, TIPARQ.DE_ARQUIVO ");
// A left join: a row whose type was cleared must still be found by its identifier.
const QString kTabelas = QStringLiteral(
    "FROM SFGTBG13_ARQUIVO ARQ LEFT JOIN SFGTBT12_TIPO_ARQUIVO TIPARQ ON TIPARQ.NU_ARQUIVO = ARQ.NU_ARQUIVO ");

// A NULL date column becomes DataNula instead of whatever Data() yields for a null field, so an
// unset date reads the same as an unset field.
double DataOuNula(const TCampo& c) { return c.Nulo() ? DataNula : c.Data(); }

}  // namespace

// Campos and Tabelas must be set before Localizar or ListarPorTipos concatenate them into a query.
TProtocolo::TProtocolo() { DefinirConsulta(); }

void TProtocolo::DefinirConsulta() {
    Campos = kColunas;
    Tabelas = kTabelas;
}

// Resets only the object's fields; the identifier goes back to "1", the registry's value for a row
// without a generated identifier, and nothing in the database changes.
void TProtocolo::Limpar() {
    IdentificadorArquivo = QStringLiteral("1");
    Protocolo.clear();
    DataEnvioProtocolo = DataNula;
    TipoArquivo = 0;
    NomeArquivo.clear();
    DescricaoArquivo.clear();
    ArquivoValido.clear();
    ArquivoAtendido.clear();
    DataGeracao = DataNula;
}

// DescricaoArquivo comes from the left-joined type table, so it has no matching type row when the
// file's type was cleared.
void TProtocolo::CarregarLinha() {
    TNegocio::CarregarLinha();
    IdentificadorArquivo = Campo(QStringLiteral("NU_IDENTIFICADOR_ARQUIVO")).Texto();
    Protocolo = Campo(QStringLiteral("CO_PROTOCOLO")).Texto();
    DataEnvioProtocolo = DataOuNula(Campo(QStringLiteral("DT_ENVIO_PROTOCOLO")));
    TipoArquivo = Campo(QStringLiteral("NU_ARQUIVO")).Inteiro();
    NomeArquivo = Campo(QStringLiteral("NM_ARQUIVO")).Texto();
    DescricaoArquivo = Campo(QStringLiteral("DE_ARQUIVO")).Texto();
    ArquivoValido = Campo(QStringLiteral("IC_ARQUIVO_VALIDO")).Texto();
    ArquivoAtendido = Campo(QStringLiteral("IC_ARQUIVO_ATENDIDO")).Texto();
    DataGeracao = DataOuNula(Campo(QStringLiteral("DT_GERACAO_ARQUIVO")));
}

// Wraps only the running of a statement; errors raised while the statement text is being built
// happen before this call and need their own try.
bool TProtocolo::Executar(const QString& sql) {
    try {
        Conexao->Executar(sql);
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// False both when the query fails and when no row has this identifier; the receipt recording tells
// the two apart by whether CodigoMensagem is empty.
bool TProtocolo::Localizar() {
    if (!ConsultarPadrao(Campos + Tabelas + QStringLiteral("WHERE ARQ.NU_IDENTIFICADOR_ARQUIVO = ") + TextoSQL(IdentificadorArquivo)))
        return false;
    return Quantidade() > 0;
}

// Builds one OR term per type; for tipos {3, 9} the condition is "WHERE (ARQ.NU_ARQUIVO = 3 OR
// ARQ.NU_ARQUIVO = 9) ".
bool TProtocolo::ListarPorTipos(const QList<int>& tipos) {
    QStringList condicoes;
    for (int t : tipos) condicoes << QStringLiteral("ARQ.NU_ARQUIVO = %1").arg(t);
    // An empty list yields a condition that matches nothing, so no types lists no rows instead of
    // every file.
    const QString onde = condicoes.isEmpty() ? QStringLiteral("WHERE 1 = 0 ")
                                             : QStringLiteral("WHERE (") + condicoes.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    return ConsultarPadrao(Campos + Tabelas + onde +
                           QStringLiteral("ORDER BY TIPARQ.DE_ARQUIVO, ARQ.DT_GERACAO_ARQUIVO, ARQ.NU_IDENTIFICADOR_ARQUIVO"));
}

// Validity and attendance flags are not written here, so a new row leaves them to the table's
// defaults until Alterar or MarcarValidade sets them.
bool TProtocolo::Incluir() {
    try {
        // Without a type number, the type is looked up by its description; when no type has that
        // description TipoArquivo stays 0 and is inserted as 0.
        if (TipoArquivo <= 0) {
            auto ds = Conexao->Consultar(QStringLiteral("SELECT NU_ARQUIVO FROM SFGTBT12_TIPO_ARQUIVO WHERE DE_ARQUIVO = ") +
                                         AspasSQL(DescricaoArquivo));
            if (ds->Quantidade() > 0) TipoArquivo = ds->Campo(QStringLiteral("NU_ARQUIVO")).Inteiro();
        }
        Conexao->Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, "
                                         "NU_ARQUIVO, NM_ARQUIVO, DT_GERACAO_ARQUIVO) VALUES (%1, %2, %3, %4, %5, %6)")
                              .arg(TextoSQL(IdentificadorArquivo), AspasSQL(Protocolo), DataSQL(DataEnvioProtocolo, false),
                                   QString::number(TipoArquivo), TextoSQL(NomeArquivo), DataSQL(DataGeracao, false)));
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// Rewrites every editable column from the fields, so fields not loaded by Localizar overwrite the
// stored values.
bool TProtocolo::Alterar() {
    try {
        return Executar(QStringLiteral("UPDATE SFGTBG13_ARQUIVO SET CO_PROTOCOLO = %1, DT_ENVIO_PROTOCOLO = %2, NM_ARQUIVO = %3, "
                                       "NU_ARQUIVO = %4, DT_GERACAO_ARQUIVO = %5, IC_ARQUIVO_VALIDO = %6, "
                                       "IC_ARQUIVO_ATENDIDO = %7 WHERE NU_IDENTIFICADOR_ARQUIVO = %8")
                            .arg(AspasSQL(Protocolo), DataSQL(DataEnvioProtocolo, true), TextoSQL(NomeArquivo),
                                 InteiroSQL(TipoArquivo), DataSQL(DataGeracao, false), TextoSQL(ArquivoValido),
                                 TextoSQL(ArquivoAtendido), AspasSQL(IdentificadorArquivo)));
    } catch (const std::exception& e) {  // a date that cannot be written
        RegistrarErroTecnico(e);
        return false;
    }
}

// Runs on Conexao directly, not through the private Executar, because the affected-row count
// decides the result.
bool TProtocolo::Excluir() {
    try {
        return Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG13_ARQUIVO WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
                                 AspasSQL(IdentificadorArquivo)) > 0;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// Localizar runs first so that Alterar, which writes every column, starts from the stored row; an
// identifier with no row returns false without updating.
bool TProtocolo::MarcarValidade(bool valido, double data) {
    if (!Localizar()) return false;
    ArquivoValido = valido ? QStringLiteral("S") : QStringLiteral("N");
    // The generation moment stays as registered unless one is given: it orders
    // the generated files.
    if (data > 0) DataGeracao = data;
    return Alterar();
}

// A number such as " 12 " is trimmed and stored as 12; "12a" or an empty text returns false
// without touching the database.
bool TProtocolo::IncluirOcorrenciaGuia(const QString& identificador, const QString& numeroLinha, const QString& textoLinha) {
    // The line number goes into the statement unquoted: only a number may.
    bool ok = false;
    const qint64 numero = numeroLinha.trimmed().toLongLong(&ok);
    if (!ok) return false;
    return Executar(QStringLiteral("INSERT INTO SFGTBG14_OCORRENCIA_GUIA (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA, DE_LINHA_ARQUIVO) "
                                   "VALUES (%1, %2, %3)")
                        .arg(AspasSQL(identificador), QString::number(numero), TextoSQL(textoLinha)));
}

// Reads every line of the file ordered by NU_LINHA and checks only the first and the last.
bool TProtocolo::OcorrenciaGuiaCompleta(const QString& identificador) {
    try {
        auto ds = Conexao->Consultar(QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO, NU_LINHA, DE_LINHA_ARQUIVO "
                                                    "FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_IDENTIFICADOR_ARQUIVO = %1 "
                                                    "ORDER BY NU_LINHA")
                                         .arg(AspasSQL(identificador)));
        // No stored line means the file is incomplete.
        if (ds->Quantidade() == 0) return false;
        ds->Primeiro();
        const bool inicio = ds->Campo(QStringLiteral("DE_LINHA_ARQUIVO")).Texto().startsWith(QStringLiteral("00"));
        // The last row is reached through its bookmark, the row count minus one.
        ds->IrParaMarcador(ds->Quantidade() - 1);
        const bool fim = ds->Campo(QStringLiteral("DE_LINHA_ARQUIVO")).Texto().startsWith(QStringLiteral("90"));
        // With a single line both tests look at the same text, which cannot start with both "00"
        // and "90", so one line is never complete.
        return inicio && fim;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// Only the identifier, inscription type and inscription are always written; each optional value
// joins the column list only when given.
bool TProtocolo::IncluirEnvioEmpresa(const QString& identificador, int tipoInscricao, double dataRecolhimento,
                                     const QString& codigoBarras, double valorTotal, const QString& razaoSocial,
                                     const QString& inscricao) {
    try {
        QStringList colunas{QStringLiteral("NU_IDENTIFICADOR_ARQUIVO"), QStringLiteral("NU_TIPO_INSCRICAO_ENVIO"),
                            QStringLiteral("NU_INSCRICAO_ENVIO")};
        QStringList valores{TextoSQL(identificador), TextoSQL(QString::number(tipoInscricao)), TextoSQL(inscricao)};
        // A blank name, zero total, blank barcode or zero date leaves its column out; with none of
        // them the statement has just three columns.
        if (!razaoSocial.trimmed().isEmpty()) {
            colunas << QStringLiteral("NO_RAZAO_SOCIAL");
            valores << AspasSQL(razaoSocial);
        }
        if (valorTotal != 0) {
            colunas << QStringLiteral("VR_TOTAL_RECOLHIDO");
            valores << MoedaSQL(valorTotal);
        }
        if (!codigoBarras.trimmed().isEmpty()) {
            colunas << QStringLiteral("CO_BARRAS_ENVIO_EMPRESA");
            valores << AspasSQL(codigoBarras);
        }
        if (dataRecolhimento != 0) {
            colunas << QStringLiteral("DT_RECOLHIMENTO_ENVIO_EMPRESA");
            valores << DataSQL(dataRecolhimento);
        }
        return Executar(QStringLiteral("INSERT INTO SFGTBG15_ENVIO_EMPRESA (%1) VALUES (%2)")
                            .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// The row is matched by identifier, inscription type and inscription; only the values given are
// changed.
bool TProtocolo::AlterarEnvioEmpresa(const QString& identificador, int tipoInscricao, double dataRecolhimento,
                                     const QString& codigoBarras, double valorTotal, const QString& razaoSocial,
                                     const QString& inscricao) {
    try {
        QStringList atribuicoes;
        if (!razaoSocial.trimmed().isEmpty()) atribuicoes << QStringLiteral("NO_RAZAO_SOCIAL = ") + AspasSQL(razaoSocial);
        if (valorTotal != 0) atribuicoes << QStringLiteral("VR_TOTAL_RECOLHIDO = ") + MoedaSQL(valorTotal);
        if (!codigoBarras.trimmed().isEmpty()) atribuicoes << QStringLiteral("CO_BARRAS_ENVIO_EMPRESA = ") + AspasSQL(codigoBarras);
        if (dataRecolhimento != 0) atribuicoes << QStringLiteral("DT_RECOLHIMENTO_ENVIO_EMPRESA = ") + DataSQL(dataRecolhimento);
        // Nothing to change returns false without running an UPDATE.
        if (atribuicoes.isEmpty()) return false;
        return Executar(QStringLiteral("UPDATE SFGTBG15_ENVIO_EMPRESA SET %1 WHERE NU_IDENTIFICADOR_ARQUIVO = %2 "
                                       "AND NU_TIPO_INSCRICAO_ENVIO = %3 AND NU_INSCRICAO_ENVIO = %4")
                            .arg(atribuicoes.join(QStringLiteral(", ")), AspasSQL(identificador),
                                 AspasSQL(QString::number(tipoInscricao)), AspasSQL(inscricao)));
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// Six columns are always written; name, total, movement code and movement date are added only when
// non-blank or non-zero, as in IncluirEnvioEmpresa.
bool TProtocolo::IncluirEnvioEmpregado(const QString& identificador, int tipoInscricao, double valorTotal,
                                       const QString& codigoMovimentacao, double dataMovimentacao,
                                       const QString& nomeEmpregado, const QString& pis, const QString& inscricao,
                                       int categoria, double dataAdmissao) {
    try {
        QStringList colunas{QStringLiteral("NU_IDENTIFICADOR_ARQUIVO"), QStringLiteral("NU_TIPO_INSCRICAO_ENVIO"),
                            QStringLiteral("NU_INSCRICAO_ENVIO"), QStringLiteral("NU_PIS_ENVIO"),
                            QStringLiteral("NU_CATEGORIA_ENVIO"), QStringLiteral("DT_ADMISSAO_ENVIO")};
        // The category goes in as a bare number while the other key values pass through TextoSQL.
        QStringList valores{TextoSQL(identificador), TextoSQL(QString::number(tipoInscricao)), TextoSQL(inscricao),
                            TextoSQL(pis), QString::number(categoria), DataSQL(dataAdmissao)};
        if (!nomeEmpregado.trimmed().isEmpty()) {
            colunas << QStringLiteral("NO_EMPREGADO");
            valores << AspasSQL(nomeEmpregado);
        }
        if (valorTotal != 0) {
            colunas << QStringLiteral("VR_TOTAL_RECOLHIDO");
            valores << MoedaSQL(valorTotal);
        }
        if (!codigoMovimentacao.trimmed().isEmpty()) {
            colunas << QStringLiteral("CO_MOVIMENTACAO");
            valores << AspasSQL(codigoMovimentacao);
        }
        if (dataMovimentacao != 0) {
            colunas << QStringLiteral("DT_MOVIMENTACAO");
            valores << DataSQL(dataMovimentacao);
        }
        return Executar(QStringLiteral("INSERT INTO SFGTBG16_ENVIO_EMPREGADO (%1) VALUES (%2)")
                            .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// The placeholders are bound by position 0 to 9 in the prepared IncluirEnvioEmpregado, in this
// column order.
QString TProtocolo::SqlEnvioEmpregado() {
    return QStringLiteral("INSERT INTO SFGTBG16_ENVIO_EMPREGADO (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_ENVIO, "
                          "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO, NO_EMPREGADO, "
                          "VR_TOTAL_RECOLHIDO, CO_MOVIMENTACAO, DT_MOVIMENTACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

bool TProtocolo::IncluirEnvioEmpregado(TComandoPreparado& inclusao, const QString& identificador, int tipoInscricao,
                                       qint64 totalCentavos, const QString& codigoMovimentacao, double dataMovimentacao,
                                       const QString& nomeEmpregado, qint64 pis, qint64 inscricao, int categoria,
                                       double dataAdmissao) {
    // The DataSQL calls below are made only for the exception they raise on a bad date; their text
    // is discarded, and since they come before any binding, a bad date fails the row before
    // anything is bound or run.
    try {
        // What the literal statement leaves out (blank texts, zero total, no date) is NULL.
        for (double d : {dataAdmissao, dataMovimentacao})
            if (d > DataNula) DataSQL(d);  // refuses a date with no calendar day
        // Each position matches the column order of SqlEnvioEmpregado; moving a column there means
        // moving its binding here.
        inclusao.TextoOuNulo(0, identificador);
        inclusao.Inteiro(1, tipoInscricao);
        inclusao.Inteiro(2, inscricao);
        inclusao.Inteiro(3, pis);
        inclusao.Inteiro(4, categoria);
        inclusao.Data(5, dataAdmissao);
        inclusao.TextoOuNulo(6, nomeEmpregado);
        // A zero total is bound as NULL, matching the literal version, which leaves the column
        // out.
        if (totalCentavos != 0) inclusao.Centavos(7, totalCentavos);
        else inclusao.Nulo(7);
        inclusao.TextoOuNulo(8, codigoMovimentacao);
        inclusao.Data(9, dataMovimentacao);
        inclusao.Executar();
        return true;
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// Establishments of the file ordered by inscription type and inscription; the result set belongs
// to the caller.
std::unique_ptr<TConjuntoDados> TProtocolo::ConsultarEnvioEmpresas(const QString& identificador) {
    return Conexao->Consultar(
        QStringLiteral("SELECT NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, "
                       "CO_BARRAS_ENVIO_EMPRESA, DT_RECOLHIMENTO_ENVIO_EMPRESA, DT_PROCESSAMENTO "
                       "FROM SFGTBG15_ENVIO_EMPRESA WHERE NU_IDENTIFICADOR_ARQUIVO = %1 "
                       "ORDER BY NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO")
            .arg(AspasSQL(identificador)));
}

// Filters by inscription without its type, and DISTINCT collapses worker rows that repeat the same
// PIS, admission, name, total and inscription.
std::unique_ptr<TConjuntoDados> TProtocolo::ConsultarEnvioEmpregados(const QString& identificador, const QString& inscricao) {
    return Conexao->Consultar(
        QStringLiteral("SELECT DISTINCT NU_PIS_ENVIO, DT_ADMISSAO_ENVIO, NO_EMPREGADO, VR_TOTAL_RECOLHIDO, "
                       "NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO FROM SFGTBG16_ENVIO_EMPREGADO "
                       "WHERE NU_IDENTIFICADOR_ARQUIVO = %1 AND NU_INSCRICAO_ENVIO = %2 "
                       "ORDER BY NU_PIS_ENVIO, DT_ADMISSAO_ENVIO")
            .arg(AspasSQL(identificador), AspasSQL(inscricao)));
}

// Stamps the processing date on every establishment row of the file in IdentificadorArquivo, not
// of a file passed in.
bool TProtocolo::RegistrarProcessamento(double data) {
    try {
        return Executar(QStringLiteral("UPDATE SFGTBG15_ENVIO_EMPRESA SET DT_PROCESSAMENTO = %1 WHERE NU_IDENTIFICADOR_ARQUIVO = %2")
                            .arg(DataSQL(data), AspasSQL(IdentificadorArquivo)));
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
}

// Works on the file in IdentificadorArquivo; groups come per establishment send number, and each
// is written to the rows of its inscription type and inscription.
bool TProtocolo::TotalizarEnvioEmpresas() {
    // Summed from the workers' rows, with the establishment row only as a
    // condition: a joined sum would count each worker once per matching
    // establishment row.
    std::unique_ptr<TConjuntoDados> ds;
    // Only the query is guarded; an error in the updates below propagates so the caller's
    // transaction can be rolled back.
    try {
        ds = Conexao->Consultar(
            QStringLiteral("SELECT TRAB.NU_TIPO_INSCRICAO_ENVIO, TRAB.NU_INSCRICAO_ENVIO, "
                           "SUM(TRAB.VR_TOTAL_RECOLHIDO) AS TOT_RECOLHIDO_EMP FROM SFGTBG16_ENVIO_EMPREGADO TRAB "
                           "WHERE TRAB.NU_IDENTIFICADOR_ARQUIVO = %1 AND EXISTS (SELECT 1 FROM SFGTBG15_ENVIO_EMPRESA EMP "
                           "WHERE EMP.NU_IDENTIFICADOR_ARQUIVO = TRAB.NU_IDENTIFICADOR_ARQUIVO "
                           "AND EMP.NU_TIPO_INSCRICAO_ENVIO = TRAB.NU_TIPO_INSCRICAO_ENVIO "
                           "AND EMP.NU_INSCRICAO_ENVIO = TRAB.NU_INSCRICAO_ENVIO "
                           "AND EMP.NU_ENVIO_EMPRESA = TRAB.NU_ENVIO_EMPRESA) "
                           "GROUP BY TRAB.NU_IDENTIFICADOR_ARQUIVO, TRAB.NU_TIPO_INSCRICAO_ENVIO, TRAB.NU_INSCRICAO_ENVIO, "
                           "TRAB.NU_ENVIO_EMPRESA")
                .arg(AspasSQL(IdentificadorArquivo)));
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        return false;
    }
    bool atualizou = false;
    // One UPDATE per group, the sum read as cents and written through CentavosSQL.
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        Conexao->Executar(QStringLiteral("UPDATE SFGTBG15_ENVIO_EMPRESA SET VR_TOTAL_RECOLHIDO = %1 "
                                         "WHERE NU_IDENTIFICADOR_ARQUIVO = %2 AND NU_TIPO_INSCRICAO_ENVIO = %3 "
                                         "AND NU_INSCRICAO_ENVIO = %4")
                              .arg(CentavosSQL(ds->Campo(QStringLiteral("TOT_RECOLHIDO_EMP")).Centavos()),
                                   AspasSQL(IdentificadorArquivo),
                                   QString::number(ds->Campo(QStringLiteral("NU_TIPO_INSCRICAO_ENVIO")).Inteiro64()),
                                   QString::number(ds->Campo(QStringLiteral("NU_INSCRICAO_ENVIO")).Inteiro64())));
        atualizou = true;
    }
    // False both when the query failed and when the file has no worker row with a matching
    // establishment row.
    return atualizou;
}

}  // namespace kdvl
