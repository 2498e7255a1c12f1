// The demo form renders with its pop-ups open (scripts/screens draws it for
// looking at).
#include "client/components/DemoForm.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QSize>
#include <gtest/gtest.h>

TEST(DemoForm, RendersEveryControlWithThePopUpsOpen)
{
    testsupport::TempDir temp;
    const QString path = temp.file(QStringLiteral("componentes-edicao.png"));
    ASSERT_TRUE(components::RenderDemoForm(path));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(760, 470));
}
