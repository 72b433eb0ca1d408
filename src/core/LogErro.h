#pragma once
// The error log "LogErro.log" of the program folder, written by the
// application-wide exception handler.
#include <QString>
#include <exception>

namespace kdvl {

inline const QString kMensagemErroBanco = QStringLiteral("Ocorreu um erro ao tentar acessar o banco de dados.");

// Class name of an exception as the log shows it (without namespace).
QString NomeClasseExcecao(const std::exception& e);
QString TextoExcecao(const std::exception& e);

// Appends one block; false when the log could not be written (the message is
// still shown, and then should carry the cause itself).
bool GravarLogErro(const QString& mensagemUsuario, const QString& mensagemTecnica, const QString& tipoErro);

// The logging half of TratarExcecao: writes the block and returns the message for
// the user. The screen (or the command line) shows it.
QString RegistrarExcecao(const std::exception& e);

// An exception an operation caught and turned into a message code: logged so that
// the technical cause is not lost.
void RegistrarErroTecnico(const std::exception& e);

}  // namespace kdvl
