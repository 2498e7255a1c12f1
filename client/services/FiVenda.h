/*
 * Describes a remote sales service as plain C++ types: data records, result classes and one
 * abstract interface. Each record's members stand once in a FIVENDA_ list macro, which SOAP_RECORD
 * receives along with the class name, so the list is the place to edit. Data goes in through the
 * records ending in In, which hang under the three arguments of iniciaVenda. It comes back in the
 * records ending in Out, which hang under two of the result classes, and every result shares the
 * FIResult base. The order is fixed by the language: forward declarations, array types, records
 * that use them, then the interface.
 */
#pragma once
// The financing company's sales service `VendaPortType`: start, follow, close,
// confirm, reopen, invoice and cancel a financed vehicle sale, and the records
// that travel with it. Every member is optional and nillable, every array
// member also unbounded (a run of elements named after the member, no
// wrapper); amounts and dates travel as strings. `FIHeader` and `FIResult` are
// this unit's own, the same as the status service's. Document style with SOAP
// encoding. The program registers these declarations and never calls the
// service.
#include "platform/soap/Invokable.h"
#include "platform/soap/SoapRecord.h"

namespace FiVenda {

// For a member with a single value. The two bits cover different cases on the wire: optional lets
// the element be left out, nillable lets it be present but marked nil. A reader has to expect
// both.
constexpr int kOptionalNillable = soap::kOptional | soap::kNillable;
// The same two bits plus kUnbounded, for array members. Using kOptionalNillable on an array by
// mistake would still compile, since both constants are plain ints, but would drop the mark that
// lets the element repeat.
constexpr int kOptionalRun = soap::kOptional | soap::kUnbounded | soap::kNillable;

// These names are needed ahead of the definitions because the array types below and several
// records refer to classes defined further down. FichaCadastralPJIn, for example, holds an
// EnderecoIn pointer although EnderecoIn is defined near the end. A new record used by an array or
// an earlier record needs its line here too.
class ReferenciaPessoalOut;
class FornecedorOut;
class EnderecoOut;
class FIHeader;
class FichaCadastralPJIn;
class VeiculoIn;
class FichaCadastralPFIn;
class ItemAgregadoOut;
class ReferenciaBancariaOut;
class ReceitaFinanceiraOut;
class PropostaCreditoOut;
class ConjugeOut;
class FIResult;
class VendasAbertasResult;
class FechamentoVendaResult;
class StatusVendaResult;
class VendaCompletaOut;
class VeiculoOut;
class FichaCadastralPFOut;
class SisDiaIncidenciaOut;
class FichaCadastralPJOut;
class EnderecoIn;
class ConjugeIn;
class ReferenciaBancariaIn;
class FornecedorIn;
class ReferenciaPessoalIn;

// Every element class is still incomplete at this point, so SOAP_ARRAY may only be used in ways
// that accept an incomplete type. The arrays must stay above the records, because the member lists
// name them by value, for example enderecos in FichaCadastralPFIn, and a by-value member needs its
// type defined first. An element type without an array here, such as ConjugeIn, appears only as a
// single pointer.
SOAP_ARRAY(Array_Of_VeiculoOut, VeiculoOut);
SOAP_ARRAY(Array_Of_ReferenciaBancariaIn, ReferenciaBancariaIn);
SOAP_ARRAY(Array_Of_EnderecoIn, EnderecoIn);
SOAP_ARRAY(Array_Of_FornecedorIn, FornecedorIn);
SOAP_ARRAY(Array_Of_ReceitaFinanceiraOut, ReceitaFinanceiraOut);
SOAP_ARRAY(Array_Of_ItemAgregadoOut, ItemAgregadoOut);
SOAP_ARRAY(Array_Of_SisDiaIncidenciaOut, SisDiaIncidenciaOut);
SOAP_ARRAY(Array_Of_VendaCompletaOut, VendaCompletaOut);
SOAP_ARRAY(Array_Of_ReferenciaPessoalOut, ReferenciaPessoalOut);
SOAP_ARRAY(Array_Of_FornecedorOut, FornecedorOut);
SOAP_ARRAY(Array_Of_ReferenciaBancariaOut, ReferenciaBancariaOut);
SOAP_ARRAY(Array_Of_ReferenciaPessoalIn, ReferenciaPessoalIn);
SOAP_ARRAY(Array_Of_EnderecoOut, EnderecoOut);

// The pattern of all the lists: the macro takes the names of two other macros and applies OPT to
// each member's type, name and flags, so one list can produce several pieces of code. REQ is the
// counterpart for required members and stays unused, as no member here is required. Every line but
// the last must end in a backslash. A line comment inside would swallow the members after it,
// because lines are joined before comments are removed. Macros ignore namespaces, hence the
// FIVENDA_ prefix.
#define FIVENDA_REFERENCIAPESSOALOUT(OPT, REQ) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, ramal, kOptionalNillable) \
    OPT(QString, telefone, kOptionalNillable) \
    OPT(QString, tipoRelacao, kOptionalNillable)
// Reached through referenciasPessoais of FichaCadastralPFOut. It has the same members as
// ReferenciaPessoalIn but is a separate class, so sending back data that was received means
// copying member by member, and a change to one list does not reach the other.
class ReferenciaPessoalOut : public TRemotable {
    SOAP_RECORD(ReferenciaPessoalOut, FIVENDA_REFERENCIAPESSOALOUT)
};

#define FIVENDA_FORNECEDOROUT(OPT, REQ) \
    OPT(QString, contato, kOptionalNillable) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, ramal, kOptionalNillable) \
    OPT(QString, telefone, kOptionalNillable)
