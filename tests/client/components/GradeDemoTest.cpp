// The grid demo screens render (scripts/screens draws them for looking at).
#include "client/components/GradeDemo.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

// Draws three demo screens to image files in a temporary directory, then loads each file back to
// prove that a readable picture wider than 300 pixels was written.
TEST(GradeDemo, ScreensRender)
{
    testsupport::TempDir temp;
    const struct {
        const char* arquivo;
        bool (*render)(const QString&);
    } telas[] = {{"grade-painel.png", components::RenderGradePainel},
                 {"grade-selecao.png", components::RenderGradeSelecao},
                 {"grade-impressao.png", components::RenderPreviewImpressao}};
    for (const auto& t : telas) {
        const QString path = temp.file(QString::fromLatin1(t.arquivo));
        // A failed render ends the whole test here, so the screens after it are not tried.
        ASSERT_TRUE(t.render(path)) << t.arquivo;
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << t.arquivo;
        EXPECT_GT(image.width(), 300) << t.arquivo;
    }
}
