// The general data module's login support against the stand-in: the server's
// clock, the login variables, the password history, the wrong-password
// counter, the production mark and the server's password services.
#include "tests/client/general/GeralFixture.h"

#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"

namespace geral {
namespace {

// Runs dm's login methods against a database and checks what they return, the rows they leave and
// the dialogs they raise. Sql puts the rows of user 10 or of the company into a known state before
// a call, and Texto reads single values back after it. Time comes from gRelogio through Relogio,
// which plays the server's clock; the password history and the daily count of wrong passwords
// follow it and not the client's processing date. A dialog has to be queued in dialogos before the
// call that raises it.
TDateTime gRelogio = 0;
TDateTime Relogio()
{
    return gRelogio;
}

class Login : public Geral {
protected:
    void SetUp() override
    {
        gRelogio = EncodeDateTime(2026, 12, 10, 18, 0, 0, 0);
        SetClockSource(&Relogio);
    }
    void TearDown() override { SetClockSource(nullptr); }

    // ASSERT returns from this helper only: a failed statement marks the test as failed, but the
    // test body goes on with the next line.
    void Sql(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << conexao.GetMensagemErro().toStdString(); }
    // A null column is read as an empty string, which the checks on cleared counters rely on.
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
};

TEST_F(Login, ServerDateIsTheDatePartOfItsClock)
{
    // Both ends of the day and the hours around noon. The time must be cut off and not rounded: a
    // day counts as 1, so 18:00 is 0.75 and rounding would give 11 December.
    struct Caso {
        int hora, minuto;
    } casos[] = {{0, 0}, {11, 59}, {12, 0}, {18, 0}, {23, 59}};
    for (const Caso& c : casos) {
        gRelogio = EncodeDateTime(2026, 12, 10, c.hora, c.minuto, 0, 0);
        EXPECT_EQ(dm.DataBD(), EncodeDate(2026, 12, 10)) << c.hora << ":" << c.minuto;
    }
    gRelogio = EncodeDateTime(2026, 12, 10, 18, 30, 15, 0);
    // Unlike DataBD, this keeps the time of day, here down to the 15 seconds.
    EXPECT_EQ(dm.DataHoraBD(true, false), gRelogio);
}

TEST_F(Login, LoginVariablesComeFromTheSalespersonMechanicAndDealership)
{
    // With the old rows gone, the codes 77, 3 and 55 checked below can only come from the two
    // inserts that follow.
    Sql(QStringLiteral("delete from FAT_VENDEDOR where USUARIO = 10"));
    Sql(QStringLiteral("delete from OFI_MECANICO where USUARIO = 10"));
    Sql(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 1, 77, 10, 3)"));
    Sql(QStringLiteral("insert into OFI_MECANICO (EMPRESA, REVENDA, MECANICO, USUARIO) values (1, 1, 55, 10)"));
    Sql(QStringLiteral("update GER_REVENDA set TIPO_MARCA = 'V' where EMPRESA = 1 and REVENDA = 1"));
    // The starting values differ from the expected ones wherever the method has to write, X
    // against V and -1 against the codes. The extension and the mode must come back as they went
    // in.
    QString ramal = QStringLiteral("210"), modalidade = QStringLiteral("M"), tipoMarca = QStringLiteral("X");
    int vendedor = -1, departamento = -1, mecanico = -1;
    dm.AtualizaVarLogin(10, 1, 1, QStringLiteral("10.0.0.7"), ramal, modalidade, tipoMarca, vendedor, departamento, mecanico);
    EXPECT_EQ(vendedor, 77);
    EXPECT_EQ(departamento, 3);
    EXPECT_EQ(mecanico, 55);
    EXPECT_EQ(tipoMarca, QStringLiteral("V"));
    EXPECT_EQ(ramal, QStringLiteral("210"));
    EXPECT_EQ(modalidade, QStringLiteral("M"));
    EXPECT_EQ(Texto(QStringLiteral("select IP from GER_USUARIO where USUARIO = 10")), QStringLiteral("10.0.0.7"));

    // In the other dealership the user is neither salesperson nor mechanic.
    dm.AtualizaVarLogin(10, 1, 2, QStringLiteral("10.0.0.8"), ramal, modalidade, tipoMarca, vendedor, departamento, mecanico);
    // The variables still held 77, 3 and 55 from the first call, so the zeros show that a missing
    // row resets them and does not leave the codes of the other dealership behind.
    EXPECT_EQ(vendedor, 0);
    EXPECT_EQ(departamento, 0);
    EXPECT_EQ(mecanico, 0);
}

TEST_F(Login, OnlyTheNewestPasswordsOfTheHistoryCount)
{
    Sql(QStringLiteral("delete from GER_USUARIO_HISTORICO where USUARIO = 10"));
    EXPECT_TRUE(dm.VerificaUltimasSenhas(10, 3, QStringLiteral("A")));  // no history
    // By DTA_SENHA the history reads C in March, B in February and A in January, which is not the
    // order of the inserts.
    Sql(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values "
                       "(10, to_date('01/01/2026 10:00:00', 'dd/mm/yyyy hh24:mi:ss'), 'A')"));
    Sql(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values "
                       "(10, to_date('01/03/2026 10:00:00', 'dd/mm/yyyy hh24:mi:ss'), 'C')"));
    Sql(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values "
                       "(10, to_date('01/02/2026 10:00:00', 'dd/mm/yyyy hh24:mi:ss'), 'B')"));
    // With 2, the method looks at C and B, so A may be used again and B may not. With 3 it reaches
    // A and refuses it. With 0 it looks at none, and even the newest password passes.
    struct Caso {
        int quantas;
        const char* senha;
        bool aceita;
    } casos[] = {{2, "A", true}, {2, "B", false}, {2, "C", false}, {3, "A", false}, {0, "C", true}, {2, "D", true}};
    for (const Caso& c : casos)
        EXPECT_EQ(dm.VerificaUltimasSenhas(10, c.quantas, QString::fromLatin1(c.senha)), c.aceita) << c.quantas << c.senha;
}

