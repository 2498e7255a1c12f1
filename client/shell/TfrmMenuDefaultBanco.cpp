// The form's row of saved defaults in the general data module's cdsDefault.
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/shell/TfrmMenu.h"

// Selects at most the row of this form, user, company and dealership. The form is known by its
// object name, so renaming that object loses sight of its saved rows. The session is read on each
// call, so a switch of dealership leads to another row.
void TfrmMenu::abreDefault(QObject* PForm)
{
    TClientDataSet& cds = dmGeral->cdsDefault;
    cds.Close();
    cds.Params.ParamByName(QStringLiteral("Empresa")).SetAsBCD(Aplicacao->Empresa());
    cds.Params.ParamByName(QStringLiteral("Revenda")).SetAsBCD(Aplicacao->Revenda());
    cds.Params.ParamByName(QStringLiteral("Formulario")).SetAsString(PForm->objectName());
    cds.Params.ParamByName(QStringLiteral("Usuario")).SetAsBCD(Aplicacao->Usuario());
    cds.Params.ParamByName(QStringLiteral("Contador")).SetAsBCD(1);
    cds.Open();
}

void TfrmMenu::gravaNoBanco(QObject* PForm, QWidget* PPai)
{
    abreDefault(PForm);
    TClientDataSet& cds = dmGeral->cdsDefault;
    // Editing the row when it exists keeps one row per key; the key fields are then rewritten with
    // the values they already had.
    if (cds.IsEmpty())
        cds.Insert();
    else
        cds.Edit();
    // ObjetoToDefault appends, so text left from an earlier operation would otherwise be stored
    // too.
    Config.clear();
    ObjetoToDefault(PForm, PPai);
    cds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(Aplicacao->Empresa());
    cds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(Aplicacao->Revenda());
    cds.FieldByName(QStringLiteral("FORMULARIO")).SetAsString(PForm->objectName());
    cds.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(Aplicacao->Usuario());
    cds.FieldByName(QStringLiteral("CONTADOR")).SetAsInteger(1);
    cds.FieldByName(QStringLiteral("CONFIGURACAO")).SetAsString(Config);
    cds.Post();
}

void TfrmMenu::restauraDoBanco(QObject* PForm, QWidget* PPai)
{
    abreDefault(PForm);
    TClientDataSet& cds = dmGeral->cdsDefault;
    // Without a stored row both the controls and Config keep what they had.
    if (cds.IsEmpty())
        return;
    Config = cds.FieldByName(QStringLiteral("CONFIGURACAO")).AsString();
    DefaultToObjeto(PForm, PPai);
}
