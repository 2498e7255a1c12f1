#pragma once
// The screens program's catalogue: every screen it can draw, by name.
//
// A screen is a function that builds its window offscreen with demonstration
// data and returns the picture (ui::grabWidget does the grabbing). A source file
// under screens/ registers its screens with a table at namespace scope:
//
//     const screens::Registration registered[] = {
//         {"grid-three-levels", gridThreeLevels},
//     };
//
// The names become the PNG file names, so they are unique, lower case, with
// hyphens. Registration runs before main(); the catalogue keeps the order of
// the names, not of the files.
#include <QImage>
#include <QString>
#include <vector>

namespace screens {

using RenderFunction = QImage (*)();

struct Screen {
    QString name;
    RenderFunction render;
};

// Adds a screen to the catalogue; a name given twice stops the program at
// start-up, so two files cannot silently draw into one picture.
struct Registration {
    Registration(const char* name, RenderFunction render);
};

// Every registered screen, sorted by name.
std::vector<Screen> allScreens();

}  // namespace screens
