// request-balance, request-resend and import-resend-notice: the two requests the
// employer sends the bank and the bank's refusal of a resend.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"

#include "slips/CodigoBarras.h"
#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "core/Progresso.h"
#include "core/Sinais.h"
#include "exchange/ReenvioRejeitado.h"
#include "exchange/SolicitacaoReenvio.h"
#include "exchange/SolicitacaoSaldo.h"
#include "register/ChaveVinculo.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cmath>

namespace kdvl::cli {
namespace {

// A request that failed without a code failed to be written.
QString TextoSemCodigo(const QString& codigo) {
    // When a code exists, the empty result leaves the code to supply the message instead.
    return codigo.isEmpty() ? QStringLiteral("Não foi possível gravar a solicitação (veja LogErro.log).") : QString();
}

// The first argument not starting with "--" becomes the envelope, and every other argument goes to
// `resto` in order. A bare option value placed before the envelope would therefore be taken as the
// envelope, which is why the usage lines put SAIDA.KDV first.
QString Saida(const QStringList& args, QStringList* resto) {
    QString saida;
    for (const QString& a : args) {
        if (saida.isEmpty() && !a.startsWith(QStringLiteral("--"))) saida = a;
        else *resto << a;
    }
    if (saida.isEmpty()) throw EUso{QStringLiteral("Informe o envelope a gravar (.KDV).")};
    return QFileInfo(saida).absoluteFilePath();
}

// The links of the request, grouped by establishment in the order they came.
TArrRegRegistro RegistrosDasChaves(const QStringList& chaves, QString* naoEncontrada) {
    // `ordem` keeps the establishments in first-seen order, `porEmpresa` collects the records of
    // each, and `vistas` holds the text of the keys already read.
    QList<QPair<int, qint64>> ordem;
    QHash<QPair<int, qint64>, TArrRegRegistro> porEmpresa;
    QSet<QString> vistas;
    for (const QString& texto : chaves) {
        TChaveVinculo chave;
        if (!TChaveVinculo::LerTexto(texto, &chave))
            throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
        // Duplicates are detected by the text of the parsed key, so two spellings that parse to
        // the same key count as one and are refused.
        if (vistas.contains(chave.Texto())) throw EUso{QStringLiteral("Vínculo repetido: %1").arg(texto)};
        vistas.insert(chave.Texto());
        // The inscription is zero-padded to 14 digits for the establishment lookup; the PIS is
        // compared numerically below.
        const QString inscricao = QString::number(chave.Inscricao).rightJustified(14, u'0');
        bool achou = false;
        for (const TVinculoSolicitacao& v : ListarVinculosSolicitacao(chave.Tipo, inscricao)) {
            // A listed link matches on numeric PIS, category and admission floored to the whole
            // day. The first match is taken.
            if (v.Pis.toLongLong() == chave.Pis && v.Categoria == chave.Categoria &&
                std::floor(v.Admissao) == std::floor(chave.Admissao)) {
                const QPair<int, qint64> empresa{chave.Tipo, chave.Inscricao};
                if (!porEmpresa.contains(empresa)) ordem << empresa;
                porEmpresa[empresa].push_back(RegistroSolicitacao(v));
                achou = true;
                break;
            }
        }
        // The first key without a match stops the search. It is stored in `naoEncontrada` and an
        // empty list is returned, so callers must test `naoEncontrada`, not the list.
        if (!achou) {
            *naoEncontrada = texto;
            return {};
        }
    }
    TArrRegRegistro registros;
    // The records are flattened establishment by establishment in first-seen order, keeping input
    // order within each. For example, keys A1, B1, A2 come out as A1, A2, B1.
    for (const auto& empresa : ordem)
        for (const TRegRegistro& r : porEmpresa.value(empresa)) registros.push_back(r);
    return registros;
}

int RequestBalance(const QStringList& args) {
    QStringList resto;
    // The destination is resolved before the options are checked, so a refused path is reported
    // even when the rest of the command line is malformed.
    const auto destino = DestinoOuRecusa(Saida(args, &resto));
    if (!destino) return kSaidaRecusada;
    const QString saida = *destino;
    const bool todos = resto.removeAll(QStringLiteral("--all")) > 0;
    for (const QString& a : resto)
        if (a.startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: %1").arg(a)};
    // The same rule as confirm-balances applies: exactly one of `--all` or keys.
    if (todos == !resto.isEmpty()) throw EUso{QStringLiteral("Informe --all ou as chaves dos vínculos.")};

    TArrRegRegistro registros;
    if (todos) {
        // With `--all`, every listed establishment contributes all of its listed links, in listing
        // order.
        for (const TEmpresaSolicitacao& e : ListarEmpresasSolicitacao())
            for (const TVinculoSolicitacao& v : ListarVinculosSolicitacao(e.TipoInscricao, e.Inscricao))
                registros.push_back(RegistroSolicitacao(v));
    } else {
        QString naoEncontrada;
        registros = RegistrosDasChaves(resto, &naoEncontrada);
        if (!naoEncontrada.isEmpty()) {
            EscreverErro(QStringLiteral("Vínculo não encontrado ou sem informações de rescisão: %1").arg(naoEncontrada));
            return kSaidaRecusada;
        }
    }

    TSolicitacaoSaldoRecisorio solicitacao;
    // A refusal passes the request's code, plus the fallback text when there is no code.
    if (!solicitacao.SolicitarSaldo(saida, registros))
        return EscreverRecusa(
            {.codigo = solicitacao.CodigoMensagem, .texto = TextoSemCodigo(solicitacao.CodigoMensagem)});
    Escrever(QStringLiteral("Envelope gravado: %1").arg(saida));
    Escrever(QStringLiteral("Identificador: %1").arg(solicitacao.IdentificadorArquivo));
    Escrever(QStringLiteral("Estabelecimentos: %1").arg(solicitacao.QuantidadeEmpresas));
    Escrever(QStringLiteral("Trabalhadores: %1").arg(solicitacao.QuantidadeTrabalhadores));
    return 0;
}

int RequestResend(const QStringList& args) {
    QStringList resto;
    const auto destino = DestinoOuRecusa(Saida(args, &resto));
    if (!destino) return kSaidaRecusada;
    const QString saida = *destino;
    TSolicitacaoReenvio solicitacao;
    for (int i = 0; i < resto.size(); ++i) {
        const QString& a = resto[i];
        QString guia;
        // Both `--guia VALUE` and `--guia=VALUE` are accepted; `mid(7)` drops the seven characters
        // of "--guia=".
        if (a == u"--guia") {
            if (i + 1 >= resto.size()) throw EUso{QStringLiteral("--guia precisa de TIPO:INSCRICAO:dd/mm/aaaa:LINHA.")};
            guia = resto[++i];
        } else if (a.startsWith(QStringLiteral("--guia="))) {
            guia = a.mid(7);
        } else {
            throw EUso{QStringLiteral("Argumento desconhecido: %1").arg(a)};
        }
        const QStringList p = guia.split(u':');
        // Exactly four colon-separated fields are required. The date uses slashes, so it stays
        // inside one field.
        if (p.size() != 4) throw EUso{QStringLiteral("Guia inválida: %1 (TIPO:INSCRICAO:dd/mm/aaaa:LINHA)").arg(guia)};
        const QString linha = p[3].trimmed();
        // A line longer than 48 characters would lose its tail in the boxes.
        QStringList caixas = DividirLinhaDigitavel(linha);
        if (linha.size() > kTamanhoLinhaDigitavel) caixas << linha.mid(kTamanhoLinhaDigitavel);
        // The first refused guia ends the command, with the guia text as context. Nothing is
        // saved, because `SalvarSolicitacao` is reached only after every guia was accepted.
        if (!solicitacao.IncluirGuia(p[0], p[1], p[2], caixas))
            return EscreverRecusa({.codigo = solicitacao.CodigoMensagem,
                                   .texto = TextoSemCodigo(solicitacao.CodigoMensagem),
                                   .contexto = guia});
    }
    if (!solicitacao.SalvarSolicitacao(saida))
        return EscreverRecusa(
            {.codigo = solicitacao.CodigoMensagem, .texto = TextoSemCodigo(solicitacao.CodigoMensagem)});
    Escrever(QStringLiteral("Envelope gravado: %1").arg(saida));
    Escrever(QStringLiteral("Identificador: %1").arg(solicitacao.IdentificadorArquivo));
    return 0;
}

int ImportResendNotice(const QStringList& args) {
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        throw EUso{QStringLiteral("Informe o aviso de rejeição.")};
    TArqReeenvioRejeitado aviso;
    aviso.NomeArquivo = QFileInfo(args.first()).absoluteFilePath();
    // The notice is opened and its lines loaded, then it is closed before `Importar` runs. A read
    // failure names the file as the user typed it.
    if (!aviso.AbrirLeitura() || !aviso.CarregarLinhas()) {
        EscreverErro(QStringLiteral("Não foi possível ler %1.").arg(args.first()));
        return kSaidaRecusada;
    }
    aviso.Fechar();
    TProgresso progresso;
    aviso.Progresso = &progresso;
    bool ok = false;
    {
        TCancelamentoPorSinal cancelamento(progresso);
        // The canceller lives only for the `Importar` call.
        ok = aviso.Importar();
    }
    if (!ok && progresso.Cancelado()) {
        const int sinal = SinalRecebido();
        EscreverErro(QStringLiteral("Leitura cancelada por %1: nada foi gravado.").arg(NomeSinal(sinal)));
        return CodigoSaidaSinal(sinal);
    }
    if (!ok) {
        // A refused notice without a code falls back to "0385", as import-guias does for the same
        // case.
        EscreverRecusa({.codigo = aviso.CodigoMensagem.isEmpty() ? QStringLiteral("0385") : aviso.CodigoMensagem});
        EscreverErro(QStringLiteral("Nenhum motivo foi gravado. A lista completa: kdvl-cli inconsistencies --kind 5"));
        return kSaidaRecusada;
    }
    // Each reason is printed as its line, then the text of its message number zero-padded to four
    // digits.
    for (const TArqReeenvioRejeitado::TRejeicao& r : aviso.Rejeicoes)
        Escrever(QStringLiteral("%1\t%2").arg(r.Linha).arg(
            TextoCodigo(QString::number(r.Mensagem).rightJustified(4, u'0'))));
    return 0;
}

const TRegistroComando kRequestBalance{
    {QStringLiteral("request-balance"), QStringLiteral("SAIDA.KDV --all | TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa..."),
     QStringLiteral("Gera a solicitação de saldo rescisório dos vínculos (todos os que têm informações de rescisão, ou "
                    "os informados) no envelope SAIDA.KDV e a registra; imprime o identificador do arquivo e as "
                    "quantidades de estabelecimentos e trabalhadores."),
     true, RequestBalance}};
const TRegistroComando kRequestResend{
    {QStringLiteral("request-resend"), QStringLiteral("SAIDA.KDV --guia TIPO:INSCRICAO:dd/mm/aaaa:LINHA48 ..."),
     QStringLiteral("Gera a solicitação de reenvio das guias processadas informadas (estabelecimento, data de "
                    "pagamento e linha digitável) no envelope SAIDA.KDV e a registra; imprime o identificador do "
                    "arquivo."),
     true, RequestResend}};
const TRegistroComando kImportResendNotice{
    {QStringLiteral("import-resend-notice"), QStringLiteral("ARQUIVO"),
     QStringLiteral("Lê o aviso de rejeição de uma solicitação de reenvio e grava cada motivo como inconsistência "
                    "(tipo 5); imprime LINHA<TAB>código - texto por motivo. Saída 0 quando o aviso foi lido, 1 quando "
                    "o próprio aviso é recusado (nada é gravado)."),
     true, ImportResendNotice}};

}  // namespace
}  // namespace kdvl::cli
