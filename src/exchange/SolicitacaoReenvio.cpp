/*
 * Validates guias typed in the resend window one at a time and appends each that passes every
 * check to Guias. On save it turns the list into a header, one record per guia and a trailer,
 * registers the request with one dispatch row per guia, and packs the lines into an envelope.
 * SalvarSolicitacao hands SalvarComEnvelope three callbacks in this order: generate the lines,
 * register the rows, write the envelope. The list is emptied only when all three succeed.
 * CodigoMensagem carries the outcome code of the last call for the window to show.
 */
#include "exchange/SolicitacaoReenvio.h"

#include "slips/CodigoBarras.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Utilitarios.h"
#include "core/Transacao.h"
#include "exchange/IdentificadorArquivo.h"
#include "exchange/LeiauteSolicitacao.h"
#include "register/ChaveVinculo.h"
#include "register/RegrasCadastro.h"


namespace kdvl {
namespace {

// Six-digit zero-padded record sequence: 1 gives "000001" and 123 gives "000123"; rightJustified
// does not truncate, so a wider number keeps all its digits.
QString Sequencia(int n) { return QString::number(n).rightJustified(6, u'0'); }



// The widths of the eight boxes: block, check digit, block, ...
constexpr int kLarguraCaixa[8] = {11, 1, 11, 1, 11, 1, 11, 1};

// A payment date given in full and usable. An empty date is not "usable": it
// is no date at all.
double DataPagamento(const QString& texto) {
    // Only the digits are kept, so a dd/mm/yyyy text leaves eight digits. Any other count, or all
    // zeros, is refused before conversion. After conversion a null or unconverted value, or any
    // nonzero SituacaoData, is refused as well. Every rejection therefore reaches the caller as
    // the single value DataNaoConvertida.
    const QString d = Utilitarios.SoDigitos(texto);
    if (d.size() != 8 || d == QStringLiteral("00000000")) return DataNaoConvertida;
    const double data = ConverterData(d, false);
    if (data == DataNula || data == DataNaoConvertida || SituacaoData(data) != 0) return DataNaoConvertida;
    return data;
}

}  // namespace

// Cuts at fixed offsets 0, 11, 12, 23, 24, 35, 36 and 47, 48 characters in all; anything past 48
// is dropped. mid past the end yields an empty text, so a 30-character input fills the first four
// boxes, puts 6 characters in the fifth and leaves the last three empty.
QStringList DividirLinhaDigitavel(const QString& linha) {
    QStringList caixas;
    int p = 0;
    for (int largura : kLarguraCaixa) {
        caixas << linha.mid(p, largura);
        p += largura;
    }
    return caixas;
}

// Only type 1 with exactly 14 digits gets the 2.3.3/4-2 mask: 11222333000144 becomes
// 11.222.333/0001-44. Every other input, type 2 included, comes back as bare digits.
QString FormatarInscricaoReenvio(int tipo, const QString& digitos) {
    const QString d = Utilitarios.SoDigitos(digitos);
    if (tipo == 1 && d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.left(2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    return d;
}

// The protocol row is typed as a resend request from construction; RegistrarSolicitacao sets the
// type again before inserting.
TSolicitacaoReenvio::TSolicitacaoReenvio() { Protocolo.TipoArquivo = taSolicitacaoReenvio; }

// The checks follow the order of the window's fields: type, registration, date, then the barcode
// boxes. The first failing check therefore names the first wrong field. Nothing is appended until
// every check has passed.
bool TSolicitacaoReenvio::IncluirGuia(const QString& tipo, const QString& inscricao, const QString& data,
                                      const QStringList& caixas, TCampoReenvio* foco) {
    // Sets the code and the focus field together and yields false, so each refusal is a single
    // return.
    auto recusar = [&](const char* codigo, TCampoReenvio campo) {
        CodigoMensagem = QString::fromLatin1(codigo);
        if (foco) *foco = campo;
        return false;
    };
    // Clears the previous outcome, so a success leaves CodigoMensagem empty and the focus at
    // Nenhum.
    CodigoMensagem.clear();
    if (foco) *foco = TCampoReenvio::Nenhum;
    const QString t = tipo.trimmed();
    if (t.isEmpty()) return recusar("0239", TCampoReenvio::Tipo);
    const QString digitos = Utilitarios.SoDigitos(inscricao);
    if (digitos.isEmpty()) return recusar("0240", TCampoReenvio::Inscricao);
    // Only the exact trimmed texts "1" and "2" are accepted; any other nonblank type gets the same
    // code as a blank one.
    const int tipoInscricao = t == u"1" ? 1 : t == u"2" ? 2 : 0;
    if (tipoInscricao == 0) return recusar("0239", TCampoReenvio::Tipo);
    // The mask holds 14 digits for a CNPJ and 12 for a CEI.
    const int largura = tipoInscricao == 1 ? 14 : 12;
    // When the register's own check returns a code, that code is reported. The width codes below
    // apply only when it returns empty: a 15-digit CNPJ that ValidarInscricao accepts gets 0021.
    const QString codigoInscricao = TRegrasCadastro::ValidarInscricao(tipoInscricao, digitos.toLongLong());
    if (digitos.size() > largura || !codigoInscricao.isEmpty()) {
        CodigoMensagem = codigoInscricao.isEmpty() ? (tipoInscricao == 1 ? QStringLiteral("0021") : QStringLiteral("0018"))
                                                   : codigoInscricao;
        if (foco) *foco = TCampoReenvio::Inscricao;
        return false;
    }
    const double dataPagamento = DataPagamento(data);
    if (dataPagamento == DataNaoConvertida) return recusar("0063", TCampoReenvio::Data);

    // Missing boxes are padded with empty texts, so a short list is reported as 0241 by the blank
    // check instead of being indexed past its end.
    QStringList textos = caixas;
    while (textos.size() < 8) textos << QString();
    for (int i = 0; i < 8; ++i)
        if (textos[i].trimmed().isEmpty()) return recusar("0241", TCampoReenvio::CodigoBarras);
    // Each box must be filled with digits at its exact width: 10 digits in the first box fails
    // here with 0242.
    for (int i = 0; i < 8; ++i)
        if (!Utilitarios.EhNumeroPreenchido(textos[i]) || textos[i].size() != kLarguraCaixa[i]) return recusar("0242", TCampoReenvio::CodigoBarras);
    // The joined text, with single blanks as the grid shows it, is what is stored and compared.
    // Its digit-only form is what is checked and turned into the barcode.
    const QString juntas = textos.mid(0, 8).join(u' ');
    const QString linha = Utilitarios.SoDigitos(juntas);
    // More than eight boxes is refused only here, after the first eight have passed their own
    // checks.
    if (caixas.size() > 8 || !ConferirLinhaDigitavel(linha)) return recusar("0242", TCampoReenvio::CodigoBarras);
    // Duplicates are found by the joined text alone, so the same line is refused with 0471 even
    // under another establishment or date.
    for (const TGuiaReenvio& g : Guias)
        if (g.LinhaDigitavel == juntas) return recusar("0471", TCampoReenvio::CodigoBarras);

    TGuiaReenvio g;
    g.TipoInscricao = tipoInscricao;
    // Left-padded to the mask width, so a CEI typed as 123 is stored as 000000000123.
    g.Inscricao = digitos.rightJustified(largura, u'0');
    g.InscricaoFormatada = FormatarInscricaoReenvio(tipoInscricao, g.Inscricao);
    // Kept as dd/MM/yyyy text for the grid; GerarLinhasSolicitacao and RegistrarSolicitacao strip
    // it back to digits and convert it again.
    g.DataPagamento = QDateDeData(dataPagamento).toString(QStringLiteral("dd/MM/yyyy"));
    g.LinhaDigitavel = juntas;
    g.CodigoBarras = CodigoBarrasDaLinha(linha);
    Guias.push_back(std::move(g));
    return true;
}

QStringList TSolicitacaoReenvio::GerarLinhasSolicitacao(const QDateTime& momento) {
    QStringList linhas;
    TEscritorRegistro cabecalho(LeiauteReenvioCabecalho());
    cabecalho.Data(QStringLiteral("DataSolicitacao"), DataDeQDate(momento.date()))
        .Numero(QStringLiteral("TipoInscricao"), Responsavel.TipoInscricao)
        .Texto(QStringLiteral("Inscricao"), Utilitarios.SoDigitos(Responsavel.Inscricao))
        .Texto(QStringLiteral("Nome"), Responsavel.RazaoSocial)
        .Texto(kCampoSequenciaSolicitacao, Sequencia(1));
    // The identifier is computed from the header's leading kBaseIdentificadorReenvio characters
    // before it is written into the header, so it depends only on the fields set above.
    IdentificadorArquivo = GerarIdentificadorArquivo(cabecalho.Linha().left(kBaseIdentificadorReenvio), momento);
    cabecalho.Texto(QStringLiteral("IdentificadorArquivo"), IdentificadorArquivo);
    Protocolo.IdentificadorArquivo = IdentificadorArquivo;
    linhas << cabecalho.Linha();
    for (const TGuiaReenvio& g : Guias) {
        TEscritorRegistro r(LeiauteReenvioGuia());
        // Each record's sequence comes from its position: with two guias the records are 000002
        // and 000003, and the trailer is 000004.
        r.Numero(QStringLiteral("TipoInscricao"), g.TipoInscricao)
            .Texto(QStringLiteral("Inscricao"), g.Inscricao)
            .Data(QStringLiteral("DataPagamento"), ConverterData(Utilitarios.SoDigitos(g.DataPagamento), false))
            .Texto(QStringLiteral("CodigoBarras"), g.CodigoBarras)
            .Texto(kCampoSequenciaSolicitacao, Sequencia(static_cast<int>(linhas.size()) + 1));
        linhas << r.Linha();
    }
    TEscritorRegistro trailer(LeiauteReenvioTrailer());
    trailer.Numero(QStringLiteral("QuantidadeGuias"), static_cast<qint64>(Guias.size()))
        .Texto(kCampoSequenciaSolicitacao, Sequencia(static_cast<int>(linhas.size()) + 1));
    linhas << trailer.Linha();
    return linhas;
}

// Inserts the protocol row, then one dispatch row per guia, stopping at the first failure.
// Confirmar is reached only when every insert succeeded.
bool TSolicitacaoReenvio::RegistrarSolicitacao(const QString& caminho, double dataGeracao) {
    TTransacao transacao(*Conexao);
    Protocolo.IdentificadorArquivo = IdentificadorArquivo;
    Protocolo.TipoArquivo = taSolicitacaoReenvio;
    Protocolo.NomeArquivo = caminho;
    Protocolo.DataGeracao = dataGeracao;
    bool ok = Protocolo.Incluir();
    for (const TGuiaReenvio& g : Guias) {
        if (!ok) break;
        // The digitable line is stored as digits only, and the date is converted back from its
        // dd/MM/yyyy text.
        ok = Protocolo.IncluirEnvioEmpresa(IdentificadorArquivo, g.TipoInscricao,
                                           ConverterData(Utilitarios.SoDigitos(g.DataPagamento), false),
                                           Utilitarios.SoDigitos(g.LinhaDigitavel), 0, QString(), g.Inscricao);
    }
    if (ok) transacao.Confirmar();
    return ok;
}

TCamposEnvelope TSolicitacaoReenvio::CamposEnvelope() const {
    return CamposEnvelopeSolicitacao(taSolicitacaoReenvio, Responsavel, IdentificadorArquivo);
}

bool TSolicitacaoReenvio::GravarSolicitacao(const QString& caminhoEnvelope, const QStringList& linhas) {
    return GravarEnvelopeSolicitacao(caminhoEnvelope, kArquivoSolicitacaoReenvio, linhas, CamposEnvelope(), &CodigoMensagem);
}

// An empty list is refused with 0088 before anything else. A blank path returns false with
// CodigoMensagem left empty.
bool TSolicitacaoReenvio::SalvarSolicitacao(const QString& caminhoEnvelope) {
    CodigoMensagem.clear();
    IdentificadorArquivo.clear();
    if (Guias.empty()) {
        CodigoMensagem = QStringLiteral("0088");
        return false;
    }
    if (caminhoEnvelope.trimmed().isEmpty()) return false;
    QStringList linhas;
    QDateTime momento;
    // The responsible party is loaded at save time; a failed load or a zero registration type
    // refuses with 0088 before any line exists. The captured moment is shared with the register
    // step, so the generation time matches the header date.
    const auto gerar = [&] {
        if (!Responsavel.CarregarResponsavel() || Responsavel.TipoInscricao == 0) {
            CodigoMensagem = QStringLiteral("0088");
            return false;
        }
        momento = MomentoSolicitacao(Relogio);
        linhas = GerarLinhasSolicitacao(momento);
        return true;
    };
    if (!SalvarComEnvelope(
            Conexao, caminhoEnvelope, IdentificadorArquivo, gerar,
            [&] { return RegistrarSolicitacao(caminhoEnvelope, DataHoraDeQDateTime(momento)); },
            [&] { return GravarSolicitacao(caminhoEnvelope, linhas); }))
        return false;
    // Reached only when generation, registration and the envelope write all succeeded.
    Guias.clear();
    CodigoMensagem = QStringLiteral("0243");
    return true;
}

}  // namespace kdvl
