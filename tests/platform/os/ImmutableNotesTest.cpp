// The notes of immutable paths that killed tests leave: the next test made immutable clears only
// paths inside this user's test folders, reached without a link, and only from notes in the
// folder the test runs own; whatever else a note names is left as it is.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Escreve(const QString& path, const QByteArray& texto)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(texto);
}

TEST(ImmutableNotes, ANoteNamingAPathOutsideTheTestFoldersLeavesItUntouched)
{
    // A process that has ended: the notes of its number are the ones cleared.
    QProcess encerrado;
    encerrado.start(QStringLiteral("true"), {});
    ASSERT_TRUE(encerrado.waitForStarted());
    const QString pid = QString::number(encerrado.processId());
    ASSERT_TRUE(encerrado.waitForFinished());
    const QString nota = QStringLiteral("zelt-imutavel-") + pid + u'-';

    testsupport::TempDir dir;
    // A tree outside the test folders, as anyone's files are.
    const QString fora = QDir(QDir::tempPath()).filePath(QStringLiteral("zelt-alvo-") + pid);
    ASSERT_TRUE(QDir().mkpath(fora));
    const auto limpa = qScopeGuard([&] {
        QDir(fora).removeRecursively();
        QFile::remove(QDir(QDir::tempPath()).filePath(nota + u'0'));
    });
    Escreve(fora + QStringLiteral("/guarda"), "dados");
    ASSERT_EQ(::symlink(QFile::encodeName(fora).constData(), QFile::encodeName(dir.file(QStringLiteral("atalho"))).constData()), 0);
    // A path a killed test left: cleared and deleted.
    const QString deixado = dir.file(QStringLiteral("deixado"));
    ASSERT_TRUE(QDir().mkpath(deixado));
    Escreve(deixado + QStringLiteral("/x"), "x");

    const QString notas = testsupport::ImmutableNotesDir();
    ASSERT_FALSE(notas.isEmpty());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(notas).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // Where every user of the machine can write.
    Escreve(QDir(QDir::tempPath()).filePath(nota + u'0'), fora.toUtf8());
    const struct {
        const char* caso;
        QString caminho;
    } recusados[] = {
        {"outside", fora},
        {"through a link", dir.file(QStringLiteral("atalho/guarda"))},
        {"the link itself", dir.file(QStringLiteral("atalho"))},
        {"up and out", dir.path() + QStringLiteral("/../") + QFileInfo(fora).fileName()},
    };
    int n = 1;
    for (const auto& r : recusados)
        Escreve(QDir(notas).filePath(nota + QString::number(n++)), r.caminho.toUtf8());
    Escreve(QDir(notas).filePath(nota + QString::number(n)), deixado.toUtf8());

    const QString gatilho = dir.file(QStringLiteral("gatilho"));
    Escreve(gatilho, "g");
    { const testsupport::Immutable imutavel(gatilho); }

    EXPECT_EQ(testsupport::readFile(fora + QStringLiteral("/guarda")), QByteArray("dados"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("atalho"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(deixado));
    EXPECT_TRUE(QDir(notas).entryList({nota + u'*'}, QDir::Files).isEmpty());
}

}  // namespace
