/*
 * Lists and manages the files the program generated, as recorded in the protocol register: the
 * generated kinds sorted by generation moment, the files that carried a given establishment or
 * worker, and the establishments and employees a file sent. It also repacks a stored termination
 * collection file into a new envelope and deletes a file with its dependent rows. Row reads go
 * through LerLinhas, which turns each row into an object and maps an exception to a failure code.
 * SalvarArquivo and Excluir each work inside one TTransacao, confirm it only on full success, and
 * leave the code to show in CodigoMensagem.
 */
#include "exchange/ArquivosGerados.h"

#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Protocolo.h"
#include "exchange/Registro.h"
#include "slips/GuiaEmpresa.h"

#include <QDateTime>
#include <algorithm>

namespace kdvl {
namespace {

const QString kErroExclusao = QStringLiteral("0258");
const QString kSemLinhas = QStringLiteral("0306");

}  // namespace

// A situation exists only for a file with an identifier that was attended ("S"); then Valido "S"
// means attended, "N" rejected, and any other value none.
TArquivoGerado::Situacao TArquivoGerado::SituacaoArquivo() const {
    if (Identificador.isEmpty() || Atendido != QStringLiteral("S")) return SemSituacao;
    if (Valido == QStringLiteral("S")) return Atendido_;
    if (Valido == QStringLiteral("N")) return Rejeitado;
    return SemSituacao;
}

QString TArquivoGerado::MomentoOrdenacao() const {
    // A date not after DataNula gives empty text; unlike GeracaoTexto the text carries
    // milliseconds.
    if (!(DataGeracao > DataNula)) return {};
    return QDateTimeDeDataHora(DataGeracao).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss,zzz"));
}

QString TArquivoGerado::GeracaoTexto() const {
    if (!(DataGeracao > DataNula)) return {};
    return QDateTimeDeDataHora(DataGeracao).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

const QList<int>& TiposArquivosGerados() {
    static const QList<int> tipos{taRecolhimentoRescisorio, taSolicitacaoReenvio, taSolicitacaoSaldo,
                                  taRecolhimentoVersaoAnterior};
    return tipos;
}

bool ListarArquivosGerados(std::vector<TArquivoGerado>* arquivos, QString* codigo) {
    arquivos->clear();
    TProtocolo p;
    if (!p.ListarPorTipos(TiposArquivosGerados())) {
        // A failed listing without a code of its own reports kCodigoErroBanco.
        if (codigo) *codigo = p.CodigoMensagem.isEmpty() ? kCodigoErroBanco : p.CodigoMensagem;
        return false;
    }
    for (int i = 0; i < p.Quantidade(); ++i) {
        // The protocol starts on its first row, so Proximo is called only from the second row on.
        if (i > 0) p.Proximo();
        TArquivoGerado a;
        a.Tipo = p.TipoArquivo;
        a.DescricaoTipo = p.DescricaoArquivo;
        a.DataGeracao = p.DataGeracao;
        // An identifier of "1" is kept as empty, which SituacaoArquivo then treats as having no
        // situation.
        a.Identificador = p.IdentificadorArquivo == QStringLiteral("1") ? QString() : p.IdentificadorArquivo;
        a.Protocolo = p.Protocolo;
        a.DataEnvioProtocolo = p.DataEnvioProtocolo;
        a.Caminho = p.NomeArquivo;
        // Trimmed so that the comparisons with "S" and "N" in SituacaoArquivo ignore padding.
        a.Valido = p.ArquivoValido.trimmed();
        a.Atendido = p.ArquivoAtendido.trimmed();
        arquivos->push_back(a);
    }
    // Ordered by generation date, then identifier; rows equal in both keep the order the protocol
    // returned them in.
    std::stable_sort(arquivos->begin(), arquivos->end(), [](const TArquivoGerado& a, const TArquivoGerado& b) {
        if (a.DataGeracao != b.DataGeracao) return a.DataGeracao < b.DataGeracao;
        return a.Identificador < b.Identificador;
    });
    return true;
}

QString FormatarProtocolo(const QString& protocolo) {
    // A 32-character protocol becomes four groups of 8 joined by dots (35 characters); any other
    // length is shown unchanged.
    if (protocolo.size() != 32) return protocolo;
    return protocolo.mid(0, 8) + u'.' + protocolo.mid(8, 8) + u'.' + protocolo.mid(16, 8) + u'.' + protocolo.mid(24, 8);
}

namespace {

QString DataTexto(const TCampo& c) {
    // A null or non-positive date gives empty text.
    if (c.Nulo() || !(c.Data() > 0)) return {};
    return QDateDeData(c.Data()).toString(QStringLiteral("dd/MM/yyyy"));
}

// The field holds cents: 12345 becomes 123.45 before formatting; a null field gives empty text.
QString Valor(const TCampo& c) { return c.Nulo() ? QString() : Utilitarios.FormatarValor(c.Centavos() / 100.0); }

// Digits only, at most `maximo` of them; empty otherwise.
QString SoDigitos(const QString& texto, int maximo) {
    QString d;
    for (const QChar c : texto) {
        // Only ASCII digits are kept; dots, slashes, hyphens and spaces are skipped, so
        // "12.345.678/0001-90" gives "12345678000190", while any other character makes the whole
        // result empty.
        if (c.isDigit() && c.unicode() < 0x80) d += c;
        else if (c != u'.' && c != u'/' && c != u'-' && !c.isSpace()) return {};
    }
    // More digits than allowed also give empty, e.g. 15 digits with maximo 14.
    return d.size() > maximo ? QString() : d;
}

// The rows of a query, one object each; a database failure is logged and gives kCodigoErroBanco.
template <class T, class Consulta, class Linha>
bool LerLinhas(Consulta consulta, std::vector<T>* saida, QString* codigo, Linha linha) {
    saida->clear();
    try {
        const auto ds = consulta();
        for (int i = 0; i < ds->Quantidade(); ++i) {
            // The first row is positioned with Primeiro, each later one with Proximo.
            if (i == 0) ds->Primeiro(); else ds->Proximo();
            saida->push_back(linha(*ds));
        }
        return true;
    } catch (const std::exception& e) {
        const QString falha = CodigoDaFalha(e);  // logged even when no code is asked for
        if (codigo) *codigo = falha;
        return false;
    }
}

bool ListarPorJuncao(const QString& sql, std::vector<TArquivoGerado>* arquivos, QString* codigo) {
    // The column indexes follow kJuncaoArquivo's select list: identifier, kind, kind description,
    // protocol, sending date, generation date.
    return LerLinhas([&] { return BancoDados->Consultar(sql); }, arquivos, codigo, [](const TConjuntoDados& ds) {
        TArquivoGerado a;
        a.Identificador = ds.Campo(0).Texto();
        a.Tipo = ds.Campo(1).Inteiro();
        a.DescricaoTipo = ds.Campo(2).Texto();
        a.Protocolo = ds.Campo(3).Texto();
        // A null date becomes DataNula, which the date texts then show as empty.
        a.DataEnvioProtocolo = ds.Campo(4).Nulo() ? DataNula : ds.Campo(4).Data();
        a.DataGeracao = ds.Campo(5).Nulo() ? DataNula : ds.Campo(5).Data();
        return a;
    });
}

// DISTINCT keeps one row per file when the appended join matches several dispatch rows; the LEFT
// JOIN keeps files whose kind has no description row. ArquivosPorEnvio appends the join, the WHERE
// and ORDER BY 6, 1 (generation date, then identifier).
const QString kJuncaoArquivo = QStringLiteral(
    "SELECT DISTINCT ARQ.NU_IDENTIFICADOR_ARQUIVO, ARQ.NU_ARQUIVO, TIPARQ.DE_ARQUIVO, ARQ.CO_PROTOCOLO, "
    "ARQ.DT_ENVIO_PROTOCOLO, ARQ.DT_GERACAO_ARQUIVO FROM SFGTBG13_ARQUIVO ARQ "
    "LEFT JOIN SFGTBT12_TIPO_ARQUIVO TIPARQ ON TIPARQ.NU_ARQUIVO = ARQ.NU_ARQUIVO ");

}  // namespace

bool ListarEmpresasEnviadas(const QString& identificador, std::vector<TEmpresaEnviada>* empresas, QString* codigo) {
    return LerLinhas([&] { return TProtocolo().ConsultarEnvioEmpresas(identificador); }, empresas, codigo,
                     [](const TConjuntoDados& ds) {
                         TEmpresaEnviada e;
                         e.TipoInscricao = ds.Campo(0).Inteiro();
                         e.Inscricao = QString::number(ds.Campo(1).Inteiro64());
                         // The inscription is read as a number and loses leading zeros, so kind 1
                         // is padded back to 14 digits before CNPJ formatting; other kinds show
                         // the bare number.
                         e.InscricaoExibida = e.TipoInscricao == 1
                                                  ? Utilitarios.FormatarCNPJ(e.Inscricao.rightJustified(14, u'0'))
                                                  : e.Inscricao;
                         e.RazaoSocial = ds.Campo(2).Texto();
                         e.ValorTotal = Valor(ds.Campo(3));
                         e.CodigoBarras = ds.Campo(4).Texto();
                         e.DataRecolhimento = DataTexto(ds.Campo(5));
                         e.DataProcessamento = DataTexto(ds.Campo(6));
                         return e;
                     });
}

bool ListarEmpregadosEnviados(const QString& identificador, const QString& inscricao,
                              std::vector<TEmpregadoEnviado>* empregados, QString* codigo) {
    return LerLinhas([&] { return TProtocolo().ConsultarEnvioEmpregados(identificador, inscricao); }, empregados, codigo,
                     [](const TConjuntoDados& ds) {
                         TEmpregadoEnviado e;
                         // The PIS is read as a number, so it is padded back to 11 digits, e.g.
                         // 123 becomes "00000000123".
                         e.Pis = QString::number(ds.Campo(0).Inteiro64()).rightJustified(11, u'0');
                         e.Admissao = DataTexto(ds.Campo(1));
                         e.Nome = ds.Campo(2).Texto();
                         e.Valor = Valor(ds.Campo(3));
                         return e;
                     });
}

namespace {
// The files that carried a given establishment or worker: the dispatch table's
// key column holds the digits as a number.
bool ArquivosPorEnvio(const QString& valor, int largura, const QString& tabela, const QString& coluna,
                      std::vector<TArquivoGerado>* arquivos, QString* codigo) {
    const QString d = SoDigitos(valor, largura);
    // Text with no usable digits gives an empty list and success without querying.
    if (d.isEmpty()) {
        arquivos->clear();
        return true;
    }
    return ListarPorJuncao(kJuncaoArquivo + QStringLiteral("JOIN ") + tabela +
                               QStringLiteral(" E ON E.NU_IDENTIFICADOR_ARQUIVO = ARQ.NU_IDENTIFICADOR_ARQUIVO WHERE E.") +
                               coluna + QStringLiteral(" = ") + QString::number(d.toLongLong()) +
                               QStringLiteral(" ORDER BY 6, 1"),
                           arquivos, codigo);
}
}  // namespace

bool ArquivosPorInscricao(const QString& inscricao, std::vector<TArquivoGerado>* arquivos, QString* codigo) {
    return ArquivosPorEnvio(inscricao, 14, QStringLiteral("SFGTBG15_ENVIO_EMPRESA"), QStringLiteral("NU_INSCRICAO_ENVIO"),
                            arquivos, codigo);
}

bool ArquivosPorPis(const QString& pis, std::vector<TArquivoGerado>* arquivos, QString* codigo) {
    return ArquivosPorEnvio(pis, 11, QStringLiteral("SFGTBG16_ENVIO_EMPREGADO"), QStringLiteral("NU_PIS_ENVIO"), arquivos,
                            codigo);
}

bool TArquivosGerados::SalvarArquivo(const QString& identificador, const QString& destino) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    NovoCaminho.clear();
    TProtocolo protocolo;
    protocolo.IdentificadorArquivo = identificador;
    // An empty identifier or a file not found gives 0299 when the protocol left no code, else the
    // database error code.
    if (identificador.isEmpty() || !protocolo.Localizar()) {
        CodigoMensagem = protocolo.CodigoMensagem.isEmpty() ? QStringLiteral("0299") : kCodigoErroBanco;
        return false;
    }
    // Only a termination collection file has stored lines to pack.
    if (protocolo.TipoArquivo != taRecolhimentoRescisorio) {
        CodigoMensagem = kSemLinhas;
        return false;
    }
    TGuiaEmpresa guia;
    QStringList linhas;
    try {
        const auto ds = guia.ObterLinhasArquivo(identificador);
        // A null result set gives no lines; otherwise each row contributes its first column, in
        // order.
        for (int i = 0; ds && i < ds->Quantidade(); ++i) linhas << ds->Valor(i, 0).texto;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
    if (linhas.isEmpty()) {
        CodigoMensagem = kSemLinhas;
        return false;
    }

    TArqRescisorio gerador;
    gerador.CaminhoEnvelope = destino;
    bool ok = false;
    try {
        TTransacao transacao;
        // The payment date of the file: its guias', else its header's.
        guia.IdentificadorArquivo = identificador;
        double pagamento = DataNula;
        // The guias' payment date is used when they load and it is positive; otherwise the
        // header's DataPagamento in ddMMyyyy, and an unreadable date leaves DataNula.
        if (guia.CarregarPorIdentificadorArquivo()) pagamento = guia.DataRecolhimento;
        if (!(pagamento > 0)) {
            const TLeitorRegistro cabecalho(LeiauteGuiaCabecalho(), linhas.first());
            const QDate d = QDate::fromString(cabecalho.Texto(QStringLiteral("DataPagamento")), QStringLiteral("ddMMyyyy"));
            if (d.isValid()) pagamento = DataDeQDate(d);
        }
        if (!gerador.Reempacotar(identificador, linhas, pagamento)) {
            // A failed repack without a code of its own shows 0491; the generator's message values
            // go along for the text.
            CodigoMensagem = gerador.CodigoMensagem.isEmpty() ? QStringLiteral("0491") : gerador.CodigoMensagem;
            ValoresMensagem = gerador.ValoresMensagem;
        } else {
            protocolo.NomeArquivo = gerador.CaminhoEnvelope;
            // The protocol row is pointed at the new envelope inside the same transaction, so a
            // failed update also rolls back.
            if (!protocolo.Alterar()) CodigoMensagem = kCodigoErroBanco;
            else ok = true;
        }
        if (ok) transacao.Confirmar();
    } catch (const std::exception& e) {
        const QString codigo = CodigoDaFalha(e);
        // A code already set before the exception is kept; the exception's code fills only an
        // empty one.
        if (CodigoMensagem.isEmpty()) CodigoMensagem = codigo;
        ok = false;
    }
    if (!ok) {
        // Every failure after the generator was set up, thrown or returned, calls DesfazerEnvelope
        // before returning.
        gerador.DesfazerEnvelope();
        return false;
    }
    NovoCaminho = gerador.CaminhoEnvelope;
    return true;
}

bool TArquivosGerados::Excluir(const QString& identificador) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    if (identificador.isEmpty()) {
        CodigoMensagem = QStringLiteral("0299");
        return false;
    }
    TIbxUtils& db = *BancoDados;
    bool ok = false;
    try {
        TTransacao transacao(db);
        TGuiaEmpresa guias;
        TProtocolo protocolo;
        protocolo.IdentificadorArquivo = identificador;
        // The dependent rows are removed only after the guias were deleted, and the protocol row
        // last; its result alone decides the confirm.
        if (guias.ExcluirPorIdentificadorArquivo(identificador)) {
            // The file's stored lines, establishments and workers go with it: nothing else refers to them.
            for (const QString& tabela : {QStringLiteral("SFGTBG14_OCORRENCIA_GUIA"), QStringLiteral("SFGTBG16_ENVIO_EMPREGADO"),
                                          QStringLiteral("SFGTBG15_ENVIO_EMPRESA")})
                db.Executar(QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
                            TextoSQL(identificador));
            ok = protocolo.Excluir();
        }
        if (ok) transacao.Confirmar();
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        ok = false;
    }
    if (!ok) {
        // Every failure, whether thrown (and logged) or returned, shows the same code 0258.
        CodigoMensagem = kErroExclusao;
        return false;
    }
    return true;
}

}  // namespace kdvl
