/*
 * Generates the termination collection file from the participating links, stores its lines, guias
 * and protocol rows in one database transaction, and packs it with an export of the totalizing
 * guias into an envelope moved to CaminhoEnvelope. Gerar walks establishments in order: a record
 * 10, records 40, 42 and 44 to 46 per link, a record 80 on closing and a record 90 at the end.
 * Lines wait in Linhas and are flushed per establishment, after record 10 is patched with the
 * barcode its totals decide. Each added line is read back through TArqGuia to fill the stored
 * guias. A failing step sets CodigoMensagem, which stops the run.
 */
#include "exchange/ArqRescisorio.h"
#include "register/EstadoMovimento.h"

#include "core/Saida.h"

#include "calculation/Calculo.h"
#include "calculation/EntradaCalculo.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Mensagens.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "core/Win1252.h"
#include "exchange/IdentificadorArquivo.h"
#include "exchange/LeiauteGuia.h"
#include "exchange/Registro.h"
#include "slips/GuiaTrabalhador.h"
#include "register/ChaveVinculo.h"
#include "register/Rescisao.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <filesystem>

namespace kdvl {
namespace {

// Message codes for a failure to prepare or place the envelope, and for a failure to write the
// file content or its export.
const QString kErroEnvelope = QStringLiteral("0491");
const QString kErroConteudo = QStringLiteral("0489");

// Currency to whole cents, rounding halves away from zero: 1.5 gives 150 and -0.125 gives -13.
qint64 Cent(double valor) { return std::llround(valor * 100.0); }

// A date column read as 0 (NULL) is no date.
double DataOuNula(double d) { return d > 0 ? d : DataNula; }

// Text fields of the file are upper case; cutting and padding is the writer's.
QString Maiusculas(const QString& texto) { return texto.trimmed().toUpper(); }

// Blank gives "N"; any other text is returned trimmed and upper-cased without being checked, so "
// s " gives "S".
QString SimNaoOuN(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    return t.isEmpty() ? QStringLiteral("N") : t;
}

// The digits of a text kept for a numeric field; blank gives zeros.
QString Digitos(const QString& texto) { return texto.trimmed(); }

// The admission date is floored so a fractional day part cannot split a key: PIS 123, admission
// 45000.75 and category 1 give "123:45000:1". CarregarGuiasPendentes and GerarValores both build
// the key this way, so they match.
QString ChaveGuiaPendente(qint64 pis, double admissao, int categoria) {
    return QStringLiteral("%1:%2:%3").arg(pis).arg(static_cast<qint64>(std::floor(admissao))).arg(categoria);
}

// The maps built with this key are looked up with v.Chave().Texto(), so both sides go through
// TChaveVinculo::Texto.
QString ChaveTexto(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    return TChaveVinculo{tipo, inscricao, pis, categoria, admissao}.Texto();
}

// A value of the table export: SQL literal of the column's kind.
QString LiteralExportacao(const TValor& v) {
    switch (v.tipo) {
        case TValor::Nulo: return QStringLiteral("NULL");
        case TValor::Inteiro: {
            // A negative scale counts decimal places: inteiro -12345 with scale -2 gives
            // "-123.45", and 5 with scale -3 gives "0.005", because the fraction is zero-padded to
            // the scale's width.
            if (v.escala == 0) return QString::number(v.inteiro);
            qint64 potencia = 1;
            for (int i = 0; i < -v.escala; ++i) potencia *= 10;
            const qint64 a = v.inteiro < 0 ? -v.inteiro : v.inteiro;
            return QStringLiteral("%1%2.%3")
                .arg(v.inteiro < 0 ? QStringLiteral("-") : QString())
                .arg(a / potencia)
                .arg(a % potencia, -v.escala, 10, QLatin1Char('0'));
        }
        // Seventeen significant digits let the text read back as the same double.
        case TValor::Real: return QString::number(v.real, 'g', 17);
        case TValor::Texto: return AspasSQL(v.texto);
        // Dates are written as quoted month/day/year text; date-times add the time of day in the
        // same quotes.
        case TValor::Data:
            return u'\'' + QDateDeData(static_cast<double>(v.inteiro)).toString(QStringLiteral("MM/dd/yyyy")) + u'\'';
        case TValor::DataHora:
            return u'\'' + QDateTimeDeDataHora(v.real).toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) + u'\'';
    }
    return QStringLiteral("NULL");
}

// The run's scratch folder, in the program folder's TEMP (emptied at every
// start and exit): the plain termination file never lies beside the user's output.
std::unique_ptr<QTemporaryDir> NovaPastaTrabalho() {
    // Returns null when the TEMP folder cannot be made or the temporary folder is not valid.
    // QTemporaryDir replaces the trailing X's and by default deletes the folder and its files when
    // the pointer is reset.
    const QString temp = CaminhoPrograma(QStringLiteral("TEMP"));
    if (!QDir().mkpath(temp)) return nullptr;
    auto pasta = std::make_unique<QTemporaryDir>(QDir(temp).filePath(QStringLiteral("GuiaKDVL-XXXXXX")));
    if (!pasta->isValid()) return nullptr;
    return pasta;
}

}  // namespace

// Adds field by field, including the guia total Guia, so worker, establishment and file totals all
// accumulate the same way.
void TTotaisRescisorio::Somar(const TTotaisRescisorio& o) {
    Registros40 += o.Registros40;
    Registros42 += o.Registros42;
    Registros44 += o.Registros44;
    Registros45 += o.Registros45;
    Registros46 += o.Registros46;
    Remuneracao += o.Remuneracao;
    Deposito += o.Deposito;
    Jam += o.Jam;
    Multa += o.Multa;
    Contribuicao += o.Contribuicao;
    MultaContribuicao += o.MultaContribuicao;
    SaldoRescisorio += o.SaldoRescisorio;
    Guia += o.Guia;
}

TArqRescisorio::TArqRescisorio() { TipoArquivo = iaFechamento; }

// ComandoSQL points into comando_, which this object owns, so it is cleared before that command
// goes.
TArqRescisorio::~TArqRescisorio() { ComandoSQL = nullptr; }

// Relogio lets a caller supply the server clock, the local clock and the identifier emitter; each
// one falls back to its default when not set.
QDateTime TArqRescisorio::MomentoServidor() const {
    return Relogio.Servidor ? Relogio.Servidor() : kdvl::MomentoServidor(*Conexao);
}

QDateTime TArqRescisorio::MomentoLocal() const {
    return Relogio.Local ? Relogio.Local() : QDateTime::currentDateTime();
}

TEmissorIdentificadorGuia& TArqRescisorio::Emissor() const {
    return Relogio.Emissor ? *Relogio.Emissor : EmissorIdentificadorGuia();
}

// The last message code is kept zero-padded to four digits, so 377 becomes "0377"; Gerar stops at
// the first non-empty CodigoMensagem, so any inconsistency ends the run.
void TArqRescisorio::IncluirInconsistencia(const TDadosInconsistencia& dados) {
    CodigoMensagem = QString::number(dados.Mensagem).rightJustified(4, u'0');
    TArquivo::IncluirInconsistencia(dados);
}

