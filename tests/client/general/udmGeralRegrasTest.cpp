// The general data module's business lookups and rules against the stand-in
// on the demo database: transactions a user may invoice, recon terms,
// warranty work completion, the stock-classification check, the date check
// of a picker, the e-commerce marks, the server's calendar and links and the
// entry-invoice validation.
#include "tests/client/general/GeralFixture.h"

#include <QLineEdit>

#include "client/components/DBGridVKR.h"
#include "client/components/TDatePicker.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uDlgFrontend.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/DataLinks.h"

namespace geral {
namespace {

// Fixture for the rule tests, built on Geral. A test first shapes the demo rows through Executa or
// Permite, queues the dialogs it expects, calls the module dm, then checks the answer, the dialogs
// asked and the server calls recorded in gravacao. Dialogs must be queued before the call that
// opens them, and a pending() of 0 at the end shows that each queued one was used.
class Regras : public Geral {
protected:
    // An ASSERT in a helper leaves only the helper, so after a refused statement the test still
    // runs on with the old rows. The engine's message in the output tells that cause apart from
    // the failures that follow it.
    void Executa(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << conexao.GetMensagemErro().toStdString(); }
    // User 1 invoices only the listed transactions (own list).
    void Permite(const QString& lista) { Executa(QStringLiteral("update GER_USUARIO set TRANSACOES_EMITIR_NOTA = '%1' where USUARIO = 1").arg(lista)); }
};

TEST_F(Regras, AllowedTransactionsBecomeAnInConditionOnTheNamedColumn)
{
    // The two blanks between the codes matter: split naively they give an empty third code, yet
    // the expected condition holds just '51' and '52'.
    Permite(QStringLiteral("51  52"));
    // The last argument decides the prefix. With false the text is the bare condition, with true
    // it starts with " and " so that it can be added to a where clause already begun.
    EXPECT_EQ(dm.TransacoesPermitidasGrupoUsuario(1, QStringLiteral("CAMPO"), false), QStringLiteral(" CAMPO in ('51','52')"));
    EXPECT_EQ(dm.TransacoesPermitidasGrupoUsuario(1, QStringLiteral("NF.TIPO_TRANSACAO"), true),
              QStringLiteral(" and NF.TIPO_TRANSACAO in ('51','52')"));
    // User 0 gets an empty text even with the prefix asked for. A lone " and " would break the
    // statement it is added to.
    EXPECT_EQ(dm.TransacoesPermitidasGrupoUsuario(0, QStringLiteral("CAMPO"), true), QString());
    // The column goes into the statement as written: only a plain name.
    EXPECT_THROW(dm.TransacoesPermitidasGrupoUsuario(1, QStringLiteral("1=1) or (CAMPO"), false), Exception);
}

TEST_F(Regras, AUserWithoutAListOfItsOwnTakesTheGroupsList)
{
    // The user's own list has to be null for the group's list to count, and group 1 allows V01 and
    // V02. V02 therefore passes below and V03 does not.
    Executa(QStringLiteral("update GER_USUARIO set TRANSACOES_EMITIR_NOTA = null, GRUPO = 1 where USUARIO = 1"));
    EXPECT_EQ(dm.TransacoesPermitidasGrupoUsuario(1, QStringLiteral("T"), false), QStringLiteral(" T in ('V01','V02')"));
    EXPECT_TRUE(dm.ValidaTransacaoGrupoUsuario(1, QStringLiteral("V02"), false, {}));
    EXPECT_FALSE(dm.ValidaTransacaoGrupoUsuario(1, QStringLiteral("V03"), false, {}));
    // Without a list anywhere every transaction is allowed.
    Executa(QStringLiteral("update GER_USUARIO set GRUPO = 0 where USUARIO = 1"));
    // Group 0 leaves no list at either level. The check and the condition have to agree here: the
    // check accepts V03 and the condition is empty, so a query built with it filters nothing.
    EXPECT_TRUE(dm.ValidaTransacaoGrupoUsuario(1, QStringLiteral("V03"), false, {}));
    EXPECT_EQ(dm.TransacoesPermitidasGrupoUsuario(1, QStringLiteral("T"), false), QString());
}

TEST_F(Regras, TransactionsAreMatchedAsWholeCodes)
{
    // Several codes may be asked at once, separated by one blank, and all of them must be on the
    // list: "51 99" fails because of 99 alone. Leading and trailing blanks are ignored, while an
    // inner double blank counts as an empty code and is refused. An empty request, user 0 and a
    // user without a row are accepted.
    Permite(QStringLiteral("51"));
    const struct {
        int usuario;
        const char* pedidas;
        bool esperado;
    } casos[] = {
        {1, "51", true},      {1, "51 99", false}, {1, "5", false},  // "5" is part of "51", not an allowed code
        {1, "1", false},      {1, "51  51", false},                  // two blanks: an empty code
        {1, "  51  ", true},  {1, "", true},       {0, "99", true},
        {999, "99", true},  // a user without a row
    };
    // The third argument is false, so refusals stay silent. The check after the loop that no
    // dialog was asked covers every case at once.
    for (const auto& c : casos)
        EXPECT_EQ(dm.ValidaTransacaoGrupoUsuario(c.usuario, QString::fromLatin1(c.pedidas), false, {}), c.esperado) << c.pedidas;
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

TEST_F(Regras, ARefusedTransactionIsNamedWithItsDescription)
{
    // V01 is allowed here, so in the request "V01 99" the message has to name 99, the code that
    // failed, and not the whole request. The code 99 is shown bare, whereas V02 below is followed
    // by its description.
    Permite(QStringLiteral("V01"));
    dialogos.expectMessage(QStringLiteral("Usuário não possui permissão para utilização da transação '99'!"), mrOk);
    EXPECT_FALSE(dm.ValidaTransacaoGrupoUsuario(1, QStringLiteral("V01 99"), true, {}));
    // Only part of the dialog's text is given. The last argument of the call is added as a closing
    // paragraph after two carriage returns.
    dialogos.expectMessage(QStringLiteral("transação 'V02 - VENDA VEICULO USADO'!\r\rConsulte o gerente."), mrOk);
    EXPECT_FALSE(dm.ValidaTransacaoGrupoUsuario(1, QStringLiteral("V02"), true, QStringLiteral("Consulte o gerente.")));
    // A quote in the asked code stays a value.
    dialogos.expectMessage(QStringLiteral("transação 'X'1'!"), mrOk);
    EXPECT_FALSE(dm.ValidaTransacaoGrupoUsuario(1, QStringLiteral("X'1"), true, {}));
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(Regras, TheTransactionMapIsReadWithTheOriginQuoted)
{
    // The order of the second and third arguments is a direction: 1 to 2 turns V01 into V03, while
    // 2 to 1 has no mapping and gives an empty text.
    EXPECT_EQ(dm.RetornaTipoTransacao(1, 1, 2, QStringLiteral("V01")), QStringLiteral("V03"));
    EXPECT_EQ(dm.RetornaTipoTransacao(1, 2, 1, QStringLiteral("V01")), QString());
    // Put into the statement unquoted, this origin would make the condition true for existing rows
    // and return a code. The empty answer shows that it was compared as one value.
    EXPECT_EQ(dm.RetornaTipoTransacao(1, 1, 2, QStringLiteral("V01' or '1'='1")), QString());
}

TEST_F(Regras, SimpleLookups)
{
    EXPECT_TRUE(dm.ValidaClienteBloqueadoParaDesconto(1));
    EXPECT_FALSE(dm.ValidaClienteBloqueadoParaDesconto(2));
    // The count of record requests is taken before asking about client 0 and compared afterwards,
    // which shows that 0 is answered false without a query.
    const int consultas = gravacao->Conta(QStringLiteral("AS_GetRecords"));
    EXPECT_FALSE(dm.ValidaClienteBloqueadoParaDesconto(0));
    EXPECT_EQ(gravacao->Conta(QStringLiteral("AS_GetRecords")), consultas);
    // One message is queued for two calls: client 1 is blocked and raises it, client 2 is not and
    // must stay silent.
    dialogos.expectMessage(QStringLiteral("Cliente Bloqueado Para Desconto!\rFaturamento > Manutenção de Clientes"), mrOk);
    dm.ValidaClienteBloqueadoParaDescontoAviso(1);
    dm.ValidaClienteBloqueadoParaDescontoAviso(2);

    // The values start at -1, which no lookup here returns, so the 8.5 and 12 must have been
    // written by the call. The unknown user 999 must then overwrite them with 0 and not leave the
    // previous user's figures behind.
    double atacado = -1, varejo = -1;
    dm.RentabilidadeMinAtacVarejPorUsuario(1, atacado, varejo);
    EXPECT_DOUBLE_EQ(atacado, 8.5);
    EXPECT_DOUBLE_EQ(varejo, 12);
    dm.RentabilidadeMinAtacVarejPorUsuario(999, atacado, varejo);
    EXPECT_DOUBLE_EQ(atacado, 0);
    EXPECT_DOUBLE_EQ(varejo, 0);
    EXPECT_DOUBLE_EQ(dm.RentabilidadeMinUsuarioDepartamento(1, 3), 8.5);   // wholesale department
    EXPECT_DOUBLE_EQ(dm.RentabilidadeMinUsuarioDepartamento(1, 1), 12);    // retail
    // A department that does not exist falls back to the retail figure, 12, and not to 0.
    EXPECT_DOUBLE_EQ(dm.RentabilidadeMinUsuarioDepartamento(1, 99), 12);   // no department row

    // The expected text comes from the same helper, so this checks that the module hands its
    // arguments on in the right order, not how the filter itself is written.
    EXPECT_EQ(dm.SQLEmpresaRevenda(QStringLiteral("1.1,1.2"), QStringLiteral("E"), QStringLiteral("R"), 0),
              MontaFiltroEmpresaRevenda(QStringLiteral("1.1,1.2"), QStringLiteral("E"), QStringLiteral("R"), 0));
    EXPECT_EQ(dm.EnviaPdfNFePadrao(), QStringLiteral("N"));
}

TEST_F(Regras, ApprovalsComparedWithWhatWasAsked)
{
    EXPECT_EQ(dm.BuscaUsuarioAprovacao(1, 1, 20, 100, 1), 1);
    EXPECT_THROW(dm.BuscaUsuarioAprovacao(1, 1, 20, 100, 99), EConvertError);  // no approval: nothing to convert

    // The asked value may equal the last approved one: 1000 passes and 1000.01 is refused. The
    // refusal quotes the asked value and, at its end, the payment condition.
    EXPECT_TRUE(dm.AutorizacaoLiberada(1, 1, 1, 0, 1000));
    dialogos.expectMessage(QStringLiteral("Valor selecionado [1000,01] é maior que o último valor aprovado [") , mrOk);
    EXPECT_FALSE(dm.AutorizacaoLiberada(1, 1, 1, 0, 1000.01));
    EXPECT_TRUE(dialogos.asked().last().text.endsWith(QStringLiteral("para a condição [2 - FINANCIADO].")));

    // Starts as true so that the first approved request has to clear it. The flag is an output of
    // each call and separates "still waiting" from the other refusals.
    bool aguardando = true;
    // Only contact, value, percentage and the screen check vary between the cases; the other
    // arguments stay the same so that a different answer can come from these four alone.
    const auto pede = [&](int contato, double valor, double percentual, bool verificaTela) {
        return dm.SolicitacaoAprovada(1, 1, contato, 100, 1, aguardando, valor, 0, percentual, 0, verificaTela);
    };
    EXPECT_TRUE(pede(20, 1000, 5, true));
    EXPECT_FALSE(aguardando);
    // The asked value may exceed the approved one by a rounding remainder: 0.0005 over 1000 still
    // passes, while 0.01 over does not. The percentage is limited as well, since 5 passes and 6 is
    // refused.
    EXPECT_TRUE(pede(20, 1000.0005, 0, true));  // within the tolerance
    EXPECT_FALSE(pede(20, 1000.01, 0, true));
    EXPECT_FALSE(pede(20, 0, 6, true));
    // Contact 21 has a request that was sent but not yet approved. With the screen check on, the
    // user is told who received it and the flag becomes true; with it off, the same request gives
    // neither the message nor the flag.
    dialogos.expectMessage(QStringLiteral("Solicitação já enviada para o usuário:\r\n["), mrOk);
    EXPECT_FALSE(pede(21, 250, 0, true));
    EXPECT_TRUE(aguardando);
    EXPECT_FALSE(pede(21, 250, 0, false));  // not approved, no message
    EXPECT_FALSE(aguardando);
    // With 'N' in this column the screen check refuses even the request that was approved above.
    // Passing false skips that check, and the approval counts again.
    Executa(QStringLiteral("update GER_USUARIO set TIPO_TELA_SOLICITACAO = 'N' where USUARIO = 1"));
    EXPECT_FALSE(pede(20, 1000, 5, true));
    EXPECT_TRUE(pede(20, 1000, 5, false));
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(Regras, ReconTermByOrderKind)
{
    // Each row gives the order kind, the client, the contact and the days expected. 999 is the
    // answer when the order does not count as recon; client 0 means that no client's own term can
    // apply.
    const struct {
        const char* tipo;
        int cliente, contato, dias;
    } casos[] = {
        {"P", 0, 10, 30},  // recon item on the order: the dealership's billing days
        {"P", 0, 11, 999}, // no recon item
        {"C", 0, 10, 999}, {"B", 0, 10, 999}, {"O", 0, 10, 999},
        {"P", 2, 10, 15},  // the client's own term wins
        {"A", 0, 0, 5},    // warning days of the dealership
        {"A", 2, 0, 15},   // the client's billing days still win over the warning days
        {"F", 0, 0, 30},
        {"X", 0, 0, 30},   // any other kind counts as recon without a query
    };
    for (const auto& c : casos)
        EXPECT_EQ(dm.VerificaRecon(1, 1, c.cliente, c.contato, QString::fromLatin1(c.tipo)), c.dias) << c.tipo << " " << c.contato;
}

TEST_F(Regras, WarrantyWorkBelowTheMinimumIsReported)
{
    // Order 500, service 1 has 2.0 hours booked; dealership 1/1 asks for 80 %.
    const auto verifica = [&](int revenda, double tpr, double atual, const char* tipo) {
        // Only the dealership, the standard time, the current time and the service type vary. The
        // false keeps the shortfall out of a dialog, so the cases below look at the returned text
        // only.
        return dm.VerificaTempoServicoGarantia(1, revenda, 500, 1, tpr, atual, QString::fromLatin1(tipo), false, {}, {});
    };
    // The percentage is booked plus current hours over the standard time: 2.0 / 10 gives 20 %, and
    // with 6 current hours (2.0 + 6) / 10 gives 80 %. An empty text means that the work may be
    // closed.
    const QString falta = verifica(1, 10, 0, "GAR");  // 20 % done
    EXPECT_TRUE(falta.startsWith(QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido. Parametrizado [")));
    EXPECT_TRUE(falta.contains(QStringLiteral("[") + FormatFloat(QStringLiteral("0.00"), 20) + QStringLiteral("].\r\nApontamento")));
    // The minimum itself is enough: 2.0 / 2.5 is exactly 80 % and passes, while 2.0 / 2.6 falls
    // just short.
    EXPECT_EQ(verifica(1, 2.5, 0, "GAR"), QString());   // exactly 80 %
    EXPECT_NE(verifica(1, 2.6, 0, "GAR"), QString());   // 76.9 %
    EXPECT_EQ(verifica(1, 10, 6, "GAR"), QString());    // 80 % with the current time
    EXPECT_EQ(verifica(1, 10, 0, "INT"), QString());    // not a warranty service
    EXPECT_EQ(verifica(2, 10, 0, "GAR"), QString());    // a minimum of 0 never blocks
    // Dealership 2 asks for no minimum, so a standard time of 0 does no harm here. The same 0 at
    // dealership 1, where a percentage is needed, raises an exception.
    EXPECT_EQ(verifica(2, 0, 0, "GAR"), QString());
    // A standard time of 0 cannot give a percentage.
    EXPECT_THROW(verifica(1, 0, 0, "GAR"), Exception);

    // With the flag set the shortfall is also shown, headed by the model and the labour
    // description. The text is still returned, so the caller can stop on it.
    dialogos.expectMessage(QStringLiteral("Modelo [GOL] Mão-de-obra [TROCA]\r\n\r\nPercentual mínimo"), mrOk);
    EXPECT_NE(dm.VerificaTempoServicoGarantia(1, 1, 500, 1, 10, 0, QStringLiteral("GAR"), true, QStringLiteral("GOL"),
                                              QStringLiteral("TROCA")),
              QString());
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(Regras, StockClassificationBehindThePeriod)
{
    // 1/1 closed June 2025, 1/2 closed May 2025; the session is in company 1.
    const TDateTime junho = EncodeDate(2025, 6, 15);
    // The placeholder takes the dealerships that are behind, written as company.dealership and
    // joined by commas.
    const QString texto = QStringLiteral("A classificação de itens referente ao período informado não foi realizada na(s) revenda(s) [%1]. "
                                         "Esse processo deve ser realizado em Peças > Gerenciamento do Estoque > Planejamento > "
                                         "Classificação por Freqüencia e Valor.");
    // For June, dealership 1/1 is up to date and 1/2, closed only up to May, is named. Plain
    // numbers are completed with the session's company, and the blank after the comma is
    // tolerated.
    EXPECT_EQ(dm.BloqueiaRelPecas(junho, QStringLiteral("1, 2"), QStringLiteral("X")), texto.arg(QStringLiteral("1.2")));
    // An entry may also carry its company. "1.1" limits the check to the dealership that has
    // closed June, so nothing is reported; a blank list below reports nothing either.
    EXPECT_EQ(dm.BloqueiaRelPecas(junho, QStringLiteral("1.1"), QStringLiteral("X")), QString());
    EXPECT_EQ(dm.BloqueiaRelPecas(junho, QStringLiteral(" "), QStringLiteral("X")), QString());
    // With kind "A" the entry "1" does not narrow the check to dealership 1/1, which has closed
    // June: 1/2 is still reported.
    EXPECT_EQ(dm.BloqueiaRelPecas(junho, QStringLiteral("1"), QStringLiteral("A")), texto.arg(QStringLiteral("1.2")));
    // Kind "B" looks one month ahead.
    EXPECT_EQ(dm.BloqueiaRelPecas(junho, QStringLiteral("1,2"), QStringLiteral("B")),
              texto.arg(QStringLiteral("1.1,1.2")) + QStringLiteral(" É necessário a classificação do período 7/2025."));
    // Both dealerships have closed May, and the last day of the month must still count as May and
    // not ask for June.
    EXPECT_EQ(dm.BloqueiaRelPecas(EncodeDate(2025, 5, 31), QStringLiteral("1,2"), QStringLiteral("X")), QString());
}

TEST_F(Regras, AWrongDateIsReportedOnceInTwoCalls)
{
    TDatePicker picker;
    // An empty mask is refused without a message. No dialog is queued here, unlike for the
    // impossible date further down.
    picker.SetEditText(QStringLiteral("  /  /    "));
    EXPECT_FALSE(dm.PeriodoOK(picker));
    picker.SetEditText(QStringLiteral("15/06/2025"));
    EXPECT_TRUE(dm.PeriodoOK(picker));
    // 31 February is complete but does not exist, so it is reported. The picker's Tag remembers
    // this: the next call answers false silently and puts the Tag back to 0, after which a third
    // call reports the date again.
    picker.SetEditText(QStringLiteral("31/02/2025"));
    dialogos.expectMessage(QStringLiteral("Data da geração inválida."), mrOk);
    EXPECT_FALSE(dm.PeriodoOK(picker));
    EXPECT_FALSE(dm.PeriodoOK(picker));  // no second message
    EXPECT_EQ(picker.property("Tag").toInt(), 0);
    dialogos.expectMessage(QStringLiteral("Data da geração inválida."), mrOk);
    EXPECT_FALSE(dm.PeriodoOK(picker));
    EXPECT_EQ(dialogos.pending(), 0);
    // A Tag of 5 switches the check off: the answer is true although the text is still 31/02/2025.
    picker.setProperty("Tag", 5);
    EXPECT_TRUE(dm.PeriodoOK(picker));
}

TEST_F(Regras, ECommerceMarksTheIntegratedItemsKitsAndGroups)
{
    dm.MarcaItensIntegradosAlterados();
    // This count covers the whole table and the next one only items 1 to 3 of company 1. Both
    // being 3 proves that exactly those items were marked; the kits below are checked in the same
    // way.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_ESTOQUE where DTA_ALTER_PRECO_ECOMMERCE is not null")), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_ESTOQUE where EMPRESA = 1 and ITEM_ESTOQUE in (1, 2, 3) "
                                   "and DTA_ALTER_PRECO_ECOMMERCE is not null")),
              3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_KIT where DTA_ULTIMA_ALTERACAO is not null")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_KIT where KIT = 1 and DTA_ULTIMA_ALTERACAO is not null")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_GRUPOS_INTEGRADOS where DTA_ALTERACAO is not null")), 1);
    // The marks go to three tables, and the transaction around them must not stay open on the
    // shared connection.
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Regras, AFailedECommerceMarkUndoesTheOthersAndAbortsThePost)
{
    // Without this table one of the three marks has to fail. The counts of 0 at the end show that
    // the marks on items and kits were undone with it.
    Executa(QStringLiteral("drop table PEC_GRUPOS_INTEGRADOS"));
    // The refusal in the user's words, never the engine's "no such table".
    dialogos.expectMessage(QStringLiteral("O banco de dados recusou a operação."), mrOk);
    // The user has already been told by the dialog, so what travels on is the silent EAbort. It
    // still stops the post that asked for the marks.
    EXPECT_THROW(dm.MarcaItensIntegradosAlterados(), EAbort);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("PEC_GRUPOS_INTEGRADOS")));
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_ITEM_ESTOQUE where DTA_ALTER_PRECO_ECOMMERCE is not null")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_KIT where DTA_ULTIMA_ALTERACAO is not null")), 0);
}

TEST_F(Regras, TheMenuAccessLogNeverFails)
{
    // Without the session's clock (it reads through the process's connection
    // module) nothing is written and nothing is raised.
    dm.GravaLogAcessoMenu(4710);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_ACESSO_MENU where MENU = 4710")), 0);
    // This pointer is global to the process. It is set by hand for the middle of the test and put
    // back to null on the last line, so that later tests do not inherit it.
    dmConexao = &conexao;
    dm.GravaLogAcessoMenu(4711);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_ACESSO_MENU where MENU = 4711 and USUARIO = 1 and EMPRESA = 1")), 1);
    Executa(QStringLiteral("drop table GER_LOG_ACESSO_MENU"));
    // With the table gone the insert must fail, yet nothing may reach the caller: a log entry that
    // cannot be written must not keep the user from opening a menu.
    EXPECT_NO_THROW(dm.GravaLogAcessoMenu(4712));
    dmConexao = nullptr;
}

TEST_F(Regras, CalendarServicesCountWorkingDaysAndHolidays)
{
    // January 2025 at 1/1: 22 full days, 4 Saturdays at half a day, 4
    // Sundays and New Year's Day off.
    EXPECT_DOUBLE_EQ(dm.DiasUteis(1, 2025), 24);
    // Naming company and dealership 1/1 gives the same 24 as the call without them: 22 full days
    // plus 4 Saturdays at 0.5.
    EXPECT_DOUBLE_EQ(dm.DiasUteisEmpRev(1, 1, 1, 2025), 24);
    // 1 (holiday) to 7 January: 2, 3, 6, 7 and Saturday the 4th.
    EXPECT_DOUBLE_EQ(dm.DiasUteis(EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 7)), 4.5);
    // With a single date the count runs from the first of its month: 2, 3 and 6 to 10 January are
    // 7 days, and Saturday the 4th adds 0.5.
    EXPECT_DOUBLE_EQ(dm.DiasUteis(EncodeDate(2025, 1, 10)), 7.5);
    // Holidays of 2025 not on a Sunday: 1/1, 21/4, 1/5, 15/11, 25/12.
    EXPECT_EQ(dm.NroFeriados(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)), 5);

    // The overloads go to separate server methods, and their dates travel as text in the
    // DateTimeToStr form. A change of format on one side only would break the call.
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("DiasUteisB")).argumentos.at(0).toString(), DateTimeToStr(EncodeDate(2025, 1, 1)));
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("DiasUteisC")).argumentos.at(0).toString(), DateTimeToStr(EncodeDate(2025, 1, 10)));
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("NroFeriados")).argumentos.at(1).toString(), DateTimeToStr(EncodeDate(2025, 12, 31)));
    // Two month counts were asked above, but only one of them goes through DiasUteisA.
    EXPECT_EQ(gravacao->Conta(QStringLiteral("DiasUteisA")), 1);
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("DiasUteisA")).argumentos.size(), 3);
}

