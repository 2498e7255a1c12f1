#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

// 05/03/2024 14:30: what a screen writes with AsDateTime := Now.
TDateTime Afternoon() { return EncodeDateTime(2024, 3, 5, 14, 30, 0, 0); }

// An observer makes the dataset take the checked write path instead of the direct one.
struct Listener : TDataSetObserver {};

}  // namespace

TEST(FieldDates, EachTypeKeepsWhatItHolds)
{
    struct Writer {
        const char* name;
        std::function<void(TClientDataSet&, TDateTime)> write;
    };
    const Writer writers[] = {
        {"SetAsDateTime", [](TClientDataSet& ds, TDateTime t) { ds.FieldByName("DATA").SetAsDateTime(t); }},
        {"SetAsFloat", [](TClientDataSet& ds, TDateTime t) { ds.FieldByName("DATA").SetAsFloat(t); }},
        {"SetAsVariant", [](TClientDataSet& ds, TDateTime t) { ds.FieldByName("DATA").SetAsVariant(ToQDateTime(t)); }},
    };
    struct Case {
        TFieldType type;
        TDateTime written;
        TDateTime kept;
        const char* text;
    };
    const Case cases[] = {
        {ftDate, Afternoon(), EncodeDate(2024, 3, 5), "05/03/2024"},
        {ftTime, Afternoon(), EncodeTime(14, 30, 0, 0), "14:30:00"},
        {ftDateTime, Afternoon(), Afternoon(), "05/03/2024 14:30:00"},
        // Before 30/12/1899 the time still counts forward from midnight: -1.25 is 29/12/1899 06:00.
        {ftDate, -1.25, -1, "29/12/1899"},
        {ftTime, -1.25, 0.25, "06:00:00"},
        // A date-time holds whole milliseconds.
        {ftDateTime, Afternoon() + 0.4 / 86400000.0, Afternoon(), "05/03/2024 14:30:00"},
    };
    for (bool observed : {false, true}) {
        for (const Writer& w : writers) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << w.name << " type " << int(c.type) << " value " << c.written
                                                << (observed ? " observed" : ""));
                TClientDataSet ds;
                Listener listener;
                if (observed) ds.AddObserver(&listener);
                ds.FieldDefs.Add("DATA", c.type);
                ds.CreateDataSet();
                ds.Append();
                w.write(ds, c.written);
                ds.Post();
                EXPECT_DOUBLE_EQ(ds.FieldByName("DATA").AsDateTime(), c.kept);
                EXPECT_EQ(ds.FieldByName("DATA").AsString(), c.text);
                ds.RemoveObserver(&listener);
            }
        }
    }
}

TEST(FieldDates, SearchesFiltersRangesAndTheChangeLogSeeTheDay)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("COD", ftInteger);
    ds.FieldDefs.Add("DATA", ftDate);
    ds.CreateDataSet();
    ds.AppendRecord({1, Afternoon()});
    ds.AppendRecord({2, EncodeDateTime(2024, 3, 6, 8, 0, 0, 0)});
    ds.AppendRecord({3, EncodeDateTime(2024, 3, 5, 9, 15, 0, 0)});

    EXPECT_TRUE(ds.Locate("DATA", EncodeDate(2024, 3, 5)));
    EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 1);
    EXPECT_TRUE(ds.Locate("DATA", EncodeDateTime(2024, 3, 6, 17, 0, 0, 0)));  // the key is a date too
    EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2);

    ds.SetFilter("DATA = '05/03/2024'");
    ds.SetFiltered(true);
    EXPECT_EQ(Column(ds, "COD"), QStringList({"1", "3"}));
    ds.SetFiltered(false);

    ds.SetIndexFieldNames("DATA");
    ds.SetRange({EncodeDate(2024, 3, 5)}, {EncodeDate(2024, 3, 5)});
    EXPECT_EQ(Column(ds, "COD"), QStringList({"1", "3"}));
    ds.CancelRange();

    // What goes to the server is the day alone.
    const TDataPacket delta = ds.Delta();
    ASSERT_EQ(delta.Rows.size(), 3u);
    EXPECT_EQ(delta.Values->col(1).getDouble(delta.Rows[0].Slot), EncodeDate(2024, 3, 5));
    EXPECT_EQ(delta.Values->col(1).getDouble(delta.Rows[1].Slot), EncodeDate(2024, 3, 6));
}

