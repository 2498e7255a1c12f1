// The general data module's business services that the server answers:
// each hands its arguments to the general server module's member of the same
// name (or the one named here), dates as date-and-time text, and passes the
// message callback the member expects.
#include "client/general/udmGeral.h"

#include "client/session/uAplicacao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "proxy/TdmGeralServerClient.h"

namespace {

TDBXCallback* callbackUtilitario()
{
    return CallbackMensagem.get();
}

TDBXCallback* callbackModulo()
{
    return general::callbackGeral.get();
}

}  // namespace

// ---- tax and invoice numbering -------------------------------------------------------------

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                   QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM, int PIndicadorPresenca)
{
    return proxy().RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, vCodBeneficioFiscal, pCodCliente, NCM,
                                             PIndicadorPresenca);
}

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao, int pCodCliente,
                                   const QString& NCM, int PIndicadorPresenca)
{
    return proxy().RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM, PIndicadorPresenca);
}

QString TdmGeral::RetornaCodigoCST(int PEmpresa, int PCodTributacao)
{
    return proxy().RetornaCodigoCST(PEmpresa, PCodTributacao);
}

QString TdmGeral::RetornaSubstituicao(int PEmpresa, int PCodTributacao)
{
    return proxy().RetornaSubstituicao(PEmpresa, PCodTributacao);
}

bool TdmGeral::ItemTributaIPI(int PEmpresa, int CodigoInterno)
{
    return proxy().ItemTributaIPI(PEmpresa, CodigoInterno);
}

double TdmGeral::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
{
    return proxy().BuscaAliquotaICMS(PCfop, pEmpresa, pRevenda);
}

bool TdmGeral::UtilizaNovaRefCTCFOP()
{
    return proxy().UtilizaNovaRefCTCFOP();
}

int TdmGeral::BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem)
{
    return proxy().BuscaFormularioNotas(PSaidaEntrada, POrigem, callbackUtilitario());
}

QString TdmGeral::BuscaSerieNota(int CodFormulario)
{
    return proxy().BuscaSerieNota(CodFormulario, callbackUtilitario());
}

int TdmGeral::BuscaNumeroNF(int PCodFormulario, const QString& PScan)
{
    return proxy().BuscaNumeroNF(PCodFormulario, PScan);
}

// ---- stock, costs, prices and promotions ---------------------------------------------------

bool TdmGeral::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, TDateTime pDataInicialMovimento,
                                     bool pEncerramento)
{
    return proxy().LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, DateTimeToStr(pDataInicialMovimento), pEncerramento);
}

bool TdmGeral::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento, int Nro_OS)
{
    return proxy().GravaPecaPendenteOS(Empresa, Revenda, Contato, Nro_Solicitacao, Nro_Lancamento, Nro_OS, callbackModulo());
}

bool TdmGeral::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade)
{
    return proxy().DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento, Quantidade);
}

int TdmGeral::ItemSubstituido(int codempresa, int coditem)
{
    return proxy().ItemSubstituido(codempresa, coditem);
}

int TdmGeral::ImpressoraRomaneio(int Item_Estoque)
{
    return proxy().ImpressoraRomaneio(Item_Estoque);
}

double TdmGeral::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno)
{
    return proxy().CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno);
}

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                                  int Nro_cliente, int Politica, const QString& OrigemContato)
{
    return proxy().Desconto_Individual(Item_Estoque, Pct_Desconto, Vlr_Peca, VerificarPermissaoItem, Nro_cliente, Politica,
                                       OrigemContato);
}

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                                  const QString& OrigemContato)
{
    return Desconto_Individual(Item_Estoque, Pct_Desconto, 0, VerificarPermissaoItem, Nro_cliente, 0, OrigemContato);
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, TDateTime PData)
{
    return proxy().ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, DateTimeToStr(PData));
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao)
{
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, session().DataProcessamento());
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno)
{
    double preco = 0;
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, preco);
}

// ---- credit and clients ----------------------------------------------------------------------

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                                     const QString& Tipo_Servico_OS, TDateTime DataProcessamento, const QString& BancoDados,
                                     const QString& pParcelas)
{
    return proxy().VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS,
                                           DateTimeToStr(DataProcessamento), BancoDados, pParcelas);
}

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                                     const QString& Tipo_Servico_OS, TDateTime DataProcessamento, const QString& BancoDados,
                                     double& dPfTotPrazo, double& dPfTotVencido, const QString& pParcelas,
                                     bool pConsideraContatoAtual)
{
    return proxy().VerificaCreditoClienteB(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS,
                                           DateTimeToStr(DataProcessamento), BancoDados, dPfTotPrazo, dPfTotVencido, pParcelas,
                                           pConsideraContatoAtual);
}

QString TdmGeral::BuscaNomeCliente(int Cliente)
{
    return proxy().BuscaNomeCliente(Cliente);
}

// ---- calendar, users and raw queries ---------------------------------------------------------

double TdmGeral::DiasUteis(int Mes, int Ano)
{
    return proxy().DiasUteisA(Mes, Ano, callbackUtilitario());
}

double TdmGeral::DiasUteis(TDateTime DataIni, TDateTime DataFim)
{
    return proxy().DiasUteisB(DateTimeToStr(DataIni), DateTimeToStr(DataFim));
}

double TdmGeral::DiasUteis(TDateTime DataRef)
{
    return proxy().DiasUteisC(DateTimeToStr(DataRef));
}

double TdmGeral::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano)
{
    return proxy().DiasUteisEmpRev(Empresa, Revenda, Mes, Ano, callbackUtilitario());
}

int TdmGeral::NroFeriados(TDateTime DataIni, TDateTime DataFim)
{
    return proxy().NroFeriados(DateTimeToStr(DataIni), DateTimeToStr(DataFim));
}

int TdmGeral::BuscaGerenteUsuario(int PUsuario)
{
    return proxy().BuscaGerenteUsuario(PUsuario);
}

int TdmGeral::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento)
{
    return proxy().BuscaVendedorPorUsuario(Empresa, Revenda, Usuario, Departamento);
}

int TdmGeral::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
    return proxy().BuscaUsuarioPorVendedor(Empresa, Revenda, Vendedor);
}

int TdmGeral::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
{
    return proxy().BuscaUsuarioResgate(iPfEmpresa, iPfRevenda, iPfUsuario);
}

QString TdmGeral::SelQueryStr(const QString& pCmd)
{
    return proxy().SelQueryStr(pCmd);
}

int TdmGeral::SelQueryInt(const QString& pCmd)
{
    return proxy().SelQueryInt(pCmd);
}

void TdmGeral::SetsdsMenuAfterOpen(bool pbNulo)
{
    proxy().SetsdsMenuAfterOpen(pbNulo);
}