// Reached through fornecedores of FichaCadastralPJOut, so it occurs only for a company customer.
// The members match FornecedorIn.
class FornecedorOut : public TRemotable {
    SOAP_RECORD(FornecedorOut, FIVENDA_FORNECEDOROUT)
};

// Differs from EnderecoIn, so the two cannot be mapped one to one. This one has atual, municipio,
// tipo and uf, which the In record lacks, while the In record has cidade and rua, which are absent
// here. Code that copies an address between them has to choose a target for those members by hand.
#define FIVENDA_ENDERECOOUT(OPT, REQ) \
    OPT(QString, atual, kOptionalNillable) \
    OPT(QString, bairro, kOptionalNillable) \
    OPT(QString, cep, kOptionalNillable) \
    OPT(QString, complemento, kOptionalNillable) \
    OPT(QString, logradouro, kOptionalNillable) \
    OPT(QString, municipio, kOptionalNillable) \
    OPT(QString, numero, kOptionalNillable) \
    OPT(QString, tipo, kOptionalNillable) \
    OPT(QString, uf, kOptionalNillable)
// Used in three places with different multiplicity: as an array in FichaCadastralPFOut, and as a
// single pointer in FichaCadastralPJOut and ConjugeOut.
class EnderecoOut : public TRemotable {
    SOAP_RECORD(EnderecoOut, FIVENDA_ENDERECOOUT)
};

#define FIVENDA_FIHEADER(OPT, REQ) \
    OPT(QString, dmsKey, kOptionalNillable) \
    OPT(QString, idLoja, kOptionalNillable) \
    OPT(QString, key, kOptionalNillable)
// Passed as the first argument of every operation. It is an ordinary parameter of the C++ methods,
// so each call has to supply it again; the interface has no method that sets it once for later
// calls.
class FIHeader : public TRemotable {
    SOAP_RECORD(FIHeader, FIVENDA_FIHEADER)
};

// The company customer form. Unlike the personal form, it holds one endereco as a pointer rather
// than a run of them, so a second address has no place here. Suppliers and bank references are
// runs and may each hold several entries.
#define FIVENDA_FICHACADASTRALPJIN(OPT, REQ) \
    OPT(QString, capitalSocial, kOptionalNillable) \
    OPT(QString, cnpj, kOptionalNillable) \
    OPT(QString, dataFundacao, kOptionalNillable) \
    OPT(QString, email, kOptionalNillable) \
    OPT(EnderecoIn*, endereco, kOptionalNillable) \
    OPT(int, formaConstituicao, kOptionalNillable) \
    OPT(Array_Of_FornecedorIn, fornecedores, kOptionalRun) \
    OPT(QString, nomeContador, kOptionalNillable) \
    OPT(QString, observacao, kOptionalNillable) \
    OPT(int, origemCapital, kOptionalNillable) \
    OPT(int, quantidadeEmpregados, kOptionalNillable) \
    OPT(QString, ramoAtividade, kOptionalNillable) \
    OPT(QString, razaoSocial, kOptionalNillable) \
    OPT(Array_Of_ReferenciaBancariaIn, referenciasBancarias, kOptionalRun) \
    OPT(QString, registroJuntaComercial, kOptionalNillable) \
    OPT(QString, telefone, kOptionalNillable) \
    OPT(QString, telefoneContador, kOptionalNillable)
// Goes out as the fichaPJ argument of iniciaVenda. The nested EnderecoIn is a pointer, so its
// presence has to be tested before its members are read.
class FichaCadastralPJIn : public TRemotable {
    SOAP_RECORD(FichaCadastralPJIn, FIVENDA_FICHACADASTRALPJIN)
};

