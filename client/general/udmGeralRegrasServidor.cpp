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

// The raw pointer is read from CallbackMensagem on each call and only lent to the proxy, so the
// holder keeps ownership. Callers must not delete it.
TDBXCallback* callbackUtilitario()
{
    return CallbackMensagem.get();
}

// Counterpart of callbackUtilitario for the module's own callback, lent in the same way.
// GravaPecaPendenteOS is the one service here that passes it; the other members that take a
// callback get callbackUtilitario, so the two should not be swapped.
TDBXCallback* callbackModulo()
{
    return general::callbackGeral.get();
}

}  // namespace

// ---- tax and invoice numbering -------------------------------------------------------------

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                   QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM, int PIndicadorPresenca)
{
    // This overload goes to a proxy member with a different name, because the extra by-reference
    // argument needs its own signature on the server side. vCodBeneficioFiscal is handed over as a
    // non-const reference, so the caller must supply a variable and should expect its content to
    // be changed by the call.
    return proxy().RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, vCodBeneficioFiscal, pCodCliente, NCM,
                                             PIndicadorPresenca);
}

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao, int pCodCliente,
                                   const QString& NCM, int PIndicadorPresenca)
{
    // The fifth argument decides the overload: a QString variable selects the benefit version
    // above, an int client code selects this one. Nothing is returned here besides the taxation
    // code.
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
    // The message callback goes along with this lookup and with BuscaSerieNota, while
    // BuscaNumeroNF has no such argument. The form code that BuscaSerieNota and BuscaNumeroNF take
    // is an int like the one returned here.
    return proxy().BuscaFormularioNotas(PSaidaEntrada, POrigem, callbackUtilitario());
}

QString TdmGeral::BuscaSerieNota(int CodFormulario)
{
    return proxy().BuscaSerieNota(CodFormulario, callbackUtilitario());
}

int TdmGeral::BuscaNumeroNF(int PCodFormulario, const QString& PScan)
{
    // PScan is forwarded as it arrives; no number is computed, stored or reserved on the client
    // side.
    return proxy().BuscaNumeroNF(PCodFormulario, PScan);
}

// ---- stock, costs, prices and promotions ---------------------------------------------------

double TdmGeral::MovimentaItem(TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                               const QString& Opcao, double Quantidade, bool UsaTransacao)
{
    Q_UNUSED(PConexao);  // the server moves the stock on this client's session connection
    // The JSON null fills the place of the connection argument so that the values after it keep
    // their positions. PConexao is never dereferenced, so a null pointer is acceptable and passing
    // a different connection changes nothing. The returned double is the server's answer,
    // unmodified.
    return proxy().MovimentaItem(QJsonValue(QJsonValue::Null), PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                                 UsaTransacao);
}

bool TdmGeral::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, TDateTime pDataInicialMovimento,
                                     bool pEncerramento)
{
    // The date crosses as text, so the format produced by DateTimeToStr is part of the contract
    // with the server's member. Changing that format affects each service here that sends dates
    // this way.
    return proxy().LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, DateTimeToStr(pDataInicialMovimento), pEncerramento);
}

bool TdmGeral::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento, int Nro_OS)
{
    // The module callback is used here instead of the utility one that the other callback-taking
    // services pass.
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
    // This is the full form that reaches the server; the shorter overload below ends here too.
    // Percentage and part value are neighbouring doubles, so swapping them would still compile.
    return proxy().Desconto_Individual(Item_Estoque, Pct_Desconto, Vlr_Peca, VerificarPermissaoItem, Nro_cliente, Politica,
                                       OrigemContato);
}

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                                  const QString& OrigemContato)
{
    // The short form has no part value or policy, so it sends 0 for both. For example, (10, 5.0,
    // true, 7, origem) becomes (10, 5.0, 0, true, 7, 0, origem). A new rule belongs in the long
    // form, so that both kinds of caller get it.
    return Desconto_Individual(Item_Estoque, Pct_Desconto, 0, VerificarPermissaoItem, Nro_cliente, 0, OrigemContato);
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, TDateTime PData)
{
    // Last step of the three overloads and the only one that calls the proxy. PrecoPromocao is
    // passed by reference for the server's price, separately from the returned int.
    return proxy().ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, DateTimeToStr(PData));
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao)
{
    // Without an explicit date the promotion is looked up for the session's processing date, not
    // for the clock of the machine. Callers that need another day must use the overload with
    // PData.
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, session().DataProcessamento());
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno)
{
    // The longer overloads need a variable to bind their price reference to, so this one supplies
    // a local and drops it on return. Use it when just the returned int matters; the call still
    // goes through the session-date overload and then to the server.
    double preco = 0;
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, preco);
}

