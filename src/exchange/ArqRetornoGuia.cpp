#include "exchange/ArqRetornoGuia.h"
#include "register/EstadoMovimento.h"

#include "slips/CodigoBarras.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LogErro.h"
#include "core/Mensagens.h"
#include "core/Utilitarios.h"
#include "exchange/ArqFolha.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/LeituraVinculo.h"
#include "exchange/Protocolo.h"
#include "exchange/Registro.h"
#include "register/ChaveVinculo.h"

namespace kdvl {
namespace {

bool SoCaractere(const QString& texto, QChar c) {
    for (QChar x : texto)
        if (x != c) return false;
    return true;
}

bool TipoTrabalhador(const QString& t) { return t == u"40" || t == u"42" || t == u"44" || t == u"45" || t == u"46"; }
bool TipoComplemento(const QString& t) { return t == u"44" || t == u"45" || t == u"46"; }
bool TipoConhecido(const QString& t) { return t == u"00" || t == u"10" || t == u"80" || t == u"90" || TipoTrabalhador(t); }

// The successors a record type allows (00 and 90 have no rule).
bool SucessorPermitido(const QString& tipo, const QString& seguinte) {
    if (tipo == u"10") return seguinte == u"40";
    if (tipo == u"40") return seguinte == u"42";
    if (tipo == u"42" || TipoComplemento(tipo))
        return seguinte == u"10" || seguinte == u"40" || TipoComplemento(seguinte) || seguinte == u"80";
    if (tipo == u"80") return seguinte == u"10" || seguinte == u"90";
    return true;
}

QString Tipo(const QString& linha) { return linha.left(2); }

// A ddmmyyyy date as yyyymmdd, to compare in calendar order.
QString Ordenavel(const QString& ddmmaaaa) { return ddmmaaaa.mid(4, 4) + ddmmaaaa.mid(2, 2) + ddmmaaaa.left(2); }

const QString kLabelSequencia = QStringLiteral("Número Sequêncial: ");

}  // namespace

TArqRetornoGuia::TArqRetornoGuia(int tipoGuia) : TipoGuia(tipoGuia) { TipoArquivo = tipoGuia; }

TArqRetornoGuia::~TArqRetornoGuia() = default;

bool TArqRetornoGuia::EhAvisoRejeicao(const QString& primeiraLinha) { return SoCaractere(primeiraLinha.mid(90), u' '); }

void TArqRetornoGuia::Reiniciar() {
    RegistroValido = true;
    ImportacaoValida = true;
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeInconsistencias = 0;
    GuiasGravadas = TrabalhadoresGravados = VinculosRecolhidos = 0;
    DataProcessamento = DataNula;
    AvisoRejeicao = AvisoLido = false;
    Rejeicoes.clear();
    IdentificadorArquivo.clear();
    DataRecolhimento = DataNula;
    Registros.clear();
    PisDaEmpresa.clear();
    EmpresaAnterior = {};
    TrabalhadorAnterior = {};
    ReiniciarAcumuladores();
    linhaAtual_ = -1;
    leitor_.reset();
    temEmpresa_ = temTrabalhador_ = false;
    chaveEmpresaAnterior_ = -1;
    barrasAnterior_.clear();
    vinculosDaEmpresa_.clear();
    fpasEmpresa_.clear();
}

void TArqRetornoGuia::Etapa(int etapa) {
    if (Progresso) Progresso->MarcarEtapa(etapa);
}

void TArqRetornoGuia::Avancar() {
    if (Progresso) Progresso->AvancarProgresso();
}

void TArqRetornoGuia::IncluirInconsistencia(const QString& conteudo, const QString& codigoRegistro,
                                            const QString& nomeEmpregado, const QString& dataAdmissao,
                                            const QString& categoria, const QString& pis, const QString& razaoSocial,
                                            const QString& inscricaoEmpresa, const QString& tipoInscricaoEmpresa,
                                            const QString& nomeResponsavel, const QString& inscricaoResponsavel,
                                            const QString& tipoInscricaoResponsavel, int numeroMensagem, int linha) {
    ++QuantidadeInconsistencias;
    TArqGuia::IncluirInconsistencia(conteudo, codigoRegistro, nomeEmpregado, dataAdmissao, categoria, pis, razaoSocial,
                                    inscricaoEmpresa, tipoInscricaoEmpresa, nomeResponsavel, inscricaoResponsavel,
                                    tipoInscricaoResponsavel, numeroMensagem, linha);
}

void TArqRetornoGuia::CarregarRegras() {
    if (regras_) return;
    referencias_ = std::make_unique<TReferenciasFolha>();
    referencias_->Carregar(*Conexao);
    regras_ = std::make_unique<TRegrasCadastro>(*referencias_);
}

// ---- Importar ---------------------------------------------------------------------

bool TArqRetornoGuia::Importar() {
    Reiniciar();
    if (TipoGuia <= 0) throw ENegocio(QStringLiteral("Tipo de Guia não definido."));
    TipoArquivo = TipoGuia;
    bool ok = false;
    try {
        ExcluirInconsistencias();
        Etapa(1);
        if (!AbrirLeitura()) {
            IncluirInconsistencia(NomeArquivo, QString(), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 151, 0);
        } else if (!Linhas.isEmpty() && TipoGuia == iaRetornoGuia && EhAvisoRejeicao(Linhas.first())) {
            LerAvisoRejeicao();
        } else {
            Registros.assign(static_cast<size_t>(Linhas.size()), TRegRegistro{});
            if (Progresso) Progresso->DefinirMaximo(5 * static_cast<int>(Linhas.size()));
            if (ValidarEstrutura() && ValidarChaves() && ValidarRegistros()) {
                ok = GravarGuias();
                if (!ok && !Cancelado())
                    IncluirInconsistencia(QString(), QString(), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 442, 0);
            }
        }
    } catch (const EAbortarProcesso&) {
        if (Conexao->EmTransacao()) Conexao->Desfazer();
        ok = false;
    }
    Fechar();
    leitor_.reset();
    regras_.reset();
    referencias_.reset();
    if (ok) {
        CodigoMensagem.clear();
        Etapa(4);
        if (ArvoreImportacao.Recarregar) ArvoreImportacao.Recarregar(Progresso);
        Etapa(8);
    }
    return ok;
}

bool TArqRetornoGuia::LerAvisoRejeicao() {
    AvisoRejeicao = true;
    TArqReeenvioRejeitado aviso;
    aviso.Conexao = Conexao;
    aviso.TipoArquivo = TipoArquivo;
    aviso.NomeArquivo = NomeArquivo;
    aviso.Linhas = Linhas;
    aviso.Progresso = Progresso;
    AvisoLido = aviso.Importar();
    Rejeicoes = aviso.Rejeicoes;
    QuantidadeInconsistencias = static_cast<int>(aviso.Rejeicoes.size());
    if (!AvisoLido) {
        CodigoMensagem = aviso.CodigoMensagem;
        return false;
    }
    IdentificadorArquivo = aviso.IdentificadorArquivo;
    // The bank refused the resend request: its registry row is no longer valid.
    TProtocolo protocolo;
    protocolo.Conexao = Conexao;
    protocolo.IdentificadorArquivo = IdentificadorArquivo;
    protocolo.MarcarValidade(false, 0);
    return true;
}

// ---- Inconsistencies ------------------------------------------------------------------

void TArqRetornoGuia::PreencherRegistro(int indice) {
    TRegRegistro& r = Registros[static_cast<size_t>(indice)];
    const QString& linha = Linhas[indice];
    const QString tipo = Tipo(linha);
    r = TRegRegistro{};
    r.TipoRegistro = tipo;
    const Registro* leiaute = LeiauteGuia(tipo);
    if (!leiaute || tipo == u"90") return;
    // Cut from a line of any length: a short line reads as blanks.
    const TLeitorRegistro l(*leiaute, linha);
    r.TipoInscricao = l.Texto(QStringLiteral("TipoInscricao"));
    r.Inscricao = l.Texto(QStringLiteral("Inscricao"));
    if (tipo == u"00" || tipo == u"10") {
        r.Nome = l.TextoAparado(QStringLiteral("RazaoSocial"));
        return;
    }
    if (indice > 0) {
        const TRegRegistro& a = Registros[static_cast<size_t>(indice - 1)];
        if (a.TipoRegistro == u"10" || TipoTrabalhador(a.TipoRegistro)) r.Nome = a.Nome;
        if (tipo != u"40" && TipoTrabalhador(a.TipoRegistro)) {
            r.NomeEmpregado = a.NomeEmpregado;
            r.DataNascimento = a.DataNascimento;
            r.CodigoMovimentacao = a.CodigoMovimentacao;
        }
    }
    if (tipo == u"80") return;
    r.Pis = l.Texto(QStringLiteral("Pis"));
    r.Categoria = l.Texto(QStringLiteral("Categoria"));
    r.DataAdmissao = l.Texto(QStringLiteral("DataAdmissao"));
    if (tipo == u"40") {
        r.NomeEmpregado = l.TextoAparado(QStringLiteral("Nome"));
        r.DataNascimento = l.Texto(QStringLiteral("DataNascimento"));
        r.CodigoMovimentacao = l.TextoAparado(QStringLiteral("CodigoMovimentacao"));
    }
    UltimoErroCodigo.clear();
}

void TArqRetornoGuia::Registrar(int indice, int mensagem, const QString& conteudo, bool soTipo) {
    static const TRegRegistro vazio;
    const bool temCabecalho = !Registros.empty() && Registros[0].TipoRegistro == u"00";
    const TRegRegistro& cab = temCabecalho ? Registros[0] : vazio;
    const bool naLinha = indice >= 0 && static_cast<size_t>(indice) < Registros.size();
    const TRegRegistro& r = naLinha ? Registros[static_cast<size_t>(indice)] : vazio;
    QString nomeEmpregado, admissao, categoria, pis, razao, inscricao, tipoInscricao;
    const bool empresa = r.TipoRegistro == u"10" || r.TipoRegistro == u"80" || TipoTrabalhador(r.TipoRegistro);
    if (!soTipo && empresa) {
        razao = r.Nome;
        inscricao = r.Inscricao;
        tipoInscricao = r.TipoInscricao;
        if (TipoTrabalhador(r.TipoRegistro)) {
            nomeEmpregado = r.NomeEmpregado;
            admissao = r.DataAdmissao;
            categoria = r.Categoria;
            pis = r.Pis;
        }
    }
    const bool chavesCabecalho = !soTipo && (indice < 0 || empresa);
    IncluirInconsistencia(conteudo, naLinha ? r.TipoRegistro : (temCabecalho ? QStringLiteral("00") : QString()),
                          nomeEmpregado, admissao, categoria, pis, razao, inscricao, tipoInscricao,
                          chavesCabecalho ? cab.Nome : QString(), chavesCabecalho ? cab.Inscricao : QString(),
                          chavesCabecalho ? cab.TipoInscricao : QString(), mensagem, indice + 1);
}

// ---- ValidarEstrutura ---------------------------------------------------------------

bool TArqRetornoGuia::ValidarEstrutura() {
    Etapa(1);
    CodigoMensagem.clear();
    const int n = static_cast<int>(Linhas.size());
    if (Registros.size() != static_cast<size_t>(n)) Registros.assign(static_cast<size_t>(n), TRegRegistro{});
    const bool cabecalho = n > 0 && Tipo(Linhas[0]) == u"00";
    if (cabecalho) PreencherRegistro(0);
    if (n <= 3 || !cabecalho || Tipo(Linhas[1]) != u"10" || Tipo(Linhas[2]) != u"40" || Tipo(Linhas[n - 1]) != u"90") {
        Registrar(-1, 385, QString());
        CodigoMensagem = QStringLiteral("0385");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString tipo = Tipo(Linhas[i]);
        if (!TipoConhecido(tipo)) {
            Registros[static_cast<size_t>(i)] = TRegRegistro{};
            Registros[static_cast<size_t>(i)].TipoRegistro = tipo;
            Registrar(i, 113, tipo, true);
            return false;
        }
        PreencherRegistro(i);
        Avancar();
    }
    int cabecalhos = 0, trailers = 0;
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString tipo = Tipo(Linhas[i]);
        if ((tipo == u"00" && ++cabecalhos > 1) || (tipo == u"90" && ++trailers > 1)) {
            Registrar(i, 135, tipo, true);
            CodigoMensagem = QStringLiteral("0385");
            return false;
        }
        if (tipo == u"90" && i != n - 1) {
            Registrar(i, 135, tipo, true);
            return false;
        }
        if (i + 1 < n && !SucessorPermitido(tipo, Tipo(Linhas[i + 1]))) {
            Registrar(i + 1, 135, Tipo(Linhas[i + 1]));
            return false;
        }
    }
    return ImportacaoValida;
}

