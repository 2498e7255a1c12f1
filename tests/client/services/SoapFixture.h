#pragma once
// Shared pieces of the tests of the outside-service declarations: the XML
// comparison by namespace URI, the golden envelopes, callers that implement the
// interfaces over the SOAP runtime, and the loopback stand-in.
#include "client/services/FiStatus.h"
#include "client/services/FiVenda.h"
#include "client/services/Human_Sms.h"
#include "client/services/uIZeltOssGM.h"
#include "client/services/uIZeltSOBVW.h"
#include "platform/soap/RemoteCaller.h"
#include "server/web/SoapStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace servicestest {

// One line per element ("{uri}local", its attributes but the namespace
// declarations, xsi:type values resolved to "{uri}local") and per non-blank
// text, indented by depth: two messages that differ only in prefixes or
// layout give the same text.
QString canonicalXml(const QByteArray& xml);
// The bytes of tests/client/services/golden/<name>.
QByteArray golden(const QString& name);
// The local names of the children of the document's root element.
QStringList childNames(const QByteArray& xml);
// A record written as its own XML element (SOAP encoding unless literal).
QByteArray recordXml(const TRemotable& record, bool encoded);

soap::Value arg(const TRemotable* object);
soap::Value arg(const QVariant& scalar);

template <class T>
T* take(const soap::Value& value)
{
    if (!value.object)
        return nullptr;
    T* typed = dynamic_cast<T*>(value.object);
    if (!typed) {
        delete value.object;
        throw Exception(QStringLiteral("resultado de classe inesperada"));
    }
    return typed;
}

class SmsServiceCaller : public Human_Sms::SmsService {
public:
    explicit SmsServiceCaller(soap::RemoteCaller& caller) : caller_(caller) {}
    Human_Sms::cancelSmsResp* cancelSms(const Human_Sms::cancelSmsReq* r) override;
    Human_Sms::getMoResp* getMo(const Human_Sms::getMoReq* r) override;
    Human_Sms::sendSmsResp* sendSms(const Human_Sms::sendSmsReq* r) override;
    Human_Sms::sendSmsMultiResp sendSmsMulti(const Human_Sms::sendSmsMultiReq* r) override;
    Human_Sms::getSmsStatusResp* getSmsStatus(const Human_Sms::getStatusSmsReq* r) override;

private:
    soap::RemoteCaller& caller_;
};

class StatusPortTypeCaller : public FiStatus::StatusPortType {
public:
    explicit StatusPortTypeCaller(soap::RemoteCaller& caller) : caller_(caller) {}
    FiStatus::FIResult* status(const FiStatus::FIHeader* header) override;
    FiStatus::FIResult* getVersion(const FiStatus::FIHeader* header) override;

private:
    soap::RemoteCaller& caller_;
};

class VendaPortTypeCaller : public FiVenda::VendaPortType {
public:
    explicit VendaPortTypeCaller(soap::RemoteCaller& caller) : caller_(caller) {}
    FiVenda::FIResult* reabrirVenda(const FiVenda::FIHeader* header, int propostaID) override;
    FiVenda::FIResult* faturaPedido(const FiVenda::FIHeader* header, int numeroPedidoDMS, int numeroNotaFiscal,
                                    const QString& dataFaturamento) override;
    FiVenda::StatusVendaResult* statusVenda(const FiVenda::FIHeader* header, int numeroPedidoDMS) override;
    FiVenda::FechamentoVendaResult* fechaVenda(const FiVenda::FIHeader* header, int numeroPedidoDMS) override;
    FiVenda::FIResult* fechaVendaConfirma(const FiVenda::FIHeader* header, int status, const QString& mensagem,
                                          int propostaID, int numeroPedidoDMS, const QString& chassi) override;
    FiVenda::FIResult* cancelaPedido(const FiVenda::FIHeader* header, int numeroPedidoDMS) override;
    FiVenda::FIResult* iniciaVenda(const FiVenda::FIHeader* header, const FiVenda::VeiculoIn* veiculo,
                                   const FiVenda::FichaCadastralPFIn* fichaPF,
                                   const FiVenda::FichaCadastralPJIn* fichaPJ) override;
    FiVenda::VendasAbertasResult* vendasEmAndamento(const FiVenda::FIHeader* header) override;
    FiVenda::FIResult* cancelaVenda(const FiVenda::FIHeader* header, int numeroPedidoDMS) override;
    FiVenda::FIResult* cancelaFaturamento(const FiVenda::FIHeader* header, int numeroPedidoDMS,
                                          int numeroNotaFiscal) override;

private:
    soap::RemoteCaller& caller_;
};

class IZeltOssGMCaller : public uIZeltOssGM::IZeltOssGM {
public:
    explicit IZeltOssGMCaller(soap::RemoteCaller& caller) : caller_(caller) {}
    QString EnviaAgendamento(const QString& Parametros) override;
    QString EnviaConversaoOS(const QString& Parametros) override;

private:
    soap::RemoteCaller& caller_;
};

class IZeltSOBVWCaller : public uIZeltSOBVW::IZeltSOBVW {
public:
    explicit IZeltSOBVWCaller(soap::RemoteCaller& caller) : caller_(caller) {}
    QString IncluirAgendamento(const QString& Parametros, const QString& DadosAcesso) override;
    QString ConsultarAgendamento(const QString& Parametros, const QString& DadosAcesso) override;
    QString AlterarAgendamento(const QString& Parametros, const QString& DadosAcesso) override;
    QString BloquearAgendamento(const QString& Parametros, const QString& DadosAcesso) override;
    QString BuscarStatusSOB(const QString& Parametros) override;
    QString ConfirmarAgendamentoCriado(const QString& Parametros, const QString& DadosAcesso) override;

private:
    soap::RemoteCaller& caller_;
};

// The stand-in on a free loopback port with one path per service, and a
// caller for each path that traces what it sends and receives.
class LoopbackFixture : public ::testing::Test {
protected:
    void SetUp() override;
    std::unique_ptr<soap::RemoteCaller> callerFor(const QString& path);
    // Sets the answer of a path from a golden file.
    void answer(const QString& path, const QString& goldenName, int status = 200);
    // The last request the stand-in kept, compared with a golden envelope.
    void expectLastRequest(const QString& goldenName, const QByteArray& soapAction);

    server::SoapStandIn standIn_;
    QStringList trace_;
};

inline const QStringList kSecretElements{QStringLiteral("dmsKey"), QStringLiteral("key"),
                                         QStringLiteral("DadosAcesso")};

}  // namespace servicestest
