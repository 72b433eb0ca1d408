#include "exchange/LeiauteGuia.h"

namespace kdvl {
namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

const Registro& LeiauteGuiaCabecalho() {
    static const Registro r{L("00"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("00")},
        {L("Brancos1"), 3, 51, Campo::Alfa},
        {L("TipoRemessa"), 54, 1, Campo::Numerico, L("Tipo de Remessa: "), L("1")},
        {L("TipoArquivo"), 55, 2, Campo::Numerico, {}, L("02")},
        {L("Fgts"), 57, 4, Campo::Alfa, {}, L("FGTS")},
        {L("TipoInscricao"), 61, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 62, 14, Campo::Numerico, L("Inscrição: ")},
        {L("RazaoSocial"), 76, 30, Campo::Alfa},
        {L("NomeContato"), 106, 20, Campo::Alfa},
        {L("Logradouro"), 126, 50, Campo::Alfa},
        {L("Bairro"), 176, 20, Campo::Alfa},
        {L("CEP"), 196, 8, Campo::Numerico, L("CEP: ")},
        {L("Cidade"), 204, 20, Campo::Alfa},
        {L("UF"), 224, 2, Campo::Alfa},
        {L("DDD"), 226, 4, Campo::Numerico, L("DDD: ")},
        {L("Telefone"), 230, 8, Campo::Numerico, L("Telefone: ")},
        {L("Email"), 238, 60, Campo::Alfa},
        {L("VersaoSistema"), 298, 5, Campo::Numerico},
        {L("Fixo0T"), 303, 2, Campo::Alfa, {}, L("0T")},
        {L("DataPagamento"), 305, 8, Campo::Data, L("Data Recolhimento: ")},
        {L("Sistema"), 313, 6, Campo::Alfa, {}, L("PSMN01")},
        {L("MomentoGeracao"), 319, 14, Campo::Numerico},
        // Zeros in the program's file; the bank's validation date in the return.
        {L("DataValidacao"), 333, 8, Campo::Data, L("Data de Validação do Arquivo na NORVA: ")},
        {L("IdentificadorArquivo"), 341, 30, Campo::Alfa},
        {L("Icp"), 371, 3, Campo::Alfa, {}, L("ICP")},
        {L("Brancos2"), 374, 121, Campo::Alfa},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteGuiaEmpresa() {
    static const Registro r{L("10"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("10")},
        {L("TipoInscricao"), 3, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 4, 14, Campo::Numerico, L("Inscrição: ")},
        {L("Zeros"), 18, 36, Campo::Numerico},
        {L("RazaoSocial"), 54, 40, Campo::Alfa},
        {L("Logradouro"), 94, 50, Campo::Alfa},
        {L("Bairro"), 144, 20, Campo::Alfa},
        {L("CEP"), 164, 8, Campo::Numerico, L("CEP: ")},
        {L("Cidade"), 172, 20, Campo::Alfa},
        {L("UF"), 192, 2, Campo::Alfa},
        {L("DDD"), 194, 4, Campo::Numerico, L("DDD: ")},
        {L("Telefone"), 198, 8, Campo::Numerico, L("Telefone: ")},
        {L("Simples"), 206, 1, Campo::Numerico, L("Simples: ")},
        {L("FPAS"), 207, 3, Campo::Numerico, L("FPAS: ")},
        {L("CNAE"), 210, 7, Campo::Numerico, L("CNAE: ")},
        // 44 nines until the establishment is closed; the final barcode in the return.
        {L("CodigoBarras"), 217, 44, Campo::Numerico, L("Código de Barras: "), QString(44, u'9')},
        {L("Banco"), 261, 3, Campo::Numerico, L("Banco: ")},
        {L("Agencia"), 264, 5, Campo::Numerico, L("Agência: ")},
        {L("DataQuitacao"), 269, 8, Campo::DataAMD, L("Data Recolhimento: ")},
        {L("DataProcessamento"), 277, 8, Campo::DataAMD, L("Data Processamento: ")},
        {L("DigitosLinha"), 285, 4, Campo::Numerico},
        {L("Brancos"), 289, 206, Campo::Alfa},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

// Positions 3-53 of records 40, 42 and 44-46: the key of the link.
#define KDVL_CHAVE_GUIA                                                                  \
    {L("TipoInscricao"), 3, 1, Campo::Numerico, L("Tipo de Inscrição: ")},               \
    {L("Inscricao"), 4, 14, Campo::Numerico, L("Inscrição: ")},                          \
    {L("TipoInscricaoTomador"), 18, 1, Campo::Numerico, L("Tipo Inscrição Tomador: ")},  \
    {L("InscricaoTomador"), 19, 14, Campo::Numerico, L("Inscrição Tomador: ")},          \
    {L("Pis"), 33, 11, Campo::Numerico, L("PIS/PASEP: ")},                               \
    {L("DataAdmissao"), 44, 8, Campo::Data, L("Data de Admissão: ")},                    \
    {L("Categoria"), 52, 2, Campo::Numerico, L("Categoria: ")}

const Registro& LeiauteGuiaTrabalhador() {
    static const Registro r{L("40"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("40")},
        KDVL_CHAVE_GUIA,
        {L("Nome"), 54, 70, Campo::Alfa},
        {L("AlteracaoCadastral"), 124, 1, Campo::Alfa, {}, L("N")},
        {L("Ctps"), 125, 7, Campo::Numerico, L("Número CTPS: ")},
        {L("SerieCtps"), 132, 5, Campo::Numerico, L("Série CTPS: ")},
        {L("DataOpcao"), 137, 8, Campo::Data, L("Data Opção: ")},
        {L("DataNascimento"), 145, 8, Campo::Data, L("Data Nascimento: ")},
        {L("DataMovimentacao"), 153, 8, Campo::Data, L("Data Movimento: ")},
        {L("CodigoMovimentacao"), 161, 2, Campo::Alfa},
        {L("DataDissidio"), 163, 8, Campo::Data, L("Data Dissídio: ")},
        {L("AvisoPrevio"), 171, 1, Campo::Numerico, L("Aviso: ")},
        {L("Cbo"), 172, 6, Campo::Alfa},
        {L("Sexo"), 178, 1, Campo::Numerico, L("Sexo: ")},
        {L("GrauInstrucao"), 179, 2, Campo::Numerico, L("Grau Instrução: ")},
        {L("HorasSemanais"), 181, 2, Campo::Numerico, L("Horas Trabalhadas: ")},
        {L("CodigoSaque"), 183, 3, Campo::Alfa},
        {L("DataInicioAviso"), 186, 8, Campo::Data, L("Data Aviso: ")},
        {L("ReposicaoVaga"), 194, 1, Campo::Alfa},
        {L("ValorDissidio"), 195, 15, Campo::Moeda, L("Valor Dissídio: ")},
        {L("TipoPensao"), 210, 1, Campo::Alfa},
        {L("PercentualPensao"), 211, 5, Campo::Moeda, L("Valor Percentual da Pensão: ")},
        {L("ValorPensao"), 216, 15, Campo::Moeda, L("Valor da Pensão: ")},
        {L("Cpf"), 231, 11, Campo::Numerico, L("CPF: ")},
        {L("Banco"), 242, 3, Campo::Numerico, L("Banco: ")},
        {L("Agencia"), 245, 4, Campo::Numerico, L("Agência: ")},
        {L("ContaCorrente"), 249, 13, Campo::Numerico, L("Conta Corrente: ")},
        {L("DataDevidaAnterior"), 262, 8, Campo::Data, L("Data Devida Mês Anterior: ")},
        {L("RemuneracaoAnterior"), 270, 15, Campo::Moeda, L("Valor Remuneração do Mês Anterior a Rescisão: ")},
        {L("DataDevidaRescisao"), 285, 8, Campo::Data, L("Data Devida Mês Rescisão: ")},
        {L("RemuneracaoRescisao"), 293, 15, Campo::Moeda, L("Valor Remuneração do Mês da Rescisão: ")},
        {L("DataDevidaAvisoPrevio"), 308, 8, Campo::Data, L("Data Devida Aviso Prévio: ")},
        {L("AvisoPrevioIndenizado"), 316, 15, Campo::Moeda, L("Valor Aviso Indenizado: ")},
        {L("DataDevidaMultaRescisoria"), 331, 8, Campo::Data, L("Data Devida Multa Rescisória: ")},
        {L("SaldoRescisorio"), 339, 15, Campo::Moeda, L("Saldo Rescisório: ")},
        {L("Consignado"), 354, 1, Campo::Alfa},
        {L("VagaAplicativo"), 355, 1, Campo::Alfa},
        {L("InstituicaoConsignataria"), 356, 5, Campo::Alfa},
        {L("ContratoConsignado"), 361, 15, Campo::Alfa},
        {L("VagaPne"), 376, 1, Campo::Alfa},
        {L("DDDRecrutador"), 377, 2, Campo::Numerico},
        {L("TelefoneRecrutador"), 379, 9, Campo::Numerico},
        {L("EmailRecrutador"), 388, 60, Campo::Alfa},
        {L("CboReposicao"), 448, 6, Campo::Numerico},
        {L("DDDCelular"), 454, 2, Campo::Numerico},
        {L("TelefoneCelular"), 456, 9, Campo::Numerico},
        {L("Brancos"), 465, 30, Campo::Alfa},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteGuiaValores() {
    static const Registro r{L("42"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("42")},
        KDVL_CHAVE_GUIA,
        {.Nome = L("Valor"), .Posicao = 54, .Tamanho = 13, .Tipo = Campo::Moeda, .Rotulo = L("Valor: "),
         .Repeticoes = kValoresGuia, .Passo = 13},
        {L("Brancos"), 314, 181, Campo::Alfa},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteGuiaComplemento() {
    static const Registro r{L("44"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("44")},
        KDVL_CHAVE_GUIA,
        {.Nome = L("Ano"), .Posicao = 54, .Tamanho = 4, .Tipo = Campo::Numerico, .Rotulo = L("Competência: "),
         .Repeticoes = kEntradasComplementoGuia, .Passo = 21},
        {.Nome = L("Mes"), .Posicao = 58, .Tamanho = 2, .Tipo = Campo::Numerico, .Rotulo = L("Competência: "),
         .Repeticoes = kEntradasComplementoGuia, .Passo = 21},
        {.Nome = L("Remuneracao"), .Posicao = 60, .Tamanho = 15, .Tipo = Campo::Moeda,
         .Rotulo = L("Valor da Competência: "), .Repeticoes = kEntradasComplementoGuia, .Passo = 21},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

#undef KDVL_CHAVE_GUIA

const Registro& LeiauteGuiaTotalEmpresa() {
    static const Registro r{L("80"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("80")},
        {L("TipoInscricao"), 3, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 4, 14, Campo::Numerico, L("Inscrição: ")},
        {L("Noves"), 18, 36, Campo::Numerico, {}, QString(36, u'9')},
        {L("TotalDeposito"), 54, 15, Campo::Moeda},
        {L("TotalJam"), 69, 15, Campo::Moeda},
        {L("TotalMulta"), 84, 15, Campo::Moeda},
        {L("TotalContribuicao"), 99, 15, Campo::Moeda},
        {L("TotalMultaContribuicao"), 114, 15, Campo::Moeda},
        {L("TotalRemuneracao"), 129, 15, Campo::Moeda},
        {L("TotalSaldoRescisorio"), 144, 15, Campo::Moeda},
        {L("Quantidade40"), 159, 6, Campo::Numerico},
        {L("Quantidade42"), 165, 6, Campo::Numerico},
        {L("Quantidade44"), 171, 6, Campo::Numerico},
        {L("Quantidade45"), 177, 6, Campo::Numerico},
        {L("Quantidade46"), 183, 6, Campo::Numerico},
        {L("Quantidade50"), 189, 6, Campo::Numerico},
        {L("Quantidade51"), 195, 6, Campo::Numerico},
        {L("Brancos"), 201, 294, Campo::Alfa},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteGuiaTrailer() {
    static const Registro r{L("90"), kTamanhoRegistroGuia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("90")},
        {L("Noves"), 3, 51, Campo::Numerico, {}, QString(51, u'9')},
        {L("TotalRemuneracao"), 54, 17, Campo::Moeda},
        {L("TotalDeposito"), 71, 16, Campo::Moeda},
        {L("TotalJam"), 87, 15, Campo::Moeda},
        {L("TotalMulta"), 102, 15, Campo::Moeda},
        {L("TotalContribuicao"), 117, 15, Campo::Moeda},
        {L("TotalMultaContribuicao"), 132, 15, Campo::Moeda},
        {L("Quantidade40"), 147, 6, Campo::Numerico},
        {L("Quantidade42"), 153, 6, Campo::Numerico},
        {L("Quantidade44"), 159, 6, Campo::Numerico},
        {L("Quantidade45"), 165, 6, Campo::Numerico},
        {L("Quantidade46"), 171, 6, Campo::Numerico},
        {L("Quantidade50"), 177, 6, Campo::Numerico},
        {L("Quantidade51"), 183, 6, Campo::Numerico},
        {L("Brancos"), 189, 306, Campo::Alfa},
        {L("Sequencia"), 495, 6, Campo::Numerico},
    }};
    return r;
}

const Registro* LeiauteGuia(const QString& tipoRegistro) {
    if (tipoRegistro == u"00") return &LeiauteGuiaCabecalho();
    if (tipoRegistro == u"10") return &LeiauteGuiaEmpresa();
    if (tipoRegistro == u"40") return &LeiauteGuiaTrabalhador();
    if (tipoRegistro == u"42") return &LeiauteGuiaValores();
    if (tipoRegistro == u"44" || tipoRegistro == u"45" || tipoRegistro == u"46") return &LeiauteGuiaComplemento();
    if (tipoRegistro == u"80") return &LeiauteGuiaTotalEmpresa();
    if (tipoRegistro == u"90") return &LeiauteGuiaTrailer();
    return nullptr;
}

}  // namespace kdvl
