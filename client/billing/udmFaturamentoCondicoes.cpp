// Payment conditions: defaults and range checks of FAT_CONDICAO_PAGAMENTO,
// its day rows as a detail filtered to the current condition, the delete that
// takes the day rows along, and the payment cross-reference per transaction.
#include "client/billing/udmFaturamento.h"

#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"

namespace {

const QString kCondicaoErroFaixa = QStringLiteral("[Erro 2324] Valor mínimo não pode ser superior ao valor máximo");

// An integer bound as the range check reads it: null is 0.
int condicaoLimite(const TField& campo)
{
    return campo.IsNull() ? 0 : campo.AsInteger();
}

// When exactly one of the two bounds is null, it becomes 0.
void condicaoZeraLimiteNulo(TField& minimo, TField& maximo)
{
    if (maximo.IsNull() && !minimo.IsNull())
        maximo.SetAsInteger(0);
    else if (minimo.IsNull() && !maximo.IsNull())
        minimo.SetAsInteger(0);
}

// Origin and its dealership: both stored or neither. Then the day range: a
// lone bound gets 0 for the other, and the minimum may not pass the maximum.
void condicaoValidaOrigemEDias(TClientDataSet& ds)
{
    TField& origem = ds.FieldByName(QStringLiteral("ORIGEM"));
    TField& revendaOrigem = ds.FieldByName(QStringLiteral("REVENDA_ORIGEM"));
    if (!origem.IsNull() && revendaOrigem.IsNull())
        origem.Clear();
    if (!revendaOrigem.IsNull() && origem.IsNull())
        revendaOrigem.Clear();

    TField& minimo = ds.FieldByName(QStringLiteral("DIAS_MINIMO"));
    TField& maximo = ds.FieldByName(QStringLiteral("DIAS_MAXIMO"));
    condicaoZeraLimiteNulo(minimo, maximo);
    if (condicaoLimite(maximo) < condicaoLimite(minimo)) {
        MensagemDlg(kCondicaoErroFaixa, mtError, {mbOK});
        Abort();
    }
}

void condicaoNovaPadroes(TClientDataSet& ds)
{
    ds.FieldByName(QStringLiteral("BLOQUEIA_CREDITO")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("SOLICITA_APROVACAO")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("RESTRICAO_NFE")).SetAsInteger(0);
}

}  // namespace

void TdmFaturamento::ligaCondicoes()
{
    billing::RegistroAlteracoes& r = Registro();
    const QStringList chaveCondicao = {QStringLiteral("EMPRESA"), QStringLiteral("CONDICAO")};
    r.ligaLogada(cdsCondicaoPagto, {QStringLiteral("FAT_CONDICAO_PAGAMENTO"), chaveCondicao, true, billing::ExclusaoLog::Copia});
    r.ligaLogada(cdsRefCondicaoPagto, {QStringLiteral("FAT_CONDICAO_PAGAMENTO"), chaveCondicao, true, billing::ExclusaoLog::Copia});
    r.ligaLogada(cdsRefCruzadaPagto,
                 {QStringLiteral("FAT_REFCRUZADA_PAGTO"),
                  {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CONDICAO")},
                  true,
                  billing::ExclusaoLog::Imediata});
    r.ligaLogada(cdsOperCondicoes,
                 {QStringLiteral("FAT_OPERACAO_CONDICAO"),
                  {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("OPERACAO"), QStringLiteral("CONDICAO"),
                   QStringLiteral("CONTADOR")},
                  false,
                  billing::ExclusaoLog::Nenhuma});
    r.ligaPadrao(cdsCondicaoDias);
    r.ligaPadrao(cdsBuscaCondicao);

    cdsCondicaoPagto.AfterInsert = [this](TClientDataSet& d) { cdsCondicaoPagtoAfterInsert(d); };
    cdsCondicaoPagto.BeforePost = [this](TClientDataSet& d) { cdsCondicaoPagtoBeforePost(d); };
    cdsCondicaoPagto.AfterScroll = [this](TClientDataSet& d) { cdsCondicaoPagtoAfterScroll(d); };
    for (TClientDataSet* ds : {&cdsCondicaoPagto, &cdsBuscaCondicao}) {
        ds->BeforeDelete = [this](TClientDataSet& d) { cdsCondicaoPagtoBeforeDelete(d); };
        ds->AfterDelete = [this](TClientDataSet& d) { cdsCondicaoPagtoAfterDelete(d); };
    }
    cdsCondicaoDias.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cdsCondicaoDiasReconcileError(d, e, k, a);
    };
    cdsCondicaoDias.BeforeOpen = [this](TClientDataSet& d) { cdsCondicaoDiasBeforeOpen(d); };
    cdsCondicaoDias.AfterInsert = [this](TClientDataSet& d) { cdsCondicaoDiasAfterInsert(d); };

    cdsRefCondicaoPagto.AfterInsert = [this](TClientDataSet& d) { cdsRefCondicaoPagtoAfterInsert(d); };
    cdsRefCondicaoPagto.BeforePost = [this](TClientDataSet& d) { cdsRefCondicaoPagtoBeforePost(d); };
    cdsRefCondicaoPagto.BeforeDelete = [this](TClientDataSet& d) { cdsRefCondicaoPagtoBeforeDelete(d); };
    cdsRefCondicaoPagto.AfterDelete = [this](TClientDataSet& d) { cdsRefCondicaoPagtoAfterDelete(d); };
    cdsRefCruzadaPagto.BeforePost = [this](TClientDataSet& d) { cdsRefCruzadaPagtoBeforePost(d); };
    cdsRefCruzadaPagto.BeforeDelete = [this](TClientDataSet& d) { cdsRefCruzadaPagtoBeforeDelete(d); };
    cdsRefCruzadaPagto.AfterDelete = [this](TClientDataSet& d) { cdsRefCruzadaPagtoAfterDelete(d); };
    cdsOperCondicoes.AfterOpen = [this](TClientDataSet& d) { cdsOperCondicoesAfterOpen(d); };
}

