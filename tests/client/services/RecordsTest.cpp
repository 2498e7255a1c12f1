// The record classes of the SMS gateway and the financing services: every one
// round-trips through its XML, optional members appear only once assigned, and
// owners free what they hold.
#include "client/services/OutsideServices.h"
#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Envelope.h"
#include "platform/soap/Registry.h"
#include "tests/client/services/SoapFixture.h"
#include "tests/client/utils/ImprimeQString.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace servicestest {
namespace {

using namespace Human_Sms;

// Selects the wire style by the class's registered namespace: literal for the SMS one, SOAP
// encoding for the rest. The round-trip test passes the negated result to recordXml.
bool isLiteralUse(PTypeInfo type) { return RemClassRegistry()->xmlNamespace(type) == services::kSmsNamespace; }

// Fills every member of a record with a value of its type; nested records and
// array items are filled the same way, two levels down.
void fill(TRemotable& record, int depth)
{
    // Counts members from 1, so that two members of the same kind get different values, for
    // example -1000 and -2000 for ints in the first two places. A value read into the wrong member
    // then changes the rewritten XML.
    int n = 0;
    for (const soap::MemberInfo* m : record.remotableType()->allMembers()) {
        ++n;
        switch (m->type->kind) {
        // The angle brackets and ampersand have to be escaped and the cedilla needs a correct text
        // encoding, so a slip in either shows up in the round trip.
        case soap::Kind::String: m->set(record, QStringLiteral("%1 <%2> & ç").arg(m->name).arg(n)); break;
        case soap::Kind::Int: m->set(record, -1000 * n); break;
        // The first member gets bit 33, which is already lost if the value passes through 32 bits.
        // The shift stays within the positive range up to the thirtieth member, where it is 62.
        case soap::Kind::Long: m->set(record, qint64(1) << (32 + n)); break;
        case soap::Kind::Byte: m->set(record, QVariant::fromValue(qint8(-n))); break;
        // Takes the last ordinal, so an enum with four names is set to 3. Zero would look the same
        // as a value that was never read.
        case soap::Kind::Enum: m->set(record, int(m->type->enumNames.size() - 1)); break;
        case soap::Kind::DateTime:
            // A leap day one second before midnight at -03:00 is already 1 March, 02:59:59, in
            // UTC. Losing the offset or converting the time therefore changes the text, and n adds
            // distinct milliseconds.
            m->setObject(record, new TXSDateTime(QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, n),
                                                           Qt::OffsetFromUTC, -3 * 3600)));
            break;
        case soap::Kind::Record: {
            TRemotable* nested = m->type->create();
            // The depth ends the recursion, also for a type that contains itself. Starting from 2,
            // the record and two levels below it are filled, and the objects under those are
            // attached with nothing assigned.
            if (depth > 0)
                fill(*nested, depth - 1);
            m->setObject(record, nested);
            break;
        }
        case soap::Kind::Array: {
            // Two items, so that a reader keeping only one of a repeated element would give
            // different XML.
            QList<TRemotable*> items{m->type->item->create(), m->type->item->create()};
            if (depth > 0)
                for (TRemotable* item : items)
                    fill(*item, depth - 1);
            m->setItems(record, items);
            break;
        }
        // FAIL returns from this call only, which is why fill returns void; an enclosing fill
        // carries on with its next member.
        default: FAIL() << "unexpected member kind";
        }
    }
}

// Moves to the root element and lets readMembers fill a fresh record from its children. The record
// is owned before reading starts, so an exception on the way frees it. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<TRemotable> readBack(PTypeInfo type, const QByteArray& xml)
{
    QXmlStreamReader in(xml);
    EXPECT_TRUE(soap::nextChild(in));
    std::unique_ptr<TRemotable> record(type->create());
    soap::readMembers(in, *record);
    return record;
}

std::vector<PTypeInfo> recordClasses()
{
    // Has to run before the registry is walked or asked for names. Each test makes this call
    // itself, so any of them can run alone.
    services::registerOutsideServices();
    std::vector<PTypeInfo> classes;
    for (const soap::TypeEntry* e : RemClassRegistry()->entries())
        if (e->type->kind == soap::Kind::Record)
            classes.push_back(e->type);
    return classes;
}

