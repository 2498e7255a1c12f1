#pragma once
// Result columns and rows of the SQLite access layer, and the declared types of
// the tables it knows.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace server {

enum class SqlType {
    Unknown,  // no declaration, no cast and no value to tell
    Integer,
    Float,
    Text,
    Date,  // REAL day number (TDateTime)
    Blob,
};

QString sqlTypeName(SqlType type);

// A declared type ("VARCHAR2(40)", "NUMBER(7,2)", "DATE") read into kind and sizes.
struct SqlTypeInfo {
    SqlType type = SqlType::Unknown;
    int size = 0;       // characters of a text type
    int precision = 0;  // digits of a numeric type
    int scale = 0;      // decimals of a numeric type
    bool blankPadded = false;  // CHAR(n): compared as if padded with blanks to its size
    bool timestamp = false;    // TIMESTAMP: a date with a time of day EXTRACT may read
};
SqlTypeInfo parseDeclaredType(const QString& declared);

struct QueryColumn {
    QString name;
    SqlType type = SqlType::Unknown;
    int size = 0;
    int precision = 0;
    int scale = 0;
    QString declaredType;  // as declared, or the type named by a cast; empty for expressions
};

// Rows as value lists: qint64, double (dates too), QString, QByteArray, or a null QVariant.
struct QueryResult {
    QList<QueryColumn> columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = 0;  // for statements that change rows

    int columnIndex(const QString& name) const;  // case-insensitive; -1 when absent
};

// Declared column types of the database's tables, upper-case names.
struct SqlSchemaInfo {
    QHash<QString, QHash<QString, SqlTypeInfo>> tables;
    QHash<QString, QStringList> columnOrder;  // table -> its columns in declared order
    // Column name -> type when every table that has the column declares it alike.
    QHash<QString, SqlTypeInfo> columnsByName;

    const SqlTypeInfo* column(const QString& table, const QString& column) const;
    const SqlTypeInfo* anyColumn(const QString& column) const;
};

}  // namespace server
