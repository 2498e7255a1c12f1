/*
 * Exercises TClientDataSet as an in-memory table: field conversion, nulls, input errors,
 * navigation, editing, events, observers, calculated and lookup fields, aggregates and parameters.
 * A test usually builds its table through MakeSales or through FieldDefs and CreateDataSet, puts
 * rows in, and then checks what the fields, the cursor and the state report. Setters act on the
 * row being edited, so they come after Append, Insert or Edit and before Post or Cancel. Events
 * and observers are tested by recording the calls they receive while such steps run.
 */
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"

#include <gtest/gtest.h>

using namespace datasettest;

TEST(ClientDataSetFields, EveryTypeStoresAndConvertsItsValues)
{
    FormatSettingsGuard guard;
    TClientDataSet ds;
    // cls is the class name that the field created for this type must report through ClassName.
    struct Def { const char* name; TFieldType type; int size; const char* cls; };
    const Def defs[] = {
        {"S", ftString, 5, "TStringField"}, {"W", ftWideString, 10, "TWideStringField"},
        {"M", ftMemo, 0, "TMemoField"}, {"I", ftInteger, 0, "TIntegerField"},
        {"SI", ftSmallint, 0, "TSmallintField"}, {"LI", ftLargeint, 0, "TLargeintField"},
        {"F", ftFloat, 0, "TFloatField"}, {"C", ftCurrency, 0, "TCurrencyField"},
        {"B", ftBCD, 2, "TBCDField"}, {"FB", ftFMTBcd, 4, "TFMTBCDField"},
        {"BO", ftBoolean, 0, "TBooleanField"}, {"D", ftDate, 0, "TDateField"},
        {"T", ftTime, 0, "TTimeField"}, {"DT", ftDateTime, 0, "TDateTimeField"},
        {"TS", ftTimeStamp, 0, "TSQLTimeStampField"}, {"BL", ftBlob, 0, "TBlobField"},
    };
    for (const auto& d : defs) ds.FieldDefs.Add(d.name, d.type, d.size);
    ds.CreateDataSet();
    for (const auto& d : defs) EXPECT_EQ(ds.FieldByName(d.name).ClassName(), d.cls);

    ds.Append();
    ds.FieldByName("S").SetAsString("abcdefgh");  // cut to the size
    ds.FieldByName("W").SetAsString(QString::fromUtf8("ação"));
    // The memo is declared with size 0, which does not act as a limit: all 5000 characters must
    // come back, whereas S is cut at 5.
    ds.FieldByName("M").SetAsString(QString(5000, u'x'));
    ds.FieldByName("I").SetAsString("42");
    ds.FieldByName("SI").SetAsInteger(-7);
    // Nine billion does not fit in 32 bits, so a path through a plain int would show up in the
    // value read back.
    ds.FieldByName("LI").SetAsLargeInt(9000000000LL);
    ds.FieldByName("F").SetAsString("1,5");
    ds.FieldByName("C").SetAsFloat(10.25);
    ds.FieldByName("B").SetAsFloat(3.14);
    ds.FieldByName("FB").SetAsFloat(2.5);
    ds.FieldByName("BO").SetAsBoolean(true);
    ds.FieldByName("D").SetAsDateTime(EncodeDate(2026, 12, 31));
    ds.FieldByName("T").SetAsDateTime(EncodeTime(10, 30, 0, 0));
    ds.FieldByName("DT").SetAsDateTime(EncodeDateTime(2026, 1, 2, 3, 4, 5, 0));
    // A date given as a variant to a timestamp field gets midnight as its time, so it reads back
    // equal to EncodeDate of the same day.
    ds.FieldByName("TS").SetAsVariant(QDate(2026, 1, 2));
    // The explicit length is needed because the data begins with a zero byte, where a plain C
    // string would end.
    ds.FieldByName("BL").SetAsBytes(QByteArray("\x00\x01\x02", 3));
    ds.Post();

    EXPECT_EQ(ds.FieldByName("S").AsString(), "abcde");
    EXPECT_EQ(ds.FieldByName("W").AsString(), QString::fromUtf8("ação"));
    EXPECT_EQ(ds.FieldByName("M").AsString().size(), 5000);
    EXPECT_EQ(ds.FieldByName("I").AsInteger(), 42);
    EXPECT_EQ(ds.FieldByName("I").AsString(), "42");
    EXPECT_DOUBLE_EQ(ds.FieldByName("I").AsFloat(), 42.0);
    EXPECT_EQ(ds.FieldByName("SI").AsInteger(), -7);
    EXPECT_EQ(ds.FieldByName("LI").AsLargeInt(), 9000000000LL);
    EXPECT_DOUBLE_EQ(ds.FieldByName("F").AsFloat(), 1.5);
    EXPECT_EQ(ds.FieldByName("F").AsString(), "1,5");
    EXPECT_EQ(ds.FieldByName("C").AsCurrency(), 10.25);
    EXPECT_TRUE(ds.FieldByName("BO").AsBoolean());
    EXPECT_EQ(ds.FieldByName("BO").AsString(), "True");
    EXPECT_DOUBLE_EQ(ds.FieldByName("D").AsDateTime(), EncodeDate(2026, 12, 31));
    EXPECT_DOUBLE_EQ(ds.FieldByName("T").AsDateTime(), EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(ds.FieldByName("DT").AsDateTime(), EncodeDateTime(2026, 1, 2, 3, 4, 5, 0));
    EXPECT_DOUBLE_EQ(ds.FieldByName("TS").AsDateTime(), EncodeDate(2026, 1, 2));
    EXPECT_EQ(ds.FieldByName("BL").AsBytes(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(ds.FieldByName("F").AsInteger(), 2);  // 1.5 rounds to even
    ds.Edit();
    ds.FieldByName("BO").SetAsString("false");
    EXPECT_FALSE(ds.FieldByName("BO").AsBoolean());
    // Text that names no truth value raises a conversion error rather than counting as false. The
    // Cancel that follows drops the edit, so the stored row keeps its true.
    EXPECT_THROW(ds.FieldByName("BO").SetAsString("talvez"), EConvertError);
    ds.Cancel();
}

TEST(ClientDataSetFields, NullIsDistinctFromEmptyAndReadsAsZero)
{
    TClientDataSet ds;
    MakeSales(ds);
    // NOME alone is set, so the row holds an empty text next to fields that were never given a
    // value. The checks below depend on that difference.
    ds.Append();
    ds.FieldByName("NOME").SetAsString("");
    ds.Post();
    // A TField reads whichever row is current, so these two references stay usable through the
    // later Edit and Post and show the new values.
    TField& nome = ds.FieldByName("NOME");
    TField& valor = ds.FieldByName("VALOR");
    EXPECT_FALSE(nome.IsNull());  // empty text is a value
    EXPECT_EQ(nome.AsString(), "");
    EXPECT_TRUE(valor.IsNull());
    EXPECT_EQ(valor.AsFloat(), 0.0);
    EXPECT_EQ(valor.AsString(), "");
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 0);
    // Typed getters turn null into zero or empty text. IsNull, or an invalid variant as here, is
    // what tells null from a real zero.
    EXPECT_FALSE(valor.AsVariant().isValid());

    ds.Edit();
    // The two fields swap roles: VALOR goes from null to a value, and NOME from empty text to null
    // through Clear.
    valor.SetAsFloat(2);
    nome.Clear();
    ds.FieldByName("EMPRESA").SetAsString("");  // empty text clears a number
    ds.Post();
    EXPECT_TRUE(nome.IsNull());
    EXPECT_FALSE(valor.IsNull());
    EXPECT_TRUE(ds.FieldByName("EMPRESA").IsNull());
}

TEST(ClientDataSetFields, BadInputRaisesClearErrorsAndLeavesTheRow)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 2, "A", 10);
    try {
        ds.FieldByName("NAO_EXISTE");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Field 'NAO_EXISTE' not found");
    }
    // FindField reports an unknown name with a null pointer, where FieldByName throws. Callers
    // that are unsure of a field need the first and must test the result.
    EXPECT_EQ(ds.FindField("nao_existe"), nullptr);
    // Comparing addresses shows that both spellings reach the same field object, not two equal
    // ones.
    EXPECT_EQ(&ds.FieldByName("empresa"), &ds.FieldByName("EMPRESA"));  // names ignore case

    EXPECT_THROW(ds.FieldByName("VALOR").SetAsFloat(1), EDatabaseError);  // not editing
    ds.Edit();
    EXPECT_THROW(ds.FieldByName("EMPRESA").SetAsString("abc"), EConvertError);
    EXPECT_THROW(ds.FieldByName("VALOR").SetAsString("1,2,3"), EConvertError);
    EXPECT_THROW(ds.FieldByName("DATA").SetAsString("32/13/2026"), EConvertError);
    // The text converts to a number here, but 5000000000 is above the 32-bit limit of 2147483647.
    // The error is therefore EDatabaseError and not EConvertError.
    EXPECT_THROW(ds.FieldByName("EMPRESA").SetAsLargeInt(5000000000LL), EDatabaseError);  // out of range
    // The failed setters must have left the pending row as it was, with 1 and 10, even though the
    // dataset is still in edit mode.
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 10);
    // ReadOnly blocks the setter even while the row is being edited, so this error has a different
    // cause from the one before Edit.
    ds.FieldByName("NOME").ReadOnly = true;
    EXPECT_THROW(ds.FieldByName("NOME").SetAsString("x"), EDatabaseError);
    ds.Cancel();
}