// ---- ValidarChaves ----------------------------------------------------------------------

bool TArqRetornoGuia::ValidarChaves() {
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        if (tipo == u"80" || tipo == u"90") {
            Avancar();
            continue;
        }
        const Registro* leiaute = LeiauteGuia(tipo);
        if (!leiaute) continue;
        const TLeitorRegistro l(*leiaute, Linhas[i]);
        const bool soTipo = tipo == u"00";
        auto conteudo = [&](const char* campo) { return l.Conteudo(QLatin1String(campo)); };
        auto texto = [&](const char* campo) { return l.Texto(QLatin1String(campo)); };
        auto regra = [&](const QString& codigo, const QString& valor) {
            if (!codigo.isEmpty()) Registrar(i, codigo.toInt(), valor, soTipo);
        };
        const int tipoInscricao = l.Inteiro(QStringLiteral("TipoInscricao"));
        const bool tipoNumerico = UltimoErroCodigo.isEmpty();
        if (!tipoNumerico) Registrar(i, 11, conteudo("TipoInscricao"), soTipo);
        else regra(TRegrasCadastro::ValidarTipoInscricao(tipoInscricao), texto("TipoInscricao"));
        const qint64 inscricao = l.Inteiro64(QStringLiteral("Inscricao"));
        if (!UltimoErroCodigo.isEmpty()) Registrar(i, 11, conteudo("Inscricao"), soTipo);
        else if (tipoNumerico) regra(TRegrasCadastro::ValidarInscricao(tipoInscricao, inscricao), texto("Inscricao"));
        if (TipoTrabalhador(tipo)) {
            l.Inteiro64(QStringLiteral("Pis"));
            if (!UltimoErroCodigo.isEmpty()) Registrar(i, 11, conteudo("Pis"));
            else regra(TRegrasCadastro::ValidarPis(texto("Pis")), texto("Pis"));
            const double admissao = l.Data(QStringLiteral("DataAdmissao"));
            if (!UltimoErroCodigo.isEmpty()) Registrar(i, 212, conteudo("DataAdmissao"));
            else if (admissao != DataNula && admissao <= DataDeQDate(QDate(1900, 1, 1)))
                Registrar(i, 43, texto("DataAdmissao"));
            l.Inteiro(QStringLiteral("Categoria"));
            if (!UltimoErroCodigo.isEmpty()) Registrar(i, 11, conteudo("Categoria"));
        }
        UltimoErroCodigo.clear();
        Avancar();
    }
    return ImportacaoValida;
}

