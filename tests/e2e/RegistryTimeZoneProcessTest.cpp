// zelt-registry-timezone as scripts/run and an operator run it, with a home
// folder of its own: it names the file it writes, and its help or a mistyped
// option leaves every file as it was.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An exit code of -1 means the tool did not start, did not end in time or crashed; it matches
// neither 0 nor 2, the codes the test expects.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun RunTool(const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only HOME is replaced, so the default file lands in the test's folder and not in that of
    // whoever runs the tests; the rest of the environment is inherited.
    env.insert(QStringLiteral("HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(qgetenv("ZELT_REGISTRY_TIMEZONE")), args);
    ToolRun r;
    // An unset ZELT_REGISTRY_TIMEZONE ends here too: there is no program to start, the wait fails
    // and the code stays -1.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The entries at the top of the folder, hidden ones too.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    // Folders are listed as well, so even an empty `.zelt` would show. The names come sorted,
    // which the last comparison of the test relies on.
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot))
        files << f;
    return files;
}

TEST(RegistryTimeZoneProcess, HelpAndMistakesWriteNothingAndARunNamesItsFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Builds the path only; nothing is created by it.
    const QString defaultFile = home.filePath(QStringLiteral(".zelt/registry.json"));

    struct Case {
        QStringList args;
        int exitCode;
        const char* says;  // in the output (help) or the error
    };
    // The third row gives a valid `--file` before `--help`: the help still wins and outro.json
    // must not appear.
    const Case writesNothing[] = {
        {{QStringLiteral("--help")}, 0, "--file ARQUIVO"},
        {{QStringLiteral("-h")}, 0, "sai sem gravar nada"},
        {{QStringLiteral("--file"), home.filePath(QStringLiteral("outro.json")), QStringLiteral("--help")}, 0, "Uso:"},
        {{QStringLiteral("--arquivo"), QStringLiteral("x.json")}, 2, "opção desconhecida: --arquivo."},
        {{QStringLiteral("--file")}, 2, "falta o arquivo de --file."},
    };
    for (const Case& c : writesNothing) {
        const ToolRun r = RunTool(home.path(), c.args);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.says))) << what << r.out.toStdString() << r.err.toStdString();
        // Checked after every run in the shared home folder, so these cases have to come before
        // the runs that write.
        EXPECT_EQ(FilesUnder(home.path()), QStringList()) << what;
    }
    // The help names the file a run without --file writes.
    EXPECT_TRUE(RunTool(home.path(), {QStringLiteral("--help")}).out.contains(defaultFile));

    // The home folder is still empty here, so this run also has to create `.zelt`.
    const ToolRun byDefault = RunTool(home.path(), {});
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err.toStdString();
    EXPECT_TRUE(byDefault.out.contains(QStringLiteral(" gravado em ") + defaultFile)) << byDefault.out.toStdString();
    EXPECT_TRUE(QFile::exists(defaultFile));

    const QString chosen = home.filePath(QStringLiteral("escolhido.json"));
    const ToolRun withFile = RunTool(home.path(), {QStringLiteral("--file"), chosen});
    EXPECT_EQ(withFile.exitCode, 0) << withFile.err.toStdString();
    EXPECT_TRUE(withFile.out.contains(QStringLiteral(" gravado em ") + chosen)) << withFile.out.toStdString();
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // `fromJson` gives a null document for text it cannot parse, so this one check covers both
    // valid JSON and an object at the top.
    EXPECT_TRUE(QJsonDocument::fromJson(written.readAll()).isObject());
    // An exact list: the folder from the default run, the chosen file, and no leftover beside
    // them.
    EXPECT_EQ(FilesUnder(home.path()), QStringList({QStringLiteral(".zelt"), QStringLiteral("escolhido.json")}));
}

}  // namespace
