// Operations the general-functions module does on the server through its proxy.
#include "client/functions/udmFuncoesGerais.h"

#include <QJsonValue>
#include <cmath>

#include "platform/data/ConversionTexts.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

namespace functions {

// Each TdmFuncoesGerais method below makes one call on the object from proxy(), passing its
// arguments on and returning whatever that call returns. The work done here is adaptation at the
// boundary: many TDateTime values travel as text, raw bytes become text, a double is narrowed to
// int, and callbackMensagem() is slipped in where the operation wants it, so that callers never
// pass it. Non-const reference parameters are how extra results get back to the caller. Nothing
// here catches exceptions, so a failure in a conversion or in the proxy call reaches the caller
// directly. SetSQLsdsEnviaSMS also changes local state, rebuilding the parameters of cdsEnviaSMS
// after its call.
int bcdParaInteiro(double valor)
{
    // Accepts only whole numbers that fit an int, because converting an out-of-range double to int
    // is undefined behaviour and a fraction would be dropped silently. The isfinite test deals
    // with NaN and the infinities first. For example, 12.0 passes, 12.5 fails since trunc gives
    // 12.0, and 2147483648.0 fails on range. The limit is symmetric, so -2147483648.0 is refused
    // as well even though a 32-bit int could hold it.
    if (!std::isfinite(valor) || valor != std::trunc(valor) || std::fabs(valor) > 2147483647.0)
        throw EConvertError(data::conversionMessage(data::ConversionFailure::Integer, FloatToStr(valor)));
    // The cast is exact at this point: the value is already known to be whole and in range, so
    // nothing is rounded.
    return int(valor);
}

}  // namespace functions

void TdmFuncoesGerais::EnviaEmailGenerico(const QString& sPfDestinatario, const QString& sPfAssunto, const QString& sPfCorpo,
                                          const QString& sPfAnexo)
{
    proxy().EnviaEmailGenerico(sPfDestinatario, sPfAssunto, sPfCorpo, sPfAnexo);
}

void TdmFuncoesGerais::EnviaEmails(const QString& Anexo, const QString& Padrao)
{
    proxy().EnviaEmails(Anexo, Padrao);
}

// Retorno is a non-const reference handed straight to the proxy, so the caller's string is what
// the operation can fill in. It sits in the middle of the list, between the date and the invoice
// data.
void TdmFuncoesGerais::EnviaEmailsLocacao(const QString& Anexo, int Recibo, TDateTime DataEmissao, QString& Retorno,
                                          const QString& NumeroNota, const QString& SerieNota, const QString& NomeCliente)
{
    // The proxy takes this date as text, so DataEmissao is formatted here. Only what DateTimeToStr
    // writes out reaches the other side.
    proxy().EnviaEmailsLocacao(Anexo, Recibo, DateTimeToStr(DataEmissao), Retorno, NumeroNota, SerieNota, NomeCliente);
}

void TdmFuncoesGerais::EnviaEmailsNFSe(const QJsonValue& pMensagem)
{
    proxy().EnviaEmailsNFSe(pMensagem);
}

// The two QVariant and bool arguments travel unchanged, and the bool returned is the proxy's own
// answer, with no local check of the recipients or the files.
bool TdmFuncoesGerais::EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                                 const QString& pDestinatarios, const QVariant& pArquivos, bool pEnvUsuario)
{
    return proxy().EnviaEmailsTitulosReceber(pAssunto, pConteudo, pEmailUsuario, pDestinatarios, pArquivos, pEnvUsuario);
}

// The first five arguments are all QString, so the compiler will not notice if two of them are
// swapped. Keep their order the same here, in the callers and in the proxy call.
void TdmFuncoesGerais::EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda,
                                       const QString& PNrotitulo, const QString& pnroduplicata, double pvalor, TDateTime pdatapagto)
{
    // The amount stays a double while the payment date is turned into text, so just one of the two
    // depends on date formatting.
    proxy().EnviaEmailPagar(PDestinatario, pempresa, prevenda, PNrotitulo, pnroduplicata, pvalor, DateTimeToStr(pdatapagto));
}

void TdmFuncoesGerais::PreparaEmailArmazenagem(const QVariant& pcdsPvAux)
{
    // The proxy spells this operation with a lower-case "a" in "armazenagem". C++ names are
    // case-sensitive, so the two spellings have to stay different unless the proxy changes too.
    proxy().PreparaEmailarmazenagem(pcdsPvAux);
}

// Two adjacent bool flags follow the data. Swapping them still compiles, so call sites need to
// respect the order pEnvUsuario, then pSenhaBoleto.
void TdmFuncoesGerais::PreparaEmailTitulosReceber(const QVariant& pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto)
{
    proxy().PreparaEmailTitulosReceber(pcdsPvAux, pEnvUsuario, pSenhaBoleto);
}

bool TdmFuncoesGerais::UsaSMS(int iPfEmpresa, int iPfRevenda)
{
    return proxy().UsaSMS(iPfEmpresa, iPfRevenda);
}

QString TdmFuncoesGerais::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor)
{
    // callbackMensagem() is added as the last argument; the caller supplies only the four values
    // in the signature and gets back the proxy's string.
    return proxy().EnviaSMS(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, callbackMensagem());
}

