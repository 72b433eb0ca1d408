// print-guias, print-statement, find and delete-guias: the guia print, the
// worker statement, the register search and the guia deletion of the screens.
#include "cli/Comandos.h"
#include "cli/DestinoSaida.h"

#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/Mensagens.h"
#include "slips/ConsultaGuias.h"
#include "register/Arvore.h"
#include "register/Localizacao.h"
#include "reports/RelGuiaTotalizadora.h"

#include <QFileInfo>
#include <QSet>

namespace kdvl::cli {
namespace {

// The code is looked up at the information level in the open database, and only the message text
// is kept.
QString Texto(const QString& codigo) { return MontarMensagem(*BancoDados, codigo, tmInformacao).texto; }

// A line as typed: its digits (groups may be separated by blanks or dots).
QString LinhaDigitada(const QString& t) {
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d;
}

// The caller's index is advanced past the value, so its loop skips that value. It throws when the
// option is the last argument.
QString ValorDe(const QStringList& args, qsizetype& i) {
    if (i + 1 >= args.size()) throw EUso{QStringLiteral("Falta o valor de %1.").arg(args[i])};
    return args[++i];
}

// Takes one output path, an optional --identifier and any number of --line options. With neither
// filter given, the help text says every guia is printed.
int PrintGuias(const QStringList& args) {
    QString saida, identificador;
    QStringList linhas;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--identifier")) identificador = ValorDe(args, i);
        else if (a == QStringLiteral("--line")) linhas << LinhaDigitada(ValorDe(args, i));
        else if (a.startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: ") + a};
        else if (saida.isEmpty()) saida = a;
        else throw EUso{QStringLiteral("Argumento a mais: ") + a};
    }
    if (saida.isEmpty()) throw EUso{QStringLiteral("Informe o arquivo PDF de saída.")};
    // The destination is resolved before the query, and the resolved path replaces the one typed.
    const auto destino = DestinoOuRecusa(saida);
    if (!destino) return kSaidaRecusada;
    saida = *destino;
    QStringList ausentes;
    const TListaDadoEmpresa lista = ListaImpressaoGuias(*BancoDados, identificador, linhas, &ausentes);
    // Every line not found is reported, and nothing is printed when even one is missing.
    if (!ausentes.isEmpty()) {
        for (const QString& l : ausentes) EscreverErro(QStringLiteral("Guia não encontrada: ") + l);
        return kSaidaRecusada;
    }
    // An empty selection is refused with the GR0087 message.
    if (lista.empty()) {
        EscreverErro(Texto(QStringLiteral("GR0087")));
        return kSaidaRecusada;
    }
    // One page per guia, so the page count is reported as the number of guias.
    const int paginas = ExportarGuiasPDF(saida, lista);
    Escrever(QStringLiteral("%1 guia(s) impressa(s) em %2").arg(paginas).arg(QFileInfo(saida).absoluteFilePath()));
    return 0;
}

int PrintStatement(const QStringList& args) {
    QString saida, linha;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--line")) linha = LinhaDigitada(ValorDe(args, i));
        else if (a.startsWith(QStringLiteral("--"))) throw EUso{QStringLiteral("Opção desconhecida: ") + a};
        else if (saida.isEmpty()) saida = a;
        else throw EUso{QStringLiteral("Argumento a mais: ") + a};
    }
    // The output path and --line are both required; the line is the one guia whose workers are
    // printed.
    if (saida.isEmpty() || linha.isEmpty()) throw EUso{QStringLiteral("Informe o arquivo PDF de saída e --line.")};
    const auto destino = DestinoOuRecusa(saida);
    if (!destino) return kSaidaRecusada;
    saida = *destino;
    TREL_Padrao_Recolhimento relatorio;
    QString codigo;
    // On failure the report hands back a code, which is shown as the message "GR" plus that code.
    if (!relatorio.Montar(linha, {}, nullptr, kOrdemTrabalhadores, &codigo)) {
        EscreverErro(Texto(QStringLiteral("GR") + codigo));
        return kSaidaRecusada;
    }
    // Preparar runs before ExportarPDF.
    relatorio.Preparar();
    relatorio.ExportarPDF(saida);
    // The worker count printed is the number of statement pages.
    Escrever(QStringLiteral("Demonstrativo de %1 trabalhador(es) impresso em %2")
                 .arg(relatorio.PaginasDemonstrativo().size())
                 .arg(QFileInfo(saida).absoluteFilePath()));
    return 0;
}

// The establishments of the guias of the files that carry the protocol.
bool PesquisarProtocolo(const QString& protocolo, std::vector<TLinhaLocalizacao>& linhas) {
    const QString valor = ProtocoloSemPontos(protocolo).toUpper();
    auto ds = BancoDados->Consultar(
        QStringLiteral("SELECT DISTINCT TOT.NU_TIPO_INSCRICAO_GUIA, TOT.NU_INSCRICAO_GUIA, TOT.NO_RAZAO_SOCIAL "
                       "FROM SFGTBG08_GUIA_TOTALIZADORA TOT JOIN SFGTBG13_ARQUIVO ARQ "
                       "ON ARQ.NU_IDENTIFICADOR_ARQUIVO = TOT.NU_IDENTIFICADOR_ARQUIVO "
                       "WHERE UPPER(REPLACE(ARQ.CO_PROTOCOLO, '.', '')) = ") +
        TextoSQL(valor) + QStringLiteral(" ORDER BY 3, 1, 2"));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TLinhaLocalizacao l;
        // Only the company name is stored as a column; it is the fallback text when the tree has
        // no node for the row.
        l.Colunas << ds->Campo(2).Texto().trimmed();
        l.Registro.TipoInscricao = static_cast<qint16>(ds->Campo(0).Inteiro());
        l.Registro.Inscricao = ds->Campo(1).Inteiro64();
        linhas.push_back(std::move(l));
    }
    return true;
}

