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

bool comentario(const QString& texto)
{
    return texto.startsWith(u';') || texto.startsWith(u'#');
}

// The value written after "=" as it stands on the line.
struct ValorEscrito {
    enum class Falha {
        Nenhuma,
        AspasAbertas,         // a quote opened and never closed
        TextoDepoisDasAspas,  // something that is no comment after the closing quote
        DuasLeituras,         // closes before a comment, and again at a quote inside that comment
    };
    QString valor;
    Falha falha = Falha::Nenhuma;
    QChar comentario;  // the ";" or "#" whose comment was cut from a value without quotes
};

// Between its double or single quotes when it opens with one, else up to a
// comment (a ";" or "#" after a blank).
ValorEscrito leValor(const QString& escrito)
{
    const QString texto = escrito.trimmed();
    if (texto.startsWith(u'"') || texto.startsWith(u'\'')) {
        // The closing quote is the first one followed by nothing but blanks
        // or a comment: a quote inside the value is part of it.
        // A comment holding that quote again ('Seg' #redo') could as well be
        // the rest of the value: read either way, a secret would silently be
        // one of two texts, so it is refused.
        const QChar aspa = texto.front();
        qsizetype fim = texto.indexOf(aspa, 1);
        const bool fechou = fim > 0;
        for (; fim > 0; fim = texto.indexOf(aspa, fim + 1)) {
            const QString resto = texto.mid(fim + 1).trimmed();
            if (resto.isEmpty())
                return {texto.mid(1, fim - 1)};
            if (!comentario(resto))
                continue;
            for (qsizetype outra = texto.indexOf(aspa, fim + 1); outra > 0; outra = texto.indexOf(aspa, outra + 1)) {
                const QString depois = texto.mid(outra + 1).trimmed();
                if (depois.isEmpty() || comentario(depois))
                    return {{}, ValorEscrito::Falha::DuasLeituras, resto.front()};
            }
            return {texto.mid(1, fim - 1)};
        }
        return {{}, fechou ? ValorEscrito::Falha::TextoDepoisDasAspas : ValorEscrito::Falha::AspasAbertas};
    }
    for (qsizetype i = 1; i < escrito.size(); ++i)
        if ((escrito[i] == u';' || escrito[i] == u'#') && branco(escrito[i - 1]))
            return {escrito.left(i).trimmed(), ValorEscrito::Falha::Nenhuma, escrito[i]};
    return {texto};
}

struct Grupo {
    QString nome;
    QList<std::pair<QString, TipoDeValor>> chaves;
};

const QList<Grupo>& grupos()
{
    using T = TipoDeValor;
    static const QList<Grupo> todos{
        {QStringLiteral("Transport"),
         {{QStringLiteral("FilterKey"), T::Texto},
          {QStringLiteral("AuthenticationUser"), T::Texto},
          {QStringLiteral("AuthenticationPassword"), T::Texto},
          {QStringLiteral("CompressMoreThan"), T::Numero},
          {QStringLiteral("MaxFrameBytes"), T::Numero},
          {QStringLiteral("MaxLoginFrameBytes"), T::Numero},
          {QStringLiteral("MaxMessageElements"), T::Numero},
          {QStringLiteral("MaxMessageDepth"), T::Numero}}},
        {QStringLiteral("Server"),
         {{QStringLiteral("Port"), T::Numero},
          {QStringLiteral("Database"), T::Texto},
          {QStringLiteral("Redirect"), T::SimNao},
          {QStringLiteral("MaxSessions"), T::Numero},
          {QStringLiteral("MaxPendingPerAddress"), T::Numero},
          {QStringLiteral("MaxWaitingPerAddress"), T::Numero},
          {QStringLiteral("PendingWaitSeconds"), T::Numero},
          {QStringLiteral("ConnectTimeoutSeconds"), T::Numero},
          {QStringLiteral("IdleTimeoutMinutes"), T::Numero},
          {QStringLiteral("StatementTimeoutSeconds"), T::Numero},
          {QStringLiteral("TransactionIdleSeconds"), T::Numero},
          {QStringLiteral("MessageBudgetMB"), T::Numero},
          {QStringLiteral("PageCacheMB"), T::Numero}}},
        {QStringLiteral("Redirect"), {{QStringLiteral("Servers"), T::Lista}}},
        {QStringLiteral("Aplicacao"), {{QStringLiteral("UsuarioOracle"), T::Texto}, {QStringLiteral("DtaCompilacao"), T::Texto}}},
        {QStringLiteral("NFe"), {}},
        {QStringLiteral("Geral"),
         {{QStringLiteral("VersaoDll"), T::Texto}, {QStringLiteral("Compativel"), T::SimNao}, {QStringLiteral("MonitorSQL"), T::SimNao}}},
    };
    return todos;
}

}  // namespace

