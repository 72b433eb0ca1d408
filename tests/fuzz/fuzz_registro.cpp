// Fuzz target: the record declarations. Every line of the input, and the whole
// input as one line, is cut by every declared record type; each field is read
// with its conversion and written back, and what is read again must be what
// was read first. A line of any length is read without fault.
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "core/Win1252.h"
#include "exchange/Arquivo.h"
#include "exchange/LeiauteFolha.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using namespace kdvl;

// Calls std::abort rather than assert, so every broken property stops the run as a crash in any
// build, with or without NDEBUG.
void Conferir(bool condicao) {
    if (!condicao) std::abort();
}

// Collects the record declarations of both layouts for the listed type codes. A declaration
// already collected (the same pointer) is skipped, so no declaration is exercised twice per line.
// A null result aborts, so every listed code must have a declaration.
std::vector<const Registro*> Leiautes() {
    std::vector<const Registro*> r;
    auto incluir = [&r](const Registro* l) {
        if (!l) std::abort();
        for (const Registro* x : r)
            if (x == l) return;
        r.push_back(l);
    };
    for (const char* t : {"00", "10", "40", "43", "44", "45", "90"}) incluir(LeiauteFolha(QLatin1String(t)));
    for (const char* t : {"00", "10", "40", "42", "44", "45", "46", "80", "90"}) incluir(LeiauteGuia(QLatin1String(t)));
    return r;
}

// True only for a non-empty run of ASCII digits: "" gives false, so a blank field never counts as
// a number.
bool SoDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// True when every character equals `c`; an empty text passes, e.g. SoCaractere("", u' ') is true.
bool SoCaractere(const QString& t, QChar c) {
    for (QChar x : t)
        if (x != c) return false;
    return true;
}

// The field as read again from the writer's line.
TLeitorRegistro Reler(const Registro& leiaute, const TEscritorRegistro& escritor) {
    // The writer must always hold a line of exactly the declared length, or the reread would meet
    // a short or overlong line and test the length flags instead of the field.
    Conferir(escritor.Linha().size() == leiaute.Tamanho());
    return TLeitorRegistro(leiaute, escritor.Linha());
}

