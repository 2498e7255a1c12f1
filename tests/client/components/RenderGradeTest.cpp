// The grid with a saved configuration and the configurations form render
// (scripts/screens draws them for looking at).
#include "client/components/cxDBGridVKR.h"
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(RenderGrade, GridAndConfigurationsFormRender)
{
    testsupport::TempDir temp;
    const QString grade = temp.file(QStringLiteral("grade-configurada.png"));
    const QString form = temp.file(QStringLiteral("grade-configuracoes.png"));
    const QString outras = temp.file(QStringLiteral("grade-outras-configuracoes.png"));
    ASSERT_TRUE(components::RenderGradeConfigurada(grade));
    ASSERT_TRUE(components::RenderConfiguracoesGrade(form, outras));
    for (const QString& path : {grade, form, outras}) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
    }
    // The restored group colour ($00C8F0FF) reaches the grid's group rows.
    const QImage image(grade);
    bool achou = false;
    for (int y = 0; y < image.height() && !achou; ++y)
        for (int x = 0; x < image.width() && !achou; ++x)
            achou = image.pixelColor(x, y) == QColor(0xFF, 0xF0, 0xC8);
    EXPECT_TRUE(achou);
}
