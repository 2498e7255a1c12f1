// The user's skin. The skins are not part of this client yet: the login's
// call finds nothing to apply.
#include "client/general/udmGeral.h"

void TdmGeral::VerificaSkin() {}
