// kdvl-cli worker show/save/delete: the worker form as text, with the
// screen's checks and codes.
#include "../register/CadastroTeste.h"

#include <QFile>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// A valid link of category 1 at the CNPJ establishment (the values of PreencherValido).
QStringList FormularioValido() {
    // The first five lines are the key fields in key order (type, inscription, PIS, category,
    // admission date), and the tests rely on that order: mid(0, 5) takes exactly the key and
    // removeAt(3) drops NU_CATEGORIA, so reordering or inserting lines here breaks both.
    return {
        QStringLiteral("NU_TIPO_INSO_EMPRA=1"),
        QStringLiteral("NU_INSCRICAO=%1").arg(kCnpj),
        QStringLiteral("NU_PIS=%1").arg(kPisA),
        QStringLiteral("NU_CATEGORIA=1"),
        QStringLiteral("DT_ADMISSAO_VINCULO=02/03/2015"),
        QStringLiteral("NO_EMPREGADO=JOSE DA SILVA"),
        QStringLiteral("IC_SEXO=1"),
        QStringLiteral("NU_GRAU_INSTRUCAO=5"),
        QStringLiteral("NU_INSCRICAO_CPF=52998224725"),
        QStringLiteral("CO_CBO=1111"),  // zero-filled to 001111
        QStringLiteral("NU_CTPS=1234567"),
        QStringLiteral("NU_SERIE_CTPS=12345"),
        QStringLiteral("DT_NASCIMENTO=10/05/1980"),
        QStringLiteral("DT_OPCAO=02/03/2015"),
        QStringLiteral("CO_MOVIMENTACAO=I1"),
        QStringLiteral("DT_MOVIMENTACAO_VINCULO=15/06/2023"),
        QStringLiteral("IC_AVISO_PREVIO=1"),
        QStringLiteral("DT_INICIO_AVISO_PRVO=16/05/2023"),
        QStringLiteral("QT_HORAS_TRBS_SMNA=44"),
        QStringLiteral("CO_SAQUE=01"),
        QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO=3000.00"),
        QStringLiteral("VR_REMUNERACAO_RESCISAO=1500,50"),
        QStringLiteral("IC_TIPO_PNSO_ALMNA=N"),
        QStringLiteral("NU_CONTRATO=contrato-de-vinte-car"),  // no loan: kept as typed, cut and upper-cased
    };
}

// Same five key values in the same order as the first five form lines, colon-separated; save
// prints it after its status word, and show and delete take it as their argument, so it must stay
// in step with FormularioValido.
QString ChaveValida() { return QStringLiteral("1:%1:%2:1:02/03/2015").arg(kCnpj).arg(kPisA); }

// Adds to TCadastroTeste the helpers that turn a list of NAME=value lines into a form file and
// read single fields back out of a command's printed lines.
class CliTrabalhador_ : public TCadastroTeste {
protected:
    // The returned TSaidaCli carries the exit code (codigo), the error text (erro) and the printed
    // output split into lines (linhas).
    TSaidaCli Executar(const QStringList& args) { return ExecutarCli(args); }

    // Writes the form with `linhas` replacing the lines of the same names.
    QString Formulario(const QStringList& trocas = {}, const QStringList& base = FormularioValido()) {
        // Each entry of trocas is matched by its name, the text before the first '='; a match
        // overwrites every base line of that name, otherwise the entry is appended, e.g.
        // "IC_SEXO=0" replaces "IC_SEXO=1" while "NU_AGENCIA_CONTA=1234" is added as a new line.
        QStringList linhas = base;
        for (const QString& troca : trocas) {
            const QString nome = troca.section(u'=', 0, 0);
            bool trocada = false;
            // The comma operator keeps both the overwrite and the flag under the single if, so a
            // name present twice in the base would have both lines replaced.
            for (QString& l : linhas)
                if (l.section(u'=', 0, 0) == nome) l = troca, trocada = true;
            if (!trocada) linhas << troca;
        }
        // Every call writes the same file name, so the returned path holds only the latest form;
        // each save must run before Formulario is called again.
        const QString caminho = Pasta() + QStringLiteral("/formulario.txt");
        QFile f(caminho);
        // EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning void;
        // a failed open still returns the path and the command then reports its own error.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Lines are joined with '\n' and the last has no line end, so the command must accept a
        // final line without one.
        f.write(linhas.join(u'\n').toUtf8());
        return caminho;
    }

