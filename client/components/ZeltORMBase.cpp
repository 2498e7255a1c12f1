/*
 * Lists, through Qt's meta-object data, the properties that a table class marks for the mapping.
 */
#include "client/components/ZeltORMBase.h"

#include <QMetaClassInfo>
#include <QMetaObject>
#include <QMetaProperty>

TTabela::TTabela() : FOperacaoOrm(QStringLiteral("C")) {}

const QStringList& TTabela::Fields()
{
    // Callers get a reference to this member, so a list still held from an earlier call changes
    // here.
    FFields.clear();
    const QMetaObject* mo = metaObject();
    for (int p = 0; p < mo->propertyCount(); ++p) {
        const QString name = QString::fromLatin1(mo->property(p).name());
        for (int c = 0; c < mo->classInfoCount(); ++c) {
            const QMetaClassInfo info = mo->classInfo(c);
            if (qstrcmp(info.name(), kMarcador) == 0 && name == QLatin1String(info.value()))
                FFields << name;
        }
    }
    return FFields;
}
