/*
 * Tests the controls, navigator and table model that show and edit a client dataset through a data
 * source. Most tests take a fresh three-row Vendedores, bind a control by data source and then
 * field name, act on it with synthetic key and focus events, and compare the control with the
 * field. Changes travel both ways: moving the cursor refreshes the control, and a user change puts
 * a browsing dataset into editing before the field is written. The dataset's state is checked as
 * often as its values, because an unwanted edit is a failure too. DialogScript supplies the
 * answers to message boxes and records what was asked.
 */
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Lets a failed comparison print the text. GoogleTest finds it by argument lookup, so it has to be
// in QString's own namespace, the global one, and not in the anonymous one below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// CODIGO integer, NOME string 20, ATIVO string 1 ("S"/"N"), TIPO string 1,
// DIAS string 7 (check-list states), QTDE integer, VALOR float, OBS memo.
struct Vendedores {
    // Leaves the dataset browsing on ANA, row 1 of 3. Appending ends on the last row, so First()
    // is needed, and the source is attached last, after the rows are in place.
    Vendedores()
    {
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME", ftString, 20);
        ds.FieldDefs.Add("ATIVO", ftString, 1);
        ds.FieldDefs.Add("TIPO", ftString, 1);
        ds.FieldDefs.Add("DIAS", ftString, 7);
        ds.FieldDefs.Add("QTDE", ftInteger);
        ds.FieldDefs.Add("VALOR", ftFloat);
        ds.FieldDefs.Add("OBS", ftMemo);
        ds.CreateDataSet();
        add(1, "ANA", "S", "V", "1010000", 3, 1500.5);
        add(2, "BRUNO", "N", "G", "0000011", 0, 20);
        add(3, "CARLA", "", "V", "", 7, 0);
        ds.First();
        src.SetDataSet(&ds);
    }
    // Appends and posts one row. An empty ativo or dias is not written, so the field stays null
    // instead of holding an empty string; CARLA's grey check box depends on this.
    void add(int codigo, const char* nome, const char* ativo, const char* tipo, const char* dias, int qtde, double valor)
    {
        ds.Append();
        ds.FieldByName("CODIGO").SetAsInteger(codigo);
        ds.FieldByName("NOME").SetAsString(QString::fromUtf8(nome));
        if (*ativo)
            ds.FieldByName("ATIVO").SetAsString(QString::fromUtf8(ativo));
        ds.FieldByName("TIPO").SetAsString(QString::fromUtf8(tipo));
        if (*dias)
            ds.FieldByName("DIAS").SetAsString(QString::fromUtf8(dias));
        ds.FieldByName("QTDE").SetAsInteger(qtde);
        ds.FieldByName("VALOR").SetAsFloat(valor);
        ds.Post();
    }
    // Declared before src, so it is destroyed after the source that points to it.
    TClientDataSet ds;
    TDataSource src;
};

// Sends one key press per UTF-16 unit with only the text filled in. A character made of two units
// would be split in two, so tests with such characters send their own event.
void type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// For keys that act by their code, such as End or Backspace; the event carries no text.
void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Simulates moving on with Tab. The bound edits check and write their text on this event, and no
// window has to be shown for it.
void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// The list of salesperson kinds that lookup combos show.
struct TiposVendedor {
    // Two rows, V at index 0 and G at index 1; the lookup tests choose by these positions. The
    // cursor is left on the first row.
    TiposVendedor()
    {
        ds.FieldDefs.Add("TIPO", ftString, 1);
        ds.FieldDefs.Add("DESCRICAO", ftString, 20);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("V"), QStringLiteral("Vendedor")});
        ds.AppendRecord({QStringLiteral("G"), QStringLiteral("Gerente")});
        ds.First();
        src.SetDataSet(&ds);
    }
    TClientDataSet ds;
    TDataSource src;
};

}  // namespace

TEST(DataSource, NotifiesStateAndDataChanges)
{
    Vendedores v;
    QList<TDataSetState> states;
    QList<QString> changes;
    v.src.OnStateChange = [&](TDataSource& s) { states << s.State(); };
    // A null field stands for a change of the whole record, such as a cursor move; otherwise the
    // changed field is given.
    v.src.OnDataChange = [&](TDataSource&, TField* f) { changes << (f ? f->FieldName : QStringLiteral("*")); };
    v.ds.Next();
    v.ds.Edit();
    v.ds.FieldByName("NOME").SetAsString(QStringLiteral("BETO"));
    v.ds.Post();
    // Next() adds nothing to this list, since moving keeps the dataset browsing; Edit() and Post()
    // give one entry each.
    EXPECT_EQ(states, (QList<TDataSetState>{dsEdit, dsBrowse}));
    EXPECT_TRUE(changes.contains(QStringLiteral("*")));
    EXPECT_TRUE(changes.contains(QStringLiteral("NOME")));

    // Auto-edit: only a browsing dataset of an auto-editing source.
    v.src.AutoEdit = false;
    // The dataset is browsing and could be edited, so the refusal comes from AutoEdit alone.
    EXPECT_FALSE(v.src.Edit());
    v.src.AutoEdit = true;
    EXPECT_TRUE(v.src.Edit());
    // Cancel returns the dataset to browsing before it is closed, so the next refusal is due to
    // the closed dataset.
    v.ds.Cancel();
    v.ds.Close();
    EXPECT_FALSE(v.src.Edit());
    EXPECT_EQ(v.src.State(), dsInactive);
}