// The years, origemVeiculo and quantidadePortas are plain ints. An int has no null value of its
// own, so a 0 read from one of them does not tell whether the element was sent as 0, sent as nil
// or left out. The string numeroPropostaDMS has no counterpart of the same type in the operations,
// which take numeroPedidoDMS as an int.
#define FIVENDA_VEICULOIN(OPT, REQ) \
    OPT(int, anoFabricacao, kOptionalNillable) \
    OPT(int, anoModelo, kOptionalNillable) \
    OPT(QString, chassi, kOptionalNillable) \
    OPT(QString, codigoCor, kOptionalNillable) \
    OPT(QString, codigoFIPE, kOptionalNillable) \
    OPT(QString, codigoModelo, kOptionalNillable) \
    OPT(QString, combustivel, kOptionalNillable) \
    OPT(QString, cpfVendedor, kOptionalNillable) \
    OPT(QString, descricaoCor, kOptionalNillable) \
    OPT(QString, descricaoModelo, kOptionalNillable) \
    OPT(QString, numeroPropostaDMS, kOptionalNillable) \
    OPT(int, origemVeiculo, kOptionalNillable) \
    OPT(QString, pacoteBasico, kOptionalNillable) \
    OPT(QString, pacoteOpcionais, kOptionalNillable) \
    OPT(QString, placa, kOptionalNillable) \
    OPT(int, quantidadePortas, kOptionalNillable) \
    OPT(QString, renavam, kOptionalNillable) \
    OPT(QString, tipo, kOptionalNillable) \
    OPT(QString, valorVeiculo, kOptionalNillable)
// The vehicle argument of iniciaVenda. Despite the matching names it is much wider than
// VeiculoOut, which keeps only chassi, cpfVendedor and numeroPropostaDMS in common with it.
class VeiculoIn : public TRemotable {
    SOAP_RECORD(VeiculoIn, FIVENDA_VEICULOIN)
};

// The personal customer form. It nests three runs, enderecos, referenciasBancarias and
// referenciasPessoais, and one spouse behind a pointer. estadoCivil and conjuge are independent
// members: nothing in the declaration makes one follow from the other, so code that fills the form
// has to keep them consistent. estadoCivil, grauInstrucao, nacionalidade and tipoTelefonePrincipal
// are bare ints, with no enumeration here to check them.
#define FIVENDA_FICHACADASTRALPFIN(OPT, REQ) \
    OPT(QString, CNH, kOptionalNillable) \
    OPT(ConjugeIn*, conjuge, kOptionalNillable) \
    OPT(QString, cpf, kOptionalNillable) \
    OPT(QString, dataEmissaoCNH, kOptionalNillable) \
    OPT(QString, dataNascimento, kOptionalNillable) \
    OPT(QString, email, kOptionalNillable) \
    OPT(Array_Of_EnderecoIn, enderecos, kOptionalRun) \
    OPT(int, estadoCivil, kOptionalNillable) \
    OPT(QString, fax, kOptionalNillable) \
    OPT(int, grauInstrucao, kOptionalNillable) \
    OPT(int, nacionalidade, kOptionalNillable) \
    OPT(QString, naturalidadeMunicipio, kOptionalNillable) \
    OPT(QString, naturalidadeUF, kOptionalNillable) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, nomeMae, kOptionalNillable) \
    OPT(QString, nomePai, kOptionalNillable) \
    OPT(QString, observacao, kOptionalNillable) \
    OPT(int, quantidadeDependentes, kOptionalNillable) \
    OPT(Array_Of_ReferenciaBancariaIn, referenciasBancarias, kOptionalRun) \
    OPT(Array_Of_ReferenciaPessoalIn, referenciasPessoais, kOptionalRun) \
    OPT(QString, rg, kOptionalNillable) \
    OPT(QString, rgDataEmissao, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissor, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissorUF, kOptionalNillable) \
    OPT(QString, sexo, kOptionalNillable) \
    OPT(QString, telefoneCelular, kOptionalNillable) \
    OPT(QString, telefoneResidencial, kOptionalNillable) \
    OPT(int, tipoTelefonePrincipal, kOptionalNillable)
// Goes out as the fichaPF argument of iniciaVenda, beside the company form. The addresses inside
// are EnderecoIn, both in the run and in the spouse's enderecoComercial.
class FichaCadastralPFIn : public TRemotable {
    SOAP_RECORD(FichaCadastralPFIn, FIVENDA_FICHACADASTRALPFIN)
};

// quantidade is an int while valorUnitario and valorRepasse are text, so a line total needs a
// parse first: quantidade 3 with a unit value of 10.50 gives 31.50 only after conversion. cortesia
// and embutidoFinanciamento are strings too, not bool, so they cannot be tested directly as
// conditions.
#define FIVENDA_ITEMAGREGADOOUT(OPT, REQ) \
    OPT(QString, codigo, kOptionalNillable) \
    OPT(QString, codigoFornecedor, kOptionalNillable) \
    OPT(QString, cortesia, kOptionalNillable) \
    OPT(QString, descricao, kOptionalNillable) \
    OPT(QString, embutidoFinanciamento, kOptionalNillable) \
    OPT(int, quantidade, kOptionalNillable) \
    OPT(int, tipo, kOptionalNillable) \
    OPT(QString, valorRepasse, kOptionalNillable) \
    OPT(QString, valorUnitario, kOptionalNillable)
// Reached through itensAgregados of VendaCompletaOut. No record with the In suffix matches it, so
// iniciaVenda has no place for such items.
class ItemAgregadoOut : public TRemotable {
    SOAP_RECORD(ItemAgregadoOut, FIVENDA_ITEMAGREGADOOUT)
};

