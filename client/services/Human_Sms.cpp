/*
 * Defines the SMS gateway's message types, describes its five operations and enters them all in
 * the SOAP registries. Members sit in base records, many with a name ending in 2, and empty
 * subclasses of these stand for the message elements the operations exchange. StaticType ties each
 * operation to its request and response types, while registerDeclarations gives the types their
 * XML names. The two must agree: a type named in an operation also has to be registered.
 */
#include "client/services/Human_Sms.h"

#include "client/services/ServiceNamespaces.h"
#include "platform/soap/Registry.h"

namespace Human_Sms {

// Each line gives the class, its base and its member list. A list can serve several classes:
// HUMAN_SMS_CANCELSMSREQ2 also shapes getSmsStatusReq, and HUMAN_SMS_STATUS shapes both
// callbackMtReq and getSmsStatusResp2, so editing one changes all its users. The second block adds
// no members; cancelSmsReq, for instance, gets everything from cancelSmsReq2. Note that sendSmsReq
// derives from simpleSendSmsRequest2, not from sendSmsRequest2, and that getStatusSmsReq and its
// base getSmsStatusReq differ only in word order.
SOAP_RECORD_TYPE(cancelSmsReq2, TRemotable, HUMAN_SMS_CANCELSMSREQ2)
SOAP_RECORD_TYPE(InvalidRequestException, ERemotableException, HUMAN_SMS_MESSAGE)
SOAP_RECORD_TYPE(SmsServiceException, ERemotableException, HUMAN_SMS_MESSAGE)
SOAP_RECORD_TYPE(mo, TRemotable, HUMAN_SMS_MO)
SOAP_RECORD_TYPE(getMoReq2, TRemotable, HUMAN_SMS_GETMOREQ2)
SOAP_RECORD_TYPE(smsServiceResponse, TRemotable, HUMAN_SMS_SMSSERVICERESPONSE)
SOAP_RECORD_TYPE(cancelSmsResponse2, smsServiceResponse, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getMoResp2, smsServiceResponse, HUMAN_SMS_GETMORESP2)
SOAP_RECORD_TYPE(callbackMtReq, smsServiceResponse, HUMAN_SMS_STATUS)
SOAP_RECORD_TYPE(getSmsStatusResp2, smsServiceResponse, HUMAN_SMS_STATUS)
SOAP_RECORD_TYPE(getSmsStatusReq, TRemotable, HUMAN_SMS_CANCELSMSREQ2)
SOAP_RECORD_TYPE(SmsServiceException2, TRemotable, HUMAN_SMS_MESSAGE)
SOAP_RECORD_TYPE(InvalidRequestException2, TRemotable, HUMAN_SMS_MESSAGE)
SOAP_RECORD_TYPE(sendSmsResponse2, smsServiceResponse, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(simpleSendSmsRequest2, TRemotable, HUMAN_SMS_SIMPLESENDSMSREQUEST2)
SOAP_RECORD_TYPE(sendSmsRequest2, TRemotable, HUMAN_SMS_SENDSMSREQUEST2)
SOAP_RECORD_TYPE(sendSmsMultiReq2, TRemotable, HUMAN_SMS_SENDSMSMULTIREQ2)

SOAP_RECORD_TYPE(cancelSmsRequest, cancelSmsReq2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(cancelSmsReq, cancelSmsReq2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(moNotification, mo, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getMoReq, getMoReq2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getMoRequest, getMoReq2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(cancelSmsResponse, cancelSmsResponse2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(cancelSmsResp, cancelSmsResponse2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getMoResp, getMoResp2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(callbackMtRequest, callbackMtReq, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getSmsStatusResp, getSmsStatusResp2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getSmsStatusResponse, getSmsStatusResp2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getStatusSmsReq, getSmsStatusReq, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(getSmsStatusRequest, getSmsStatusReq, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(sendSmsResp, sendSmsResponse2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(sendSmsResponse, sendSmsResponse2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(simpleSendSmsRequest, simpleSendSmsRequest2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(sendSmsReq, simpleSendSmsRequest2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(sendSmsRequest, sendSmsRequest2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(sendSmsMultiReq, sendSmsMultiReq2, SOAP_NO_MEMBERS)
SOAP_RECORD_TYPE(sendSmsMultiRequest, sendSmsMultiReq2, SOAP_NO_MEMBERS)

PTypeInfo SmsService::StaticType()
{
    // Built once, on the first call. Each entry holds the operation's name, its parameters and its
    // return type; here every operation has a single parameter, named like its type. For
    // getSmsStatus that is getStatusSmsReq, with the words in the other order.
    static const soap::TypeDesc desc = soap::interfaceDesc(
        "SmsService", "{C694407E-ECFB-E112-3EC5-5220904C458A}",
        {
            {QStringLiteral("cancelSms"), {{QStringLiteral("cancelSmsReq"), TypeInfo<cancelSmsReq>()}},
             TypeInfo<cancelSmsResp>()},
            {QStringLiteral("getMo"), {{QStringLiteral("getMoReq"), TypeInfo<getMoReq>()}}, TypeInfo<getMoResp>()},
            {QStringLiteral("sendSms"), {{QStringLiteral("sendSmsReq"), TypeInfo<sendSmsReq>()}},
             TypeInfo<sendSmsResp>()},
            {QStringLiteral("sendSmsMulti"), {{QStringLiteral("sendSmsMultiReq"), TypeInfo<sendSmsMultiReq>()}},
             TypeInfo<sendSmsMultiResp>()},
            {QStringLiteral("getSmsStatus"), {{QStringLiteral("getStatusSmsReq"), TypeInfo<getStatusSmsReq>()}},
             TypeInfo<getSmsStatusResp>()},
        });
    // The pointer stays valid after the return because desc is static; a local without static
    // would leave it dangling.
    return &desc;
}

void registerDeclarations()
{
    const QString& ns = services::kSmsNamespace;
    // C++ members message_ and to_ carry an underscore that the XML names lack. These two options
    // map them back, and every record with such a member needs its own registration below.
    const QString message = QStringLiteral("[ExtName=\"message\"]");
    const QString to = QStringLiteral("[ExtName=\"to\"]");
    TInvokableClassRegistry* inv = InvRegistry();
    TRemotableClassRegistry* rem = RemClassRegistry();
    // The third argument is passed for the classes ending in 2, whose XML name differs from the
    // C++ one. XML Schema keeps types and elements in separate name spaces, so both may be called
    // cancelSmsReq; two C++ classes in one namespace may not.
    const auto cls = [&](PTypeInfo type, const QString& name, const QString& externalName = {}) {
        rem->RegisterXSClass(type, ns, name, externalName);
    };
    // Applied to the base records behind the operations' requests and responses, not to the empty
    // subclasses.
    const auto literal = [&](PTypeInfo type) { rem->RegisterSerializeOptions(type, xoLiteralParam); };

    // The interface is entered before the settings that refer to it. ioDocument and ioLiteral
    // together select document/literal messages, whose body follows the schema directly, without
    // SOAP encoding.
    inv->RegisterInterface(TypeInfo<SmsService>(), ns, QStringLiteral("UTF-8"), {}, {});
    inv->RegisterDefaultSOAPAction(TypeInfo<SmsService>(), {});
    inv->RegisterInvokeOptions(TypeInfo<SmsService>(), ioDocument);
    inv->RegisterInvokeOptions(TypeInfo<SmsService>(), ioLiteral);

    // These are not record classes, so they go in through RegisterXSInfo and not through cls.
    rem->RegisterXSInfo(TypeInfo<Array_Of_sendSmsRequest>(), ns, QStringLiteral("Array_Of_sendSmsRequest"));
    rem->RegisterXSInfo(TypeInfo<mos>(), ns, QStringLiteral("mos"));

    // The pattern of the groups below: base record with its XML name, literal mark, then the
    // element classes. Here cancelSmsReq2 and cancelSmsReq both end up with the XML name
    // cancelSmsReq.
    cls(TypeInfo<cancelSmsReq2>(), QStringLiteral("cancelSmsReq2"), QStringLiteral("cancelSmsReq"));
    literal(TypeInfo<cancelSmsReq2>());
    cls(TypeInfo<cancelSmsRequest>(), QStringLiteral("cancelSmsRequest"));
    cls(TypeInfo<cancelSmsReq>(), QStringLiteral("cancelSmsReq"));

    // These two derive from ERemotableException and so can be thrown; their namesakes ending in 2
    // are plain TRemotable data.
    cls(TypeInfo<InvalidRequestException>(), QStringLiteral("InvalidRequestException"));
    rem->RegisterExternalPropName(TypeInfo<InvalidRequestException>(), QStringLiteral("message_"), message);
    cls(TypeInfo<SmsServiceException>(), QStringLiteral("SmsServiceException"));
    rem->RegisterExternalPropName(TypeInfo<SmsServiceException>(), QStringLiteral("message_"), message);

    cls(TypeInfo<mo>(), QStringLiteral("mo"));
    cls(TypeInfo<moNotification>(), QStringLiteral("moNotification"));

    cls(TypeInfo<getMoReq2>(), QStringLiteral("getMoReq2"), QStringLiteral("getMoReq"));
    literal(TypeInfo<getMoReq2>());
    cls(TypeInfo<getMoReq>(), QStringLiteral("getMoReq"));
    cls(TypeInfo<getMoRequest>(), QStringLiteral("getMoRequest"));

    cls(TypeInfo<smsServiceResponse>(), QStringLiteral("smsServiceResponse"));

    cls(TypeInfo<cancelSmsResponse2>(), QStringLiteral("cancelSmsResponse2"), QStringLiteral("cancelSmsResponse"));
    literal(TypeInfo<cancelSmsResponse2>());
    cls(TypeInfo<cancelSmsResponse>(), QStringLiteral("cancelSmsResponse"));
    cls(TypeInfo<cancelSmsResp>(), QStringLiteral("cancelSmsResp"));

    cls(TypeInfo<getMoResp2>(), QStringLiteral("getMoResp2"), QStringLiteral("getMoResp"));
    // Names the items inside the array: two received messages travel as one mos element holding
    // two mo elements.
    rem->RegisterExternalPropName(TypeInfo<getMoResp2>(), QStringLiteral("mos"), QStringLiteral("[ArrayItemName=\"mo\"]"));
    literal(TypeInfo<getMoResp2>());
    cls(TypeInfo<getMoResp>(), QStringLiteral("getMoResp"));

    // Needs no 2, since its subclass is called callbackMtRequest and the names do not clash. No
    // operation uses it, so it has no literal mark.
    cls(TypeInfo<callbackMtReq>(), QStringLiteral("callbackMtReq"));

    cls(TypeInfo<getSmsStatusResp2>(), QStringLiteral("getSmsStatusResp2"), QStringLiteral("getSmsStatusResp"));
    literal(TypeInfo<getSmsStatusResp2>());
    cls(TypeInfo<getSmsStatusResp>(), QStringLiteral("getSmsStatusResp"));
    cls(TypeInfo<getSmsStatusResponse>(), QStringLiteral("getSmsStatusResponse"));

    // Also free of a clash, as both subclasses have other names, but it carries the literal mark
    // because getSmsStatus takes one of them.
    cls(TypeInfo<getSmsStatusReq>(), QStringLiteral("getSmsStatusReq"));
    literal(TypeInfo<getSmsStatusReq>());
    cls(TypeInfo<getStatusSmsReq>(), QStringLiteral("getStatusSmsReq"));
    cls(TypeInfo<getSmsStatusRequest>(), QStringLiteral("getSmsStatusRequest"));

    cls(TypeInfo<callbackMtRequest>(), QStringLiteral("callbackMtRequest"));

    // The data forms of the two exceptions, under the same XML names as the throwable classes.
    // Their message_ must be mapped again, since the mapping is made per type.
    cls(TypeInfo<SmsServiceException2>(), QStringLiteral("SmsServiceException2"), QStringLiteral("SmsServiceException"));
    rem->RegisterExternalPropName(TypeInfo<SmsServiceException2>(), QStringLiteral("message_"), message);
    cls(TypeInfo<InvalidRequestException2>(), QStringLiteral("InvalidRequestException2"),
        QStringLiteral("InvalidRequestException"));
    rem->RegisterExternalPropName(TypeInfo<InvalidRequestException2>(), QStringLiteral("message_"), message);

    cls(TypeInfo<sendSmsResponse2>(), QStringLiteral("sendSmsResponse2"), QStringLiteral("sendSmsResponse"));
    literal(TypeInfo<sendSmsResponse2>());
    cls(TypeInfo<sendSmsResp>(), QStringLiteral("sendSmsResp"));
    cls(TypeInfo<sendSmsResponse>(), QStringLiteral("sendSmsResponse"));

    rem->RegisterXSInfo(TypeInfo<callbackOption>(), ns, QStringLiteral("callbackOption"));

    cls(TypeInfo<simpleSendSmsRequest2>(), QStringLiteral("simpleSendSmsRequest2"),
        QStringLiteral("simpleSendSmsRequest"));
    // sendSmsRequest2 has a to_ of its own and gets the same mapping further down.
    rem->RegisterExternalPropName(TypeInfo<simpleSendSmsRequest2>(), QStringLiteral("to_"), to);
    literal(TypeInfo<simpleSendSmsRequest2>());
    cls(TypeInfo<simpleSendSmsRequest>(), QStringLiteral("simpleSendSmsRequest"));
    cls(TypeInfo<sendSmsReq>(), QStringLiteral("sendSmsReq"));

    // The result of sendSmsMulti is not registered as a class, unlike the other four results. The
    // literal mark goes on sendSmsMultiResponse, while the operation itself returns
    // sendSmsMultiResp.
    rem->RegisterXSInfo(TypeInfo<sendSmsMultiResponse>(), ns, QStringLiteral("sendSmsMultiResponse"));
    literal(TypeInfo<sendSmsMultiResponse>());
    rem->RegisterXSInfo(TypeInfo<sendSmsMultiResp>(), ns, QStringLiteral("sendSmsMultiResp"));

    // Has no literal mark: none of the operations takes this type or its subclass directly as its
    // parameter.
    cls(TypeInfo<sendSmsRequest2>(), QStringLiteral("sendSmsRequest2"), QStringLiteral("sendSmsRequest"));
    rem->RegisterExternalPropName(TypeInfo<sendSmsRequest2>(), QStringLiteral("to_"), to);
    cls(TypeInfo<sendSmsRequest>(), QStringLiteral("sendSmsRequest"));

    cls(TypeInfo<sendSmsMultiReq2>(), QStringLiteral("sendSmsMultiReq2"), QStringLiteral("sendSmsMultiReq"));
    literal(TypeInfo<sendSmsMultiReq2>());
    cls(TypeInfo<sendSmsMultiReq>(), QStringLiteral("sendSmsMultiReq"));
    cls(TypeInfo<sendSmsMultiRequest>(), QStringLiteral("sendSmsMultiRequest"));
}

}  // namespace Human_Sms
