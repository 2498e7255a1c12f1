// The wait window an export period's save shows while it writes.
#include "client/general/TelaAguarde.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

namespace {

QImage aguardePeriodo()
{
    general::TelaAguarde janela(true, QStringLiteral("Aguarde, salvando os dados para exportação..."),
                                QRect(50, 80, 400, 100), 14);
    return ui::grabWidget(janela.janela());
}

const screens::Registration registered[] = {
    {"aguarde-periodo", aguardePeriodo},
};

}  // namespace
