// The stand-in application server. Serves TdmConexaoServer and the other server
// classes on a TCP port (211 unless configured), or, with --redirect, the
// redirect service over the servers it is given. Sessions reach the database file
// (refused at start when it cannot be served or holds another program's
// tables, or when it is missing unless --create-database or --demo asks for a
// new one: a mistyped path must never serve an empty company; given the schema
// when it has no table; with --demo, filled with demo data when missing or empty)
// through the SQL layer, in the Oracle dialect. With --web, the web API
// stand-in alone, on a database that must be there: it never creates one.
// Stops cleanly on SIGINT or SIGTERM: the listener closes, sessions end, open
// transactions roll back.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <limits>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

#include "db/DemoData.h"
#include "db/Schema.h"
#include "platform/data/DateTime.h"
#include "platform/data/PasswordCipher.h"
#include "platform/net/Memory.h"
#include "server/core/AppServer.h"
#include "server/core/ArquivoIni.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/RedirecionaServer.h"
#include "server/modules/TAplicacaoServer.h"
// Billing and vehicle modules.
#include "server/modules/TdmFaturamento2Server.h"
#include "server/modules/TdmFaturamentoServer.h"
#include "server/modules/TdmVeiculoCompartilhadoServer.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/modules/TdmGeralBDServer.h"
#include "server/modules/TdmGeralServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"
#include "server/sql/SqlConnection.h"
#include "server/web/ServidorWeb.h"

namespace server {
namespace {

std::atomic<bool> g_stop{false};
void onSignal(int)
{
    g_stop = true;
}

// What the command line and the configuration file ask for.
struct Options {
    ServerConfig config;
    std::shared_ptr<AplicacaoServerSettings> aplicacao = std::make_shared<AplicacaoServerSettings>();
    std::shared_ptr<GeralServerSettings> geral = std::make_shared<GeralServerSettings>();
    QString database;     // empty: an in-memory database per session
    QString databaseFrom;  // where the operator named it, for the refusals
    bool createDatabase = false;  // a missing database is made from the schema
    QStringList servers;  // redirect mode: "PROGRAMA:HOST:PORTA" entries
    bool redirect = false;
    bool web = false;
    bool demo = false;
    zeltdb::DemoOptions demoOptions;
    qint64 pageCacheMB = SqlConnection::kOrcamentoCachePadraoMB;  // the sessions' page caches together
    QString configFile;               // --config, if given
    QStringList segredosDoArquivo;    // the transport secrets the file gives
};

// The options appserver takes.
struct CommandLine {
    QCommandLineOption config{QStringLiteral("config"), QStringLiteral("Arquivo de configuração (INI)."), QStringLiteral("arquivo")};
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("Porta TCP (padrão 211)."), QStringLiteral("porta")};
    QCommandLineOption listen{QStringLiteral("listen"),
                              QStringLiteral("Endereço de escuta. Padrão: todos os endereços da máquina, para que as estações da "
                                             "concessionária se conectem; 127.0.0.1 aceita só esta máquina."),
                              QStringLiteral("endereço")};
    QCommandLineOption database{
        QStringLiteral("database"),
        QStringLiteral("Arquivo do banco SQLite, que deve existir (veja --create-database; padrão: em memória por sessão)."),
        QStringLiteral("arquivo")};
    QCommandLineOption createDatabase{
        QStringLiteral("create-database"),
        QStringLiteral("Cria o banco (--database ou Server/Database) com o esquema, vazio, quando ele não existe; sem esta "
                       "opção um banco que não existe é recusado.")};
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Cria o banco (--database, padrão zelt-demo.db) com dados de demonstração quando não existe ou está vazio.")};
    QCommandLineOption documents{QStringLiteral("documents"), QStringLiteral("Documentos do banco de demonstração (padrão 3000)."),
                                 QStringLiteral("n"), QStringLiteral("3000")};
    QCommandLineOption seed{QStringLiteral("seed"), QStringLiteral("Semente do banco de demonstração (padrão 1)."), QStringLiteral("n"),
                            QStringLiteral("1")};
    QCommandLineOption redirect{QStringLiteral("redirect"), QStringLiteral("Modo serviço de redirecionamento.")};
    QCommandLineOption web{QStringLiteral("web"), QStringLiteral("Modo API web (substituto): tokens e rotas da API na porta dada.")};
    QCommandLineOption server{QStringLiteral("server"), QStringLiteral("Servidor listado pelo redirecionamento (PROGRAMA:HOST:PORTA)."),
                              QStringLiteral("servidor")};

    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                            QStringLiteral("Mostra estas opções e sai.")};

