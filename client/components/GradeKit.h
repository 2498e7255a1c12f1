#pragma once
// The kit's grid types under the unqualified names the grid units and their
// tests use. Included by sources and test fixtures, never by a library header.
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridTypes.h"

using ui::GridChartKind;
using ui::GridChartOptions;
using ui::GridColumn;
using ui::GridGroupFooterMode;
using ui::GridLevel;
using ui::GridModel;
using ui::GridStyles;
using ui::GridSummaryItem;
using ui::GridSummaryKind;
using ui::GridValueKind;
using ui::GridWidget;
