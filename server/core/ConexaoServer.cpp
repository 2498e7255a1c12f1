#include "server/core/ConexaoServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "platform/data/DateTime.h"
#include "server/core/AppServer.h"
#include "server/core/Session.h"

namespace server {

TdmConexaoServer::TdmConexaoServer(Session& session) : TdmConexaoServerStub(session), providers_(standardProviders())
{
}

ProviderRegistry TdmConexaoServer::standardProviders()
{
    ProviderRegistry r;
    for (const char* name : {"dspConsulta", "dspAux", "dspExecutaDMLParamDS", "dspTransacao", "dspSelRegistro",
                             "dspBuscaInativo", "dspTipoTela", "dspEditSelRegistro"})
        r.add({QString::fromLatin1(name), {}, {}, {}, false});
    for (const char* name : {"dspDBGridVKR", "dspConfigGradeAux"})
        r.add({QString::fromLatin1(name), {}, {}, {}, true});
    // The saved grid configurations are changed by their key, never by the
    // stored content (a blob) of the row.
    r.add({QStringLiteral("dspConfigGrade"), {}, {},
           {QStringLiteral("USUARIO"), QStringLiteral("NOME_UNIT"), QStringLiteral("NOME_GRID"), QStringLiteral("CONTADOR")},
           true});
    return r;
}

SqlSession& TdmConexaoServer::sql()
{
    return session().sql();
}

void TdmConexaoServer::CriadmServer()
{
    moduleCreated_ = true;
}

bool TdmConexaoServer::ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase,
                                    QString& pEspelhado)
{
    if (!bPfConecta)
        return true;
    try {
        sql();
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
    const ServerConfig& c = session().server().config();
    pBancoDados = c.databaseKind;
    pDriverBanco = c.databaseDriver;
    pDataBase = c.databaseName;
    pEspelhado = c.mirrored;
    return true;
}

void TdmConexaoServer::HabilitaMonitor(bool pAtivar)
{
    monitor_ = pAtivar;
}

bool TdmConexaoServer::EmTransacao()
{
    return session().hasSql() && sql().inTransaction();
}

void TdmConexaoServer::SetMensagemErro(const QString& sPfMensagemErro)
{
    mensagemErro_ = sPfMensagemErro;
}

QString TdmConexaoServer::GetMensagemErro()
{
    return mensagemErro_;
}

// The session's row of GER_SESSAO_USUARIO lives while the connection does:
// written at login, its validity moved on by each keep-alive of the client
// and removed when the session ends. Its writes are the server's bookkeeping
// and do not wait for the disk (executeBookkeeping): a hundred sessions
// starting together queued behind one another's disk waits.
namespace {
constexpr double kValidadeSessaoDias = 25.0 / (24 * 60);  // 25 minutes past the last sign of life
constexpr qint64 kNovaTentativaMs = 1000;                  // a departing session's delete, tried again
}

void TdmConexaoServer::IncluiSessaoUsuario(int Usuario, const QString& pExeName)
{
    removeSessaoUsuario();
    session().values.insert(QStringLiteral("Usuario"), Usuario);
    session().values.insert(QStringLiteral("ExeName"), pExeName);
    SqlSession& banco = sql();
    // The id is the highest + 1, chosen by the insert itself: it reads the
    // highest in the write turn it writes in, so sessions starting together,
    // in this server or another on the same file, never take one id. (Read
    // apart from the insert, two could take the same, and the first to end
    // deleted both rows.) The id is then read back from the row the
    // connection inserted last.
    const QVariantMap& v = session().values;
    banco.executeBookkeeping(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE, "
                                 "DTA_VALIDADE, NOME_APLICATIVO) select coalesce(max(ID), 0) + 1, :USUARIO, :EMPRESA, "
                                 ":REVENDA, 'N', :DTA_VALIDADE, :NOME_APLICATIVO from GER_SESSAO_USUARIO"),
                  {{QStringLiteral("USUARIO"), Usuario},
                   {QStringLiteral("EMPRESA"), v.value(QStringLiteral("Empresa"))},
                   {QStringLiteral("REVENDA"), v.value(QStringLiteral("Revenda"))},
                   {QStringLiteral("DTA_VALIDADE"), double(Now()) + kValidadeSessaoDias},
                   {QStringLiteral("NOME_APLICATIVO"), pExeName}});
    idSessaoUsuario_ = banco.query(QStringLiteral("select ID from GER_SESSAO_USUARIO where rowid = last_insert_rowid()"), {}, 1)
                           .rows.value(0)
                           .value(0)
                           .toLongLong();
}

void TdmConexaoServer::RemoveSessaoAtiva()
{
    session().values.remove(QStringLiteral("Usuario"));
    session().values.remove(QStringLiteral("ExeName"));
    removeSessaoUsuario();
}

