#pragma once
// Fixed-width records of the exchange files. A record type is declared once, as
// the list of its fields (name, 1-based position, width, kind), and the same
// declaration serves the reader, which cuts a line by field name, and the
// writer, which fills the fields by name and produces the exact-length line.
//
//   const Registro kTrailer{"90", 360, {
//       {"TipoRegistro", 1, 2, Campo::Numerico, {}, "90"},
//       {"Noves", 3, 51, Campo::Numerico},
//       {"Fim", 360, 1, Campo::Alfa, {}, "*"},
//   }};
//
// A repeated group is one declaration with Repeticoes/Passo; its fields are
// reached by name and index (0-based):
//   {.Nome = "Competencia", .Posicao = 54, .Tamanho = 6, .Tipo = Campo::Numerico,
//    .Repeticoes = 14, .Passo = 21}
#include "core/Negocio.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kdvl {

// A record declaration that does not hold, an unknown field name, or a value
// that does not fit its field: a fault of the program, raised as the one failure type.
inline EFalha FalhaRegistro(const QString& mensagem) { return EFalha(mensagem, TOrigemFalha::Registro); }

struct Campo {
    enum Formato : std::uint8_t {
        Numerico,  // digits, right-aligned, zero-filled on the left
        Alfa,      // text, left-aligned, blank-filled on the right, cut at the width
        Data,      // ddmmyyyy; zeros for no date
        DataAMD,   // yyyymmdd; zeros for no date
        Moeda,     // amount in cents: the digits carry two implied decimals
    };
    QString Nome{};
    int Posicao = 0;  // 1-based
    int Tamanho = 0;
    Formato Tipo = Alfa;
    QString Rotulo{};  // put before the offending text of an inconsistency ("PIS/PASEP: ")
    QString Fixo{};    // what the writer puts in the field until it is given a value ("00", "FGTS")
    int Repeticoes = 1;
    int Passo = 0;  // distance between two repetitions of a group
};

class Registro {
public:
    // Throws a record failure (EFalha) when a field falls outside the record, has no width, or
    // repeats a name.
    Registro(QString codigo, int tamanho, std::initializer_list<Campo> campos);

    const QString& Codigo() const { return codigo_; }
    int Tamanho() const { return tamanho_; }
    // Every field in declaration order; a group gives one entry per repetition.
    const std::vector<Campo>& Campos() const { return campos_; }
    bool Contem(const QString& nome) const { return indice_.contains(nome); }
    int Repeticoes(const QString& nome) const;
    // The field with its actual position (for a group, of repetition `indice`).
    // Throws a record failure (EFalha) for an unknown name or index.
    const Campo& Localizar(const QString& nome, int indice = 0) const;

private:
    struct TGrupo {
        int primeiro = 0;
        int quantidade = 0;
    };
    QString codigo_;
    int tamanho_ = 0;
    std::vector<Campo> campos_;
    QHash<QString, TGrupo> indice_;
};

// A field converted by TLeitorRegistro: its value and, when the text did not
// convert, the error's code ("0011": not all digits or too large; "0212": not a
// calendar date) and the text as cut.
template <class T>
struct TCampoLido {
    T Valor{};
    QString CodigoErro{};
    QString TextoErro{};
    bool Ok() const { return CodigoErro.isEmpty(); }
};

// Whether every character of `texto` is `caractere` (a field of blanks, zeros
// or nines); an empty text is.
bool SoCaractere(const QString& texto, QChar caractere);

// Cuts the fields of one line. A line shorter than the record is read as if
// padded with blanks; characters beyond the record's length are not read and
// are reported by Excedente().
class TLeitorRegistro {
public:
    TLeitorRegistro(const Registro& registro, const QString& linha);

    const Registro& Leiaute() const { return registro_; }
    int TamanhoLinha() const { return tamanhoLinha_; }
    bool Curta() const { return tamanhoLinha_ < registro_.Tamanho(); }
    bool Excedente() const { return tamanhoLinha_ > registro_.Tamanho(); }

    // The field's text exactly as cut.
    QString Texto(const QString& nome, int indice = 0) const;
    // Without the trailing blanks.
    QString TextoAparado(const QString& nome, int indice = 0) const;
    QString Rotulo(const QString& nome, int indice = 0) const { return registro_.Localizar(nome, indice).Rotulo; }
    // "label" + the field's text: the content of a conversion inconsistency.
    QString Conteudo(const QString& nome, int indice = 0) const { return Rotulo(nome, indice) + Texto(nome, indice); }

    // Validating conversions. A field that is not all digits (or does not fit
    // the type) gives 0 and the error "0011" with the field's text.
    TCampoLido<int> LerInteiro(const QString& nome, int indice = 0) const;
    TCampoLido<qint64> LerInteiro64(const QString& nome, int indice = 0) const;
    // A money field's digits as cents (two implied decimals).
    TCampoLido<qint64> LerCentavos(const QString& nome, int indice = 0) const { return LerInteiro64(nome, indice); }
    // A date field (ddmmyyyy, or yyyymmdd for DataAMD). Blank or all zeros:
    // DataNula and no error. Not a calendar date: DataNaoConvertida and "0212".
    TCampoLido<double> LerData(const QString& nome, int indice = 0) const;

    // The values alone, for a reader that checks the field elsewhere.
    int Inteiro(const QString& nome, int indice = 0) const { return LerInteiro(nome, indice).Valor; }
    qint64 Inteiro64(const QString& nome, int indice = 0) const { return LerInteiro64(nome, indice).Valor; }
    qint64 Centavos(const QString& nome, int indice = 0) const { return LerInteiro64(nome, indice).Valor; }
    double Data(const QString& nome, int indice = 0) const { return LerData(nome, indice).Valor; }

private:
    const Registro& registro_;
    QString linha_;  // padded to the record's length
    int tamanhoLinha_ = 0;
};

// Fills the fields of one line. Every field starts with its fixed content, or
// with zeros (numbers, dates, money) or blanks (text); positions outside every
// field are blanks. A value that does not fit its field throws a record failure: a
// number is never cut.
class TEscritorRegistro {
public:
    explicit TEscritorRegistro(const Registro& registro);

    const Registro& Leiaute() const { return registro_; }

    // Text field: cut at the width and blank-filled. Numeric, money or date
    // field: the text must be digits (blank gives zeros) and is zero-filled.
    TEscritorRegistro& Texto(const QString& nome, const QString& valor, int indice = 0);
    // Numeric or money field (the raw digits); negative values do not fit.
    TEscritorRegistro& Numero(const QString& nome, qint64 valor, int indice = 0);
    // Money field, in cents.
    TEscritorRegistro& Centavos(const QString& nome, qint64 centavos, int indice = 0);
    // Money field from a value in currency units, taken to the nearest cent.
    TEscritorRegistro& Valor(const QString& nome, double valor, int indice = 0);
    // Date field; DataNula (or any date at or below it) gives zeros.
    TEscritorRegistro& Data(const QString& nome, double data, int indice = 0);

    const QString& Linha() const { return linha_; }

private:
    void Gravar(const Campo& campo, const QString& texto);
    void GravarDigitos(const Campo& campo, const QString& digitos);

    const Registro& registro_;
    QString linha_;
};

}  // namespace kdvl
