#pragma once
// Shared pieces of the request and rejection-notice tests: a responsible party,
// valid digitable lines, and notices written position by position, apart from
// the program's own record declarations.
#include "core/DBUtils.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace kdvl::teste {

// The responsible party: its name is longer than the 21 characters of the
// resend header.
inline const QString kNomeResponsavel = QStringLiteral("RESPONSAVEL DE TESTE COMERCIO LTDA");
inline constexpr qint64 kCnpjResponsavel = 11222333000181LL;

inline void InserirResponsavel(TDBUtils& db) {
    db.Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, SG_UF, NO_RAZAO_SOCIAL, "
                               "IC_ESTADO_EMPRESA) VALUES (1, %1, 'SP', '%2', 'R')")
                    .arg(kCnpjResponsavel)
                    .arg(kNomeResponsavel));
}

// Digitable lines that pass their check digits (guias of 10/03/2026).
inline const QString kLinhaA = QStringLiteral("858000000127345602392020603100642007036000012328");
inline const QString kLinhaB = QStringLiteral("858700000090876502392020603100642007036000012425");
inline const QString kLinhaC = QStringLiteral("858400000000100002392026603100642007036000012522");

// Puts `texto` at 1-based `posicao` of a 500-blank line.
inline void Por(QString& linha, int posicao, const QString& texto) { linha.replace(posicao - 1, texto.size(), texto); }

// A rejection notice as the bank writes it: the request's 90 characters, the
// reason at 91-92, blanks up to 500.
inline QString CabecalhoAviso(const QString& nome = QStringLiteral("RESPONSAVEL DE TESTE "),
                              const QString& identificador = QStringLiteral("202603051430151230000000012345")) {
    QString l(500, u' ');
    Por(l, 1, QStringLiteral("0"));
    Por(l, 2, QStringLiteral("05032026"));
    Por(l, 10, QStringLiteral("02FGTS"));
    Por(l, 16, QStringLiteral("1"));
    Por(l, 17, QString::number(kCnpjResponsavel).rightJustified(14, u'0'));
    Por(l, 31, nome.left(21));
    Por(l, 52, QStringLiteral("ICP"));
    Por(l, 55, identificador);
    Por(l, 85, QStringLiteral("000001"));
    return l;
}
inline QString GuiaAviso(const QString& motivo, int sequencia, const QString& linhaDigitavel = kLinhaA,
                         const QString& tipo = QStringLiteral("1"), const QString& inscricao = QStringLiteral("00000000000191")) {
    QString l(500, u' ');
    Por(l, 1, QStringLiteral("1"));
    Por(l, 2, tipo);
    Por(l, 3, inscricao);
    Por(l, 17, QStringLiteral("10032026"));
    // The bar code: the line without its four check digits.
    const QString barras = linhaDigitavel.mid(0, 11) + linhaDigitavel.mid(12, 11) + linhaDigitavel.mid(24, 11) + linhaDigitavel.mid(36, 11);
    Por(l, 25, barras);
    Por(l, 85, QString::number(sequencia).rightJustified(6, u'0'));
    Por(l, 91, motivo);
    return l;
}
inline QString TrailerAviso(int guias, int sequencia) {
    QString l(500, u' ');
    Por(l, 1, QStringLiteral("9"));
    Por(l, 2, QString::number(guias).rightJustified(8, u'0'));
    Por(l, 85, QString::number(sequencia).rightJustified(6, u'0'));
    return l;
}
// Header, one record 1 per reason, trailer.
inline QStringList Aviso(const QStringList& motivos) {
    QStringList linhas{CabecalhoAviso()};
    const QStringList barras{kLinhaA, kLinhaB, kLinhaC};
    for (int i = 0; i < motivos.size(); ++i) linhas << GuiaAviso(motivos[i], i + 2, barras[i % barras.size()]);
    linhas << TrailerAviso(static_cast<int>(motivos.size()), static_cast<int>(motivos.size()) + 2);
    return linhas;
}
inline bool GravarAviso(const QString& caminho, const QStringList& linhas) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (const QString& l : linhas) f.write(l.toLatin1() + "\r\n");
    return true;
}

}  // namespace kdvl::teste
