// zelt-registry-timezone [--file registry.json]
// Fills the registry stand-in's "ActiveTimeBias" from this machine's time zone,
// as Windows keeps it for the programs that read it (scripts/run calls it).
// It says which file it wrote; asked for help, or given an argument it does not
// know, it writes nothing.
#include <QCoreApplication>
#include <QTextStream>

#include "platform/os/Registry.h"

namespace {

constexpr int kExitUsage = 2;

void printHelp(QTextStream& out)
{
    out << "Uso: zelt-registry-timezone [--file ARQUIVO]\n"
           "Grava no registro simulado o fuso horário desta máquina (\"ActiveTimeBias\", em minutos: UTC menos a hora\n"
           "local), que os eventos da NF-e enviam quando a concessionária não informa o seu.\n"
           "  --file ARQUIVO  o arquivo do registro simulado (sem ele: "
        << os::registryFile()
        << ", o que o cliente lê)\n"
           "  --help, -h      mostra esta ajuda e sai sem gravar nada\n";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    QString file;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--help" || arg == u"-h" || arg == u"-?") {
            printHelp(out);
            return 0;
        }
        if (arg == u"--file" && i + 1 < args.size() && !args[i + 1].isEmpty()) {
            file = args[++i];
            continue;
        }
        err << (arg == u"--file" ? QStringLiteral("falta o arquivo de --file.")
                                 : QStringLiteral("opção desconhecida: %1.").arg(arg))
            << " Use --help para ver as opções. Nada foi gravado." << Qt::endl;
        return kExitUsage;
    }
    if (file.isEmpty())
        file = os::registryFile();
    try {
        const int bias = os::writeActiveTimeBias(file);
        out << "ActiveTimeBias = " << bias << " gravado em " << file << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        err << e.what() << Qt::endl;
        return 1;
    }
}
