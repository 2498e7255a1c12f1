/*
 * Keeps a date and time pinned to a fixed UTC offset and converts it to and from XML Schema text.
 * value_ and offsetSeconds_ describe the same offset and must change together; SetValue and
 * XSToNative both assign them only after their checks, so a refused input leaves the object as it
 * was.
 */
#include "platform/soap/XSDateTime.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

constexpr int kMaxOffsetMinutes = 14 * 60;  // the XML Schema bound

}  // namespace

TXSDateTime::TXSDateTime() : value_(QDateTime::fromSecsSinceEpoch(0, Qt::OffsetFromUTC, 0)) {}

TXSDateTime::TXSDateTime(const QDateTime& value) { SetValue(value); }

TXSDateTime::~TXSDateTime() = default;

PTypeInfo TXSDateTime::StaticType()
{
    static const soap::TypeDesc desc = [] {
        soap::TypeDesc d;
        d.kind = soap::Kind::DateTime;
        d.name = QStringLiteral("dateTime");
        d.type = typeid(TXSDateTime);
        d.create = [] { return static_cast<TRemotable*>(new TXSDateTime); };
        return d;
    }();
    return &desc;
}

void TXSDateTime::SetValue(const QDateTime& value)
{
    if (!value.isValid())
        throw EXSDateTimeException(QStringLiteral("Data e hora inválida."));
    offsetSeconds_ = value.offsetFromUtc();
    // The instant is kept but its time zone is replaced by the plain offset: 14:00 in a zone at
    // -03:00 stays 14:00 with -10800 seconds.
    value_ = value.toOffsetFromUtc(offsetSeconds_);
}

TDateTime TXSDateTime::AsDateTime() const
{
    // Only the clock fields are carried over: 14:00-03:00 gives 14:00 here and 17:00 in
    // AsUTCDateTime.
    return FromQDateTime(QDateTime(value_.date(), value_.time()));
}

TDateTime TXSDateTime::AsUTCDateTime() const
{
    const QDateTime utc = value_.toUTC();
    return FromQDateTime(QDateTime(utc.date(), utc.time()));
}

QString TXSDateTime::NativeToXS() const
{
    QString text = value_.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (offsetSeconds_ == 0)
        return text + u'Z';
    // The sign is taken off before dividing so that it is written once: -12600 seconds is 210
    // minutes, hence "-03:30".
    const int minutes = std::abs(offsetSeconds_) / 60;
    return text + (offsetSeconds_ < 0 ? u'-' : u'+')
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

void TXSDateTime::XSToNative(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|([+-])(\d{2}):(\d{2}))?$)"));
    const QRegularExpressionMatch m = form.match(text);
    const auto refuse = [&text]() {
        return EXSDateTimeException(QStringLiteral("\"%1\" não é uma data e hora XML válida.").arg(text));
    };
    if (!m.hasMatch())
        throw refuse();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        throw refuse();
    // Padding makes the digits a fraction, not a count: "5" becomes 500 ms, and "123456" is cut to
    // 123.
    const int msec = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, u'0').toInt();
    int offsetMinutes = 0;
    // Group 9 is the sign, empty both for "Z" and for a missing offset, so both keep offset 0.
    if (!m.captured(9).isEmpty()) {
        const int offHours = m.captured(10).toInt(), offMinutes = m.captured(11).toInt();
        offsetMinutes = offHours * 60 + offMinutes;
        // 14:00 is 840 minutes and passes; 14:01 is refused, and so is 05:75 for its minutes.
        if (offMinutes > 59 || offsetMinutes > kMaxOffsetMinutes)
            throw refuse();
        if (m.captured(9) == QLatin1String("-"))
            offsetMinutes = -offsetMinutes;
    }
    value_ = QDateTime(date, QTime(hour, minute, second, msec), Qt::OffsetFromUTC, offsetMinutes * 60);
    offsetSeconds_ = offsetMinutes * 60;
}