TEST(DataAware, EditTypesIntoTheFieldAndPosts)
{
    testsupport::DialogScript dialogs;
    Vendedores v;
    TDBEdit edt;
    edt.SetDataSource(&v.src);
    edt.SetDataField(QStringLiteral("NOME"));
    EXPECT_EQ(edt.text(), QStringLiteral("ANA"));
    // The limit comes from the bound field, NOME, declared with size 20.
    EXPECT_EQ(ui::characterLimit(&edt), 20);

    // Puts the cursor after ANA, so the typed LIA gives ANALIA.
    key(&edt, Qt::Key_End);
    type(&edt, QStringLiteral("LIA"));
    EXPECT_EQ(v.ds.State(), dsEdit);  // typing started the edit
    // The link remembers that the control has text of its own until it is handed over or dropped.
    EXPECT_TRUE(edt.DataLink().GetModified());
    leave(&edt);
    EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), QStringLiteral("ANALIA"));
    v.ds.Post();
    v.ds.Next();
    EXPECT_EQ(edt.text(), QStringLiteral("BRUNO"));  // follows the cursor
    v.ds.Prior();
    EXPECT_EQ(edt.text(), QStringLiteral("ANALIA"));

    // Cancelling shows the stored value again.
    type(&edt, QStringLiteral("X"));
    // The edit held ANALIAX; cancelling must bring back the posted value in the control as well as
    // in the dataset.
    v.ds.Cancel();
    EXPECT_EQ(edt.text(), QStringLiteral("ANALIA"));
}

// The field's size limits the typing in characters: an emoji (one key press
// of two UTF-16 units) that is the last character to fit goes in whole, one
// that does not fit stays out whole; no half of it reaches the edit or the field.
TEST(DataAware, EditLimitsTypingToTheFieldsSizeInCharacters)
{
    testsupport::DialogScript dialogs;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Sends the whole text in one event, as a keyboard delivers an emoji. type() would send its
    // two halves as separate presses.
    auto typeWhole = [](QWidget* w, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    };
    const struct {
        const char* name;
        // ANA takes 3 of the 20 places. With 16 letters there are 19, so the emoji is the 20th
        // character, though the text is then 21 UTF-16 units long; with 17 the field is already
        // full.
        int letters;  // after "ANA", before the emoji
        QString expected;
    } cases[] = {
        {"the emoji is the 20th character", 16, QStringLiteral("ANA") + QString(16, u'B') + emoji},
        {"no room left", 17, QStringLiteral("ANA") + QString(17, u'B')},
    };
    for (const auto& c : cases) {
        Vendedores v;
        TDBEdit edt;
        edt.SetDataSource(&v.src);
        edt.SetDataField(QStringLiteral("NOME"));
        key(&edt, Qt::Key_End);
        type(&edt, QString(c.letters, u'B'));
        typeWhole(&edt, emoji);
        type(&edt, QStringLiteral("X"));  // the field is full
        EXPECT_EQ(edt.text(), c.expected) << c.name;
        // Leaving writes the text to the field, where the same limit must hold without cutting the
        // emoji.
        leave(&edt);
        EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), c.expected) << c.name;
        v.ds.Cancel();
    }
}