// The line number is the one the next added line would get: lines already flushed plus those
// pending plus one. Without a link only the responsible party is reported.
void TArqRescisorio::Inconsistencia(int mensagem, const QString& registro, TVinculo* v, const QString& conteudo) {
    const QString tipoResp = QString::number(responsavel_.TipoInscricao);
    if (!v) {
        IncluirInconsistencia({.Mensagem = mensagem,
                               .Linha = static_cast<int>(linhasGravadas_ + Linhas.size() + 1),
                               .CodigoRegistro = registro,
                               .Conteudo = conteudo,
                               .NomeResponsavel = responsavel_.RazaoSocial,
                               .InscricaoResponsavel = responsavel_.Inscricao,
                               .TipoInscricaoResponsavel = tipoResp});
        return;
    }
    // A link with no admission date reports it empty; the PIS is zero-padded to 11 digits.
    const QString admissao = v->DataAdmissao > 0 ? QDateDeData(v->DataAdmissao).toString(QStringLiteral("ddMMyyyy")) : QString();
    IncluirInconsistencia({.Mensagem = mensagem,
                           .Linha = static_cast<int>(linhasGravadas_ + Linhas.size() + 1),
                           .CodigoRegistro = registro,
                           .Conteudo = conteudo,
                           .NomeEmpregado = v->Trabalhador().Nome,
                           .DataAdmissao = admissao,
                           .Categoria = QString::number(v->Categoria),
                           .Pis = QString::number(v->Pis).rightJustified(11, u'0'),
                           .RazaoSocial = empresa_.RazaoSocial,
                           .InscricaoEmpresa = QString::number(v->Inscricao),
                           .TipoInscricaoEmpresa = QString::number(v->TipoInscricao),
                           .NomeResponsavel = responsavel_.RazaoSocial,
                           .InscricaoResponsavel = responsavel_.Inscricao,
                           .TipoInscricaoResponsavel = tipoResp});
}

void TArqRescisorio::Avancar() {
    if (Progresso) Progresso->AvancarProgresso();
}

// ---- The run -------------------------------------------------------------------

bool TArqRescisorio::Processar() {
    // Every output of a previous run is cleared first, since the same object can run again.
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Linhas.clear();
    linhasGravadas_ = 0;
    primeiraEmpresa_.clear();
    IdentificadorArquivo.clear();
    QuantidadeEmpresas = QuantidadeTrabalhadores = 0;
    LinhaCodigoBarras.clear();
    TotaisArquivo = {};
    CamposSelo.clear();
    pastaTrabalho_.reset();
    TipoArquivo = iaFechamento;

    // The path first: a run whose envelope cannot be written is not started.
    if (!PrepararEnvelope()) return false;

    // The command is owned here and lent through ComandoSQL, also to the calculator and guia
    // reader created in Gerar.
    comando_ = std::make_unique<TComando>(*Conexao);
    ComandoSQL = comando_.get();
    bool ok = false;
    bool propria = false;  // committed here; else the caller's rollback may still take the file back
    try {
        ExcluirInconsistencias();
        TTransacao transacao(*Conexao);
        propria = transacao.Propria();
        // The transaction is confirmed only when Gerar succeeds; on an exception it is left
        // unconfirmed.
        ok = Gerar();
        if (ok) transacao.Confirmar();
    } catch (const EAbortarProcesso&) {
        // A cancellation keeps whatever code was already set.
        ok = false;
    } catch (const std::exception& e) {
        // Other exceptions give a code only when none was set, so an inconsistency recorded before
        // the throw is the one reported.
        const QString codigo = CodigoDaFalha(e);
        if (CodigoMensagem.isEmpty()) CodigoMensagem = codigo;
        ok = false;
    }
    saida_.reset();  // closed before its folder may go
    // On failure the envelope placed at the path, if any, is undone and no identifier is reported
    // to the caller.
    if (!ok) {
        DesfazerEnvelope();
        IdentificadorArquivo.clear();
    } else if (propria) {
        pastaTrabalho_.reset();  // the file the path held before goes with it
    }
    // Every per-run object is released, ComandoSQL before the command it points to, so a later run
    // starts from nothing.
    ComandoSQL = nullptr;
    comando_.reset();
    calculo_.reset();
    gravacaoCalculo_.reset();
    inclusaoOcorrencia_.reset();
    saida_.reset();
    inclusaoGuia_.reset();
    inclusaoEnvio_.reset();
    guiasPendentes_.clear();
    rescisoes_.reset();
    trabalhadores_.reset();
    guia_.reset();
    protocolo_.reset();
    entradasCalculo_.clear();
    entradas_.clear();
    complementos_.clear();
    alteracoes406_.clear();
    saldosMinimos_.clear();
    return ok;
}

// Rebuilds the envelope of an already generated file from its stored lines and identifier, without
// calculating again; it uses the same scratch folder, export and placement steps as Gerar.
bool TArqRescisorio::Reempacotar(const QString& identificador, const QStringList& linhas, double dataPagamento) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    QuantidadeEmpresas = QuantidadeTrabalhadores = 0;
    CamposSelo.clear();
    if (!PrepararEnvelope()) return false;
    bool ok = false;
    try {
        // A responsible party that fails to load, or has no row, stops the repack with its own
        // code or the database error code.
        if (!responsavel_.CarregarResponsavel() || responsavel_.Quantidade() == 0) {
            CodigoMensagem = responsavel_.CodigoMensagem.isEmpty() ? kCodigoErroBanco : responsavel_.CodigoMensagem;
        } else {
            Linhas = linhas;
            IdentificadorArquivo = identificador;
            // The generation streams its file into the work folder; here the stored lines are written first.
            if (!GravarLinhas(QDir(pastaTrabalho_->path()).filePath(kNomeArquivoRescisorio), linhas))
                CodigoMensagem = kErroConteudo;
            else
                ok = EmpacotarArquivo(identificador, dataPagamento);
        }
    } catch (const std::exception& e) {
        const QString codigo = CodigoDaFalha(e);
        if (CodigoMensagem.isEmpty()) CodigoMensagem = codigo;
        ok = false;
    }
    // Undone as in Processar; on success the scratch folder stays until the next run replaces it
    // or the object goes.
    if (!ok) DesfazerEnvelope();
    return ok;
}

// Clears the record of an earlier placement, resolves the destination and makes the scratch
// folder; a failure in either gives kErroEnvelope.
bool TArqRescisorio::PrepararEnvelope() {
    anterior_.clear();
    envelopeNoLugar_ = false;
    // A link is followed; a folder, FIFO, device or socket is never replaced.
    const TDestinoSaida destino = ResolverDestinoSaida(CaminhoEnvelope);
    if (destino.Ok()) {
        CaminhoEnvelope = destino.Caminho;
        pastaTrabalho_ = NovaPastaTrabalho();
        if (pastaTrabalho_) return true;
    }
    CodigoMensagem = kErroEnvelope;
    return false;
}

// Only an envelope this object placed is undone: the copy of the earlier file is put back, and
// when there was none or putting it back fails, the new file is removed. Dropping the scratch
// folder also removes that copy.
void TArqRescisorio::DesfazerEnvelope() {
    if (envelopeNoLugar_) {
        if (anterior_.isEmpty() || !ColocarNoDestino(anterior_, CaminhoEnvelope)) QFile::remove(CaminhoEnvelope);
    }
    envelopeNoLugar_ = false;
    anterior_.clear();
    pastaTrabalho_.reset();
}

