// Fiscal references (CFOP and tax code per transaction, CFPS, tax-code
// cross-reference, IPI classification, effective ICMS rate) and accounting
// codes: their defaults and checks, the CFPS look-up and the transaction list.
#include "client/billing/udmFaturamento.h"

#include <memory>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "client/session/GravacaoServidor.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace {

// Services above this total make an invoice "with services" for the CFPS.
constexpr double kLimiteServicosCFPS = 0.001;

// The first two columns of the first row of a query; empty when it has none.
std::pair<QString, QString> referenciasDuasColunas(TdmConexao& conexao, const QString& sql)
{
    // RetornaDataset hands back a dataset through the pointer, and this function then owns it. The
    // unique_ptr takes it before the result is tested, so it is released on the error path too.
    TClientDataSet* ds = nullptr;
    const bool ok = conexao.RetornaDataset(ds, sql);
    const std::unique_ptr<TClientDataSet> dono(ds);
    // A failed query throws and does not return blanks, because callers treat blanks as "not
    // filled in" and would go on with default values.
    if (!ok)
        throw EDatabaseError(conexao.GetMensagemErro());
    if (dono->IsEmpty() || dono->FieldCount() < 2)
        return {};
    dono->First();
    return {dono->Fields(0).AsString(), dono->Fields(1).AsString()};
}

bool referenciasEmBranco(const TField& campo)
{
    // A field holding only spaces counts as blank, which a plain null or empty test would miss.
    return campo.IsNull() || campo.AsString().trimmed().isEmpty();
}

}  // namespace

void TdmFaturamento::ligaReferencias()
{
    // These events are assigned directly, without the standard wiring the apportionment datasets
    // get. The BeforePost handlers that have to log therefore call logaPost themselves.
    cdsRefCodigoFiscal.AfterInsert = [this](TClientDataSet& d) { cdsRefCodigoFiscalAfterInsert(d); };
    cdsRefCodigoFiscal.BeforePost = [this](TClientDataSet& d) { cdsRefCodigoFiscalBeforePost(d); };
    cdsRefCFPS.AfterInsert = [this](TClientDataSet& d) { cdsRefCFPSAfterInsert(d); };
    cdsRefCFPS.BeforePost = [this](TClientDataSet& d) { cdsRefCFPSBeforePost(d); };
    cdsCodFiscalOperacao.AfterInsert = [this](TClientDataSet& d) { cdsCodFiscalOperacaoAfterInsert(d); };
    cdsCFOPorUF.BeforeOpen = [this](TClientDataSet& d) { cdsCFOPorUFBeforeOpen(d); };
    cdsCFOPorUF.AfterInsert = [this](TClientDataSet& d) { cdsCFOPorUFAfterInsert(d); };
    cdsRefTributacao.BeforePost = [this](TClientDataSet& d) { cdsRefTributacaoBeforePost(d); };
    cdsCodEnquadramentoIPI.AfterInsert = [this](TClientDataSet& d) { cdsCodEnquadramentoIPIAfterInsert(d); };
    cdsCodigoContabil.BeforePost = [this](TClientDataSet& d) { cdsCodigoContabilBeforePost(d); };

    // The effective ICMS rate has a set of its own: no log, no cancel handler.
    Registro().ligaReconcilia(cdsAliqICMSEfetivo);
    cdsAliqICMSEfetivo.BeforePost = [this](TClientDataSet& d) { cdsAliqICMSEfetivoBeforePost(d); };
    cdsAliqICMSEfetivo.AfterPost = [this](TClientDataSet& d) { cdsAliqICMSEfetivoAfterPost(d); };
    cdsAliqICMSEfetivo.AfterDelete = [this](TClientDataSet& d) { cdsAliqICMSEfetivoAfterDelete(d); };
    cdsAliqICMSEfetivo.AfterCancel = nullptr;
    // The action is passed by reference, so the handler's choice reaches the dataset that raised
    // the error.
    cdsAliqICMSEfetivo.OnPostError = [this](TClientDataSet& d, EDatabaseError& e, TDataAction& a) {
        cdsAliqICMSEfetivoPostError(d, e, a);
    };
}

