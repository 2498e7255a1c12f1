#pragma once
// SOAP 1.1 messages of an operation, shaped by its interface's registration:
//
// - RPC style (no ioDocument): the body holds an element named after the
//   operation in the interface's namespace, with one element per parameter
//   (in no namespace unless its parameter entry names one); the answer's
//   "<operation>Response" element holds the result as its first child.
// - Document style (ioDocument): the body holds the parameters' elements
//   themselves, each in its entry's namespace or else the interface's. A record
//   whose instance carries xoLiteralParam is the literal message element: it
//   fills the body under its own type's XML name. The answer's body holds the
//   result's element: a literal record under its type's XML name, or, for an
//   array result, the literal array registered as "<operation>Response" in the
//   interface's namespace (its children are the items); any other result is
//   the element named by the operation entry's return name ("return").
// - Use: SOAP encoding (xsi:type on every value, the body's encodingStyle)
//   unless the interface has ioLiteral.
//
// A Fault is raised: as the registered exception class its detail names (its
// members read from the detail, `Message` the fault string), else as
// ERemotableException with the fault string.
#include "platform/soap/Invokable.h"
#include "platform/soap/XmlCodec.h"

namespace soap {

inline const QByteArray kSoapContentType = "text/xml; charset=utf-8";

// The request envelope of `operation` with its arguments, in parameter order.
QByteArray buildRequest(PTypeInfo intf, const QString& operation, const QList<Value>& arguments);
// The result of `operation` read from a response envelope (raises Faults).
Value readResponse(PTypeInfo intf, const QString& operation, const QByteArray& envelope);
// The SOAPAction of `operation`, as its header value (quoted).
QByteArray soapActionHeader(PTypeInfo intf, const QString& operation);

}  // namespace soap
