#pragma once
// The XML namespaces of the outside services whose SOAP declarations the
// program registers. The real hosts of the SMS gateway and of the financing
// company are theirs and not known here: these values stand under the reserved
// ".invalid" domain, with the paths the services' schemas give.
#include <QString>

namespace services {

// The SMS gateway: interface and every type.
inline const QString kSmsNamespace = QStringLiteral("http://api.sms-gateway.example.invalid/services/soap/v1/sms");

// The financing company: its service namespace (both interfaces) and the four
// schema namespaces of its messages.
inline const QString kFinanciamentoNamespace = QStringLiteral("http://financeira.example.invalid");
inline const QString kFinanciamentoHeaderNamespace = QStringLiteral("http://header.financeira.example.invalid/xsd");
inline const QString kFinanciamentoResultNamespace = QStringLiteral("http://result.financeira.example.invalid/xsd");
inline const QString kFinanciamentoInputNamespace = QStringLiteral("http://input.financeira.example.invalid/xsd");
inline const QString kFinanciamentoOutputNamespace = QStringLiteral("http://output.financeira.example.invalid/xsd");

// The automakers' scheduling services.
inline const QString kZeltOssGMNamespace = QStringLiteral("urn:ZeltOssGMIntf-IZeltOssGM");
inline const QString kZeltSOBVWNamespace = QStringLiteral("urn:ZeltSOBVWIntf-IZeltSOBVW");

}  // namespace services
