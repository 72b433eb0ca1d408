/*
 * Builds the rows of the report listings from database queries. Each List function runs one
 * SELECT, walks the result in its ORDER BY and turns every record into a QStringList of display
 * cells; some also fill header lines. Most rows end with a group key and band texts
 * (establishment, protocol, responsible party) that the report uses to split and title its groups.
 * Shared formatters keep dates, zero-padded numbers, registrations, money, protocols and bar codes
 * alike in all listings, and TTextosCompartilhados lets consecutive rows of one group share their
 * band texts. The workers listing can also stream its rows through a callback instead of holding
 * them.
 */
#include "reports/Listagens.h"
#include "register/EstadoMovimento.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/FormatoMoeda.h"
#include "core/LiteraisSQL.h"
#include "core/Sistema.h"
#include "core/Mensagens.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"

#include <QHash>
#include <map>

namespace kdvl {

namespace {

// An engine limit: an IN list holds at most 1500 values; longer lists are
// several IN lists joined by OR.
constexpr int kValoresPorLista = 1000;

// Every text cell and key goes through this trim, so blanks around a stored value never reach a
// cell or make two equal keys differ.
QString T(const TConjuntoDados& ds, const char* campo) { return ds.Campo(QLatin1String(campo)).Texto().trimmed(); }

// dd/mm/yyyy written digit by digit: QDate::toString goes through the
// calendar and the locale, which a long listing feels at every cell.
QString TextoData(double dias) {
    // The day count becomes a QDate, and its parts are then written as ten characters. For 5 March
    // 2024 the digits are 5/10=0 and 5%10=5, 3/10=0 and 3%10=3, then 2024/1000=2, 2024/100%10=0,
    // 2024/10%10=2 and 2024%10=4, giving "05/03/2024".
    const QDate d = QDateDeData(dias);
    int ano = 0, mes = 0, dia = 0;
    d.getDate(&ano, &mes, &dia);
    // An invalid date, or a year that four digits cannot hold, falls back to QDate::toString; an
    // invalid QDate gives an empty text there.
    if (!d.isValid() || ano < 1 || ano > 9999) return d.toString(QStringLiteral("dd/MM/yyyy"));
    const char16_t t[10] = {char16_t(u'0' + dia / 10),  char16_t(u'0' + dia % 10),        u'/',
                            char16_t(u'0' + mes / 10),  char16_t(u'0' + mes % 10),        u'/',
                            char16_t(u'0' + ano / 1000), char16_t(u'0' + ano / 100 % 10), char16_t(u'0' + ano / 10 % 10),
                            char16_t(u'0' + ano % 10)};
    // QChar and char16_t are both 16-bit UTF-16 units, so the array is read directly as ten
    // QChars.
    return QString(reinterpret_cast<const QChar*>(t), 10);
}

// dd/mm/yyyy; empty for NULL and for the zero date.
QString DataCampo(const TCampo& c) {
    // A NULL field gives an empty cell rather than the date of day zero.
    if (c.Nulo()) return QString();
    const double d = c.Data();
    // Only positive day counts are printed; zero and negative counts give an empty cell.
    return d > 0 ? TextoData(d) : QString();
}
// Shorthand for reading a date cell by field name from the current record.
QString D(const TConjuntoDados& ds, const char* campo) { return DataCampo(ds.Campo(QLatin1String(campo))); }

// Left-pads the trimmed text with zeros and never cuts it: "123" at 7 gives "0000123", while
// "12345678" at 7 stays as it is.
QString Zeros(const QString& texto, int tamanho) {
    const QString t = texto.trimmed();
    return t.size() >= tamanho ? t : t.rightJustified(tamanho, u'0');
}

// A number column with n digits; empty for NULL (and for 0 when asked).
QString Digitos(const TCampo& c, int n, bool vazioSeZero = false) {
    // NULL always gives an empty cell, whatever vazioSeZero says.
    if (c.Nulo()) return QString();
    const qint64 v = c.Inteiro64();
    if (vazioSeZero && v == 0) return QString();
    // Example: 42 with n = 4 gives "0042"; a value with more digits than n is kept whole.
    return QString::number(v).rightJustified(n, u'0');
}

// A category printed with two digits: 5 becomes "05"; NULL gives an empty cell.
QString Categoria(const TCampo& c) { return c.Nulo() ? QString() : QString::number(c.Inteiro()).rightJustified(2, u'0'); }

// The field is read in cents and formatted by FormatarCentesimos; NULL gives an empty cell, not a
// zero amount.
QString Moeda(const TCampo& c) { return c.Nulo() ? QString() : FormatarCentesimos(c.Centavos()); }

// "(X.NU_TIPO = t AND X.NU_INSC IN (...)) OR ..." for a selection; chunked.
QString CondicaoSelecao(const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& colunaTipo,
                        const QString& colunaInscricao) {
    // Groups the registrations by establishment type; std::map walks the types in ascending order,
    // and duplicates are kept as given.
    std::map<int, QList<qint64>> porTipo;
    for (const TEstabelecimentoSelecionado& e : selecao) porTipo[e.tipo].append(e.inscricao);
    QStringList partes;
    for (const auto& [tipo, inscricoes] : porTipo) {
        // Each type's registrations are cut into IN lists of kValoresPorLista values: 2,500
        // registrations of one type give lists of 1,000, 1,000 and 500, each its own parenthesised
        // term.
        for (qsizetype i = 0; i < inscricoes.size(); i += kValoresPorLista) {
            QStringList valores;
            for (qsizetype j = i; j < std::min(inscricoes.size(), i + kValoresPorLista); ++j)
                valores << Inteiro64SQL(inscricoes[j]);
            partes << QStringLiteral("(%1 = %2 AND %3 IN (%4))")
                          .arg(colunaTipo, InteiroSQL(tipo), colunaInscricao, valores.join(u','));
        }
    }
    // The whole condition is wrapped in parentheses so its ORs stay together after WHERE or AND.
    // Every caller checks that the selection is not empty first, since an empty one would give
    // "()".
    return u'(' + partes.join(QStringLiteral(" OR ")) + u')';
}

// The message texts a listing writes, read in one query.
QHash<int, QString> TextosMensagens(TDBUtils& db, const QList<int>& numeros) {
    // Maps message number to trimmed text; a number with no row in the table is simply absent, and
    // QHash::value then yields an empty text.
    QHash<int, QString> textos;
    auto ds = db.Consultar(QStringLiteral("SELECT NU_MENSAGEM, DE_MENSAGEM FROM SFGTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM IN (") +
                           ListaInteiros(numeros) + u')');
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
        textos.insert(ds->Campo(QStringLiteral("NU_MENSAGEM")).Inteiro(), T(*ds, "DE_MENSAGEM"));
    return textos;
}

// The same text object for equal band lines, so that thousands of rows of one
// establishment share it.
class TTextosCompartilhados {
public:
    // Assigns only when the text changes, so rows with the same band text copy one stored QString
    // and, through Qt's implicit sharing, share its buffer. Only the previous text is compared,
    // which works because every caller feeds rows already sorted by group.
    const QString& operator()(const QString& texto) {
        if (texto != ultimo_) ultimo_ = texto;
        return ultimo_;
    }

private:
    QString ultimo_;
};

}  // namespace

// ---- Common formats ----

QString InscricaoListagem(int tipo, const QString& inscricao) {
    // Only the digits count; with none at all the cell is empty. Type 1 is formatted as a CNPJ,
    // and any other type is padded to 12 digits.
    const QString d = Utilitarios.SoDigitos(inscricao);
    if (d.isEmpty()) return QString();
    if (tipo == 1) return Utilitarios.FormatarCNPJ(d);
    return Zeros(d, 12);
}

// The " - " separator is always written, even when the registration comes out empty.
QString EmpresaListagem(int tipo, const QString& inscricao, const QString& nome) {
    return InscricaoListagem(tipo, inscricao) + QStringLiteral(" - ") + nome.trimmed();
}

// A blank PIS and the single "0" both mean no PIS and give an empty cell.
QString PisListagem(const QString& pis) {
    const QString t = pis.trimmed();
    if (t.isEmpty() || t == QStringLiteral("0")) return QString();
    // A text that is not a number (the fault a log row reports) is shown as read.
    if (Utilitarios.SoDigitos(t) != t) return t;
    return Utilitarios.FormatarPIS(t);
}

// The dots are dropped and the text is regrouped in blocks of eight: 20 characters become blocks
// of 8, 8 and 4 joined by dots.
QString ProtocoloListagem(const QString& protocolo) {
    const QString p = QString(protocolo).remove(u'.').trimmed();
    if (p.isEmpty()) return QString();
    QStringList grupos;
    for (qsizetype i = 0; i < p.size(); i += 8) grupos << p.mid(i, 8);
    return grupos.join(u'.');
}

// Non-digits are dropped before grouping; an empty result gives an empty cell.
QString CodigoBarrasListagem(const QString& digitos) {
    const QString d = Utilitarios.SoDigitos(digitos);
    if (d.isEmpty()) return QString();
    // Four blocks of eleven digits, each followed by its check digit.
    QStringList partes;
    // Each full 12-digit block is printed as its first eleven digits, a space and the last digit.
    // A shorter trailing block is printed unchanged.
    for (qsizetype i = 0; i < d.size(); i += 12) {
        const QString bloco = d.mid(i, 12);
        partes << (bloco.size() == 12 ? bloco.left(11) + u' ' + bloco.right(1) : bloco);
    }
    return partes.join(u' ');
}

// Without a date the cell is empty even when a code exists; the code is appended after " - " only
// when it is not blank.
QString MovimentacaoListagem(const QString& data, const QString& codigo) {
    if (data.isEmpty()) return QString();
    return codigo.trimmed().isEmpty() ? data : data + QStringLiteral(" - ") + codigo.trimmed();
}

// ---- Responsible ----

TResponsavelListagem LerResponsavelListagem(TDBUtils& db) {
    // When no establishment qualifies, the default TResponsavelListagem is returned.
    TResponsavelListagem r;
    // DESC puts state 'R' before 'A', so the registered responsible party is read first when both
    // exist; only the first row is used.
    auto ds = db.Consultar(QStringLiteral(
        "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NO_CONTATO, CO_ENDERECO_VIRTUAL_CONTATO, NU_DDD, "
        "NU_TELEFONE FROM SFGTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('R', 'A') ORDER BY IC_ESTADO_EMPRESA DESC"));
    if (ds->Vazio()) return r;
    r.tipo = ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
    r.inscricao = T(*ds, "NU_INSCRICAO");
    r.nome = T(*ds, "NO_RAZAO_SOCIAL");
    r.contato = T(*ds, "NO_CONTATO");
    r.email = T(*ds, "CO_ENDERECO_VIRTUAL_CONTATO");
    // The area code is padded to four digits and is empty when NULL, so the telephone is then
    // shown without parentheses.
    r.ddd = Digitos(ds->Campo(QStringLiteral("NU_DDD")), 4);
    r.telefone = T(*ds, "NU_TELEFONE");
    return r;
}

// ---- Establishments ----

TListagem ListarEmpresas(TDBUtils& db) {
    // Two header lines: the responsible party, then its contact, e-mail and telephone.
    TListagem l;
    const TResponsavelListagem r = LerResponsavelListagem(db);
    l.cabecalho << QStringLiteral("RESPONSÁVEL: ") + r.Linha()
                << QStringLiteral("NOME CONTATO: %1     INTERNET: %2     TELEFONE: %3")
                       .arg(r.contato, r.email, r.ddd.isEmpty() ? r.telefone : u'(' + r.ddd + QStringLiteral(") ") + r.telefone);
    // Establishments in state 'E' or 'A', sorted by corporate name so the rows come out
    // alphabetically.
    auto ds = db.Consultar(QStringLiteral(
        "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, DE_LOGRADOURO, NO_BAIRRO, NO_LOCALIDADE, SG_UF, NU_CEP, "
        "NU_DDD, NU_TELEFONE, NU_IBGE, NU_INSS, NU_SIMPLES FROM SFGTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('E', 'A') "
        "ORDER BY NO_RAZAO_SOCIAL, NU_TIPO_INSO_EMPRA, NU_INSCRICAO"));
    // Reserves the record count so the row vector is allocated once.
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        // The postcode is padded to 8 digits and shown as two, three and three digits: "12345678"
        // becomes "12.345-678".
        const QString cep = Digitos(ds->Campo(QStringLiteral("NU_CEP")), 8);
        // The area code is padded to four digits; when it is empty, the telephone is printed
        // alone.
        const QString ddd = Digitos(ds->Campo(QStringLiteral("NU_DDD")), 4);
        const QString telefone = T(*ds, "NU_TELEFONE");
        // The cell order is the listing's column order; InscricaoListagem picks the CNPJ or
        // 12-digit form by type.
        l.linhas.push_back({
            T(*ds, "NO_RAZAO_SOCIAL"),
            T(*ds, "DE_LOGRADOURO"),
            T(*ds, "NO_BAIRRO"),
            T(*ds, "NO_LOCALIDADE"),
            T(*ds, "SG_UF"),
            cep.isEmpty() ? QString() : cep.left(2) + u'.' + cep.mid(2, 3) + u'-' + cep.mid(5),
            ddd.isEmpty() ? telefone : u'(' + ddd + QStringLiteral(") ") + telefone,
            InscricaoListagem(ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro(), T(*ds, "NU_INSCRICAO")),
            Digitos(ds->Campo(QStringLiteral("NU_IBGE")), 7),
            T(*ds, "NU_INSS"),
            T(*ds, "NU_SIMPLES"),
        });
    }
    return l;
}