TEST(ClientDataSetFields, RequiredFieldMissingRaisesTypedErrorAndKeepsEditing)
{
    TClientDataSet ds;
    // The last argument marks the field as required. It is checked at Post and not when the row is
    // started, so Append succeeds without a value.
    ds.FieldDefs.Add("CODIGO", ftInteger, 0, true);
    ds.FieldDefs.Add("NOME", ftString, 10);
    ds.CreateDataSet();
    // The label differs from the field name so that the test can tell which of the two each member
    // of the exception carries.
    ds.FieldByName("CODIGO").SetDisplayLabel("Código");
    ds.Append();
    ds.FieldByName("NOME").SetAsString("x");
    try {
        ds.Post();
        FAIL();
    } catch (const ERequiredFieldError& e) {
        EXPECT_EQ(e.FieldName, "CODIGO");
        EXPECT_EQ(e.DisplayLabel, QString::fromUtf8("Código"));
    }
    // The refused Post keeps the new row pending with what was typed. It is not counted yet, and
    // filling in CODIGO is enough for the second Post to store it.
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "x");
    ds.FieldByName("CODIGO").SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(ClientDataSetFields, DisplayTextUsesDisplayFormatAndDefaults)
{
    FormatSettingsGuard guard;
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 2, "A", 1234567.891, EncodeDate(2026, 3, 4));
    TField& valor = ds.FieldByName("VALOR");
    valor.DisplayFormat = "###,###,##0.00";
    // The comma and point in the mask stand for the grouping and decimal marks of the format
    // settings. 1234567.891 is therefore shown with points between thousands, a decimal comma and
    // two decimals.
    EXPECT_EQ(valor.DisplayText(), "1.234.567,89");
    ds.FieldByName("DATA").DisplayFormat = "yyyy";
    EXPECT_EQ(ds.FieldByName("DATA").DisplayText(), "2026");
    // With nothing set, the label falls back to the field name, and the width is 20 until
    // SetDisplayWidth replaces it.
    EXPECT_EQ(ds.FieldByName("NOME").DisplayLabel(), "NOME");
    EXPECT_EQ(ds.FieldByName("NOME").DisplayWidth(), 20);
    ds.FieldByName("NOME").SetDisplayWidth(7);
    EXPECT_EQ(ds.FieldByName("NOME").DisplayWidth(), 7);
    EXPECT_EQ(ds.FieldByName("EMPRESA").ProviderFlags, unsigned(pfInUpdate | pfInWhere));

    // A text handler replaces the formatted value, for a null too, and reads the row it is on.
    valor.OnGetText = [](TField& f, QString& text, bool) { text = f.IsNull() ? "vazio" : "[" + f.AsString() + "]"; };
    // The handler builds its text from AsString, which ignores DisplayFormat: three decimals
    // remain and no thousands are marked.
    EXPECT_EQ(valor.DisplayText(), "[1234567,891]");
    ds.Edit();
    valor.Clear();
    EXPECT_EQ(valor.DisplayText(), "vazio");
}

