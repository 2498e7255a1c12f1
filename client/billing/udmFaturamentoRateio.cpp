// Expense apportionment (per invoice contact, per purchase invoice and the
// management shares), the apportionment of an expense process with its budget
// view, the payment lines of an expense process, and the forwarders to the
// server's budget, deduction and approval operations.
#include "client/billing/udmFaturamento.h"

#include <QtMath>

#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "proxy/TdmFaturamentoServerClient.h"

namespace {

// Used both as the display format of the amount fields and as the pattern for the totals quoted in
// the refusal message of the invoice apportionment, so a change here alters both.
const QString kRateioFormatoValor = QStringLiteral("###,###,##0.00");
// Has no thousands separator: 1234.5 shows as 1234.50. The budget columns built by
// MontaDespesaRateioCalc use it too, although they hold amounts.
const QString kRateioFormatoPercentual = QStringLiteral("##0.00");
const QString kRateioErroSoma = QStringLiteral("[Erro 2231] A soma dos lançamentos é maior que o valor da nota fiscal.");
const QString kRateioJaLancado = QStringLiteral("Já lançado valor para este Centro de Custo/Origem.");
// Amounts closer than this count as equal (a tenth of a cent).
constexpr double kRateioTolerancia = 0.001;
// Percentages are kept to the cent: a total within half a cent of 100 is 100.
constexpr double kRateioMeioCentesimo = 0.005;

// The session the rules read company and dealership from.
TAplicacao& rateioSessao()
{
    return session::sessaoDoModulo(nullptr);
}

// "COLUMN = n" for a number field, "COLUMN is null" for a null one: only
// integers reach the statement.
QString rateioIgual(const QString& coluna, const TField& campo)
{
    // In SQL a comparison "= null" is never true, so a null field needs its own form. Without it,
    // two rows that both lack an origin would never be seen as duplicates.
    if (campo.IsNull())
        return coluna + QStringLiteral(" is null");
    return coluna + QStringLiteral(" = ") + QString::number(campo.AsInteger());
}

// The rows of one apportionment: the session's company and dealership and the
// row's contact, or for a purchase its invoice.
QString rateioGrupo(const TClientDataSet& ds, const TAplicacao& apl, bool compra)
{
    // For company 1, dealership 2 and contact 345 the result is " where EMPRESA = 1 and REVENDA =
    // 2 and CONTATO = 345". It always holds a complete where clause, so callers may append further
    // " and ..." conditions straight after it. Company and dealership come from the session, not
    // from the row.
    QString sql = QStringLiteral(" where EMPRESA = ") + QString::number(apl.Empresa()) + QStringLiteral(" and REVENDA = ") +
                  QString::number(apl.Revenda());
    if (!compra)
        return sql + QStringLiteral(" and ") + rateioIgual(QStringLiteral("CONTATO"), ds.FieldByName(QStringLiteral("CONTATO")));
    // A purchase is identified by number, series and transaction type together; the number alone
    // would mix invoices of different series. Series and type are text and therefore go through
    // QuotedStr.
    return sql + QStringLiteral(" and ") +
           rateioIgual(QStringLiteral("NUMERO_NOTA_FISCAL"), ds.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))) +
           QStringLiteral(" and SERIE_NOTA_FISCAL = ") + QuotedStr(ds.FieldByName(QStringLiteral("SERIE_NOTA_FISCAL")).AsString()) +
           QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(ds.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString());
}

// The row's own SEQUENCIA left out while it is being edited: an edit is
// checked against the other rows only.
QString rateioSemProprio(const TClientDataSet& ds)
{
    const TField& sequencia = ds.FieldByName(QStringLiteral("SEQUENCIA"));
    // A row being inserted is not in the table yet, so there is nothing to leave out. For an edit
    // the stored amount must go: with other rows adding up to 30 and this one changed from 40 to
    // 60, the sum has to be 30 and not 70, or the old and the new amount would both count.
    if (ds.State() != dsEdit || sequencia.IsNull())
        return {};
    return QStringLiteral(" and SEQUENCIA <> ") + QString::number(sequencia.AsInteger());
}

