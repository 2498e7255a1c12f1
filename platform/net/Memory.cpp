#include "platform/net/Memory.h"

#include <malloc.h>
#include <mutex>

namespace net {

namespace {
// glibc's own threshold until keepFreedMemory() raises it.
int g_trimThreshold = 128 * 1024;
std::mutex g_threshold;
}  // namespace

void keepFreedMemory()
{
    // Blocks up to 16 MB come from the heap (no private mapping per block),
    // and up to 1 GB of free heap top stays mapped. Larger ones (an answer of
    // tens of MB, its texts and copies) are mapped on their own and go back to
    // the system when freed.
    std::lock_guard lock(g_threshold);
    g_trimThreshold = 1024 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, g_trimThreshold);
}

void returnFreedMemory()
{
    malloc_trim(0);
}

void returnThreadFreedMemory()
{
    // A block of 64 KB or more freed on this thread makes glibc trim its
    // heap's top down to the threshold: for that one free the threshold is
    // low. (Other threads that free meanwhile trim theirs too, which costs
    // them only pages.) The block is below every mapping threshold, so it
    // comes from this thread's heap. It is kept in a volatile pointer: a
    // malloc freed unused is otherwise dropped by the compiler, and with it
    // the trim.
    std::lock_guard lock(g_threshold);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    void* volatile block = malloc(96 * 1024);
    free(block);
    mallopt(M_TRIM_THRESHOLD, g_trimThreshold);
}

}  // namespace net