TEST_F(Regras, LinksAndRawQueriesComeFromTheDemoDatabase)
{
    EXPECT_EQ(dm.BuscaNomeCliente(1), conexao.ExecutaSQLString(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 1")));
    // A key without a row gives an empty name and not an error; the raw text query below does the
    // same.
    EXPECT_EQ(dm.BuscaNomeCliente(-5), QString());
    EXPECT_EQ(dm.SelQueryInt(QStringLiteral("select count(*) from GER_GRUPO")), 3);
    EXPECT_EQ(dm.SelQueryStr(QStringLiteral("select DES_GRUPO from GER_GRUPO where GRUPO = 2")), QStringLiteral("GERENCIA"));
    EXPECT_EQ(dm.SelQueryStr(QStringLiteral("select DES_GRUPO from GER_GRUPO where GRUPO = 9")), QString());

    // The user and seller codes are read from the demo rows and not written here. A user may have
    // several seller codes, so the lowest one is taken as the expected answer.
    const int usuario = conexao.ExecutaSQLInteger(QStringLiteral("select min(USUARIO) from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1"));
    const int vendedor = conexao.ExecutaSQLInteger(
        QStringLiteral("select min(VENDEDOR) from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 and USUARIO = %1").arg(usuario));
    // The -1 tells whether the department was written. A user found must replace it; for the
    // unknown user 99999 the answer is 0 and the variable stays as it was.
    int departamento = -1;
    EXPECT_EQ(dm.BuscaVendedorPorUsuario(1, 1, usuario, departamento), vendedor);
    EXPECT_NE(departamento, -1);
    EXPECT_EQ(dm.BuscaUsuarioPorVendedor(1, 1, vendedor), usuario);
    departamento = -1;
    EXPECT_EQ(dm.BuscaVendedorPorUsuario(1, 1, 99999, departamento), 0);
    EXPECT_EQ(departamento, -1);
    EXPECT_EQ(dm.BuscaUsuarioResgate(1, 1, 1), 1);
    EXPECT_EQ(dm.BuscaUsuarioResgate(1, 1, 99999), 0);
}

TEST_F(Regras, ADuplicatedEntryInvoiceNeedsFunction456ToGoOn)
{
    // The invoice already on file belongs to dealership 1/2. The message has to name that place,
    // so that the user can find the earlier entry.
    Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
                           "CONTADOR, CLIENTE) values (1, 2, 987654, '1', 'C01', 1, 7)"));
    // The right is removed first so that the refusal does not depend on what the demo rows grant
    // to user 1.
    Executa(QStringLiteral("delete from GER_FUNCAO_USUARIO where USUARIO = 1 and FUNCAO = 456"));
    QString nro, serie, fornecedor;
    // The number and the supplier match but the series is 2 and not 1, so this is no duplicate and
    // no dialog appears.
    EXPECT_FALSE(dm.ExisteNFMesmaNumeracaoSerieFornecedor(QStringLiteral("987654"), QStringLiteral("2"), QStringLiteral("7"), nro,
                                                          serie, fornecedor));
    const QString mensagem = QStringLiteral("Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\n"
                                            "Nota Fiscal [987654 - 1]\r\nFornecedor  [7]\r\nEmpresa/Revenda [1/2] %1\r\n\r\n"
                                            "Não será possível cadastrar a nova nota\r\n"
                                            "O usuário deve possuir a função 456 para incluir uma nova nota com a mesma numeração.");
    // Without the function: a warning, and the entry stops.
    dialogos.expectMessage(mensagem.arg(QString()), mrOk);
    // True means that the entry must stop. The output arguments then carry the invoice that was
    // found, which the next lines compare.
    EXPECT_TRUE(dm.ExisteNFMesmaNumeracaoSerieFornecedor(QStringLiteral("987654"), QStringLiteral("1"), QStringLiteral("7"), nro,
                                                         serie, fornecedor));
    EXPECT_EQ(nro, QStringLiteral("987654"));
    EXPECT_EQ(fornecedor, QStringLiteral("7"));
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("ExisteNFMesmaNumeracaoSerieFornecedor")).argumentos.size(), 7);

    // With it the user decides.
    Executa(QStringLiteral("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 456)"));
    // The function was inserted directly in the table, so the module's remembered user is reset to
    // make the next check read the rights again.
    dm.iPvUsuarioFuncao = -1;
    // The answer follows the user's choice and not the mere existence of the duplicate: Yes
    // returns false and the entry goes on, No returns true and it stops.
    for (const auto& [resposta, existe] : {std::pair{mrYes, false}, std::pair{mrNo, true}}) {
        dialogos.expectMessage(mensagem.arg(QStringLiteral(". Prosseguir?")), resposta);
        EXPECT_EQ(dm.ExisteNFMesmaNumeracaoSerieFornecedor(QStringLiteral("987654"), QStringLiteral("1"), QStringLiteral("7"), nro,
                                                           serie, fornecedor),
                  existe);
    }
    EXPECT_EQ(dialogos.pending(), 0);
}

