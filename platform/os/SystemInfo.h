#pragma once
// What the program asks the system about itself and the station: memory
// counters and trimming, computer name, user name, local IP address.
#include <QString>

namespace os {

struct MemoryCounters {
    qint64 residentKb = 0;      // working set (VmRSS)
    qint64 peakResidentKb = 0;  // peak working set (VmHWM)
    qint64 virtualKb = 0;       // VmSize
};

// Reads /proc/self/status; false (counters 0) when it cannot be read.
bool readMemoryCounters(MemoryCounters& out);
// Parses a text in the format of /proc/self/status.
MemoryCounters parseProcStatus(const QByteArray& text);

// The process's working set in kilobytes, 0 when unknown.
qint64 usedMemoryKb();

// Gives freed heap memory back to the system. Never fails.
void trimMemory();

// The station's name (at most 128 characters).
QString computerName();
// The logged-in user's name (at most 128 characters); empty when unknown.
QString userName();
// The first non-loopback IPv4 address of an interface that is up, else
// "127.0.0.1".
QString localIP();

}  // namespace os
