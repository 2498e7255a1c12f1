// The numeric edits: mask capacity, typing checks (both refuse a number
// their mask cannot show, with a message, and never cut it), reformatting on
// entry and exit, the double Ctrl calculator.
#include "client/components/TDBEditNumero.h"
#include "client/components/TEditNumero.h"
#include "client/components/TecladoCadastro.h"
#include "tests/client/components/ComponentsFixture.h"

#include "platform/data/Formats.h"

#include <QApplication>
#include <QTest>

using namespace componentstest;

namespace {
// A data-aware numeric edit with `mask` on the record's `campo`, shown and
// focused.
TDBEditNumero* editNumero(Tela& tela, Registro& r, const QString& mask, const QString& campo = QStringLiteral("VALOR"))
{
    auto* e = new TDBEditNumero(&tela);
    e->SetMascaraEdicao(mask);
    e->SetDataSource(&r.src);
    e->SetDataField(campo);
    tela.mostra();
    tela.foca(e);
    return e;
}

// Types `text`, then runs what the keys left for the event loop: a refusal
// is told only once the edit is done with the key (or the change) that
// brought it, never while its handler is still running.
void typeThenRun(QWidget* e, const QString& text)
{
    type(e, text);
    QCoreApplication::processEvents();
}

// Empties an edit left with a text its field refuses, so that the form's
// teardown does not report it.
void clearForTeardown(QLineEdit* e)
{
    e->selectAll();
    key(e, Qt::Key_Delete);
}
}  // namespace