// A grid of two visible columns and a hidden one over an in-memory dataset.
struct GradeTexto {
    // The order of these members matters: they are destroyed in reverse, so the grid goes before
    // its data source and the source before its dataset.
    TClientDataSet ds{QStringLiteral("cdsTexto")};
    TDataSource fonte;
    TDBGridVKR grade;
    GradeTexto()
    {
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME", ftString, 30);
        ds.FieldDefs.Add("OCULTO", ftString, 10);
        ds.CreateDataSet();
        // The accented letters need conversion to the system's code page, and the "&" must reach
        // the file unchanged.
        for (const auto& [codigo, nome] : {std::pair{1, "JOÃO"}, std::pair{2, "AÇO & CIA"}}) {
            ds.Append();
            ds.FieldByName("CODIGO").SetAsInteger(codigo);
            ds.FieldByName("NOME").SetAsString(QString::fromUtf8(nome));
            ds.FieldByName("OCULTO").SetAsString(QStringLiteral("x"));
            ds.Post();
        }
        fonte.SetDataSet(&ds);
        grade.SetColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                          {QStringLiteral("NOME"), QStringLiteral("Nome")},
                          {QStringLiteral("OCULTO"), QStringLiteral("Oculto")}});
        grade.SetDataSource(&fonte);
        // Column 2 exists only once SetColumns has run. OCULTO has a value in every row, so it
        // would show up in the file if hidden columns were written.
        grade.setColumnHidden(2, true);
    }
};