// ---- Workers ----

QString OrdemListagemTrabalhadores(const QString& ordenacao, TOrdemTrabalhadores escolha) {
    // Indexed by the TOrdemTrabalhadores value, so its four values must match this array in order.
    static const char* colunas[] = {"PIS_EMPREGADO", "NO_EMPREGADO", "DT_ADMISSAO", "CATEGORIA"};
    QStringList partes;
    // The chosen column is always added after the given ordering, and empty items from stray
    // commas are skipped.
    for (const QString& p : (ordenacao + u',' + QLatin1String(colunas[static_cast<int>(escolha)])).split(u',')) {
        const QString c = p.trimmed();
        if (c.isEmpty()) continue;
        // Establishment columns get the EMP. prefix: "NO_RAZAO_SOCIAL" with Pis gives
        // "EMP.NO_RAZAO_SOCIAL,PIS_EMPREGADO".
        const bool daEmpresa = c == QStringLiteral("NU_TIPO_INSO_EMPRA") || c == QStringLiteral("NU_INSCRICAO") ||
                               c == QStringLiteral("NO_RAZAO_SOCIAL");
        partes << (daEmpresa ? QStringLiteral("EMP.") + c : c);
    }
    return partes.join(u',');
}

// The RIGHT OUTER JOIN keeps workers with no link, whose establishment and link columns come back
// NULL. When a selection is given, the WHERE on the EMP columns leaves those workers out, since
// NULL never matches.
QString SqlListagemTrabalhadores(const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordem) {
    // The establishment columns are selected as they are, so that DISTINCT
    // accepts them in the order.
    QString sql = QStringLiteral(
        "SELECT DISTINCT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, EMP.NO_RAZAO_SOCIAL, "
        "CAST(TRAB.NU_PIS AS VARCHAR(11)) AS PIS_EMPREGADO, TRAB.NO_EMPREGADO, TRAB.NU_CTPS, TRAB.NU_SERIE_CTPS, "
        "TRAB.DT_NASCIMENTO, VINC.NU_CATEGORIA AS CATEGORIA, VINC.NU_TIPO_INSO_TMDR, VINC.NU_INSCRICAO_TMDR, "
        "VINC.DT_ADMISSAO_VINCULO AS DT_ADMISSAO, VINC.CO_MOVIMENTACAO, VINC.DT_MOVIMENTACAO_VINCULO, VINC.DT_OPCAO, "
        "VINC.IC_AVISO_PREVIO "
        "FROM SFGTBG02_EMPRESA EMP "
        "INNER JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC ON VINC.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA "
        "AND VINC.NU_INSCRICAO = EMP.NU_INSCRICAO "
        "RIGHT OUTER JOIN SFGTBG03_EMPREGADO TRAB ON TRAB.NU_PIS = VINC.NU_PIS ");
    if (!selecao.empty())
        sql += QStringLiteral("WHERE ") +
               CondicaoSelecao(selecao, QStringLiteral("EMP.NU_TIPO_INSO_EMPRA"), QStringLiteral("EMP.NU_INSCRICAO")) + u' ';
    // A blank order means corporate name, then PIS.
    const QString o = ordem.trimmed().isEmpty()
                          ? OrdemListagemTrabalhadores(QStringLiteral("NO_RAZAO_SOCIAL"), TOrdemTrabalhadores::Pis)
                          : ordem;
    return sql + QStringLiteral("ORDER BY ") + o;
}

