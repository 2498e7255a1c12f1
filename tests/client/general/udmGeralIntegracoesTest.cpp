// Outside integrations of the general data module on a copy of the demo
// database: the partners' pages (what the browser or the desktop is asked to
// open), the card-terminal sums and checks, the online payment with a scripted
// window watcher and the injectable clock, the web API lookups, and the
// pass-throughs as the server receives them.
#include "tests/client/general/GeralFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "platform/data/DateTime.h"
#include "platform/os/Browser.h"
#include "platform/os/Clock.h"
#include "platform/os/Desktop.h"
#include "server/web/ServidorWeb.h"

namespace geral {
namespace {

using server::ServidorWeb;

// A payment window that is found after `ateAchar` polls and closed after
// `ateFechar` more (never when negative).
class JanelaRoteirizada : public os::WindowWatcher {
public:
    // The list is kept by reference and must outlive the watcher; the fixture passes its own
    // observador. With 2 and 3, found() answers false, false, true, and visible() then answers
    // true three times before false.
    JanelaRoteirizada(int ateAchar, int ateFechar, QStringList& log) : ateAchar_(ateAchar), ateFechar_(ateFechar), log_(log) {}
    void start(qint64 pid, const QString& procurado) override
    {
        // The watcher looks for the token as the address bar shows it: without line breaks.
        log_ << QStringLiteral("start %1 %2").arg(pid).arg(procurado.contains(u'\n') ? QStringLiteral("quebrado") : QStringLiteral("inteiro"));
    }
    // The count drops on each call, after the comparison: from 2 it compares 2, 1 and 0, so the
    // third call is the first to succeed. A negative start is found at once.
    bool found() override { return ateAchar_-- <= 0; }
    // The sign is tested first, so a negative count is never decremented and the window stays
    // visible for good. Zero answers false on the first call.
    bool visible() override { return ateFechar_ < 0 || ateFechar_-- > 0; }
    void stop() override { log_ << QStringLiteral("stop"); }

private:
    int ateAchar_, ateFechar_;
    QStringList& log_;
};

class Integracoes : public Geral {
protected:
    ServidorWeb web;
    QList<QStringList> navegador;  // program, then arguments
    QList<QUrl> desktop;
    QStringList observador;
    // Found after 2 failed polls, closed after 3 visible ones. The payment test derives its
    // expected sleep from these defaults; other tests overwrite them before they call.
    int janelaAchar = 2, janelaFechar = 3;

    void SetUp() override
    {
        // The server has to be listening before its base address is read on the next line; the
        // assertion ends SetUp if it is not.
        ASSERT_NE(web.escuta(), 0);
        cliente.apl.SetAPIZeltDMS(web.enderecoBase());
        cliente.apl.SetURLZeltDMS(QStringLiteral("http://web/ZeltDMSPrincipal"));
        cliente.apl.SetLoginUsuario(QStringLiteral("zelt"));
        cliente.apl.SetsPbSenhaUsuario(QStringLiteral("s3nha"));
        cliente.apl.SetCNPJ(QStringLiteral("12345678000199"));
        // These must equal the login and password given to the session above, since the web
        // lookups sign in with the session's values.
        web.defineCredenciais(QStringLiteral("zelt"), QStringLiteral("s3nha"));
        // Records each launch as one list, program first, and reports success. The pid is optional
        // for the caller, hence the null check; 4242 is the number that later shows up in the
        // watcher's log as "start 4242 inteiro".
        os::setBrowserLauncher([this](const QString& p, const QStringList& a, qint64* pid) {
            navegador.append(QStringList{p} + a);
            if (pid)
                *pid = 4242;
            return true;
        });
        os::setDesktopOpener([this](const QUrl& u) {
            desktop.append(u);
            return true;
        });
        // The counts are read when a watcher is created, not when the factory is installed, so a
        // test can change them between payments and each payment starts with fresh ones.
        os::setWindowWatcherFactory(
            [this]() { return std::make_unique<JanelaRoteirizada>(janelaAchar, janelaFechar, observador); });
    }
    // The three hooks are installed through free functions and capture this fixture. Left in
    // place, they would be called by a later test through a pointer to a destroyed object.
    void TearDown() override
    {
        os::setBrowserLauncher(nullptr);
        os::setDesktopOpener(nullptr);
        os::setWindowWatcherFactory(nullptr);
    }
    void Sql(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << sql.toStdString(); }

