/*
 * Fills a register and takes an exact snapshot of the tables the backup copies, so two registers
 * can be compared. InstantaneoRegistro queries each table named by TBackup::TabelasRegistro and
 * turns every row into one text built from each column's stored value. PreencherRegistroCompleto
 * first builds the demonstration register from a payroll file under `pasta`, then inserts fixed
 * rows. A test fills the register first and snapshots it afterwards, so the comparison sees those
 * values.
 */
#include "RegistroCompleto.h"

#include "core/ConjuntoDados.h"
#include "exchange/ArqFolha.h"
#include "maintenance/Backup.h"
#include "tools/Demonstracao.h"

#include <QDate>
#include <QDir>
#include <cstring>

namespace kdvl::teste {

namespace {

// Copying the double's bytes into an integer keeps every bit, where printing the number could
// round it: 0.1 and the next double up give different texts. Type, scale and text are kept too, so
// equal numbers stored under different types still differ.
QString TextoExato(const TValor& v) {
    quint64 bits = 0;
    std::memcpy(&bits, &v.real, sizeof bits);
    return QStringLiteral("%1|%2|%3|%4|%5").arg(v.tipo).arg(v.escala).arg(v.inteiro).arg(bits).arg(v.texto);
}

}  // namespace

// Each listed table gets a key even when it has no rows, so a table emptied in one register still
// shows up against its filled counterpart.
TInstantaneo InstantaneoRegistro(TIbxUtils& db) {
    TInstantaneo r;
    for (const QString& t : TBackup::TabelasRegistro()) {
        auto ds = db.Consultar(QStringLiteral("SELECT * FROM ") + t);
        QStringList linhas;
        for (int l = 0; l < ds->Quantidade(); ++l) {
            QStringList valores;
            for (int c = 0; c < ds->Colunas().size(); ++c) valores << TextoExato(ds->Valor(l, c));
            // Columns are joined with the unit separator 0x1F, not with '|', which TextoExato
            // already uses inside each column, so column boundaries stay distinct.
            linhas << valores.join(u'\x1f');
        }
        // After sorting, two snapshots are equal when they hold the same rows, whatever order the
        // query returned them in. Duplicate rows are kept as separate entries.
        linhas.sort();
        r[t] = linhas;
    }
    return r;
}

QString PreencherRegistroCompleto(TIbxUtils& db, const QString& pasta) {
    TArqFolha folha;
    const TDemonstracao demo =
        MontarDemonstracao(QDate(2025, 2, 10), QDir(pasta).filePath(QStringLiteral("Arquivos/KDVL.re")), folha);
    // A non-empty result means failure. Here it carries the payroll reader's message code.
    if (!demo.Importada) return QStringLiteral("demonstração não importada: ") + folha.CodigoMensagem;
    // Quotes are doubled inside the SQL literals, and ASCII_CHAR adds CR, LF and tab, so these
    // characters reach the stored values as data.
    const char* comandos[] = {
        "INSERT INTO SFGTBG13_ARQUIVO VALUES ('ARQ1', 'PROT''1', '2025-02-10 10:20:30.1234', 3, 'C:\\Arq\\D''AVILA.KDV', "
        "'2025-02-10 09:00:00', 'S', NULL)",
        "INSERT INTO SFGTBG13_ARQUIVO VALUES ('ARQ2', NULL, NULL, 3, 'GuiaKDVL.GR', '2025-02-11 23:59:59.9999', 'N', 'N')",
        "INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA, "
        "NO_RAZAO_SOCIAL, DE_LOGRADOURO, NU_CEP, DT_RECOLHIMENTO, DT_QUITACAO, VR_TOTAL_RECOLHIDO) VALUES "
        "('85800000012345602392009031006993723001234562', 'ARQ1', 1, 12345678000199, 'D''AVILA LTDA', "
        "'Rua A' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Fundos', 1310000, '2025-02-28', NULL, 1234.56)",
        "INSERT INTO SFGTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_IDENTIFICADOR_ARQUIVO, NU_INSCRICAO_GUIA, NO_RAZAO_SOCIAL, "
        "VR_TOTAL_RECOLHIDO) VALUES ('B2', 'ARQ2', 99, '', 0.01)",
        "INSERT INTO SFGTBG09_GUIA_INDIVIDUAL (CO_BARRAS, NU_PIS_GUIA, DT_ADMISSAO_GUIA, NU_CATEGORIA_GUIA, NO_EMPREGADO, "
        "VR_MULTA_RESCISORIA, VR_JAM_RESCISAO) VALUES ('85800000012345602392009031006993723001234562', 10000000001, '2001-01-31', "
        "1, 'linha 1' || ASCII_CHAR(10) || 'linha 2', -0.05, 999999999999.99)",
        "INSERT INTO SFGTBG15_ENVIO_EMPRESA VALUES ('ARQ1', 1, 12345678000199, 0, 'D''AVILA', 10.10, 'B1', '2025-02-28', NULL)",
        "INSERT INTO SFGTBG16_ENVIO_EMPREGADO VALUES ('ARQ1', 1, 12345678000199, 0, 99999999999, 11, '1999-12-31', 'Zé', 0, "
        "'I1', '2025-01-01')",
        "INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('ARQ1', 1, '  com brancos e ' || ASCII_CHAR(9) || ' tab  ')",
        "INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('ARQ1', 2, '')",
        "INSERT INTO SFGTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, DE_CONTEUDO_CAMPO, "
        "DT_ADMISSAO_INCONSISTENCIA) VALUES (7, 62, 1, 'a;b'' DELETE FROM SFGTBG02_EMPRESA; --', '2000-02-29')",
        "INSERT INTO SFGTBG19_RESPONSAVEL_HMLGO VALUES ('ARQ1', 2, 123456789012, 'RESP', '2025-02-12 00:00:00', 'A', '0001', "
        "'Mensagem' || ASCII_CHAR(13) || 'com CR só')",
        "INSERT INTO SFGTBG20_EMPRESA_HMLGO VALUES ('ARQ1', 2, 9223372036854775807, -9223372036854775807, 1, 1, 'E', NULL, NULL)",
        "INSERT INTO SFGTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, NU_PIS, NU_EMPREGADO, "
        "NO_EMPREGADO, DT_VALIDADE_GUIA) VALUES ('ARQ1', 2, 12, 0, 'ÀÉÎÕÜ çÇ ªº €', '2099-12-31')",
        "INSERT INTO SFGTBG05_ALTERACAO_CADASTRAL VALUES (1, 12345678000199, 10000000001, 1, '2001-01-31', 3, 'antes', 'N', NULL, 0)",
        "INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS VALUES (1, 12345678000199, 10000000001, 1, '2001-01-31', 0, 'CONTA ÚNICA', 0, 1, "
        "2025, 1, 98765.43, '2025-02-01', 0, 12345678901234, NULL)",
        "INSERT INTO SFGTBG22_EMPREGADO_CNSGTRA VALUES (1, 12345678000199, 10000000001, 1, '2001-01-31', '000123', "
        "'CONTRATO ''7''', 'N', '123456', 'S', 61, 999999999, 'rh@exemplo.com.br')",
    };
    for (const char* c : comandos) db.Executar(QString::fromUtf8(c));
    // An empty string tells the caller the register is ready.
    return {};
}

}  // namespace kdvl::teste
