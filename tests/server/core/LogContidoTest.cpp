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
                                                      "linha anterior; com esta, de 3 endereços distintos)"),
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

// Wrong passwords from many addresses, each with a new user name and its own
// count of failures: one kind, whatever varies, so a line a second; the line
// that counts the others says how many distinct users and addresses it
// stands for. Numbers alone are not addresses; a user's name may hold what
// looks like one, or quotes.
TEST(LogContido, WhateverVariesALineASecondSaysHowManyUsersAndAddressesItStandsFor)
{
    struct Caso {
        const char* nome;
        QStringList linhas;  // all within one second
        QString contagem;    // what the last line written ends with: it stands for all but the first
    };
    QStringList senhas, mesmoUsuario, semEndereco, nomesEstranhos;
    for (int i = 0; i < 1100; ++i)
        senhas << QStringLiteral("Login recusado (conexão): usuário \"%1\", endereço 127.3.%2.%3 (%4ª falha seguida deste endereço).")
                      .arg(QStringLiteral("ZELT%1X").arg(QString::number(i, 36)))
                      .arg(i / 250)
                      .arg(i % 250 + 1)
                      .arg(i % 7 + 1);
    for (int i = 0; i < 40; ++i)
        mesmoUsuario << QStringLiteral("Login recusado (ValidaSenhaUsuario): usuário \"ADMIN\", endereço fe80::%1 (1ª falha seguida).")
                            .arg(i % 10 + 1, 0, 16);
    for (int i = 0; i < 30; ++i)
        semEndereco << QStringLiteral("Sessão %1: transação desfeita após 30 s sem atividade.").arg(i + 1);
    for (const char* nome : {"a\"b", "10.0.0.1", "O'Hara, \"Jr\"", "10.0.0.1"})
        nomesEstranhos << QStringLiteral("Login recusado (conexão): usuário \"%1\", endereço 127.0.0.9 (1ª falha seguida deste endereço).")
                              .arg(QString::fromUtf8(nome));
    const Caso casos[] = {
        {"a new user from each address", senhas,
         QStringLiteral(" (e 1098 outra(s) desde a linha anterior; com esta, de 1099 usuários e 1099 endereços distintos)")},
        {"one user from ten addresses", mesmoUsuario,
         QStringLiteral(" (e 38 outra(s) desde a linha anterior; com esta, de 1 usuário e 10 endereços distintos)")},
        {"numbers only", semEndereco, QStringLiteral(" (e 28 outra(s) desde a linha anterior)")},
        {"names with quotes or an address in them", nomesEstranhos,
         QStringLiteral(" (e 2 outra(s) desde a linha anterior; com esta, de 2 usuários e 1 endereço distintos)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Registro r;
        for (const QString& linha : c.linhas)
            r.log.anota(linha);
        r.agora += server::LogContido::kIntervaloMs;
        r.log.solta();
        ASSERT_EQ(r.escritas.size(), 2) << r.escritas.join(u'\n').toStdString();
        EXPECT_EQ(r.escritas[0].toStdString(), c.linhas.first().toStdString());
        EXPECT_EQ(r.escritas[1].toStdString(), (c.linhas.last() + c.contagem).toStdString());
    }
}

}  // namespace
