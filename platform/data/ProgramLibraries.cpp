#include "platform/data/ProgramLibraries.h"

#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"

#include <QDir>
#include <QFileInfo>

namespace data {

QList<ProgramLibrary> programLibraries(const QString& folder)
{
    QList<ProgramLibrary> libraries;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot).toUpper();
        if (extension == u".DLL" || extension == u".BPL" || extension == u".SO")
            libraries.append({name, entry.lastModified().toUTC()});
    }
    return libraries;
}

QString programLibraryLines(const QString& folder)
{
    QString lines;
    for (const ProgramLibrary& library : programLibraries(folder)) {
        const QDateTime utc = library.lastWriteUtc;
        const TDateTime when = EncodeDateTime(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                                              utc.time().minute(), utc.time().second(), utc.time().msec());
        lines += library.name + QLatin1Char('|') + DateTimeToStr(when) + QLatin1Char('\n');
    }
    return lines;
}

}  // namespace data
