#include "platform/data/FailureTexts.h"

#include <QRegularExpression>
#include <cerrno>
#include <iterator>

namespace data {

namespace {

const QString kReinicie = QStringLiteral(" Feche o programa e abra-o novamente para continuar.");

struct CallText {
    ServerCallFailure kind;
    const char* text;
};

// clang-format off
const CallText CallTable[] = {
    {ServerCallFailure::NotOpen,       "A conexão com o servidor de aplicação não está aberta."},
    {ServerCallFailure::Lost,          "A conexão com o servidor de aplicação foi perdida."},
    {ServerCallFailure::LostAwaitingAnswer, "A conexão com o servidor de aplicação foi perdida enquanto a resposta era aguardada."},
    {ServerCallFailure::NoAnswer,      "O servidor de aplicação não respondeu no tempo de comunicação e a conexão foi encerrada."},
    {ServerCallFailure::Communication, "Houve uma falha de comunicação com o servidor de aplicação e a conexão foi encerrada."},
};
// clang-format on

struct ConnectText {
    ConnectFailure kind;
    const char* reason;
};

// clang-format off
const ConnectText ConnectTable[] = {
    {ConnectFailure::Refused,      "nenhum servidor de aplicação atende neste endereço e porta"},
    {ConnectFailure::HostNotFound, "o nome do servidor não foi encontrado"},
    {ConnectFailure::TimedOut,     "o servidor não respondeu no tempo de conexão"},
    {ConnectFailure::Network,      "a rede não está disponível"},
    {ConnectFailure::Other,        "falha de comunicação"},
};
// clang-format on

struct RefusalText {
    StoreRefusal kind;
    const char* withField;  // %1 the field's label
    const char* withoutField;
};

// clang-format off
const RefusalText RefusalTable[] = {
    {StoreRefusal::Required,   "O campo \"%1\" é obrigatório.",
                               "Um campo obrigatório não foi informado."},
    {StoreRefusal::Duplicate,  "Já existe um registro com este valor em \"%1\".",
                               "Já existe um registro com esta chave."},
    {StoreRefusal::TooLong,    "O valor informado em \"%1\" é maior do que o campo comporta.",
                               "Um valor informado é maior do que o campo comporta."},
    {StoreRefusal::ReadOnly,   "O banco de dados do servidor está somente para leitura: \"%1\" não foi gravado.",
                               "O banco de dados do servidor está somente para leitura: nada pode ser gravado."},
    {StoreRefusal::Permission, "Sem permissão para gravar em \"%1\".",
                               "O sistema recusou o acesso ao arquivo ou à pasta."},
    {StoreRefusal::Other,      "O banco de dados recusou o valor de \"%1\".",
                               "O banco de dados recusou a gravação."},
    {StoreRefusal::Busy,       "O banco de dados está ocupado com outro processo: \"%1\" não foi gravado. Tente novamente.",
                               "O banco de dados está ocupado com outro processo. Tente novamente."},
};
// clang-format on

// The engine texts of a refused statement, SQLite's and the Oracle dialect's.
const QRegularExpression kNotNull(QStringLiteral("^NOT NULL constraint failed: (?:\\w+\\.)?(\\w+)"));
const QRegularExpression kUnique(QStringLiteral("^UNIQUE constraint failed: ((?:\\w+\\.)?\\w+(?:, (?:\\w+\\.)?\\w+)*)"));
const QRegularExpression kTooLong(
    QStringLiteral("^ORA-12899: [^\\n]*?(?:\\w+\\.)?(\\w+) \\(real: \\d+, máximo: (\\d+)\\)"));
const QRegularExpression kOracleCode(QStringLiteral("^ORA-\\d{5}"));
const QRegularExpression kSqliteRefusal(
    QStringLiteral("(constraint failed|readonly database|database is locked|database table is locked|disk I/O error|no such (table|column)|"
                   "syntax error|datatype mismatch|database disk image is malformed|unable to open database)"));

// Another process holds the lock: SQLite's busy texts, Oracle's "resource busy".
const QRegularExpression kBusy(QStringLiteral("(database is locked|database table is locked|^ORA-00054)"));

// The system's reasons a file could not be written, as Qt reports them (the
// C library's own text, or Qt's translation of the few it translates).
struct SystemReason {
    int code;
    const char* text;
};

// clang-format off
const SystemReason SystemTable[] = {
    {EACCES,       "sem permissão para gravar neste local."},
    {EPERM,        "sem permissão para gravar neste local."},
    {EROFS,        "o disco é somente para leitura."},
    {ENOSPC,       "não há espaço livre no disco."},
    {EDQUOT,       "não há espaço livre no disco."},
    {ENOENT,       "a pasta não existe."},
    {ENOTDIR,      "a pasta não existe."},
    {EISDIR,       "o nome é de uma pasta."},
    {ENAMETOOLONG, "o nome é longo demais."},
    {EBUSY,        "o arquivo está em uso por outro programa."},
    {ETXTBSY,      "o arquivo está em uso por outro programa."},
    {EMFILE,       "há arquivos demais abertos."},
};
// clang-format on

}  // namespace

QString serverCallMessage(ServerCallFailure kind)
{
    for (const CallText& t : CallTable)
        if (t.kind == kind)
            return QString::fromUtf8(t.text) + kReinicie;
    return kReinicie.trimmed();
}

bool serverCallOutcomeUnknown(ServerCallFailure kind)
{
    switch (kind) {
    case ServerCallFailure::LostAwaitingAnswer:
    case ServerCallFailure::NoAnswer:
    case ServerCallFailure::Communication:
        return true;
    case ServerCallFailure::NotOpen:
    case ServerCallFailure::Lost:
        break;
    }
    return false;
}

QString connectFailureMessage(ConnectFailure kind, const QString& host, int port)
{
    QString reason = QString::fromUtf8(ConnectTable[std::size(ConnectTable) - 1].reason);
    for (const ConnectText& t : ConnectTable)
        if (t.kind == kind)
            reason = QString::fromUtf8(t.reason);
    return QStringLiteral("Não foi possível conectar ao servidor de aplicação %1:%2 (%3).").arg(host).arg(port).arg(reason);
}

QString notSavedMessage(const QString& reason)
{
    return QStringLiteral("Nada foi gravado: as alterações continuam na tela.\n") + reason;
}

QString notDeletedMessage(const QString& reason)
{
    return QStringLiteral("O registro não foi excluído.\n") + reason;
}

namespace {

// The reason an outcome-unknown message ends with: none when it is the lost
// connection's own sentence, which the message has said already, with the
// instruction to reopen the program.
QString reasonBeyondConnection(const QString& reason)
{
    for (const CallText& t : CallTable)
        if (reason.startsWith(QString::fromUtf8(t.text)))
            return {};
    return reason.isEmpty() ? reason : QStringLiteral("\n") + reason;
}

}  // namespace

QString saveOutcomeUnknownMessage(const QString& reason)
{
    return QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto o registro era gravado: não é "
                          "possível saber se as alterações foram gravadas. As alterações continuam na tela.\n"
                          "Feche o programa e abra-o novamente e procure o registro: se ele não mostrar as "
                          "alterações, faça-as de novo.") +
           reasonBeyondConnection(reason);
}

