/*
 * Loads the start-up text files into the `TAplicacao` object, which carries every result from one
 * step to the next. `AbriArqIni` has to run first, because `AbriArqDat` builds its path from the
 * `LocalServidor` set there. `AbriArqDat` then feeds the connection file line by line to
 * `LeLinhaConexao`, and only after that looks in `DirAtualizacao`, which one of those lines may
 * have set. The file helpers signal failure by raising; the two `AbriArq` functions turn that into
 * a report and a false result.
 */
#include "client/session/uArquivosInicio.h"

#include <QFile>
#include <QLineEdit>
#include <QSaveFile>

#include "client/session/TfrmLocalServidor.h"
#include "client/session/uAplicacao.h"
#include "client/utils/uDecifraTexto.h"
#include "client/utils/uLogProcessos.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace {

// Also used when the dialog is cancelled and when writing the ini fails, so the text alone does
// not tell reading from writing.
const QString kErro2001 = QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].");

// The lines of a text file written in the Windows code page.
QStringList LinhasDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(kErro2001.arg(caminho));
    QString texto = FromWin1252(f.readAll());
    // The pair must go before the lone CR, or each CRLF would become two breaks and add an empty
    // line. "a\r\nb\r\n" becomes "a\nb\n", splits into "a", "b", "" and ends as two lines.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // An empty file splits into one empty string, which is dropped here as well, so it yields an
    // empty list.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();  // the break of the last line ends it, it opens no line
    return linhas;
}

// The value of a setting: the text after the first "=", at most `n` characters.
QString Valor(const QString& linha, int n = 100)
{
    // Later "=" signs belong to the value: "[EDITOR]=a=b" gives "a=b". A line without "=" gives an
    // empty string, and spaces are kept for the caller to trim.
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    if (igual < 0)
        return {};
    return linha.mid(igual + 1).left(n);
}

int Memoria(const QString& valor)
{
    // Text that is not a whole number and numbers below 10 both fall back to 85: "80" gives 80,
    // "9" and "abc" give 85.
    bool ok = false;
    const int v = valor.toInt(&ok);
    return ok && v >= 10 ? v : 85;
}

// A file in the update folder: the folder, "/" unless it ends in a separator,
// the name.
QString ArquivoAtualizacao(const QString& dir, const QString& nome)
{
    // Accepts both separators at the end of the folder, since it may be written either way.
    const QString texto = (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
                              ? dir + nome
                              : dir + QLatin1Char('/') + nome;
    QString local;
    try {
        local = os::mapPath(texto);
    } catch (const Exception&) {
        // A path that cannot be mapped counts as a file not found; the callers skip an empty
        // result, as both files are optional.
        return {};
    }
    const qsizetype barra = local.lastIndexOf(QLatin1Char('/'));
    if (barra < 0)
        return os::findFileNoCase(os::exeDir(), local);
    // For a file directly under the root, such as "/memoria.txt", the part before the slash is
    // empty, so "/" has to be put back as the folder.
    return os::findFileNoCase(local.left(barra).isEmpty() ? QStringLiteral("/") : local.left(barra),
                              local.mid(barra + 1));
}

QString PrimeiraLinha(const QString& caminho)
{
    const QStringList linhas = LinhasDoArquivo(caminho);
    return linhas.isEmpty() ? QString() : linhas.first();
}

}  // namespace

void session::reportaErroInicio(TAplicacao& apl, const QString& texto)
{
    // The hidden session must leave here, before the message box that would wait for an answer.
    if (apl.OcultoEIS()) {
        GravaLog(QStringLiteral("logeis.txt"), DateTimeToStr(Now()) + QStringLiteral(" - ") + texto);
        return;
    }
    ui::messageDialog(texto, mtError, {mbOK});
}

