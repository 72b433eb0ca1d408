#include "core/DBUtils.h"

#include "core/Datas.h"
#include "core/Sistema.h"
#include "core/Win1252.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Firebird;

namespace kdvl {

TIbxUtils* BancoDados = nullptr;

namespace {

IMaster* Mestre() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Status holder that turns engine errors into a database EFalha.
class TStatus {
public:
    TStatus() : status_(Mestre()->getStatus()), w_(status_) {}
    ~TStatus() { status_->dispose(); }
    ThrowStatusWrapper* operator&() { return &w_; }

private:
    IStatus* status_;
    ThrowStatusWrapper w_;
};

QString TextoErro(const FbException& e) {
    char buf[2048];
    Mestre()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
    return DecodificarWin1252(buf, static_cast<qsizetype>(strlen(buf)));
}

[[noreturn]] void Relancar(const FbException& e) { throw FalhaBanco(TextoErro(e)); }

// Read committed, record versions, no wait: one user, and a conflict between the
// two transactions of this process must fail at once instead of waiting forever.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_nowait};
// Read-only snapshot, for extractions that must see every table as of one moment.
const unsigned char kTpbLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};

QByteArray MontarDpb(const TDBUtils& db, bool criar) {
    TStatus st;
    IXpbBuilder* dpb = Mestre()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, db.Usuario.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_password, db.Senha.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
    // Embedded engine only: never try a network connection.
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    if (criar) {
        dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
    }
    QByteArray r(reinterpret_cast<const char*>(dpb->getBuffer(&st)), static_cast<qsizetype>(dpb->getBufferLength(&st)));
    dpb->dispose();
    return r;
}

QString HoraLonga(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

// Frees a prepared statement on every path.
struct TStatementGuard {
    IStatement* st = nullptr;
    ~TStatementGuard() {
        if (st) st->release();
    }
};

TValor LerValor(IMessageMetadata* meta, unsigned i, const unsigned char* buf, IAttachment* anexo, ITransaction* tr) {
    TStatus st;
    const unsigned nullOff = meta->getNullOffset(&st, i);
    if (*reinterpret_cast<const short*>(buf + nullOff)) return {};
    const unsigned tipo = meta->getType(&st, i) & ~1u;
    const unsigned off = meta->getOffset(&st, i);
    const int escala = meta->getScale(&st, i);
    const unsigned char* p = buf + off;
    switch (tipo) {
        case SQL_TEXT: return TValor::DeTexto(DecodificarWin1252(reinterpret_cast<const char*>(p), meta->getLength(&st, i)));
        case SQL_VARYING: {
            const auto len = *reinterpret_cast<const unsigned short*>(p);
            return TValor::DeTexto(DecodificarWin1252(reinterpret_cast<const char*>(p + 2), len));
        }
        case SQL_SHORT: return TValor::DeInteiro(*reinterpret_cast<const short*>(p), escala);
        case SQL_LONG: return TValor::DeInteiro(*reinterpret_cast<const int*>(p), escala);
        case SQL_INT64: return TValor::DeInteiro(*reinterpret_cast<const ISC_INT64*>(p), escala);
        case SQL_FLOAT: return TValor::DeReal(*reinterpret_cast<const float*>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return TValor::DeReal(*reinterpret_cast<const double*>(p));
        case SQL_TYPE_DATE: return TValor::DeData(static_cast<qint64>(DataDeFirebird(*reinterpret_cast<const ISC_DATE*>(p))));
        case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
            return TValor::DeDataHora(DataDeFirebird(ts->timestamp_date) + ts->timestamp_time / 864000000.0);
        }
        case SQL_TYPE_TIME: return TValor::DeDataHora(*reinterpret_cast<const ISC_TIME*>(p) / 864000000.0);
        case SQL_BOOLEAN: return TValor::DeInteiro(*p ? 1 : 0);
        case SQL_BLOB: {
            ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(p);
            IBlob* blob = anexo->openBlob(&st, tr, &id, 0, nullptr);
            QByteArray dados;
            char parte[8192];
            unsigned lidos = 0;
            for (;;) {
                const int r = blob->getSegment(&st, sizeof parte, parte, &lidos);
                if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT) break;
                dados.append(parte, static_cast<qsizetype>(lidos));
            }
            blob->close(&st);
            return TValor::DeTexto(DecodificarWin1252(dados));
        }
        default: throw FalhaBanco(QStringLiteral("Tipo de coluna não suportado: %1").arg(tipo));
    }
}

TDBUtils*& InstanciaClasse() {
    static TDBUtils* instancia = nullptr;
    return instancia;
}

// Commit / rollback of either transaction (the connection's or a TComando's);
// the handle is cleared once the engine has released it.
void ConfirmarTransacao(ITransaction*& tr) {
    if (!tr) return;
    try {
        TStatus st;
        tr->commit(&st);
        tr = nullptr;
    } catch (const FbException& e) {
        Relancar(e);
    }
}

void DesfazerTransacao(ITransaction*& tr) {
    if (!tr) return;
    try {
        TStatus st;
        tr->rollback(&st);
        tr = nullptr;
    } catch (const FbException& e) {
        tr->release();
        tr = nullptr;
        Relancar(e);
    }
}

}  // namespace