TEST(ClientDataSetNavigation, WalksRecNoBookmarksAndEmptyStates)
{
    TClientDataSet ds;
    MakeSales(ds);
    // On an empty dataset both end flags are true at once, so a loop that runs until Eof does not
    // start.
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    for (int i = 1; i <= 5; ++i) AddSale(ds, i, 0, QString("N%1").arg(i), i);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(Column(ds, "EMPRESA"), QStringList({"1", "2", "3", "4", "5"}));
    // Column reads through to the end and leaves the cursor there, so a test that needs a given
    // row must move to it afterwards.
    EXPECT_TRUE(ds.Eof());
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);
    const TBookmark b = ds.GetBookmark();
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 5);
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 4);
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 3);
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 2);
    // MoveBy returns the rows really moved: from row 2 of 5 a request for 10 gives 3, stops on the
    // last row and sets Eof.
    EXPECT_EQ(ds.MoveBy(10), 3);
    EXPECT_TRUE(ds.Eof());
    ds.GotoBookmark(b);
    ds.Delete();
    // A bookmark belongs to its record and not to a position. Once record 3 is deleted it is no
    // longer valid, even though record 4 now stands in that place, and the failed jump leaves the
    // cursor there.
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_THROW(ds.GotoBookmark(b), EDatabaseError);
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 4);  // the next row takes the place
}

