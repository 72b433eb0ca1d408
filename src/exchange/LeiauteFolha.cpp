#include "exchange/LeiauteFolha.h"

namespace kdvl {

const Registro& LeiauteFolhaCabecalho() {
    static const Registro r{QStringLiteral("00"), kTamanhoRegistroFolha, {
        {QStringLiteral("TipoRegistro"), 1, 2, Campo::Numerico, {}, QStringLiteral("00")},
        {QStringLiteral("Brancos1"), 3, 51, Campo::Alfa},
        {QStringLiteral("TipoRemessa"), 54, 1, Campo::Numerico, QStringLiteral("Tipo de Remessa: "), QStringLiteral("2")},
        {QStringLiteral("TipoInscricao"), 55, 1, Campo::Numerico, QStringLiteral("Tipo de Inscrição: ")},
        {QStringLiteral("Inscricao"), 56, 14, Campo::Numerico, QStringLiteral("Inscrição: ")},
        {QStringLiteral("RazaoSocial"), 70, 30, Campo::Alfa},
        {QStringLiteral("NomeContato"), 100, 20, Campo::Alfa},
        {QStringLiteral("Logradouro"), 120, 50, Campo::Alfa},
        {QStringLiteral("Bairro"), 170, 20, Campo::Alfa},
        {QStringLiteral("CEP"), 190, 8, Campo::Numerico, QStringLiteral("CEP: ")},
        {QStringLiteral("Cidade"), 198, 20, Campo::Alfa},
        {QStringLiteral("UF"), 218, 2, Campo::Alfa},
        // The telephone is one numeric field of 12 digits: area code and number.
        {QStringLiteral("Telefone"), 220, 12, Campo::Numerico, QStringLiteral("Telefone: ")},
        {QStringLiteral("DDD"), 220, 4, Campo::Numerico, QStringLiteral("Telefone: ")},
        {QStringLiteral("NumeroTelefone"), 224, 8, Campo::Numerico, QStringLiteral("Telefone: ")},
        {QStringLiteral("Email"), 232, 60, Campo::Alfa},
        {QStringLiteral("DataRecolhimento"), 292, 8, Campo::Data, QStringLiteral("Data Recolhimento: ")},
        {QStringLiteral("Brancos2"), 300, 60, Campo::Alfa},
        {QStringLiteral("Fim"), 360, 1, Campo::Alfa, {}, QStringLiteral("*")},
    }};
    return r;
}

const Registro& LeiauteFolhaEmpresa() {
    static const Registro r{QStringLiteral("10"), kTamanhoRegistroFolha, {
        {QStringLiteral("TipoRegistro"), 1, 2, Campo::Numerico, {}, QStringLiteral("10")},
        {QStringLiteral("TipoInscricao"), 3, 1, Campo::Numerico, QStringLiteral("Tipo de Inscrição: ")},
        {QStringLiteral("Inscricao"), 4, 14, Campo::Numerico, QStringLiteral("Inscrição: ")},
        {QStringLiteral("Zeros"), 18, 36, Campo::Numerico},
        {QStringLiteral("RazaoSocial"), 54, 40, Campo::Alfa},
        {QStringLiteral("Logradouro"), 94, 50, Campo::Alfa},
        {QStringLiteral("Bairro"), 144, 20, Campo::Alfa},
        {QStringLiteral("CEP"), 164, 8, Campo::Numerico, QStringLiteral("CEP: ")},
        {QStringLiteral("Cidade"), 172, 20, Campo::Alfa},
        {QStringLiteral("UF"), 192, 2, Campo::Alfa},
        {QStringLiteral("Telefone"), 194, 12, Campo::Numerico, QStringLiteral("Telefone: ")},
        {QStringLiteral("DDD"), 194, 4, Campo::Numerico, QStringLiteral("Telefone: ")},
        {QStringLiteral("NumeroTelefone"), 198, 8, Campo::Numerico, QStringLiteral("Telefone: ")},
        {QStringLiteral("CNAE"), 206, 7, Campo::Numerico, QStringLiteral("CNAE: ")},
        {QStringLiteral("Simples"), 213, 1, Campo::Numerico, QStringLiteral("Simples: ")},
        {QStringLiteral("FPAS"), 214, 3, Campo::Numerico, QStringLiteral("FPAS: ")},
        {QStringLiteral("Brancos"), 217, 143, Campo::Alfa},
        {QStringLiteral("Fim"), 360, 1, Campo::Alfa, {}, QStringLiteral("*")},
    }};
    return r;
}

const Registro& LeiauteFolhaTrabalhador() {
    static const Registro r{QStringLiteral("40"), kTamanhoRegistroFolha, {
        {QStringLiteral("TipoRegistro"), 1, 2, Campo::Numerico, {}, QStringLiteral("40")},
        {QStringLiteral("TipoInscricao"), 3, 1, Campo::Numerico, QStringLiteral("Tipo de Inscrição: ")},
        {QStringLiteral("Inscricao"), 4, 14, Campo::Numerico, QStringLiteral("Inscrição: ")},
        {QStringLiteral("TipoInscricaoTomador"), 18, 1, Campo::Numerico, QStringLiteral("Tipo Inscrição Tomador: ")},
        {QStringLiteral("InscricaoTomador"), 19, 14, Campo::Numerico, QStringLiteral("Inscrição Tomador: ")},
        {QStringLiteral("Pis"), 33, 11, Campo::Numerico, QStringLiteral("PIS/PASEP: ")},
        {QStringLiteral("DataAdmissao"), 44, 8, Campo::Data, QStringLiteral("Data de Admissão: ")},
        {QStringLiteral("Categoria"), 52, 2, Campo::Numerico, QStringLiteral("Categoria: ")},
        {QStringLiteral("Nome"), 54, 70, Campo::Alfa},
        {QStringLiteral("Ctps"), 124, 7, Campo::Numerico, QStringLiteral("Número CTPS: ")},
        {QStringLiteral("SerieCtps"), 131, 5, Campo::Numerico, QStringLiteral("Serie CTPS: ")},
        {QStringLiteral("Sexo"), 136, 1, Campo::Numerico, QStringLiteral("Sexo: ")},
        {QStringLiteral("GrauInstrucao"), 137, 2, Campo::Numerico, QStringLiteral("Grau Instrução: ")},
        {QStringLiteral("DataNascimento"), 139, 8, Campo::Data, QStringLiteral("Data Nascimento: ")},
        {QStringLiteral("HorasSemanais"), 147, 2, Campo::Numerico, QStringLiteral("Horas Trabalhadas: ")},
        {QStringLiteral("Cbo"), 149, 6, Campo::Alfa},
        {QStringLiteral("DataOpcao"), 155, 8, Campo::Data, QStringLiteral("Data Opção: ")},
        {QStringLiteral("CodigoMovimentacao"), 163, 2, Campo::Alfa},
        {QStringLiteral("DataMovimentacao"), 165, 8, Campo::Data, QStringLiteral("Data Movimento: ")},
        {QStringLiteral("CodigoSaque"), 173, 3, Campo::Alfa},
        {QStringLiteral("AvisoPrevio"), 176, 1, Campo::Numerico, QStringLiteral("Aviso: ")},
        {QStringLiteral("DataInicioAviso"), 177, 8, Campo::Data, QStringLiteral("Data Aviso: ")},
        {QStringLiteral("ReposicaoVaga"), 185, 1, Campo::Alfa},
        {QStringLiteral("DataDissidio"), 186, 8, Campo::Data, QStringLiteral("Data Dissídio: ")},
        {QStringLiteral("ValorDissidio"), 194, 15, Campo::Moeda, QStringLiteral("Valor Dissídio: ")},
        {QStringLiteral("RemuneracaoAnterior"), 209, 15, Campo::Moeda,
         QStringLiteral("Valor Remuneração do Mês Anterior a Rescisão: ")},
        {QStringLiteral("RemuneracaoRescisao"), 224, 15, Campo::Moeda, QStringLiteral("Valor Remuneração do Mês da Rescisão: ")},
        {QStringLiteral("AvisoPrevioIndenizado"), 239, 15, Campo::Moeda, QStringLiteral("Valor Aviso Indenizado: ")},
        {QStringLiteral("TipoPensao"), 254, 1, Campo::Alfa},
        {QStringLiteral("PercentualPensao"), 255, 5, Campo::Moeda, QStringLiteral("Valor Percentual da Pensão: ")},
        {QStringLiteral("ValorPensao"), 260, 15, Campo::Moeda, QStringLiteral("Valor da Pensão: ")},
        {QStringLiteral("Cpf"), 275, 11, Campo::Numerico, QStringLiteral("CPF: ")},
        {QStringLiteral("Banco"), 286, 3, Campo::Numerico, QStringLiteral("Banco: ")},
        {QStringLiteral("Agencia"), 289, 4, Campo::Numerico, QStringLiteral("Agência: ")},
        {QStringLiteral("ContaCorrente"), 293, 13, Campo::Numerico, QStringLiteral("Conta Corrente: ")},
        {QStringLiteral("SaldoInformado"), 306, 15, Campo::Moeda, QStringLiteral("Valor de Saldo Informado pela Empresa: ")},
        {QStringLiteral("Brancos"), 321, 39, Campo::Alfa},
        {QStringLiteral("Fim"), 360, 1, Campo::Alfa, {}, QStringLiteral("*")},
    }};
    return r;
}

const Registro& LeiauteFolhaComplemento() {
    static const Registro r{QStringLiteral("43"), kTamanhoRegistroFolha, {
        {QStringLiteral("TipoRegistro"), 1, 2, Campo::Numerico, {}, QStringLiteral("43")},
        {QStringLiteral("TipoInscricao"), 3, 1, Campo::Numerico, QStringLiteral("Tipo de Inscrição: ")},
        {QStringLiteral("Inscricao"), 4, 14, Campo::Numerico, QStringLiteral("Inscrição: ")},
        {QStringLiteral("ZeroTomador"), 18, 1, Campo::Numerico},
        {QStringLiteral("ZerosTomador"), 19, 14, Campo::Numerico},
        {QStringLiteral("Pis"), 33, 11, Campo::Numerico, QStringLiteral("PIS/PASEP: ")},
        {QStringLiteral("DataAdmissao"), 44, 8, Campo::Data, QStringLiteral("Data de Admissão: ")},
        {QStringLiteral("Categoria"), 52, 2, Campo::Numerico, QStringLiteral("Categoria: ")},
        {.Nome = QStringLiteral("Competencia"), .Posicao = 54, .Tamanho = 6, .Tipo = Campo::Numerico,
         .Rotulo = QStringLiteral("Competência: "), .Repeticoes = kCompetenciasComplemento, .Passo = 21},
        {.Nome = QStringLiteral("Remuneracao"), .Posicao = 60, .Tamanho = 15, .Tipo = Campo::Moeda,
         .Rotulo = QStringLiteral("Valor da Competência: "), .Repeticoes = kCompetenciasComplemento, .Passo = 21},
        {QStringLiteral("Brancos"), 348, 12, Campo::Alfa},
        {QStringLiteral("Fim"), 360, 1, Campo::Alfa, {}, QStringLiteral("*")},
    }};
    return r;
}

const Registro& LeiauteFolhaTrailer() {
    static const Registro r{QStringLiteral("90"), kTamanhoRegistroFolha, {
        {QStringLiteral("TipoRegistro"), 1, 2, Campo::Numerico, {}, QStringLiteral("90")},
        {QStringLiteral("Noves"), 3, 51, Campo::Numerico, {}, QString(51, u'9')},
        {QStringLiteral("Brancos1"), 54, 255, Campo::Alfa},
        {QStringLiteral("Brancos2"), 309, 51, Campo::Alfa},
        {QStringLiteral("Fim"), 360, 1, Campo::Alfa, {}, QStringLiteral("*")},
    }};
    return r;
}

const Registro* LeiauteFolha(const QString& tipoRegistro) {
    if (tipoRegistro == u"00") return &LeiauteFolhaCabecalho();
    if (tipoRegistro == u"10") return &LeiauteFolhaEmpresa();
    if (tipoRegistro == u"40") return &LeiauteFolhaTrabalhador();
    if (tipoRegistro == u"43" || tipoRegistro == u"44" || tipoRegistro == u"45") return &LeiauteFolhaComplemento();
    if (tipoRegistro == u"90") return &LeiauteFolhaTrailer();
    return nullptr;
}

}  // namespace kdvl