// The first row of a query through the module's statement dataset; empty
// when it has no row.
QVariantList rateioConsulta(TSQLDataSetZelt& sds, const QString& sql)
{
    // sdsAux is shared by the checks of this module, so any earlier result is closed before the
    // text changes. The values are copied into the list before the final Close, which lets a
    // caller run its next query at once.
    sds.Close();
    sds.CommandText = sql;
    sds.Open();
    // An empty list means no row, which is how the existence checks read it. An aggregate such as
    // sum or max always returns one row, so over no data it gives a list with a single null, not
    // an empty list.
    QVariantList linha;
    if (!sds.IsEmpty())
        for (int i = 0; i < sds.FieldCount(); ++i)
            linha << sds.Fields(i).AsVariant();
    sds.Close();
    return linha;
}

double rateioNumero(const QVariantList& linha, int coluna)
{
    // Turns both a missing column and a null into 0. That is what sum and max return when the
    // apportionment has no rows, so the first entry starts from zero without a special case.
    return coluna < linha.size() && !linha[coluna].isNull() ? linha[coluna].toDouble() : 0.0;
}

void rateioRecusa(const QString& mensagem, TMsgDlgType tipo)
{
    // Abort leaves by an exception, so this function never returns to its caller. The checks
    // depend on that: they carry on after a refusal without a return of their own, and the
    // exception is what stops the post.
    MensagemDlg(mensagem, tipo, {mbOK});
    Abort();
}

// Next SEQUENCIA of the apportionment the new row belongs to.
void rateioProximaSequencia(TSQLDataSetZelt& sds, TClientDataSet& ds, const TAplicacao& apl, const QString& tabela, bool compra)
{
    // Uses the highest number and not the number of rows, so gaps left by deletions do no harm:
    // with 1, 2 and 5 stored the next is 6, and with no rows it is 1. The contact or invoice
    // fields of the new row must already be filled here, because they select the group that is
    // numbered.
    const QVariantList linha =
        rateioConsulta(sds, QStringLiteral("select max(SEQUENCIA) from ") + tabela + rateioGrupo(ds, apl, compra));
    ds.FieldByName(QStringLiteral("SEQUENCIA")).SetAsInteger(int(rateioNumero(linha, 0)) + 1);
}

// A cost centre/origin already apportioned in another row refuses the post.
void rateioVerificaDuplicado(TSQLDataSetZelt& sds, TClientDataSet& ds, const TAplicacao& apl, const QString& tabela,
                             bool compra, const QStringList& colunas)
{
    QString sql = QStringLiteral("select SEQUENCIA from ") + tabela + rateioGrupo(ds, apl, compra);
    // Every column in the list must match for a row to count as a duplicate, and a null matches
    // only a null. The same cost centre with another origin is therefore accepted.
    for (const QString& coluna : colunas)
        sql += QStringLiteral(" and ") + rateioIgual(coluna, ds.FieldByName(coluna));
    // The row under edit is excluded, otherwise changing only its amount would be refused as a
    // duplicate of itself.
    if (!rateioConsulta(sds, sql + rateioSemProprio(ds)).isEmpty())
        rateioRecusa(kRateioJaLancado, mtInformation);
}

// The percentage field is passed by name because the management shares call it PER_LANCAMENTO
// while the other two apportionments call it PERCENTUAL.
void rateioFormatos(TClientDataSet& ds, const QString& percentual)
{
    ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).DisplayFormat = kRateioFormatoValor;
    ds.FieldByName(percentual).DisplayFormat = kRateioFormatoPercentual;
}

}  // namespace