    QList<QCommandLineOption> all() const
    {
        return {config, port, listen, database, createDatabase, demo, documents, seed, redirect, web, server, help};
    }
    void define(QCommandLineParser& parser) const { parser.addOptions(all()); }

    // The options and what each does, for --help: the parser's own text is
    // in English.
    QString helpText() const
    {
        QStringList linhas{QStringLiteral("Uso: appserver [opções]"), QString(),
                           QStringLiteral("Servidor de aplicação (substituto)"), QString(), QStringLiteral("Opções:")};
        for (const QCommandLineOption& o : all()) {
            QStringList nomes;
            for (const QString& n : o.names())
                nomes << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
            QString nome = nomes.join(QStringLiteral(", "));
            if (!o.valueName().isEmpty())
                nome += QStringLiteral(" <%1>").arg(o.valueName());
            linhas << QStringLiteral("  ") + nome << QStringLiteral("      ") + o.description();
        }
        return linhas.join(u'\n') + u'\n';
    }

    // Why the command line cannot be read, in the operator's words: the
    // options it does not know, or the option whose value is missing or is
    // given to an option that takes none.
    QString parseError(const QCommandLineParser& parser, const QStringList& args) const
    {
        const QString ajuda = QStringLiteral(" Use --help para ver as opções.");
        if (!parser.unknownOptionNames().isEmpty()) {
            QStringList nomes;
            for (const QString& n : parser.unknownOptionNames())
                nomes << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
            return (nomes.size() == 1 ? QStringLiteral("opção desconhecida: ") : QStringLiteral("opções desconhecidas: ")) +
                   nomes.join(QStringLiteral(", ")) + u'.' + ajuda;
        }
        for (const QCommandLineOption& o : all())
            for (const QString& n : o.names()) {
                const QString escrita = (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
                if (!o.valueName().isEmpty() && !args.isEmpty() && args.last() == escrita)
                    return QStringLiteral("falta o valor de %1.").arg(escrita) + ajuda;
                if (o.valueName().isEmpty() &&
                    std::any_of(args.cbegin(), args.cend(), [&](const QString& a) { return a.startsWith(escrita + u'='); }))
                    return QStringLiteral("a opção %1 não recebe valor.").arg(escrita) + ajuda;
            }
        return QStringLiteral("linha de comando inválida.") + ajuda;
    }
};

// The configuration file's values, each checked as the command line checks its
// own: a key the file gives must hold a value of its kind and range, or the
// start is refused naming the key, its line and the value. A key the file does not give
// keeps its default.
class ArquivoConfiguracao {
public:
    ArquivoConfiguracao(const QString& path, const ArquivoIni& linhas) : path_(path), linhas_(linhas), ini_(path, formatoIni()) {}

    QSettings& ini() { return ini_; }
    const QString& recusa() const { return recusa_; }

    // A whole number from `min` to `max` at `key`, into `valor`.
    template <typename T>
    void inteiro(const QString& key, qint64 min, qint64 max, T& valor)
    {
        if (!ini_.contains(key) || !recusa_.isEmpty())
            return;
        const QString texto = ini_.value(key).toString();
        const QString faixa = QStringLiteral("de %1 a %2").arg(min).arg(max);
        bool ok = false;
        const qint64 n = texto.trimmed().toLongLong(&ok);
        if (!ok)
            return recusaValor(key, texto, QStringLiteral("deve ser um número inteiro, ") + faixa);
        if (n < min || n > max)
            return recusaValor(key, texto, faixa);
        valor = T(n);
    }

    // A duration in whole `unidade`s (0 or more) at `key`, kept in milliseconds.
    void duracao(const QString& key, qint64 unidadeMs, qint64& ms)
    {
        qint64 n = ms / unidadeMs;
        inteiro(key, 0, kSemLimite, n);
        ms = n * unidadeMs;
    }

    // A transport secret at `key`: when the file gives it, not empty (an
    // empty password would let in whoever sends none).
    void segredo(const QString& key)
    {
        if (ini_.contains(key) && recusa_.isEmpty() && ini_.value(key).toString().isEmpty())
            recusaValor(key, QString(), QStringLiteral("um segredo do transporte não pode ser vazio"));
    }

