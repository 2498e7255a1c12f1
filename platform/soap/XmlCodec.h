#pragma once
// The XML of records and values, as the registries' entries imply it.
//
// Writing: members in order, inherited first; an optional member only once it
// was assigned; a null object as xsi:nil where the member is nillable (left
// out otherwise); unqualified members in no namespace (namespaces are always
// bound to prefixes, never made the default, so an element without a prefix is
// in no namespace); an unbounded array as one element per item under the
// member's name, other arrays as a wrapper whose items take the ArrayItemName
// or their type's XML name; ExtName renames a member. With SOAP encoding every
// value carries xsi:type.
//
// Reading: members matched by their XML names (elements of unknown names are
// passed over); values checked (int and long digits, byte range, enumeration
// names, dateTime form); anything that does not fit raises EConvertError.
#include "platform/soap/Remotable.h"

#include <QByteArray>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace soap {

inline const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// A parameter or result: a scalar, an object (record or date-time) or the items
// of an array. Objects and items of a result belong to whoever receives it.
struct Value {
    QVariant scalar;
    TRemotable* object = nullptr;
    QList<TRemotable*> items;
};

// A QXmlStreamWriter that binds every namespace to a prefix of its own
// ("NS1", "NS2", ...) declared on the first element that needs it.
class XmlOut {
public:
    explicit XmlOut(QByteArray* buffer);
    // A namespace bound to a fixed prefix on the next element.
    void declare(const QString& uri, const QString& prefix);
    // Starts an element; `alsoNeeded` lists namespaces its attributes refer to.
    void start(const QString& ns, const QString& name, const QStringList& alsoNeeded = {});
    void attribute(const QString& ns, const QString& name, const QString& value);
    void text(const QString& value);
    void end();
    void finish();
    // "prefix:local" for a namespace in scope.
    QString qualifiedName(const QString& ns, const QString& local) const;

private:
    QXmlStreamWriter writer_;
    std::vector<QHash<QString, QString>> scopes_;  // uri -> prefix, one map per open element
    QList<QPair<QString, QString>> pending_;  // uri, prefix: declared on the next element, in order
    int next_ = 1;
};

// Writes a value as element `name` in `ns` (empty: no namespace).
void writeValue(XmlOut& out, const QString& ns, const QString& name, PTypeInfo type, const Value& value,
                int flags, bool encoded);
void writeRecord(XmlOut& out, const QString& ns, const QString& name, const TRemotable* record, int flags,
                 bool encoded);

// With the reader on a value's start element: reads it up to its end element.
Value readValue(QXmlStreamReader& in, PTypeInfo type);
void readMembers(QXmlStreamReader& in, TRemotable& record);
// Moves to the next child element of the current element; false at its end.
bool nextChild(QXmlStreamReader& in);
bool isNil(const QXmlStreamReader& in);
void checkReader(const QXmlStreamReader& in);

// The texts of scalar values.
QString scalarText(PTypeInfo type, const QVariant& value);
QVariant scalarValue(PTypeInfo type, const QString& text);

}  // namespace soap