bool AbriArqIni(TAplicacao& apl)
{
    const QString existente = os::fileBesideExe(QStringLiteral("tarvek.ini"));
    if (!existente.isEmpty()) {
        // Covers reading and storing alike; an empty ini is no error and stores an empty folder.
        try {
            apl.SetLocalServidor(PrimeiraLinha(existente));
            return true;
        } catch (const Exception& e) {
            session::reportaErroInicio(apl, e.Message);
            return false;
        }
    }
    const QString caminho = os::exeDir() + QStringLiteral("/tarvek.ini");
    std::unique_ptr<TfrmLocalServidor> frm(ui::createForm<TfrmLocalServidor>());
    // Any result other than `mrOk` ends the start here, with neither the session nor the disk
    // changed.
    if (frm->ShowModal() != mrOk) {
        session::reportaErroInicio(apl, kErro2001.arg(caminho));
        return false;
    }
    const QString pasta = frm->edtLocalServidor->text();
    apl.SetLocalServidor(pasta);
    // `QSaveFile` writes to a temporary file and replaces the target only on `commit`, so a failed
    // write leaves no partial ini and the dialog is shown again at the next start. The session
    // already holds the folder by then, even when false is returned.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToWin1252(pasta + QStringLiteral("\r\n"))) < 0 || !f.commit()) {
        session::reportaErroInicio(apl, kErro2001.arg(caminho));
        return false;
    }
    return true;
}

// The tests are independent, not an else chain, and look for the key anywhere in the line, with
// case respected. One line can therefore trigger several of them, and their order matters for
// "[DATABASE]". The closing bracket keeps "[DIRATUALIZACAO]" from matching
// "[DIRATUALIZACAOSCRIPT]".
void LeLinhaConexao(TAplicacao& apl, const QString& linha)
{
    if (linha.startsWith(QStringLiteral("//")))
        return;
    auto tem = [&linha](const char* chave) { return linha.contains(QLatin1String(chave)); };

    if (tem("[BANCODADOS]"))
        apl.SetBancoDados(Valor(linha, 20));
    // The first entry wins for the keys guarded by `isEmpty`; for the unguarded ones a later line
    // replaces the earlier value.
    if (tem("[DATABASE]") && apl.DataBase().isEmpty())
        apl.SetDataBase(Valor(linha));
    if (tem("[ESPELHADO]") && apl.Espelhado().isEmpty())
        apl.SetEspelhado(Valor(linha));
    if (tem("[DESENVOLVIMENTO]") && apl.Desenvolvimento().isEmpty())
        apl.SetDesenvolvimento(Valor(linha));
    if (tem("[URL_AZURE]") && apl.URLAzure().isEmpty())
        apl.SetURLAzure(Valor(linha, 150));
    // Only the exact text "True" switches it on; "true" or "1" switches it off.
    if (tem("[AutenticaZeltDMS]"))
        apl.SetAutenticaZeltDMS(Valor(linha, 150) == QStringLiteral("True"));
    if (tem("[URL_API_ZELT]"))
        apl.SetURL_API_ZELT(Valor(linha, 150));
    // Must come after the plain "[DATABASE]" test, which may just have stored the whole
    // "AUXILIAR:..." text; the host replaces it here. "[DATABASE]=AUXILIAR:srv:8080" leaves
    // "srv:8080" in `resto`, then host "srv" and port "8080". "AUXILIAR:srv" has no second colon,
    // so both stay empty and the line is refused.
    if (tem("[DATABASE]=AUXILIAR:")) {
        // AUXILIAR:<host>:<port>: the redirect service.
        const QString resto = linha.mid(linha.indexOf(QLatin1Char(':')) + 1).left(100);
        const qsizetype doisPontos = resto.indexOf(QLatin1Char(':'));
        const QString host = doisPontos < 0 ? QString() : resto.left(doisPontos);
        const QString porta = doisPontos < 0 ? QString() : resto.mid(doisPontos + 1).left(100).trimmed();
        if (host.trimmed().isEmpty() || porta.isEmpty())
            throw EConvertError(QStringLiteral("Serviço de redirecionamento mal informado: \"%1\" (esperado "
                                               "[DATABASE]=AUXILIAR:servidor:porta).")
                                    .arg(linha.trimmed()));
        apl.SetDataBase(host);
        apl.SetPorta(porta);
    }
    // Collects each "[DATABASE]=" line, including those that `DataBase` ignored because it already
    // had a value.
    if (tem("[DATABASE]="))
        apl.lstServers.append(Valor(linha, 150));
    if (tem("[REDIRECIONADOR]"))
        apl.SetRedirecionador(Valor(linha));
    if (tem("[USUARIO_ORACLE]"))
        apl.SetUsuarioOracle(Valor(linha));
    if (tem("[TEMPO_LOCK]")) {
        bool ok = false;
        const int v = Valor(linha).toInt(&ok);
        // A value that is not a number becomes -1 and reading goes on, unlike "[IDIOMA]", which
        // raises.
        apl.SetTempoLock(ok ? v : -1);
    }
    if (tem("[LOGINPADRAO]"))
        apl.SetLoginPadrao(Valor(linha));
    if (tem("[SENHAPADRAO]"))
        apl.SetSenhaPadrao(Valor(linha));
    if (tem("[DIRATUALIZACAO]"))
        apl.SetDirAtualizacao(Valor(linha));
    if (tem("[DIRATUALIZACAOSCRIPT]"))
        apl.SetDirAtualizacaoScript(Valor(linha));
    if (tem("[EDITOR]"))
        apl.SetEditorPadrao(Valor(linha));
    // Only the first three characters count, in any case: "nao" and "NAO USAR" give false, while
    // "Sim" or an empty value gives true.
    if (tem("[USUARIOPADRAOFIREBIRD]"))
        apl.SetUsuarioPadraoFirebird(Valor(linha).left(3).trimmed().toUpper() != QStringLiteral("NAO"));
    if (tem("[MODULO_DANFE]"))
        apl.SetModuloDanfe(Valor(linha));
    if (tem("[MEMORIA]"))
        apl.SetPctMaxMemoriaUsada(Memoria(Valor(linha)));
    if (tem("[IDIOMA]")) {
        bool ok = false;
        const int v = Valor(linha).trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Idioma inválido: \"%1\" (esperado um número).").arg(Valor(linha).trimmed()));
        apl.SetIdioma(v);
    }
    if (tem("[NAVEGADOR]"))
        apl.SetNavegadorPadrao(Valor(linha));
}