// ---- credit and clients ----------------------------------------------------------------------

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                                     const QString& Tipo_Servico_OS, TDateTime DataProcessamento, const QString& BancoDados,
                                     const QString& pParcelas)
{
    // The A member returns only the status code. DataProcessamento is the caller's argument here,
    // not the session's date, so whoever calls decides the reference day.
    return proxy().VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS,
                                           DateTimeToStr(DataProcessamento), BancoDados, pParcelas);
}

int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                                     const QString& Tipo_Servico_OS, TDateTime DataProcessamento, const QString& BancoDados,
                                     double& dPfTotPrazo, double& dPfTotVencido, const QString& pParcelas,
                                     bool pConsideraContatoAtual)
{
    // The B member takes two extra references, dPfTotPrazo and dPfTotVencido, for totals, plus the
    // flag about the current contact. The totals sit before pParcelas, so the argument list is not
    // simply the A list with additions at the end.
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
    // The three DiasUteis overloads map to the members A, B and C, which are told apart by suffix.
    // This one takes the month first: DiasUteis(3, 2024) asks about March 2024. Both are ints, so
    // the reversed order would compile. Of the three, only A takes the callback.
    return proxy().DiasUteisA(Mes, Ano, callbackUtilitario());
}

double TdmGeral::DiasUteis(TDateTime DataIni, TDateTime DataFim)
{
    // Both limits are sent as given, start first. Their order is not checked or corrected here,
    // and whether the end day counts is decided by the server's member.
    return proxy().DiasUteisB(DateTimeToStr(DataIni), DateTimeToStr(DataFim));
}

double TdmGeral::DiasUteis(TDateTime DataRef)
{
    // A single date selects the C member, which works out its period from that reference day on
    // the server.
    return proxy().DiasUteisC(DateTimeToStr(DataRef));
}

double TdmGeral::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano)
{
    // Same month-then-year order as DiasUteis(Mes, Ano), preceded by the company and branch, which
    // makes four ints in a row that the compiler cannot tell apart.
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
    // Two results come back: the seller as the return value and the department through the
    // reference. BuscaUsuarioPorVendedor takes the seller and looks up the user, with no
    // department.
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
    // The command text travels unchanged and no parameters are bound here, so pCmd must already be
    // complete. The answer is one string, not a dataset, which suits queries that yield a single
    // value.
    return proxy().SelQueryStr(pCmd);
}

int TdmGeral::SelQueryInt(const QString& pCmd)
{
    // Same contract as SelQueryStr, but the single value comes back as an int. Choose between the
    // two by the type of the selected column.
    return proxy().SelQueryInt(pCmd);
}

void TdmGeral::SetsdsMenuAfterOpen(bool pbNulo)
{
    proxy().SetsdsMenuAfterOpen(pbNulo);
}

// ---- taxes, double taxation, prices and documents ----------------------------------------

void TdmGeral::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                                      int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM,
                                      double& PctPISRefNCM, double& PctCOFINSRefNCM, double& PBasePISNCM, double& PBaseCOFINSNCM)
{
    // The four trailing doubles are references that receive the results, first the two percentages
    // and then the two bases, PIS before COFINS in each pair. As they share one type, a changed
    // order would compile and put values in the wrong variables.
    proxy().RetornaPctPisPctCofins(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
                                   PctPISRefNCM, PctCOFINSRefNCM, PBasePISNCM, PBaseCOFINSNCM);
}