// Collects the streamed rows into one listing through the callback overload.
TListagem ListarTrabalhadores(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao,
                              const QString& ordem) {
    TListagem l;
    ListarTrabalhadores(db, selecao, ordem, [&](QStringList&& linha) { l.linhas.push_back(std::move(linha)); });
    return l;
}

// Each row reaches aCadaLinha as soon as its record is read, so no full listing needs to be held.
void ListarTrabalhadores(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordem,
                         const std::function<void(QStringList&&)>& aCadaLinha) {
    const QString sql = SqlListagemTrabalhadores(selecao, ordem);
    // primeira forces a band text on the first row, even when its key is empty: a NULL type gives
    // an empty key, which equals the initial chave.
    bool primeira = true;
    QString chave, empresa;
    // The cells of one row from the values of one record, by column index.
    struct TIndices {
        // Column positions in the result, found once by name so that every record is read by
        // index.
        int tipo, inscricao, razao, pis, nome, ctps, serie, nascimento, categoria, tipoTomador, inscTomador, admissao,
            movCodigo, movData, opcao, aviso;
    } c{};
    // Must run before any call of linha; a column missing from the result throws FalhaBanco
    // instead of reading a wrong position.
    auto indices = [&](const QStringList& colunas) {
        auto i = [&](const char* nome) {
            const int k = static_cast<int>(colunas.indexOf(QLatin1String(nome)));
            if (k < 0) throw FalhaBanco(QStringLiteral("Coluna ausente na listagem: ") + QLatin1String(nome));
            return k;
        };
        c = {i("NU_TIPO_INSO_EMPRA"), i("NU_INSCRICAO"),    i("NO_RAZAO_SOCIAL"),   i("PIS_EMPREGADO"),
             i("NO_EMPREGADO"),       i("NU_CTPS"),         i("NU_SERIE_CTPS"),     i("DT_NASCIMENTO"),
             i("CATEGORIA"),          i("NU_TIPO_INSO_TMDR"), i("NU_INSCRICAO_TMDR"), i("DT_ADMISSAO"),
             i("CO_MOVIMENTACAO"),    i("DT_MOVIMENTACAO_VINCULO"), i("DT_OPCAO"), i("IC_AVISO_PREVIO")};
    };
    // v points to one record's values in result column order, as both reading paths lay them out.
    auto linha = [&](const TValor* v) {
        auto campo = [&](int i) { return TCampo(&v[i], QString()); };
        auto texto = [&](int i) { return campo(i).Texto().trimmed(); };
        const TCampo tipo = campo(c.tipo);
        const QString inscricao = texto(c.inscricao);
        // The key is "type:registration", empty when the type is NULL; a new key rebuilds the
        // establishment band text.
        const QString k = tipo.Nulo() ? QString() : QString::number(tipo.Inteiro()) + u':' + inscricao;
        if (primeira || k != chave) {
            primeira = false;
            chave = k;
            // CNPJ for type 1, otherwise the registration as stored.
            empresa = QStringLiteral("EMPRESA: ");
            // With a NULL type the band reads "EMPRESA: " alone.
            if (!tipo.Nulo())
                empresa += (tipo.Inteiro() == 1 ? Utilitarios.FormatarCNPJ(inscricao) : inscricao) + QStringLiteral(" - ") +
                           texto(c.razao);
        }
        const TCampo categoria = campo(c.categoria);
        // Category 5 and NULL categories get no work card; otherwise number and series are padded,
        // as in "0001234/00012".
        const QString ctps = categoria.Nulo() || categoria.Inteiro() == 5
                                 ? QString()
                                 : Zeros(texto(c.ctps), 7) + u'/' + Zeros(texto(c.serie), 5);
        const TCampo tipoTomador = campo(c.tipoTomador);
        const TCampo inscTomador = campo(c.inscTomador);
        QString tomador;
        // The tomador cell is filled only for a non-NULL, non-zero registration: type 1 as a CNPJ,
        // any other type as the stored text.
        if (!inscTomador.Nulo() && inscTomador.Inteiro64() != 0)
            tomador = tipoTomador.Inteiro() == 1 ? Utilitarios.FormatarCNPJ(inscTomador.Texto()) : inscTomador.Texto().trimmed();
        // Ten display cells, then the group key and the establishment band text.
        aCadaLinha({
            texto(c.nome),
            PisListagem(texto(c.pis)),
            Categoria(categoria),
            DataCampo(campo(c.admissao)),
            ctps,
            DataCampo(campo(c.opcao)),
            DataCampo(campo(c.nascimento)),
            tomador,
            MovimentacaoListagem(DataCampo(campo(c.movData)), texto(c.movCodigo)),
            texto(c.aviso),
            chave,
            empresa,
        });
    };
    // A TIbxUtils connection is read through a cursor inside a read transaction; any other
    // connection goes through a full query.
    if (auto* conexao = dynamic_cast<TIbxUtils*>(&db)) {
        // Row by row: the rows are written as they are fetched, never held twice.
        TTransacao leitura(*conexao, TTransacao::TModo::Leitura);
        TCursor cursor(*conexao, sql, leitura.Comando());
        // The column indices come from the cursor's columns before the first row is read.
        indices(cursor.Colunas());
        while (cursor.Proximo()) linha(cursor.Linha().data());
        // The read transaction is confirmed only after every row has been handed on.
        leitura.Confirmar();
        return;
    }
    // The fallback reads the whole result set, then copies each record into one reused value
    // vector so that linha sees the cursor's layout.
    auto ds = db.Consultar(sql);
    indices(ds->Colunas());
    std::vector<TValor> valores(ds->Colunas().size());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        for (int i = 0; i < static_cast<int>(valores.size()); ++i) valores[i] = ds->Campo(i).Valor();
        linha(valores.data());
    }
}