// --- Conditions ------------------------------------------------------------------

void TdmFaturamento::cdsCondicaoPagtoAfterInsert(TClientDataSet&)
{
    condicaoNovaPadroes(cdsCondicaoPagto);
    cdsCondicaoPagto.FieldByName(QStringLiteral("ENVIA_DROVIX")).SetAsString(QStringLiteral("N"));
}

void TdmFaturamento::cdsCondicaoPagtoBeforePost(TClientDataSet& DataSet)
{
    condicaoValidaOrigemEDias(DataSet);
    TField& minimo = DataSet.FieldByName(QStringLiteral("QTDE_PARCELAS_CARTAO_MIN"));
    TField& maximo = DataSet.FieldByName(QStringLiteral("QTDE_PARCELAS_CARTAO_MAX"));
    if (condicaoLimite(maximo) < condicaoLimite(minimo)) {
        MensagemDlg(kCondicaoErroFaixa, mtError, {mbOK});
        Abort();
    }
    condicaoZeraLimiteNulo(minimo, maximo);
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsCondicaoPagtoAfterScroll(TClientDataSet&)
{
    const TField& empresa = cdsCondicaoPagto.FieldByName(QStringLiteral("EMPRESA"));
    TParam& parametro = cdsCondicaoDias.Params.ParamByName(QStringLiteral("EMPRESA"));
    if (!cdsCondicaoDias.Active() || parametro.AsString() != empresa.AsString()) {
        cdsCondicaoDias.Close();
        parametro.SetAsBCD(empresa.AsFloat());
        cdsCondicaoDias.Open();
    }
    const TField& condicao = cdsCondicaoPagto.FieldByName(QStringLiteral("CONDICAO"));
    cdsCondicaoDias.SetFilter(QStringLiteral("CONDICAO = ") +
                              (condicao.AsString().isEmpty() ? QStringLiteral("-1") : condicao.AsString()));
    cdsCondicaoDias.SetFiltered(true);
}

void TdmFaturamento::cdsCondicaoDiasBeforeOpen(TClientDataSet& DataSet)
{
    if (!cdsCondicaoPagto.Active())
        cdsCondicaoPagto.Open();
    DataSet.Params.ParamByName(QStringLiteral("EMPRESA"))
        .SetAsBCD(cdsCondicaoPagto.FieldByName(QStringLiteral("EMPRESA")).AsFloat());
}

void TdmFaturamento::cdsCondicaoDiasAfterInsert(TClientDataSet&)
{
    for (const char* nome : {"EMPRESA", "CONDICAO"})
        cdsCondicaoDias.FieldByName(nome).SetAsInteger(cdsCondicaoPagto.FieldByName(nome).AsInteger());
}

// --- Deleting a condition with its day rows --------------------------------------
//
// The day rows and the condition go in one server transaction, the one the
// change log of the condition's delete uses: opened before the first day row
// goes (each is applied at once), committed by the condition's own apply.
// Whatever the server refuses rolls the whole delete back before the
// reconcile dialog shows, and the day rows are read again, so a condition is
// never left without the days it still has on the server.

void TdmFaturamento::recarregaCondicaoDias()
{
    if (!cdsCondicaoDias.Active())
        return;
    cdsCondicaoDias.Close();
    cdsCondicaoDias.Open();
}

void TdmFaturamento::cdsCondicaoDiasReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                                   TReconcileAction& Action)
{
    if (cdsPvCondicaoExcluida) {
        bPvExclusaoRecusada = true;
        Registro().encerraTransacao(*cdsPvCondicaoExcluida, false);
    }
    Registro().padraoReconcileError(DataSet, E, UpdateKind, Action);
}