TEST(FieldBCD, KeepsTheValueAtItsScale)
{
    struct Case {
        int size;
        double written;
        double kept;
    };
    const Case cases[] = {
        {4, 1.23456, 1.2346},
        {4, -1.23456, -1.2346},
        {2, 1.23456, 1.23},
        {2, 0.125, 0.13},  // halves away from zero
        {0, 2.00004, 2.0},  // no size: the default of four places
        {4, 1234567.123456, 1234567.1235},
        {2, 7, 7},
    };
    for (const Case& c : cases) {
        for (TFieldType type : {ftBCD, ftFMTBcd}) {
            SCOPED_TRACE(testing::Message() << "size " << c.size << " value " << c.written << " type " << int(type));
            TClientDataSet ds;
            ds.FieldDefs.Add("B", type, c.size);
            ds.CreateDataSet();
            ds.Append();
            ds.FieldByName("B").SetAsFloat(c.written);
            ds.Post();
            EXPECT_EQ(ds.FieldByName("B").AsFloat(), c.kept);
            ds.Edit();
            ds.FieldByName("B").SetAsVariant(c.written);
            ds.Post();
            EXPECT_EQ(ds.FieldByName("B").AsFloat(), c.kept);
            EXPECT_TRUE(ds.Locate("B", c.written));  // the key is kept at the scale as well
        }
    }
}

TEST(FieldCurrency, MoneyShowsInTheCurrencyFormOfTheSettings)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("C", ftCurrency);
    ds.FieldDefs.Add("F", ftFloat);
    ds.FieldDefs.Add("B", ftBCD, 2);
    ds.CreateDataSet();
    ds.FieldByName("F").Currency = true;
    ds.FieldByName("B").Currency = true;
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1234.5, "R$ 1.234,50"},
        {-1234.5, "-R$ 1.234,50"},
        {0, "R$ 0,00"},
        {1234567.891, "R$ 1.234.567,89"},
        {0.005, "R$ 0,01"},
        {-0.004, "R$ 0,00"},  // rounds to zero: no minus sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ds.Append();
        for (const char* name : {"C", "F", "B"}) ds.FieldByName(name).SetAsFloat(c.value);
        ds.Post();
        for (const char* name : {"C", "F", "B"}) EXPECT_EQ(ds.FieldByName(name).DisplayText(), c.text) << name;
    }
    // A display format wins; a float field not flagged shows a plain number.
    ds.FieldByName("C").DisplayFormat = "#,##0.00";
    ds.FieldByName("F").Currency = false;
    ds.First();
    EXPECT_EQ(ds.FieldByName("C").DisplayText(), "1.234,50");
    EXPECT_EQ(ds.FieldByName("F").DisplayText(), "1234,5");
}

TEST(FieldLookup, ADestroyedLookupDataSetReadsAsNull)
{
    auto revendas = std::make_unique<TClientDataSet>();
    revendas->FieldDefs.Add("REVENDA", ftInteger);
    revendas->FieldDefs.Add("NOME", ftString, 30);
    revendas->CreateDataSet();
    revendas->AppendRecord({1, "Matriz"});

    TClientDataSet ds;
    ds.AddField("REVENDA", ftInteger);
    TField& nome = ds.AddField("NOME_REVENDA", ftString, 30, fkLookup);
    nome.SetLookupDataSet(revendas.get());
    nome.KeyFields = "REVENDA";
    nome.LookupKeyFields = "REVENDA";
    nome.LookupResultField = "NOME";
    ds.CreateDataSet();
    ds.AppendRecord({1});
    EXPECT_EQ(nome.AsString(), "Matriz");

    revendas.reset();
    EXPECT_EQ(nome.LookupDataSet(), nullptr);
    EXPECT_TRUE(nome.IsNull());
    EXPECT_EQ(nome.AsString(), "");
    ds.AppendRecord({1});
    EXPECT_TRUE(nome.IsNull());

    // The other way round: the reading dataset goes first and the lookup dataset lives on.
    TClientDataSet fonte;
    fonte.FieldDefs.Add("REVENDA", ftInteger);
    fonte.CreateDataSet();
    {
        TClientDataSet leitor;
        leitor.AddField("REVENDA", ftInteger);
        leitor.AddField("R", ftInteger, 0, fkLookup).SetLookupDataSet(&fonte);
    }
    fonte.AppendRecord({2});
    EXPECT_EQ(fonte.RecordCount(), 1);
}