// Called once per establishment, replacing the previous one's inputs: each participating link of
// the establishment gets the run's payment date and is indexed by its key text into
// entradasCalculo_.
void TArqRescisorio::CarregarEntradas(int tipo, qint64 inscricao) {
    entradas_.clear();
    entradasCalculo_ = CarregarEntradasCalculo(
        SqlEstado::Igual(TEstadoMovimento::Participante, QStringLiteral("VINC.")) +
        QStringLiteral(" AND VINC.NU_TIPO_INSO_EMPRA = %1 AND VINC.NU_INSCRICAO = %2").arg(tipo).arg(inscricao));
    for (size_t i = 0; i < entradasCalculo_.size(); ++i) {
        TEntradaCalculo& e = entradasCalculo_[i];
        e.DataPagamento = dataPagamento_;
        entradas_.insert(e.Chave.Texto(), static_cast<int>(i));
    }
}

// Read once per run for all participating links: the link keys with an alteration of type 406,
// which set the record 40 flag, and the complements per link key, kept in the query's group, year
// and month order that GerarCompetencias writes.
void TArqRescisorio::CarregarAuxiliares() {
    const QString participantes = SqlEstado::Igual(TEstadoMovimento::Participante, QStringLiteral("VINC."));

    auto alt = Conexao->Consultar(
        QStringLiteral("SELECT DISTINCT A.NU_TIPO_INSO_EMPRA, A.NU_INSCRICAO, A.NU_PIS, A.NU_CATEGORIA, A.DT_ADMISSAO_VINCULO "
                       "FROM SFGTBG05_ALTERACAO_CADASTRAL A JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC ON ") +
        JuncaoVinculo(QStringLiteral("A."), QStringLiteral("VINC.")) + QStringLiteral(" WHERE A.NU_TIPO_ALTERACAO = 406 AND ") +
        participantes);
    for (int i = 0; i < alt->Quantidade(); ++i) {
        if (i == 0) alt->Primeiro(); else alt->Proximo();
        alteracoes406_.insert(ChaveTexto(alt->Campo(0).Inteiro(), alt->Campo(1).Inteiro64(), alt->Campo(2).Inteiro64(),
                                         alt->Campo(3).Inteiro(), alt->Campo(4).Data()));
    }

    auto comp = Conexao->Consultar(
        QStringLiteral("SELECT C.NU_TIPO_INSO_EMPRA, C.NU_INSCRICAO, C.NU_PIS, C.NU_CATEGORIA, C.DT_ADMISSAO_VINCULO, "
                       "C.NU_COMPLEMENTO, C.AA_COMPETENCIA, C.MM_COMPETENCIA, C.VR_REMUNERACAO "
                       "FROM SFGTBG07_COMPLEMENTO_SALDO C JOIN SFGTBG04_VINCULO_EMPREGATICIO VINC ON ") +
        JuncaoVinculo(QStringLiteral("C."), QStringLiteral("VINC.")) + QStringLiteral(" WHERE ") + participantes +
        QStringLiteral(" ORDER BY C.NU_COMPLEMENTO, C.AA_COMPETENCIA, C.MM_COMPETENCIA"));
    for (int i = 0; i < comp->Quantidade(); ++i) {
        if (i == 0) comp->Primeiro(); else comp->Proximo();
        const QString chave = ChaveTexto(comp->Campo(0).Inteiro(), comp->Campo(1).Inteiro64(), comp->Campo(2).Inteiro64(),
                                         comp->Campo(3).Inteiro(), comp->Campo(4).Data());
        complementos_[chave].push_back(
            {comp->Campo(5).Inteiro(), comp->Campo(6).Inteiro(), comp->Campo(7).Inteiro(), comp->Campo(8).Centavos()});
    }
}

