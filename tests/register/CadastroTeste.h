/*
 * A fixture on top of TBancoTeste for the worker and link tests. SetUp writes three employer rows
 * straight into SFGTBG02_EMPRESA. The link tests then save workers against those keys through
 * TTrabalhador::Incluir. PreencherValido fills a worker with fixed values, along with its link and
 * rescission. Incluir applies a test's change on top of that, saves the worker and returns the
 * link's key. Contar and Valor read the tables back with plain SQL, so the tests check what was
 * stored and not the entities' own view of it.
 */
#pragma once
// A small register for the worker and link tests: one establishment of each
// kind and a valid worker with a valid link, filled through the entities.
#include "BancoTeste.h"
#include "register/ChaveVinculo.h"
#include "core/Datas.h"
#include "register/Rescisao.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

#include <QDate>
#include <QStringList>

namespace kdvl::teste {

// Builds the program's date value for a calendar day through DataDeQDate, so tests can write dates
// as year, month and day.
inline double Dia(int ano, int mes, int dia) { return DataDeQDate(QDate(ano, mes, dia)); }

// The PIS check digit computed here, apart from the program's routine.
inline QString ComDVPis(const QString& base10) {
    // base10 must hold at least ten digits: only the first ten are weighted, and the check digit
    // is appended to the whole string.
    static const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += base10[i].digitValue() * pesos[i];
    // The digit is 11 minus the remainder, or 0 for a remainder of 0 or 1. For 1205641254 the
    // weighted sum is 149, and 149 mod 11 is 6, so the digit is 5.
    const int r = soma % 11;
    return base10 + QString::number(r < 2 ? 0 : 11 - r);
}

// Three distinct valid PIS numbers, so one test can hold several workers at the same employer.
inline const QString kPisA = ComDVPis(QStringLiteral("1205641254"));  // 12056412545
inline const QString kPisB = ComDVPis(QStringLiteral("1703218975"));
inline const QString kPisC = ComDVPis(QStringLiteral("2109876543"));
// Each registration matches a row SetUp inserts. kCnpj2 is a second CNPJ employer with the same
// FPAS, so the same PIS can have links at two employers.
inline constexpr qint64 kCnpj = 11222333000181LL;   // establishment, FPAS 515
inline constexpr qint64 kCei = 111111111118LL;      // domestic employer, FPAS 868
inline constexpr qint64 kCnpj2 = 191LL;             // 00000000000191, FPAS 515

// A worker of category 1 with a link that passes every rule.
inline void PreencherValido(TTrabalhador& t, const QString& pis = kPisA, qint64 inscricao = kCnpj, int categoria = 1) {
    t.Pis = pis;
    t.Nome = QStringLiteral("JOSE DA SILVA");
    t.Sexo = 1;
    t.GrauInstrucao = QStringLiteral("5");
    t.Ctps = QStringLiteral("1234567");
    t.SerieCtps = QStringLiteral("12345");
    t.DataNascimento = Dia(1980, 5, 10);
    t.Cpf = QStringLiteral("52998224725");
    TVinculo& v = t.Vinculo();
    // A CEI registration gets type 2 and any other gets type 1, matching the types SetUp gives the
    // same registrations.
    v.TipoInscricao = inscricao == kCei ? 2 : 1;
    v.Inscricao = inscricao;
    // The link keeps the PIS as a number and the worker keeps it as text. Both come from the same
    // argument, so worker and link agree.
    v.Pis = pis.toLongLong();
    v.Categoria = categoria;
    v.DataAdmissao = Dia(2015, 3, 2);
    v.DataOpcao = Dia(2015, 3, 2);
    v.DataMovimentacao = Dia(2023, 6, 15);
    v.CodigoMovimentacao = QStringLiteral("I1");
    v.CodigoSaque = QStringLiteral("01");
    v.Cbo = QStringLiteral("001111");
    v.AvisoPrevio = 1;
    v.DataInicioAviso = Dia(2023, 5, 16);
    v.HorasSemanais = 44;
    v.ReposicaoVaga = QStringLiteral("N");
    TRescisao& r = v.Rescisao();
    r.RemuneracaoAnterior = 3000;
    r.RemuneracaoRescisao = 1500.5;
    r.TipoPensao = QStringLiteral("N");
}

class TCadastroTeste : public TBancoTeste {
protected:
    void SetUp() override {
        // The base setup runs first, because the inserts below go through Db().
        TBancoTeste::SetUp();
        // The first and third rows share type 1 and FPAS 515 but differ in registration, which
        // gives two employers of the same kind.
        InserirEmpresa(1, kCnpj, 515, QStringLiteral("COMERCIO AA LTDA"));
        InserirEmpresa(2, kCei, 868, QStringLiteral("CASA DA FAMILIA"));
        InserirEmpresa(1, kCnpj2, 515, QStringLiteral("INDUSTRIA BB LTDA"));
    }

    void InserirEmpresa(int tipo, qint64 inscricao, int fpas, const QString& nome) {
        // Writes the row directly, with fixed UF, IBGE, simples and state 'E', without going
        // through TEmpresa's rules.
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, SG_UF, NU_IBGE, "
                                     "NU_INSS, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (%1, %2, 1, 'SP', 4711302, %3, '%4', 'E')")
                          .arg(tipo)
                          .arg(inscricao)
                          .arg(fpas)
                          .arg(nome));
    }

    // Saves a valid link changed by `mudar`.
    template <class F>
    TChaveVinculo Incluir(F mudar, const QString& pis = kPisA, qint64 inscricao = kCnpj, int categoria = 1) {
        TTrabalhador t;
        PreencherValido(t, pis, inscricao, categoria);
        mudar(t);
        // EXPECT rather than ASSERT: a refused insert is reported with its message code, and the
        // key is still returned so the test goes on.
        EXPECT_TRUE(t.Incluir()) << t.CodigoMensagem.toStdString();
        return t.Vinculo().Chave();
    }
    TChaveVinculo Incluir(const QString& pis = kPisA, qint64 inscricao = kCnpj, int categoria = 1) {
        // The change is a no-op, so this saves the worker exactly as PreencherValido fills it.
        return Incluir([](TTrabalhador&) {}, pis, inscricao, categoria);
    }

    int Contar(const QString& tabela, const QString& condicao = QString()) {
        // An empty condition counts the whole table. Otherwise the condition is appended after
        // WHERE as given, for example a key's Condicao().
        auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabela +
                                 (condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao));
        return ds->Campo(QStringLiteral("N")).Inteiro();
    }

    QString Valor(const QString& sql) {
        auto ds = Db().Consultar(sql);
        // Gives the first column of the first row as text, or a marker text when nothing is found,
        // so a comparison fails with a readable value.
        return ds->Quantidade() > 0 ? ds->Campo(0).Texto() : QStringLiteral("<nenhuma linha>");
    }
};

}  // namespace kdvl::teste