TEST(ClientDataSetEditing, InsertGoesBeforeTheCurrentRowAppendAtTheEnd)
{
    TClientDataSet ds;
    MakeSales(ds);
    for (int i : {1, 2, 3}) AddSale(ds, i, 0, "", 0);
    ds.First();
    ds.Next();
    ds.Insert();
    ds.FieldByName("EMPRESA").SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 9);
    // The order is now 1, 9, 2, 3, and the posted row is the current one.
    EXPECT_EQ(ds.RecNo(), 2);
    // Many inserts at one place keep their order.
    for (int i = 0; i < 80; ++i) {
        // The row just posted is current, so the next one goes in before it: 100 stands before 9,
        // 101 before 100, and so on. The result is 1, 179 down to 100, 9, 2, 3, which is 84 rows.
        ds.Insert();
        ds.FieldByName("EMPRESA").SetAsInteger(100 + i);
        ds.Post();
    }
    EXPECT_EQ(ds.RecordCount(), 84);
    ds.First();
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 1);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 179);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 3);
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 2);
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 9);
}

TEST(ClientDataSetEditing, CancelNavigationAndAbortFromEvents)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 0, "A", 1);
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("B");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "A");
    // Moving posts a modified row.
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("C");
    // There is one row, so First changes no position, yet it still has to post the pending edit
    // before it moves.
    ds.First();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "C");
    // A silent abort in BeforePost leaves the row in edit mode, unchanged in the data.
    ds.BeforePost = [](TClientDataSet& d) {
        if (d.FieldByName("VALOR").AsFloat() < 0) Abort();
    };
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(-1);
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsEdit);
    // The abort stops the post but not the edit, so the -1 is still pending. Cancel is what brings
    // back the stored value 1.
    ds.Cancel();
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 1);
    // Abort in BeforeDelete keeps the row.
    ds.BeforeDelete = [](TClientDataSet&) { Abort(); };
    // The abort reaches the caller as EAbort. Code that calls Delete has to expect it as well as
    // database errors.
    EXPECT_THROW(ds.Delete(), EAbort);
    EXPECT_EQ(ds.RecordCount(), 1);
}

// A BeforePost that saves the record its own way (a screen's one save, which
// posts it inside) leaves nothing to post: the move that asked for the post
// goes on, and the record is posted once.
TEST(ClientDataSetEditing, ABeforePostThatPostsTheRecordItselfLetsTheMoveGoOn)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 0, "A", 1);
    AddSale(ds, 2, 0, "B", 2);
    ds.First();
    bool dentro = false;
    int posts = 0;
    ds.AfterPost = [&](TClientDataSet&) { ++posts; };
    ds.BeforePost = [&](TClientDataSet& d) {
        // The inner Post raises BeforePost again. Without this guard the handler would call itself
        // without end.
        if (dentro)
            return;
        dentro = true;
        d.Post();
        dentro = false;
    };
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("C");
    // Next asks for the post, the handler's inner Post stores the record, and the outer one finds
    // nothing left to do. AfterPost therefore runs once, and the move still reaches the second
    // row.
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "B");
    ds.First();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "C");
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST(ClientDataSetEvents, FireInThePlatformOrder)
{
    TClientDataSet ds;
    QStringList log;
    // name is captured by value because the returned handler outlives the call to rec, while log
    // is shared by reference so that all handlers write to one list in order.
    auto rec = [&](const char* name) { return [&log, name](TClientDataSet&) { log << name; }; };
    // The handlers are set before MakeSales, so that opening the dataset is recorded too.
    ds.BeforeOpen = rec("BeforeOpen");
    ds.AfterOpen = rec("AfterOpen");
    ds.BeforeInsert = rec("BeforeInsert");
    ds.OnNewRecord = [&](TClientDataSet& d) {
        log << "OnNewRecord";
        // A value set in OnNewRecord belongs to the new row and is stored by Post unless something
        // overwrites it, so REVENDA reads 7 below without being set again.
        d.FieldByName("REVENDA").SetAsInteger(7);  // defaults set here
    };
    ds.AfterInsert = rec("AfterInsert");
    ds.BeforePost = rec("BeforePost");
    ds.AfterPost = rec("AfterPost");
    ds.BeforeEdit = rec("BeforeEdit");
    ds.AfterEdit = rec("AfterEdit");
    ds.BeforeCancel = rec("BeforeCancel");
    ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete");
    ds.AfterDelete = rec("AfterDelete");
    ds.BeforeScroll = rec("BeforeScroll");
    ds.AfterScroll = rec("AfterScroll");
    MakeSales(ds);
    ds.Append();
    ds.FieldByName("EMPRESA").SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("REVENDA").AsInteger(), 7);
    // Editing and cancelling an existing row stays on that row and logs no scroll events.
    // Cancelling the new row at the end does log them, because the cursor leaves it.
    ds.Edit();
    ds.Cancel();
    // The cursor is already on the single row, but First logs a scroll pair all the same.
    ds.First();
    ds.Delete();
    ds.Insert();
    ds.Cancel();
    // Every move off or onto a row is wrapped in the scroll events: Append, Insert,
    // Delete and the Cancel of a new row as well as the navigation methods.
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen",
                                "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforePost", "AfterPost",
                                "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
                                "BeforeScroll", "AfterScroll",
                                "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
                                "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
}

