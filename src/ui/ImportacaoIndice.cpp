/*
 * Holds two windows of the FGTS index import. TDialogoArquivoIndice is an open dialog that refuses
 * to close on any file that is missing or not named as an index archive. TfrmImportacaoIndice
 * shows a single label while TImportacaoIndices runs synchronously on the calling thread, then
 * turns a failure into a message code and an optional cause text.
 */
#include "ui/ImportacaoIndice.h"

#include "core/DBUtils.h"
#include "core/Mensagens.h"
#include "maintenance/ImportacaoIndices.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace kdvl {

TDialogoArquivoIndice::TDialogoArquivoIndice(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Importar arquivo de índice...")) {
    // The own dialog: the native one would not ask accept() before closing.
    setOption(QFileDialog::DontUseNativeDialog);
    // Only an existing file can be chosen, which Aceitavel checks again at accept time.
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(QStringLiteral("Arquivos de importação (*.zip)"));
    // The expected archive name is offered preselected.
    selectFile(QStringLiteral("IND_KDVL.zip"));
    // Wide enough for the date column.
    resize(820, 480);
}

bool TDialogoArquivoIndice::Aceitavel(const QString& caminho) {
    // Both the name rule and the file's existence must hold; a folder with an accepted name is
    // refused.
    return TImportacaoIndices::NomeArquivoAceito(caminho) && QFileInfo(caminho).isFile();
}

void TDialogoArquivoIndice::accept() {
    const QStringList escolhidos = selectedFiles();
    // Anything else, including more than one selection, skips the base accept, so the dialog stays
    // open and shows nothing.
    if (escolhidos.size() == 1 && Aceitavel(escolhidos.first())) QFileDialog::accept();
}

TfrmImportacaoIndice::TfrmImportacaoIndice(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmImportacaoIndice"));
    setWindowTitle(QStringLiteral("KDVL Eletrônica"));
    lblMensagem = new QLabel(QStringLiteral("Aguarde. Importando Índices do FGTS..."), this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setAlignment(Qt::AlignCenter);
    QFont fonte = lblMensagem->font();
    fonte.setBold(true);
    lblMensagem->setFont(fonte);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMensagem);
    setFixedSize(380, 90);
}

QString TfrmImportacaoIndice::ImportarIndices(const QString& arquivo) {
    CodigoResultado.clear();
    Causa.clear();
    show();
    // Drawn before the work holds the thread.
    QApplication::processEvents();
    TImportacaoIndices importacao;
    if (!importacao.ImportarIndices(arquivo)) {
        // "0192" stands in when the import fails without giving a code of its own.
        CodigoResultado = importacao.CodigoMensagem.isEmpty() ? QStringLiteral("0192") : importacao.CodigoMensagem;
        // The cause is built only when it says something beyond the result code; its code is
        // looked up with the "TI" prefix.
        if (!importacao.CodigoCausa.isEmpty() && importacao.CodigoCausa != CodigoResultado)
            Causa = MontarMensagem(*BancoDados, QStringLiteral("TI") + importacao.CodigoCausa, tmErro, importacao.ValoresCausa).texto;
    }
    // Hidden whether the import succeeded or not; the caller reads the returned code.
    hide();
    return CodigoResultado;
}

}  // namespace kdvl
