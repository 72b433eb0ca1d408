#pragma once
// The money field's typing rules, typed from the right like a cash register.
// The value is a whole number of hundredths V; the text is V/100 written with
// `Digits` decimals. Typing 1, 2, 3 at the end shows 0,01, 0,12, 1,23.
#include "core/Falha.h"

#include <QString>

namespace kdvl {

enum TFormatoValor { fNumero, fValor };  // 1.234,56 / R$ 1.234,56

// Programming errors of the custom controls (bad property combinations) raise an
// EFalha of origin Controle.
inline EFalha FalhaControle(const char* mensagem) { return EFalha(QString::fromUtf8(mensagem), TOrigemFalha::Controle); }

// ---- The typing rules (no widget needed) ----

// Text, caret and selection as a line edit reports them.
struct TSelecaoTexto {
    int cursor = 0;   // caret position
    int inicio = -1;  // selection start, -1 when nothing is selected
    int tamanho = 0;  // selection length
};

class TDigitacaoValor {
public:
    TDigitacaoValor();

    double Min() const { return min_; }
    double Max() const { return max_; }
    // Raise FalhaControle when the range would be inverted; the value stays.
    void DefinirMin(double v);
    void DefinirMax(double v);
    int Digits = 2;
    TFormatoValor Formato = fValor;

    qint64 Centesimos() const { return v_; }
    double Valor() const { return static_cast<double>(v_) / 100.0; }
    // Values below Min are ignored; otherwise V becomes the value rounded to hundredths.
    void DefinirValor(double valor);
    QString Texto() const;
    // Where the caret goes after the last change.
    int Cursor() const { return cursor_; }
    // After a change: the field is full enough to hand the focus on (V > Max/10).
    bool Completo() const;

    // Keys and pastes. Each answers whether the text changed.
    bool Digitar(QChar c, const TSelecaoTexto& s);
    bool Retroceder(const TSelecaoTexto& s);  // Backspace
    bool Apagar(const TSelecaoTexto& s);      // Delete
    bool Colar(const QString& texto, const TSelecaoTexto& s);
    // A text changed by other means (context menu, drag and drop): read V back
    // from its digits. False (and nothing changes) when it does not fit.
    bool Reler(const QString& novoTexto, int cursor);

private:
    qint64 CentesimosMin() const;
    bool Aplicar(const QString& novoTexto, int cursor);

    double min_ = 0;
    double max_ = 9999999999999.99;
    qint64 v_ = 0;
    int cursor_ = 0;
};

}  // namespace kdvl
