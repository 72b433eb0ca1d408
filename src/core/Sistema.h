#pragma once
// Program folder, process-wide values and start-up pieces shared by the desktop
// program and the command line.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kdvl {

inline const QString kTituloAplicacao = QStringLiteral("KDVL Eletrônica");

// The program folder: KDVL_HOME when set, else what DefinirPastaPrograma chose
// (--home of the command line), else the executable's folder in a build tree and
// the user's own folder when installed (core/PastaUsuario.h).
QString PastaPrograma();
void DefinirPastaPrograma(const QString& pasta);
QString CaminhoPrograma(const QString& relativo);  // portable path inside the program folder
QString CaminhoBancoDados();                         // BD/KDVL.FDB
// Why `pasta` cannot be a program folder, or empty. The engine reads a path
// with ':' as "server:file", so such a folder can never open its database.
QString ProblemaCaminhoPasta(const QString& pasta);

// Process-wide values loaded at start-up.
extern double DataEdital;
extern double DataPagamentoSistema;
extern bool LogSQL;
extern bool GravaArquivo;

// Hooks the user interface installs; the logic only reads them.
extern std::function<QString()> LegendaJanelaAtiva;   // caption of the active window
extern std::function<QString()> NomeFormAtivo;        // internal name of the active window
extern std::function<QString()> NomeControleFocado;   // internal name of the focused control

// Exchange folders under "Arquivos", in creation order.
QStringList PastasTroca();
bool CriarPasta(const QString& caminho);  // one level; true when it exists afterwards
void CriarPastasTroca();
// Deletes everything in TEMP, files and scratch folders; the folder stays.
void EsvaziarTemp();

// The embedded engine needs a lock folder of its own when the user is not root.
void PrepararAmbienteFirebird();

// Keeps other copies of the program off the same program folder.
class TTravaInstancia {
public:
    explicit TTravaInstancia(const QString& pasta);
    ~TTravaInstancia();
    bool Obtida() const { return fd_ >= 0; }
    // Another process holds the lock (as opposed to a folder where no lock can be made).
    bool EmUso() const { return emUso_; }

private:
    int fd_ = -1;
    bool emUso_ = false;
};

}  // namespace kdvl
