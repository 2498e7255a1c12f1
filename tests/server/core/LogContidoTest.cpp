// The operator's log under a flood: a line of each kind a second, the others
// counted, into the next line of the kind or, when none comes, into the last
// of them written a second on; kinds told apart by their text without its
// addresses and numbers, and no more of them kept than the bound.
#include "server/core/LogContido.h"

#include <gtest/gtest.h>

namespace {

struct Registro {
    qint64 agora = 0;
    QStringList escritas;
    server::LogContido log{[this] { return agora; }, [this](const QString& linha) { escritas << linha; }};
};

TEST(LogContido, ALineOfEachKindASecondAndTheOthersCounted)
{
    Registro r;
    struct Passo {
        qint64 em;
        const char* linha;  // nullptr: solta()
    };
    const Passo passos[] = {
        {0, "Conexão de 127.0.0.1 encerrada: nada recebido em 10 s."},
        {0, "Conexão de 10.0.0.2 encerrada: nada recebido em 10 s."},
        {500, "Conexão de fe80::1 encerrada: nada recebido em 10 s."},
        {500, "Login recusado de 127.0.0.1 (3ª falha)."},
        {900, nullptr},  // within the second: nothing told yet
        {1000, "Conexão de 10.0.0.3 encerrada: nada recebido em 10 s."},
        {1500, "Conexão de 10.0.0.4 encerrada: nada recebido em 10 s."},
        {1900, nullptr},
        {2000, nullptr},  // no line of the kind came: the last left out, told
        {2000, nullptr},
    };
    for (const Passo& p : passos) {
        r.agora = p.em;
        if (p.linha)
            r.log.anota(QString::fromUtf8(p.linha));
        else
            r.log.solta();
    }
    EXPECT_EQ(r.escritas, (QStringList{QStringLiteral("Conexão de 127.0.0.1 encerrada: nada recebido em 10 s."),
                                       QStringLiteral("Login recusado de 127.0.0.1 (3ª falha)."),
                                       QStringLiteral("Conexão de 10.0.0.3 encerrada: nada recebido em 10 s. (e 2 outra(s) desde a "
                                                      "linha anterior)"),
                                       QStringLiteral("Conexão de 10.0.0.4 encerrada: nada recebido em 10 s.")}));
}

// Kinds past the bound (a user name a line) share one: a line of it is
// written, the others counted, and at the end (solta with everything) told.
TEST(LogContido, KindsPastTheBoundShareOne)
{
    Registro r;
    constexpr int kLinhas = server::LogContido::kMaxTipos + 8;
    for (int i = 0; i < kLinhas; ++i)  // names without digits: each its own kind
        r.log.anota(QStringLiteral("Login recusado: usuário %1%2.").arg(QChar(u'G' + i / 20)).arg(QChar(u'G' + i % 20)));
    r.log.solta(true);
    ASSERT_EQ(r.escritas.size(), server::LogContido::kMaxTipos + 2);
    EXPECT_TRUE(r.escritas.last().endsWith(QStringLiteral(" (e 6 outra(s) desde a linha anterior)"))) << r.escritas.last().toStdString();
}

}  // namespace
