#pragma once
// A click on a column's caption in the grid's header, where the user clicks
// to sort (below the band captions, above the filter row).
#include <gtest/gtest.h>

#include "platform/ui/Grid.h"
#include "tests/support/Mouse.h"

namespace testsupport {

// Space the header gives its caption row beyond the font's height.
constexpr int kFolgaLegendaCabecalho = 8;

inline void clicaCabecalho(ui::GridWidget* grade, const QString& campo)
{
    const int coluna = grade->model()->columnOfField(campo);
    ASSERT_GE(coluna, 0) << campo.toStdString() << " is not a visible column";
    ui::GridHeader* cabecalho = grade->header();
    const int x = cabecalho->sectionViewportPosition(coluna) + cabecalho->sectionSize(coluna) / 2;
    const int y = cabecalho->bandHeight() + (cabecalho->fontMetrics().height() + kFolgaLegendaCabecalho) / 2;
    clicaMouse(cabecalho->viewport(), QPoint(x, y));
}

}  // namespace testsupport
