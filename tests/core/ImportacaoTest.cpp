/*
 * Tests TImportacao's structure walk and its stage and progress reporting. PercorrerEstrutura
 * checks a list of lines against a TEstruturaRegistros table and returns the first TFalhaEstrutura
 * it finds, with its kind, line index and record type. Along the way it passes line indices to a
 * callback. TImportacaoTeste opens protected members to the tests, and TProgressoContado records
 * what the import reports through its Progresso pointer.
 */
#include "core/Importacao.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kdvl;

namespace {

// Keeps every stage number passed to MarcarEtapa in call order, and counts the AvancarProgresso
// calls while ignoring their flag.
class TProgressoContado : public TProgresso {
public:
    std::vector<int> Etapas;
    int Passos = 0;
    void MarcarEtapa(int etapa) override { Etapas.push_back(etapa); }
    void AvancarProgresso(bool) override { ++Passos; }
};

// The using declarations make these protected members public, so the tests can call them directly.
class TImportacaoTeste : public TImportacao {
public:
    using TImportacao::ConcluirEtapa;
    using TImportacao::IniciarEtapa;
    using TImportacao::PercorrerEstrutura;
};

// Header, establishments each with its workers, trailer; this table lets a
// worker be followed by a header, to show that the header is still unique.
const TEstruturaRegistros& Estrutura() {
    // Built once on first use and then shared by every test. The successor table lets 00 be
    // followed only by 10, 10 only by 40, 40 by any of the four types, and 90 by nothing.
    static const TEstruturaRegistros e(
        {"00", "10", "40"}, "90",
        {{{"00"}, {"10"}}, {{"10"}, {"40"}}, {{"40"}, {"00", "10", "40", "90"}}, {{"90"}, {}}});
    return e;
}

QStringList Linhas(std::initializer_list<const char*> tipos) {
    QStringList l;
    // Each line is a type code followed by the same fixed tail, so only the leading code differs
    // between lines.
    for (const char* t : tipos) l << QString::fromLatin1(t) + QStringLiteral("resto da linha");
    return l;
}

}  // namespace

// Leiaute faults carry index -1 and no type. The expected callback lists separate the kinds of
// fault: an unknown type stops the reporting before the faulty line, while a repeated header, an
// early trailer and a bad successor still have every line reported.
TEST(EstruturaRegistros, FirstFaultOfTheOrderOfTypes) {
    struct TCaso {
        const char* oQue;
        QStringList linhas;
        TFalhaEstrutura::TTipo falha;
        int indice;
        const char* tipo;
        std::vector<int> preenchidas;
    };
    const TCaso casos[] = {
        {"a clean file",
         Linhas({"00", "10", "40", "40", "10", "40", "90"}),
         TFalhaEstrutura::Nenhuma,
         -1,
         "",
         {0, 1, 2, 3, 4, 5, 6}},
        {"no more lines than the opening", Linhas({"00", "10", "40"}), TFalhaEstrutura::Leiaute, -1, "", {0}},
        {"no header: nothing summarised", Linhas({"10", "10", "40", "90"}), TFalhaEstrutura::Leiaute, -1, "", {}},
        {"the opening out of order", Linhas({"00", "40", "10", "90"}), TFalhaEstrutura::Leiaute, -1, "", {0}},
        {"no trailer at the end", Linhas({"00", "10", "40", "40"}), TFalhaEstrutura::Leiaute, -1, "", {0}},
        {"an unknown type",
         Linhas({"00", "10", "40", "55", "90"}),
         TFalhaEstrutura::TipoDesconhecido,
         3,
         "55",
         {0, 1, 2}},
        {"a second header",
         Linhas({"00", "10", "40", "00", "10", "40", "90"}),
         TFalhaEstrutura::Repetido,
         3,
         "00",
         {0, 1, 2, 3, 4, 5, 6}},
        {"a trailer before the end",
         Linhas({"00", "10", "40", "90", "40", "90"}),
         TFalhaEstrutura::ForaDoFim,
         3,
         "90",
         {0, 1, 2, 3, 4, 5}},
        {"a type that may not follow",
         Linhas({"00", "10", "40", "10", "10", "40", "90"}),
         TFalhaEstrutura::Sucessor,
         4,
         "10",
         {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.oQue);
        TImportacaoTeste imp;
        std::vector<int> preenchidas;
        const TFalhaEstrutura f = imp.PercorrerEstrutura(
            Estrutura(), c.linhas, [&](int i) { preenchidas.push_back(i); }, false);
        EXPECT_EQ(f.Tipo, c.falha);
        EXPECT_EQ(f.Indice, c.indice);
        EXPECT_EQ(f.TipoRegistro, QLatin1String(c.tipo));
        EXPECT_EQ(preenchidas, c.preenchidas);
    }
}

TEST(Importacao, StagesStepsAndCancellation) {
    const QStringList linhas = Linhas({"00", "10", "40", "40", "90"});
    TProgressoContado progresso;
    TImportacaoTeste imp;
    imp.Progresso = &progresso;
    imp.IniciarEtapa(TEtapaImportacao::Estrutura);
    // One step per line for the types, one more for the order when asked.
    EXPECT_EQ(imp.PercorrerEstrutura(
                     Estrutura(), linhas, [](int) {}, true)
                  .Tipo,
              TFalhaEstrutura::Nenhuma);
    EXPECT_EQ(progresso.Passos, 10);
    EXPECT_EQ(imp.PercorrerEstrutura(
                     Estrutura(), linhas, [](int) {}, false)
                  .Tipo,
              TFalhaEstrutura::Nenhuma);
    // The walk with the flag false adds only one step per line: 10 + 5 = 15.
    EXPECT_EQ(progresso.Passos, 15);
    imp.ConcluirEtapa(TEtapaImportacao::Estrutura);
    imp.IniciarEtapa(TEtapaImportacao::Arvore);
    imp.ConcluirEtapa(TEtapaImportacao::Arvore);
    // Four stage calls leave four entries in MarcarEtapa, in the order the calls were made.
    EXPECT_EQ(progresso.Etapas, (std::vector<int>{1, 5, 4, 8}));

    // Cancelling through the progress object is seen by the import, and a later walk returns
    // Cancelada before passing any line to the callback.
    progresso.Cancelar();
    EXPECT_TRUE(imp.Cancelado());
    int preenchidas = 0;
    EXPECT_EQ(imp.PercorrerEstrutura(
                     Estrutura(), linhas, [&](int) { ++preenchidas; }, true)
                  .Tipo,
              TFalhaEstrutura::Cancelada);
    EXPECT_EQ(preenchidas, 0);
    EXPECT_FALSE(TImportacaoTeste().Cancelado());  // no progress: nothing to cancel
}
