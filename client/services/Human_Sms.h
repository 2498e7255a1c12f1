#pragma once
// The SMS gateway's SOAP interface `SmsService` and its messages, in document
// style with literal use: send one message or a batch, ask a message's status,
// cancel a message, fetch the messages received. Every member element is
// unqualified. The program registers these declarations and never calls the
// gateway.
#include "platform/soap/Invokable.h"
#include "platform/soap/SoapRecord.h"

namespace Human_Sms {

constexpr int kOptionalMember = soap::kOptional | soap::kUnqualified;
constexpr int kRequiredMember = soap::kUnqualified;
constexpr int kRequiredRun = soap::kUnbounded | soap::kUnqualified;

// The send request's choice of status callbacks.
enum class callbackOption { NONE, FINAL, ALL };
SOAP_ENUM_NAMES(callbackOption, QStringLiteral("NONE"), QStringLiteral("FINAL"), QStringLiteral("ALL"))

class mo;
class sendSmsRequest2;
class sendSmsResponse2;

SOAP_ARRAY(Array_Of_sendSmsRequest, sendSmsRequest2);
SOAP_ARRAY(mos, mo);
SOAP_ARRAY(sendSmsMultiResponse, sendSmsResponse2);
SOAP_ARRAY(sendSmsMultiResp, sendSmsResponse2);

#define HUMAN_SMS_CANCELSMSREQ2(OPT, REQ) REQ(QString, id, kRequiredMember)
class cancelSmsReq2 : public TRemotable {
    SOAP_LITERAL_RECORD(cancelSmsReq2, HUMAN_SMS_CANCELSMSREQ2)
};

#define HUMAN_SMS_MESSAGE(OPT, REQ) OPT(QString, message_, kOptionalMember)
class InvalidRequestException : public ERemotableException {
    SOAP_EXCEPTION(InvalidRequestException, HUMAN_SMS_MESSAGE)
};
class SmsServiceException : public ERemotableException {
    SOAP_EXCEPTION(SmsServiceException, HUMAN_SMS_MESSAGE)
};

#define HUMAN_SMS_MO(OPT, REQ)                           \
    OPT(qint64, id, kOptionalMember)                     \
    OPT(TXSDateTime*, dateReceived, kOptionalMember)     \
    OPT(QString, mobile, kOptionalMember)                \
    OPT(QString, body, kOptionalMember)                  \
    OPT(QString, shortcode, kOptionalMember)             \
    OPT(QString, mobileOperatorName, kOptionalMember)    \
    OPT(QString, mtId, kOptionalMember)
class mo : public TRemotable {
    SOAP_RECORD(mo, HUMAN_SMS_MO)
};

#define HUMAN_SMS_GETMOREQ2(OPT, REQ)                    \
    OPT(QString, id, kOptionalMember)                    \
    OPT(QString, mobile, kOptionalMember)                \
    OPT(TXSDateTime*, startPeriod, kOptionalMember)      \
    OPT(TXSDateTime*, endPeriod, kOptionalMember)
class getMoReq2 : public TRemotable {
    SOAP_LITERAL_RECORD(getMoReq2, HUMAN_SMS_GETMOREQ2)
};

#define HUMAN_SMS_SMSSERVICERESPONSE(OPT, REQ)           \
    OPT(QString, status, kOptionalMember)                \
    OPT(QString, statusMessage, kOptionalMember)         \
    OPT(QString, statusDetail, kOptionalMember)          \
    OPT(QString, statusDetailMessage, kOptionalMember)
class smsServiceResponse : public TRemotable {
    SOAP_RECORD(smsServiceResponse, HUMAN_SMS_SMSSERVICERESPONSE)
};

class cancelSmsResponse2 : public smsServiceResponse {
    SOAP_LITERAL_RECORD(cancelSmsResponse2, SOAP_NO_MEMBERS)
};

#define HUMAN_SMS_GETMORESP2(OPT, REQ) OPT(Human_Sms::mos, mos, kOptionalMember)
class getMoResp2 : public smsServiceResponse {
    SOAP_LITERAL_RECORD(getMoResp2, HUMAN_SMS_GETMORESP2)
};

#define HUMAN_SMS_STATUS(OPT, REQ)                       \
    OPT(QString, id, kOptionalMember)                    \
    OPT(TXSDateTime*, received, kOptionalMember)         \
    OPT(QString, shortcode, kOptionalMember)             \
    OPT(QString, mobileOperatorName, kOptionalMember)
class callbackMtReq : public smsServiceResponse {
    SOAP_RECORD(callbackMtReq, HUMAN_SMS_STATUS)
};
class getSmsStatusResp2 : public smsServiceResponse {
    SOAP_LITERAL_RECORD(getSmsStatusResp2, HUMAN_SMS_STATUS)
};

class getSmsStatusReq : public TRemotable {
    SOAP_LITERAL_RECORD(getSmsStatusReq, HUMAN_SMS_CANCELSMSREQ2)
};

class SmsServiceException2 : public TRemotable {
    SOAP_RECORD(SmsServiceException2, HUMAN_SMS_MESSAGE)
};
class InvalidRequestException2 : public TRemotable {
    SOAP_RECORD(InvalidRequestException2, HUMAN_SMS_MESSAGE)
};

class sendSmsResponse2 : public smsServiceResponse {
    SOAP_LITERAL_RECORD(sendSmsResponse2, SOAP_NO_MEMBERS)
};

// The members of a send request before and after `aggregate`, which only the
// single send carries.
#define HUMAN_SMS_SEND_HEAD(OPT, REQ)                    \
    OPT(QString, from, kOptionalMember)                  \
    REQ(QString, to_, kRequiredMember)                   \
    REQ(QString, msg, kRequiredMember)                   \
    OPT(QString, id, kOptionalMember)                    \
    OPT(TXSDateTime*, schedule, kOptionalMember)         \
    OPT(TXSDateTime*, expiryDate, kOptionalMember)       \
    OPT(int, timeToLive, kOptionalMember)                \
    OPT(Human_Sms::callbackOption, callbackOption, kOptionalMember)
#define HUMAN_SMS_SIMPLESENDSMSREQUEST2(OPT, REQ)        \
    HUMAN_SMS_SEND_HEAD(OPT, REQ)                        \
    OPT(int, aggregate, kOptionalMember)                 \
    OPT(qint8, dataCoding, kOptionalMember)
#define HUMAN_SMS_SENDSMSREQUEST2(OPT, REQ)              \
    HUMAN_SMS_SEND_HEAD(OPT, REQ)                        \
    OPT(qint8, dataCoding, kOptionalMember)
class simpleSendSmsRequest2 : public TRemotable {
    SOAP_LITERAL_RECORD(simpleSendSmsRequest2, HUMAN_SMS_SIMPLESENDSMSREQUEST2)
};
class sendSmsRequest2 : public TRemotable {
    SOAP_RECORD(sendSmsRequest2, HUMAN_SMS_SENDSMSREQUEST2)
};

#define HUMAN_SMS_SENDSMSMULTIREQ2(OPT, REQ)             \
    OPT(int, aggregate, kOptionalMember)                 \
    REQ(Array_Of_sendSmsRequest, sendSmsReq, kRequiredRun)
class sendSmsMultiReq2 : public TRemotable {
    SOAP_LITERAL_RECORD(sendSmsMultiReq2, HUMAN_SMS_SENDSMSMULTIREQ2)
};

// Element classes: the record classes under the names the messages use.
#define HUMAN_SMS_ELEMENT(Class, Record)                  \
    class Class : public Record {                         \
        SOAP_RECORD(Class, SOAP_NO_MEMBERS)               \
    }
HUMAN_SMS_ELEMENT(cancelSmsRequest, cancelSmsReq2);
HUMAN_SMS_ELEMENT(cancelSmsReq, cancelSmsReq2);
HUMAN_SMS_ELEMENT(moNotification, mo);
HUMAN_SMS_ELEMENT(getMoReq, getMoReq2);
HUMAN_SMS_ELEMENT(getMoRequest, getMoReq2);
HUMAN_SMS_ELEMENT(cancelSmsResponse, cancelSmsResponse2);
HUMAN_SMS_ELEMENT(cancelSmsResp, cancelSmsResponse2);
HUMAN_SMS_ELEMENT(getMoResp, getMoResp2);
HUMAN_SMS_ELEMENT(callbackMtRequest, callbackMtReq);
HUMAN_SMS_ELEMENT(getSmsStatusResp, getSmsStatusResp2);
HUMAN_SMS_ELEMENT(getSmsStatusResponse, getSmsStatusResp2);
HUMAN_SMS_ELEMENT(getStatusSmsReq, getSmsStatusReq);
HUMAN_SMS_ELEMENT(getSmsStatusRequest, getSmsStatusReq);
HUMAN_SMS_ELEMENT(sendSmsResp, sendSmsResponse2);
HUMAN_SMS_ELEMENT(sendSmsResponse, sendSmsResponse2);
HUMAN_SMS_ELEMENT(simpleSendSmsRequest, simpleSendSmsRequest2);
HUMAN_SMS_ELEMENT(sendSmsReq, simpleSendSmsRequest2);
HUMAN_SMS_ELEMENT(sendSmsRequest, sendSmsRequest2);
HUMAN_SMS_ELEMENT(sendSmsMultiReq, sendSmsMultiReq2);
HUMAN_SMS_ELEMENT(sendSmsMultiRequest, sendSmsMultiReq2);

// The gateway's operations. Results belong to the caller (an array result's
// items too).
class SmsService : public IInvokable {
public:
    static PTypeInfo StaticType();  // {C694407E-ECFB-E112-3EC5-5220904C458A}
    virtual cancelSmsResp* cancelSms(const cancelSmsReq* cancelSmsReq) = 0;
    virtual getMoResp* getMo(const getMoReq* getMoReq) = 0;
    virtual sendSmsResp* sendSms(const sendSmsReq* sendSmsReq) = 0;
    virtual sendSmsMultiResp sendSmsMulti(const sendSmsMultiReq* sendSmsMultiReq) = 0;
    virtual getSmsStatusResp* getSmsStatus(const getStatusSmsReq* getStatusSmsReq) = 0;
};

// Registers the interface and the types with the SOAP registries (start-up).
void registerDeclarations();

}  // namespace Human_Sms