QByteArray Le(const QString& caminho)
{
    // Opened without text mode, so the bytes come back as written and the "\r\n" line ends can be
    // compared. A missing file gives an empty array, which differs from all the contents expected
    // below.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Regras, AGridBecomesATextFileInTheSystemsCodePage)
{
    GradeTexto g;
    const QString pasta = dir.path() + QLatin1Char('/');
    dialogos.expectMessage(QStringLiteral("Arquivo Texto [") + pasta + QStringLiteral("clientes.csv] gerado."), mrOk);
    dm.GeraTexto(g.grade, QStringLiteral("clientes"), pasta, QStringLiteral("csv"));
    // Every field is followed by ";", the last one included, and accented letters take one byte
    // each. The literal is split after \xf3 because "d" is a hex digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(Le(pasta + QStringLiteral("clientes.csv")),
              QByteArray("C\xf3" "digo;Nome;\r\n1;JO\xc3O;\r\n2;A\xc7O & CIA;\r\n"));

    // A closed dataset gives the title line only; the session's export folder
    // replaces its files folder.
    g.ds.Close();
    g.grade.SetColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código")}, {QStringLiteral("NOME"), QStringLiteral("Nome")}});
    // The call below passes exactly this folder, which is what makes the module swap it for the
    // export folder. The file is therefore expected in pasta, and the empty extension becomes
    // "txt".
    cliente.apl.SetDirArquivos(QStringLiteral("/pasta/de/arquivos/"));
    cliente.apl.SetDirArquivosExportacao(pasta);
    dialogos.expectMessage(QStringLiteral("clientes.txt] gerado."), mrOk);
    dm.GeraTexto(g.grade, QStringLiteral("clientes"), QStringLiteral("/pasta/de/arquivos/"), QString());
    EXPECT_EQ(Le(pasta + QStringLiteral("clientes.txt")), QByteArray("C\xf3" "digo;Nome;\r\n"));

    // A folder that does not exist is reported to the user; this one differs from the session's
    // files folder, so it is not replaced by the export folder.
    dialogos.expectMessage(QStringLiteral("O diretório para geração do arquivo"), mrOk);
    dm.GeraTexto(g.grade, QStringLiteral("clientes"), pasta + QStringLiteral("nao-existe/"), QString());

    // Without a folder the user names the file; a name left empty writes nothing.
    const QString digitado = pasta + QStringLiteral("escolhido.txt");
    // Stands in for the user typing a path. The edit is found by its object name, so renaming
    // edtArquivo in the form would make findChild return null here.
    dialogos.expectForm(QStringLiteral("frmBuscaDiretorioExportacao"), [&](QDialog* f) {
        f->findChild<QLineEdit*>(QStringLiteral("edtArquivo"))->setText(digitado);
        return mrOk;
    });
    dialogos.expectMessage(QStringLiteral("Arquivo Texto [") + digitado + QStringLiteral("] gerado."), mrOk);
    // Both session folders are cleared so that the empty folder argument has nothing to fall back
    // on. The form then opens, and the name it returns replaces "ignorado".
    cliente.apl.SetDirArquivos(QString());
    cliente.apl.SetDirArquivosExportacao(QString());
    dm.GeraTexto(g.grade, QStringLiteral("ignorado"), QString(), QString());
    EXPECT_EQ(Le(digitado), QByteArray("C\xf3" "digo;Nome;\r\n"));
    // Cancelling leaves the file name empty, which is answered with the required-field message.
    dialogos.expectForm(QStringLiteral("frmBuscaDiretorioExportacao"), [](QDialog*) { return mrCancel; });
    dialogos.expectMessage(QStringLiteral("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"), mrOk);
    dm.GeraTexto(g.grade, QStringLiteral("ignorado"), QString(), QString());
    EXPECT_EQ(dialogos.pending(), 0);
}

