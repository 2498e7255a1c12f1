#pragma once
// Process-wide value of the component library's utility unit.
#include <QtGlobal>

// The menu entry whose screen is open, for the screen-type checks of the record
// picker's result form and of the key edit. Nothing in this program writes it, so
// it stays 0.
inline qint32 MenuGlobal = 0;

// Which integration issues the NF-e: the dealership system's own (tiTarvek) or
// the outside emitter (tiPlenkoZelt).
enum TTipoIntegracaoNFe { tiTarvek = 0, tiPlenkoZelt = 1 };
