/*
 * Reads check-list and key-list text; checkStates builds on isChecked and listContains on
 * listItems, so each pair treats a value alike.
 */
#include "client/commissions/ListasComissao.h"

namespace commissions {

bool isChecked(const QVariant& states, int index)
{
    if (index < 0 || states.isNull())
        return false;
    // Any character other than "1" counts as unchecked.
    const QString text = states.toString();
    return index < text.size() && text[index] == QLatin1Char('1');
}

QString checkStates(const QVariant& states, int itemCount)
{
    QString out;
    for (int i = 0; i < itemCount; ++i)
        out += isChecked(states, i) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QStringList listItems(const QString& list)
{
    QStringList out;
    for (const QString& item : list.split(QLatin1Char(','))) {
        // Quotes come off before trimming, so blanks inside them go too.
        const QString key = QString(item).remove(QLatin1Char('\'')).trimmed();
        if (!key.isEmpty())
            out << key;
    }
    return out;
}

QStringList keyParts(const QString& key)
{
    // Empty parts stay: "1..3" gives three parts.
    return QString(key).remove(QLatin1Char('\'')).trimmed().split(QLatin1Char('.'));
}

bool listContains(const QString& list, const QString& key)
{
    return listItems(list).contains(QString(key).remove(QLatin1Char('\'')).trimmed());
}

}  // namespace commissions
