/*
 * Stores and lists the bank's identification-key occurrences in three tables keyed by an import
 * number: the responsible party of each import (SFGTBG19), its establishments (SFGTBG20) and their
 * workers (SFGTBG21). TResponsavelHmlgo draws the import number from a database sequence when it
 * inserts. It reaches the establishments through Empresas(), which in turn reach the workers
 * through Empregados(), each child object taking the parent's Conexao. Listing methods refill
 * Linhas and put the failure code in CodigoMensagem when they return false. Inserts write the row
 * held in Atual.
 */
#include "exchange/OcorrenciaChave.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/Transacao.h"

namespace kdvl {
namespace {

// Column readers: text is trimmed, a NULL number reads as 0 and a NULL date as DataNula, so the
// row structs never hold a null marker.
QString T(const TConjuntoDados& ds, int i) { return ds.Campo(i).Texto().trimmed(); }
qint64 N(const TConjuntoDados& ds, int i) { return ds.Campo(i).Nulo() ? 0 : ds.Campo(i).Inteiro64(); }
double D(const TConjuntoDados& ds, int i) { return ds.Campo(i).Nulo() ? DataNula : ds.Campo(i).Data(); }

// Import numbers are decimal texts: compared as numbers, the loads keep their order.
const QString kOrdemImportacao = QStringLiteral("CAST(NU_IDENTIFICADOR_ARQUIVO AS BIGINT)");

// Zero is written as NULL, the reverse of N, which reads NULL back as 0. Only the worker code is
// bound this way.
void NumeroOuNulo(TComandoPreparado& c, int i, qint64 v) {
    if (v == 0) c.Nulo(i);
    else c.Inteiro(i, v);
}

}  // namespace

// Groups a trimmed key with dashes. A 22-character key splits 1-11-8-2, so
// "1234567890123456789012" prints as "1-23456789012-34567890-12". A 23-character key splits
// 2-11-8-2. Any other length comes back trimmed but ungrouped.
QString ChaveIdentificacaoImpressa(const QString& chave) {
    const QString c = chave.trimmed();
    if (c.size() == 22) return c.left(1) + u'-' + c.mid(1, 11) + u'-' + c.mid(12, 8) + u'-' + c.mid(20, 2);
    if (c.size() == 23) return c.left(2) + u'-' + c.mid(2, 11) + u'-' + c.mid(13, 8) + u'-' + c.mid(21, 2);
    return c;
}

// ---- TEmpregadoHmlgo ----------------------------------------------------------

QString TEmpregadoHmlgo::SqlInclusao() {
    // The 18 placeholders follow this column order, and Vincular binds them by that index, from 0
    // for the import number to 17 for the movement date. A column added here needs its index
    // there.
    return QStringLiteral(
        "INSERT INTO SFGTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_IDENTIFICADOR_GUIA, NU_ESTABELECIMENTO, "
        "NU_LINHA_ARQUIVO_EMPRESA, NU_PIS, DT_ADMISSAO, NU_CATEGORIA, NU_EMPREGADO, NU_LINHA_ARQUIVO_EMPREGADO, "
        "NO_EMPREGADO, CO_SAQUE, DT_VALIDADE_GUIA, CO_HOMOLOGACAO_NORVA, SG_BASE_DADOS, CO_MENSAGEM, DE_MENSAGEM, "
        "CO_MOVIMENTACAO, DT_MOVIMENTACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

void TEmpregadoHmlgo::Vincular(TComandoPreparado& c, const TLinhaEmpregadoHmlgo& l) {
    c.Texto(0, l.NumeroImportacao);
    c.Inteiro(1, l.IdentificadorGuia);
    c.Inteiro(2, l.CodigoEstabelecimento);
    c.Inteiro(3, l.LinhaEmpresa);
    c.Inteiro(4, l.Pis);
    c.Data(5, l.DataAdmissao);
    c.Inteiro(6, l.Categoria);
    // A worker code of 0 goes in as NULL, and Listar reads NULL back as 0, so the value survives
    // the round trip.
    NumeroOuNulo(c, 7, l.CodigoTrabalhador);
    c.Inteiro(8, l.LinhaEmpregado);
    c.TextoOuNulo(9, l.Nome);
    c.TextoOuNulo(10, l.CodigoSaque);
    c.Data(11, l.DataValidadeGuia);
    c.TextoOuNulo(12, l.ChaveIdentificacao);
    c.TextoOuNulo(13, l.BaseDados);
    c.TextoOuNulo(14, l.CodigoOcorrencia);
    c.TextoOuNulo(15, l.DescricaoOcorrencia);
    c.TextoOuNulo(16, l.CodigoMovimentacao);
    c.Data(17, l.DataMovimentacao);
}

// condicao is pasted after WHERE exactly as given, so a caller passes it already quoted, as
// ListarPorEmpresa does with AspasSQL. Linhas is cleared first; if reading stops with an
// exception, the rows read before it stay in Linhas while the call returns false.
bool TEmpregadoHmlgo::Listar(const QString& condicao) {
    CodigoMensagem.clear();
    Linhas.clear();
    try {
        const auto ds = Conexao->Consultar(
            QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO, NU_IDENTIFICADOR_GUIA, NU_ESTABELECIMENTO, NU_LINHA_ARQUIVO_EMPRESA, "
                           "NU_PIS, DT_ADMISSAO, NU_CATEGORIA, NU_EMPREGADO, NU_LINHA_ARQUIVO_EMPREGADO, NO_EMPREGADO, "
                           "CO_SAQUE, DT_VALIDADE_GUIA, CO_HOMOLOGACAO_NORVA, SG_BASE_DADOS, CO_MENSAGEM, DE_MENSAGEM, "
                           "CO_MOVIMENTACAO, DT_MOVIMENTACAO FROM SFGTBG21_EMPREGADO_HMLGO WHERE ") +
            condicao + QStringLiteral(" ORDER BY ") + kOrdemImportacao + QStringLiteral(", NU_LINHA_ARQUIVO_EMPREGADO"));
        // Rows come ordered by numeric import number, then by the worker's line in the file, so
        // each import's workers keep their file order.
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
            TLinhaEmpregadoHmlgo l;
            l.NumeroImportacao = T(*ds, 0);
            l.IdentificadorGuia = N(*ds, 1);
            l.CodigoEstabelecimento = N(*ds, 2);
            l.LinhaEmpresa = static_cast<int>(N(*ds, 3));
            l.Pis = N(*ds, 4);
            l.DataAdmissao = D(*ds, 5);
            l.Categoria = static_cast<int>(N(*ds, 6));
            l.CodigoTrabalhador = N(*ds, 7);
            l.LinhaEmpregado = static_cast<int>(N(*ds, 8));
            l.Nome = T(*ds, 9);
            l.CodigoSaque = T(*ds, 10);
            l.DataValidadeGuia = D(*ds, 11);
            l.ChaveIdentificacao = T(*ds, 12);
            l.BaseDados = T(*ds, 13);
            l.CodigoOcorrencia = T(*ds, 14);
            l.DescricaoOcorrencia = T(*ds, 15);
            l.CodigoMovimentacao = T(*ds, 16);
            l.DataMovimentacao = D(*ds, 17);
            Linhas.push_back(std::move(l));
        }
        return true;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

bool TEmpregadoHmlgo::ListarPorEmpresa(const QString& importacao, int linhaEmpresa) {
    return Listar(QStringLiteral("NU_IDENTIFICADOR_ARQUIVO = ") + AspasSQL(importacao) +
                  QStringLiteral(" AND NU_LINHA_ARQUIVO_EMPRESA = ") + QString::number(linhaEmpresa));
}

// Lists one PIS across all imports, oldest import number first.
bool TEmpregadoHmlgo::ListarPorPis(qint64 pis) { return Listar(QStringLiteral("NU_PIS = ") + QString::number(pis)); }

bool TEmpregadoHmlgo::Incluir() {
    CodigoMensagem.clear();
    // The lambda binds Atual and runs a single insert; the result and any failure code come from
    // TTransacao::Executar.
    return TTransacao::Executar(*Conexao, CodigoMensagem, [this] {
        TComandoPreparado c(*Conexao, SqlInclusao());
        Vincular(c, Atual);
        c.Executar();
        return true;
    });
}

// ---- TEmpresaHmlgo ------------------------------------------------------------

QString TEmpresaHmlgo::SqlInclusao() {
    return QStringLiteral(
        "INSERT INTO SFGTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, NU_IDENTIFICADOR_GUIA, "
        "NU_ESTABELECIMENTO, NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, CO_MENSAGEM, DE_MENSAGEM) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

void TEmpresaHmlgo::Vincular(TComandoPreparado& c, const TLinhaEmpresaHmlgo& l) {
    c.Texto(0, l.NumeroImportacao);
    c.Inteiro(1, l.LinhaEmpresa);
    c.Inteiro(2, l.IdentificadorGuia);
    c.Inteiro(3, l.CodigoEstabelecimento);
    c.Inteiro(4, l.TipoInscricao);
    c.Inteiro(5, l.Inscricao);
    c.TextoOuNulo(6, l.RazaoSocial);
    c.TextoOuNulo(7, l.CodigoOcorrencia);
    c.TextoOuNulo(8, l.DescricaoOcorrencia);
}

// Returns the establishments of one import in the order of their line in the file.
bool TEmpresaHmlgo::ListarPorImportacao(const QString& importacao) {
    CodigoMensagem.clear();
    Linhas.clear();
    try {
        const auto ds = Conexao->Consultar(
            QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, NU_IDENTIFICADOR_GUIA, NU_ESTABELECIMENTO, "
                           "NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, CO_MENSAGEM, DE_MENSAGEM "
                           "FROM SFGTBG20_EMPRESA_HMLGO WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
            AspasSQL(importacao) + QStringLiteral(" ORDER BY NU_LINHA_ARQUIVO_EMPRESA"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
            TLinhaEmpresaHmlgo l;
            l.NumeroImportacao = T(*ds, 0);
            l.LinhaEmpresa = static_cast<int>(N(*ds, 1));
            l.IdentificadorGuia = N(*ds, 2);
            l.CodigoEstabelecimento = N(*ds, 3);
            l.TipoInscricao = static_cast<int>(N(*ds, 4));
            l.Inscricao = N(*ds, 5);
            l.RazaoSocial = T(*ds, 6);
            l.CodigoOcorrencia = T(*ds, 7);
            l.DescricaoOcorrencia = T(*ds, 8);
            Linhas.push_back(std::move(l));
        }
        return true;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

bool TEmpresaHmlgo::Incluir() {
    CodigoMensagem.clear();
    return TTransacao::Executar(*Conexao, CodigoMensagem, [this] {
        TComandoPreparado c(*Conexao, SqlInclusao());
        Vincular(c, Atual);
        c.Executar();
        return true;
    });
}

bool TEmpresaHmlgo::ExcluirLinha(const QString& importacao, int linhaEmpresa) {
    CodigoMensagem.clear();
    return TTransacao::Executar(*Conexao, CodigoMensagem, [&] {
        // The workers go with their establishment: none is left without one.
        const QString onde = QStringLiteral(" WHERE NU_IDENTIFICADOR_ARQUIVO = ") + AspasSQL(importacao) +
                             QStringLiteral(" AND NU_LINHA_ARQUIVO_EMPRESA = ") + QString::number(linhaEmpresa);
        Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG21_EMPREGADO_HMLGO") + onde);
        // The result is true only when an establishment row was deleted; deleted worker rows alone
        // do not count.
        return Conexao->Executar(QStringLiteral("DELETE FROM SFGTBG20_EMPRESA_HMLGO") + onde) > 0;
    });
}

// Created on first use with the current Conexao. The pointer is copied once, so a later change of
// this object's Conexao does not reach the worker object.
TEmpregadoHmlgo& TEmpresaHmlgo::Empregados() {
    if (!empregados_) {
        empregados_ = std::make_unique<TEmpregadoHmlgo>();
        empregados_->Conexao = Conexao;
    }
    return *empregados_;
}

// ---- TResponsavelHmlgo --------------------------------------------------------

QString TResponsavelHmlgo::NovoNumeroImportacao(TIbxUtils& db) {
    // Takes the next value of a database sequence, selected through Firebird's one-row
    // RDB$DATABASE table, and returns it as decimal text, the form in which import numbers are
    // bound and read.
    const auto ds = db.Consultar(QStringLiteral("SELECT NEXT VALUE FOR S_SFGTBG19_RESPONSAVEL_HMLGO FROM RDB$DATABASE"));
    ds->Primeiro();
    return QString::number(ds->Campo(0).Inteiro64());
}

QString TResponsavelHmlgo::SqlInclusao() {
    return QStringLiteral(
        "INSERT INTO SFGTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_RESPONSA, "
        "NU_INSCRICAO_RESPONSAVEL, NO_RAZAO_SOCIAL, TS_RETORNO_ARQUIVO, CO_MENSAGEM, DE_MENSAGEM, IC_ESTADO_HMLGO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
}

void TResponsavelHmlgo::Vincular(TComandoPreparado& c, const TLinhaResponsavelHmlgo& l) {
    c.Texto(0, l.NumeroImportacao);
    c.Inteiro(1, l.TipoInscricao);
    c.Inteiro(2, l.Inscricao);
    c.TextoOuNulo(3, l.RazaoSocial);
    // A return time at or before DataNula is stored as NULL. Any other value is bound as a date
    // and time, not as a date alone.
    if (l.DataRetorno <= DataNula) c.Nulo(4);
    else c.Valor(4, TValor::DeDataHora(l.DataRetorno));
    c.TextoOuNulo(5, l.CodigoOcorrencia);
    c.TextoOuNulo(6, l.DescricaoOcorrencia);
    c.TextoOuNulo(7, l.EstadoHomologacao);
}

// Deletes workers, then establishments, then the responsible row of one import, children before
// parent. When responsaveis is not null, it receives only the count from the last delete. The
// function takes its connection as an argument and opens no transaction of its own; Excluir runs
// it inside one.
void TResponsavelHmlgo::ExcluirImportacao(TIbxUtils& db, const QString& importacao, qint64* responsaveis) {
    const QString onde = QStringLiteral(" WHERE NU_IDENTIFICADOR_ARQUIVO = ") + AspasSQL(importacao);
    db.Executar(QStringLiteral("DELETE FROM SFGTBG21_EMPREGADO_HMLGO") + onde);
    db.Executar(QStringLiteral("DELETE FROM SFGTBG20_EMPRESA_HMLGO") + onde);
    const qint64 n = db.Executar(QStringLiteral("DELETE FROM SFGTBG19_RESPONSAVEL_HMLGO") + onde);
    if (responsaveis) *responsaveis = n;
}

bool TResponsavelHmlgo::Listar() {
    CodigoMensagem.clear();
    Linhas.clear();
    try {
        // Lists every import, in numeric order of the import number.
        const auto ds = Conexao->Consultar(
            QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_RESPONSA, NU_INSCRICAO_RESPONSAVEL, "
                           "NO_RAZAO_SOCIAL, TS_RETORNO_ARQUIVO, CO_MENSAGEM, DE_MENSAGEM, IC_ESTADO_HMLGO "
                           "FROM SFGTBG19_RESPONSAVEL_HMLGO ORDER BY ") +
            kOrdemImportacao);
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
            TLinhaResponsavelHmlgo l;
            l.NumeroImportacao = T(*ds, 0);
            l.TipoInscricao = static_cast<int>(N(*ds, 1));
            l.Inscricao = N(*ds, 2);
            l.RazaoSocial = T(*ds, 3);
            l.DataRetorno = D(*ds, 4);
            l.CodigoOcorrencia = T(*ds, 5);
            l.DescricaoOcorrencia = T(*ds, 6);
            l.EstadoHomologacao = T(*ds, 7);
            Linhas.push_back(std::move(l));
        }
        return true;
    } catch (const std::exception& e) {
        CodigoMensagem = CodigoDaFalha(e);
        return false;
    }
}

bool TResponsavelHmlgo::Incluir() {
    CodigoMensagem.clear();
    return TTransacao::Executar(*Conexao, CodigoMensagem, [this] {
        // The number is drawn inside the transaction and written to Atual before the insert, so
        // after the call Atual carries it. It is set even if the insert that follows fails.
        Atual.NumeroImportacao = NovoNumeroImportacao(*Conexao);
        TComandoPreparado c(*Conexao, SqlInclusao());
        Vincular(c, Atual);
        c.Executar();
        return true;
    });
}

bool TResponsavelHmlgo::Excluir(const QString& importacao) {
    CodigoMensagem.clear();
    // An empty argument means the import held in Atual, as left by Incluir or set by the caller.
    // The result is true only if a responsible row was deleted.
    const QString numero = importacao.isEmpty() ? Atual.NumeroImportacao : importacao;
    return TTransacao::Executar(*Conexao, CodigoMensagem, [&] {
        qint64 n = 0;
        ExcluirImportacao(*Conexao, numero, &n);
        return n > 0;
    });
}

// Same lazy creation as Empregados(): the establishments object gets this Conexao on the first
// call only.
TEmpresaHmlgo& TResponsavelHmlgo::Empresas() {
    if (!empresas_) {
        empresas_ = std::make_unique<TEmpresaHmlgo>();
        empresas_->Conexao = Conexao;
    }
    return *empresas_;
}

}  // namespace kdvl