// ---- Field checks of the current line ---------------------------------------------------

bool TArqRetornoGuia::Numerico(const QString& campo, int indice, const QString& rotulo) {
    const QString t = leitor_->Texto(campo, indice);
    bool digitos = !t.isEmpty();
    for (QChar c : t)
        if (c < u'0' || c > u'9') digitos = false;
    UltimoErroCodigo.clear();
    if (digitos) return true;
    Registrar(linhaAtual_, 11, (rotulo.isNull() ? leitor_->Rotulo(campo, indice) : rotulo) + t);
    return false;
}

bool TArqRetornoGuia::DataValida(const QString& campo, const QString& rotulo) {
    leitor_->Data(campo);
    const bool ok = UltimoErroCodigo.isEmpty();
    UltimoErroCodigo.clear();
    if (!ok) Registrar(linhaAtual_, 212, (rotulo.isNull() ? leitor_->Rotulo(campo) : rotulo) + leitor_->Texto(campo));
    return ok;
}

bool TArqRetornoGuia::Regra(const QString& codigo, const QString& conteudo) {
    if (codigo.isEmpty()) return true;
    Registrar(linhaAtual_, codigo.toInt(), conteudo, Registros[static_cast<size_t>(linhaAtual_)].TipoRegistro == u"00");
    return false;
}

bool TArqRetornoGuia::RegraEntidade(TNegocio& entidade, bool passou, const QString& conteudo) {
    return Regra(passou ? QString() : entidade.CodigoMensagem, conteudo);
}

void TArqRetornoGuia::Brancos(const QString& campo) {
    const QString t = leitor_->Texto(campo);
    if (!SoCaractere(t, u' ')) Regra(QStringLiteral("0009"), t);
}

void TArqRetornoGuia::Sequencia() { Numerico(kCampoSequencia, 0, kLabelSequencia); }

// ---- ValidarRegistros ----------------------------------------------------------------------