// The start of the customer relationship is split into a year and a month, both ints and both
// optional, so one may arrive without the other. The account, branch and telephone numbers are
// strings, which keeps leading zeros that an int would lose: 0012 stays 0012.
#define FIVENDA_REFERENCIABANCARIAOUT(OPT, REQ) \
    OPT(QString, agencia, kOptionalNillable) \
    OPT(QString, banco, kOptionalNillable) \
    OPT(int, clienteDesdeAno, kOptionalNillable) \
    OPT(int, clienteDesdeMes, kOptionalNillable) \
    OPT(QString, contatoAgencia, kOptionalNillable) \
    OPT(QString, limiteChequeEspecial, kOptionalNillable) \
    OPT(QString, numeroConta, kOptionalNillable) \
    OPT(QString, telefoneAgencia, kOptionalNillable) \
    OPT(QString, tipoConta, kOptionalNillable)
// Shared by both customer forms on the way back, FichaCadastralPFOut and FichaCadastralPJOut, so a
// change to the list alters both. ReferenciaBancariaIn plays the same part on the way out.
class ReferenciaBancariaOut : public TRemotable {
    SOAP_RECORD(ReferenciaBancariaOut, FIVENDA_REFERENCIABANCARIAOUT)
};

// Expected and actual receipt dates are separate members, so an entry can carry the first without
// the second. The amount, the discounts and each retention also stand apart; the record holds no
// net figure, and nothing here says whether valor already has them deducted.
#define FIVENDA_RECEITAFINANCEIRAOUT(OPT, REQ) \
    OPT(QString, dataPrevisaoRecebimento, kOptionalNillable) \
    OPT(QString, dataRecebimento, kOptionalNillable) \
    OPT(int, tipo, kOptionalNillable) \
    OPT(QString, valor, kOptionalNillable) \
    OPT(QString, valorDescontosGerais, kOptionalNillable) \
    OPT(QString, valorRetencaoCSSL, kOptionalNillable) \
    OPT(QString, valorRetencaoIR, kOptionalNillable) \
    OPT(QString, valorRetencaoPISCOFINS, kOptionalNillable)
// Reached through receitasFinanceiras of VendaCompletaOut, as a run, so a sale may carry none, one
// or several.
class ReceitaFinanceiraOut : public TRemotable {
    SOAP_RECORD(ReceitaFinanceiraOut, FIVENDA_RECEITAFINANCEIRAOUT)
};

// Numbers come in two forms here. calco, fator, numeroParcelas, status and tipoFinanciamento are
// ints, while rates, percentages and amounts such as taxaMes and valorFinanciado are strings. Text
// carries a decimal such as 0.10 without binary rounding, but any arithmetic or numeric comparison
// needs a parse first: as strings, 9 sorts after 10. status belongs to this proposal and is
// neither statusCode of FIResult nor statusVenda of StatusVendaResult.
#define FIVENDA_PROPOSTACREDITOOUT(OPT, REQ) \
    OPT(int, calco, kOptionalNillable) \
    OPT(int, codigo, kOptionalNillable) \
    OPT(QString, codigoBanco, kOptionalNillable) \
    OPT(QString, codigoPlano, kOptionalNillable) \
    OPT(QString, coeficiente, kOptionalNillable) \
    OPT(QString, dataEnvio, kOptionalNillable) \
    OPT(QString, dataPagamento, kOptionalNillable) \
    OPT(QString, dataPrevisaoPagamento, kOptionalNillable) \
    OPT(QString, dataRetorno, kOptionalNillable) \
    OPT(QString, pelmoraCodigoParcela, kOptionalNillable) \
    OPT(QString, pelmoraCodigoPlano, kOptionalNillable) \
    OPT(int, fator, kOptionalNillable) \
    OPT(QString, megaData, kOptionalNillable) \
    OPT(int, numeroParcelas, kOptionalNillable) \
    OPT(QString, observacao, kOptionalNillable) \
    OPT(QString, percentualComissaoCalco, kOptionalNillable) \
    OPT(QString, percentualComissaoFator, kOptionalNillable) \
    OPT(QString, plus, kOptionalNillable) \
    OPT(int, status, kOptionalNillable) \
    OPT(QString, tab, kOptionalNillable) \
    OPT(QString, tacRetorno, kOptionalNillable) \
    OPT(QString, tacVenda, kOptionalNillable) \
    OPT(QString, taxaMes, kOptionalNillable) \
    OPT(QString, taxaRegistroCartorio, kOptionalNillable) \
    OPT(int, tipoFinanciamento, kOptionalNillable) \
    OPT(QString, valorBonusFixo, kOptionalNillable) \
    OPT(QString, valorEntrada, kOptionalNillable) \
    OPT(QString, valorFinanciado, kOptionalNillable) \
    OPT(QString, valorReceberBanco, kOptionalNillable)