bool hasElement(const QByteArray& xml, const QString& name)
{
    // Accepts an optional prefix and requires a space, slash or closing bracket after the name:
    // "id" matches <id>, <x:id> and <id/>, but not <idade>. The search covers the whole text,
    // nested records included.
    return QString::fromUtf8(xml).contains(QRegularExpression(QStringLiteral("<(\\w+:)?%1[ />]").arg(name)));
}

TEST(RecordsTest, EveryRecordClassRoundTripsWithAllMembersAndWithNone)
{
    const long before = TRemotable::liveCount();
    const std::vector<PTypeInfo> classes = recordClasses();
    // With an empty list the loop below would pass without testing anything.
    ASSERT_FALSE(classes.empty());
    for (PTypeInfo type : classes) {
        SCOPED_TRACE(type->name.toStdString());
        const bool encoded = !isLiteralUse(type);

        std::unique_ptr<TRemotable> full(type->create());
        fill(*full, 2);
        // Presence is checked on the first XML because the round trip alone cannot show a member
        // the writer drops: it would be absent from both sides.
        const QByteArray fullXml = recordXml(*full, encoded);
        for (const soap::MemberInfo* m : type->allMembers())
            EXPECT_TRUE(hasElement(fullXml, RemClassRegistry()->memberXmlName(type, m->name))) << m->name.toStdString();
        EXPECT_EQ(canonicalXml(recordXml(*readBack(type, fullXml), encoded)), canonicalXml(fullXml));

        std::unique_ptr<TRemotable> empty(type->create());
        const QByteArray emptyXml = recordXml(*empty, encoded);
        // A required run of elements with no item has nothing to write.
        for (const soap::MemberInfo* m : type->allMembers())
            EXPECT_EQ(hasElement(emptyXml, RemClassRegistry()->memberXmlName(type, m->name)),
                      !m->has(soap::kOptional) && !m->has(soap::kUnbounded))
                << m->name.toStdString();
        // Reading a message without the optional members must leave them unassigned; otherwise the
        // second writing would add them.
        EXPECT_EQ(canonicalXml(recordXml(*readBack(type, emptyXml), encoded)), canonicalXml(emptyXml));
    }
    EXPECT_EQ(TRemotable::liveCount(), before);
}

// Which members a record writes: the required ones always, an optional one once
// assigned, whatever the value.
TEST(RecordsTest, OptionalMembersAreWrittenOnceAssignedAndRequiredOnesAlways)
{
    services::registerOutsideServices();
    simpleSendSmsRequest2 single;
    EXPECT_EQ(childNames(recordXml(single, false)), QStringList({"to", "msg"}));
    // The values are a null string and zeros on purpose: assignment decides, not content. The
    // calls also set aggregate before callbackOption, while the expected list has them the other
    // way round, so the written order does not follow the setters.
    single.Setfrom(QString());
    single.SettimeToLive(0);
    single.Setaggregate(0);
    single.SetcallbackOption(callbackOption::NONE);
    EXPECT_EQ(childNames(recordXml(single, false)),
              QStringList({"from", "to", "msg", "timeToLive", "callbackOption", "aggregate"}));
    EXPECT_TRUE(recordXml(single, false).contains("<aggregate>0</aggregate>"));

    // The array member has no wrapper element: each item is written directly under the record with
    // the member's name. The batch frees both items.
    sendSmsMultiReq2 batch;
    batch.SetsendSmsReq({new sendSmsRequest2, new sendSmsRequest2});
    EXPECT_EQ(childNames(recordXml(batch, false)), QStringList({"sendSmsReq", "sendSmsReq"}));

    EXPECT_EQ(childNames(recordXml(cancelSmsReq2(), false)), QStringList({"id"}));
    EXPECT_EQ(childNames(recordXml(getSmsStatusReq(), false)), QStringList({"id"}));

    FiStatus::FIResult result;
    EXPECT_EQ(childNames(recordXml(result, true)), QStringList());
    // The trailing underscore belongs to the C++ name only; the element is "message".
    result.Setmessage_(QString());
    EXPECT_EQ(childNames(recordXml(result, true)), QStringList({"message"}));
    result.SetstatusCode(0);
    EXPECT_EQ(childNames(recordXml(result, true)), QStringList({"message", "statusCode"}));
    InvalidRequestException2 invalid;
    invalid.Setmessage_(QStringLiteral("x"));
    EXPECT_EQ(childNames(recordXml(invalid, false)), QStringList({"message"}));

    FiVenda::StatusVendaResult status;
    status.SetstatusVenda(0);
    EXPECT_EQ(childNames(recordXml(status, true)), QStringList({"statusVenda"}));

    FiVenda::VeiculoIn veiculo;
    veiculo.Setchassi(QString());
    veiculo.SetanoModelo(0);
    EXPECT_EQ(childNames(recordXml(veiculo, true)), QStringList({"anoModelo", "chassi"}));
}

