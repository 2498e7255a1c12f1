#pragma once
// Masks the text of the elements that carry secrets (access keys, credentials)
// in an XML message before it is shown or kept anywhere: each such element's
// text becomes "***" (an empty one stays empty, so a missing key still shows).
// Elements are matched by local name, in any namespace.
#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace soap {

inline QByteArray maskSecretElements(const QByteArray& xml, const QStringList& secretNames)
{
    QXmlStreamReader in(xml);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int insideSecret = 0;  // depth inside a secret element
    bool masked = false;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && insideSecret == 0 && secretNames.contains(in.name().toString())) {
            insideSecret = 1;
            masked = false;
            writer.writeCurrentToken(in);
            continue;
        }
        if (insideSecret > 0) {
            if (in.isStartElement())
                ++insideSecret;
            else if (in.isEndElement() && --insideSecret == 0) {
                writer.writeCurrentToken(in);
                continue;
            }
            if (!masked && (in.isCharacters() || in.isStartElement()) && !in.text().trimmed().isEmpty()) {
                writer.writeCharacters(QStringLiteral("***"));
                masked = true;
            }
            continue;
        }
        writer.writeCurrentToken(in);
    }
    if (in.hasError())
        return QByteArrayLiteral("(XML inválido; conteúdo omitido)");
    return out;
}

}  // namespace soap