// Runs for one declaration and one line. It checks the reader's length flags, then checks each
// field's raw, trimmed and labelled text against a padded copy of the line. Finally it writes the
// value back through one shared writer and reads the whole line again by the field's type.
void LerEscrever(const Registro& leiaute, const QString& linha) {
    const TLeitorRegistro leitor(leiaute, linha);
    Conferir(leitor.TamanhoLinha() == linha.size());
    Conferir(leitor.Curta() == (linha.size() < leiaute.Tamanho()));
    Conferir(leitor.Excedente() == (linha.size() > leiaute.Tamanho()));
    // The reference the reader is measured against: the line cut to the declared length and padded
    // with spaces. With length 500, a 3-character line becomes those 3 characters and 497 spaces,
    // and a 600-character line loses its last 100.
    const QString preenchida = linha.left(leiaute.Tamanho()).leftJustified(leiaute.Tamanho(), u' ');

    TEscritorRegistro escritor(leiaute);
    Conferir(escritor.Linha().size() == leiaute.Tamanho());
    QHash<QString, int> repeticao;
    for (const Campo& c : leiaute.Campos()) {
        // Counts fields of one name in declaration order, so a name declared twice is addressed as
        // occurrence 0 and then 1: the index the reader and writer take.
        const int k = repeticao[c.Nome]++;
        const QString texto = leitor.Texto(c.Nome, k);
        // Field positions are 1-based, hence the -1.
        Conferir(texto == preenchida.mid(c.Posicao - 1, c.Tamanho));
        const QString aparado = leitor.TextoAparado(c.Nome, k);
        // The trimmed text must be the raw text minus trailing spaces only: a prefix that does not
        // end in a space, followed by nothing but spaces.
        Conferir(texto.startsWith(aparado) && !aparado.endsWith(u' ') && SoCaractere(texto.mid(aparado.size()), u' '));
        Conferir(leitor.Conteudo(c.Nome, k) == c.Rotulo + texto);

        switch (c.Tipo) {
            case Campo::Alfa: {
                escritor.Texto(c.Nome, texto, k);
                Conferir(Reler(leiaute, escritor).Texto(c.Nome, k) == texto);
                break;
            }
            case Campo::Numerico:
            case Campo::Moeda: {
                const TCampoLido<qint64> lido = c.Tipo == Campo::Moeda ? leitor.LerCentavos(c.Nome, k) : leitor.LerInteiro64(c.Nome, k);
                const qint64 valor = lido.Valor;
                if (lido.Ok()) {
                    Conferir(SoDigitos(texto) && valor >= 0);
                    const TCampoLido<int> inteiro = leitor.LerInteiro(c.Nome, k);
                    // The int reader must agree where the value fits and otherwise fail with 0.
                    // For example, 3000000000 exceeds 2147483647, so LerInteiro must not be Ok and
                    // must give 0.
                    Conferir(inteiro.Ok() ? inteiro.Valor == valor
                                          : valor > std::numeric_limits<int>::max() && inteiro.Valor == 0);
                    if (c.Tipo == Campo::Moeda) escritor.Centavos(c.Nome, valor, k);
                    else escritor.Numero(c.Nome, valor, k);
                    const TLeitorRegistro relido = Reler(leiaute, escritor);
                    const TCampoLido<qint64> relidoValor = relido.LerInteiro64(c.Nome, k);
                    Conferir(relidoValor.Valor == valor && relidoValor.Ok());
                    // Holds only if the writer pads the number with zeros to the field width, as
                    // the digits read first were.
                    Conferir(relido.Texto(c.Nome, k) == texto);
                } else {
                    // A refused number gives code "0011", the raw text and 0. Only text with a
                    // non-digit, or of 19 or more digits, may be refused: every 18-digit number
                    // fits in qint64, whose maximum has 19 digits.
                    Conferir(lido.CodigoErro == u"0011" && lido.TextoErro == texto && valor == 0);
                    Conferir(!SoDigitos(texto) || texto.size() >= 19);
                    // Text that is no number is refused by the writer; the field keeps digits.
                    try {
                        escritor.Texto(c.Nome, texto, k);
                        // If the writer accepts the text, its trimmed form was digits or blank.
                        Conferir(SoDigitos(texto.trimmed()) || texto.trimmed().isEmpty());
                    } catch (const EFalha& e) {
                        Conferir(e.Origem() == TOrigemFalha::Registro);
                    }
                    // Whether the write was accepted or thrown, the field in the writer's line
                    // reads back as digits.
                    Conferir(SoDigitos(Reler(leiaute, escritor).Texto(c.Nome, k)));
                }
                break;
            }
            case Campo::Data:
            case Campo::DataAMD: {
                const TCampoLido<double> lida = leitor.LerData(c.Nome, k);
                const double data = lida.Valor;
                // Three outcomes: DataNula for an all-blank or all-zero field, DataNaoConvertida
                // with "0212" for text that is no date, and otherwise a value that must be written
                // back as the same text.
                if (data == DataNula) {
                    Conferir(lida.Ok() && (SoCaractere(texto, u' ') || SoCaractere(texto, u'0')));
                } else if (data == DataNaoConvertida) {
                    Conferir(lida.CodigoErro == u"0212");
                } else {
                    Conferir(lida.Ok() && SoDigitos(texto));
                    escritor.Data(c.Nome, data, k);
                    const TLeitorRegistro relido = Reler(leiaute, escritor);
                    Conferir(relido.Data(c.Nome, k) == data && relido.Texto(c.Nome, k) == texto);
                }
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    // Static, so the declarations are collected once per process rather than on every input.
    static const std::vector<const Registro*> leiautes = Leiautes();
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    // The first lines are enough: more of them only slow the search.
    QStringList linhas = DividirLinhas(bytes).mid(0, 32);
    // Line ends and all: one line of any length and content.
    linhas << DecodificarWin1252(bytes);
    // Up to 33 lines (32 split lines plus the whole input decoded as one), each cut by every
    // declaration.
    for (const QString& linha : linhas)
        for (const Registro* leiaute : leiautes) LerEscrever(*leiaute, linha);
    return 0;
}