TEST_F(Login, HistoryRowTakesTheServerClockAndKeepsThePasswordOutOfTheTrace)
{
    testsupport::TempDir exe;
    // The trace is read back from monitor.txt in this directory, so the directory is set before
    // the monitor is switched on.
    os::setExeDir(exe.path());
    conexao.SQLMonitor1.Active = true;
    Sql(QStringLiteral("delete from GER_USUARIO_HISTORICO where USUARIO = 10"));
    // The old row is dated June 2026, between the processing date of January 2025 and the server's
    // clock of December 2026. Only a new row stamped by the server's clock sorts after it.
    Sql(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values "
                       "(10, to_date('01/06/2026 10:00:00', 'dd/mm/yyyy hh24:mi:ss'), 'ANTIGA')"));
    // A processing date set back before the last change must not put the new
    // password behind the old one.
    cliente.apl.SetDataProcessamento(EncodeDate(2025, 1, 2));
    const QString senha = Cript(QStringLiteral("Nova#Senha1"));
    dm.GravaHistoricoSenha(10, senha);
    // The monitor stops before the checks, because VerificaUltimasSenhas is also given senha and
    // its statements must not count against GravaHistoricoSenha.
    conexao.SQLMonitor1.Active = false;
    os::setExeDir({});

    // Looking one password back finds the new one and no longer ANTIGA, so the new row is the
    // newest.
    EXPECT_FALSE(dm.VerificaUltimasSenhas(10, 1, senha));
    EXPECT_TRUE(dm.VerificaUltimasSenhas(10, 1, QStringLiteral("ANTIGA")));
    EXPECT_EQ(Texto(QStringLiteral("select TO_CHAR(DTA_SENHA, 'DD/MM/YYYY HH24:MI:SS') from GER_USUARIO_HISTORICO "
                                   "where USUARIO = 10 and SENHA <> 'ANTIGA'")),
              QStringLiteral("10/12/2026 18:00:00"));
    QFile trace(exe.file(QStringLiteral("monitor.txt")));
    // A file that cannot be opened counts as an empty trace; the list kept in memory is checked
    // separately below.
    const QString escrito = trace.open(QIODevice::ReadOnly) ? QString::fromLatin1(trace.readAll()) : QString();
    EXPECT_FALSE(escrito.contains(senha));
    EXPECT_FALSE(conexao.SQLMonitor1.TraceList.join(u'\n').contains(senha));
}

