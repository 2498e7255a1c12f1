/*
 * Turns records and envelopes into comparable text and lets tests call the outside services
 * through their C++ interfaces. A caller method wraps its parameters with arg, hands them to
 * RemoteCaller::invoke with the interface type and the operation name, and unpacks the answer: an
 * object through take, a list of items for sendSmsMulti, or a scalar for the scheduling services.
 * Records returned as raw pointers are the calling test's to free. In a loopback test, SetUp has
 * to run first; then an answer is set for a path, a caller from callerFor sends the request, and
 * expectLastRequest compares what arrived with a golden file.
 */
#include "tests/client/services/SoapFixture.h"

#include "client/services/OutsideServices.h"
#include "platform/soap/Registry.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace servicestest {

// Walks the document once, writing lines as elements and texts come. For example, <a:id
// xmlns:a="urn:x">7</a:id> gives the line {urn:x}id and, indented by two spaces, "7". Element
// order is kept, so messages with reordered children differ.
QString canonicalXml(const QByteArray& xml)
{
    QXmlStreamReader in(xml);
    QString out;
    // The reader resolves the prefixes of element and attribute names, but not one inside an
    // attribute value, so the declarations are tracked here. Each open element has one map, even
    // an empty one, which keeps the push and pop in step.
    std::vector<QHash<QString, QString>> scopes;  // prefix -> uri
    // Searches from the innermost element outwards, so a redeclared prefix hides the outer one. A
    // name without a colon uses the default namespace, stored under the empty prefix; the index is
    // then -1 and mid(0) keeps the whole name. An undeclared prefix leaves the name as written.
    const auto resolve = [&scopes](const QString& qname) {
        const qsizetype colon = qname.indexOf(u':');
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        for (auto s = scopes.rbegin(); s != scopes.rend(); ++s)
            if (s->contains(prefix))
                return u'{' + s->value(prefix) + u'}' + qname.mid(colon + 1);
        return qname;
    };
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            QHash<QString, QString> scope;
            for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations())
                scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            // Must come before the attributes are read, since an element may declare the very
            // prefix its own xsi:type uses.
            scopes.push_back(scope);
            QStringList attributes;
            for (const QXmlStreamAttribute& a : in.attributes()) {
                QString value = a.value().toString();
                if (a.name() == QLatin1String("type") && a.namespaceUri() == soap::kXsiNs)
                    value = resolve(value);
                attributes << QStringLiteral("{%1}%2=\"%3\"").arg(a.namespaceUri(), a.name(), value);
            }
            // Attribute order has no meaning in XML, so it must not make two messages differ.
            attributes.sort();
            out += QString(depth * 2, u' ') + u'{' + in.namespaceUri().toString() + u'}' + in.name().toString()
                   + (attributes.isEmpty() ? QString() : u' ' + attributes.join(u' ')) + u'\n';
            ++depth;
        } else if (in.isEndElement()) {
            scopes.pop_back();
            --depth;
        } else if (in.isCharacters() && !in.isWhitespace()) {
            out += QString(depth * 2, u' ') + QStringLiteral("\"%1\"\n").arg(in.text());
        }
    }
    // A parse error also ends the loop. Adding it to the text keeps a truncated message from
    // comparing equal to a well-formed one that starts the same way.
    if (in.hasError())
        out += QStringLiteral("XML ERROR: ") + in.errorString();
    return out;
}

QByteArray golden(const QString& name)
{
    QFile file(testsupport::SourceDir() + QStringLiteral("/tests/client/services/golden/") + name);
    // Throwing names the absent file at once, where empty bytes would only surface later as a
    // confusing comparison.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("golden file missing: ") + name);
    return file.readAll();
}

QStringList childNames(const QByteArray& xml)
{
    QXmlStreamReader in(xml);
    QStringList names;
    // The first call enters the root, and each later one moves to its next child. Skipping the
    // child's content keeps grandchildren out, while repeated names stay: <a><b><c/></b><b/></a>
    // gives b, b.
    soap::nextChild(in);
    while (soap::nextChild(in)) {
        names << in.name().toString();
        in.skipCurrentElement();
    }
    return names;
}