bool TArqRescisorio::Gerar() {
    if (Progresso) Progresso->MarcarEtapa(1);
    // Payment date precedence: the date given, then the system date, then LerDataPagamento; a
    // result that is not positive stops the run with "0062".
    dataPagamento_ = DataPagamento > 0 ? DataPagamento : DataPagamentoSistema > 0 ? DataPagamentoSistema : LerDataPagamento();
    if (!(dataPagamento_ > 0)) {
        CodigoMensagem = QStringLiteral("0062");
        return false;
    }
    if (!responsavel_.CarregarResponsavel() || responsavel_.Quantidade() == 0) {
        CodigoMensagem = responsavel_.CodigoMensagem.isEmpty() ? kCodigoErroBanco : responsavel_.CodigoMensagem;
        return false;
    }

    // The establishments of the movement; each one's links are read when its turn comes.
    struct TEstabelecimento {
        int Tipo;
        qint64 Inscricao;
    };
    std::vector<TEstabelecimento> estabelecimentos;
    int quantidade = 0;
    {
        // One row per establishment with its link count; the counts add up to the progress
        // maximum.
        auto ds = Conexao->Consultar(
            QStringLiteral("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
            SqlEstado::Igual(TEstadoMovimento::Participante) +
            QStringLiteral(" GROUP BY NU_TIPO_INSO_EMPRA, NU_INSCRICAO ORDER BY NU_TIPO_INSO_EMPRA, NU_INSCRICAO"));
        for (int i = 0; i < ds->Quantidade(); ++i) {
            if (i == 0) ds->Primeiro(); else ds->Proximo();
            estabelecimentos.push_back({ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64()});
            quantidade += ds->Campo(2).Inteiro();
        }
    }
    // No participating link at all stops the run with "0108".
    if (quantidade == 0) {
        CodigoMensagem = QStringLiteral("0108");
        return false;
    }
    // Two steps for the setup and the header plus one per link: establishments of 4, 2 and 1 links
    // give a maximum of 9.
    if (Progresso) Progresso->DefinirMaximo(quantidade + 2);

    // Prepared statements are built once and reused for every worker; the guia reader shares the
    // run's command.
    calculo_ = std::make_unique<TCalculo>();
    calculo_->ComandoSQL = comando_.get();
    gravacaoCalculo_ = std::make_unique<TComandoPreparado>(*Conexao, TCalculo::SqlGravacao());
    inclusaoGuia_ = std::make_unique<TComandoPreparado>(*Conexao, TGuiaTrabalhador::SqlInclusao());
    inclusaoEnvio_ = std::make_unique<TComandoPreparado>(*Conexao, TProtocolo::SqlEnvioEmpregado());
    protocolo_ = std::make_unique<TProtocolo>();
    guia_ = std::make_unique<TArqGuia>();
    guia_->TipoArquivo = iaFechamento;
    guia_->ComandoSQL = comando_.get();
    CarregarAuxiliares();
    Avancar();

    // The header sets IdentificadorArquivo, which the protocol, the stored lines and the envelope
    // all use afterwards.
    GerarCabecalho();
    if (!CodigoMensagem.isEmpty()) return false;
    protocolo_->IdentificadorArquivo = IdentificadorArquivo;
    protocolo_->TipoArquivo = taRecolhimentoRescisorio;
    protocolo_->DataGeracao = DataHoraDeQDateTime(MomentoServidor());
    protocolo_->NomeArquivo = QFileInfo(CaminhoEnvelope).absoluteFilePath();
    if (!protocolo_->Incluir()) {
        CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    // The file's lines go out establishment by establishment (DescarregarLinhas).
    saida_ = std::make_unique<QFile>(QDir(pastaTrabalho_->path()).filePath(kNomeArquivoRescisorio));
    if (!saida_->open(QIODevice::WriteOnly)) {
        CodigoMensagem = kErroConteudo;
        return false;
    }
    inclusaoOcorrencia_ = std::make_unique<TComandoPreparado>(
        *Conexao, QStringLiteral("INSERT INTO SFGTBG14_OCORRENCIA_GUIA (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA, "
                                 "DE_LINHA_ARQUIVO) VALUES (?, ?, ?)"));
    // Parameter 0 is the identifier for every stored line; DescarregarLinhas binds the line number
    // and text of each.
    inclusaoOcorrencia_->Texto(0, IdentificadorArquivo);
    Avancar();

    // Sentinels of -1 make the first link open an establishment; linhaEmpresa_ stays -1 until a
    // record 10 has been added.
    tipoEmpresa_ = -1;
    inscricaoEmpresa_ = -1;
    linhaEmpresa_ = -1;
    totaisEmpresa_ = {};
    for (const TEstabelecimento& estabelecimento : estabelecimentos) {
        TVinculo vinculo;
        if (!vinculo.ListarParticipantes(false, estabelecimento.Tipo, estabelecimento.Inscricao)) {
            CodigoMensagem = vinculo.CodigoMensagem.isEmpty() ? kCodigoErroBanco : vinculo.CodigoMensagem;
            return false;
        }
        CarregarEntradas(estabelecimento.Tipo, estabelecimento.Inscricao);
        for (vinculo.Primeiro(); !vinculo.Fim(); vinculo.Proximo()) {
            if (Cancelado()) return false;
            // On a change of establishment the open one is closed first, which patches its record
            // 10 with the barcode; its lines are flushed next, and only then is the new record 10
            // written, so Linhas holds one establishment at a time.
            if (vinculo.TipoInscricao != tipoEmpresa_ || vinculo.Inscricao != inscricaoEmpresa_) {
                if (linhaEmpresa_ >= 0) FecharEmpresa();
                if (!CodigoMensagem.isEmpty() || !DescarregarLinhas()) return false;
                GerarEmpresa(vinculo);
                if (!CodigoMensagem.isEmpty()) return false;
            }
            // Record 42 is written only after record 40 succeeded, and the complements only after
            // record 42; the progress advances one step per link either way.
            if (GerarTrabalhador(vinculo) && GerarValores(vinculo)) GerarCompetencias(vinculo);
            Avancar();
            // Any inconsistency or failure from the steps above ends the run.
            if (!CodigoMensagem.isEmpty()) return false;
        }
    }
    // The last establishment is closed after the loop; the trailer then carries the file totals
    // summed in FecharEmpresa.
    FecharEmpresa();
    if (!CodigoMensagem.isEmpty()) return false;
    GerarTotalArquivo();
    if (!CodigoMensagem.isEmpty() || !DescarregarLinhas()) return false;
    // A failed flush is a content error, as a short write is in DescarregarLinhas.
    if (!saida_->flush()) {
        CodigoMensagem = kErroConteudo;
        return false;
    }
    saida_->close();

    // Once the file is complete the protocol's establishment totals are filled, and the stored
    // lines are checked before packing.
    protocolo_->TotalizarEnvioEmpresas();
    if (Progresso) Progresso->MarcarEtapa(5);
    if (Cancelado()) return false;
    if (!protocolo_->OcorrenciaGuiaCompleta(IdentificadorArquivo)) {
        CodigoMensagem = kCodigoErroBanco;
        return false;
    }
    return EmpacotarArquivo(IdentificadorArquivo, dataPagamento_);
}

bool TArqRescisorio::DescarregarLinhas() {
    // The lines so far (the header, a closed establishment, the trailer) to the
    // file and to the stored file lines: memory holds one establishment only.
    for (const QString& linha : Linhas) {
        // Line numbers run from 1 across flushes, matching the sequence AdicionarLinha wrote into
        // each line.
        inclusaoOcorrencia_->Inteiro(1, ++linhasGravadas_);
        inclusaoOcorrencia_->Texto(2, linha);
        inclusaoOcorrencia_->Executar();
        // Each line is encoded as Windows-1252 and ended with CR LF; a short write stops with
        // kErroConteudo.
        const QByteArray bytes = CodificarWin1252(linha) + "\r\n";
        if (saida_->write(bytes) != bytes.size()) {
            CodigoMensagem = kErroConteudo;
            return false;
        }
    }
    Linhas.clear();
    return true;
}

// ---- Records ---------------------------------------------------------------------

bool TArqRescisorio::AdicionarLinha(TEscritorRegistro& escritor) {
    // The sequence is the line's final number in the file: with 3 lines flushed and 2 pending, the
    // next line gets 6.
    escritor.Numero(kCampoSequencia, linhasGravadas_ + Linhas.size() + 1);
    const QString& linha = escritor.Linha();
    // A line whose length differs from the record size is not kept; inconsistency 377 reports its
    // first 70 characters.
    if (linha.size() != kTamanhoRegistroGuia) {
        Inconsistencia(377, QStringLiteral("00"), nullptr, linha.left(70));
        return false;
    }
    Linhas.append(linha);
    return true;
}

void TArqRescisorio::LerNaGuia() {
    // The reader keeps a summary per line index; the generator needs none, so
    // every line goes to the same slot and a large file costs no memory there.
    guia_->LerRegistro(Linhas.last(), 0);
}

void TArqRescisorio::GerarCabecalho() {
    // r and rm name the same responsible party; rm is the non-const view used for Endereco().
    const TResponsavel& r = responsavel_;
    TResponsavel& rm = responsavel_;
    TEscritorRegistro e(LeiauteGuiaCabecalho());
    try {
        // The version loses its dots and is fitted to five characters: "1.2.3" gives "00123", and
        // "12.34.56" gives "12345".
        QString versao = Utilitarios.VersaoSistema(false);
        versao.remove(u'.');
        versao = versao.trimmed().rightJustified(5, u'0').left(5);
        e.Numero(QStringLiteral("TipoInscricao"), r.TipoInscricao)
            .Texto(QStringLiteral("Inscricao"), Digitos(r.Inscricao))
            .Texto(QStringLiteral("RazaoSocial"), Maiusculas(r.RazaoSocial))
            .Texto(QStringLiteral("NomeContato"), Maiusculas(r.NomeContato))
            .Texto(QStringLiteral("Logradouro"), Maiusculas(rm.Endereco().Logradouro))
            .Texto(QStringLiteral("Bairro"), Maiusculas(rm.Endereco().Bairro))
            .Texto(QStringLiteral("CEP"), Digitos(rm.Endereco().CEP))
            .Texto(QStringLiteral("Cidade"), Maiusculas(rm.Endereco().Cidade))
            .Texto(QStringLiteral("UF"), Maiusculas(rm.Endereco().UF))
            .Texto(QStringLiteral("DDD"), Digitos(r.DDD))
            .Texto(QStringLiteral("Telefone"), Digitos(r.Telefone))
            .Texto(QStringLiteral("Email"), Maiusculas(r.EmailContato))
            .Texto(QStringLiteral("VersaoSistema"), versao)
            .Data(QStringLiteral("DataPagamento"), dataPagamento_)
            .Texto(QStringLiteral("MomentoGeracao"), MomentoLocal().toString(QStringLiteral("ddMMyyyyhhmmss")));
    } catch (const EFalha& erro) {
        if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
        Inconsistencia(377, QStringLiteral("00"), nullptr, erro.Mensagem());
        return;
    }
    // The identifier checks everything before it.
    const int inicio = LeiauteGuiaCabecalho().Localizar(QStringLiteral("IdentificadorArquivo")).Posicao;
    IdentificadorArquivo = GerarIdentificadorArquivo(e.Linha().left(inicio - 1), MomentoServidor());
    e.Texto(QStringLiteral("IdentificadorArquivo"), IdentificadorArquivo);
    // The header is read into the guia reader only when it was added.
    if (AdicionarLinha(e)) LerNaGuia();
}

void TArqRescisorio::GerarEmpresa(TVinculo& v) {
    // The current establishment and its fresh totals are set before anything can fail, since
    // FecharEmpresa and record 80 read them.
    tipoEmpresa_ = v.TipoInscricao;
    inscricaoEmpresa_ = v.Inscricao;
    totaisEmpresa_ = {};
    // A missing establishment throws; Processar turns the exception into a message code.
    if (!empresa_.Carregar(v.TipoInscricao, QString::number(v.Inscricao)) || empresa_.Quantidade() == 0)
        throw EFalha(QStringLiteral("Estabelecimento %1 não encontrado").arg(v.Inscricao));
    TEmpresa& m = empresa_;
    TEscritorRegistro e(LeiauteGuiaEmpresa());
    try {
        e.Numero(QStringLiteral("TipoInscricao"), m.TipoInscricao)
            .Numero(QStringLiteral("Inscricao"), m.InscricaoNumero())
            .Texto(QStringLiteral("RazaoSocial"), Maiusculas(m.RazaoSocial))
            .Texto(QStringLiteral("Logradouro"), Maiusculas(m.Endereco().Logradouro))
            .Texto(QStringLiteral("Bairro"), Maiusculas(m.Endereco().Bairro))
            .Texto(QStringLiteral("CEP"), Digitos(m.Endereco().CEP))
            .Texto(QStringLiteral("Cidade"), Maiusculas(m.Endereco().Cidade))
            .Texto(QStringLiteral("UF"), Maiusculas(m.Endereco().UF))
            .Texto(QStringLiteral("DDD"), Digitos(m.DDD))
            .Texto(QStringLiteral("Telefone"), Digitos(m.Telefone))
            .Numero(QStringLiteral("Simples"), m.Simples)
            .Texto(QStringLiteral("FPAS"), Digitos(m.FPAS))
            .Texto(QStringLiteral("CNAE"), Digitos(m.CNAE));
    } catch (const EFalha& erro) {
        if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
        Inconsistencia(377, QStringLiteral("10"), nullptr, erro.Mensagem());
        return;
    }
    if (!AdicionarLinha(e)) return;
    // The index of record 10 within Linhas, normally 0 because the lines before were just flushed;
    // FecharEmpresa patches the line there.
    linhaEmpresa_ = Linhas.size() - 1;
    LerNaGuia();
    guia_->CarregarGuiaEmpresa();  // stored with the placeholder line until the establishment is closed
    // Guias already stored under this establishment's provisional barcode line decide, in
    // GerarValores, between updating and inserting each worker's guia.
    CarregarGuiasPendentes(guia_->GuiaEmpresa.CodigoBarras);
    rescisoes_ = std::make_unique<TRescisao>();
    // The establishment's terminations and workers are walked alongside the links; a list that
    // fails to load is dropped, and each link then uses its own.
    if (!rescisoes_->ListarParticipantes(m.TipoInscricao, m.InscricaoNumero())) rescisoes_.reset();
    trabalhadores_ = std::make_unique<TTrabalhador>();
    if (!trabalhadores_->ListarParticipantes(m.TipoInscricao, m.InscricaoNumero())) trabalhadores_.reset();
    // The establishment guia is stored now with the provisional line, and the protocol gets its
    // row with no barcode line yet.
    if (!guia_->GuiaEmpresa.Gravar())
        throw EFalha(QStringLiteral("Não foi possível gravar a guia do estabelecimento %1").arg(m.Inscricao));
    if (!protocolo_->IncluirEnvioEmpresa(IdentificadorArquivo, m.TipoInscricao, dataPagamento_, QString(), 0,
                                         m.RazaoSocial, QString::number(m.InscricaoNumero())))
        throw EFalha(QStringLiteral("Não foi possível registrar o estabelecimento %1").arg(m.Inscricao));
}

void TArqRescisorio::CarregarGuiasPendentes(const QString& codigoBarras) {
    // Normally none: the lines of the establishments before were given their
    // barcode when each was closed.
    guiasPendentes_.clear();
    auto ds = Conexao->Consultar(QStringLiteral("SELECT NU_PIS_GUIA, DT_ADMISSAO_GUIA, NU_CATEGORIA_GUIA FROM "
                                                "SFGTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS = ") +
                                 TextoSQL(codigoBarras.trimmed()));
    for (int i = 0; i < ds->Quantidade(); ++i) {
        if (i == 0) ds->Primeiro(); else ds->Proximo();
        guiasPendentes_.insert(ChaveGuiaPendente(ds->Campo(0).Inteiro64(), ds->Campo(1).Data(), ds->Campo(2).Inteiro()));
    }
}

namespace {

// The row's key (PIS, admission, category) against the link's, in the links' order.
int CompararChave(qint64 pis, double admissao, int categoria, const TVinculo& v) {
    // Returns -1, 0 or 1 comparing PIS first, then admission, then category.
    if (pis != v.Pis) return pis < v.Pis ? -1 : 1;
    if (admissao != v.DataAdmissao) return admissao < v.DataAdmissao ? -1 : 1;
    if (categoria != v.Categoria) return categoria < v.Categoria ? -1 : 1;
    return 0;
}

}  // namespace

// A merge walk: the cursor only moves forward and stops at the first key past the link, so links
// must come in the same ascending order as the list. A link with no match, say PIS 90 while the
// cursor is at 100, uses v.Rescisao() and leaves the cursor for the next link.
TRescisao& TArqRescisorio::RescisaoDe(TVinculo& v) {
    for (TRescisao* r = rescisoes_.get(); r && !r->Fim(); r->Proximo()) {
        const int c = CompararChave(r->Pis, r->DataAdmissao, r->Categoria, v);
        if (c == 0) return *r;
        if (c > 0) break;
    }
    return v.Rescisao();
}

// The same forward walk over the workers, comparing the key of each worker's link.
TTrabalhador& TArqRescisorio::TrabalhadorDe(TVinculo& v) {
    for (TTrabalhador* t = trabalhadores_.get(); t && !t->Fim(); t->Proximo()) {
        const TVinculo& dele = t->Vinculo();
        const int c = CompararChave(dele.Pis, dele.DataAdmissao, dele.Categoria, v);
        if (c == 0) return *t;
        if (c > 0) break;
    }
    return v.Trabalhador();
}

// The key fields shared by records 40, 42 and 44 to 46.
void TArqRescisorio::ChaveTrabalhador(TEscritorRegistro& e, TVinculo& v) const {
    e.Numero(QStringLiteral("TipoInscricao"), v.TipoInscricao)
        .Numero(QStringLiteral("Inscricao"), v.Inscricao)
        .Numero(QStringLiteral("TipoInscricaoTomador"), v.TipoInscricaoTomador)
        .Numero(QStringLiteral("InscricaoTomador"), v.InscricaoTomador)
        .Numero(QStringLiteral("Pis"), v.Pis)
        .Data(QStringLiteral("DataAdmissao"), v.DataAdmissao)
        .Numero(QStringLiteral("Categoria"), v.Categoria);
}

double TArqRescisorio::SaldoMinimo(TRescisao& rescisao, int categoria, double data) {
    // The rate row depends on the category and the month only: read once per pair.
    const QDate d = QDateDeData(data);
    // The key joins category and year * 100 + month: category 1 in month 3 of year Y gives "1:"
    // followed by Y * 100 + 3.
    const QString chave = QStringLiteral("%1:%2").arg(categoria).arg(d.year() * 100 + d.month());
    const auto it = saldosMinimos_.constFind(chave);
    if (it != saldosMinimos_.constEnd()) return it.value();
    const double minimo = rescisao.AliquotaVigente(false, data).Minimo;
    saldosMinimos_.insert(chave, minimo);
    return minimo;
}

bool TArqRescisorio::GerarTrabalhador(TVinculo& v) {
    // Per-worker totals restart here and reach the establishment only in GerarValores.
    valoresTrabalhador_ = {};
    const QString chave = v.Chave().Texto();
    // A link with no calculation input gets total -1, which counts as a failed calculation with
    // inconsistency 422.
    const int indice = entradas_.value(chave, -1);
    TCalculo& c = *calculo_;
    const double total = indice >= 0 ? c.CalcularGravar(&entradasCalculo_[static_cast<size_t>(indice)], *gravacaoCalculo_) : -1;
    if (!c.Calculado() || total < 0) {
        Inconsistencia(422, QStringLiteral("40"), &v);
        return false;
    }
    TRescisao& res = RescisaoDe(v);
    const double baseSaldo = c.ParcelaMultaRescisoria.BaseMulta;
    // The minimum is checked only when the calculation has a positive base; a minimum above that
    // base gives inconsistency 449.
    if (baseSaldo > 0 && SaldoMinimo(res, v.Categoria, v.DataMovimentacao) > baseSaldo) {
        Inconsistencia(449, QStringLiteral("40"), &v);
        return false;
    }

    TTrabalhador& t = TrabalhadorDe(v);
    TTotaisRescisorio& w = valoresTrabalhador_;
    // Remunerations are turned into cents once and reused for the line and the totals.
    const qint64 anterior = Cent(res.RemuneracaoAnterior), rescisao = Cent(res.RemuneracaoRescisao),
                 aviso = Cent(res.AvisoPrevioIndenizado);
    w.Remuneracao = anterior + rescisao + aviso;
    w.SaldoRescisorio = Cent(baseSaldo);
    // A blank pension type becomes "N"; "P" writes the value as a percentage and "V" as an amount,
    // and any other type writes zeros in both.
    const QString tipoPensao = SimNaoOuN(res.TipoPensao);
    TEscritorRegistro e(LeiauteGuiaTrabalhador());
    try {
        ChaveTrabalhador(e, v);
        e.Texto(QStringLiteral("Nome"), Maiusculas(t.Nome))
            .Texto(QStringLiteral("AlteracaoCadastral"), alteracoes406_.contains(chave) ? QStringLiteral("S") : QStringLiteral("N"))
            .Texto(QStringLiteral("Ctps"), Digitos(t.Ctps))
            .Texto(QStringLiteral("SerieCtps"), Digitos(t.SerieCtps))
            .Data(QStringLiteral("DataOpcao"), DataOuNula(v.DataOpcao))
            .Data(QStringLiteral("DataNascimento"), DataOuNula(t.DataNascimento))
            .Data(QStringLiteral("DataMovimentacao"), DataOuNula(v.DataMovimentacao))
            .Texto(QStringLiteral("CodigoMovimentacao"), Maiusculas(v.CodigoMovimentacao))
            .Data(QStringLiteral("DataDissidio"), DataOuNula(res.DataDissidio))
            .Numero(QStringLiteral("AvisoPrevio"), v.AvisoPrevio)
            .Texto(QStringLiteral("Cbo"), Maiusculas(v.Cbo))
            .Numero(QStringLiteral("Sexo"), t.Sexo)
            .Texto(QStringLiteral("GrauInstrucao"), Digitos(t.GrauInstrucao))
            .Numero(QStringLiteral("HorasSemanais"), v.HorasSemanais)
            .Texto(QStringLiteral("CodigoSaque"), Maiusculas(v.CodigoSaque))
            .Data(QStringLiteral("DataInicioAviso"), DataOuNula(v.DataInicioAviso))
            .Texto(QStringLiteral("ReposicaoVaga"), Maiusculas(v.ReposicaoVaga))
            .Centavos(QStringLiteral("ValorDissidio"), Cent(res.ValorDissidio))
            .Texto(QStringLiteral("TipoPensao"), tipoPensao)
            .Centavos(QStringLiteral("PercentualPensao"), tipoPensao == u"P" ? Cent(res.ValorPensao) : 0)
            .Centavos(QStringLiteral("ValorPensao"), tipoPensao == u"V" ? Cent(res.ValorPensao) : 0)
            .Texto(QStringLiteral("Cpf"), Digitos(t.Cpf))
            .Texto(QStringLiteral("Banco"), Digitos(v.Banco))
            .Texto(QStringLiteral("Agencia"), Digitos(v.Agencia))
            .Texto(QStringLiteral("ContaCorrente"), Digitos(v.ContaBancaria))
            .Data(QStringLiteral("DataDevidaAnterior"), c.ParcelaAnterior.DataDevida)
            .Centavos(QStringLiteral("RemuneracaoAnterior"), anterior)
            .Data(QStringLiteral("DataDevidaRescisao"), c.ParcelaRescisao.DataDevida)
            .Centavos(QStringLiteral("RemuneracaoRescisao"), rescisao)
            .Data(QStringLiteral("DataDevidaAvisoPrevio"), c.ParcelaAvisoPrevio.DataDevida)
            .Centavos(QStringLiteral("AvisoPrevioIndenizado"), aviso)
            .Data(QStringLiteral("DataDevidaMultaRescisoria"), c.ParcelaMultaRescisoria.DataDevida)
            .Centavos(QStringLiteral("SaldoRescisorio"), w.SaldoRescisorio)
            .Texto(QStringLiteral("Consignado"), Maiusculas(v.Consignado))
            .Texto(QStringLiteral("VagaAplicativo"), SimNaoOuN(v.VagaAplicativo))
            .Texto(QStringLiteral("InstituicaoConsignataria"), Maiusculas(v.InstituicaoConsignataria))
            .Texto(QStringLiteral("ContratoConsignado"), Maiusculas(v.ContratoConsignado))
            .Texto(QStringLiteral("VagaPne"), SimNaoOuN(v.VagaPne))
            .Numero(QStringLiteral("DDDRecrutador"), v.DDDRecrutador)
            .Numero(QStringLiteral("TelefoneRecrutador"), v.TelefoneRecrutador)
            .Texto(QStringLiteral("EmailRecrutador"), v.EmailRecrutador.trimmed())
            .Texto(QStringLiteral("CboReposicao"), Digitos(v.CboReposicao))
            .Numero(QStringLiteral("DDDCelular"), t.DDDCelular)
            .Numero(QStringLiteral("TelefoneCelular"), t.TelefoneCelular);
    } catch (const EFalha& erro) {
        if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
        Inconsistencia(377, QStringLiteral("40"), &v, erro.Mensagem());
        return false;
    }
    if (!AdicionarLinha(e)) return false;

    // The guia total is the five amounts over the four parcels, each rounded to cents first: a
    // parcel with deposit 100.00 and Jam 1.50 adds 10150.
    const TParcelaCalculo* parcelas[] = {&c.ParcelaAnterior, &c.ParcelaRescisao, &c.ParcelaAvisoPrevio,
                                         &c.ParcelaMultaRescisoria};
    for (const TParcelaCalculo* p : parcelas) {
        w.Deposito += Cent(p->Deposito);
        w.Jam += Cent(p->Jam);
        w.Multa += Cent(p->Multa);
        w.Contribuicao += Cent(p->Contribuicao);
        w.MultaContribuicao += Cent(p->MultaContribuicao);
    }
    w.Guia = w.Deposito + w.Jam + w.Multa + w.Contribuicao + w.MultaContribuicao;
    w.Registros40 = 1;

    // Reading the written line back fills GuiaTrabalhador from exactly what the file holds; its
    // guia is stored by GerarValores after record 42.
    LerNaGuia();
    guia_->CarregarGuiaTrabalhador();
    // A protocol failure throws and ends the run, unlike a record that cannot be written, which
    // becomes an inconsistency.
    if (!protocolo_->IncluirEnvioEmpregado(*inclusaoEnvio_, IdentificadorArquivo, v.TipoInscricao, w.Guia,
                                           v.CodigoMovimentacao, DataOuNula(v.DataMovimentacao), t.Nome, v.Pis,
                                           v.Inscricao, v.Categoria, v.DataAdmissao))
        throw EFalha(QStringLiteral("Não foi possível registrar o trabalhador %1").arg(v.Pis));
    return true;
}

bool TArqRescisorio::GerarValores(TVinculo& v) {
    const TCalculo& c = *calculo_;
    TEscritorRegistro e(LeiauteGuiaValores());
    // Twenty amounts in slots 0 to 19, five per parcel in parcel order, the same slots that
    // Acumular reads as period times 5 plus amount.
    ChaveTrabalhador(e, v);
    const TParcelaCalculo* parcelas[] = {&c.ParcelaAnterior, &c.ParcelaRescisao, &c.ParcelaAvisoPrevio,
                                         &c.ParcelaMultaRescisoria};
    int k = 0;
    try {
        for (const TParcelaCalculo* p : parcelas)
            for (double valor : {p->Deposito, p->Jam, p->Multa, p->Contribuicao, p->MultaContribuicao})
                e.Centavos(QStringLiteral("Valor"), Cent(valor), k++);
    } catch (const EFalha& erro) {
        if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
        Inconsistencia(377, QStringLiteral("42"), &v, erro.Mensagem());
        return false;
    }
    if (!AdicionarLinha(e)) return false;
    // The worker is counted, and its totals reach the establishment, only after record 42 is kept.
    valoresTrabalhador_.Registros42 = 1;
    totaisEmpresa_.Somar(valoresTrabalhador_);
    ++QuantidadeTrabalhadores;

    LerNaGuia();
    guia_->CarregarValores();
    TGuiaTrabalhador& g = guia_->GuiaTrabalhador;
    // A worker with no guia stored under this establishment's barcode is inserted with the
    // prepared statement; one already there is updated instead.
    const bool nova = !guiasPendentes_.contains(ChaveGuiaPendente(g.Trabalhador().PisNumero(), g.Vinculo().DataAdmissao,
                                                                  g.Vinculo().Categoria));
    if (!(nova ? g.Incluir(*inclusaoGuia_) : g.Gravar()))
        throw EFalha(QStringLiteral("Não foi possível gravar a guia do trabalhador %1").arg(v.Pis));
    return true;
}

void TArqRescisorio::GerarCompetencias(TVinculo& v) {
    // A link with no complements writes no records 44 to 46.
    const auto it = complementos_.constFind(v.Chave().Texto());
    if (it == complementos_.constEnd()) return;
    const std::vector<TComplemento>& todos = it.value();
    // Every group that has entries, each in lines of up to 21 entries; the
    // unused entries of the last line stay zeros.
    for (int grupo = 1; grupo <= 3; ++grupo) {
        std::vector<const TComplemento*> doGrupo;
        for (const TComplemento& c : todos)
            if (c.Grupo == grupo) doGrupo.push_back(&c);
        // Entries are split into lines of kEntradasComplementoGuia: 25 entries at 21 per line give
        // one full line and one holding 4.
        for (size_t inicio = 0; inicio < doGrupo.size(); inicio += kEntradasComplementoGuia) {
            TEscritorRegistro e(LeiauteGuiaComplemento());
            try {
                // Group 1 is record 44, group 2 record 45 and group 3 record 46.
                e.Texto(QStringLiteral("TipoRegistro"), QString::number(43 + grupo));
                ChaveTrabalhador(e, v);
                for (size_t k = inicio; k < doGrupo.size() && k < inicio + kEntradasComplementoGuia; ++k) {
                    const int i = static_cast<int>(k - inicio);
                    e.Numero(QStringLiteral("Ano"), doGrupo[k]->Ano, i)
                        .Numero(QStringLiteral("Mes"), doGrupo[k]->Mes, i)
                        .Centavos(QStringLiteral("Remuneracao"), doGrupo[k]->Remuneracao, i);
                }
            } catch (const EFalha& erro) {
                if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
                Inconsistencia(377, QString::number(43 + grupo), &v, erro.Mensagem());
                return;
            }
            if (!AdicionarLinha(e)) return;
            if (grupo == 1) ++totaisEmpresa_.Registros44;
            else if (grupo == 2) ++totaisEmpresa_.Registros45;
            else ++totaisEmpresa_.Registros46;
        }
    }
}

namespace {

// The totals that the establishment's record 80 and the file's record 90 share.
void EscreverTotais(TEscritorRegistro& e, const TTotaisRescisorio& t) {
    e.Centavos(QStringLiteral("TotalRemuneracao"), t.Remuneracao)
        .Centavos(QStringLiteral("TotalDeposito"), t.Deposito)
        .Centavos(QStringLiteral("TotalJam"), t.Jam)
        .Centavos(QStringLiteral("TotalMulta"), t.Multa)
        .Centavos(QStringLiteral("TotalContribuicao"), t.Contribuicao)
        .Centavos(QStringLiteral("TotalMultaContribuicao"), t.MultaContribuicao)
        .Numero(QStringLiteral("Quantidade40"), t.Registros40)
        .Numero(QStringLiteral("Quantidade42"), t.Registros42)
        .Numero(QStringLiteral("Quantidade44"), t.Registros44)
        .Numero(QStringLiteral("Quantidade45"), t.Registros45)
        .Numero(QStringLiteral("Quantidade46"), t.Registros46);
}

}  // namespace

void TArqRescisorio::GerarTotalEmpresa() {
    // Only record 80 carries the SaldoRescisorio total; a line that cannot be added leaves its
    // code in CodigoMensagem for FecharEmpresa.
    const TTotaisRescisorio& t = totaisEmpresa_;
    TEscritorRegistro e(LeiauteGuiaTotalEmpresa());
    try {
        e.Numero(QStringLiteral("TipoInscricao"), tipoEmpresa_)
            .Numero(QStringLiteral("Inscricao"), inscricaoEmpresa_)
            .Centavos(QStringLiteral("TotalSaldoRescisorio"), t.SaldoRescisorio);
        EscreverTotais(e, t);
    } catch (const EFalha& erro) {
        if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
        Inconsistencia(377, QStringLiteral("80"), nullptr, erro.Mensagem());
        return;
    }
    AdicionarLinha(e);
}

void TArqRescisorio::FecharEmpresa() {
    // Record 80 is added before the barcode is made, while record 10 still waits in Linhas to be
    // patched.
    GerarTotalEmpresa();
    if (!CodigoMensagem.isEmpty()) return;

    QString codigo;
    // The barcode depends on the payment date, the guia total in cents and the establishment; an
    // empty result gives the emitter's code or the database error code.
    const QString barras = Emissor().GerarCodigoBarras(dataPagamento_, totaisEmpresa_.Guia, inscricaoEmpresa_, &codigo);
    if (barras.isEmpty()) {
        CodigoMensagem = codigo.isEmpty() ? kCodigoErroBanco : codigo;
        return;
    }
    QString& linha = Linhas[linhaEmpresa_];
    const kdvl::Campo& campoBarras = LeiauteGuiaEmpresa().Localizar(QStringLiteral("CodigoBarras"));
    const kdvl::Campo& campoDigitos = LeiauteGuiaEmpresa().Localizar(QStringLiteral("DigitosLinha"));
    // Posicao is 1-based; the barcode and its digits overwrite their fields in place, and a
    // changed length is caught just below.
    linha.replace(campoBarras.Posicao - 1, campoBarras.Tamanho, barras);
    linha.replace(campoDigitos.Posicao - 1, campoDigitos.Tamanho, DigitosDaLinha(barras));
    if (linha.size() != kTamanhoRegistroGuia) {
        Inconsistencia(377, QStringLiteral("10"), nullptr, linha.left(70));
        return;
    }
    const QString linhaDigitavel = GerarLinhaDigitavel(barras);
    // The provisional line comes from the layout's fixed barcode value, the one the guia was
    // stored under in GerarEmpresa; it is swapped for the real line, with the total in currency
    // units, so 10150 cents becomes 101.50.
    const QString provisoria = GerarLinhaDigitavel(LeiauteGuiaEmpresa().Localizar(QStringLiteral("CodigoBarras")).Fixo);
    if (!guia_->GuiaEmpresa.AtualizarCodigoBarras(provisoria, linhaDigitavel,
                                                  static_cast<double>(totaisEmpresa_.Guia) / 100.0))
        throw EFalha(QStringLiteral("Não foi possível gravar o código de barras da guia"));
    if (!protocolo_->AlterarEnvioEmpresa(IdentificadorArquivo, tipoEmpresa_, dataPagamento_, linhaDigitavel, 0, QString(),
                                         QString::number(inscricaoEmpresa_)))
        throw EFalha(QStringLiteral("Não foi possível registrar o código de barras do estabelecimento"));
    // LinhaCodigoBarras ends holding the last establishment's line, while the first record 10 is
    // kept for the envelope fields.
    LinhaCodigoBarras = linhaDigitavel;
    if (QuantidadeEmpresas == 0) primeiraEmpresa_ = linha;
    // The establishment joins the file totals only once fully closed; its totals and index are
    // then reset for the next one.
    TotaisArquivo.Somar(totaisEmpresa_);
    ++QuantidadeEmpresas;
    totaisEmpresa_ = {};
    linhaEmpresa_ = -1;
}

void TArqRescisorio::GerarTotalArquivo() {
    // Record 90 uses the file totals summed in FecharEmpresa; a failed add leaves its code in
    // CodigoMensagem for Gerar.
    const TTotaisRescisorio& t = TotaisArquivo;
    TEscritorRegistro e(LeiauteGuiaTrailer());
    try {
        EscreverTotais(e, t);
    } catch (const EFalha& erro) {
        if (erro.Origem() != TOrigemFalha::Registro) throw;  // only a record that cannot be written
        Inconsistencia(377, QStringLiteral("90"), nullptr, erro.Mensagem());
        return;
    }
    AdicionarLinha(e);
}

// ---- The envelope ----------------------------------------------------------------

bool TArqRescisorio::ExportarGuias(const QString& pasta, const QString& identificador) {
    // Read in the run's transaction: the guias are not committed yet.
    auto ds = Conexao->Consultar(QStringLiteral("SELECT * FROM SFGTBG08_GUIA_TOTALIZADORA WHERE NU_IDENTIFICADOR_ARQUIVO = ") +
                                 TextoSQL(identificador));
    // Column names are quoted, and each row becomes one INSERT with the columns' literals in
    // order.
    QStringList colunas;
    for (const QString& c : ds->Colunas()) colunas << u'"' + c + u'"';
    const QString inicio = QStringLiteral("INSERT INTO \"SFGTBG08_GUIA_TOTALIZADORA\" (") + colunas.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (");
    QStringList linhas;
    for (int i = 0; i < ds->Quantidade(); ++i) {
        QStringList valores;
        for (int c = 0; c < colunas.size(); ++c) valores << LiteralExportacao(ds->Valor(i, c));
        linhas << inicio + valores.join(QStringLiteral(", ")) + QStringLiteral(");");
    }
    return GravarLinhas(QDir(pasta).filePath(kNomeExportacaoGuias), linhas);
}

bool TArqRescisorio::EmpacotarArquivo(const QString& identificador, double dataPagamento) {
    // Works inside the scratch folder, which must already hold the line file.
    const QString pasta = pastaTrabalho_->path();
    const QString nomeEnvelope = QFileInfo(CaminhoEnvelope).fileName();
    TCamposEnvelope campos{
        {QStringLiteral("tparquivo"), QStringLiteral("3")},
        {QStringLiteral("tpresponsavel"), QString::number(responsavel_.TipoInscricao)},
        {QStringLiteral("inscresponsavel"), responsavel_.Inscricao},
        {QStringLiteral("nomeresponsavel"), responsavel_.RazaoSocial},
        {QStringLiteral("datarecolhimento"), QDateDeData(dataPagamento).toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("nra"), identificador},
        {QStringLiteral("versaokdvl"), Utilitarios.VersaoSistema(false)},
        {QStringLiteral("qtdempresas"), QString::number(QuantidadeEmpresas)},
    };
    if (QuantidadeEmpresas == 1) {
        // The one establishment: the key of the first record 10.
        const TLeitorRegistro r(LeiauteGuiaEmpresa(), primeiraEmpresa_);
        campos.append({QStringLiteral("tpinscempresa"), r.Texto(QStringLiteral("TipoInscricao"))});
        campos.append({QStringLiteral("inscempresa"), r.Texto(QStringLiteral("Inscricao"))});
    }
    // The envelope fields are exposed in CamposSelo before packing starts.
    CamposSelo = campos;

    bool ok = ExportarGuias(pasta, identificador);
    // A failed export removes both files from the scratch folder.
    if (!ok) {
        QFile::remove(QDir(pasta).filePath(kNomeArquivoRescisorio));
        QFile::remove(QDir(pasta).filePath(kNomeExportacaoGuias));
        CodigoMensagem = kErroConteudo;
        return false;
    }
    if (Cancelado()) return false;
    QString codigoEnvelope;
    // The envelope is built in the scratch folder from the export and the line file, under the
    // destination's file name.
    if (!GerarEnvelope(pasta, nomeEnvelope, campos, {kNomeExportacaoGuias, kNomeArquivoRescisorio}, &codigoEnvelope)) {
        CodigoMensagem = codigoEnvelope.isEmpty() ? kErroEnvelope : codigoEnvelope;
        return false;
    }
    // Into its place in one rename; a copy of the file the path held waits in
    // the scratch folder until the run is kept.
    const QString construido = QDir(pasta).filePath(nomeEnvelope);
    if (QFileInfo::exists(CaminhoEnvelope)) {
        anterior_ = QDir(pasta).filePath(QStringLiteral("anterior.KDV"));
        // A destination that exists but cannot be copied stops the run before anything is
        // replaced.
        if (!QFile::copy(CaminhoEnvelope, anterior_)) {
            anterior_.clear();
            CodigoMensagem = kErroEnvelope;
            return false;
        }
    }
    if (!ColocarNoDestino(construido, CaminhoEnvelope)) {
        anterior_.clear();
        CodigoMensagem = kErroEnvelope;
        return false;
    }
    // This tells DesfazerEnvelope that there is a placement to undo.
    envelopeNoLugar_ = true;
    return true;
}

}  // namespace kdvl