    // "true" or "false" (also 1 or 0) at `key`.
    void simNao(const QString& key, bool& valor)
    {
        if (!ini_.contains(key) || !recusa_.isEmpty())
            return;
        const QString texto = ini_.value(key).toString().trimmed().toLower();
        if (texto == u"true" || texto == u"1")
            valor = true;
        else if (texto == u"false" || texto == u"0")
            valor = false;
        else
            recusaValor(key, ini_.value(key).toString(), QStringLiteral("true ou false"));
    }

    // Large enough for any count, and for a number of minutes kept in milliseconds.
    static constexpr qint64 kSemLimite = std::numeric_limits<int>::max();

    // The refusal of the value at `key` (shown as `texto`, "vazio" when
    // empty), naming its line and the file; `faixa` says what it must be.
    QString recusaDe(const QString& key, const QString& texto, const QString& faixa) const
    {
        return QStringLiteral("%1 inválido na linha %2 do arquivo de configuração %3: %4 (%5).")
            .arg(key)
            .arg(linhas_.linhaDe(key))
            .arg(path_, texto.trimmed().isEmpty() ? QStringLiteral("vazio") : texto, faixa);
    }

private:
    void recusaValor(const QString& key, const QString& texto, const QString& faixa) { recusa_ = recusaDe(key, texto, faixa); }

    QString path_;
    const ArquivoIni& linhas_;
    QSettings ini_;
    QString recusa_;
};

// Why the file cannot be read as this server's: a group or a key it does not
// know (a misspelt one would leave its setting at the shipped default, a
// transport secret included, without a word), written as the file has it;
// empty when every one is known. Names differ from known ones in case only
// are refused too, naming the known spelling.
QString chaveDesconhecida(QSettings& ini, const QString& path)
{
    const auto& conhecidas = chavesConhecidas();
    const QString grupos = gruposConhecidos().join(QStringLiteral(", "));
    const auto sugestao = [](const QStringList& nomes, const QString& nome) {
        for (const QString& n : nomes)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                return QStringLiteral(" (escreve-se %1)").arg(n);
        return QString();
    };
    for (const QString& chave : ini.allKeys()) {
        const qsizetype barra = chave.indexOf(u'/');
        const QString grupo = barra < 0 ? QString() : chave.left(barra);
        const QString nome = chave.mid(barra + 1);
        if (barra < 0 || nome.contains(u'/'))
            return QStringLiteral("chave fora dos grupos conhecidos no arquivo de configuração %1: %2 (grupos: %3).")
                .arg(path, chave, grupos);
        if (!conhecidas.contains(grupo))
            return QStringLiteral("grupo desconhecido no arquivo de configuração %1: [%2]%3 (grupos: %4).")
                .arg(path, grupo, sugestao(gruposConhecidos(), grupo), grupos);
        if (grupo == u"NFe")
            continue;
        const QStringList& nomes = conhecidas[grupo];
        if (!nomes.contains(nome))
            return QStringLiteral("chave desconhecida no arquivo de configuração %1: %2%3.")
                .arg(path, chave, sugestao(nomes, nome));
    }
    return {};
}

// Why the file named by --config cannot be read as a configuration file (no
// name, a folder, missing, unreadable, a key given twice, a line that is no
// setting, a value that reads two ways); empty when it can, and `lido` then
// holds its settings and their lines.
QString arquivoIlegivel(const QString& path, ArquivoIni& lido)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return QStringLiteral("--config vazio (o caminho do arquivo de configuração).");
    if (info.isDir())
        return QStringLiteral("o arquivo de configuração %1 é uma pasta: informe o arquivo INI.").arg(path);
    if (!info.exists())
        return QStringLiteral("arquivo de configuração não encontrado: %1.").arg(path);
    QFile arquivo(path);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("arquivo de configuração ilegível: %1.").arg(path);
    lido = ArquivoIni::le(arquivo.readAll(), path);
    return lido.erro;
}