double TdmConexaoServer::RetornaIDSessaoUsuario()
{
    return idSessaoUsuario_ > 0 ? double(idSessaoUsuario_) : double(session().id());
}

void TdmConexaoServer::removeSessaoUsuario()
{
    if (idSessaoUsuario_ <= 0 || !session().hasSql())
        return;
    session().sql().executeBookkeeping(QStringLiteral("delete from GER_SESSAO_USUARIO where ID = :ID"),
                                       {{QStringLiteral("ID"), idSessaoUsuario_}});
    idSessaoUsuario_ = 0;
}

TdmConexaoServer::~TdmConexaoServer()
{
    if (idSessaoUsuario_ <= 0 || !session().hasSql())
        return;
    // The connection is ending, most often because its client has gone. The
    // row goes all the same: its delete waits its turn behind whichever
    // session writes, as long as that takes (again after each time-out of the
    // wait), and only a stopping server gives it up; that row then lapses at
    // its validity. An open transaction would take the delete with it when it
    // is rolled back, so it goes first.
    AppServer& server = session().server();
    try {
        SqlSession& banco = sql();
        if (banco.inTransaction())
            banco.rollback();
        banco.setStatementCheck(
            [&server] {
                return server.stopping() ? QStringLiteral("O comando SQL foi interrompido: o servidor de aplicação está sendo encerrado.")
                                         : QString();
            },
            server.config().statementTimeoutMs);
        for (;;) {
            try {
                removeSessaoUsuario();
                return;
            } catch (const Exception& e) {
                if (server.stopping() || !e.Message.startsWith(QStringLiteral("database is locked")))
                    throw;
            }
            // The same writer still holds the turn past the wait's time-out.
            server.config().clock.wait(kNovaTentativaMs, [&server] { return server.stopping(); });
        }
    } catch (const Exception& e) {
        server.log(QStringLiteral("Sessão %1 (%2): a linha %3 de GER_SESSAO_USUARIO não foi removida: %4")
                       .arg(QString::number(session().id()), session().peer(), QString::number(idSessaoUsuario_), e.Message));
    } catch (...) {
    }
}

