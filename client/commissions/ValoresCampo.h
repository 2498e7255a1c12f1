#pragma once
// A field of a result or rule row read as the calculators read it: a column
// the row does not have, or a null, reads as 0 or as the empty text.
#include <QString>

#include "platform/data/ClientDataSet.h"

namespace commissions {

inline double numeroCampo(const TClientDataSet& cds, const QString& campo)
{
    const TField* f = cds.FindField(campo);
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

inline QString textoCampo(const TClientDataSet& cds, const QString& campo)
{
    const TField* f = cds.FindField(campo);
    return f ? f->AsString() : QString();
}

inline int inteiroCampo(const TClientDataSet& cds, const QString& campo)
{
    const TField* f = cds.FindField(campo);
    return !f || f->IsNull() ? 0 : f->AsInteger();
}

}  // namespace commissions