void TdmFaturamento::ligaRateio()
{
    // The standard wiring comes first and the assignments below come after it. An event holds a
    // single handler, so the order matters: a later assignment replaces what was there. That is
    // why the AfterPost and AfterDelete handlers of this file call padraoAfterPost and
    // padraoAfterDelete themselves.
    billing::RegistroAlteracoes& r = Registro();
    for (TClientDataSet* ds : {&cdsRateioDespesa, &cdsRateioDespesaCOMPRA, &cdsRateioDespesaGerencial, &cdsDespesaRateio,
                               &cdsProcessoDespesaPagto, &cdsPolAlcada1, &cdsPolAlcada2, &cdsPolAlcada3, &cdsAlcadas})
        r.ligaPadrao(*ds);

    cdsRateioDespesa.AfterOpen = [this](TClientDataSet& d) { cdsRateioDespesaAfterOpen(d); };
    cdsRateioDespesa.AfterInsert = [this](TClientDataSet& d) { cdsRateioDespesaAfterInsert(d); };
    cdsRateioDespesa.BeforePost = [this](TClientDataSet& d) { cdsRateioDespesaBeforePost(d); };
    cdsRateioDespesaCOMPRA.AfterOpen = [this](TClientDataSet& d) { cdsRateioDespesaCOMPRAAfterOpen(d); };
    cdsRateioDespesaCOMPRA.AfterInsert = [this](TClientDataSet& d) { cdsRateioDespesaCOMPRAAfterInsert(d); };
    cdsRateioDespesaCOMPRA.BeforePost = [this](TClientDataSet& d) { cdsRateioDespesaCOMPRABeforePost(d); };
    cdsRateioDespesaGerencial.AfterOpen = [this](TClientDataSet& d) { cdsRateioDespesaGerencialAfterOpen(d); };
    cdsRateioDespesaGerencial.AfterInsert = [this](TClientDataSet& d) { cdsRateioDespesaGerencialAfterInsert(d); };
    cdsRateioDespesaGerencial.BeforePost = [this](TClientDataSet& d) { cdsRateioDespesaGerencialBeforePost(d); };
    cdsDespesaRateio.AfterOpen = [this](TClientDataSet& d) { cdsDespesaRateioAfterOpen(d); };
    cdsDespesaRateio.BeforePost = [this](TClientDataSet& d) { cdsDespesaRateioBeforePost(d); };
    cdsDespesaRateio.AfterPost = [this](TClientDataSet& d) { cdsDespesaRateioAfterPost(d); };
    cdsDespesaRateio.AfterDelete = [this](TClientDataSet& d) { cdsDespesaRateioAfterDelete(d); };
    cdsProcessoDespesaPagto.AfterOpen = [this](TClientDataSet& d) { cdsProcessoDespesaPagtoAfterOpen(d); };
    cdsProcessoDespesaPagto.BeforePost = [this](TClientDataSet& d) { cdsProcessoDespesaPagtoBeforePost(d); };
    cdsProcessoDespesaPagto.AfterPost = [this](TClientDataSet& d) { cdsProcessoDespesaPagtoAfterPost(d); };
}

// --- Apportionment of an invoice contact and of a purchase invoice -----------------

void TdmFaturamento::cdsRateioDespesaAfterOpen(TClientDataSet&)
{
    rateioFormatos(cdsRateioDespesa, QStringLiteral("PERCENTUAL"));
}

void TdmFaturamento::cdsRateioDespesaCOMPRAAfterOpen(TClientDataSet&)
{
    rateioFormatos(cdsRateioDespesaCOMPRA, QStringLiteral("PERCENTUAL"));
}

void TdmFaturamento::cdsRateioDespesaGerencialAfterOpen(TClientDataSet&)
{
    rateioFormatos(cdsRateioDespesaGerencial, QStringLiteral("PER_LANCAMENTO"));
}

void TdmFaturamento::cdsRateioDespesaAfterInsert(TClientDataSet& DataSet)
{
    // The last argument selects how rows are grouped: false numbers them per contact. It must
    // agree with the value passed in the matching BeforePost, or numbering and checks would look
    // at different sets of rows.
    rateioProximaSequencia(sdsAux, DataSet, rateioSessao(), QStringLiteral("FAT_RATEIO_DESPESA"), false);
}

void TdmFaturamento::cdsRateioDespesaCOMPRAAfterInsert(TClientDataSet& DataSet)
{
    // Purchases live in a table of their own and are grouped by invoice number, series and
    // transaction type, hence true.
    rateioProximaSequencia(sdsAux, DataSet, rateioSessao(), QStringLiteral("GMA_RATEIO_DESPESA"), true);
}

void TdmFaturamento::cdsRateioDespesaGerencialAfterInsert(TClientDataSet& DataSet)
{
    // Management shares are grouped by contact like the ordinary apportionment, but numbered
    // separately because they have their own table.
    rateioProximaSequencia(sdsAux, DataSet, rateioSessao(), QStringLiteral("FAT_RATEIO_DESPESA_GER"), false);
}

