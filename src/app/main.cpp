// kdvl: the desktop program.
#include "Inicio.h"

int main(int argc, char** argv) {
    kdvl::TAplicacao app(argc, argv);
    return kdvl::IniciarSistema();
}
