#pragma once
// Import of the employer's payroll file "KDVL.re": four passes over the lines
// (structure, identification, every field rule, writing), every error recorded
// in the inconsistency log (kind 1), and nothing written unless the whole file
// is clean; the write is one transaction.
#include "exchange/Arquivo.h"
#include "exchange/RegRegistro.h"
#include "register/Empresa.h"
#include "core/Importacao.h"
#include "exchange/RegrasFolha.h"
#include "register/Responsavel.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace kdvl {

class TComandoPreparado;
class TLeitorRegistro;

// The register tree, for the import that rebuilds it at its end. Whoever keeps
// a tree (the main window) installs both; without them the import leaves the
// tree alone (the command line has none).
struct TArvoreImportacao {
    std::function<int()> Quantidade;              // entries the rebuild will walk
    std::function<bool(TProgresso*)> Recarregar;  // rebuild, advancing the progress
};
extern TArvoreImportacao ArvoreImportacao;

class TArvore;
// Points the hook at a register tree: RecarregarArvore (the views are told and
// select the first node), advancing the progress once per row the tree reads.
void InstalarArvoreImportacao(TArvore& arvore);
void RemoverArvoreImportacao();

class TArqFolha : public TArquivo, public TImportacao {
public:
    TArqFolha();
    ~TArqFolha() override;

    bool ArquivoValido = true;
    bool RegistroValido = true;
    bool NovoNoArvore = false;
    TArrRegRegistro Registros;  // readable after Importar until destruction

    // What the last Importar did (and QuantidadeInconsistencias).
    int EstabelecimentosGravados = 0;
    int TrabalhadoresGravados = 0;
    int VinculosGravados = 0;
    int ComplementosGravados = 0;

    bool Importar() override;
    // Clears ArquivoValido and RegistroValido, then records the row through the
    // pass's own transaction.
    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;

    // The passes, each only after the previous one succeeded.
    bool ValidarEstrutura();
    bool ValidarIdentificacao();
    bool ValidarRegistros();
    bool GravarRegistros();

private:
    struct TComplementoPendente {
        int numero = 0, ano = 0, mes = 0;
        qint64 remuneracao = 0;
        double deposito = 0;
    };
    struct TComandosGravacao;

    void Reiniciar();
    QString TipoLinha(int indice) const;
    void PreencherRegistro(int indice);
    QString Internar(const QString& texto);
    // Records an inconsistency for line `indice` (-1: no line) with its context.
    void Registrar(int indice, int mensagem, const QString& conteudo, const QString& codigoRegistro = QString(),
                   bool soCabecalho = false);
    bool Passo(bool (TArqFolha::*passo)());

    // Fields of the current line.
    bool LerRegistro(int indice, bool validando);
    bool TesteNumerico(const QString& campo, int indice = 0);
    bool TesteData(const QString& campo);
    bool Regra(const QString& codigo, const QString& conteudo);
    bool Regra(const QString& codigo, const QString& campo, int);
    void ConferirBrancos(const QString& campo);
    void ConferirZeros(const QString& campo);
    void ConferirFim();
    bool RegraEntidade(TNegocio& entidade, bool passou, const QString& conteudo);

    bool ValidarSequencia(int indice);
    void ValidarCabecalho();
    void ValidarDataRecolhimento();
    void ValidarEmpresa();
    void ValidarTrabalhador();
    void ValidarComplemento();
    void ValidarTrailer();

    bool GravarLinha(int indice, TComandosGravacao& c, QString& codigoFalha, QString& conteudoFalha);
    void GravarTrabalhador(int indice, TComandosGravacao& c);

    std::unique_ptr<TReferenciasFolha> referencias_;
    std::unique_ptr<TRegrasCadastro> regras_;
    std::unique_ptr<TLeitorRegistro> leitor_;
    int linhaAtual_ = -1;
    QString tipoAtual_;

    // Work objects of the record being read.
    TResponsavel responsavel_;
    TEmpresa empresa_;
    TValoresVinculo vinculo_;
    int tipoRemessa_ = 0;
    double dataRecolhimento_ = DataNula;

    // Carried along the file.
    qint64 chaveEmpresaAnterior_ = -1;
    int tipoEmpresaAnterior_ = 0;
    QString inscricaoEmpresaAnterior_;
    bool temTrabalhadorAnterior_ = false;
    TChaveVinculo chaveTrabalhadorAnterior_;
    double nascimentoAnterior_ = DataNula;
    double opcaoAnterior_ = DataNula;
    double dissidioAnterior_ = DataNula;
    double movimentacaoAnterior_ = DataNula;
    QString codigoMovimentacaoAnterior_;
    QSet<QString> CompetenciasVistas;
    QHash<qint64, double> menorAdmissaoArquivo_;

    // Writing.
    QSet<qint64> pisGravados_;
    std::vector<TComplementoPendente> complementosPendentes_;
    size_t proximoComplemento_ = 0;

    QSet<QString> textos_;
    QSet<QString> semJam_;
};

}  // namespace kdvl
