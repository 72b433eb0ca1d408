#pragma once
// How each value is written into a statement as a literal: the one family of
// quoting functions (no other code doubles apostrophes). Rows written from files
// and screens bind their values instead (TComandoPreparado).
#include <QList>
#include <QString>

namespace kdvl {

QString TextoSQL(const QString& texto);     // blank: Null; else quoted, inner quotes doubled, untrimmed
QString AspasSQL(const QString& texto);     // always quoted ('' for empty), inner quotes doubled, untrimmed
// "contains" pattern for LIKE: '%texto%' ESCAPE '\', with %, _ and \ taken literally.
QString PadraoLikeSQL(const QString& texto);
QString SimNaoSQL(bool flag);               // 'S' / 'N'
// A number column written from its text: Null when blank; a text that is no
// number is quoted (the column refuses it).
QString NumeroOuNull(const QString& texto);
QString InteiroSQL(int numero);             // 0: Null
QString Inteiro64SQL(qint64 numero);        // 0: Null
QString NumeroSQL(double valor);            // 0: Null; shortest decimal text with "."
QString MoedaSQL(double valor);             // money: "0.00" pattern, never Null
QString CentavosSQL(qint64 centavos);       // exact "1234.50" from cents; 0: Null
// NULL for no date; 'yyyy-mm-dd', or with the time 'yyyy-mm-dd hh:mm:ss[.zzz]'.
// A text that was not a date (DataNaoConvertida) is refused: it would store a
// meaningless date.
QString DataSQL(double data, bool soData = true, bool comMilissegundos = false);
QString ListaInteiros(const QList<int>& valores);  // "1,2,3"

}  // namespace kdvl
