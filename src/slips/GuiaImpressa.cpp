/*
 * Turns a loaded totalizing guia, and a loaded worker line with its guia, into the finished texts
 * of the guia page and of the worker statement. The 48-digit stored line is checked and turned
 * back into the 44-digit barcode by CodigoBarrasDaLinha, and the total, the identifier and the
 * four printed groups are cut from it. A print run first indexes its TDadoEmpresa list with
 * IndicePorLinha. It then looks up each loaded guia's line in that index so MontarGuiaImpressa can
 * print that entry's total and worker count.
 */
#include "slips/GuiaImpressa.h"

#include "slips/CodigoBarras.h"
#include "core/FormatoMoeda.h"
#include "core/Utilitarios.h"
#include "slips/GuiaTrabalhador.h"

#include <cmath>

namespace kdvl {
namespace {


// Dates not above zero print blank, so an unset date leaves the field empty instead of printing a
// placeholder day.
QString DataImpressa(double data) {
    return data > 0 ? QDateDeData(data).toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Rounds instead of truncating: 0.29 * 100 is 28.999999999999996 in double, which truncation would
// print as 0,28 but llround makes 29 cents.
qint64 Centavos(double valor) { return std::llround(valor * 100.0); }

QString Moeda(qint64 centavos) { return FormatarCentesimos(centavos); }

// A CEP holding anything but digits is printed as typed; a numeric one is zero-padded to 8 first,
// so "1310100" becomes "01310100" and then "01.310-100".
QString CepImpresso(const QString& cep) {
    const QString d = cep.trimmed();
    if (d.isEmpty() || !Utilitarios.EhNumerico(d)) return d;
    const QString c = d.rightJustified(8, u'0');
    return c.left(2) + u'.' + c.mid(2, 3) + u'-' + c.mid(5, 3);
}

QString SimplesImpresso(int simples) { return QString::number(simples); }

}  // namespace

// A barcode shorter than 15 characters gives a piece of fewer than 11 and so 0; "00000012345" at
// positions 5-15 gives 12345 cents.
qint64 CentavosDoCodigoBarras(const QString& codigoBarras) {
    const QString v = codigoBarras.mid(4, 11);
    if (v.size() != 11 || !Utilitarios.EhNumerico(v)) return 0;
    return v.toLongLong();
}

// The line is trimmed and must be exactly kTamanhoLinhaDigitavel digits; any other text yields 0,
// not a partial parse.
qint64 TotalGuiaCentavos(qint64 armazenado, const QString& linha) {
    if (armazenado > 0) return armazenado;
    const QString l = linha.trimmed();
    if (l.size() != kTamanhoLinhaDigitavel || !Utilitarios.EhNumerico(l)) return 0;
    return CentavosDoCodigoBarras(CodigoBarrasDaLinha(l));
}

QString IdentificadorDaLinha(const QString& linha) {
    const QString l = linha.trimmed();
    if (l.size() != kTamanhoLinhaDigitavel || !Utilitarios.EhNumerico(l)) return QString();
    // Offset 27 with length 17 is positions 28-44 of the rebuilt 44-digit barcode.
    return CodigoBarrasDaLinha(l).mid(27, 17).trimmed();
}

QStringList GruposDaLinha(const QString& linha) {
    const QString l = linha.trimmed();
    if (l.size() != kTamanhoLinhaDigitavel || !Utilitarios.EhNumerico(l)) return {};
    return {l.mid(0, 12), l.mid(12, 12), l.mid(24, 12), l.mid(36, 12)};
}

QString InscricaoImpressa(int tipo, const QString& inscricao) {
    const QString d = inscricao.trimmed();
    if (tipo == 1) return Utilitarios.FormatarCNPJ(d);
    // A CEI is held in the 14-digit field: its own 12 digits.
    bool ok = false;
    // Parsing as a number drops leading zeros before re-padding, so "00012345678901" gives
    // 12345678901 and prints "012345678901"; text that does not parse is returned trimmed.
    const qint64 n = d.toLongLong(&ok);
    return ok ? QString::number(n).rightJustified(12, u'0') : d;
}

// The values point into `lista`, so the index is only usable while that vector lives unchanged.
// Keys are trimmed lines. With two entries for one line, insert replaces the earlier one and the
// last entry wins.
QHash<QString, const TDadoEmpresa*> IndicePorLinha(const TListaDadoEmpresa& lista) {
    QHash<QString, const TDadoEmpresa*> indice;
    indice.reserve(static_cast<qsizetype>(lista.size()));
    for (const TDadoEmpresa& d : lista) indice.insert(d.CodigoBarras.trimmed(), &d);
    return indice;
}

TGuiaImpressa MontarGuiaImpressa(TGuiaEmpresa& guia, const TDadoEmpresa* dado) {
    TGuiaImpressa g;
    TEmpresa& e = guia.Empresa();
    TEndereco& end = e.Endereco();
    g.Linha = guia.CodigoBarras.trimmed();
    g.GruposLinha = GruposDaLinha(g.Linha);
    // The barcode is rebuilt only when the line split into groups, which is the same 48-digit
    // check, so an invalid line leaves both empty.
    if (!g.GruposLinha.isEmpty()) g.CodigoBarras = CodigoBarrasDaLinha(g.Linha);
    g.RazaoSocial = e.RazaoSocial.trimmed();
    g.Inscricao = InscricaoImpressa(e.TipoInscricao, e.Inscricao);
    g.Endereco = end.Logradouro.trimmed();
    // The hyphen is always written, so a guia with no DDD or phone prints a lone "-".
    g.Contato = e.DDD.trimmed() + u'-' + e.Telefone.trimmed();
    g.CEP = CepImpresso(end.CEP);
    g.Bairro = end.Bairro.trimmed();
    g.Municipio = end.Cidade.trimmed();
    g.UF = end.UF.trimmed();
    g.FPAS = e.FPAS.trimmed();
    g.Simples = SimplesImpresso(e.Simples);
    g.Identificador = IdentificadorDaLinha(g.Linha);
    g.Total = Moeda(dado ? dado->TotalCentavos : 0);
    g.Validade = DataImpressa(guia.DataRecolhimento);
    g.Trabalhadores = QString::number(dado ? dado->QuantidadeTrabalhadores : 0);
    return g;
}

QString BancoAgenciaImpresso(const QString& banco, const QString& agencia) {
    // Bank "1" gives "001" and "12345" gives "123".
    const QString b = banco.trimmed().left(3).rightJustified(3, u'0');
    QString a = agencia.trimmed();
    // The hyphen goes before the last character: agency "123" becomes "12-3", then is padded to
    // "0012-3"; an empty agency prints "000000".
    if (!a.isEmpty()) a.insert(a.size() - 1, u'-');
    a = a.left(6).rightJustified(6, u'0');
    return b + u'/' + a;
}

TDemonstrativoImpresso MontarDemonstrativo(TGuiaEmpresa& guia, TGuiaTrabalhador& trabalhador) {
    TDemonstrativoImpresso d;
    // A settlement date above zero decides both the title and whether the payment block is filled
    // at the end.
    d.Quitada = guia.DataQuitacao > 0;
    d.Titulo = d.Quitada ? kTituloComprovante : kTituloDemonstrativo;
    d.Identificador = IdentificadorDaLinha(guia.CodigoBarras);

    TEmpresa& e = guia.Empresa();
    TEndereco& end = e.Endereco();
    d.RazaoSocial = e.RazaoSocial.trimmed();
    d.Inscricao = InscricaoImpressa(e.TipoInscricao, e.Inscricao);
    d.Endereco = end.Logradouro.trimmed();
    d.CEP = CepImpresso(end.CEP);
    d.Municipio = end.Cidade.trimmed();
    d.UF = end.UF.trimmed();
    d.FPAS = e.FPAS.trimmed();
    d.Simples = SimplesImpresso(e.Simples);
    d.CNAE = e.CNAE.trimmed();

    TVinculo& v = trabalhador.Vinculo();
    TTrabalhador& t = trabalhador.Trabalhador();
    TRescisao& r = trabalhador.Rescisao();
    // The service taker line appears only for a positive taker registration, formatted by the same
    // CNPJ/CEI rule as the employer's.
    if (v.InscricaoTomador > 0)
        d.Tomador = QStringLiteral("CNPJ/CEI Tomador de serviço: ") +
                    InscricaoImpressa(v.TipoInscricaoTomador, QString::number(v.InscricaoTomador));
    d.Nome = t.Nome.trimmed();
    d.Pis = Utilitarios.FormatarPIS(t.Pis);
    d.Admissao = DataImpressa(v.DataAdmissao);
    d.Opcao = DataImpressa(v.DataOpcao);
    // CTPS is printed only when its number parses to non-zero: "123" with series "45" gives
    // "0000123/00045".
    const qint64 ctps = t.Ctps.trimmed().toLongLong();
    if (ctps != 0)
        d.Ctps = QString::number(ctps).rightJustified(7, u'0') + u'/' +
                 t.SerieCtps.trimmed().rightJustified(5, u'0');
    d.Nascimento = DataImpressa(t.DataNascimento);
    d.Categoria = QString::number(v.Categoria).rightJustified(2, u'0');
    d.Movimentacao = DataImpressa(v.DataMovimentacao) + QStringLiteral(" - ") + v.CodigoMovimentacao.trimmed();
    d.AvisoPrevio = QString::number(v.AvisoPrevio);
    d.Dissidio = DataImpressa(r.DataDissidio);

    const std::array<double, 4> remuneracoes{r.RemuneracaoAnterior, r.RemuneracaoRescisao, r.AvisoPrevioIndenizado,
                                             r.SaldoRescisorio};
    const TValoresParcela* parcelas[] = {&r.ParcelaAnterior, &r.ParcelaRescisao, &r.ParcelaAvisoPrevio,
                                         &r.ParcelaMultaRescisoria};
    qint64 trabalhadorCentavos = 0, empresaCentavos = 0;
    // Column c pairs remuneracoes[c] with parcelas[c], so both arrays must list the four periods
    // in the same order. Each amount is rounded to cents before summing so the totals match the
    // printed cells.
    for (size_t c = 0; c < 4; ++c) {
        const TValoresParcela& p = *parcelas[c];
        const qint64 deposito = Centavos(p.Deposito), jam = Centavos(p.Jam), multa = Centavos(p.Multa),
                     contribuicao = Centavos(p.Contribuicao), multaContribuicao = Centavos(p.MultaContribuicao);
        d.Valores[0][c] = Moeda(Centavos(remuneracoes[c]));
        d.Valores[1][c] = Moeda(deposito);
        d.Valores[2][c] = Moeda(jam);
        // The late fine and the fine on contribution share the Encargos row.
        d.Valores[3][c] = Moeda(multa + multaContribuicao);
        d.Valores[4][c] = Moeda(contribuicao);
        trabalhadorCentavos += deposito + jam;
        // The worker total counts deposit and JAM only; the employer total counts all five amounts
        // of each column.
        empresaCentavos += deposito + jam + multa + contribuicao + multaContribuicao;
    }
    d.ValorTrabalhador = Moeda(trabalhadorCentavos);
    d.ValorEmpresa = Moeda(empresaCentavos);
    if (d.Quitada) {
        d.BancoAgencia = BancoAgenciaImpresso(guia.Banco, guia.Agencia);
        d.DataQuitacao = DataImpressa(guia.DataQuitacao);
    }
    return d;
}

}  // namespace kdvl
