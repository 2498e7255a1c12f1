/*
 * Reads and raises the process's open-files limit, then splits the resulting number of descriptors
 * between logged-in sessions and connections without login. The plan keeps the configured counts
 * when they fit and shrinks them otherwise. The text builder takes both the plan and the limits,
 * so the limit is raised first, the plan made from it, and the line written last.
 */
#include "server/core/Descriptors.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace server {

namespace {

qint64 asLimit(rlim_t value)
{
    constexpr qint64 most = std::numeric_limits<int>::max();
    // Compared while still unsigned, so a huge value becomes INT_MAX instead of turning negative
    // in the cast.
    return value == RLIM_INFINITY || value > rlim_t(most) ? most : qint64(value);
}

}  // namespace

qint64 openFilesLimit()
{
    rlimit r{};
    return ::getrlimit(RLIMIT_NOFILE, &r) == 0 ? asLimit(r.rlim_cur) : 1024;
}

OpenFilesLimit raiseOpenFilesLimit()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0)
        return {1024, 1024, 1024};
    // Soft starts equal to before and changes only if the raise succeeds, so a refused raise
    // reports the old limit.
    OpenFilesLimit l{asLimit(r.rlim_cur), asLimit(r.rlim_cur), asLimit(r.rlim_max)};
    if (r.rlim_cur != r.rlim_max) {
        rlimit raised = r;
        raised.rlim_cur = r.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            l.soft = l.hard;
    }
    return l;
}

DescriptorPlan planDescriptors(qint64 limit, int maxSessions, int maxPending, int maxWaiting, int maxRefused)
{
    DescriptorPlan p{limit, maxSessions, maxPending, maxWaiting, maxRefused, 0, maxSessions, maxPending};
    const qint64 preLogin = qint64(maxPending) + maxWaiting + maxRefused;
    const qint64 sessions = qint64(maxSessions) * kDescriptorsPerSession;
    // Must be set before reduced() is asked, which compares it with the limit.
    p.needed = kFixedDescriptors + sessions + preLogin;
    if (!p.reduced())
        return p;
    const qint64 usable = std::max<qint64>(0, limit - kFixedDescriptors);
    // With limit 1024, 1000 sessions and large connection maxima, usable is 960 and the sessions
    // would want 6000, so pre is the quarter, 240. That leaves 720 / 6 = 120 sessions, then 30
    // refused, 105 waiting and 105 pending.
    const qint64 pre = std::min(preLogin, std::max(usable - sessions, usable / 4));
    // The redirect service holds no session: it plans for none.
    p.sessions = maxSessions == 0 ? 0 : int(std::clamp<qint64>((usable - pre) / kDescriptorsPerSession, 1, maxSessions));
    // Of the connections without login, an eighth may linger refused, half
    // of the rest wait for a place and the others are served.
    p.refused = int(std::clamp<qint64>(pre / 8, 1, maxRefused));
    p.waiting = int(std::clamp<qint64>((pre - p.refused) / 2, 1, maxWaiting));
    p.pending = int(std::clamp<qint64>(pre - p.refused - p.waiting, 1, maxPending));
    return p;
}

QString describeDescriptors(const DescriptorPlan& plan, const OpenFilesLimit& limit, bool redirect)
{
    QString files = QStringLiteral("arquivos abertos: %1").arg(plan.limit);
    if (limit.soft > limit.before)
        files += QStringLiteral(", elevado de %1").arg(limit.before);
    if (plan.reduced()) {
        const QString wanted = redirect ? QStringLiteral("%1 conexões").arg(plan.wantedPending)
                                        : QStringLiteral("%1 sessões e %2 conexões sem login").arg(plan.wantedSessions).arg(plan.wantedPending);
        // The two strings fill %1 and %2 in one pass, leaving %3 for the needed limit.
        files += QStringLiteral("%1; para %2 dê ao serviço %3 ou mais, veja docs/APPSERVER.md")
                     .arg(plan.limit >= limit.hard ? QStringLiteral(", o máximo que o sistema permite") : QString(), wanted)
                     .arg(plan.needed);
    }
    if (redirect)
        return QStringLiteral("até %1 conexões (%2)").arg(plan.pending).arg(files);
    return QStringLiteral("até %1 sessões e %2 conexões sem login (%3)").arg(plan.sessions).arg(plan.pending).arg(files);
}

}  // namespace server
