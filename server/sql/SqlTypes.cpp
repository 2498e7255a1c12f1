/*
 * Turns declared column types into SqlTypeInfo and looks up columns by name without regard to
 * case. parseDeclaredType() splits a declaration into name, first number and scale, then
 * classifies it by words found inside the name. The schema look-ups return pointers into the
 * hashes, so these hold only while the schema is unchanged.
 */
#include "server/sql/SqlTypes.h"

#include <QRegularExpression>

namespace server {

QString sqlTypeName(SqlType type) {
    // There is no default case, so a compiler can warn when a new SqlType lacks a name.
    switch (type) {
    case SqlType::Unknown: return QStringLiteral("UNKNOWN");
    case SqlType::Integer: return QStringLiteral("INTEGER");
    case SqlType::Float: return QStringLiteral("FLOAT");
    case SqlType::Text: return QStringLiteral("TEXT");
    case SqlType::Date: return QStringLiteral("DATE");
    case SqlType::Blob: return QStringLiteral("BLOB");
    }
    return QString();
}

SqlTypeInfo parseDeclaredType(const QString& declared) {
    // Group 1 is the name, 2 the first number, 3 the scale. VARCHAR2(40 BYTE) gives 40, and
    // NUMBER(7,2) gives 7 and 2. A declaration that does not match as a whole stays Unknown.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:(?:,\s*(-?\d+))|\s+(?:BYTE|CHAR))?\s*\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    SqlTypeInfo info;
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return info;
    const QString name = m.captured(1).toUpper().simplified();
    // A missing group converts to 0, which therefore also means "not given". hasScale tells an
    // absent scale from a written 0.
    const int first = m.captured(2).toInt();
    const bool hasScale = !m.captured(3).isEmpty();
    const int scale = m.captured(3).toInt();
    auto has = [&](const char* word) { return name.contains(QLatin1String(word)); };
    // The first matching test wins, so the order is part of the rule. DATETIME holds both words
    // and becomes a Date with timestamp set.
    if (has("DATE") || has("TIME")) {
        info.type = SqlType::Date;
        info.timestamp = has("TIME");
    } else if (has("CHAR") || has("CLOB") || has("TEXT") || has("STRING")) {
        info.type = SqlType::Text;
        info.size = first;
        // VARCHAR2 fails the prefix test, and CHARACTER VARYING passes it but is excluded by its
        // second word; neither is padded.
        info.blankPadded = (name.startsWith(QLatin1String("CHAR")) || name.startsWith(QLatin1String("NCHAR"))) &&
                           !has("VARYING");
    } else if (has("BLOB") || has("RAW") || has("BINARY")) {
        info.type = SqlType::Blob;
        info.size = first;
    } else if (has("INT")) {
        info.type = SqlType::Integer;
        info.precision = first;
    } else if (has("NUMBER") || has("NUMERIC") || has("DECIMAL")) {
        info.precision = first;
        info.scale = scale;
        // NUMBER(p) and NUMBER(p,0) hold whole numbers; plain NUMBER holds any number.
        info.type = (first > 0 && first <= 18 && (!hasScale || scale == 0)) ? SqlType::Integer : SqlType::Float;
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("MONEY")) {
        info.type = SqlType::Float;
    } else if (!name.isEmpty()) {
        info.type = SqlType::Text;
        info.size = first;
    }
    return info;
}

// When several columns share a name, the first one is returned.
int QueryResult::columnIndex(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const SqlTypeInfo* SqlSchemaInfo::column(const QString& table, const QString& col) const {
    const auto t = tables.constFind(table.toUpper());
    if (t == tables.cend())
        return nullptr;
    const auto c = t->constFind(col.toUpper());
    return c == t->cend() ? nullptr : &*c;
}

const SqlTypeInfo* SqlSchemaInfo::anyColumn(const QString& col) const {
    const auto c = columnsByName.constFind(col.toUpper());
    return c == columnsByName.cend() ? nullptr : &*c;
}

}  // namespace server
