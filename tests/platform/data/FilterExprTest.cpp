/*
 * Runs filter expressions against a client dataset holding five fixed rows and checks which rows
 * stay visible. FillFilterRows builds the same rows for each test, and Codes turns the visible
 * rows into a list such as "1,3", so an expected result names rows by their COD. The two table
 * tests cover operators and functions; the others cover refused expressions, edits that move rows
 * in and out of the view, a filter event, and an index used together with a filter. The expected
 * lists depend on the values in those five rows, so changing a row means working out the tables
 * again.
 */
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {
// The rows are picked so that each rule has something to tell apart: "Ana" and "anabela" differ in
// case and share a prefix, O'Brien needs a doubled quote, row 4 has a null date and a null ATIVO,
// and row 5 has a null EMPRESA and a null NOME. COD counts 1 to 5 in append order, and "DTA VENDA"
// contains a space so that expressions must bracket or quote it.
void FillFilterRows(TClientDataSet& ds)
{
    ds.FieldDefs.Clear();
    ds.FieldDefs.Add("EMPRESA", ftInteger);
    ds.FieldDefs.Add("REVENDA", ftInteger);
    ds.FieldDefs.Add("NOME", ftString, 30);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.FieldDefs.Add("DTA VENDA", ftDateTime);
    ds.FieldDefs.Add("ATIVO", ftBoolean);
    ds.FieldDefs.Add("COD", ftLargeint);
    ds.CreateDataSet();
    ds.AppendRecord({1, 1, "Ana", 10.5, EncodeDate(2026, 1, 10), true, 1});
    ds.AppendRecord({1, 2, "O'Brien", 20.0, EncodeDate(2026, 2, 1), false, 2});
    ds.AppendRecord({2, 1, "anabela", -3.0, EncodeDate(2026, 2, 28), true, 3});
    ds.AppendRecord({2, 2, "Bruno", 0.0, QVariant(), QVariant(), 4});
    ds.AppendRecord({QVariant(), 3, QVariant(), 7.25, EncodeDate(2025, 12, 31), false, 5});
}

// Lists the rows in view order, so it checks both which rows pass and how they are sorted; no
// visible row gives an empty string.
QString Codes(TClientDataSet& ds) { return Column(ds, "COD").join(","); }
}  // namespace

