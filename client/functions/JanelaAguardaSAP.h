#pragma once
// The small borderless window that stands on the screen while the server asks
// SAP about a customer's credit.
#include <QWidget>
#include <memory>

namespace functions {

// The text the window shows.
QString textoAguardaSAP();
// A frameless window centred on the screen (client area 332 x 82) holding a
// lowered panel of 330 x 80 with the text in teal, 12 points. Not yet shown.
std::unique_ptr<QWidget> criaJanelaAguardaSAP();

}  // namespace functions