// A one-line edit holds one line: a line break that comes in with a paste or
// within a key's text becomes one space (CR LF too), in the edit and in the
// field, with a size limit or without, and the typing goes on after it.
TEST(DataAware, ALineBreakPastedOrTypedIntoAnEditBecomesASpace)
{
    testsupport::DialogScript dialogs;
    // Goes through the application clipboard and Ctrl+V, the path a user's paste takes. The
    // clipboard is shared by the process, so every case sets it again.
    const auto paste = [](QWidget* w, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(w, &press);
    };
    // Some input arrives as several characters in one key event; this reproduces that, line break
    // included.
    const auto typeAtOnce = [](QWidget* w, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    };
    const struct {
        const char* name;
        const char* field;  // NOME holds 20 characters, OBS has no limit
        std::function<void(QWidget*, const QString&)> enter;
        // The leading space in the NOME cases is ordinary text that separates it from ANA. Only
        // the break is converted, so " L1\r\nL2" after ANA gives "ANA L1 L2", with one space for
        // the pair. OBS starts null, hence no ANA there.
        QString incoming;
        QString expected;  // after "X" typed next
    } cases[] = {
        {"a pasted line feed", "NOME", paste, QStringLiteral(" L1\nL2"), QStringLiteral("ANA L1 L2X")},
        {"a pasted CR LF", "NOME", paste, QStringLiteral(" L1\r\nL2"), QStringLiteral("ANA L1 L2X")},
        {"a pasted break at the end", "NOME", paste, QStringLiteral(" L1\r\n"), QStringLiteral("ANA L1 X")},
        {"a paragraph separator, no limit", "OBS", paste, QStringLiteral("L1\u2029L2"), QStringLiteral("L1 L2X")},
        {"a key's text with a carriage return", "NOME", typeAtOnce, QStringLiteral(" L1\rL2"), QStringLiteral("ANA L1 L2X")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vendedores v;
        TDBEdit edt;
        edt.SetDataSource(&v.src);
        edt.SetDataField(QString::fromLatin1(c.field));
        key(&edt, Qt::Key_End);
        c.enter(&edt, c.incoming);
        // Shows that the cursor ended up after the inserted text and that the edit still takes
        // input.
        type(&edt, QStringLiteral("X"));
        EXPECT_EQ(edt.text(), c.expected);
        leave(&edt);
        EXPECT_EQ(v.ds.FieldByName(QString::fromLatin1(c.field)).AsString(), c.expected);
        v.ds.Cancel();
    }
}

TEST(DataAware, ReadOnlyFieldsAndClosedDatasetsRefuseChanges)
{
    testsupport::DialogScript dialogs;
    Vendedores v;
    // Here the field refuses the change; the second edit below is refused by its own read-only
    // setting while its field is writable. Either way the dataset must stay browsing.
    v.ds.FieldByName("NOME").ReadOnly = true;
    TDBEdit edt;
    edt.SetDataSource(&v.src);
    edt.SetDataField(QStringLiteral("NOME"));
    type(&edt, QStringLiteral("Z"));
    EXPECT_EQ(v.ds.State(), dsBrowse);
    EXPECT_EQ(edt.text(), QStringLiteral("ANA"));

    TDBEdit linkReadOnly;
    linkReadOnly.SetDataSource(&v.src);
    linkReadOnly.SetDataField(QStringLiteral("CODIGO"));
    linkReadOnly.SetReadOnly(true);
    type(&linkReadOnly, QStringLiteral("9"));
    EXPECT_EQ(v.ds.State(), dsBrowse);

    // An unknown field name is an error at once on an open dataset.
    EXPECT_THROW(edt.SetDataField(QStringLiteral("NAO_EXISTE")), EDatabaseError);

    v.ds.Close();
    // Closing the dataset empties a bound edit, and typing must not put text into it.
    EXPECT_EQ(edt.text(), QString());
    type(&edt, QStringLiteral("Z"));
    EXPECT_EQ(edt.text(), QString());
    try {
        // This edit is also read-only, but the closed dataset is the error reported. Unlike
        // typing, which is ignored, a write from code throws.
        ui::setValue(&linkReadOnly, QStringLiteral("5"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Não é possível executar esta operação com o conjunto de dados fechado"));
    }
}

TEST(DataAware, ABadNumberIsReportedOnExitAndNotWritten)
{
    testsupport::DialogScript dialogs;
    Vendedores v;
    TDBEdit edt;
    edt.SetDataSource(&v.src);
    edt.SetDataField(QStringLiteral("QTDE"));
    // The edit shows 3; selecting it makes the typed text replace the number instead of extending
    // it.
    edt.selectAll();
    type(&edt, QStringLiteral("1x"));
    // Each keystroke is tried at once: "1" converts and reaches the field, while "1x" doesn't, so
    // the field keeps the 1. No message appears until the control is left.
    EXPECT_EQ(v.ds.FieldByName("QTDE").AsInteger(), 1);  // "1" converted and was written
    dialogs.expectMessage(QString(), mrOk);
    leave(&edt);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].type, mtError);
    EXPECT_EQ(edt.text(), QStringLiteral("1x"));  // kept for the user to fix
    // Removing the x leaves "1", which converts, so the second exit goes through without another
    // message.
    key(&edt, Qt::Key_Backspace);
    leave(&edt);
    EXPECT_EQ(v.ds.FieldByName("QTDE").AsInteger(), 1);
}

TEST(DataAware, CheckBoxWithValuesAndGreyState)
{
    Vendedores v;
    TDBCheckBox chk(QStringLiteral("Ativo"));
    // Both values are set before binding, so the first display already knows that "S" means
    // checked.
    chk.ValueChecked = QStringLiteral("S");
    chk.ValueUnchecked = QStringLiteral("N");
    chk.SetDataSource(&v.src);
    chk.SetDataField(QStringLiteral("ATIVO"));
    EXPECT_EQ(chk.checkState(), Qt::Checked);
    v.ds.Next();
    EXPECT_EQ(chk.checkState(), Qt::Unchecked);
    v.ds.Next();
    // Null shows grey even though grey isn't yet among the states a click can reach.
    EXPECT_EQ(chk.checkState(), Qt::PartiallyChecked);  // null
    // From grey a click goes to checked and from checked to unchecked, writing S and then N. The
    // first click also starts the edit.
    chk.click();
    EXPECT_EQ(v.ds.State(), dsEdit);
    EXPECT_EQ(v.ds.FieldByName("ATIVO").AsString(), QStringLiteral("S"));
    chk.click();
    EXPECT_EQ(v.ds.FieldByName("ATIVO").AsString(), QStringLiteral("N"));
    // Adds grey to the click cycle after unchecked, and choosing it writes null to the field.
    chk.SetAllowGrayed(true);
    chk.click();
    EXPECT_TRUE(v.ds.FieldByName("ATIVO").IsNull());
    EXPECT_EQ(chk.checkState(), Qt::PartiallyChecked);
    v.ds.Post();
}

// A new row shows its own values (empty, or the defaults OnNewRecord gives),
// not the row the cursor was on, so what is saved is what was on screen.
TEST(DataAware, InsertAndAppendShowTheNewRowInEveryBoundControl)
{
    // Append and Insert place the new row differently but must refresh the controls alike. The
    // third case adds values set while the row is being created.
    struct Case {
        const char* name;
        bool append;
        bool defaults;  // OnNewRecord ticks ATIVO "S"
    };
    for (const Case& c : {Case{"append", true, false}, Case{"insert", false, false}, Case{"insert with defaults", false, true}}) {
        SCOPED_TRACE(c.name);
        Vendedores v;
        // Installed before the insert, because it runs as the new row is made.
        if (c.defaults)
            v.ds.OnNewRecord = [](TClientDataSet& ds) { ds.FieldByName("ATIVO").SetAsString(QStringLiteral("S")); };
        TDBEdit edt;
        edt.SetDataSource(&v.src);
        edt.SetDataField(QStringLiteral("NOME"));
        TDBCheckBox chk(QStringLiteral("Ativo"));
        chk.ValueChecked = QStringLiteral("S");
        chk.ValueUnchecked = QStringLiteral("N");
        chk.SetDataSource(&v.src);
        chk.SetDataField(QStringLiteral("ATIVO"));
        ASSERT_EQ(edt.text(), QStringLiteral("ANA"));
        ASSERT_EQ(chk.checkState(), Qt::Checked);

        c.append ? v.ds.Append() : v.ds.Insert();
        EXPECT_EQ(edt.text(), QString());
        // ATIVO is null in a new row without defaults, which shows as grey; with defaults it is
        // already S, so checked.
        EXPECT_EQ(chk.checkState(), c.defaults ? Qt::Checked : Qt::PartiallyChecked);

        // What the user fills in is what the row gets; nothing of ANA's row comes along.
        type(&edt, QStringLiteral("DIVA"));
        leave(&edt);
        // Skipped with defaults: the box is already checked there, and a click would turn S into
        // N.
        if (!c.defaults)
            chk.click();  // grey to checked
        // A key no other row has, so Locate() can find the new row wherever it was placed.
        v.ds.FieldByName("CODIGO").SetAsInteger(4);
        v.ds.Post();
        ASSERT_TRUE(v.ds.Locate("CODIGO", 4));
        EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), QStringLiteral("DIVA"));
        EXPECT_EQ(v.ds.FieldByName("ATIVO").AsString(), QStringLiteral("S"));
        EXPECT_EQ(edt.text(), QStringLiteral("DIVA"));
        EXPECT_EQ(v.ds.RecordCount(), 4);
    }
}