// ---- TComando -------------------------------------------------------------

TComando::TComando(TIbxUtils& conexao) : conexao_(conexao) {}

TComando::~TComando() {
    if (transacao_) {
        try {
            TStatus st;
            transacao_->rollback(&st);
        } catch (...) {
            transacao_->release();
        }
    }
}

void TComando::IniciarTransacao() {
    if (!transacao_) transacao_ = conexao_.NovaTransacao();
}

void TComando::IniciarTransacaoLeitura() {
    if (!transacao_) transacao_ = conexao_.NovaTransacao(true);
}

void TComando::Confirmar() {
    ConfirmarTransacao(transacao_);
}

void TComando::Desfazer() {
    DesfazerTransacao(transacao_);
}

// ---- TDBUtils -------------------------------------------------------------

TDBUtils::TDBUtils() = default;

TDBUtils::~TDBUtils() {
    if (InstanciaClasse() == this) InstanciaClasse() = nullptr;
}

TDBUtils* TDBUtils::AcessarInstancia(int modo) {
    TDBUtils*& inst = InstanciaClasse();
    switch (modo) {
        case 0: return inst;
        case 1:
            if (!inst) inst = new TIbxUtils();
            return inst;
        case 2: inst = nullptr; return nullptr;
        default:
            throw std::invalid_argument(QStringLiteral("Parâmetro %1 ilegal em AccessInstance").arg(modo).toStdString());
    }
}

void TDBUtils::Conectar() {
    Conectado = false;
    ConfigurarConexao();
}

void TDBUtils::GravarLog(const QString& texto, const std::exception* erro) {
    QFile f(CaminhoPrograma(QStringLiteral("PSMNBD.log")));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error("Erro de E/S ao gravar o log de SQL: " + f.errorString().toStdString());
    QTextStream out(&f);
    out << "\n";
    out << LegendaJanelaAtiva() << "\n";
    out << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) << " ----------------------\n";
    out << texto << "\n";
    if (!erro) {
        out << "SUCESSO             ----------------------\n";
    } else {
        out << "ERRO              ----------------------\n";
        out << QString::fromUtf8(erro->what()) << "\n";
    }
    out << "\n";
    out.flush();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error("Erro de E/S ao gravar o log de SQL: " + f.errorString().toStdString());
}

// ---- TIbxUtils ------------------------------------------------------------

TIbxUtils::TIbxUtils() = default;

TIbxUtils::~TIbxUtils() {
    try {
        TStatus st;
        if (transacao_) {
            transacao_->rollback(&st);
            transacao_ = nullptr;
        }
        if (anexo_) {
            anexo_->detach(&st);
            anexo_ = nullptr;
        }
    } catch (const FbException&) {
        if (anexo_) anexo_->release();
    }
}

void TIbxUtils::ConfigurarConexao() {
    if (CaminhoBanco.contains(u':'))
        throw FalhaBanco(QStringLiteral("O caminho do banco de dados não pode conter ':' (%1)").arg(CaminhoBanco));
    dpb_ = MontarDpb(*this, false);
}

void TIbxUtils::Conectar() {
    TDBUtils::Conectar();
    try {
        TStatus st;
        IProvider* prov = Mestre()->getDispatcher();
        const QByteArray caminho = CaminhoBanco.toLocal8Bit();
        anexo_ = prov->attachDatabase(&st, caminho.constData(), static_cast<unsigned>(dpb_.size()),
                                      reinterpret_cast<const unsigned char*>(dpb_.constData()));
        prov->release();
    } catch (const FbException& e) {
        Relancar(e);
    }
    Conectado = true;
}

