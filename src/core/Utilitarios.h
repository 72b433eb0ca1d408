#pragma once
// The small shared rules of the program: text tests, check digits, masks and
// number formats, the conversions of file fields (with the conversion-error
// register), SQL literals and dates. Stateless apart from that register; the
// program uses the one instance `Utilitarios`. Nothing here depends on the
// machine's locale: numbers are written with "," for decimals and "." for
// thousands, dates as dd/mm/yyyy, always.
#include "core/Datas.h"
#include "core/LiteraisSQL.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace kdvl {

class TConjuntoDados;

// Modulo-11 check digit of the digits of the text (other characters are skipped):
// weights 2..9 from the right, restarting at 2; remainder 0 or 1 gives 0.
QString DigitoModulo11(const QString& digitos);

// One item of a drop-down list filled from a query.
struct TItemLista {
    QString texto;
    int numero = 0;          // second column of the query, when there is one
    bool temNumero = false;
};

class TUtilitarios {
public:
    // Text tests.
    bool EhNumerico(const QString& texto) const;    // digits only; "" passes
    bool EhNumeroPreenchido(const QString& texto) const { return !texto.isEmpty() && EhNumerico(texto); }
    bool EhAlfabetico(const QString& texto) const;  // spaces and A-Z a-z only; "" passes
    bool SoZeros(const QString& texto, int tamanho) const;
    bool SoNoves(const QString& texto, int tamanho) const;
    bool SemEspacosDuplos(const QString& texto) const;
    // False when the trimmed text holds one character n times in a row (A-Z case folded).
    bool SemRepeticao(const QString& texto, int n) const;
    bool CaracteresIguais(const QString& texto) const;
    bool TextoVazio(const QString& texto) const;
    bool NomeValido(const QString& texto) const;
    bool NomeComSobrenome(const QString& texto) const;
    bool ContemAposInicio(const QString& trecho, const QString& texto) const;

    // Text transformations.
    QString SoDigitos(const QString& texto) const;
    QString SemPontos(const QString& texto) const;
    QChar PrimeiroCaractere(const QString& texto) const;
    QString CompletarEspacos(const QString& texto, int tamanho, bool aEsquerda) const;
    QString Completar(const QString& texto, QChar caractere, int tamanho, bool aEsquerda) const;
    QString ZerosAEsquerda(const QString& texto, int tamanho) const;
    QString SubstituirLista(const QString& texto, const QString& termo, const QStringList& lista, bool todas) const;
    qint64 SomaBytes(const QString& texto) const;  // sum of the Windows-1252 codes
    QString Maiusculas(const QString& texto) const;  // a-z to A-Z only; accented letters stay

    // Numbers.
    QString FormatarValor(double valor) const;  // 1234.5 -> "1.234,50"
    QString ValorComPonto(double valor) const;  // 1234.5 -> "1234.50"
    QString Formatar12Digitos(qint64 numero) const;
    QString FormatarCNPJ(const QString& texto) const;
    QString FormatarPIS(const QString& texto) const;
    QString AplicarMascara(const QString& texto, const QString& tipo) const;  // tipo "CNPJ" or "PIS"
    double TextoParaNumero(const QString& texto) const;  // "1.234,5" -> 1234.5; 0 when not a number
    // Validating conversions: a text that is not all digits gives 0 and fills
    // `falha` with "0011" and the text (cleared otherwise).
    qint64 TextoParaInteiro(const QString& texto, TFalha* falha = nullptr) const;
    double TextoParaValor(const QString& texto, TFalha* falha = nullptr) const;
    double ValorImplicito(const QString& texto) const;  // 15 digits, two of them decimals
    int InteiroDef(const QString& texto) const;
    qint64 Inteiro64Def(const QString& texto) const;
    QString TextoSePositivo(const QString& texto) const;
    QString Inteiro64OuTexto(const QString& padrao, qint64 numero) const;
    // Truncated toward zero to `casas` decimals, after reducing the product to 15
    // significant digits (so 1.15 stays 1.15 although 1.15 * 100 is 114.999...).
    double Truncar(int casas, double valor) const;