// ---- Register changes ----

TListagem ListarAlteracoes(TDBUtils& db) {
    TListagem l;
    // Only confirmed changes; the worker's current name is read as DE_CONTEUDO_NOVO, and the rows
    // come sorted by registration, then name.
    auto ds = db.Consultar(QStringLiteral(
        "SELECT AC.NU_TIPO_INSO_EMPRA, AC.NU_INSCRICAO, EMP.NO_RAZAO_SOCIAL, AC.NU_PIS, "
        "TRAB.NO_EMPREGADO AS DE_CONTEUDO_NOVO, AC.NU_EMPRESA_NORVA_ALT_CADASTRAL, AC.NU_EMPREGADO_NORVA_ALT_CDSTL, "
        "AC.DE_CONTEUDO_ANTERIOR "
        "FROM SFGTBG05_ALTERACAO_CADASTRAL AC "
        "INNER JOIN SFGTBG02_EMPRESA EMP ON EMP.NU_TIPO_INSO_EMPRA = AC.NU_TIPO_INSO_EMPRA AND EMP.NU_INSCRICAO = AC.NU_INSCRICAO "
        "INNER JOIN SFGTBG03_EMPREGADO TRAB ON TRAB.NU_PIS = AC.NU_PIS "
        "WHERE AC.IC_CONFIRMACAO = 'S' ORDER BY AC.NU_INSCRICAO, TRAB.NO_EMPREGADO"));
    // One shared text per band, so the rows of an establishment share the establishment and code
    // lines.
    TTextosCompartilhados empresa, codigo;
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const int tipo = ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
        const QString inscricao = T(*ds, "NU_INSCRICAO");
        const QString nome = T(*ds, "DE_CONTEUDO_NOVO");
        // The name fills both the first and the fifth cell; then come the key "type:registration"
        // and the two band texts.
        l.linhas.push_back({
            nome,
            PisListagem(T(*ds, "NU_PIS")),
            Digitos(ds->Campo(QStringLiteral("NU_EMPREGADO_NORVA_ALT_CDSTL")), 11),
            T(*ds, "DE_CONTEUDO_ANTERIOR"),
            nome,
            QString::number(tipo) + u':' + inscricao,
            empresa(QStringLiteral("EMPRESA: ") + EmpresaListagem(tipo, inscricao, T(*ds, "NO_RAZAO_SOCIAL"))),
            codigo(QStringLiteral("CÓDIGO DA EMPRESA NA NORVA: ") +
                   Digitos(ds->Campo(QStringLiteral("NU_EMPRESA_NORVA_ALT_CADASTRAL")), 14)),
        });
    }
    return l;
}

// ---- Inconsistency logs ----

QString LinhaTipoInconsistencia(int tipo) {
    // Titles for log types 1, 2, 4 and 5; any other type gives an empty text.
    switch (tipo) {
        case 1: return QStringLiteral("FOLHA DE PAGAMENTO");
        case 2: return QStringLiteral("ARQUIVO SALDO RESCISÓRIO");
        case 4: return QStringLiteral("ARQUIVO GUIAS PARA RECOLHIMENTO");
        case 5: return QStringLiteral("ARQUIVO GUIAS PROCESSADAS");
        default: return QString();
    }
}

