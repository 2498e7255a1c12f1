/*
 * Keeps what interfaces and record types declare about their XML form and answers lookups on it.
 * Each Register call first writes a journal line, then finds or creates its type's entry through
 * entryFor and fills in some of its fields, so the calls for one type may come in any order.
 * Lookups by type compare description pointers, not names, which works because a type has one
 * description per process. Bracketed texts are stored as given; externalTextValue parses them only
 * when a lookup asks for a value.
 */
#include "platform/soap/Registry.h"

#include "platform/soap/Invokable.h"

#include <QRegularExpression>

namespace soap {

namespace {

// The local static is built on first use, so a registration run from another file's static
// initialiser finds the list ready.
QStringList& journal()
{
    static QStringList lines;
    return lines;
}

void record(const QString& operation, const QStringList& arguments)
{
    journal().append(operation + u'(' + arguments.join(QStringLiteral(", ")) + u')');
}

QString typeName(PTypeInfo type) { return type ? type->name : QStringLiteral("nil"); }

// There is no default case: a value outside the enumeration leaves the switch and is written as
// its number.
QString optionName(TInvokeOption option)
{
    switch (option) {
    case ioDocument: return QStringLiteral("ioDocument");
    case ioLiteral: return QStringLiteral("ioLiteral");
    }
    return QString::number(option);
}

QString multiRefName(TObjMultiOptions option)
{
    switch (option) {
    case ocDefault: return QStringLiteral("ocDefault");
    case ocMultiRef: return QStringLiteral("ocMultiRef");
    case ocNoMultiRef: return QStringLiteral("ocNoMultiRef");
    }
    return QString::number(option);
}

// Tests the xoLiteralParam bit alone; a set without it becomes an empty argument in the journal
// line.
QString serializeOptionsText(TSerializationOptions options)
{
    return (options & xoLiteralParam) ? QStringLiteral("xoLiteralParam") : QString();
}

}  // namespace

const QStringList& registrationJournal() { return journal(); }

QString externalTextValue(const QString& text, const QString& key)
{
    // The key is escaped so that it matches literally. With key ReturnName, the text
    // [ReturnName="result"] yields result; the value ends at the next quote, so it cannot contain
    // one.
    const QRegularExpression form(QStringLiteral(R"re(\[%1="([^"]*)"\])re").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch m = form.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString MethodEntry::returnName() const
{
    const QString name = externalTextValue(returnNameText, QStringLiteral("ReturnName"));
    return name.isEmpty() ? QStringLiteral("return") : name;
}

QString ParamEntry::namespaceUri() const { return externalTextValue(externalText, QStringLiteral("Namespace")); }

bool InterfaceEntry::hasOption(TInvokeOption option) const
{
    return std::find(invokeOptions.begin(), invokeOptions.end(), option) != invokeOptions.end();
}

// Returns the first entry of that name. The pointer reaches into a vector, so a later
// RegisterMethodInfo on the same interface can invalidate it; the same goes for paramEntry and
// RegisterParamInfo.
const MethodEntry* InterfaceEntry::methodEntry(const QString& method) const
{
    for (const MethodEntry& m : methods)
        if (m.method == method)
            return &m;
    return nullptr;
}

const ParamEntry* InterfaceEntry::paramEntry(const QString& method, const QString& param) const
{
    for (const ParamEntry& p : params)
        if (p.method == method && p.param == param)
            return &p;
    return nullptr;
}

QString InterfaceEntry::soapAction(const QString& method) const
{
    // Works on a copy because replace edits in place. A default of svc/%operationName% with method
    // send gives svc/send; a default without the placeholder comes back unchanged.
    QString action = defaultSoapAction;
    return action.replace(QStringLiteral("%operationName%"), method);
}

TypeDesc interfaceDesc(const char* name, const char* guid, std::vector<MethodDesc> methods)
{
    TypeDesc d;
    d.kind = Kind::Interface;
    d.name = QString::fromLatin1(name);
    d.guid = QString::fromLatin1(guid);
    d.methods = std::move(methods);
    return d;
}

}  // namespace soap

// Invocation registry.

soap::InterfaceEntry& TInvokableClassRegistry::entryFor(PTypeInfo intf)
{
    for (soap::InterfaceEntry& e : entries_)
        if (e.type == intf)
            return e;
    // Adding at the end of a deque leaves references to its earlier elements valid, so pointers
    // handed out by entry() survive later registrations.
    entries_.emplace_back();
    entries_.back().type = intf;
    return entries_.back();
}

void TInvokableClassRegistry::RegisterInterface(PTypeInfo intf, const QString& namespaceUri, const QString& encoding,
                                                const QString& documentation, const QString& externalName)
{
    soap::record(QStringLiteral("RegisterInterface"),
                 {soap::typeName(intf), namespaceUri, encoding, documentation, externalName});
    // A second call for the same interface replaces these four fields and leaves its action,
    // options, methods and parameters as they were.
    soap::InterfaceEntry& e = entryFor(intf);
    e.namespaceUri = namespaceUri;
    e.encoding = encoding;
    e.documentation = documentation;
    e.externalName = externalName;
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(PTypeInfo intf, const QString& action)
{
    soap::record(QStringLiteral("RegisterDefaultSOAPAction"), {soap::typeName(intf), action});
    entryFor(intf).defaultSoapAction = action;
}

void TInvokableClassRegistry::RegisterInvokeOptions(PTypeInfo intf, TInvokeOption option)
{
    soap::record(QStringLiteral("RegisterInvokeOptions"), {soap::typeName(intf), soap::optionName(option)});
    soap::InterfaceEntry& e = entryFor(intf);
    // A repeated option is journalled again but stored once, at its first position.
    if (!e.hasOption(option))
        e.invokeOptions.push_back(option);
}

void TInvokableClassRegistry::RegisterMethodInfo(PTypeInfo intf, const QString& method, const QString& externalName,
                                                 const QString& returnNameText, int flags)
{
    soap::record(QStringLiteral("RegisterMethodInfo"),
                 {soap::typeName(intf), method, externalName, returnNameText, QString::number(flags)});
    // Appended without a check for duplicates. Since methodEntry stops at the first match, a
    // second registration of the same method name does not change what it returns.
    entryFor(intf).methods.push_back({method, externalName, returnNameText, flags});
}

void TInvokableClassRegistry::RegisterParamInfo(PTypeInfo intf, const QString& method, const QString& param,
                                                const QString& defaultName, const QString& externalText, int flags)
{
    soap::record(QStringLiteral("RegisterParamInfo"),
                 {soap::typeName(intf), method, param, defaultName, externalText, QString::number(flags)});
    entryFor(intf).params.push_back({method, param, defaultName, externalText, flags});
}

// Unlike entryFor, this never creates an entry: an interface that was not registered gives
// nullptr.
const soap::InterfaceEntry* TInvokableClassRegistry::entry(PTypeInfo intf) const
{
    for (const soap::InterfaceEntry& e : entries_)
        if (e.type == intf)
            return &e;
    return nullptr;
}

std::vector<const soap::InterfaceEntry*> TInvokableClassRegistry::entries() const
{
    std::vector<const soap::InterfaceEntry*> out;
    for (const soap::InterfaceEntry& e : entries_)
        out.push_back(&e);
    return out;
}

// Remotable type registry.

soap::TypeEntry& TRemotableClassRegistry::entryFor(PTypeInfo type)
{
    // Matches the exact type and ignores parents, so registering a derived class gives it its own
    // entry instead of changing its base's.
    for (soap::TypeEntry& e : entries_)
        if (e.type == type)
            return e;
    entries_.emplace_back();
    entries_.back().type = type;
    return entries_.back();
}

void TRemotableClassRegistry::RegisterXSClass(PTypeInfo cls, const QString& namespaceUri, const QString& name,
                                              const QString& externalName, bool isScalar,
                                              TObjMultiOptions multiRef)
{
    soap::record(QStringLiteral("RegisterXSClass"),
                 {soap::typeName(cls), namespaceUri, name, externalName,
                  isScalar ? QStringLiteral("true") : QStringLiteral("false"), soap::multiRefName(multiRef)});
    // Only the naming fields and the two flags are set; serialisation options and member names
    // registered earlier for the class are kept.
    soap::TypeEntry& e = entryFor(cls);
    e.namespaceUri = namespaceUri;
    e.name = name;
    e.externalName = externalName;
    e.isScalar = isScalar;
    e.multiRef = multiRef;
}

void TRemotableClassRegistry::RegisterXSInfo(PTypeInfo type, const QString& namespaceUri, const QString& name,
                                             const QString& externalName)
{
    soap::record(QStringLiteral("RegisterXSInfo"), {soap::typeName(type), namespaceUri, name, externalName});
    // Leaves isScalar and multiRef alone, so they keep their defaults or what RegisterXSClass
    // stored.
    soap::TypeEntry& e = entryFor(type);
    e.namespaceUri = namespaceUri;
    e.name = name;
    e.externalName = externalName;
}

void TRemotableClassRegistry::RegisterSerializeOptions(PTypeInfo type, TSerializationOptions options)
{
    soap::record(QStringLiteral("RegisterSerializeOptions"), {soap::typeName(type), soap::serializeOptionsText(options)});
    // Replaces the whole option set rather than adding to it. If this is the type's first
    // registration, the new entry has no name yet, and entry() passes over it.
    entryFor(type).options = options;
}

void TRemotableClassRegistry::RegisterExternalPropName(PTypeInfo type, const QString& member,
                                                       const QString& externalText)
{
    soap::record(QStringLiteral("RegisterExternalPropName"), {soap::typeName(type), member, externalText});
    entryFor(type).externalProps.push_back({member, externalText});
}

const soap::TypeEntry* TRemotableClassRegistry::entry(PTypeInfo type) const
{
    // Walking the types in the outer loop makes the nearest class win, whatever the registration
    // order. Entries with an empty name, created by options or member names alone, are skipped so
    // that they don't hide a named base.
    for (PTypeInfo t = type; t; t = t->parent)
        for (const soap::TypeEntry& e : entries_)
            if (e.type == t && !e.name.isEmpty())
                return &e;
    return nullptr;
}

std::vector<const soap::TypeEntry*> TRemotableClassRegistry::entries() const
{
    std::vector<const soap::TypeEntry*> out;
    for (const soap::TypeEntry& e : entries_)
        out.push_back(&e);
    return out;
}

QString TRemotableClassRegistry::xmlName(PTypeInfo type) const
{
    const soap::TypeEntry* e = entry(type);
    // The fallback reads type->name, so type must not be null here; xmlNamespace accepts null and
    // returns an empty string.
    return e ? e->xmlName() : type->name;
}

QString TRemotableClassRegistry::xmlNamespace(PTypeInfo type) const
{
    const soap::TypeEntry* e = entry(type);
    return e ? e->namespaceUri : QString();
}

TSerializationOptions TRemotableClassRegistry::serializeOptions(PTypeInfo type) const
{
    // Looks at the exact type only: a derived class does not inherit its base's options, unlike
    // its XML name.
    for (const soap::TypeEntry& e : entries_)
        if (e.type == type)
            return e.options;
    return 0;
}

QString TRemotableClassRegistry::externalText(PTypeInfo type, const QString& member, const QString& key) const
{
    for (PTypeInfo t = type; t; t = t->parent)
        for (const soap::TypeEntry& e : entries_)
            if (e.type == t)
                for (const soap::ExternalPropEntry& p : e.externalProps)
                    if (p.member == member) {
                        // A text without this key, or with an empty value, does not end the
                        // search. If a derived class registers only ArrayItemName for a member and
                        // its base registers ExtName, a query for ExtName still reaches the base.
                        const QString value = soap::externalTextValue(p.text, key);
                        if (!value.isEmpty())
                            return value;
                    }
    return {};
}

QString TRemotableClassRegistry::memberXmlName(PTypeInfo type, const QString& member) const
{
    // For member message_ registered with [ExtName="message"] this gives message.
    const QString name = externalText(type, member, QStringLiteral("ExtName"));
    return name.isEmpty() ? member : name;
}

QString TRemotableClassRegistry::arrayItemName(PTypeInfo type, const QString& member) const
{
    return externalText(type, member, QStringLiteral("ArrayItemName"));
}

PTypeInfo TRemotableClassRegistry::exceptionClass(const QString& namespaceUri, const QString& name) const
{
    // Requiring raise limits the match to types that can be thrown, as other types may share the
    // XML name. Among several matches the first registered wins.
    for (const soap::TypeEntry& e : entries_)
        if (e.type->raise && e.namespaceUri == namespaceUri && e.xmlName() == name)
            return e.type;
    return nullptr;
}

PTypeInfo TRemotableClassRegistry::literalType(const QString& namespaceUri, const QString& name) const
{
    // The option is tested on the entry itself, so a type counts as literal only if
    // RegisterSerializeOptions was called for that very type.
    for (const soap::TypeEntry& e : entries_)
        if ((e.options & xoLiteralParam) && e.namespaceUri == namespaceUri && e.xmlName() == name)
            return e.type;
    return nullptr;
}

TInvokableClassRegistry* InvRegistry()
{
    // Built on the first call, which lets static initialisers register before main whatever order
    // the files are initialised in.
    static TInvokableClassRegistry registry;
    return &registry;
}

TRemotableClassRegistry* RemClassRegistry()
{
    static TRemotableClassRegistry registry;
    return &registry;
}