    // Dealership 1/1 uses the terminal with credit condition 10 and debit 11;
    // condition 12 is a card reference. Counter sale of contact 500 and work
    // order 990001 (contact 501, kinds of service "I" and "E").
    void Terminal()
    {
        Sql(QStringLiteral("update GER_REVENDA set USA_POSCONECT = 'S', CONDICAO_PAGCRE_POSCONECT = 10, "
                           "CONDICAO_PAGDEB_POSCONECT = 11 where EMPRESA = 1 and REVENDA = 1"));
        Sql(QStringLiteral("insert into FIN_REF_PAGTO_CARTAO (ID, EMPRESA, REVENDA, CONDICAO) values (1, 1, 1, 12)"));
        const char* balcao[][4] = {{"1", "10", "100.25", "30"}, {"2", "12", "50.50", "0"}, {"3", "20", "30.00", "0"}};
        int id = 1;
        for (const auto& l : balcao)
            Sql(QStringLiteral("insert into OFI_FORMA_PAGAMENTO (ID, EMPRESA, REVENDA, CONTATO, CONTADOR, CONDICAO, VALOR, NRO_DIAS, ORIGEM) "
                               "values (%1, 1, 1, 500, %2, %3, %4, %5, 'P')")
                    .arg(id++)
                    .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), QLatin1String(l[3])));
        // A line of another origin never counts.
        Sql(QStringLiteral("insert into OFI_FORMA_PAGAMENTO (ID, EMPRESA, REVENDA, CONTATO, CONTADOR, CONDICAO, VALOR, NRO_DIAS, ORIGEM) "
                           "values (9, 1, 1, 500, 9, 10, 999, 0, 'X')"));
        // The work-order payment lines below carry NRO_OS but no contact. This row ties contact
        // 501 to order 990001, which the calls that pass a contact and no order number depend on.
        Sql(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 990001, 501)"));
        // Here the first value is the condition, not a counter, followed by kind of service, value
        // and days: debit terminal 80.10 and other 19.90 for "I", card reference 40.00 for "E".
        const char* os[][4] = {{"11", "I", "80.10", "0"}, {"20", "I", "19.90", "0"}, {"12", "E", "40.00", "0"}};
        for (const auto& l : os)
            Sql(QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO, TIPO_SERVICO_OS, VALOR, NRO_DIAS, ORIGEM) "
                               "values (1, 1, 990001, %1, '%2', %3, %4, 'G')")
                    .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), QLatin1String(l[3])));
    }
    // The title and online-payment item of the counter sale's line `contador`.
    void Pago(int contador, int condicao, int nroDias, int sequencia, int status)
    {
        Sql(QStringLiteral("insert into FAT_MEIOSPAGAMENTO_TITULO (ID, EMP_FORMPAG, REV_FORMPAG, CONTATO_FORMPAG, CONTADOR_FORMPAG, "
                           "CONDICAO_FORMPAG, NRO_DIAS_FORMPAG, EMP_QRZELT, REV_QRZELT, CONTATO_QRZELT, SEQUENCIA_QRZELT) "
                           "values (%1, 1, 1, 500, %2, %3, %4, 1, 1, 500, %1)")
                .arg(sequencia)
                .arg(contador)
                .arg(condicao)
                .arg(nroDias));
        Sql(QStringLiteral("insert into FAT_PAGTO_QRZELT_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) values (1, 1, 500, %1, %2)")
                .arg(sequencia)
                .arg(status));
    }
    static QJsonObject DadosDoToken(const QString& argumento)
    {
        // The 6 skips the length of "token=". The token is base64 broken into lines, so the breaks
        // are removed before decoding. Text that does not parse gives an empty object, and the
        // callers' checks on its fields then fail.
        QString token = argumento.mid(argumento.indexOf(QStringLiteral("token=")) + 6);
        token.remove(QStringLiteral("\r\n"));
        return QJsonDocument::fromJson(QByteArray::fromBase64(token.toLatin1())).object();
    }
};