TEST_F(Login, WrongPasswordsLockAtTheDailyLimitAndANewServerDayStartsOver)
{
    // Lock, address, date and counter are all cleared, so that the first mistake below counts as
    // number 1.
    Sql(QStringLiteral("update GER_USUARIO set BLOQUEADO = 'N', IP_BLOQUEIO = null, DTA_DIGITACAO_SENHA_ERRADA = null, "
                       "NRO_DIGITACAO_SENHA_ERRADA = null where USUARIO = 10"));
    cliente.apl.SetIP(QStringLiteral("10.1.1.9"));
    // Both lambdas query the row again on each call, so they show what the last GravaSenhaErrada
    // stored.
    const auto contagem = [&] { return Texto(QStringLiteral("select NRO_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 10")); };
    const auto bloqueado = [&] { return Texto(QStringLiteral("select BLOQUEADO from GER_USUARIO where USUARIO = 10")); };

    // The limit is 3, so the first mistake leaves 3 - 1 = 2 attempts.
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida.\r\nUsuário ainda possui [2] tentativas antes do bloqueio do sistema."), mrOk);
    EXPECT_TRUE(dm.GravaSenhaErrada(10, 3, QStringLiteral("S")));
    EXPECT_EQ(contagem(), QStringLiteral("1"));
    // The processing date is the user's to choose; the count follows the server's day.
    cliente.apl.SetDataProcessamento(EncodeDate(2026, 12, 11));
    // If the count followed the processing date, 11 December would start it over and the message
    // would say [2] again.
    dialogos.expectMessage(QStringLiteral("Usuário ainda possui [1] tentativas"), mrOk);
    EXPECT_TRUE(dm.GravaSenhaErrada(10, 3, QStringLiteral("S")));
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida.\r\nUsuário ultrapassou o limite diário de [3] senhas erradas e será "
                                          "bloqueado. \r\nFavor entrar em contato com o Administrador do Sistema para desbloqueio."),
                           mrOk);
    // The third mistake reaches the limit. False tells the caller that the user is now locked; the
    // row keeps the count, the lock and the address of the client that caused it.
    EXPECT_FALSE(dm.GravaSenhaErrada(10, 3, QStringLiteral("S")));
    EXPECT_EQ(contagem(), QStringLiteral("3"));
    EXPECT_EQ(bloqueado(), QStringLiteral("S"));
    EXPECT_EQ(Texto(QStringLiteral("select IP_BLOQUEIO from GER_USUARIO where USUARIO = 10")), QStringLiteral("10.1.1.9"));

    // The server's own day changes now: the count goes from 3 back to 1, which again leaves 2
    // attempts, and the stored date moves along with it.
    gRelogio = EncodeDateTime(2026, 12, 11, 8, 0, 0, 0);
    dialogos.expectMessage(QStringLiteral("[2] tentativas"), mrOk);
    EXPECT_TRUE(dm.GravaSenhaErrada(10, 3, QStringLiteral("S")));
    EXPECT_EQ(contagem(), QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("select TO_CHAR(DTA_DIGITACAO_SENHA_ERRADA, 'DD/MM/YYYY') from GER_USUARIO where USUARIO = 10")),
              QStringLiteral("11/12/2026"));

    // Clears the count together with its date; both columns are null afterwards.
    dm.InicializaContagemSenha(10);
    EXPECT_EQ(contagem(), QString());
    EXPECT_EQ(Texto(QStringLiteral("select DTA_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 10")), QString());
}

