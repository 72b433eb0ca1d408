#pragma once
// Reader of the guia file (500-character records): splits a line into the
// fields of its record type and copies them into a stored guia, its worker
// lines and the responsible party. Used by the termination file generator, to
// store the guias of the file it wrote, and by the processed-guias import.
#include "exchange/Arquivo.h"
#include "exchange/RegRegistro.h"
#include "exchange/Registro.h"
#include "slips/GuiaEmpresa.h"
#include "slips/GuiaTrabalhador.h"
#include "register/Responsavel.h"

#include <QStringList>
#include <memory>

namespace kdvl {

// Counts and sums of the records read, compared with the totals of records 80
// (per establishment) and 90 (per file). Money in cents.
struct TAcumuladorGuia {
    int Registros10 = 0;
    int Registros40 = 0;
    int Registros42 = 0;
    int Registros44 = 0;
    int Registros45 = 0;
    int Registros46 = 0;
    qint64 Deposito = 0;
    qint64 Jam = 0;
    qint64 Multa = 0;
    qint64 Contribuicao = 0;
    qint64 MultaContribuicao = 0;
    qint64 Remuneracao = 0;      // pay of the month before, the termination month and the indemnified notice
    qint64 SaldoRescisorio = 0;  // per establishment only
};

class TArqGuia : public TArquivo {
public:
    TArqGuia();
    ~TArqGuia() override;

    // The line being processed, cut by the layout of its type (nullptr for a
    // type without a layout, or before the first line), and its type.
    const TLeitorRegistro* RegistroAtual() const { return registroAtual_.get(); }
    int TipoRegistroAtual = 0;

    TArrRegRegistro Registros;  // one per line read, by line index
    TGuiaEmpresa GuiaEmpresa;
    TGuiaTrabalhador GuiaTrabalhador;
    TResponsavel Responsavel;
    QString IdentificadorArquivo;  // from the header
    double DataRecolhimento = DataNula;  // collection date of the header
    QStringList PisDaEmpresa;  // PIS of the records 40 since the last record 10

    // Keys of the previous record 10 and of the last record 40.
    struct TChaveEmpresa {
        QString TipoInscricao, Inscricao, CodigoBarras;
    } EmpresaAnterior;
    struct TChaveTrabalhador {
        QString TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao;
    } TrabalhadorAnterior;

    TAcumuladorGuia AcumuladorEmpresa;  // reset at each record 10
    TAcumuladorGuia AcumuladorArquivo;  // the establishment's added at each record 80

    bool RegistroValido = true;
    bool ImportacaoValida = true;

    // Takes one line (trailing blanks removed). A line that is not 500
    // characters records inconsistency 410 and returns false; otherwise the
    // line becomes RegistroAtual and its summary goes to Registros[indice].
    bool LerRegistro(const QString& linha, int indice);
    // Header -> Responsavel.
    void CarregarResponsavel();
    // Record 10 -> GuiaEmpresa (the line of its barcode is the key).
    void CarregarGuiaEmpresa();
    // Record 40 -> GuiaTrabalhador, its link and termination.
    void CarregarGuiaTrabalhador();
    // Record 42 -> the 20 amounts of GuiaTrabalhador's termination and the
    // service taker of its link.
    void CarregarValores();
    // Adds the current record to the accumulators: a record 10 starts a new
    // establishment, a record 80 adds the establishment to the file.
    void Acumular();
    void ReiniciarAcumuladores();

    // Clears RegistroValido and ImportacaoValida, then records the row.
    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;

private:
    QString Texto(const QString& campo, int indice = 0) const;
    QString Aparado(const QString& campo) const;
    std::unique_ptr<TLeitorRegistro> registroAtual_;
    QString linhaAtual_;  // the leitor keeps a reference to its layout only
    QString nomeEmpresaAtual_;
    TRegRegistro trabalhadorAtual_;
};

}  // namespace kdvl
