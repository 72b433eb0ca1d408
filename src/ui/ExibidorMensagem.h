#pragma once
// TExibidorMensagem: the replaceable message hook of the screens. A screen
// shows its messages and asks its questions through one of these; it defaults
// to the modal dialog and tests put their own answers in.
#include "core/Mensagens.h"

#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace kdvl {

inline constexpr int kRespostaSim = 6;

// Shows message `codigo` (screen prefix + 4 digits) with the values of its "&"
// marks and returns the answer (6 Sim, 7 Não, 1 OK ...). It is called and set
// with or without the values: a hook that takes no values is simply not given
// them, and a call without values passes none.
class TExibidorMensagem {
public:
    using TFuncao = std::function<int(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores,
                                      int botaoPadrao)>;

    TExibidorMensagem() = default;

    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, TExibidorMensagem> &&
                 std::is_invocable_r_v<int, F&, const QString&, int, BotoesMensagem, const QStringList&, int>)
    TExibidorMensagem(F funcao) : funcao_(std::move(funcao)) {}

    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, TExibidorMensagem> &&
                 !std::is_invocable_v<F&, const QString&, int, BotoesMensagem, const QStringList&, int> &&
                 std::is_invocable_r_v<int, F&, const QString&, int, BotoesMensagem, int>)
    TExibidorMensagem(F funcao)
        : funcao_([f = std::move(funcao)](const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList&,
                                          int botaoPadrao) mutable { return f(codigo, tipo, botoes, botaoPadrao); }) {}

    int operator()(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int botaoPadrao) const {
        return funcao_(codigo, tipo, botoes, valores, botaoPadrao);
    }
    int operator()(const QString& codigo, int tipo, BotoesMensagem botoes, int botaoPadrao) const {
        return funcao_(codigo, tipo, botoes, QStringList(), botaoPadrao);
    }

    explicit operator bool() const { return static_cast<bool>(funcao_); }

private:
    TFuncao funcao_;
};

// The name the screens with values used; the same hook.
using TExibidorMensagemValores = TExibidorMensagem;

// The modal message dialog (ExibirMensagem).
TExibidorMensagem ExibidorMensagemDialogo();

}  // namespace kdvl
