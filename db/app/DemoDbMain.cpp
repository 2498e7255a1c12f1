// zelt-demo-db: creates a demo database for the stand-in server.
//   zelt-demo-db --out file.db [--seed N] [--documents N] [--schema DIR]
#include "db/DemoData.h"
#include "db/Schema.h"
#include "platform/data/Exceptions.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <cstdio>

// Parses the command line, builds the demo database with one call to createDemoDatabase and prints
// the path, the document and row counts and the elapsed seconds. The exit code tells the outcome:
// 0 on success, 2 when the arguments are refused before the creation starts, 1 when the creation
// throws an Exception.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelt-demo-db"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Cria um banco de demonstração com o esquema e dados gerados."));
    p.addHelpOption();
    const QCommandLineOption out({QStringLiteral("o"), QStringLiteral("out")}, QStringLiteral("Arquivo do banco a criar."), QStringLiteral("arquivo"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Semente dos dados (padrão 1)."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption docs(QStringLiteral("documents"), QStringLiteral("Quantidade de documentos (padrão 1000)."), QStringLiteral("n"),
                                  QStringLiteral("1000"));
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Pasta dos arquivos de esquema."), QStringLiteral("pasta"));
    p.addOptions({out, seed, docs, schema});
    // process() ends the program itself for --help or an unknown option, so the code below only
    // sees a command line that parsed.
    p.process(app);

    bool okSeed = false, okDocs = false;
    zeltdb::DemoOptions o;
    o.seed = p.value(seed).toULongLong(&okSeed);
    o.documents = p.value(docs).toInt(&okDocs);
    // A failed conversion returns 0, so the flags are what tell "--seed abc" from a valid "--seed
    // 0". "--documents 0" does convert and is stopped by the range test instead.
    if (!p.isSet(out) || !okSeed || !okDocs || o.documents < 1 || o.documents > 10000000) {
        std::fprintf(stderr, "Uso: zelt-demo-db --out arquivo.db [--seed n] [--documents n (1 a 10000000)] [--schema pasta]\n");
        return 2;
    }
    try {
        QElapsedTimer t;
        t.start();
        const zeltdb::DemoSummary s = zeltdb::createDemoDatabase(p.value(out), o, p.value(schema));
        std::printf("%s: %lld documentos, %lld linhas, %.1f s\n", qPrintable(p.value(out)), static_cast<long long>(s.documents),
                    static_cast<long long>(s.rows), static_cast<double>(t.elapsed()) / 1000.0);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "Erro: %s\n", qPrintable(e.Message));
        return 1;
    }
}