TEST(NumericMask, CapacityNormalisationAndNumericTest)
{
    const struct {
        const char* mask;
        int integerDigits, fractionDigits;
        const char* capacity;
    } cases[] = {
        {"###,###,##0.00", 9, 2, "999999999,99"},
        {"##0.00", 3, 2, "999,99"},
        {"##0", 3, 0, "999"},
        {".00", 2, 0, ",99"},        // a point in the first place does not split
        {"#0:00", 2, 2, "99:99"},    // without a point, the first ':' splits
        {"0.00000000000000", 1, 10, "9,99999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const components::MaskCapacity cap = components::maskCapacity(QString::fromLatin1(c.mask));
        EXPECT_EQ(cap.integerDigits, c.integerDigits);
        EXPECT_EQ(cap.fractionDigits, c.fractionDigits);
        EXPECT_EQ(components::capacityText(QString::fromLatin1(c.mask)), QString::fromLatin1(c.capacity));
    }
    EXPECT_EQ(components::normalizedMask(QStringLiteral(",0.##")), QStringLiteral("############0"));
    EXPECT_EQ(components::normalizedMask(QStringLiteral("0")), QStringLiteral("############0"));
    EXPECT_EQ(components::normalizedMask(QStringLiteral("0.00")), QStringLiteral("0.00"));

    for (const char* yes : {"12", " -1.234,5 ", "--", "1,2,3"})
        EXPECT_TRUE(components::isNumericText(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "   ", "12a", "1 2", "+5"})
        EXPECT_FALSE(components::isNumericText(QString::fromLatin1(no))) << no;
}

namespace {

struct Keystrokes {
    const char* mask;
    const char* start;    // the value on entry (empty: none)
    const char* typed;
    const char* plain;    // the text afterwards
    const char* refused;  // the message of the key refused (none: nullptr)
};

const char* const kAte999 = "O campo aceita números até 999,99.";
const char* const kAte999Mil = "O campo aceita números até 999.999.999,99.";
const char* const kAte999Inteiro = "O campo aceita números até 999.";
const char* const kMenosNoMeio = "O sinal \"-\" só é aceito no início do número.";
const char* const kSegundaVirgula = "O número já tem a vírgula decimal: a segunda \",\" não é aceita.";
const char* const kSemDecimais = "O campo não aceita casas decimais: a \",\" não é aceita.";
const char* const kDuasCasas = "O campo aceita até 2 casas decimais.";
// A whole number is a count (a code, a year, an order): no sign.
const char* const kSemSinal = "Valor não aceito: -. O campo não aceita números negativos: o sinal \"-\" não é aceito.";

// Typing into the plain edit, empty or over a value held on entry (all
// selected): a key that would leave a number the mask cannot show is refused
// as the data-aware edit refuses it, with one message, and is the only thing
// taken back: the keys typed before it stay, and those after it go on from
// there.
const Keystrokes kKeystrokes[] = {
    {"##0.00", "", "123", "123", nullptr},
    {"##0.00", "", "1234", "123", kAte999},         // a fourth integer digit
    {"##0.00", "", "12,345", "12,34", kDuasCasas},  // a third decimal
    {"##0.00", "12,5", "1234", "123", kAte999},     // typed over the value held on entry
    {"##0.00", "", "-12", "-12", nullptr},
    {"##0.00", "", "-123", "-123", nullptr},        // the minus is no digit
    {"##0.00", "", "12-", "12", "Valor não aceito: 12-. O sinal \"-\" só é aceito no início do número."},
    {"##0.00", "", "a1", "1", "Valor não aceito: a. O caractere \"a\" não é aceito: o campo aceita só números."},
    {"##0.00", "", "1.5", "15", "Valor não aceito: 1.. O caractere \".\" não é aceito: a vírgula \",\" separa os decimais."},
    {"###,###,##0.00", "", "1234567890", "123456789", kAte999Mil},
    {"###,###,##0.00", "", "1E20", "120", "Valor não aceito: 1E. O caractere \"E\" não é aceito: o campo aceita só números."},
    {"###,###,##0.00", "", "123456789,5", "123456789,5", nullptr},
    {"###,###,##0.00", "", "1,239", "1,23", kDuasCasas},
    {"##0", "", "1234", "123", kAte999Inteiro},
    {"##0", "", "12,", "12", kSemDecimais},         // no decimals in the mask
    {"##0", "", "-1", "1", kSemSinal},
    {"##0.00", "", "-999,99", "-999,99", nullptr},  // the mask's length does not count the sign
    {"##0.00", "12,5", "7", "7", nullptr},          // typing over the selected value
    {"##0.00", "12,5", "-4", "-4", nullptr},
    {"###,###,##0.00", "1234,5", "9,99", "9,99", nullptr},
};

}  // namespace

TEST(TEditNumero, KeystrokesToText)
{
    for (const Keystrokes& c : kKeystrokes) {
        SCOPED_TRACE(std::string(c.mask) + " start " + c.start + " typed " + c.typed);
        testsupport::DialogScript dialogs;
        if (c.refused)
            dialogs.expectMessage(QString::fromUtf8(c.refused), mrOk);
        Tela tela;
        auto* e = new TEditNumero(&tela);
        e->SetMascaraEdicao(QString::fromLatin1(c.mask));
        if (*c.start)
            e->SetText(QString::fromLatin1(c.start));
        tela.mostra();
        tela.foca(e);
        if (*c.start) {
            EXPECT_EQ(e->selectedText(), e->text());
        }
        typeThenRun(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.plain));
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.asked().size(), c.refused ? 1 : 0);
    }
}

