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
    int CurrencyDecimals = 2;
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

QString FormatDateTime(const QString& format, TDateTime t);

QString FloatToStr(double v);  // up to 15 significant digits, decimal separator of the settings
double StrToFloat(const QString& s);  // EConvertError on a bad text
bool TryStrToFloat(const QString& s, double& out);
double StrToFloatDef(const QString& s, double def);
QString FormatFloat(const QString& format, double v);
QString FloatToStrF2(double v, int decimals);  // fixed, no grouping: ffFixed
QString CurrToStr(double v);

QString IntToStr(qint64 v);
int StrToInt(const QString& s);  // EConvertError on a bad text
qint64 StrToInt64(const QString& s);
bool TryStrToInt(const QString& s, int& out);
bool TryStrToInt64(const QString& s, qint64& out);
int StrToIntDef(const QString& s, int def);

// The text in single quotes with inner quotes doubled.
QString QuotedStr(const QString& s);
