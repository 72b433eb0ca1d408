/*
 * Reads fixed-width guia lines one at a time and spreads their fields over a per-line summary, the
 * stored guia objects, the responsible party and running totals. LerRegistro must run first for
 * each line: it cuts the line by the layout of its two-digit type into registroAtual_ and sets
 * TipoRegistroAtual. The Carregar methods and Acumular then read that reader, each acting only on
 * its own record types. State carries across lines: the header's identifier and date feed
 * GuiaEmpresa, the last record 10 name and the last record 40 worker fill later worker summaries,
 * and GuiaEmpresa's barcode line goes into GuiaTrabalhador.
 */
#include "exchange/ArqGuia.h"

#include "slips/CodigoBarras.h"
#include "core/Inconsistencia.h"
#include "exchange/LeiauteGuia.h"

namespace kdvl {
namespace {

// Cuts only trailing U+0020 spaces, so leading blanks and other whitespace stay; "AB  " gives "AB"
// and a line made only of spaces gives an empty string.
QString SemBrancosFinais(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] == u' ') --fim;
    return texto.left(fim);
}

// The record types that LerRegistro's default branch fills with link and worker fields; other
// types reaching that branch, such as 80 or 90, keep only their type in the summary.
bool EhTrabalhador(int tipo) { return tipo == 40 || tipo == 42 || tipo == 44 || tipo == 45 || tipo == 46; }

}  // namespace

// The import type of a returned guia file; the generator sets iaFechamento on its own instance
// after constructing it.
TArqGuia::TArqGuia() { TipoArquivo = iaRetornoGuia; }

TArqGuia::~TArqGuia() = default;

// Both dereference registroAtual_ with no check; in this file they are called only from
// LerRegistro, after the reader for the line's layout has been built.
QString TArqGuia::Texto(const QString& campo, int indice) const { return registroAtual_->Texto(campo, indice); }
QString TArqGuia::Aparado(const QString& campo) const { return registroAtual_->TextoAparado(campo); }

// RegistroValido goes back to true at the next LerRegistro, but nothing in this class sets
// ImportacaoValida back to true, so one inconsistency marks the whole import.
void TArqGuia::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    RegistroValido = false;
    ImportacaoValida = false;
    TArquivo::IncluirInconsistencia(dados);
}