TEST(DataAware, ComboRadioCheckListSpinAndLabel)
{
    Vendedores v;
    TDBComboBox cbx;
    cbx.SetItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
    // Values runs parallel to the items: position 0 shows Vendedor and stores V, position 1 shows
    // Gerente and stores G.
    cbx.Values = {QStringLiteral("V"), QStringLiteral("G")};
    cbx.SetDataSource(&v.src);
    cbx.SetDataField(QStringLiteral("TIPO"));
    TDBRadioGroup rgp(QStringLiteral("Tipo"), nullptr);
    rgp.setItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
    rgp.Values = {QStringLiteral("V"), QStringLiteral("G")};
    rgp.SetDataSource(&v.src);
    rgp.SetDataField(QStringLiteral("TIPO"));
    TDBCheckListBox clb;
    // Seven items for the seven characters of DIAS; the character at a position is that item's
    // tick.
    clb.setItems({"D", "S", "T", "Q", "Q", "S", "S"});
    clb.SetDataSource(&v.src);
    clb.SetDataField(QStringLiteral("DIAS"));
    TDBSpinEdit spe;
    spe.SetDataSource(&v.src);
    spe.SetDataField(QStringLiteral("QTDE"));
    TDBText lbl;
    // The pattern uses a comma for thousands and a point for decimals, while the text shown has
    // them the other way round: 1500.5 becomes 1.500,50.
    v.ds.FieldByName("VALOR").DisplayFormat = QStringLiteral("###,##0.00");
    lbl.SetDataSource(&v.src);
    lbl.SetDataField(QStringLiteral("VALOR"));

    EXPECT_EQ(cbx.currentText(), QStringLiteral("Vendedor"));
    EXPECT_EQ(rgp.itemIndex(), 0);
    EXPECT_EQ(clb.states(), QStringLiteral("1010000"));
    EXPECT_EQ(spe.value(), 3);
    EXPECT_EQ(lbl.text(), QStringLiteral("1.500,50"));

    v.ds.Next();
    EXPECT_EQ(cbx.currentText(), QStringLiteral("Gerente"));
    EXPECT_EQ(rgp.Value(), QStringLiteral("G"));
    EXPECT_EQ(clb.states(), QStringLiteral("0000011"));

    // User choices write the stored values.
    rgp.setItemIndex(0);
    // The choice alone moved the dataset from browsing to editing; the test made no call to
    // Edit().
    EXPECT_EQ(v.ds.State(), dsEdit);
    EXPECT_EQ(v.ds.FieldByName("TIPO").AsString(), QStringLiteral("V"));
    EXPECT_EQ(cbx.currentText(), QStringLiteral("Vendedor"));  // the combo follows the field
    // BRUNO has 0000011, so ticking item 0 changes just the first character and gives 1000011.
    clb.setChecked(0, true);
    EXPECT_EQ(v.ds.FieldByName("DIAS").AsString(), QStringLiteral("1000011"));
    spe.setValue(9);
    EXPECT_EQ(v.ds.FieldByName("QTDE").AsInteger(), 9);

    // A choice made by code reaches the field through Change().
    int changes = 0;
    QObject::connect(&cbx, &TDBComboBox::onChange, [&] { ++changes; });
    // Setting the index from code isn't a user choice, so Change() is called to pass it on. It
    // writes G and emits onChange once.
    cbx.setCurrentIndex(1);
    cbx.Change();
    EXPECT_EQ(v.ds.FieldByName("TIPO").AsString(), QStringLiteral("G"));
    EXPECT_EQ(changes, 1);
    v.ds.Post();

    // An empty states text unchecks everything; a bad one is refused.
    v.ds.Next();
    // On CARLA, whose DIAS was left null.
    EXPECT_EQ(clb.states(), QStringLiteral("0000000"));
    EXPECT_THROW(ui::setValue(&clb, QStringLiteral("10x")), EConvertError);
    v.ds.Cancel();
}

