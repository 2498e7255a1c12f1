// The Oracle date literals of DataPSql/DataHoraPSql run on the stand-in database and
// compare with stored dates as the dealership's database compares them.
#include <gtest/gtest.h>

#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "server/sql/SqlConnection.h"

namespace {

const QString kOracle = QStringLiteral("ORACLE");

class LiteraisDeData : public ::testing::Test {
protected:
    server::SqlConnection db;
    void SetUp() override
    {
        db.open(QStringLiteral(":memory:"));
        db.exec(QStringLiteral("create table DOC (COD integer primary key, DTA date)"));
        const double d = EncodeDate(2025, 3, 31);
        const QList<double> dates{
            d,                                      // 1: midnight, kept as an integer
            d + EncodeTime(0, 0, 30, 0),            // 2: half a minute past midnight
            d + EncodeTime(0, 1, 0, 0),             // 3: 00:01:00
            d + EncodeTime(23, 59, 0, 0),           // 4: 23:59:00
            d + EncodeTime(23, 59, 30, 0),          // 5: 23:59:30
            EncodeDate(2025, 4, 1),                 // 6: next day
            EncodeDate(2025, 2, 28),                // 7: day before the month's end
        };
        for (int i = 0; i < dates.size(); ++i)
            db.exec(QStringLiteral("insert into DOC values (?, ?)"), {i + 1, dates[i]});
    }
    QList<int> Codes(const QString& where)
    {
        QList<int> out;
        for (const QVariantList& r : db.query(QStringLiteral("select COD from DOC where ") + where + QStringLiteral(" order by COD")).rows)
            out << r[0].toInt();
        return out;
    }
};

}  // namespace

TEST_F(LiteraisDeData, TheLiteralIsTheSameDayNumberAndTypedAsADate)
{
    const TDateTime t = EncodeDate(2025, 3, 31) + EncodeTime(23, 59, 0, 0);
    const server::QueryResult r = db.query(QStringLiteral("select ") + DataPSql(kOracle, t) + QStringLiteral(" D, ") + DataHoraPSql(kOracle, t) +
                                   QStringLiteral(" DH from dual"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.columns[0].type, server::SqlType::Date);
    EXPECT_EQ(r.columns[1].type, server::SqlType::Date);
    EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), EncodeDate(2025, 3, 31));  // the time of day is dropped
    EXPECT_NEAR(r.rows[0][1].toDouble(), t, 1e-9);
}

TEST_F(LiteraisDeData, ComparisonsWithStoredDates)
{
    const TDateTime ini = EncodeDate(2025, 3, 1);
    const TDateTime fim = EncodeDate(2025, 3, 31);
    struct Case {
        QString where;
        QList<int> codes;
    } cases[] = {
        // equality with a midnight date stored as an integer
        {QStringLiteral("DTA = ") + DataPSql(kOracle, fim), {1}},
        // a date range ends at midnight of its last day, as in the database
        {QStringLiteral("DTA between ") + DataPSql(kOracle, ini) + QStringLiteral(" and ") + DataPSql(kOracle, fim), {1}},
        {QStringLiteral("DTA < ") + DataPSql(kOracle, fim), {7}},
        {QStringLiteral("DTA >= ") + DataPSql(kOracle, EncodeDate(2025, 4, 1)), {6}},
        {QStringLiteral("trunc(DTA) = ") + DataPSql(kOracle, fim), {1, 2, 3, 4, 5}},
        // the calculators' windows: from 00:01:00 of the first day to 23:59:00 of the last
        {QStringLiteral("DTA between ") + DataHoraPSql(kOracle, fim + EncodeTime(0, 1, 0, 0)) + QStringLiteral(" and ") +
             DataHoraPSql(kOracle, fim + EncodeTime(23, 59, 0, 0)),
         {3, 4}},
        {QStringLiteral("DTA > ") + DataHoraPSql(kOracle, fim + EncodeTime(23, 59, 0, 0)), {5, 6}},
        // date arithmetic on both sides
        {QStringLiteral("DTA + 1 = ") + DataPSql(kOracle, EncodeDate(2025, 4, 1)), {1}},
        {DataPSql(kOracle, fim) + QStringLiteral(" - DTA = 31"), {7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.where), c.codes) << c.where.toStdString();
}
