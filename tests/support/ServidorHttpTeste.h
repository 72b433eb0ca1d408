/*
 * Binds a listening socket to the loopback address on a port the kernel picks, then starts one
 * thread that polls for connections every 50 ms. Each accepted connection gets its own thread.
 * That thread reads the request headers, cuts the path out of the request line and passes the
 * socket to the callback. The callback writes its answer with Enviar and can pause with Esperar.
 * Once the callback returns, the thread shuts the socket down and closes it. The atomic parar_
 * flag is shared by all threads: the destructor sets it, which ends the accept loop and any wait
 * in progress, and then joins every thread.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the download tests: a callback answers
// each request by its path, on a thread per connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kdvl::teste {

// One thread accepts, one thread per connection answers; the destructor stops
// every answer (a dripping one too) and joins them.
class TServidorLista {
public:
    using TResposta = std::function<void(TServidorLista& s, int fd, const std::string& caminho)>;

    // If bind or listen fails the process aborts, so a test never goes on without a server to talk
    // to.
    explicit TServidorLista(TResposta resposta) : resposta_(std::move(resposta)) {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int sim = 1;
        ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname reads the chosen one back into
        // porta_, so tests running side by side do not collide.
        end.sin_port = 0;
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(escuta_, 16) != 0) std::abort();
        socklen_t tam = sizeof end;
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&end), &tam);
        porta_ = ntohs(end.sin_port);
        // The acceptor starts last, after escuta_ and porta_ are set, because it reads them from
        // its own thread.
        aceitador_ = std::thread([this] { Aceitar(); });
    }
    ~TServidorLista() {
        // The acceptor is joined before the lock is taken, so no connection thread can be added
        // while conexoes_ is being joined; setting parar_ first also cuts short any Esperar a
        // callback is in.
        parar_ = true;
        aceitador_.join();
        std::lock_guard trava(mutex_);
        for (auto& t : conexoes_) t.join();
        ::close(escuta_);
    }

    QString Endereco(const QString& caminho) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(porta_).arg(caminho); }
    bool Parar() const { return parar_; }

    // Writes everything or reports that the client is gone.
    bool Enviar(int fd, const std::string& dados) {
        size_t feito = 0;
        while (feito < dados.size()) {
            // MSG_NOSIGNAL turns a write to a closed client into an error return instead of a
            // SIGPIPE that would end the test process.
            const ssize_t n = ::send(fd, dados.data() + feito, dados.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) return false;
            feito += static_cast<size_t>(n);
        }
        return true;
    }
    // Waits up to `tempo` unless the server stops.
    void Esperar(std::chrono::milliseconds tempo) {
        const auto fim = std::chrono::steady_clock::now() + tempo;
        while (!parar_ && std::chrono::steady_clock::now() < fim) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

private:
    void Aceitar() {
        while (!parar_) {
            pollfd p{escuta_, POLLIN, 0};
            // The 50 ms timeout makes the loop check parar_ at least that often; accept is only
            // reached once poll reports a pending connection.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(escuta_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard trava(mutex_);
            conexoes_.emplace_back([this, fd] {
                std::string pedido;
                char buf[1024];
                // Reads until the blank line that ends the headers or until 16384 bytes arrive;
                // any body is not read.
                while (pedido.find("\r\n\r\n") == std::string::npos && pedido.size() < 16384) {
                    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    pedido.append(buf, static_cast<size_t>(n));
                }
                // The path starts two characters after the first space, skipping the slash: for
                // "GET /lista.txt HTTP/1.1" the space is at 3, inicio is 5, and the next space at
                // 14 gives the 9 characters "lista.txt".
                const size_t inicio = pedido.find(' ') + 2;
                const std::string caminho = pedido.substr(inicio, pedido.find(' ', inicio) - inicio);
                // The callback runs on this connection's thread and must not close fd, because the
                // socket is shut down and closed here after it returns.
                resposta_(*this, fd, caminho);
                ::shutdown(fd, SHUT_RDWR);
                ::close(fd);
            });
        }
    }

    TResposta resposta_;
    int escuta_ = -1;
    int porta_ = 0;
    // Atomic because the destructor writes it while the acceptor, the connection threads and their
    // callbacks read it.
    std::atomic<bool> parar_{false};
    std::thread aceitador_;
    // Guards conexoes_, which the acceptor appends to while the destructor may be joining it.
    std::mutex mutex_;
    std::vector<std::thread> conexoes_;
};

}  // namespace kdvl::teste