QString deleteOutcomeUnknownMessage(const QString& reason)
{
    return QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto o registro era excluído: não é "
                          "possível saber se ele foi excluído.\nFeche o programa e abra-o novamente e procure o "
                          "registro: se ele ainda aparecer, exclua-o de novo.") +
           reasonBeyondConnection(reason);
}

QString copyOutcomeUnknownMessage(const QString& copia, const QString& reason)
{
    return QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto a cópia era gravada: não é "
                          "possível saber se a %1 foi gravada.\nFeche o programa e abra-o novamente e procure a %1 "
                          "antes de duplicar de novo: se ela não aparecer, duplique outra vez.")
               .arg(copia) +
           reasonBeyondConnection(reason);
}

QString saveFailureMessage(const QString& failure)
{
    // A call that failed before the save was sent (a check's read): nothing
    // reached the table.
    for (const CallText& t : CallTable)
        if (failure.startsWith(QString::fromUtf8(t.text)))
            return notSavedMessage(failure);
    return failure;
}

QString rowDeletedMessage()
{
    return QStringLiteral("O registro foi excluído por outro usuário.");
}

QString editedRowDeletedMessage()
{
    return QStringLiteral("O registro foi excluído enquanto era alterado: as alterações não foram gravadas.");
}

QString duplicateKeyMessage(const QStringList& fieldLabels)
{
    if (fieldLabels.size() < 2)
        return refusalMessage(StoreRefusal::Duplicate, fieldLabels.value(0));
    QStringList quoted;
    for (const QString& l : fieldLabels)
        quoted << u'"' + l + u'"';
    const QString last = quoted.takeLast();
    return QStringLiteral("Já existe um registro com estes valores em %1 e %2.").arg(quoted.join(QStringLiteral(", ")), last);
}