// Reached through ultimaPropostaCredito of VendaCompletaOut. That is a single pointer, so a sale
// carries at most one of these and no list of earlier ones.
class PropostaCreditoOut : public TRemotable {
    SOAP_RECORD(PropostaCreditoOut, FIVENDA_PROPOSTACREDITOOUT)
};

// The same members as ConjugeIn apart from the type of enderecoComercial, which is EnderecoOut
// here. Length of service is split into years and months, so a total in months is years times
// twelve plus months: 2 and 5 give 29.
#define FIVENDA_CONJUGEOUT(OPT, REQ) \
    OPT(QString, cpf, kOptionalNillable) \
    OPT(QString, dataNascimento, kOptionalNillable) \
    OPT(QString, empresaCNPJ, kOptionalNillable) \
    OPT(QString, empresaNome, kOptionalNillable) \
    OPT(QString, empresaTelefone, kOptionalNillable) \
    OPT(EnderecoOut*, enderecoComercial, kOptionalNillable) \
    OPT(int, nacionalidade, kOptionalNillable) \
    OPT(QString, naturalidadeMunicipio, kOptionalNillable) \
    OPT(QString, naturalidadeUF, kOptionalNillable) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, ocupacao, kOptionalNillable) \
    OPT(QString, renda, kOptionalNillable) \
    OPT(QString, rg, kOptionalNillable) \
    OPT(QString, rgDataEmissao, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissor, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissorUF, kOptionalNillable) \
    OPT(int, tempoServicoAnos, kOptionalNillable) \
    OPT(int, tempoServicoMeses, kOptionalNillable)
// Hangs as an optional pointer under FichaCadastralPFOut; the company form has no such member.
class ConjugeOut : public TRemotable {
    SOAP_RECORD(ConjugeOut, FIVENDA_CONJUGEOUT)
};

// statusCode is the one member without the nillable flag: it may be left out but not sent as nil.
// message_ has both flags.
#define FIVENDA_FIRESULT(OPT, REQ) \
    OPT(QString, message_, kOptionalNillable) \
    OPT(int, statusCode, soap::kOptional)
// Base of all result classes and also returned as it is by operations with nothing more to report.
// A caller can thus look at statusCode and message_ in the same way after any operation, before it
// touches the members of a derived result.
class FIResult : public TRemotable {
    SOAP_RECORD(FIResult, FIVENDA_FIRESULT)
};

#define FIVENDA_VENDASABERTASRESULT(OPT, REQ) \
    OPT(Array_Of_VeiculoOut, vendas, kOptionalRun)
// Each entry of vendas is a short VeiculoOut, not a full sale. The run may be missing altogether,
// so an absent and an empty list both have to be expected.
class VendasAbertasResult : public FIResult {
    SOAP_RECORD(VendasAbertasResult, FIVENDA_VENDASABERTASRESULT)
};

#define FIVENDA_FECHAMENTOVENDARESULT(OPT, REQ) \
    OPT(Array_Of_VendaCompletaOut, vendas, kOptionalRun)
// Its member is called vendas as well, but the entries are VendaCompletaOut. Code written for one
// of the two results does not carry over to the other.
class FechamentoVendaResult : public FIResult {
    SOAP_RECORD(FechamentoVendaResult, FIVENDA_FECHAMENTOVENDARESULT)
};

#define FIVENDA_STATUSVENDARESULT(OPT, REQ) \
    OPT(int, statusVenda, kOptionalNillable)
// Holds two status numbers: the inherited statusCode and its own statusVenda. They are separate
// members, so neither may be read in place of the other.
class StatusVendaResult : public FIResult {
    SOAP_RECORD(StatusVendaResult, FIVENDA_STATUSVENDARESULT)
};

