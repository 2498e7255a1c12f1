// What the application server holds of its open-files limit: the sessions
// with their whole reserve first, the connections without login from what
// is left, never more than the limit, and all that is configured when the
// limit holds it.
#include "server/core/Descriptors.h"

#include <gtest/gtest.h>

namespace {

TEST(Descriptors, TheSessionsReserveComesFirstAndTheWholeStaysWithinTheLimit)
{
    struct Caso {
        qint64 limite;
        int sessoes;   // as planned
        int semLogin;  // connections without login served at once
    };
    // Configured: 1,000 sessions, 1,024 without login, 1,024 waiting, 256 refused.
    const Caso casos[] = {
        {20000, 1000, 1024},  // all of it
        {8368, 1000, 1024},   // exactly all of it
        {8000, 992, 868},     // a little short: a quarter goes to connections without login
        {1024, 120, 105},     // a common service default
        {256, 24, 21},
        {64, 1, 1},           // nothing left: one of each all the same
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.limite);
        const server::DescriptorPlan p = server::planDescriptors(c.limite, 1000, 1024, 1024, 256);
        EXPECT_EQ(p.sessions, c.sessoes);
        EXPECT_EQ(p.pending, c.semLogin);
        EXPECT_EQ(p.needed, 8368);
        EXPECT_EQ(p.reduced(), c.limite < 8368);
        if (c.limite > server::kFixedDescriptors) {
            EXPECT_LE(server::kFixedDescriptors + qint64(p.sessions) * server::kDescriptorsPerSession + p.pending + p.waiting + p.refused,
                      c.limite);
        }
    }
}

// The redirect service holds no session: its connections get what the
// process leaves, and the start line asks only for what they need.
TEST(Descriptors, TheRedirectServicePlansNoSessions)
{
    struct Caso {
        qint64 limite;
        int conexoes;
        const char* linha;
    };
    const Caso casos[] = {
        {1024, 420, "até 420 conexões (arquivos abertos: 1024, o máximo que o sistema permite; para 1024 conexões dê ao serviço "
                    "2368 ou mais, veja docs/APPSERVER.md)"},
        {4096, 1024, "até 1024 conexões (arquivos abertos: 4096)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.limite);
        const server::DescriptorPlan p = server::planDescriptors(c.limite, 0, 1024, 1024, 256);
        EXPECT_EQ(p.sessions, 0);
        EXPECT_EQ(p.pending, c.conexoes);
        EXPECT_LE(server::kFixedDescriptors + p.pending + p.waiting + p.refused, c.limite);
        EXPECT_EQ(server::describeDescriptors(p, {c.limite, c.limite, c.limite}, true).toStdString(), c.linha);
    }
}

}  // namespace
