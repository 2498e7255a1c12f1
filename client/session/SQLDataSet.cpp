/*
 * Runs SQL datasets straight on a database connection and turns their pending changes into insert,
 * update and delete statements. A dataset reads through a small provider of its own that refuses
 * updates. Writing belongs to TSQLDataSetProvider, which wraps such a dataset: its Open fetches
 * the rows and remembers the query's table and the field flags, and its ApplyUpdates builds one
 * statement per changed row from them. Open must therefore come before ApplyUpdates. Both paths
 * reach the database through conexao(), which opens the connection on demand.
 */
#include "client/session/SQLDataSet.h"

#include <QRegularExpression>

#include "platform/data/DataPacket.h"
#include "platform/data/SqlIdentifier.h"

namespace {

// Reads the rows of the SQL dataset's command on its connection.
class DirectReader : public TDataSetProvider {
public:
    explicit DirectReader(TSQLDataSet& dataSet) : dataSet_(dataSet) {}
    TDataPacket Open(const QString& commandText, const TParams& params) override
    {
        return dataSet_.conexao().Query(commandText, params);
    }
    std::vector<TUpdateError> ApplyUpdates(const TDataPacket&, int) override
    {
        throw EDatabaseError(QStringLiteral("%1: o conjunto de dados SQL não aplica alterações.").arg(dataSet_.Name));
    }
    void Execute(const QString& commandText, const TParams& params) override
    {
        dataSet_.conexao().Execute(commandText, params);
    }

private:
    TSQLDataSet& dataSet_;
};

// The first table after "from" in a query.
QString tableOfQuery(const QString& sql)
{
    // The name ends at a space, comma or parenthesis, so "select * from CLIENTES, CIDADES" gives
    // CLIENTES. A parenthesis right after "from" cannot match, so for a subquery the search moves
    // on to the inner "from".
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([^\\s,()]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Keeps a column's old value apart from its new one when both are parameters of the same update.
constexpr char kOldPrefix[] = "OLD_";

}  // namespace

namespace session {

// Table and column names are joined into the SQL text, where a bound parameter cannot stand, so
// each goes through here first.
void checkIdentifier(const QString& name)
{
    if (!data::isSqlIdentifier(name))
        throw EDatabaseError(QStringLiteral("Nome de tabela ou coluna inválido: \"%1\".").arg(name));
}

}  // namespace session

// ---- TSQLDataSet --------------------------------------------------------------

TSQLDataSet::TSQLDataSet(const QString& name) : TClientDataSet(name), reader_(std::make_unique<DirectReader>(*this))
{
    Provider = reader_.get();
}

TSQLDataSet::~TSQLDataSet()
{
    if (connection_)
        connection_->unregisterDataSet(this);
}

void TSQLDataSet::SetSQLConnection(TSQLConnection* connection)
{
    if (connection == connection_)
        return;
    // Closed while the old connection is still set; rows read from it do not stay open under the
    // new one. Setting the same connection again returns earlier and leaves the dataset open.
    Close();
    if (connection_)
        connection_->unregisterDataSet(this);
    connection_ = connection;
    if (connection_)
        connection_->registerDataSet(this);
}

session::TConexaoDireta& TSQLDataSet::conexao()
{
    if (!connection_)
        throw EDatabaseError(QStringLiteral("%1: conexão SQL não informada.").arg(Name));
    session::TConexaoDireta& direta = session::conexaoDireta(*connection_);
    connection_->Open();
    return direta;
}

int TSQLDataSet::ExecSQL(bool)
{
    return conexao().Execute(CommandText, Params);
}

// ---- TSQLDataSetProvider ------------------------------------------------------

TDataPacket TSQLDataSetProvider::Open(const QString& commandText, const TParams& params)
{
    dataSet_.Close();
    if (AllowCommandText && !commandText.trimmed().isEmpty())
        dataSet_.CommandText = commandText;
    // Parameters are matched by name: a missing one is created, and one the caller does not send
    // keeps the value it had.
    for (int i = 0; i < params.Count(); ++i) {
        TParam* own = dataSet_.Params.FindParam(params[i].Name);
        if (!own)
            own = &dataSet_.Params.CreateParam(params[i].DataType, params[i].Name);
        own->DataType = params[i].DataType;
        own->Value = params[i].Value;
    }
    dataSet_.Open();
    // Taken from the text that actually ran, which is the dataset's own when the caller's was
    // empty or not allowed.
    table_ = tableOfQuery(dataSet_.CommandText);
    flags_.clear();
    // Keyed in upper case so that flagsOf finds a field however the delta spells its name.
    for (int i = 0; i < dataSet_.FieldCount(); ++i)
        flags_.insert(dataSet_.Fields(i).FieldName.toUpper(), dataSet_.Fields(i).ProviderFlags);
    TDataPacket rows = dataSet_.Data();
    dataSet_.Close();
    return rows;
}

void TSQLDataSetProvider::Execute(const QString& commandText, const TParams& params)
{
    // Replaces the text and the whole parameter list, where Open merges parameters by name.
    dataSet_.CommandText = commandText;
    dataSet_.Params = params;
    dataSet_.ExecSQL();
}

TProviderFlags TSQLDataSetProvider::flagsOf(const QString& field) const
{
    // A field the last Open did not see counts as updatable and as part of the where clause, but
    // not as a key.
    return flags_.value(field.toUpper(), pfInUpdate | pfInWhere);
}

void TSQLDataSetProvider::applyRow(session::TConexaoDireta& conexao, const QString& table, const TDataPacket& delta,
                                   int row)
{
    const TUpdateStatus status = delta.Rows[size_t(row)].Status;
    TParams params;
    QStringList where;
    auto addWhere = [&] {
        for (int f = 0; f < delta.Fields.Count(); ++f) {
            const QString& name = delta.Fields[f].Name;
            const TProviderFlags flags = flagsOf(name);
            // Key-only mode locates the row by its key fields alone; any other mode also compares
            // the pfInWhere fields, so a row whose compared values changed since the read no
            // longer matches.
            const bool inWhere = UpdateMode == upWhereKeyOnly ? (flags & pfInKey) : (flags & (pfInWhere | pfInKey));
            if (!inWhere)
                continue;
            session::checkIdentifier(name);
            const QVariant old = delta.OldValue(row, f);
            // In SQL "= null" matches no row, so a null old value needs its own test and no
            // parameter.
            if (old.isNull()) {
                where << name + QStringLiteral(" is null");
            } else {
                where << QStringLiteral("%1 = :%2%1").arg(name, QLatin1String(kOldPrefix));
                TParam& p = params.CreateParam(delta.Fields[f].DataType, QLatin1String(kOldPrefix) + name);
                p.Value = old;
            }
        }
        // Without a condition the statement would reach every row of the table.
        if (where.isEmpty())
            throw EDatabaseError(QStringLiteral("Nenhum campo identifica o registro de %1.").arg(table));
    };
    QString sql;
    if (status == usInserted) {
        QStringList names, values;
        for (int f = 0; f < delta.Fields.Count(); ++f) {
            const QString& name = delta.Fields[f].Name;
            if (!(flagsOf(name) & pfInUpdate))
                continue;
            session::checkIdentifier(name);
            names << name;
            values << QLatin1Char(':') + name;
            params.CreateParam(delta.Fields[f].DataType, name).Value = delta.Value(row, f);
        }
        sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                    values.join(QStringLiteral(", ")));
        conexao.Execute(sql, params);
        return;
    }
    if (status == usDeleted) {
        addWhere();
        sql = QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and ")));
    } else {
        QStringList sets;
        for (int f = 0; f < delta.Fields.Count(); ++f) {
            const QString& name = delta.Fields[f].Name;
            if (!delta.FieldChanged(row, f) || !(flagsOf(name) & pfInUpdate))
                continue;
            session::checkIdentifier(name);
            sets << QStringLiteral("%1 = :%1").arg(name);
            params.CreateParam(delta.Fields[f].DataType, name).Value = delta.Value(row, f);
        }
        // A row with no changed updatable field sends nothing and counts as applied.
        if (sets.isEmpty())
            return;
        // With key CODIGO 7 and NOME changed from Ana to Bia, key-only mode gives "set NOME =
        // :NOME where CODIGO = :OLD_CODIGO", with OLD_CODIGO bound to 7.
        addWhere();
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")));
    }
    // No row touched means the old values found no match; raising turns that into this row's error
    // in ApplyUpdates. Inserts have returned before this test.
    if (conexao.Execute(sql, params) == 0)
        throw EDatabaseError(QStringLiteral("Record not found or changed by another user"));
}

std::vector<TUpdateError> TSQLDataSetProvider::ApplyUpdates(const TDataPacket& delta, int maxErrors)
{
    if (table_.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: tabela das alterações desconhecida (abra os dados antes).")
                                 .arg(dataSet_.Name));
    session::checkIdentifier(table_);
    session::TConexaoDireta& conexao = dataSet_.conexao();
    // Inside a transaction already running, commit and rollback are left to whoever began it.
    const bool own = !conexao.InTransaction();
    if (own)
        conexao.StartTransaction();
    std::vector<TUpdateError> errors;
    try {
        for (int i = 0; i < delta.RowCount(); ++i) {
            if (delta.Rows[size_t(i)].Status == usUnmodified)
                continue;
            try {
                applyRow(conexao, table_, delta, i);
            } catch (const Exception& e) {
                errors.push_back(TUpdateError{i, e.Message, 0});
                // With maxErrors 0 the first error stops the loop, with 2 the third does; a
                // negative limit tries every row.
                if (maxErrors >= 0 && int(errors.size()) > maxErrors)
                    break;
            }
        }
    } catch (...) {
        if (own)
            conexao.Rollback();
        throw;
    }
    // Within the limit the accepted rows are committed even though others were refused; past it,
    // none of them stay.
    const bool keep = maxErrors < 0 || int(errors.size()) <= maxErrors;
    if (own)
        keep ? conexao.Commit() : conexao.Rollback();
    return errors;
}