TListagem ListarInconsistencias(TDBUtils& db, int tipo) {
    TListagem l;
    // Type 3 is the closing log; every other type is a load log.
    const bool fechamento = tipo == 3;
    // The closing names the registered responsible party; the loads the one
    // their file declared, row by row.
    const QString responsavelCadastro =
        fechamento ? QStringLiteral("RESPONSÁVEL: ") + LerResponsavelListagem(db).Linha() : QString();
    // The message text comes with the row: one query for the whole log.
    auto ds = db.Consultar(
        QStringLiteral("SELECT ARQ.CO_REGISTRO, ARQ.NU_LINHA_ERRO, ARQ.NU_MENSAGEM, ERRO.DE_MENSAGEM, ARQ.DE_CONTEUDO_CAMPO, "
                       "ARQ.NU_TIPO_INSCRICAO_EMPRESA, ARQ.NU_INSCRICAO_EMPRESA, ARQ.NO_RAZAO_SOCIAL, "
                       "ARQ.NU_TIPO_INSCRICAO_RSPNL_INCNA, ARQ.NU_INSCRICAO_RSPNL_INCNA, ARQ.NO_RAZAO_SOCIAL_RSPNL_INCNA, "
                       "ARQ.CO_PIS_INCONSISTENCIA, ARQ.NO_EMPREGADO, ARQ.DT_ADMISSAO_INCONSISTENCIA, "
                       "ARQ.CO_CATEGORIA_INCONSISTENCIA "
                       "FROM SFGTBG18_INCONSISTENCIA_ARQUIVO ARQ "
                       "LEFT JOIN SFGTBT13_MENSAGEM_SISTEMA ERRO ON ERRO.NU_MENSAGEM = ARQ.NU_MENSAGEM "
                       "WHERE ARQ.NU_ARQUIVO = ") +
        InteiroSQL(tipo) + QStringLiteral(" ORDER BY ARQ.NU_INCONSISTENCIA"));
    // Each mode computes only the period it uses: the long form for the closing, the short form
    // for the loads.
    const QString periodoLongo = fechamento ? Utilitarios.PeriodoVigenciaIndices(false) : QString();
    const QString periodoCurto = fechamento ? QString() : Utilitarios.PeriodoVigenciaIndices(true);
    // The notice date is formatted only when DataEdital is positive; otherwise it is empty.
    const QString edital = DataEdital > 0 ? QDateDeData(DataEdital).toString(QStringLiteral("dd/MM/yyyy")) : QString();
    TTextosCompartilhados empresa, responsavel;
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const int mensagem = ds->Campo(QStringLiteral("NU_MENSAGEM")).Inteiro();
        QString conteudo = ds->Campo(QStringLiteral("DE_CONTEUDO_CAMPO")).Texto().trimmed();
        // The content read as "30/12/1899" is printed as eight zeros instead.
        if (conteudo == QStringLiteral("30/12/1899")) conteudo = QStringLiteral("00000000");
        QString texto = T(*ds, "DE_MENSAGEM");
        // Message 201 carries the validity period of the indices.
        if (mensagem == 201) {
            // The closing gives the long period, the loads the short one; a
            // text without its marker gets the period after it.
            const QString periodo = fechamento ? periodoLongo : periodoCurto;
            // A text with an '&' marker gets the period put in its place; a text without one gets
            // the period appended after a space.
            texto = texto.contains(u'&') ? SubstituirMarcadores(texto, {periodo}) : texto + u' ' + periodo;
        } else if (mensagem == 372 && !fechamento) {
            // Message 372 in a load gets the content's first two characters, a slash and the next
            // four ("032024" becomes "03/2024"), followed by the notice date.
            texto = SubstituirMarcadores(texto, {conteudo.left(2) + u'/' + conteudo.mid(2, 4), edital});
        }
        // The establishment band is empty when the row has no registration.
        const QString inscricao = T(*ds, "NU_INSCRICAO_EMPRESA");
        const QString tipoEmpresa = T(*ds, "NU_TIPO_INSCRICAO_EMPRESA");
        QString linhaEmpresa;
        if (!inscricao.isEmpty()) {
            // Type 2 as 12 digits; any other type as CNPJ.
            const QString reg = tipoEmpresa == QStringLiteral("2") ? Zeros(inscricao, 12) : Utilitarios.FormatarCNPJ(inscricao);
            linhaEmpresa = QStringLiteral("EMPRESA: ") + reg + QStringLiteral(" - ") + T(*ds, "NO_RAZAO_SOCIAL");
        }
        // The closing uses the registered responsible party for every row; a load rebuilds the
        // line from the row's own fields.
        QString linhaResponsavel = responsavelCadastro;
        if (!fechamento) {
            const QString insc = T(*ds, "NU_INSCRICAO_RSPNL_INCNA");
            const QString tipoResp = T(*ds, "NU_TIPO_INSCRICAO_RSPNL_INCNA");
            linhaResponsavel = QStringLiteral("RESPONSÁVEL: ");
            // Without a registration the line reads "RESPONSÁVEL: " alone.
            if (!insc.isEmpty())
                linhaResponsavel += (tipoResp == QStringLiteral("2") ? Zeros(insc, 12) : Utilitarios.FormatarCNPJ(insc)) +
                                    QStringLiteral(" - ") + T(*ds, "NO_RAZAO_SOCIAL_RSPNL_INCNA");
        }
        // The line number is padded to five digits, and NULL prints as "00000".
        const TCampo linhaErro = ds->Campo(QStringLiteral("NU_LINHA_ERRO"));
        // The message cell is the number padded to four digits, " - " and the text; the key is
        // built from the type and registration as stored text.
        l.linhas.push_back({
            T(*ds, "CO_REGISTRO"),
            conteudo,
            QString::number(linhaErro.Nulo() ? 0 : linhaErro.Inteiro()).rightJustified(5, u'0'),
            QString::number(mensagem).rightJustified(4, u'0') + QStringLiteral(" - ") + texto,
            T(*ds, "NO_EMPREGADO"),
            PisListagem(T(*ds, "CO_PIS_INCONSISTENCIA")),
            D(*ds, "DT_ADMISSAO_INCONSISTENCIA"),
            T(*ds, "CO_CATEGORIA_INCONSISTENCIA"),
            tipoEmpresa + u':' + inscricao,
            empresa(linhaEmpresa),
            responsavel(linhaResponsavel),
        });
    }
    return l;
}

// ---- Balance occurrences ----