    // SQL literals.
    QString TextoSQL(const QString& texto) const { return kdvl::TextoSQL(texto); }
    QString SimNaoSQL(bool flag) const { return kdvl::SimNaoSQL(flag); }
    QString InteiroSQL(int numero) const { return kdvl::InteiroSQL(numero); }
    QString Inteiro64SQL(qint64 numero) const { return kdvl::Inteiro64SQL(numero); }
    QString NumeroSQL(double valor) const { return kdvl::NumeroSQL(valor); }
    QString MoedaSQL(double valor) const { return kdvl::MoedaSQL(valor); }
    QString DataSQL(double data, bool soData = true, bool comMilissegundos = false) const {
        return kdvl::DataSQL(data, soData, comMilissegundos);
    }
    QString ListaInteiros(const QList<int>& valores) const { return kdvl::ListaInteiros(valores); }

    // Check digits. Registrations are numbers: leading zeros do not matter.
    bool ValidarCNPJ(qint64 numero) const;
    bool ValidarCEI(qint64 numero) const;
    bool ValidarDigitosCPF(const QString& texto) const;  // 11 digits
    bool ValidarDigitoPIS(const QString& texto) const;   // 11 digits
    bool ValidarCEP(const QString& texto) const;
    QString DigitoModulo11(const QString& digitos) const { return kdvl::DigitoModulo11(digitos); }

    // Dates (see Datas.h).
    int SituacaoData(double data) const { return kdvl::SituacaoData(data); }
    QString DataParaTexto(double data) const { return kdvl::DataParaTexto(data); }
    QString FormatarDataOuZeros(const QString& formato, bool vazioSeNulo, double data) const {
        return kdvl::FormatarDataOuZeros(formato, vazioSeNulo, data);
    }
    QString FormatarData(const QString& texto, bool anoPrimeiro) const { return kdvl::FormatarData(texto, anoPrimeiro); }
    double ConverterData(const QString& texto, bool anoPrimeiro) const { return kdvl::ConverterData(texto, anoPrimeiro); }
    QString ValidarTextoData(const QString& texto, bool anoPrimeiro, TFalha* falha = nullptr) const {
        return kdvl::ValidarTextoData(texto, anoPrimeiro, falha);
    }
    int MesesEntre(double a, double b) const { return kdvl::MesesEntre(a, b); }
    // The collection period of the index table, from DataEdital.
    QString PeriodoVigenciaIndices(bool curto) const;
    // Whether the date lies in the collection period of the loaded index table
    // (false when the table is empty). Database errors reach the caller.
    bool DentroVigenciaIndices(double data) const;
    double DataServidor(bool comHora) const;
    // The calendar of the running engines when there is one, else one query.
    bool EhDiaUtil(double data) const;

    // Lists and search.
    // The items of a drop-down list from a SELECT: first column trimmed (unless
    // manterEspacos), second column as the item's number; sorted; then the empty
    // item and "Todos" on top when asked. tamanhoZeros > 0 pads every value with zeros.
    std::vector<TItemLista> ItensLista(const QString& sql, bool manterEspacos, bool comItemGeral, bool incluirVazio,
                                       int tamanhoZeros = 0) const;
    // Moves to the first row matching a search key ("INSCRICAO-", "RAZAO-", "NOME-",
    // "PIS/PASEP-" and the value); when none matches the current row stays.
    // Throws EFalha for a key of any other kind.
    bool LocalizarNaColecao(TConjuntoDados& resultado, bool parcial, const QString& chave) const;

    // Files and folders.
    // One folder per name, from the section [subchave] of "pastas.ini" (UTF-8) in
    // the program folder, lines nome=pasta, names in any case, a relative folder
    // taken from the program folder; a missing file, section, name or folder gives
    // the program folder. Example: [Ambiente] / Caminho=/srv/indices.
    QStringList LerPastasRegistro(const QString& subchave, const QStringList& nomes) const;
    void ApagarArquivosPasta(const QString& pasta) const;
    // The control number of an index data file from its modification time.
    qint32 NumeroControleIndices(const QDateTime& modificacao) const;
    bool ConferirArquivoIndices(const QString& arquivoDados, const QString& arquivoControle) const;
    // The version text: CO_VERSAO_SISTEMA and a blank; comData adds " - " and its date.
    QString VersaoSistema(bool comData) const;

    // Keys of the register screens: backspace, tab and digits pass, others become 0.
    int FiltrarTeclaNumerica(int tecla) const;
};

extern TUtilitarios Utilitarios;

}  // namespace kdvl