// Takes the same arguments as EnviaSMS plus iPfProvidencia, which must come after the contact.
// With four int arguments in a row, a wrong order would not be caught at compile time.
QString TdmFuncoesGerais::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                              const QString& sPfProvedor)
{
    return proxy().EnviaSMSProvidencia(iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor, callbackMensagem());
}

// The three int references carry the phone parts back next to the bool result. This method does
// not initialise them, so a caller that may read them after a false result should set them
// beforehand.
bool TdmFuncoesGerais::SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular)
{
    return proxy().SMSCliente(iPfCliente, iPfCodPais, iPfDDD, iPfCelular);
}

bool TdmFuncoesGerais::SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS)
{
    return proxy().SMSConfigurado(iPfEmpresa, iPfRevenda, sPfTipoSMS, sPfTipoOS);
}

// Works in two steps: the proxy operation runs first, then the local parameter list of cdsEnviaSMS
// is rebuilt. If the proxy call throws, the existing parameters are left as they were.
void TdmFuncoesGerais::SetSQLsdsEnviaSMS()
{
    proxy().SetSQLsdsEnviaSMS();
    // Clearing first makes the method repeatable. Without it, a second call would append to the
    // earlier list and leave eight parameters instead of four.
    cdsEnviaSMS.Params.Clear();
    // The pair is created twice on purpose of position: indexes 0 and 2 are EMPRESA, 1 and 3 are
    // REVENDA. Because the names repeat, both occurrences need a value, and filling by index is
    // the unambiguous way. No values are assigned here; the caller has to do that before the
    // dataset is used.
    for (const char* nome : {"EMPRESA", "REVENDA", "EMPRESA", "REVENDA"})
        cdsEnviaSMS.Params.CreateParam(ftInteger, QString::fromLatin1(nome), ptInput);
}

int TdmFuncoesGerais::BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda)
{
    return proxy().BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda);
}

// Month comes before year. Both are plain ints, as is the user, so reversing them compiles without
// complaint.
bool TdmFuncoesGerais::VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica)
{
    return proxy().VerificaContatos(PMes, PAno, PUsuario, PSistematica);
}

bool TdmFuncoesGerais::ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return proxy().ExisteContatoLead(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

// The fleet size and purchase propensity are taken as given. This method does not call
// ObtemTamanhoFrota or ObtemPropensaoCompra, so the caller has to obtain both values first.
int TdmFuncoesGerais::ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                                int iLcParamPropensaoCompra, const QString& sPfRegiao)
{
    return proxy().ObtemQtdDiasProximaVisita(iLcParamEmpresa, iLcParamRevenda, iLcParamTamanhoFrota, iLcParamPropensaoCompra, sPfRegiao);
}

// iLcFrota is an input passed by value, not a place for the result; the result is the int
// returned.
int TdmFuncoesGerais::ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota)
{
    return proxy().ObtemTamanhoFrota(iLcParamEmpresa, iLcParamRevenda, iLcParamContato, iLcFrota);
}

