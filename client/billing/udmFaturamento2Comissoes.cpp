// Legacy commission tables: the billing system's own formulas, cross-references
// and variable commissions (FAT_ tables), which the server's commission
// formulas read. The client fills the defaults of the cross-references and
// links each master to its detail by hand.
#include "client/billing/udmFaturamento2.h"

namespace {

// A field without a value gets `valor`.
void comissaoNuloVira(TClientDataSet& ds, const char* campo, const QVariant& valor)
{
    TField& f = ds.FieldByName(QLatin1String(campo));
    if (f.IsNull())
        f.SetAsVariant(valor);
}

// A text field whose text is empty (a null one counts) gets `valor`.
void comissaoVazioVira(TClientDataSet& ds, const char* campo, const QString& valor)
{
    TField& f = ds.FieldByName(QLatin1String(campo));
    if (f.AsString().isEmpty())
        f.SetAsString(valor);
}

// Closes `detalhe`, gives it the master's key as BCD numbers and reopens it.
void comissaoReabreDetalhe(TClientDataSet& detalhe, const TClientDataSet& mestre,
                           std::initializer_list<std::pair<const char*, const char*>> parametroCampo)
{
    detalhe.Close();
    for (const auto& [parametro, campo] : parametroCampo)
        detalhe.Params.ParamByName(QLatin1String(parametro)).SetAsBCD(mestre.FieldByName(QLatin1String(campo)).AsInteger());
    detalhe.Open();
}

// Copies the master's current key fields into the new detail row.
void comissaoCopiaChave(TClientDataSet& detalhe, const TClientDataSet& mestre, std::initializer_list<const char*> campos)
{
    for (const char* campo : campos)
        detalhe.FieldByName(QLatin1String(campo)).SetAsInteger(mestre.FieldByName(QLatin1String(campo)).AsInteger());
}

}  // namespace

void TdmFaturamento2::ligaComissoes()
{
    for (TClientDataSet* ds : {&cdsRefCruzVendas, &cdsMntRefCruzVendas})
        ds->BeforePost = [this](TClientDataSet& d) { cdsRefCruzVendasBeforePost(d); };
    for (TClientDataSet* ds : {&cdsRefCruzChefia, &cdsMntRefCruzChefia})
        ds->BeforePost = [this](TClientDataSet& d) { cdsRefCruzChefiaBeforePost(d); };
    cdsMntRefCruzMecanico.BeforePost = [this](TClientDataSet& d) { cdsMntRefCruzMecanicoBeforePost(d); };
    cdsFormulaComissao.AfterScroll = [this](TClientDataSet& d) { cdsFormulaComissaoAfterScroll(d); };
    cdsComissaoVariavel.AfterScroll = [this](TClientDataSet& d) { cdsComissaoVariavelAfterScroll(d); };
    cdsLinhaFormula.AfterInsert = [this](TClientDataSet& d) { cdsLinhaFormulaAfterInsert(d); };
    cdsComissaoSequencia.AfterInsert = [this](TClientDataSet& d) { cdsComissaoSequenciaAfterInsert(d); };
}

void TdmFaturamento2::cdsRefCruzVendasBeforePost(TClientDataSet& DataSet)
{
    comissaoNuloVira(DataSet, "SECAO", 0);
    comissaoNuloVira(DataSet, "CATEGORIA_ITEM", 0);
    comissaoVazioVira(DataSet, "VEI_NOVO_USADO", QStringLiteral("T"));
    comissaoNuloVira(DataSet, "PADRAO", QStringLiteral("N"));
    comissaoVazioVira(DataSet, "GRUPO_DESCONTO", QStringLiteral("**"));
    Registro().logaPost(DataSet);
}

void TdmFaturamento2::cdsRefCruzChefiaBeforePost(TClientDataSet& DataSet)
{
    comissaoNuloVira(DataSet, "SECAO", 0);
    comissaoNuloVira(DataSet, "CATEGORIA_ITEM", 0);
    comissaoVazioVira(DataSet, "VEI_NOVO_USADO", QStringLiteral("T"));
    Registro().logaPost(DataSet);
}

void TdmFaturamento2::cdsMntRefCruzMecanicoBeforePost(TClientDataSet& DataSet)
{
    comissaoNuloVira(DataSet, "PADRAO", QStringLiteral("N"));
    Registro().logaPost(DataSet);
}

void TdmFaturamento2::cdsFormulaComissaoAfterScroll(TClientDataSet& DataSet)
{
    comissaoReabreDetalhe(cdsLinhaFormula, DataSet, {{"EMPRESA", "EMPRESA"}, {"REVENDA", "REVENDA"}, {"FORMULA", "FORMULA"}});
}

void TdmFaturamento2::cdsComissaoVariavelAfterScroll(TClientDataSet& DataSet)
{
    comissaoReabreDetalhe(cdsComissaoSequencia, DataSet,
                          {{"EMPRESA", "EMPRESA"}, {"REVENDA", "REVENDA"}, {"CODCOMISSAO", "COD_COMISSAO"}});
}

void TdmFaturamento2::cdsLinhaFormulaAfterInsert(TClientDataSet& DataSet)
{
    comissaoCopiaChave(DataSet, cdsFormulaComissao, {"EMPRESA", "REVENDA", "FORMULA"});
}

void TdmFaturamento2::cdsComissaoSequenciaAfterInsert(TClientDataSet& DataSet)
{
    comissaoCopiaChave(DataSet, cdsComissaoVariavel, {"EMPRESA", "REVENDA", "COD_COMISSAO"});
}
