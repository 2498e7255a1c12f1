#include "platform/net/Memory.h"

#include <malloc.h>

namespace net {

void keepFreedMemory()
{
    // Blocks up to 256 MB come from the heap (no private mapping per block),
    // and up to 1 GB of free heap top stays mapped.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void returnFreedMemory()
{
    malloc_trim(0);
}

}  // namespace net