QString TdmFaturamento::BuscaCFPS(int PCliente, double PTotalServicos, double PTotalMercadorias, const QString& PTipoTransacao)
{
    Q_UNUSED(PTotalMercadorias);
    TdmConexao& conexao = ligacao_.conexao();
    const TAplicacao& apl = session::sessaoDoModulo(nullptr);
    // The small limit keeps a rounding residue from counting as services: 0.0004 still gives "S",
    // 0.01 gives "C".
    const QString comSemServicos = PTotalServicos > kLimiteServicosCFPS ? QStringLiteral("C") : QStringLiteral("S");

    const auto [cidadeRevenda, ufRevenda] = referenciasDuasColunas(
        conexao, QStringLiteral("select CIDADE, UF from GER_REVENDA where EMPRESA = %1 and REVENDA = %2").arg(apl.Empresa()).arg(apl.Revenda()));
    // Not const, unlike the dealership's pair, because either value may be replaced below. A
    // customer that is not found gives two blanks and is handled like one without a delivery
    // address.
    auto [ufEntrega, municipioEntrega] = referenciasDuasColunas(
        conexao, QStringLiteral("select UF_ENTREGA, MUNICIPIO_ENTREGA from FAT_CLIENTE where CLIENTE = %1").arg(PCliente));
    // State and city fall back separately. A customer with no delivery data takes both from the
    // dealership and so ends up as "D", inside the municipality.
    if (ufEntrega.isEmpty())
        ufEntrega = ufRevenda;
    if (municipioEntrega.isEmpty())
        municipioEntrega = cidadeRevenda;
    // The names are compared exactly as stored, so a difference in case or spelling makes the
    // delivery count as outside the municipality. The state is not part of this test.
    const QString dentroFora = municipioEntrega == cidadeRevenda ? QStringLiteral("D") : QStringLiteral("F");

    // Every key must match, and the transaction type is used twice, also as SERVICO. This works
    // with cdsRefCFPSBeforePost, which stores the transaction type there when the service is left
    // blank. A reference saved with a different service is not found by this look-up.
    return conexao.ExecutaSQLString(
        QStringLiteral("select CFPS from FAT_REF_CFPS where EMPRESA = %1 and REVENDA = %2").arg(apl.Empresa()).arg(apl.Revenda()) +
        QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(PTipoTransacao) + QStringLiteral(" and UF = ") + QuotedStr(ufEntrega) +
        QStringLiteral(" and DENTRO_FORA_MUNICIPIO = ") + QuotedStr(dentroFora) + QStringLiteral(" and COM_SEM_SERVICOS = ") +
        QuotedStr(comSemServicos) + QStringLiteral(" and SERVICO = ") + QuotedStr(PTipoTransacao));
}

QString TdmFaturamento::GetSelectTransacao(int iLcEmpresa, int iLcRevenda, const QString& sLcCondicao)
{
    // The joins are inner, so a reference is listed only if each joined table has its match; a
    // null tax code of origin would hide it. A null INATIVO_CONSULTAS counts as active. The
    // caller's condition is appended after the numbers are filled in, so a percent sign in it is
    // left alone. It must be valid SQL starting with " and ", or be empty.
    return QStringLiteral(
               "select CF.CODIGO_TRIBUTACAO_ORI, TT.UTILIZA_VEICULOS, TT.UTILIZA_VEICULOS_NOVOS, TT.UTILIZA_VEICULOS_USADOS, "
               "TT.UTILIZA_DESCLIVRE, CF.PCT_MARGEM_LUCRO_CFOP, CF.TIPO_TRANSACAO, CF.UF, CF.CATEGORIA, CF.CODIGO_TRIBUTACAO, "
               "CF.CODFISCAL_OPERACAO, CF.SITUACAO, CT.OPERACAO_FISCAL, ST.DES_SITUACAO, CO.DES_CODFISCAL_OPERACAO, "
               "CO.ALIQUOTA_ICMS, CO.ICMS_RETIDO, CO.ICMS_RETIDO_SUBST, CO.SOMA_ICMS_RETIDO, CO.ARREDONDA_ICMS, CO.PAGA_COMISSAO, "
               "TT.DES_TIPO_TRANSACAO, TT.TIPO, TT.SUBTIPO_TRANSACAO, TT.VALORIZACAO, ES.NOME, TT.ARMAZENAGEM, "
               "CO.IMP_ICMSRET_ESPACO_FISCO "
               "from FAT_REF_CODIGO_FISCAL CF, GER_CODIGO_TRIBUTACAO CT, FAT_CODFISCAL_OPERACAO CO, FAT_TIPO_TRANSACAO TT, "
               "FAT_CATEGORIA_CLIENTE CC, VEI_SITUACAO ST, GER_ESTADO ES "
               "where CF.EMPRESA = CO.EMPRESA and CF.REVENDA = CO.REVENDA and CF.CODFISCAL_OPERACAO = CO.CODFISCAL_OPERACAO "
               "and CF.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and CF.CATEGORIA = CC.CATEGORIA and CF.EMPRESA = ST.EMPRESA "
               "and CF.SITUACAO = ST.SITUACAO and CF.UF = ES.UF and CF.EMPRESA = CT.EMPRESA "
               "and CF.CODIGO_TRIBUTACAO_ORI = CT.CODIGO_TRIBUTACAO "
               "and CF.EMPRESA = %1 and CF.REVENDA = %2 and coalesce(TT.INATIVO_CONSULTAS, 'N') = 'N' ")
               .arg(iLcEmpresa)
               .arg(iLcRevenda) +
           sLcCondicao + QStringLiteral(" order by CO.DES_CODFISCAL_OPERACAO, CF.CODFISCAL_OPERACAO");
}