// An entry invoice being typed (two rows, the second current), its NCM/DI
// records and an item, each behind a data source as a screen holds them.
class NotaEntrada : public Regras {
protected:
    TClientDataSet cdsNota{QStringLiteral("cdsNota")}, cdsItens{QStringLiteral("cdsItens")}, cdsNCMs{QStringLiteral("cdsNCMs")};
    TDataSource dtsNota, dtsItens, dtsNCMs;
    TDlgFrontend msg;
    // Counts the runs of the invoice's after-post handler, to show when the module suspends it and
    // when it is back.
    int aposGravar = 0;

    NotaEntrada()
    {
        cdsNota.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
        cdsNota.FieldDefs.Add(QStringLiteral("REVENDA"), ftInteger);
        cdsNota.FieldDefs.Add(QStringLiteral("NUMERO_NOTA_FISCAL"), ftInteger);
        cdsNota.FieldDefs.Add(QStringLiteral("SERIE_NOTA_FISCAL"), ftString, 3);
        cdsNota.FieldDefs.Add(QStringLiteral("TIPO_TRANSACAO"), ftString, 3);
        cdsNota.FieldDefs.Add(QStringLiteral("CONTADOR"), ftInteger);
        cdsNota.FieldDefs.Add(QStringLiteral("STATUS"), ftString, 1);
        cdsNota.FieldDefs.Add(QStringLiteral("VAL_TOTAL_NOTA"), ftFloat);
        cdsNota.FieldDefs.Add(QStringLiteral("OBSERVACAO"), ftString, 40);
        cdsNota.FieldDefs.Add(QStringLiteral("FORNECEDOR"), ftInteger);
        cdsNota.CreateDataSet();
        // This first row is there to stay untouched; the constructor ends on the second one, the
        // invoice being validated. The texts are in lower case so that a value copied back in
        // capitals can be told from the one typed.
        cdsNota.AppendRecord({1, 1, 99, QStringLiteral("u"), QStringLiteral("e01"), 1, QStringLiteral("a"), 5.0, QStringLiteral("outra"), 7});
        cdsNota.AppendRecord({1, 1, 100, QStringLiteral("u"), QStringLiteral("e01"), 2, QStringLiteral("a"), 1234.56,
                              QStringLiteral("conferida"), QVariant()});
        // Attached after the rows were appended, so the fixture's own posts are not counted and
        // aposGravar starts each test at 0.
        cdsNota.AfterPost = [this](TClientDataSet&) { ++aposGravar; };

        cdsNCMs.FieldDefs.Add(QStringLiteral("NCM"), ftString, 8);
        cdsNCMs.FieldDefs.Add(QStringLiteral("NUMERO_DI"), ftString, 12);
        cdsNCMs.CreateDataSet();
        cdsNCMs.AppendRecord({QStringLiteral("87083090"), QStringLiteral("di-1")});
        cdsNCMs.AppendRecord({QStringLiteral("40111000"), QStringLiteral("di-2")});

        cdsItens.FieldDefs.Add(QStringLiteral("ITEM_ESTOQUE"), ftInteger);
        cdsItens.CreateDataSet();
        cdsItens.AppendRecord({5});

        dtsNota.SetDataSet(&cdsNota);
        dtsItens.SetDataSet(&cdsItens);
        dtsNCMs.SetDataSet(&cdsNCMs);
        cdsNota.Last();
    }