// Groups "Transport", "Server" (Port, Database, Redirect, MaxSessions,
// MaxPendingPerAddress, MaxWaitingPerAddress, PendingWaitSeconds,
// ConnectTimeoutSeconds, IdleTimeoutMinutes, StatementTimeoutSeconds,
// TransactionIdleSeconds, MessageBudgetMB, PageCacheMB), "Redirect" (Servers), "Aplicacao"
// and "NFe" of the configuration file. False and the reason when the file is
// missing or one of its values is malformed.
bool readConfigFile(const QString& path, Options& o, QString* error)
{
    ArquivoIni lido;
    *error = arquivoIlegivel(path, lido);
    if (!error->isEmpty())
        return false;
    ArquivoConfiguracao f(path, lido);
    QSettings& ini = f.ini();
    *error = chaveDesconhecida(ini, path);
    if (!error->isEmpty())
        return false;
    for (const char* segredo : {"FilterKey", "AuthenticationUser", "AuthenticationPassword"})
        if (ini.contains(QStringLiteral("Transport/") + QLatin1String(segredo)))
            o.segredosDoArquivo << QLatin1String(segredo);
    o.configFile = path;
    net::TransportSettings& t = o.config.transport;
    t.load(ini);
    o.aplicacao->load(ini);
    o.geral->load(ini);
    if (ini.contains(QStringLiteral("Server/Database"))) {
        o.database = ini.value(QStringLiteral("Server/Database")).toString();
        o.databaseFrom = QStringLiteral("Server/Database no arquivo de configuração %1").arg(path);
        if (o.database.trimmed().isEmpty()) {
            *error = f.recusaDe(QStringLiteral("Server/Database"), QString(),
                                QStringLiteral("o caminho do arquivo do banco; sem a chave, cada sessão tem um banco em memória"));
            return false;
        }
    }
    // The servers of the redirect service, one PROGRAMA:HOST:PORTA entry
    // after another, separated by commas; checked whether or not this start
    // is the redirect service's, so a file that would not serve it is known
    // before it is needed.
    for (const QString& entrada : ini.value(QStringLiteral("Redirect/Servers")).toString().split(u','))
        if (!entrada.trimmed().isEmpty())
            o.servers << entrada.trimmed();
    if (const QString mal = RedirectList::malInformado(o.servers); !mal.isEmpty()) {
        *error = f.recusaDe(QStringLiteral("Redirect/Servers"), mal,
                            QStringLiteral("esperado PROGRAMA:HOST:PORTA, a porta de 1 a 65535"));
        return false;
    }
    for (const char* segredo : {"FilterKey", "AuthenticationUser", "AuthenticationPassword"})
        f.segredo(QStringLiteral("Transport/") + QLatin1String(segredo));
    // The numbers and switches, each read again checked (the transport's
    // reading takes any text as a number).
    const qint64 semLimite = ArquivoConfiguracao::kSemLimite;
    const qint64 bytes = std::numeric_limits<qint64>::max();
    f.inteiro(QStringLiteral("Transport/CompressMoreThan"), 0, semLimite, t.compressMoreThan);
    f.inteiro(QStringLiteral("Transport/MaxFrameBytes"), 1, bytes, t.maxFrameBytes);
    f.inteiro(QStringLiteral("Transport/MaxLoginFrameBytes"), 1, bytes, t.maxLoginFrameBytes);
    f.inteiro(QStringLiteral("Transport/MaxMessageElements"), 1, bytes, t.maxMessageElements);
    f.inteiro(QStringLiteral("Transport/MaxMessageDepth"), 1, semLimite, t.maxMessageDepth);
    f.inteiro(QStringLiteral("Server/Port"), 0, 65535, o.config.port);
    bool redirect = false;
    f.simNao(QStringLiteral("Server/Redirect"), redirect);
    o.redirect = o.redirect || redirect;
    f.inteiro(QStringLiteral("Server/MaxSessions"), 1, semLimite, o.config.maxSessions);
    f.inteiro(QStringLiteral("Server/MaxPendingPerAddress"), 1, semLimite, o.config.maxPendingPerAddress);
    f.inteiro(QStringLiteral("Server/MaxWaitingPerAddress"), 0, semLimite, o.config.maxWaitingPerAddress);
    f.duracao(QStringLiteral("Server/PendingWaitSeconds"), 1000, o.config.pendingWaitMs);
    f.duracao(QStringLiteral("Server/ConnectTimeoutSeconds"), 1000, o.config.connectTimeoutMs);
    f.duracao(QStringLiteral("Server/IdleTimeoutMinutes"), 60000, o.config.idleTimeoutMs);
    f.duracao(QStringLiteral("Server/StatementTimeoutSeconds"), 1000, o.config.statementTimeoutMs);
    f.duracao(QStringLiteral("Server/TransactionIdleSeconds"), 1000, o.config.transactionIdleMs);
    qint64 budgetMB = o.config.messageBudgetBytes >> 20;
    f.inteiro(QStringLiteral("Server/MessageBudgetMB"), 1, semLimite, budgetMB);
    o.config.messageBudgetBytes = budgetMB << 20;
    f.inteiro(QStringLiteral("Server/PageCacheMB"), 1, semLimite, o.pageCacheMB);
    f.simNao(QStringLiteral("Geral/Compativel"), o.geral->compativel);
    f.simNao(QStringLiteral("Geral/MonitorSQL"), o.geral->monitorSQL);
    *error = f.recusa();
    return error->isEmpty();
}

