// kdvl: the desktop program.
#include "ui/Inicio.h"
#include "core/Sinais.h"

int main(int argc, char** argv) {
    // Before any thread exists (the database engine installs handlers of its own).
    kdvl::BloquearSinaisTermino();
    kdvl::TAplicacao app(argc, argv);
    return kdvl::IniciarSistema();
}