int TdmFuncoesGerais::ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return proxy().ObtemPropensaoCompra(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGerais::ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return proxy().ExisteInteresse(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGerais::ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
    return proxy().ExisteProvidencia(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

// Three bools in a row are followed by two ints. C++ converts silently between bool and int, so a
// shifted argument here still compiles and changes the meaning of the call.
bool TdmFuncoesGerais::AjustaVisitas(TDateTime dLcParamDataReferencia, int iLcParamUsuarioVisita, bool bLcParamConsiderarSabado,
                                     bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto,
                                     int iLcParamContadorSalto)
{
    // The argument order differs from this method's signature: the proxy wants callbackMensagem()
    // third, ahead of the flags, not at the end as in EnviaSMS.
    return proxy().AjustaVisitas(DateTimeToStr(dLcParamDataReferencia), iLcParamUsuarioVisita, callbackMensagem(), bLcParamConsiderarSabado,
                                 bLcParamConsiderarMeioExpediente, bLcParamNovoDia, iLcParamTamanhoSalto, iLcParamContadorSalto);
}

bool TdmFuncoesGerais::DiaMeioExpediente(TDateTime dLcParamDataReferencia)
{
    return proxy().DiaMeioExpediente(DateTimeToStr(dLcParamDataReferencia));
}

// The date makes a round trip: it goes out as text through DateTimeToStr and the text that comes
// back is parsed into the returned TDateTime.
TDateTime TdmFuncoesGerais::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, TDateTime pParamDataReferencia,
                                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
{
    // The proxy has to answer with text that StrToDateTime can read, so the date format used on
    // both sides must agree. A change to either conversion has to be matched by the other.
    return StrToDateTime(proxy().ProximoDiaUtil(iLcEmpresa, iLcRevenda, iLcQtdDias, DateTimeToStr(pParamDataReferencia),
                                                bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, bLcDiasCorridos));
}

bool TdmFuncoesGerais::GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                                             int iPfFormaContato, TDateTime tPfDtaProvidencia, const QString& sPfTexto)
{
    // The date is converted in the middle of the list and callbackMensagem() closes it, after the
    // text. The bool is returned as received.
    return proxy().GravaProvidenciaEmail(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfUsuario, iPfFormaContato,
                                         DateTimeToStr(tPfDtaProvidencia), sPfTexto, callbackMensagem());
}

void TdmFuncoesGerais::AtualizaClienteBolsao(int pCliente, const QString& pValor)
{
    proxy().AtualizaClienteBolsao(pCliente, pValor, callbackMensagem());
}

// Conexao is supplied by the caller and passed through as a QJsonValue; no connection is chosen or
// opened in this method. The processing date becomes text on the way.
int TdmFuncoesGerais::ClassificaCliente(const QJsonValue& Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                                        TDateTime DataProcessamento, int Opcao)
{
    return proxy().ClassificaCliente(Conexao, Empresa, Revenda, Cliente, BancoDados, DateTimeToStr(DataProcessamento), Opcao);
}

// Three ints and then five strings sit side by side, from NroVeiculos to BancoDados. Type checking
// cannot tell them apart, so any new parameter should be inserted at the same place here and in
// the proxy call.
bool TdmFuncoesGerais::TestaParametroClassificacao(const QJsonValue& Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao,
                                                   int Condicao, const QString& Marca, const QString& Modelo, const QString& Local,
                                                   const QString& NovoUsado, const QString& BancoDados, TDateTime DataProcessamento)
{
    return proxy().TestaParametroClassificacao(Conexao, Empresa, Cliente, NroVeiculos, Aquisicao, Condicao, Marca, Modelo, Local, NovoUsado,
                                               BancoDados, DateTimeToStr(DataProcessamento));
}

void TdmFuncoesGerais::PesquisaContatosFordFacil()
{
    proxy().PesquisaContatosFordFacil();
}

int TdmFuncoesGerais::BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda)
{
    return proxy().BuscaFrequenciaFordFacil(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda)
{
    return proxy().BuscaFrequenciaFordSEIS(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda)
{
    return proxy().BuscaFrequenciaAgendaFord(pEmpresa, pRevenda);
}

int TdmFuncoesGerais::BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda)
{
    return proxy().BuscaFrequenciaAgendaRemessa(pEmpresa, pRevenda);
}

// Unlike the other BuscaFrequencia methods, this one takes the type first, before company and
// branch. All three are ints, so a call written by analogy with the others would compile with the
// values shifted.
int TdmFuncoesGerais::BuscaFrequenciaTrelind(int iPfTipo, int iPfEmpresa, int iPfRevenda)
{
    return proxy().BuscaFrequenciaTrelind(iPfTipo, iPfEmpresa, iPfRevenda);
}

// Gives two numbers at once: one as the return value, the other through the TotalRevisoes
// reference, which is passed directly to the proxy.
int TdmFuncoesGerais::BuscaNroRevisoes(const QJsonValue& Conexao, const QString& Chassi, int Empresa, TDateTime DataProcessamento,
                                       int& TotalRevisoes)
{
    return proxy().BuscaNroRevisoes(Conexao, Chassi, Empresa, DateTimeToStr(DataProcessamento), TotalRevisoes);
}

// pDataEmissao is already a QString and is not converted here, in contrast to the TDateTime
// parameters elsewhere. The caller is therefore responsible for giving it in the format that the
// operation reads.
bool TdmFuncoesGerais::KmValida(const QJsonValue& Conexao, const QString& pChassi, int pKM, int pNroVirada, const QString& pDataEmissao)
{
    // callbackMensagem() goes between pKM and pNroVirada, so the two ints that are neighbours in
    // the signature are not neighbours in the call.
    return proxy().KmValida(Conexao, pChassi, pKM, callbackMensagem(), pNroVirada, pDataEmissao);
}

// Returns nothing, so the caller learns of the outcome only through an exception or through
// whatever the message callback brings. The two trailing flags are adjacent bools whose order
// matters.
void TdmFuncoesGerais::CalculaPeriodicos(const QJsonValue& Conexao, const QString& pChassi, int pKM_Atual, bool pGeral,
                                         const QString& pMarca, const QString& pFamilia, const QString& pModelo,
                                         const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados, bool pAtualizarDataRealizados)
{
    // The callback is placed right after pKM_Atual, the same position as in KmValida, and the
    // remaining arguments follow in signature order.
    proxy().CalculaPeriodicos(Conexao, pChassi, pKM_Atual, callbackMensagem(), pGeral, pMarca, pFamilia, pModelo, pCodigoTabelaPeriodico,
                              pRecalcularRealizados, pAtualizarDataRealizados);
}

void TdmFuncoesGerais::AtualizaTipoRevisaoContatos(const QJsonValue& Conexao, const QString& pCodigoTabelaPeriodico)
{
    proxy().AtualizaTipoRevisaoContatos(Conexao, pCodigoTabelaPeriodico, callbackMensagem());
}

QString TdmFuncoesGerais::BuscaTipoFamilia(const QString& sPfChassi)
{
    return proxy().BuscaTipoFamilia(sPfChassi);
}

QString TdmFuncoesGerais::RetornaContratosManutencao(const QString& PChassi)
{
    return proxy().RetornaContratosManutencao(PChassi);
}

// Besides the bool, four values can come back through references: three strings and iPfContatoOS.
// They are the caller's own variables, with no local copies, so a change made by the proxy call is
// visible at once.
bool TdmFuncoesGerais::DeveReabrirOS(int iPfFatOperacaoOri, QString& sPfTipoOS, QString& sPfTipoNFOS, int& iPfContatoOS,
                                     QString& sPfSolicitacoesOs)
{
    return proxy().DeveReabrirOS(iPfFatOperacaoOri, sPfTipoOS, sPfTipoNFOS, iPfContatoOS, sPfSolicitacoesOs);
}

double TdmFuncoesGerais::BuscaValorCompraVeicUsado(const QString& pEmpresa, const QString& pVeiculo)
{
    return proxy().BuscaValorCompraVeicUsado(pEmpresa, pVeiculo);
}

// The return value is one of three results; pCliente and pFisJur are filled through their
// references. The limit date goes out as text.
QString TdmFuncoesGerais::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo, TDateTime DataLimite,
                                                                 int& pCliente, QString& pFisJur)
{
    return proxy().RetornaCodPropriedadeVeiculoInventario(pEmpresa, pRevenda, Veiculo, DateTimeToStr(DataLimite), pCliente, pFisJur);
}

bool TdmFuncoesGerais::UtilizaWebVeiculos(int pEmpresa, int pRevenda)
{
    return proxy().UtilizaWebVeiculos(pEmpresa, pRevenda);
}

void TdmFuncoesGerais::AtualizaKaltiro(int pAvaliacao, int pIDKaltiro, const QString& pJSon)
{
    proxy().AtualizaKaltiro(pAvaliacao, pIDKaltiro, pJSon);
}

double TdmFuncoesGerais::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao, double PValLiquidoItem_I,
                                         int pEmpresa, int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal)
{
    // The callback comes after the net value and before company and branch, so these two shift one
    // place to the right compared with the signature.
    return proxy().CalculaICMSItem(PCodigoItem, PCodigoCliente, PCodigoTransacao, PValLiquidoItem_I, callbackMensagem(), pEmpresa, pRevenda,
                                   PIndicadorPresenca, PConsumidorFinal);
}

