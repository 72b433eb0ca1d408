// Which commands the main window offers, as a table of selections.
#include "register/Arvore.h"
#include "register/RegrasComandos.h"

#include <QTest>

using namespace kdvl;

Q_DECLARE_METATYPE(kdvl::TMenuArvore)

namespace {

// The enabled commands, and the visible ones among those that come and go.
QString Ligados(const TEstadoComandos& e) {
    // A command counts here only when it is both visible and enabled, and names come out in this
    // array's order, so every expected string must list them in that order. The label "retirar"
    // reads retirarFechamento.
    const std::pair<const char*, const TEstadoComando*> todos[] = {
        {"novo", &e.novo}, {"novoEmpresa", &e.novoEmpresa}, {"novoTrabalhador", &e.novoTrabalhador},
        {"alterar", &e.alterar}, {"excluir", &e.excluir}, {"imprimirGuia", &e.imprimirGuia},
        {"localizar", &e.localizar}, {"marcar", &e.marcar}, {"marcarTodos", &e.marcarTodos},
        {"desmarcar", &e.desmarcar}, {"desmarcarTodos", &e.desmarcarTodos},
        {"retirar", &e.retirarFechamento}, {"simulacao", &e.simulacao}, {"editarMarcar", &e.editarMarcar},
        {"editarDesmarcar", &e.editarDesmarcar}, {"editarRetirar", &e.editarRetirar}, {"barraNovo", &e.barraNovo},
        {"barraAlterar", &e.barraAlterar}, {"barraExcluir", &e.barraExcluir}};
    QStringList r;
    for (const auto& [nome, c] : todos)
        if (c->visivel && c->habilitado) r << QString::fromLatin1(nome);
    // Names are joined by single spaces, and an empty list gives an empty string. The last row
    // relies on this to expect "" when nothing is on.
    return r.join(u' ');
}

QString Visiveis(const TEstadoComandos& e) {
    // Only visibility is checked, so a command can be listed here while absent from Ligados.
    // "editar" reports editarMarcar alone.
    const std::pair<const char*, const TEstadoComando*> itens[] = {
        {"marcar", &e.marcar}, {"marcarTodos", &e.marcarTodos}, {"desmarcar", &e.desmarcar},
        {"desmarcarTodos", &e.desmarcarTodos}, {"imprimirGuia", &e.imprimirGuia}, {"editar", &e.editarMarcar}};
    QStringList r;
    for (const auto& [nome, c] : itens)
        if (c->visivel) r << QString::fromLatin1(nome);
    return r.join(u' ');
}

}  // namespace

// QtTest runs each private slot as a test, and it pairs regras with regras_data by the _data
// suffix.
class RegrasComandosTest : public QObject {
    Q_OBJECT

private slots:
    // Relatórios must be visible and enabled in all 2 × 5 × 4 = 40 combinations of tab, level and
    // icon, including -1 for no selection.
    void relatoriosEmTodaSelecao() {
        for (TAba aba : {TAba::Cadastro, TAba::Movimento})
            for (int nivel = -1; nivel <= 3; ++nivel)
                for (int icone : {-1, int(icoTrabalhador), int(icoTrabalhadorParticipante), int(icoTrabalhadorRecolhido)}) {
                    // Fields not set here keep the defaults of TContextoComandos, such as zero
                    // workers.
                    TContextoComandos c;
                    c.aba = aba;
                    c.nivel = nivel;
                    c.icone = icone;
                    const TEstadoComandos e = RegrasComandos(c);
                    QVERIFY(e.relatorios.visivel && e.relatorios.habilitado);
                }
    }