bool TArqRetornoGuia::ValidarRegistros() {
    Etapa(5);
    Etapa(2);
    CarregarRegras();
    // Every establishment asks the reference tables the same questions.
    TMemoriaReferencias memoria;
    ReiniciarAcumuladores();
    temEmpresa_ = temTrabalhador_ = false;
    chaveEmpresaAnterior_ = -1;
    barrasAnterior_.clear();
    vinculosDaEmpresa_.clear();
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        if (Cancelado()) return false;
        // Registros keeps the summaries of the structure pass: the reader of
        // the guia records rewrites them the same way.
        if (!LerRegistro(Linhas[i], i)) {
            ImportacaoValida = false;
            break;
        }
        PreencherRegistro(i);
        linhaAtual_ = i;
        const QString tipo = Registros[static_cast<size_t>(i)].TipoRegistro;
        leitor_ = std::make_unique<TLeitorRegistro>(*LeiauteGuia(tipo), Linhas[i]);
        if (!ValidarSequencia()) break;
        if (tipo == u"00") ValidarHeader();
        else if (tipo == u"10") ValidarEmpresa();
        else if (tipo == u"40") ValidarTrabalhador();
        else if (tipo == u"42") ValidarValores();
        else if (TipoComplemento(tipo)) ValidarCompetencias();
        else if (tipo == u"80") ValidarTotalEmpresa();
        else if (tipo == u"90") ValidarTotalArquivo();
        UltimoErroCodigo.clear();
        Avancar();
    }
    Etapa(6);
    return ImportacaoValida;
}

bool TArqRetornoGuia::ValidarSequencia() {
    const TRegRegistro& r = Registros[static_cast<size_t>(linhaAtual_)];
    const QString tipo = r.TipoRegistro;
    if (tipo == u"10") {
        const qint64 chave = r.TipoInscricao.toLongLong() * 100000000000000LL + r.Inscricao.toLongLong();
        const QString barras = leitor_->Texto(QStringLiteral("CodigoBarras"));
        bool ok = true;
        if (temEmpresa_ && chave < chaveEmpresaAnterior_) ok = Regra(QStringLiteral("0232"), r.Inscricao);
        else if (temEmpresa_ && barras == barrasAnterior_) ok = Regra(QStringLiteral("0386"), barras);
        temEmpresa_ = true;
        chaveEmpresaAnterior_ = chave;
        barrasAnterior_ = barras;
        temTrabalhador_ = false;
        vinculosDaEmpresa_.clear();
        return ok;
    }
    if (!TipoTrabalhador(tipo)) return true;
    const QString chave = r.Pis + u'|' + r.DataAdmissao + u'|' + r.Categoria;
    if (tipo == u"40") {
        const TRegRegistro& e = Registros[static_cast<size_t>(linhaAtual_)];
        // The current record 10 is the last one read before this line.
        int k = linhaAtual_ - 1;
        while (k >= 0 && Registros[static_cast<size_t>(k)].TipoRegistro != u"10") --k;
        if (k < 0 || e.TipoInscricao.toInt() != Registros[static_cast<size_t>(k)].TipoInscricao.toInt() ||
            e.Inscricao.toLongLong() != Registros[static_cast<size_t>(k)].Inscricao.toLongLong())
            return Regra(QStringLiteral("0349"), r.Inscricao);
        bool ok = true;
        if (temTrabalhador_ && r.Pis == TrabalhadorAnterior.Pis) {
            const QString antes = Ordenavel(TrabalhadorAnterior.DataAdmissao);
            const QString agora = Ordenavel(r.DataAdmissao);
            if (agora < antes || (agora == antes && r.Categoria.toInt() < TrabalhadorAnterior.Categoria.toInt()))
                ok = Regra(QStringLiteral("0232"), r.Pis);
        }
        // The same worker may hold two links in one establishment (another
        // admission or category); only the same link twice is refused.
        if (ok && vinculosDaEmpresa_.contains(chave)) ok = Regra(QStringLiteral("0359"), r.Pis);
        vinculosDaEmpresa_.insert(chave);
        TrabalhadorAnterior = {r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao};
        temTrabalhador_ = true;
        return ok;
    }
    const TChaveTrabalhador& a = TrabalhadorAnterior;
    if (!temTrabalhador_ || r.TipoInscricao.toInt() != a.TipoInscricao.toInt() ||
        r.Inscricao.toLongLong() != a.Inscricao.toLongLong() || r.Pis != a.Pis || r.Categoria.toInt() != a.Categoria.toInt() ||
        r.DataAdmissao != a.DataAdmissao)
        return Regra(QStringLiteral("0349"), r.Pis);
    return true;
}

