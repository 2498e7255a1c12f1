#include "platform/net/ProviderPacket.h"

#include <QCborArray>
#include <QCborValue>
#include <limits>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/net/WireValue.h"

namespace net {

namespace {

TFieldType FieldTypeOf(const QString& type)
{
    if (type == QLatin1String("integer"))
        return ftInteger;
    if (type == QLatin1String("largeint"))
        return ftLargeint;
    if (type == QLatin1String("float"))
        return ftFloat;
    if (type == QLatin1String("datetime"))
        return ftDateTime;
    if (type == QLatin1String("boolean"))
        return ftBoolean;
    if (type == QLatin1String("blob"))
        return ftBlob;
    return ftWideString;
}

QString TypeNameOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        return QStringLiteral("integer");
    case ftLargeint:
        return QStringLiteral("largeint");
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return QStringLiteral("float");
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return QStringLiteral("datetime");
    case ftBoolean:
        return QStringLiteral("boolean");
    case ftBytes: case ftBlob:
        return QStringLiteral("blob");
    default:
        return QStringLiteral("string");
    }
}

TDataPacket Read(const QByteArray& bytes)
{
    try {
        return TDataPacket::FromBytes(bytes);
    } catch (const Exception& e) {
        throw ETransportError(QStringLiteral("Pacote de dados inválido: %1").arg(e.Message));
    }
}

}  // namespace

int PacketTable::FieldIndex(const QString& name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QByteArray EncodePacket(const PacketTable& table)
{
    TClientDataSet ds;
    for (int f = 0; f < table.Fields.size(); ++f) {
        TFieldType type = FieldTypeOf(table.Fields[f].Type);
        int size = 0;
        if (type == ftWideString) {
            // The declared size when known; otherwise room for edits, and never
            // less than the longest value (nothing read is cut).
            size = table.Fields[f].Size > 0 ? table.Fields[f].Size : 255;
            for (const QVariantList& row : table.Rows)
                size = std::max<int>(size, int(row.value(f).toString().size()));
        } else if (type == ftInteger) {
            for (const QVariantList& row : table.Rows) {
                const qint64 v = row.value(f).toLongLong();
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    type = ftLargeint;
                    break;
                }
            }
        }
        ds.FieldDefs.Add(table.Fields[f].Name, type, size);
    }
    ds.CreateDataSet();
    ds.SetLogChanges(false);
    for (const QVariantList& row : table.Rows)
        ds.AppendRecord(row);
    return ds.Data().ToBytes();
}

PacketTable DecodePacket(const QByteArray& bytes)
{
    const TDataPacket p = Read(bytes);
    PacketTable t;
    for (int f = 0; f < p.Fields.Count(); ++f)
        t.Fields.append({p.Fields[f].Name, TypeNameOf(p.Fields[f].DataType), p.Fields[f].Size});
    for (int r = 0; r < p.RowCount(); ++r) {
        if (p.Rows[size_t(r)].Status == usDeleted)
            continue;
        QVariantList row;
        row.reserve(p.Fields.Count());
        for (int f = 0; f < p.Fields.Count(); ++f)
            row.append(p.Value(r, f));
        t.Rows.append(row);
    }
    return t;
}

Delta DecodeDelta(const QByteArray& bytes)
{
    const TDataPacket p = Read(bytes);
    Delta d;
    for (int r = 0; r < p.RowCount(); ++r) {
        DeltaRow row;
        row.Index = r;
        switch (p.Rows[size_t(r)].Status) {
        case usUnmodified:
            continue;
        case usInserted:
            row.Kind = ChangeKind::Insert;
            for (int f = 0; f < p.Fields.Count(); ++f) {
                const QVariant v = p.Value(r, f);
                if (!v.isNull())
                    row.New.insert(p.Fields[f].Name, v);
            }
            break;
        case usModified:
            row.Kind = ChangeKind::Modify;
            for (int f = 0; f < p.Fields.Count(); ++f) {
                row.Old.insert(p.Fields[f].Name, p.OldValue(r, f));
                if (p.FieldChanged(r, f))
                    row.New.insert(p.Fields[f].Name, p.Value(r, f));
            }
            break;
        case usDeleted:
            row.Kind = ChangeKind::Delete;
            for (int f = 0; f < p.Fields.Count(); ++f)
                row.Old.insert(p.Fields[f].Name, p.OldValue(r, f));
            break;
        }
        d.Rows.append(row);
    }
    return d;
}

QByteArray EncodeParams(const NamedValues& params)
{
    QCborArray a;
    for (const auto& [name, value] : params)
        a.append(QCborArray{name, WireVariant(value)});
    return QCborValue(a).toCbor();
}

NamedValues DecodeParams(const QByteArray& bytes)
{
    NamedValues out;
    if (bytes.isEmpty())
        return out;
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError || !v.isArray())
        throw ETransportError(QStringLiteral("Parâmetros do comando inválidos."));
    for (const QCborValue& item : v.toArray()) {
        const QCborArray pair = item.toArray();
        if (!item.isArray() || pair.size() != 2 || !pair.at(0).isString())
            throw ETransportError(QStringLiteral("Parâmetros do comando inválidos."));
        out.append({pair.at(0).toString(), ReadVariant(pair.at(1), QStringLiteral("parâmetro"))});
    }
    return out;
}

QByteArray EncodeApplyErrors(const QList<QPair<int, QString>>& errors)
{
    PacketTable t;
    t.Fields = {{QStringLiteral("ROW"), QStringLiteral("integer")}, {QStringLiteral("MESSAGE"), QStringLiteral("string")}};
    for (const auto& [row, message] : errors)
        t.Rows.append({row, message});
    return EncodePacket(t);
}

QList<QPair<int, QString>> DecodeApplyErrors(const QByteArray& bytes)
{
    QList<QPair<int, QString>> out;
    if (bytes.isEmpty())
        return out;
    const PacketTable t = DecodePacket(bytes);
    const int row = t.FieldIndex(QStringLiteral("ROW"));
    const int message = t.FieldIndex(QStringLiteral("MESSAGE"));
    if (row < 0 || message < 0)
        throw ETransportError(QStringLiteral("Resposta de aplicação de alterações inválida."));
    for (const QVariantList& r : t.Rows)
        out.append({r[row].toInt(), r[message].toString()});
    return out;
}

}  // namespace net
