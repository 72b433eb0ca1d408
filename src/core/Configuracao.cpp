#include "core/Configuracao.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LogErro.h"
#include "core/Sistema.h"

#include <QFile>
#include <QFileInfo>

namespace kdvl {

void AplicarLinhasConfiguracao(const QStringList& linhas, TFlagsConfiguracao& flags) {
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(u'=');
        const QString valor = igual >= 0 ? linha.mid(igual + 1) : linha;
        const bool ligado = valor.compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
        if (linha.contains(QStringLiteral("LOGSQL")) && ligado) flags.LogSQL = true;
        if (linha.contains(QStringLiteral("GRAVA_ARQUIVO")) && ligado) flags.GravaArquivo = true;
    }
}

QString ValorChaveConfiguracao(const QStringList& linhas, const QString& chave) {
    QString valor;
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0 || linha.left(igual).trimmed() != chave) continue;
        valor = linha.mid(igual + 1).trimmed();  // the last line wins
    }
    return valor;
}

QString EnderecoSiteNorva() {
    const QString valor = ValorChaveConfiguracao(LerLinhasTexto(CaminhoPrograma(QStringLiteral("PSMN.ini"))), kChaveSiteNorva);
    return valor.isEmpty() ? kSiteNorvaPadrao : valor;
}

QStringList LerLinhasTexto(const QString& caminho, bool* ok) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    QString texto = QString::fromUtf8(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    QStringList linhas = texto.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

void CarregarDataEdital() {
    DataEdital = DataNula;
    auto ds = BancoDados->Consultar(QStringLiteral("SELECT DISTINCT DT_EDITAL_PRORATA AS DATA_EDITAL FROM SFGTBT18_INDICE_PRORATA"));
    if (ds->Quantidade() > 0) DataEdital = ds->Campo(QStringLiteral("DATA_EDITAL")).Data();
}

void CarregarDataPagamento() {
    DataPagamentoSistema = DataNula;
    auto ds = BancoDados->Consultar(QStringLiteral("SELECT DT_PAGAMENTO FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
    if (ds->Quantidade() > 0) DataPagamentoSistema = ds->Campo(QStringLiteral("DT_PAGAMENTO")).Data();
}

void LerConfiguracao(const QStringList& linhas) {
    GravaArquivo = false;
    CarregarDataEdital();
    CarregarDataPagamento();
    TFlagsConfiguracao flags{LogSQL, GravaArquivo};
    AplicarLinhasConfiguracao(linhas, flags);
    LogSQL = flags.LogSQL;
    GravaArquivo = flags.GravaArquivo;
}

ResultadoConexao ConectarBanco(QString* mensagem) {
    const QString problema = ProblemaCaminhoPasta(PastaPrograma());
    if (!problema.isEmpty()) {
        DesconectarBanco();
        if (mensagem) *mensagem = problema;
        return ResultadoConexao::PastaInvalida;
    }
    try {
        PrepararAmbienteFirebird();
        DesconectarBanco();
        BancoDados = new TIbxUtils();
        const QString ini = CaminhoPrograma(QStringLiteral("PSMN.ini"));
        if (!QFile::exists(ini)) {
            if (mensagem) *mensagem = kTextoSemIni;
            delete BancoDados;
            BancoDados = nullptr;
            return ResultadoConexao::SemConfiguracao;
        }
        bool ok = false;
        const QStringList linhas = LerLinhasTexto(ini, &ok);
        if (!ok) throw std::runtime_error("Não foi possível ler o arquivo PSMN.ini");
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        const QFileInfo banco(BancoDados->CaminhoBanco);
        if (banco.exists() && !banco.isWritable())
            throw std::runtime_error(QStringLiteral("Sem permissão de gravação em %1.").arg(banco.absoluteFilePath()).toStdString());
        BancoDados->Conectar();
        LerConfiguracao(linhas);
        BancoDados->DefinirLogSQL(LogSQL);
        return ResultadoConexao::Ok;
    } catch (const std::exception& e) {
        // A folder the user cannot write keeps its log too: then the cause goes in the message.
        QString m = kMensagemErroBanco;
        if (!GravarLogErro(m, TextoExcecao(e), NomeClasseExcecao(e)))
            m += QStringLiteral(" Causa: %1 (LogErro.log não pôde ser gravado em %2).").arg(TextoExcecao(e), PastaPrograma());
        if (mensagem) *mensagem = m;
        delete BancoDados;
        BancoDados = nullptr;
        return ResultadoConexao::ErroBanco;
    }
}

bool CadastroVazio() {
    return BancoDados->Consultar(QStringLiteral("SELECT FIRST 1 NU_INSCRICAO FROM SFGTBG02_EMPRESA"))->Quantidade() == 0;
}

void DesconectarBanco() {
    if (!BancoDados) return;
    BancoDados->Desconectar();
    delete BancoDados;
    BancoDados = nullptr;
}

}  // namespace kdvl