    // Returns the value of the first output line starting with "NAME=", e.g. "CO_CBO=001111" gives
    // "001111"; the '=' in the prefix keeps NU_PIS from matching a longer name, and "<ausente>"
    // keeps a missing field apart from one printed empty.
    QString Linha(const TSaidaCli& s, const QString& nome) {
        for (const QString& l : s.linhas)
            if (l.startsWith(nome + u'=')) return l.mid(nome.size() + 1);
        return QStringLiteral("<ausente>");
    }
};

}  // namespace

// The steps depend on each other: the update and delete act on the link inserted first, and the
// final show proves the delete.
TEST_F(CliTrabalhador_, InsertShowUpdateAndDelete) {
    const TSaidaCli incluido = Executar({QStringLiteral("worker"), QStringLiteral("save"), Formulario()});
    ASSERT_EQ(incluido.codigo, 0) << incluido.erro.toStdString();
    // A save whose key is not yet stored reports "incluido" plus the key, as one tab-separated
    // line.
    EXPECT_EQ(incluido.linhas, QStringList{QStringLiteral("incluido\t") + ChaveValida()});

    // show lists the stored fields as NAME=value lines, the same shape save reads.
    const TSaidaCli visto = Executar({QStringLiteral("worker"), QStringLiteral("show"), ChaveValida()});
    ASSERT_EQ(visto.codigo, 0) << visto.erro.toStdString();
    EXPECT_EQ(Linha(visto, QStringLiteral("NO_EMPREGADO")), QStringLiteral("JOSE DA SILVA"));
    // Show prints normalised values: "1111" comes back zero-filled to six digits, and the comma in
    // "1500,50" comes back as a point.
    EXPECT_EQ(Linha(visto, QStringLiteral("CO_CBO")), QStringLiteral("001111"));
    EXPECT_EQ(Linha(visto, QStringLiteral("DT_MOVIMENTACAO_VINCULO")), QStringLiteral("15/06/2023"));
    EXPECT_EQ(Linha(visto, QStringLiteral("VR_REMUNERACAO_RESCISAO")), QStringLiteral("1500.50"));
    // "contrato-de-vinte-car" is upper-cased and cut to its first 15 characters, giving
    // "CONTRATO-DE-VIN".
    EXPECT_EQ(Linha(visto, QStringLiteral("NU_CONTRATO")), QStringLiteral("CONTRATO-DE-VIN"));
    // Fields the form never gave are still printed, with stored defaults ("N", an empty date,
    // "0"); DT_DISSIDIO present but empty yields QString(), not "<ausente>".
    EXPECT_EQ(Linha(visto, QStringLiteral("IC_ORIGEM_SALDO_RESCISORIO")), QStringLiteral("N"));
    EXPECT_EQ(Linha(visto, QStringLiteral("DT_DISSIDIO")), QString());
    EXPECT_EQ(Linha(visto, QStringLiteral("IC_ESTADO_MOVIMENTO")), QStringLiteral("0"));

    // What show prints saves back unchanged; a form of the key and one field changes only that field.
    const QString copia = Pasta() + QStringLiteral("/copia.txt");
    {
        // The inner braces close the file before save reads it.
        QFile f(copia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(visto.linhas.join(u'\n').toUtf8());
    }
    const TSaidaCli igual = Executar({QStringLiteral("worker"), QStringLiteral("save"), copia});
    ASSERT_EQ(igual.codigo, 0) << igual.erro.toStdString();
    // The same key now exists, so save reports "alterado" instead of "incluido".
    EXPECT_EQ(igual.linhas, QStringList{QStringLiteral("alterado\t") + ChaveValida()});
    // A round trip through show and save leaves every printed line identical.
    EXPECT_EQ(Executar({QStringLiteral("worker"), QStringLiteral("show"), ChaveValida()}).linhas, visto.linhas);

    // The base here is just the five key lines plus a new name, with no replacements; any field
    // the form leaves out keeps its stored value.
    const QString chaveENome = Formulario({}, {FormularioValido().mid(0, 5) << QStringLiteral("NO_EMPREGADO=MARIA DA SILVA")});
    const TSaidaCli alterado = Executar({QStringLiteral("worker"), QStringLiteral("save"), chaveENome});
    ASSERT_EQ(alterado.codigo, 0) << alterado.erro.toStdString();
    const TSaidaCli depois = Executar({QStringLiteral("worker"), QStringLiteral("show"), ChaveValida()});
    EXPECT_EQ(Linha(depois, QStringLiteral("NO_EMPREGADO")), QStringLiteral("MARIA DA SILVA"));
    // NU_CTPS was absent from the partial form and keeps the value from the first save.
    EXPECT_EQ(Linha(depois, QStringLiteral("NU_CTPS")), QStringLiteral("1234567"));
    // An update of an existing key adds no second link row.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 1);

    const TSaidaCli excluido = Executar({QStringLiteral("worker"), QStringLiteral("delete"), ChaveValida()});
    ASSERT_EQ(excluido.codigo, 0) << excluido.erro.toStdString();
    EXPECT_EQ(excluido.linhas, QStringList{QStringLiteral("excluido\t") + ChaveValida()});
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
    // Deleting the link also removed the employee row, since this was the employee's only link,
    // and the termination information row.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 0);  // its only link
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO")), 0);

    // A key that is not stored gives exit code 1 with "não encontrado" in the error, for show and
    // for delete alike.
    const TSaidaCli ausente = Executar({QStringLiteral("worker"), QStringLiteral("show"), ChaveValida()});
    EXPECT_EQ(ausente.codigo, 1);
    EXPECT_TRUE(ausente.erro.contains(QStringLiteral("não encontrado"))) << ausente.erro.toStdString();
    EXPECT_EQ(Executar({QStringLiteral("worker"), QStringLiteral("delete"), ChaveValida()}).codigo, 1);
}

// Each bad field is refused with the screen's code and the field the screen
// would focus; nothing is written.
TEST_F(CliTrabalhador_, BadFieldsGiveTheScreensCodeAndField) {
    // campo is the field named in parentheses at the end of the error, which can differ from the
    // field changed, e.g. a late birth date names DT_ADMISSAO_VINCULO.
    struct TCaso {
        const char* nome;
        QStringList trocas;
        const char* codigo;
        const char* campo;
    };
    const TCaso casos[] = {
        {"fake PIS", {QStringLiteral("NU_PIS=12345678900")}, "0109", "NU_PIS"},
        {"CPF check digit", {QStringLiteral("NU_INSCRICAO_CPF=52998224726")}, "0038", "NU_INSCRICAO_CPF"},
        {"I4 outside category 6 focuses the movement", {QStringLiteral("CO_MOVIMENTACAO=I4")}, "0406", "CO_MOVIMENTACAO"},
        {"name with a digit", {QStringLiteral("NO_EMPREGADO=JOSE 2")}, "0093", "NO_EMPREGADO"},
        {"no sex", {QStringLiteral("IC_SEXO=0")}, "0121", "IC_SEXO"},
        {"one-digit work card", {QStringLiteral("NU_CTPS=5")}, "0099", "NU_CTPS"},
        {"no birth date", {QStringLiteral("DT_NASCIMENTO=")}, "0329", "DT_NASCIMENTO"},
        {"impossible birth date", {QStringLiteral("DT_NASCIMENTO=31/02/1980")}, "0055", "DT_NASCIMENTO"},
        {"born after admission", {QStringLiteral("DT_NASCIMENTO=03/03/2015")}, "0044", "DT_ADMISSAO_VINCULO"},
        {"option after an admission since 1988", {QStringLiteral("DT_OPCAO=03/03/2015")}, "0056", "DT_OPCAO"},
        {"no movement date", {QStringLiteral("DT_MOVIMENTACAO_VINCULO=")}, "0050", "DT_MOVIMENTACAO_VINCULO"},
        {"I5 before its start", {QStringLiteral("CO_MOVIMENTACAO=I5"), QStringLiteral("DT_MOVIMENTACAO_VINCULO=10/11/2017")},
         "0509", "CO_MOVIMENTACAO"},
        {"no hours", {QStringLiteral("QT_HORAS_TRBS_SMNA=0")}, "0111", "QT_HORAS_TRBS_SMNA"},
        {"short bank", {QStringLiteral("NU_BANCO_CONTA=1"), QStringLiteral("NU_AGENCIA_CONTA=1234"),
                        QStringLiteral("NU_CONTA_BANCARIA=5678")}, "0032", "NU_BANCO_CONTA"},
        {"branch without a bank focuses the bank", {QStringLiteral("NU_AGENCIA_CONTA=1234")}, "0031", "NU_BANCO_CONTA"},
        {"unreadable dissidio date", {QStringLiteral("DT_DISSIDIO=40/13/2023")}, "0048", "DT_DISSIDIO"},
        {"dissidio value without a date", {QStringLiteral("VR_DISSIDIO=10.00")}, "0191", "VR_DISSIDIO"},
        {"loan without an institution", {QStringLiteral("IC_CONSIGNADO=S")}, "0495", "CO_INSTITUICAO_CNSGTRA"},
        {"job replacement without PNE answer", {QStringLiteral("IC_REPOSICAO_VAGAS=S")}, "0496", "IC_VAGA_PNE"},
        {"replacement with a short recruiter phone",
         {QStringLiteral("IC_REPOSICAO_VAGAS=S"), QStringLiteral("IC_VAGA_PNE=N"), QStringLiteral("IC_APP_EN_NORVA=S"),
          QStringLiteral("CO_CBO_REPOSICAO=1111"), QStringLiteral("NU_DDD_TEL_RCTDOR=11"), QStringLiteral("NU_TEL_RCTDOR=1234567")},
         "0501", "NU_TEL_RCTDOR"},
        {"no values at all",
         {QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO=0"), QStringLiteral("VR_REMUNERACAO_RESCISAO=0")},
         "0225", "VR_REMUNERACAO_ANTERIOR_RSCSO"},
    };
    // Every case starts from the full valid form with only its own replacements, so each error
    // comes from the one rule under test.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TSaidaCli s = Executar({QStringLiteral("worker"), QStringLiteral("save"), Formulario(c.trocas)});
        EXPECT_EQ(s.codigo, 1);
        // Refusals are formatted "<code> - <text> (<field>)"; exit code 1 marks a rule of the
        // form, unlike 2 for a form that cannot be read.
        EXPECT_TRUE(s.erro.startsWith(QLatin1String(c.codigo) + QStringLiteral(" - "))) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.endsWith(QStringLiteral("(%1)").arg(QLatin1String(c.campo)))) << s.erro.toStdString();
        // The checks run after each case against the same database, so any case that wrote a link
        // or employee row fails here and at every later case.
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 0);
    }
}