    // Runs the validation on the current row. The numbers 2, 35.5, 10.25 and 4.5 all differ and
    // most flags alternate, so that an argument sent in the wrong position shows in the recorded
    // call.
    bool Valida()
    {
        return dm.ValidaItensNotaEntrada(dtsNota, dtsItens, dtsNCMs, true, false, true, false, true, 2, 35.5, false, true, 10.25,
                                         true, false, true, false, true, false, true, false, true, false, 4.5, msg);
    }
    QString Campo(const char* nome) { return cdsNota.FieldByName(QString::fromLatin1(nome)).AsString(); }
};

TEST_F(NotaEntrada, AConsolidatedInvoiceIsNotSentToTheServer)
{
    const struct {
        const char* status;
        const char* aviso;
    } casos[] = {
        {"F", "NF já consolidada, não permite alteração!"},
        {"C", "NF já consolidada, não permite alteração!"},
    };
    for (const auto& c : casos) {
        cdsNota.Edit();
        cdsNota.FieldByName(QStringLiteral("STATUS")).SetAsString(QString::fromLatin1(c.status));
        cdsNota.Post();
        // Messages pile up in msg from call to call; without clearing it the second status would
        // be counted as two messages.
        msg.Limpar();
        EXPECT_FALSE(Valida()) << c.status;
        ASSERT_EQ(msg.TotalMsgs(), 1) << c.status;
        EXPECT_EQ(msg.BuscarMensagem(0), QString::fromUtf8(c.aviso));
        EXPECT_EQ(msg.ListaDlgMsg[0]->UsuarioAprovador, 1);  // the session user
    }
    // An invoice without a status cannot be judged: reported, not sent.
    TClientDataSet semStatus;
    // This dataset has no STATUS field at all. The error of reading it must end as a message in
    // msg and an answer of false, not as an exception in the screen.
    semStatus.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
    semStatus.CreateDataSet();
    dtsNota.SetDataSet(&semStatus);
    msg.Limpar();
    EXPECT_FALSE(Valida());
    ASSERT_EQ(msg.TotalMsgs(), 1);
    EXPECT_TRUE(msg.BuscarMensagem(0).startsWith(QStringLiteral("Erro ao acessar os dados da nota - "))) << msg.BuscarMensagem(0).toStdString();
    // The recording covers the whole test, so 0 means that none of the three attempts reached the
    // server.
    EXPECT_EQ(gravacao->Conta(QStringLiteral("ValidaItensNotaEntrada")), 0);
}

