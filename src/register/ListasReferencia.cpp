#include "register/ListasReferencia.h"

namespace kdvl {

QString ConsultaLista(TListaReferencia lista) {
    switch (lista) {
        case TListaReferencia::UF: return QStringLiteral("SELECT SG_UF FROM SFGTBT08_UNIDADE_FEDERACAO ORDER BY 1");
        case TListaReferencia::CNAE:
            return QStringLiteral("SELECT Cast(NU_IBGE AS CHAR(7))  AS NU_IBGE FROM SFGTBT03_ATIVIDADE_CNAE_NIVEL_5 ORDER BY 1");
        case TListaReferencia::FPAS: return QStringLiteral("SELECT NU_INSS FROM SFGTBT01_FPAS ORDER BY 1 ");
        case TListaReferencia::Simples:
            return QStringLiteral(
                "SELECT CAST(NU_SIMPLES AS CHAR(5)) || ' - ' || DE_SIMPLES FROM SFGTBT02_TIPO_OPCAO_SIMPLES ORDER BY 1");
    }
    return {};
}

int LarguraLista(TListaReferencia lista) { return lista == TListaReferencia::CNAE ? 7 : 0; }

}  // namespace kdvl