// The options, the configuration file first and the command line over it;
// nothing and the reason when an option is malformed.
std::optional<Options> readOptions(const QCommandLineParser& parser, const CommandLine& cl, QString* error)
{
    const QString ajuda = QStringLiteral(" Use --help para ver as opções.");
    Options o;
    o.redirect = parser.isSet(cl.redirect);
    o.web = parser.isSet(cl.web);
    if (parser.isSet(cl.config) && !readConfigFile(parser.value(cl.config), o, error))
        return std::nullopt;
    if (parser.isSet(cl.port)) {
        bool ok = false;
        const uint port = parser.value(cl.port).toUInt(&ok);
        if (!ok || port > 65535) {
            *error = QStringLiteral("porta inválida: %1 (de 0 a 65535).").arg(parser.value(cl.port)) + ajuda;
            return std::nullopt;
        }
        o.config.port = quint16(port);
    }
    if (parser.isSet(cl.listen)) {
        o.config.address = QHostAddress(parser.value(cl.listen));
        if (o.config.address.isNull()) {
            *error = QStringLiteral("endereço inválido: %1.").arg(parser.value(cl.listen)) + ajuda;
            return std::nullopt;
        }
    }
    if (parser.isSet(cl.database)) {
        o.database = parser.value(cl.database);
        o.databaseFrom = QStringLiteral("--database");
        if (o.database.trimmed().isEmpty()) {
            *error = QStringLiteral("--database vazio (o caminho do arquivo do banco).") + ajuda;
            return std::nullopt;
        }
    }
    // Checked whether or not this start is the redirect service's.
    try {
        RedirectList::fromEntries(parser.values(cl.server));
    } catch (const Exception& e) {
        *error = e.Message;
        return std::nullopt;
    }
    o.servers += parser.values(cl.server);
    o.demo = parser.isSet(cl.demo);
    o.createDatabase = parser.isSet(cl.createDatabase);
    if (o.web && (o.demo || o.createDatabase)) {
        *error = QStringLiteral("a API web (--web) não cria bancos: %1 é do servidor de aplicação; inicie-o com ela e a API web "
                                "depois, com o banco que ele criou.")
                     .arg(o.demo ? QStringLiteral("--demo") : QStringLiteral("--create-database")) +
                 ajuda;
        return std::nullopt;
    }
    bool okDocs = false, okSeed = false;
    o.demoOptions.documents = parser.value(cl.documents).toInt(&okDocs);
    o.demoOptions.seed = parser.value(cl.seed).toULongLong(&okSeed);
    if (!okDocs || o.demoOptions.documents < 1 || o.demoOptions.documents > 10000000) {
        *error = QStringLiteral("--documents inválido: %1 (de 1 a 10000000).").arg(parser.value(cl.documents)) + ajuda;
        return std::nullopt;
    }
    if (!okSeed) {
        *error = QStringLiteral("--seed inválido: %1 (um número inteiro).").arg(parser.value(cl.seed)) + ajuda;
        return std::nullopt;
    }
    if (o.demo && o.database.isEmpty()) {
        o.database = QStringLiteral("zelt-demo.db");
        o.databaseFrom = QStringLiteral("--demo");
    }
    // A new demo database is made for today: its closing dates let a login in.
    o.demoOptions.today = Date();
    return o;
}

