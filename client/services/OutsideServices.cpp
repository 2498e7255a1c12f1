#include "client/services/OutsideServices.h"

#include "client/services/FiStatus.h"
#include "client/services/FiVenda.h"
#include "client/services/Human_Sms.h"
#include "client/services/uIZeltOssGM.h"
#include "client/services/uIZeltSOBVW.h"

#include <mutex>

namespace services {

void registerOutsideServices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Human_Sms::registerDeclarations();
        FiStatus::registerDeclarations();
        FiVenda::registerDeclarations();
        uIZeltOssGM::registerDeclarations();
        uIZeltSOBVW::registerDeclarations();
    });
}

}  // namespace services