TEST(FilterExpr, ExpressionsSelectTheRightRows)
{
    TClientDataSet ds;
    FillFilterRows(ds);
    // Nulls fail a comparison whichever operator is used: EMPRESA <> 1 gives 3,4 and leaves out
    // row 5. Text compares by character code unless foCaseInsensitive is set, so NOME > 'B' also
    // takes "anabela", as a small a sorts after a capital B. A trailing * matches a prefix, until
    // foNoPartialCompare makes it an ordinary character.
    struct Case { const char* filter; TFilterOptions options; const char* codes; };
    const Case cases[] = {
        {"EMPRESA = 1", 0, "1,2"},
        {"EMPRESA = 1 AND REVENDA = 2", 0, "2"},
        {"empresa = 2 or revenda = 3", 0, "3,4,5"},
        {"NOT (EMPRESA = 1)", 0, "3,4,5"},  // a null EMPRESA compares false, and NOT turns it true
        {"EMPRESA <> 1", 0, "3,4"},
        {"VALOR > 7.25", 0, "1,2"},
        {"VALOR >= 7.25", 0, "1,2,5"},
        {"VALOR < 0", 0, "3"},
        {"VALOR <= -3", 0, "3"},
        {"VALOR = -3", 0, "3"},
        {"(EMPRESA = 1 OR EMPRESA = 2) AND (VALOR < 1)", 0, "3,4"},
        {"NOME = 'O''Brien'", 0, "2"},
        {"NOME = 'ana'", 0, ""},
        {"NOME = 'ana'", foCaseInsensitive, "1"},
        {"NOME = 'Ana*'", 0, "1"},
        {"NOME = 'ana*'", foCaseInsensitive, "1,3"},
        {"NOME = 'Ana*'", foNoPartialCompare, ""},
        {"NOME <> 'Ana*'", 0, "2,3,4"},
        {"NOME > 'B'", 0, "2,3,4"},
        {"NOME is null", 0, "5"},
        {"NOME IS NOT NULL and EMPRESA is null", 0, ""},
        {"EMPRESA is null", 0, "5"},
        {"[DTA VENDA] >= '01/02/2026'", 0, "2,3"},
        {"\"DTA VENDA\" < '2026-01-01'", 0, "5"},
        {"ATIVO = TRUE", 0, "1,3"},
        {"ATIVO = 'False'", 0, "2,5"},
        {"1 = EMPRESA", 0, "1,2"},
        {"REVENDA = EMPRESA", 0, "1,4"},
        {"REVENDA > EMPRESA", 0, "2"},
        {"COD >= 3", 0, "3,4,5"},
        {"  ", 0, "1,2,3,4,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // Filtering is off while the options and the text change, so the previous expression is
        // not applied with this case's options.
        ds.SetFiltered(false);
        ds.SetFilterOptions(c.options);
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        EXPECT_EQ(Codes(ds), c.codes);
        // Splitting an empty string still gives one empty part, so an empty list of codes has to
        // be counted as 0 separately.
        EXPECT_EQ(ds.RecordCount(), c.codes[0] ? int(QString(c.codes).split(',').size()) : 0);
    }
}

namespace {
// Lies between the dates of row 1 (10 January) and row 2 (1 February), so comparisons with GetDate
// divide the rows.
TDateTime MidJanuary2026() { return EncodeDate(2026, 1, 15); }
}  // namespace

TEST(FilterExpr, FunctionsArithmeticLikeAndIn)
{
    TClientDataSet ds;
    FillFilterRows(ds);
    // With today fixed at 15 January 2026, GetDate() minus the date is 5 days for row 1 and 15 for
    // row 5, so only row 5 passes the "> 10" case.
    SetClockSource(&MidJanuary2026);
    // Functions pass a null through, so Upper(NOME) is null finds row 5, and Hour(...) = 0 leaves
    // out row 4. A boolean field may stand alone as a condition, where null counts as false; that
    // is why "not ATIVO" takes row 4 as well as 2 and 5.
    struct Case { const char* filter; TFilterOptions options; const char* codes; };
    const Case cases[] = {
        {"Upper(NOME) = 'ANA'", 0, "1"},
        {"Lower(NOME) = 'bruno'", 0, "4"},
        {"Upper(NOME) = 'ANA*'", 0, "1,3"},
        {"NOME + '!' = 'Ana!'", 0, "1"},
        {"Substring(NOME, 2, 3) = 'nab'", 0, "3"},
        {"Substring(NOME, 3) = 'uno'", 0, "4"},
        {"Trim('  ' + NOME) = 'Ana'", 0, "1"},
        {"TrimLeft(NOME, 'a') = 'nabela'", 0, "3"},
        {"TrimRight(NOME, 'o') = 'Brun'", 0, "4"},
        {"NOME like '%a'", 0, "1,3"},
        {"NOME like 'Ana%'", 0, "1"},
        {"NOME like 'ana%'", foCaseInsensitive, "1,3"},
        {"NOME like '_runo'", 0, "4"},
        {"NOME not like '%a%'", 0, "2,4"},
        {"COD in (1, 3)", 0, "1,3"},
        {"EMPRESA not in (1)", 0, "3,4"},
        {"NOME in ('Ana', 'Bruno')", 0, "1,4"},
        {"VALOR * 2 > 10", 0, "1,2,5"},
        {"EMPRESA + 1 = 2", 0, "1,2"},
        {"REVENDA - EMPRESA = 1", 0, "2"},
        {"-VALOR > 0", 0, "3"},
        {"(VALOR + 1) * 2 = 23", 0, "1"},
        {"VALOR / 0 > 1", 0, ""},  // a division by zero has no value and matches nothing
        {"Year([DTA VENDA]) = 2025", 0, "5"},
        {"Month([DTA VENDA]) = 2", 0, "2,3"},
        {"Day([DTA VENDA]) = 31", 0, "5"},
        {"Hour([DTA VENDA]) = 0", 0, "1,2,3,5"},
        {"Date([DTA VENDA]) = '10/01/2026'", 0, "1"},
        {"[DTA VENDA] < GetDate", 0, "1,5"},
        {"GetDate() - [DTA VENDA] > 10", 0, "5"},  // days between
        {"ATIVO", 0, "1,3"},
        {"not ATIVO", 0, "2,4,5"},
        {"ATIVO and Upper(NOME) like 'ANA%'", 0, "1,3"},
        {"Upper(NOME) is null", 0, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ds.SetFiltered(false);
        ds.SetFilterOptions(c.options);
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        EXPECT_EQ(Codes(ds), c.codes);
    }
    // Takes the fixed clock away, or tests run later in the same program would still get January
    // 2026 as today.
    SetClockSource(nullptr);
}

TEST(FilterExpr, MalformedExpressionsNameThePositionAndLeaveTheFilter)
{
    TClientDataSet ds;
    FillFilterRows(ds);
    // A working filter is active before any bad text is tried, so that there is something to
    // preserve.
    ds.SetFilter("EMPRESA = 1");
    ds.SetFiltered(true);
    // Positions count from 1. "EMPRESA = " has ten characters, so the missing operand is reported
    // at 11, just past the end. An unclosed group or IN list is reported at its opening
    // parenthesis, but an unclosed function call at the token found where ')' was due: 12 in
    // "Upper(NOME = 'X'".
    struct Case { const char* filter; const char* message; };
    const Case cases[] = {
        {"EMPRESA = ", "position 11: expression incomplete"},
        {"EMPRESA = 1 AND", "position 16: expression incomplete"},
        {"(EMPRESA = 1", "position 1: missing ')'"},
        {"NOME = 'abc", "position 8: unterminated string"},
        {"XPTO = 1", "position 1: Field 'XPTO' not found"},
        {"EMPRESA 1", "position 9: comparison operator expected at '1'"},
        {"EMPRESA = 'abc'", "position 11: 'abc' is not a valid number"},
        {"[DTA VENDA] = '31/02/2026'", "position 15: '31/02/2026' is not a valid date"},
        {"EMPRESA = 1 )", "position 13: unexpected ')'"},
        {"EMPRESA ? 1", "position 9: unexpected character '?'"},
        {"NOME is 3", "position 9: NULL expected after IS"},
        {"NOME", "position 1: comparison operator expected"},
        {"Foo(NOME) = 1", "position 1: unknown function 'Foo'"},
        {"Substring(NOME) = 'a'", "position 1: wrong number of arguments for SUBSTRING"},
        {"Upper(NOME = 'X'", "position 12: missing ')'"},
        {"EMPRESA in 1", "position 12: '(' expected after IN"},
        {"EMPRESA in (1, 2", "position 12: missing ')'"},
        {"EMPRESA not 1", "position 13: LIKE or IN expected after NOT"},
        {"VALOR * = 2", "position 9: unexpected '='"},
        {"Year([DTA VENDA]) = 'abc'", "position 21: 'abc' is not a valid number"},
        {"Upper(XPTO) = 'A'", "position 7: Field 'XPTO' not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        try {
            ds.SetFilter(c.filter);
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message.startsWith("Filter expression error at ")) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.endsWith(c.message)) << e.Message.toStdString();
        }
        // A refused text must change neither the stored filter nor the visible rows, even with
        // filtering on.
        EXPECT_EQ(ds.Filter(), "EMPRESA = 1");
        EXPECT_EQ(Codes(ds), "1,2");
    }
}

