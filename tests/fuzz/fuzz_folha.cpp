// Fuzz target: the payroll reader over any bytes. The bytes become the payroll
// file of a program folder whose database is made once per process, with the
// index tables of the seeds' payment date, so a well-formed input reaches every
// pass: structure, identification, the field rules and the write. Each import
// runs inside a transaction that is rolled back afterwards.
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "exchange/ArqFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace kdvl;

// The payment date of the seeds (tests/fixtures/folha/*/argumentos).
const QDate kDataRecolhimento(2025, 2, 10);

const char* const kTabelasCadastro[] = {
    "SFGTBG01_ABERTURA_RECOLHIMENTO", "SFGTBG02_EMPRESA",         "SFGTBG03_EMPREGADO",
    "SFGTBG04_VINCULO_EMPREGATICIO",  "SFGTBG06_INFORMACAO_RESCISAO", "SFGTBG07_COMPLEMENTO_SALDO",
};

class TAmbiente {
public:
    TAmbiente() {
        if (!pasta_.isValid()) std::abort();
        QDir d(pasta_.path());
        d.mkdir(QStringLiteral("BD"));
        QFile ini(d.filePath(QStringLiteral("PSMN.ini")));
        if (!ini.open(QIODevice::WriteOnly)) std::abort();
        ini.write("LOGSQL=N\r\nGRAVA_ARQUIVO=N\r\n");
        ini.close();
        DefinirPastaPrograma(pasta_.path());
        CriarBancoDados(CaminhoBancoDados());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
        PreencherIndicesFicticios(*BancoDados, DataDeQDate(kDataRecolhimento), false);
        CarregarDataEdital();
        CarregarDataPagamento();
        Arquivo = d.filePath(QStringLiteral("KDVL.re"));
    }
    QString Arquivo;

private:
    QTemporaryDir pasta_;
};

int Contar(const char* tabela) {
    return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)))->Campo(0).Inteiro();
}

int ContarCadastro() {
    int n = 0;
    for (const char* t : kTabelasCadastro) n += Contar(t);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    // Made once and never destroyed: the engine outlives every input.
    static TAmbiente* ambiente = new TAmbiente;
    {
        QFile f(ambiente->Arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        if (f.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho)) != static_cast<qint64>(tamanho))
            std::abort();
    }

    BancoDados->IniciarTransacao();
    {
        TArqFolha folha;
        folha.NomeArquivo = ambiente->Arquivo;
        const bool importada = folha.Importar();
        if (importada) {
            // Accepted: no inconsistency, and what it counts is what it wrote.
            if (folha.QuantidadeInconsistencias != 0 || !BancoDados->EmTransacao()) std::abort();
            if (Contar("SFGTBG04_VINCULO_EMPREGATICIO") != folha.VinculosGravados) std::abort();
            if (Contar("SFGTBG07_COMPLEMENTO_SALDO") != folha.ComplementosGravados) std::abort();
            if (folha.VinculosGravados <= 0) std::abort();
        } else {
            // Refused: a code to show, and nothing of the register written.
            if (folha.CodigoMensagem.isEmpty()) std::abort();
            if (ContarCadastro() != 0) std::abort();
        }
    }
    if (BancoDados->EmTransacao()) BancoDados->Desfazer();
    // The inconsistencies are written in transactions of their own; the next
    // input starts from an empty log and the payment date of the empty register.
    BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"));
    CarregarDataPagamento();
    return 0;
}