double TdmGeral::ArredondamentoISSQN(const QString& PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN)
{
    // No rounding happens on this side; the flag, the base and the rate are forwarded and the
    // server's result is returned, which keeps the rule in one place.
    return proxy().ArredondamentoISSQN(PArredondaISSQN, PBaseISSQN, PAliquotaISSQN);
}

int TdmGeral::PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis, double& PBaseCofins)
{
    // Besides the returned taxation code, the two bases come back by reference, PIS first.
    return proxy().PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins);
}

void TdmGeral::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int& PIndPres, QString& PConsFinal,
                                        const QString& PUFRevenda, bool& PEhZonaFrancaManaus)
{
    // Input and output are mixed in this list: PIndPres, PConsFinal and PEhZonaFrancaManaus are
    // passed by non-const reference, while PUFRevenda, which sits between them, is input only and
    // must be filled before the call.
    proxy().RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PIndPres, PConsFinal, PUFRevenda, PEhZonaFrancaManaus);
}

bool TdmGeral::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
{
    return proxy().ExisteIndicadorPresenca(PEmpresa, PRevenda, PContato);
}

QString TdmGeral::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                           const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                           int PIndicadorPresenca)
{
    // The client comes before the taxation code here, the reverse of RetornaCodTributacao. Both
    // are ints, so arguments copied from a call to that method would compile in the wrong order.
    return proxy().RetornaCodBenefFiscalRBC(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM,
                                            PIndicadorPresenca);
}

QString TdmGeral::RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                               const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                               int PIndicadorPresenca)
{
    // Takes the same eight arguments in the same order as RetornaCodBenefFiscalRBC, so the choice
    // of method alone decides which benefit code is looked up.
    return proxy().RetornaCodBenefCredPresumido(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM,
                                                PIndicadorPresenca);
}

void TdmGeral::CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                         double& pAliqICMSEFetiva, double& pValCredPresumido)
{
    // The ICMS base, rate and value go in by copy and stay as the caller had them; the effective
    // rate and the credit value come back in the last two references.
    proxy().CalculaValorCredPresumido(pBaseICMS, pAliqICMS, pValICMS, PCodFiscal, pAliqICMSEFetiva, pValCredPresumido);
}

bool TdmGeral::AchouDirNFe(QString& pPasta)
{
    // The bool tells whether the folder was found, and pPasta carries the folder by reference.
    // Test the return value before using the text.
    return proxy().AchouDirNFe(pPasta);
}

bool TdmGeral::AchouSchemaNfe()
{
    return proxy().AchouSchemaNfe();
}

void TdmGeral::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                                    const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                                    double quantidadeDevolvida)
{
    // The first eight arguments are the key of the invoice item and match those of
    // SubtraiQuantidadePecPecaDuasTributacoes one for one. The quantity is sent without touching
    // its sign, so the direction comes from the method chosen.
    proxy().SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador,
                                                 ItemEstoque, OrdemItemNf, quantidadeDevolvida);
}

void TdmGeral::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                       const QString& SerieNotaFiscal, const QString& TipoTransacao, int Contador,
                                                       int ItemEstoque, int OrdemItemNf, double quantidadeUtilizada)
{
    // Counterpart of the adding service with the same item key. It returns nothing, so a caller
    // cannot learn from a result how much was taken.
    proxy().SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador,
                                                    ItemEstoque, OrdemItemNf, quantidadeUtilizada);
}

bool TdmGeral::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                                    int NroLancamento, int ItemEstoque, const QString& TipoOperacao)
{
    // TipoOperacao picks the operation and is not checked here; the accepted values are those the
    // server's member knows.
    return proxy().Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao, NroLancamento,
                                                        ItemEstoque, TipoOperacao);
}

