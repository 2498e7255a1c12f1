#pragma once
// TPontoEntrada: a maintenance screen's side of the customization library
// (BibliotecaCustomizacao.h, CustomizacaoDLL.h). The host screen creates one,
// sets Form to itself and runs DLLPontoEntrada at its first show: when the
// library of the menu entry last opened lies in "CustomizacaoDLL", the fields
// it names call it when left (only fields with no exit handler of their own),
// its buttons go on this form, the host's "btnPontoEntrada" appears and the
// host's caption gains " - DLL Customizada". A call sends the host's field
// values as JSON and puts the values answered back into the fields.
//
// The library is loaded and released around each call, on the main thread.
// A library that does not load adds nothing and its calls do nothing; why it
// did not load is shown once a run. A value that does not fit its field
// raises to the exception display after the library is released.
#include "client/utils/uObjetoJson.h"
#include "platform/ui/Forms.h"

#include <QString>
#include <nlohmann/json.hpp>

class QObject;
class QWidget;

class TPontoEntrada : public ui::Form {
    Q_OBJECT
public:
    explicit TPontoEntrada(QWidget* AOwner = nullptr);

    // The host screen; set by the host right after creating the entry point.
    QWidget* Form = nullptr;
    // The answer of DLLListaCamposBotoes, kept after loading.
    TJson JsonDLL;
    // A second form reference; nothing sets or reads it.
    QWidget* mForm = nullptr;

    QWidget* pnlPontoEntrada;

    // The host screen's first show.
    void DLLPontoEntrada();
    // The custom buttons from JsonDLL, and the form sized around them.
    void MontaFormPontoEntrada();

    // Leaving a hooked field or clicking a custom button: the library's
    // DLLCustomizado with that control as the sender.
    void chamaDLLCustomizado(QObject* Sender);
    // The request sent for a sender (the host's values at this moment).
    TJson montaEntrada(QObject* Sender) const;

private:
    void mostraDicasDesenvolvimento();
    void ligaCampos();
};
