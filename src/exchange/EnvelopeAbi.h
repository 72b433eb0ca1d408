#pragma once
// C entry points of a replacement envelope library (a shared library named in
// PSMN.ini). Texts are zero-terminated UTF-16; every function returns 0 on
// success, except CriaEnvelopadorHandle, which returns the handle (0 = failure).
#include <cstdint>

extern "C" {
typedef int32_t (*TFnIniciaEnvelopador)(int32_t modo, const char16_t* pastaTrabalho);
typedef int32_t (*TFnCriaEnvelopadorHandle)(void);
typedef int32_t (*TFnInsereArquivo)(int32_t handle, const char16_t* arquivo, int32_t operacao, const char16_t* texto);
typedef int32_t (*TFnEscreveSeloDeEnvio)(int32_t handle, const char16_t* chave, int32_t indice, const char16_t* valor);
// The value is written into `valor`, at most `capacidade` UTF-16 units with the
// terminating zero.
typedef int32_t (*TFnLeSeloDeEnvio)(int32_t handle, const char16_t* chave, int32_t indice, char16_t* valor,
                                    int32_t capacidade);
typedef int32_t (*TFnCarregaDadosSelo)(int32_t handle, const char16_t* envelope);
typedef int32_t (*TFnCarregaListaDeArquivos)(int32_t handle, const char16_t* envelope);
typedef int32_t (*TFnValidaEnvelope)(const char16_t* envelope);
typedef int32_t (*TFnAtualizaMudancasEmEnvelope)(int32_t handle, const char16_t* envelope, int32_t opcao1,
                                                 int32_t opcao2, int32_t opcao3);
}