QByteArray recordXml(const TRemotable& record, bool encoded)
{
    QByteArray buffer;
    soap::XmlOut out(&buffer);
    // Both namespaces are declared before the record is written, so that they are in place for its
    // root element.
    out.declare(soap::kXsiNs, QStringLiteral("xsi"));
    out.declare(soap::kXsdNs, QStringLiteral("xsd"));
    const PTypeInfo type = record.remotableType();
    soap::writeRecord(out, RemClassRegistry()->xmlNamespace(type), RemClassRegistry()->xmlName(type), &record, 0,
                      encoded);
    // The buffer is complete only after finish, so it must not be returned earlier.
    out.finish();
    return buffer;
}

// Wraps the pointer without copying, so the record stays the caller's and must live until the call
// returns. A null pointer gives a value with a null object.
soap::Value arg(const TRemotable* object)
{
    soap::Value v;
    v.object = const_cast<TRemotable*>(object);  // only read while the request is written
    return v;
}

// Ints and strings reach this overload through QVariant's implicit conversions. A record pointer
// prefers the other one, because converting to a base class ranks above a user-defined conversion.
soap::Value arg(const QVariant& scalar)
{
    soap::Value v;
    v.scalar = scalar;
    return v;
}

// SMS gateway.

using namespace Human_Sms;

// The operation is passed as text, so the compiler does not notice when it stops matching the
// interface. The result is null if the answer carries no object, and take throws if the object is
// of another class.
cancelSmsResp* SmsServiceCaller::cancelSms(const cancelSmsReq* r)
{
    return take<cancelSmsResp>(caller_.invoke(TypeInfo<SmsService>(), QStringLiteral("cancelSms"), {arg(r)}));
}

getMoResp* SmsServiceCaller::getMo(const getMoReq* r)
{
    return take<getMoResp>(caller_.invoke(TypeInfo<SmsService>(), QStringLiteral("getMo"), {arg(r)}));
}

sendSmsResp* SmsServiceCaller::sendSms(const sendSmsReq* r)
{
    return take<sendSmsResp>(caller_.invoke(TypeInfo<SmsService>(), QStringLiteral("sendSms"), {arg(r)}));
}

sendSmsMultiResp SmsServiceCaller::sendSmsMulti(const sendSmsMultiReq* r)
{
    // The answer is an array, so it arrives in items and not in object, and take does not apply.
    // The returned list holds the same pointers in the same order, not copies.
    const soap::Value v = caller_.invoke(TypeInfo<SmsService>(), QStringLiteral("sendSmsMulti"), {arg(r)});
    sendSmsMultiResp out;
    for (TRemotable* item : v.items)
        out.push_back(dynamic_cast<sendSmsResponse2*>(item));
    return out;
}

getSmsStatusResp* SmsServiceCaller::getSmsStatus(const getStatusSmsReq* r)
{
    return take<getSmsStatusResp>(caller_.invoke(TypeInfo<SmsService>(), QStringLiteral("getSmsStatus"), {arg(r)}));
}

// Financing status.

FiStatus::FIResult* StatusPortTypeCaller::status(const FiStatus::FIHeader* header)
{
    return take<FiStatus::FIResult>(
        caller_.invoke(TypeInfo<FiStatus::StatusPortType>(), QStringLiteral("status"), {arg(header)}));
}

FiStatus::FIResult* StatusPortTypeCaller::getVersion(const FiStatus::FIHeader* header)
{
    return take<FiStatus::FIResult>(
        caller_.invoke(TypeInfo<FiStatus::StatusPortType>(), QStringLiteral("getVersion"), {arg(header)}));
}

// Financing sales.

namespace {

// T is the record class the operation is expected to answer with; it cannot be deduced and has to
// be named at each call. Arguments travel without names, so their order in the list must be that
// of the interface method's parameters.
template <class T>
T* callVenda(soap::RemoteCaller& caller, const char* operation, const QList<soap::Value>& arguments)
{
    return take<T>(caller.invoke(TypeInfo<FiVenda::VendaPortType>(), QString::fromLatin1(operation), arguments));
}

}  // namespace

