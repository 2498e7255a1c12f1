#pragma once
// Spreadsheets read back by the distribution's python3-xlrd, for the export tests.
#include <QJsonObject>
#include <QList>
#include <QString>

// python3 with the xlrd module is there to read spreadsheets back.
bool xlrdAvailable();
// The workbook as xlrd reads it: {"sheets": [{"name", "nrows", "ncols", "rows": [[[ctype,
// value, format], ...], ...]}]}; with `pick`, only those rows, under "picked".
QJsonObject readXlsWithXlrd(const QString& path, const QList<int>& pick = {});