// Writes the demo database at `path`: where there is no file, or over a file
// that holds no row (nothing is lost). It is made under another name and
// renamed over, so a failed run leaves the path as it was. A file holding rows
// is kept as it stands, and the server says so.
void createDemo(const QString& path, zeltdb::DatabaseFile estado, const zeltdb::DemoOptions& options, QTextStream& out)
{
    if (estado == zeltdb::DatabaseFile::HasRows) {
        out << "appserver: o banco " << path
            << " já tem dados: servido como está, sem dados de demonstração novos (eles só são gravados num banco "
               "novo ou vazio)\n"
            << Qt::flush;
        return;
    }
    out << "appserver: " << (estado == zeltdb::DatabaseFile::Empty ? "preenchendo o banco vazio " : "criando banco ")
        << "de demonstração com " << options.documents << " documentos (semente " << options.seed << ") em " << path
        << "...\n"
        << Qt::flush;
    QElapsedTimer t;
    t.start();
    const QString partial = path + QStringLiteral(".novo");
    try {
        const zeltdb::DemoSummary s = zeltdb::createDemoDatabase(partial, options);
        // The empty file's journal files would be read as the new file's.
        for (const char* sufixo : {"-wal", "-shm"})
            QFile::remove(path + QLatin1String(sufixo));
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0)
            throw EDatabaseError(QStringLiteral("Não foi possível criar o banco de dados [%1].").arg(path));
        out << "appserver: " << s.rows << " linhas em " << QString::number(double(t.elapsed()) / 1000.0, 'f', 1) << " s\n"
            << Qt::flush;
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

// Tells what bringing the file up to the schema did.
void reportUpgrade(const zeltdb::SchemaUpgrade& u, const QString& path, QTextStream& out)
{
    if (u.hadNoTable) {
        out << "appserver: banco sem tabelas recebeu o esquema: " << path << "\n" << Qt::flush;
        return;
    }
    const auto line = [&out](const char* what, const QStringList& names) {
        if (!names.isEmpty())
            out << "appserver: " << what << ": " << names.join(QStringLiteral(", ")) << "\n" << Qt::flush;
    };
    line("tabelas acrescentadas ao banco", u.tables);
    line("colunas acrescentadas ao banco", u.columns);
    line("atualizações de dados aplicadas ao banco", u.dataSteps);
    line("tabelas refeitas com as regras do esquema", u.rules);
    line("índices acrescentados ao banco", u.indexes);
}

// The application server's database, looked at before the port is taken:
// refused when it cannot be served (its folder missing, the file read-only or
// not a database) or when it is missing and no new one was asked for, naming
// where the operator gave its path; nothing is written to it yet. Every
// session opens its own connection to the file (an empty in-memory database
// without one). Raises Exception.
zeltdb::DatabaseFile inspectDatabase(Options& o)
{
    o.config.sql = oracleFactory(o.database);
    SqlConnection::setCacheBudgetMB(o.pageCacheMB);
    if (o.database.isEmpty())
        return zeltdb::DatabaseFile::Missing;
    const QString caminho = QDir::toNativeSeparators(QFileInfo(o.database).absoluteFilePath());
    zeltdb::DatabaseFile estado;
    try {
        estado = zeltdb::inspectDatabaseFile(o.database);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("%1 Banco informado em %2: %3.").arg(e.Message, o.databaseFrom, caminho));
    }
    if (estado == zeltdb::DatabaseFile::Missing && o.web)
        throw Exception(QStringLiteral("o banco de dados informado em %1 não existe: %2. Confira o caminho; a API web não cria "
                                       "bancos: crie-o com o servidor de aplicação (--create-database) e inicie a API web depois.")
                            .arg(o.databaseFrom, caminho));
    if (estado == zeltdb::DatabaseFile::Missing && !o.demo && !o.createDatabase)
        throw Exception(QStringLiteral("o banco de dados informado em %1 não existe: %2. Confira o caminho; para criar nele um "
                                       "banco novo, vazio, inicie com --create-database.")
                            .arg(o.databaseFrom, caminho));
    return estado;
}

// The database made ready once the port is held: created when missing (from
// the schema, or with demo data: inspectDatabase refused it unless asked),
// given the schema when it has no table, or
// given what the schema gained since it was made (upgradeDatabase; nothing to
// do on a file already stamped with this schema; refused, and left as it was,
// when it is another program's or cannot be brought up to the schema).
// Raises Exception.
void prepareDatabase(const Options& o, zeltdb::DatabaseFile estado, QTextStream& out)
{
    if (o.database.isEmpty())
        return;
    if (o.demo)
        createDemo(o.database, estado, o.demoOptions, out);
    else if (estado == zeltdb::DatabaseFile::Missing && o.createDatabase && zeltdb::createDatabaseIfMissing(o.database))
        out << "appserver: banco criado com o esquema: " << o.database << "\n" << Qt::flush;
    // A file without a table gets the schema; one of this system made by an earlier
    // version gets what the schema gained since; another program's is refused.
    reportUpgrade(zeltdb::upgradeDatabase(o.database), o.database, out);
}