TEST(RecordsTest, ElementClassesHaveTheirRecordsMembersAndLiteralOption)
{
    services::registerOutsideServices();
    const std::pair<PTypeInfo, PTypeInfo> pares[] = {
        {TypeInfo<sendSmsReq>(), TypeInfo<simpleSendSmsRequest2>()},
        {TypeInfo<getMoResp>(), TypeInfo<getMoResp2>()},
        {TypeInfo<cancelSmsResp>(), TypeInfo<cancelSmsResponse2>()},
        {TypeInfo<moNotification>(), TypeInfo<mo>()},
        {TypeInfo<callbackMtRequest>(), TypeInfo<callbackMtReq>()},
    };
    for (const auto& [element, record] : pares) {
        SCOPED_TRACE(element->name.toStdString());
        // The lists hold MemberInfo pointers, so they are equal only when both classes share the
        // same descriptions in the same order; equal names would not be enough.
        EXPECT_EQ(element->allMembers(), record->allMembers());
        std::unique_ptr<TRemotable> e(element->create()), r(record->create());
        EXPECT_EQ(e->SerializationOptions(), r->SerializationOptions());
    }
    // The loop only shows that each pair agrees. These lines fix the actual values, and through
    // its pair the 0 of mo also holds for moNotification.
    EXPECT_EQ(std::unique_ptr<TRemotable>(TypeInfo<sendSmsReq>()->create())->SerializationOptions(), xoLiteralParam);
    EXPECT_EQ(std::unique_ptr<TRemotable>(TypeInfo<mo>()->create())->SerializationOptions(), 0u);
    EXPECT_EQ(std::unique_ptr<TRemotable>(TypeInfo<FiVenda::VeiculoIn>()->create())->SerializationOptions(), 0u);
}

TEST(RecordsTest, OwnersFreeTheirDatesRecordsAndArrays)
{
    services::registerOutsideServices();
    const long before = TRemotable::liveCount();
    {
        auto batch = std::make_unique<sendSmsMultiReq2>();
        Array_Of_sendSmsRequest requests;
        for (int i = 0; i < 3; ++i) {
            auto* r = new sendSmsRequest2;
            r->Setschedule(new TXSDateTime);
            r->SetexpiryDate(new TXSDateTime);
            requests.push_back(r);
        }
        batch->SetsendSmsReq(requests);
        // One batch plus three requests with two dates each makes 10 objects. The local list still
        // holds the request pointers but does not own them; the batch does.
        EXPECT_EQ(TRemotable::liveCount(), before + 1 + 3 * 3);
    }
    EXPECT_EQ(TRemotable::liveCount(), before);

    {
        const soap::Value answer =
            soap::readResponse(TypeInfo<SmsService>(), QStringLiteral("getMo"), golden("sms-getMo-response.xml"));
        // The answer keeps its pointer without freeing it, so the unique_ptr is the sole owner of
        // the response and everything below it.
        std::unique_ptr<getMoResp> resp(take<getMoResp>(answer));
        ASSERT_EQ(resp->mos().size(), 2u);
        EXPECT_EQ(TRemotable::liveCount(), before + 1 + 2 * 2);  // the response, each mo and its date
    }
    EXPECT_EQ(TRemotable::liveCount(), before);

    {
        const soap::Value answer = soap::readResponse(TypeInfo<FiVenda::VendaPortType>(), QStringLiteral("fechaVenda"),
                                                      golden("fin-fechaVenda-response.xml"));
        std::unique_ptr<FiVenda::FechamentoVendaResult> result(take<FiVenda::FechamentoVendaResult>(answer));
        ASSERT_EQ(result->vendas().size(), 2u);
        // The result; the natural person's sale with its form, spouse, business
        // address, two addresses, two references, incidence, two added items,
        // revenue and proposal (13); the legal entity's with its form, address,
        // two suppliers and reference (6).
        EXPECT_EQ(TRemotable::liveCount(), before + 1 + 13 + 6);
    }
    EXPECT_EQ(TRemotable::liveCount(), before);
}

}  // namespace
}  // namespace servicestest