TListagem ListarOcorrenciasSaldo(TDBUtils& db, const TChaveVinculo* vinculo) {
    TListagem l;
    // Open links whose account has an occurrence: a PIS situation 1 with differing names,
    // situation 2 with equal names, an employee account situation 1 to 3, or any positive
    // establishment situation.
    QString sql = QStringLiteral(
        "SELECT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, EMP.NO_RAZAO_SOCIAL, CTA.NU_PIS, CTA.NO_EMPREGADO AS NOMESALDO, "
        "TRAB.NO_EMPREGADO AS NOMECAD, CTA.NU_EMPREGADO_NORVA, CTA.NU_SITUACAO_CONTA_EMPREGADO, CTA.NU_SITUACAO_PIS, "
        "CTA.NU_SITUACAO_CONTA_EMPRESA, CTA.NU_EMPRESA_NORVA, SIT.DE_SITUACAO_CONTA_EMPRESA "
        "FROM SFGTBG02_EMPRESA EMP "
        "INNER JOIN SFGTBG10_CONTA_EMPREGADO_FGTS CTA ON CTA.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA "
        "AND CTA.NU_INSCRICAO = EMP.NU_INSCRICAO "
        "INNER JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC ON VINC.NU_TIPO_INSO_EMPRA = CTA.NU_TIPO_INSO_EMPRA "
        "AND VINC.NU_INSCRICAO = CTA.NU_INSCRICAO AND VINC.NU_PIS = CTA.NU_PIS AND VINC.NU_CATEGORIA = CTA.NU_CATEGORIA "
        "AND VINC.DT_ADMISSAO_VINCULO = CTA.DT_ADMISSAO_VINCULO "
        "LEFT JOIN SFGTBG03_EMPREGADO TRAB ON TRAB.NU_PIS = CTA.NU_PIS "
        "LEFT JOIN SFGTBT19_TPO_STCO_CONTA_EMPRESA SIT ON SIT.NU_SITUACAO_CONTA_EMPRESA = CTA.NU_SITUACAO_CONTA_EMPRESA "
        "WHERE ") + SqlEstado::Aberto(QStringLiteral("VINC.")) + QStringLiteral(
        " AND ((CTA.NU_SITUACAO_CONTA_EMPRESA = 0 AND CTA.NU_SITUACAO_PIS = 1 AND CTA.NO_EMPREGADO <> TRAB.NO_EMPREGADO) "
        "OR (CTA.NU_SITUACAO_PIS = 2 AND CTA.NO_EMPREGADO = TRAB.NO_EMPREGADO) "
        "OR CTA.NU_SITUACAO_CONTA_EMPREGADO IN (1, 2, 3) OR CTA.NU_SITUACAO_CONTA_EMPRESA > 0) ");
    // With a link given, the listing is narrowed to that single account.
    if (vinculo)
        sql += QStringLiteral("AND CTA.NU_TIPO_INSO_EMPRA = %1 AND CTA.NU_INSCRICAO = %2 AND CTA.NU_PIS = %3 "
                              "AND CTA.NU_CATEGORIA = %4 AND CTA.DT_ADMISSAO_VINCULO = %5 ")
                   .arg(InteiroSQL(vinculo->Tipo), Inteiro64SQL(vinculo->Inscricao), Inteiro64SQL(vinculo->Pis),
                        InteiroSQL(vinculo->Categoria), DataSQL(vinculo->Admissao));
    sql += QStringLiteral("ORDER BY EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, CTA.NU_PIS");
    auto ds = db.Consultar(sql);
    // An empty result returns at once, before the message texts and the responsible party are
    // read.
    if (ds->Vazio()) return l;
    // Messages 233 to 237 are the occurrence texts this listing can print.
    const QHash<int, QString> textos = TextosMensagens(db, {233, 234, 235, 236, 237});
    auto ocorrencia = [&](int numero) {
        return QString::number(numero).rightJustified(4, u'0') + QStringLiteral(" - ") + textos.value(numero);
    };
    const QString responsavel = QStringLiteral("RESPONSÁVEL: ") + LerResponsavelListagem(db).Linha();

    // Rows of one establishment are gathered, then flagged with whether any
    // worker occurrence is printed.
    std::vector<QStringList> grupo;
    QString chave, empresa, codigo, situacao;
    // Emits the gathered rows of one establishment. An empty chave means no group has been opened
    // yet, so the first call does nothing.
    auto fecharGrupo = [&] {
        if (chave.isEmpty()) return;
        const bool temTrabalhador = !grupo.empty();
        // A group with no worker occurrence is printed only when its establishment has a
        // situation, as a single row of kColunasOcorrencias empty cells.
        if (!temTrabalhador) {
            if (situacao.isEmpty()) return;  // nothing at all to print
            grupo.push_back(QStringList(kColunasOcorrencias));
        }
        for (QStringList& linha : grupo) {
            // Every row of the group gets six trailing cells: key, responsible, establishment,
            // code, situation and "S" when the group has worker occurrences.
            linha << chave << responsavel << empresa << codigo << situacao
                  << (temTrabalhador ? QStringLiteral("S") : QString());
            l.linhas.push_back(std::move(linha));
        }
        grupo.clear();
    };
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const int tipo = ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
        const QString inscricao = T(*ds, "NU_INSCRICAO");
        const QString k = QString::number(tipo) + u':' + inscricao;
        // The establishment's code and situation are taken from the first record of its group.
        if (k != chave) {
            fecharGrupo();
            chave = k;
            empresa = QStringLiteral("EMPRESA: ") + EmpresaListagem(tipo, inscricao, T(*ds, "NO_RAZAO_SOCIAL"));
            codigo = QStringLiteral("CÓDIGO DA EMPRESA NA NORVA: ") + Digitos(ds->Campo(QStringLiteral("NU_EMPRESA_NORVA")), 14);
            const int sitEmpresa = ds->Campo(QStringLiteral("NU_SITUACAO_CONTA_EMPRESA")).Inteiro();
            situacao = sitEmpresa != 0 ? QStringLiteral("OCORRENCIA: ") + T(*ds, "DE_SITUACAO_CONTA_EMPRESA") : QString();
        }
        const QString nomeSaldo = T(*ds, "NOMESALDO");
        // The names are compared after Maiusculas, so a change of case alone does not count as a
        // difference.
        const bool mesmosNomes = Utilitarios.Maiusculas(nomeSaldo) == Utilitarios.Maiusculas(T(*ds, "NOMECAD"));
        const int sitPis = ds->Campo(QStringLiteral("NU_SITUACAO_PIS")).Inteiro();
        const int sitConta = ds->Campo(QStringLiteral("NU_SITUACAO_CONTA_EMPREGADO")).Inteiro();
        QStringList ocorrencias;
        // Message 233 when the PIS situation is 1 and the names differ; 234 when it is 2 and the
        // names are equal.
        if (sitPis == 1 && !mesmosNomes) ocorrencias << ocorrencia(233);
        else if (sitPis == 2 && mesmosNomes) ocorrencias << ocorrencia(234);
        // Account situations 1 to 3 map to messages 235 to 237: situation 2 gives 236. A row can
        // carry both a PIS message and an account message.
        if (sitConta >= 1 && sitConta <= 3) ocorrencias << ocorrencia(234 + sitConta);
        // A record with no occurrence adds no row, although its establishment may still be printed
        // through its situation.
        if (ocorrencias.isEmpty()) continue;
        // Several occurrences share one cell, one per line; a zero employee code prints as an
        // empty cell.
        grupo.push_back({PisListagem(T(*ds, "NU_PIS")), nomeSaldo,
                         Digitos(ds->Campo(QStringLiteral("NU_EMPREGADO_NORVA")), 11, true), ocorrencias.join(u'\n')});
    }
    // The last establishment has no following key change, so it is closed here.
    fecharGrupo();
    return l;
}

// ---- Loaded balances ----

