// Runs a fuzz target's entry once over each file named on the command line
// (a folder: every file in it, by name), as the fuzzer would with those inputs.
// Without the fuzzer (gcc builds, the sanitizer build) this keeps every target
// compiled and its seeds passing. No input at all is a failure: the seeds went
// missing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> entradas;
    for (int i = 1; i < argc; ++i) {
        const fs::path caminho(argv[i]);
        if (fs::is_directory(caminho)) {
            std::vector<fs::path> arquivos;
            for (const auto& e : fs::directory_iterator(caminho))
                if (e.is_regular_file()) arquivos.push_back(e.path());
            std::sort(arquivos.begin(), arquivos.end());
            entradas.insert(entradas.end(), arquivos.begin(), arquivos.end());
        } else if (fs::is_regular_file(caminho)) {
            entradas.push_back(caminho);
        } else {
            std::fprintf(stderr, "Entrada não encontrada: %s\n", argv[i]);
            return 1;
        }
    }
    if (entradas.empty()) {
        std::fprintf(stderr, "Nenhuma entrada para executar.\n");
        return 1;
    }
    for (const fs::path& p : entradas) {
        std::ifstream f(p, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (!f.good() && !f.eof()) {
            std::fprintf(stderr, "Não foi possível ler %s\n", p.c_str());
            return 1;
        }
        std::printf("%s\n", p.filename().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu entradas executadas\n", entradas.size());
    return 0;
}
