#pragma once
// Message texts by code, and the conversion-error register. The dialog that shows
// them belongs to the screens; everything up to the final text is here.
#include <QString>
#include <QStringList>
#include <array>

namespace kdvl {

class TDBUtils;

enum TipoMensagem : int { tmAviso = 0, tmErro = 1, tmInformacao = 2, tmConfirmacao = 3, tmPersonalizada = 4 };

// Button bit numbers of a BotoesMensagem set.
enum BotaoMensagem : int {
    bmSim = 0, bmNao = 1, bmOK = 2, bmCancelar = 3, bmAbortar = 4, bmRepetir = 5,
    bmIgnorar = 6, bmTodos = 7, bmNaoParaTodos = 8, bmSimParaTodos = 9, bmAjuda = 10
};
using BotoesMensagem = unsigned;
inline constexpr BotoesMensagem kBotoesOK = 1u << bmOK;                                  // 4
inline constexpr BotoesMensagem kBotoesSimNao = (1u << bmSim) | (1u << bmNao);           // 3
inline constexpr BotoesMensagem kBotoesSimNaoCancelar = kBotoesSimNao | (1u << bmCancelar);  // 11
inline constexpr int kRespostaCancelar = 2;

struct TBotaoInfo {
    const char* legenda;  // UTF-8
    int resposta;         // 0: the button does not close the dialog
};
const std::array<TBotaoInfo, 11>& BotoesInfo();

QString LegendaTipoMensagem(int tipo);

struct TMensagemMontada {
    QString texto;
    int tipo = tmInformacao;
};

// Fills each "&" in turn with the next value; surplus values are ignored and
// surplus "&" stay.
QString SubstituirMarcadores(QString texto, const QStringList& valores);

// The text a dialog shows for `codigo` (4 digits, or a 2-character prefix + 4
// digits shown in front of the text). Throws EFalha for a blank code.
TMensagemMontada MontarMensagem(TDBUtils& db, const QString& codigo, int tipo, const QStringList& valores = {});

// The standard "saved" / "deleted" / "changed" notices of the register screens.
QString CodigoMensagemPadrao(const QString& prefixo, int tipo);

}  // namespace kdvl
