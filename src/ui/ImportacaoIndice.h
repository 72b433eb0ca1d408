#pragma once
// "&Índices do FGTS": the window shown while the index archive is imported,
// and the open dialog that takes only an index archive's name.
#include <QDialog>
#include <QFileDialog>
#include <QString>

class QLabel;

namespace kdvl {

// "Importar arquivo de índice...": stays open, without a message, until the
// chosen file exists and is named as an index archive, or the user cancels.
class TDialogoArquivoIndice : public QFileDialog {
    Q_OBJECT
public:
    explicit TDialogoArquivoIndice(QWidget* parent = nullptr);
    // Whether the dialog would close on `caminho`.
    static bool Aceitavel(const QString& caminho);

public slots:
    void accept() override;
};

// "KDVL Eletrônica": one centred label while the import runs.
class TfrmImportacaoIndice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportacaoIndice(QWidget* parent = nullptr);

    // Runs the import of `arquivo` with the window shown; the message code
    // ("0192", "0227", or empty on success). Causa: the text of the refusal's
    // cause (which entry, file or line), for the status line.
    QString ImportarIndices(const QString& arquivo);
    QString CodigoResultado;
    QString Causa;

    QLabel* lblMensagem = nullptr;
};

}  // namespace kdvl
