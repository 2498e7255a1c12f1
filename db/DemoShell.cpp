// The demo run on a given day: the parts closing of every dealership in the
// month before that day's month, so that the login's processing-date check
// lets every demo user in on that day (the processing month may be the month
// after the closing one while the database's clock has reached it). Written
// without random draws.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::runDay()
{
    if (opt_.today <= 0)
        return;
    const TDateTime mesAnterior = IncMonth(StartOfTheMonth(opt_.today), -1);
    exec(db_, QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1").arg(double(mesAnterior), 0, 'f', 0));
}

}  // namespace zeltdb