// The widest record, and the root under which the other Out records hang, except VeiculoOut. The
// customer appears twice: as flat members such as nomeCliente, cpfCNPJ and tipoPessoa, and in
// detail behind fichaPF or fichaPJ. Both pointers are optional, so test the one about to be used.
// codigoProposta and codigoPropostaDMS are two different ints, and the second is an int here
// although VeiculoOut and VeiculoIn keep numeroPropostaDMS as a string.
#define FIVENDA_VENDACOMPLETAOUT(OPT, REQ) \
    OPT(int, anoFabricacao, kOptionalNillable) \
    OPT(int, anoModelo, kOptionalNillable) \
    OPT(QString, chassi, kOptionalNillable) \
    OPT(QString, codigoCor, kOptionalNillable) \
    OPT(QString, codigoLojaDMS, kOptionalNillable) \
    OPT(QString, codigoModelo, kOptionalNillable) \
    OPT(int, codigoProposta, kOptionalNillable) \
    OPT(int, codigoPropostaDMS, kOptionalNillable) \
    OPT(QString, cpfCNPJ, kOptionalNillable) \
    OPT(QString, cpfVendedor, kOptionalNillable) \
    OPT(QString, dataAutorizacaoFaturamento, kOptionalNillable) \
    OPT(QString, dataCancelamento, kOptionalNillable) \
    OPT(QString, dataFechamento, kOptionalNillable) \
    OPT(QString, dataNotaVendaDMS, kOptionalNillable) \
    OPT(QString, dataVenda, kOptionalNillable) \
    OPT(QString, descricaoCor, kOptionalNillable) \
    OPT(QString, descricaoModelo, kOptionalNillable) \
    OPT(FichaCadastralPFOut*, fichaPF, kOptionalNillable) \
    OPT(FichaCadastralPJOut*, fichaPJ, kOptionalNillable) \
    OPT(int, fonteFinanciamento, kOptionalNillable) \
    OPT(Array_Of_SisDiaIncidenciaOut, incidencias, kOptionalRun) \
    OPT(Array_Of_ItemAgregadoOut, itensAgregados, kOptionalRun) \
    OPT(QString, nomeCliente, kOptionalNillable) \
    OPT(QString, observacao, kOptionalNillable) \
    OPT(int, origemVeiculo, kOptionalNillable) \
    OPT(QString, pacoteBasico, kOptionalNillable) \
    OPT(QString, pacoteOpcionais, kOptionalNillable) \
    OPT(QString, placa, kOptionalNillable) \
    OPT(int, quantidadePortas, kOptionalNillable) \
    OPT(Array_Of_ReceitaFinanceiraOut, receitasFinanceiras, kOptionalRun) \
    OPT(QString, telefoneCliente, kOptionalNillable) \
    OPT(QString, tipoPessoa, kOptionalNillable) \
    OPT(QString, tipoVeiculo, kOptionalNillable) \
    OPT(PropostaCreditoOut*, ultimaPropostaCredito, kOptionalNillable) \
    OPT(QString, valorEntradaEspecie, kOptionalNillable) \
    OPT(QString, valorEntradaVU, kOptionalNillable) \
    OPT(QString, valorNotaFiscal, kOptionalNillable) \
    OPT(QString, valorTroco, kOptionalNillable) \
    OPT(QString, valorVeiculo, kOptionalNillable)
// Delivered by fechaVenda inside FechamentoVendaResult. Extra items, incidences and financial
// receipts are separate runs, so their entries are not matched to each other by position.
class VendaCompletaOut : public TRemotable {
    SOAP_RECORD(VendaCompletaOut, FIVENDA_VENDACOMPLETAOUT)
};

// propostaId is a string, while reabrirVenda and fechaVendaConfirma take a propostaID as int.
// Passing a value of this member to them needs a conversion that can fail on empty or non-numeric
// text.
#define FIVENDA_VEICULOOUT(OPT, REQ) \
    OPT(QString, chassi, kOptionalNillable) \
    OPT(QString, cpfVendedor, kOptionalNillable) \
    OPT(QString, dataInicioVenda, kOptionalNillable) \
    OPT(QString, numeroPropostaDMS, kOptionalNillable) \
    OPT(QString, propostaId, kOptionalNillable)
// The entry type of VendasAbertasResult, returned by vendasEmAndamento.
class VeiculoOut : public TRemotable {
    SOAP_RECORD(VeiculoOut, FIVENDA_VEICULOOUT)
};

// Mirrors FichaCadastralPFIn member for member, with the nested types switched to their Out
// versions. A member added to only one of the two lists would be lost when data is carried from
// one form to the other.
#define FIVENDA_FICHACADASTRALPFOUT(OPT, REQ) \
    OPT(QString, CNH, kOptionalNillable) \
    OPT(ConjugeOut*, conjuge, kOptionalNillable) \
    OPT(QString, cpf, kOptionalNillable) \
    OPT(QString, dataEmissaoCNH, kOptionalNillable) \
    OPT(QString, dataNascimento, kOptionalNillable) \
    OPT(QString, email, kOptionalNillable) \
    OPT(Array_Of_EnderecoOut, enderecos, kOptionalRun) \
    OPT(int, estadoCivil, kOptionalNillable) \
    OPT(QString, fax, kOptionalNillable) \
    OPT(int, grauInstrucao, kOptionalNillable) \
    OPT(int, nacionalidade, kOptionalNillable) \
    OPT(QString, naturalidadeMunicipio, kOptionalNillable) \
    OPT(QString, naturalidadeUF, kOptionalNillable) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, nomeMae, kOptionalNillable) \
    OPT(QString, nomePai, kOptionalNillable) \
    OPT(QString, observacao, kOptionalNillable) \
    OPT(int, quantidadeDependentes, kOptionalNillable) \
    OPT(Array_Of_ReferenciaBancariaOut, referenciasBancarias, kOptionalRun) \
    OPT(Array_Of_ReferenciaPessoalOut, referenciasPessoais, kOptionalRun) \
    OPT(QString, rg, kOptionalNillable) \
    OPT(QString, rgDataEmissao, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissor, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissorUF, kOptionalNillable) \
    OPT(QString, sexo, kOptionalNillable) \
    OPT(QString, telefoneCelular, kOptionalNillable) \
    OPT(QString, telefoneResidencial, kOptionalNillable) \
    OPT(int, tipoTelefonePrincipal, kOptionalNillable)