    // The column order must match the order of the values streamed into every newRow, and the
    // types must match what regras fetches.
    void regras_data() {
        QTest::addColumn<int>("aba");
        QTest::addColumn<int>("nivel");
        QTest::addColumn<int>("icone");
        QTest::addColumn<int>("trabalhadores");
        QTest::addColumn<int>("fechadosEmpresa");
        QTest::addColumn<int>("registrados");
        QTest::addColumn<int>("participantes");
        QTest::addColumn<int>("fechados");
        QTest::addColumn<kdvl::TMenuArvore>("menu");
        QTest::addColumn<QString>("ligados");
        QTest::addColumn<QString>("visiveis");
        using M = TMenuArvore;
        // regras casts these with static_cast<TAba>, so 0 and 1 must be the enum values of
        // Cadastro and Movimento.
        const int C = 0, Mv = 1;
        // clang-format off
        QTest::newRow("cadastro: root")
            << C << 0 << 0 << 0 << 0 << 3 << 1 << 0 << M::CadastroRaiz
            << "novo novoEmpresa alterar localizar barraNovo barraAlterar" << "";
        QTest::newRow("cadastro: establishment")
            << C << 1 << 1 << 2 << 0 << 3 << 1 << 0 << M::CadastroEmpresa
            << "novo novoTrabalhador alterar excluir localizar barraNovo barraAlterar barraExcluir" << "";
        // Unlike the row above, this one has icon 24 and both workers closed. The alterar pair
        // drops out, while novo and excluir stay.
        QTest::newRow("cadastro: closed establishment is not changed")
            << C << 1 << 24 << 2 << 2 << 0 << 0 << 2 << M::CadastroEmpresa
            << "novo novoTrabalhador excluir localizar barraNovo barraExcluir" << "";
        QTest::newRow("cadastro: worker")
            << C << 2 << 3 << 2 << 0 << 3 << 1 << 0 << M::CadastroTrabalhador
            << "alterar excluir localizar barraAlterar barraExcluir" << "imprimirGuia";
        // This is the only cadastro row with imprimirGuia enabled, and alterar is gone. The guia
        // stays visible for every worker row.
        QTest::newRow("cadastro: collected worker prints its guia")
            << C << 2 << 25 << 2 << 1 << 3 << 1 << 1 << M::CadastroTrabalhador
            << "excluir imprimirGuia localizar barraExcluir" << "imprimirGuia";
        QTest::newRow("cadastro: closed worker")
            << C << 2 << 23 << 2 << 1 << 3 << 1 << 1 << M::CadastroTrabalhador
            << "excluir localizar barraExcluir" << "imprimirGuia";
        // Level 3 with icon 16 must give exactly the worker's menu and commands, as at level 2.
        QTest::newRow("cadastro: pending change is the worker's")
            << C << 3 << 16 << 2 << 0 << 3 << 1 << 0 << M::CadastroTrabalhador
            << "alterar excluir localizar barraAlterar barraExcluir" << "imprimirGuia";
        // With level and icon at -1, the menu is Nenhum and only localizar stays enabled.
        QTest::newRow("cadastro: nothing selected")
            << C << -1 << -1 << 0 << 0 << 0 << 0 << 0 << M::Nenhum << "localizar" << "";
        QTest::newRow("movimento: root, links to mark and participants")
            << Mv << 0 << 0 << 0 << 0 << 3 << 2 << 0 << M::Marcacao
            << "localizar marcarTodos desmarcarTodos simulacao editarMarcar editarDesmarcar"
            << "marcarTodos desmarcarTodos editar";
        // With every count zero, marcarTodos is visible but not enabled.
        QTest::newRow("movimento: root, no link closed: no withdrawal")
            << Mv << 0 << 0 << 0 << 0 << 0 << 0 << 0 << M::Marcacao << "localizar" << "marcarTodos editar";
        // One closed link and no participants give retirar and editarRetirar in place of
        // editarMarcar and desmarcarTodos.
        QTest::newRow("movimento: root, a closed link offers the withdrawal, not marking")
            << Mv << 0 << 0 << 0 << 0 << 2 << 0 << 1 << M::Marcacao
            << "localizar marcarTodos retirar editarRetirar" << "marcarTodos editar";
        QTest::newRow("movimento: establishment with workers")
            << Mv << 1 << 1 << 2 << 0 << 2 << 0 << 0 << M::Marcacao
            << "localizar marcar simulacao editarMarcar" << "marcar editar";
        // With zero workers, marcar is still visible but disabled, while simulacao stays on.
        QTest::newRow("movimento: establishment without workers")
            << Mv << 1 << 1 << 0 << 0 << 2 << 0 << 0 << M::Marcacao << "localizar simulacao" << "marcar editar";
        // A participating establishment switches the menu to Desmarcacao, yet editarMarcar remains
        // enabled next to editarDesmarcar.
        QTest::newRow("movimento: participating establishment (its other links can still be marked)")
            << Mv << 1 << 9 << 2 << 0 << 1 << 1 << 0 << M::Desmarcacao
            << "localizar desmarcar simulacao editarMarcar editarDesmarcar" << "desmarcar editar";
        QTest::newRow("movimento: establishment with a closed worker")
            << Mv << 1 << 1 << 2 << 1 << 1 << 0 << 1 << M::Marcacao
            << "localizar marcar retirar simulacao editarRetirar" << "marcar editar";
        QTest::newRow("movimento: closed establishment")
            << Mv << 1 << 24 << 2 << 2 << 0 << 0 << 2 << M::Marcacao
            << "localizar retirar simulacao editarRetirar" << "marcar editar";
        QTest::newRow("movimento: registered worker")
            << Mv << 2 << 3 << 2 << 0 << 2 << 0 << 0 << M::Marcacao
            << "localizar marcar simulacao editarMarcar" << "marcar editar";
        // A participant is the one worker row offering both desmarcar and retirar.
        QTest::newRow("movimento: participating worker")
            << Mv << 2 << 11 << 2 << 0 << 1 << 1 << 0 << M::Desmarcacao
            << "localizar desmarcar retirar simulacao editarDesmarcar editarRetirar" << "desmarcar editar";
        QTest::newRow("movimento: closed worker")
            << Mv << 2 << 23 << 2 << 1 << 1 << 0 << 1 << M::Marcacao
            << "localizar retirar simulacao editarRetirar" << "marcar editar";
        // A collected worker gets the same commands in this tab as a closed one.
        QTest::newRow("movimento: collected worker")
            << Mv << 2 << 25 << 2 << 1 << 1 << 0 << 1 << M::Marcacao
            << "localizar retirar simulacao editarRetirar" << "marcar editar";
        // Here even localizar is off, so ligados is empty.
        QTest::newRow("movimento: pending change: no marking, no search")
            << Mv << 3 << 16 << 2 << 0 << 1 << 0 << 0 << M::Marcacao << "" << "marcar editar";
        // clang-format on
    }