// Exit code 2 marks input that cannot be read as a form or a command, before any field rule is
// checked.
TEST_F(CliTrabalhador_, FormsThatAreNotFormsAreUsageErrors) {
    struct TCaso {
        const char* nome;
        QStringList base;
    };
    // Index 3 is NU_CATEGORIA only because of the line order in FormularioValido.
    QStringList semChave = FormularioValido();
    semChave.removeAt(3);  // NU_CATEGORIA
    // The extra lines go into the base and not into trocas, because Formulario would replace the
    // existing IC_SEXO line instead of repeating it.
    const TCaso casos[] = {
        {"unknown field", FormularioValido() << QStringLiteral("NU_QUALQUER=1")},
        {"line without =", FormularioValido() << QStringLiteral("JOSE")},
        {"repeated field", FormularioValido() << QStringLiteral("IC_SEXO=2")},
        {"letters in a number", FormularioValido() << QStringLiteral("NU_DDD_CELULAR=ab")},
        {"money that is not money", FormularioValido() << QStringLiteral("VR_PENSAO_ALMNA=1e400")},
        {"a key field missing", semChave},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TSaidaCli s = Executar({QStringLiteral("worker"), QStringLiteral("save"), Formulario({}, c.base)});
        EXPECT_EQ(s.codigo, 2) << s.erro.toStdString();
        EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
    }
    // A key of three parts instead of five is a usage error, not "not found".
    EXPECT_EQ(Executar({QStringLiteral("worker"), QStringLiteral("show"), QStringLiteral("1:2:3")}).codigo, 2);
    // An unknown worker subcommand also exits with 2.
    EXPECT_EQ(Executar({QStringLiteral("worker"), QStringLiteral("rename")}).codigo, 2);
}