// The amount must not be zero, the cost centre/origin not apportioned twice and
// the sum of the apportionment not above the invoice value.
static void rateioValidaLancamento(TdmFaturamento& dm, TClientDataSet& ds, const TAplicacao& apl, const QString& tabela,
                                   bool compra)
{
    // The checks run from cheap to costly: the amount needs no query, the duplicate check needs
    // one and the sum another. Each refusal ends the post by exception, so the sum is only
    // computed for a row that passed the first two.
    const TField& valor = ds.FieldByName(QStringLiteral("VAL_LANCAMENTO"));
    // Only the size of the amount is tested, so 0.0005 is refused while 0.01 and -50 pass. A
    // negative entry then lowers the sum checked below.
    if (valor.IsNull() || qAbs(valor.AsFloat()) <= kRateioTolerancia)
        rateioRecusa(QStringLiteral("Valor do lançamento não é válido."), mtInformation);
    // An entry is unique by the dealership of the cost centre, the cost centre and the origin, so
    // the same cost centre number may appear once for each dealership.
    rateioVerificaDuplicado(dm.sdsAux, ds, apl, tabela, compra,
                            {QStringLiteral("REVENDA_CENTRO_CUSTO"), QStringLiteral("CENTRO_CUSTO"), QStringLiteral("ORIGEM")});
    // The sum covers the other stored rows only; the amount being posted is added in the
    // comparison. With no other rows the sum is null and counts as 0.
    const double soma = rateioNumero(rateioConsulta(dm.sdsAux, QStringLiteral("select sum(VAL_LANCAMENTO) from ") + tabela +
                                                                   rateioGrupo(ds, apl, compra) + rateioSemProprio(ds)),
                                     0);
    const double lancamento = valor.AsFloat();
    // With an invoice of 1000 and 700 in other rows, 300 gives a difference of 0 and passes, while
    // 300.01 gives 0.01 and is refused. The tolerance absorbs binary rounding of the amounts. A
    // sum below the invoice passes, so the apportionment can be entered line by line. ValorNota
    // must hold the value of the current invoice before the post.
    if (lancamento - (dm.ValorNota - soma) <= kRateioTolerancia)
        return;
    QString mensagem = kRateioErroSoma;
    // Only the contact apportionment adds the two totals to the message; a purchase shows the
    // plain error.
    if (!compra)
        mensagem += QStringLiteral("\r\nSoma dos Lançamentos: ") + FormatFloat(kRateioFormatoValor, soma + lancamento) +
                    QStringLiteral("\r\n") + QStringLiteral("Valor da Nota Fiscal: ") + FormatFloat(kRateioFormatoValor, dm.ValorNota);
    rateioRecusa(mensagem, mtError);
}

void TdmFaturamento::cdsRateioDespesaBeforePost(TClientDataSet& DataSet)
{
    rateioValidaLancamento(*this, DataSet, rateioSessao(), QStringLiteral("FAT_RATEIO_DESPESA"), false);
}

void TdmFaturamento::cdsRateioDespesaCOMPRABeforePost(TClientDataSet& DataSet)
{
    // The limit is the same ValorNota member the contact apportionment uses, so it has to be set
    // to the purchase invoice's value before a row of this dataset is posted.
    rateioValidaLancamento(*this, DataSet, rateioSessao(), QStringLiteral("GMA_RATEIO_DESPESA"), true);
}

// Management shares: the row takes the amount and percentage the caller set;
// the share that completes 100 % takes what is left of the invoice, so the
// rounding of the shares never leaves the sum above or below the invoice.
void TdmFaturamento::cdsRateioDespesaGerencialBeforePost(TClientDataSet& DataSet)
{
    const TAplicacao& apl = rateioSessao();
    const QString tabela = QStringLiteral("FAT_RATEIO_DESPESA_GER");
    TField& valor = DataSet.FieldByName(QStringLiteral("VAL_LANCAMENTO"));
    // Overwrites whatever the row holds, on an edit as well as on an insert. The caller must
    // therefore set dPbValLancamento and dPbPerLancamento before each post, or the row takes the
    // values of the previous share.
    valor.SetAsFloat(dPbValLancamento);
    DataSet.FieldByName(QStringLiteral("PER_LANCAMENTO")).SetAsFloat(dPbPerLancamento);
    // A share is unique by the company, dealership and cost centre it originates from plus the
    // origin, one column more than the ordinary apportionment because the company may differ too.
    rateioVerificaDuplicado(sdsAux, DataSet, apl, tabela, false,
                            {QStringLiteral("EMPRESA_ORIGEM"), QStringLiteral("REVENDA_ORIGEM"),
                             QStringLiteral("CENTRO_CUSTO_ORIGEM"), QStringLiteral("ORIGEM")});
    // One query brings both totals of the other rows: column 0 is the amount, column 1 the
    // percentage.
    const QVariantList totais = rateioConsulta(sdsAux, QStringLiteral("select sum(VAL_LANCAMENTO) VAL_TOTAL, sum(PER_LANCAMENTO) PER_TOTAL from ") +
                                                           tabela + rateioGrupo(DataSet, apl, false) + rateioSemProprio(DataSet));
    const double restante = ValorNota - rateioNumero(totais, 0);
    // Take an invoice of 100.01 split into two shares of 50 %, each rounded to 50.01. The second
    // brings the percentage to 100 and takes the remaining 50.00; with its own 50.01 it would
    // exceed the invoice by 0.01 and be refused below. When nothing is left the amount stays as
    // given and the check below decides. Rounding to two decimals removes the residue of the
    // subtraction.
    if (qAbs(rateioNumero(totais, 1) + dPbPerLancamento - 100.0) < kRateioMeioCentesimo && restante > 0)
        valor.SetAsFloat(data::roundDecimal(restante, 2));
    // Compares the field and not dPbValLancamento, because the completing share may just have been
    // replaced by the remainder.
    if (valor.AsFloat() - restante > kRateioTolerancia)
        rateioRecusa(kRateioErroSoma, mtError);
}

