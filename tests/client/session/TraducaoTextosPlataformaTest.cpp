#include "client/session/TraducaoTextosPlataforma.h"
#include "platform/ui/PlatformTexts.h"

#include <gtest/gtest.h>

namespace {

// The session's routine puts the widgets' texts in Portuguese and tells the
// widgets already created once, after the day and month names are in place.
TEST(TraducaoTextosPlataforma, WidgetTextsBecomePortugueseAndWidgetsAreToldOnce)
{
    ui::resetPlatformTexts();
    QString diaAoAvisar;
    int avisos = 0;
    const int id = ui::addPlatformTextListener([&] {
        ++avisos;
        diaAoAvisar = ui::platformText("DateEditor.Sunday");
    });
    TraduzTextosFiltro();
    ui::removePlatformTextListener(id);

    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(diaAoAvisar, QStringLiteral("Domingo"));
    EXPECT_EQ(ui::platformText("Grid.NoDataToDisplay"), QStringLiteral("<Não existem dados para visualizar>"));
    EXPECT_EQ(ui::platformText("Boolean.Print.True"), QStringLiteral("Sim"));
    ui::resetPlatformTexts();
}

}  // namespace