// The vehicle version adds PCodigoTributacaoVeiculo before the value and identifies the vehicle by
// string, where CalculaICMSItem uses an int item code. The callback again follows the value.
double TdmFuncoesGerais::CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente, const QString& PCodigoTransacao,
                                                      int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo, int pEmpresa, int pRevenda,
                                                      int PIndicadorPresenca, bool PConsumidorFinal)
{
    return proxy().CalculaICMSDesoneradoVeiculo(PVeiculo, PCodigoCliente, PCodigoTransacao, PCodigoTributacaoVeiculo, PValLiquidoVeiculo,
                                                callbackMensagem(), pEmpresa, pRevenda, PIndicadorPresenca, PConsumidorFinal);
}

// Its last parameter is a double amount, where the two ICMS calculations above end with a bool.
// C++ converts between these types implicitly, so passing a consumer flag here would compile and
// be taken as 0 or 1.
double TdmFuncoesGerais::CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao, int PCodigoTributacao,
                                                        int PCodigoOperacao, double PValLiquido, int pEmpresa, int pRevenda,
                                                        int PIndicadorPresenca, double PValorPisMaisValorCofins)
{
    return proxy().CalculaICMSDesoneradoDescLivre(PCodigoCliente, PCodigoTransacao, PCodigoTributacao, PCodigoOperacao, PValLiquido,
                                                  callbackMensagem(), pEmpresa, pRevenda, PIndicadorPresenca, PValorPisMaisValorCofins);
}

QString TdmFuncoesGerais::RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
{
    return proxy().RetornaICMSDESONERADO_NOVAFORMULA(PCodigoClienteNFrm);
}

bool TdmFuncoesGerais::RetornaICMSSTPelaDIFAL(const QString& pUFCliente)
{
    return proxy().RetornaICMSSTPelaDIFAL(pUFCliente);
}

bool TdmFuncoesGerais::CalculaStVeiculoNovoPorDIFAL(const QString& pUFCliente)
{
    return proxy().CalculaStVeiculoNovoPorDIFAL(pUFCliente);
}

bool TdmFuncoesGerais::RetornaFCPCompoeICMSSTDIFAL(const QString& pUFCliente)
{
    return proxy().RetornaFCPCompoeICMSSTDIFAL(pUFCliente);
}

double TdmFuncoesGerais::RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString& pUFRevenda)
{
    return proxy().RetornaAliqFCPST(pEmpresa, pRevenda, pCodCFO, pCodCliente, pUFRevenda);
}

// Returns its results only through the four double references at the end: first the two bases, PIS
// then COFINS, then the two percentages in the same order. As they share one type, a caller that
// swaps them gets no compile error, just wrong figures.
void TdmFuncoesGerais::RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                                                  int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                                                  const QString& NCM, int PIndicadorPresenca, double& PBasePISRefNCM,
                                                  double& PBaseCOFINSRefNCM, double& PPctPisRefNCM, double& PPctCofinsRefNCM)
{
    proxy().RetornaBasePisCofinsRefNCM(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
                                       PIndicadorPresenca, PBasePISRefNCM, PBaseCOFINSRefNCM, PPctPisRefNCM, PPctCofinsRefNCM);
}

QString TdmFuncoesGerais::RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString& PCFOP, const QString& PSubTipo,
                                                      const QString& PPessoaFisJur)
{
    return proxy().RetornaCSTPisCofinsPorRegra(PBasePisCofins, PCFOP, PSubTipo, PPessoaFisJur);
}

double TdmFuncoesGerais::BuscaAliquotaIR(int PCliente, const QString& PTipo)
{
    return proxy().BuscaAliquotaIR(PCliente, PTipo);
}

