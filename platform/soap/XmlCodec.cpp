/*
 * Converts values and records to XML and back by walking their type descriptions, so no record
 * class needs code of its own. Writing descends from writeValue or writeRecord through
 * writeMembers, which recurses for nested objects and arrays; reading mirrors it through
 * readValue, readObject and readMembers. XmlOut remembers which namespace prefixes are in scope,
 * because xsi:type values carry prefixes inside plain text. The readers share one stream, and each
 * must leave it at the end tag of the element it was given, or its caller would lose its place.
 */
#include "platform/soap/XmlCodec.h"

#include "platform/soap/Registry.h"
#include "platform/soap/XSDateTime.h"

#include <memory>

namespace soap {

// XmlOut.

XmlOut::XmlOut(QByteArray* buffer) : writer_(buffer) {}

// Nothing is written yet: the pair waits in pending_ until the next start.
void XmlOut::declare(const QString& uri, const QString& prefix) { pending_.append({uri, prefix}); }

// alsoNeeded lists namespaces used only inside attribute values. The stream writer cannot see
// those uses, so their prefixes have to be declared here.
void XmlOut::start(const QString& ns, const QString& name, const QStringList& alsoNeeded)
{
    QStringList needed = alsoNeeded;
    if (!ns.isEmpty())
        needed.prepend(ns);
    for (const QString& uri : std::as_const(needed)) {
        // A URI is given a prefix only once: qualifiedName with an empty local part returns the
        // prefix and a colon if an open element declares it, and the pending test catches both
        // declare and a repeat within needed.
        const bool isPending = std::any_of(pending_.cbegin(), pending_.cend(),
                                           [&uri](const auto& p) { return p.first == uri; });
        if (uri.isEmpty() || isPending || !qualifiedName(uri, {}).isEmpty())
            continue;
        pending_.append({uri, QStringLiteral("NS%1").arg(next_++)});
    }
    QHash<QString, QString> scope;
    // Declarations go to the writer before the element is opened, so that the element's own name
    // can use the chosen prefix.
    for (const auto& [uri, prefix] : std::as_const(pending_)) {
        writer_.writeNamespace(uri, prefix);
        scope.insert(uri, prefix);
    }
    if (ns.isEmpty())
        writer_.writeStartElement(name);
    else
        writer_.writeStartElement(ns, name);
    // Pushed even when empty, because end pops one scope for each element.
    scopes_.push_back(scope);
    pending_.clear();
}

void XmlOut::attribute(const QString& ns, const QString& name, const QString& value)
{
    writer_.writeAttribute(ns, name, value);
}

void XmlOut::text(const QString& value) { writer_.writeCharacters(value); }

void XmlOut::end()
{
    writer_.writeEndElement();
    scopes_.pop_back();
}

void XmlOut::finish() { writer_.writeEndDocument(); }

QString XmlOut::qualifiedName(const QString& ns, const QString& local) const
{
    // Searched from the innermost element outwards, so the nearest declaration wins; a namespace
    // not in scope gives an empty string.
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
        const auto it = scope->constFind(ns);
        if (it != scope->cend())
            return it.value() + u':' + local;
    }
    return {};
}

// Scalars.

QString scalarText(PTypeInfo type, const QVariant& value)
{
    switch (type->kind) {
    case Kind::String: return value.toString();
    case Kind::Int:
    case Kind::Byte: return QString::number(value.toInt());
    case Kind::Long: return QString::number(value.toLongLong());
    case Kind::Enum: {
        const int ordinal = value.toInt();
        // The ordinal indexes enumNames: with three names, 0 to 2 pass and 3 throws.
        if (ordinal < 0 || ordinal >= type->enumNames.size())
            throw EConvertError(QStringLiteral("Valor %1 fora da enumeração %2.").arg(ordinal).arg(type->name));
        return type->enumNames.at(ordinal);
    }
    default: throw EConvertError(QStringLiteral("O tipo %1 não é escalar.").arg(type->name));
    }
}

