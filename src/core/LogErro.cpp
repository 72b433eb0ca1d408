/*
 * Appends failure reports to LogErro.log in the program folder and names each exception as the log
 * shows it. GravarLogErro writes one framed block with the time, the user and technical messages,
 * the type, and the active form and focused control when there are any. RegistrarExcecao,
 * RegistrarErroTecnico and CodigoDaFalha all log through it and differ only in what they return.
 * For EFalha the type is named by its origin; other exceptions get the demangled C++ class name.
 */
#include "core/LogErro.h"

#include "core/Falha.h"
#include "core/Sistema.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace kdvl {

QString NomeOrigemFalha(TOrigemFalha origem) {
    switch (origem) {
        case TOrigemFalha::BancoDados: return QStringLiteral("EBancoDados");
        case TOrigemFalha::Controle: return QStringLiteral("EControle");
        case TOrigemFalha::Registro: return QStringLiteral("ERegistro");
        case TOrigemFalha::Gravacao: return QStringLiteral("EFalhaGravacao");
        case TOrigemFalha::Negocio: break;
    }
    // TOrigemFalha::Negocio and any value not listed fall through to ENegocio.
    return QStringLiteral("ENegocio");
}

QString NomeClasseExcecao(const std::exception& e) {
    // The one failure type is named by its origin, as the log always showed it.
    if (typeid(e) == typeid(EFalha)) return NomeOrigemFalha(static_cast<const EFalha&>(e).Origem());
    const char* bruto = typeid(e).name();
    int estado = 0;
    char* nome = abi::__cxa_demangle(bruto, nullptr, nullptr, &estado);
    // When demangling fails (estado other than 0), the raw name from typeid is logged as it is.
    QString r = QString::fromLatin1(estado == 0 && nome ? nome : bruto);
    std::free(nome);
    // Drops the six characters of the namespace prefix.
    if (r.startsWith(QStringLiteral("kdvl::"))) r = r.mid(6);
    return r;
}

QString TextoExcecao(const std::exception& e) { return QString::fromUtf8(e.what()); }

bool GravarLogErro(const QString& mensagemUsuario, const QString& mensagemTecnica, const QString& tipoErro) {
    const QString linha(68, u'-');
    QFile f(CaminhoPrograma(QStringLiteral("LogErro.log")));
    // Append mode creates the file when it is missing; if it cannot be opened nothing is written.
    if (!f.open(QIODevice::Append | QIODevice::Text)) return false;
    QTextStream out(&f);
    out << "\n" << linha << "\n";
    out << "Data e Hora: " << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) << "\n";
    out << "Erro: " << mensagemUsuario << "\n";
    out << "Erro Técnico: " << mensagemTecnica << "\n";
    out << "Tipo de Erro: " << tipoErro << "\n";
    const QString form = NomeFormAtivo();
    if (!form.isEmpty()) out << "Form: " << form << "\n";
    const QString controle = NomeControleFocado();
    if (!controle.isEmpty()) out << "Controle: " << controle << "\n";
    out << linha << "\n\n";
    out.flush();
    // Checked after the flush, so a failed write also gives false.
    return f.error() == QFileDevice::NoError;
}

QString RegistrarExcecao(const std::exception& e) {
    // The user always sees the same database message, whatever the exception; the cause goes only
    // to the log.
    GravarLogErro(kMensagemErroBanco, TextoExcecao(e), NomeClasseExcecao(e));
    return kMensagemErroBanco;
}

void RegistrarErroTecnico(const std::exception& e) {
    GravarLogErro(QStringLiteral("Erro tratado pela operação (código de mensagem)"), TextoExcecao(e), NomeClasseExcecao(e));
}

QString CodigoDaFalha(const std::exception& e) {
    RegistrarErroTecnico(e);
    const auto* falha = dynamic_cast<const EFalha*>(&e);
    // An EFalha that carries a failure gives its own code; any other exception gives the database
    // error code.
    return falha && falha->Falha().Houve() ? falha->Falha().Codigo : kCodigoErroBanco;
}

}  // namespace kdvl
