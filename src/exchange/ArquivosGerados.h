#pragma once
// The list of files generated for the bank (termination collections, resend
// and balance requests) and what can be done to one of them: write its
// envelope again from the stored lines, or delete it.
#include "core/Datas.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace kdvl {

// One registry row as the list shows it.
struct TArquivoGerado {
    int Tipo = 0;
    QString DescricaoTipo;
    double DataGeracao = DataNula;
    QString Identificador;  // blank for the "1" of a row without one
    QString Protocolo;
    double DataEnvioProtocolo = DataNula;
    QString Caminho;
    QString Valido;    // "S" / "N" / ""
    QString Atendido;  // "S" / ""

    enum Situacao { SemSituacao, Atendido_, Rejeitado };
    // Only a file with an identifier that the bank attended has a status.
    Situacao SituacaoArquivo() const;
    // "DD/MM/YYYY hh:mm:ss,zzz": sorts as the moment when the text is read as one.
    QString MomentoOrdenacao() const;
    QString GeracaoTexto() const;  // "dd/mm/yyyy hh:mm:ss"
};

// The file types the list holds.
const QList<int>& TiposArquivosGerados();

// The rows of the list ordered by generation moment (then identifier). False
// with `codigo` on a database error.
bool ListarArquivosGerados(std::vector<TArquivoGerado>* arquivos, QString* codigo);

// The 32-character protocol shown as four groups of 8 separated by ".";
// any other protocol as it is.
QString FormatarProtocolo(const QString& protocolo);

// One establishment row of a file, as the list's "Empresa" page shows it.
struct TEmpresaEnviada {
    int TipoInscricao = 0;
    QString Inscricao;          // digits
    QString InscricaoExibida;   // formatted as a CNPJ for type 1
    QString RazaoSocial;
    QString DataProcessamento;  // dd/mm/yyyy or blank
    QString ValorTotal;         // "###,##0.00"
    QString CodigoBarras;
    QString DataRecolhimento;
};

struct TEmpregadoEnviado {
    QString Pis;
    QString Nome;
    QString Admissao;
    QString Valor;
};

// False with `codigo` on a database error.
bool ListarEmpresasEnviadas(const QString& identificador, std::vector<TEmpresaEnviada>* empresas, QString* codigo);
bool ListarEmpregadosEnviados(const QString& identificador, const QString& inscricao,
                              std::vector<TEmpregadoEnviado>* empregados, QString* codigo);

// The generated files that carried an establishment of that inscription, or a
// worker of that PIS (digits; anything else finds nothing).
bool ArquivosPorInscricao(const QString& inscricao, std::vector<TArquivoGerado>* arquivos, QString* codigo);
bool ArquivosPorPis(const QString& pis, std::vector<TArquivoGerado>* arquivos, QString* codigo);

class TArquivosGerados {
public:
    QString CodigoMensagem;
    QStringList ValoresMensagem;
    QString NovoCaminho;  // where the last re-packing wrote the envelope

    // Writes the envelope of a termination collection file again at `destino`
    // from its stored lines and records the new path. AE0306 without stored
    // lines; the generator's code on failure; nothing changes then.
    bool SalvarArquivo(const QString& identificador, const QString& destino);
    // Deletes the file's guias, its lines, establishments and workers and its
    // registry row, all or nothing. "0258" when the row is not there or a
    // deletion fails.
    bool Excluir(const QString& identificador);
};

}  // namespace kdvl