QVariant scalarValue(PTypeInfo type, const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const auto refuse = [&](const QString& xsType) {
        return EConvertError(QStringLiteral("\"%1\" não é um valor %2 válido.").arg(text, xsType));
    };
    switch (type->kind) {
    // Strings keep their surrounding spaces; the other kinds are parsed from the trimmed text.
    case Kind::String: return text;
    case Kind::Int: {
        const int v = trimmed.toInt(&ok);
        if (!ok)
            throw refuse(QStringLiteral("int"));
        return v;
    }
    case Kind::Long: {
        const qint64 v = trimmed.toLongLong(&ok);
        if (!ok)
            throw refuse(QStringLiteral("long"));
        return v;
    }
    case Kind::Byte: {
        const int v = trimmed.toInt(&ok);
        // Parsed as int first so that the range can be checked: 200 is refused, where a direct
        // cast to qint8 would give -56.
        if (!ok || v < -128 || v > 127)
            throw refuse(QStringLiteral("byte"));
        return QVariant::fromValue(static_cast<qint8>(v));
    }
    case Kind::Enum: {
        const int ordinal = type->enumNames.indexOf(trimmed);
        if (ordinal < 0)
            throw refuse(type->name);
        return ordinal;
    }
    default: throw EConvertError(QStringLiteral("O tipo %1 não é escalar.").arg(type->name));
    }
}

