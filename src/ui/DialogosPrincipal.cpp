#include "ui/DialogosPrincipal.h"

#include "core/Sistema.h"
#include "exchange/Fechamento.h"
#include "ui/ConsultaGuiasTotal.h"
#include "ui/DialogoMensagem.h"
#include "ui/ImportacaoIndice.h"
#include "ui/Localizar.h"
#include "ui/MovimentoTela.h"
#include "ui/ProgImporta.h"
#include "ui/TelaRelatorios.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kdvl {

int TDialogosPrincipal::MostrarMensagem(const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
    return Mensagem(codigo, tipo, botoes, QString(), padrao);
}

int TDialogosPrincipal::MostrarMensagemValores(const QString& codigo, int tipo, BotoesMensagem botoes,
                                               const QStringList& valores, int padrao) {
    return ExibirMensagem(codigo, tipo, botoes, valores, padrao);
}

void TDialogosPrincipal::MostrarAviso(const QString& texto) { QMessageBox::information(janela_, kTituloAplicacao, texto); }

bool TDialogosPrincipal::Confirmar(const QString& pergunta) {
    return QMessageBox::question(janela_, kTituloAplicacao, pergunta, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TDialogosPrincipal::AbrirRelatorioFechamento() { MostrarRelatorio(janela_, QStringLiteral("fechamento")); }

void TDialogosPrincipal::AbrirSelecaoEmpresa(TfrmSelecaoEmpresa& selecao) { selecao.exec(); }

TResultadoLocalizacao TDialogosPrincipal::AbrirLocalizar() { return LocalizarCadastro(janela_); }

bool ArquivoFolhaAceito(const QFileInfo& arquivo) {
    return arquivo.fileName().toUpper() == QStringLiteral("KDVL.RE") && arquivo.isFile();
}

// Only an existing file named KDVL.re is taken; any other choice opens the
// dialog again.
QString TDialogosPrincipal::EscolherArquivoFolha() {
    QFileDialog dialogo(janela_, QStringLiteral("Selecione o arquivo de KDVL para importação"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de importação KDVL (KDVL.re)"));
    dialogo.selectFile(QStringLiteral("KDVL.re"));
    while (dialogo.exec() == QDialog::Accepted) {
        const QStringList escolhidos = dialogo.selectedFiles();
        if (escolhidos.isEmpty()) continue;
        const QFileInfo arquivo(escolhidos.first());
        if (ArquivoFolhaAceito(arquivo)) return arquivo.absoluteFilePath();
    }
    return QString();
}

QString TDialogosPrincipal::EscolherArquivoRetorno() {
    const QString pasta = QDir(PastaPrograma()).filePath(QStringLiteral("Arquivos/Guia Processada"));
    QFileDialog dialogo(janela_, QStringLiteral("Selecione o arquivo de Guias Processadas na Norva para importação"),
                        QDir(pasta).exists() ? pasta : PastaPrograma());
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de Guias Processadas na Norva (*.KDV)"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
    return dialogo.selectedFiles().first().trimmed();
}

QString TDialogosPrincipal::EscolherEnvelope() {
    const QString pasta = CaminhoPrograma(QStringLiteral("Arquivos/Guia Rescisoria"));
    return QFileDialog::getSaveFileName(janela_, QStringLiteral("Arquivo Rescisório"),
                                        QDir(pasta).filePath(QStringLiteral("GuiaKDVL.KDV")),
                                        QStringLiteral("Arquivo Rescisório (*.KDV)"));
}

QString TDialogosPrincipal::EscolherRecibo() {
    return QFileDialog::getOpenFileName(janela_, QStringLiteral("Selecione o arquivo de Protocolo"), QString(),
                                        QStringLiteral("Arquivo de Protocolo (*.xml)"));
}

QString TDialogosPrincipal::EscolherEnvelopeRecibo(const QString&) {
    return QFileDialog::getOpenFileName(janela_, QString::fromUtf8("Selecione o arquivo de Guias Rescisórias na Norva para importação"),
                                        CaminhoPrograma(QStringLiteral("Arquivos/Guia Rescisoria")),
                                        QString::fromUtf8("Arquivo de Guias Rescisórias na Norva (*.KDV)"));
}

void TDialogosPrincipal::ConsultarGuiasInformativas(const QString& identificador, bool guiasDoEnvelope) {
    AbrirConsultaGuias(janela_, QStringLiteral("Informativas"), identificador, !guiasDoEnvelope, !guiasDoEnvelope,
                       [this](const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
                           return MostrarMensagem(codigo, tipo, botoes, padrao);
                       });
}

QString TDialogosPrincipal::EscolherArquivoIndices() {
    TDialogoArquivoIndice dialogo(janela_);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
    return dialogo.selectedFiles().first();
}

void TDialogosPrincipal::ExibirSimulacao(const TMovimento& simulacao) {
    TfrmSimulaMovimento janela(simulacao, janela_);
    janela.MostrarMensagem = [this](const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores,
                                    int padrao) { return MostrarMensagemValores(codigo, tipo, botoes, valores, padrao); };
    janela.exec();
}

// Behind the progress window.
bool TDialogosPrincipal::ExecutarFechamento(const QString& envelope) {
    TfrmProgImporta progresso(janela_);
    progresso.resize(progresso.width(), 160);
    progresso.DefinirOperacao([envelope](TProgresso& p, QString& codigo) {
        TFechamento fechamento;
        fechamento.CaminhoEnvelope = envelope;
        fechamento.Progresso = &p;
        const bool ok = fechamento.Fechar();
        codigo = fechamento.CodigoMensagem;
        return ok;
    });
    progresso.IniciarOperacao(toArquivoRescisorio, QStringLiteral("Geração de arquivo KDVL"),
                              {QStringLiteral("Calculando KDVL")});
    progresso.exec();
    return progresso.Sucesso;
}

}  // namespace kdvl
