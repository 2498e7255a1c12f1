#pragma once
// Keeps freed memory in the process for reuse instead of returning large
// blocks to the system at once. Data packets of megabytes are built, sent and
// dropped on every call; handing each block back and faulting fresh pages in
// again costs far more than the copies themselves (on virtual machines most
// of all). The server calls this at start; a client that moves large packets
// may do the same.
namespace net {
void keepFreedMemory();
// Gives the freed memory kept so far back to the system: the free pages
// inside every thread's heap and the free top of the main one (glibc keeps
// the free top of a thread's first heap). The server calls it after sessions
// have ended, whose threads and databases held a megabyte or more each.
void returnFreedMemory();
// Gives back the free top of the calling thread's heap, which
// returnFreedMemory() cannot reach (glibc trims a thread's heap only on a
// free, and only past the threshold keepFreedMemory() sets high): a session
// thread calls it as its session ends or goes idle.
void returnThreadFreedMemory();
}