namespace {

// Typing into the data-aware edit on a decimal field: a key that would leave
// a number the mask cannot show is refused with one message naming the number
// refused and what does not fit (the character, else the mask's largest
// number), and is the only thing taken back: what was typed before the key
// stays, in the field too, and the keys after it go on from there.
struct KeystrokesDB {
    const char* mask;
    const char* start;    // the value on entry (empty: none)
    const char* typed;
    const char* text;     // the text afterwards
    const char* refused;  // the message of the key refused (none: nullptr)
};

const KeystrokesDB kKeystrokesDB[] = {
    {"##0.00", "", "123", "123", nullptr},
    {"##0.00", "", "1234", "123", kAte999},                 // a fourth integer digit: "1000" in a percentage
    {"##0.00", "11", "12,345", "12,34", kDuasCasas},        // a third decimal
    {"##0.00", "", "-123", "-123", nullptr},                // the minus is no digit
    {"##0.00", "11", "12-", "12", "Valor não aceito: 12-. O sinal \"-\" só é aceito no início do número."},
    {"##0.00", "", "a1", "1", "Valor não aceito: a. O caractere \"a\" não é aceito: o campo aceita só números."},
    {"##0.00", "", "1.5", "15", "Valor não aceito: 1.. O caractere \".\" não é aceito: a vírgula \",\" separa os decimais."},
    {"##0.00", "", "1,2,3", "1,23", "Valor não aceito: 1,2,. O número já tem a vírgula decimal: a segunda \",\" não é aceita."},
    {"###,###,##0.00", "1234,5", "1234567890", "123456789", kAte999Mil},
    {"###,###,##0.00", "", "1E20", "120", "Valor não aceito: 1E. O caractere \"E\" não é aceito: o campo aceita só números."},
    {"###,###,##0.00", "", "123456789,5", "123456789,5", nullptr},
    {"###,###,##0.00", "", "1,239", "1,23", kDuasCasas},
    {"##0", "", "1234", "123", kAte999Inteiro},
    {"##0", "11", "12,", "12", kSemDecimais},               // no decimals in the mask
    {"##0", "", "-1", "1", kSemSinal},
    {"##0.00", "", "-999,99", "-999,99", nullptr},          // the mask's length does not count the sign
    {"##0.00", "12,5", "7", "7", nullptr},                  // typing over the selected value
    {"##0.00", "12,5", "-4", "-4", nullptr},
    {"###,###,##0.00", "1234,5", "9,99", "9,99", nullptr},
};

}  // namespace