void TIbxUtils::CriarBanco() {
    ConfigurarConexao();
    const QByteArray dpb = MontarDpb(*this, true);
    try {
        TStatus st;
        IProvider* prov = Mestre()->getDispatcher();
        const QByteArray caminho = CaminhoBanco.toLocal8Bit();
        anexo_ = prov->createDatabase(&st, caminho.constData(), static_cast<unsigned>(dpb.size()),
                                      reinterpret_cast<const unsigned char*>(dpb.constData()));
        prov->release();
    } catch (const FbException& e) {
        Relancar(e);
    }
    Conectado = true;
}

ITransaction* TIbxUtils::NovaTransacao(bool leitura) {
    if (!anexo_) throw FalhaBanco(QStringLiteral("Banco de dados não conectado"));
    try {
        TStatus st;
        if (leitura) return anexo_->startTransaction(&st, sizeof kTpbLeitura, kTpbLeitura);
        return anexo_->startTransaction(&st, sizeof kTpb, kTpb);
    } catch (const FbException& e) {
        Relancar(e);
    }
}

void TIbxUtils::IniciarTransacao() {
    if (!transacao_) transacao_ = NovaTransacao();
}

void TIbxUtils::Confirmar() {
    ConfirmarTransacao(transacao_);
}

void TIbxUtils::Desfazer() {
    DesfazerTransacao(transacao_);
}

void TIbxUtils::Desconectar() {
    if (transacao_) Desfazer();
    Conectado = false;
}

std::unique_ptr<TConjuntoDados> TIbxUtils::LerCursor(IStatement* stmt, ITransaction* tr) {
    TStatus st;
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    const unsigned n = meta->getCount(&st);
    QStringList colunas;
    for (unsigned i = 0; i < n; ++i) {
        const char* alias = meta->getAlias(&st, i);
        colunas << DecodificarWin1252(alias, static_cast<qsizetype>(strlen(alias))).toUpper();
    }
    auto ds = std::make_unique<TConjuntoDados>(colunas);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    IResultSet* rs = nullptr;
    try {
        rs = stmt->openCursor(&st, tr, nullptr, nullptr, meta, 0);
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            std::vector<TValor> linha;
            linha.reserve(n);
            for (unsigned i = 0; i < n; ++i) linha.push_back(LerValor(meta, i, buf.data(), anexo_, tr));
            ds->AdicionarLinha(std::move(linha));
        }
        rs->close(&st);
        rs = nullptr;
        meta->release();
    } catch (...) {
        if (rs) rs->release();
        meta->release();
        throw;
    }
    ds->Primeiro();
    return ds;
}

std::unique_ptr<TConjuntoDados> TIbxUtils::Consultar(const QString& sql) {
    const QTime inicio = QTime::currentTime();
    const bool iniciou = !EmTransacao();
    try {
        IniciarTransacao();
        std::unique_ptr<TConjuntoDados> ds;
        {
            TStatus st;
            TStatementGuard g;
            const QByteArray texto = CodificarWin1252(sql);
            try {
                g.st = anexo_->prepare(&st, transacao_, static_cast<unsigned>(texto.size()), texto.constData(), 3,
                                       IStatement::PREPARE_PREFETCH_METADATA);
                ds = LerCursor(g.st, transacao_);
                g.st->free(&st);
                g.st = nullptr;
            } catch (const FbException& e) {
                Relancar(e);
            }
        }
        const QTime fim = QTime::currentTime();
        if (LogSQL) {
            const QTime dif = QTime(0, 0).addMSecs(inicio.msecsTo(fim));
            GravarLog(sql + u'\r' + QStringLiteral("Tempo ") + HoraLonga(inicio) + QStringLiteral(" a ") + HoraLonga(fim) + QStringLiteral(" Diferença ") +
                      HoraLonga(dif));
        }
        if (iniciou) Confirmar();
        return ds;
    } catch (const std::exception& e) {
        if (LogSQL) {
            try {
                GravarLog(sql, &e);
            } catch (...) {
            }
        }
        if (iniciou && EmTransacao()) {
            try {
                Desfazer();
            } catch (...) {
            }
        }
        throw;
    }
}

