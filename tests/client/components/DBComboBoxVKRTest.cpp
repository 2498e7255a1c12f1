// The data-aware combo's Value.
#include "client/components/DBComboBoxVKR.h"
#include "client/utils/Listas.h"
#include "tests/client/components/ComponentsFixture.h"

using namespace componentstest;

// Matching goes by Values, not by the shown items: writing "2" selects index 1, whose item reads
// "B". "C" is found among the items because the Values entry at index 2 is empty. "9" is in
// neither list, so the index ends at -1.
TEST(TDBComboBoxVKR, ValueSelectsByStoredValue)
{
    const struct {
        int selected;
        const char* written;
        int index;
        bool changes;
    } cases[] = {
        {-1, "C", 2, true},   // the text stands in for the empty value
        {-1, "2", 1, true},
        {-1, "9", -1, true},  // nothing selected, Change still runs
        {1, "2", 1, false},   // already the value: nothing happens
        {0, "9", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + " from " + std::to_string(c.selected));
        TDBComboBoxVKR combo;
        combo.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        combo.Values = {QStringLiteral("1"), QStringLiteral("2"), QString()};
        combo.setCurrentIndex(c.selected);
        int changes = 0;
        // Connected only after the starting index is set, so the counter sees nothing but what
        // SetValue triggers.
        QObject::connect(&combo, &TDBComboBox::onChange, [&] { ++changes; });
        combo.SetValue(QString::fromLatin1(c.written));
        EXPECT_EQ(combo.ItemIndex(), c.index);
        EXPECT_EQ(changes, c.changes ? 1 : 0);
    }
}

TEST(TDBComboBoxVKR, ValueReads)
{
    TDBComboBoxVKR combo;
    combo.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    combo.Values = {QStringLiteral("1"), QStringLiteral("2"), QString()};
    combo.setCurrentIndex(-1);
    // No selection and a selected item whose Values entry is empty both read as the empty string,
    // so Value alone can't tell them apart.
    EXPECT_EQ(combo.Value(), QString());
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.Value(), QStringLiteral("2"));
    combo.setCurrentIndex(2);
    EXPECT_EQ(combo.Value(), QString());

    // A selected item without a Values entry: the list's index error, never a
    // read past the list.
    combo.Values = {QStringLiteral("1")};
    EXPECT_THROW(combo.Value(), EListError);
    // "1" is the entry for index 0, yet the write throws too while item 2 has no entry, and the
    // selection stays at 2.
    EXPECT_THROW(combo.SetValue(QStringLiteral("1")), EListError);
    EXPECT_EQ(combo.ItemIndex(), 2);
}

TEST(TDBComboBoxVKR, ChosenValueGoesToTheField)
{
    testsupport::DialogScript dialogs;
    Registro r;
    TDBComboBoxVKR combo;
    combo.SetItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
    combo.Values = {QStringLiteral("V"), QStringLiteral("G")};
    combo.SetDataSource(&r.src);
    combo.SetDataField(QStringLiteral("TIPO"));
    // SetValue alone puts the dataset into editing and stores "G", not the shown "Gerente".
    // Nothing is posted, so the state stays dsEdit.
    combo.SetValue(QStringLiteral("G"));
    EXPECT_EQ(r.ds.FieldByName("TIPO").AsString(), QStringLiteral("G"));
    EXPECT_EQ(r.ds.State(), dsEdit);
}