void TdmFuncoesGerais::BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                                          const QString& pPastaLog)
{
    // Both dates are handed over as TDateTime, without DateTimeToStr, because this proxy operation
    // takes them that way. Copying the text conversion from neighbouring methods would be wrong
    // here.
    proxy().BuscaMediaImpostos(pEmpresa, pRevenda, PitemEstoque, pDtaInicio, pDtaFim, pPastaLog);
}

double TdmFuncoesGerais::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao, const QString& pTipoTransacao,
                                              const QString& pUF, const QString& PNCM, const QString& PItemOriginal)
{
    return proxy().BuscaPercMargemLucro(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM, PItemOriginal);
}

bool TdmFuncoesGerais::EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut, int pCodCliente)
{
    return proxy().EnquadramentoIPI(pEmpresa, pRevenda, pTipoTransacao, pCodigo_tribut, pCodCliente);
}

// Fills an int and a bool through references and has no return value. Both can then be used as the
// PIndicadorPresenca and PConsumidorFinal arguments of the ICMS calculations above.
void TdmFuncoesGerais::RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString& POrigem,
                                                               int& PIndicadorPresenca, bool& PConsumidorFinal)
{
    proxy().RetornaIndicadorPresencaConsumidorFinal(PEmpresa, PRevenda, PContato, POrigem, PIndicadorPresenca, PConsumidorFinal);
}

int TdmFuncoesGerais::RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
{
    return proxy().RetornaIndTotCFOP(pEmpresa, pRevenda, pCFOP);
}

QString TdmFuncoesGerais::RetornaUFCliente(int Empresa, int Revenda, int Cliente)
{
    return proxy().RetornaUFCliente(Empresa, Revenda, Cliente);
}

QString TdmFuncoesGerais::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                                      const QString& PTipoTransacao)
{
    return proxy().BuscaOrigem(PEmpresa, PRevenda, PNumeroNota, PContador, PSerieNota, PTipoTransacao);
}

void TdmFuncoesGerais::TotalizaNF(TClientDataSet& cdsCapa)
{
    // The dataset is sent as the bytes of its current data. Although cdsCapa is a non-const
    // reference, no result is read back into it here, so a caller that needs fresh totals in the
    // dataset has to reload them.
    proxy().TotalizaNF(cdsCapa.Data().ToBytes());
}

QString TdmFuncoesGerais::BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, bool ExibirMsgErro)
{
    // ExibirMsgErro follows the callback in the proxy call, and both are passed whatever the
    // flag's value; no decision on showing the message is made here.
    return proxy().BuscaAtributoTransacao(Transacao, Atributo, callbackMensagem(), ExibirMsgErro);
}

QString TdmFuncoesGerais::BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo, bool ExibirMsgErro)
{
    // The proxy wants an int source while callers hold a double. bcdParaInteiro turns 45.0 into
    // 45, but throws EConvertError for 45.5, so the operation never runs with a truncated source
    // code.
    return proxy().BuscaAtributoFonteFornecedora(functions::bcdParaInteiro(Fonte), Atributo, callbackMensagem(), ExibirMsgErro);
}

bool TdmFuncoesGerais::ExisteVendedorTipo(int Empresa, int Revenda, int NotaFiscal, const QString& Serie, const QString& TipoTransacao,
                                          int Contador, const QString& TipoVendedor, int Vendedor)
{
    // The note number is an int here but a double in the proxy operation. The widening loses
    // nothing, since a double holds any 32-bit int exactly.
    return proxy().ExisteVendedorTipo(Empresa, Revenda, double(NotaFiscal), Serie, TipoTransacao, Contador, TipoVendedor, Vendedor);
}

// Here the note number is a double from the start, unlike in ExisteVendedorTipo, so no cast is
// needed. TipoOperacao selects the action and is passed through unchecked.
bool TdmFuncoesGerais::ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                                              const QString& Serie, const QString& TipoTransacao, int Contador, int Vendedor,
                                              const QString& TipoVendedor, int NovoVendedor)
{
    // The callback is inserted before NovoVendedor, which stays the last argument in both lists.
    return proxy().ManutencaoVendedorNota(TipoOperacao, Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador, Vendedor,
                                          TipoVendedor, callbackMensagem(), NovoVendedor);
}

double TdmFuncoesGerais::DescontoLoteEconomico(int cod_item, int num_lote)
{
    return proxy().DescontoLoteEconomico(cod_item, num_lote);
}

// The caller decides on pUsaPrecoMarkUp; this method does not call UsaPrecoMarkUp to find it out.
double TdmFuncoesGerais::RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
{
    return proxy().RetornaPrecoPublico(pValorizacao, pUsaPrecoMarkUp, CodItem);
}

bool TdmFuncoesGerais::UsaPrecoMarkUp(int pEmpresa, int pRevenda)
{
    return proxy().UsaPrecoMarkUp(pEmpresa, pRevenda);
}

bool TdmFuncoesGerais::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda)
{
    // The callback sits between the price and bPfAgenda, so the flag stays last.
    return proxy().GravaPrecoHistorico(pEmpresa, pItemEstoque, pPreco, callbackMensagem(), bPfAgenda);
}

