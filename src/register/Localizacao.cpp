#include "register/Localizacao.h"

#include "core/LogErro.h"
#include "core/Utilitarios.h"
#include "register/Empresa.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

namespace kdvl {
namespace {

// A registration or PIS typed as text: 0 when it is not a number.
qint64 NumeroOuZero(const QString& texto) {
    const QString t = texto.trimmed();
    for (QChar c : t)
        if (c < u'0' || c > u'9') return 0;
    return t.size() > 18 ? 0 : t.toLongLong();
}

QString Chave(const QString& prefixo, const QString& valor) { return prefixo + u'-' + valor; }

}  // namespace

TProcurarPor ProcurarPorDaChave(TChavePesquisa chave, TProcurarPor escolhido) {
    switch (chave) {
        case TChavePesquisa::CNPJ:
        case TChavePesquisa::CEI: return TProcurarPor::Empresa;
        case TChavePesquisa::PIS: return TProcurarPor::Trabalhador;
        case TChavePesquisa::Nome: break;
    }
    return escolhido;
}

int TamanhoMaximoPesquisa(TChavePesquisa chave, TProcurarPor procurarPor) {
    switch (chave) {
        case TChavePesquisa::CNPJ: return 14;
        case TChavePesquisa::CEI: return 12;
        case TChavePesquisa::PIS: return 11;
        case TChavePesquisa::Nome: break;
    }
    return procurarPor == TProcurarPor::Empresa ? 115 : 70;
}

bool PesquisarCadastro(TChavePesquisa chave, TProcurarPor procurarPor, const QString& texto,
                       std::vector<TLinhaLocalizacao>& linhas, QString* codigoMensagem) {
    linhas.clear();
    if (codigoMensagem) codigoMensagem->clear();
    procurarPor = ProcurarPorDaChave(chave, procurarPor);
    const QString valor = texto.trimmed();
    try {
        if (procurarPor == TProcurarPor::Empresa) {
            TEmpresa e;
            bool ok;
            if (chave == TChavePesquisa::Nome)
                ok = e.ListarPorNome(valor.toUpper());
            else
                ok = e.LocalizarPorChave(chave == TChavePesquisa::CNPJ ? 1 : 2, QString::number(NumeroOuZero(valor)));
            if (!ok) {
                if (codigoMensagem) *codigoMensagem = e.CodigoMensagem;
                return false;
            }
            if (e.Quantidade() == 0) return true;
            for (e.Primeiro(); !e.Fim(); e.Proximo()) {
                TLinhaLocalizacao l;
                l.Colunas << e.RazaoSocial.trimmed()
                          << (e.TipoInscricao == 1 ? Utilitarios.FormatarCNPJ(e.Inscricao)
                                                   : QString::number(e.InscricaoNumero()));
                l.Registro.Tipo = 0;
                l.Registro.TipoInscricao = static_cast<qint16>(e.TipoInscricao);
                l.Registro.Inscricao = e.InscricaoNumero();
                linhas.push_back(std::move(l));
            }
            return true;
        }
        TTrabalhador t;
        const bool ok = chave == TChavePesquisa::PIS ? t.CarregarPorPis(NumeroOuZero(valor)) : t.ListarPorNome(valor.toUpper());
        if (!ok) {
            if (codigoMensagem) *codigoMensagem = t.CodigoMensagem;
            return false;
        }
        if (t.Quantidade() == 0) return true;
        for (t.Primeiro(); !t.Fim(); t.Proximo()) {
            const TVinculo& v = t.Vinculo();
            TLinhaLocalizacao l;
            l.Colunas << t.Nome << Utilitarios.FormatarPIS(t.Pis)
                      << (v.DataAdmissao > 0 ? QDateDeData(v.DataAdmissao).toString(QStringLiteral("dd/MM/yyyy")) : QString());
            l.Registro.Tipo = 1;
            l.Registro.TipoInscricao = static_cast<qint16>(v.TipoInscricao);
            l.Registro.Inscricao = v.Inscricao;
            l.Registro.Pis = t.PisNumero();
            l.Registro.Categoria = v.Categoria;
            l.Registro.DataAdmissao = v.DataAdmissao;
            linhas.push_back(std::move(l));
        }
        return true;
    } catch (const std::exception& e) {
        const QString codigo = CodigoDaFalha(e);
        linhas.clear();
        if (codigoMensagem) *codigoMensagem = codigo;
        return false;
    }
}

QString ChaveEmpresa(const QString& inscricao, const QString& razao, const QString& pis) {
    if (!inscricao.trimmed().isEmpty()) return Chave(kPrefixoInscricao, inscricao.trimmed());
    if (!razao.trimmed().isEmpty()) return Chave(kPrefixoRazao, razao.toUpper());
    if (!pis.trimmed().isEmpty()) return Chave(kPrefixoPis, pis.trimmed());
    return QString();
}

QString ChaveTrabalhador(const QString& pis, const QString& nome) {
    if (!pis.trimmed().isEmpty()) return Chave(kPrefixoPis, pis.trimmed());
    if (!nome.trimmed().isEmpty()) return Chave(kPrefixoNome, nome.toUpper());
    return QString();
}

QString ProtocoloSemPontos(const QString& protocolo) { return QString(protocolo).remove(u'.').trimmed(); }

QString ChaveProtocolo(const QString& protocolo, const QString& inscricao, const QString& pis) {
    if (!ProtocoloSemPontos(protocolo).isEmpty() && protocolo != kProtocoloVazio)
        return Chave(kPrefixoProtocolo, protocolo.toUpper());
    if (!inscricao.trimmed().isEmpty()) return Chave(kPrefixoInscricao, inscricao.trimmed());
    if (!pis.trimmed().isEmpty()) return Chave(kPrefixoPis, pis.trimmed());
    return QString();
}

TRegLocalizar DividirChave(const QString& chave) {
    TRegLocalizar r;
    r.Encontrado = !chave.isEmpty();
    r.Chave = chave;
    const qsizetype traco = chave.indexOf(u'-');
    const QString prefixo = traco < 0 ? chave : chave.left(traco);
    r.TipoNo = prefixo == kPrefixoPis ? QStringLiteral("F") : QStringLiteral("E");
    r.Valor = traco < 0 ? QString() : chave.mid(traco + 1);
    return r;
}

}  // namespace kdvl
