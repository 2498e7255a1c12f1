// The saved screen defaults of the main window: the text composed from a
// container's controls and applied back, read per entry key.
#include "client/components/ServicosTelaBase.h"
#include "client/components/TDatePicker.h"
#include "client/shell/TfrmMenu.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/StdControls.h"
#include "tests/client/shell/DefaultsFixture.h"
#include "tests/support/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace shelltest;

class Defaults : public ::testing::Test {
protected:
    testsupport::DialogScript dialogs;
    TfrmMenu menu;
    Tela tela;
};

TEST_F(Defaults, ComposesTheEntriesOfAGroupBoxInOwnerOrder)
{
    QGroupBox grupo(&tela.form);
    grupo.setObjectName(QStringLiteral("grbExemplo"));
    cria<QLineEdit>(&grupo, "edtA")->setText(QStringLiteral("x"));
    cria<QCheckBox>(&grupo, "chkB")->setChecked(true);
    auto* clbC = cria<TCheckListBox>(&grupo, "clbC");
    clbC->setItems({QStringLiteral("um"), QStringLiteral("dois")});
    clbC->setChecked(0, true);

    menu.Config = QStringLiteral("resto;;");
    menu.GravaDefault(&tela.form, &grupo, true);
    EXPECT_EQ(menu.Config, QStringLiteral("edtA||x;;chkB||True;;clbC[0]||True;;clbC[1]||False;;"));
}

