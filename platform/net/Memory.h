#pragma once
// Keeps freed memory in the process for reuse instead of returning large
// blocks to the system at once. Data packets of megabytes are built, sent and
// dropped on every call; handing each block back and faulting fresh pages in
// again costs far more than the copies themselves (on virtual machines most
// of all). The server calls this at start; a client that moves large packets
// may do the same.
namespace net {
void keepFreedMemory();
// Gives the freed memory kept so far back to the system (the free pages of
// every thread's heap, not only the top of the main one). The server calls
// it after sessions have ended: what their threads and databases held would
// otherwise stay with the process for good.
void returnFreedMemory();
}
