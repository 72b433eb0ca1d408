// A replacement envelope library for the tests: it exports the C entry points
// and keeps an "envelope" as a text file (first line "FALSO", then one line per
// stamp field and per content file), so that a test can read what the program
// passed. A stamp key containing "falha" makes that one write fail.
#include "exchange/EnvelopeAbi.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One stamp field as written. LeSeloDeEnvio matches on key and index together; duplicates are kept
// in write order, so the first match wins.
struct TCampo {
    std::u16string chave;
    int32_t indice;
    std::u16string valor;
};

struct TEnvelope {
    std::vector<TCampo> campos;
    std::vector<std::u16string> arquivos;
};

// Open envelopes by handle. Handles come from `ultimo`, which only increases, so none is reused
// within a process, and 0 is what CriaEnvelopadorHandle returns when it refuses.
std::map<int32_t, TEnvelope> envelopes;
int32_t ultimo = 0;
// Set by IniciaEnvelopador; until mode 1 has been given, CriaEnvelopadorHandle returns 0.
bool iniciada = false;

// ASCII-only conversions: the tests use plain paths and values.
std::string Estreito(const char16_t* s) {
    std::string r;
    for (; s && *s; ++s) r += static_cast<char>(*s < 128 ? *s : '?');
    return r;
}
// Widens byte by byte, so only ASCII text comes back as it went in.
std::u16string Largo(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEnvelope* Envelope(int32_t h) {
    auto it = envelopes.find(h);
    return it == envelopes.end() ? nullptr : &it->second;
}

// Reads the file AtualizaMudancasEmEnvelope writes. The first line must be "FALSO"; then come
// tab-separated "selo" lines (key, index, value) and "arquivo" lines (path). Any other line, such
// as "opcoes", is skipped. `*e` is replaced only once the whole file has been read, and a missing
// file fails at the header.
bool Ler(const char16_t* caminho, TEnvelope* e) {
    std::ifstream f(Estreito(caminho));
    std::string linha;
    if (!std::getline(f, linha) || linha != "FALSO") return false;
    TEnvelope lido;
    while (std::getline(f, linha)) {
        std::istringstream partes(linha);
        std::string tipo, a, b, c;
        std::getline(partes, tipo, '\t');
        std::getline(partes, a, '\t');
        if (tipo == "selo") {
            std::getline(partes, b, '\t');
            std::getline(partes, c);
            // std::stoi throws on an index that is not a number.
            lido.campos.push_back({Largo(a), std::stoi(b), Largo(c)});
        } else if (tipo == "arquivo") {
            lido.arquivos.push_back(Largo(a));
        }
    }
    *e = lido;
    return true;
}

}  // namespace

#define EXPORTA extern "C" __attribute__((visibility("default")))

EXPORTA int32_t IniciaEnvelopador(int32_t modo, const char16_t*) {
    // Any mode but 1 leaves the library uninitialised and returns 5.
    iniciada = modo == 1;
    return iniciada ? 0 : 5;
}

EXPORTA int32_t CriaEnvelopadorHandle(void) {
    if (!iniciada) return 0;
    envelopes[++ultimo] = {};
    return ultimo;
}

EXPORTA int32_t InsereArquivo(int32_t h, const char16_t* arquivo, int32_t operacao, const char16_t* texto) {
    TEnvelope* e = Envelope(h);
    if (!e) return 2;
    // Operation 3 records a file that can be opened (3 if it cannot), operation 5 writes `arquivo`
    // inside the folder `texto`, and any other operation returns 6.
    if (operacao == 3) {
        std::ifstream f(Estreito(arquivo));
        if (!f) return 3;
        e->arquivos.push_back(arquivo);
        return 0;
    }
    if (operacao == 5) {
        // Writes the name it was given, as a careless library would.
        std::ofstream f(Estreito(texto) + "/" + Estreito(arquivo));
        f << "extraido\n";
        return f ? 0 : 4;
    }
    return 6;
}

EXPORTA int32_t EscreveSeloDeEnvio(int32_t h, const char16_t* chave, int32_t indice, const char16_t* valor) {
    TEnvelope* e = Envelope(h);
    if (!e) return 2;
    // Refused before storing, so a failed key leaves no field behind.
    if (std::u16string(chave).find(u"falha") != std::u16string::npos) return 42;
    e->campos.push_back({chave, indice, valor});
    return 0;
}

EXPORTA int32_t LeSeloDeEnvio(int32_t h, const char16_t* chave, int32_t indice, char16_t* valor, int32_t capacidade) {
    TEnvelope* e = Envelope(h);
    if (!e || capacidade <= 0) return 2;
    for (const TCampo& c : e->campos)
        if (c.chave == chave && c.indice == indice) {
            // Copies at most capacidade-1 characters and terminates the string: with capacity 4,
            // "ABCDEF" gives "ABC".
            const std::u16string v = c.valor.substr(0, static_cast<size_t>(capacidade - 1));
            std::copy(v.begin(), v.end(), valor);
            valor[v.size()] = u'\0';
            return 0;
        }
    return 8;
}

EXPORTA int32_t CarregaDadosSelo(int32_t h, const char16_t* envelope) {
    TEnvelope* e = Envelope(h);
    // Both loaders replace the envelope's whole contents, stamps and files alike, with what the
    // file holds.
    return e && Ler(envelope, e) ? 0 : 9;
}

EXPORTA int32_t CarregaListaDeArquivos(int32_t h, const char16_t* envelope) {
    TEnvelope* e = Envelope(h);
    return e && Ler(envelope, e) ? 0 : 9;
}

EXPORTA int32_t ValidaEnvelope(const char16_t* envelope) {
    TEnvelope e;
    return Ler(envelope, &e) ? 0 : 17;
}

EXPORTA int32_t AtualizaMudancasEmEnvelope(int32_t h, const char16_t* envelope, int32_t opcao1, int32_t opcao2,
                                           int32_t opcao3) {
    TEnvelope* e = Envelope(h);
    if (!e) return 2;
    // Rewrites the file from scratch: the header, the options, then every stamp and every content
    // file in insertion order.
    std::ofstream f(Estreito(envelope));
    f << "FALSO\n";
    f << "opcoes\t" << opcao1 << opcao2 << opcao3 << "\n";
    for (const TCampo& c : e->campos) f << "selo\t" << Estreito(c.chave.c_str()) << '\t' << c.indice << '\t' << Estreito(c.valor.c_str()) << '\n';
    for (const std::u16string& a : e->arquivos) f << "arquivo\t" << Estreito(a.c_str()) << '\n';
    return f ? 0 : 11;
}