namespace {

bool isScalar(PTypeInfo type)
{
    switch (type->kind) {
    case Kind::String:
    case Kind::Int:
    case Kind::Long:
    case Kind::Byte:
    case Kind::Enum: return true;
    default: return false;
    }
}

// The xsi:type of a value, with the namespaces it needs in scope.
QString xsiType(XmlOut& out, PTypeInfo type)
{
    // Call this only after start has put the namespaces from typeNamespaces in scope; before that
    // the lookup would yield an empty type.
    if (type->kind == Kind::Enum || type->kind == Kind::Record || type->kind == Kind::Array)
        return out.qualifiedName(RemClassRegistry()->xmlNamespace(type), RemClassRegistry()->xmlName(type));
    return out.qualifiedName(kXsdNs, type->name);
}

QStringList typeNamespaces(PTypeInfo type, bool encoded)
{
    if (!encoded)
        return {};
    if (type->kind == Kind::Enum || type->kind == Kind::Record || type->kind == Kind::Array)
        return {kXsiNs, RemClassRegistry()->xmlNamespace(type)};
    return {kXsiNs, kXsdNs};
}

void writeNil(XmlOut& out, const QString& ns, const QString& name)
{
    out.start(ns, name, {kXsiNs});
    out.attribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
    out.end();
}

void writeScalar(XmlOut& out, const QString& ns, const QString& name, PTypeInfo type, const QString& text,
                 bool encoded)
{
    out.start(ns, name, typeNamespaces(type, encoded));
    if (encoded)
        out.attribute(kXsiNs, QStringLiteral("type"), xsiType(out, type));
    out.text(text);
    out.end();
}

void writeObject(XmlOut& out, const QString& ns, const QString& name, PTypeInfo type, const TRemotable* object,
                 int flags, bool encoded)
{
    // A null object without kNillable leaves no trace in the output, not even an empty element.
    if (!object) {
        if (flags & kNillable)
            writeNil(out, ns, name);
        return;
    }
    if (type->kind == Kind::DateTime)
        writeScalar(out, ns, name, type, static_cast<const TXSDateTime*>(object)->NativeToXS(), encoded);
    else
        writeRecord(out, ns, name, object, flags, encoded);
}

void writeArray(XmlOut& out, const QString& ns, const QString& name, PTypeInfo type, const QList<TRemotable*>& items,
                const QString& itemName, int flags, bool encoded)
{
    // An unbounded array has no element of its own: three items in a member mos become three
    // sibling elements mos. Masking the flags drops kUnbounded and lets null items through as nil
    // only if the member is nillable.
    if (flags & kUnbounded) {
        for (const TRemotable* item : items)
            writeObject(out, ns, name, type->item, item, flags & kNillable, encoded);
        return;
    }
    out.start(ns, name, typeNamespaces(type, encoded));
    if (encoded)
        out.attribute(kXsiNs, QStringLiteral("type"), xsiType(out, type));
    const QString element = itemName.isEmpty() ? RemClassRegistry()->xmlName(type->item) : itemName;
    // Inside a wrapper element kNillable is always passed, so a null item is written as nil and
    // the later items keep their positions.
    for (const TRemotable* item : items)
        writeObject(out, ns, element, type->item, item, kNillable, encoded);
    out.end();
}

// The classes of a record from the root down, so inherited members come first.
std::vector<PTypeInfo> lineage(PTypeInfo type)
{
    // Inserting at the front reverses the walk: for C derived from B derived from A the result is
    // A, B, C.
    std::vector<PTypeInfo> chain;
    for (PTypeInfo t = type; t; t = t->parent)
        chain.insert(chain.begin(), t);
    return chain;
}

void writeMembers(XmlOut& out, const TRemotable& record, bool encoded)
{
    // The runtime class decides, so a derived object held in a member of its base type is written
    // with its own members too.
    const PTypeInfo type = record.remotableType();
    const QString recordNs = RemClassRegistry()->xmlNamespace(type);
    for (PTypeInfo declaring : lineage(type)) {
        const QString declaringNs = RemClassRegistry()->xmlNamespace(declaring);
        for (const MemberInfo& m : declaring->members) {
            // What counts is the specified flag, not the value: an optional object set to null is
            // still stored, and comes out as nil if it is nillable.
            if (m.has(kOptional) && !m.isStored(record))
                continue;
            // Looked up under the record's own class even for inherited members, exactly as
            // memberByXmlName does when reading; the two must agree for a record to read back.
            const QString name = RemClassRegistry()->memberXmlName(type, m.name);
            // An inherited qualified member takes the namespace of the class that declares it,
            // falling back to the record's when that class has none.
            const QString ns = m.has(kUnqualified) ? QString() : (declaringNs.isEmpty() ? recordNs : declaringNs);
            // describeMember fills one kind of accessor per member, so the one present tells
            // scalar, object or array apart.
            if (m.get)
                writeScalar(out, ns, name, m.type, scalarText(m.type, m.get(record)), encoded);
            else if (m.getObject)
                writeObject(out, ns, name, m.type, m.getObject(record), m.flags, encoded);
            else
                writeArray(out, ns, name, m.type, m.items(record), RemClassRegistry()->arrayItemName(type, m.name),
                           m.flags, encoded);
        }
    }
}

}  // namespace

void writeRecord(XmlOut& out, const QString& ns, const QString& name, const TRemotable* record, int flags,
                 bool encoded)
{
    if (!record) {
        if (flags & kNillable)
            writeNil(out, ns, name);
        return;
    }
    const PTypeInfo type = record->remotableType();
    out.start(ns, name, typeNamespaces(type, encoded));
    if (encoded)
        out.attribute(kXsiNs, QStringLiteral("type"), xsiType(out, type));
    writeMembers(out, *record, encoded);
    out.end();
}

void writeValue(XmlOut& out, const QString& ns, const QString& name, PTypeInfo type, const Value& value, int flags,
                bool encoded)
{
    if (isScalar(type))
        writeScalar(out, ns, name, type, scalarText(type, value.scalar), encoded);
    else if (type->kind == Kind::Array)
        writeArray(out, ns, name, type, value.items, {}, flags, encoded);
    else
        writeObject(out, ns, name, type, value.object, flags, encoded);
}

// Reading.

