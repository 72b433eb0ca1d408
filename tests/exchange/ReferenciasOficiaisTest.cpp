// The official CNAE and CBO lists the program ships: every code of the lists
// (db/referencia/fontes) is in its table, passes the register rule through
// both reference lookups, and is taken by a payroll import.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "core/Inconsistencia.h"
#include "core/Sistema.h"
#include "exchange/ArqFolha.h"
#include "exchange/LeiauteFolha.h"
#include "register/Empresa.h"
#include "register/RegrasCadastro.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <QFile>
#include <QSet>

// Gives GoogleTest a readable form for a QString in a failed assertion: the text converted to
// UTF-8 and quoted, instead of the raw object bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// The first column of a list's data lines (no comment, no header).
QStringList CodigosDaLista(const char* arquivo) {
    // The path is joined at compile time from the KDVL_SOURCE_DIR macro, so the lists are read
    // from the source tree one level above it and not from the build folder.
    QFile f(QStringLiteral(KDVL_SOURCE_DIR "/../db/referencia/fontes/") + QLatin1String(arquivo));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // an unopened file yields an empty list, and the size checks of the tests then fail.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo;
    QStringList codigos;
    // Only '\n' splits the lines; a '\r' from Windows line ends is removed by the trimmed() that
    // follows.
    for (const QByteArray& bruta : f.readAll().split('\n')) {
        const QString linha = QString::fromUtf8(bruta).trimmed();
        if (linha.isEmpty() || linha.startsWith(u'#')) continue;
        // Text before the first tab, or the whole line if it has none.
        const QString codigo = linha.section(u'\t', 0, 0);
        bool numero = false;
        // The parsed number is thrown away and only its success is used: a header line whose first
        // column is not all digits is skipped, while a kept code keeps its leading zeros as text,
        // e.g. "0111301" stays "0111301".
        codigo.toLongLong(&numero);
        if (numero) codigos << codigo;
    }
    return codigos;
}

// Reads the first column of every row as trimmed text into a set, so duplicate rows collapse and
// row order is not compared; Vazio is tested before Fim so that an empty result adds nothing.
QSet<QString> Coluna(TIbxUtils& db, const QString& sql) {
    QSet<QString> r;
    auto ds = db.Consultar(sql);
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) r.insert(ds->Campo(0).Texto().trimmed());
    return r;
}

// A family code becomes the six-character form the table and the rule use: "5121" gives "005121".
// The refused cases below show that the bare four digits and a seven-digit form are not accepted.
QString Cbo(const QString& familia) { return QStringLiteral("00") + familia; }

// Both lists are read when each test's fixture object is built, before any test body runs.
class ReferenciasOficiais_ : public TBancoTeste {
protected:
    const QStringList cnaes_ = CodigosDaLista("cnae-subclasses.tsv");
    const QStringList familias_ = CodigosDaLista("cbo-familias.tsv");
};

TEST_F(ReferenciasOficiais_, TheTablesHoldExactlyTheOfficialLists) {
    ASSERT_EQ(cnaes_.size(), 1332 + 24);
    ASSERT_EQ(familias_.size(), 627);
    QSet<QString> cnaes;
    // Through a number and back, the leading zeros drop ("0111301" becomes "111301"), the form
    // NU_IBGE reads back as, so the two sets can be compared.
    for (const QString& c : cnaes_) cnaes.insert(QString::number(c.toLongLong()));
    // Set equality fails on a code missing from the table and on an extra row alike.
    EXPECT_EQ(Coluna(Db(), QStringLiteral("SELECT NU_IBGE FROM SFGTBT03_ATIVIDADE_CNAE_NIVEL_5")), cnaes);
    QSet<QString> cbos;
    for (const QString& f : familias_) cbos.insert(Cbo(f));
    EXPECT_EQ(Coluna(Db(), QStringLiteral("SELECT CO_CBO FROM SFGTBT05_OCUPACAO_NIVEL_4")), cbos);
}

TEST_F(ReferenciasOficiais_, EveryCodePassesTheRegisterRuleAndOthersDoNot) {
    // CNAE: the establishment's rule asks the database; 7 digits as typed and read from files.
    TEmpresa empresa;
    // Each code as it is written in the list, seven digits with its leading zeros.
    for (const QString& c : cnaes_) {
        empresa.CNAE = c;
        EXPECT_TRUE(empresa.ValidarCNAE()) << c.toStdString() << " " << empresa.CodigoMensagem.toStdString();
    }
    // Digits the rule must refuse, and a value with letters in it; each must set the same message
    // code.
    for (const char* fora : {"0000000", "9999999", "0111300", "abc1234"}) {
        empresa.CNAE = QString::fromLatin1(fora);
        EXPECT_FALSE(empresa.ValidarCNAE()) << fora;
        EXPECT_EQ(empresa.CodigoMensagem, QStringLiteral("0140")) << fora;
    }

    // CBO: through the database and through the memory the payroll import loads.
    TReferenciasBanco banco(&Db());
    TReferenciasMemoria memoria;
    memoria.Carregar(Db(), false);
    // The casts give the initializer list a single element type, so the database lookup and the
    // in-memory one run through the same loop and the same checks.
    for (const TReferenciasCadastro* ref : {static_cast<const TReferenciasCadastro*>(&banco),
                                            static_cast<const TReferenciasCadastro*>(&memoria)}) {
        const TRegrasCadastro regras(*ref);
        TValoresVinculo v;
        for (const QString& f : familias_) {
            v.Cbo = Cbo(f);
            v.Categoria = v.Cbo == CboDomestico() ? 6 : 1;  // the domestic family is the domestic category's only
            EXPECT_EQ(regras.ValidarCbo(v), QString()) << v.Cbo.toStdString();
        }
        // Put back to 1, because the last family in the loop may have left category 6.
        v.Categoria = 1;
        for (const char* fora : {"009999", "000100", "5121", "0005121"}) {
            v.Cbo = QString::fromLatin1(fora);
            EXPECT_EQ(regras.ValidarCbo(v), QStringLiteral("0337")) << fora;
        }
    }
}