// pcdsSelecao is read and written through its non-const reference, whereas pcdsSelecionado is
// input only. The long runs of QString arguments cannot be told apart by the compiler, so the
// parameter order here, in the proxy call and at the call sites has to be changed together.
void TdmFuncoesGerais::InsereSelecao(QVariant& pcdsSelecao, const QVariant& pcdsSelecionado, const QString& Para_ICMS_Retido,
                                     const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda,
                                     const QString& pValorizacao, const QString& SubTipoTransacao, const QString& pIpiVendaTransacao,
                                     const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE, const QString& pUFCliente,
                                     const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
                                     bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
                                     double pPctCargaTribMedia, const QString& pCampoOrdem, const QString& pCampoCodigo,
                                     const QString& pCampoQuantidade, const QString& pCampoPreco, const QString& pCampoDesconto,
                                     const QString& pCampoPreco4Casas, const QString& pCampoPerDesconto, int PIndicadorPresenca,
                                     bool pCalculaComDifal)
{
    proxy().InsereSelecao(pcdsSelecao, pcdsSelecionado, Para_ICMS_Retido, TipoTransacao, pEnquadradoSimples, CEmpresa, CRevenda,
                          pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente, pFisjur,
                          pSuframa, pSomaIPIICMSCalcST, pUsaPrecoMarkUp, pCalculaIPIValorizacao, ICMS_InterEstadual, pPctCargaTribMedia,
                          pCampoOrdem, pCampoCodigo, pCampoQuantidade, pCampoPreco, pCampoDesconto, pCampoPreco4Casas, pCampoPerDesconto,
                          PIndicadorPresenca, pCalculaComDifal);
}

// Takes the data of a single item as seven leading numbers, where InsereSelecao takes a whole
// second dataset. The dataset to be changed, pcdsSelecao, is therefore the eighth argument here
// and not the first. Most of the tax settings that follow are the same as in InsereSelecao and in
// the same order.
void TdmFuncoesGerais::InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
                                    double val_frete, QVariant& pcdsSelecao, const QString& Para_ICMS_Retido, const QString& TipoTransacao,
                                    bool pEnquadradoSimples, int CEmpresa, int CRevenda, const QString& pValorizacao,
                                    const QString& SubTipoTransacao, const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST,
                                    const QString& CalculaICMRetVendaDE, const QString& pUFCliente, const QString& pFisjur,
                                    const QString& pSuframa, const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp,
                                    bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia,
                                    const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra, int PIndicadorPresenca,
                                    bool pCalculaComDifal)
{
    proxy().InsereUmItem(Ordem, itemestoque, quantidade, valor, desconto, pctdesconto, val_frete, pcdsSelecao, Para_ICMS_Retido,
                         TipoTransacao, pEnquadradoSimples, CEmpresa, CRevenda, pValorizacao, SubTipoTransacao, pIpiVendaTransacao,
                         Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente, pFisjur, pSuframa, pSomaIPIICMSCalcST, pUsaPrecoMarkUp,
                         pCalculaIPIValorizacao, ICMS_InterEstadual, pPctCargaTribMedia, pOrdemCompraCliente, pCodItemPedidoCompra,
                         PIndicadorPresenca, pCalculaComDifal);
}

// pDtHrProcessamento is both input and output: its current value is formatted and sent, then
// replaced. The caller should give it a defined value before the call.
void TdmFuncoesGerais::ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                                   TDateTime& pDtHrProcessamento, int pRequisicao)
{
    // The proxy needs a QString it can modify, so the date goes into a local variable first; a
    // temporary could not receive the answer.
    QString pDtHrProcessamentoTexto = DateTimeToStr(pDtHrProcessamento);
    proxy().ConsultaNfe(pChaveNFe, pStatus, pMotivo, pProtoco, pDtHrProcessamentoTexto, callbackMensagem(), pRequisicao);
    // Runs only when the proxy call returns normally, so an exception leaves the caller's date
    // untouched. If the operation does not alter the text, the caller gets its own date back, cut
    // to the precision of that text.
    pDtHrProcessamento = StrToDateTime(pDtHrProcessamentoTexto);
}

// The XML buffer is bytes for the caller and text for the proxy, so it is decoded before the call
// and encoded again afterwards. The status, reason and protocol strings need no such step and go
// by reference.
bool TdmFuncoesGerais::InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial, double pNroFinal,
                                    QString& pStatus, QString& pMotivo, QString& pProtocolo, QByteArray& pXmlInutilizacao)
{
    // The buffer's present content is decoded and sent along, so it counts as input too. In
    // Windows-1252 the byte 0x80 becomes the euro sign U+20AC, which a plain Latin-1 decoding
    // would not give.
    QString xml = FromWin1252(pXmlInutilizacao);
    // The result is held in a local because the text still has to be written back; returning the
    // call directly would skip that.
    const bool resultado =
        proxy().InutilizaNFE(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pStatus, pMotivo, pProtocolo, xml);
    // Runs for a false result as well, so the caller's buffer is replaced either way. Windows-1252
    // has one byte per character, so text outside that set cannot be carried back unchanged.
    pXmlInutilizacao = ToWin1252(xml);
    return resultado;
}

