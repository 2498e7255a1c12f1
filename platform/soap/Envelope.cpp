/*
 * Turns a call on a registered interface into a SOAP envelope, and the answering envelope back
 * into a value or an exception. Both directions look up the same interface entry and method
 * description, whose options choose the layout: with ioDocument the parameters sit directly in the
 * Body, without it they are wrapped in an element for the operation. Reading is a single forward
 * pass, so the checks follow document order and a Fault is raised before any result is looked for.
 */
#include "platform/soap/Envelope.h"

#include "platform/soap/Registry.h"

#include <memory>

namespace soap {

namespace {

const soap::InterfaceEntry& registered(PTypeInfo intf)
{
    const InterfaceEntry* entry = InvRegistry()->entry(intf);
    if (!entry)
        throw Exception(QStringLiteral("A interface %1 não está registrada.").arg(intf->name));
    return *entry;
}

const MethodDesc& operationOf(PTypeInfo intf, const QString& operation)
{
    const MethodDesc* method = intf->method(operation);
    if (!method)
        throw Exception(QStringLiteral("A interface %1 não tem a operação %2.").arg(intf->name, operation));
    return *method;
}

QString operationElement(const InterfaceEntry& entry, const QString& operation)
{
    // The request's wrapper and the expected "Response" element both take their name from here,
    // which keeps the two directions in step.
    const MethodEntry* m = entry.methodEntry(operation);
    return m && !m->externalName.isEmpty() ? m->externalName : operation;
}

bool isLiteralRecord(const TRemotable* object)
{
    return object && (object->SerializationOptions() & xoLiteralParam);
}

void unexpected(const QXmlStreamReader& in, const QString& expected)
{
    // Comes before the complaint about the name, so that an error in the XML itself can be
    // reported first. Control does not return from this function, so callers carry on as if their
    // check had passed.
    checkReader(in);
    throw EConvertError(QStringLiteral("Resposta SOAP inesperada: \"%1\" onde se esperava \"%2\".")
                            .arg(in.name().toString(), expected));
}

// Reads a Fault element and raises it.
[[noreturn]] void raiseFault(QXmlStreamReader& in)
{
    QString code, text, actor;
    std::unique_ptr<TRemotable> detail;
    while (nextChild(in)) {
        const QString name = in.name().toString();
        if (name == QLatin1String("faultcode"))
            code = in.readElementText(QXmlStreamReader::SkipChildElements);
        else if (name == QLatin1String("faultstring"))
            text = in.readElementText(QXmlStreamReader::SkipChildElements);
        else if (name == QLatin1String("faultactor"))
            actor = in.readElementText(QXmlStreamReader::SkipChildElements);
        else if (name == QLatin1String("detail")) {
            while (nextChild(in)) {
                // Only the first detail child with a registered exception class is used. Once
                // detail is set, cls stays null and the remaining children are skipped.
                const PTypeInfo cls = detail ? nullptr
                                             : RemClassRegistry()->exceptionClass(in.namespaceUri().toString(),
                                                                                  in.name().toString());
                if (!cls) {
                    in.skipCurrentElement();
                    continue;
                }
                detail.reset(cls->create());
                readMembers(in, *detail);
            }
        } else {
            in.skipCurrentElement();
        }
    }
    // The loop also ends when the XML breaks off, so the reader is checked before a fault is
    // raised from half-read fields.
    checkReader(in);
    if (detail) {
        auto* e = dynamic_cast<ERemotableException*>(detail.get());
        // Assigns only the Exception part: the message is set and the members just read from the
        // detail element stay.
        static_cast<Exception&>(*e) = Exception(text);
        e->FaultCode = code;
        e->FaultActor = actor;
        // The type is fetched while detail still owns the object, because release leaves detail
        // null.
        const PTypeInfo cls = detail->remotableType();
        cls->raise(detail.release());
    }
    ERemotableException e(text);
    e.FaultCode = code;
    e.FaultActor = actor;
    throw e;
}

}  // namespace

QByteArray soapActionHeader(PTypeInfo intf, const QString& operation)
{
    // The quotes are part of the header's value in SOAP 1.1.
    return '"' + registered(intf).soapAction(operation).toUtf8() + '"';
}

QByteArray buildRequest(PTypeInfo intf, const QString& operation, const QList<Value>& arguments)
{
    const InterfaceEntry& entry = registered(intf);
    const MethodDesc& method = operationOf(intf, operation);
    // Arguments are matched to parameters by position, so the count must agree before the loop
    // indexes them.
    if (arguments.size() != static_cast<qsizetype>(method.params.size()))
        throw Exception(QStringLiteral("A operação %1 recebe %2 argumentos.").arg(operation).arg(method.params.size()));
    // Two independent choices: document drops the operation wrapper, while encoded, in force
    // unless ioLiteral is set, adds the encoding namespace and the encodingStyle attribute.
    const bool document = entry.hasOption(ioDocument);
    const bool encoded = !entry.hasOption(ioLiteral);

    QByteArray buffer;
    XmlOut out(&buffer);
    out.declare(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    out.declare(kXsdNs, QStringLiteral("xsd"));
    out.declare(kXsiNs, QStringLiteral("xsi"));
    if (encoded)
        out.declare(kEncodingNs, QStringLiteral("SOAP-ENC"));
    out.start(kEnvelopeNs, QStringLiteral("Envelope"));
    out.start(kEnvelopeNs, QStringLiteral("Body"));
    if (encoded)
        out.attribute(kEnvelopeNs, QStringLiteral("encodingStyle"), kEncodingNs);
    if (!document)
        out.start(entry.namespaceUri, operationElement(entry, operation));
    for (size_t i = 0; i < method.params.size(); ++i) {
        const ParamDesc& param = method.params[i];
        const Value& argument = arguments[static_cast<qsizetype>(i)];
        const ParamEntry* pe = entry.paramEntry(operation, param.name);
        // A literal record stands in place of the parameter, under its own registered XML name and
        // not param.name. A null object does not count as literal and goes through writeValue
        // below.
        if (document && param.type->kind == Kind::Record && isLiteralRecord(argument.object)) {
            const PTypeInfo type = argument.object->remotableType();
            writeRecord(out, RemClassRegistry()->xmlNamespace(type), RemClassRegistry()->xmlName(type),
                        argument.object, 0, encoded);
            continue;
        }
        QString ns = pe ? pe->namespaceUri() : QString();
        // A namespace registered for the parameter wins. Without one, the interface's namespace is
        // used in document layout, and wrapped parameters stay unqualified.
        if (ns.isEmpty() && document)
            ns = entry.namespaceUri;
        writeValue(out, ns, param.name, param.type, argument, pe ? pe->flags : 0, encoded);
    }
    if (!document)
        out.end();
    out.end();
    out.end();
    out.finish();
    return buffer;
}

Value readResponse(PTypeInfo intf, const QString& operation, const QByteArray& envelope)
{
    const InterfaceEntry& entry = registered(intf);
    const MethodDesc& method = operationOf(intf, operation);
    QXmlStreamReader in(envelope);
    if (!nextChild(in) || in.name() != QLatin1String("Envelope") || in.namespaceUri() != kEnvelopeNs)
        unexpected(in, QStringLiteral("Envelope"));
    while (nextChild(in) && in.name() != QLatin1String("Body"))
        in.skipCurrentElement();
    // The loop above also stops when the children run out, so the reader must be shown to stand on
    // a start element as well as on the right name.
    if (in.name() != QLatin1String("Body") || !in.isStartElement())
        unexpected(in, QStringLiteral("Body"));
    // An empty Body is accepted only for an operation without a result.
    if (!nextChild(in)) {
        if (method.result)
            unexpected(in, operation);
        return {};
    }
    if (in.name() == QLatin1String("Fault") && in.namespaceUri() == kEnvelopeNs)
        raiseFault(in);
    // Tested after the Fault, so that an operation without a result still raises its errors.
    if (!method.result)
        return {};

    const PTypeInfo result = method.result;
    if (!entry.hasOption(ioDocument)) {
        if (in.name() != QString(operationElement(entry, operation) + QStringLiteral("Response")))
            unexpected(in, operation + QStringLiteral("Response"));
        // In the wrapped layout the first child is read as the result whatever its name; only the
        // wrapper's name is checked.
        if (!nextChild(in))
            unexpected(in, QStringLiteral("return"));
        return readValue(in, result);
    }
    if (result->kind == Kind::Record) {
        // The literal option is asked of an object, so one is created for the test. It becomes the
        // result when literal and is freed otherwise.
        std::unique_ptr<TRemotable> probe(result->create());
        if (isLiteralRecord(probe.get())) {
            const QString name = RemClassRegistry()->xmlName(result);
            if (in.name() != name)
                unexpected(in, name);
            readMembers(in, *probe);
            Value value;
            // Released only after reading succeeded, so an exception in readMembers still frees
            // the object.
            value.object = probe.release();
            return value;
        }
    }
    if (result->kind == Kind::Array) {
        const QString wrapper = operationElement(entry, operation) + QStringLiteral("Response");
        const PTypeInfo literal = RemClassRegistry()->literalType(entry.namespaceUri, wrapper);
        // The response element itself is read as the array only if the type registered for it has
        // the same item type. Otherwise the named return element is expected below.
        if (literal && literal->kind == Kind::Array && literal->item == result->item) {
            if (in.name() != wrapper)
                unexpected(in, wrapper);
            return readValue(in, result);
        }
    }
    const MethodEntry* me = entry.methodEntry(operation);
    const QString returnName = me ? me->returnName() : QStringLiteral("return");
    if (in.name() != returnName)
        unexpected(in, returnName);
    return readValue(in, result);
}

}  // namespace soap