namespace {

// The result is sorted by establishment first, so the group keys come in runs; within each
// establishment the given order applies, or else name and PIS.
std::unique_ptr<TConjuntoDados> ContasSaldo(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao,
                                            const QString& ordem) {
    QString sql = QStringLiteral(
        "SELECT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, EMP.NO_RAZAO_SOCIAL, CTA.NU_PIS, CTA.NO_EMPREGADO, "
        "CTA.DT_ADMISSAO_VINCULO, CTA.NU_CATEGORIA, CTA.NU_EMPREGADO_NORVA, CTA.VR_SALDO_RESCISORIO, CTA.DT_CREDITO_JUROS, "
        "CTA.NU_EMPRESA_NORVA, CTA.DT_GRAVACAO_ARQUIVO "
        "FROM SFGTBG02_EMPRESA EMP INNER JOIN SFGTBG10_CONTA_EMPREGADO_FGTS CTA "
        "ON CTA.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA AND CTA.NU_INSCRICAO = EMP.NU_INSCRICAO ");
    if (!selecao.empty())
        sql += QStringLiteral("WHERE ") +
               CondicaoSelecao(selecao, QStringLiteral("EMP.NU_TIPO_INSO_EMPRA"), QStringLiteral("EMP.NU_INSCRICAO")) + u' ';
    sql += QStringLiteral("ORDER BY EMP.NO_RAZAO_SOCIAL, EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, ") +
           (ordem.trimmed().isEmpty() ? QStringLiteral("CTA.NO_EMPREGADO, CTA.NU_PIS") : ordem);
    return db.Consultar(sql);
}

}  // namespace

// One row per account, with the key and the two band texts shared through TTextosCompartilhados.
TListagem ListarSaldoEmpresa(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordem) {
    TListagem l;
    auto ds = ContasSaldo(db, selecao, ordem);
    TTextosCompartilhados empresa, codigo;
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const int tipo = ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
        const QString inscricao = T(*ds, "NU_INSCRICAO");
        l.linhas.push_back({
            T(*ds, "NO_EMPREGADO"),
            PisListagem(T(*ds, "NU_PIS")),
            D(*ds, "DT_ADMISSAO_VINCULO"),
            Categoria(ds->Campo(QStringLiteral("NU_CATEGORIA"))),
            Digitos(ds->Campo(QStringLiteral("NU_EMPREGADO_NORVA")), 11),
            Moeda(ds->Campo(QStringLiteral("VR_SALDO_RESCISORIO"))),
            D(*ds, "DT_CREDITO_JUROS"),
            QString::number(tipo) + u':' + inscricao,
            empresa(QStringLiteral("EMPRESA: ") + EmpresaListagem(tipo, inscricao, T(*ds, "NO_RAZAO_SOCIAL"))),
            codigo(QStringLiteral("CÓDIGO EMPRESA NORVA: ") + Digitos(ds->Campo(QStringLiteral("NU_EMPRESA_NORVA")), 14)),
        });
    }
    return l;
}

// Cell order: name, registration, establishment code (14 digits), worker, worker code (11 digits),
// PIS, admission, category (2 digits), balance date and amount with "R$ ".
QStringList LinhaSaldoTrabalhador(const QString& inscricao, const QString& razaoSocial, qint64 saldoCentavos,
                                  const QString& codigoTrabalhador, const QString& categoria, const QString& admissao,
                                  const QString& nome, const QString& pis, const QString& saldoEm,
                                  const QString& codigoEmpresa, int tipo) {
    return {razaoSocial.trimmed(),
            InscricaoListagem(tipo, inscricao),
            Zeros(Utilitarios.SoDigitos(codigoEmpresa), 14),
            nome.trimmed(),
            Zeros(Utilitarios.SoDigitos(codigoTrabalhador), 11),
            Utilitarios.FormatarPIS(pis),
            admissao,
            Zeros(categoria, 2),
            saldoEm,
            QStringLiteral("R$ ") + FormatarCentesimos(saldoCentavos)};
}

TListagem ListarSaldoTrabalhador(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao) {
    TListagem l;
    // With an empty order, ContasSaldo sorts the workers by name, then PIS.
    auto ds = ContasSaldo(db, selecao, QString());
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const TCampo saldo = ds->Campo(QStringLiteral("VR_SALDO_RESCISORIO"));
        // A NULL balance is passed as 0 cents, so the cell reads "R$ " followed by a zero amount
        // instead of staying empty.
        l.linhas.push_back(LinhaSaldoTrabalhador(
            T(*ds, "NU_INSCRICAO"), T(*ds, "NO_RAZAO_SOCIAL"), saldo.Nulo() ? 0 : saldo.Centavos(),
            T(*ds, "NU_EMPREGADO_NORVA"), T(*ds, "NU_CATEGORIA"), D(*ds, "DT_ADMISSAO_VINCULO"), T(*ds, "NO_EMPREGADO"),
            T(*ds, "NU_PIS"), D(*ds, "DT_GRAVACAO_ARQUIVO"), T(*ds, "NU_EMPRESA_NORVA"),
            ds->Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro()));
    }
    return l;
}

// ---- What the exchange files sent ----