// --- Apportionment of an expense process ------------------------------------------

void TdmFaturamento::cdsDespesaRateioBeforePost(TClientDataSet& DataSet)
{
    TdmConexao& con = ligacao_.conexao();
    // The setting is read again at every post, so a change in GER_REVENDA takes effect without
    // reopening the dataset.
    const QString verOrcamento = con.ExecutaSQLString(
        QStringLiteral("select VER_ORCAMENTO_DESPESA from GER_REVENDA where EMPRESA = ") + QString::number(rateioSessao().Empresa()) +
        QStringLiteral(" and REVENDA = ") + QString::number(rateioSessao().Revenda()));
    // The origin is mandatory only where expenses are checked against a budget, since
    // MontaDespesaRateioCalc looks the budget up by origin and cost centre. Other dealerships may
    // leave it null.
    if (verOrcamento == u"S" && DataSet.FieldByName(QStringLiteral("ORIGEM")).IsNull())
        rateioRecusa(QStringLiteral("Falta informar o campo [%1].").arg(QStringLiteral("Origem")), mtWarning);
}

void TdmFaturamento::cdsDespesaRateioAfterOpen(TClientDataSet& DataSet)
{
    cdsDespesaRateio.FieldByName(QStringLiteral("VAL_LANCAMENTO")).DisplayFormat = kRateioFormatoValor;
    MontaDespesaRateioCalc(DataSet);
}

void TdmFaturamento::cdsDespesaRateioAfterPost(TClientDataSet& DataSet)
{
    // The standard handling has to come first: the view is rebuilt from the rows and the server's
    // figures as they stand after it. In the reverse order it would show the state before this
    // post.
    Registro().padraoAfterPost(DataSet);
    MontaDespesaRateioCalc(DataSet);
}

void TdmFaturamento::cdsDespesaRateioAfterDelete(TClientDataSet& DataSet)
{
    // Same order as after a post, so that the deleted row is gone from the rebuilt view.
    Registro().padraoAfterDelete(DataSet);
    MontaDespesaRateioCalc(DataSet);
}

