#pragma once
// A field of a result or rule row read as the calculators read it: a column
// the row does not have, or a null, reads as 0 or as the empty text (and is
// not copied).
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

// Copies a field of `origem` into a field of `destino` when both exist and the
// source is not null.
inline void copiaCampo(TClientDataSet& destino, const char* campoDestino, const TClientDataSet& origem,
                       const char* campoOrigem)
{
    TField* d = destino.FindField(QString::fromLatin1(campoDestino));
    const TField* o = origem.FindField(QString::fromLatin1(campoOrigem));
    if (d && o && !o->IsNull())
        d->SetValue(o->Value());
}

}  // namespace commissions