TEST(FilterExpr, EditingWhileFilteredAndRowsLeavingTheView)
{
    TClientDataSet ds;
    FillFilterRows(ds);
    ds.SetFilter("EMPRESA = 1");
    ds.SetFiltered(true);
    // The calculators' rule phase: walk the filtered rows editing each one.
    ds.First();
    while (!ds.Eof()) {
        ds.Edit();
        ds.FieldByName("VALOR").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * 2);
        ds.Post();
        // Next is right here because the filter does not use VALOR, so the posted row stays in
        // view. Had the post removed the row, the cursor would already be on the following one, as
        // the next step shows, and Next would skip it.
        ds.Next();
    }
    EXPECT_EQ(Column(ds, "VALOR"), QStringList({"21", "40"}));
    // A posted row that no longer passes leaves the view; the next row takes its place.
    ds.First();
    ds.Edit();
    ds.FieldByName("EMPRESA").SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2);
    // A new row that passes joins the view.
    ds.AppendRecord({1, 5, "novo", 1.0, QVariant(), QVariant(), 6});
    EXPECT_EQ(Codes(ds), "2,6");
    ds.SetFiltered(false);
    // Five original rows plus the appended one: leaving the view does not delete a row, and row 1
    // is still there with its new EMPRESA of 9.
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_TRUE(ds.Locate("COD", 1));
    EXPECT_EQ(ds.FieldByName("EMPRESA").AsInteger(), 9);
}

TEST(FilterExpr, FilterRecordEventCombinesWithTheExpression)
{
    TClientDataSet ds;
    FillFilterRows(ds);
    // The handler reads the row under test through the dataset it is given. VALOR above 5 holds
    // for 10.5, 20 and 7.25, which are rows 1, 2 and 5.
    ds.OnFilterRecord = [](TClientDataSet& d, bool& accept) { accept = d.FieldByName("VALOR").AsFloat() > 5; };
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(ds), "1,2,5");
    // Takes effect at once because filtering is already on. The expression alone would pass rows 1
    // and 3, but the event rejects row 3 with its VALOR of -3, so only row 1 satisfies both.
    ds.SetFilter("REVENDA = 1");
    EXPECT_EQ(Codes(ds), "1");
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(FilterExpr, FilterWithIndexKeepsIndexOrderAndFindKeySeesOnlyVisibleRows)
{
    TClientDataSet ds;
    FillFilterRows(ds);
    ds.SetIndexFieldNames("VALOR");
    ds.SetFilter("EMPRESA = 2 or EMPRESA is null");
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(ds), "3,4,5");
    // FindKey takes a value of the index field, here VALOR. 10.5 belongs to row 1, which exists
    // but is filtered out, so the search must fail.
    EXPECT_FALSE(ds.FindKey({10.5}));
    EXPECT_TRUE(ds.FindKey({7.25}));
    EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 5);
}
