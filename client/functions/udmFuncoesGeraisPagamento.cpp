// Payment conditions of a workshop contact or a vehicle proposal, referenced
// advance payments, the value a purchase budget still has for a commitment,
// the customer's credit in SAP (checked by the server), and small helpers of
// the finance and integration screens.
#include "client/functions/udmFuncoesGerais.h"

#include <QApplication>
#include <QLineEdit>

#include "client/functions/JanelaAguardaSAP.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

namespace {

// A value made negative: a positive one is negated, zero and negative ones kept.
double negativo(double valor)
{
    // Negating only positive values makes this idempotent: 150 becomes -150, and passing -150 in
    // again still gives -150, so an amount stored as negative is not flipped back.
    return valor > 0 ? -valor : valor;
}

// The account's value in the dataset made negative; 0 without such a row.
double valorContaNegativo(TClientDataSet* ds, const QString& conta)
{
    // The state check comes first because Locate works on an open dataset. A successful Locate
    // moves the dataset's current row, so a grid or a loop on the same dataset ends up on this
    // account.
    if (!ds || !ds->Active() || !ds->Locate(QStringLiteral("CODIGO"), conta))
        return 0;
    return negativo(ds->FieldByName(QStringLiteral("VALOR")).AsFloat());
}

}  // namespace

// ---------------------------------------------------------------------------
// Payment conditions

int TdmFuncoesGerais::VerificaCondPagto(const QString& sPfTipoDeConsulta, const QString& sPfNrContato, const QString& sPfNrProposta)
{
    // With neither number the condition on the key would have nothing to the right of its equals
    // sign, so the answer is 0 before any SQL is built.
    if (sPfNrContato.isEmpty() && sPfNrProposta.isEmpty())
        return 0;
    // Both are pasted into the statement, so they must be numbers.
    const QString contato = sPfNrContato.isEmpty() ? QString() : functions::codigoSQL(sPfNrContato);
    const QString proposta = sPfNrProposta.isEmpty() ? QString() : functions::codigoSQL(sPfNrProposta);
    // The same choice picks both the table and its key column, and the two must stay paired. The
    // number not given stays an empty string, so contact 123 without a proposal yields
    // OFP.CONTATO=123.
    const bool porProposta = !proposta.isEmpty();
    const QString tabela = porProposta ? QStringLiteral("VEI_PAGAMENTO") : QStringLiteral("OFI_FORMA_PAGAMENTO");
    const QString chave = porProposta ? QStringLiteral("PROPOSTA") : QStringLiteral("CONTATO");

    QString sql = QStringLiteral("Select count(FCP.CONDICAO) from ") + tabela + QStringLiteral(" OFP, FAT_CONDICAO_PAGAMENTO FCP") +
                  QStringLiteral(" where OFP.EMPRESA = ") + QString::number(session().Empresa()) + QStringLiteral(" and OFP.REVENDA = ") +
                  QString::number(session().Revenda()) + QStringLiteral(" and OFP.") + chave + QStringLiteral("=") + contato + proposta +
                  QStringLiteral(" and FCP.EMPRESA = OFP.EMPRESA and FCP.CONDICAO = OFP.CONDICAO");
    // The filters build on each other: D leaves out conditions of type 'D', B does the same and
    // also asks for those that block credit, and A accepts just four types. With another query
    // type no filter is added and every condition of the contact or proposal is counted.
    if (sPfTipoDeConsulta == u"D" || sPfTipoDeConsulta == u"B")
        sql += QStringLiteral(" and FCP.TIPO_PAGTO <> 'D' ");
    if (sPfTipoDeConsulta == u"B")
        sql += QStringLiteral(" and FCP.BLOQUEIA_CREDITO = 'S' ");
    if (sPfTipoDeConsulta == u"A")
        sql += QStringLiteral(" and FCP.TIPO_PAGTO IN ('A','B','H','R') ");
    // A count without grouping returns one row even when nothing matches, so no payment conditions
    // simply means 0. Payment rows are counted, so a condition used in two rows counts twice.
    return conexao().ExecutaSQLInteger(sql);
}

