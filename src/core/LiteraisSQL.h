#pragma once
// How each value is written into a statement: SQL is always complete text.
#include <QList>
#include <QString>

namespace kdvl {

QString TextoSQL(const QString& texto);     // blank: Null; else quoted, inner quotes doubled, untrimmed
QString SimNaoSQL(bool flag);               // 'S' / 'N'
QString InteiroSQL(int numero);             // 0: Null
QString Inteiro64SQL(qint64 numero);        // 0: Null
QString NumeroSQL(double valor);            // 0: Null; shortest decimal text with "."
QString MoedaSQL(double valor);             // money: "0.00" pattern, never Null
// NULL for no date; 'yyyy-mm-dd', or with the time 'yyyy-mm-dd hh:mm:ss[.zzz]'.
// A text that was not a date (DataNaoConvertida) is refused: it would store a
// meaningless date.
QString DataSQL(double data, bool soData = true, bool comMilissegundos = false);
QString ListaInteiros(const QList<int>& valores);  // "1,2,3"

}  // namespace kdvl
