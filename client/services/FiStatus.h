#pragma once
// The financing company's status service `StatusPortType`, with the header
// record every operation of the company's services takes and the result record
// they return. Document style with SOAP encoding. The program registers these
// declarations and never calls the service.
#include "platform/soap/Invokable.h"
#include "platform/soap/SoapRecord.h"

namespace FiStatus {

constexpr int kOptionalNillable = soap::kOptional | soap::kNillable;

#define FISTATUS_FIHEADER(OPT, REQ)             \
    OPT(QString, dmsKey, kOptionalNillable)     \
    OPT(QString, idLoja, kOptionalNillable)     \
    OPT(QString, key, kOptionalNillable)
class FIHeader : public TRemotable {
    SOAP_RECORD(FIHeader, FISTATUS_FIHEADER)
};

#define FISTATUS_FIRESULT(OPT, REQ)             \
    OPT(QString, message_, kOptionalNillable)   \
    OPT(int, statusCode, soap::kOptional)
class FIResult : public TRemotable {
    SOAP_RECORD(FIResult, FISTATUS_FIRESULT)
};

// Results belong to the caller.
class StatusPortType : public IInvokable {
public:
    static PTypeInfo StaticType();  // {06AB66CB-EDDC-1600-864A-C0E0299FCE05}
    virtual FIResult* status(const FIHeader* header) = 0;
    virtual FIResult* getVersion(const FIHeader* header) = 0;
};

// Registers the interface and the types with the SOAP registries (start-up).
void registerDeclarations();

}  // namespace FiStatus