TEST(ClientDataSetEvents, ScrollHandlersSeeTheRowAfterAppendAndDelete)
{
    // A handler that refreshes a total on AfterScroll (as the screens' detail grids do)
    // is current after every change of row, not only after navigation.
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 1, "A", 10);
    AddSale(ds, 1, 2, "B", 20);
    QStringList seen;
    // The state is already dsInsert when AfterScroll runs for Append, so a handler can tell a new,
    // still empty row from a stored one.
    ds.AfterScroll = [&](TClientDataSet& d) { seen << (d.State() == dsInsert ? "new" : d.FieldByName("NOME").AsString()); };
    ds.First();
    ds.Append();
    ds.Cancel();
    ds.First();
    ds.Delete();
    // First gives A, Append gives new, and Cancel returns to the last row, B. First gives A again,
    // and deleting it brings B into its place.
    EXPECT_EQ(seen, QStringList({"A", "new", "B", "A", "B"}));
}

TEST(ClientDataSetEvents, PostErrorActionsFailAbortAndRetry)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("K", ftInteger, 0, true);
    ds.CreateDataSet();
    int calls = 0;
    TDataAction answer = daFail;
    // answer is captured by reference, so assigning it between posts changes what this one handler
    // decides.
    ds.OnPostError = [&](TClientDataSet& d, EDatabaseError&, TDataAction& action) {
        ++calls;
        action = answer;
        if (answer == daRetry) d.FieldByName("K").SetAsInteger(5);  // corrected, then retried
    };
    ds.Append();
    // daFail lets the original error through with its own type, while daAbort turns it into
    // EAbort. In both cases the row stays pending and can be posted again.
    EXPECT_THROW(ds.Post(), ERequiredFieldError);
    answer = daAbort;
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsInsert);
    answer = daRetry;
    // The handler runs once more, puts 5 in K and asks for a retry. The second attempt inside the
    // same Post succeeds, so the handler has been called three times in all.
    ds.Post();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ds.FieldByName("K").AsInteger(), 5);
}

namespace {
// Counts each kind of notice separately. Assigning a fresh object sets the counts to zero without
// changing the address under which the observer is registered.
struct CountingObserver : TDataSetObserver {
    int state = 0, data = 0, record = 0, row = 0, layout = 0;
    void StateChanged(TClientDataSet&) override { ++state; }
    void DataChanged(TClientDataSet&) override { ++data; }
    void RecordChanged(TClientDataSet&, TField*) override { ++record; }
    void RowChanged(TClientDataSet&) override { ++row; }
    void LayoutChanged(TClientDataSet&) override { ++layout; }
};
}  // namespace

TEST(ClientDataSetEvents, ObserversHearChangesUnlessControlsAreDisabled)
{
    TClientDataSet ds;
    CountingObserver o;
    // The dataset is given a pointer, and o is destroyed before ds because it is declared later.
    // The observer is taken off again before the test ends.
    ds.AddObserver(&o);
    MakeSales(ds);
    EXPECT_GT(o.layout, 0);
    o = CountingObserver{};
    AddSale(ds, 1, 1, "A", 1);
    EXPECT_GT(o.state, 0);
    EXPECT_GT(o.data, 0);
    EXPECT_EQ(o.record, 4);
    ds.First();
    EXPECT_EQ(o.row, 1);

    o = CountingObserver{};
    ds.DisableControls();
    // Disabling nests: two calls need two calls of EnableControls, and after the first one no
    // notice may arrive yet.
    ds.DisableControls();
    for (int i = 0; i < 10; ++i) AddSale(ds, i, i, "B", i);
    ds.First();
    ds.EnableControls();
    EXPECT_EQ(o.data + o.state + o.record + o.row, 0);  // still disabled once
    ds.EnableControls();
    // The ten sales and the move made while disabled are reported as one data notice and one state
    // notice when the last EnableControls runs.
    EXPECT_EQ(o.data, 1);
    EXPECT_EQ(o.state, 1);
    ds.RemoveObserver(&o);
    AddSale(ds, 1, 1, "C", 1);
    EXPECT_EQ(o.data, 1);
}

