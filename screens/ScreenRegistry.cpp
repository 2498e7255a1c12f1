#include "screens/ScreenRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace screens {

namespace {

// A function-local list: registrations in other files run during static
// initialisation, in no defined order, so the list must exist on first use.
std::vector<Screen>& catalogue()
{
    static std::vector<Screen> list;
    return list;
}

}  // namespace

Registration::Registration(const char* name, RenderFunction render)
{
    const QString n = QString::fromUtf8(name);
    for (const Screen& s : catalogue())
        if (s.name == n) {
            std::fprintf(stderr, "screens: \"%s\" is registered twice\n", name);
            std::abort();
        }
    catalogue().push_back({n, render});
}

std::vector<Screen> allScreens()
{
    std::vector<Screen> list = catalogue();
    std::sort(list.begin(), list.end(), [](const Screen& a, const Screen& b) { return a.name < b.name; });
    return list;
}

}  // namespace screens