FiVenda::FIResult* VendaPortTypeCaller::reabrirVenda(const FiVenda::FIHeader* header, int propostaID)
{
    return callVenda<FiVenda::FIResult>(caller_, "reabrirVenda", {arg(header), arg(propostaID)});
}

FiVenda::FIResult* VendaPortTypeCaller::faturaPedido(const FiVenda::FIHeader* header, int numeroPedidoDMS,
                                                     int numeroNotaFiscal, const QString& dataFaturamento)
{
    // The two numbers are both ints, so swapping them here would still compile; only the order
    // ties each to its parameter.
    return callVenda<FiVenda::FIResult>(
        caller_, "faturaPedido", {arg(header), arg(numeroPedidoDMS), arg(numeroNotaFiscal), arg(dataFaturamento)});
}

FiVenda::StatusVendaResult* VendaPortTypeCaller::statusVenda(const FiVenda::FIHeader* header, int numeroPedidoDMS)
{
    return callVenda<FiVenda::StatusVendaResult>(caller_, "statusVenda", {arg(header), arg(numeroPedidoDMS)});
}

FiVenda::FechamentoVendaResult* VendaPortTypeCaller::fechaVenda(const FiVenda::FIHeader* header, int numeroPedidoDMS)
{
    return callVenda<FiVenda::FechamentoVendaResult>(caller_, "fechaVenda", {arg(header), arg(numeroPedidoDMS)});
}

FiVenda::FIResult* VendaPortTypeCaller::fechaVendaConfirma(const FiVenda::FIHeader* header, int status,
                                                           const QString& mensagem, int propostaID,
                                                           int numeroPedidoDMS, const QString& chassi)
{
    // Three of the six values are ints and two are strings, so the compiler would accept several
    // wrong orders. Keep the list in step with the signature.
    return callVenda<FiVenda::FIResult>(caller_, "fechaVendaConfirma",
                                        {arg(header), arg(status), arg(mensagem), arg(propostaID),
                                         arg(numeroPedidoDMS), arg(chassi)});
}

FiVenda::FIResult* VendaPortTypeCaller::cancelaPedido(const FiVenda::FIHeader* header, int numeroPedidoDMS)
{
    return callVenda<FiVenda::FIResult>(caller_, "cancelaPedido", {arg(header), arg(numeroPedidoDMS)});
}

FiVenda::FIResult* VendaPortTypeCaller::iniciaVenda(const FiVenda::FIHeader* header, const FiVenda::VeiculoIn* veiculo,
                                                    const FiVenda::FichaCadastralPFIn* fichaPF,
                                                    const FiVenda::FichaCadastralPJIn* fichaPJ)
{
    // All four values are passed even when a pointer is null, so a missing form does not shift the
    // one after it.
    return callVenda<FiVenda::FIResult>(caller_, "iniciaVenda",
                                        {arg(header), arg(veiculo), arg(fichaPF), arg(fichaPJ)});
}

FiVenda::VendasAbertasResult* VendaPortTypeCaller::vendasEmAndamento(const FiVenda::FIHeader* header)
{
    return callVenda<FiVenda::VendasAbertasResult>(caller_, "vendasEmAndamento", {arg(header)});
}

FiVenda::FIResult* VendaPortTypeCaller::cancelaVenda(const FiVenda::FIHeader* header, int numeroPedidoDMS)
{
    return callVenda<FiVenda::FIResult>(caller_, "cancelaVenda", {arg(header), arg(numeroPedidoDMS)});
}

FiVenda::FIResult* VendaPortTypeCaller::cancelaFaturamento(const FiVenda::FIHeader* header, int numeroPedidoDMS,
                                                           int numeroNotaFiscal)
{
    return callVenda<FiVenda::FIResult>(caller_, "cancelaFaturamento",
                                        {arg(header), arg(numeroPedidoDMS), arg(numeroNotaFiscal)});
}

// Scheduling services.