TEST(ClientDataSetFields, CalculatedAndLookupFields)
{
    TClientDataSet revendas;
    revendas.FieldDefs.Add("EMPRESA", ftInteger);
    revendas.FieldDefs.Add("REVENDA", ftInteger);
    revendas.FieldDefs.Add("NOME", ftString, 30);
    revendas.CreateDataSet();
    revendas.AppendRecord({1, 1, "Matriz"});
    revendas.AppendRecord({1, 2, "Filial"});

    TClientDataSet ds;
    ds.FieldDefs.Add("EMPRESA", ftInteger);
    ds.FieldDefs.Add("REVENDA", ftInteger);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.CreateDataSet();
    // The dataset is closed before the persistent fields are added, and the second CreateDataSet
    // opens it with those five instead of fields made from the three definitions.
    ds.Close();
    // Persistent fields: the data fields, then a calculated and a lookup one.
    for (const char* n : {"EMPRESA", "REVENDA"}) ds.AddField(n, ftInteger);
    ds.AddField("VALOR", ftFloat);
    TField& dobro = ds.AddField("DOBRO", ftFloat, 0, fkCalculated);
    TField& nome = ds.AddField("NOME_REVENDA", ftString, 30, fkLookup);
    // The lookup field reads from another dataset while ds is in use. revendas is declared first
    // and so is destroyed after ds.
    nome.SetLookupDataSet(&revendas);
    nome.KeyFields = "EMPRESA;REVENDA";
    nome.LookupKeyFields = "EMPRESA;REVENDA";
    nome.LookupResultField = "NOME";
    int calcs = 0;
    ds.OnCalcFields = [&](TClientDataSet& d) {
        ++calcs;
        // The handler runs in its own state, which lets it set the calculated field although the
        // row is not being edited.
        EXPECT_EQ(d.State(), dsCalcFields);
        d.FieldByName("DOBRO").SetAsFloat(d.FieldByName("VALOR").AsFloat() * 2);
    };
    ds.CreateDataSet();
    EXPECT_EQ(ds.FieldCount(), 5);
    ds.AppendRecord({1, 2, 10.5});
    ds.AppendRecord({1, 3, 1.0});
    ds.First();
    // 10.5 doubled is 21, and the key (1, 2) finds the second dealership. Neither value was given
    // to AppendRecord, which filled the three data fields.
    EXPECT_DOUBLE_EQ(dobro.AsFloat(), 21);
    EXPECT_EQ(nome.AsString(), "Filial");
    ds.Next();
    EXPECT_EQ(dobro.AsFloat(), 2);
    EXPECT_TRUE(nome.IsNull());  // no such dealership
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(4);
    ds.FieldByName("REVENDA").SetAsInteger(1);
    // Both derived fields follow the pending values before Post: 4 doubled is 8, and REVENDA 1 now
    // finds the first dealership.
    EXPECT_EQ(dobro.AsFloat(), 8);  // recalculated while editing
    EXPECT_EQ(nome.AsString(), "Matriz");
    ds.Post();
    EXPECT_GT(calcs, 0);
    // Locate also works on a lookup field, whose value is not stored in the rows. The second row
    // changed its dealership above, so the match is the row with REVENDA 2.
    EXPECT_TRUE(ds.Locate("NOME_REVENDA", "Filial"));
    EXPECT_EQ(ds.FieldByName("REVENDA").AsInteger(), 2);
    EXPECT_TRUE(ds.FieldByName("DOBRO").Calculated());
    EXPECT_TRUE(ds.FieldByName("NOME_REVENDA").Lookup());
}

TEST(ClientDataSetAggregates, ActiveOnesComputeInactiveOnesCarryNames)
{
    TClientDataSet ds;
    ds.Aggregates.Add("MCC_TABELA");                 // names only, as a carrier
    ds.Aggregates.Add("CHAVE:EMPRESA;REVENDA");
    // This reference and the ones below are used after further calls of Add, so the collection
    // must not move its items when it grows.
    auto& soma = ds.Aggregates.Add("SOMA", "SUM(VALOR)", true);
    auto& conta = ds.Aggregates.Add("CONTA", "COUNT(VALOR)", true);
    auto& menor = ds.Aggregates.Add("MENOR", "MIN(NOME)", true);
    auto& maior = ds.Aggregates.Add("MAIOR", "Max(VALOR)", true);
    auto& media = ds.Aggregates.Add("MEDIA", "AVG(VALOR)", true);
    auto& linhas = ds.Aggregates.Add("LINHAS", "COUNT(*)", true);
    ds.AggregatesActive = true;
    MakeSales(ds);
    // Over no rows a sum is null and not zero, so callers need to test for that before using the
    // number.
    EXPECT_TRUE(soma.Value().isNull());
    AddSale(ds, 1, 1, "B", 10);
    AddSale(ds, 1, 2, "A", 30);
    ds.Append();
    ds.Post();  // null values do not count
    EXPECT_EQ(ds.Aggregates.Count(), 8);
    EXPECT_EQ(ds.Aggregates[0].AggregateName, "MCC_TABELA");
    EXPECT_TRUE(ds.Aggregates[0].Value().isNull());
    // The third row has no VALOR: the sum is 40, COUNT(VALOR) is 2 and the average is 40 / 2 = 20,
    // while COUNT(*) counts that row as well and gives 3.
    EXPECT_DOUBLE_EQ(soma.Value().toDouble(), 40);
    EXPECT_EQ(conta.Value().toInt(), 2);
    EXPECT_EQ(linhas.Value().toInt(), 3);
    EXPECT_EQ(menor.Value().toString(), "A");
    EXPECT_DOUBLE_EQ(maior.Value().toDouble(), 30);
    EXPECT_DOUBLE_EQ(media.Value().toDouble(), 20);
    ds.SetFilter("REVENDA = 1");
    ds.SetFiltered(true);
    EXPECT_DOUBLE_EQ(soma.Value().toDouble(), 10);  // over the rows the cursor sees
    EXPECT_EQ(ds.Aggregates.Find("chave:empresa;revenda"), &ds.Aggregates[1]);
    // Switching the aggregates off makes even an active one return null. The last result is not
    // kept.
    ds.AggregatesActive = false;
    EXPECT_TRUE(soma.Value().isNull());
}