// A dissídio date replaces the link's balance complements: the command deletes them only when told.
TEST_F(CliTrabalhador_, DissidioOverComplementsNeedsTheFlag) {
    Incluir();
    // The complement row uses the same five key values as ChaveValida, so it belongs to the link
    // just inserted.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, "
                                 "VR_DEPOSITO) VALUES (1, %1, %2, 1, '2015-03-02', 1, 2022, 5, 1000, 80)")
                      .arg(kCnpj)
                      .arg(kPisA));
    // The deposit total on the termination row matches the complement's VR_DEPOSITO of 80, so
    // clearing the complements must also bring it to 0.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 80"));
    // Both remuneration values are zeroed, so the dissídio is the only value on the form.
    const QStringList dissidio{QStringLiteral("DT_DISSIDIO=01/07/2023"), QStringLiteral("VR_DISSIDIO=100.00"),
                               QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO=0"), QStringLiteral("VR_REMUNERACAO_RESCISAO=0")};
    // Without the flag, save refuses with 0371 and the complement row stays.
    const TSaidaCli recusado = Executar({QStringLiteral("worker"), QStringLiteral("save"), Formulario(dissidio)});
    EXPECT_EQ(recusado.codigo, 1);
    EXPECT_TRUE(recusado.erro.startsWith(QStringLiteral("0371 - "))) << recusado.erro.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO")), 1);

    // The trailing --delete-complements flag lets the same form through and removes the
    // complements in the same save.
    const TSaidaCli aceito = Executar(
        {QStringLiteral("worker"), QStringLiteral("save"), Formulario(dissidio), QStringLiteral("--delete-complements")});
    ASSERT_EQ(aceito.codigo, 0) << aceito.erro.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO")), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_DEPOSITO_CMPLO_SALDO FROM SFGTBG06_INFORMACAO_RESCISAO")).toDouble(), 0.0);
    // Only the first ten characters, the date, are compared, leaving out anything the stored value
    // carries after it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DT_DISSIDIO FROM SFGTBG06_INFORMACAO_RESCISAO")).left(10),
              QStringLiteral("01/07/2023"));
}