// Reached through fichaPF of VendaCompletaOut. Its addresses are EnderecoOut, so they carry
// municipio and uf where the In form has cidade.
class FichaCadastralPFOut : public TRemotable {
    SOAP_RECORD(FichaCadastralPFOut, FIVENDA_FICHACADASTRALPFOUT)
};

// The brinde and embutidoFinanciamento marks are strings, like the similar ones in
// ItemAgregadoOut, so code has to compare text instead of testing a bool.
#define FIVENDA_SISDIAINCIDENCIAOUT(OPT, REQ) \
    OPT(QString, brinde, kOptionalNillable) \
    OPT(QString, embutidoFinanciamento, kOptionalNillable) \
    OPT(QString, incidencia, kOptionalNillable) \
    OPT(QString, tipoRetorno, kOptionalNillable) \
    OPT(QString, valorRepasse, kOptionalNillable) \
    OPT(QString, valorVenda, kOptionalNillable)
// Reached through incidencias of VendaCompletaOut.
class SisDiaIncidenciaOut : public TRemotable {
    SOAP_RECORD(SisDiaIncidenciaOut, FIVENDA_SISDIAINCIDENCIAOUT)
};

// Mirrors FichaCadastralPJIn, again with Out versions of the nested types. Keep both lists in step
// when a member changes.
#define FIVENDA_FICHACADASTRALPJOUT(OPT, REQ) \
    OPT(QString, capitalSocial, kOptionalNillable) \
    OPT(QString, cnpj, kOptionalNillable) \
    OPT(QString, dataFundacao, kOptionalNillable) \
    OPT(QString, email, kOptionalNillable) \
    OPT(EnderecoOut*, endereco, kOptionalNillable) \
    OPT(int, formaConstituicao, kOptionalNillable) \
    OPT(Array_Of_FornecedorOut, fornecedores, kOptionalRun) \
    OPT(QString, nomeContador, kOptionalNillable) \
    OPT(QString, observacao, kOptionalNillable) \
    OPT(int, origemCapital, kOptionalNillable) \
    OPT(int, quantidadeEmpregados, kOptionalNillable) \
    OPT(QString, ramoAtividade, kOptionalNillable) \
    OPT(QString, razaoSocial, kOptionalNillable) \
    OPT(Array_Of_ReferenciaBancariaOut, referenciasBancarias, kOptionalRun) \
    OPT(QString, registroJuntaComercial, kOptionalNillable) \
    OPT(QString, telefone, kOptionalNillable) \
    OPT(QString, telefoneContador, kOptionalNillable)
// Reached through fichaPJ of VendaCompletaOut.
class FichaCadastralPJOut : public TRemotable {
    SOAP_RECORD(FichaCadastralPJOut, FIVENDA_FICHACADASTRALPJOUT)
};

// There is no member for the state and no mark for the current address, although EnderecoOut has
// uf and atual. Both logradouro and rua exist side by side as independent strings.
#define FIVENDA_ENDERECOIN(OPT, REQ) \
    OPT(QString, bairro, kOptionalNillable) \
    OPT(QString, cep, kOptionalNillable) \
    OPT(QString, cidade, kOptionalNillable) \
    OPT(QString, complemento, kOptionalNillable) \
    OPT(QString, logradouro, kOptionalNillable) \
    OPT(QString, numero, kOptionalNillable) \
    OPT(QString, rua, kOptionalNillable)
// Part of both customer forms and of ConjugeIn, so a change to its list shows up in all three.
class EnderecoIn : public TRemotable {
    SOAP_RECORD(EnderecoIn, FIVENDA_ENDERECOIN)
};

#define FIVENDA_CONJUGEIN(OPT, REQ) \
    OPT(QString, cpf, kOptionalNillable) \
    OPT(QString, dataNascimento, kOptionalNillable) \
    OPT(QString, empresaCNPJ, kOptionalNillable) \
    OPT(QString, empresaNome, kOptionalNillable) \
    OPT(QString, empresaTelefone, kOptionalNillable) \
    OPT(EnderecoIn*, enderecoComercial, kOptionalNillable) \
    OPT(int, nacionalidade, kOptionalNillable) \
    OPT(QString, naturalidadeMunicipio, kOptionalNillable) \
    OPT(QString, naturalidadeUF, kOptionalNillable) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, ocupacao, kOptionalNillable) \
    OPT(QString, renda, kOptionalNillable) \
    OPT(QString, rg, kOptionalNillable) \
    OPT(QString, rgDataEmissao, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissor, kOptionalNillable) \
    OPT(QString, rgOrgaoEmissorUF, kOptionalNillable) \
    OPT(int, tempoServicoAnos, kOptionalNillable) \
    OPT(int, tempoServicoMeses, kOptionalNillable)
