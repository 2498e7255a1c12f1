#include "client/session/TraducaoTextosPlataforma.h"

#include "platform/ui/PlatformTexts.h"

using ui::PlatformTextGroup;

void TraduzTextosPlataforma()
{
    for (PlatformTextGroup g :
         {PlatformTextGroup::PrintFile, PlatformTextGroup::PrintDialogs, PlatformTextGroup::PrintReportTitle,
          PlatformTextGroup::PrintDesigner, PlatformTextGroup::PrintMargins, PlatformTextGroup::Colors,
          PlatformTextGroup::FillEffects, PlatformTextGroup::PrintStyles, PlatformTextGroup::PrintAutoText,
          PlatformTextGroup::PrintUnits, PlatformTextGroup::PrintProgress, PlatformTextGroup::Preview,
          PlatformTextGroup::PrintFormats, PlatformTextGroup::PageSetup, PlatformTextGroup::MonthsAndCompass,
          PlatformTextGroup::GridReportLink, PlatformTextGroup::ReportSaveLoad, PlatformTextGroup::Booleans,
          PlatformTextGroup::Chart})
        ui::usePortugueseTexts(g);
}

void TraduzTextosFiltro()
{
    ui::usePortugueseTexts(PlatformTextGroup::FilterOperators);
    ui::usePortugueseTexts(PlatformTextGroup::FilterDialog);
    ui::usePortugueseTexts(PlatformTextGroup::Grid);
    TraduzTextosPlataforma();
    ui::usePortugueseTexts(PlatformTextGroup::DateEditor);
    // Date editors already created take the new day and month names.
    ui::notifyPlatformTextsChanged();
    ui::usePortugueseTexts(PlatformTextGroup::TextEditorMenu);
    // Qt's own dialogs and menus (file, print, page set-up, preview, edit menus).
    ui::useQtPortugueseTranslations();
}
