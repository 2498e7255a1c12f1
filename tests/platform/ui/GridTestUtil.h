#pragma once
// Shared helpers of the grid and export tests.
#include <QJsonObject>
#include <QList>
#include <QString>

// python3 with the xlrd module is there to read spreadsheets back.
bool xlrdAvailable();
// The workbook as xlrd reads it: {"sheets": [{"name", "nrows", "ncols", "rows": [[[ctype,
// value, format], ...], ...]}]}; with `pick`, only those rows, under "picked".
QJsonObject readXlsWithXlrd(const QString& path, const QList<int>& pick = {});

#include "platform/ui/GridModel.h"
#include <QStandardItemModel>
#include <QVariantList>

// An in-memory source: columns named after fields, rows of typed values.
std::unique_ptr<QStandardItemModel> gridMakeSource(const QStringList& fields, const QList<QVariantList>& rows);
ui::GridColumn gridCol(const QString& field, const QString& caption, const QString& format = {}, int band = -1);
// Texts of the display rows: data rows as "a|b|c" of visible columns, group rows
// as "[caption : value]", group footers as "{...}", detail rows indented by ">".
QStringList gridShown(const ui::GridModel& m);
