#pragma once
// What the base maintenance screens ask of the modules that lie above them:
// the main window keeps a screen's filter values as its defaults text, and the
// general-functions module settles greyed check boxes and lays out the page of
// a grid print. Those modules fill the slots when they are created; until then
// (and in tests that leave them empty) a slot does nothing.
#include <QString>
#include <functional>

class QObject;
class TdxGridReportLink;

namespace components {

struct ServicosTela {
    // frmMenu->GravaDefault(form, container, compose): compose true builds the
    // defaults text of the container's controls only; false also stores it.
    std::function<void(QObject* form, QObject* container, bool compose)> gravaDefault;
    // frmMenu->RestauraDefault(form, container): the user's stored defaults of
    // the form applied to the container's controls, when there are some.
    std::function<void(QObject* form, QObject* container)> restauraDefault;
    // dmFuncoesGerais->AjustaCampoIndeterminado(form).
    std::function<void(QObject* form)> ajustaCampoIndeterminado;
    // dmFuncoesGerais->PadraoRelatorio(link, title, user, company, dealership,
    // filter lines 1 to 5).
    std::function<void(TdxGridReportLink* link, const QString& titulo, const QString& usuario,
                       const QString& empresa, const QString& revenda, const QString& filtro1,
                       const QString& filtro2, const QString& filtro3, const QString& filtro4,
                       const QString& filtro5)>
        padraoRelatorio;
};

// The one set of slots of the process.
ServicosTela& servicosTela();

}  // namespace components