void TArqRetornoGuia::ValidarHeader() {
    CarregarResponsavel();
    TResponsavel& p = Responsavel;
    TLeitorRegistro& l = *leitor_;
    const QString identificador = l.Texto(QStringLiteral("IdentificadorArquivo"));
    if (SoCaractere(identificador, u' ') || SoCaractere(identificador, u'0')) Regra(QStringLiteral("0451"), identificador);
    if (Numerico(QStringLiteral("TipoRemessa"), 0, QStringLiteral("Tipo Remessa: ")) &&
        l.Texto(QStringLiteral("TipoRemessa")).toInt() != 1)
        Regra(QStringLiteral("0131"), l.Texto(QStringLiteral("TipoRemessa")));
    if (Numerico(QStringLiteral("TipoArquivo"), 0, QStringLiteral("Código de Serviço: ")) &&
        l.Texto(QStringLiteral("TipoArquivo")).toInt() != 2)
        Regra(QStringLiteral("0246"), l.Texto(QStringLiteral("TipoArquivo")));
    if (l.Texto(QStringLiteral("Fgts")).toUpper() != u"FGTS") Regra(QStringLiteral("0247"), l.Texto(QStringLiteral("Fgts")));
    RegraEntidade(p, p.ValidarRazaoSocial(false), p.RazaoSocial);
    if (Numerico(QStringLiteral("Telefone"))) RegraEntidade(p, p.ValidarTelefone(), p.Telefone);
    RegraEntidade(p, p.ValidarDDD(), l.Texto(QStringLiteral("DDD")));
    RegraEntidade(p, p.ValidarNomeContato(), p.NomeContato);
    RegraEntidade(p, p.ValidarEmail(), p.EmailContato);
    RegraEntidade(p, p.ValidarLogradouro(), l.TextoAparado(QStringLiteral("Logradouro")));
    RegraEntidade(p, p.ValidarBairro(), l.TextoAparado(QStringLiteral("Bairro")));
    if (Numerico(QStringLiteral("CEP"))) RegraEntidade(p, p.ValidarCEP(), p.Endereco().CEP);
    RegraEntidade(p, p.ValidarCidade(), l.TextoAparado(QStringLiteral("Cidade")));
    RegraEntidade(p, p.ValidarUF(), p.Endereco().UF);

    const QString campo = QStringLiteral("DataPagamento");
    const QString bruto = l.Texto(campo);
    const double data = l.Data(campo);
    const bool naoData = !UltimoErroCodigo.isEmpty();
    UltimoErroCodigo.clear();
    if (SoCaractere(bruto, u'0')) Regra(QStringLiteral("0062"), l.Conteudo(campo));
    else if (naoData || data == DataNula || SituacaoData(data) != 0) Regra(QStringLiteral("0063"), l.Conteudo(campo));
    else if (Utilitarios.DentroVigenciaIndices(data) && !Utilitarios.EhDiaUtil(data)) Regra(QStringLiteral("0397"), bruto);
    Brancos(QStringLiteral("Brancos1"));
    Sequencia();
}

void TArqRetornoGuia::ValidarEmpresa() {
    CarregarGuiaEmpresa();
    TEmpresa& e = GuiaEmpresa.Empresa();
    TLeitorRegistro& l = *leitor_;
    fpasEmpresa_ = l.Texto(QStringLiteral("FPAS"));
    RegraEntidade(e, e.ValidarRazaoSocial(false), e.RazaoSocial);
    if (Numerico(QStringLiteral("Telefone"))) RegraEntidade(e, e.ValidarTelefone(), e.Telefone);
    if (Numerico(QStringLiteral("CNAE"))) RegraEntidade(e, e.ValidarCNAE(), e.CNAE);
    if (Numerico(QStringLiteral("Simples"))) RegraEntidade(e, e.ValidarSimples(), l.Texto(QStringLiteral("Simples")));
    Numerico(QStringLiteral("Banco"));
    Numerico(QStringLiteral("Agencia"));
    if (Numerico(QStringLiteral("FPAS"))) RegraEntidade(e, e.ValidarFPAS(), e.FPAS);
    RegraEntidade(e, e.ValidarDDD(), l.Texto(QStringLiteral("DDD")));
    RegraEntidade(e, e.ValidarLogradouro(), l.TextoAparado(QStringLiteral("Logradouro")));
    RegraEntidade(e, e.ValidarBairro(), l.TextoAparado(QStringLiteral("Bairro")));
    if (Numerico(QStringLiteral("CEP"))) RegraEntidade(e, e.ValidarCEP(), e.Endereco().CEP);
    RegraEntidade(e, e.ValidarCidade(), l.TextoAparado(QStringLiteral("Cidade")));
    RegraEntidade(e, e.ValidarUF(), e.Endereco().UF);
    for (const QString& campo : {QStringLiteral("DataQuitacao"), QStringLiteral("DataProcessamento")}) {
        const double data = l.Data(campo);
        if (!DataValida(campo)) continue;
        // A processed guia always carries both dates.
        if (TipoGuia == iaRetornoGuia && data == DataNula) Regra(QStringLiteral("0212"), l.Conteudo(campo));
    }
    DataProcessamento = GuiaEmpresa.DataProcessamento;
    const QString zeros = l.Texto(QStringLiteral("Zeros"));
    if (!SoCaractere(zeros, u'0')) Regra(QStringLiteral("0013"), zeros);
    // The generated file carries the four block digits of the line at 285-288;
    // the bank echoes them or leaves blanks.
    const QString digitos = l.Texto(QStringLiteral("DigitosLinha"));
    if (!SoCaractere(digitos, u' ') && digitos != DigitosDaLinha(l.Texto(QStringLiteral("CodigoBarras"))))
        Regra(QStringLiteral("0009"), digitos);
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
    Acumular();
}