namespace {

// The sent employers of the files of one type, through the file registry by
// identifier, with their sent workers when asked.
std::unique_ptr<TConjuntoDados> ConsultarEnvios(TDBUtils& db, const TFiltroEnvio& f, bool trabalhadores) {
    // The registration is cast to text so it reads like the other text columns through T.
    QString sql = QStringLiteral(
        "SELECT ARQ.CO_PROTOCOLO, ARQ.NU_IDENTIFICADOR_ARQUIVO, ARQ.NU_ARQUIVO, ARQ.DT_ENVIO_PROTOCOLO, "
        "EMP.NU_TIPO_INSCRICAO_ENVIO, CAST(EMP.NU_INSCRICAO_ENVIO AS VARCHAR(14)) AS NU_INSCRICAO_ENVIO, "
        "EMP.NO_RAZAO_SOCIAL, EMP.VR_TOTAL_RECOLHIDO AS VR_TOTAL_EMPRESA, EMP.CO_BARRAS_ENVIO_EMPRESA, "
        "EMP.DT_RECOLHIMENTO_ENVIO_EMPRESA");
    // The worker columns, and their LEFT JOIN below, are added only when asked for.
    if (trabalhadores)
        sql += QStringLiteral(", TRAB.CO_MOVIMENTACAO, TRAB.NO_EMPREGADO, TRAB.NU_PIS_ENVIO, TRAB.DT_ADMISSAO_ENVIO, "
                              "TRAB.NU_CATEGORIA_ENVIO, TRAB.DT_MOVIMENTACAO, TRAB.VR_TOTAL_RECOLHIDO");
    sql += QStringLiteral(" FROM SFGTBG15_ENVIO_EMPRESA EMP INNER JOIN SFGTBG13_ARQUIVO ARQ "
                          "ON ARQ.NU_IDENTIFICADOR_ARQUIVO = EMP.NU_IDENTIFICADOR_ARQUIVO ");
    // LEFT JOIN: an employer with no sent worker still gives one row, with NULL worker cells.
    if (trabalhadores)
        sql += QStringLiteral("LEFT JOIN SFGTBG16_ENVIO_EMPREGADO TRAB ON TRAB.NU_IDENTIFICADOR_ARQUIVO = EMP.NU_IDENTIFICADOR_ARQUIVO "
                              "AND TRAB.NU_TIPO_INSCRICAO_ENVIO = EMP.NU_TIPO_INSCRICAO_ENVIO "
                              "AND TRAB.NU_INSCRICAO_ENVIO = EMP.NU_INSCRICAO_ENVIO "
                              "AND TRAB.NU_ENVIO_EMPRESA = EMP.NU_ENVIO_EMPRESA ");
    sql += QStringLiteral("WHERE ARQ.NU_ARQUIVO = ") + InteiroSQL(f.tipoArquivo);
    // The identifier and protocol filters apply only when they are not blank.
    if (!f.identificador.trimmed().isEmpty())
        sql += QStringLiteral(" AND ARQ.NU_IDENTIFICADOR_ARQUIVO = ") + TextoSQL(f.identificador.trimmed());
    // The dots are removed from the protocol, as ProtocoloListagem also ignores them, before it is
    // compared with the stored code.
    const QString protocolo = QString(f.protocolo).remove(u'.').trimmed();
    if (!protocolo.isEmpty()) sql += QStringLiteral(" AND ARQ.CO_PROTOCOLO = ") + TextoSQL(protocolo);
    if (!f.inscricoes.empty())
        sql += QStringLiteral(" AND ") + CondicaoSelecao(f.inscricoes, QStringLiteral("EMP.NU_TIPO_INSCRICAO_ENVIO"),
                                                         QStringLiteral("EMP.NU_INSCRICAO_ENVIO"));
    sql += QStringLiteral(" ORDER BY ARQ.DT_ENVIO_PROTOCOLO, ARQ.CO_PROTOCOLO, ARQ.NU_IDENTIFICADOR_ARQUIVO, "
                          "EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO");
    // A given order is appended after the fixed protocol and employer keys, so the groups stay
    // together; otherwise workers are sorted by name.
    if (!f.ordem.trimmed().isEmpty()) sql += QStringLiteral(", ") + f.ordem;
    else if (trabalhadores) sql += QStringLiteral(", TRAB.NO_EMPREGADO");
    return db.Consultar(sql);
}

// The protocol's send date in dd/mm/yyyy.
QString DataEnvio(const TConjuntoDados& ds) { return D(ds, "DT_ENVIO_PROTOCOLO"); }

QString LinhaProtocolo(const TConjuntoDados& ds) {
    return QStringLiteral("PROTOCOLO: ") + ProtocoloListagem(T(ds, "CO_PROTOCOLO")) + QStringLiteral("     DATA ENVIO: ") +
           DataEnvio(ds);
}

// The group key joins identifier, protocol and "type:registration", so the same employer in two
// files forms two groups.
QString ChaveEnvio(const TConjuntoDados& ds) {
    return T(ds, "NU_IDENTIFICADOR_ARQUIVO") + u'|' + T(ds, "CO_PROTOCOLO") + u'|' + T(ds, "NU_TIPO_INSCRICAO_ENVIO") +
           u':' + T(ds, "NU_INSCRICAO_ENVIO");
}

// The employer band, "EMPRESA: " plus registration and name.
QString EmpresaEnvio(const TConjuntoDados& ds) {
    return QStringLiteral("EMPRESA: ") +
           EmpresaListagem(ds.Campo(QStringLiteral("NU_TIPO_INSCRICAO_ENVIO")).Inteiro(), T(ds, "NU_INSCRICAO_ENVIO"),
                           T(ds, "NO_RAZAO_SOCIAL"));
}

}  // namespace

// Rows for the file type in the filter, with one employer band that adds the employer's total and
// one protocol band.
TListagem ListarArquivosEnviados(TDBUtils& db, const TFiltroEnvio& filtro) {
    TListagem l;
    auto ds = ConsultarEnvios(db, filtro, true);
    TTextosCompartilhados empresa, protocolo;
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const TCampo cat = ds->Campo(QStringLiteral("NU_CATEGORIA_ENVIO"));
        l.linhas.push_back({
            T(*ds, "NO_EMPREGADO"),
            PisListagem(T(*ds, "NU_PIS_ENVIO")),
            D(*ds, "DT_ADMISSAO_ENVIO"),
            Categoria(cat),
            MovimentacaoListagem(D(*ds, "DT_MOVIMENTACAO"), T(*ds, "CO_MOVIMENTACAO")),
            Moeda(ds->Campo(QStringLiteral("VR_TOTAL_RECOLHIDO"))),
            ChaveEnvio(*ds),
            empresa(EmpresaEnvio(*ds) + QStringLiteral("     TOTAL RECOLHIDO: ") +
                    Moeda(ds->Campo(QStringLiteral("VR_TOTAL_EMPRESA")))),
            protocolo(LinhaProtocolo(*ds)),
        });
    }
    return l;
}

// The filter is taken by value, then forced to file type 7 with no identifier, so the caller's
// filter is left unchanged.
TListagem ListarSolicitacaoSaldo(TDBUtils& db, TFiltroEnvio filtro) {
    TListagem l;
    filtro.tipoArquivo = 7;
    filtro.identificador.clear();
    auto ds = ConsultarEnvios(db, filtro, true);
    TTextosCompartilhados empresa, protocolo;
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        l.linhas.push_back({
            T(*ds, "NO_EMPREGADO"),
            PisListagem(T(*ds, "NU_PIS_ENVIO")),
            D(*ds, "DT_ADMISSAO_ENVIO"),
            Categoria(ds->Campo(QStringLiteral("NU_CATEGORIA_ENVIO"))),
            ChaveEnvio(*ds),
            empresa(EmpresaEnvio(*ds)),
            protocolo(LinhaProtocolo(*ds)),
        });
    }
    return l;
}

// File type 6, employers only, without the worker join.
TListagem ListarReenvio(TDBUtils& db, TFiltroEnvio filtro) {
    TListagem l;
    filtro.tipoArquivo = 6;
    filtro.identificador.clear();
    auto ds = ConsultarEnvios(db, filtro, false);
    // With no rows, the listing has no header either and the responsible party is never read.
    if (ds->Vazio()) return l;
    l.cabecalho << QStringLiteral("RESPONSÁVEL: ") + LerResponsavelListagem(db).Linha();
    TTextosCompartilhados envio;
    l.linhas.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        // One row per employer: registration, bar code in blocks, payment date and a shared band
        // text with the send date.
        l.linhas.push_back({
            InscricaoListagem(ds->Campo(QStringLiteral("NU_TIPO_INSCRICAO_ENVIO")).Inteiro(), T(*ds, "NU_INSCRICAO_ENVIO")),
            CodigoBarrasListagem(T(*ds, "CO_BARRAS_ENVIO_EMPRESA")),
            D(*ds, "DT_RECOLHIMENTO_ENVIO_EMPRESA"),
            envio(QStringLiteral("DATA ENVIO: ") + DataEnvio(*ds)),
        });
    }
    return l;
}

}  // namespace kdvl