TEST_F(Integracoes, FinanceAndInsurancePortalPages)
{
    Sql(QStringLiteral("delete from VEI_PARAMETRO where EMPRESA = 1 and REVENDA = 1"));
    // The address is filled in but the integration is switched off, and the answer is still the
    // "not informed" message: the flag is needed as well as the address.
    Sql(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) "
                       "values (1, 1, 'N', 'https://fi.example')"));
    // The old text shows that the call overwrites the message instead of leaving what the caller
    // had.
    QString msg = QStringLiteral("antiga");
    EXPECT_FALSE(dm.IntegracaoFIAvonale(QStringLiteral("S"), QStringLiteral("111"), 1, 1, 1, 0, false, msg));
    EXPECT_EQ(msg, QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>."));

    Sql(QStringLiteral("update VEI_PARAMETRO set USA_INTEGRACAO_AVONALE = 'S' where EMPRESA = 1 and REVENDA = 1"));
    Sql(QStringLiteral("delete from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 and VENDEDOR in (7001, 7002)"));
    // The CPF is stored as a number of ten digits, so its leading zero is lost. The pages below
    // expect it padded back to eleven: 01234567890.
    Sql(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 1, 7001, 1234567890)"));
    Sql(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR) values (1, 1, 7002)"));
    const QString pagina = QStringLiteral("https://fi.example/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?");
    const QString semCpf = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");
    const QString semProposta = QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado.");
    // Type "I" alone needs a proposal: with 0 it is refused, while "S" sends Proposta=0. Seller
    // 7002 has no CPF and an empty CNPJ counts as missing; both are refused, with a text that
    // mentions the proposal only for "I". The unknown type "X" answers true, gives no message and
    // opens nothing.
    struct Caso {
        const char* tipo;
        int vendedor, proposta;
        const char* cnpj;
        bool resposta;
        QString mensagem, consulta;
    } casos[] = {
        {"I", 7001, 55, "111", true, {}, QStringLiteral("Proposta=55,cpf=01234567890,CnpjLoja=111")},
        {"I", 7001, 0, "111", false, semProposta, {}},
        {"I", 7002, 55, "111", false, semProposta, {}},
        {"S", 7001, 0, "111", true, {}, QStringLiteral("Proposta=0,cpf=01234567890,CnpjLoja=111")},
        {"M", 7001, 0, "111", true, {}, QStringLiteral("monitoracao=true,cpf=01234567890,CnpjLoja=111")},
        {"OD", 7001, 0, "111", true, {}, QStringLiteral("novodespachante=true,cpf=01234567890,CnpjLoja=111")},
        {"MD", 7001, 0, "111", true, {}, QStringLiteral("despachantemonitoracao=true,cpf=01234567890,CnpjLoja=111")},
        {"M", 7002, 0, "111", false, semCpf, {}},
        {"S", 7001, 0, "", false, semCpf, {}},
        {"X", 7001, 0, "111", true, {}, {}},
    };
    for (const Caso& c : casos) {
        navegador.clear();
        // `msg` is carried from case to case without being cleared, so a success that follows a
        // refusal passes only if the call empties it.
        EXPECT_EQ(dm.IntegracaoFIAvonale(QString::fromLatin1(c.tipo), QString::fromLatin1(c.cnpj), c.vendedor, 1, 1, c.proposta, false, msg),
                  c.resposta)
            << c.tipo << c.vendedor;
        EXPECT_EQ(msg, c.mensagem) << c.tipo << c.vendedor;
        if (c.consulta.isEmpty())
            EXPECT_TRUE(navegador.isEmpty()) << c.tipo;
        else
            EXPECT_EQ(navegador, (QList<QStringList>{{QStringLiteral("chrome.exe"), pagina + c.consulta}})) << c.tipo;
    }
}

// Addresses read from the parameters or the session reach a browser only as
// web pages: a value that would become the browser's switch, a local file or
// a script starts nothing. The partner's portal says why; the front-end
// pages stay shut as the bank pages do.
TEST_F(Integracoes, OnlyAWebPageAddressReachesTheBrowser)
{
    Sql(QStringLiteral("delete from VEI_PARAMETRO where EMPRESA = 1 and REVENDA = 1"));
    // 'x' is a filler; each case writes its own address over it before the first call.
    Sql(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) values (1, 1, 'S', 'x')"));
    Sql(QStringLiteral("delete from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 and VENDEDOR = 7001"));
    Sql(QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 1, 7001, 1234567890)"));
    const struct Caso {
        const char* endereco;
        bool abre;
    } casos[] = {
        {"--gpu-launcher=/tmp/x", false}, {"file:///etc", false}, {"javascript:alert(1)", false},
        {"https://", false},              {"ftp://fi.example", false}, {"https://fi.example", true},
        {"HTTP://fi.example", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.endereco);
        navegador.clear();
        desktop.clear();
        Sql(QStringLiteral("update VEI_PARAMETRO set URL_AVONALE = '%1' where EMPRESA = 1 and REVENDA = 1")
                .arg(QLatin1String(c.endereco)));
        QString msg;
        EXPECT_EQ(dm.IntegracaoFIAvonale(QStringLiteral("S"), QStringLiteral("111"), 7001, 1, 1, 0, false, msg), c.abre);
        EXPECT_EQ(msg, c.abre ? QString() : QStringLiteral("URL inválida. Verifique os parâmetros de veículos aba <F&&I Avonale>."));
        EXPECT_EQ(navegador.size(), c.abre ? 1 : 0);

        // The same address now goes through the session and through a direct argument, to cover
        // the three page openers that do not read the vehicle parameters.
        cliente.apl.SetURLZeltDMS(QString::fromLatin1(c.endereco));
        dm.ConfiguracaoMicrosoftOAuth2();
        dm.AbrirNavegador(QString::fromLatin1(c.endereco), QStringLiteral("/#/pagina"));
        dm.AbreMenuWeb(QStringLiteral("mnt-menu"), std::nullopt);
        // One launch from the partner's portal and one from each of the three calls above make 4.
        // A refused address must leave 0, so one opener letting it through is enough to fail.
        EXPECT_EQ(navegador.size(), c.abre ? 4 : 0);
        EXPECT_TRUE(desktop.isEmpty());
    }
}