const QStringList& gruposConhecidos()
{
    static const QStringList nomes = [] {
        QStringList n;
        for (const Grupo& g : grupos())
            n << g.nome;
        return n;
    }();
    return nomes;
}

const QHash<QString, QStringList>& chavesConhecidas()
{
    static const QHash<QString, QStringList> chaves = [] {
        QHash<QString, QStringList> c;
        for (const Grupo& g : grupos()) {
            QStringList& nomes = c[g.nome];
            for (const auto& [nome, tipo] : g.chaves)
                nomes << nome;
        }
        return c;
    }();
    return chaves;
}

std::optional<TipoDeValor> tipoDaChave(const QString& chave)
{
    const qsizetype barra = chave.indexOf(u'/');
    const QString grupo = chave.left(barra);
    const QString nome = chave.mid(barra + 1);
    if (barra <= 0 || nome.isEmpty() || nome.contains(u'/'))
        return std::nullopt;
    if (grupo == u"NFe")
        return TipoDeValor::Texto;
    for (const Grupo& g : grupos())
        if (g.nome == grupo)
            for (const auto& [n, tipo] : g.chaves)
                if (n == nome)
                    return tipo;
    return std::nullopt;
}

int ArquivoIni::linhaDe(const QString& chave) const
{
    for (const Entrada& e : entradas)
        if (e.chave == chave)
            return e.linha;
    return 0;
}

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
        // "[Grupo]", a comment after it allowed.
        if (const qsizetype fecha = linha.indexOf(u']'); linha.startsWith(u'[') && fecha > 0) {
            const QString resto = linha.mid(fecha + 1).trimmed();
            if (resto.isEmpty() || comentario(resto)) {
                grupo = linha.mid(1, fecha - 1).trimmed();
                continue;
            }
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
        const ValorEscrito valor = leValor(linha.mid(igual + 1));
        const QString naLinha = QStringLiteral("%1 na linha %2 do arquivo de configuração %3: ").arg(chave).arg(numero).arg(path);
        if (valor.falha == ValorEscrito::Falha::AspasAbertas) {
            ini.erro = naLinha + QStringLiteral("o valor abre aspas e não as fecha (escreva-o inteiro entre aspas, ou sem elas).");
            return ini;
        }
        if (valor.falha == ValorEscrito::Falha::TextoDepoisDasAspas) {
            ini.erro = naLinha + QStringLiteral("há texto depois das aspas que fecham o valor (escreva o valor inteiro entre as "
                                              "aspas; um comentário depois delas começa com ; ou #).");
            return ini;
        }
        if (valor.falha == ValorEscrito::Falha::DuasLeituras) {
            ini.erro = naLinha + QStringLiteral("o valor entre aspas tanto pode terminar nas aspas antes do \"%1\", sendo o resto "
                                              "um comentário, como em aspas iguais depois dele (escreva o comentário numa linha "
                                              "só dele, ou o valor entre aspas do outro tipo).")
                                   .arg(valor.comentario);
            return ini;
        }
        // A text may hold any sign: cut there, a secret or a path would
        // silently be another one.
        if (!valor.comentario.isNull() && tipoDaChave(chave) == TipoDeValor::Texto) {
            ini.erro = naLinha + QStringLiteral("o valor, escrito sem aspas, tem um \"%1\" depois de um espaço ou tabulação, que "
                                              "tanto pode ser parte dele como o começo de um comentário (escreva o valor entre "
                                              "aspas, ou o comentário numa linha só dele).")
                                   .arg(valor.comentario);
            return ini;
        }
        onde.insert(chave, numero);
        ini.entradas.append({chave, valor.valor, numero});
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