TEST(ClientDataSetAggregates, ExpressionsInsideTheAggregate)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("QTD", ftInteger);
    ds.FieldDefs.Add("PRECO", ftFloat);
    ds.FieldDefs.Add("NOME", ftString, 10);
    ds.FieldDefs.Add("B", ftBCD, 2);
    ds.CreateDataSet();
    ds.AppendRecord({2, 10.25, "a", 0.1});
    ds.AppendRecord({3, 1.10, "b", 0.1});
    ds.AppendRecord({QVariant(), 5.0, "c", 0.1});
    ds.AggregatesActive = true;
    TAggregate& a = ds.Aggregates.Add("A", {}, true);
    struct Case { const char* expression; double value; };
    const Case cases[] = {
        {"SUM(QTD * PRECO)", 23.8},  // 2 x 10,25 + 3 x 1,10; the row without QTD has no value
        {"AVG(QTD * PRECO)", 11.9},
        {"MAX(QTD * PRECO)", 20.5},
        {"MIN(QTD * PRECO)", 3.3},
        {"COUNT(QTD * PRECO)", 2},
        {"SUM(PRECO - 1)", 13.35},
        {"sum(B * 10)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // One aggregate is reused, so a new expression must take effect at the next Value and not
        // return the result of the one before.
        a.Expression = c.expression;
        EXPECT_DOUBLE_EQ(a.Value().toDouble(), c.value);
    }
    // A BCD sum is exact at the field's scale: three times 0,10 is 0,30, not 0,30000000000000004.
    a.Expression = "SUM(B)";
    // EXPECT_EQ is used on purpose of exactness, since EXPECT_DOUBLE_EQ would also accept the
    // slightly larger sum that plain doubles give.
    EXPECT_EQ(a.Value().toDouble(), 0.3);
    // The filter decides the rows.
    ds.SetFilter("QTD > 2");
    // QTD > 2 keeps the row with 3 and drops both the row with 2 and the one without a quantity,
    // so the sum is 3 x 1.10 = 3.3.
    ds.SetFiltered(true);
    a.Expression = "SUM(QTD * PRECO)";
    EXPECT_DOUBLE_EQ(a.Value().toDouble(), 3.3);
    struct Bad { const char* expression; const char* message; };
    // Positions in the messages count from 1 inside the parentheses: QTD * has five characters and
    // its missing operand is reported at 6, while XPTO is at 1.
    const Bad bad[] = {
        {"SUM(NOME)", "Invalid aggregate expression 'SUM(NOME)': a number is expected"},
        {"SUM(QTD *)", "Invalid aggregate expression 'SUM(QTD *)': Filter expression error at position 6: expression incomplete"},
        {"SUM(XPTO * 2)", "Invalid aggregate expression 'SUM(XPTO * 2)': Filter expression error at position 1: Field 'XPTO' not found"},
        {"SUM(QTD) + 1", "Invalid aggregate expression 'SUM(QTD) + 1'"},
        {"TOTAL(QTD)", "Invalid aggregate expression 'TOTAL(QTD)'"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.expression);
        a.Expression = b.expression;
        try {
            // The expression is checked when the value is asked for. Assigning a bad one does not
            // throw, so the error appears here.
            a.Value();
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, b.message);
        }
    }
}

