#include "client/commissions/TelasComissao.h"

#include "platform/data/Exceptions.h"
#include "platform/ui/Dialogs.h"

ui::GridColumn commissions::colunaGrade(const QString& campo, const QString& titulo, int largura, bool visivel)
{
    ui::GridColumn c;
    c.fieldName = campo;
    c.caption = titulo;
    c.width = largura;
    c.visible = visivel;
    return c;
}

void commissions::recusaCampoRequerido(const QString& campo)
{
    ui::messageDialog(QStringLiteral("Campo requerido não informado. [%1]").arg(campo), mtWarning, {mbOK});
    Abort();
}