// The budget view of an expense process: a copy of its apportionment with, for
// a dealership that checks expenses against a budget, what each origin and
// cost centre has posted, budgeted and left.
void TdmFaturamento::MontaDespesaRateioCalc(TClientDataSet& DataSet)
{
    TdmConexao& con = ligacao_.conexao();
    const bool orcamento =
        con.ExecutaSQLString(QStringLiteral("select VER_ORCAMENTO_DESPESA from GER_REVENDA where EMPRESA = ") +
                             QString::number(rateioSessao().Empresa()) + QStringLiteral(" and REVENDA = ") +
                             QString::number(rateioSessao().Revenda())) == u"S";
    // Remembered before anything else so that the dataset can be put back on this process at the
    // end.
    const QVariant processo = DataSet.FieldByName(QStringLiteral("NRO_PROCESSO")).AsVariant();
    TClientDataSet copia(QStringLiteral("cdsCopiaDespesaRateio"));
    // The loop runs over a separate copy, which keeps the cursor of the dataset shown to the user
    // still and its events silent.
    copia.SetData(DataSet.Data());

    TClientDataSet& calc = cdsDespesaRateioCalc;
    // The structure is rebuilt on each call. The old fields and definitions must go first,
    // otherwise the columns would be defined a second time.
    calc.Close();
    calc.DeleteFields();
    calc.FieldDefs.Clear();
    // The copied columns are defined first and in the same order, so index i means the same column
    // in both datasets. The row copy below relies on that; a new column belongs after them.
    for (int i = 0; i < copia.FieldCount(); ++i)
        calc.FieldDefs.Add(copia.Fields(i).FieldName, copia.Fields(i).DataType(), copia.Fields(i).Size);
    const QStringList orcadas = {QStringLiteral("VAL_LANCADO"), QStringLiteral("VAL_ORCADO"), QStringLiteral("VAL_SALDO")};
    for (const QString& nome : orcadas)
        calc.FieldDefs.Add(nome, ftFloat);
    calc.CreateDataSet();
    // Can only be set now, because the fields exist once CreateDataSet has run.
    for (const QString& nome : orcadas)
        calc.FieldByName(nome).DisplayFormat = kRateioFormatoPercentual;

    for (copia.First(); !copia.Eof(); copia.Next()) {
        calc.Append();
        for (int i = 0; i < copia.FieldCount(); ++i)
            calc.Fields(i).SetAsVariant(copia.Fields(i).AsVariant());
        calc.Post();
    }

    // Without budget control the view is still built, but the three added columns stay null and
    // the server is not asked.
    if (orcamento) {
        // Company and dealership are taken once from the current row of the source and used for
        // every row of the view.
        const int empresa = DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
        const int revenda = DataSet.FieldByName(QStringLiteral("REVENDA")).AsInteger();
        for (calc.First(); !calc.Eof(); calc.Next()) {
            double lancado = 0, orcado = 0, saldo = 0;
            // One server call per row, with -1 as the department because the apportionment row
            // supplies none. The last three arguments are filled by the server.
            RetornaValDespesa(empresa, revenda, -1, calc.FieldByName(QStringLiteral("ORIGEM")).AsInteger(),
                              calc.FieldByName(QStringLiteral("CENTRO_CUSTO")).AsInteger(),
                              calc.FieldByName(QStringLiteral("NRO_PROCESSO")).AsInteger(), lancado, orcado, saldo);
            const double lancamento = calc.FieldByName(QStringLiteral("VAL_LANCAMENTO")).AsFloat();
            calc.Edit();
            // The server's figures are combined with the row's own amount. If it returns 500
            // posted, 1000 budgeted and 500 left, a row of 200 shows 700 posted, 1000 budgeted and
            // 300 left. A negative balance means that the row goes beyond the budget.
            calc.FieldByName(QStringLiteral("VAL_LANCADO")).SetAsFloat(lancamento + lancado);
            calc.FieldByName(QStringLiteral("VAL_ORCADO")).SetAsFloat(orcado);
            calc.FieldByName(QStringLiteral("VAL_SALDO")).SetAsFloat(saldo - lancamento);
            calc.Post();
        }
    }
    // An apply that failed left the row in edit: moving would post it again.
    if (!processo.isNull() && DataSet.State() == dsBrowse)
        DataSet.Locate(QStringLiteral("NRO_PROCESSO"), processo);
}

// --- Payment lines of an expense process -------------------------------------------

void TdmFaturamento::cdsProcessoDespesaPagtoAfterOpen(TClientDataSet&)
{
    cdsProcessoDespesaPagto.FieldByName(QStringLiteral("PERCENTUAL")).DisplayFormat = kRateioFormatoPercentual;
}