TEST(ClientDataSetParams, TypedParameters)
{
    TClientDataSet ds;
    ds.Params.CreateParam(ftInteger, "Empresa");
    ds.Params.CreateParam(ftTimeStamp, "DataIni");
    // The parameter was created as Empresa and is found as EMPRESA, so names ignore case as those
    // of fields do.
    ds.Params.ParamByName("EMPRESA").SetAsInteger(3);
    ds.Params.ParamByName("DataIni").SetAsDateTime(EncodeDate(2026, 1, 31));
    EXPECT_EQ(ds.Params.ParamByName("Empresa").AsInteger(), 3);
    EXPECT_EQ(ds.Params.ParamByName("Empresa").DataType, ftInteger);
    // A timestamp at midnight is written as the date alone, which is why it equals DateToStr.
    EXPECT_EQ(ds.Params.ParamByName("DataIni").AsString(), DateToStr(EncodeDate(2026, 1, 31)));
    EXPECT_TRUE(ds.Params.FindParam("Outro") == nullptr);
    try {
        ds.Params.ParamByName("Outro");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Parameter 'Outro' not found");
    }
}

TEST(ClientDataSetStructure, CreateDataSetChecksDefinitionsAndEmptyDataSetClears)
{
    TClientDataSet ds;
    EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);  // no fields
    ds.FieldDefs.Add("A", ftInteger);
    ds.FieldDefs.Add("a", ftString, 3);
    EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);  // duplicate name
    EXPECT_FALSE(ds.Active());
    // A failed CreateDataSet leaves the dataset closed but keeps its definitions, so the clashing
    // names have to be cleared before a new attempt.
    ds.FieldDefs.Clear();
    ds.FieldDefs.Add("NOME COM BRANCOS", ftString, 10);
    ds.CreateDataSet();
    ds.AppendRecord({"x"});
    ds.AppendRecord({"y"});
    EXPECT_EQ(ds.FieldByName("NOME COM BRANCOS").AsString(), "y");
    ds.EmptyDataSet();
    EXPECT_EQ(ds.RecordCount(), 0);
    // EmptyDataSet also clears the change log: the two appended rows do not remain as pending
    // changes.
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.Close();
    EXPECT_THROW(ds.Open(), EDatabaseError);  // no provider, no packet
    // The fields that CreateDataSet made from the definitions do not survive the Close, and the
    // failed Open creates none.
    EXPECT_EQ(ds.FieldCount(), 0);
}

TEST(ClientDataSetEditing, CancellingANewRowReturnsToARow)
{
    TClientDataSet ds;
    MakeSales(ds);
    ds.Append();
    ds.Cancel();
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    // Positions count from 1, so RecNo 0 means that there is no current row.
    EXPECT_EQ(ds.RecNo(), 0);
    for (const char* nome : {"A", "B", "C"}) AddSale(ds, 1, 1, nome, 1);
    // After Append the cursor is back on the last row, wherever it was before.
    ds.First();
    ds.Append();
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "C");
    EXPECT_EQ(ds.RecNo(), 3);
    // The cursor is on the last row, but Eof is false, unlike after Last. A loop that runs until
    // Eof would still read this row.
    EXPECT_FALSE(ds.Eof());
    // After Insert it is on the row the new one would have gone before.
    ds.SetRecNo(2);
    ds.Insert();
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "B");
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST(ClientDataSetEditing, CancelledNewRowsLeaveNothingBehind)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 1, "primeira", 1);
    // Taken with one row already stored, so first-use allocation for the rows does not count
    // against the 5000 cancelled ones.
    const size_t before = ds.MemoryBytes();
    for (int i = 0; i < 5000; ++i) {
        ds.Append();
        ds.FieldByName("NOME").SetAsString(QString("rascunho %1").arg(i));
        ds.Cancel();
    }
    EXPECT_EQ(ds.MemoryBytes(), before);
    EXPECT_EQ(ds.RecordCount(), 1);
    // A failing OnNewRecord leaves no row either, and the next row posts normally.
    ds.OnNewRecord = [](TClientDataSet&) { throw EDatabaseError("sem numerador"); };
    EXPECT_THROW(ds.Append(), EDatabaseError);
    // The exception from OnNewRecord reaches the caller of Append, and the dataset is back in
    // browse state without needing a Cancel.
    EXPECT_EQ(ds.State(), dsBrowse);
    // The handler has to go first, or the Append behind the next sale would fail in the same way.
    ds.OnNewRecord = nullptr;
    AddSale(ds, 2, 2, "segunda", 2);
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"primeira", "segunda"}));
    // Two cursors over the same rows cannot both hold a new row.
    TClientDataSet clone;
    clone.CloneCursor(ds);
    ds.Append();
    EXPECT_THROW(clone.Append(), EDatabaseError);
    ds.Cancel();
    // Once ds has cancelled its new row, the clone may start one. What it posts also appears in
    // ds, whose count goes from 2 to 3.
    clone.Append();
    clone.FieldByName("NOME").SetAsString("pelo clone");
    clone.Post();
    EXPECT_EQ(ds.RecordCount(), 3);
}