bool nextChild(QXmlStreamReader& in)
{
    // Each child must be read to its end before the next call, or its end tag would be taken for
    // the parent's. Text and comments between elements are passed over. Malformed input also
    // returns false, which is why callers run checkReader after their loop.
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: return true;
        case QXmlStreamReader::EndElement: return false;
        default: break;
        }
    }
    return false;
}

bool isNil(const QXmlStreamReader& in)
{
    const QStringView nil = in.attributes().value(kXsiNs, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}

void checkReader(const QXmlStreamReader& in)
{
    if (in.hasError())
        throw EConvertError(QStringLiteral("XML inválido na linha %1: %2").arg(in.lineNumber()).arg(in.errorString()));
}

namespace {

QString elementText(QXmlStreamReader& in)
{
    // A child element inside a scalar is an error here, and checkReader turns it into
    // EConvertError.
    const QString text = in.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    checkReader(in);
    return text;
}

TRemotable* readObject(QXmlStreamReader& in, PTypeInfo type)
{
    // Skipping the nil element moves the reader to its end tag, as nextChild expects.
    if (isNil(in)) {
        in.skipCurrentElement();
        return nullptr;
    }
    // Created from the declared type, whatever xsi:type says. The unique_ptr frees a half-read
    // object if its content throws.
    std::unique_ptr<TRemotable> object(type->create());
    if (type->kind == Kind::DateTime)
        static_cast<TXSDateTime*>(object.get())->XSToNative(elementText(in));
    else
        readMembers(in, *object);
    return object.release();
}

QList<TRemotable*> readItems(QXmlStreamReader& in, PTypeInfo arrayType)
{
    QList<TRemotable*> items;
    // The list holds bare pointers, so items already read must be freed by hand when a later one
    // fails; checkReader sits inside the try for the same reason.
    try {
        while (nextChild(in))
            items.append(readObject(in, arrayType->item));
        checkReader(in);
    } catch (...) {
        qDeleteAll(items);
        throw;
    }
    return items;
}

const MemberInfo* memberByXmlName(PTypeInfo type, const QString& name)
{
    // Only the local name is compared, so an element matches whatever its namespace.
    for (const MemberInfo* m : type->allMembers())
        if (RemClassRegistry()->memberXmlName(type, m->name) == name)
            return m;
    return nullptr;
}

}  // namespace

void readMembers(QXmlStreamReader& in, TRemotable& record)
{
    const PTypeInfo type = record.remotableType();
    while (nextChild(in)) {
        const MemberInfo* m = memberByXmlName(type, in.name().toString());
        if (!m) {
            // An unknown element is skipped with all its content; otherwise its children would be
            // matched as members of this record.
            in.skipCurrentElement();
            continue;
        }
        if (m->set) {
            // A nil scalar leaves the member and its specified flag untouched, whereas a nil
            // object below is set to null and marked specified.
            if (isNil(in))
                in.skipCurrentElement();
            else
                m->set(record, scalarValue(m->type, elementText(in)));
        } else if (m->setObject) {
            m->setObject(record, readObject(in, m->type));
        } else if (m->has(kUnbounded)) {
            // Each repeated element adds one item: with a and b held, reading c sets a, b, c.
            // assignMember keeps items present in both lists, so a and b survive the replacement.
            QList<TRemotable*> items = m->items(record);
            items.append(readObject(in, m->type->item));
            m->setItems(record, items);
        } else {
            // The whole array is replaced, so a second element of the same name frees the items of
            // the first.
            m->setItems(record, readItems(in, m->type));
        }
    }
    checkReader(in);
}

Value readValue(QXmlStreamReader& in, PTypeInfo type)
{
    Value value;
    if (isScalar(type)) {
        if (isNil(in))
            in.skipCurrentElement();
        else
            value.scalar = scalarValue(type, elementText(in));
    } else if (type->kind == Kind::Array) {
        // No nil test is needed: a nil array has no children and reads as an empty list.
        value.items = readItems(in, type);
    } else {
        value.object = readObject(in, type);
    }
    return value;
}

}  // namespace soap
