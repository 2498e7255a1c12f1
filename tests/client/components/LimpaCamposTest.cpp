// The screens' clearing reaches the controls of the framework through their
// kinds and ui::ValueAccess.
#include "client/components/DBComboBoxVKR.h"
#include "client/components/MAEdit.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TDatePicker.h"
#include "client/components/TEditNumero.h"
#include "client/components/ZeltEditORM.h"
#include "client/components/cxCurrencyCalcEdit.h"
#include "client/utils/uFormularios.h"
#include "platform/data/Formats.h"
#include "tests/client/components/ComponentsFixture.h"

#include <QGroupBox>

using namespace componentstest;

TEST(LimpaCampos, ClearsEachControlOfTheFramework)
{
    testsupport::DialogScript dialogs;
    Registro r;
    r.ds.Edit();
    r.ds.FieldByName("VALOR").SetAsFloat(12.5);
    r.ds.FieldByName("DATA").SetAsDateTime(EncodeDate(2024, 5, 10));
    r.ds.FieldByName("TIPO").SetAsString(QStringLiteral("G"));
    r.ds.Post();

    QWidget form;
    form.setObjectName(QStringLiteral("frmFiltro"));
    auto* painel = new QGroupBox(&form);
    auto* numero = new TEditNumero(painel);
    numero->SetMascaraEdicao(QStringLiteral("##0.00"));
    numero->SetValue(12.5);
    auto* data = new TDatePicker(painel);
    data->SetDate(EncodeDate(2024, 5, 10));
    auto* orm = new TZeltEditORM(painel);
    orm->setText(QStringLiteral("texto"));
    auto* mesAno = new TMesAnoEdit(painel);
    mesAno->SetText(QStringLiteral("05/2024"));
    auto* moeda = new TcxMoedaEdit(painel);
    moeda->SetValue(10);
    auto* dbNumero = new TDBEditNumero(painel);
    dbNumero->SetDataSource(&r.src);
    dbNumero->SetDataField(QStringLiteral("VALOR"));
    auto* dbData = new TDBDatePicker(painel);
    dbData->SetDataSource(&r.src);
    dbData->SetDataField(QStringLiteral("DATA"));
    auto* dbCombo = new TDBComboBoxVKR(painel);
    dbCombo->SetItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
    dbCombo->Values = {QStringLiteral("V"), QStringLiteral("G")};
    dbCombo->SetDataSource(&r.src);
    dbCombo->SetDataField(QStringLiteral("TIPO"));

    for (QObject* c : ui::controlsUnder(&form, &form))
        EXPECT_TRUE(c == painel || ui::holdsValue(c)) << c->metaObject()->className();

    LimpaCampos(&form, &form);

    // The entry controls the clearing names: emptied through their own clear.
    EXPECT_EQ(numero->text(), QString());
    EXPECT_DOUBLE_EQ(numero->Value(), 12.5);  // clearing the numeric edit keeps its number
    EXPECT_EQ(data->Date(), 0);
    EXPECT_EQ(data->EditText(), QStringLiteral("  /  /    "));
    EXPECT_EQ(orm->text(), QString());
    // The others are left as they were: the month/year edit and the currency
    // edit are not among the kinds cleared, data-aware controls keep their field.
    EXPECT_EQ(mesAno->Text(), QStringLiteral("05/2024"));
    EXPECT_DOUBLE_EQ(moeda->Value(), 10);
    EXPECT_EQ(dbNumero->text(), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(dbData->Date(), EncodeDate(2024, 5, 10));
    EXPECT_EQ(dbCombo->Value(), QStringLiteral("G"));
    EXPECT_EQ(r.ds.State(), dsBrowse);
}
