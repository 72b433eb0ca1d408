/*
 * Generates a fixed-width payroll file of made-up establishments and workers, optionally with
 * named faults, for tests and the demo. GerarFolha checks the options and loads the reference
 * tables once from SQL inserts in the resources. It then draws establishments and their workers
 * from one seeded TAleatorio, applies the data faults, and writes header, establishment, worker
 * and complement lines through the layout writers. Finally it applies the line faults and encodes
 * each line as Windows-1252. All values come from that one generator in a fixed order, so the same
 * options give the same bytes; adding or moving a draw changes every value after it.
 */
#include "tools/GeradorFolha.h"

#include "core/Negocio.h"
#include "core/Utilitarios.h"
#include "core/Win1252.h"
#include "exchange/LeiauteFolha.h"
#include "exchange/Registro.h"
#include "exchange/RegrasFolha.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <vector>

namespace kdvl {
namespace {

// ---- deterministic random numbers (the same on every machine) ----

class TAleatorio {
public:
    // The seed is spread by a multiply and an add, so a seed of 0 still starts from a nonzero
    // state.
    explicit TAleatorio(quint64 semente) : estado_(semente * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // Each call advances the state by a fixed odd step and scrambles a copy with xor-shifts and
    // multiplications. It uses only 64-bit integer arithmetic, so the sequence is the same on
    // every platform.
    quint64 Proximo() {
        quint64 z = (estado_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [a, b].
    qint64 Entre(qint64 a, qint64 b) { return a + static_cast<qint64>(Proximo() % static_cast<quint64>(b - a + 1)); }
    // True with a chance of percentual out of 100: a value of 0 never, 100 always. Entre takes the
    // 64-bit value modulo b - a + 1, so it needs b >= a.
    bool Chance(int percentual) { return Entre(1, 100) <= percentual; }
    // Picks one element at random. The list must not be empty, since Entre(0, -1) would take a
    // modulo of zero.
    template <typename T>
    const T& Um(const std::vector<T>& lista) { return lista[static_cast<size_t>(Entre(0, static_cast<qint64>(lista.size()) - 1))]; }
    // Draws each of the n digits separately, so leading zeros and all-equal strings can occur.
    // Callers that must avoid them filter the result.
    QString Digitos(int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QChar(u'0' + static_cast<char16_t>(Entre(0, 9)));
        return s;
    }

private:
    quint64 estado_;
};

// ---- reference tables as shipped ----

struct TReferenciasGerador {
    // Holds only categories that have an entry in combinacoes, so a category drawn from this list
    // always has a combination to choose from.
    std::vector<int> categorias;  // with at least one withdrawal combination
    std::vector<QString> cbos;
    std::vector<int> graus;
    std::vector<QString> ufs;
    std::vector<QString> fpas;     // usable by an ordinary establishment
    std::vector<int> simples;      // usable with those
    std::vector<QString> cnaes;
    // Keyed by the category column of the withdrawal table. Each value keeps the withdrawal and
    // movement codes in table order, and front() is the fallback combination.
    QHash<int, std::vector<std::pair<QString, QString>>> combinacoes;  // category -> (withdrawal, movement)
};

// Parses the values of a one-line SQL INSERT. It splits the text between the first '(' after
// VALUES and the last ')' at commas outside single quotes; a doubled quote inside quotes becomes
// one quote, the quotes themselves are dropped, and each value is trimmed. Example: VALUES
// ('A''B', 12) gives A'B and 12. Without VALUES or the parentheses the list is empty; an empty
// body gives one empty value.
QStringList ValoresInsert(const QString& linha) {
    QStringList valores;
    const qsizetype inicio = linha.indexOf(QStringLiteral("VALUES"));
    if (inicio < 0) return valores;
    const qsizetype abre = linha.indexOf(u'(', inicio);
    const qsizetype fecha = linha.lastIndexOf(u')');
    if (abre < 0 || fecha <= abre) return valores;
    const QString corpo = linha.mid(abre + 1, fecha - abre - 1);
    QString atual;
    bool aspas = false;
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo[i];
        if (c == u'\'') {
            if (aspas && i + 1 < corpo.size() && corpo[i + 1] == u'\'') {
                atual += u'\'';
                ++i;
            } else {
                aspas = !aspas;
            }
        } else if (c == u',' && !aspas) {
            valores << atual.trimmed();
            atual.clear();
        } else {
            atual += c;
        }
    }
    valores << atual.trimmed();
    return valores;
}

// Built once, on first use, as a function-local static. If initialisation throws, the language
// tries it again on the next call.
const TReferenciasGerador& Referencias() {
    static const TReferenciasGerador r = [] {
        TReferenciasGerador x;
        // Read first, so the category loop below can keep only categories that have combinations.
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT23_SAQUE_MVMNO_CATEGORIA")))
            if (l.size() >= 3) x.combinacoes[l[2].toInt()].push_back({l[0], l[1]});
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT04_CATEGORIA_EMPREGADO")))
            if (!l.isEmpty() && x.combinacoes.contains(l[0].toInt())) x.categorias.push_back(l[0].toInt());
        // Leaves the domestic CBO out of the pool, so only category 6 workers carry it, set
        // explicitly in NovoTrabalhador.
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT05_OCUPACAO_NIVEL_4")))
            if (!l.isEmpty() && l[0] != CboDomestico()) x.cbos.push_back(l[0]);
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT09_TIPO_GRAU_INSTRUCAO")))
            if (!l.isEmpty()) x.graus.push_back(l[0].toInt());
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT08_UNIDADE_FEDERACAO")))
            if (!l.isEmpty()) x.ufs.push_back(l[0]);
        // FPAS and SIMPLES that hold together for any establishment: 868 is the
        // domestic employer's, 582 and 639 and the option 4 have rules of their own.
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT01_FPAS")))
            if (!l.isEmpty() && l[0] != u"868" && l[0] != u"582" && l[0] != u"639") x.fpas.push_back(l[0]);
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT02_TIPO_OPCAO_SIMPLES")))
            if (!l.isEmpty() && l[0] != u"4") x.simples.push_back(l[0].toInt());
        // Pads CNAE codes with zeros on the left to seven digits, e.g. 111301 becomes 0111301.
        for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT03_ATIVIDADE_CNAE_NIVEL_5")))
            if (!l.isEmpty()) x.cnaes.push_back(l[0].rightJustified(7, u'0'));
        // Each pool is later used through Um, which needs a non-empty list, so an incomplete
        // resource set fails here instead.
        if (x.categorias.empty() || x.cbos.empty() || x.graus.empty() || x.ufs.empty() || x.fpas.empty() || x.simples.empty() ||
            x.cnaes.empty())
            throw EFalha(QStringLiteral("Tabelas de referência incompletas para gerar a folha."));
        return x;
    }();
    return r;
}

// ---- the register to write ----

struct TComplementoGer {
    int numero = 1;                               // 43 -> 1, 44 -> 2, 45 -> 3
    std::vector<std::pair<int, qint64>> pares;    // yyyymm, pay in cents (14 at most)
};

struct TTrabalhadorGer {
    QString pis, nome, cpf, ctps, serie;
    // Dates default to DataNula and amounts to 0. The line writers receive these as they are for
    // every field the draw leaves unset.
    int sexo = 1, grau = 1, categoria = 1, aviso = 1, horas = 44, tipoTomador = 0;
    double nascimento = DataNula, admissao = DataNula, opcao = DataNula, movimentacao = DataNula, inicioAviso = DataNula,
           dissidio = DataNula;
    QString cbo, movimento, saque, reposicao = QStringLiteral("N"), tipoPensao = QStringLiteral("N");
    qint64 inscricaoTomador = 0, valorDissidio = 0, remuneracaoAnterior = 0, remuneracaoRescisao = 0, avisoIndenizado = 0,
           saldo = 0, percentualPensao = 0, valorPensao = 0;
    QString banco, agencia, conta;
    std::vector<TComplementoGer> complementos;
};

struct TEmpresaGer {
    int tipo = 1;
    QString inscricao;  // 14 digits
    QString razao, logradouro, bairro, cep, cidade, uf, ddd, telefone, cnae, fpas;
    int simples = 1;
    bool domestica = false;
    std::vector<TTrabalhadorGer> trabalhadores;
    // Sort and uniqueness key: type times 10^14 plus the inscription, so every type 1
    // establishment orders before every type 2 one. Example: type 2 with inscription
    // 00000123456789 gives 200000123456789.
    qint64 Chave() const { return tipo * 100000000000000LL + inscricao.toLongLong(); }
};

const std::vector<QString> kPrenomes{
    QStringLiteral("ANA"),     QStringLiteral("BRUNO"),    QStringLiteral("CARLOS"),  QStringLiteral("DANIELA"),
    QStringLiteral("EDUARDO"), QStringLiteral("FERNANDA"), QStringLiteral("GABRIEL"), QStringLiteral("HELENA"),
    QStringLiteral("IGOR"),    QStringLiteral("JULIANA"),  QStringLiteral("LUCAS"),   QStringLiteral("MARIANA"),
    QStringLiteral("NICOLAS"), QStringLiteral("OLIVIA"),   QStringLiteral("PAULO"),   QStringLiteral("RAFAELA"),
    QStringLiteral("SERGIO"),  QStringLiteral("TATIANA"),  QStringLiteral("VITOR"),   QStringLiteral("YASMIN"),
};
const std::vector<QString> kSobrenomes{
    QStringLiteral("SILVA"),    QStringLiteral("SANTOS"),   QStringLiteral("OLIVEIRA"),  QStringLiteral("SOUZA"),
    QStringLiteral("RODRIGUES"), QStringLiteral("FERREIRA"), QStringLiteral("ALVES"),    QStringLiteral("PEREIRA"),
    QStringLiteral("LIMA"),     QStringLiteral("GOMES"),    QStringLiteral("COSTA"),     QStringLiteral("RIBEIRO"),
    QStringLiteral("MARTINS"),  QStringLiteral("CARVALHO"), QStringLiteral("ALMEIDA"),   QStringLiteral("LOPES"),
    QStringLiteral("SOARES"),   QStringLiteral("FERNANDES"), QStringLiteral("VIEIRA"),   QStringLiteral("BARBOSA"),
};
const std::vector<QString> kRamos{
    QStringLiteral("COMERCIO"), QStringLiteral("SERVICOS"), QStringLiteral("INDUSTRIA"), QStringLiteral("TRANSPORTES"),
    QStringLiteral("ALIMENTOS"), QStringLiteral("CONSTRUCOES"), QStringLiteral("TECNOLOGIA"), QStringLiteral("CONFECCOES"),
};
const std::vector<QString> kRuas{
    QStringLiteral("RUA DAS FLORES"), QStringLiteral("AVENIDA BRASIL"), QStringLiteral("RUA SETE DE SETEMBRO"),
    QStringLiteral("RUA DO COMERCIO"), QStringLiteral("AVENIDA CENTRAL"), QStringLiteral("RUA DOS PINHEIROS"),
};
const std::vector<QString> kBairros{QStringLiteral("CENTRO"), QStringLiteral("JARDIM AMERICA"), QStringLiteral("VILA NOVA"),
                                    QStringLiteral("BOA VISTA"), QStringLiteral("SANTA CRUZ")};
const std::vector<QString> kCidades{QStringLiteral("SAO PAULO"), QStringLiteral("CAMPINAS"), QStringLiteral("CURITIBA"),
                                    QStringLiteral("BELO HORIZONTE"), QStringLiteral("RECIFE"), QStringLiteral("GOIANIA")};
const std::vector<QString> kBancos{QStringLiteral("001"), QStringLiteral("033"), QStringLiteral("104"), QStringLiteral("237"),
                                   QStringLiteral("341")};

// Dates use the register's day-number form; Dia converts back to QDate.
double Data(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }
QDate Dia(double d) { return QDateDeData(d); }
// Year and month packed as yyyymm, e.g. year 2020 and month 3 give 202003.
int AnoMes(double d) { return Dia(d).year() * 100 + Dia(d).month(); }
// Counts months from year zero with months indexed 0 to 11, adds the offset and splits back, so
// the year carries in both directions. Example: 202401 with -1 gives a total of 24287 = 2023*12 +
// 11, hence 202312.
int AnoMesMais(int anoMes, int meses) {
    const int total = (anoMes / 100) * 12 + (anoMes % 100 - 1) + meses;
    return (total / 12) * 100 + total % 12 + 1;
}

// Returns a whole day between inicio and fim, both inclusive; the cast drops fractions. When the
// bounds cross it returns inicio, so the caller's lower bound wins.
double DataEntre(TAleatorio& a, double inicio, double fim) {
    if (fim < inicio) return inicio;
    return static_cast<double>(a.Entre(static_cast<qint64>(inicio), static_cast<qint64>(fim)));
}

// Five digits from 10000 upward plus three more, redrawn until ValidarCEP accepts; the loop ends
// only on an accepted value.
QString Cep(TAleatorio& a) {
    for (;;) {
        const QString c = QString::number(a.Entre(10000, 99999)) + a.Digitos(3);
        if (Utilitarios.ValidarCEP(c)) return c;
    }
}

// Eight digits, the first from 2 to 9.
QString Telefone(TAleatorio& a) { return QString::number(a.Entre(2, 9)) + a.Digitos(7); }

QString NomePessoa(TAleatorio& a) {
    return a.Um(kPrenomes) + u' ' + a.Um(kSobrenomes) + u' ' + a.Um(kSobrenomes);
}

// Redraws until the string is neither zero nor made of a single repeated digit. It is used for the
// CTPS, series, agency and account numbers and the CNPJ base.
QString DigitosSemRepeticao(TAleatorio& a, int n) {
    for (;;) {
        QString s = a.Digitos(n);
        if (s.toLongLong() != 0 && !Utilitarios.CaracteresIguais(s)) return s;
    }
}

// Eight non-repeating random digits plus 0001, completed with two check digits.
QString NovoCnpj(TAleatorio& a) { return CompletarCnpj(DigitosSemRepeticao(a, 8) + QStringLiteral("0001")); }
// A leading digit from 1 to 9 plus ten more, completed with one check digit. CompletarCei pads the
// result to 14 characters.
QString NovoCei(TAleatorio& a) { return CompletarCei(QString::number(a.Entre(1, 9)) + a.Digitos(10)); }

// Draws ten digits in 1000000001..2999999999 and adds the check digit. It redraws two fixed
// numbers, all-equal strings and any PIS already in usados, then records the one it returns. This
// keeps PIS numbers distinct for every worker drawn with the same set.
QString NovoPis(TAleatorio& a, QSet<QString>& usados) {
    for (;;) {
        const QString pis = CompletarPis(QString::number(a.Entre(1000000001LL, 2999999999LL)));
        if (pis != u"19999999991" && pis != u"12345678900" && !Utilitarios.CaracteresIguais(pis) && !usados.contains(pis)) {
            usados.insert(pis);
            return pis;
        }
    }
}

// Only the nine base digits are checked for repetition; CompletarCpf then adds the two check
// digits.
QString NovoCpf(TAleatorio& a) {
    for (;;) {
        const QString nove = a.Digitos(9);
        if (!Utilitarios.CaracteresIguais(nove)) return CompletarCpf(nove);
    }
}

// One worker whose every field holds with the register's rules.
TTrabalhadorGer NovoTrabalhador(TAleatorio& a, const TReferenciasGerador& ref, const TEmpresaGer& e, const TOpcoesGeradorFolha& o,
                                int percentualComplementos, QSet<QString>& pisUsados) {
    const double recolhimento = o.DataRecolhimento;
    TTrabalhadorGer t;
    t.pis = NovoPis(a, pisUsados);
    t.nome = NomePessoa(a);
    t.sexo = static_cast<int>(a.Entre(1, 2));
    t.grau = a.Um(ref.graus);
    if (e.domestica) {
        // Domestic establishments hold only category 6 workers, who get the domestic CBO below.
        t.categoria = 6;
    } else {
        // Mostly employees; every other category with its own withdrawal rules.
        const int sorteio = static_cast<int>(a.Entre(1, 100));
        // The 1..100 draw maps as follows: 1-70 gives 1, 71-80 gives 4, 81-90 gives 7, 91-95 gives
        // 3, 96-100 gives 5. A category missing from the reference list becomes 1.
        const int desejada = sorteio <= 70 ? 1 : sorteio <= 80 ? 4 : sorteio <= 90 ? 7 : sorteio <= 95 ? 3 : 5;
        t.categoria = std::find(ref.categorias.begin(), ref.categorias.end(), desejada) != ref.categorias.end() ? desejada : 1;
    }
    t.cbo = t.categoria == 6 ? CboDomestico() : a.Um(ref.cbos);
    // One of four weekly hour counts, each equally likely.
    t.horas = static_cast<int>(std::vector<int>{44, 40, 36, 30}[static_cast<size_t>(a.Entre(0, 3))]);

    // Movement and withdrawal from the combinations of the category; I5 and I6
    // exist since 11/11/2017.
    const auto& combos = ref.combinacoes[t.categoria];
    const double reforma = Data(2017, 11, 11);
    std::pair<QString, QString> combo;
    // Up to 20 draws to avoid I5 and I6 when the payment date minus 30 days is before the reform.
    // If all 20 draws hit them, the category's first combination is taken.
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        combo = a.Um(combos);
        if ((combo.second == u"I5" || combo.second == u"I6") && recolhimento - 30 < reforma) continue;
        break;
    }
    if ((combo.second == u"I5" || combo.second == u"I6") && recolhimento - 30 < reforma) combo = combos.front();
    t.saque = combo.first;
    t.movimento = combo.second;
    const bool i3 = t.movimento == u"I3";

    // Dates: movement before the payment date, admission some months or years
    // before it (never in the movement's month), birth 18 to 50 years earlier.
    t.movimentacao = DataEntre(a, recolhimento - o.MovimentacaoDiasAntesMaximo, recolhimento - o.MovimentacaoDiasAntesMinimo);
    // Keeps I5 and I6 movements at least five days after the reform date, whatever the window
    // drew.
    if (t.movimento == u"I5" || t.movimento == u"I6") t.movimentacao = std::max(t.movimentacao, reforma + 5);
    double minimoAdmissao = Data(2001, 1, 2);
    // Admission is at least 70 days before the movement, which puts them in different months. If
    // the movement is too close to the earliest admission date, DataEntre returns that earliest
    // date.
    t.admissao = DataEntre(a, minimoAdmissao, t.movimentacao - 70);
    // The option date equals the admission date, so complement months can reach back to the
    // admission month.
    t.opcao = t.admissao;
    // Birth date: the admission date minus 18 to 50 whole years, then minus up to 300 more days.
    t.nascimento = DataDeQDate(Dia(t.admissao).addYears(-static_cast<int>(a.Entre(18, 50))).addDays(-a.Entre(0, 300)));
    // Half the workers get a CPF; the others leave the field empty.
    t.cpf = a.Chance(50) ? NovoCpf(a) : QString();
    // Category 5 workers get no CTPS number or series.
    if (t.categoria != 5) {
        t.ctps = DigitosSemRepeticao(a, 7);
        t.serie = DigitosSemRepeticao(a, 5);
    }

    // Notice: indemnified (2) only when the movement allows it; the director's is 3.
    t.aviso = t.categoria == 5 ? 3 : i3 ? (a.Chance(50) ? 1 : 3) : static_cast<int>(a.Entre(1, 3));
    const bool dissidio = !i3 && a.Chance(5);
    // An indemnified notice gets an amount in cents and no start date. Otherwise the start is 30
    // days before the movement, left null when that would fall before admission.
    if (t.aviso == 2) t.avisoIndenizado = a.Entre(150000, 1200000);
    else if (t.movimentacao - 30 >= t.admissao) t.inicioAviso = t.movimentacao - 30;
    t.reposicao = a.Chance(10) ? QStringLiteral("S") : QStringLiteral("N");

    // A worker with a dissídio carries only its date and value; the date falls after the movement
    // and no later than the payment date. Remunerations and balance stay zero.
    if (dissidio) {
        t.dissidio = DataEntre(a, t.movimentacao + 1, recolhimento);
        t.valorDissidio = a.Entre(10000, 500000);
    } else {
        t.remuneracaoAnterior = a.Entre(150000, 1500000);
        t.remuneracaoRescisao = a.Entre(50000, 1500000);
        // A declared balance for about 30% of the non-I3 workers without a dissídio.
        if (!i3 && a.Chance(30)) t.saldo = a.Entre(100000, 5000000);
    }
    // Draws from 1 to 15 give a percentage pension of 500 to 3000, written through Centavos. Draws
    // from 16 to 30 give a fixed value. Otherwise the type stays N.
    const int pensao = static_cast<int>(a.Entre(1, 100));
    if (pensao <= 15) {
        t.tipoPensao = QStringLiteral("P");
        t.percentualPensao = a.Entre(500, 3000);
    } else if (pensao <= 30) {
        t.tipoPensao = QStringLiteral("V");
        t.valorPensao = a.Entre(10000, 200000);
    }
    if (a.Chance(50)) {
        t.banco = a.Um(kBancos);
        t.agencia = DigitosSemRepeticao(a, 4);
        t.conta = DigitosSemRepeticao(a, 10).rightJustified(13, u'0');
    }
    // One worker in ten gets a service taker of type 1 with a fresh CNPJ stored as a number.
    if (a.Chance(10)) {
        t.tipoTomador = 1;
        t.inscricaoTomador = NovoCnpj(a).toLongLong();
    }

    // Complement months between the option month and the movement month.
    if (!dissidio && !i3 && a.Chance(percentualComplementos)) {
        const int primeiro = AnoMes(t.opcao);
        const int ultimo = AnoMes(t.movimentacao);
        for (int numero = 1; numero <= 3; ++numero) {
            if (numero == 2 && !a.Chance(30)) break;
            if (numero == 3 && !a.Chance(30)) break;
            TComplementoGer c;
            c.numero = numero;
            // Each record starts 0 to 3 months before the movement month and walks back one month
            // per pair, for 1 to 6 pairs. It stops before the option month, and a record left with
            // no pairs is dropped.
            int mes = AnoMesMais(ultimo, -static_cast<int>(a.Entre(0, 3)));
            const int quantos = static_cast<int>(a.Entre(1, 6));
            for (int k = 0; k < quantos && mes >= primeiro; ++k) {
                c.pares.push_back({mes, a.Entre(100000, 800000)});
                mes = AnoMesMais(mes, -1);
            }
            if (!c.pares.empty()) t.complementos.push_back(c);
        }
    }
    return t;
}

// ---- writing the lines ----

QString LinhaCabecalho(const TEmpresaGer& r, const QString& nomeResponsavel, double recolhimento, const QString& contato) {
    // Address fields come from the responsible party, but the name is passed separately because it
    // may be cut from an establishment's name or be fixed text.
    TEscritorRegistro w(LeiauteFolhaCabecalho());
    w.Texto(QStringLiteral("TipoInscricao"), QString::number(r.tipo))
        .Texto(QStringLiteral("Inscricao"), r.inscricao)
        .Texto(QStringLiteral("RazaoSocial"), nomeResponsavel)
        .Texto(QStringLiteral("NomeContato"), contato)
        .Texto(QStringLiteral("Logradouro"), r.logradouro)
        .Texto(QStringLiteral("Bairro"), r.bairro)
        .Texto(QStringLiteral("CEP"), r.cep)
        .Texto(QStringLiteral("Cidade"), r.cidade)
        .Texto(QStringLiteral("UF"), r.uf)
        .Texto(QStringLiteral("DDD"), r.ddd)
        .Texto(QStringLiteral("NumeroTelefone"), r.telefone)
        .Texto(QStringLiteral("Email"), QStringLiteral("contato@ficticio.com.br"))
        .Data(QStringLiteral("DataRecolhimento"), recolhimento);
    return w.Linha();
}

QString LinhaEmpresa(const TEmpresaGer& e) {
    TEscritorRegistro w(LeiauteFolhaEmpresa());
    w.Texto(QStringLiteral("TipoInscricao"), QString::number(e.tipo))
        .Texto(QStringLiteral("Inscricao"), e.inscricao)
        .Texto(QStringLiteral("RazaoSocial"), e.razao)
        .Texto(QStringLiteral("Logradouro"), e.logradouro)
        .Texto(QStringLiteral("Bairro"), e.bairro)
        .Texto(QStringLiteral("CEP"), e.cep)
        .Texto(QStringLiteral("Cidade"), e.cidade)
        .Texto(QStringLiteral("UF"), e.uf)
        .Texto(QStringLiteral("DDD"), e.ddd)
        .Texto(QStringLiteral("NumeroTelefone"), e.telefone)
        .Texto(QStringLiteral("CNAE"), e.cnae)
        .Numero(QStringLiteral("Simples"), e.simples)
        .Texto(QStringLiteral("FPAS"), e.fpas);
    return w.Linha();
}

QString LinhaTrabalhador(const TEmpresaGer& e, const TTrabalhadorGer& t) {
    // Every worker line repeats the establishment's type and inscription. Null dates and zero
    // amounts are passed to the writer as they are.
    TEscritorRegistro w(LeiauteFolhaTrabalhador());
    w.Texto(QStringLiteral("TipoInscricao"), QString::number(e.tipo))
        .Texto(QStringLiteral("Inscricao"), e.inscricao)
        .Numero(QStringLiteral("TipoInscricaoTomador"), t.tipoTomador)
        .Numero(QStringLiteral("InscricaoTomador"), t.inscricaoTomador)
        .Texto(QStringLiteral("Pis"), t.pis)
        .Data(QStringLiteral("DataAdmissao"), t.admissao)
        .Numero(QStringLiteral("Categoria"), t.categoria)
        .Texto(QStringLiteral("Nome"), t.nome)
        .Texto(QStringLiteral("Ctps"), t.ctps)
        .Texto(QStringLiteral("SerieCtps"), t.serie)
        .Numero(QStringLiteral("Sexo"), t.sexo)
        .Numero(QStringLiteral("GrauInstrucao"), t.grau)
        .Data(QStringLiteral("DataNascimento"), t.nascimento)
        .Numero(QStringLiteral("HorasSemanais"), t.horas)
        .Texto(QStringLiteral("Cbo"), t.cbo)
        .Data(QStringLiteral("DataOpcao"), t.opcao)
        .Texto(QStringLiteral("CodigoMovimentacao"), t.movimento)
        .Data(QStringLiteral("DataMovimentacao"), t.movimentacao)
        .Texto(QStringLiteral("CodigoSaque"), t.saque)
        .Numero(QStringLiteral("AvisoPrevio"), t.aviso)
        .Data(QStringLiteral("DataInicioAviso"), t.inicioAviso)
        .Texto(QStringLiteral("ReposicaoVaga"), t.reposicao)
        .Data(QStringLiteral("DataDissidio"), t.dissidio)
        .Centavos(QStringLiteral("ValorDissidio"), t.valorDissidio)
        .Centavos(QStringLiteral("RemuneracaoAnterior"), t.remuneracaoAnterior)
        .Centavos(QStringLiteral("RemuneracaoRescisao"), t.remuneracaoRescisao)
        .Centavos(QStringLiteral("AvisoPrevioIndenizado"), t.avisoIndenizado)
        .Texto(QStringLiteral("TipoPensao"), t.tipoPensao)
        .Centavos(QStringLiteral("PercentualPensao"), t.percentualPensao)
        .Centavos(QStringLiteral("ValorPensao"), t.valorPensao)
        .Texto(QStringLiteral("Cpf"), t.cpf)
        .Texto(QStringLiteral("Banco"), t.banco)
        .Texto(QStringLiteral("Agencia"), t.agencia)
        .Texto(QStringLiteral("ContaCorrente"), t.conta)
        .Centavos(QStringLiteral("SaldoInformado"), t.saldo);
    return w.Linha();
}

QString LinhaComplemento(const TEmpresaGer& e, const TTrabalhadorGer& t, const TComplementoGer& c) {
    TEscritorRegistro w(LeiauteFolhaComplemento());
    // Record type 43, 44 or 45 from the complement number. Each pair fills the next indexed
    // Competencia and Remuneracao slot; pairs beyond kCompetenciasComplemento are not written.
    w.Texto(QStringLiteral("TipoRegistro"), QString::number(42 + c.numero))
        .Texto(QStringLiteral("TipoInscricao"), QString::number(e.tipo))
        .Texto(QStringLiteral("Inscricao"), e.inscricao)
        .Texto(QStringLiteral("Pis"), t.pis)
        .Data(QStringLiteral("DataAdmissao"), t.admissao)
        .Numero(QStringLiteral("Categoria"), t.categoria);
    for (size_t k = 0; k < c.pares.size() && k < static_cast<size_t>(kCompetenciasComplemento); ++k) {
        w.Numero(QStringLiteral("Competencia"), c.pares[k].first, static_cast<int>(k));
        w.Centavos(QStringLiteral("Remuneracao"), c.pares[k].second, static_cast<int>(k));
    }
    return w.Linha();
}

// A trailer line from its layout, with no field set here.
QString LinhaTrailer() { return TEscritorRegistro(LeiauteFolhaTrailer()).Linha(); }

struct TFalhaGerador {
    const char* nome;
    const char* descricao;
};

// Each fault name accepted in the options, with the Portuguese text that
// DescricaoFalhaGeradorFolha returns for it.
const TFalhaGerador kFalhas[] = {
    {"sem-asterisco", "nenhuma linha tem o * da posição 360 (0385)"},
    {"tres-linhas", "arquivo de três linhas: cabeçalho, empresa e trailer (0385)"},
    {"asterisco-meio", "uma linha do meio sem o * da posição 360 (0211)"},
    {"linha-longa", "uma linha do meio com mais de 360 caracteres (0211)"},
    {"linha-curta-final", "uma linha curta depois do trailer (ignorada)"},
    {"linha-vazia-final", "uma linha vazia depois do trailer (ignorada)"},
    {"tipo-invalido", "um registro de tipo 41 (0113)"},
    {"dez-noventa", "uma empresa sem trabalhadores logo antes do trailer (0135)"},
    {"empresa-duplicada", "a última empresa repetida com seus trabalhadores (0386)"},
    {"fora-de-ordem", "os dois primeiros trabalhadores da primeira empresa trocados (0232)"},
    {"trabalhador-duplicado", "o primeiro trabalhador repetido logo depois dele (0359)"},
    {"pis-invalido", "o PIS do primeiro trabalhador com o dígito errado (0109)"},
    {"cnpj-invalido", "a inscrição da primeira empresa com o dígito errado (0021)"},
    {"nome-invalido", "o nome do primeiro trabalhador com algarismos (0093)"},
    {"remessa", "tipo de remessa 1 no cabeçalho (0131)"},
    {"data-recolhimento", "data de recolhimento 31/02 no cabeçalho (0063)"},
    {"reforma", "um trabalhador com movimentação I5 antes de 11/11/2017 (0509)"},
    {"complemento-mes-repetido", "o primeiro registro 43 com a mesma competência duas vezes (0292)"},
    {"complementos-mesmo-mes", "registros 43 e 44 do mesmo trabalhador com a mesma competência (válido)"},
    {"complemento-zerado", "um registro 43 com as 14 competências zeradas (0360)"},
    {"complemento-lacuna", "um registro 43 com competência depois de uma em branco (0361)"},
};

// Fault names are matched exactly against o.Falhas.
bool Tem(const TOpcoesGeradorFolha& o, const char* falha) { return o.Falhas.contains(QLatin1String(falha)); }

}  // namespace

// Reads every file in the resource folder :/db/referencia in name order and returns the parsed
// values of each INSERT into tabela. The table name must be followed by a space or '(' so that a
// table whose name starts with another's is not picked up. Files that fail to open are skipped,
// and each statement must fit on one line.
QList<QStringList> LinhasReferencia(const QString& tabela) {
    QList<QStringList> linhas;
    const QDir dir(QStringLiteral(":/db/referencia"));
    for (const QString& nome : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString t = l.trimmed();
            if (!t.startsWith(QStringLiteral("INSERT INTO ") + tabela + u' ') && !t.startsWith(QStringLiteral("INSERT INTO ") + tabela + u'('))
                continue;
            linhas << ValoresInsert(t);
        }
    }
    return linhas;
}

// Cuts the base to 12 digits or pads it with zeros on the left. It then tries the 100 check-digit
// pairs in order and returns the first one ValidarCNPJ accepts, throwing EFalha when none does.
QString CompletarCnpj(const QString& doze) {
    QString base = doze.left(12).rightJustified(12, u'0');
    for (int d1 = 0; d1 <= 9; ++d1)
        for (int d2 = 0; d2 <= 9; ++d2) {
            const QString c = base + QString::number(d1) + QString::number(d2);
            if (Utilitarios.ValidarCNPJ(c.toLongLong())) return c;
        }
    throw EFalha(QStringLiteral("CNPJ sem dígito possível: %1").arg(doze));
}

// Tries each last digit on an 11-digit base and pads the accepted CEI with zeros to 14 characters,
// the width of an establishment inscription here.
QString CompletarCei(const QString& onze) {
    const QString base = onze.left(11).rightJustified(11, u'0');
    for (int d = 0; d <= 9; ++d) {
        const QString c = base + QString::number(d);
        if (Utilitarios.ValidarCEI(c.toLongLong())) return c.rightJustified(14, u'0');
    }
    throw EFalha(QStringLiteral("CEI sem dígito possível: %1").arg(onze));
}

// Weights 3,2,9,8,7,6,5,4,3,2 over the ten digits; a remainder below 2 gives check digit 0,
// otherwise 11 minus the remainder. Example: 1000000001 sums to 1*3 + 1*2 = 5, remainder 5, digit
// 6, so the result is 10000000016. dez must hold ten digits.
QString CompletarPis(const QString& dez) {
    static const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += (dez[i].unicode() - u'0') * pesos[i];
    const int r = soma % 11;
    const QString pis = dez + QString::number(r < 2 ? 0 : 11 - r);
    if (!Utilitarios.ValidarDigitoPIS(pis)) throw EFalha(QStringLiteral("PIS gerado inválido: %1").arg(pis));
    return pis;
}

// Two passes: the first weights the nine digits from 10 down to 2, the second the ten digits from
// 11 down to 2. Each pass appends 0 for a remainder below 2, otherwise 11 minus the remainder.
QString CompletarCpf(const QString& nove) {
    QString c = nove;
    for (int passo = 0; passo < 2; ++passo) {
        int soma = 0;
        const int n = static_cast<int>(c.size());
        for (int i = 0; i < n; ++i) soma += (c[i].unicode() - u'0') * (n + 1 - i);
        const int r = soma % 11;
        c += QString::number(r < 2 ? 0 : 11 - r);
    }
    if (!Utilitarios.ValidarDigitosCPF(c)) throw EFalha(QStringLiteral("CPF gerado inválido: %1").arg(c));
    return c;
}

// The fault names in table order.
QStringList FalhasGeradorFolha() {
    QStringList r;
    for (const TFalhaGerador& f : kFalhas) r << QLatin1String(f.nome);
    return r;
}

// Empty for an unknown name; GerarFolha uses this to reject it.
QString DescricaoFalhaGeradorFolha(const QString& falha) {
    for (const TFalhaGerador& f : kFalhas)
        if (falha == QLatin1String(f.nome)) return QString::fromUtf8(f.descricao);
    return {};
}

// Each check below throws EFalha. The options must give a valid payment date, 1 to 100000
// establishments and 1 to 1000000 workers per establishment. The movement window must satisfy 0 <=
// minimum <= maximum <= 3650 days. Every fault name must be known, and there must be enough
// establishments or workers for the repeat and order options.
QByteArray GerarFolha(const TOpcoesGeradorFolha& o) {
    if (o.DataRecolhimento <= DataNula || !QDateDeData(o.DataRecolhimento).isValid())
        throw EFalha(QStringLiteral("Informe a data de recolhimento do arquivo."));
    if (o.Estabelecimentos < 1 || o.Estabelecimentos > 100000 || o.TrabalhadoresPorEstabelecimento < 1 ||
        o.TrabalhadoresPorEstabelecimento > 1000000)
        throw EFalha(QStringLiteral("Quantidade de empresas ou de trabalhadores fora do limite."));
    if (o.MovimentacaoDiasAntesMinimo < 0 || o.MovimentacaoDiasAntesMaximo < o.MovimentacaoDiasAntesMinimo ||
        o.MovimentacaoDiasAntesMaximo > 3650)
        throw EFalha(QStringLiteral("Intervalo das datas de movimentação fora do limite."));
    for (const QString& f : o.Falhas)
        if (DescricaoFalhaGeradorFolha(f).isEmpty()) throw EFalha(QStringLiteral("Falha desconhecida: %1").arg(f));
    const bool precisaDois = Tem(o, "fora-de-ordem");
    if ((precisaDois && o.TrabalhadoresPorEstabelecimento < 2) || (o.TrabalhadorRepetido && o.Estabelecimentos < 2))
        throw EFalha(QStringLiteral("Poucas empresas ou trabalhadores para as opções pedidas."));

    // Loaded before the generator is seeded; reading the tables draws no numbers.
    const TReferenciasGerador& ref = Referencias();
    TAleatorio a(o.Semente);
    const double recolhimento = o.DataRecolhimento;

    // Establishments: every fourth is a domestic employer (CEI, FPAS 868).
    std::vector<TEmpresaGer> empresas;
    QSet<qint64> chaves;
    for (int i = 0; i < o.Estabelecimentos; ++i) {
        TEmpresaGer e;
        // Every fourth establishment (indices 3, 7, ...) is domestic, so four establishments
        // include exactly one.
        e.domestica = i % 4 == 3;
        // Domestic establishments and about one in ten others use a CEI. The draw repeats until
        // the key is new, so no two establishments share type and inscription.
        do {
            e.tipo = e.domestica || a.Chance(10) ? 2 : 1;
            e.inscricao = e.tipo == 1 ? NovoCnpj(a) : NovoCei(a);
        } while (chaves.contains(e.Chave()));
        chaves.insert(e.Chave());
        // The 1-based index, padded to five digits, keeps the names distinct, e.g. EMPRESA
        // FICTICIA 00003 followed by a branch word.
        e.razao = QStringLiteral("EMPRESA FICTICIA %1 %2").arg(i + 1, 5, 10, QChar(u'0')).arg(a.Um(kRamos));
        e.logradouro = a.Um(kRuas) + u' ' + QString::number(a.Entre(1, 2999));
        e.bairro = a.Um(kBairros);
        e.cep = Cep(a);
        e.cidade = a.Um(kCidades);
        e.uf = a.Um(ref.ufs);
        // Two digits from 1 to 9, padded with zeros to four characters; e.g. 1 and 5 give 0015.
        e.ddd = QString::number(a.Entre(1, 9) * 10 + a.Entre(1, 9)).rightJustified(4, u'0');
        e.telefone = Telefone(a);
        e.cnae = a.Um(ref.cnaes);
        if (e.domestica) {
            e.fpas = QStringLiteral("868");
            e.simples = 1;
        } else {
            e.fpas = a.Um(ref.fpas);
            e.simples = a.Um(ref.simples);
        }
        empresas.push_back(e);
    }
    // Establishments are written in key order, CNPJ before CEI. Workers are drawn after this sort,
    // so their values depend on it.
    std::sort(empresas.begin(), empresas.end(), [](const TEmpresaGer& x, const TEmpresaGer& y) { return x.Chave() < y.Chave(); });

    // Shared across all establishments, so PIS numbers are unique in the whole file.
    QSet<QString> pisUsados;
    for (TEmpresaGer& e : empresas) {
        for (int k = 0; k < o.TrabalhadoresPorEstabelecimento; ++k)
            e.trabalhadores.push_back(NovoTrabalhador(a, ref, e, o, o.PercentualComplementos, pisUsados));
    }

    // Faults in the data.
    TEmpresaGer& primeira = empresas.front();
    // Orders workers by PIS, then admission, then category; the sort is stable, so ties keep their
    // draw order.
    auto ordenar = [](TEmpresaGer& e) {
        std::stable_sort(e.trabalhadores.begin(), e.trabalhadores.end(), [](const TTrabalhadorGer& x, const TTrabalhadorGer& y) {
            if (x.pis != y.pis) return x.pis < y.pis;
            if (x.admissao != y.admissao) return x.admissao < y.admissao;
            return x.categoria < y.categoria;
        });
    };
    if (o.TrabalhadorRepetido) {
        // The same person in another establishment, with the dates of the first link.
        const TTrabalhadorGer& pessoa = primeira.trabalhadores.front();
        // Drawn like a worker of the second establishment but with no complements, then given the
        // person's identity and dates. Its own fresh PIS is replaced, but it stays recorded in
        // pisUsados.
        TTrabalhadorGer copia = NovoTrabalhador(a, ref, empresas[1], o, 0, pisUsados);
        copia.pis = pessoa.pis;
        copia.nome = pessoa.nome;
        copia.sexo = pessoa.sexo;
        copia.grau = pessoa.grau;
        copia.nascimento = pessoa.nascimento;
        copia.cpf = pessoa.cpf;
        copia.admissao = copia.opcao = pessoa.admissao;
        copia.movimentacao = pessoa.movimentacao;
        // Recomputed from the copied movement date: the notice starts 30 days before it unless
        // indemnified, and any dissídio moves to the day after it.
        copia.inicioAviso = copia.aviso == 2 ? DataNula : copia.movimentacao - 30;
        if (copia.dissidio > DataNula) copia.dissidio = copia.movimentacao + 1;
        // Falls back to the category's first combination when the copied date is before the reform
        // for I5 or I6.
        if ((copia.movimento == u"I5" || copia.movimento == u"I6") && copia.movimentacao < Data(2017, 11, 11)) {
            copia.saque = ref.combinacoes[copia.categoria].front().first;
            copia.movimento = ref.combinacoes[copia.categoria].front().second;
        }
        empresas[1].trabalhadores.push_back(copia);
    }
    // Sorting after the copy is added puts it in PIS order. t0 is taken after sorting, so it is
    // the lowest PIS of the first establishment, not necessarily the copied person.
    for (TEmpresaGer& e : empresas) ordenar(e);
    TTrabalhadorGer& t0 = primeira.trabalhadores.front();
    // Makes t0 a category 1 worker with an I5 movement the day before the reform date. It also
    // sets fixed dates and amounts, removes any dissídio and clears the complements.
    if (Tem(o, "reforma")) {
        t0.categoria = 1;
        t0.cbo = ref.cbos.front();
        if (t0.ctps.isEmpty()) t0.ctps = DigitosSemRepeticao(a, 7);
        if (t0.serie.isEmpty()) t0.serie = DigitosSemRepeticao(a, 5);
        t0.movimento = QStringLiteral("I5");
        t0.saque = QStringLiteral("07");
        t0.movimentacao = Data(2017, 11, 10);
        t0.admissao = t0.opcao = Data(2015, 3, 2);
        t0.nascimento = Data(1980, 5, 17);
        t0.aviso = 1;
        t0.inicioAviso = t0.movimentacao - 30;
        t0.avisoIndenizado = 0;
        t0.dissidio = DataNula;
        t0.valorDissidio = 0;
        t0.remuneracaoAnterior = 250000;
        t0.remuneracaoRescisao = 120000;
        t0.complementos.clear();
    }
    if (Tem(o, "nome-invalido")) t0.nome = QStringLiteral("JOAO 2 SILVA");
    if (Tem(o, "pis-invalido")) {
        QString& p = t0.pis;
        // Adds one to the last digit modulo 10 (9 becomes 0), so the check digit no longer
        // matches.
        p[10] = QChar(u'0' + static_cast<char16_t>((p[10].unicode() - u'0' + 1) % 10));
    }
    // Complement faults need a worker with complements that may have them.
    const bool faltaComplemento = Tem(o, "complemento-mes-repetido") || Tem(o, "complementos-mesmo-mes") ||
                                  Tem(o, "complemento-zerado") || Tem(o, "complemento-lacuna");
    // The target is the first worker of the first establishment that is not I3, has no dissídio
    // and is not the reforma worker. Its complements become one record 43 holding the movement
    // month and the month before, which each fault then alters.
    if (faltaComplemento) {
        TTrabalhadorGer* alvo = nullptr;
        for (TTrabalhadorGer& t : primeira.trabalhadores)
            if (t.movimento != u"I3" && t.dissidio <= DataNula && !(Tem(o, "reforma") && &t == &t0)) {
                alvo = &t;
                break;
            }
        if (!alvo) throw EFalha(QStringLiteral("Nenhum trabalhador da primeira empresa pode ter complementos."));
        const int ultimo = AnoMes(alvo->movimentacao);
        TComplementoGer c43{1, {{ultimo, 300000}, {AnoMesMais(ultimo, -1), 310000}}};
        alvo->complementos = {c43};
        if (Tem(o, "complemento-mes-repetido")) alvo->complementos[0].pares.push_back({ultimo, 320000});
        if (Tem(o, "complementos-mesmo-mes")) alvo->complementos.push_back(TComplementoGer{2, {{ultimo, 150000}}});
        if (Tem(o, "complemento-zerado")) alvo->complementos[0].pares.clear();
        // The {0, 0} pair leaves a blank competence between two filled ones.
        if (Tem(o, "complemento-lacuna")) alvo->complementos[0].pares = {{ultimo, 300000}, {0, 0}, {AnoMesMais(ultimo, -1), 310000}};
    }
    if (Tem(o, "cnpj-invalido")) {
        QString& c = primeira.inscricao;
        // Shifts the last of the 14 digits the same way. This runs before the responsible party is
        // copied, so with ResponsavelEstabelecimento the header carries the altered inscription
        // too.
        c[13] = QChar(u'0' + static_cast<char16_t>((c[13].unicode() - u'0' + 1) % 10));
    }

    // The responsible party.
    TEmpresaGer responsavel;
    QString nomeResponsavel;
    if (o.ResponsavelEstabelecimento) {
        // The responsible party is a copy of the first establishment, with its name cut to 30
        // characters.
        responsavel = primeira;
        nomeResponsavel = primeira.razao.left(30).trimmed();
    } else {
        responsavel.tipo = 1;
        // Otherwise the responsible party is a CNPJ used by no establishment, with its own drawn
        // address.
        do {
            responsavel.inscricao = NovoCnpj(a);
        } while (chaves.contains(responsavel.Chave()));
        responsavel.logradouro = a.Um(kRuas) + u' ' + QString::number(a.Entre(1, 2999));
        responsavel.bairro = a.Um(kBairros);
        responsavel.cep = Cep(a);
        responsavel.cidade = a.Um(kCidades);
        responsavel.uf = a.Um(ref.ufs);
        responsavel.ddd = QString::number(a.Entre(1, 9) * 10 + a.Entre(1, 9)).rightJustified(4, u'0');
        responsavel.telefone = Telefone(a);
        nomeResponsavel = QStringLiteral("ESCRITORIO CONTABIL FICTICIO");
    }
    const QString contato = a.Um(kPrenomes) + u' ' + a.Um(kSobrenomes);

    // The lines.
    std::vector<QString> linhas;
    QString cabecalho = LinhaCabecalho(responsavel, nomeResponsavel, recolhimento, contato);
    // Layout positions are 1-based, so subtracting one gives the QString index in the header.
    auto inicio = [](const char* campo) { return LeiauteFolhaCabecalho().Localizar(QLatin1String(campo)).Posicao - 1; };
    if (Tem(o, "remessa")) cabecalho[inicio("TipoRemessa")] = u'1';
    // Overwrites the 8 characters of the date with a day that does not exist.
    if (Tem(o, "data-recolhimento")) cabecalho.replace(inicio("DataRecolhimento"), 8, QStringLiteral("31022025"));
    linhas.push_back(cabecalho);
    // Line indices the line faults act on, recorded while writing. primeiraEmpresa is always 1,
    // right after the header.
    size_t primeiraEmpresa = 0, primeiroTrabalhador = 0, segundoTrabalhador = 0, primeiroComplemento = 0;
    size_t inicioUltimaEmpresa = 0;
    for (size_t ie = 0; ie < empresas.size(); ++ie) {
        const TEmpresaGer& e = empresas[ie];
        // Updated for each establishment, so after the loop it points at the last establishment's
        // line.
        inicioUltimaEmpresa = linhas.size();
        if (ie == 0) primeiraEmpresa = linhas.size();
        linhas.push_back(LinhaEmpresa(e));
        for (size_t it = 0; it < e.trabalhadores.size(); ++it) {
            const TTrabalhadorGer& t = e.trabalhadores[it];
            if (ie == 0 && it == 0) primeiroTrabalhador = linhas.size();
            if (ie == 0 && it == 1) segundoTrabalhador = linhas.size();
            linhas.push_back(LinhaTrabalhador(e, t));
            for (const TComplementoGer& c : t.complementos) {
                if (ie == 0 && primeiroComplemento == 0) primeiroComplemento = linhas.size();
                linhas.push_back(LinhaComplemento(e, t, c));
            }
        }
    }
    const size_t fimEmpresas = linhas.size();

    // Faults in the lines.
    if (Tem(o, "empresa-duplicada")) {
        // Copies the last establishment's line and everything after it (its workers and
        // complements) to the end, before the trailer.
        const std::vector<QString> bloco(linhas.begin() + static_cast<qsizetype>(inicioUltimaEmpresa), linhas.end());
        linhas.insert(linhas.end(), bloco.begin(), bloco.end());
    }
    if (Tem(o, "fora-de-ordem")) {
        // Swap the first two workers with their complements.
        const size_t fimSegundo = [&] {
            // End of the second worker's block: past its own line and past any 43, 44 or 45 lines
            // that follow it.
            size_t k = segundoTrabalhador + 1;
            while (k < fimEmpresas && (linhas[k].startsWith(QStringLiteral("43")) || linhas[k].startsWith(QStringLiteral("44")) ||
                                       linhas[k].startsWith(QStringLiteral("45"))))
                ++k;
            return k;
        }();
        // The rotation moves the second worker's block, complements included, in front of the
        // first worker's block.
        std::rotate(linhas.begin() + static_cast<qsizetype>(primeiroTrabalhador), linhas.begin() + static_cast<qsizetype>(segundoTrabalhador),
                    linhas.begin() + static_cast<qsizetype>(fimSegundo));
    }
    // Inserts a copy of whatever line now sits at the first worker's index; after fora-de-ordem,
    // that is the former second worker.
    if (Tem(o, "trabalhador-duplicado")) linhas.insert(linhas.begin() + static_cast<qsizetype>(primeiroTrabalhador) + 1, linhas[primeiroTrabalhador]);
    if (Tem(o, "dez-noventa")) {
        // An establishment without workers, after every other one (a CEI sorts after every CNPJ).
        TEmpresaGer vazia = empresas.back();
        vazia.tipo = 2;
        // Any CEI key is above every CNPJ key, so this loop redraws only when the last
        // establishment is itself a CEI with a larger key.
        do {
            vazia.inscricao = NovoCei(a);
        } while (vazia.Chave() <= empresas.back().Chave());
        linhas.push_back(LinhaEmpresa(vazia));
    }
    // After this push, linhas.size() - 2 is the last record before the trailer. tipo-invalido
    // rewrites the first two characters of that record, which may be a worker, a complement or the
    // empty establishment.
    linhas.push_back(LinhaTrailer());
    // The last record before the trailer: the first lines have a fixed structure of their own.
    if (Tem(o, "tipo-invalido")) linhas[linhas.size() - 2].replace(0, 2, QStringLiteral("41"));
    const size_t meio = primeiroTrabalhador;
    // kTamanhoRegistroFolha - 1 indexes the last character of a record. meio keeps the same index
    // even after the inserts above.
    if (Tem(o, "asterisco-meio")) linhas[meio][kTamanhoRegistroFolha - 1] = u' ';
    if (Tem(o, "linha-longa")) linhas[meio] += QStringLiteral("XYZ");
    if (Tem(o, "sem-asterisco"))
        for (QString& l : linhas) l[kTamanhoRegistroFolha - 1] = u' ';
    // Keeps only the header, the first establishment and the trailer, after every earlier fault
    // has been applied.
    if (Tem(o, "tres-linhas")) linhas = {linhas.front(), linhas[primeiraEmpresa], linhas.back()};
    if (Tem(o, "linha-curta-final")) linhas.push_back(QStringLiteral("90 LINHA CORTADA"));
    if (Tem(o, "linha-vazia-final")) linhas.push_back(QString());
    (void)primeiroComplemento;

    QByteArray dados;
    // Reserves room for about 362 bytes per line: a full record plus a two-byte line end.
    dados.reserve(static_cast<qsizetype>(linhas.size()) * 362);
    // Line ends are CRLF unless FimDeLinhaLF is set. Every line gets one, including the fault
    // lines after the trailer.
    const QByteArray fim = o.FimDeLinhaLF ? QByteArray("\n") : QByteArray("\r\n");
    for (const QString& l : linhas) {
        dados += CodificarWin1252(l);
        dados += fim;
    }
    return dados;
}

}  // namespace kdvl
