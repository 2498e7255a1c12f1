// zelt-screens: draws every registered screen offscreen with demonstration data
// and writes each as <name>.png into the output folder, for a person to look at.
//
//   zelt-screens [--list] [--out <folder>] [name...]
//
// Without names every screen is drawn. The exit status is 1 when a name is
// unknown or a picture could not be written.
#include "screens/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform (a display to watch it on).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString outDir = QStringLiteral("screens");
    QStringList wanted;
    bool listOnly = false;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == QLatin1String("--list"))
            listOnly = true;
        else
            wanted << args[i];
    }

    const std::vector<screens::Screen> all = screens::allScreens();
    if (listOnly) {
        for (const screens::Screen& s : all)
            std::printf("%s\n", qPrintable(s.name));
        return 0;
    }
    int status = 0;
    for (const QString& name : wanted) {
        const bool known = std::any_of(all.begin(), all.end(), [&](const screens::Screen& s) { return s.name == name; });
        if (!known) {
            std::fprintf(stderr, "zelt-screens: no screen named \"%s\" (see --list)\n", qPrintable(name));
            status = 1;
        }
    }
    QDir().mkpath(outDir);
    for (const screens::Screen& s : all) {
        if (!wanted.isEmpty() && !wanted.contains(s.name))
            continue;
        const QString path = QDir(outDir).filePath(s.name + QStringLiteral(".png"));
        const QImage image = s.render();
        if (image.isNull() || !image.save(path, "PNG")) {
            std::fprintf(stderr, "zelt-screens: %s could not be drawn or written\n", qPrintable(path));
            status = 1;
            continue;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return status;
}