qint64 TIbxUtils::Executar(const QString& sql, TComando* comando) {
    ITransaction*& tr = comando ? comando->transacao_ : transacao_;
    const bool iniciou = tr == nullptr;
    qint64 linhas = -1;
    try {
        if (iniciou) tr = NovaTransacao();
        {
            TStatus st;
            TStatementGuard g;
            const QByteArray texto = CodificarWin1252(sql);
            try {
                g.st = anexo_->prepare(&st, tr, static_cast<unsigned>(texto.size()), texto.constData(), 3, 0);
                g.st->execute(&st, tr, nullptr, nullptr, nullptr, nullptr);
                linhas = static_cast<qint64>(g.st->getAffectedRecords(&st));
                g.st->free(&st);
                g.st = nullptr;
            } catch (const FbException& e) {
                Relancar(e);
            }
        }
        if (LogSQL) GravarLog(sql);
        if (iniciou) {
            if (comando) comando->Confirmar(); else Confirmar();
        }
        return linhas;
    } catch (const std::exception& e) {
        if (iniciou && tr) {
            try {
                if (comando) comando->Desfazer(); else Desfazer();
            } catch (...) {
            }
        }
        if (LogSQL) {
            try {
                GravarLog(sql, &e);
            } catch (...) {
            }
        }
        throw;
    }
}

void TIbxUtils::ExecutarDDL(const QString& sql) {
    ITransaction* tr = NovaTransacao();
    try {
        TStatus st;
        const QByteArray texto = CodificarWin1252(sql);
        anexo_->execute(&st, tr, static_cast<unsigned>(texto.size()), texto.constData(), 3, nullptr, nullptr,
                        nullptr, nullptr);
        tr->commit(&st);
    } catch (const FbException& e) {
        try {
            TStatus st;
            tr->rollback(&st);
        } catch (...) {
        }
        Relancar(e);
    }
}

// ---- TComandoPreparado ----------------------------------------------------

TComandoPreparado::TComandoPreparado(TIbxUtils& conexao, QString sql, TComando* comando)
    : conexao_(conexao), comando_(comando), sql_(std::move(sql)) {}

TComandoPreparado::~TComandoPreparado() {
    try {
        TStatus st;
        if (entrada_) entrada_->release();
        if (comandoFb_) comandoFb_->free(&st);
    } catch (const FbException&) {
        if (comandoFb_) comandoFb_->release();
    }
}

void TComandoPreparado::Definir(int indice, TValor valor) {
    if (indice < 0) throw FalhaBanco(QStringLiteral("Parâmetro %1 inválido").arg(indice));
    if (static_cast<size_t>(indice) >= valores_.size()) valores_.resize(static_cast<size_t>(indice) + 1);
    valores_[static_cast<size_t>(indice)] = std::move(valor);
}

void TComandoPreparado::Nulo(int indice) { Definir(indice, TValor{}); }
void TComandoPreparado::Inteiro(int indice, qint64 valor) { Definir(indice, TValor::DeInteiro(valor)); }
void TComandoPreparado::Centavos(int indice, qint64 centavos) { Definir(indice, TValor::DeInteiro(centavos, -2)); }
void TComandoPreparado::Decimal(int indice, qint64 valor, int casas) { Definir(indice, TValor::DeInteiro(valor, -casas)); }
void TComandoPreparado::Texto(int indice, const QString& texto) { Definir(indice, TValor::DeTexto(texto)); }

void TComandoPreparado::TextoOuNulo(int indice, const QString& texto) {
    if (texto.trimmed().isEmpty()) Nulo(indice);
    else Texto(indice, texto);
}

void TComandoPreparado::Data(int indice, double dias) {
    if (dias <= DataNula || dias == DataNaoConvertida) Nulo(indice);
    else Definir(indice, TValor::DeData(static_cast<qint64>(std::floor(dias))));
}

void TComandoPreparado::Preparar(ITransaction* tr) {
    TStatus st;
    const QByteArray texto = CodificarWin1252(sql_);
    comandoFb_ = conexao_.anexo_->prepare(&st, tr, static_cast<unsigned>(texto.size()), texto.constData(), 3, 0);
    entrada_ = comandoFb_->getInputMetadata(&st);
    mensagem_.assign(entrada_->getMessageLength(&st), 0);
}

