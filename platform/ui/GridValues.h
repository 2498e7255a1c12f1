#pragma once
// How the grid reads the typed values of its sources: numbers of any width, dates
// as QDate/QDateTime (compared and summed as day numbers), and null as an
// invalid or null QVariant. Shared by the grid's model, summaries and sheet.
#include "platform/data/DateTime.h"
#include <QVariant>

namespace ui {

inline bool isNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool isDateValue(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

inline double dateNumber(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? FromQDate(v.toDate()) : FromQDateTime(v.toDateTime());
}

inline bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace ui
