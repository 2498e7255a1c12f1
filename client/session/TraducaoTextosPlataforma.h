#pragma once
// The Portuguese texts of the kit's widgets (grid, filter, date editor, text
// menu, printing system, chart), set once while the session object is built,
// before any screen exists. Widgets created afterwards show them; those already
// on screen are told through the kit's text listeners.

// Filter operators, filter dialog and grid, then TraduzTextosPlataforma, then
// the date editor and calendar (and the widgets are told), then the text-editor
// menu.
void TraduzTextosFiltro();

// Printing system, colours, fill effects, preview, page set-up, months, the true
// and false texts and the chart view.
void TraduzTextosPlataforma();