bool AbriArqDat(TAplicacao& apl)
{
    // `texto` is the spelling shown in messages; `caminho` is the file actually opened.
    const QString texto = apl.LocalServidor() + QStringLiteral("\\ConexaoCliente.dat");
    const QString caminho = ArquivoNaPasta(apl.LocalServidor(), QStringLiteral("ConexaoCliente.dat"));
    bool resultado = false;
    if (!caminho.isEmpty()) {
        // These resets make a second read start afresh: `DataBase` and `Espelhado` accept a value
        // only while empty, so old ones would block the file's entries. The Firebird flag stays
        // true unless a line says otherwise.
        apl.SetUsuarioPadraoFirebird(true);
        apl.SetPorta(QString());
        apl.SetDataBase(QString());
        apl.SetEspelhado(QString());
        int numero = 0;
        try {
            for (const QString& linha : LinhasDoArquivo(caminho)) {
                ++numero;
                LeLinhaConexao(apl, linha);
            }
            resultado = true;
        } catch (const EConvertError& e) {
            // A refused line stops the reading; settings from the lines before it stay in the
            // session.
            session::reportaErroInicio(apl, QStringLiteral("Arquivo [%1], linha %2: %3").arg(texto).arg(numero).arg(e.Message));
        } catch (const Exception&) {
            session::reportaErroInicio(apl, kErro2001.arg(texto));
        }
        // Only an AUXILIAR entry sets a port, so a file without one ends with 211. This also
        // applies after a failed read.
        if (apl.Porta().isEmpty())
            apl.SetPorta(QStringLiteral("211"));
    } else {
        session::reportaErroInicio(apl, kErro2001.arg(texto));
    }

    // Runs even when the connection file failed, with whatever `DirAtualizacao` the session holds.
    if (!apl.DirAtualizacao().isEmpty()) {
        const QString senha = ArquivoAtualizacao(apl.DirAtualizacao(), QStringLiteral("senhabd.dat"));
        if (!senha.isEmpty()) {
            try {
                apl.SetSenhadoBanco(DecifraTexto(PrimeiraLinha(senha)));
            } catch (const Exception&) {
                // The password itself must not reach the message.
                session::reportaErroInicio(apl, QStringLiteral("Arquivo [senhabd.dat] inválido; a senha do banco não foi lida."));
                // A missing password file is accepted, but one that cannot be read or decoded
                // makes the whole call fail.
                resultado = false;
            }
        }
        const QString memoria = ArquivoAtualizacao(apl.DirAtualizacao(), QStringLiteral("memoria.txt"));
        if (!memoria.isEmpty()) {
            try {
                const QString linha = PrimeiraLinha(memoria);
                // Read after the connection file, so this value replaces a "[MEMORIA]" setting
                // from there. Only the first line is considered.
                if (linha.contains(QStringLiteral("[MEMORIA]")))
                    apl.SetPctMaxMemoriaUsada(Memoria(Valor(linha)));
            } catch (const Exception&) {
                // unreadable: the default stays, as for a missing file
            }
        }
    }
    return resultado;
}