// The reference is looked at only if the contact or proposal has a condition that query type A
// counts; otherwise the result is true whatever the reference holds. That includes a call with
// both numbers empty, since the count is then 0.
bool TdmFuncoesGerais::AdiantamentoReferenciadoOK(const QString& sPfChaveRef, const QString& sPfNrContato, const QString& sPfNrProposta)
{
    if (VerificaCondPagto(QStringLiteral("A"), sPfNrContato, sPfNrProposta) == 0)
        return true;
    return EhNDAntecipacaoPagto(session().Empresa(), session().Revenda(), sPfChaveRef);
}

// ---------------------------------------------------------------------------
// Purchase budgets

double TdmFuncoesGerais::VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente, int iEmpresa, int iRevenda,
                                                        double dValorSol, int& iOrcamento)
{
    const QString origem = QString::number(iOrigem), departamento = QString::number(iDepartamento);
    const QString fornecedor = QString::number(icliente), empresa = QString::number(iEmpresa), revenda = QString::number(iRevenda);
    // Taken before the scan below may overwrite iOrcamento, so both statements filter on the
    // budget the caller asked for.
    const QString orcamento = QString::number(iOrcamento);

    // Does the budget hold values of this supplier?
    sdsAux.Close();
    // Only the presence of a row matters here, not its values. sdsAux is shared with other methods
    // of this class, hence the Close before the new text and again as soon as the answer is known.
    sdsAux.CommandText = QStringLiteral(" SELECT *  FROM GMA_ORCAMENTO_VALORES    WHERE FORNECEDOR = ") + fornecedor +
                         QStringLiteral(" AND  ORIGEM =") + origem + QStringLiteral(" AND EMPRESA=") + empresa +
                         QStringLiteral(" AND REVENDA=") + revenda + QStringLiteral(" AND  DEPARTAMENTO =") + departamento;
    // iOrcamento works in both directions: above 0 it limits the search to that budget, while 0 or
    // less lets any budget of the origin and department compete.
    if (iOrcamento > 0)
        sdsAux.CommandText += QStringLiteral(" AND ORCAMENTO = ") + orcamento;
    sdsAux.Open();
    // This flag decides both supplier filters further down. Without a row for the supplier, the
    // search falls back to the budgets of the origin and department whatever their supplier.
    const bool porFornecedor = !sdsAux.IsEmpty();
    sdsAux.Close();

    // The budget's value, less its debit entries, plus its credit entries,
    // less what purchase requests balanced automatically have committed.
    QString sql = QStringLiteral(
        "select gov.ORCAMENTO,"
        "       coalesce(GOV.VALOR,0)"
        "       - coalesce((select sum(L.VALOR) from GMA_ORCAMENTO_LCTOS L"
        "                    where L.EMPRESA = GOV.EMPRESA and L.ORCAMENTO = GOV.ORCAMENTO and L.REVENDA = GOV.REVENDA"
        "                      and L.DEPARTAMENTO = GOV.DEPARTAMENTO and L.ORIGEM = GOV.ORIGEM and L.NATUREZA = '-'), 0)"
        "       + coalesce((select sum(L.VALOR) from GMA_ORCAMENTO_LCTOS L"
        "                    where L.EMPRESA = GOV.EMPRESA and L.ORCAMENTO = GOV.ORCAMENTO and L.REVENDA = GOV.REVENDA"
        "                      and L.DEPARTAMENTO = GOV.DEPARTAMENTO and L.ORIGEM = GOV.ORIGEM and L.NATUREZA = '+'), 0)"
        "       - coalesce((select sum(GSM.VALOR_UNITARIO * GSM.QTD_SOLICITADA)"
        "                     from GMA_SOLICITACAO GS, GMA_SOLICITACAO_MATERIAL GSM, FIN_ORIGEM FIN, GMA_SOLICITACAO_MATERIAL_APROV GSMA"
        "                    where GSM.EMPRESA = GS.EMPRESA and GSM.REVENDA = GS.REVENDA and GSM.SOLICITACAO = GS.SOLICITACAO"
        "                      and GSM.SITUACAO in (2, 5, 6, 7, 8, 9, 10, 11, 12)"
        "                      and (GS.ORCAMENTO = GOV.ORCAMENTO or GSM.ORCAMENTO_EMP = GOV.ORCAMENTO)"
        "                      and GS.EMPRESA = GOV.EMPRESA and GS.REVENDA = GOV.REVENDA"
        "                      and FIN.ORIGEM = GS.ORIGEM and FIN.PROCESSO_AUTOMATICO_SALDO = 'S'"
        "                      and GS.ORIGEM = GOV.ORIGEM and GS.DEPARTAMENTO = GOV.DEPARTAMENTO"
        "                      and GSMA.EMPRESA = GSM.EMPRESA and GSMA.REVENDA = GSM.REVENDA and GSMA.SOLICITACAO = GSM.SOLICITACAO"
        "                      and GSMA.MATERIAL = GSM.MATERIAL and GSMA.LANCAMENTO = GSM.LANCAMENTO");
    // This has to be appended while the sub-select on purchase requests is still open, because GS
    // exists only inside it. The next piece of text starts with the parenthesis that closes it.
    if (porFornecedor)
        sql += QStringLiteral(" and GS.FORNECEDOR = ") + fornecedor;
    sql += QStringLiteral(
               "), 0) VALOR_DISPONÍVEL"
               "  from GMA_ORCAMENTO_VALORES GOV"
               " inner join GMA_ORCAMENTO GO on (GO.ORCAMENTO = GOV.ORCAMENTO and GO.EMPRESA = GOV.EMPRESA and GO.REVENDA = GOV.REVENDA)"
               " where GOV.origem = ") +
           origem + QStringLiteral(" and GOV.departamento = ") + departamento + QStringLiteral(" and GOV.EMPRESA = ") + empresa +
           QStringLiteral(" and GOV.REVENDA = ") + revenda + QStringLiteral(" and GO.STATUS = 'P'");
    // This second supplier filter acts on the outer query and limits which budgets are returned;
    // the earlier one limited which requests are deducted from them.
    if (porFornecedor)
        sql += QStringLiteral(" and GOV.FORNECEDOR = ") + fornecedor;
    if (iOrcamento > 0)
        sql += QStringLiteral(" and GOV.ORCAMENTO = ") + orcamento;

    TClientDataSet* ds = nullptr;
    const bool leu = conexao().RetornaDataset(ds, sql);
    // Takes ownership straight after the call, before the result is tested, so the dataset is
    // freed on each of the returns below.
    const std::unique_ptr<TClientDataSet> dono(ds);
    // A failed read gives the same 0 as a search without a suitable budget, so the caller cannot
    // tell the two apart by the result.
    if (!leu || !ds)
        return 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The name must match the alias in the statement letter for letter, accent included. A
        // budget of 1000 with debits of 300, credits of 50 and committed requests of 200 arrives
        // here as 550.
        const double disponivel = ds->FieldByName(QStringLiteral("VALOR_DISPONÍVEL")).AsFloat();
        // The comparison is strict: with 550 available, a request for 549.99 is met and one for
        // 550 goes on to the next row. The scan stops at the first budget that qualifies, not at
        // the largest.
        if (disponivel > dValorSol) {
            // The caller's budget number changes only on success; when the method returns 0 it
            // still holds what was passed in.
            iOrcamento = ds->FieldByName(QStringLiteral("ORCAMENTO")).AsInteger();
            return disponivel;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Credit in SAP

bool TdmFuncoesGerais::VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                                          int& pCodClienteFaturamento)
{
    // Declared outside the block so that the answer outlives the window and the cursor, which are
    // destroyed at the closing brace.
    bool resposta = false;
    {
        // The window and the hourglass go when the call ends, however it ends.
        const std::unique_ptr<QWidget> janela = functions::criaJanelaAguardaSAP();
        const ui::HourglassCursor ampulheta;
        janela->show();
        // The call that follows keeps this thread busy until it returns, so pending events are
        // handled now; otherwise the window might stay unpainted during the wait.
        QApplication::processEvents();
        resposta = proxy().VerificaClienteSAP(pCliente, pVlrLimite, pVlrUtilizado, pVlrDisponivel, pCodClienteFaturamento);
    }
    // Runs after the window is gone, so the screens it covered can repaint before the caller
    // continues.
    QApplication::processEvents();
    return resposta;
}

// ---------------------------------------------------------------------------
// Small helpers

double TdmFuncoesGerais::SnapOn_ObtemValorContaNegativa(QObject* Sender, TDataSource* dtsValor, const QString& sLcConta,
                                                        TClientDataSet* cdsValor)
{
    try {
        double valor = 0;
        // The cast gives null for a null sender or another kind of object, and the value then
        // stays 0. The three sources are tried in rising priority: a data source replaces the
        // typed value and a dataset replaces both, even when the account is not found and the
        // replacement is 0.
        if (const auto* edit = qobject_cast<QLineEdit*>(Sender))
            valor = negativo(StrParaFloat(edit->text()));
        if (dtsValor)
            valor = valorContaNegativo(dtsValor->DataSet(), sLcConta);
        if (cdsValor)
            valor = valorContaNegativo(cdsValor, sLcConta);
        return valor;
    } catch (const std::exception&) {
        // An error while converting the text or reading the field ends as 0, the same result as an
        // account that is not there.
        return 0;
    }
}

// Doubles as check and notice: on refusal the user has already been told which permission is
// needed when false comes back, so a caller needs no message of its own.
bool TdmFuncoesGerais::PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo, const QString& Duplicata,
                                                const QString& txtTipo, const QString& txtCaminho, const QString& txtTipoOrig)
{
    if (functions::moduloGeral().PermissaoMenu(Menu, Empresa, Revenda))
        return true;
    // All seven values go into one arg call, which replaces the markers in a single pass, so a
    // percent sign inside Duplicata is not taken for another marker.
    MensagemDlg(QStringLiteral("Para consultar o %1 [%2-%3] da revenda %4.%5 é necessário ter permissão no menu "
                               "Financeiro > Lançamentos > %6 na revenda do %7.")
                    .arg(txtTipo, QString::number(Titulo), Duplicata, QString::number(Empresa), QString::number(Revenda), txtCaminho,
                         txtTipoOrig),
                mtWarning, {mbOK});
    return false;
}

