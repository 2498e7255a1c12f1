// First cut of the conversions: correct on the common forms; the full
// platform rules (sections, literals, all date tokens) replace this.
#include "platform/data/Formats.h"
#include "platform/data/Exceptions.h"

#include <cmath>

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

QString FormatDateTime(const QString& format, TDateTime t)
{
    const QDateTime dt = ToQDateTime(t);
    QString qt = format;
    qt.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
    return dt.toString(qt);
}

QString DateToStr(TDateTime t) { return FormatDateTime(FormatSettings().ShortDateFormat, t); }
QString TimeToStr(TDateTime t) { return FormatDateTime(FormatSettings().LongTimeFormat, t); }

QString DateTimeToStr(TDateTime t)
{
    if (TimeOf(t) == 0)
        return DateToStr(t);
    return DateToStr(t) + u' ' + TimeToStr(t);
}

bool TryStrToDate(const QString& s, TDateTime& out)
{
    const QDate d = QDate::fromString(s.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return false;
    out = FromQDate(d);
    return true;
}

bool TryStrToTime(const QString& s, TDateTime& out)
{
    QTime t = QTime::fromString(s.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(s.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid())
        return false;
    out = t.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

bool TryStrToDateTime(const QString& s, TDateTime& out)
{
    const QString str = s.trimmed();
    const int sp = str.indexOf(u' ');
    TDateTime d = 0, tm = 0;
    if (sp < 0)
        return TryStrToDate(str, out);
    if (!TryStrToDate(str.left(sp), d) || !TryStrToTime(str.mid(sp + 1), tm))
        return false;
    out = d + tm;
    return true;
}

static TDateTime Require(bool ok, TDateTime v, const QString& s, const char* what)
{
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(s, QLatin1String(what)));
    return v;
}

TDateTime StrToDate(const QString& s) { TDateTime v = 0; return Require(TryStrToDate(s, v), v, s, "date"); }
TDateTime StrToDateTime(const QString& s) { TDateTime v = 0; return Require(TryStrToDateTime(s, v), v, s, "date and time"); }
TDateTime StrToTime(const QString& s) { TDateTime v = 0; return Require(TryStrToTime(s, v), v, s, "time"); }
TDateTime StrToDateDef(const QString& s, TDateTime def) { TDateTime v = 0; return TryStrToDate(s, v) ? v : def; }

QString FloatToStr(double v)
{
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', FormatSettings().DecimalSeparator);
    return s;
}

bool TryStrToFloat(const QString& s, double& out)
{
    QString t = s.trimmed();
    t.replace(FormatSettings().DecimalSeparator, u'.');
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

double StrToFloat(const QString& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double def) { double v = 0; return TryStrToFloat(s, v) ? v : def; }

QString FormatFloat(const QString& format, double v)
{
    const int dot = format.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    const bool group = format.contains(u',');
    QString s = QString::number(std::fabs(v), 'f', decimals);
    QString intPart = s.section(u'.', 0, 0);
    const QString frac = s.section(u'.', 1);
    if (group)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, FormatSettings().ThousandSeparator);
    QString out = intPart;
    if (decimals > 0)
        out += FormatSettings().DecimalSeparator + frac;
    return v < 0 ? u'-' + out : out;
}

QString FloatToStrF2(double v, int decimals)
{
    QString s = QString::number(v, 'f', decimals);
    s.replace(u'.', FormatSettings().DecimalSeparator);
    return s;
}

QString CurrToStr(double v) { return FloatToStr(v); }

QString IntToStr(qint64 v) { return QString::number(v); }

bool TryStrToInt64(const QString& s, qint64& out)
{
    bool ok = false;
    out = s.trimmed().toLongLong(&ok);
    return ok;
}

bool TryStrToInt(const QString& s, int& out)
{
    bool ok = false;
    out = s.trimmed().toInt(&ok);
    return ok;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v = 0;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToInt(const QString& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString& s, int def) { int v = 0; return TryStrToInt(s, v) ? v : def; }

QString QuotedStr(const QString& s)
{
    QString inner = s;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}
