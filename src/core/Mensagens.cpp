/*
 * Builds the final text and type of a dialog message from a code and describes the dialog's
 * buttons. MontarMensagem looks the last four characters of the code up in
 * SFGTBT13_MENSAGEM_SISTEMA. When the code is missing or the query fails it falls back to an error
 * text, and then fills "&" placeholders in turn. BotoesInfo is indexed by the BotaoMensagem bit
 * numbers, so the button of a bit is found by position.
 */
#include "core/Mensagens.h"

#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "core/Negocio.h"
#include "core/Sistema.h"

namespace kdvl {

const std::array<TBotaoInfo, 11>& BotoesInfo() {
    // The order follows BotaoMensagem: bmSim (0) is "&Sim" answering 6, bmCancelar (3) answers 2,
    // which is kRespostaCancelar, and bmAjuda (10) answers 0.
    static const std::array<TBotaoInfo, 11> botoes{{
        {"&Sim", 6}, {"&Não", 7}, {"OK", 1}, {"Cancelar", 2}, {"&Abortar", 3}, {"&Repetir", 4},
        {"&Ignorar", 5}, {"&Todos", 8}, {"Nã&o para Todos", 9}, {"&Sim para Todos", 10}, {"&Help", 0},
    }};
    return botoes;
}

QString LegendaTipoMensagem(int tipo) {
    switch (tipo) {
        case tmAviso: return QStringLiteral("Atenção");
        case tmErro: return QStringLiteral("Erro");
        case tmInformacao: return QStringLiteral("Informação");
        case tmConfirmacao: return QStringLiteral("Confirma");
        // tmPersonalizada and any unknown type show the application title.
        default: return kTituloAplicacao;
    }
}

QString SubstituirMarcadores(QString texto, const QStringList& valores) {
    for (const QString& v : valores) {
        const qsizetype p = texto.indexOf(u'&');
        if (p < 0) break;
        texto.replace(p, 1, v);
    }
    return texto;
}

TMensagemMontada MontarMensagem(TDBUtils& db, const QString& codigo, int tipo, const QStringList& valores) {
    if (codigo.trimmed().isEmpty()) throw EFalha(QStringLiteral("Código de mensagem inválida: ''"));
    TMensagemMontada m;
    m.tipo = tipo;
    // "AB0012" is looked up as 0012 and shown as "AB0012 - text"; "0012" shows the text alone.
    const QString numero = codigo.right(4);
    bool numerico = false;
    numero.toInt(&numerico);
    try {
        // A code that is not a number cannot have a row; asking the engine would only fail.
        std::unique_ptr<TConjuntoDados> ds;
        // A code that is not a number leaves ds empty, which takes the not-found branch.
        if (numerico)
            ds = db.Consultar(QStringLiteral("SELECT NU_MENSAGEM, DE_MENSAGEM FROM  SFGTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = ") + numero);
        if (ds && ds->Quantidade() > 0) {
            const QString texto = ds->Campo(QStringLiteral("DE_MENSAGEM")).Texto();
            m.texto = codigo.size() == 6 ? codigo + QStringLiteral(" - ") + texto : texto;
        } else {
            m.texto = QStringLiteral("Mensagem não encontrada - ") + codigo;
            m.tipo = tmErro;
        }
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        m.texto = QStringLiteral("Não foi possível acessar a base de dados");
        m.tipo = tmErro;
    }
    // The placeholders are filled in the fallback texts too.
    m.texto = SubstituirMarcadores(m.texto, valores);
    return m;
}

QString CodigoMensagemPadrao(const QString& prefixo, int tipo) {
    switch (tipo) {
        // Type 0 gives prefix + "0078", 1 gives "0001", and any other type gives "0068".
        case 0: return prefixo + QStringLiteral("0078");
        case 1: return prefixo + QStringLiteral("0001");
        default: return prefixo + QStringLiteral("0068");
    }
}

}  // namespace kdvl
