#include "core/CriacaoBanco.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Feriados.h"
#include "core/LiteraisSQL.h"
#include "core/Sistema.h"
#include "core/Transacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kdvl {
namespace {

QString LerRecurso(const QString& nome) {
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("Recurso ausente: " + nome).toStdString());
    return QString::fromUtf8(f.readAll());
}


void Avisar(const TProgressoCriacao& p, const QString& t) {
    if (p) p(t);
}

// Business days go in blocks: one statement per row would dominate creation time.
QStringList ComandosDiasUteis() {
    QStringList comandos;
    const auto dias = GerarDiasUteis(1967, 2040);
    constexpr int kPorBloco = 200;  // the engine allows 256 table contexts per statement
    for (size_t i = 0; i < dias.size(); i += kPorBloco) {
        QString bloco = QStringLiteral("EXECUTE BLOCK AS BEGIN\n");
        for (size_t j = i; j < std::min(dias.size(), i + kPorBloco); ++j)
            bloco += QStringLiteral("INSERT INTO SFGTBT15_DIA_UTIL (DT_UTIL) VALUES ('%1');\n")
                         .arg(dias[j].toString(QStringLiteral("yyyy-MM-dd")));
        bloco += QStringLiteral("END");
        comandos << bloco;
    }
    return comandos;
}

// An existing file counts only when it opens as this program's database.
void ConferirBancoExistente(const QString& caminho) {
    PrepararAmbienteFirebird();
    try {
        TIbxUtils db;
        db.CaminhoBanco = caminho;
        db.Conectar();
        db.Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT13_MENSAGEM_SISTEMA"));
        db.Desconectar();
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("O arquivo %1 existe, mas não abre como banco de dados do programa (%2). "
                                                "Nada foi alterado; mova ou apague o arquivo e crie a pasta de novo.")
                                     .arg(caminho, QString::fromUtf8(e.what()).simplified())
                                     .toStdString());
    }
}

}  // namespace

QStringList SepararComandosSQL(const QString& script) {
    QStringList comandos;
    QString atual;
    bool aspas = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!aspas && c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n') ++i;
            atual += u'\n';
            continue;
        }
        if (c == u'\'') aspas = !aspas;
        if (!aspas && c == u';') {
            if (!atual.trimmed().isEmpty()) comandos << atual.trimmed();
            atual.clear();
            continue;
        }
        atual += c;
    }
    if (!atual.trimmed().isEmpty()) comandos << atual.trimmed();
    return comandos;
}

QStringList ComandosMensagens(const QString& tsv) {
    QStringList comandos;
    for (QString linha : tsv.split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        if (linha.trimmed().isEmpty() || linha.startsWith(u'#')) continue;
        const qsizetype tab = linha.indexOf(u'\t');
        bool ok = false;
        const int numero = linha.left(tab).toInt(&ok);
        if (tab < 0 || !ok) throw std::runtime_error(("Linha inválida no catálogo de mensagens: " + linha).toStdString());
        comandos << QStringLiteral("INSERT INTO SFGTBT13_MENSAGEM_SISTEMA (NU_MENSAGEM, DE_MENSAGEM) VALUES (") +
                        QString::number(numero) + QStringLiteral(", ") + AspasSQL(linha.mid(tab + 1)) + u')';
    }
    return comandos;
}

void CarregarDadosIniciais(TIbxUtils& db, const TProgressoCriacao& progresso) {
    TTransacao transacao(db);
    Avisar(progresso, QStringLiteral("Catálogo de mensagens"));
    for (const QString& c : ComandosMensagens(LerRecurso(QStringLiteral(":/db/mensagens.tsv")))) db.Executar(c);
    QDir ref(QStringLiteral(":/db/referencia"));
    for (const QString& nome : ref.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        Avisar(progresso, QStringLiteral("Tabela de referência %1").arg(nome));
        for (const QString& c : SepararComandosSQL(LerRecurso(ref.filePath(nome)))) db.Executar(c);
    }
    Avisar(progresso, QStringLiteral("Dias úteis"));
    for (const QString& c : ComandosDiasUteis()) db.Executar(c);
    transacao.Confirmar();
}

void CriarBancoDados(const QString& caminho, const TProgressoCriacao& progresso) {
    if (QFileInfo::exists(caminho)) throw std::runtime_error(("O banco de dados já existe: " + caminho).toStdString());
    PrepararAmbienteFirebird();
    const QString temporario = caminho + QStringLiteral(".criando");
    QFile::remove(temporario);
    try {
        TIbxUtils db;
        db.CaminhoBanco = temporario;
        db.CriarBanco();
        Avisar(progresso, QStringLiteral("Tabelas"));
        for (const QString& c : SepararComandosSQL(LerRecurso(QStringLiteral(":/db/schema.sql")))) db.ExecutarDDL(c);
        CarregarDadosIniciais(db, progresso);
    } catch (...) {
        QFile::remove(temporario);
        throw;
    }
    if (!QFile::rename(temporario, caminho)) {
        QFile::remove(temporario);
        throw std::runtime_error(("Não foi possível criar " + caminho).toStdString());
    }
}

TResultadoInicializacao InicializarPastaPrograma(const TProgressoCriacao& progresso) {
    TResultadoInicializacao r;
    const QString raiz = PastaPrograma();
    // Checked before anything is made: such a folder would be left half-made.
    const QString problema = ProblemaCaminhoPasta(raiz);
    if (!problema.isEmpty()) throw std::runtime_error(problema.toStdString());
    const QString banco = CaminhoBancoDados();
    if (QFileInfo::exists(banco)) ConferirBancoExistente(banco);
    if (!QDir().mkpath(raiz)) throw std::runtime_error(("Não foi possível criar a pasta " + raiz).toStdString());
    const QString ini = CaminhoPrograma(QStringLiteral("PSMN.ini"));
    if (!QFileInfo::exists(ini)) {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly) || f.write("LOGSQL=N\r\nGRAVA_ARQUIVO=N\r\n") < 0)
            throw std::runtime_error(("Não foi possível gravar " + ini).toStdString());
        r.iniCriado = true;
    }
    QStringList pastas{QStringLiteral("BD"), QStringLiteral("TEMP"), QStringLiteral("Backup")};
    pastas += PastasTroca();
    for (const QString& p : pastas) {
        const QString c = CaminhoPrograma(p);
        if (QFileInfo::exists(c)) continue;
        if (!QDir().mkdir(c)) throw std::runtime_error(("Não foi possível criar a pasta " + c).toStdString());
        r.pastasCriadas << p;
    }
    if (!QFileInfo::exists(banco)) {
        CriarBancoDados(banco, progresso);
        r.bancoCriado = true;
    }
    return r;
}

}  // namespace kdvl