    // This runs once per row of regras_data, with the values taken by column name.
    void regras() {
        QFETCH(int, aba);
        QFETCH(int, nivel);
        QFETCH(int, icone);
        QFETCH(int, trabalhadores);
        QFETCH(int, fechadosEmpresa);
        QFETCH(int, registrados);
        QFETCH(int, participantes);
        QFETCH(int, fechados);
        QFETCH(kdvl::TMenuArvore, menu);
        QFETCH(QString, ligados);
        QFETCH(QString, visiveis);
        // Only the fields from the table are set, and the rest keep their defaults.
        TContextoComandos c;
        c.aba = static_cast<TAba>(aba);
        c.nivel = nivel;
        c.icone = icone;
        c.trabalhadoresEmpresa = trabalhadores;
        c.fechadosEmpresa = fechadosEmpresa;
        c.registrados = registrados;
        c.participantes = participantes;
        c.fechados = fechados;
        const TEstadoComandos e = RegrasComandos(c);
        QCOMPARE(e.menu, menu);
        QCOMPARE(Ligados(e), ligados);
        QCOMPARE(Visiveis(e), visiveis);
        // These two must never both be enabled in any row, beyond what the listed strings show.
        if (e.editarMarcar.habilitado) QVERIFY(!e.editarRetirar.habilitado);
        // editarTodos is expected exactly at level 0, the root rows, whatever the tab or counts.
        QCOMPARE(e.editarTodos, nivel == 0);
    }
};

// Only a QCoreApplication is built, so no display is needed. The .moc include that follows is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(RegrasComandosTest)
#include "RegrasComandosTest.moc"
