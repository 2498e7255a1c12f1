// The saved screen defaults of the main window: composing a container's
// controls into the defaults text, applying the text back, and the form's row
// in cdsDefault.
#include "client/shell/TfrmMenu.h"

#include "client/components/TextoConfiguracao.h"
#include "platform/ui/Controls.h"

namespace shell {

std::optional<QString> valorDefault(const QString& config, const QString& chave)
{
    return components::valorEntrada(config, chave);
}

}  // namespace shell

void TfrmMenu::ObjetoToDefault(QObject* PForm, QWidget* PPai)
{
    ui::walkControls(PForm, PPai, [this](QObject* c) { Config += components::textoConfiguracao(c); });
}

void TfrmMenu::DefaultToObjeto(QObject* PForm, QWidget* PPai)
{
    ui::walkControls(PForm, PPai, [this](QObject* c) { components::aplicaConfiguracao(c, Config); });
}

void TfrmMenu::GravaDefault(QObject* PForm, QWidget* PPai, bool PGravar)
{
    if (PGravar) {
        Config.clear();
        ObjetoToDefault(PForm, PPai);
        return;
    }
    gravaNoBanco(PForm, PPai);
}

void TfrmMenu::RestauraDefault(QObject* PForm, QWidget* PPai, bool PGravar)
{
    if (PGravar) {
        DefaultToObjeto(PForm, PPai);
        return;
    }
    restauraDoBanco(PForm, PPai);
}

void TfrmMenu::RestauraDefault(QObject* PForm, QWidget* PPai) { RestauraDefault(PForm, PPai, false); }