// Every check runs before the line is posted, so a refused line never waits
// in the dataset to go out with the next apply.
void TdmFaturamento::cdsProcessoDespesaPagtoBeforePost(TClientDataSet& DataSet)
{
    // The checks on the row itself come first, so the database is only queried for a line that has
    // type, condition and percentage.
    const QString faltando = QStringLiteral("[Erro 2385] É necessário preencher o(s) campo(s) [%1].");
    if (DataSet.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString().isEmpty())
        rateioRecusa(faltando.arg(QStringLiteral("Tipo de Transação")), mtWarning);
    if (DataSet.FieldByName(QStringLiteral("CONDICAO")).AsString().isEmpty())
        rateioRecusa(faltando.arg(QStringLiteral("Condição")), mtWarning);
    // A null percentage reads as 0 and is refused as missing, and so is a tiny one: 0.04 is
    // refused, 0.10 is accepted.
    if (DataSet.FieldByName(QStringLiteral("PERCENTUAL")).AsFloat() <= 0.05)
        rateioRecusa(faltando.arg(QStringLiteral("Percentual")), mtWarning);

    TdmConexao& con = ligacao_.conexao();
    const QString empresa = QString::number(rateioSessao().Empresa());
    const QString revendaSessao = QString::number(rateioSessao().Revenda());
    int revendaContabil = con.ExecutaSQLInteger(QStringLiteral("select REVENDA_INTEGRACAO_CONTABIL from GER_REVENDA where EMPRESA = ") +
                                                empresa + QStringLiteral(" and REVENDA = ") + revendaSessao);
    // A dealership can keep its payment references under another one. A 0 here names no such
    // dealership, so the session's own is used.
    if (revendaContabil == 0)
        revendaContabil = rateioSessao().Revenda();
    // Searched under the accounting dealership found above, not under the session's. Only the
    // existence of a row matters; the selected column is not used.
    const QVariantList referencia = rateioConsulta(
        sdsAux, QStringLiteral("select CONDICAO from FAT_REFCRUZADA_PAGTO where EMPRESA = ") + empresa +
                    QStringLiteral(" and REVENDA = ") + QString::number(revendaContabil) + QStringLiteral(" and TIPO_TRANSACAO = ") +
                    QuotedStr(DataSet.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString()) + QStringLiteral(" and ") +
                    rateioIgual(QStringLiteral("CONDICAO"), DataSet.FieldByName(QStringLiteral("CONDICAO"))));
    if (referencia.isEmpty())
        rateioRecusa(QStringLiteral("Referência cruzada de pagamento não cadastrada."), mtInformation);

    const QString duplicata = DataSet.FieldByName(QStringLiteral("DUPLICATA")).AsString();
    // A line without a duplicate number refers to no title, so it is complete at this point and
    // the look-up below is skipped.
    if (duplicata.isEmpty())
        return;
    // The title must be of type AD, have status EM or PP and belong to the customer of this
    // expense process, so a title of another customer is refused even when its number matches. Its
    // dealership comes from REVENDA_TITULO and may differ from the session's, which is used to
    // find the process. If the process is not found the subquery is null and no title matches.
    const QVariantList titulo = rateioConsulta(
        sdsAux, QStringLiteral("select TITULO from FIN_TITULO where EMPRESA = ") + empresa + QStringLiteral(" and ") +
                    rateioIgual(QStringLiteral("REVENDA"), DataSet.FieldByName(QStringLiteral("REVENDA_TITULO"))) +
                    QStringLiteral(" and ") + rateioIgual(QStringLiteral("TITULO"), DataSet.FieldByName(QStringLiteral("TITULO"))) +
                    QStringLiteral(" and DUPLICATA = ") + QuotedStr(duplicata) +
                    QStringLiteral(" and TIPO = 'AD' and STATUS IN ('EM','PP') and CLIENTE = (select CLIENTE from "
                                   "FAT_PROCESSO_DESPESA where EMPRESA = ") +
                    empresa + QStringLiteral(" and REVENDA = ") + revendaSessao + QStringLiteral(" and ") +
                    rateioIgual(QStringLiteral("NRO_PROCESSO"), DataSet.FieldByName(QStringLiteral("NRO_PROCESSO"))) +
                    QStringLiteral(")"));
    if (titulo.isEmpty())
        rateioRecusa(QStringLiteral("Título [%1]-[%2] não encontrado.")
                         .arg(DataSet.FieldByName(QStringLiteral("TITULO")).AsString(), duplicata),
                     mtWarning);
}

void TdmFaturamento::cdsProcessoDespesaPagtoAfterPost(TClientDataSet& DataSet)
{
    // Runs only for lines that passed all the checks of BeforePost, since a refusal there prevents
    // the post.
    Registro().padraoAfterPost(DataSet);
}

// --- Server operations -------------------------------------------------------------