bool TArqGuia::LerRegistro(const QString& linha, int indice) {
    // Per-line state is cleared before any check, so a rejected line leaves no reader and type 0,
    // and the Carregar methods and Acumular then do nothing for it.
    RegistroValido = true;
    registroAtual_.reset();
    TipoRegistroAtual = 0;
    // A negative index is treated as 0, and Registros grows to hold the slot: index 4 on an empty
    // array resizes it to 5 entries.
    if (indice < 0) indice = 0;
    if (static_cast<size_t>(indice) >= Registros.size()) Registros.resize(static_cast<size_t>(indice) + 1);
    TRegRegistro& reg = Registros[static_cast<size_t>(indice)];
    // The slot is reset to a default summary so that a reused index, such as the generator's slot
    // 0, keeps nothing from an earlier line.
    reg = TRegRegistro{};

    // The length is checked after trailing spaces are cut; the inconsistency reports the 1-based
    // line number indice + 1, and the summary is marked as type "00".
    linhaAtual_ = SemBrancosFinais(linha);
    if (linhaAtual_.size() != kTamanhoRegistroGuia) {
        reg.TipoRegistro = QStringLiteral("00");
        IncluirInconsistencia({.Mensagem = 410, .Linha = indice + 1, .CodigoRegistro = QStringLiteral("00")});
        return false;
    }
    const QString tipoTexto = linhaAtual_.left(2);
    bool ok = false;
    const int tipo = tipoTexto.toInt(&ok);
    // The type counts only when both characters are digits; toInt alone also accepts a signed form
    // such as "-1", which this makes 0, the same number as the header.
    TipoRegistroAtual = ok && tipoTexto[0].isDigit() && tipoTexto[1].isDigit() ? tipo : 0;
    reg.TipoRegistro = tipoTexto;
    const Registro* leiaute = LeiauteGuia(tipoTexto);
    if (!leiaute) return true;  // a type without a layout keeps only its type
    // From here the reader stays current until the next LerRegistro; the Carregar methods and
    // Acumular read it through registroAtual_.
    registroAtual_ = std::make_unique<TLeitorRegistro>(*leiaute, linhaAtual_);

    switch (TipoRegistroAtual) {
        // Header: the file identifier and collection date are kept on the object because
        // CarregarGuiaEmpresa copies them into the guia of each later record 10.
        case 0:
            IdentificadorArquivo = Aparado(QStringLiteral("IdentificadorArquivo"));
            DataRecolhimento = registroAtual_->Data(QStringLiteral("DataPagamento"));
            reg.TipoInscricao = Texto(QStringLiteral("TipoInscricao"));
            reg.Inscricao = Texto(QStringLiteral("Inscricao"));
            reg.Nome = Aparado(QStringLiteral("RazaoSocial"));
            break;
        case 10:
            // A record 10 starts a new establishment: the PIS list restarts and its name is
            // remembered for the summaries of the worker lines that follow it.
            PisDaEmpresa.clear();
            nomeEmpresaAtual_ = Aparado(QStringLiteral("RazaoSocial"));
            reg.TipoInscricao = Texto(QStringLiteral("TipoInscricao"));
            reg.Inscricao = Texto(QStringLiteral("Inscricao"));
            reg.Nome = nomeEmpresaAtual_;
            break;
        default:
            if (!EhTrabalhador(TipoRegistroAtual)) break;
            // Only a record 40 refreshes trabalhadorAtual_; records 42, 44, 45 and 46 take the
            // name, birth date and movement code of the last record 40 read.
            if (TipoRegistroAtual == 40) {
                PisDaEmpresa << Texto(QStringLiteral("Pis"));
                trabalhadorAtual_.NomeEmpregado = Aparado(QStringLiteral("Nome"));
                trabalhadorAtual_.DataNascimento = Texto(QStringLiteral("DataNascimento"));
                trabalhadorAtual_.CodigoMovimentacao = Aparado(QStringLiteral("CodigoMovimentacao"));
            }
            reg.TipoInscricao = Texto(QStringLiteral("TipoInscricao"));
            reg.Inscricao = Texto(QStringLiteral("Inscricao"));
            reg.Nome = nomeEmpresaAtual_;
            reg.Pis = Texto(QStringLiteral("Pis"));
            reg.Categoria = Texto(QStringLiteral("Categoria"));
            reg.DataAdmissao = Texto(QStringLiteral("DataAdmissao"));
            reg.NomeEmpregado = trabalhadorAtual_.NomeEmpregado;
            reg.DataNascimento = trabalhadorAtual_.DataNascimento;
            reg.CodigoMovimentacao = trabalhadorAtual_.CodigoMovimentacao;
            break;
    }
    return true;
}

void TArqGuia::CarregarResponsavel() {
    // Only a header line that has a layout fills Responsavel, and EstadoEmpresa is set to "R" for
    // each responsible party read here.
    if (!registroAtual_ || TipoRegistroAtual != 0) return;
    const TLeitorRegistro& r = *registroAtual_;
    TResponsavel& p = Responsavel;
    p.TipoInscricao = r.Inteiro(QStringLiteral("TipoInscricao"));
    p.Inscricao = r.Texto(QStringLiteral("Inscricao"));
    p.RazaoSocial = r.TextoAparado(QStringLiteral("RazaoSocial"));
    p.DDD = r.Texto(QStringLiteral("DDD"));
    p.Telefone = r.Texto(QStringLiteral("Telefone"));
    p.EmailContato = r.TextoAparado(QStringLiteral("Email"));
    p.NomeContato = r.TextoAparado(QStringLiteral("NomeContato"));
    TEndereco& e = p.Endereco();
    e.Logradouro = r.TextoAparado(QStringLiteral("Logradouro"));
    e.Bairro = r.TextoAparado(QStringLiteral("Bairro"));
    e.CEP = r.Texto(QStringLiteral("CEP"));
    e.Cidade = r.TextoAparado(QStringLiteral("Cidade"));
    e.UF = r.TextoAparado(QStringLiteral("UF"));
    p.DataPagamento = r.Data(QStringLiteral("DataPagamento"));
    p.EstadoEmpresa = QStringLiteral("R");
}

