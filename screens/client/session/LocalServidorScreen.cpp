// The server-location dialog of the start-up, as the user meets it when the
// start-up file is missing, with a network folder typed in.
#include "client/session/TfrmLocalServidor.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

#include <QLineEdit>
#include <memory>

namespace {

QImage localServidor()
{
    std::unique_ptr<TfrmLocalServidor> frm(ui::createForm<TfrmLocalServidor>());
    frm->edtLocalServidor->setText(QStringLiteral("\\\\servidor\\zelt\\conexao"));
    return ui::grabWidget(frm.get());
}

const screens::Registration registered[] = {
    {"local-servidor", localServidor},
};

}  // namespace
