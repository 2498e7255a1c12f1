// The stand-in application server. Until the server core exists this only
// reports what it would serve.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "appserver: the stand-in server core is not built yet.\n";
    return 0;
}