// Same parameters as DistribuicaoDFe but a different proxy operation, so a mix-up of the two names
// compiles. pStatus and pMotivo come back through references alongside the bool.
bool TdmFuncoesGerais::DistribuicaoCTe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
    // The callback goes after pNSU, ahead of the two output strings.
    return proxy().DistribuicaoCTe(pEmpresa, pRevenda, pNSU, callbackMensagem(), pStatus, pMotivo, pCNPJ);
}

bool TdmFuncoesGerais::DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo, const QString& pCNPJ)
{
    return proxy().DistribuicaoDFe(pEmpresa, pRevenda, pNSU, callbackMensagem(), pStatus, pMotivo, pCNPJ);
}

// Nothing is returned or stored in this module; any effect of loading the parameters lies on the
// proxy's side of the call.
void TdmFuncoesGerais::CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota)
{
    proxy().CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
}

void TdmFuncoesGerais::VerificaCertificados()
{
    proxy().VerificaCertificados();
}

bool TdmFuncoesGerais::ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave)
{
    return proxy().ConciliarCFeMFE(pEmpresa, pRevenda, pOperacao, pChave, callbackMensagem());
}

// pReferenciaClient and pIdPagamento are non-const references, so they can be changed by the call,
// while pGuidPOS after them is input only. The two amounts are adjacent doubles: the ICMS base
// first, then the sale total.
bool TdmFuncoesGerais::IniciaVendaSatPlenko(int pEmpresa, int pRevenda, const QString& pEstabelecimento, const QString& pSerialPos,
                                            const QString& pCnpj, double pIcmsBaseSAT, double pValorTotalVenda, QString& pReferenciaClient,
                                            QString& pIdPagamento, const QString& pGuidPOS)
{
    return proxy().IniciaVendaSatPlenko(pEmpresa, pRevenda, pEstabelecimento, pSerialPos, pCnpj, pIcmsBaseSAT, pValorTotalVenda,
                                        pReferenciaClient, pIdPagamento, pGuidPOS);
}

bool TdmFuncoesGerais::ImpressoraFiscalOK(const QString& PCaixa)
{
    return proxy().ImpressoraFiscalOK(PCaixa, callbackMensagem());
}

void TdmFuncoesGerais::AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal)
{
    proxy().AtualizaVendaBrutaEcf(PPastaArqCriptECF, PSerieECF, PGrandeTotal);
}

// Only the reduction date needs converting; the counters and the gross sales figure come back as
// strings and are not parsed here.
void TdmFuncoesGerais::RetornaDadosUltimaRedZTarvek(const QString& Pimpressora, TDateTime& PDataReducao, QString& PUltimaContadorReducaoZ,
                                                    QString& PUltimaContadorCOO, QString& PUltimaContadorCRO, QString& PUltimaVendaBruta)
{
    // As in ConsultaNfe, a modifiable text copy stands in for the date during the call, which
    // means that PDataReducao needs a defined value on entry.
    QString PDataReducaoTexto = DateTimeToStr(PDataReducao);
    proxy().RetornaDadosUltimaRedZTarvek(Pimpressora, PDataReducaoTexto, PUltimaContadorReducaoZ, PUltimaContadorCOO, PUltimaContadorCRO,
                                         PUltimaVendaBruta);
    // The text must be readable by StrToDateTime. If parsing throws, the date keeps its old value
    // although the string results may already have been changed.
    PDataReducao = StrToDateTime(PDataReducaoTexto);
}

bool TdmFuncoesGerais::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta, const QString& PConteudo,
                                                const QString& PSerieOuValor, const QString& PImpressora)
{
    return proxy().PodeRecomporArquivoEcfSC(PContadorReducaoZ, PContadorCRO, PVendaBruta, PConteudo, PSerieOuValor, PImpressora);
}

bool TdmFuncoesGerais::UtilizaDrovix(int pEmpresa, int pRevenda)
{
    return proxy().UtilizaDrovix(pEmpresa, pRevenda);
}

QString TdmFuncoesGerais::AutenticacaoDrovix(int pEmpresa, int pRevenda)
{
    return proxy().AutenticacaoDrovix(pEmpresa, pRevenda);
}

// Does not fetch a token itself, so pToken has to be in the caller's hands already. The two
// QVariant datasets are adjacent: payments first, items second, and swapping them would compile.
QString TdmFuncoesGerais::PreCheckoutDrovix(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pEmailCliente,
                                            double pValTotal, double pValDesconto, const QVariant& pDatasetPagamentos,
                                            const QVariant& pDatasetItens, const QString& pTipo)
{
    return proxy().PreCheckoutDrovix(pEmpresa, pRevenda, pNroOs, pToken, pEmailCliente, pValTotal, pValDesconto, pDatasetPagamentos,
                                     pDatasetItens, pTipo);
}

QString TdmFuncoesGerais::BuscaPagamentoDrovix(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pOrder)
{
    return proxy().BuscaPagamentoDrovix(pEmpresa, pRevenda, pNroOs, pToken, pOrder);
}

QString TdmFuncoesGerais::EnviaCancelDrovix(int pEmpresa, int pRevenda, const QString& pToken, const QString& pSecretKey,
                                            const QString& pMerchantOrderId, const QString& pRequestId)
{
    return proxy().EnviaCancelDrovix(pEmpresa, pRevenda, pToken, pSecretKey, pMerchantOrderId, pRequestId);
}

QString TdmFuncoesGerais::BuscaPagamentoGraumel(const QString& pOrder)
{
    return proxy().BuscaPagamentoGraumel(pOrder);
}

