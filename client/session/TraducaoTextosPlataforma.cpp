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
        ui::UsePortugueseTexts(g);
}

void TraduzTextosFiltro()
{
    ui::UsePortugueseTexts(PlatformTextGroup::FilterOperators);
    ui::UsePortugueseTexts(PlatformTextGroup::FilterDialog);
    ui::UsePortugueseTexts(PlatformTextGroup::Grid);
    TraduzTextosPlataforma();
    ui::UsePortugueseTexts(PlatformTextGroup::DateEditor);
    // Date editors already created take the new day and month names.
    ui::NotifyPlatformTextsChanged();
    ui::UsePortugueseTexts(PlatformTextGroup::TextEditorMenu);
}