namespace {

// Sends the texts in list order and returns the answer's scalar as text. An answer without a
// scalar gives an empty string, which looks the same as an empty reply.
QString callText(soap::RemoteCaller& caller, PTypeInfo intf, const char* operation, const QStringList& texts)
{
    QList<soap::Value> arguments;
    for (const QString& t : texts)
        arguments << arg(QVariant(t));
    return caller.invoke(intf, QString::fromLatin1(operation), arguments).scalar.toString();
}

}  // namespace

QString IZeltOssGMCaller::EnviaAgendamento(const QString& Parametros)
{
    return callText(caller_, TypeInfo<uIZeltOssGM::IZeltOssGM>(), "EnviaAgendamento", {Parametros});
}

QString IZeltOssGMCaller::EnviaConversaoOS(const QString& Parametros)
{
    return callText(caller_, TypeInfo<uIZeltOssGM::IZeltOssGM>(), "EnviaConversaoOS", {Parametros});
}

QString IZeltSOBVWCaller::IncluirAgendamento(const QString& Parametros, const QString& DadosAcesso)
{
    // Parametros goes first and DadosAcesso second, as in the other two-text operations below;
    // both are strings, so a swap would compile.
    return callText(caller_, TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "IncluirAgendamento", {Parametros, DadosAcesso});
}

QString IZeltSOBVWCaller::ConsultarAgendamento(const QString& Parametros, const QString& DadosAcesso)
{
    return callText(caller_, TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "ConsultarAgendamento", {Parametros, DadosAcesso});
}

QString IZeltSOBVWCaller::AlterarAgendamento(const QString& Parametros, const QString& DadosAcesso)
{
    return callText(caller_, TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "AlterarAgendamento", {Parametros, DadosAcesso});
}

QString IZeltSOBVWCaller::BloquearAgendamento(const QString& Parametros, const QString& DadosAcesso)
{
    return callText(caller_, TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "BloquearAgendamento", {Parametros, DadosAcesso});
}

QString IZeltSOBVWCaller::BuscarStatusSOB(const QString& Parametros)
{
    return callText(caller_, TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "BuscarStatusSOB", {Parametros});
}

QString IZeltSOBVWCaller::ConfirmarAgendamentoCriado(const QString& Parametros, const QString& DadosAcesso)
{
    return callText(caller_, TypeInfo<uIZeltSOBVW::IZeltSOBVW>(), "ConfirmarAgendamentoCriado",
                    {Parametros, DadosAcesso});
}

// The loopback fixture.

void LoopbackFixture::SetUp()
{
    // Comes before any call, because names and namespaces are looked up in the registry when
    // records are written. If listen returns 0, the fatal failure makes GoogleTest skip the test
    // body.
    services::registerOutsideServices();
    ASSERT_NE(standIn_.listen(), 0);
}

std::unique_ptr<soap::RemoteCaller> LoopbackFixture::callerFor(const QString& path)
{
    auto caller = std::make_unique<soap::RemoteCaller>(QUrl(standIn_.address(path)));
    caller->setSecretElements(kSecretElements);
    // The callback captures the fixture, so the caller must not outlive it. Each entry has the
    // direction on its first line and the body after it.
    caller->setTrace([this](const QString& direction, const QByteArray& body) {
        trace_ << direction + u'\n' + QString::fromUtf8(body);
    });
    return caller;
}

void LoopbackFixture::answer(const QString& path, const QString& goldenName, int status)
{
    // The golden file is read now, so a wrong name throws here and not during the call. Another
    // status lets a test answer with an HTTP error.
    standIn_.setAnswer(path, {status, golden(goldenName)});
}

void LoopbackFixture::expectLastRequest(const QString& goldenName, const QByteArray& soapAction)
{
    // Guards constLast, which must not be called on an empty list. The ASSERT leaves only this
    // method; the calling test goes on.
    ASSERT_FALSE(standIn_.requests().isEmpty());
    const server::SoapStandIn::Request& r = standIn_.requests().constLast();
    EXPECT_EQ(r.refusal, QString());
    EXPECT_EQ(r.soapAction, soapAction);
    // Both sides go through canonicalXml, so the golden file may use other prefixes or
    // indentation, but its elements must be in the order sent.
    EXPECT_EQ(canonicalXml(r.body), canonicalXml(golden(goldenName)));
}

}  // namespace servicestest
