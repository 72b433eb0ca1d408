#pragma once
// "Consulta de Arquivos Gerados para Envio à NORVA": the generated files with
// their status, details, establishments and workers; writing an envelope
// again, deleting, printing and searching. The data and every change are the
// logic's (exchange/ArquivosGerados.h); the window shows and asks (prefix "AE").
// "Seleção de Arquivo" picks one of several files a search found.
#include "ui/ExibidorMensagem.h"
#include "exchange/ArquivosGerados.h"
#include "reports/Listagens.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kdvl {

class TfrmSelecaoArqEnvio : public QDialog {
    Q_OBJECT
public:
    TfrmSelecaoArqEnvio(const std::vector<TArquivoGerado>& arquivos, QWidget* parent = nullptr);

    QTableWidget* sgArquivos;
    QPushButton* btnSelecionar;
    // The protocol of the chosen row once "&Selecionar" or a double click closed the dialog.
    QString ProtocoloEscolhido;
    QString IdentificadorEscolhido;

    void Selecionar();

private:
    std::vector<TArquivoGerado> arquivos_;
};

// The choice among several files: the chosen identifier, or "".
using TEscolhaArquivoEnviado = std::function<QString(QWidget* pai, const std::vector<TArquivoGerado>& arquivos)>;
// The save dialog of an envelope: a path, or "".
using TEscolhaEnvelope = std::function<QString(QWidget* pai, const QString& caminho)>;

class TfrmArquivosEnviadosNv : public QDialog {
    Q_OBJECT
public:
    explicit TfrmArquivosEnviadosNv(QWidget* parent = nullptr);

    // Grid columns of sgEnvio; the last six are hidden.
    enum Coluna { colIcone, colArquivo, colGeracao, colNome, colTipo, colMomento, colValido, colProtocolo, colIdentificador,
                  colAtendido, kColunas };

    QTabWidget* pgcArquivos;
    QTableWidget* sgEnvio;
    QLabel* lblArquivo;
    QLabel* lblDataGeracao;
    QLabel* lblProtocolo;
    QLabel* lblTituloProtocolo;
    QLabel* lblDataRecolhimento;
    QLabel* lblTituloDataRecolhimento;
    QTableWidget* sgEmpresa;
    QTableWidget* sgTrabalhador;
    QPushButton* btnSalvar;
    QPushButton* btnExcluir;
    QPushButton* btnImprimir;
    QPushButton* btnLocalizar;
    QPushButton* btnFechar;

    TExibidorMensagem Exibir = ExibidorMensagemDialogo();
    TEscolhaEnvelope EscolherEnvelope;
    // The key dialogs ("PREFIXO-valor", "" when given up): the protocol one on
    // the file pages (its mode), the establishment one (its mode), the worker one.
    std::function<QString(int modo)> PedirChaveProtocolo;
    std::function<QString(int modo)> PedirChaveEmpresa;
    std::function<QString()> PedirChaveTrabalhador;
    TEscolhaArquivoEnviado EscolherArquivo;

    // Loads the list; with no file shows AE0310 and returns false (the window
    // is then not to be shown).
    bool Carregar();
    // Carregar, then the modal window.
    int Abrir();

    // The data row selected in sgEnvio (-1 when none).
    int LinhaAtual() const;
    const TArquivoGerado* ArquivoAtual() const;
    const std::vector<TArquivoGerado>& Arquivos() const { return arquivos_; }

    void SalvarArquivo();
    void Excluir();
    void Imprimir();
    void Localizar();
    void MostrarDetalhes();
    void MostrarEmpresas();
    void MostrarTrabalhadores();
    // The establishments the report of the current file is restricted to:
    // the rows selected on the establishment and worker pages; none elsewhere.
    std::vector<TEstabelecimentoSelecionado> EmpresasImpressao() const;

private:
    void PreencherGrade();
    void AoMudarPagina(int pagina);
    void AtualizarBotoes();
    bool SelecionarIdentificador(const QString& identificador);
    void LocalizarArquivo(const QString& prefixo, const QString& valor);
    void LocalizarNaGrade(const QString& prefixo, const QString& valor);

    std::vector<TArquivoGerado> arquivos_;
    std::vector<TEmpresaEnviada> empresas_;
    QString empresasDe_;  // the file whose establishments empresas_ holds
    int paginaAnterior_ = 0;
};

}  // namespace kdvl