void TArqGuia::CarregarGuiaEmpresa() {
    // Only for a record 10; the header must be read before it, since IdentificadorArquivo and
    // DataRecolhimento come from there and are otherwise empty or DataNula.
    if (!registroAtual_ || TipoRegistroAtual != 10) return;
    const TLeitorRegistro& r = *registroAtual_;
    TGuiaEmpresa& g = GuiaEmpresa;
    const QString barras = r.Texto(QStringLiteral("CodigoBarras"));
    // A barcode with anything but digits gives no line, and a guia without a line is never stored.
    g.CodigoBarras = GerarLinhaDigitavel(barras);
    g.IdentificadorArquivo = IdentificadorArquivo;
    g.Banco = r.Texto(QStringLiteral("Banco"));
    g.Agencia = r.Texto(QStringLiteral("Agencia"));
    g.DataRecolhimento = DataRecolhimento;
    g.DataQuitacao = r.Data(QStringLiteral("DataQuitacao"));
    g.DataProcessamento = r.Data(QStringLiteral("DataProcessamento"));
    TEmpresa& e = g.Empresa();
    e.TipoInscricao = r.Inteiro(QStringLiteral("TipoInscricao"));
    e.Inscricao = r.Texto(QStringLiteral("Inscricao"));
    e.RazaoSocial = r.TextoAparado(QStringLiteral("RazaoSocial"));
    e.CNAE = r.Texto(QStringLiteral("CNAE"));
    e.Simples = r.Inteiro(QStringLiteral("Simples"));
    e.FPAS = r.Texto(QStringLiteral("FPAS"));
    e.DDD = r.Texto(QStringLiteral("DDD"));
    e.Telefone = r.Texto(QStringLiteral("Telefone"));
    TEndereco& end = e.Endereco();
    end.Logradouro = r.TextoAparado(QStringLiteral("Logradouro"));
    end.Bairro = r.TextoAparado(QStringLiteral("Bairro"));
    end.CEP = r.Texto(QStringLiteral("CEP"));
    end.Cidade = r.TextoAparado(QStringLiteral("Cidade"));
    end.UF = r.TextoAparado(QStringLiteral("UF"));
    // The key keeps the raw barcode text of the line, not the typable line stored in
    // g.CodigoBarras.
    EmpresaAnterior = {r.Texto(QStringLiteral("TipoInscricao")), r.Texto(QStringLiteral("Inscricao")), barras};
}