// --- Fiscal reference defaults -------------------------------------------------------

void TdmFaturamento::cdsRefCodigoFiscalAfterInsert(TClientDataSet& DataSet)
{
    // Only a starting value: it is set once at the insert and can be changed before the post.
    DataSet.FieldByName(QStringLiteral("UF")).SetAsString(session::sessaoDoModulo(nullptr).UFRevenda());
}

void TdmFaturamento::cdsRefCodigoFiscalBeforePost(TClientDataSet& DataSet)
{
    TField& situacao = DataSet.FieldByName(QStringLiteral("SITUACAO"));
    // An empty text is stored as null, so the column does not hold two different forms of "no
    // situation".
    if (situacao.AsString().isEmpty())
        situacao.Clear();
    TField& origem = DataSet.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_ORI"));
    // GetSelectTransacao joins the tax codes through the code of origin, so a blank one would keep
    // the reference out of that list. An origin already entered is kept.
    if (referenciasEmBranco(origem))
        origem.SetAsInteger(DataSet.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO")).AsInteger());
    // Comes last so that the log receives the row with its defaults already filled in.
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsRefCFPSAfterInsert(TClientDataSet& DataSet)
{
    // The state is one of the keys BuscaCFPS searches by, and the dealership's own state is also
    // what that look-up falls back to.
    DataSet.FieldByName(QStringLiteral("UF")).SetAsString(session::sessaoDoModulo(nullptr).UFRevenda());
}

void TdmFaturamento::cdsRefCFPSBeforePost(TClientDataSet& DataSet)
{
    // A reference without a service matches its transaction type, as BuscaCFPS looks it up.
    TField& servico = DataSet.FieldByName(QStringLiteral("SERVICO"));
    if (referenciasEmBranco(servico))
        servico.SetAsString(DataSet.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString());
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsCodFiscalOperacaoAfterInsert(TClientDataSet& DataSet)
{
    // These flags start as an explicit "N" and not as null. ICMS_RETIDO is not among them and gets
    // no default here.
    for (const char* campo : {"ICMS_RETIDO_SUBST", "SOMA_ICMS_RETIDO", "ARREDONDA_ICMS", "PAGA_COMISSAO", "ENVIA_GARANTIA"})
        DataSet.FieldByName(QLatin1String(campo)).SetAsString(QStringLiteral("N"));
}

void TdmFaturamento::cdsCFOPorUFBeforeOpen(TClientDataSet& DataSet)
{
    // The rates per state depend on the current operation code, so that dataset has to be open
    // before its fields are read. The parameters are taken at this moment only: after moving to
    // another operation the list must be closed and opened again.
    if (!cdsCodFiscalOperacao.Active())
        cdsCodFiscalOperacao.Open();
    DataSet.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsBCD(cdsCodFiscalOperacao.FieldByName(QStringLiteral("EMPRESA")).AsFloat());
    DataSet.Params.ParamByName(QStringLiteral("REVENDA")).SetAsBCD(cdsCodFiscalOperacao.FieldByName(QStringLiteral("REVENDA")).AsFloat());
    DataSet.Params.ParamByName(QStringLiteral("CFOP"))
        .SetAsBCD(cdsCodFiscalOperacao.FieldByName(QStringLiteral("CODFISCAL_OPERACAO")).AsFloat());
}

void TdmFaturamento::cdsCFOPorUFAfterInsert(TClientDataSet& DataSet)
{
    // The same three keys the list was opened with, so a new row belongs to the operation code on
    // display. They follow the current row of cdsCodFiscalOperacao at the time of the insert.
    for (const char* campo : {"EMPRESA", "REVENDA", "CODFISCAL_OPERACAO"})
        DataSet.FieldByName(QLatin1String(campo)).SetAsVariant(cdsCodFiscalOperacao.FieldByName(QLatin1String(campo)).AsVariant());
}

void TdmFaturamento::cdsRefTributacaoBeforePost(TClientDataSet& DataSet)
{
    TField& origem = DataSet.FieldByName(QStringLiteral("CFO_ORIGEM"));
    // Only a null gets the default; a value already present, even an empty text, is left as it is.
    if (origem.IsNull())
        origem.SetAsString(QStringLiteral("D"));
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsCodEnquadramentoIPIAfterInsert(TClientDataSet& DataSet)
{
    // Makes sure that a new row starts without a customer, whatever the insert put there.
    DataSet.FieldByName(QStringLiteral("CLIENTE")).Clear();
}

// --- Effective ICMS rate -------------------------------------------------------------

void TdmFaturamento::cdsAliqICMSEfetivoBeforePost(TClientDataSet& DataSet)
{
    // An incomplete row is refused without any message: Abort stops the post and the user stays on
    // the row. A 0 rate is a value and passes; only null is refused.
    for (const char* campo : {"ALIQ_ICMS_OP", "CODFISCAL_OPERACAO", "ALIQ_ICMS_EF"})
        if (DataSet.FieldByName(QLatin1String(campo)).IsNull())
            Abort();
}

void TdmFaturamento::cdsAliqICMSEfetivoAfterPost(TClientDataSet& DataSet)
{
    // Each row is applied right after its post, since this dataset does not go through the
    // standard handlers.
    session::aplicaPost(DataSet);
}

void TdmFaturamento::cdsAliqICMSEfetivoAfterDelete(TClientDataSet& DataSet)
{
    session::aplicaExclusao(DataSet);
}

void TdmFaturamento::cdsAliqICMSEfetivoPostError(TClientDataSet& DataSet, EDatabaseError& E, TDataAction& Action)
{
    Q_UNUSED(DataSet);
    // Recognised by the text of the error, in either case. Any other error returns with the action
    // unchanged and so keeps its normal handling.
    if (!E.Message.toUpper().contains(QStringLiteral("KEY VIOLATION")))
        return;
    MensagemDlg(QStringLiteral("Registro já cadastrado!"), mtError, {mbOK});
    // The user has already seen the message, so the action only stops the post.
    Action = daAbort;
}

// --- Accounting codes ------------------------------------------------------------------

void TdmFaturamento::cdsCodigoContabilBeforePost(TClientDataSet& DataSet)
{
    TField& debito = DataSet.FieldByName(QStringLiteral("CONTA_DEBITO"));
    TField& credito = DataSet.FieldByName(QStringLiteral("CONTA_CREDITO"));
    // An empty text becomes null, so an account left out is stored as no account and not as an
    // account with an empty code.
    if (debito.AsString().isEmpty())
        debito.Clear();
    if (credito.AsString().isEmpty())
        credito.Clear();

    // An account missing from the chart is not analytic.
    TdmConexao& conexao = ligacao_.conexao();
    const TAplicacao& apl = session::sessaoDoModulo(nullptr);
    // An account is analytic when its level is "A" in the chart of the session's company and
    // dealership.
    const auto analitica = [&](const TField& conta) {
        return conexao.ExecutaSQLString(QStringLiteral("select NIVEL from CTB_CONTA where EMPRESA = %1 and REVENDA = %2 and CONTA = ")
                                            .arg(apl.Empresa())
                                            .arg(apl.Revenda()) +
                                        QuotedStr(conta.AsString())) == u"A";
    };
    // Starts as true so that an account left empty is not held against the row: with both empty no
    // query runs and the check passes. The credit account is only looked up when the debit account
    // passed.
    bool analiticas = true;
    if (!debito.AsString().isEmpty())
        analiticas = analitica(debito);
    if (analiticas && !credito.AsString().isEmpty())
        analiticas = analitica(credito);

    // A missing reference type is reported before a wrong account, so when both are at fault the
    // user sees this message first.
    if (DataSet.FieldByName(QStringLiteral("TIPO_REFERENCIA")).IsNull()) {
        MensagemDlg(QStringLiteral("Falta informar o campo [%1].").arg(QStringLiteral("Tipo Referencia")), mtError, {mbOK});
        Abort();
    }
    if (!analiticas) {
        MensagemDlg(QStringLiteral("[Erro 2051] Contas devem ser analiticas."), mtError, {mbOK});
        Abort();
    }
    // Reached only when every check has passed, because each refusal above leaves by Abort. A
    // refused row is therefore not logged.
    Registro().logaPost(DataSet);
}