bool TdmFuncoesGerais::UtilizaLutova(int pEmpresa, int pRevenda)
{
    return proxy().UtilizaLutova(pEmpresa, pRevenda);
}

// Splits one string into four outputs: three ints and the account, which stays a QString. Check
// the bool before using them, as they are not reset here.
bool TdmFuncoesGerais::RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta)
{
    return proxy().RetornaCMC7Dividido(pCMC7, pBanco, pAgencia, pNroCheque, pConta);
}

bool TdmFuncoesGerais::UtilizaDataLake(int PEmpresa)
{
    return proxy().UtilizaDataLake(PEmpresa);
}

void TdmFuncoesGerais::EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString& pSerieNota,
                                              const QString& pTipoTransacao, int pContato, int pContador)
{
    proxy().EnviaSoldItemsDataLake(pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao, pContato, pContador);
}

// The period is passed as two TDateTime values, start before end, with no conversion to text and
// no check that they are in order.
void TdmFuncoesGerais::EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim)
{
    proxy().EnviaSoldItemsFullDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
}

void TdmFuncoesGerais::EnviaStoresDataLake(int pEmpresa, int pRevenda)
{
    proxy().EnviaStoresDataLake(pEmpresa, pRevenda);
}

void TdmFuncoesGerais::EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString& pVeiculo)
{
    proxy().EnviaVeiculoDataLake(pEmpresa, pRevenda, pVeiculo);
}

void TdmFuncoesGerais::EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
{
    proxy().EnviaCustomersDataLake(pEmpresa, pRevenda, pCliente);
}

void TdmFuncoesGerais::EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
{
    proxy().EnviaItemEstoqueDataLake(pEmpresa, pRevenda, pItemEstoque);
}

void TdmFuncoesGerais::EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico)
{
    proxy().EnviaMaoDeObraDataLake(pEmpresa, pRevenda, pServico);
}

void TdmFuncoesGerais::EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim)
{
    // Like EnviaSoldItemsFullDataLake, this call takes its dates as TDateTime, not as text.
    proxy().EnviaProductInventoriesDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
}

QString TdmFuncoesGerais::BuscaClienteDataLake(const QString& pCpf, const QString& pUsuario, const QString& pCgcEmpresa,
                                               const QString& pEnderecoWeb)
{
    return proxy().BuscaClienteDataLake(pCpf, pUsuario, pCgcEmpresa, pEnderecoWeb);
}

int TdmFuncoesGerais::BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato)
{
    return proxy().BuscaFormularioNotaLocacao(PTransacao, PContato);
}

int TdmFuncoesGerais::BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato)
{
    return proxy().BuscaFormularioBloquetoLocacao(PTransacao, PContato);
}

void TdmFuncoesGerais::ConsisteMovimentosLocacoes()
{
    // The callback is the only argument, so it is the one channel besides exceptions through which
    // this call can report anything.
    proxy().ConsisteMovimentosLocacoes(callbackMensagem());
}

// pUsuario, pUnit and pView are passed in the same way to RestauraPadraoGrid, and the counter
// follows them in both methods. Keep the values consistent between the two when saving and
// restoring the same grid.
void TdmFuncoesGerais::GravaPadraoGrid(int pUsuario, const QString& pUnit, const QJsonValue& pView, int iLcPContador,
                                       const QString& sLcPDesConfiguracao)
{
    proxy().GravaPadraoGrid(pUsuario, pUnit, pView, iLcPContador, sLcPDesConfiguracao);
}

void TdmFuncoesGerais::RestauraPadraoGrid(int pUsuario, const QString& pUnit, const QJsonValue& pView, int pContador)
{
    proxy().RestauraPadraoGrid(pUsuario, pUnit, pView, pContador);
}

bool TdmFuncoesGerais::PlublicaConsultaCxGrid(const QJsonValue& LstUsuarios, const QString& pFormulario, int PConsultaSalvar)
{
    return proxy().PlublicaConsultaCxGrid(LstUsuarios, pFormulario, PConsultaSalvar);
}

QString TdmFuncoesGerais::VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu, int iPfUsuario)
{
    return proxy().VerificaEmpresaRevenda(sPfCampo, sPfEmpresaRevenda, iPfMenu, iPfUsuario);
}

QString TdmFuncoesGerais::BuscaDescricaoFuncao(int pfFuncao)
{
    return proxy().BuscaDescricaoFuncao(pfFuncao);
}

int TdmFuncoesGerais::BuscaGrupo(int PUsuario)
{
    return proxy().BuscaGrupo(PUsuario);
}

// The bool is the answer, and pMensagemInativo can receive the accompanying text through its
// reference. It is not cleared here, so an old message may remain if the call does not write to
// it.
bool TdmFuncoesGerais::VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString& pMensagemInativo)
{
    return proxy().VerificaCentroCustoInativo(pEmpresa, pRevenda, pVendedor, pMensagemInativo);
}

bool TdmFuncoesGerais::UsaIntegracaoObrenta(int iPfEmpresa, int iPfRevenda)
{
    return proxy().UsaIntegracaoObrenta(iPfEmpresa, iPfRevenda);
}

void TdmFuncoesGerais::VerificaTablespaces()
{
    proxy().VerificaTablespaces(callbackMensagem());
}