// A closed link keeps the values it was closed with: it is not changed, only deleted.
TEST_F(CliTrabalhador_, AClosedLinkIsNotChanged) {
    Incluir();
    // State 2 on the link row is what makes it closed for this test.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2"));
    // Any change to a closed link is refused with 0690, and the stored name is left as it was.
    const TSaidaCli s = Executar({QStringLiteral("worker"), QStringLiteral("save"), Formulario({QStringLiteral("NO_EMPREGADO=OUTRO NOME")})});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0690 - "))) << s.erro.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO")), QStringLiteral("JOSE DA SILVA"));
    // Delete is still allowed on a closed link.
    EXPECT_EQ(Executar({QStringLiteral("worker"), QStringLiteral("delete"), ChaveValida()}).codigo, 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
}

// Without accounts at the bank, the balance given is the employer's (origin 'E'), and it counts as a value.
TEST_F(CliTrabalhador_, TheEmployersBalanceWithoutAccounts) {
    // Unlike the "no values at all" case, which fails with 0225, a balance of "500,00" with both
    // remunerations at zero counts as a value and the save succeeds.
    const TSaidaCli s = Executar({QStringLiteral("worker"), QStringLiteral("save"),
                                  Formulario({QStringLiteral("VR_REMUNERACAO_ANTERIOR_RSCSO=0"), QStringLiteral("VR_REMUNERACAO_RESCISAO=0"),
                                              QStringLiteral("VR_SALDO_RESCISORIO=500,00")})});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    const TSaidaCli visto = Executar({QStringLiteral("worker"), QStringLiteral("show"), ChaveValida()});
    EXPECT_EQ(Linha(visto, QStringLiteral("VR_SALDO_RESCISORIO")), QStringLiteral("500.00"));
    // The balance came from the form and not from bank accounts, so its origin is stored as 'E'.
    EXPECT_EQ(Linha(visto, QStringLiteral("IC_ORIGEM_SALDO_RESCISORIO")), QStringLiteral("E"));
}