void TdmFaturamento::RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto,
                                       int pProcesso, double& pValLanc, double& pValOrc, double& pValSaldo)
{
    // The three references are results: whatever the caller holds in them is handed to the server
    // call to be filled.
    Servidor().RetornaValDespesa(pEmpresa, pRevenda, pDepartamento, pOrigem, pCentroCusto, pProcesso, pValLanc, pValOrc, pValSaldo);
}

QString TdmFaturamento::VerificaPercentual(int pEmpresa, int pRevenda, int pOrigem, int pNroProcesso, double pValor,
                                           double pValOrc)
{
    return Servidor().VerificaPercentual(pEmpresa, pRevenda, pOrigem, pNroProcesso, pValor, pValOrc);
}

double TdmFaturamento::AcumularDeducoesRateioDespesa(int PEmpresa, int PRevenda, int Pcontato, bool PAcumulaValoresImpostos,
                                                     bool pTemRetencaoTributos, bool PContabilizaPeloConciliador,
                                                     bool PCalculaLiquido, bool PAbateISS, bool PAbatePCC, double PValorIR,
                                                     double PValorINSSRet, double PValorISSRet, double PValorISSQN,
                                                     double PValorPISST, double PValorCOFINSST, double PValorCSLL,
                                                     double PValorDesconto)
{
    // The arguments go by position, six flags followed by eight amounts. Two swapped flags or
    // amounts would still compile, so keep the order equal in the declaration, here and in the
    // proxy.
    return Servidor().AcumularDeducoesRateioDespesa(PEmpresa, PRevenda, Pcontato, PAcumulaValoresImpostos, pTemRetencaoTributos,
                                                    PContabilizaPeloConciliador, PCalculaLiquido, PAbateISS, PAbatePCC, PValorIR,
                                                    PValorINSSRet, PValorISSRet, PValorISSQN, PValorPISST, PValorCOFINSST,
                                                    PValorCSLL, PValorDesconto);
}

void TdmFaturamento::VerificaSeContabilizaPeloConciliador(int PEmpresa, int PRevenda, int PContato, bool& pTemRetencaoTributos,
                                                          bool& pContabilizaPeloConciliador)
{
    // Fills two flags that correspond to the parameters of the same names in
    // AcumularDeducoesRateioDespesa, so it can be called beforehand to obtain them.
    Servidor().VerificaSeContabilizaPeloConciliador(PEmpresa, PRevenda, PContato, pTemRetencaoTributos,
                                                    pContabilizaPeloConciliador);
}

QString TdmFaturamento::EnviaMensagemPoliticaAlcada(int pEmpresa, int pRevenda, TClientDataSet& pDataset, int pDepartamento,
                                                    int pNroProcesso, int pOrigem, double pValorOc, bool pUsaAprovacaoCompleta)
{
    // The dataset travels as a byte snapshot of its data, so the server works on a copy and the
    // caller's rows and cursor stay untouched.
    return Servidor().EnviaMensagemPoliticaAlcada(pEmpresa, pRevenda, QVariant(pDataset.Data().ToBytes()), pDepartamento,
                                                  pNroProcesso, pOrigem, pValorOc, pUsaAprovacaoCompleta);
}

void TdmFaturamento::GravaAprovadores(int PEmpresa, int PRevenda, int PNroProcesso, int PCentroCusto, int PSequencia,
                                      int PUsuarioAprov, int PRevendaCC, const QString& PSituacao)
{
    // The dealership of the process and the dealership of the cost centre are separate arguments,
    // both plain integers, and must not be exchanged.
    Servidor().GravaAprovadores(PEmpresa, PRevenda, PNroProcesso, PCentroCusto, PSequencia, PUsuarioAprov, PRevendaCC, PSituacao);
}

bool TdmFaturamento::TodosUsuariosAprovaram(int PEmpresa, int PRevendaCC, int PCentroCusto, int PNroProcesso,
                                            double PValLancamento)
{
    // Takes the dealership of the cost centre, unlike GravaAprovadores, which needs that of the
    // process as well.
    return Servidor().TodosUsuariosAprovaram(PEmpresa, PRevendaCC, PCentroCusto, PNroProcesso, PValLancamento);
}

QString TdmFaturamento::BuscaUsuarioPorAlcada(int PEmpresa, int pRevenda, int pCentro_Custo, double pValor, bool pValidaUsuario)
{
    return Servidor().BuscaUsuarioPorAlcada(PEmpresa, pRevenda, pCentro_Custo, pValor, pValidaUsuario);
}
