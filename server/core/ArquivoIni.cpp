#include "server/core/ArquivoIni.h"

#include <QHash>
#include <QIODevice>

namespace server {

ArquivoIni ArquivoIni::le(const QByteArray& texto, const QString& path)
{
    ArquivoIni ini;
    QString grupo;
    QHash<QString, int> onde;  // key -> the line that gave it
    const QList<QByteArray> linhas = texto.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int numero = int(i) + 1;
        QString linha = QString::fromUtf8(linhas[i]);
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
        onde.insert(chave, numero);
        ini.entradas.append({chave, linha.mid(igual + 1).trimmed(), numero});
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
