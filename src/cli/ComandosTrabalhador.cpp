// worker show/save/delete: one link with its worker, as the worker screen
// edits it, in a text form of NAME=value lines named by the columns.
#include "cli/Comandos.h"

#include "core/DBUtils.h"
#include "core/Falha.h"
#include "register/CadastroTrabalhador.h"
#include "register/ChaveVinculo.h"
#include "register/Rescisao.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

#include <QFile>

#include <cstdio>

namespace kdvl::cli {
namespace {

// Text starting with '-' is refused before parsing, so an option or "-" is never taken as a key.
TChaveVinculo ExigirChave(const QString& texto) {
    TChaveVinculo chave;
    if (texto.startsWith(u'-') || !TChaveVinculo::LerTexto(texto, &chave))
        throw EUso{QStringLiteral("Chave inválida: %1 (TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)").arg(texto)};
    return chave;
}

// Loads the link of the key into `t`; false when it is not registered.
bool CarregarVinculo(TTrabalhador& t, const TChaveVinculo& c) {
    // A failed load is thrown as a database failure, while a successful load with no rows means
    // the link is not registered; the two cases stay distinct.
    if (!t.Carregar(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao)) throw FalhaBanco(QStringLiteral("Falha ao ler o vínculo %1").arg(c.Texto()));
    return t.Quantidade() > 0;
}

// Prints the missing key and returns the refusal status.
int NaoEncontrado(const TChaveVinculo& c) {
    EscreverErro(QStringLiteral("Vínculo não encontrado: %1").arg(c.Texto()));
    return kSaidaRecusada;
}

int Show(const QStringList& args) {
    if (args.size() != 1) throw EUso{QStringLiteral("Informe a chave do vínculo.")};
    const TChaveVinculo chave = ExigirChave(args.first());
    TTrabalhador t;
    if (!CarregarVinculo(t, chave)) return NaoEncontrado(chave);
    // Prints the pairs in the order CamposFormulario returns them, each as NAME=value.
    for (const auto& [nome, valor] : CamposFormulario(t)) Escrever(nome + u'=' + valor);
    return 0;
}

// "-" reads standard input; any other argument names a file.
QByteArray LerEntrada(const QString& caminho) {
    QFile f;
    const bool aberto = caminho == QStringLiteral("-") ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(caminho), f.open(QIODevice::ReadOnly));
    if (!aberto) throw EUso{QStringLiteral("Não foi possível ler %1: %2").arg(caminho, f.errorString())};
    // A form is a few dozen short lines: anything much larger is not one.
    constexpr qint64 kLimite = 1 << 20;
    // Reads at most one byte past the 1 MiB limit (1048576), so an oversized input is detected
    // without reading all of it; exactly 1048576 bytes is accepted.
    const QByteArray dados = f.read(kLimite + 1);
    if (dados.size() > kLimite) throw EUso{QStringLiteral("%1 não é um formulário de trabalhador (grande demais).").arg(caminho)};
    return dados;
}

int Save(const QStringList& args) {
    QStringList resto = args;
    // removeAll drops every occurrence of the flag, repeated or not, so exactly one path must
    // remain.
    const bool excluirComplementos = resto.removeAll(QStringLiteral("--delete-complements")) > 0;
    if (resto.size() != 1) throw EUso{QStringLiteral("Informe o arquivo do formulário (ou - para a entrada padrão).")};
    const QByteArray texto = LerEntrada(resto.first());

    // The key first, from a scratch read; then the form over the stored link, if any.
    QString erro;
    // The first parse only extracts the key, so no balance pointer is passed.
    TTrabalhador chaveLida;
    if (!LerFormulario(texto, chaveLida, nullptr, &erro)) throw EUso{QStringLiteral("Formulário inválido: ") + erro};
    TChaveVinculo chave = chaveLida.Vinculo().Chave();

    TTrabalhador t;
    // A PIS of zero skips the lookup and is treated as a new link; && keeps CarregarVinculo from
    // running in that case.
    const bool existe = chave.Pis > 0 && CarregarVinculo(t, chave);
    double saldoEmpregador = 0;
    if (existe) {
        TRescisao& r = t.Vinculo().Rescisao();
        // The stored balance seeds the employer's value unless its origin is "C"; the second read
        // receives its address.
        if (r.OrigemSaldo != QStringLiteral("C")) saldoEmpregador = r.SaldoRescisorio;
    }
    // Applied over the loaded link, so fields absent from the form keep their stored values; for a
    // new link, t starts empty.
    if (!LerFormulario(texto, t, &saldoEmpregador, &erro)) throw EUso{QStringLiteral("Formulário inválido: ") + erro};

    TCadastroTrabalhador cadastro(t);
    // The balance as the screen takes it: the accounts' when the bank informed one.
    const TSaldoFormulario saldo = cadastro.SaldoFormulario();
    // The employer balance is used only when the form's balance is editable; otherwise both values
    // are zero.
    if (saldo.Editavel)
        cadastro.DefinirSaldo(saldo.InformadoBanco, saldoEmpregador);
    else
        cadastro.DefinirSaldo(0, 0);
    TCampoTrabalhador campo = TCampoTrabalhador::Nenhum;
    // The first failing check returns its code together with the column of the offending field.
    if (!cadastro.Validar(&campo))
        return EscreverRecusa({.codigo = CodigoOuFalha(cadastro.CodigoMensagem), .detalhe = ColunaCampo(campo)});

    if (!existe) {
        if (!cadastro.Incluir()) return EscreverRecusa({.codigo = CodigoOuFalha(cadastro.CodigoMensagem)});
        Escrever(QStringLiteral("incluido\t") + t.Vinculo().Chave().Texto());
        return 0;
    }
    // With a dissídio date and existing complements, the change is refused with code 0371 unless
    // --delete-complements was given.
    const bool dissidio = !SemData(t.Vinculo().Rescisao().DataDissidio);
    if (dissidio && cadastro.TemComplementos() && !excluirComplementos)
        return EscreverRecusa({.codigo = QStringLiteral("0371"), .detalhe = QStringLiteral("use --delete-complements")});
    // Complements are deleted only when there is a dissídio and the flag is set; the flag is
    // ignored when there is no dissídio.
    if (!cadastro.Alterar(dissidio && excluirComplementos))
        return EscreverRecusa({.codigo = CodigoOuFalha(cadastro.CodigoMensagem)});
    Escrever(QStringLiteral("alterado\t") + t.Vinculo().Chave().Texto());
    return 0;
}

int Delete(const QStringList& args) {
    if (args.size() != 1) throw EUso{QStringLiteral("Informe a chave do vínculo.")};
    const TChaveVinculo chave = ExigirChave(args.first());
    TTrabalhador t;
    if (!CarregarVinculo(t, chave)) return NaoEncontrado(chave);
    TCadastroTrabalhador cadastro(t);
    if (!cadastro.Excluir()) return EscreverRecusa({.codigo = CodigoOuFalha(cadastro.CodigoMensagem)});
    Escrever(QStringLiteral("excluido\t") + chave.Texto());
    return 0;
}

// The first word selects the subcommand, and the remaining words are passed on to it.
int Worker(const QStringList& args) {
    if (args.isEmpty()) throw EUso{QStringLiteral("Informe show, save ou delete.")};
    const QString sub = args.first();
    const QStringList resto = args.mid(1);
    if (sub == QStringLiteral("show")) return Show(resto);
    if (sub == QStringLiteral("save")) return Save(resto);
    if (sub == QStringLiteral("delete")) return Delete(resto);
    throw EUso{QStringLiteral("Subcomando desconhecido: %1 (show, save ou delete)").arg(sub)};
}

const TRegistroComando kWorker{
    {QStringLiteral("worker"),
     QStringLiteral("show CHAVE | save ARQUIVO|- [--delete-complements] | delete CHAVE  (CHAVE: TIPO:INSCRICAO:PIS:CATEGORIA:dd/mm/aaaa)"),
     QStringLiteral("O cadastro de um vínculo com seu trabalhador, como a tela de trabalhador. show imprime cada campo como "
                    "NOME=valor (nomes das colunas; datas dd/mm/aaaa, valores com ponto). save lê o mesmo formulário: uma "
                    "chave nova inclui, uma cadastrada altera (os campos ausentes ficam como estão); as críticas da tela "
                    "correm na mesma ordem e a primeira falha sai com 1, \"código - texto (CAMPO)\". VR_SALDO_RESCISORIO é o "
                    "saldo informado pelo empregador; com contas na NORVA vale a soma das contas. delete exclui o vínculo "
                    "com seus dados (e o trabalhador sem outro vínculo)."),
     true, Worker}};

}  // namespace
}  // namespace kdvl::cli
