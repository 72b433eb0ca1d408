// kdvl-cli termination-file: the termination collection file of the open
// collection, packed into an envelope; on the demonstration register, every
// link's amounts in the file are those of its calculation.
#include "../calculation/RegistroCalculo.h"
#include "BancoTeste.h"
#include "CadastroRescisorioTeste.h"

#include "calculation/Calculo.h"
#include "calculation/EntradaCalculo.h"
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "exchange/ArqFolha.h"
#include "exchange/ArqRescisorio.h"
#include "exchange/Arquivo.h"
#include "exchange/EnvelopadorQTX.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"
#include "tools/Demonstracao.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Fixture over the shared register; the tests call Preparar() or build their own register.
class CliRescisorio_ : public TBancoTeste {
protected:
    // The one-establishment register of the golden files.
    void Preparar() { PrepararUmEstabelecimento(Db()); }
    // An empty name gives the test folder itself, used to list what is left there.
    QString Saida(const QString& nome) const { return QDir(Pasta()).filePath(nome); }
    // A refused run must leave this count at zero.
    qint64 Registrados() { return Contar(Db(), QStringLiteral("SELECT COUNT(*) FROM SFGTBG13_ARQUIVO")); }
};

}  // namespace

// Five lines: a 30-digit identifier, then the counts and the envelope path.
TEST_F(CliRescisorio_, WritesTheEnvelopeAndTellsWhatItHolds) {
    Preparar();
    const QString envelope = Saida(QStringLiteral("Guia.KDV"));
    const TSaidaCli s = ExecutarCli({QStringLiteral("termination-file"), envelope});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 5) << s.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Identificador: \\d{30}$")).match(s.linhas[0]).hasMatch())
        << s.linhas[0].toStdString();
    EXPECT_EQ(s.linhas.mid(1), QStringList({QStringLiteral("Estabelecimentos: 1"), QStringLiteral("Trabalhadores: 1"),
                                            QStringLiteral("Guias: 1"), QStringLiteral("Envelope: ") + envelope}));
    // "Identificador: " is 15 characters, so mid(15) keeps the identifier, which must be stored
    // once under file number 3.
    const QString id = s.linhas[0].mid(15);
    EXPECT_EQ(Contar(Db(), "SELECT COUNT(*) FROM SFGTBG13_ARQUIVO WHERE NU_ARQUIVO = 3 AND NU_IDENTIFICADOR_ARQUIVO = '" + id + "'"), 1);

    const TSaidaCli e = ExecutarCli({QStringLiteral("envelope"), QStringLiteral("show"), envelope});
    EXPECT_EQ(e.codigo, 0) << e.erro.toStdString();
    EXPECT_EQ(e.linhas.value(0), QStringLiteral("valid"));
    // The envelope's NRA field carries the same identifier, so envelope and register can be
    // matched.
    EXPECT_TRUE(e.linhas.contains(QStringLiteral("QTXStamp.bussinessinfo.field.nra\t6\t") + id));
    EXPECT_TRUE(e.linhas.contains(QStringLiteral("file\tGuiaKDVL.GR\t3012")));  // six lines of 500 and CR LF
    // Nothing but the envelope is left in the folder.
    EXPECT_EQ(QDir(Saida(QString())).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).filter(
                  QRegularExpression(QStringLiteral("GuiaKDVL|\\.GR$|\\.txt$"))),
              QStringList());
}

TEST_F(CliRescisorio_, RefusalsWriteNothing) {
    Preparar();
    struct TCaso {
        const char* nome;
        QString caminho;
        QString antes;  // a statement run first
        QString mensagem;
    };
    // The cases share one database and run in order: the folder case runs while links still
    // participate, so its refusal comes from the folder alone; the UPDATE of the second case then
    // stays in effect.
    const TCaso casos[] = {
        {"missing folder", Saida(QStringLiteral("nao-existe/Guia.KDV")), QString(), QStringLiteral("não existe")},
        {"no participating link", Saida(QStringLiteral("Guia.KDV")),
         QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0"),
         QStringLiteral("Não há trabalhadores participando do movimento.")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (!caso.antes.isEmpty()) Db().Executar(caso.antes);
        const TSaidaCli s = ExecutarCli({QStringLiteral("termination-file"), caso.caminho});
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.linhas.isEmpty());
        EXPECT_TRUE(s.erro.contains(caso.mensagem)) << s.erro.toStdString();
        // A refusal leaves no envelope at the target path and no file row in the register.
        EXPECT_FALSE(QFile::exists(caso.caminho));
        EXPECT_EQ(Registrados(), 0);
    }
    // With no path the command is a usage error.
    EXPECT_EQ(ExecutarCli({QStringLiteral("termination-file")}).codigo, 2);
}