namespace {

// value * 10^escala written with the parameter's scale; exact or refused.
bool Reescalar(qint64 valor, int escala, int escalaDestino, qint64& resultado) {
    int d = escala - escalaDestino;
    while (d > 0) {
        if (valor > std::numeric_limits<qint64>::max() / 10 || valor < std::numeric_limits<qint64>::min() / 10) return false;
        valor *= 10;
        --d;
    }
    while (d < 0) {
        if (valor % 10 != 0) return false;
        valor /= 10;
        ++d;
    }
    resultado = valor;
    return true;
}

}  // namespace

void TComandoPreparado::MontarMensagem() {
    TStatus st;
    const unsigned n = entrada_->getCount(&st);
    if (valores_.size() < n) valores_.resize(n);
    std::fill(mensagem_.begin(), mensagem_.end(), 0);
    unsigned char* buf = mensagem_.data();
    for (unsigned i = 0; i < n; ++i) {
        const TValor& v = valores_[i];
        auto* nulo = reinterpret_cast<short*>(buf + entrada_->getNullOffset(&st, i));
        if (v.tipo == TValor::Nulo) {
            *nulo = -1;
            continue;
        }
        *nulo = 0;
        const unsigned tipo = entrada_->getType(&st, i) & ~1u;
        const unsigned tamanho = entrada_->getLength(&st, i);
        const int escala = entrada_->getScale(&st, i);
        unsigned char* p = buf + entrada_->getOffset(&st, i);
        const auto recusar = [&](const char* motivo) {
            throw FalhaBanco(QStringLiteral("Parâmetro %1 (%2) de: %3").arg(i + 1).arg(QString::fromUtf8(motivo), sql_));
        };
        switch (tipo) {
            case SQL_TEXT:
            case SQL_VARYING: {
                QByteArray b;
                if (v.tipo == TValor::Texto) b = CodificarWin1252(v.texto);
                else if (v.tipo == TValor::Inteiro && v.escala == 0) b = QByteArray::number(v.inteiro);
                else recusar("texto esperado");
                if (static_cast<unsigned>(b.size()) > tamanho) recusar("texto maior que a coluna");
                if (tipo == SQL_TEXT) {
                    std::memset(p, ' ', tamanho);
                    std::memcpy(p, b.constData(), static_cast<size_t>(b.size()));
                } else {
                    const auto len = static_cast<unsigned short>(b.size());
                    std::memcpy(p, &len, sizeof len);
                    std::memcpy(p + 2, b.constData(), static_cast<size_t>(b.size()));
                }
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                if (v.tipo != TValor::Inteiro) recusar("número esperado");
                qint64 r = 0;
                if (!Reescalar(v.inteiro, v.escala, escala, r)) recusar("número não cabe na escala da coluna");
                if (tipo == SQL_SHORT) {
                    if (r < std::numeric_limits<short>::min() || r > std::numeric_limits<short>::max()) recusar("número grande demais");
                    *reinterpret_cast<short*>(p) = static_cast<short>(r);
                } else if (tipo == SQL_LONG) {
                    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) recusar("número grande demais");
                    *reinterpret_cast<int*>(p) = static_cast<int>(r);
                } else {
                    *reinterpret_cast<ISC_INT64*>(p) = r;
                }
                break;
            }
            case SQL_DOUBLE:
            case SQL_FLOAT: {
                double d = 0;
                if (v.tipo == TValor::Inteiro) d = static_cast<double>(v.inteiro) * std::pow(10.0, v.escala);
                else if (v.tipo == TValor::Real) d = v.real;
                else recusar("número esperado");
                if (tipo == SQL_DOUBLE) *reinterpret_cast<double*>(p) = d;
                else *reinterpret_cast<float*>(p) = static_cast<float>(d);
                break;
            }
            case SQL_TYPE_DATE:
                if (v.tipo != TValor::Data) recusar("data esperada");
                *reinterpret_cast<ISC_DATE*>(p) = FirebirdDeData(static_cast<double>(v.inteiro));
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIME: {
                // Day count and ten-thousandths of a second, as the engine keeps them.
                qint64 dias = 0, fracoes = 0;
                if (v.tipo == TValor::Data) {
                    dias = v.inteiro;
                } else if (v.tipo == TValor::DataHora && v.real > -1.0e8 && v.real < 1.0e8) {
                    const double inteiro = std::floor(v.real);
                    dias = static_cast<qint64>(inteiro);
                    fracoes = std::llround((v.real - inteiro) * 864000000.0);
                    if (fracoes >= 864000000) {
                        ++dias;
                        fracoes -= 864000000;
                    }
                } else {
                    recusar("data e hora esperadas");
                }
                if (tipo == SQL_TYPE_TIME) {
                    *reinterpret_cast<ISC_TIME*>(p) = static_cast<ISC_TIME>(fracoes);
                } else {
                    auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(p);
                    ts->timestamp_date = FirebirdDeData(static_cast<double>(dias));
                    ts->timestamp_time = static_cast<ISC_TIME>(fracoes);
                }
                break;
            }
            default: recusar("tipo de parâmetro não suportado");
        }
    }
}

