/*
 * Builds the three record layouts of the bank's identification-key occurrence file as
 * function-local statics, each created on its first call and returned by reference from then on,
 * and maps a record-type text to one of them. Each field gives its name, first position counted
 * from 1, length, kind, an optional display label and, for the record type, a fixed value. In each
 * layout the positions follow one another without gaps from 1 to 500.
 */
#include "exchange/LeiauteOcorrencia.h"

namespace kdvl {
namespace {

// Converts from UTF-8 because several labels carry accented letters such as "ç" and "ê", which a
// Latin-1 reading of the same bytes would garble.
QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

const Registro& LeiauteOcorrenciaCabecalho() {
    // The fields fill all 500 characters: Reservado starts at 69 and runs 81 characters to 149,
    // Estado sits at 150, the message code at 151-154, and the 341-character description ends at
    // 495, leaving 496-500 for the sequence.
    static const Registro r{L("00"), kTamanhoRegistroOcorrencia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("00")},
        {L("TipoInscricao"), 3, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 4, 14, Campo::Numerico, L("Inscrição: ")},
        {L("RazaoSocial"), 18, 30, Campo::Alfa},
        {L("IdentificacaoArquivo"), 48, 20, Campo::Alfa},
        {L("CodigoAplicativo"), 68, 1, Campo::Numerico, L("Código do Aplicativo: ")},
        {L("Reservado"), 69, 81, Campo::Alfa},
        {L("Estado"), 150, 1, Campo::Alfa},
        {L("CodigoMensagem"), 151, 4, Campo::Numerico, L("Código da Mensagem: ")},
        {L("DescricaoMensagem"), 155, 341, Campo::Alfa},
        {L("Sequencia"), 496, 5, Campo::Numerico, L("Número Sequêncial: ")},
    }};
    return r;
}

const Registro& LeiauteOcorrenciaEmpresa() {
    static const Registro r{L("10"), kTamanhoRegistroOcorrencia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("10")},
        {L("Responsavel"), 3, 15, Campo::Alfa},
        {L("TipoInscricao"), 18, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 19, 14, Campo::Numerico, L("Inscrição: ")},
        {L("RazaoSocial"), 33, 30, Campo::Alfa},
        {L("ComplementoNome"), 63, 10, Campo::Alfa},
        {L("CodigoEstabelecimento"), 73, 14, Campo::Numerico, L("Código do Estabelecimento: ")},
        {L("IdentificadorGuia"), 87, 17, Campo::Numerico, L("Identificador KDVL: ")},
        {L("Reservado"), 104, 47, Campo::Alfa},
        {L("CodigoMensagem"), 151, 4, Campo::Numerico, L("Código da Mensagem: ")},
        {L("DescricaoMensagem"), 155, 341, Campo::Alfa},
        {L("Sequencia"), 496, 5, Campo::Numerico, L("Número Sequêncial: ")},
    }};
    return r;
}

const Registro& LeiauteOcorrenciaTrabalhador() {
    // Unlike the header and establishment records, the message code here starts at 153, not 151.
    // BaseDados takes 151-152, so the description shrinks to 339 characters and still ends at 495.
    static const Registro r{L("40"), kTamanhoRegistroOcorrencia, {
        {L("TipoRegistro"), 1, 2, Campo::Numerico, {}, L("40")},
        {L("Responsavel"), 3, 15, Campo::Alfa},
        {L("TipoInscricao"), 18, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 19, 14, Campo::Numerico, L("Inscrição: ")},
        {L("Pis"), 33, 11, Campo::Numerico, L("PIS/PASEP: ")},
        {L("DataAdmissao"), 44, 8, Campo::DataAMD, L("Data de Admissão: ")},
        {L("Categoria"), 52, 2, Campo::Numerico, L("Categoria: ")},
        {L("Nome"), 54, 40, Campo::Alfa},
        {L("CodigoTrabalhador"), 94, 11, Campo::Numerico, L("Código do Trabalhador: ")},
        {L("CodigoMovimentacao"), 105, 2, Campo::Alfa},
        {L("DataMovimentacao"), 107, 8, Campo::DataAMD, L("Data de Movimentação: ")},
        {L("CodigoSaque"), 115, 2, Campo::Alfa},
        {L("NaoLido"), 117, 1, Campo::Alfa},
        {L("PensaoAlimenticia"), 118, 1, Campo::Alfa},
        {L("ChaveIdentificacao"), 119, 23, Campo::Alfa},
        {L("DataValidadeGuia"), 142, 8, Campo::DataAMD, L("Data de Validade da Guia: ")},
        {L("Reservado"), 150, 1, Campo::Alfa},
        {L("BaseDados"), 151, 2, Campo::Alfa},
        {L("CodigoMensagem"), 153, 4, Campo::Numerico, L("Código da Mensagem: ")},
        {L("DescricaoMensagem"), 157, 339, Campo::Alfa},
        {L("Sequencia"), 496, 5, Campo::Numerico, L("Número Sequêncial: ")},
    }};
    return r;
}

// Compares the exact text, so a padded type such as " 0" or a one-character "0" gets nullptr. The
// pointers returned refer to the statics above and stay valid for the rest of the program.
const Registro* LeiauteOcorrencia(const QString& tipoRegistro) {
    if (tipoRegistro == u"00") return &LeiauteOcorrenciaCabecalho();
    if (tipoRegistro == u"10") return &LeiauteOcorrenciaEmpresa();
    if (tipoRegistro == u"40") return &LeiauteOcorrenciaTrabalhador();
    return nullptr;
}

}  // namespace kdvl
