#pragma once
// Load of the bank's identification-key occurrence file (the answer to a
// termination collection file): three validation passes record every fault in
// the inconsistency log (kind 4); only a file without any fault is stored, in
// one transaction, each header (00) as a new load with its establishments (10)
// and workers (40). Loading the same file twice makes two loads.
#include "core/Importacao.h"
#include "exchange/Arquivo.h"
#include "exchange/OcorrenciaChave.h"
#include "exchange/RegRegistro.h"

#include <QStringList>
#include <vector>

namespace kdvl {

class TLeitorRegistro;

class TArqChaveIdentificacao : public TArquivo, public TImportacao {
public:
    TArqChaveIdentificacao();
    ~TArqChaveIdentificacao() override;

    // The moment of the load, stored as the return date (today when not set).
    double DataImportacao = DataNula;

    TArrRegRegistro Registros;  // one summary per line

    // What the last Processar stored (and QuantidadeInconsistencias).
    QStringList Importacoes;  // the import numbers, one per header
    int EmpresasGravadas = 0;
    int TrabalhadoresGravados = 0;

    bool ImportacaoValida = true;

    // True when the file was stored. On failure CodigoMensagem holds the code
    // of the last inconsistency recorded (empty when cancelled).
    bool Processar() override;

    // Drops the blank lines after the last record and sizes the summaries to
    // Linhas (no database): what the passes need before they run.
    void PrepararLinhas();
    // The passes over Linhas, each only after the previous one passed.
    bool ValidarEstrutura();
    bool ValidarChaves();
    bool ValidarRegistros();
    bool GravarOcorrencias();

    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;

private:
    void Reiniciar();
    void PreencherRegistro(int indice);
    // One inconsistency of line `indice` (0-based; -1 for the file) with the
    // keys of its record type (only the record type with `soTipo`, only the
    // header's with `soCabecalho`).
    void Registrar(int indice, int mensagem, const QString& conteudo, bool soTipo = false, bool soCabecalho = false);
    bool Digitos(const TLeitorRegistro& l, int indice, const char* campo, bool soCabecalho = false, bool vazioPermitido = false);
    void Data(const TLeitorRegistro& l, int indice, const char* campo);

    std::vector<int> cabecalho_;  // per line, the index of its header (-1 before any)
};

}  // namespace kdvl
