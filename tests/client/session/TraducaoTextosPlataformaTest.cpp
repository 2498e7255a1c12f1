#include "client/session/TraducaoTextosPlataforma.h"
#include "platform/ui/PlatformTexts.h"

#include <gtest/gtest.h>

namespace {

// The session's routine sets every text of the table and tells the widgets
// already created once, after the day and month names are in place.
TEST(TraducaoTextosPlataforma, EveryTextOfTheWidgetsIsSetInPortuguese)
{
    ui::ResetPlatformTexts();
    QString diaAoAvisar;
    const int id = ui::AddPlatformTextListener([&] { diaAoAvisar = ui::PlatformText("DateEditor.Sunday"); });
    TraduzTextosFiltro();
    ui::RemovePlatformTextListener(id);

    EXPECT_EQ(diaAoAvisar, QStringLiteral("Domingo"));
    for (const auto& e : ui::PlatformTextTable())
        EXPECT_EQ(ui::PlatformText(e.key), QString::fromUtf8(e.portuguese)) << e.key;
    EXPECT_EQ(ui::PlatformText("Grid.NoDataToDisplay"), QStringLiteral("<Não existem dados para visualizar>"));
    EXPECT_EQ(ui::PlatformText("Boolean.Print.True"), QStringLiteral("Sim"));
    ui::ResetPlatformTexts();
}

}  // namespace