TEST_F(Defaults, EveryKindComesBackAsItWas)
{
    tela.edtNome->setText(QStringLiteral("Ana || Bia"));
    tela.mmoObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    tela.rdgTipo->setItemIndex(2);
    tela.cbxRevenda->SetKeyValue(2);
    tela.cbxOrdem->setCurrentIndex(1);
    tela.chkInativos->setChecked(true);
    tela.speDias->setValue(-15);
    tela.clbMarcas->setChecked(1, true);
    tela.dtpInicio->SetDate(EncodeDate(2026, 3, 5));
    tela.lstContas->addItems({QStringLiteral("1.1"), QStringLiteral("2.1")});
    tela.edtFora->setText(QStringLiteral("fora"));

    menu.GravaDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_EQ(menu.Config, QStringLiteral("edtNome||Ana || Bia;;mmoObs||linha 1\r\nlinha 2;;rdgTipo||2;;cbxRevenda||2;;"
                                          "cbxOrdem||1;;chkInativos||True;;speDias||-15;;"
                                          "clbMarcas[0]||False;;clbMarcas[1]||True;;dtpInicio||05/03/2026;;"
                                          "lstContas||1.1\r\n2.1\r\n;;"));

    Tela outra;
    menu.RestauraDefault(&outra.form, outra.tabFiltro, true);
    EXPECT_EQ(outra.edtNome->text(), QStringLiteral("Ana || Bia"));
    EXPECT_EQ(outra.mmoObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(outra.rdgTipo->itemIndex(), 2);
    EXPECT_EQ(outra.cbxRevenda->DisplayText(), QStringLiteral("Revenda 2"));
    EXPECT_EQ(outra.cbxOrdem->currentIndex(), 1);
    EXPECT_TRUE(outra.chkInativos->isChecked());
    EXPECT_EQ(outra.speDias->value(), -15);
    EXPECT_FALSE(outra.clbMarcas->checked(0));
    EXPECT_TRUE(outra.clbMarcas->checked(1));
    EXPECT_EQ(outra.dtpInicio->Date(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(outra.lstContas->count(), 2);
    EXPECT_EQ(outra.lstContas->item(1)->text(), QStringLiteral("2.1"));
    EXPECT_TRUE(outra.edtFora->text().isEmpty());
}

TEST_F(Defaults, MissingEntriesLeaveControlsAsTheyAre)
{
    tela.edtNome->setText(QStringLiteral("antes"));
    tela.speDias->setValue(4);
    tela.clbMarcas->setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    tela.clbMarcas->setChecked(2, true);
    // Saved when the list had two items; the third keeps its mark.
    menu.Config = QStringLiteral("clbMarcas[0]||True;;clbMarcas[1]||False;;chkInativos||True;;");
    menu.DefaultToObjeto(&tela.form, tela.tabFiltro);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("antes"));
    EXPECT_EQ(tela.speDias->value(), 4);
    EXPECT_EQ(tela.clbMarcas->states(), QStringLiteral("101"));
    EXPECT_TRUE(tela.chkInativos->isChecked());
}

TEST_F(Defaults, AnEntryIsFoundOnlyByItsWholeKey)
{
    const struct {
        const char* config;
        const char* chave;
        const char* valor;  // nullptr: no entry
    } casos[] = {
        {"edtDataFim||01/01/2026;;DataFim||31/01/2026;;", "DataFim||", "31/01/2026"},
        {"edtDataFim||01/01/2026;;", "DataFim||", nullptr},
        {"DataFim||31/01/2026;;edtDataFim||01/01/2026;;", "DataFim||", "31/01/2026"},
        {"clbC[10]||True;;clbC[1]||False;;", "clbC[1]||", "False"},
        {"mmoObs||a;;b;;edtA||x;;", "mmoObs||", "a"},
        {"edtA||;;", "edtA||", ""},
        {"", "edtA||", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.config);
        const std::optional<QString> v = shell::valorDefault(QString::fromLatin1(c.config), QString::fromLatin1(c.chave));
        ASSERT_EQ(v.has_value(), c.valor != nullptr);
        if (c.valor) {
            EXPECT_EQ(*v, QString::fromLatin1(c.valor));
        }
    }

    auto* dataFim = cria<QLineEdit>(tela.tabFiltro, "DataFim");
    dataFim->setText(QStringLiteral("hoje"));
    menu.Config = QStringLiteral("edtDataFim||01/01/2026;;");
    menu.DefaultToObjeto(&tela.form, tela.tabFiltro);
    EXPECT_EQ(dataFim->text(), QStringLiteral("hoje"));
}

TEST_F(Defaults, AMemoHoldingTheSeparatorComesBackCut)
{
    tela.mmoObs->setPlainText(QStringLiteral("pago;;pendente"));
    menu.GravaDefault(&tela.form, tela.tabFiltro, true);
    tela.mmoObs->clear();
    menu.RestauraDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_EQ(tela.mmoObs->toPlainText(), QStringLiteral("pago"));
}

TEST_F(Defaults, AnEmptyKeyPutsTheLookupBackToNull)
{
    menu.GravaDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_TRUE(menu.Config.contains(QStringLiteral(";;cbxRevenda||;;")));
    tela.cbxRevenda->SetKeyValue(3);
    menu.RestauraDefault(&tela.form, tela.tabFiltro, true);
    EXPECT_TRUE(tela.cbxRevenda->KeyValue().isNull());
    EXPECT_EQ(tela.cbxRevenda->currentIndex(), -1);
}

TEST_F(Defaults, IndexesOutOfRangeAndBadNumbers)
{
    menu.Config = QStringLiteral("rdgTipo||7;;cbxOrdem||5;;");
    tela.cbxOrdem->setCurrentIndex(0);
    menu.DefaultToObjeto(&tela.form, tela.tabFiltro);
    EXPECT_EQ(tela.rdgTipo->itemIndex(), 2);    // the last item
    EXPECT_EQ(tela.cbxOrdem->currentIndex(), -1);  // no item

    for (const char* config : {"speDias||dez;;", "rdgTipo||;;", "dtpInicio||31/02/2026;;"}) {
        SCOPED_TRACE(config);
        menu.Config = QString::fromLatin1(config);
        EXPECT_THROW(menu.DefaultToObjeto(&tela.form, tela.tabFiltro), EConvertError);
    }
}

TEST(FrmMenu, FillsTheBaseScreensSlotWhileItLives)
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmBase"));
    auto* tab = cria<QWidget>(&form, "tabFiltro");
    cria<QLineEdit>(tab, "edtA")->setText(QStringLiteral("x"));
    {
        TfrmMenu menu;
        EXPECT_EQ(frmMenu, &menu);
        EXPECT_EQ(menu.windowTitle(), QStringLiteral("Zelt DMS Comissões"));
        ASSERT_TRUE(components::servicosTela().gravaDefault);
        components::servicosTela().gravaDefault(&form, tab, true);
        EXPECT_EQ(menu.Config, QStringLiteral("edtA||x;;"));
        EXPECT_EQ(menu.RestauraCamposFormula(QStringLiteral("a"), QStringLiteral("b")), QString());
    }
    EXPECT_EQ(frmMenu, nullptr);
    EXPECT_FALSE(components::servicosTela().gravaDefault);
}

}  // namespace