double TdmGeral::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral)
{
    return proxy().CalculaCustoFidelidade(PEmpresa, PRevenda, Codigo_Interno, Perc_Lote, pGeral);
}

double TdmGeral::CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao, double PValor)
{
    return proxy().CalculaPrecoAcrescimo(PEmpresa, PRevenda, PItemEstoque, PTipoTransacao, PValor);
}

double TdmGeral::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao, int pCliente)
{
    return proxy().CalculaPrecoCusto(Empresa, Revenda, ItemEstoque, TipoTransacao, pCliente);
}

double TdmGeral::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual)
{
    // pConsideraContatoAtual goes along with pcontato, as the same flag accompanies Contato in the
    // longer VerificaCreditoCliente.
    return proxy().BuscaValoresNaoFaturados(pCliente, pGrupo, pcontato, pConsideraContatoAtual);
}

int TdmGeral::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                       const QString& Tipo_Servico_os)
{
    return proxy().ValidaClienteFaturamento(Empresa, Revenda, Contato, Nro_os, ClienteFat, Tipo_Servico_os);
}

QString TdmGeral::Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli)
{
    return proxy().Procura_Email(email_casa, email_trabalho, CodCli);
}

QString TdmGeral::Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular, const QString& celular,
                                    int CodCli)
{
    return proxy().Procura_Telefones(ddd, telefone, dddcelular, celular, CodCli);
}

bool TdmGeral::VeiculoPossuiOSInternaAberta(const QString& psTipoTransacao, const QString& psChassi, QString& sPfMsge)
{
    // The message text comes back in sPfMsge instead of through a message callback, so showing it
    // is up to the caller.
    return proxy().VeiculoPossuiOSInternaAberta(psTipoTransacao, psChassi, sPfMsge);
}

int TdmGeral::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao,
                                     double Valor_aprovacao)
{
    // There are two separate results: the returned int and Aprovacao, which is passed by
    // reference. Condicao and the value to approve follow it as plain inputs.
    return proxy().BuscaSituacaoAprovacao(Empresa, Revenda, Contato, Funcao, Aprovacao, Condicao, Valor_aprovacao);
}

// Builds a new dataset, has the server fill its packet and hands the dataset to the caller, who
// then owns it and must delete it. pDatset is overwritten without being read, so it should not
// hold the only pointer to another dataset on entry.
bool TdmGeral::ValorTitulosAbertoMensal(TClientDataSet*& pDatset, int pCliente, int pGrupo)
{
    // The unique_ptr owns the dataset until the release below. If the server call or the unpacking
    // throws, the dataset is destroyed and pDatset keeps its former value.
    auto titulos = std::make_unique<TClientDataSet>(QStringLiteral("cdsTitulosAbertoMensal"));
    // The proxy's member exchanges the dataset as bytes in a QVariant that serves as both input
    // and output, so the packet of the new dataset is serialized first to give it a starting
    // value.
    QVariant pacote = titulos->Data().ToBytes();
    const bool resposta = proxy().ValorTitulosAbertoMensal(pacote, pCliente, pGrupo);
    // pacote now holds what the server left in it. It is loaded whatever resposta says, so the
    // caller receives a dataset for false as well as for true and has to free it in both cases.
    titulos->SetData(TDataPacket::FromBytes(pacote.toByteArray()));
    // Ownership passes to the caller only here, after the last step that works on the dataset.
    pDatset = titulos.release();
    return resposta;
}

bool TdmGeral::PermiteAlterarPorTipoDocumento(const QString& psTipoDocumento, const QString& psPagarReceber, bool pbBotaoHabilitado,
                                              bool pbManutencaoTitulo, bool pbManutencaoOutra, int piUsuario,
                                              bool& pbExistemFuncoesComplementares, QString& psMsge)
{
    // The last two arguments are outputs: the flag for complementary functions and the message
    // text. The three bools before piUsuario are inputs with the same type, so their order needs
    // care.
    return proxy().PermiteAlterarPorTipoDocumento(psTipoDocumento, psPagarReceber, pbBotaoHabilitado, pbManutencaoTitulo,
                                                  pbManutencaoOutra, piUsuario, pbExistemFuncoesComplementares, psMsge);
}

