// The data-entry controls on one form, with the date picker's calendar, the
// month picker and the currency edit's calculator open.
#include "client/components/DemoForm.h"
#include "screens/ScreenRegistry.h"

#include <QTemporaryDir>

namespace {

QImage componentesEdicao()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("componentes-edicao.png"));
    return components::RenderDemoForm(path) ? QImage(path) : QImage();
}

const screens::Registration registered[] = {
    {"componentes-edicao", componentesEdicao},
};

}  // namespace
