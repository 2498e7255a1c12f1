#pragma once
// Demo screens of the grids, for looking at them: a grouped configurable grid
// with its button panel, the selection grid with two frozen columns, and the
// first page of a grid's print preview.
#include <QString>

namespace components {

// Each renders to a PNG; false when it could not be written.
bool RenderGradePainel(const QString& pngPath);
bool RenderGradeSelecao(const QString& pngPath);
bool RenderPreviewImpressao(const QString& pngPath);

}  // namespace components