// A gesture of the user that changes no value leaves a browsing record as it
// is; the same control still starts editing on a real change.
TEST(DataAware, GesturesThatChangeNothingLeaveTheRecordBrowsing)
{
    testsupport::DialogScript dialogs;
    Vendedores v;  // on ANA: TIPO "V", QTDE 3
    TiposVendedor tipos;

    TDBEdit edt;
    edt.SetDataSource(&v.src);
    edt.SetDataField(QStringLiteral("NOME"));
    TDBComboBox cbx;
    cbx.SetItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
    cbx.Values = {QStringLiteral("V"), QStringLiteral("G")};
    cbx.SetDataSource(&v.src);
    cbx.SetDataField(QStringLiteral("TIPO"));
    TDBLookupComboBox lkp;
    lkp.SetKeyField(QStringLiteral("TIPO"));
    lkp.SetListField(QStringLiteral("DESCRICAO"));
    lkp.SetListSource(&tipos.src);
    lkp.SetDataSource(&v.src);
    lkp.SetDataField(QStringLiteral("TIPO"));
    TDBSpinEdit spe;
    spe.SetDataSource(&v.src);
    spe.SetDataField(QStringLiteral("QTDE"));
    // QTDE is 3 on ANA, so this puts the spin box at its maximum and a step up has nowhere to go.
    spe.setRange(0, 3);

    // Each case pairs a gesture that must leave the dataset browsing with one that must start
    // editing, so a control that ignored all input would fail too.
    struct Case {
        const char* name;
        std::function<void()> nothing;  // changes no value
        std::function<void()> change;   // changes it
    };
    const Case cases[] = {
        {"edit: Backspace at the start, Delete at the end",
         [&] {
             // The cursor is placed so that the key has nothing to delete. It stays at the end
             // afterwards, which lets the Backspace of the change step remove the last letter of
             // ANA.
             edt.setCursorPosition(0);
             key(&edt, Qt::Key_Backspace);
             edt.setCursorPosition(int(edt.text().size()));
             key(&edt, Qt::Key_Delete);
         },
         [&] { key(&edt, Qt::Key_Backspace); }},
        {"combo: the item already chosen, Up on the first",
         [&] {
             // The signal is emitted directly to act as the user picking the item that is already
             // current.
             emit cbx.activated(0);
             key(&cbx, Qt::Key_Up);
         },
         [&] { key(&cbx, Qt::Key_Down); }},
        {"lookup combo: the key already chosen", [&] { emit lkp.activated(0); }, [&] { emit lkp.activated(1); }},
        {"spin: a step past the maximum", [&] { key(&spe, Qt::Key_Up); }, [&] { key(&spe, Qt::Key_Down); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.nothing();
        EXPECT_EQ(v.ds.State(), dsBrowse);
        c.change();
        EXPECT_EQ(v.ds.State(), dsEdit);
        // Brings back ANA's values for the next case. Both combos are bound to TIPO, so without
        // this the lookup combo would start from G, and picking index 0 would be a real change.
        v.ds.Cancel();
    }
}

TEST(DataAware, LookupComboShowsTheListAndStoresTheKey)
{
    Vendedores v;
    TiposVendedor tipos;

    TDBLookupComboBox lkp;
    // The key field is what gets stored in TIPO and the list field is what the user reads, so V is
    // shown as Vendedor.
    lkp.SetKeyField(QStringLiteral("TIPO"));
    lkp.SetListField(QStringLiteral("DESCRICAO"));
    lkp.SetListSource(&tipos.src);
    lkp.SetDataSource(&v.src);
    lkp.SetDataField(QStringLiteral("TIPO"));
    EXPECT_EQ(lkp.count(), 2);
    EXPECT_EQ(lkp.KeyValue().toString(), QStringLiteral("V"));
    EXPECT_EQ(lkp.DisplayText(), QStringLiteral("Vendedor"));
    // Filling the list reads all its rows, but other users of that dataset must find its cursor
    // where it was.
    EXPECT_EQ(tipos.ds.RecNo(), 1);  // the list dataset's cursor did not move

    // Index 1 is Gerente, so the key G is written to the bound field.
    emit lkp.activated(1);
    EXPECT_EQ(v.ds.FieldByName("TIPO").AsString(), QStringLiteral("G"));
    v.ds.Post();

    // Unbound (a filter field): only the key value.
    TDBLookupComboBox filtro;
    // Without a data source of its own the combo keeps the key itself, and the list is used just
    // to find the text for it.
    filtro.SetKeyField(QStringLiteral("TIPO"));
    filtro.SetListField(QStringLiteral("DESCRICAO"));
    filtro.SetListSource(&tipos.src);
    EXPECT_FALSE(ui::holdsValue(&filtro));
    filtro.SetKeyValue(QStringLiteral("G"));
    EXPECT_EQ(filtro.DisplayText(), QStringLiteral("Gerente"));
    EXPECT_TRUE(ui::holdsValue(&filtro));
    ui::clearValue(&filtro);
    EXPECT_TRUE(filtro.KeyValue().isNull());
    EXPECT_EQ(filtro.currentIndex(), -1);
}

TEST(Navigator, FollowsTheDatasetAndRunsActions)
{
    testsupport::DialogScript dialogs;
    Vendedores v;
    TDBNavigator nav;
    nav.SetDataSource(&v.src);
    // The cursor is on the first of three rows, so the backward moves are off. Post is off too, as
    // nothing is being edited.
    EXPECT_FALSE(nav.ButtonEnabled(nbFirst));
    EXPECT_FALSE(nav.ButtonEnabled(nbPrior));
    EXPECT_TRUE(nav.ButtonEnabled(nbNext));
    EXPECT_FALSE(nav.ButtonEnabled(nbPost));
    EXPECT_FALSE(nav.ButtonVisible(nbApplyUpdates));

    nav.Button(nbLast)->click();
    EXPECT_EQ(v.ds.RecNo(), 3);
    EXPECT_FALSE(nav.ButtonEnabled(nbNext));
    EXPECT_TRUE(nav.ButtonEnabled(nbFirst));

    nav.Button(nbInsert)->click();
    EXPECT_EQ(v.ds.State(), dsInsert);
    EXPECT_TRUE(nav.ButtonEnabled(nbPost));
    // While a new row is pending Insert is off and Post is on; posting takes the dataset back to
    // browsing with four rows.
    EXPECT_FALSE(nav.ButtonEnabled(nbInsert));
    v.ds.FieldByName("CODIGO").SetAsInteger(4);
    nav.Button(nbPost)->click();
    EXPECT_EQ(v.ds.State(), dsBrowse);
    EXPECT_EQ(v.ds.RecordCount(), 4);

    // Delete asks first; Cancel keeps the row.
    dialogs.expectMessage(QStringLiteral("Excluir registro?"), mrCancel).expectMessage(QStringLiteral("Excluir registro?"), mrOk);
    // The scripted answers are used in order: Cancel for this click, which keeps the 4 rows, and
    // OK for the next, which leaves 3.
    nav.Button(nbDelete)->click();
    EXPECT_EQ(v.ds.RecordCount(), 4);
    nav.Button(nbDelete)->click();
    EXPECT_EQ(v.ds.RecordCount(), 3);
    EXPECT_EQ(dialogs.asked()[0].buttons, (TMsgDlgButtons{mbOK, mbCancel}));
}

// A move is offered only where there is a record to move to: on the last
// record reached by ▶ (not past it yet), ▶ and ▶| are off; with one record
// listed no move is.
TEST(Navigator, OffersAMoveOnlyWhereThereIsARecordToMoveTo)
{
    Vendedores v;
    TDBNavigator nav;
    nav.SetDataSource(&v.src);
    // Gives the four moves as digits in the order first, prior, next, last: 0011 means that only
    // the forward ones are on.
    const auto movimentos = [&nav] {
        QString s;
        for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
            s += nav.ButtonEnabled(b) ? u'1' : u'0';
        return s;
    };
    EXPECT_EQ(movimentos(), QStringLiteral("0011"));
    nav.Button(nbNext)->click();
    EXPECT_EQ(movimentos(), QStringLiteral("1111"));
    // Goes from row 2 to row 3, the last. No attempt to move past it has been made, so the
    // navigator can't wait for the end-of-data flag to turn the buttons off.
    nav.Button(nbNext)->click();
    EXPECT_EQ(v.ds.RecNo(), 3);
    EXPECT_EQ(movimentos(), QStringLiteral("1100"));
    nav.Button(nbPrior)->click();
    nav.Button(nbPrior)->click();
    EXPECT_EQ(movimentos(), QStringLiteral("0011"));

    // Only BRUNO, CODIGO 2, passes the filter, so there is no other row to move to in either
    // direction. Inserting is still possible.
    v.ds.OnFilterRecord = [](TClientDataSet& d, bool& aceita) { aceita = d.FieldByName("CODIGO").AsInteger() == 2; };
    v.ds.SetFiltered(true);
    ASSERT_EQ(v.ds.RecordCount(), 1);
    EXPECT_EQ(movimentos(), QStringLiteral("0000"));
    EXPECT_TRUE(nav.ButtonEnabled(nbInsert));
}

TEST(Navigator, BeforeActionCanAbortAndHiddenButtonsClickFromCode)
{
    testsupport::DialogScript dialogs;
    Vendedores v;
    TDBNavigator nav;
    nav.SetDataSource(&v.src);
    // Without the question, the Abort() in BeforeAction is the one thing that keeps the row from
    // being deleted.
    nav.ConfirmDelete = false;
    QList<TNavigateBtn> asked, done;
    // Runs before the action, while OnClick runs after it. An aborted action therefore shows up in
    // asked but not in done.
    nav.BeforeAction = [&](TDBNavigator&, TNavigateBtn b) {
        asked << b;
        if (b == nbDelete)
            Abort();
    };
    nav.OnClick = [&](TDBNavigator&, TNavigateBtn b) { done << b; };
    nav.Button(nbDelete)->click();
    EXPECT_EQ(v.ds.RecordCount(), 3);  // stopped, silently
    EXPECT_EQ(done, QList<TNavigateBtn>{});

    nav.SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    EXPECT_FALSE(nav.ButtonVisible(nbEdit));
    // Runs the action with its button hidden, passing through the same two events as a click.
    nav.BtnClick(nbEdit);
    EXPECT_EQ(v.ds.State(), dsEdit);
    nav.BtnClick(nbCancel);
    EXPECT_EQ(asked, (QList<TNavigateBtn>{nbDelete, nbEdit, nbCancel}));
    EXPECT_EQ(done, (QList<TNavigateBtn>{nbEdit, nbCancel}));

    nav.SetHints({QStringLiteral("Primeiro registro-Ctrl+Home"), QStringLiteral("Registro anterior-Seta para Cima")});
    EXPECT_EQ(nav.Button(nbFirst)->toolTip(), QStringLiteral("Primeiro registro-Ctrl+Home"));
    // Only two hints were given, but the list still comes back with twelve entries.
    EXPECT_EQ(nav.Hints().size(), 12);

    // A post that fails shows the dataset's error and keeps the row in editing.
    v.ds.FieldByName("NOME").Required = true;
    // With NOME required and then cleared, the post must fail. The row stays in editing, so the
    // user can correct it.
    v.ds.Edit();
    v.ds.FieldByName("NOME").Clear();
    dialogs.expectMessage(QString(), mrOk);
    nav.Button(nbPost)->click();
    EXPECT_EQ(v.ds.State(), dsEdit);
    EXPECT_EQ(dialogs.asked().last().type, mtError);
    v.ds.Cancel();

    v.ds.Close();
    EXPECT_FALSE(nav.ButtonEnabled(nbNext));
    // Calling BtnClick() from code lets the exception reach the caller, whereas the click on Post
    // above had its error shown in a message.
    EXPECT_THROW(nav.BtnClick(nbNext), EDatabaseError);
}

TEST(DataSetModel, ShowsEditsChecksAndSorts)
{
    Vendedores v;
    v.ds.FieldByName("VALOR").DisplayFormat = QStringLiteral("###,##0.00");
    v.ds.FieldByName("NOME").SetDisplayLabel(QStringLiteral("Nome"));
    TDataSetTableModel model;
    model.SetDataSet(&v.ds);
    model.SetColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ATIVO"), QStringLiteral("VALOR")});
    // ATIVO is drawn as a check box: S checked, N unchecked and null, as on CARLA, partially
    // checked.
    model.SetCheckColumn(QStringLiteral("ATIVO"), QStringLiteral("S"), QStringLiteral("N"));
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("1.500,50"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(2, 2), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    // The cursor is put on the last row and row 0 is read, so a model that moved the dataset to
    // fetch data would be caught.
    v.ds.Last();
    const int before = v.ds.RecNo();
    model.data(model.index(0, 1));
    EXPECT_EQ(v.ds.RecNo(), before);  // painting does not move the cursor

    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("BETO")));
    // The write takes the dataset to the edited row and posts it, so the current record is now
    // BETO and the state is back to browsing.
    EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), QStringLiteral("BETO"));
    EXPECT_EQ(v.ds.State(), dsBrowse);
    EXPECT_TRUE(model.setData(model.index(1, 2), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(v.ds.FieldByName("ATIVO").AsString(), QStringLiteral("S"));
    // A value that does not convert is refused and leaves the row as it was.
    EXPECT_FALSE(model.setData(model.index(1, 3), QStringLiteral("abc")));
    // The model returns false instead of throwing and keeps the reason in LastError(). VALOR keeps
    // its 20 and no edit is left open.
    EXPECT_FALSE(model.LastError().isEmpty());
    EXPECT_EQ(v.ds.FieldByName("VALOR").AsFloat(), 20.0);
    EXPECT_EQ(v.ds.State(), dsBrowse);

    // The names are now ANA, BETO and CARLA, so descending order puts CARLA in row 0 and ANA in
    // row 2.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("CARLA"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("ANA"));
    QString hooked;
    // The hook is given the field name, not the column number: column 3 arrives as VALOR.
    model.OnSort = [&](const QString& f, Qt::SortOrder) { hooked = f; };
    model.sort(3, Qt::AscendingOrder);
    EXPECT_EQ(hooked, QStringLiteral("VALOR"));

    v.ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataAware, APostFromAKeyHandlerKeepsWhatWasTyped)
{
    // A screen posts on F2 while the focus is still in the edit.
    Vendedores v;
    TDBEdit edt;
    edt.SetDataSource(&v.src);
    edt.SetDataField(QStringLiteral("NOME"));
    TDBMemo mmo;
    mmo.SetDataSource(&v.src);
    mmo.SetDataField(QStringLiteral("OBS"));
    // Setting the key to 0 keeps the edit from handling F2 after the post.
    ui::setOnKeyDown(&edt, [&](QWidget*, int& k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_F2) {
            v.ds.Post();
            k = 0;
        }
    });
    edt.selectAll();
    type(&edt, QStringLiteral("ANA MARIA"));
    type(&mmo, QStringLiteral("ok"));
    // No focus-out was sent to either control, so the post itself has to collect the pending text
    // from both the edit and the memo.
    key(&edt, Qt::Key_F2);
    EXPECT_EQ(v.ds.State(), dsBrowse);
    EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(v.ds.FieldByName("OBS").AsString(), QStringLiteral("ok"));

    // Esc in an edit with typed text gives the field its value back.
    key(&edt, Qt::Key_End);
    type(&edt, QStringLiteral("Z"));
    // The typed letter is already in the field before the edit is left, so Esc has to restore the
    // field as well as the text.
    EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), QStringLiteral("ANA MARIAZ"));
    key(&edt, Qt::Key_Escape);
    EXPECT_EQ(edt.text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(v.ds.FieldByName("NOME").AsString(), QStringLiteral("ANA MARIA"));
    v.ds.Cancel();
    EXPECT_EQ(edt.text(), QStringLiteral("ANA MARIA"));
}

