#include "platform/data/SqlIdentifier.h"

namespace data {

bool isSqlIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        u == u'_' || u == u'$' || u == u'#';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace data
