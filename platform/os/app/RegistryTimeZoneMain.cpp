// zelt-registry-timezone [--file registry.json]
// Fills the registry stand-in's "ActiveTimeBias" from this machine's time zone,
// as Windows keeps it for the programs that read it (scripts/run calls it).
#include <QCoreApplication>
#include <QTextStream>

#include "platform/os/Registry.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--file"));
    const QString file = i >= 0 ? args.value(i + 1) : QString();
    try {
        const int bias = os::writeActiveTimeBias(file);
        QTextStream(stdout) << "ActiveTimeBias = " << bias << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
}