TEST_F(Integracoes, BankDashboardAddress)
{
    QString msg;
    Sql(QStringLiteral("update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = null where EMPRESA = 1 and REVENDA = 1"));
    EXPECT_FALSE(dm.IntegracaoItauPainelDeControle(1, 1, 0, msg));
    EXPECT_EQ(msg, QStringLiteral("URL não informada. Verifique no cadastro de empresas/revendas aba <iCarros/Itaú> campo "
                                  "\"URL Captura de Leads\"."));
    // The capitals are deliberate: the expected address is all lower case, with captura-lead.html
    // replaced by dashboard-cross.html on the same host.
    Sql(QStringLiteral("update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = 'https://Banco.example/Captura-Lead.html' "
                       "where EMPRESA = 1 and REVENDA = 1"));
    // The third argument picks the user sent to the bank: 5 gives GERENTE, and 0 in the next call
    // gives MASTER.
    EXPECT_TRUE(dm.IntegracaoItauPainelDeControle(1, 1, 5, msg));
    EXPECT_TRUE(dm.IntegracaoItauPainelDeControle(1, 1, 0, msg));
    ASSERT_EQ(desktop.size(), 2);
    // Both CNPJ values are the one SetUp gave the session. The "&" straight after "?" is part of
    // the expected text, since each parameter brings its own.
    const QString base = QStringLiteral("https://banco.example/dashboard-cross.html?&CNPJPDV=12345678000199&CNPJCORBAN=12345678000199");
    EXPECT_EQ(desktop[0].toString(), base + QStringLiteral("&Usuario=GERENTE"));
    EXPECT_EQ(desktop[1].toString(), base + QStringLiteral("&Usuario=MASTER"));
}

TEST_F(Integracoes, LeadIndicationEncodesEachValue)
{
    Sql(QStringLiteral("update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = 'https://banco.example/captura-lead.html' "
                       "where EMPRESA = 1 and REVENDA = 1"));
    // Empty texts leave no parameter at all. Numbers are padded: CPF 98765432 goes out as
    // 00098765432 and year 987 as 0987. "&", "=" and "#" inside values must be percent-encoded, or
    // "Silva & Filhos" would end at the "&" and the rest of the address would be misread.
    dm.IndiqueItau(1, 1, QString(), QStringLiteral("S"), QString(), QString(), QString(), QStringLiteral("Silva & Filhos"),
                   QString(), QStringLiteral("São Paulo"), QStringLiteral("SP"), 98765432.0, QStringLiteral("Ana=B#1"), QString(),
                   QStringLiteral("ana@x.com"), EncodeDate(1990, 5, 4), 0, QString(), QStringLiteral("ABC1D23"), QString(), QString(),
                   987, true);
    // The address is compared below in its fully encoded form, because the default text of a QUrl
    // decodes some characters and would hide a missing encoding.
    ASSERT_EQ(desktop.size(), 1);
    // Without DMS the first parameter begins with "&".
    EXPECT_EQ(desktop[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://banco.example/captura-lead.html&IndicadorVenda=S&RazaoSocial=Silva%20%26%20Filhos"
                             "&Municipio=S%C3%A3o%20Paulo&UF=SP&CPF=00098765432&Nome=Ana%3DB%231&Email=ana%40x.com"
                             "&DataNascimento=04%2F05%2F1990&Placa=ABC1D23&Ano=0987"));

    // No address: nothing opens.
    Sql(QStringLiteral("update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = '' where EMPRESA = 1 and REVENDA = 1"));
    dm.IndiqueItau(1, 1, QStringLiteral("Z"), {}, {}, {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, 0, 0, {}, {}, {}, {}, 0, false);
    // Still the one page from the first call, as `desktop` was not cleared.
    EXPECT_EQ(desktop.size(), 1);
}

TEST_F(Integracoes, TerminalSumsByKindOfService)
{
    // The fourth argument of ValorCondicoesPosConnect is a given total. For "B" and "O" it is 7,
    // which matches no sum here, to show that the payment lines are added up instead; for other
    // kinds it comes back unchanged, as 123.45 does.
    Terminal();
    // Counter sale: 100.25 (credit) + 50.50 (card reference) on the terminal, 30.00 beside it.
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesPosConnect(1, 1, 500, 7, QStringLiteral("B"), 0, QString()), 150.75);
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesNaoSaoCondicoesConnect(1, 1, 500, QStringLiteral("B"), QString()), 30.00);
    // Work order 990001: kind "I" has 80.10 on the debit terminal; 19.90 beside it
    // across kinds (the kind is not filtered there).
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesPosConnect(1, 1, 501, 7, QStringLiteral("O"), 990001, QStringLiteral("I")), 80.10);
    // Condition 12 is neither of the two terminal conditions; its 40.00 counts because of the card
    // reference row.
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesPosConnect(1, 1, 501, 7, QStringLiteral("O"), 990001, QStringLiteral("E")), 40.00);
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesNaoSaoCondicoesConnect(1, 1, 501, QStringLiteral("O"), QStringLiteral("E")), 19.90);
    // Other kinds: the given total, and 0.
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesPosConnect(1, 1, 500, 123.45, QStringLiteral("V"), 0, QString()), 123.45);
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesNaoSaoCondicoesConnect(1, 1, 500, QStringLiteral("V"), QString()), 0);
    // Without terminal conditions no line counts as beside the terminal.
    Sql(QStringLiteral("update GER_REVENDA set CONDICAO_PAGCRE_POSCONECT = null, CONDICAO_PAGDEB_POSCONECT = null "
                       "where EMPRESA = 1 and REVENDA = 1"));
    // The line of 30.00 and the card reference are both still there; clearing the two conditions
    // is enough to bring the answer to 0.
    EXPECT_DOUBLE_EQ(dm.ValorCondicoesNaoSaoCondicoesConnect(1, 1, 500, QStringLiteral("B"), QString()), 0);
}