void TArqGuia::CarregarGuiaTrabalhador() {
    // Only for a record 40; its barcode line is taken from GuiaEmpresa, so the enclosing record 10
    // must have gone through CarregarGuiaEmpresa first.
    if (!registroAtual_ || TipoRegistroAtual != 40) return;
    const TLeitorRegistro& r = *registroAtual_;
    TGuiaTrabalhador& g = GuiaTrabalhador;
    g.CodigoBarras = GuiaEmpresa.CodigoBarras;
    TTrabalhador& t = g.Trabalhador();
    TVinculo& v = g.Vinculo();
    TRescisao& res = g.Rescisao();

    t.Pis = r.Texto(QStringLiteral("Pis"));
    t.Nome = r.TextoAparado(QStringLiteral("Nome"));
    t.Ctps = r.Texto(QStringLiteral("Ctps"));
    t.SerieCtps = r.Texto(QStringLiteral("SerieCtps"));
    t.Sexo = r.Inteiro(QStringLiteral("Sexo"));
    t.GrauInstrucao = r.Texto(QStringLiteral("GrauInstrucao"));
    t.DataNascimento = r.Data(QStringLiteral("DataNascimento"));
    const QString cpf = r.Texto(QStringLiteral("Cpf"));
    // A CPF made only of zeros is stored empty: "00000000000" has 11 zeros in 11 characters. An
    // empty field also gives an empty CPF, since 0 zeros equals size 0.
    t.Cpf = cpf.count(u'0') == cpf.size() ? QString() : cpf;

    v.TipoInscricao = r.Inteiro(QStringLiteral("TipoInscricao"));
    v.Inscricao = r.Inteiro64(QStringLiteral("Inscricao"));
    v.Pis = r.Inteiro64(QStringLiteral("Pis"));
    v.Categoria = r.Inteiro(QStringLiteral("Categoria"));
    v.DataAdmissao = r.Data(QStringLiteral("DataAdmissao"));
    v.TipoInscricaoTomador = r.Inteiro(QStringLiteral("TipoInscricaoTomador"));
    v.InscricaoTomador = r.Inteiro64(QStringLiteral("InscricaoTomador"));
    v.HorasSemanais = r.Inteiro(QStringLiteral("HorasSemanais"));
    v.AvisoPrevio = r.Inteiro(QStringLiteral("AvisoPrevio"));
    v.ReposicaoVaga = r.TextoAparado(QStringLiteral("ReposicaoVaga"));
    v.Cbo = r.TextoAparado(QStringLiteral("Cbo"));
    v.CodigoMovimentacao = r.TextoAparado(QStringLiteral("CodigoMovimentacao"));
    v.CodigoSaque = r.TextoAparado(QStringLiteral("CodigoSaque"));
    v.DataOpcao = r.Data(QStringLiteral("DataOpcao"));
    v.DataMovimentacao = r.Data(QStringLiteral("DataMovimentacao"));
    v.DataInicioAviso = r.Data(QStringLiteral("DataInicioAviso"));
    v.Banco = r.Texto(QStringLiteral("Banco"));
    v.Agencia = r.Texto(QStringLiteral("Agencia"));
    v.ContaBancaria = r.Texto(QStringLiteral("ContaCorrente"));

    // The termination takes the same key fields as the link instead of reading them from the line
    // again.
    res.TipoInscricao = v.TipoInscricao;
    res.Inscricao = v.Inscricao;
    res.Pis = v.Pis;
    res.Categoria = v.Categoria;
    res.DataAdmissao = v.DataAdmissao;
    res.TipoPensao = r.TextoAparado(QStringLiteral("TipoPensao"));
    // A percentage pension keeps its percentage where a value pension keeps the value.
    res.ValorPensao = static_cast<double>(res.TipoPensao == QStringLiteral("P") ? r.Centavos(QStringLiteral("PercentualPensao"))
                                                                                : r.Centavos(QStringLiteral("ValorPensao"))) /
                      100.0;
    // Amounts are whole cents on the line; dividing by 100.0 gives currency units, so 123456
    // becomes 1234.56.
    res.SaldoRescisorio = static_cast<double>(r.Centavos(QStringLiteral("SaldoRescisorio"))) / 100.0;
    res.ValorDissidio = static_cast<double>(r.Centavos(QStringLiteral("ValorDissidio"))) / 100.0;
    res.DataDissidio = r.Data(QStringLiteral("DataDissidio"));
    res.RemuneracaoAnterior = static_cast<double>(r.Centavos(QStringLiteral("RemuneracaoAnterior"))) / 100.0;
    res.RemuneracaoRescisao = static_cast<double>(r.Centavos(QStringLiteral("RemuneracaoRescisao"))) / 100.0;
    res.AvisoPrevioIndenizado = static_cast<double>(r.Centavos(QStringLiteral("AvisoPrevioIndenizado"))) / 100.0;

    // Stores the key as raw field texts, with the PIS as it appears on the line rather than as a
    // number.
    TrabalhadorAnterior = {r.Texto(QStringLiteral("TipoInscricao")), r.Texto(QStringLiteral("Inscricao")), t.Pis,
                           r.Texto(QStringLiteral("Categoria")), r.Texto(QStringLiteral("DataAdmissao"))};
}

