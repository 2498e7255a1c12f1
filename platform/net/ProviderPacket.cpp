#include "platform/net/ProviderPacket.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDateTime>

#include "platform/net/WireValue.h"

namespace net {

namespace {

[[noreturn]] void Bad(const char* what)
{
    throw ETransportError(QStringLiteral("Pacote de dados inválido (%1).").arg(QLatin1String(what)));
}

QCborMap ToMap(const QVariantMap& values)
{
    QCborMap m;
    for (auto it = values.begin(); it != values.end(); ++it)
        m.insert(it.key(), WireVariant(it.value()));
    return m;
}

QVariantMap FromMap(const QCborValue& v)
{
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isMap())
        Bad("valores");
    QVariantMap out;
    const QCborMap m = v.toMap();
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (!it.key().isString())
            Bad("nome de campo");
        out.insert(it.key().toString(), ReadVariant(it.value(), QStringLiteral("pacote")));
    }
    return out;
}

void WriteCell(QCborStreamWriter& w, const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        w.append(nullptr);
        return;
    case QMetaType::QString:
        w.append(v.toString());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        w.append(v.toLongLong());
        return;
    case QMetaType::Double:
        w.append(v.toDouble());
        return;
    case QMetaType::Bool:
        w.append(v.toBool());
        return;
    case QMetaType::QByteArray:
        w.append(v.toByteArray());
        return;
    default:
        if (v.isNull()) {
            w.append(nullptr);
            return;
        }
        WireVariant(v).toCbor(w);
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
    // Written as a stream: a packet of many rows never exists twice in memory
    // as a tree of values.
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1String("f"));
    w.startArray(quint64(table.Fields.size()));
    for (const PacketField& f : table.Fields) {
        w.startArray(2);
        w.append(f.Name);
        w.append(f.Type);
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1String("r"));
    w.startArray(quint64(table.Rows.size()));
    for (const QVariantList& row : table.Rows) {
        w.startArray(quint64(row.size()));
        for (const QVariant& cell : row)
            WriteCell(w, cell);
        w.endArray();
    }
    w.endArray();
    w.endMap();
    return out;
}

PacketTable DecodePacket(const QByteArray& bytes)
{
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError || !v.isMap())
        Bad("formato");
    const QCborMap m = v.toMap();
    PacketTable t;
    const QCborValue fields = m.value(QStringLiteral("f"));
    const QCborValue rows = m.value(QStringLiteral("r"));
    if (!fields.isArray() || !rows.isArray())
        Bad("estrutura");
    for (const QCborValue& f : fields.toArray()) {
        const QCborArray a = f.toArray();
        if (a.size() != 2 || !a.at(0).isString() || !a.at(1).isString())
            Bad("campo");
        t.Fields.append({a.at(0).toString(), a.at(1).toString()});
    }
    for (const QCborValue& r : rows.toArray()) {
        const QCborArray a = r.toArray();
        if (!r.isArray() || a.size() != t.Fields.size())
            Bad("linha");
        QVariantList row;
        row.reserve(a.size());
        for (const QCborValue& c : a)
            row.append(ReadVariant(c, QStringLiteral("pacote")));
        t.Rows.append(row);
    }
    return t;
}

QByteArray EncodeDelta(const Delta& delta)
{
    QCborArray rows;
    for (const DeltaRow& r : delta.Rows) {
        QCborMap m;
        m.insert(QStringLiteral("k"), r.Kind == ChangeKind::Insert   ? QStringLiteral("i")
                                      : r.Kind == ChangeKind::Modify ? QStringLiteral("m")
                                                                     : QStringLiteral("d"));
        m.insert(QStringLiteral("o"), ToMap(r.Old));
        m.insert(QStringLiteral("n"), ToMap(r.New));
        rows.append(m);
    }
    QCborMap root;
    root.insert(QStringLiteral("d"), rows);
    return root.toCborValue().toCbor();
}

Delta DecodeDelta(const QByteArray& bytes)
{
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError || !v.isMap() || !v.toMap().value(QStringLiteral("d")).isArray())
        Bad("alterações");
    Delta d;
    for (const QCborValue& item : v.toMap().value(QStringLiteral("d")).toArray()) {
        if (!item.isMap())
            Bad("alteração");
        const QCborMap m = item.toMap();
        const QString k = m.value(QStringLiteral("k")).toString();
        DeltaRow r;
        if (k == QLatin1String("i"))
            r.Kind = ChangeKind::Insert;
        else if (k == QLatin1String("m"))
            r.Kind = ChangeKind::Modify;
        else if (k == QLatin1String("d"))
            r.Kind = ChangeKind::Delete;
        else
            Bad("tipo de alteração");
        r.Old = FromMap(m.value(QStringLiteral("o")));
        r.New = FromMap(m.value(QStringLiteral("n")));
        d.Rows.append(r);
    }
    return d;
}

}  // namespace net
