#include "server/core/ConexaoServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "server/core/AppServer.h"
#include "server/core/Session.h"

namespace server {

namespace {

// A provider's key identifies the rows of a packet that carries every key
// field; any other packet (the provider also serves other tables' commands)
// is identified by all of its original values.
QStringList KeyFieldsOf(const ProviderDef& def, const net::Delta& delta)
{
    if (def.KeyFields.isEmpty())
        return {};
    for (const net::DeltaRow& row : delta.Rows) {
        const QVariantMap& values = row.Kind == net::ChangeKind::Insert ? row.New : row.Old;
        for (const QString& key : def.KeyFields) {
            bool found = false;
            for (auto it = values.cbegin(); it != values.cend() && !found; ++it)
                found = it.key().compare(key, Qt::CaseInsensitive) == 0;
            if (!found)
                return {};
        }
    }
    return def.KeyFields;
}

}  // namespace

TdmConexaoServer::TdmConexaoServer(Session& session) : TdmConexaoServerStub(session), providers_(StandardProviders())
{
}

ProviderRegistry TdmConexaoServer::StandardProviders()
{
    ProviderRegistry r;
    for (const char* name : {"dspConsulta", "dspAux", "dspExecutaDMLParamDS", "dspTransacao", "dspSelRegistro",
                             "dspBuscaInativo", "dspTipoTela", "dspEditSelRegistro"})
        r.Add({QString::fromLatin1(name), {}, {}, {}, false});
    for (const char* name : {"dspDBGridVKR", "dspConfigGradeAux"})
        r.Add({QString::fromLatin1(name), {}, {}, {}, true});
    // The saved grid configurations are changed by their key, never by the
    // stored content (a blob) of the row.
    r.Add({QStringLiteral("dspConfigGrade"), {}, {},
           {QStringLiteral("USUARIO"), QStringLiteral("NOME_UNIT"), QStringLiteral("NOME_GRID"), QStringLiteral("CONTADOR")},
           true});
    return r;
}

SqlSession& TdmConexaoServer::Sql()
{
    return GetSession().Sql();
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
        Sql();
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
    const ServerConfig& c = GetSession().Server().Config();
    pBancoDados = c.DatabaseKind;
    pDriverBanco = c.DatabaseDriver;
    pDataBase = c.DatabaseName;
    pEspelhado = c.Mirrored;
    return true;
}

void TdmConexaoServer::HabilitaMonitor(bool pAtivar)
{
    monitor_ = pAtivar;
}

bool TdmConexaoServer::EmTransacao()
{
    return GetSession().HasSql() && Sql().InTransaction();
}

void TdmConexaoServer::SetMensagemErro(const QString& sPfMensagemErro)
{
    mensagemErro_ = sPfMensagemErro;
}

QString TdmConexaoServer::GetMensagemErro()
{
    return mensagemErro_;
}

void TdmConexaoServer::IncluiSessaoUsuario(int Usuario, const QString& pExeName)
{
    GetSession().Values.insert(QStringLiteral("Usuario"), Usuario);
    GetSession().Values.insert(QStringLiteral("ExeName"), pExeName);
}

void TdmConexaoServer::RemoveSessaoAtiva()
{
    GetSession().Values.remove(QStringLiteral("Usuario"));
    GetSession().Values.remove(QStringLiteral("ExeName"));
}

double TdmConexaoServer::RetornaIDSessaoUsuario()
{
    return double(GetSession().Id());
}

bool TdmConexaoServer::ExecutaDML(const QString& sPfComando, bool pClonaConexao)
{
    Q_UNUSED(pClonaConexao);  // every statement runs on the session's own connection
    try {
        Sql().Execute(sPfComando);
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

QVariant TdmConexaoServer::FirstValue(const QString& sql)
{
    try {
        const SqlRows rows = Sql().Query(sql, {}, 1);
        if (rows.Rows.isEmpty() || rows.Columns.isEmpty())
            return {};
        return rows.Rows.first().first();
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        throw EServerError(e.Message);
    }
}

QString TdmConexaoServer::ExecutaSQLString(const QString& sPfComando)
{
    return FirstValue(sPfComando).toString();
}

int TdmConexaoServer::ExecutaSQLInteger(const QString& sPfComando)
{
    return FirstValue(sPfComando).toInt();
}

double TdmConexaoServer::ExecutaSQLFloat(const QString& sPfComando)
{
    return FirstValue(sPfComando).toDouble();
}

bool TdmConexaoServer::IniciaTransacao()
{
    try {
        Sql().Begin();
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

bool TdmConexaoServer::ComitaTransacao()
{
    try {
        Sql().Commit();
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

bool TdmConexaoServer::RollbackTransacao()
{
    try {
        Sql().Rollback();
        return true;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

void TdmConexaoServer::VerificaAtividadeCliente()
{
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
        CheckIdentifier(tabela);
        QStringList chave;
        for (const QString& c : o.value(QStringLiteral("where")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            chave << c.trimmed().toUpper();
        if (chave.isEmpty()) {
            // The primary key: from the catalogue views of the dialect layer, or
            // from SQLite's own table information on a plain connection.
            SqlRows pk;
            try {
                pk = Sql().Query(QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC inner join USER_CONSTRAINTS ACO "
                                                "on (ACC.TABLE_NAME = ACO.TABLE_NAME and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME) "
                                                "where ACO.TABLE_NAME = '%1' and ACO.CONSTRAINT_TYPE = 'P' order by POSITION")
                                     .arg(tabela.toUpper()));
            } catch (const EDatabaseError&) {
                pk = Sql().Query(QStringLiteral("select name from pragma_table_info('%1') where pk > 0 order by pk").arg(tabela));
            }
            for (const QVariantList& r : pk.Rows)
                chave << r.value(0).toString().toUpper();
        }
        const bool propria = !Sql().InTransaction();
        if (propria)
            Sql().Begin();
        try {
            for (const QJsonValue& v : o.value(QStringLiteral("dataset")).toArray()) {
                const QJsonObject linha = v.toObject();
                QStringList condicao, colunas;
                SqlParams valoresChave, valores;
                for (auto it = linha.begin(); it != linha.end(); ++it) {
                    CheckIdentifier(it.key());
                    colunas << it.key();
                    valores.append({QString(), it.value().toVariant()});
                    if (chave.contains(it.key().toUpper())) {
                        condicao << it.key() + QStringLiteral(" = ?");
                        valoresChave.append({QString(), it.value().toVariant()});
                    }
                }
                const QString onde = condicao.isEmpty() ? QStringLiteral("1 = 0") : condicao.join(QStringLiteral(" and "));
                if (acao == QStringLiteral("E")) {
                    Sql().Execute(QStringLiteral("delete from %1 where %2").arg(tabela, onde), valoresChave);
                    continue;
                }
                qint64 mudou = 0;
                if (!condicao.isEmpty()) {
                    QStringList sets;
                    for (const QString& c : colunas)
                        sets << c + QStringLiteral(" = ?");
                    mudou = Sql().Execute(QStringLiteral("update %1 set %2 where %3").arg(tabela, sets.join(QStringLiteral(", ")), onde),
                                          valores + valoresChave);
                }
                if (mudou == 0) {
                    QStringList marcas;
                    for (qsizetype i = 0; i < colunas.size(); ++i)
                        marcas << QStringLiteral("?");
                    Sql().Execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                                  valores);
                }
            }
            if (propria)
                Sql().Commit();
        } catch (...) {
            if (propria)
                Sql().Rollback();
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

static QStringList SplitKey(const QString& key)
{
    QStringList out;
    for (const QString& part : key.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

bool TdmConexaoServer::ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, int pMaxErro, const QString& pChave)
{
    try {
        const ApplyOutcome out =
            ApplyDelta(Sql(), pTabela, SplitKey(pChave), net::DecodeDelta(pDelta.toByteArray()), pMaxErro);
        if (!out.Errors.isEmpty())
            mensagemErro_ = out.Errors.first().Message;
        return out.Applied && out.ErrorCount == 0;
    } catch (const Exception& e) {
        mensagemErro_ = e.Message;
        return false;
    }
}

const ProviderDef& TdmConexaoServer::Provider(const QString& name) const
{
    const ProviderDef* def = providers_.Find(name);
    if (!def)
        throw EServerError(QStringLiteral("Provedor %1 não encontrado.").arg(name));
    return *def;
}

QVariant TdmConexaoServer::AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options,
                                         const QString& CommandText, std::optional<QByteArray>& ParamReader,
                                         std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(Options);
    Q_UNUSED(OwnerDataStream);
    const ProviderDef& def = Provider(ProviderName);
    QString text = def.Sql;
    if (text.isEmpty()) {
        text = CommandText;
        if (text.trimmed().isEmpty())
            throw EServerError(QStringLiteral("Provedor %1: texto de comando vazio.").arg(ProviderName));
    } else if (!CommandText.trimmed().isEmpty()) {
        throw EServerError(QStringLiteral("Provedor %1 não aceita texto de comando do cliente.").arg(ProviderName));
    }
    const SqlParams params = DecodeParams(ParamReader.value_or(QByteArray()));
    lastCommand_.insert(ProviderName, text);
    try {
        return RecordsPacket(Sql(), text, params, Count, &RecsOut);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

QVariant TdmConexaoServer::AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors,
                                           int& ErrorCount, std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(OwnerDataStream);
    const ProviderDef& def = Provider(ProviderName);
    if (!def.AcceptsUpdates)
        throw EServerError(QStringLiteral("Provedor %1 não aceita alterações.").arg(ProviderName));
    QString table = def.Table;
    if (table.isEmpty())
        table = TableOfQuery(def.Sql.isEmpty() ? lastCommand_.value(ProviderName) : def.Sql);
    if (table.isEmpty())
        throw EServerError(QStringLiteral("Provedor %1: tabela das alterações desconhecida (abra os dados antes).").arg(ProviderName));
    try {
        const net::Delta delta = net::DecodeDelta(DeltaStream.toByteArray());
        const ApplyOutcome out = ApplyDelta(Sql(), table, KeyFieldsOf(def, delta), delta, MaxErrors);
        ErrorCount = out.ErrorCount;
        if (out.Errors.isEmpty())
            return {};
        return ErrorsPacket(out);
    } catch (const Exception& e) {
        throw EServerError(e.Message);
    }
}

QString TdmConexaoServer::AS_GetProviderNames()
{
    return providers_.Names().join(QLatin1Char('\n'));
}

void TdmConexaoServer::AS_Execute(const QString& ProviderName, const QString& CommandText,
                                  std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerDataStream)
{
    Q_UNUSED(OwnerDataStream);
    const ProviderDef& def = Provider(ProviderName);
    const QString text = def.Sql.isEmpty() ? CommandText : def.Sql;
    try {
        Sql().Execute(text, DecodeParams(ParamReader.value_or(QByteArray())));
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

}  // namespace server
