#include "platform/net/Memory.h"

#include <malloc.h>

namespace net {

void keepFreedMemory()
{
    // Blocks up to 16 MB come from the heap (no private mapping per block),
    // and up to 1 GB of free heap top stays mapped. Larger ones (an answer of
    // tens of MB, its texts and copies) are mapped on their own and go back to
    // the system when freed: the free top of a session thread's heap is never
    // given back while the process runs, so a block of that size left there
    // would stay with the process after its session ended.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

void returnFreedMemory()
{
    malloc_trim(0);
}

}  // namespace net
