#pragma once
// Small datasets shared by the dataset tests.
#include "platform/data/ClientDataSet.h"
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace datasettest {

// EMPRESA integer, REVENDA integer, NOME string 20, VALOR float, DATA date-time.
inline void MakeSales(TClientDataSet& ds)
{
    ds.FieldDefs.Clear();
    ds.FieldDefs.Add("EMPRESA", ftInteger);
    ds.FieldDefs.Add("REVENDA", ftInteger);
    ds.FieldDefs.Add("NOME", ftString, 20);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.FieldDefs.Add("DATA", ftDateTime);
    ds.CreateDataSet();
}

inline void AddSale(TClientDataSet& ds, int empresa, int revenda, const QString& nome, double valor,
                    double data = 0)
{
    ds.Append();
    ds.FieldByName("EMPRESA").SetAsInteger(empresa);
    ds.FieldByName("REVENDA").SetAsInteger(revenda);
    ds.FieldByName("NOME").SetAsString(nome);
    ds.FieldByName("VALOR").SetAsFloat(valor);
    if (data != 0) ds.FieldByName("DATA").SetAsDateTime(data);
    ds.Post();
}

// The values of one field over the rows the cursor sees, in order.
inline QStringList Column(TClientDataSet& ds, const QString& field)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(field).AsString();
        ds.Next();
    }
    return out;
}

}  // namespace datasettest