// Takes a search kind and a text, and prints one line per result: the tree level and the node
// text, separated by TAB. Refusals return kSaidaRecusada.
int Find(const QStringList& args) {
    if (args.size() != 2) throw EUso{QStringLiteral("Informe o tipo e o texto da pesquisa.")};
    const QString tipo = args[0].toLower();
    const QString texto = args[1];
    // A blank or all-space text is refused with message 990405 before any search.
    if (texto.trimmed().isEmpty()) {
        EscreverErro(Texto(QStringLiteral("990405")));
        return kSaidaRecusada;
    }
    // No register field is longer than this; a longer text finds nothing and
    // would only make an oversized statement.
    constexpr int kMaiorTextoPesquisa = 200;
    // The refusal carries the text's actual size and the limit. For example, a 250-character text
    // is reported as 250 against 200.
    if (texto.size() > kMaiorTextoPesquisa)
        return RecusarCodigo(QStringLiteral("0596"), {QString::number(texto.size()), QString::number(kMaiorTextoPesquisa)});
    std::vector<TLinhaLocalizacao> linhas;
    QString codigo;
    bool ok = true;
    if (tipo == u"inscricao") {
        // A registration is a CNPJ or a CEI: both are looked up.
        std::vector<TLinhaLocalizacao> cei;
        // Because of &&, the CEI search runs only if the CNPJ search succeeded. Both write the
        // same codigo.
        ok = PesquisarCadastro(TChavePesquisa::CNPJ, TProcurarPor::Empresa, texto, linhas, &codigo) &&
             PesquisarCadastro(TChavePesquisa::CEI, TProcurarPor::Empresa, texto, cei, &codigo);
        // CEI results are listed after the CNPJ results.
        linhas.insert(linhas.end(), cei.begin(), cei.end());
    } else if (tipo == u"razao") {
        ok = PesquisarCadastro(TChavePesquisa::Nome, TProcurarPor::Empresa, texto, linhas, &codigo);
    } else if (tipo == u"nome") {
        ok = PesquisarCadastro(TChavePesquisa::Nome, TProcurarPor::Trabalhador, texto, linhas, &codigo);
    } else if (tipo == u"pis") {
        ok = PesquisarCadastro(TChavePesquisa::PIS, TProcurarPor::Trabalhador, texto, linhas, &codigo);
    } else if (tipo == u"protocolo") {
        ok = PesquisarProtocolo(texto, linhas);
    } else {
        // The kind was lowercased, so "NOME" is accepted; the error still shows the kind as typed.
        throw EUso{QStringLiteral("Tipo de pesquisa desconhecido: %1 (inscricao, razao, nome, pis ou protocolo)").arg(args[0])};
    }
    if (!ok) {
        EscreverErro(Texto(QStringLiteral("99") + codigo));
        return kSaidaRecusada;
    }
    // An empty result is refused with message 990092.
    if (linhas.empty()) {
        EscreverErro(Texto(QStringLiteral("990092")));
        return kSaidaRecusada;
    }
    // Each result as its node of the tree shows it.
    const bool arvore = Arvore.Montar();
    for (const TLinhaLocalizacao& l : linhas) {
        const TResultadoLocalizacao& r = l.Registro;
        const TNoArvore* no = nullptr;
        if (arvore) {
            // Tipo 1 rows are looked up as links by their full key; other rows are looked up as
            // companies. On success Arvore.No holds the node found.
            if (r.Tipo == 1 ? Arvore.LocalizarVinculo(r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao)
                            : Arvore.LocalizarEmpresa(r.TipoInscricao, r.Inscricao))
                no = Arvore.No;
        }
        QString textoNo = no ? no->Texto : l.Colunas.value(0);
        // Tabs in the text become spaces, so each output line keeps exactly two TAB-separated
        // fields.
        textoNo.replace(u'\t', u' ');
        // Without a node, the level is 2 for Tipo 1 rows and 1 otherwise.
        Escrever(QStringLiteral("%1\t%2").arg(no ? no->Nivel() : (r.Tipo == 1 ? 2 : 1)).arg(textoNo));
    }
    return 0;
}

