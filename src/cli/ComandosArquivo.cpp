// inconsistencies: the inconsistency log of the exchange files.
#include "cli/Comandos.h"

#include "core/Inconsistencia.h"

namespace kdvl::cli {
namespace {

// One cell of a tab-separated line: a tab or line end inside a value (a line of
// a bad file may hold them) would shift the columns.
QString Celula(QString texto) {
    // Each tab, CR and LF is replaced in place by a space, so "a\tb" becomes "a b" and the column
    // count stays fixed.
    for (QChar& c : texto)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    return texto;
}

// Only an eight-character value gets slashes, so DDMMAAAA becomes DD/MM/AAAA. Any other length is
// returned unchanged, including empty.
QString DataLegivel(const QString& ddmmyyyy) {
    if (ddmmyyyy.size() != 8) return ddmmyyyy;
    return ddmmyyyy.left(2) + u'/' + ddmmyyyy.mid(2, 2) + u'/' + ddmmyyyy.mid(4);
}

// --kind is the only option, given either as a separate value or after '='. A repeated --kind
// keeps the last one. Without it, FiltroArquivo is left empty.
int Inconsistencies(const QStringList& args) {
    QString tipo;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString valor;
        if (a == QStringLiteral("--kind")) {
            if (i + 1 >= args.size()) throw EUso{QStringLiteral("Informe o tipo de arquivo depois de --kind.")};
            valor = args[++i];
        } else if (a.startsWith(QStringLiteral("--kind="))) {
            // mid(7) skips the seven characters of "--kind=".
            valor = a.mid(7);
        } else {
            throw EUso{QStringLiteral("Argumento desconhecido: %1").arg(a)};
        }
        bool ok = false;
        const int n = valor.toInt(&ok);
        if (!ok || n < 1) throw EUso{QStringLiteral("Tipo de arquivo inválido: %1 (1 a 5)").arg(valor)};
        // The value goes through toInt, so "03" is stored as "3".
        tipo = QString::number(n);
    }

    TInconsistencia inconsistencia;
    inconsistencia.FiltroArquivo = tipo;
    if (!inconsistencia.Listar()) {
        EscreverErro(QStringLiteral("Não foi possível ler as inconsistências (código %1).").arg(inconsistencia.CodigoMensagem));
        return 1;
    }
    // The header is written even when the list turns out to be empty.
    Escrever(QStringLiteral("TIPO\tREGISTRO\tLINHA\tMENSAGEM\tTEXTO\tCONTEUDO\tTIPO_INSCRICAO_RESPONSAVEL\t"
                            "INSCRICAO_RESPONSAVEL\tRESPONSAVEL\tTIPO_INSCRICAO_EMPRESA\tINSCRICAO_EMPRESA\tRAZAO_SOCIAL\t"
                            "PIS\tDATA_ADMISSAO\tCATEGORIA\tEMPREGADO"));
    if (inconsistencia.Quantidade() == 0) return 0;
    // The rows are walked with a cursor: Primeiro positions it, Fim ends the loop and Proximo
    // advances it.
    for (inconsistencia.Primeiro(); !inconsistencia.Fim(); inconsistencia.Proximo()) {
        // A line number of 0 gives an empty cell. The message number is padded to four digits, so
        // 42 becomes "0042".
        const QStringList celulas{
            QString::number(inconsistencia.TipoArquivo),
            inconsistencia.CodigoRegistro,
            inconsistencia.LinhaErro == 0 ? QString() : QString::number(inconsistencia.LinhaErro),
            QString::number(inconsistencia.NumeroMensagem).rightJustified(4, u'0'),
            inconsistencia.DescricaoMensagem,
            inconsistencia.ConteudoCampo.trimmed(),
            inconsistencia.TipoInscricaoResponsavel,
            inconsistencia.InscricaoResponsavel,
            inconsistencia.NomeResponsavel.trimmed(),
            inconsistencia.TipoInscricaoEmpresa,
            inconsistencia.InscricaoEmpresa,
            inconsistencia.RazaoSocial.trimmed(),
            inconsistencia.Pis,
            DataLegivel(inconsistencia.DataAdmissao),
            inconsistencia.Categoria,
            inconsistencia.NomeEmpregado.trimmed(),
        };
        QStringList linha;
        // Every cell goes through Celula, so each line has exactly the 16 columns of the header.
        for (const QString& c : celulas) linha << Celula(c);
        Escrever(linha.join(u'\t'));
    }
    return 0;
}

const TRegistroComando kInconsistencies{
    {QStringLiteral("inconsistencies"), QStringLiteral("[--kind N]"),
     QStringLiteral("Lista as inconsistências registradas na ordem em que foram gravadas (tipo de arquivo N: "
                    "1 folha, 2 carga de saldo, 3 fechamento, 4 chave de identificação, 5 retorno de guias)."),
     true, Inconsistencies}};

}  // namespace
}  // namespace kdvl::cli
