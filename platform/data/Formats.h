#pragma once
// Process-wide format settings and the text conversions that read them, with the
// platform's rules (Brazilian defaults: "dd/mm/yyyy", decimal ",", thousands ".").
#include "platform/data/DateTime.h"
#include <QString>
#include <array>

struct TFormatSettings {
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QString CurrencyString = QStringLiteral("R$");
    // Where the currency string goes: 0 "R$1", 1 "1R$", 2 "R$ 1", 3 "1 R$".
    int CurrencyFormat = 2;
    // Negative amounts: 0 "(R$1)", 1 "-R$1", 2 "R$-1", 3 "R$1-", 4 "(1R$)", 5 "-1R$",
    // 6 "1-R$", 7 "1R$-", 8 "-1 R$", 9 "-R$ 1", 10 "1 R$-", 11 "R$ 1-", 12 "R$ -1",
    // 13 "1- R$", 14 "(R$ 1)", 15 "(1 R$)".
    int NegCurrFormat = 9;
    int CurrencyDecimals = 2;
    // What "ampm" writes before and after noon.
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    int TwoDigitYearCenturyWindow = 50;
    // Names that "mmm", "mmmm", "ddd" and "dddd" write (days from Sunday).
    std::array<QString, 12> ShortMonthNames = {
        QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"),
        QStringLiteral("mai"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
        QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    std::array<QString, 12> LongMonthNames = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"), QStringLiteral("maio"), QStringLiteral("junho"),
        QStringLiteral("julho"), QStringLiteral("agosto"), QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"), QStringLiteral("dezembro")};
    std::array<QString, 7> ShortDayNames = {
        QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
        QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")};
    std::array<QString, 7> LongDayNames = {
        QStringLiteral("domingo"), QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
        QStringLiteral("quarta-feira"), QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
        QStringLiteral("sábado")};
};

// The settings every conversion reads.
TFormatSettings& FormatSettings();

// Changes the settings for a scope and always restores them.
class FormatSettingsGuard {
public:
    FormatSettingsGuard() : saved_(FormatSettings()) {}
    ~FormatSettingsGuard() { FormatSettings() = saved_; }
    FormatSettingsGuard(const FormatSettingsGuard&) = delete;
    FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

private:
    TFormatSettings saved_;
};

// Dates. DateToStr writes ShortDateFormat, TimeToStr LongTimeFormat; the
// readers take day, month and year in the order of ShortDateFormat, separated by
// DateSeparator (blanks around the parts allowed), a year of one or two digits
// within TwoDigitYearCenturyWindow years before the current year (of Now()), no
// year meaning the current one; an impossible date (31/02) is refused.
// StrToDateTime takes a date with an optional time after it, or a time alone;
// times are hours[:minutes[:seconds[<decimal separator>milliseconds]]].
// Errors: EConvertError with the texts of ConversionTexts.h (date, date and
// time, time).
QString DateToStr(TDateTime t);
QString TimeToStr(TDateTime t);
QString DateTimeToStr(TDateTime t);  // date only when the time is midnight
TDateTime StrToDate(const QString& s);  // EConvertError on a bad text
TDateTime StrToDateTime(const QString& s);
TDateTime StrToTime(const QString& s);
bool TryStrToDate(const QString& s, TDateTime& out);
bool TryStrToDateTime(const QString& s, TDateTime& out);
bool TryStrToTime(const QString& s, TDateTime& out);
TDateTime StrToDateDef(const QString& s, TDateTime def);

// Tokens (letters in any case): y/yy two-digit year, yyy/yyyy four digits; m/mm
// month (minutes right after an hour token), mmm/mmmm month names; d/dd day,
// ddd/dddd day names, ddddd short date, dddddd long date; h/hh, n/nn, s/ss,
// z/zzz; t/tt short/long time; c short date plus long time unless midnight;
// '/' and ':' the settings' separators; '...' and "..." literal text; any other
// character as it stands. An empty format is "c".
// 12-hour clock: "am/pm" and "a/p" write the letters as they are written in the
// format (the first half before noon, the second from noon on), "ampm" the
// settings' TimeAMString/TimePMString; an hour token followed by one of them (before
// the next hour token, outside quotes) counts 12, 1 ... 11.
QString FormatDateTime(const QString& format, TDateTime t);

// Numbers are first taken to 18 significant digits (correctly rounded decimal
// of the double, the precision of the platform's extended type); any further
// rounding is on those digits, halves away from zero: 1.005 with "0.00" is
// "1,00" (its double is 1.00499999999999989...), 0.125 is "0,13".
//
// FloatToStr: 15 significant digits, no grouping; scientific ("1E15", "1,5E-5")
// when the value has more than 15 integer digits or is below 0.0001;
// "NAN", "INF", "-INF"; negative zero is "0".
QString FloatToStr(double v);
// StrToFloat: blanks around, a sign, digits with the settings' decimal
// separator, an optional exponent; thousands separators and anything else are
// refused (EConvertError, ConversionTexts.h). Overflow is refused,
// underflow gives 0.
double StrToFloat(const QString& s);
bool TryStrToFloat(const QString& s, double& out);
double StrToFloatDef(const QString& s, double def);
// Masks: "positive;negative;zero". An empty negative section uses the positive
// one with a leading "-"; the zero section is used when the value rounded to the
// section's decimals is zero (else the positive section, never "-0,00"). '0'
// a digit always written, '#' a digit written when significant, the first '.'
// the decimal point, ',' anywhere turns on thousands grouping, "E+00"/"E-00"
// scientific, '...' and "..." literal text, other characters as they stand.
// More integer digits than placeholders are all written. An empty mask or
// positive section, or more than 18 integer digits, give the FloatToStr form.
QString FormatFloat(const QString& format, double v);
QString FloatToStrF2(double v, int decimals);  // fixed, no grouping: ffFixed, 15 digits
QString CurrToStr(double v);  // rounded to four decimals, general form

// Integers: leading blanks, a sign, decimal digits or '$' and hexadecimal
// digits (a bit pattern: "$FFFFFFFF" is -1 as int); nothing may follow.
// Error: EConvertError with the integer text of ConversionTexts.h.
QString IntToStr(qint64 v);
int StrToInt(const QString& s);  // EConvertError on a bad text
qint64 StrToInt64(const QString& s);
bool TryStrToInt(const QString& s, int& out);
bool TryStrToInt64(const QString& s, qint64& out);
int StrToIntDef(const QString& s, int def);

// The text in single quotes with inner quotes doubled.
QString QuotedStr(const QString& s);

namespace data {

// The value rounded to `decimals` places on its 18-digit decimal form, halves away
// from zero (the rounding FormatFloat shows), so 1.23456 at 4 places is exactly the
// double nearest 1.2346.
double roundDecimal(double v, int decimals);

// Money as the settings write it: the amount with thousands grouped and `decimals`
// places (15 significant digits, rounded as FormatFloat rounds), the currency string
// placed by CurrencyFormat or NegCurrFormat. An amount that rounds to zero is positive.
QString currencyText(double v, int decimals);

}  // namespace data
