#include "server/core/ArquivoIni.h"

#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <optional>

namespace server {

namespace {

bool branco(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The value written after "=" (`escrito`, as it stands on the line): between
// its double quotes when it opens with one, else up to a comment (a ";" or "#"
// after a blank); nothing when a quote opened is not closed before the end of
// the line or a comment.
std::optional<QString> valorEscrito(const QString& escrito)
{
    const QString texto = escrito.trimmed();
    if (texto.startsWith(u'"')) {
        // The closing quote is the first one followed by nothing but blanks
        // or a comment: a quote inside the value is part of it.
        for (qsizetype fim = texto.indexOf(u'"', 1); fim > 0; fim = texto.indexOf(u'"', fim + 1)) {
            const QString resto = texto.mid(fim + 1).trimmed();
            if (resto.isEmpty() || resto.startsWith(u';') || resto.startsWith(u'#'))
                return texto.mid(1, fim - 1);
        }
        return std::nullopt;
    }
    for (qsizetype i = 1; i < escrito.size(); ++i)
        if ((escrito[i] == u';' || escrito[i] == u'#') && branco(escrito[i - 1]))
            return escrito.left(i).trimmed();
    return texto;
}

}  // namespace

ArquivoIni ArquivoIni::le(const QByteArray& texto, const QString& path)
{
    ArquivoIni ini;
    QString grupo;
    QHash<QString, int> onde;  // key -> the line that gave it
    const QList<QByteArray> linhas = texto.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int numero = int(i) + 1;
        // A byte that is not UTF-8 (a file saved as Latin-1 or UTF-16) would
        // turn a secret into another text without a word; nor is a NUL part
        // of any setting.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString linha = utf8.decode(linhas[i]);
        if (utf8.hasError() || linhas[i].contains('\0')) {
            ini.erro = QStringLiteral("o arquivo de configuração %1 não está em UTF-8: a linha %2 tem bytes que não são texto "
                                      "UTF-8 (salve-o com a codificação UTF-8).")
                           .arg(path)
                           .arg(numero);
            return ini;
        }
        if (numero == 1 && linha.startsWith(QChar(0xFEFF)))
            linha.remove(0, 1);
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#'))
            continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            grupo = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        if (igual <= 0) {
            // The line is not shown: it may be a secret written without its key.
            ini.erro = QStringLiteral("linha %1 do arquivo de configuração %2 não é Chave=valor nem [Grupo].").arg(numero).arg(path);
            return ini;
        }
        const QString nome = linha.left(igual).trimmed();
        const QString chave = grupo.isEmpty() ? nome : grupo + u'/' + nome;
        if (const auto antes = onde.constFind(chave); antes != onde.cend()) {
            ini.erro = QStringLiteral("chave repetida no arquivo de configuração %1: %2 nas linhas %3 e %4 (informe-a uma vez só).")
                           .arg(path, chave)
                           .arg(*antes)
                           .arg(numero);
            return ini;
        }
        const std::optional<QString> valor = valorEscrito(linha.mid(igual + 1));
        if (!valor) {
            ini.erro = QStringLiteral("%1 na linha %2 do arquivo de configuração %3: o valor abre aspas e não as fecha (escreva-o "
                                      "inteiro entre aspas, ou sem elas).")
                           .arg(chave)
                           .arg(numero)
                           .arg(path);
            return ini;
        }
        onde.insert(chave, numero);
        ini.entradas.append({chave, *valor, numero});
    }
    return ini;
}

namespace {

bool leFormato(QIODevice& device, QSettings::SettingsMap& map)
{
    const ArquivoIni ini = ArquivoIni::le(device.readAll(), QString());
    if (!ini.erro.isEmpty())
        return false;
    for (const ArquivoIni::Entrada& e : ini.entradas)
        map.insert(e.chave, e.valor);
    return true;
}

bool naoGrava(QIODevice&, const QSettings::SettingsMap&)
{
    return false;
}

}  // namespace

QSettings::Format formatoIni()
{
    static const QSettings::Format formato = QSettings::registerFormat(QStringLiteral("ini"), leFormato, naoGrava);
    return formato;
}

}  // namespace server