TEST_F(Integracoes, CardReferenceNeedsItsRow)
{
    Terminal();
    EXPECT_TRUE(dm.CondicaoReferenciaPagtoCartao(1, 1, 12));
    // Condition 10 is the dealership's terminal credit condition, yet it has no reference row, so
    // being a terminal condition is not enough. The next check shows that a row of one company
    // does not serve another.
    EXPECT_FALSE(dm.CondicaoReferenciaPagtoCartao(1, 1, 10));
    EXPECT_FALSE(dm.CondicaoReferenciaPagtoCartao(2, 1, 12));
}

TEST_F(Integracoes, PaymentCompleteWhenEveryTerminalLineIsPaid)
{
    Terminal();
    // No line has a title yet, and a terminal line without one counts as unpaid.
    EXPECT_FALSE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 500, QStringLiteral("B"), QString()));
    Pago(1, 10, 30, 1, 3);
    // The card-reference line has no title yet.
    EXPECT_FALSE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 500, QStringLiteral("B"), QString()));
    Pago(2, 12, 0, 2, 1);
    EXPECT_FALSE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 500, QStringLiteral("B"), QString()));
    Sql(QStringLiteral("update FAT_PAGTO_QRZELT_ITEM set STATUS = 5 where SEQUENCIA = 2"));
    EXPECT_TRUE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 500, QStringLiteral("B"), QString()));
    // The sale is fully paid at this point, so the false comes from the kind "V" alone.
    EXPECT_FALSE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 500, QStringLiteral("V"), QString()));
    // A kind of work-order service with no terminal line is complete.
    EXPECT_TRUE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 501, QStringLiteral("O"), QStringLiteral("X")));
    // Kind "I" has the 80.10 debit line and no title for it, unlike kind "X" above, which has no
    // line to wait for.
    EXPECT_FALSE(dm.CondicoesPosConnectPagamentoCompleto(1, 1, 501, QStringLiteral("O"), QStringLiteral("I")));
}