void TArqRetornoGuia::ValidarTrabalhador() {
    const TRegrasCadastro& g = *regras_;
    TLeitorRegistro& l = *leitor_;
    CarregarGuiaTrabalhador();
    auto t = [&](const char* campo) { return l.Texto(QLatin1String(campo)); };

    TValoresVinculo& v = vinculo_;
    v = LerValoresVinculo(l, fpasEmpresa_, QStringLiteral("SaldoRescisorio"));
    const qint64 percentual = l.Centavos(QStringLiteral("PercentualPensao"));
    const qint64 valor = l.Centavos(QStringLiteral("ValorPensao"));
    UltimoErroCodigo.clear();

    if (Numerico(QStringLiteral("TipoInscricaoTomador")))
        Regra(g.ValidarTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), t("TipoInscricaoTomador"));
    if (Numerico(QStringLiteral("InscricaoTomador")))
        Regra(g.ValidarInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), t("InscricaoTomador"));
    {
        const QString codigo = g.ValidarDataAdmissao(v, true);
        Regra(codigo, codigo == u"0443" ? t("DataNascimento") : t("DataAdmissao"));
    }
    Regra(g.ValidarCategoria(v), t("Categoria"));
    Regra(g.ValidarNome(v.Nome), v.Nome);
    if (Numerico(QStringLiteral("Cpf"))) Regra(g.ValidarCpf(v.Cpf), t("Cpf"));
    if (Numerico(QStringLiteral("Ctps"))) Regra(g.ValidarCtps(v.Ctps, v.Categoria), t("Ctps"));
    if (Numerico(QStringLiteral("SerieCtps"), 0, QStringLiteral("Serie CTPS: ")))
        Regra(g.ValidarSerieCtps(v.SerieCtps, v.Categoria), t("SerieCtps"));
    if (Numerico(QStringLiteral("Sexo"))) Regra(g.ValidarSexo(v.Sexo), t("Sexo"));
    if (Numerico(QStringLiteral("GrauInstrucao"))) Regra(g.ValidarGrauInstrucao(v.GrauInstrucao), t("GrauInstrucao"));
    if (DataValida(QStringLiteral("DataNascimento"))) Regra(g.ValidarDataNascimento(v.DataNascimento), t("DataNascimento"));
    Regra(g.ValidarCbo(v), t("Cbo"));
    if (Numerico(QStringLiteral("HorasSemanais"))) Regra(g.ValidarHoras(v.HorasSemanais), t("HorasSemanais"));
    Regra(g.ValidarReposicao(v.ReposicaoVaga), t("ReposicaoVaga"));
    Regra(g.ValidarSaque(v), t("CodigoSaque"));
    if (Numerico(QStringLiteral("Banco")) && Regra(g.ValidarBanco(v), t("Banco")) && Numerico(QStringLiteral("Agencia")) &&
        Regra(g.ValidarAgencia(v), t("Agencia")) && Numerico(QStringLiteral("ContaCorrente")))
        Regra(g.ValidarConta(v), t("ContaCorrente"));
    if (DataValida(QStringLiteral("DataOpcao"))) Regra(g.ValidarDataOpcao(v), t("DataOpcao"));
    Regra(g.ValidarCodigoMovimentacao(v), t("CodigoMovimentacao"));
    if (DataValida(QStringLiteral("DataMovimentacao"))) Regra(g.ValidarDataMovimentacao(v), t("DataMovimentacao"));
    if (Numerico(QStringLiteral("AvisoPrevio")) && Regra(g.ValidarAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio), t("AvisoPrevio")) &&
        DataValida(QStringLiteral("DataInicioAviso")))
        Regra(g.ValidarDataAviso(v), t("DataInicioAviso"));
    if (DataValida(QStringLiteral("DataDissidio")) && Regra(g.ValidarDataDissidio(v), t("DataDissidio")) &&
        v.DataDissidio != DataNula && Numerico(QStringLiteral("ValorDissidio")))
        Regra(g.ValidarValorDissidio(v), t("ValorDissidio"));
    DataValida(QStringLiteral("DataDevidaAnterior"), QStringLiteral("Data Recolhimento Mês Anterior: "));
    if (Numerico(QStringLiteral("RemuneracaoAnterior"), 0, QStringLiteral("Valor Remuneração do Mês Anterior: ")))
        Regra(g.ValidarRemuneracaoAnterior(v), t("RemuneracaoAnterior"));
    if (Numerico(QStringLiteral("RemuneracaoRescisao"), 0, QStringLiteral("Valor Remuneração do Mês Rescisório: ")))
        Regra(g.ValidarRemuneracaoRescisao(v), t("RemuneracaoRescisao"));
    DataValida(QStringLiteral("DataDevidaAvisoPrevio"), QStringLiteral("Data Devida Aviso Prévio Indenizado: "));
    if (Numerico(QStringLiteral("AvisoPrevioIndenizado"))) Regra(g.ValidarAvisoIndenizado(v), t("AvisoPrevioIndenizado"));
    Regra(g.ValidarTipoPensao(v.TipoPensao), t("TipoPensao"));
    if (Numerico(QStringLiteral("PercentualPensao"))) {
        if ((v.TipoPensao == u"P" || v.TipoPensao == u"N") && valor > 0) Regra(QStringLiteral("0334"), t("ValorPensao"));
        else Regra(g.ValidarPensaoPercentual(v.TipoPensao, percentual, true), t("PercentualPensao"));
    }
    if (Numerico(QStringLiteral("ValorPensao"))) {
        if ((v.TipoPensao == u"V" || v.TipoPensao == u"N") && percentual > 0) Regra(QStringLiteral("0335"), t("PercentualPensao"));
        else Regra(g.ValidarPensaoValor(v.TipoPensao, valor), t("ValorPensao"));
    }
    Numerico(QStringLiteral("SaldoRescisorio"));
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
    UltimoErroCodigo.clear();
    Acumular();
}

void TArqRetornoGuia::ValidarValores() {
    CarregarValores();
    TLeitorRegistro& l = *leitor_;
    static const char* const rotulos[kValoresGuia] = {
        "Depósito FGTS Mês Anterior: ", "JAM Calculado Mês Anterior: ", "Multa Mês Anterior: ",
        "Contribuição Social Mês Anterior: ", "Multa Contribuição Social Mês Anterior: ", "Depósito FGTS Mês Rescisão: ",
        "JAM Calculado Mês Rescisão: ", "Multa Mês Rescisão: ", "Contribuição Social Mês Rescisão: ",
        "Multa Contribuição Social Mês Rescisão: ", "Depósito FGTS Aviso Prévio: ", "JAM Calculado Aviso Prévio: ",
        "Multa Aviso Prévio: ", "Contribuição Social Aviso Prévio: ", "Multa Contribuição Social Aviso Prévio: ",
        "Depósito FGTS Multa Rescisória: ", "JAM Calculado Multa Rescisória: ", "Multa Multa Rescisória: ",
        "Contribuição Social Multa Rescisória: ", "Multa Contribuição Social Multa Rescisória: "};
    const int tipoTomador = l.Inteiro(QStringLiteral("TipoInscricaoTomador"));
    const qint64 inscricaoTomador = l.Inteiro64(QStringLiteral("InscricaoTomador"));
    UltimoErroCodigo.clear();
    if (Numerico(QStringLiteral("TipoInscricaoTomador")))
        Regra(TRegrasCadastro::ValidarTipoTomador(tipoTomador, inscricaoTomador), l.Texto(QStringLiteral("TipoInscricaoTomador")));
    if (Numerico(QStringLiteral("InscricaoTomador")))
        Regra(TRegrasCadastro::ValidarInscricaoTomador(tipoTomador, inscricaoTomador), l.Texto(QStringLiteral("InscricaoTomador")));
    for (int k = 0; k < kValoresGuia; ++k) Numerico(QStringLiteral("Valor"), k, QString::fromUtf8(rotulos[k]));
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
    // Only amounts that are digits take part in the sums.
    if (RegistroValido) Acumular();
}