TEST_F(NotaEntrada, TheServersInvoiceReplacesEveryFieldButTheKeys)
{
    // The callback has to exist before the validation, which passes it to the server; it is found
    // again as argument 21 of the recorded call.
    general::TMessageCallback::CreateCallback(&dm);
    dm.bPbNotaEntradaERRO = true;
    EXPECT_TRUE(Valida());
    EXPECT_FALSE(msg.TemMensagem());

    // The stand-in adds 1 to numbers and capitalises texts: only the keys keep
    // what was typed; a null stays null.
    EXPECT_EQ(cdsNota.State(), dsBrowse);
    // Copying the answer back must leave the cursor on the invoice being typed.
    EXPECT_EQ(cdsNota.RecNo(), 2);
    // Had the keys been copied too, the company would now be 2, the number 101 and the series "U".
    // The row would then stand for another invoice than the one on the screen.
    EXPECT_EQ(Campo("EMPRESA"), QStringLiteral("1"));
    EXPECT_EQ(Campo("REVENDA"), QStringLiteral("1"));
    EXPECT_EQ(Campo("NUMERO_NOTA_FISCAL"), QStringLiteral("100"));
    EXPECT_EQ(Campo("SERIE_NOTA_FISCAL"), QStringLiteral("u"));
    EXPECT_EQ(Campo("TIPO_TRANSACAO"), QStringLiteral("e01"));
    EXPECT_EQ(Campo("CONTADOR"), QStringLiteral("2"));
    EXPECT_EQ(Campo("STATUS"), QStringLiteral("A"));
    EXPECT_EQ(Campo("OBSERVACAO"), QStringLiteral("CONFERIDA"));
    EXPECT_DOUBLE_EQ(cdsNota.FieldByName(QStringLiteral("VAL_TOTAL_NOTA")).AsFloat(), 1235.56);
    EXPECT_TRUE(cdsNota.FieldByName(QStringLiteral("FORNECEDOR")).IsNull());
    cdsNota.First();
    EXPECT_EQ(Campo("OBSERVACAO"), QStringLiteral("outra"));  // other rows untouched

    // The copy was posted without the after-post handler, which is back.
    EXPECT_EQ(aposGravar, 0);
    // An ordinary edit and post proves that the handler was put back, since the counter moves from
    // 0 to 1.
    cdsNota.Edit();
    cdsNota.Post();
    EXPECT_EQ(aposGravar, 1);

    // Sent: the current invoice row alone, every NCM/DI row, no items, the
    // values by position, the module's error flag and callback.
    const Chamada c = gravacao->Ultima(QStringLiteral("ValidaItensNotaEntrada"));
    // The items source and msg are not sent, while the error flag and the callback are put in as
    // arguments 20 and 21. The last two flags and the 4.5 therefore move to positions 22 to 24.
    ASSERT_EQ(c.argumentos.size(), 25);
    const TDataPacket nota = TDataPacket::FromBytes(c.argumentos.at(0).toByteArray());
    // The dataset holds two invoices but only the current one travels, with all of its 10 fields;
    // the NCM/DI rows below are sent complete.
    ASSERT_EQ(nota.RowCount(), 1);
    EXPECT_EQ(nota.Value(0, nota.FieldIndex(QStringLiteral("NUMERO_NOTA_FISCAL"))).toInt(), 100);
    EXPECT_EQ(nota.Fields.Count(), 10);
    const TDataPacket ncms = TDataPacket::FromBytes(c.argumentos.at(1).toByteArray());
    ASSERT_EQ(ncms.RowCount(), 2);
    EXPECT_EQ(ncms.Value(1, 1).toString(), QStringLiteral("di-2"));
    EXPECT_EQ(c.argumentos.at(7).toInteger(), 2);
    EXPECT_DOUBLE_EQ(c.argumentos.at(8).toDouble(), 35.5);
    EXPECT_DOUBLE_EQ(c.argumentos.at(11).toDouble(), 10.25);
    EXPECT_TRUE(c.argumentos.at(20).toBool());  // bPbNotaEntradaERRO
    EXPECT_TRUE(c.argumentos.at(21).isTag());   // the module's callback
    EXPECT_TRUE(c.argumentos.at(22).toBool());
    EXPECT_FALSE(c.argumentos.at(23).toBool());
    EXPECT_DOUBLE_EQ(c.argumentos.at(24).toDouble(), 4.5);
}

