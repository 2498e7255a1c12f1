#include "platform/net/NetSettings.h"

#include <QSettings>

namespace net {

void TransportSettings::Load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Transport"));
    FilterKey = settings.value(QStringLiteral("FilterKey"), FilterKey).toString();
    AuthenticationUser = settings.value(QStringLiteral("AuthenticationUser"), AuthenticationUser).toString();
    AuthenticationPassword =
        settings.value(QStringLiteral("AuthenticationPassword"), AuthenticationPassword).toString();
    CompressMoreThan = settings.value(QStringLiteral("CompressMoreThan"), CompressMoreThan).toInt();
    MaxFrameBytes = settings.value(QStringLiteral("MaxFrameBytes"), MaxFrameBytes).toLongLong();
    MaxLoginFrameBytes = settings.value(QStringLiteral("MaxLoginFrameBytes"), MaxLoginFrameBytes).toLongLong();
    MaxMessageElements = settings.value(QStringLiteral("MaxMessageElements"), MaxMessageElements).toLongLong();
    MaxMessageDepth = settings.value(QStringLiteral("MaxMessageDepth"), MaxMessageDepth).toInt();
    settings.endGroup();
}

TransportSettings& Transport()
{
    static TransportSettings settings;
    return settings;
}

QString FiltersParam(const TransportSettings& s)
{
    QString key = s.FilterKey;
    key.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("{\"PC1\":{\"Key\":\"%1\"},\"ZLibCompression\":{\"CompressMoreThan\":\"%2\"}}")
        .arg(key)
        .arg(s.CompressMoreThan);
}

}  // namespace net