TEST_F(Integracoes, NegativePaymentIsRefusedBeforeAnyBrowser)
{
    // The dialog has to be announced before the call that shows it. The total of 100 is valid; the
    // -0.01 to be paid now is what is refused.
    dialogos.expectMessage(QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q."), mrOk);
    EXPECT_FALSE(dm.PagamentOnline(1, 1, 500, 9, QStringLiteral("B"), QString(), 100, -0.01, QString(), false));
    EXPECT_TRUE(navegador.isEmpty());
    EXPECT_TRUE(observador.isEmpty());
}

TEST_F(Integracoes, PaymentWaitsForTheWindowThenAsksTheDatabase)
{
    // The waits advance this clock instead of real time. It is declared before the guard so that
    // the guard is destroyed first, while the clock it refers to still exists.
    os::ManualClock relogio;
    os::ClockGuard guarda(relogio);
    const int contato = 880001;
    Sql(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) values (1, 1, %1, 4)").arg(contato));
    // The item is already paid before the call, since nothing behind the scripted window will pay
    // it. The true below therefore comes from the status read after the wait, not from the window
    // having closed.
    Sql(QStringLiteral("insert into FAT_PAGTO_QRZELT_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) values (1, 1, %1, 1, 3)").arg(contato));

    EXPECT_TRUE(dm.PagamentOnline(1, 1, contato, 9, QStringLiteral(" "), QStringLiteral("I"), 250.5, 120.25, QStringLiteral("1,2"), false));
    EXPECT_EQ(observador, (QStringList{QStringLiteral("start 4242 inteiro"), QStringLiteral("stop")}));
    // Two polls before the window was found, three while it was shown.
    EXPECT_EQ(relogio.totalSlept(), 2 * 500 + 3 * 300);
    ASSERT_EQ(navegador.size(), 1);
    EXPECT_EQ(navegador[0][0], QStringLiteral("chrome.exe"));
    const QJsonObject token = DadosDoToken(navegador[0][1]);
    EXPECT_EQ(token.value(QStringLiteral("pathFrontend")).toString(), QStringLiteral("meios-de-pagamento"));
    const QJsonObject dados = token.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(dados.value(QStringLiteral("Valor")).toDouble(), 120.25);
    EXPECT_EQ(dados.value(QStringLiteral("ValorTotal")).toDouble(), 250.5);
    // The blank kind passed in travels as a string of one null character, which is not the same as
    // an empty string.
    EXPECT_EQ(dados.value(QStringLiteral("TipoAtendimento")).toString(), QString(QChar(0)));
    // The department is not an argument of the call; the 4 comes from the CAC_CONTATO row inserted
    // above.
    EXPECT_EQ(dados.value(QStringLiteral("Departamento")).toInt(), 4);
    EXPECT_EQ(dados.value(QStringLiteral("Tipo")).toString(), QStringLiteral("Q"));
    EXPECT_EQ(dados.value(QStringLiteral("SolicitacoesOs")).toString(), QStringLiteral("1,2"));

    // Not paid: status 1 only.
    Sql(QStringLiteral("update FAT_PAGTO_QRZELT_ITEM set STATUS = 1 where CONTATO = %1").arg(contato));
    // The window opens and closes as before, because the factory makes a new watcher with fresh
    // counts. Only the stored status differs, and it decides the answer.
    EXPECT_FALSE(dm.PagamentOnline(1, 1, contato, 9, QStringLiteral("B"), QString(), 10, 10, QString(), false));
}

TEST_F(Integracoes, PaymentWaitIsBoundedAndAPaymentMadeIsNotLost)
{
    os::ManualClock relogio;
    os::ClockGuard guarda(relogio);
    Terminal();
    // Both terminal lines are paid up front, so a wait cut off at the bound must still answer
    // true.
    Pago(1, 10, 30, 1, 3);
    Pago(2, 12, 0, 2, 5);
    // With -1 and -1 the first poll finds the window and it never closes, which exercises the wait
    // for closing. With 1000000 the bound is reached long before the window would be found, which
    // exercises the search.
    struct Caso {
        int achar, fechar;
        qint64 limite;
        qint64 dormido;
    } casos[] = {
        {-1, -1, 3000, 3000},     // shown and never closed: up to the bound
        {1000000, 0, 1000, 1000}, // never found: up to the bound
    };
    for (const Caso& c : casos) {
        // Assigning a new value sets the slept total back to zero while the guard goes on using
        // the same object.
        relogio = os::ManualClock();
        janelaAchar = c.achar;
        janelaFechar = c.fechar;
        dm.iPbLimitePagamentoMs = c.limite;
        EXPECT_TRUE(dm.PagamentOnline(1, 1, 500, 9, QStringLiteral("B"), QString(), 150.75, 150.75, QString(), true));
        // The total may pass the bound, but by less than 500 ms, the longer of the two poll steps:
        // for a bound of 3000, anything from 3000 to 3499 is accepted.
        EXPECT_GE(relogio.totalSlept(), c.dormido);
        EXPECT_LT(relogio.totalSlept(), c.dormido + 500);
    }
}

TEST_F(Integracoes, EmailSignInSettingsPage)
{
    // A browser set in the session takes the place of the "chrome.exe" seen in the other tests.
    cliente.apl.SetNavegadorPadrao(QStringLiteral("/usr/bin/chromium"));
    dm.ConfiguracaoMicrosoftOAuth2();
    ASSERT_EQ(navegador.size(), 1);
    EXPECT_EQ(navegador[0][0], QStringLiteral("/usr/bin/chromium"));
    EXPECT_TRUE(navegador[0][1].startsWith(QStringLiteral("--app=http://web/ZeltDMSPrincipal/#/externallogin?token=")));
    const QJsonObject token = DadosDoToken(navegador[0][1]);
    EXPECT_EQ(token.value(QStringLiteral("pathFrontend")).toString(), QStringLiteral("mnt-email-microsoft-oauth2"));
    // The key has to be present with a JSON null: isNull() is false for a missing key, which Qt
    // reports as undefined.
    EXPECT_TRUE(token.value(QStringLiteral("data")).isNull());
}

TEST_F(Integracoes, ClientLookupSendsTheCpfAsOneSegment)
{
    // "123/456?x" must go out as 123%2F456%3Fx; unencoded, the slash would add a segment and the
    // "?" would start a query. A body that is not a number gives 0, and so does status 500.
    struct Caso {
        QString cpf;
        QByteArray resposta;
        int status;
        int codigo;
    } casos[] = {
        {QStringLiteral("12345678900"), "4321", 200, 4321},
        {QStringLiteral("123/456?x"), "17", 200, 17},
        {QStringLiteral("111"), "\"nada\"", 200, 0},
        {QStringLiteral("222"), "erro", 500, 0},
    };
    for (const Caso& c : casos) {
        const QString rota = QStringLiteral("/GerLogLgpd/BuscaCodCliente/") + QString::fromLatin1(QUrl::toPercentEncoding(c.cpf));
        // The answer is registered under the encoded route, the same text the request is compared
        // with below.
        web.defineResposta(rota, {c.status, "application/json", c.resposta});
        EXPECT_EQ(dm.BuscaCodCliente(c.cpf), c.codigo) << c.cpf.toStdString();
        EXPECT_EQ(web.requisicoes().last().rota.toStdString(), rota.toStdString());
    }
}

TEST_F(Integracoes, CancelledInvoiceNotice)
{
    const QString rota = QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema");
    TdmGeral::NotaFiscalModel nota;
    nota.Empresa = 1;
    nota.Revenda = 2;
    nota.NumeroNotaFiscal = 345;
    nota.SerieNotaFiscal = QStringLiteral("1");
    nota.TipoTransacao = QStringLiteral("E21");
    nota.Contador = 7;
    nota.ChaveAcessoNfe = QStringLiteral("3526");
    nota.UsuarioCancelamento = 10;
    web.defineResposta(rota, {200, "application/json", "true"});
    EXPECT_TRUE(dm.CancelaNotaEntradaLoteXml(nota));
    const QJsonObject corpo = QJsonDocument::fromJson(web.requisicoes().last().corpo).object();
    EXPECT_EQ(corpo.value(QStringLiteral("NumeroNotaFiscal")).toInt(), 345);
    EXPECT_EQ(corpo.value(QStringLiteral("TipoTransacao")).toString(), QStringLiteral("E21"));
    EXPECT_EQ(corpo.value(QStringLiteral("UsuarioCancelamento")).toInt(), 10);
    // Exactly the eight fields set on `nota`, so a field added to the body or left out of it is
    // noticed.
    EXPECT_EQ(corpo.size(), 8);
    web.defineResposta(rota, {200, "application/json", "false"});
    EXPECT_FALSE(dm.CancelaNotaEntradaLoteXml(nota));
    // The body still says true; the failed status alone must turn the answer into false.
    web.defineResposta(rota, {500, "application/json", "true"});
    EXPECT_FALSE(dm.CancelaNotaEntradaLoteXml(nota));
}

TEST_F(Integracoes, LocalSlotsAndListagg)
{
    // The "x" shows that with no campaign stored the call clears the caller's text as well as
    // answering 0.
    QString tipo = QStringLiteral("x");
    EXPECT_EQ(dm.BuscaNroCampanha(tipo), 0);
    EXPECT_EQ(tipo, QString());
    dm.SetaNroCampanha(31, QStringLiteral("V"));
    EXPECT_EQ(dm.BuscaNroCampanha(tipo), 31);
    EXPECT_EQ(tipo, QStringLiteral("V"));

    dm.SetaLigacaoTelefonica(11, 912345678);
    EXPECT_EQ(dm.DDDLigacaoTelefonica(), 11);
    EXPECT_EQ(dm.NroLigacaoTelefonica(), 912345678);
    dm.SetAtendeLigacao(true);
    EXPECT_TRUE(dm.AtendeLigacao());
    // The three text slots get different values, so two that were swapped or shared would show in
    // the joined "1|900|3" below.
    dm.SetbPbFormularioEhNFe(true);
    dm.SetsPbSerieNFe(QStringLiteral("1"));
    dm.SetsPbSerieNFeContingencia(QStringLiteral("900"));
    dm.SetsPbDepartamentoPromocao(QStringLiteral("3"));
    EXPECT_TRUE(dm.bPbFormularioEhNFe());
    EXPECT_EQ(dm.sPbSerieNFe() + u'|' + dm.sPbSerieNFeContingencia() + u'|' + dm.sPbDepartamentoPromocao(), QStringLiteral("1|900|3"));

    // The stand-in speaks the Oracle dialect and has dealerships; on another
    // database the answer is false.
    EXPECT_TRUE(dm.UsaListag());
    cliente.apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    EXPECT_FALSE(dm.UsaListag());
}

TEST_F(Integracoes, PassThroughsReachTheServerByPosition)
{
    // Registers the module's callback, which DistribuiContatos and GravaContatoCampanha below must
    // pass on to the server as a tag.
    general::TMessageCallback::CreateCallback(&dm);
    dm.GravaContatoPosVenda(1, 2, 3, 4, 5, QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("N"),
                            QStringLiteral("9BW"));
    Chamada c = gravacao->Ultima(QStringLiteral("GravaContatoPosVenda"));
    // Ten values are passed and eleven arrive: a leading argument, null here, moves each one up a
    // place, so the last value is at 10. FechaContatoPosVenda shifts in the same way, from five to
    // six.
    ASSERT_EQ(c.argumentos.size(), 11);
    EXPECT_TRUE(c.argumentos.at(0).isNull());
    EXPECT_EQ(c.argumentos.at(10).toString(), QStringLiteral("9BW"));

    dm.FechaContatoPosVenda(1, 2, 4, QStringLiteral("B"), 2);
    c = gravacao->Ultima(QStringLiteral("FechaContatoPosVenda"));
    ASSERT_EQ(c.argumentos.size(), 6);
    EXPECT_EQ(c.argumentos.at(5).toInteger(), 2);

    // Twenty-five values here, with the callback added at the end as the 26th, so positions match
    // the call: the date is at 21. It travels as dd/mm/yyyy text and the two enumerations as their
    // ordinals, 2 and 1.
    dm.DistribuiContatos(QVariant(), QVariant(), QVariant(), QStringLiteral("O"), {}, {}, {}, {}, {}, {}, {}, 1, 2, 3, 4, 5, 2026, 3, 77,
                         true, false, EncodeDate(2026, 3, 9), TdmGeral::TTipoEncaminhamento::Ambos,
                         TdmGeral::TPrioridadeEncaminhamento::VendedorCadastroCliente, QStringLiteral("1,2"));
    c = gravacao->Ultima(QStringLiteral("DistribuiContatos"));
    ASSERT_EQ(c.argumentos.size(), 26);
    EXPECT_EQ(c.argumentos.at(21).toString(), QStringLiteral("09/03/2026"));
    EXPECT_EQ(c.argumentos.at(22).toInteger(), 2);
    EXPECT_EQ(c.argumentos.at(23).toInteger(), 1);
    EXPECT_EQ(c.argumentos.at(24).toString(), QStringLiteral("1,2"));
    EXPECT_TRUE(c.argumentos.at(25).isTag());  // the module's callback
    dm.DistribuiContatos(QVariant(), QVariant(), QVariant(), {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 0,
                         TdmGeral::TTipoEncaminhamento::Operador, TdmGeral::TPrioridadeEncaminhamento::UltimoUsuario, {});
    c = gravacao->Ultima(QStringLiteral("DistribuiContatos"));
    // A date of 0 means no date and is sent as empty text, not as the day that number would stand
    // for.
    EXPECT_EQ(c.argumentos.at(21).toString(), QString());
    EXPECT_EQ(c.argumentos.at(22).toInteger(), 0);

    EXPECT_EQ(dm.BuscaStatusLeads(3, EncodeDateTime(2026, 3, 9, 14, 5, 0, 0)), 0);
    c = gravacao->Ultima(QStringLiteral("BuscaStatusLeads"));
    // Unlike the plain date above, this moment keeps its time of day, down to the seconds.
    EXPECT_EQ(c.argumentos.at(1).toString(), QStringLiteral("09/03/2026 14:05:00"));

    // The callback goes in at position 5 this time, in the middle of the twenty-one values. Those
    // before it keep their place and the rest move up by one: "D" from 5 to 6, the date text from
    // 17 to 18.
    EXPECT_EQ(dm.GravaContatoCampanha(1, 1, 2, 3, 4, QStringLiteral("D"), QStringLiteral("O"), 0, {}, 0, 0, 2026, 3, 0, 0, 0, {},
                                      QStringLiteral("09/03/2026"), 0, 0, 0),
              0);
    c = gravacao->Ultima(QStringLiteral("GravaContatoCampanha"));
    ASSERT_EQ(c.argumentos.size(), 22);
    EXPECT_TRUE(c.argumentos.at(5).isTag());
    EXPECT_EQ(c.argumentos.at(6).toString(), QStringLiteral("D"));
    EXPECT_EQ(c.argumentos.at(18).toString(), QStringLiteral("09/03/2026"));

    QString contatos = QStringLiteral("1,2");
    EXPECT_FALSE(dm.PossuiAtendimentoAberto(1, 1, 3, QStringLiteral("V"), contatos, 9));
    // The list is passed by reference, so it is checked to come back untouched when no open
    // service is found.
    EXPECT_EQ(contatos, QStringLiteral("1,2"));
    QString retorno;
    EXPECT_FALSE(dm.ConsultarAnaliseCreditoDeps(1, 1, 9, 5000, retorno, true));
    // The refusal carries its reason in the output text, which starts out empty.
    EXPECT_EQ(retorno, QStringLiteral("Análise de crédito não disponível neste servidor."));
    EXPECT_EQ(dm.RetornaLogoCorpoEmail(1, 1, QStringLiteral("<p>oi</p>")), QStringLiteral("<p>oi</p>"));
    EXPECT_FALSE(dm.MostrarCampanhas());
    EXPECT_FALSE(dm.UtilizaIntegracaoCentralTelefonica());
    EXPECT_FALSE(dm.EncerrarOSPorSolicitacaoScania());
    EXPECT_FALSE(dm.BloqueiaCondicaoZerada(4));
    dm.FechaContatoLigacaoTel(1, 1, 9, 4, 11, 912345678, QStringLiteral("R"));
    dm.EnviaEmail(QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("d@x"), {}, {}, {}, QStringLiteral("C"));
    dm.GravaMensagem(1, 2, QStringLiteral("A"), QStringLiteral("M"));
    dm.GravaLimiteCredito(1, 1, 9, false);
    // These four calls return nothing to compare, so the recording is the evidence: each must have
    // reached the server exactly once.
    for (const char* m : {"FechaContatoLigacaoTel", "EnviaEmail", "GravaMensagem", "GravaLimiteCredito"})
        EXPECT_EQ(gravacao->Conta(QString::fromLatin1(m)), 1) << m;
}

}  // namespace
}  // namespace geral