bool TdmConexaoServer::ExecutaDML(const QString& sPfComando, bool pClonaConexao)
{
    Q_UNUSED(pClonaConexao);  // every statement runs on the session's own connection
    try {
        sql().execute(sPfComando);
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

bool TdmConexaoServer::ExecutaDireto(const QString& sPfComando)
{
    return ExecutaDML(sPfComando, false);
}

QVariant TdmConexaoServer::firstValue(const QString& text)
{
    try {
        const SqlRows rows = sql().query(text, {}, 1);
        if (rows.rows.isEmpty() || rows.columns.isEmpty())
            return {};
        return rows.rows.first().first();
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        throw EServerError(e.Message);
    }
}

QString TdmConexaoServer::ExecutaSQLString(const QString& sPfComando)
{
    return firstValue(sPfComando).toString();
}

int TdmConexaoServer::ExecutaSQLInteger(const QString& sPfComando)
{
    return firstValue(sPfComando).toInt();
}

double TdmConexaoServer::ExecutaSQLFloat(const QString& sPfComando)
{
    return firstValue(sPfComando).toDouble();
}

bool TdmConexaoServer::IniciaTransacao()
{
    try {
        sql().begin();
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

bool TdmConexaoServer::ComitaTransacao()
{
    try {
        sql().commit();
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

bool TdmConexaoServer::RollbackTransacao()
{
    try {
        sql().rollback();
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

void TdmConexaoServer::VerificaAtividadeCliente()
{
    if (idSessaoUsuario_ <= 0)
        return;
    // Inside a transaction that has not written, the update would take the
    // write lock for it and hold it until the client ends the transaction: it
    // goes on the side connection, committed on its own, instead.
    SqlSession& banco = sql().inTransaction() && !sql().holdsWriteLock() ? session().sideSql() : sql();
    banco.executeBookkeeping(QStringLiteral("update GER_SESSAO_USUARIO set DTA_VALIDADE = :DTA_VALIDADE where ID = :ID"),
                  {{QStringLiteral("DTA_VALIDADE"), double(Now()) + kValidadeSessaoDias}, {QStringLiteral("ID"), idSessaoUsuario_}});
}

void TdmConexaoServer::FechaSds(const QString& pNomeSds)
{
    Q_UNUSED(pNomeSds);  // queries are read whole; no cursor stays open between calls
}

void TdmConexaoServer::GravaBanco(const QString& pJson)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(pJson.toUtf8(), &erro);
    if (!doc.isObject())
        throw EServerError(QStringLiteral("GravaBanco: JSON inválido (%1).").arg(erro.errorString()));
    const QJsonObject o = doc.object();
    const QString tabela = o.value(QStringLiteral("tabela")).toString();
    const QString acao = o.value(QStringLiteral("acao")).toString();
    try {
        checkIdentifier(tabela);
        QStringList chave;
        for (const QString& c : o.value(QStringLiteral("where")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            chave << c.trimmed().toUpper();
        if (chave.isEmpty()) {
            // The primary key: from the catalogue views of the dialect layer, or
            // from SQLite's own table information on a plain connection.
            SqlRows pk;
            try {
                pk = sql().query(QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC inner join USER_CONSTRAINTS ACO "
                                                "on (ACC.TABLE_NAME = ACO.TABLE_NAME and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME) "
                                                "where ACO.TABLE_NAME = '%1' and ACO.CONSTRAINT_TYPE = 'P' order by POSITION")
                                     .arg(tabela.toUpper()));
            } catch (const EDatabaseError&) {
                pk = sql().query(QStringLiteral("select name from pragma_table_info('%1') where pk > 0 order by pk").arg(tabela));
            }
            for (const QVariantList& r : pk.rows)
                chave << r.value(0).toString().toUpper();
        }
        const bool propria = !sql().inTransaction();
        if (propria)
            sql().begin();
        try {
            for (const QJsonValue& v : o.value(QStringLiteral("dataset")).toArray()) {
                const QJsonObject linha = v.toObject();
                QStringList condicao, colunas;
                SqlParams valoresChave, valores;
                for (auto it = linha.begin(); it != linha.end(); ++it) {
                    checkIdentifier(it.key());
                    colunas << it.key();
                    valores.append({QString(), it.value().toVariant()});
                    if (chave.contains(it.key().toUpper())) {
                        condicao << it.key() + QStringLiteral(" = ?");
                        valoresChave.append({QString(), it.value().toVariant()});
                    }
                }
                const QString onde = condicao.isEmpty() ? QStringLiteral("1 = 0") : condicao.join(QStringLiteral(" and "));
                if (acao == QStringLiteral("E")) {
                    sql().execute(QStringLiteral("delete from %1 where %2").arg(tabela, onde), valoresChave);
                    continue;
                }
                qint64 mudou = 0;
                if (!condicao.isEmpty()) {
                    QStringList sets;
                    for (const QString& c : colunas)
                        sets << c + QStringLiteral(" = ?");
                    mudou = sql().execute(QStringLiteral("update %1 set %2 where %3").arg(tabela, sets.join(QStringLiteral(", ")), onde),
                                          valores + valoresChave);
                }
                if (mudou == 0) {
                    QStringList marcas;
                    for (qsizetype i = 0; i < colunas.size(); ++i)
                        marcas << QStringLiteral("?");
                    sql().execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                                  valores);
                }
            }
            if (propria)
                sql().commit();
        } catch (...) {
            if (propria)
                sql().rollback();
            throw;
        }
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        throw EServerError(e.Message);
    }
}

void TdmConexaoServer::SetChaveSdsConsulta(const QString& pChave)
{
    chaveSdsConsulta_ = pChave;
}

static QStringList splitKey(const QString& key)
{
    QStringList out;
    for (const QString& part : key.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

bool TdmConexaoServer::ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, int pMaxErro, const QString& pChave,
                                       QVariant& pRecusados)
{
    pRecusados = QVariant();
    try {
        const ApplyOutcome out =
            applyDelta(sql(), pTabela, splitKey(pChave), net::decodeDelta(pDelta.toByteArray()), pMaxErro);
        if (!out.errors.isEmpty())
            mensagemErro_ = out.errors.first().message;
        if (out.applied && out.errorCount > 0)
            pRecusados = errorsPacket(out);
        return out.applied && out.errorCount == 0;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

QVariant TdmConexaoServer::AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options,
                                         const QString& CommandText, std::optional<QByteArray>& ParamReader,
                                         std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(Options);
    Q_UNUSED(OwnerDataStream);
    return providers_.getRecords(sql(), ProviderName, Count, RecsOut, CommandText, ParamReader);
}

QVariant TdmConexaoServer::AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors,
                                           int& ErrorCount, std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(OwnerDataStream);
    return providers_.applyUpdates(session(), ProviderName, DeltaStream, MaxErrors, ErrorCount);
}

QString TdmConexaoServer::AS_GetProviderNames()
{
    return providers_.names();
}

void TdmConexaoServer::AS_Execute(const QString& ProviderName, const QString& CommandText,
                                  std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(OwnerDataStream);
    providers_.execute(sql(), ProviderName, CommandText, ParamReader);
}

}  // namespace server