// The server classes of the mode. Raises Exception for a malformed server list.
ServerClassRegistry serverClasses(Options& o)
{
    ServerClassRegistry classes;
    if (o.redirect) {
        // Without a server every client would be told only that the database
        // cannot be reached, and nothing would say why.
        if (o.servers.isEmpty())
            throw Exception(o.configFile.isEmpty()
                                ? QStringLiteral("o serviço de redirecionamento não tem servidores: informe cada um com --server "
                                                 "PROGRAMA:HOST:PORTA (ou em Redirect/Servers do arquivo de configuração).")
                                : QStringLiteral("o serviço de redirecionamento não tem servidores: nem Redirect/Servers no arquivo "
                                                 "de configuração %1 nem --server lista algum (PROGRAMA:HOST:PORTA).")
                                      .arg(o.configFile));
        o.config.requireAuthentication = false;
        o.config.redirect = RedirectList::fromEntries(o.servers);
        o.config.redirect->transport = o.config.transport;
        registerRedirectClasses(classes);
    } else {
        registerStandardClasses(classes);
        registerTAplicacaoServer(classes, o.aplicacao);
        registerTdmVazozidizIzovezodazorServer(classes);
        registerTdmFuncoesGeraisServer(classes);
        registerTdmGeralBDServer(classes);
        registerTdmGeralServer(classes, o.geral);
        // Billing and vehicle modules.
        registerTdmVeiculoCompartilhadoServer(classes);
        registerTdmFaturamentoServer(classes);
        registerTdmFaturamento2Server(classes);
    }
    return classes;
}

// The web API's token route also takes the logins of the database's users
// (active, not blocked, password as GER_USUARIO keeps it). The file is read per
// request and never created: one gone since the start, or unreadable, accepts
// nobody.
ServidorWeb::ValidadorLogin loginsDoBanco(const QString& database)
{
    return [database](const QString& usuario, const QString& senha) {
        if (database.isEmpty() || usuario.isEmpty() || senha.isEmpty())
            return false;
        try {
            SqlConnection c;
            c.openExisting(database);
            const QueryResult r = c.query(QStringLiteral("select SENHA, ATIVO, BLOQUEADO from GER_USUARIO where upper(LOGIN) = ?"),
                                          {usuario.toUpper()});
            for (const QVariantList& linha : r.rows)
                if (linha.value(1).toString() == u"S" && linha.value(2).toString() != u"S" &&
                    linha.value(0).toString() == data::encryptPassword(senha, data::defaultPasswordKey()))
                    return true;
        } catch (const Exception&) {
        }
        return false;
    };
}

// The start line: mode, address, port and database, and whether the database
// was made by this start (a new one is empty, or holds only demo data).
QString startLine(const Options& o, quint16 port, bool novo, const QString& descritores)
{
    const QHostAddress& a = o.config.address;
    const QString where = a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a.isNull() ? QStringLiteral("todos os endereços")
                                                                                            : a.toString();
    return QStringLiteral("appserver: %1 em %2, porta %3, %4%5\n")
        .arg(o.redirect ? QStringLiteral("serviço de redirecionamento") : QStringLiteral("servidor de aplicação"), where)
        .arg(port)
        .arg(descritores)
        .arg(o.database.isEmpty() || o.redirect
                 ? QString()
                 : QStringLiteral(", banco ") + QFileInfo(o.database).absoluteFilePath() +
                       (!novo ? QString()
                        : o.demo ? QStringLiteral(" (banco novo, criado agora com dados de demonstração)")
                                 : QStringLiteral(" (banco novo, criado agora com o esquema, sem dados)")));
}

// Where the transport secrets in use come from, never the secrets themselves:
// the shipped ones let anyone who has a client in, so the operator must see
// when the file does not replace them. The clients carry theirs built in, so
// the line says what changing them takes: clients built with the same values.
QString segredosLine(const Options& o)
{
    const QString clientes = QStringLiteral("só se conectam clientes gerados com os mesmos valores (no cliente eles são fixos; "
                                            "veja docs/APPSERVER.md, \"Segredos do transporte\")");
    QStringList deFabrica;
    for (const char* segredo : {"FilterKey", "AuthenticationUser", "AuthenticationPassword"})
        if (!o.segredosDoArquivo.contains(QLatin1String(segredo)))
            deFabrica << QLatin1String(segredo);
    const QString arquivo = QFileInfo(o.configFile).absoluteFilePath();
    if (deFabrica.isEmpty())
        return QStringLiteral("appserver: segredos do transporte lidos de %1: %2\n").arg(arquivo, clientes);
    const QString quais = deFabrica.join(QStringLiteral(", "));
    if (o.segredosDoArquivo.isEmpty())
        return QStringLiteral("appserver: segredos do transporte de fábrica (%1): para trocá-los, defina-os no grupo Transport do "
                              "arquivo de configuração e instale nas estações clientes gerados com os mesmos valores (no "
                              "cliente eles são fixos; veja docs/APPSERVER.md, \"Segredos do transporte\")\n")
            .arg(quais);
    return QStringLiteral("appserver: segredos do transporte: %1 lidos de %2; de fábrica: %3; %4\n")
        .arg(o.segredosDoArquivo.join(QStringLiteral(", ")), arquivo, quais, clientes);
}

