// The customization library's form with the buttons a library asked for.
#include "client/components/uPontoDeEntrada.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include <nlohmann/json.hpp>

namespace {

// Parses a description with an empty event list and three buttons, each a caption with an event
// name, and has MontaFormPontoEntrada build the form from it. Form and JsonDLL must therefore be
// set before that call.
QImage pontoEntrada()
{
    QWidget tela;
    tela.setObjectName(QStringLiteral("frmCadastro"));
    TPontoEntrada entrada(&tela);
    entrada.Form = &tela;
    entrada.JsonDLL = TJson::parse(R"({"INCLUIREVENTOBTN":[],"BOTAOCUSTOMIZADO":[
        {"TEXTO":"Recalcular comissão","EVENTO":"btnRecalcular"},
        {"TEXTO":"Consultar vendedor","EVENTO":"btnConsultar"},
        {"TEXTO":"Enviar à folha","EVENTO":"btnEnviar"}]})");
    entrada.MontaFormPontoEntrada();
    return ui::grabWidget(&entrada);
}

const screens::Registration registered[] = {
    {"ponto-entrada", pontoEntrada},
};

}  // namespace