// Hangs under FichaCadastralPFIn. Its enderecoComercial is a pointer of its own, separate from the
// customer's enderecos.
class ConjugeIn : public TRemotable {
    SOAP_RECORD(ConjugeIn, FIVENDA_CONJUGEIN)
};

#define FIVENDA_REFERENCIABANCARIAIN(OPT, REQ) \
    OPT(QString, agencia, kOptionalNillable) \
    OPT(QString, banco, kOptionalNillable) \
    OPT(int, clienteDesdeAno, kOptionalNillable) \
    OPT(int, clienteDesdeMes, kOptionalNillable) \
    OPT(QString, contatoAgencia, kOptionalNillable) \
    OPT(QString, limiteChequeEspecial, kOptionalNillable) \
    OPT(QString, numeroConta, kOptionalNillable) \
    OPT(QString, telefoneAgencia, kOptionalNillable) \
    OPT(QString, tipoConta, kOptionalNillable)
// Used by both the personal and the company form on the way out.
class ReferenciaBancariaIn : public TRemotable {
    SOAP_RECORD(ReferenciaBancariaIn, FIVENDA_REFERENCIABANCARIAIN)
};

#define FIVENDA_FORNECEDORIN(OPT, REQ) \
    OPT(QString, contato, kOptionalNillable) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, ramal, kOptionalNillable) \
    OPT(QString, telefone, kOptionalNillable)
// Used only by FichaCadastralPJIn, as a run.
class FornecedorIn : public TRemotable {
    SOAP_RECORD(FornecedorIn, FIVENDA_FORNECEDORIN)
};

#define FIVENDA_REFERENCIAPESSOALIN(OPT, REQ) \
    OPT(QString, nome, kOptionalNillable) \
    OPT(QString, ramal, kOptionalNillable) \
    OPT(QString, telefone, kOptionalNillable) \
    OPT(QString, tipoRelacao, kOptionalNillable)
// Used only by FichaCadastralPFIn, as a run.
class ReferenciaPessoalIn : public TRemotable {
    SOAP_RECORD(ReferenciaPessoalIn, FIVENDA_REFERENCIAPESSOALIN)
};

// The sales operations. Results belong to the caller.
class VendaPortType : public IInvokable {
public:
    // Gives the type description by which the interface is known to the registries. It is static,
    // so it works without an implementation object.
    static PTypeInfo StaticType();  // {9F423CC6-D7A7-79C4-3CE5-B13081C8CDFE}
    // Identified by propostaID, whereas the cancelling operations take numeroPedidoDMS. Both are
    // plain ints, so the compiler does not catch one passed for the other.
    virtual FIResult* reabrirVenda(const FIHeader* header, int propostaID) = 0;
    // The order and invoice numbers are adjacent ints; swapped arguments compile without a
    // warning. cancelaFaturamento takes the same pair in the same order.
    virtual FIResult* faturaPedido(const FIHeader* header, int numeroPedidoDMS, int numeroNotaFiscal,
                                   const QString& dataFaturamento) = 0;
    // The answer is in statusVenda of the result, not in the inherited statusCode.
    virtual StatusVendaResult* statusVenda(const FIHeader* header, int numeroPedidoDMS) = 0;
    // Takes one order number yet returns a run of sales, so the caller must allow for no entry and
    // for more than one.
    virtual FechamentoVendaResult* fechaVenda(const FIHeader* header, int numeroPedidoDMS) = 0;
    // Here status and mensagem travel from the caller to the service, the reverse of statusCode
    // and message_ in a result. The sale is named by propostaID, numeroPedidoDMS and chassi
    // together, and the first three ints of the call are easy to mix up: status, then propostaID,
    // then numeroPedidoDMS.
    virtual FIResult* fechaVendaConfirma(const FIHeader* header, int status, const QString& mensagem, int propostaID,
                                         int numeroPedidoDMS, const QString& chassi) = 0;
    // Has the same signature as cancelaVenda, so picking the wrong one of the two compiles without
    // a sign.
    virtual FIResult* cancelaPedido(const FIHeader* header, int numeroPedidoDMS) = 0;
    // The personal and the company form are separate pointers, and the signature does not tie one
    // to the other, so the choice between them lies with the caller.
    virtual FIResult* iniciaVenda(const FIHeader* header, const VeiculoIn* veiculo, const FichaCadastralPFIn* fichaPF,
                                  const FichaCadastralPJIn* fichaPJ) = 0;
    // The only operation with no argument besides the header, so a caller cannot narrow the list
    // and has to filter the returned entries itself.
    virtual VendasAbertasResult* vendasEmAndamento(const FIHeader* header) = 0;
    virtual FIResult* cancelaVenda(const FIHeader* header, int numeroPedidoDMS) = 0;
    virtual FIResult* cancelaFaturamento(const FIHeader* header, int numeroPedidoDMS, int numeroNotaFiscal) = 0;
};

// Registers the interface and the types with the SOAP registries (start-up).
void registerDeclarations();

}  // namespace FiVenda