// Accepts only --line options, at least one. It deletes those guias and lists the links that went
// back to state 2.
int DeleteGuias(const QStringList& args) {
    QStringList linhas;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--line")) linhas << LinhaDigitada(ValorDe(args, i));
        else throw EUso{QStringLiteral("Opção desconhecida: ") + args[i]};
    }
    if (linhas.isEmpty()) throw EUso{QStringLiteral("Informe ao menos uma guia com --line.")};
    QStringList ausentes;
    // The lookup is used only to find missing lines; its list is discarded. Nothing is deleted
    // unless every line exists.
    ListaImpressaoGuias(*BancoDados, QString(), linhas, &ausentes);
    if (!ausentes.isEmpty()) {
        for (const QString& l : ausentes) EscreverErro(QStringLiteral("Guia não encontrada: ") + l);
        return kSaidaRecusada;
    }
    std::vector<TChaveVinculo> devolvidos;
    QString codigo;
    // ExcluirGuias fills devolvidos with the links it returned to state 2. On failure it gives a
    // code, shown as the message "GR" plus that code.
    if (!ExcluirGuias(linhas, &devolvidos, &codigo)) {
        EscreverErro(Texto(QStringLiteral("GR") + codigo));
        return kSaidaRecusada;
    }
    // Lines are counted once each. For example, three --line options naming two different guias
    // report "2 guia(s)".
    Escrever(QStringLiteral("%1 guia(s) excluída(s)").arg(QSet<QString>(linhas.begin(), linhas.end()).size()));
    for (const TChaveVinculo& c : devolvidos) Escrever(QStringLiteral("Vínculo de volta ao estado 2: ") + c.Texto());
    return 0;
}

// The print commands set one more trailing field than find and delete-guias.
const TRegistroComando kPrintGuias{{QStringLiteral("print-guias"), QStringLiteral("SAIDA.pdf [--identifier ARQUIVO] [--line LINHA]..."),
                                    QStringLiteral("Imprime as guias (uma página por guia, todas quando nada é informado) em PDF, "
                                                   "na ordem da consulta."),
                                    true, PrintGuias, true}};
const TRegistroComando kPrintStatement{{QStringLiteral("print-statement"), QStringLiteral("SAIDA.pdf --line LINHA"),
                                        QStringLiteral("Imprime o demonstrativo dos trabalhadores de uma guia em PDF."), true,
                                        PrintStatement, true}};
const TRegistroComando kFind{{QStringLiteral("find"), QStringLiteral("inscricao|razao|nome|pis|protocolo TEXTO"),
                              QStringLiteral("Localiza empresas ou trabalhadores: nível e texto do nó da árvore, separados por TAB."),
                              true, Find}};
const TRegistroComando kDeleteGuias{{QStringLiteral("delete-guias"), QStringLiteral("--line LINHA [--line LINHA]..."),
                                     QStringLiteral("Exclui guias com seus trabalhadores; os vínculos recolhidos sem outra guia "
                                                    "processada voltam ao estado fechado."),
                                     true, DeleteGuias}};

}  // namespace
}  // namespace kdvl::cli
