/*
 * Turns query results into short texts that a test can compare with a list of expected rows. The
 * script kFixture creates the tables and fills those without dates; FillDates runs after it, as
 * its inserts need those tables and users. Rows then walks a result and lets Cell write each value
 * by its column's type.
 */
#pragma once
// A small in-memory database with the tables the cases below query, and a text
// form of result rows that makes tables of expected rows easy to write.
#include "platform/data/DateTime.h"
#include "server/sql/OracleFormats.h"
#include "server/sql/SqlConnection.h"

#include <QStringList>
#include <cmath>
#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace sqltest {

// GER_USUARIO is created before MCC_FERIAS, which refers to it. MCC_PERIODO and MCC_FERIAS stay
// empty until FillDates, and MCC_REGRA_PECA gets no rows here.
inline const char* kFixture = R"SQL(
CREATE TABLE MCC_PERIODO (COD_PERIODO INTEGER PRIMARY KEY, DTA_INICIO DATE, DTA_FIM DATE);
CREATE TABLE GER_USUARIO (USUARIO INTEGER PRIMARY KEY, NOME VARCHAR2(40), LOGIN VARCHAR2(20), MARCA VARCHAR2(20));
CREATE TABLE MCC_FERIAS (USUARIO INTEGER REFERENCES GER_USUARIO(USUARIO), DTA_FERIAS_INI DATE, DTA_FERIAS_FIM DATE);
CREATE TABLE FAT_VENDEDOR (EMPRESA INTEGER, REVENDA INTEGER, VENDEDOR INTEGER, USUARIO INTEGER, NOME VARCHAR2(40),
                           PRIMARY KEY (EMPRESA, REVENDA, VENDEDOR));
CREATE TABLE GER_REVENDA (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, NOME_FANTASIA VARCHAR2(40),
                          CNPJ VARCHAR2(14), PCT_PIS NUMBER(7,2), MODELO_NFPECAS VARCHAR2(10),
                          EMPRESA_REVENDA_MATRIZ CHAR(1), PRIMARY KEY (EMPRESA, REVENDA));
CREATE TABLE MCC_REGRA_PECA (COD_REGRA INTEGER PRIMARY KEY, PER_COMISSAO NUMBER(7,2), TIPO_FAIXA VARCHAR2(1),
                             FAIXA1_INI NUMBER(15,2), DTA_VALIDADE DATE);
INSERT INTO GER_USUARIO VALUES (15, 'Ana', 'ana', '1,3'), (16, 'Bruno', 'bruno', NULL), (17, 'abc', 'c', '2');
INSERT INTO FAT_VENDEDOR VALUES (1, 1, 100, 15, 'ANA V'), (1, 1, 101, 16, 'BRUNO V');
INSERT INTO GER_REVENDA VALUES (1, 1, 'Matriz', '11222333000181', 1.65, 'M1', 'S'),
                               (1, 2, 'Filial', '11222333000262', 0.65, 'M2', 'N'),
                               (2, 1, 'Outra', '99888777000100', 2.00, 'X9', 'N');
)SQL";

// 01/03/2026 = 46082, 03/03/2026 = 46084, 10/03/2026 = 46091, 11/03/2026 = 46092.
inline void FillDates(server::SqlConnection& c) {
    // The period codes are primary keys, so a second call on the same database fails here.
    c.exec("insert into MCC_PERIODO values (1, ?, ?)", {EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 3)});
    c.exec("insert into MCC_PERIODO values (2, ?, ?)", {EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 11)});
    // User 15 gets two ranges and user 16 a single day, 06/01, that falls inside the first of
    // them; user 17 has none.
    c.exec("insert into MCC_FERIAS values (15, ?, ?)", {EncodeDate(2026, 1, 5), EncodeDate(2026, 1, 7)});
    c.exec("insert into MCC_FERIAS values (15, ?, ?)", {EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 2)});
    c.exec("insert into MCC_FERIAS values (16, ?, ?)", {EncodeDate(2026, 1, 6), EncodeDate(2026, 1, 6)});
}

inline QString Cell(const QVariant& v, server::SqlType type) {
    // Tested first, since a null variant can still carry a type and would convert to 0 or an empty
    // text.
    if (v.isNull())
        return QStringLiteral("NULL");
    if (type == server::SqlType::Date && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)) {
        const double d = v.toDouble();
        // A whole number is a day without a time: 46082 gives 01/03/2026, while 46082.5 gives
        // 01/03/2026 12:00:00.
        return server::oracle::formatDate(d, d == std::floor(d) ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
    }
    // Fifteen significant digits hide binary rounding noise, and trailing zeros go: 2.00 reads 2.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

inline QStringList Rows(const server::QueryResult& r) {
    QStringList out;
    for (const QVariantList& row : r.rows) {
        QStringList cells;
        // Cells and columns are paired by position, so the result needs a column entry for every
        // cell.
        for (int i = 0; i < row.size(); ++i)
            cells << Cell(row[i], r.columns[i].type);
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace sqltest