QString refusalMessage(StoreRefusal kind, const QString& fieldLabel, int maxLength)
{
    for (const RefusalText& t : RefusalTable)
        if (t.kind == kind) {
            if (fieldLabel.isEmpty())
                return QString::fromUtf8(t.withoutField);
            const QString text = QString::fromUtf8(t.withField).arg(fieldLabel);
            if (kind != StoreRefusal::TooLong || maxLength <= 0)
                return text;
            return text.chopped(1) + QStringLiteral(" (no máximo %1 caracteres).").arg(maxLength);
        }
    return QString();
}

EngineRefusal readEngineRefusal(const QString& engineText)
{
    const QString text = engineText.trimmed();
    EngineRefusal r;
    if (const auto m = kNotNull.match(text); m.hasMatch()) {
        r.kind = StoreRefusal::Required;
        r.column = m.captured(1).toUpper();
    } else if (const auto m = kUnique.match(text); m.hasMatch()) {
        r.kind = StoreRefusal::Duplicate;
        for (const QString& c : m.captured(1).split(QStringLiteral(", ")))
            r.columns << c.section(u'.', -1).toUpper();
        r.column = r.columns.value(0);
    } else if (const auto m = kTooLong.match(text); m.hasMatch()) {
        r.kind = StoreRefusal::TooLong;
        r.column = m.captured(1).toUpper();
        r.maxLength = m.captured(2).toInt();
    } else if (text.startsWith(QLatin1String("ORA-01400"))) {
        r.kind = StoreRefusal::Required;
    } else if (text.startsWith(QLatin1String("ORA-00001"))) {
        r.kind = StoreRefusal::Duplicate;
    } else if (text.contains(QLatin1String("readonly database"))) {
        r.kind = StoreRefusal::ReadOnly;
    } else if (kBusy.match(text).hasMatch()) {
        r.kind = StoreRefusal::Busy;
    }
    if (r.columns.isEmpty() && !r.column.isEmpty())
        r.columns << r.column;
    return r;
}

bool isEngineText(const QString& text)
{
    const QString t = text.trimmed();
    return kOracleCode.match(t).hasMatch() || kSqliteRefusal.match(t).hasMatch();
}

QString userFailureText(const QString& text)
{
    // Line by line: the program's own sentences around an engine's line stay.
    QStringList linhas = text.split(u'\n');
    bool trocou = false;
    for (QString& linha : linhas) {
        if (!isEngineText(linha))
            continue;
        const StoreRefusal kind = readEngineRefusal(linha).kind;
        linha = kind == StoreRefusal::Other ? QStringLiteral("O banco de dados recusou a operação.") : refusalMessage(kind);
        trocou = true;
    }
    if (!trocou)
        return text;
    linhas.removeDuplicates();
    return linhas.join(u'\n');
}

QString fileFailureReason(const QString& systemText)
{
    const QString reason = systemText.trimmed();
    for (const SystemReason& s : SystemTable)
        if (reason.compare(qt_error_string(s.code).trimmed(), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(s.text);
    return QStringLiteral("o sistema recusou a gravação.");
}

QString queryRefusalMessage(const QString& serverText)
{
    if (!isEngineText(serverText))
        return serverText.trimmed().isEmpty() ? QStringLiteral("O servidor recusou a consulta.") : serverText;
    const EngineRefusal r = readEngineRefusal(serverText);
    return r.kind == StoreRefusal::Busy ? refusalMessage(r.kind) : QStringLiteral("O banco de dados recusou a consulta.");
}

QString fileNotWrittenMessage(const QString& fileName, const QString& systemText)
{
    return QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(fileName, fileFailureReason(systemText));
}

QString portTakenMessage(int port)
{
    return QStringLiteral("A porta %1 já está em uso por outro programa.").arg(port);
}

QString portRefusedMessage(int port)
{
    return QStringLiteral("O sistema não permite escutar na porta %1.").arg(port);
}

}  // namespace data