void TArqRetornoGuia::ValidarCompetencias() {
    for (int k = 0; k < kEntradasComplementoGuia; ++k) {
        Numerico(QStringLiteral("Ano"), k) && Numerico(QStringLiteral("Mes"), k);
        Numerico(QStringLiteral("Remuneracao"), k);
    }
    Sequencia();
    Acumular();
}

void TArqRetornoGuia::CompararTotal(qint64 arquivo, qint64 soma, int mensagem, const QString& campo) {
    if (arquivo != soma) Registrar(linhaAtual_, mensagem, leitor_->Texto(campo));
}

void TArqRetornoGuia::ValidarTotalEmpresa() {
    TLeitorRegistro& l = *leitor_;
    const QString noves = l.Texto(QStringLiteral("Noves"));
    if (!SoCaractere(noves, u'9')) Regra(QStringLiteral("0009"), noves);
    const struct {
        const char* campo;
        const char* rotulo;
    } campos[] = {{"TotalDeposito", "Depósito FGTS: "},
                  {"TotalJam", "JAM Calculado: "},
                  {"TotalMulta", "Multa: "},
                  {"TotalContribuicao", "Contribução Social: "},
                  {"TotalMultaContribuicao", "Multa Contribução Social: "},
                  {"TotalRemuneracao", "Remuneração: "},
                  {"TotalSaldoRescisorio", "Saldo Rescisório: "},
                  {"Quantidade40", "Quantidade de Registro tipo 40: "},
                  {"Quantidade42", "Quantidade de Registro tipo 42: "},
                  {"Quantidade44", "Quantidade de Registro tipo 44: "},
                  {"Quantidade45", "Quantidade de Registro tipo 45: "},
                  {"Quantidade46", "Quantidade de Registro tipo 46: "},
                  {"Quantidade50", "Quantidade de Registro tipo 50: "},
                  {"Quantidade51", "Quantidade de Registro tipo 51: "}};
    bool digitos = true;
    for (const auto& c : campos)
        if (!Numerico(QLatin1String(c.campo), 0, QString::fromUtf8(c.rotulo))) digitos = false;
    const TAcumuladorGuia e = AcumuladorEmpresa;
    Acumular();  // the establishment joins the file's sums
    if (digitos) {
        auto centavos = [&](const char* campo) { return l.Centavos(QLatin1String(campo)); };
        auto quantidade = [&](const char* campo) { return l.Inteiro64(QLatin1String(campo)); };
        CompararTotal(centavos("TotalDeposito"), e.Deposito, 315, QStringLiteral("TotalDeposito"));
        CompararTotal(centavos("TotalJam"), e.Jam, 316, QStringLiteral("TotalJam"));
        CompararTotal(centavos("TotalMulta"), e.Multa, 317, QStringLiteral("TotalMulta"));
        CompararTotal(centavos("TotalContribuicao"), e.Contribuicao, 318, QStringLiteral("TotalContribuicao"));
        CompararTotal(centavos("TotalMultaContribuicao"), e.MultaContribuicao, 319, QStringLiteral("TotalMultaContribuicao"));
        CompararTotal(centavos("TotalRemuneracao"), e.Remuneracao, 320, QStringLiteral("TotalRemuneracao"));
        CompararTotal(centavos("TotalSaldoRescisorio"), e.SaldoRescisorio, 321, QStringLiteral("TotalSaldoRescisorio"));
        CompararTotal(quantidade("Quantidade40"), e.Registros40, 322, QStringLiteral("Quantidade40"));
        CompararTotal(quantidade("Quantidade42"), e.Registros42, 323, QStringLiteral("Quantidade42"));
        CompararTotal(quantidade("Quantidade44"), e.Registros44, 324, QStringLiteral("Quantidade44"));
        CompararTotal(quantidade("Quantidade45"), e.Registros45, 325, QStringLiteral("Quantidade45"));
        CompararTotal(quantidade("Quantidade46"), e.Registros46, 326, QStringLiteral("Quantidade46"));
        CompararTotal(quantidade("Quantidade50"), 0, 327, QStringLiteral("Quantidade50"));
        CompararTotal(quantidade("Quantidade51"), 0, 328, QStringLiteral("Quantidade51"));
        UltimoErroCodigo.clear();
    }
    Brancos(QStringLiteral("Brancos"));
    Sequencia();
}

