#pragma once
// The listings of the program on the page bases: each a report class that
// lays out the rows of one listing (listagens/Listagens.h), and a factory that
// reads the rows and builds the report by name, for the screens and kdvl-cli.
#include "reports/Listagens.h"
#include "reports/EscritorPdf.h"
#include "reports/RelPadrao.h"

#include <memory>

namespace kdvl {

class TDBUtils;

// A report over the rows of a listing: the printed cells are the columns, the
// band cells feed the group and page headers.
class TRelListagem : public TRelPadrao {
public:
    explicit TRelListagem(QPageLayout::Orientation orientacao) : TRelPadrao(orientacao) { PdfDireto = true; }
    void Carregar(TListagem listagem);
    // One row of the listing as it is read, its long cells wrapped.
    void Acrescentar(QStringList linha);

    // ColunaGrupo (of the base) names the key cell: rows with equal keys form a group.
    std::vector<int> CelulasCabecalhoGrupo;  // lines before a group (empty cells left out)
    std::vector<int> CelulasCabecalhoPagina; // lines of the page header, from the page's first row
    int CelulaComTitulos = -1;               // column heads only where this cell reads "S"
    std::vector<int> ColunasQuebradas;       // columns whose long texts wrap onto more lines

    QStringList CabecalhoPagina(int linha) const override;
    QStringList CabecalhoGrupo(int linha) const override;
    bool ImprimirTitulosColunas(int linha) const override;

private:
    QStringList fixas_;
    std::unique_ptr<TMetricaFonte> metrica_;  // of the detail font, for the wrapping
    std::vector<std::pair<double, double>> geometria_;
};

class TRelEmpresas : public TRelListagem {
public:
    TRelEmpresas();
};

class TRelTrabalhadores : public TRelListagem {
public:
    TRelTrabalhadores();
};

class TRelAlteracaoCadastral : public TRelListagem {
public:
    TRelAlteracaoCadastral();
};

// Kinds 1, 2, 4 and 5 of the inconsistency log.
class TRelInconsistencia : public TRelListagem {
public:
    explicit TRelInconsistencia(int tipo);
    int Tipo() const { return tipo_; }

private:
    int tipo_;
};

// The closing's log (kind 3): no record code and no line number.
class TRelInconsistenciaFechamento : public TRelListagem {
public:
    TRelInconsistenciaFechamento();
};

class TRelOcorrenciaSaldo : public TRelListagem {
public:
    TRelOcorrenciaSaldo();
};

class TRelSaldoEmpresa : public TRelListagem {
public:
    TRelSaldoEmpresa();
};

// One account per page, as a form.
class TRelSaldoTrabalhador : public TRelListagem {
public:
    TRelSaldoTrabalhador();
    bool ImprimirTitulosColunas(int) const override { return false; }
    double AlturaDetalhe(int linha) const override;
    void DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const override;
};

class TRelArquivosEnviados : public TRelListagem {
public:
    explicit TRelArquivosEnviados(bool comProtocolo);
};

class TRelArqSolicitaReenvio : public TRelListagem {
public:
    TRelArqSolicitaReenvio();
};

class TRelArqSolicitaSaldo : public TRelListagem {
public:
    TRelArqSolicitaSaldo();
};

// ---- Building a report by name ----

struct TOpcoesRelatorio {
    std::vector<TEstabelecimentoSelecionado> estabelecimentos;  // empty: all
    int tipo = 0;              // log kind of "inconsistencias"
    QString identificador;     // file of "arquivos-enviados"; empty: every termination file
    QString protocolo;         // the files sent under a protocol; empty: any
    QString ordem;             // worker listing: the full order; other listings: extra columns
    const TChaveVinculo* vinculo = nullptr;  // balance occurrences of one link
    QString importacao;        // identification-key occurrences of one load; empty: every load
};

// What a report with no rows shows instead.
struct TSemDados {
    QString codigo;  // "RE0086"; empty: the plain text below in a system box
    int tipoMensagem = 2;  // information
    QString texto = QStringLiteral("Não há dados para gerar o relatório");
};

struct TInfoRelatorio {
    QString nome;       // kdvl-cli's name
    QString descricao;
};
const std::vector<TInfoRelatorio>& RelatoriosDisponiveis();

// Reads the rows and builds the report named `nome`, with the version line
// and the page headers filled; null when it has no rows (`semDados` tells
// what to show). Throws std::invalid_argument for an unknown name or a missing
// option; database errors pass through.
std::unique_ptr<TRelListagem> CriarRelatorio(TDBUtils& db, const QString& nome, const TOpcoesRelatorio& opcoes,
                                             TSemDados* semDados = nullptr);

}  // namespace kdvl
