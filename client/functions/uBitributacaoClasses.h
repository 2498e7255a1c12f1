#pragma once
// The transfer objects of the web API's double-taxation routes: requests for
// an invoice and for a workshop item, one entry of a part (a row of
// PEC_PECA_DUAS_TRIBUTACOES), an invoice whose processing is pending, a
// route's answer, the error the client keeps of a failed call, and the
// filters of the web front end's movement query.
//
// Each object's JSON has one member per field, named and ordered as declared:
// whole numbers and doubles as JSON numbers (a whole double as an integer),
// texts as strings, booleans as true/false, lists as arrays of objects. A
// date-time travels as ISO 8601 text, "yyyy-mm-ddThh:nn:ss.zzz" in local time
// with no zone (0, "no date", is 1899-12-30T00:00:00.000); reading also takes
// a day count. Reading fills the members it finds and leaves the others as
// they were, so an answer without "Codigo" keeps the default 1.
#include <QList>
#include <QString>

#include "client/utils/uObjetoJson.h"
#include "platform/data/DateTime.h"

// Request for one invoice.
class TNFRequest_bitributacao {
public:
    int Empresa = 0;
    int Revenda = 0;
    double NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    int Contador = 0;
    QString TipoAtendimento;  // "A", "O" or "P"
    QString StatusBitributacao;
    TDateTime DataEmissaoInicio = 0;
    TDateTime DataEmissaoFim = 0;

    TJson ToJson() const;
    void FromJson(const TJson& j);
};

// One entry of a part (one entry-invoice item) with the balance left of it.
class TPecPecaDuasTributacoes {
public:
    int Empresa = 0;
    int Revenda = 0;
    int ItemEstoque = 0;
    QString ItemEstoquePublico;
    TDateTime DataHoraEntradaSaida = 0;
    QString OperacaoEntradaSaida;  // "E" entry
    QString TipoOperacao;
    TDateTime DataHoraDocumento = 0;
    int NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    int Contador = 0;
    int OrdemItemNf = 0;
    QString CodigoFci;
    QString NfeChaveAcesso;
    double AliquotaIcms = 0;
    double AliquotaIcmsRetido = 0;
    int CodigoTributacaoItem = 0;
    int CodigoFiscalOperacao = 0;
    double QuantidadeNota = 0;
    double QuantidadeSaldo = 0;
    QString Status;  // "F" on the entries the balance query takes

    TJson ToJson() const;
    void FromJson(const TJson& j);
};

// An invoice whose double-taxation processing is pending.
class TNotasPendentes {
public:
    int Empresa = 0;
    int Revenda = 0;
    int NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    int Contador = 0;
    TDateTime DataEntradaSaida = 0;
    QString TipoAtendimento;
    QString TipoNota;
    QString SubTipoTransacao;
    QString StatusBitributacao;

    TJson ToJson() const;
    void FromJson(const TJson& j);
};

// The answer of a route; Codigo 0 means success.
class TRetornoBitributacao {
public:
    int Codigo = 1;
    QString Mensagem;
    QList<TPecPecaDuasTributacoes> ItensNota;
    QList<TPecPecaDuasTributacoes> ItensNotaEntradaReferenciada;
    bool PermiteCancelarExcluirNota = false;
    QList<TPecPecaDuasTributacoes> ItensComMovimentacao;
    QList<TNotasPendentes> NotasPendentes;

    TJson ToJson() const;
    void FromJson(const TJson& j);
    // Fills the object from an answer's text; raises Exception (Portuguese
    // message) when the text is not a JSON object.
    void FromJsonText(const QString& texto);
};

// Request for one workshop item: "O" a workshop order (NroDocumento is the
// order), anything else a budget (NroDocumento is the budget).
class TNFRequest_Bitrib_Oficina {
public:
    int Empresa = 0;
    int Revenda = 0;
    int Contato = 0;
    int NroDocumento = 0;
    int NroSolicitacao = 0;
    int NroLancamento = 0;
    QString TipoAtendimento;
    QString AtendimentoVemDaOS;

    TJson ToJson() const;
    void FromJson(const TJson& j);
};

// Filters of the web front end's movement query; -1 and empty leave a filter out.
class TFiltrosConsultaMovimentoBiTributacao {
public:
    TFiltrosConsultaMovimentoBiTributacao(int pEmpresa, int pRevenda) : Empresa(pEmpresa), Revenda(pRevenda) {}

    int Empresa;
    int Revenda;
    int NumeroNotaFiscal = -1;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    int Contador = -1;
    int ItemEstoque = -1;
    QString ItemEstoquePublico;
    QString ItemDescricao;
    TDateTime DataInicial = 0;
    TDateTime DataFinal = 0;

    TJson ToJson() const;
};

// The error of a failed call.
class TBitributacaoLanguage {
public:
    QString tag;
    QString description;
};

using TQRZeltLanguages = QList<TBitributacaoLanguage>;

class TBitributacaoErrorModel {
public:
    QString code;
    QString _message;
    int _type = 0;
    TQRZeltLanguages languages;
};

class TBitributacaoError {
public:
    TBitributacaoErrorModel error;

    // The description of the last language entry tagged "pt-br" (in any
    // letter case) that has one; else `_message`.
    QString RetornaMensagemErro() const;
};

namespace functions::bitributacao {

// A date-time as the transfer objects write it, and back (ISO text or a day
// count; anything else raises EConvertError).
QString dataHoraJson(TDateTime valor);
TDateTime dataHoraDeJson(const TJson& valor);

}  // namespace functions::bitributacao