// A screen's dataset member dies before the Qt children that watch it: the data
// source and the table model must let go of it instead of keeping a dangling pointer.
TEST(DataSetLifetime, ViewsOutlivingTheirDataSetLetGoOfIt)
{
    // Both are declared outside the inner block, so they outlive the dataset declared inside it.
    TDataSource src;
    TDataSetTableModel model;
    {
        TClientDataSet ds;
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName("CODIGO").SetAsInteger(7);
        ds.Post();
        src.SetDataSet(&ds);
        model.SetDataSet(&ds);
        ASSERT_EQ(model.rowCount(), 1);
        ASSERT_EQ(src.State(), dsBrowse);
    }
    // The dataset is gone here. The source reports no dataset and an inactive state, and the model
    // reports no rows, without touching the destroyed object.
    EXPECT_EQ(src.DataSet(), nullptr);
    EXPECT_EQ(src.State(), dsInactive);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSetModel, ColumnTitlesAndTextsOfColumnsTheRowsCursorLacks)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("NOME", ftString, 20);
    ds.FieldDefs.Add("QTDE", ftInteger);
    ds.CreateDataSet();
    // The fields are then added one by one, because DOBRO is calculated and isn't among the field
    // definitions; the second CreateDataSet() opens the dataset with them.
    ds.Close();
    ds.AddField("NOME", ftString, 20).SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField("QTDE", ftInteger);
    ds.AddField("DOBRO", ftInteger, 0, fkCalculated);
    // Keeps DOBRO at twice QTDE on the dataset itself; the model's rows are read through another
    // cursor that lacks it.
    ds.OnCalcFields = [](TClientDataSet& d) {
        d.FieldByName("DOBRO").SetAsInteger(2 * d.FieldByName("QTDE").AsInteger());
    };
    ds.CreateDataSet();
    for (const auto& [nome, qtde] : {std::pair{"ANA", 3}, {"BRUNO", 5}}) {
        ds.Append();
        ds.FieldByName("NOME").SetAsString(QString::fromLatin1(nome));
        ds.FieldByName("QTDE").SetAsInteger(qtde);
        ds.Post();
    }
    TDataSetTableModel model;
    model.SetDataSet(&ds);
    model.SetColumns({QStringLiteral("NOME"), QStringLiteral("QTDE"), QStringLiteral("DOBRO")});
    model.SetTitles({QStringLiteral("Vendedor"), QString()});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Vendedor"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("QTDE"));  // no title: the field's label

    // The rows' cursor has no calculated field: the hook gives its text from that row.
    model.OnGetColumnText = [](const QString& campo, TClientDataSet& linha) {
        // Uses the cursor handed in, which stands on the row being drawn, and not ds, which stays
        // on its own record. QTDE 5 in row 1 gives DOBRO=10 and 3 in row 0 gives DOBRO=6.
        return campo + QLatin1Char('=') + QString::number(2 * linha.FieldByName(QStringLiteral("QTDE")).AsInteger());
    };
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("DOBRO=10"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("DOBRO=6"));
    // NOME exists in the rows' cursor, so its text comes from there and not from the hook, which
    // would have returned NOME=10.
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("BRUNO"));
}