void TdmFaturamento::cdsCondicaoPagtoBeforeDelete(TClientDataSet& DataSet)
{
    const QString empresa = QString::number(DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
    const QString condicao = QString::number(DataSet.FieldByName(QStringLiteral("CONDICAO")).AsInteger());
    cdsCondicaoDias.First();  // a closed detail stops the delete here, before anything goes

    const QString filtro = cdsCondicaoDias.Filter();
    const bool filtrado = cdsCondicaoDias.Filtered();
    cdsCondicaoDias.SetFilter(QStringLiteral("EMPRESA = ") + empresa + QStringLiteral(" and CONDICAO = ") + condicao);
    cdsCondicaoDias.SetFiltered(true);
    Registro().abreLogProprio(DataSet);
    cdsPvCondicaoExcluida = &DataSet;
    bPvExclusaoRecusada = false;
    const auto desfaz = [&] {
        Registro().encerraTransacao(DataSet, false);
        cdsPvCondicaoExcluida = nullptr;
        cdsCondicaoDias.SetFilter(filtro);
        cdsCondicaoDias.SetFiltered(filtrado);
        recarregaCondicaoDias();
    };
    try {
        for (cdsCondicaoDias.First(); !cdsCondicaoDias.IsEmpty();) {
            const int antes = cdsCondicaoDias.RecordCount();
            cdsCondicaoDias.Delete();
            if (bPvExclusaoRecusada || cdsCondicaoDias.RecordCount() >= antes) {
                desfaz();
                Abort();
            }
        }
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        desfaz();
        throw;
    }
    cdsPvCondicaoExcluida = nullptr;
    cdsCondicaoDias.SetFilter(filtro);
    cdsCondicaoDias.SetFiltered(filtrado);
    // Only cdsCondicaoPagto logs its deletes; the copy is of the row going.
    if (&DataSet == &cdsCondicaoPagto)
        Registro().antesExclusao(DataSet);
    iPvRegistrosCondicao = DataSet.RecordCount();
}

// The shared delete applies the condition, logs it and ends the transaction;
// a refused condition is back in the dataset, and its day rows come back too.
void TdmFaturamento::cdsCondicaoPagtoAfterDelete(TClientDataSet& DataSet)
{
    try {
        Registro().padraoAfterDelete(DataSet);
    } catch (...) {
        recarregaCondicaoDias();
        throw;
    }
    if (DataSet.RecordCount() >= iPvRegistrosCondicao)
        recarregaCondicaoDias();
}

// --- Second maintenance dataset of the conditions ----------------------------------

void TdmFaturamento::cdsRefCondicaoPagtoAfterInsert(TClientDataSet&)
{
    condicaoNovaPadroes(cdsRefCondicaoPagto);
}

void TdmFaturamento::cdsRefCondicaoPagtoBeforePost(TClientDataSet& DataSet)
{
    condicaoValidaOrigemEDias(DataSet);
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsRefCondicaoPagtoBeforeDelete(TClientDataSet&)
{
    Registro().antesExclusao(cdsRefCondicaoPagto);
}

void TdmFaturamento::cdsRefCondicaoPagtoAfterDelete(TClientDataSet& DataSet)
{
    Registro().padraoAfterDelete(DataSet);
}

// --- Payment cross-reference and the conditions of an operation ---------------------

void TdmFaturamento::cdsRefCruzadaPagtoBeforePost(TClientDataSet& DataSet)
{
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsRefCruzadaPagtoBeforeDelete(TClientDataSet&)
{
    Registro().antesExclusao(cdsRefCruzadaPagto);
}

void TdmFaturamento::cdsRefCruzadaPagtoAfterDelete(TClientDataSet& DataSet)
{
    Registro().padraoAfterDelete(DataSet);
}

void TdmFaturamento::cdsOperCondicoesAfterOpen(TClientDataSet&)
{
    cdsOperCondicoes.FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO")).DisplayFormat = QStringLiteral("###,###,##0.00");
}

void TdmFaturamento::cdsOperCondicoesBeforePost(TClientDataSet& DataSet)
{
    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsOperCondicoesBeforeDelete(TClientDataSet& DataSet)
{
    Registro().antesExclusao(DataSet);
}

void TdmFaturamento::cdsOperCondicoesAfterDelete(TClientDataSet& DataSet)
{
    Registro().padraoAfterDelete(DataSet);
}
