// zelt-screens: draws every registered screen offscreen with demonstration data
// and writes each as <name>.png into the output folder, for a person to look at.
//
//   zelt-screens [--list] [--out <folder>] [name...]
//
// Without names every screen is drawn. The exit status is 1 when a name is
// unknown or a picture could not be written.
#include "screens/ScreenRegistry.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

// Nobody answers a dialog in a batch run: a message a screen raises while it
// is prepared is written to the error stream and answered with its cancel
// button, so one screen's trouble never stops the run. The screens' own
// modal forms still open (a screen may draw one).
class BatchDialogs : public ui::QtDialogService {
public:
    TModalResult messageDlg(const ui::MessageRequest& r) override
    {
        std::fprintf(stderr, "zelt-screens: message \"%s\"\n", qPrintable(r.text));
        return ui::modalResultOf(ui::cancelButtonOf(r));
    }
    bool inputQuery(const QString&, const QString& prompt, QString&) override
    {
        std::fprintf(stderr, "zelt-screens: input \"%s\" cancelled\n", qPrintable(prompt));
        return false;
    }
    bool fileDialog(const ui::FileDialogRequest&, QString&) override { return false; }
    bool colorDialog(QColor&) override { return false; }
    TReconcileAction reconcileError(ui::ReconcileRequest& r) override
    {
        std::fprintf(stderr, "zelt-screens: refused \"%s\"\n", qPrintable(r.message));
        return raCancel;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform (a display to watch it on).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BatchDialogs dialogs;
    ui::setDialogService(&dialogs);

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
