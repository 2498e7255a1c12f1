#pragma once
// The string list with search, loading and conversion operations, and the list of
// 64-bit integers with search and sort, that several parts of the program pass around.
#include "platform/data/Exceptions.h"
#include <QString>

class TClientDataSet;
#include <QStringList>
#include <vector>

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A string list; entries are compared exactly (letter case counts).
class TStringLista : public QStringList {
public:
    using QStringList::QStringList;

    // The first index whose entry is `PString`; false and -1 when none is.
    bool Encontra(const QString& PString, int& PIndex) const;

    // Each entry is a range "first-second" (blanks left out, a further "-" ends the
    // second part): the first index where either part is `PString`; false and -1 otherwise.
    bool EncontraGrupo(const QString& PString, int& PIndex) const;

    // The distinct texts of field number `PCampo` (from 0), in record order: the
    // first record's text as it is (an empty dataset gives one empty entry), every
    // later text when it is not yet in the list. A field number outside the dataset's
    // fields leaves the list empty. The dataset's cursor ends after its last record.
    void CarregaQuery(TClientDataSet& PQuery, int PCampo);
    void CarregaDataSet(TClientDataSet& PDataSet, int PCampo);

    // The texts of field `PCampo1` laid out in rows by the groups of field `PCampo2`
    // (its distinct texts, as by CarregaQuery): the first group's records give one
    // entry each (empty texts skipped); every further group's records append
    // `Separador` and their text to entries 0, 1, 2 ... in record order, adding an
    // entry when the group has more records than there are entries.
    void CarregaQueryGrupo(TClientDataSet& PQuery, int PCampo1, int PCampo2, const QString& Separador);

    // Pairs of periods. "Diario": one entry per day from `PData1` to `PData2` (dates in
    // the session's format), the day, "- " and the matching day counted from `PData3`.
    // Any other period: year-month texts from `PData1` and `PData3`, month by month,
    // while the first is not after `PData2`.
    void CarregaDatasGrupo(const QString& PData1, const QString& PData2, const QString& PData3,
                           const QString& PPeriodo);

    // Every entry to display form "MM/YYYY", each side of a "-" on its own.
    void ConvAmPMa();

    // The items of a comma-separated text, double quotes removed and trimmed; the last
    // item counts too, so an empty text gives one empty entry.
    void CarregaDeStringVirgula(const QString& PString);

    // Ascending by whole-number value. An entry that is not a whole number stops the
    // sort where it is, leaving the list partly sorted, without error.
    void SortInt();
};

// A list of 64-bit integers.
class TIntList {
public:
    TIntList() = default;

    void Add(qint64 PValor);
    int Count() const { return VCount; }
    qint64 GetInts(int PPosicao) const;                 // EListError outside the list
    void SetInts(int PPosicao, qint64 PValor);          // nothing outside the list
    qint64 Ints(int PPosicao) const { return GetInts(PPosicao); }
    bool Find(qint64 PValor, int& PPosicao) const;      // first position; false and 0 when absent
    qint64 Delete(int PPosicao);                        // the removed value; EListError outside
    void Sort();
    void Clear();

private:
    int VCount = 0;
    std::vector<qint64> Lista;
};
