#include "client/shell/TfrmMenu.h"

#include "client/components/ServicosTelaBase.h"

TfrmMenu* frmMenu = nullptr;

TfrmMenu::TfrmMenu(QWidget* parent) : ui::MdiMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Zelt DMS Comissões"));
    frmMenu = this;
    components::servicosTela().gravaDefault = [this](QObject* form, QObject* container, bool compose) {
        GravaDefault(form, qobject_cast<QWidget*>(container), compose);
    };
    components::servicosTela().restauraDefault = [this](QObject* form, QObject* container) {
        RestauraDefault(form, qobject_cast<QWidget*>(container));
    };
}

TfrmMenu::~TfrmMenu()
{
    components::servicosTela().gravaDefault = nullptr;
    components::servicosTela().restauraDefault = nullptr;
    if (frmMenu == this)
        frmMenu = nullptr;
}

QString TfrmMenu::RestauraCamposFormula(const QString& pConfig, const QString& pTab)
{
    Q_UNUSED(pConfig);
    Q_UNUSED(pTab);
    return QString();
}
