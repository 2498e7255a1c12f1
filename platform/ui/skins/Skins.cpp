// The program's skin library: a few looks as Qt style sheets, listed by
// AssignSkins and carried as "DXSKINS" resources behind ExportHandle.
// Built as the module "Skins.so" beside the client; the tests also build it
// with a skin whose resource does not load (SKINS_TESTE) and without
// ExportHandle (SKINS_SEM_EXPORTHANDLE).
#include "platform/ui/SkinLibrary.h"

#include <cstring>

namespace {

const char kAzul[] =
    "ZELTSKIN Azul\n"
    "QWidget { background-color: #dce8f5; color: #102a43; }\n"
    "QPushButton { background-color: #2f6ea5; color: white; border: 1px solid #1d4f7a;"
    " border-radius: 3px; padding: 3px 10px; }\n"
    "QPushButton:hover { background-color: #3d82c0; }\n"
    "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QListWidget, QTableView {"
    " background-color: white; border: 1px solid #7fa7cc; }\n"
    "QGroupBox { border: 1px solid #7fa7cc; margin-top: 12px; }\n"
    "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: #1d4f7a; }\n"
    "QHeaderView::section { background-color: #2f6ea5; color: white; padding: 2px; border: 0px; }\n"
    "QWidget:disabled { color: #8193a6; }\n"
    // A picker button is as narrow as its "...": no room for the padding.
    "QPushButton[text=\"...\"] { padding: 0px; }\n";

const char kGrafite[] =
    "ZELTSKIN Grafite\n"
    "QWidget { background-color: #2b2f33; color: #e6e6e6; }\n"
    "QPushButton { background-color: #454b52; color: #f0f0f0; border: 1px solid #5c636b;"
    " border-radius: 3px; padding: 3px 10px; }\n"
    "QPushButton:hover { background-color: #58616a; }\n"
    "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QListWidget, QTableView {"
    " background-color: #1e2124; color: #f0f0f0; border: 1px solid #5c636b; }\n"
    // Grids paint their own light zebra rows: they keep dark text on light rows.
    "QTableView { background-color: #eceff1; color: #1e2124; }\n"
    "QGroupBox { border: 1px solid #5c636b; margin-top: 12px; }\n"
    "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: #f0b429; }\n"
    "QHeaderView::section { background-color: #454b52; color: #f0b429; padding: 2px; border: 0px; }\n"
    // What cannot be used now must look so: dimmed text on a flatter face.
    "QPushButton:disabled, QToolButton:disabled { color: #727a82; background-color: #33383d;"
    " border: 1px solid #41474d; }\n"
    "QTabBar::tab { background-color: #3a4046; color: #e6e6e6; border: 1px solid #5c636b; padding: 3px 10px; }\n"
    "QTabBar::tab:selected { background-color: #2b2f33; color: #f0b429; border-bottom-color: #2b2f33; }\n"
    "QTabBar::tab:disabled { background-color: #2f3337; color: #727a82; }\n"
    // A box shows on the dark face whether it is ticked or not.
    "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid #b8bfc6; background-color: #1e2124; }\n"
    "QCheckBox::indicator:checked { background-color: #f0b429; border-color: #f0b429; }\n"
    "QCheckBox::indicator:disabled { border-color: #7a828a; }\n"
    "QCheckBox::indicator:checked:disabled { background-color: #7d6529; }\n"
    // So do the circles of a radio group and the boxes of a check list.
    "QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid #b8bfc6; border-radius: 7px;"
    " background-color: #1e2124; }\n"
    "QRadioButton::indicator:checked { background-color: #f0b429; border-color: #f0b429; }\n"
    "QRadioButton::indicator:disabled { border-color: #7a828a; }\n"
    "QRadioButton::indicator:checked:disabled { background-color: #7d6529; }\n"
    "QListView::indicator { width: 12px; height: 12px; border: 1px solid #b8bfc6; background-color: #1e2124; }\n"
    "QListView::indicator:checked { background-color: #f0b429; border-color: #f0b429; }\n"
    "QListView::indicator:disabled { border-color: #7a828a; }\n"
    "QListView::indicator:checked:disabled { background-color: #7d6529; }\n"
    // Controls that cannot be changed while browsing look so, as without a skin.
    "QWidget:disabled { color: #727a82; }\n"
    "QGroupBox::title:disabled { color: #727a82; }\n"
    "QListView:disabled { background-color: #25282b; }\n"
    // A picker button is as narrow as its "...": no room for the padding.
    "QPushButton[text=\"...\"] { padding: 0px; }\n";

const char kAreia[] =
    "ZELTSKIN Areia\n"
    "QWidget { background-color: #f4ecd8; color: #3d2f1a; }\n"
    "QPushButton { background-color: #c9a96e; color: #2b1f0e; border: 1px solid #8f7240;"
    " border-radius: 3px; padding: 3px 10px; }\n"
    "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QListWidget, QTableView {"
    " background-color: #fffaf0; border: 1px solid #b89b63; }\n"
    "QHeaderView::section { background-color: #c9a96e; padding: 2px; border: 0px; }\n"
    "QWidget:disabled { color: #a08e70; }\n"
    "QPushButton[text=\"...\"] { padding: 0px; }\n";

#ifdef SKINS_TESTE
// Listed, but its resource is not a skin.
const char kQuebrada[] = "nada de skin aqui";
#endif

const ZeltRecurso kRecursos[] = {
    {"DXSKINS", "SKIN_AZUL", kAzul, sizeof kAzul - 1},
    {"DXSKINS", "SKIN_GRAFITE", kGrafite, sizeof kGrafite - 1},
    {"DXSKINS", "SKIN_AREIA", kAreia, sizeof kAreia - 1},
#ifdef SKINS_TESTE
    {"DXSKINS", "SKIN_QUEBRADA", kQuebrada, sizeof kQuebrada - 1},
#endif
};

const ZeltModuloRecursos kModulo = {kRecursos, int(sizeof kRecursos / sizeof kRecursos[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) void AssignSkins(void* lista, ZeltSkinLinha adiciona)
{
    adiciona(lista, "Azul=SKIN_AZUL");
    adiciona(lista, "Grafite=SKIN_GRAFITE");
    adiciona(lista, "Areia=SKIN_AREIA");
#ifdef SKINS_TESTE
    adiciona(lista, "Quebrada=SKIN_QUEBRADA");
    adiciona(lista, "Sumida=SKIN_SUMIDA");
#endif
}

#ifndef SKINS_SEM_EXPORTHANDLE
extern "C" __attribute__((visibility("default"))) const ZeltModuloRecursos* ExportHandle(void)
{
    return &kModulo;
}
#endif
