#pragma once
// The period the end-to-end commission tests walk: March 2025 of dealership
// 1.1 on the demo database.
#include <QList>
#include <QString>

#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"

namespace e2e {

// Marks the schemes of dealership 1.1 in the scheme list and unmarks the others.
inline void marcaRevenda11(TClientDataSet& formulas)
{
    for (formulas.First(); !formulas.Eof(); formulas.Next()) {
        const bool marca = formulas.FieldByName(QStringLiteral("EMPRESA")).AsInteger() == 1 &&
                           formulas.FieldByName(QStringLiteral("REVENDA")).AsInteger() == 1;
        formulas.Edit();
        formulas.FieldByName(QStringLiteral("EXECUTA")).SetAsString(marca ? QStringLiteral("S") : QStringLiteral("N"));
        formulas.Post();
    }
}

// The rows of every paid table of dealership 1.1 in March 2025: scheme
// markers, summaries, rule rows, then vehicle, parts, workshop and counter
// documents.
inline QList<int> pagosRevenda11(TdmConexao& con)
{
    QList<int> n;
    for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                          "MCC_VEICULOS_PERIODO", "MCC_PECAS_PERIODO", "MCC_OFICINA_PERIODO", "MCC_BOQUETA_PERIODO"})
        n << con.ExecutaSQLInteger(QStringLiteral("select count(*) from %1 where COD_PERIODO = 202503 "
                                                  "and EMPRESA = 1 and REVENDA = 1")
                                       .arg(QString::fromLatin1(t)));
    return n;
}

// Rows of `cds` of dealership 1.1 (every row, whatever display filter).
inline int linhasRevenda11(TClientDataSet& cds)
{
    if (!cds.Active())
        return 0;
    TClientDataSet c;
    c.CloneCursor(cds, true);
    int n = 0;
    for (c.First(); !c.Eof(); c.Next())
        n += c.FieldByName(QStringLiteral("EMPRESA")).AsInteger() == 1 &&
             c.FieldByName(QStringLiteral("REVENDA")).AsInteger() == 1;
    return n;
}

}  // namespace e2e
