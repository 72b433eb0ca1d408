// init and message; the message texts, refusals and keys every command shares.
#include "cli/Comandos.h"

#include "core/Saida.h"

#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"

#include <QFile>

namespace kdvl::cli {

// Builds code, " - ", then the error text, for example "0792 - ...".
QString TextoCodigo(const QString& codigo, const QStringList& valores) {
    return codigo + QStringLiteral(" - ") + MontarMensagem(*BancoDados, codigo, tmErro, valores).texto;
}

QString TextoCodigoEmbutido(const QString& codigo, const QStringList& valores) { return TextoMensagemEmbutida(codigo, valores); }

// An empty code falls back to kCodigoErroBanco, so a refusal always has a code to show.
QString CodigoOuFalha(const QString& codigo) {
    return codigo.isEmpty() ? kCodigoErroBanco : codigo;
}

// A given texto takes priority over the code. Otherwise forma decides how the code becomes text.
// The context is put in front and detalhe is appended in parentheses. Item lines go to normal
// output as "item<TAB>text", and every other form goes to error output with an optional Detalhe
// line. The return value is always kSaidaRecusada, so callers can return it directly.
int EscreverRecusa(const TRecusa& r) {
    QString texto = r.texto;
    if (texto.isEmpty()) {
        switch (r.forma) {
            case TFormaRecusa::Texto:
                texto = MontarMensagem(*BancoDados, r.codigo, tmErro, r.valores).texto;
                break;
            case TFormaRecusa::Embutido:
                texto = TextoCodigoEmbutido(r.codigo, r.valores);
                break;
            case TFormaRecusa::CodigoTexto:
            case TFormaRecusa::Item:
                texto = TextoCodigo(r.codigo, r.valores);
                break;
        }
    }
    if (!r.contexto.isEmpty()) texto = r.contexto + QStringLiteral(": ") + texto;
    if (!r.detalhe.isEmpty()) texto += QStringLiteral(" (") + r.detalhe + u')';
    if (r.forma == TFormaRecusa::Item) {
        Escrever(r.item + u'\t' + texto);
    } else {
        EscreverErro(texto);
        if (!r.detalheAbaixo.isEmpty()) EscreverErro(QStringLiteral("Detalhe: ") + r.detalheAbaixo);
    }
    return kSaidaRecusada;
}

std::optional<TChaveEstabelecimento> LerTipoInscricao(const QString& texto) {
    const QStringList partes = texto.split(u':');
    // The text must have exactly one colon and an inscription of at most 14 characters.
    if (partes.size() != 2 || partes[1].size() > 14) return std::nullopt;
    bool okTipo = false, okInscricao = false;
    const TChaveEstabelecimento c{partes[0].toInt(&okTipo), partes[1].toLongLong(&okInscricao)};
    // "1:123" gives {1, 123}. "3:123", "1:0" and "1:-5" are refused by this check, and "1:2:3" by
    // the colon count.
    if (!okTipo || !okInscricao || (c.tipo != 1 && c.tipo != 2) || c.inscricao <= 0) return std::nullopt;
    return c;
}

// The throwing form of LerTipoInscricao: a bad key becomes a usage error.
TChaveEstabelecimento ExigirTipoInscricao(const QString& texto) {
    const auto c = LerTipoInscricao(texto);
    if (!c) throw EUso{QStringLiteral("Estabelecimento inválido: %1 (TIPO:INSCRICAO)").arg(texto)};
    return *c;
}

namespace {

// A problem with the program folder's path is reported before anything is created. Progress lines
// are shown only when error output is a terminal.
int Init(const QStringList&) {
    const QString problema = ProblemaCaminhoPasta(PastaPrograma());
    if (!problema.isEmpty()) {
        EscreverErro(problema);
        return kSaidaRecusada;
    }
    const auto r = InicializarPastaPrograma([](const QString& etapa) {
        if (SaidaErroEhTerminal()) EscreverErro(QStringLiteral("Criando: %1").arg(etapa));
    });
    Escrever(QStringLiteral("Pasta do programa: %1").arg(PastaPrograma()));
    Escrever(r.iniCriado ? QStringLiteral("PSMN.ini criado") : QStringLiteral("PSMN.ini já existente"));
    for (const QString& p : r.pastasCriadas) Escrever(QStringLiteral("Pasta criada: %1").arg(p));
    Escrever(r.bancoCriado ? QStringLiteral("Banco de dados criado: %1").arg(CaminhoBancoDados())
                           : QStringLiteral("Banco de dados já existente: %1").arg(CaminhoBancoDados()));
    return 0;
}

int Message(const QStringList& args) {
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe o código da mensagem.")};
    // The first argument is the code and the rest are its values, formatted as an informational
    // message.
    const TMensagemMontada m = MontarMensagem(*BancoDados, args.first(), tmInformacao, args.mid(1));
    Escrever(m.texto);
    return 0;
}

const TRegistroComando kInit{{QStringLiteral("init"), QString(),
                              QStringLiteral("Cria a pasta do programa: PSMN.ini, BD/KDVL.FDB e as pastas de troca (só o que falta)."),
                              false, Init}};
const TRegistroComando kMessage{{QStringLiteral("message"), QStringLiteral("CODIGO [VALOR...]"),
                                 QStringLiteral("Mostra o texto da mensagem como a tela o mostraria."), true, Message}};

}  // namespace
}  // namespace kdvl::cli
