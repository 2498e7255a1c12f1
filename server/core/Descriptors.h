#pragma once
// What the application server may hold of the process's open files. Every
// connection is a descriptor, and a logged-in session holds its database
// files too: when silent peers take the last descriptors, a user's next
// statement cannot open its database ("unable to open database file"). So
// the server raises its open-files limit as far as the system lets it, keeps
// a reserve for the sessions, their database handles and the log, and sizes
// the connections without login from what is left.
#include <QString>

namespace server {

// Descriptors a logged-in session may hold: its connection, its two database
// connections (the client's and the server's bookkeeping) with the database
// file and its write-ahead log each, and one for a statement's temporary file.
constexpr int kDescriptorsPerSession = 6;
// The process's own: standard streams, the log, the listener and its wake-up,
// the database's shared-memory file, the redirect service's probe, and room
// for a connection being accepted while a place it takes is being closed.
constexpr int kFixedDescriptors = 64;

struct OpenFilesLimit {
    qint64 before = 0;  // the soft limit the process started with
    qint64 soft = 0;    // the limit in force now
    qint64 hard = 0;    // the most the system lets the process raise it to
};

// Raises the process's soft limit of open files to its hard limit (as far as
// the system allows) and answers both.
OpenFilesLimit raiseOpenFilesLimit();
// The soft limit in force.
qint64 openFilesLimit();

// How many of each the server holds at once within `limit` descriptors.
struct DescriptorPlan {
    qint64 limit = 0;
    int sessions = 0;   // logged-in sessions, each with its whole reserve
    int pending = 0;    // connections without login being served
    int waiting = 0;    // connections without login waiting for a place
    int refused = 0;    // refused connections read until they close
    qint64 needed = 0;  // the limit that would hold everything configured
    int wantedSessions = 0;  // as configured
    int wantedPending = 0;
    bool reduced() const { return limit < needed; }
};

// The sessions come first, each with its reserve; what is left after them
// and the process's own goes to connections without login, at least a
// quarter of the whole so a flood never leaves no room to log in. With no
// sessions (the redirect service) the connections get it all.
DescriptorPlan planDescriptors(qint64 limit, int maxSessions, int maxPending, int maxWaiting, int maxRefused);

// The start line's words for the plan: "até 1000 sessões e 1024 conexões sem
// login (arquivos abertos: 20000, elevado de 1024)"; the redirect service,
// which takes no login, "até 1024 conexões (...)".
QString describeDescriptors(const DescriptorPlan& plan, const OpenFilesLimit& limit, bool redirect);

}  // namespace server
