/*
 * Imports a notice of rejected guias: a fixed-width text file whose lines each start with a type
 * character, 0 for the header, 1 for a guia and 9 for the trailer. Importar resets the state from
 * Linhas and clears earlier inconsistencies. It then runs the structure, key and field passes in
 * that order, and any failure ends the import. Only after all three pass are the guias' rejection
 * reasons logged, inside one transaction. Registros is filled by the structure pass and carries
 * each line's type and inscription into the later passes. Each refusal writes a log entry and
 * leaves a four-digit code in CodigoMensagem.
 */
#include "exchange/ReenvioRejeitado.h"

#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "exchange/CodigosRejeicao.h"
#include "exchange/LeiauteSolicitacao.h"
#include "register/RegrasCadastro.h"

#include <QDateTime>
#include <QDir>
#include <functional>

namespace kdvl {
namespace {

// Field names shared by the header and guia layouts.
const QString kCampoTipo = QStringLiteral("TipoRegistro");
const QString kCampoTipoInscricao = QStringLiteral("TipoInscricao");
const QString kCampoInscricao = QStringLiteral("Inscricao");


// The record type is the first character; an empty line gives "", which has no layout and is
// refused as 113 by the structure pass.
QString Tipo(const QString& linha) { return linha.left(1); }

// Runs one step: false when it fails, with the code of a refusal already
// recorded (EAbortarProcesso) or else the failure's in `codigoMensagem`.
bool Executar(QString& codigoMensagem, const std::function<bool()>& passo) {
    try {
        return passo();
    } catch (const EAbortarProcesso&) {
        return false;
    } catch (const std::exception& e) {
        codigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

// Layout of each known record type; any other type gets null, which the structure pass reports.
const Registro* LeiauteRejeitado(const QString& tipo) {
    if (tipo == u"0") return &LeiauteRejeitadoCabecalho();
    if (tipo == u"1") return &LeiauteRejeitadoGuia();
    if (tipo == u"9") return &LeiauteRejeitadoTrailer();
    return nullptr;
}

// Given and a calendar date: a blank or zero date is no date here.
bool DataInformada(const TLeitorRegistro& r, const QString& campo) {
    const double d = r.Data(campo);
    return d != DataNula && d != DataNaoConvertida;
}

}  // namespace

// Constructor; the file type this importer stands for is set here.
TArqReeenvioRejeitado::TArqReeenvioRejeitado() { TipoArquivo = iaRetornoGuia; }

// Must run before the passes. It sizes Registros to Linhas so they can be indexed by line, and
// reads the responsible party from the header only when the first line is type 0.
void TArqReeenvioRejeitado::Reiniciar() {
    RegistroValido = true;
    ImportacaoValida = true;
    IdentificadorArquivo.clear();
    QuantidadeDetalhes = 0;
    Rejeicoes.clear();
    CodigoMensagem.clear();
    Registros.assign(static_cast<size_t>(Linhas.size()), {});
    temCabecalho_ = !Linhas.isEmpty() && Tipo(Linhas.first()) == u"0";
    tipoResponsavel_.clear();
    inscricaoResponsavel_.clear();
    nomeResponsavel_.clear();
    if (temCabecalho_) {
        const TLeitorRegistro r(LeiauteRejeitadoCabecalho(), Linhas.first());
        tipoResponsavel_ = r.Texto(kCampoTipoInscricao);
        inscricaoResponsavel_ = r.Texto(kCampoInscricao);
        nomeResponsavel_ = r.TextoAparado(QStringLiteral("Nome"));
    }
}

void TArqReeenvioRejeitado::Avancar() {
    if (Progresso) Progresso->AvancarProgresso();
}

// Any inconsistency marks both the record and the whole import invalid, even one recorded as a
// rejection reason.
void TArqReeenvioRejeitado::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    RegistroValido = false;
    ImportacaoValida = false;
    // A reason that was not written must not pass for a recorded one.
    if (GravarNoLog(dados) != 1) throw EFalha(QStringLiteral("Inconsistência não gravada (mensagem %1).").arg(dados.Mensagem));
}

// The responsible party is attached only when a header exists. The code is zero-padded, so message
// 113 becomes "0113".
void TArqReeenvioRejeitado::Registrar(int mensagem, const QString& codigoRegistro, int linha, const QString& conteudo) {
    const bool r = temCabecalho_;
    IncluirInconsistencia({.Mensagem = mensagem,
                           .Linha = linha,
                           .CodigoRegistro = codigoRegistro,
                           .Conteudo = conteudo,
                           .NomeResponsavel = r ? nomeResponsavel_ : QString(),
                           .InscricaoResponsavel = r ? inscricaoResponsavel_ : QString(),
                           .TipoInscricaoResponsavel = r ? tipoResponsavel_ : QString()});
    CodigoMensagem = QString::number(mensagem).rightJustified(4, u'0');
}

// Checks the layout of the file before any field is read.
bool TArqReeenvioRejeitado::ValidarEstrutura() {
    const int n = static_cast<int>(Linhas.size());
    if (n <= 2 || Tipo(Linhas[0]) != u"0" || Tipo(Linhas[1]) != u"1" || Tipo(Linhas[n - 1]) != u"9") {
        Registrar(385, QString(), 0);
        return false;
    }
    // The first pass stops at the first unknown type and copies each line's keys into Registros.
    // The trailer has none, so its keys are left empty.
    for (int i = 0; i < n; ++i) {
        const QString& linha = Linhas[i];
        const QString tipo = Tipo(linha);
        const Registro* leiaute = LeiauteRejeitado(tipo);
        if (!leiaute) {
            Registrar(113, tipo, i + 1, tipo);
            return false;
        }
        TRegRegistroReenv& e = Registros[static_cast<size_t>(i)];
        e = {};
        e.TipoRegistro = tipo;
        if (tipo != u"9") {
            const TLeitorRegistro r(*leiaute, linha);
            e.TipoInscricao = r.Texto(kCampoTipoInscricao);
            e.Inscricao = r.Texto(kCampoInscricao);
            if (tipo == u"0") e.Nome = r.TextoAparado(QStringLiteral("Nome"));
        }
        Avancar();
    }
    // The second pass checks the order. A header may only be first and a trailer only last, and a
    // guia may be followed only by another guia or by the trailer.
    for (int i = 0; i < n; ++i) {
        const QString& tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        if ((tipo == u"9" && i != n - 1) || (tipo == u"0" && i != 0)) {
            Registrar(135, tipo, i + 1);
            return false;
        }
        if (tipo == u"1" && i + 1 < n) {
            const QString& seguinte = Registros[static_cast<size_t>(i + 1)].TipoRegistro;
            if (seguinte != u"1" && seguinte != u"9") {
                Registrar(135, seguinte, i + 2);
                return false;
            }
        }
    }
    return true;
}

// Unlike the other passes, this one goes through every header and guia record without stopping.
// Each bad type or inscription gets its own log entry.
bool TArqReeenvioRejeitado::ValidarChaves() {
    bool valido = true;
    for (int i = 0; i < static_cast<int>(Registros.size()); ++i) {
        const TRegRegistroReenv& e = Registros[static_cast<size_t>(i)];
        if (e.TipoRegistro != u"0" && e.TipoRegistro != u"1") continue;
        const bool tipoNumerico = Utilitarios.EhNumeroPreenchido(e.TipoInscricao);
        const int tipo = tipoNumerico ? e.TipoInscricao.toInt() : 0;
        const bool tipoValido = tipoNumerico && TRegrasCadastro::ValidarTipoInscricao(tipo).isEmpty();
        if (!tipoValido) {
            Registrar(385, e.TipoRegistro, i + 1, QStringLiteral("Tipo de Inscrição: ") + e.TipoInscricao);
            valido = false;
        }
        const bool inscricaoNumerica = Utilitarios.EhNumeroPreenchido(e.Inscricao);
        // The inscription is checked against the rules only when its type was valid, because the
        // rule depends on that type. A non-numeric inscription is refused either way.
        if (!inscricaoNumerica ||
            (tipoValido && !TRegrasCadastro::ValidarInscricao(tipo, e.Inscricao.toLongLong()).isEmpty())) {
            Registrar(385, e.TipoRegistro, i + 1, QStringLiteral("Inscrição: ") + e.Inscricao);
            valido = false;
        }
        Avancar();
    }
    return valido;
}

// A wrong line length stops the pass at once. A bad field is logged and the pass goes on, so the
// result comes from ImportacaoValida.
bool TArqReeenvioRejeitado::ValidarRegistros() {
    for (int i = 0; i < static_cast<int>(Linhas.size()); ++i) {
        const QString& linha = Linhas[i];
        // Trailing blanks are part of the record: the line is never trimmed.
        if (linha.size() != kTamanhoReenvioRejeitado) {
            Registrar(385, QStringLiteral("0"), i + 1, QStringLiteral("Tamanho da linha: %1").arg(linha.size()));
            return false;
        }
        const QString tipo = Tipo(linha);
        const Registro* leiaute = LeiauteRejeitado(tipo);
        if (!leiaute) continue;  // the structure pass let none through
        const TLeitorRegistro r(*leiaute, linha);
        auto falha = [&](const QString& campo) { Registrar(385, tipo, i + 1, r.Conteudo(campo)); };
        if (tipo == u"0") {
            nome_.RazaoSocial = r.TextoAparado(QStringLiteral("Nome"));
            if (!nome_.ValidarRazaoSocial(true)) falha(QStringLiteral("Nome"));
            const QString identificador = r.TextoAparado(QStringLiteral("IdentificadorArquivo"));
            // An identifier that is blank or made of thirty zeros counts as not given. Only an
            // accepted one is kept in IdentificadorArquivo.
            if (identificador.trimmed().isEmpty() || identificador == QString(30, u'0'))
                falha(QStringLiteral("IdentificadorArquivo"));
            else
                IdentificadorArquivo = identificador;
            if (!DataInformada(r, QStringLiteral("DataSolicitacao"))) falha(QStringLiteral("DataSolicitacao"));
        } else if (tipo == u"1") {
            // The guia count grows as the guias are read, so the trailer's QuantidadeGuias is
            // compared with the number of guias before it. For example, three guias need "3".
            ++QuantidadeDetalhes;
            if (!DataInformada(r, QStringLiteral("DataPagamento"))) falha(QStringLiteral("DataPagamento"));
            if (!Utilitarios.EhNumeroPreenchido(r.Texto(QStringLiteral("CodigoBarras")))) falha(QStringLiteral("CodigoBarras"));
            if (!Utilitarios.EhNumeroPreenchido(r.Texto(QStringLiteral("Motivo")))) falha(QStringLiteral("Motivo"));
        } else {
            const QString quantidade = r.Texto(QStringLiteral("QuantidadeGuias"));
            if (!Utilitarios.EhNumeroPreenchido(quantidade) || quantidade.toInt() != QuantidadeDetalhes) falha(QStringLiteral("QuantidadeGuias"));
        }
        Avancar();
    }
    return ImportacaoValida;
}

// Returns 0 for lines that are not guias and for a non-numeric reason, so GravarRejeicoes skips
// them.
int TArqReeenvioRejeitado::Motivo(const QString& linha) {
    if (Tipo(linha) != u"1") return 0;
    const TLeitorRegistro r(LeiauteRejeitadoGuia(), linha);
    const QString motivo = r.Texto(QStringLiteral("Motivo"));
    return Utilitarios.EhNumeroPreenchido(motivo) ? motivo.toInt() : 0;
}

// Logs one rejection reason. The header's party is the responsible one and the party of the given
// line is the company. An index outside the lines leaves those values empty. A failed write is
// returned as false with its code instead of being thrown.
bool TArqReeenvioRejeitado::RegistrarOcorrencia(int codigoRegistro, const QString& codigoMensagem, int indiceLinha) {
    RegistroValido = false;
    ImportacaoValida = false;
    CodigoMensagem = codigoMensagem;
    const TRegRegistroReenv primeiro = Registros.empty() ? TRegRegistroReenv{} : Registros.front();
    const TRegRegistroReenv empresa =
        indiceLinha >= 0 && indiceLinha < static_cast<int>(Registros.size()) ? Registros[static_cast<size_t>(indiceLinha)]
                                                                             : TRegRegistroReenv{};
    const QString conteudo = indiceLinha >= 0 && indiceLinha < Linhas.size()
                                 ? QStringLiteral("Motivo: ") + TLeitorRegistro(LeiauteRejeitadoGuia(), Linhas[indiceLinha]).Texto(QStringLiteral("Motivo"))
                                 : QString();
    return Executar(CodigoMensagem, [&] {
        IncluirInconsistencia({.Mensagem = codigoMensagem.toInt(),
                               .Linha = indiceLinha + 1,
                               .CodigoRegistro = QString::number(codigoRegistro),
                               .Conteudo = conteudo,
                               .InscricaoEmpresa = empresa.Inscricao,
                               .TipoInscricaoEmpresa = empresa.TipoInscricao,
                               .NomeResponsavel = primeiro.Nome,
                               .InscricaoResponsavel = primeiro.Inscricao,
                               .TipoInscricaoResponsavel = primeiro.TipoInscricao});
        return true;
    });
}

bool TArqReeenvioRejeitado::GravarRejeicoes() {
    // All reasons are written in one transaction: a cancel or a failed write leaves none of them
    // recorded.
    TTransacao transacao(*Conexao);
    bool ok = true;
    std::vector<TRejeicao> gravadas;
    for (int i = 0; i < static_cast<int>(Linhas.size()) && ok; ++i) {
        if (Cancelado()) {
            ok = false;
            break;
        }
        const int motivo = Motivo(Linhas[i]);
        if (motivo > 0) {
            // The rejection reason is mapped to a message code and zero-padded to four digits, as
            // Registrar does.
            const int mensagem = CodigosRejeicao(motivo);
            ok = RegistrarOcorrencia(1, QString::number(mensagem).rightJustified(4, u'0'), i);
            // Each entry pairs the 1-based line number with its message code. Rejeicoes is
            // replaced only when every write succeeded.
            if (ok) gravadas.push_back({i + 1, mensagem});
        }
        Avancar();
    }
    if (ok) transacao.Confirmar();  // else rolled back on return
    if (ok) Rejeicoes = std::move(gravadas);
    return ok;
}

bool TArqReeenvioRejeitado::Importar() {
    Reiniciar();
    // The progress maximum is set to five steps per line before the passes start to advance it.
    if (Progresso) Progresso->DefinirMaximo(static_cast<int>(Linhas.size()) * 5);
    return Executar(CodigoMensagem, [&] {
        // Inconsistencies from an earlier import are removed first, so the log holds only this
        // file's entries.
        if (!ExcluirInconsistencias()) {
            CodigoMensagem = kCodigoErroBanco;
            return false;
        }
        if (GravaArquivo) {
            // The copy is named with a timestamp down to the second and is saved in the program
            // folder.
            const QString nome = QStringLiteral("GUIA_PROCESSADO_REJEITADO") +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
            GravarLinhas(QDir(PastaPrograma()).filePath(nome), Linhas);
        }
        // The order matters. Key and field checks assume the structure pass filled Registros and
        // refused unknown types.
        if (!ValidarEstrutura() || !ValidarChaves() || !ValidarRegistros()) {
            // A refused file leaves no identifier. The fallback makes sure a failed validation
            // reports at least "0385".
            IdentificadorArquivo.clear();
            if (CodigoMensagem.isEmpty()) CodigoMensagem = QStringLiteral("0385");
            return false;
        }
        // Validation left no code, and clearing it here keeps it empty for the cancel case
        // described below.
        CodigoMensagem.clear();
        // A cancel leaves no code: nothing was refused.
        if (!GravarRejeicoes()) {
            // The identifier is cleared on a cancel or failed write too, so it is set only when
            // the whole import completed.
            IdentificadorArquivo.clear();
            return false;
        }
        // The reasons are in the log; the notice itself was read.
        CodigoMensagem.clear();
        return true;
    });
}

}  // namespace kdvl