// The demonstration register end to end: participate, generate; every record
// 42 carries its link's calculation to the cent, and each record 40 the
// balance base and due dates of the same calculation.
TEST_F(CliRescisorio_, DemoAmountsAreTheCalculation) {
    TArqFolha folha;
    // Builds the demonstration register and its import file under Arquivos; folha reports the
    // error code and how many links were written.
    const TDemonstracao demo =
        MontarDemonstracao(QDate::currentDate(), QDir(Pasta()).filePath(QStringLiteral("Arquivos/KDVL.re")), folha);
    ASSERT_TRUE(demo.Importada) << folha.CodigoMensagem.toStdString();
    const TSaidaCli p = ExecutarCli({QStringLiteral("participate"), QStringLiteral("--all")});
    ASSERT_EQ(p.codigo, 0) << p.erro.toStdString();
    const QString envelope = Saida(QStringLiteral("Demo.KDV"));
    const TSaidaCli s = ExecutarCli({QStringLiteral("termination-file"), envelope});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();

    const QString pasta = Saida(QStringLiteral("extraido"));
    QDir().mkpath(pasta);
    QString codigo;
    // The file inside the envelope is extracted to a separate folder so it can be read line by
    // line.
    ASSERT_TRUE(ExtrairArquivoEnvelope(envelope, QString(), kNomeArquivoRescisorio, pasta, &codigo)) << codigo.toStdString();
    QFile f(QDir(pasta).filePath(kNomeArquivoRescisorio));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = DividirLinhas(f.readAll());

    int trabalhadores = 0;
    TCalculo calculo;
    // The line before each record 42 is read as that link's worker record, so a 42 must not be the
    // first line.
    for (int i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].startsWith(QStringLiteral("42"))) continue;
        const TLeitorRegistro v(LeiauteGuiaValores(), linhas[i]);
        const TLeitorRegistro t(LeiauteGuiaTrabalhador(), linhas[i - 1]);
        // The link key is rebuilt from the record and used to load the same input the calculation
        // uses.
        const TChaveVinculo chave{v.Inteiro(QStringLiteral("TipoInscricao")), v.Inteiro64(QStringLiteral("Inscricao")),
                                  v.Inteiro64(QStringLiteral("Pis")), v.Inteiro(QStringLiteral("Categoria")),
                                  v.Data(QStringLiteral("DataAdmissao"))};
        SCOPED_TRACE(chave.Texto().toStdString());
        TEntradaCalculo entrada;
        ASSERT_TRUE(CarregarEntradaCalculo(chave, &entrada));
        ASSERT_TRUE(calculo.CalcularParcelas(entrada));
        // Four parcels with five amounts each fill positions 0 to 19 of the record's Valor field
        // in this order; each amount is compared in cents, e.g. 10.5 gives 1050.
        const TParcelaCalculo* parcelas[] = {&calculo.ParcelaAnterior, &calculo.ParcelaRescisao, &calculo.ParcelaAvisoPrevio,
                                             &calculo.ParcelaMultaRescisoria};
        int k = 0;
        for (const TParcelaCalculo* parcela : parcelas)
            for (double valor : {parcela->Deposito, parcela->Jam, parcela->Multa, parcela->Contribuicao, parcela->MultaContribuicao})
                EXPECT_EQ(v.Centavos(QStringLiteral("Valor"), k++), std::llround(valor * 100)) << "valor " << k;
        EXPECT_EQ(t.Centavos(QStringLiteral("SaldoRescisorio")), std::llround(calculo.ParcelaMultaRescisoria.BaseMulta * 100));
        EXPECT_EQ(t.Data(QStringLiteral("DataDevidaAnterior")), calculo.ParcelaAnterior.DataDevida);
        EXPECT_EQ(t.Data(QStringLiteral("DataDevidaMultaRescisoria")), calculo.ParcelaMultaRescisoria.DataDevida);
        ++trabalhadores;
    }
    // Every link written by the demonstration import must appear in the file, and the command's
    // "Trabalhadores" line must agree.
    EXPECT_EQ(trabalhadores, folha.VinculosGravados);
    EXPECT_EQ(s.linhas.value(2), QStringLiteral("Trabalhadores: %1").arg(trabalhadores));
}