// A text typed for a field that does not convert is answered in Portuguese,
// the same whether it is checked before editing (CheckText) or written
// (SetAsString); neither touches the row.
TEST(FieldTypedText, TextsThatDoNotConvertAreAnsweredInPortuguese)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("CODIGO", ftInteger);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.FieldDefs.Add("DATA", ftDate);
    ds.FieldDefs.Add("HORA", ftTime);
    ds.FieldDefs.Add("MOMENTO", ftDateTime);
    ds.FieldDefs.Add("ATIVO", ftBoolean);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(202601);
    ds.Post();
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"CODIGO", "2026AB", "'2026AB' não é um número inteiro válido"},
        {"CODIGO", "9999202602", "9999202602 não é um valor válido: fora do intervalo permitido"},
        {"VALOR", "1,2,3", "'1,2,3' não é um número válido"},
        {"DATA", "31/02/2026", "'31/02/2026' não é uma data válida"},
        {"HORA", "25:00", "'25:00' não é uma hora válida"},
        {"MOMENTO", "31/02/2026 10:00", "'31/02/2026 10:00' não é uma data e hora válida"},
        {"ATIVO", "talvez", "'talvez' não é um valor válido para o campo 'ATIVO'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TField& f = ds.FieldByName(QString::fromLatin1(c.field));
        const QString expected = QString::fromUtf8(c.message);
        try {
            f.CheckText(QString::fromLatin1(c.text));
            ADD_FAILURE() << "CheckText took it";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, expected);
        }
        EXPECT_EQ(ds.State(), dsBrowse);
        ds.Edit();
        try {
            f.SetAsString(QString::fromLatin1(c.text));
            ADD_FAILURE() << "SetAsString took it";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, expected);
        }
        ds.Cancel();
        EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 202601);
    }
    // What converts passes the check.
    EXPECT_NO_THROW(ds.FieldByName("CODIGO").CheckText(QStringLiteral("202602")));
    EXPECT_NO_THROW(ds.FieldByName("DATA").CheckText(QStringLiteral("28/02/2026")));
}

// The check refuses what a write would store as another value: a text longer
// than its field (a write cuts it to the size) and a day before 1900 (which
// converts, but is no day the system counts in); what fits passes, an emoji
// counted as one character, and 1 January 1900 too.
TEST(FieldTypedText, TheCheckRefusesATextLongerThanItsFieldAndADayBefore1900)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("NOME", ftString, 10);
    ds.FieldDefs.Add("DATA", ftDate);
    ds.FieldDefs.Add("MOMENTO", ftDateTime);
    ds.CreateDataSet();
    const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const struct {
        const char* field;
        QString text;
        const char* message;  // null: taken
    } cases[] = {
        {"NOME", QStringLiteral("12345678901"), "Texto não aceito: o campo aceita até 10 caracteres."},
        {"NOME", QStringLiteral("1234567890"), nullptr},
        {"NOME", QStringLiteral("123456789") + e, nullptr},
        {"NOME", QStringLiteral("123456789") + e + e, "Texto não aceito: o campo aceita até 10 caracteres."},
        {"DATA", QStringLiteral("31/12/1899"), "'31/12/1899' não é uma data válida: o ano deve ser de 1900 em diante"},
        {"DATA", QStringLiteral("10/12/0025"), "'10/12/0025' não é uma data válida: o ano deve ser de 1900 em diante"},
        {"DATA", QStringLiteral("01/01/1900"), nullptr},
        {"MOMENTO", QStringLiteral("10/12/0025 10:00"),
         "'10/12/0025 10:00' não é uma data válida: o ano deve ser de 1900 em diante"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TField& f = ds.FieldByName(QString::fromLatin1(c.field));
        try {
            f.CheckText(c.text);
            EXPECT_EQ(c.message, nullptr) << "CheckText took it";
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message, QString::fromUtf8(c.message ? c.message : ""));
        }
    }
}

// A text field's size counts characters: an emoji (two UTF-16 units) is one,
// kept whole when it fits and left out whole when it does not, on the direct
// write and on the checked one alike.
TEST(FieldText, TheSizeCountsCharactersAndNeverCutsOneInHalf)
{
    const QString e = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const struct {
        QString written, kept;
    } cases[] = {
        {QStringLiteral("AB") + e, QStringLiteral("AB") + e},
        {QStringLiteral("ABC") + e, QStringLiteral("ABC")},
        {QStringLiteral("A") + e + QStringLiteral("BC"), QStringLiteral("A") + e + QStringLiteral("B")},
        {e + e + e + e, e + e + e},
    };
    for (bool observed : {false, true}) {
        TClientDataSet ds;
        ds.FieldDefs.Add("S", ftString, 3);
        ds.CreateDataSet();
        Listener listener;
        if (observed)
            ds.AddObserver(&listener);
        for (const auto& c : cases) {
            ds.Append();
            ds.FieldByName("S").SetAsString(c.written);
            ds.Post();
            EXPECT_EQ(ds.FieldByName("S").AsString(), c.kept) << c.written.toStdString() << " observed " << observed;
        }
        if (observed)
            ds.RemoveObserver(&listener);
    }
}
