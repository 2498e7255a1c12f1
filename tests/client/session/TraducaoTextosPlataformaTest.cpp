#include "client/session/TraducaoTextosPlataforma.h"
#include "platform/ui/PlatformTexts.h"

#include <gtest/gtest.h>

namespace {

// The session's routine puts the widgets' texts in Portuguese and tells the
// widgets already created once, after the day and month names are in place.
TEST(TraducaoTextosPlataforma, WidgetTextsBecomePortugueseAndWidgetsAreToldOnce)
{
    ui::ResetPlatformTexts();
    QString diaAoAvisar;
    int avisos = 0;
    const int id = ui::AddPlatformTextListener([&] {
        ++avisos;
        diaAoAvisar = ui::PlatformText("DateEditor.Sunday");
    });
    TraduzTextosFiltro();
    ui::RemovePlatformTextListener(id);

    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(diaAoAvisar, QStringLiteral("Domingo"));
    EXPECT_EQ(ui::PlatformText("Grid.NoDataToDisplay"), QStringLiteral("<Não existem dados para visualizar>"));
    EXPECT_EQ(ui::PlatformText("Boolean.Print.True"), QStringLiteral("Sim"));
    ui::ResetPlatformTexts();
}

}  // namespace
