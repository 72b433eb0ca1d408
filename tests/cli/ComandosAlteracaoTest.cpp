// kdvl-cli confirm-changes (the answer to a register change the bank reported)
// and establishment-key (what saving a new establishment with a key would do).
#include "BancoTeste.h"
#include "core/CriacaoBanco.h"

#include <QFile>

using namespace kdvl;
using kdvl::teste::TBancoTeste;
using kdvl::teste::TSaidaCli;

namespace {

const QString kAna = QStringLiteral("1:44555666000181:10000000001:1:01/03/2010");
const QString kBruno = QStringLiteral("1:44555666000181:10000000002:1:01/04/2011");

class CliAlteracao_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        // Ana: two accounts with an unconfirmed name change; Bruno: one.
        QFile f(QStringLiteral(KDVL_FIXTURES_DIR "/arvore/completo/registro.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& c : SepararComandosSQL(QString::fromUtf8(f.readAll()))) Db().Executar(c);
    }
    QString Nome(qint64 pis) {
        return Db().Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(pis))->Campo(0).Texto().trimmed();
    }
    // The link's change rows as "account:confirmation", by account.
    QString Alteracoes(qint64 pis) {
        auto ds = Db().Consultar(QStringLiteral("SELECT NU_EMPREGADO_NORVA_ALT_CDSTL, IC_CONFIRMACAO FROM SFGTBG05_ALTERACAO_CADASTRAL "
                                                "WHERE NU_PIS = %1 ORDER BY 1").arg(pis));
        QStringList r;
        for (int i = 0; i < ds->Quantidade(); ++i) r << QString::number(ds->Valor(i, 0).inteiro) + u':' + ds->Valor(i, 1).texto.trimmed();
        return r.join(u' ');
    }
};

}  // namespace

TEST_F(CliAlteracao_, ConfirmChangesKeepsOrAdoptsTheName) {
    EXPECT_EQ(ExecutarCli({QStringLiteral("confirm-changes"), kAna}).codigo, 2);
    EXPECT_EQ(ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--keep-register"), QStringLiteral("--adopt-bank-name")}).codigo, 2);
    EXPECT_EQ(ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--keep-register"), QStringLiteral("1:2:3")}).codigo, 2);

    // A bank name the worker-name rule refuses: the rule's code, nothing written.
    Db().Executar(QStringLiteral("UPDATE SFGTBG10_CONTA_EMPREGADO_FGTS SET NO_EMPREGADO = 'BRUNO 2' WHERE NU_EMPREGADO_NORVA = 504"));
    const QString brunoAntes = Alteracoes(10000000002);
    TSaidaCli s = ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--adopt-bank-name"), kBruno});
    EXPECT_EQ(s.codigo, 1);
    ASSERT_EQ(s.linhas.size(), 2) << s.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(s.linhas[0].startsWith(kBruno + QStringLiteral("\t0093 - "))) << s.linhas[0].toStdString();
    EXPECT_EQ(s.linhas[1], QStringLiteral("Alterações resolvidas: 0; recusadas: 1."));
    EXPECT_EQ(Nome(10000000002), QStringLiteral("BRUNO SOUZA"));
    EXPECT_EQ(Alteracoes(10000000002), brunoAntes);

    // Adopted: the register takes the bank's name, the link's changes are gone.
    s = ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--adopt-bank-name"), kAna});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 2) << s.linhas.join(u'\n').toStdString();
    EXPECT_EQ(s.linhas[0], kAna + QStringLiteral("\tnome da NORVA adotado: ANA P RIBEIRO"));
    EXPECT_EQ(Nome(10000000001), QStringLiteral("ANA P RIBEIRO"));
    EXPECT_EQ(Alteracoes(10000000001), QString());

    // Without keys: every link still pending (Bruno). Kept: confirmed, the other rows of the link gone.
    s = ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--keep-register")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 2) << s.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(s.linhas[0].startsWith(kBruno + QStringLiteral("\tnome do cadastro mantido"))) << s.linhas[0].toStdString();
    EXPECT_EQ(Nome(10000000002), QStringLiteral("BRUNO SOUZA"));
    EXPECT_EQ(Alteracoes(10000000002), QStringLiteral("504:S 505:S"));

    // Nothing left to answer.
    s = ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--keep-register"), kAna});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.linhas.value(0), kAna + QStringLiteral("\tNenhuma alteração cadastral pendente para o vínculo."));
    s = ExecutarCli({QStringLiteral("confirm-changes"), QStringLiteral("--keep-register")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.linhas, QStringList{QStringLiteral("Alterações resolvidas: 0; recusadas: 0.")});
}

TEST_F(CliAlteracao_, EstablishmentKeyTellsWhatSavingWouldDo) {
    struct {
        const char* chave;
        int codigo;
        const char* saida;  // start of the output line (standard error when refused)
    } casos[] = {
        {"1:12345678000195", 0, "livre"},
        {"1:11222333000181", 1, "0207 - "},  // responsible and establishment already
        {"1:44555666000181", 1, "0207 - "},
        {"2:123456789012", 1, "0207 - "},    // a CEI
        {"2:445556660001", 0, "livre"},
    };
    for (const auto& c : casos) {
        const TSaidaCli s = ExecutarCli({QStringLiteral("establishment-key"), QString::fromLatin1(c.chave)});
        EXPECT_EQ(s.codigo, c.codigo) << c.chave;
        const QString saida = c.codigo == 0 ? s.linhas.value(0) : s.erro;
        EXPECT_TRUE(saida.startsWith(QString::fromLatin1(c.saida))) << c.chave << ": " << saida.toStdString();
    }
    // The responsible party's row alone is promoted by the save; asking writes nothing.
    Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'R' WHERE NU_INSCRICAO = 11222333000181"));
    const TSaidaCli s = ExecutarCli({QStringLiteral("establishment-key"), QStringLiteral("1:11222333000181")});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.linhas.value(0), QStringLiteral("responsável: a inclusão o torna também estabelecimento (ESCRITORIO CONTABIL CENTRAL)"));
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA WHERE NU_INSCRICAO = 11222333000181"))
                  ->Campo(0).Texto(),
              QStringLiteral("R"));
    EXPECT_EQ(ExecutarCli({QStringLiteral("establishment-key"), QStringLiteral("3:1")}).codigo, 2);
}