// One establishment per CNAE subclass, their workers spread over every CBO
// family: the import takes the whole file and stores the codes.
TEST_F(ReferenciasOficiais_, APayrollWithEveryCodeImports) {
    // Indices for a fictitious edital near 10/02/2025 must exist before the generator can pick a
    // current collection date and before the import can compute deposits.
    PreencherIndicesFicticios(Db(), DataDeQDate(QDate(2025, 2, 10)), false);
    CarregarDataEdital();
    TOpcoesGeradorFolha o;
    // One establishment per subclass, so patching establishment lines in order gives each CNAE to
    // exactly one of them.
    o.Estabelecimentos = static_cast<int>(cnaes_.size());
    o.TrabalhadoresPorEstabelecimento = 1;
    o.PercentualComplementos = 0;
    o.DataRecolhimento = DataRecolhimentoVigente(Db());
    // The generated file is cut into lines so fields can be overwritten in place at their layout
    // positions.
    QList<QByteArray> linhas = GerarFolha(o).split('\n');

    // Positions come from the import's own layouts; Posicao counts from 1, hence the -1 at each
    // replace.
    const Campo& cnae = LeiauteFolhaEmpresa().Localizar(QStringLiteral("CNAE"));
    const Campo& cbo = LeiauteFolhaTrabalhador().Localizar(QStringLiteral("Cbo"));
    // The domestic family is left out because it is valid only for the domestic category; workers
    // already carrying it are left untouched at the 40 check below.
    QStringList familias;
    for (const QString& f : familias_)
        if (Cbo(f) != CboDomestico()) familias << Cbo(f);
    int empresas = 0, trabalhadores = 0;
    for (QByteArray& l : linhas) {
        // Lines starting "10" hold an establishment, "40" a worker. With one worker per
        // establishment there are more workers than families, so the modulo cycles the families
        // and each is given out at least once.
        if (l.startsWith("10")) {
            l.replace(cnae.Posicao - 1, cnae.Tamanho, cnaes_[empresas++ % cnaes_.size()].toLatin1());
        } else if (l.startsWith("40") && l.mid(cbo.Posicao - 1, cbo.Tamanho) != CboDomestico().toLatin1()) {
            l.replace(cbo.Posicao - 1, cbo.Tamanho, familias[trabalhadores++ % familias.size()].toLatin1());
        }
    }
    ASSERT_EQ(empresas, cnaes_.size());
    ASSERT_GE(trabalhadores, familias.size());

    const QString caminho = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Joining with '\n' restores what split removed; any '\r' stayed in its line, so the line ends
    // are those the generator wrote.
    f.write(linhas.join('\n'));
    f.close();

    TArqFolha folha;
    folha.NomeArquivo = caminho;
    const bool importou = folha.Importar();
    QStringList falhas;
    TInconsistencia i;
    // The first ten inconsistencies, as line:message content, become the failure text if the
    // import is refused.
    if (i.ListarFolha() && i.Quantidade() > 0)
        for (i.Primeiro(); !i.Fim() && falhas.size() < 10; i.Proximo())
            falhas << QStringLiteral("%1:%2 %3").arg(i.LinhaErro).arg(i.NumeroMensagem).arg(i.ConteudoCampo.trimmed());
    ASSERT_TRUE(importou) << falhas.join(u'|').toStdString();

    QSet<QString> cnaes;
    for (const QString& c : cnaes_) cnaes.insert(QString::number(c.toLongLong()));
    // Rows with a null CNAE are left out, so only the patched codes are compared, in the same form
    // without leading zeros.
    EXPECT_EQ(Coluna(Db(), QStringLiteral("SELECT DISTINCT NU_IBGE FROM SFGTBG02_EMPRESA WHERE NU_IBGE IS NOT NULL")), cnaes);
    const QSet<QString> gravados = Coluna(Db(), QStringLiteral("SELECT DISTINCT CO_CBO FROM SFGTBG04_VINCULO_EMPREGATICIO"));
    // Containment rather than equality, since the domestic family may also be stored.
    for (const QString& c : familias) EXPECT_TRUE(gravados.contains(c)) << c.toStdString();
}

}  // namespace
