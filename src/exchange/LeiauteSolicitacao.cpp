/*
 * Defines the record layouts of the balance request, the resend request and the bank's rejection
 * notice as statics built on their first call. Each field has the same form: name, first position,
 * length, kind, optional label and optional fixed value. The request layouts cover every position
 * of their lines and carry the record type and constant texts as fixed values, so those belong to
 * the layout rather than to the caller's data. The rejection layouts declare only the fields that
 * are read. They have labels for display and no fixed values.
 */
#include "exchange/LeiauteSolicitacao.h"

namespace kdvl {
namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// ---- balance request --------------------------------------------------------

const Registro& LeiauteSaldoCabecalho() {
    // Positions run 1, 2, 3-16, 17-24, 25-27, 28-30, 31, 32-61 and 62-67. The first 31 characters
    // end with the version, matching kBaseIdentificadorSaldo, and the identifier starts right
    // after, at 32.
    static const Registro r{L("0"), kTamanhoSolicitacaoSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("0")},
        {L("TipoInscricao"), 2, 1, Campo::Numerico},
        // The responsible's digits (14 for a CNPJ, 12 for a CEI), left-aligned.
        {L("Inscricao"), 3, 14, Campo::Alfa},
        {L("DataSolicitacao"), 17, 8, Campo::Data},
        {L("Icp"), 25, 3, Campo::Alfa, {}, L("ICP")},
        {L("Brancos"), 28, 3, Campo::Alfa},
        {L("Versao"), 31, 1, Campo::Numerico, {}, L("1")},
        {L("IdentificadorArquivo"), 32, 30, Campo::Alfa},
        {L("Sequencia"), 62, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteSaldoEmpresa() {
    static const Registro r{L("1"), kTamanhoSolicitacaoSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("1")},
        {L("TipoInscricao"), 2, 1, Campo::Numerico},
        {L("Inscricao"), 3, 14, Campo::Numerico},
        {L("Brancos1"), 17, 10, Campo::Alfa},
        {L("Indicador"), 27, 1, Campo::Numerico, {}, L("1")},
        {L("Brancos2"), 28, 34, Campo::Alfa},
        {L("Sequencia"), 62, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteSaldoTrabalhador() {
    // PIS takes 17-27, category 28-29 and admission date 30-37, so the 24 blanks from 38 fill the
    // gap up to the sequence at 62.
    static const Registro r{L("2"), kTamanhoSolicitacaoSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("2")},
        {L("TipoInscricao"), 2, 1, Campo::Numerico},
        {L("Inscricao"), 3, 14, Campo::Numerico},
        {L("Pis"), 17, 11, Campo::Numerico},
        {L("Categoria"), 28, 2, Campo::Numerico},
        {L("DataAdmissao"), 30, 8, Campo::Data},
        {L("Brancos"), 38, 24, Campo::Alfa},
        {L("Sequencia"), 62, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteSaldoTrailer() {
    // The count is held in six digits, so it reaches at most 999999 establishment lines.
    static const Registro r{L("9"), kTamanhoSolicitacaoSaldo, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("9")},
        {L("QuantidadeEmpresas"), 2, 6, Campo::Numerico},
        {L("Brancos"), 8, 54, Campo::Alfa},
        {L("Sequencia"), 62, 6, Campo::Numerico},
    }};
    return r;
}

// ---- resend request ---------------------------------------------------------

const Registro& LeiauteReenvioCabecalho() {
    // In this header the date comes second and the service text third, ahead of the registration.
    // The fixed "ICP" at 52-54 ends the 54 characters counted by kBaseIdentificadorReenvio, and
    // the identifier fills 55-84.
    static const Registro r{L("0"), kTamanhoSolicitacaoReenvio, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("0")},
        {L("DataSolicitacao"), 2, 8, Campo::Data},
        {L("Servico"), 10, 6, Campo::Alfa, {}, L("02FGTS")},
        {L("TipoInscricao"), 16, 1, Campo::Numerico},
        {L("Inscricao"), 17, 14, Campo::Numerico},
        {L("Nome"), 31, 21, Campo::Alfa},
        {L("Icp"), 52, 3, Campo::Alfa, {}, L("ICP")},
        {L("IdentificadorArquivo"), 55, 30, Campo::Alfa},
        {L("Sequencia"), 85, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteReenvioGuia() {
    // The 44-character barcode at 25-68 is cut as text here, and 16 blanks fill 69-84 before the
    // sequence.
    static const Registro r{L("1"), kTamanhoSolicitacaoReenvio, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("1")},
        {L("TipoInscricao"), 2, 1, Campo::Numerico},
        {L("Inscricao"), 3, 14, Campo::Numerico},
        {L("DataPagamento"), 17, 8, Campo::Data},
        {L("CodigoBarras"), 25, 44, Campo::Alfa},
        {L("Brancos"), 69, 16, Campo::Alfa},
        {L("Sequencia"), 85, 6, Campo::Numerico},
    }};
    return r;
}

const Registro& LeiauteReenvioTrailer() {
    static const Registro r{L("9"), kTamanhoSolicitacaoReenvio, {
        {L("TipoRegistro"), 1, 1, Campo::Numerico, {}, L("9")},
        {L("QuantidadeGuias"), 2, 8, Campo::Numerico},
        {L("Brancos"), 10, 75, Campo::Alfa},
        {L("Sequencia"), 85, 6, Campo::Numerico},
    }};
    return r;
}

// ---- rejection notice -------------------------------------------------------

const Registro& LeiauteRejeitadoCabecalho() {
    // Skips 10-15 and 52-54, the service and ICP constants of the request, and has no sequence.
    // The remaining fields sit at the same positions as in the resend request header.
    static const Registro r{L("0"), kTamanhoReenvioRejeitado, {
        {L("TipoRegistro"), 1, 1, Campo::Alfa},
        {L("DataSolicitacao"), 2, 8, Campo::Data, L("Data: ")},
        {L("TipoInscricao"), 16, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 17, 14, Campo::Numerico, L("Inscrição: ")},
        // Positions 52-54 repeat the request's "ICP": the name ends before them.
        {L("Nome"), 31, 21, Campo::Alfa, L("Nome: ")},
        {L("IdentificadorArquivo"), 55, 30, Campo::Alfa, L("Identificador: ")},
    }};
    return r;
}

const Registro& LeiauteRejeitadoGuia() {
    // Keeps the request's guia positions up to the barcode and adds the reason at 91-92, past the
    // 90 characters of a request line. Here the barcode is declared numeric rather than text.
    static const Registro r{L("1"), kTamanhoReenvioRejeitado, {
        {L("TipoRegistro"), 1, 1, Campo::Alfa},
        {L("TipoInscricao"), 2, 1, Campo::Numerico, L("Tipo de Inscrição: ")},
        {L("Inscricao"), 3, 14, Campo::Numerico, L("Inscrição: ")},
        {L("DataPagamento"), 17, 8, Campo::Data, L("Data de Pagamento: ")},
        {L("CodigoBarras"), 25, 44, Campo::Numerico, L("Código de Barras: ")},
        {L("Motivo"), 91, 2, Campo::Numerico, L("Motivo: ")},
    }};
    return r;
}

const Registro& LeiauteRejeitadoTrailer() {
    // Only the guia count at 2-9 is declared, at the same place as in the resend trailer.
    static const Registro r{L("9"), kTamanhoReenvioRejeitado, {
        {L("TipoRegistro"), 1, 1, Campo::Alfa},
        {L("QuantidadeGuias"), 2, 8, Campo::Numerico, L("Quantidade: ")},
    }};
    return r;
}

}  // namespace kdvl