void TArqRetornoGuia::ValidarTotalArquivo() {
    TLeitorRegistro& l = *leitor_;
    const QString noves = l.Texto(QStringLiteral("Noves"));
    if (!SoCaractere(noves, u'9')) Registrar(linhaAtual_, 9, noves, true);
    const struct {
        const char* campo;
        const char* rotulo;
    } campos[] = {{"TotalRemuneracao", "Total Remuneração: "},
                  {"TotalDeposito", "Total Depósito FGTS: "},
                  {"TotalJam", "Total JAM Calculado: "},
                  {"TotalMulta", "Total Multa: "},
                  {"TotalContribuicao", "Total Contribução Social: "},
                  {"TotalMultaContribuicao", "Total Multa Contribução Social: "},
                  {"Quantidade40", "Quantidade de Registro tipo 40: "},
                  {"Quantidade42", "Quantidade de Registro tipo 42: "},
                  {"Quantidade44", "Quantidade de Registro tipo 44: "},
                  {"Quantidade45", "Quantidade de Registro tipo 45: "},
                  {"Quantidade46", "Quantidade de Registro tipo 46: "},
                  {"Quantidade50", "Quantidade de Registro tipo 50: "},
                  {"Quantidade51", "Quantidade de Registro tipo 51: "}};
    bool digitos = true;
    for (const auto& c : campos) {
        const QString t = l.Texto(QLatin1String(c.campo));
        bool ok = !t.isEmpty();
        for (QChar ch : t)
            if (ch < u'0' || ch > u'9') ok = false;
        if (!ok) {
            Registrar(linhaAtual_, 11, QString::fromUtf8(c.rotulo) + t, true);
            digitos = false;
        }
    }
    if (digitos) {
        const TAcumuladorGuia& a = AcumuladorArquivo;
        auto comparar = [&](const char* campo, qint64 soma, int mensagem) {
            const qint64 valor = l.Inteiro64(QLatin1String(campo));
            if (valor != soma) Registrar(linhaAtual_, mensagem, l.Texto(QLatin1String(campo)), true);
        };
        comparar("TotalDeposito", a.Deposito, 315);
        comparar("TotalJam", a.Jam, 316);
        comparar("TotalMulta", a.Multa, 317);
        comparar("TotalContribuicao", a.Contribuicao, 318);
        comparar("TotalMultaContribuicao", a.MultaContribuicao, 319);
        comparar("TotalRemuneracao", a.Remuneracao, 320);
        comparar("Quantidade40", a.Registros40, 322);
        comparar("Quantidade42", a.Registros42, 323);
        comparar("Quantidade44", a.Registros44, 324);
        comparar("Quantidade45", a.Registros45, 325);
        comparar("Quantidade46", a.Registros46, 326);
        comparar("Quantidade50", 0, 327);
        comparar("Quantidade51", 0, 328);
        UltimoErroCodigo.clear();
    }
    const QString brancos = l.Texto(QStringLiteral("Brancos"));
    if (!SoCaractere(brancos, u' ')) Registrar(linhaAtual_, 9, brancos, true);
    // The trailer's sequence number carries the keys of the last record 10.
    const QString seq = l.Texto(kCampoSequencia);
    bool ok = !seq.isEmpty();
    for (QChar ch : seq)
        if (ch < u'0' || ch > u'9') ok = false;
    if (!ok) {
        int k = linhaAtual_ - 1;
        while (k > 0 && Registros[static_cast<size_t>(k)].TipoRegistro != u"10") --k;
        const TRegRegistro& e = Registros[static_cast<size_t>(k)];
        const TRegRegistro& cab = Registros[0];
        IncluirInconsistencia(kLabelSequencia + seq, QStringLiteral("90"), {}, {}, {}, {}, e.Nome, e.Inscricao,
                              e.TipoInscricao, cab.Nome, cab.Inscricao, cab.TipoInscricao, 11, linhaAtual_ + 1);
    }
}

// ---- GravarGuias -------------------------------------------------------------------------------

bool TArqRetornoGuia::GravarGuias() {
    Etapa(3);
    CodigoMensagem.clear();
    const bool propria = !Conexao->EmTransacao();
    if (propria) Conexao->IniciarTransacao();
    GuiasGravadas = TrabalhadoresGravados = VinculosRecolhidos = 0;
    bool ok = true;
    try {
        // Only a closed link becomes collected; any other state stays.
        TComandoPreparado recolher(*Conexao, EstadoMovimento::ComandoRecolher());
        TComandoPreparado gravacao(*Conexao, TGuiaTrabalhador::SqlGravacao());
        const int n = static_cast<int>(Linhas.size());
        for (int i = 0; i < n && ok; ++i) {
            if (Cancelado()) {
                ok = false;
                break;
            }
            if (!LerRegistro(Linhas[i], i)) {
                ok = false;
                break;
            }
            switch (TipoRegistroAtual) {
                case 0: CarregarResponsavel(); break;
                case 10:
                    CarregarGuiaEmpresa();
                    DataProcessamento = GuiaEmpresa.DataProcessamento;
                    if (TipoGuia == iaRetornoGuia) {
                        ok = GuiaEmpresa.GravarProcessamento();
                        if (ok) ++GuiasGravadas;
                    }
                    break;
                case 40: {
                    CarregarGuiaTrabalhador();
                    const TVinculo& v = GuiaTrabalhador.Vinculo();
                    recolher.Inteiro(0, v.TipoInscricao);
                    recolher.Inteiro(1, v.Inscricao);
                    recolher.Inteiro(2, v.Pis);
                    recolher.Inteiro(3, v.Categoria);
                    recolher.Data(4, v.DataAdmissao);
                    VinculosRecolhidos += static_cast<int>(recolher.Executar());
                    break;
                }
                case 42:
                    CarregarValores();
                    ok = GuiaTrabalhador.Gravar(gravacao);
                    if (ok) ++TrabalhadoresGravados;
                    break;
                default: break;
            }
            Avancar();
        }
        if (ok) {
            // The file's registry row (when this register generated it) is now valid.
            TProtocolo protocolo;
            protocolo.Conexao = Conexao;
            protocolo.IdentificadorArquivo = IdentificadorArquivo;
            if (protocolo.Localizar()) {
                ok = protocolo.MarcarValidade(true, 0);
                if (ok && TipoGuia == iaRetornoGuia && DataProcessamento > DataNula)
                    ok = protocolo.RegistrarProcessamento(DataProcessamento);
            }
        }
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
        ok = false;
    }
    if (!ok) {
        if (propria && Conexao->EmTransacao()) Conexao->Desfazer();
        GuiasGravadas = TrabalhadoresGravados = VinculosRecolhidos = 0;
        return false;
    }
    if (propria) Conexao->Confirmar();
    Etapa(7);
    return true;
}

}  // namespace kdvl