// Runs the event loop until SIGINT or SIGTERM.
int runUntilSignalled(QCoreApplication& app)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (g_stop)
            app.quit();
    });
    poll.start(200);
    return app.exec();
}

}  // namespace
}  // namespace server

int main(int argc, char** argv)
{
    using namespace server;
    net::keepFreedMemory();
    // Every connection and database file is a descriptor: as many as the
    // system allows, before anything is opened.
    const OpenFilesLimit arquivos = raiseOpenFilesLimit();
    SqlConnection::configureLibrary();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));
    QTextStream err(stderr);

    const CommandLine cl;
    QCommandLineParser parser;
    cl.define(parser);
    if (!parser.parse(app.arguments())) {
        err << "appserver: " << cl.parseError(parser, app.arguments().mid(1)) << "\n";
        return 2;
    }
    if (parser.isSet(cl.help)) {
        QTextStream(stdout) << cl.helpText() << Qt::flush;
        return 0;
    }
    QString error;
    std::optional<Options> options = readOptions(parser, cl, &error);
    if (!options) {
        err << "appserver: " << error << "\n";
        return 2;
    }
    Options& o = *options;

    if (o.web) {
        // The web API stand-in alone: no server classes; with --database its
        // token route takes the logins of that database's users. The database
        // is refused at start as the application server refuses it, and
        // missing, since the stand-in never creates one.
        try {
            inspectDatabase(o);
        } catch (const Exception& e) {
            err << "appserver: " << e.Message << "\n";
            return 1;
        }
        ServidorWeb web;
        web.defineValidadorLogin(loginsDoBanco(o.database));
        web.defineBancoBitributacao(o.database);
        const QHostAddress endereco = o.config.address;
        if (web.escuta(endereco, o.config.port) == 0) {
            err << "appserver: a API web não pôde escutar no endereço " << endereco.toString() << ", porta "
                << o.config.port << "\n";
            return 1;
        }
        QTextStream(stdout) << "appserver: API web em " << endereco.toString() << ", porta " << web.porta() << "\n" << Qt::flush;
        return runUntilSignalled(app);
    }

    ServerClassRegistry classes;
    try {
        classes = serverClasses(o);
    } catch (const Exception& e) {
        err << "appserver: " << e.Message << "\n";
        return 2;
    }

    // Whatever can refuse the start (the database's folder and file, the port)
    // is checked before the file is created or changed: a refused start leaves
    // it as it was.
    zeltdb::DatabaseFile estado = zeltdb::DatabaseFile::Missing;
    if (!o.redirect) {
        try {
            estado = inspectDatabase(o);
        } catch (const Exception& e) {
            err << "appserver: " << e.Message << "\n";
            return 1;
        }
    }
    AppServer appServer(o.config, classes);
    if (!appServer.bind(&error)) {
        err << "appserver: " << error << "\n";
        return 1;
    }
    if (!o.redirect) {
        try {
            QTextStream out(stdout);
            prepareDatabase(o, estado, out);
        } catch (const Exception& e) {
            err << "appserver: " << e.Message << "\n";
            return 1;
        }
    }
    if (!appServer.start(&error)) {
        err << "appserver: " << error << "\n";
        return 1;
    }
    const bool novo = !o.redirect && !o.database.isEmpty() && estado == zeltdb::DatabaseFile::Missing;
    QTextStream(stdout) << segredosLine(o)
                        << startLine(o, appServer.port(), novo, describeDescriptors(appServer.descriptors(), arquivos, o.redirect))
                        << Qt::flush;
    const int rc = runUntilSignalled(app);
    appServer.stop();
    return rc;
}