void TdmGeral::CalculaCustoFidelidadeDataset(QVariant& pCds)
{
    // The QVariant is both input and output. Unlike ValorTitulosAbertoMensal, nothing is packed or
    // unpacked here, so the caller must supply the dataset in the form the server's member expects
    // and read the result back from the same variable.
    proxy().CalculaCustoFidelidadeDataset(pCds);
}

QVariant TdmGeral::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString& PCodigoProduto, const QString& PTipoProduto,
                                         TDateTime PDataEntSai)
{
    // PDataEntSai is handed to the proxy as a TDateTime, whereas the other dates here go through
    // DateTimeToStr. Adding the conversion for uniformity would change what this member receives.
    return proxy().BuscaUltimaNotaCompra(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto, PDataEntSai);
}

void TdmGeral::AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                                   const QString& PSerie, const QString& PBaseICMS, const QString& PValorICMS,
                                   const QString& PIsento, const QString& POutros, const QString& PBaseICMSRet,
                                   const QString& PValorICMSRet, const QString& PBaseICMS_Outros,
                                   const QString& PValorICMS_Outros, const QString& PBasePis, const QString& PValorPis,
                                   const QString& PBaseCofins, const QString& PValorCofins, const QString& PCustoComICMSRet,
                                   const QString& PCustoSemICMSRet, const QString& PBaseICMSRetARecol,
                                   const QString& PValorICMSRetARecol)
{
    // All twenty arguments are strings, amounts included, and nothing is parsed or formatted here;
    // the caller must write the numbers the way the server's member reads them. The compiler
    // cannot notice two swapped arguments, so compare the order with the proxy's declaration when
    // changing the list.
    proxy().AtualizaTotalOutros(PNrContato, PNrNota, PTransacao, PSerie, PBaseICMS, PValorICMS, PIsento, POutros, PBaseICMSRet,
          PValorICMSRet, PBaseICMS_Outros, PValorICMS_Outros, PBasePis, PValorPis, PBaseCofins, PValorCofins, PCustoComICMSRet,
          PCustoSemICMSRet, PBaseICMSRetARecol, PValorICMSRetARecol);
}

void TdmGeral::CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                      bool PEstPecas_St, const QString& PEntradaSaida, const QString& PCalculaPisCofins,
                                      double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins, double& PBaseICMS,
                                      double& PAliqICMS, double& PValorICMS, double& PIsento, double& POutros, double& PBaseICMSRet,
                                      double& PValorICMSRet, double& PBaseICMS_Outros, double& PAliqICMS_Outros,
                                      double& PValorICMS_Outros, double& PBasePis, double& PValorPis, double& PBaseCofins,
                                      double& PValorCofins)
{
    // Eleven inputs are followed by fourteen double references for the results, so each result
    // needs a variable even when the caller ignores it. In both ICMS groups that have a rate, it
    // stands between base and value; the Ret, PIS and COFINS groups have only base and value.
    // PPctPis and PPercentPis are distinct inputs, as are their COFINS counterparts, and must not
    // be merged or swapped.
    proxy().CalculaImpostoNFAjuste(PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item, PEstPecas_St, PEntradaSaida,
                                   PCalculaPisCofins, PPctPis, PPctCofins, PPercentPis, PPercentCofins, PBaseICMS, PAliqICMS,
                                   PValorICMS, PIsento, POutros, PBaseICMSRet, PValorICMSRet, PBaseICMS_Outros, PAliqICMS_Outros,
                                   PValorICMS_Outros, PBasePis, PValorPis, PBaseCofins, PValorCofins);
}
