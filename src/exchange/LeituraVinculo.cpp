/*
 * Turns one worker record into a TValoresVinculo by cutting each field by name through the given
 * reader. The establishment's FPAS comes from the caller, and the informed balance comes from
 * whichever field campoSaldo names. That way two files whose worker records share the other field
 * names but differ in the balance field can both be read here.
 */
#include "exchange/LeituraVinculo.h"

#include "exchange/Registro.h"

namespace kdvl {

TValoresVinculo LerValoresVinculo(const TLeitorRegistro& l, const QString& fpasEmpresa, const QString& campoSaldo) {
    // The helpers only wrap the field names in QLatin1String for the reader's two text calls.
    auto texto = [&](const char* campo) { return l.Texto(QLatin1String(campo)); };
    auto aparado = [&](const char* campo) { return l.TextoAparado(QLatin1String(campo)); };
    TValoresVinculo v;
    v.FpasEmpresa = fpasEmpresa;
    v.TipoInscricao = l.Inteiro(QStringLiteral("TipoInscricao"));
    v.Inscricao = l.Inteiro64(QStringLiteral("Inscricao"));
    v.TipoInscricaoTomador = l.Inteiro(QStringLiteral("TipoInscricaoTomador"));
    v.InscricaoTomador = l.Inteiro64(QStringLiteral("InscricaoTomador"));
    // The PIS is read twice, once as the field's text and once as a 64-bit number.
    v.Pis = texto("Pis");
    v.PisNumero = l.Inteiro64(QStringLiteral("Pis"));
    v.DataAdmissao = l.Data(QStringLiteral("DataAdmissao"));
    v.Categoria = l.Inteiro(QStringLiteral("Categoria"));
    v.Nome = aparado("Nome");
    // Zero-filled fields are fields not given.
    v.Ctps = CampoInformado(texto("Ctps"));
    v.SerieCtps = CampoInformado(texto("SerieCtps"));
    v.Sexo = l.Inteiro(QStringLiteral("Sexo"));
    v.GrauInstrucao = CampoInformado(texto("GrauInstrucao"));
    v.DataNascimento = l.Data(QStringLiteral("DataNascimento"));
    v.HorasSemanais = l.Inteiro(QStringLiteral("HorasSemanais"));
    v.Cbo = aparado("Cbo");
    v.DataOpcao = l.Data(QStringLiteral("DataOpcao"));
    // Movement, vacancy-replacement and alimony-type codes are upper-cased, so a lowercase "v" or
    // "p" in the file still selects the alimony amount below.
    v.CodigoMovimentacao = aparado("CodigoMovimentacao").toUpper();
    v.DataMovimentacao = l.Data(QStringLiteral("DataMovimentacao"));
    v.CodigoSaque = aparado("CodigoSaque");
    v.AvisoPrevio = l.Inteiro(QStringLiteral("AvisoPrevio"));
    v.DataInicioAviso = l.Data(QStringLiteral("DataInicioAviso"));
    v.ReposicaoVaga = aparado("ReposicaoVaga").toUpper();
    v.DataDissidio = l.Data(QStringLiteral("DataDissidio"));
    v.ValorDissidio = l.Centavos(QStringLiteral("ValorDissidio"));
    v.RemuneracaoAnterior = l.Centavos(QStringLiteral("RemuneracaoAnterior"));
    v.RemuneracaoRescisao = l.Centavos(QStringLiteral("RemuneracaoRescisao"));
    v.AvisoPrevioIndenizado = l.Centavos(QStringLiteral("AvisoPrevioIndenizado"));
    v.TipoPensao = aparado("TipoPensao").toUpper();
    v.Cpf = CampoInformado(texto("Cpf"));
    v.Banco = CampoInformado(texto("Banco"));
    v.Agencia = CampoInformado(texto("Agencia"));
    // The bank account is taken from the field named ContaCorrente.
    v.ContaBancaria = CampoInformado(texto("ContaCorrente"));
    v.SaldoRescisorio = l.Centavos(campoSaldo);
    const qint64 percentual = l.Centavos(QStringLiteral("PercentualPensao"));
    const qint64 valor = l.Centavos(QStringLiteral("ValorPensao"));
    // Both alimony fields are read through Centavos, but only one is kept. Type "V" stores
    // ValorPensao, "P" stores PercentualPensao, and any other type, blank included, stores 0 even
    // when the file has numbers in those fields.
    v.ValorPensao = v.TipoPensao == u"V" ? valor : v.TipoPensao == u"P" ? percentual : 0;
    return v;
}

}  // namespace kdvl
