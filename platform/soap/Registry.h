#pragma once
// The two process-wide registries of the SOAP runtime: the invocation registry
// (interfaces: namespace, encoding, default SOAP action, invoke options,
// operation and parameter entries) and the remotable type registry (XML names
// and namespaces of record classes, arrays and enumerations, serialisation
// options, external member names).
//
// Registration never fails: start-up goes on after it and nothing could handle
// a failure. Every call is also kept, in order, in a journal that can be read
// back. The same XML name and namespace may be registered for several types;
// lookups go by type, and from XML to type only where a caller names what it
// expects (an exception class of a fault, a literal type).
#include "platform/soap/Remotable.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

enum TInvokeOption { ioDocument, ioLiteral };
enum TObjMultiOptions { ocDefault, ocMultiRef, ocNoMultiRef };

namespace soap {

struct MethodEntry {
    QString method;
    QString externalName;
    QString returnNameText;  // "[ReturnName=\"return\"]"
    int flags = 0;
    QString returnName() const;  // from the text; "return" when it names none
};

struct ParamEntry {
    QString method;
    QString param;  // "return" for the result
    QString defaultName;
    QString externalText;  // "" or "[Namespace=\"uri\"]"
    int flags = 0;
    QString namespaceUri() const;  // from the external text
};

struct InterfaceEntry {
    PTypeInfo type = nullptr;
    QString namespaceUri;
    QString encoding;
    QString documentation;
    QString externalName;
    QString defaultSoapAction;
    std::vector<TInvokeOption> invokeOptions;  // in the order registered
    std::vector<MethodEntry> methods;
    std::vector<ParamEntry> params;

    bool hasOption(TInvokeOption option) const;
    const MethodEntry* methodEntry(const QString& method) const;
    const ParamEntry* paramEntry(const QString& method, const QString& param) const;
    // The SOAP action of an operation: the default action with "%operationName%" replaced.
    QString soapAction(const QString& method) const;
};

struct ExternalPropEntry {
    QString member;
    QString text;  // "[ExtName=\"message\"]", "[ArrayItemName=\"mo\"]"
};

struct TypeEntry {
    PTypeInfo type = nullptr;
    QString namespaceUri;
    QString name;
    QString externalName;
    bool isScalar = false;
    TObjMultiOptions multiRef = ocDefault;
    TSerializationOptions options = 0;
    std::vector<ExternalPropEntry> externalProps;

    QString xmlName() const { return externalName.isEmpty() ? name : externalName; }
};

// A value in brackets of an external text: `[Key="value"]`; empty when absent.
QString externalTextValue(const QString& text, const QString& key);

}  // namespace soap

class TInvokableClassRegistry {
public:
    void RegisterInterface(PTypeInfo intf, const QString& namespaceUri, const QString& encoding,
                           const QString& documentation = {}, const QString& externalName = {});
    void RegisterDefaultSOAPAction(PTypeInfo intf, const QString& action);
    void RegisterInvokeOptions(PTypeInfo intf, TInvokeOption option);
    void RegisterMethodInfo(PTypeInfo intf, const QString& method, const QString& externalName,
                            const QString& returnNameText, int flags);
    void RegisterParamInfo(PTypeInfo intf, const QString& method, const QString& param,
                           const QString& defaultName, const QString& externalText, int flags);

    const soap::InterfaceEntry* entry(PTypeInfo intf) const;
    std::vector<const soap::InterfaceEntry*> entries() const;  // in registration order

private:
    soap::InterfaceEntry& entryFor(PTypeInfo intf);
    std::deque<soap::InterfaceEntry> entries_;
};

class TRemotableClassRegistry {
public:
    void RegisterXSClass(PTypeInfo cls, const QString& namespaceUri, const QString& name,
                         const QString& externalName = {}, bool isScalar = false,
                         TObjMultiOptions multiRef = ocDefault);
    void RegisterXSInfo(PTypeInfo type, const QString& namespaceUri, const QString& name,
                        const QString& externalName = {});
    void RegisterSerializeOptions(PTypeInfo type, TSerializationOptions options);
    void RegisterExternalPropName(PTypeInfo type, const QString& member, const QString& externalText);

    // The entry of a type; for a class without one of its own, its nearest
    // registered base's (an unregistered class inherits its base's XML type).
    const soap::TypeEntry* entry(PTypeInfo type) const;
    std::vector<const soap::TypeEntry*> entries() const;  // in registration order

    QString xmlName(PTypeInfo type) const;       // the type's own name when unregistered
    QString xmlNamespace(PTypeInfo type) const;  // empty when unregistered
    TSerializationOptions serializeOptions(PTypeInfo type) const;
    // The XML name of a member (its ExtName, else its own name) and the item
    // name of an array member (its ArrayItemName, else empty), searching the
    // class and then its bases.
    QString memberXmlName(PTypeInfo type, const QString& member) const;
    QString arrayItemName(PTypeInfo type, const QString& member) const;
    // The registered exception class, or the registered literal type, of an
    // XML name; nullptr when none.
    PTypeInfo exceptionClass(const QString& namespaceUri, const QString& name) const;
    PTypeInfo literalType(const QString& namespaceUri, const QString& name) const;

private:
    soap::TypeEntry& entryFor(PTypeInfo type);
    QString externalText(PTypeInfo type, const QString& member, const QString& key) const;
    std::deque<soap::TypeEntry> entries_;
};

TInvokableClassRegistry* InvRegistry();
TRemotableClassRegistry* RemClassRegistry();

namespace soap {

// Every registration call of both registries, in order, one line each:
// "RegisterXSClass(mo, <ns>, mo, , false, ocDefault)".
const QStringList& registrationJournal();

}  // namespace soap