void TArqGuia::CarregarValores() {
    // Only for a record 42; it completes the GuiaTrabalhador loaded from the record 40 before it,
    // so that call must come first.
    if (!registroAtual_ || TipoRegistroAtual != 42) return;
    const TLeitorRegistro& r = *registroAtual_;
    // ValoresGuia gives pointers into the termination's amount fields; occurrence i of the Valor
    // field goes through pointer i, in the order the line holds them.
    const auto valores = ValoresGuia(GuiaTrabalhador.Rescisao());
    for (int i = 0; i < kQuantidadeValoresGuia; ++i)
        *valores[static_cast<size_t>(i)] = static_cast<double>(r.Centavos(QStringLiteral("Valor"), i)) / 100.0;
    TVinculo& v = GuiaTrabalhador.Vinculo();
    v.TipoInscricaoTomador = r.Inteiro(QStringLiteral("TipoInscricaoTomador"));
    v.InscricaoTomador = r.Inteiro64(QStringLiteral("InscricaoTomador"));
}

void TArqGuia::ReiniciarAcumuladores() {
    // Clears both totals; it belongs before the first line of a file, since Acumular itself resets
    // only the establishment totals.
    AcumuladorEmpresa = {};
    AcumuladorArquivo = {};
}

void TArqGuia::Acumular() {
    // A line without a layout adds nothing, not even to the record counts.
    if (!registroAtual_) return;
    const TLeitorRegistro& r = *registroAtual_;
    TAcumuladorGuia& e = AcumuladorEmpresa;
    switch (TipoRegistroAtual) {
        case 10:
            // A record 10 starts fresh establishment totals with itself counted; the file's count
            // of records 10 grows here, not at record 80.
            e = {};
            e.Registros10 = 1;
            ++AcumuladorArquivo.Registros10;
            break;
        case 40:
            ++e.Registros40;
            // Remuneration adds three cent fields, so 150000 + 75000 + 30000 gives 255000.
            e.Remuneracao += r.Centavos(QStringLiteral("RemuneracaoAnterior")) + r.Centavos(QStringLiteral("RemuneracaoRescisao")) +
                             r.Centavos(QStringLiteral("AvisoPrevioIndenizado"));
            e.SaldoRescisorio += r.Centavos(QStringLiteral("SaldoRescisorio"));
            break;
        case 42:
            ++e.Registros42;
            // Five amounts per period, four periods.
            for (int p = 0; p < 4; ++p) {
                // Slot p * 5 + k holds amount k of period p: period 2 reads slots 10 to 14, with
                // its deposit at slot 10.
                e.Deposito += r.Centavos(QStringLiteral("Valor"), p * 5 + 0);
                e.Jam += r.Centavos(QStringLiteral("Valor"), p * 5 + 1);
                e.Multa += r.Centavos(QStringLiteral("Valor"), p * 5 + 2);
                e.Contribuicao += r.Centavos(QStringLiteral("Valor"), p * 5 + 3);
                e.MultaContribuicao += r.Centavos(QStringLiteral("Valor"), p * 5 + 4);
            }
            break;
        case 44: ++e.Registros44; break;
        case 45: ++e.Registros45; break;
        case 46: ++e.Registros46; break;
        // A record 80 adds the establishment's counts and amounts to the file totals, leaving out
        // SaldoRescisorio; the establishment totals are not reset until the next record 10.
        case 80: {
            TAcumuladorGuia& a = AcumuladorArquivo;
            a.Registros40 += e.Registros40;
            a.Registros42 += e.Registros42;
            a.Registros44 += e.Registros44;
            a.Registros45 += e.Registros45;
            a.Registros46 += e.Registros46;
            a.Deposito += e.Deposito;
            a.Jam += e.Jam;
            a.Multa += e.Multa;
            a.Contribuicao += e.Contribuicao;
            a.MultaContribuicao += e.MultaContribuicao;
            a.Remuneracao += e.Remuneracao;
            break;
        }
        default: break;
    }
}

}  // namespace kdvl