QString TdmFuncoesGerais::PegaDescricaoCategoria(const QString& pTipoCategPeca)
{
    // Built once, on the first call. The keys are upper case and the lookup is exact, so "P" gives
    // "Peças" while "p" falls through to "Item".
    static const QHash<QChar, QString> categorias = {
        {u'A', QStringLiteral("Acessórios")}, {u'C', QStringLiteral("Combustíveis")}, {u'L', QStringLiteral("Lubrificantes")},
        {u'O', QStringLiteral("Outros")},     {u'P', QStringLiteral("Peças")},        {u'S', QStringLiteral("Serviços")},
        {u'V', QStringLiteral("Veículos")}};
    // Must come before the lookup, because at(0) is not allowed on an empty string. Only the first
    // character counts afterwards: "PX" is treated like "P".
    if (pTipoCategPeca.isEmpty())
        return QStringLiteral("Item");
    return categorias.value(pTipoCategPeca.at(0), QStringLiteral("Item"));
}

QString TdmFuncoesGerais::DefineNumeroNota(const QString& sPfNumeroNF)
{
    // Nine characters or fewer pass unchanged; from ten on only the last nine remain, so
    // "1234567890" becomes "234567890".
    if (sPfNumeroNF.size() < 10)
        return sPfNumeroNF;
    return sPfNumeroNF.right(9);
}

QString TdmFuncoesGerais::BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo)
{
    // Fields are numbered from 1. With an empty separator the whole line counts as field 1 and
    // other fields are empty, which keeps split from cutting the line between its characters.
    if (Campo < 1 || Separador.isEmpty())
        return Campo == 1 ? QString(LinhaArq).remove(u'.') : QString();
    const QStringList campos = LinhaArq.split(Separador);
    // A number past the last field gives an empty string, as value() checks the range. Dots are
    // dropped wherever they stand: field 2 of "A;1.234,56;B" split at ";" comes back as "1234,56".
    return campos.value(Campo - 1).remove(u'.');
}
