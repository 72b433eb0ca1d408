#include "register/ExclusaoVinculos.h"

#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/Transacao.h"

#include <QStringList>

namespace kdvl {

void ExcluirVinculos(int tipo, qint64 inscricao, qint64 pis, int categoria, double dataAdmissao, bool todos) {
    QString condicao = QStringLiteral(" WHERE NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2").arg(tipo).arg(inscricao);
    if (!todos)
        condicao += QStringLiteral(" AND NU_PIS = %1 AND NU_CATEGORIA = %2 AND DT_ADMISSAO_VINCULO = %3")
                        .arg(pis)
                        .arg(categoria)
                        .arg(DataSQL(dataAdmissao));
    TTransacao transacao;
    for (const char* tabela : {"SFGTBG10_CONTA_EMPREGADO_FGTS", "SFGTBG07_COMPLEMENTO_SALDO", "SFGTBG06_INFORMACAO_RESCISAO",
                               "SFGTBG05_ALTERACAO_CADASTRAL", "SFGTBG22_EMPREGADO_CNSGTRA", "SFGTBG04_VINCULO_EMPREGATICIO"})
        BancoDados->Executar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabela) + condicao);
    if (todos) {
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG03_EMPREGADO EMPR  WHERE  NOT EXISTS (SELECT * FROM "
                                            "SFGTBG04_VINCULO_EMPREGATICIO VINC        WHERE VINC.NU_PIS = EMPR.NU_PIS) "));
    } else {
        auto ds = BancoDados->Consultar(
            QStringLiteral("SELECT COUNT(*) AS TOT_TRABALHADOR FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS = %1").arg(pis));
        if (ds->Campo(QStringLiteral("TOT_TRABALHADOR")).Inteiro() == 0)
            BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(pis));
    }
    transacao.Confirmar();
}

}  // namespace kdvl
