// The demo run on a given day: the parts closing of dealership 1 a month
// before that day's month and of dealership 2 two months before (the same gap
// as the fixed data), so that the login's processing-date check lets a user in
// on that day. Written without random draws.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::runDay()
{
    if (opt_.today <= 0)
        return;
    const TDateTime mes = StartOfTheMonth(opt_.today);
    exec(db_, QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1 where REVENDA = 1")
                  .arg(double(IncMonth(mes, -1)), 0, 'f', 0));
    exec(db_, QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1 where REVENDA <> 1")
                  .arg(double(IncMonth(mes, -2)), 0, 'f', 0));
}

}  // namespace zeltdb