TEST(TDBEditNumero, KeystrokesToText)
{
    for (const KeystrokesDB& c : kKeystrokesDB) {
        SCOPED_TRACE(std::string(c.mask) + " start " + c.start + " typed " + c.typed);
        testsupport::DialogScript dialogs;
        if (c.refused)
            dialogs.expectMessage(QString::fromUtf8(c.refused), mrOk);
        Registro r;
        if (*c.start) {
            r.ds.Edit();
            r.ds.FieldByName("VALOR").SetAsString(QString::fromLatin1(c.start));
            r.ds.Post();
        }
        Tela tela;
        TDBEditNumero* e = editNumero(tela, r, QString::fromLatin1(c.mask));
        e->selectAll();
        typeThenRun(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(dialogs.pending(), 0);
        if (c.refused) {
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_EQ(dialogs.asked()[0].type, mtWarning);
        }
        EXPECT_EQ(r.ds.State(), dsEdit);
        // What is shown is what the field holds.
        double shown = 0;
        if (TryStrToFloat(e->text(), shown)) {
            EXPECT_EQ(r.ds.FieldByName("VALOR").AsFloat(), shown);
        } else {
            EXPECT_TRUE(r.ds.FieldByName("VALOR").IsNull());
        }
        clearForTeardown(e);
    }
}

// A number put in whole (pasted) that the mask cannot show is refused with
// the same message, and nothing of it stays: the "12" typed before it goes
// too, the value held on entry comes back, in the field too.
TEST(TDBEditNumero, APastedNumberThatDoesNotFitIsRefusedWhole)
{
    const struct {
        const char* colado;
        const char* motivo;
    } casos[] = {
        {"99999999999999", kAte999Mil},
        {"1E20", "O caractere \"E\" não é aceito: o campo aceita só números."},
        {"1,0e20", "O caractere \"e\" não é aceito: o campo aceita só números."},
        {"12,345", kDuasCasas},
        {"3,4,5", kSegundaVirgula},
        {"5-5", kMenosNoMeio},
    };
    for (const auto& [colado, motivo] : casos) {
        SCOPED_TRACE(colado);
        testsupport::DialogScript dialogs;
        // Put in after the "12" typed: the number refused is the whole text.
        dialogs.expectMessage(QStringLiteral("Valor não aceito: 12%1. ").arg(QString::fromLatin1(colado)) + QString::fromUtf8(motivo),
                              mrOk);
        Registro r;
        r.ds.Edit();
        r.ds.FieldByName("VALOR").SetAsFloat(11);
        r.ds.Post();
        Tela tela;
        TDBEditNumero* e = editNumero(tela, r, QStringLiteral("###,###,##0.00"));
        e->selectAll();
        type(e, QStringLiteral("12"));
        e->insert(QString::fromLatin1(colado));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(e->text(), QStringLiteral("11"));
        EXPECT_DOUBLE_EQ(r.ds.FieldByName("VALOR").AsFloat(), 11);
        clearForTeardown(e);
    }
}

TEST(TDBEditNumero, MinusSigns)
{
    const struct {
        const char* typed;
        const char* text;
        bool refused;
    } cases[] = {
        {"-", "-", false},    // a minus as the first character stays
        {"--", "", true},     // a second minus is refused, and the first, no number alone, goes with it
        {"5-", "5", true},    // only the minus goes
        {"-5-", "-5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::DialogScript dialogs;
        if (c.refused)
            dialogs.expectMessage(QString::fromUtf8(kMenosNoMeio), mrOk);
        Registro r;
        Tela tela;
        TDBEditNumero* e = editNumero(tela, r, QStringLiteral("##0.00"));
        typeThenRun(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.asked().size(), c.refused ? 1 : 0);
        // The field holds what is shown.
        if (c.refused) {
            if (e->text().isEmpty())
                EXPECT_TRUE(r.ds.FieldByName("VALOR").IsNull());
            else
                EXPECT_EQ(r.ds.FieldByName("VALOR").AsFloat(), e->text().toDouble());
        }
        clearForTeardown(e);
    }
}

// A minus left alone is no number: leaving the edit empties it and the
// field, with no message.
TEST(TDBEditNumero, LeavingAMinusAloneEmptiesTheField)
{
    testsupport::DialogScript dialogs;
    Registro r;
    r.ds.Edit();
    r.ds.FieldByName("VALOR").SetAsFloat(7);
    r.ds.Post();
    Tela tela;
    TDBEditNumero* e = editNumero(tela, r, QStringLiteral("##0.00"));
    e->selectAll();
    type(e, QStringLiteral("-"));
    tela.sai();
    EXPECT_EQ(dialogs.asked().size(), 0);
    EXPECT_FALSE(e->hasFocus());
    EXPECT_EQ(e->text(), QString());
    EXPECT_TRUE(r.ds.FieldByName("VALOR").IsNull());
}

TEST(TDBEditNumero, AValueHeldOnEntryIsNeverCut)
{
    testsupport::DialogScript dialogs;
    Registro r;
    r.ds.Edit();
    r.ds.FieldByName("VALOR").SetAsFloat(1234);
    r.ds.Post();
    Tela tela;
    TDBEditNumero* e = editNumero(tela, r, QStringLiteral("##0.00"));
    e->end(false);
    // 1234 is over the mask's three digits: a comma after it is refused and
    // the stored number stays whole.
    dialogs.expectMessage(QString::fromUtf8(kAte999), mrOk);
    typeThenRun(e, QStringLiteral(","));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(e->text(), QStringLiteral("1234"));
    EXPECT_DOUBLE_EQ(r.ds.FieldByName("VALOR").AsFloat(), 1234);
}

TEST(TDBEditNumero, CharactersTheFieldRefusesNeverArrive)
{
    testsupport::DialogScript dialogs;
    Registro r;
    Tela tela;
    TDBEditNumero* e = editNumero(tela, r, QStringLiteral("###,###,##0.00"), QStringLiteral("QTDE"));
    // Each refused key is named: the letter, and the comma an integer field
    // does not take whatever its mask; each is the only key taken back.
    dialogs.expectMessage(QStringLiteral("Valor não aceito: 1x. O caractere \"x\" não é aceito"), mrOk);
    dialogs.expectMessage(QStringLiteral("Valor não aceito: 12,. ") + QString::fromUtf8(kSemDecimais), mrOk);
    typeThenRun(e, QStringLiteral("1x2,3"));
    EXPECT_EQ(e->text(), QStringLiteral("123"));
    EXPECT_EQ(dialogs.pending(), 0);
}

// Left, the number reads as the mask shows it, grouping included; entered
// again, it is typed without the dots.
TEST(TDBEditNumero, ExitShowsTheMaskWithItsGrouping)
{
    testsupport::DialogScript dialogs;
    Registro r;
    Tela tela;
    TDBEditNumero* e = editNumero(tela, r, QStringLiteral("###,###,##0.00"));
    type(e, QStringLiteral("1234,5"));
    tela.sai();
    EXPECT_EQ(e->text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(r.ds.FieldByName("VALOR").AsFloat(), 1234.5);
    tela.foca(e);
    EXPECT_EQ(e->text(), QStringLiteral("1234,5"));
    tela.sai();
    EXPECT_EQ(e->text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(r.ds.FieldByName("VALOR").AsFloat(), 1234.5);
    r.ds.Post();
    EXPECT_EQ(e->text(), QStringLiteral("1.234,50"));
}

TEST(TEditNumero, ValueEntryExitAndValorFloat)
{
    testsupport::DialogScript dialogs;
    Tela tela;
    auto* e = new TEditNumero(&tela);
    e->SetMascaraEdicao(QStringLiteral("###,###,##0.00"));
    e->SetValue(1234.5);
    EXPECT_EQ(e->text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(e->ValorFloat(), 1234.5);
    tela.mostra();
    tela.foca(e);
    EXPECT_EQ(e->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("1234,50"));
    EXPECT_DOUBLE_EQ(e->ValorFloat(), 1234.5);
    e->end(false);
    key(e, Qt::Key_Backspace, QStringLiteral("\b"));
    key(e, Qt::Key_Backspace, QStringLiteral("\b"));
    type(e, QStringLiteral("7"));
    tela.sai();
    EXPECT_EQ(e->text(), QStringLiteral("1.234,70"));
    EXPECT_DOUBLE_EQ(e->Value(), 1234.7);

    // Leaving with a text that is not a number empties the edit, silently.
    tela.foca(e);
    e->selectAll();
    type(e, QStringLiteral("-"));
    tela.sai();
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(e->Value(), 0);
}

TEST(TEditNumero, TextThatIsNotANumberEmptiesWithoutChange)
{
    TEditNumero e;
    e.SetMascaraEdicao(QStringLiteral("##0.00"));
    EXPECT_EQ(e.ValorFloat(), 0);
    e.SetValue(12);
    int changes = 0;
    e.OnChange = [&](QWidget*) { ++changes; };
    e.SetText(QStringLiteral("abc"));
    EXPECT_EQ(e.text(), QString());
    EXPECT_EQ(e.Value(), 0);
    EXPECT_EQ(changes, 0);
    e.SetValue(3.456);
    EXPECT_EQ(e.text(), QStringLiteral("3,46"));
    EXPECT_DOUBLE_EQ(e.Value(), 3.46);
    e.Clear();
    EXPECT_EQ(e.text(), QString());
    EXPECT_DOUBLE_EQ(e.Value(), 3.46);  // clearing keeps the number
}

namespace {

template <class Edit>
Edit* numericEdit(Tela& tela, Registro& r, const QString& mask)
{
    auto* e = new Edit(&tela);
    if constexpr (std::is_same_v<Edit, TDBEditNumero>) {
        e->SetDataSource(&r.src);
        e->SetDataField(QStringLiteral("VALOR"));
    }
    e->SetMascaraEdicao(mask);
    tela.mostra();
    tela.foca(e);
    return e;
}

// A click of the mouse into the edit, among the keys pressed.
constexpr int kClique = -1;

// Presses the keys (or clicks); the calculator must be asked for exactly when
// opens (an unexpected dialog fails the test).
template <class Edit>
void pressKeys(const QList<QPair<int, bool>>& keys, bool opens)
{
    testsupport::DialogScript dialogs;
    Registro r;
    Tela tela;
    Edit* e = numericEdit<Edit>(tela, r, QStringLiteral("##0"));
    if (opens)
        dialogs.expectForm(QStringLiteral("Calculadora"), [](QDialog*) { return mrCancel; });
    for (const auto& [k, autoRepeat] : keys) {
        if (k == kClique) {
            QTest::mouseClick(e, Qt::LeftButton);
            continue;
        }
        const Qt::KeyboardModifiers mods = k == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, k, mods, k == Qt::Key_A ? QStringLiteral("a") : QString(), autoRepeat);
        QApplication::sendEvent(e, &press);
        if (!autoRepeat) {
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString());
            QApplication::sendEvent(e, &release);
        }
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

}  // namespace

TEST(NumericEdits, CalculatorOpensAtTheSecondCtrlInARow)
{
    const struct {
        const char* name;
        QList<QPair<int, bool>> keys;
        bool opens;
    } cases[] = {
        {"Ctrl Ctrl", {{Qt::Key_Control, false}, {Qt::Key_Control, false}}, true},
        {"Ctrl held (auto-repeat)", {{Qt::Key_Control, false}, {Qt::Key_Control, true}}, true},
        // Any other key between: one that types nothing (a letter is refused with a message).
        {"Ctrl Home Ctrl", {{Qt::Key_Control, false}, {Qt::Key_Home, false}, {Qt::Key_Control, false}}, false},
        {"Ctrl", {{Qt::Key_Control, false}}, false},
        {"Ctrl Ctrl Ctrl", {{Qt::Key_Control, false}, {Qt::Key_Control, false}, {Qt::Key_Control, false}}, true},
        // A click between is no second press in a row (the user moved on,
        // to a Ctrl+V after placing the caret).
        {"Ctrl, a click, Ctrl", {{Qt::Key_Control, false}, {kClique, false}, {Qt::Key_Control, false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressKeys<TEditNumero>(c.keys, c.opens);
        pressKeys<TDBEditNumero>(c.keys, c.opens);
    }
}

namespace {

// A numeric edit on a record of three, hooked to the data-entry keys as the
// maintenance screens hook their controls: Ctrl+Home, Ctrl+End and
// Ctrl+Delete act on the record and never reach the edit. The keys come as
// the keyboard sends them (Ctrl down first, then the key), the calculator
// asked for exactly when `opens`, the record left on `registro`.
template <class Edit>
void keysOfAScreen(const QList<std::pair<int, Qt::KeyboardModifiers>>& teclas, bool opens, int registro)
{
    testsupport::DialogScript dialogs;
    Registro r;
    for (int i = 2; i <= 3; ++i) {
        r.ds.Append();
        r.ds.FieldByName("QTDE").SetAsInteger(i);
        r.ds.Post();
    }
    r.ds.First();
    r.ds.Edit();
    r.ds.FieldByName("QTDE").SetAsInteger(1);
    r.ds.Post();
    Tela tela;
    Edit* e = numericEdit<Edit>(tela, r, QStringLiteral("##0"));
    components::ligaTecladoCadastro(&tela, [&](QWidget*, int& key, Qt::KeyboardModifiers shift) {
        components::trataTeclaCadastro(&tela, r.src, key, shift, [] {}, [] {});
    });
    if (opens)
        dialogs.expectForm(QStringLiteral("Calculadora"), [](QDialog*) { return mrCancel; });
    for (const auto& [k, mods] : teclas) {
        if (k == Qt::Key_Delete)
            dialogs.expectMessage(QStringLiteral("Excluir este registro?"), mrNo);
        QTest::keyClick(e, Qt::Key(k), mods);
    }
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(r.ds.FieldByName("QTDE").AsInteger(), registro);
    EXPECT_EQ(r.ds.RecordCount(), 3);
}

}  // namespace

// Every key but Ctrl starts the Ctrl count again, also one the screen acts
// on and swallows: Ctrl+End then Ctrl+Home moves to the last record and back
// to the first, never opening the calculator; two Ctrl presses in a row
// still open it, after those keys too.
TEST(NumericEdits, AKeyTheScreenSwallowsStartsTheCtrlCountAgain)
{
    const auto ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        QList<std::pair<int, Qt::KeyboardModifiers>> teclas;
        bool opens;
        int registro;
    } cases[] = {
        {"Ctrl+End Ctrl+Home", {{Qt::Key_End, ctrl}, {Qt::Key_Home, ctrl}}, false, 1},
        {"Ctrl+End Ctrl+Delete", {{Qt::Key_End, ctrl}, {Qt::Key_Delete, ctrl}}, false, 3},
        {"Ctrl+Home Ctrl+End", {{Qt::Key_Home, ctrl}, {Qt::Key_End, ctrl}}, false, 3},
        {"Ctrl+End Up Ctrl+Home", {{Qt::Key_End, ctrl}, {Qt::Key_Up, {}}, {Qt::Key_Home, ctrl}}, false, 1},
        {"Ctrl+End, Ctrl Ctrl", {{Qt::Key_End, ctrl}, {Qt::Key_Control, {}}, {Qt::Key_Control, {}}}, true, 3},
        {"Ctrl Ctrl", {{Qt::Key_Control, {}}, {Qt::Key_Control, {}}}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keysOfAScreen<TEditNumero>(c.teclas, c.opens, c.registro);
        keysOfAScreen<TDBEditNumero>(c.teclas, c.opens, c.registro);
    }
}

namespace {

// The calculator's result `result` taken into an edit under `mask` where 5
// was typed; `refusal`: the message expected (none: taken).
template <class Edit>
QString calculate(double result, const QString& mask, const QString& refusal)
{
    const bool refused = !refusal.isEmpty();
    testsupport::DialogScript dialogs;
    Registro r;
    Tela tela;
    Edit* e = numericEdit<Edit>(tela, r, mask);
    type(e, QStringLiteral("5"));
    dialogs.expectForm(QStringLiteral("Calculadora"), [&](QDialog* d) {
        static_cast<components::CalculatorDialog*>(d)->pad()->start(result);
        return mrOk;
    });
    if (refused)
        dialogs.expectMessage(refusal, mrOk);
    key(e, Qt::Key_Control, QString(), Qt::ControlModifier);
    key(e, Qt::Key_Control, QString(), Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    if (refused && !dialogs.asked().isEmpty()) {
        EXPECT_EQ(dialogs.asked().last().text, refusal);
        EXPECT_EQ(dialogs.asked().last().type, mtWarning);
    }
    const QString shown = e->text();
    clearForTeardown(e);
    return shown;
}

}  // namespace

// The calculator's result is taken as the mask shows it, rounded to the
// mask's decimals as the field rounds (halves away from zero: 100 / 3 is
// 33,33, 0,125 is 0,13, 2025,5 in a whole number 2026); what the mask cannot
// hold even so (more digits than it takes, also once rounded up; a sign in a
// whole number) is refused in typing's words and the edit keeps what it held
// (the data-aware one, as a refused key does, drops what was typed since it
// was entered).
TEST(NumericEdits, CalculatorResultAgainstTheMaskCapacity)
{
    const QString ate999 = QStringLiteral("O campo aceita números até 999.");
    const QString ate99999 = QStringLiteral("O campo aceita números até 999,99.");
    const struct {
        double result;
        const char* mask;
        QString refusal;
        const char* plain;
        const char* data;
    } cases[] = {
        {1500, "##0", QStringLiteral("Valor não aceito: 1500. ") + ate999, "5", ""},
        {999, "##0", {}, "999", "999"},
        {-2000, "##0", QStringLiteral("Valor não aceito: -2000. O campo não aceita números negativos: o sinal \"-\" não é aceito."), "5", ""},
        {-5000, "##0.00", QStringLiteral("Valor não aceito: -5000. ") + ate99999, "5", ""},
        {-999.99, "##0.00", {}, "-999,99", "-999,99"},
        {2025.5, "###0", {}, "2026", "2026"},
        {0.125, "##0.00", {}, "0,13", "0,13"},
        {100.0 / 3, "##0.00", {}, "33,33", "33,33"},
        {2.0 / 3, "##0", {}, "1", "1"},
        {999.996, "##0.00", QStringLiteral("Valor não aceito: 1000. ") + ate99999, "5", ""},
        {1e20, "##0.00", QStringLiteral("Valor não aceito: 100000000000000000000,00. ") + ate99999, "5", ""},
        {12.5, "##0.00", {}, "12,50", "12,5"},
        {1234.5, "###,###,##0.00", {}, "1.234,50", "1234,5"},
        {42, "", {}, "5", "5"},  // no mask, no capacity: the result is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " " + c.mask);
        EXPECT_EQ(calculate<TEditNumero>(c.result, QString::fromLatin1(c.mask), c.refusal), QString::fromLatin1(c.plain));
        EXPECT_EQ(calculate<TDBEditNumero>(c.result, QString::fromLatin1(c.mask), c.refusal), QString::fromLatin1(c.data));
    }
}

// The calculator counts in decimal: sums, differences and products are
// exact whatever their size (a double would give 99999999980000002048 for
// the first), a quotient has the 15 significant digits of the general form.
TEST(NumericEdits, TheCalculatorCountsInExactDecimals)
{
    const struct {
        const char* keys;
        const char* display;
    } cases[] = {
        {"9999999999*9999999999=", "99999999980000000001"},
        {"99999999999999999999+1=", "100000000000000000000"},
        {"1-0,00000000000000001=", "0,99999999999999999"},
        {"0,1+0,2=", "0,3"},
        {"12,5*0,2=", "2,5"},
        {"123456789012345678*1000000=", "123456789012345678000000"},
        {"100/3=", "33,3333333333333"},
        {"2/3=", "0,666666666666667"},
        {"0-7/2=", "-3,5"},
        {"1/0=", "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        components::CalculatorPad pad;
        pad.start(0);
        QTest::keyClicks(&pad, QString::fromLatin1(c.keys));
        EXPECT_EQ(pad.engine().display(), QString::fromLatin1(c.display));
    }
}

// A product too large for the field, worked on the calculator's own keys:
// refused naming every digit of it, the edit keeping its number.
TEST(NumericEdits, ACalculatorResultTooLargeIsRefusedNamingItsExactDigits)
{
    const QString recusa = QStringLiteral("Valor não aceito: 99999999980000000001,00. O campo aceita números até 999,99.");
    const auto calcula = [&](auto* e) {
        testsupport::DialogScript dialogs;
        dialogs.expectForm(QStringLiteral("Calculadora"), [](QDialog* d) {
            auto* pad = static_cast<components::CalculatorDialog*>(d)->pad();
            QTest::keyClicks(pad, QStringLiteral("9999999999*9999999999"));
            QTest::keyClick(pad, Qt::Key_Return);
            return mrOk;
        });
        dialogs.expectMessage(recusa, mrOk);
        key(e, Qt::Key_Control, QString(), Qt::ControlModifier);
        key(e, Qt::Key_Control, QString(), Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().text, recusa);
        EXPECT_EQ(dialogs.asked().last().type, mtWarning);
    };
    {
        Registro r;
        Tela tela;
        auto* e = numericEdit<TEditNumero>(tela, r, QStringLiteral("##0.00"));
        type(e, QStringLiteral("5"));
        calcula(e);
        EXPECT_EQ(e->text(), QStringLiteral("5"));
        clearForTeardown(e);
    }
    {
        Registro r;
        Tela tela;
        auto* e = numericEdit<TDBEditNumero>(tela, r, QStringLiteral("##0.00"));
        type(e, QStringLiteral("5"));
        calcula(e);
        EXPECT_EQ(e->text(), QString());
        clearForTeardown(e);
    }
}