TEST_F(NotaEntrada, AServerErrorIsReportedWithItsStepAndAnswersFalse)
{
    configuracao->erroNotaEntrada = QStringLiteral("Tributação não encontrada para o item 5.");
    EXPECT_FALSE(Valida());
    ASSERT_EQ(msg.TotalMsgs(), 1);
    EXPECT_TRUE(msg.BuscarMensagem(0).startsWith(QStringLiteral("Erro ao executar a rotina ValidaItensNotaEntrada passo[04 in] - ")))
        << msg.BuscarMensagem(0).toStdString();
    EXPECT_TRUE(msg.BuscarMensagem(0).contains(QStringLiteral("Tributação não encontrada para o item 5.")));
    // After the failure the invoice must be as it was before the call: not left in edit mode, no
    // value replaced and no post made.
    EXPECT_EQ(cdsNota.State(), dsBrowse);
    EXPECT_EQ(Campo("OBSERVACAO"), QStringLiteral("conferida"));
    EXPECT_EQ(aposGravar, 0);
}

TEST_F(Regras, StockMovesSendNoConnection)
{
    // The three forms of the call must reach the same server method; they differ in whether a
    // connection is given and in whether the transaction flag is written out or left to its
    // default of true.
    const struct {
        const char* caso;
        std::function<double()> chamada;
        bool usaTransacao;
    } casos[] = {
        {"shared connection", [&] { return dm.MovimentaItem(1, 1, 5, QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0); }, true},
        {"own connection", [&] { return dm.MovimentaItem(&conexao.SQLConnection, 1, 1, 5, QStringLiteral("DISPONIVEL"), QStringLiteral("OFICINA"), 0, false); }, false},
        {"own connection, default transaction", [&] { return dm.MovimentaItem(&conexao.SQLConnection, 1, 1, 5, QStringLiteral("DISPONIVEL"), QStringLiteral("OFICINA"), 0); }, true},
    };
    for (const auto& c : casos) {
        const double disponivel = c.chamada();
        const Chamada ultima = gravacao->Ultima(QStringLiteral("MovimentaItem"));
        // The server call has 8 arguments whichever form was used. The first, the place of the
        // connection, must be null even when the caller gave one, and the last carries the
        // transaction flag.
        ASSERT_EQ(ultima.argumentos.size(), 8) << c.caso;
        EXPECT_TRUE(ultima.argumentos.at(0).isNull()) << c.caso;
        EXPECT_EQ(ultima.argumentos.at(7).toBool(), c.usaTransacao) << c.caso;
        EXPECT_DOUBLE_EQ(disponivel, 50) << c.caso;  // the demo item 5 at 1/1: stock less reserved
    }
}

}  // namespace
}  // namespace geral

namespace geral {
namespace {

// The message of what the call raised (empty when it raised nothing).
template <typename F>
QString Erro(F&& chamada)
{
    // Only exceptions derived from Exception become text. Anything else passes through and fails
    // the test, so an unrelated error cannot be taken for the expected one.
    try {
        chamada();
    } catch (const Exception& e) {
        return e.Message;
    }
    return {};
}

TEST_F(Regras, PassThroughsCallTheNamedServerMethod)
{
    // Passing this output argument is what selects the overload that calls
    // RetornaCodTributacaoBenef; the next case leaves it out and must reach RetornaCodTributacao.
    QString beneficio;
    const struct {
        const char* metodo;
        std::function<void()> chamada;
    } casos[] = {
        {"RetornaCodTributacaoBenef", [&] { dm.RetornaCodTributacao(1, 1, QStringLiteral("V01"), 10, beneficio, 5, QStringLiteral("8708"), 1); }},
        {"RetornaCodTributacao", [&] { dm.RetornaCodTributacao(1, 1, QStringLiteral("V01"), 10, 5, QStringLiteral("8708"), 1); }},
        {"VerificaCreditoClienteA", [&] { dm.VerificaCreditoCliente(1, 1, 2, 3, 4, 5, 1, QStringLiteral("R"), EncodeDate(2025, 1, 2), QStringLiteral("ORACLE"), QStringLiteral("S")); }},
        {"VerificaCreditoClienteB", [&] {
             // These two outputs select the second overload. Their values are not checked, because
             // the case only looks at which server method was named.
             double prazo = 0, vencido = 0;
             dm.VerificaCreditoCliente(1, 1, 2, 3, 4, 5, 1, QStringLiteral("R"), EncodeDate(2025, 1, 2), QStringLiteral("ORACLE"), prazo, vencido, QStringLiteral("S"), true);
         }},
        {"GravaPecaPendenteOS", [&] { dm.GravaPecaPendenteOS(1, 1, 2, 3, 4, 5); }},
        {"ItemEmPromocao", [&] { dm.ItemEmPromocao(1, 1, 7); }},
        {"PermiteAlterarPorTipoDocumento", [&] {
             bool complementares = false;
             QString msg;
             dm.PermiteAlterarPorTipoDocumento(QStringLiteral("DP"), QStringLiteral("R"), true, true, false, 1, complementares, msg);
         }},
        {"ValorTitulosAbertoMensal", [&] {
             // Starts as null so that the delete is harmless when no dataset comes back; one that
             // is returned belongs to the caller.
             TClientDataSet* titulos = nullptr;
             dm.ValorTitulosAbertoMensal(titulos, 5, 0);
             delete titulos;
         }},
    };
    for (const auto& c : casos)
        EXPECT_TRUE(Erro(c.chamada).contains(QStringLiteral("TdmGeralServer.") + QString::fromLatin1(c.metodo) + QLatin1Char(':')))
            << c.metodo << " " << Erro(c.chamada).toStdString();

    // Arguments in and out by position.
    double pis = 1, cofins = 2, basePis = 3, baseCofins = 4;
    // The four last arguments go in as 1, 2, 3 and 4 and each comes back with 0.5 added. Since all
    // of them differ, two swapped positions would show in the values below.
    dm.RetornaPctPisPctCofins(1, 1, QStringLiteral("SP"), QStringLiteral("V01"), 5, 10, QStringLiteral("P"), QStringLiteral("N"),
                              QStringLiteral("8708"), pis, cofins, basePis, baseCofins);
    EXPECT_DOUBLE_EQ(pis, 1.5);
    EXPECT_DOUBLE_EQ(cofins, 2.5);
    EXPECT_DOUBLE_EQ(basePis, 3.5);
    EXPECT_DOUBLE_EQ(baseCofins, 4.5);
}

}  // namespace
}  // namespace geral
