#include "platform/data/Characters.h"

#include <QChar>

namespace data {

namespace {

// A high surrogate followed by its low one: one character in two units.
bool pairAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && QChar::isHighSurrogate(text[i].unicode()) &&
           QChar::isLowSurrogate(text[i + 1].unicode());
}

}  // namespace

qsizetype characterCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (pairAt(text, i))
            ++i;
    return n;
}

QStringView leftCharacters(QStringView text, qsizetype count)
{
    if (count <= 0)
        return text.left(0);
    qsizetype i = 0;
    for (qsizetype n = 0; n < count && i < text.size(); ++n)
        i += pairAt(text, i) ? 2 : 1;
    return text.left(i);
}

}  // namespace data