qint64 TComandoPreparado::Executar() {
    ITransaction* tr = comando_ ? comando_->transacao_ : conexao_.transacao_;
    if (!tr) throw FalhaBanco(QStringLiteral("Comando preparado fora de uma transação: %1").arg(sql_));
    try {
        TStatus st;
        if (!comandoFb_) Preparar(tr);
        MontarMensagem();
        comandoFb_->execute(&st, tr, entrada_, mensagem_.data(), nullptr, nullptr);
        const auto linhas = static_cast<qint64>(comandoFb_->getAffectedRecords(&st));
        if (conexao_.LogSQL) conexao_.GravarLog(sql_);
        return linhas;
    } catch (const FbException& e) {
        const EFalha erro = FalhaBanco(TextoErro(e));
        if (conexao_.LogSQL) {
            try {
                conexao_.GravarLog(sql_, &erro);
            } catch (...) {
            }
        }
        throw erro;
    }
}

// ---- TCursor --------------------------------------------------------------

TCursor::TCursor(TIbxUtils& conexao, const QString& sql, TComando* comando) : conexao_(conexao) {
    transacao_ = comando ? comando->transacao_ : conexao.transacao_;
    if (!transacao_) throw FalhaBanco(QStringLiteral("Consulta fora de uma transação: %1").arg(sql));
    try {
        TStatus st;
        const QByteArray texto = CodificarWin1252(sql);
        comandoFb_ = conexao_.anexo_->prepare(&st, transacao_, static_cast<unsigned>(texto.size()), texto.constData(), 3,
                                              IStatement::PREPARE_PREFETCH_METADATA);
        saida_ = comandoFb_->getOutputMetadata(&st);
        const unsigned n = saida_->getCount(&st);
        for (unsigned i = 0; i < n; ++i) {
            const char* alias = saida_->getAlias(&st, i);
            colunas_ << DecodificarWin1252(alias, static_cast<qsizetype>(strlen(alias))).toUpper();
        }
        buffer_.assign(saida_->getMessageLength(&st), 0);
        resultado_ = comandoFb_->openCursor(&st, transacao_, nullptr, nullptr, saida_, 0);
    } catch (const FbException& e) {
        const QString texto = TextoErro(e);
        Liberar();
        if (conexao_.LogSQL) {
            try {
                const EFalha erro = FalhaBanco(texto);
                conexao_.GravarLog(sql, &erro);
            } catch (...) {
            }
        }
        throw FalhaBanco(texto);
    }
    if (conexao_.LogSQL) conexao_.GravarLog(sql);
}

TCursor::~TCursor() { Liberar(); }

void TCursor::Liberar() {
    try {
        TStatus st;
        if (resultado_) {
            resultado_->close(&st);
            resultado_ = nullptr;
        }
    } catch (const FbException&) {
        if (resultado_) resultado_->release();
        resultado_ = nullptr;
    }
    if (saida_) {
        saida_->release();
        saida_ = nullptr;
    }
    try {
        TStatus st;
        if (comandoFb_) {
            comandoFb_->free(&st);
            comandoFb_ = nullptr;
        }
    } catch (const FbException&) {
        if (comandoFb_) comandoFb_->release();
        comandoFb_ = nullptr;
    }
}

bool TCursor::Proximo() {
    if (!resultado_) return false;
    try {
        TStatus st;
        if (resultado_->fetchNext(&st, buffer_.data()) != IStatus::RESULT_OK) {
            Liberar();
            return false;
        }
        const unsigned n = static_cast<unsigned>(colunas_.size());
        linha_.clear();
        linha_.reserve(n);
        for (unsigned i = 0; i < n; ++i) linha_.push_back(LerValor(saida_, i, buffer_.data(), conexao_.anexo_, transacao_));
        return true;
    } catch (const FbException& e) {
        Relancar(e);
    }
}

}  // namespace kdvl
