// The wait window an export period's save shows while it writes.
#include "client/general/JanelaAguarde.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

namespace {

QImage aguardePeriodo()
{
    general::JanelaAguarde janela(QStringLiteral("Aguarde, salvando os dados para exportação..."));
    return ui::grabWidget(&janela);
}

const screens::Registration registered[] = {
    {"aguarde-periodo", aguardePeriodo},
};

}  // namespace
