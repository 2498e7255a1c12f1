/*
 * Fills the process-wide transport settings from a configuration source and renders the filter
 * part of them as connection text. load() is meant to run on the object transport() returns before
 * filtersParam() reads it, since the three share that object without a lock.
 */
#include "platform/net/NetSettings.h"

#include <QSettings>

namespace net {

void TransportSettings::load(QSettings& settings)
{
    // The group is closed again at the end, so the caller's settings object returns to the group
    // it was in.
    settings.beginGroup(QStringLiteral("Transport"));
    filterKey = settings.value(QStringLiteral("FilterKey"), filterKey).toString();
    authenticationUser = settings.value(QStringLiteral("AuthenticationUser"), authenticationUser).toString();
    authenticationPassword =
        settings.value(QStringLiteral("AuthenticationPassword"), authenticationPassword).toString();
    // The fallback covers only an absent key: text that is not a number reads as 0.
    compressMoreThan = settings.value(QStringLiteral("CompressMoreThan"), compressMoreThan).toInt();
    maxFrameBytes = settings.value(QStringLiteral("MaxFrameBytes"), maxFrameBytes).toLongLong();
    maxLoginFrameBytes = settings.value(QStringLiteral("MaxLoginFrameBytes"), maxLoginFrameBytes).toLongLong();
    maxMessageElements = settings.value(QStringLiteral("MaxMessageElements"), maxMessageElements).toLongLong();
    maxMessageDepth = settings.value(QStringLiteral("MaxMessageDepth"), maxMessageDepth).toInt();
    settings.endGroup();
}

TransportSettings& transport()
{
    static TransportSettings settings;
    return settings;
}

QString filtersParam(const TransportSettings& s)
{
    QString key = s.filterKey;
    // Backslashes are doubled first; the other order would double those just added before quotes.
    // A key a"b becomes a\"b.
    key.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("{\"PC1\":{\"Key\":\"%1\"},\"ZLibCompression\":{\"CompressMoreThan\":\"%2\"}}")
        .arg(key)
        .arg(s.compressMoreThan);
}

}  // namespace net