TEST_F(Login, WithoutPasswordControlAWrongPasswordIsOnlyShown)
{
    Sql(QStringLiteral("update GER_USUARIO set NRO_DIGITACAO_SENHA_ERRADA = null where USUARIO = 10"));
    // Counting needs both the flag S and a limit above zero. Flag N with limit 3 and flag S with
    // limit 0 each give the short message, return true and leave the counter null.
    for (const auto& [limite, controle] : {std::pair{3, "N"}, std::pair{0, "S"}}) {
        dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
        EXPECT_TRUE(dm.GravaSenhaErrada(10, limite, QString::fromLatin1(controle)));
    }
    EXPECT_EQ(Texto(QStringLiteral("select NRO_DIGITACAO_SENHA_ERRADA from GER_USUARIO where USUARIO = 10")), QString());
}

TEST_F(Login, ProductionMarkIsStoredKeptAndChangesWithTheDatabaseUser)
{
    // A null mark makes the first call store one and answer true; later calls compare with what is
    // stored.
    Sql(QStringLiteral("update GER_EMPRESA set BASE_PRODUCAO = null where EMPRESA = 1"));
    cliente.apl.SetUsuarioOracle(QStringLiteral("zelt"));
    // Database and user are joined by a hyphen and put in upper case before Cript, so the mark
    // ends in -ZELT before it is encrypted, however the user name was typed.
    const QString marca = Cript((cliente.apl.DataBase() + QStringLiteral("-zelt")).toUpper());
    EXPECT_TRUE(dm.EhBaseDeProducao());
    EXPECT_EQ(Texto(QStringLiteral("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1")), marca);
    EXPECT_TRUE(dm.EhBaseDeProducao());
    cliente.apl.SetUsuarioOracle(QStringLiteral("copia"));
    // For this user the text would end in -COPIA, which does not match. The answer is false, and
    // the stored mark must not be replaced, or the copy would pass as production at the next call.
    EXPECT_FALSE(dm.EhBaseDeProducao());
    EXPECT_EQ(Texto(QStringLiteral("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1")), marca);
}

TEST_F(Login, ServerComparesThePasswordAndCountsValidityDays)
{
    const QString senha = Cript(QStringLiteral("Segredo#1"));
    // The column holds the Cript form and the method is given the same form, so two encrypted
    // texts are compared.
    Sql(QStringLiteral("update GER_USUARIO set SENHA = '%1', BLOQUEADO = 'N' where USUARIO = 10").arg(senha));
    EXPECT_TRUE(dm.ValidaSenhaUsuario(10, senha));
    EXPECT_FALSE(dm.ValidaSenhaUsuario(10, Cript(QStringLiteral("Outra#1"))));
    // An empty password and an unknown user simply give false; the caller gets no exception to
    // handle.
    EXPECT_FALSE(dm.ValidaSenhaUsuario(10, QString()));
    EXPECT_FALSE(dm.ValidaSenhaUsuario(99999, senha));
    // The right password is not enough: the lock alone turns the answer to false.
    Sql(QStringLiteral("update GER_USUARIO set BLOQUEADO = 'S' where USUARIO = 10"));
    EXPECT_FALSE(dm.ValidaSenhaUsuario(10, senha));

    // From 10 December, 21 days lead to the 31st and the other 9 to 9 January 2027; the time 8:30
    // is kept. Zero days give the starting date back.
    EXPECT_EQ(dm.CalculaDataValidade(1, 1, 30, EncodeDateTime(2026, 12, 10, 8, 30, 0, 0)), EncodeDateTime(2027, 1, 9, 8, 30, 0, 0));
    EXPECT_EQ(dm.CalculaDataValidade(1, 1, 0, EncodeDate(2026, 2, 28)), EncodeDate(2026, 2, 28));
}

}  // namespace
}  // namespace geral
