#pragma once
// What the identification-key occurrence files stored: per load (import
// number) the responsible party and the bank's verdict (SFGTBG19), its
// establishments (SFGTBG20) and their workers with the key under which each
// withdraws the deposit (SFGTBG21). Rows are read into typed lists for the
// consultation screen, the report and kdvl-cli.
#include "core/Datas.h"
#include "core/Negocio.h"

#include <QString>
#include <memory>
#include <vector>

namespace kdvl {

class TComandoPreparado;
class TIbxUtils;

struct TLinhaResponsavelHmlgo {
    QString NumeroImportacao;
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    QString RazaoSocial;
    double DataRetorno = DataNula;
    QString CodigoOcorrencia;
    QString DescricaoOcorrencia;
    QString EstadoHomologacao;  // "0" without power of attorney, "1" accepted, "2" rejected
};

struct TLinhaEmpresaHmlgo {
    QString NumeroImportacao;
    int LinhaEmpresa = 0;  // the record's sequence number in the file
    qint64 IdentificadorGuia = 0;
    qint64 CodigoEstabelecimento = 0;
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    QString RazaoSocial;
    QString CodigoOcorrencia;
    QString DescricaoOcorrencia;
};

struct TLinhaEmpregadoHmlgo {
    QString NumeroImportacao;
    qint64 IdentificadorGuia = 0;
    qint64 CodigoEstabelecimento = 0;
    int LinhaEmpresa = 0;
    qint64 Pis = 0;
    double DataAdmissao = DataNula;
    int Categoria = 0;
    qint64 CodigoTrabalhador = 0;  // 11 digits at the bank; 0 when the file gives none
    int LinhaEmpregado = 0;
    QString Nome;
    QString CodigoSaque;
    double DataValidadeGuia = DataNula;
    QString ChaveIdentificacao;  // 22 or 23 characters; empty for a rejected worker
    QString BaseDados;
    QString CodigoOcorrencia;
    QString DescricaoOcorrencia;
    QString CodigoMovimentacao;
    double DataMovimentacao = DataNula;
};

class TEmpregadoHmlgo : public TNegocio {
public:
    std::vector<TLinhaEmpregadoHmlgo> Linhas;  // of the last listing
    TLinhaEmpregadoHmlgo Atual;                // what Incluir writes

    bool ListarPorEmpresa(const QString& importacao, int linhaEmpresa);
    bool ListarPorPis(qint64 pis);
    bool Incluir();

    // The one INSERT of a row, prepared once by a bulk writer, and its values.
    static QString SqlInclusao();
    static void Vincular(TComandoPreparado& comando, const TLinhaEmpregadoHmlgo& linha);

protected:
    void DefinirConsulta() override {}

private:
    bool Listar(const QString& condicao);
};

class TEmpresaHmlgo : public TNegocio {
public:
    std::vector<TLinhaEmpresaHmlgo> Linhas;
    TLinhaEmpresaHmlgo Atual;

    bool ListarPorImportacao(const QString& importacao);
    bool Incluir();
    // Deletes one establishment of a load with its workers.
    bool ExcluirLinha(const QString& importacao, int linhaEmpresa);
    // Created on first use.
    TEmpregadoHmlgo& Empregados();

    static QString SqlInclusao();
    static void Vincular(TComandoPreparado& comando, const TLinhaEmpresaHmlgo& linha);

protected:
    void DefinirConsulta() override {}

private:
    std::unique_ptr<TEmpregadoHmlgo> empregados_;
};

class TResponsavelHmlgo : public TNegocio {
public:
    std::vector<TLinhaResponsavelHmlgo> Linhas;
    TLinhaResponsavelHmlgo Atual;

    // Every load, in load order.
    bool Listar();
    // Writes Atual under a new import number (left in Atual.NumeroImportacao).
    bool Incluir();
    // Deletes a load (Atual's when none is given) with its establishments and
    // workers, all or nothing. False (0144) on a database error; a number that
    // is no load deletes nothing and returns false with an empty code.
    bool Excluir(const QString& importacao = QString());
    TEmpresaHmlgo& Empresas();

    // The next import number, from the load generator.
    static QString NovoNumeroImportacao(TIbxUtils& db);
    static QString SqlInclusao();
    static void Vincular(TComandoPreparado& comando, const TLinhaResponsavelHmlgo& linha);
    // The three deletes of one load, lower tables first.
    static void ExcluirImportacao(TIbxUtils& db, const QString& importacao, qint64* responsaveis = nullptr);

protected:
    void DefinirConsulta() override {}

private:
    std::unique_ptr<TEmpresaHmlgo> empresas_;
};

// The key as printed: 9-99999999999-99999999-99 for 22 characters,
// 99-99999999999-99999999-99 for 23; any other text as it is.
QString ChaveIdentificacaoImpressa(const QString& chave);

}  // namespace kdvl
