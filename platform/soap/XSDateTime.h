#pragma once
// An XML Schema dateTime: a date and time of day to the millisecond together
// with its offset from UTC. Written always as "yyyy-MM-ddThh:mm:ss.zzz" and the
// offset ("Z" when it is zero); read with or without a fraction (more than three
// digits are cut to milliseconds) and with or without an offset (none is read
// as UTC, so a value never depends on the machine's time zone). Anything else is
// refused with EXSDateTimeException.
#include "platform/data/DateTime.h"
#include "platform/soap/Remotable.h"

#include <QDateTime>

class EXSDateTimeException : public EConvertError {
public:
    using EConvertError::EConvertError;
};

class TXSDateTime : public TRemotable {
public:
    TXSDateTime();
    // The instant with the offset it carries (a local or UTC QDateTime is
    // taken with its offset at that instant).
    explicit TXSDateTime(const QDateTime& value);
    TXSDateTime(const TXSDateTime&) = delete;
    ~TXSDateTime() override;

    static PTypeInfo StaticType();
    PTypeInfo remotableType() const override { return StaticType(); }

    QDateTime Value() const { return value_; }
    void SetValue(const QDateTime& value);

    // The wall time as written, without its offset, in the platform's form.
    TDateTime AsDateTime() const;
    // The same instant in UTC.
    TDateTime AsUTCDateTime() const;
    int HourOffset() const { return offsetSeconds_ / 3600; }
    int MinuteOffset() const { return (offsetSeconds_ % 3600) / 60; }

    QString NativeToXS() const;
    void XSToNative(const QString& text);

private:
    QDateTime value_;  // always with Qt::OffsetFromUTC
    int offsetSeconds_ = 0;
};
