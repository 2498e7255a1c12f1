// Company and dealership records against the stand-in on the demo database:
// the dealership list following the company cursor (and the session's company
// given back), the defaults of a new dealership, the three refusals of a
// dealership post in their order, the e-commerce marking, the single head
// office across companies (kept when the post itself is refused), and the copy
// of the master company's dealership settings, the full statement run on the
// stand-in.
#include "tests/client/general/GeralFixture.h"

#include "server/modules/TAplicacaoServer.h"

namespace geral {
namespace {

// The session mirror of a second stand-in, counting the company writes it gets.
struct ContaEspelho {
    // Guards empresas: dispatch and the test both lock it before touching the list.
    std::mutex m;
    QList<int> empresas;
};

class AplicacaoGravada : public server::TAplicacaoServer {
public:
    AplicacaoGravada(server::Session& s, std::shared_ptr<ContaEspelho> c)
        : TAplicacaoServer(s, std::make_shared<server::AplicacaoServerSettings>()), c_(std::move(c))
    {
    }
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        if (method == u"SetEmpresa") {
            std::lock_guard l(c_->m);
            // Noted before the call is handled, so the list keeps the order in which the calls
            // reached the server.
            c_->empresas << int(args.at(0).toInteger());
        }
        return TAplicacaoServer::dispatch(method, args, ctx);
    }

private:
    std::shared_ptr<ContaEspelho> c_;
};

// Fixture that opens the companies and places the cursor on company 1, with its dealerships
// loaded. The helpers read the tables straight from the database, so they show what was stored and
// not what the datasets hold.
class Empresas : public Geral {
protected:
    QList<int> destinos;  // what the general-functions module would answer

    void SetUp() override
    {
        // The function reads destinos when it is called, so a test may fill the list after SetUp.
        // Only company 1 gets destinations; any other origin gets an empty list.
        general::servicosGeral().empresasDuplicacao = [this](int origem) { return origem == 1 ? destinos : QList<int>{}; };
        dm.cdsEmpresa.Open();
        ASSERT_TRUE(dm.cdsEmpresa.Locate(QStringLiteral("EMPRESA"), 1));
        // The dealership dataset is not opened here: it has to be active as a result of opening
        // and moving the company dataset.
        ASSERT_TRUE(dm.cdsRevenda.Active());
    }
    // Searches only the dealerships of the current company, so the company cursor has to be placed
    // first.
    void VaiParaRevenda(int revenda) { ASSERT_TRUE(dm.cdsRevenda.Locate(QStringLiteral("REVENDA"), revenda)); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
    // Puts the head-office flag of every dealership in one string ordered by key, such as
    // "1.1=S,1.2=N,2.1=N", so one comparison also catches a change in a dealership the test did
    // not touch.
    QString Matrizes()
    {
        return Texto(QStringLiteral("select listagg(EMPRESA || '.' || REVENDA || '=' || EMPRESA_REVENDA_MATRIZ, ',') "
                                   "within group (order by EMPRESA, REVENDA) from GER_REVENDA"));
    }
    // A company with dealerships of the given numbers, their CNPJs on one root.
    void CriaEmpresa(int empresa, std::initializer_list<std::pair<int, const char*>> revendas)
    {
        // The single arg fills both places of %1: company 5 is named DESTINO 5.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (%1, 'DESTINO %1')").arg(empresa)));
        // The fixed settings (9, 'X' and 'antes') are there to be overwritten by the copy from the
        // master company.
        for (const auto& [revenda, cnpj] : revendas)
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ, PCT_PIS, "
                                                          "TRIBUTA_FRETE, OBS_FRETE) values (%1, %2, 'LOJA', '%3', 9, 'X', 'antes')")
                                               .arg(empresa)
                                               .arg(revenda)
                                               .arg(QString::fromLatin1(cnpj))));
    }
    QStringList Trace() const { return conexao.SQLMonitor1.TraceList; }
    // Counts the marking statements in the trace. The monitor has to be active, and the trace
    // cleared before the post to be measured, or statements of earlier posts count as well.
    int Marcacoes() const
    {
        int n = 0;
        for (const QString& s : conexao.SQLMonitor1.TraceList)
            n += s.contains(QStringLiteral("update PEC_GRUPOS_INTEGRADOS"));
        return n;
    }
};

TEST_F(Empresas, TheDealershipListFollowsTheCompanyAndTheSessionGetsItsCompanyBack)
{
    auto espelho = std::make_shared<ContaEspelho>();
    auto servidorEspelho = teste::IniciaServidorBanco(banco, [espelho](server::ServerClassRegistry& r) {
        // Registers the recording class under the usual server name, so the client calls it
        // without knowing the difference. The captured shared_ptr keeps the record alive for the
        // sessions.
        r.add(QStringLiteral("TAplicacaoServer"),
              [espelho](server::Session& s) { return std::unique_ptr<server::ServerClass>(std::make_unique<AplicacaoGravada>(s, espelho)); });
    });
    TAplicacao aplEspelho;
    TdmConexao conexaoEspelho{&aplEspelho};
    teste::ConectaDireto(aplEspelho, conexaoEspelho, servidorEspelho->port());
    ASSERT_TRUE(aplEspelho.xPbAplicacaoSC);
    // Only the application server of the main client is replaced; its database connection stays as
    // the fixture made it.
    cliente.apl.xPbAplicacaoSC = aplEspelho.xPbAplicacaoSC;
    cliente.apl.JaLogou = true;

    ASSERT_TRUE(dm.cdsEmpresa.Locate(QStringLiteral("EMPRESA"), 2));
    EXPECT_EQ(dm.cdsRevenda.RecordCount(), 1);
    EXPECT_EQ(dm.cdsRevenda.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 2);
    // The client must still report company 1 although the cursor is on company 2.
    EXPECT_EQ(cliente.apl.Empresa(), 1);
    {
        // The lock lives in its own block so that it is released before the next cursor move,
        // which can make the server write to the list again.
        std::lock_guard l(espelho->m);
        EXPECT_EQ(espelho->empresas, (QList<int>{2, 1}));  // switched to the company, then back
    }
    dm.cdsEmpresa.First();
    EXPECT_EQ(dm.cdsRevenda.RecordCount(), 2);
    EXPECT_EQ(cliente.apl.Empresa(), 1);
    // Undone before the test ends, because the borrowed application server belongs to the local
    // aplEspelho.
    cliente.apl.JaLogou = false;
    cliente.apl.xPbAplicacaoSC = nullptr;
}

TEST_F(Empresas, ANewDealershipStartsWithTheRootOfDealershipOne)
{
    // The expected value is the first eight digits of the CNPJ of dealership 1. Company 5 has only
    // a dealership 2, so its new record starts with an empty CNPJ.
    struct Caso {
        int empresa;
        const char* cnpj;
    } casos[] = {{1, "12345678"}, {2, "98765432"}, {5, ""}};
    CriaEmpresa(5, {{2, "11122233000264"}});  // no dealership 1
    // Company 5 was inserted directly in the database; reopening the dataset brings it into the
    // list so that Locate can find it.
    dm.cdsEmpresa.Close();
    dm.cdsEmpresa.Open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        ASSERT_TRUE(dm.cdsEmpresa.Locate(QStringLiteral("EMPRESA"), c.empresa));
        dm.cdsRevenda.Append();
        EXPECT_EQ(dm.cdsRevenda.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), c.empresa);
        EXPECT_EQ(dm.cdsRevenda.FieldByName(QStringLiteral("CNPJ")).AsString(), QString::fromLatin1(c.cnpj));
        for (const char* campo : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT", "BLOQ_VENDA_VEIC_USADO_OS_INT",
                                  "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
            EXPECT_EQ(dm.cdsRevenda.FieldByName(QString::fromLatin1(campo)).AsString(), QStringLiteral("N")) << campo;
        EXPECT_EQ(dm.cdsRevenda.FieldByName(QStringLiteral("EH_ENCERRAMES_CONVERSAO")).AsString(), QStringLiteral("S"));
        EXPECT_FALSE(dm.cdsRevenda.FieldByName(QStringLiteral("PCT_PIS")).IsNull());
        EXPECT_EQ(dm.cdsRevenda.FieldByName(QStringLiteral("MARGEM_LUCRO")).AsFloat(), 0.0);
        // Drops the unposted record before the company cursor moves to the next case.
        dm.cdsRevenda.Cancel();
    }
    // The 0 in the mask's second part keeps the punctuation out of the edited value, and the last
    // six digits are required while the first eight are optional.
    EXPECT_EQ(dm.cdsRevenda.FieldByName(QStringLiteral("CNPJ")).EditMask, QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
}

TEST_F(Empresas, ADealershipPostIsRefusedInOrderAndLeavesNothingBehind)
{
    // The cases fix the order of the checks. The first has wrong check digits and the third a
    // valid CNPJ on another root; both also lack the chat fields, yet only the CNPJ message
    // appears. The fourth has a good CNPJ and fails on the chat fields alone. The last has the
    // chat turned off and is posted.
    struct Caso {
        const char* cnpj;
        const char* chat;
        const char* mensagem;  // null: posted
    } casos[] = {
        {"12345678000100", "S", "CNPJ informado não é válido."},
        {"12.345.678/0001-95", "N", "CNPJ informado não é válido."},  // stored with its punctuation
        {"11122233000183", "S", "[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas."},
        {"12345678000195", "S",
         "ATENÇÃO. É necessário informar os campos abaixo: \r\nTipos de Transação na aba FlyChats.\r\nUsuário na aba FlyChats.\r\n"
         "Vendedores na aba FlyChats.\r\nDepartamento na aba FlyChats.\r\n"},
        {"12345678000195", "N", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnpj);
        VaiParaRevenda(1);
        dm.cdsRevenda.Edit();
        dm.cdsRevenda.FieldByName(QStringLiteral("CNPJ")).SetAsString(QString::fromLatin1(c.cnpj));
        dm.cdsRevenda.FieldByName(QStringLiteral("USA_INTEGRACAO_FLYCHAT")).SetAsString(QString::fromLatin1(c.chat));
        // Empties all four chat fields, so the case with the chat on and a good CNPJ must list
        // every one of them in its message.
        for (const char* campo : {"TIPO_TRANSACAO_FLYCHAT", "USUARIO_FLYCHAT", "VENDEDORES_FLYCHAT", "DEPARTAMENTO_FLYCHAT"})
            dm.cdsRevenda.FieldByName(QString::fromLatin1(campo)).Clear();
        if (c.mensagem) {
            // The expected dialog has to be announced before Post, because the message is shown
            // while Post runs.
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
            EXPECT_THROW(dm.cdsRevenda.Post(), EAbort);
            // A refused post leaves the record in edit mode, so Cancel is needed before the next
            // case can start from the stored values.
            EXPECT_EQ(dm.cdsRevenda.State(), dsEdit);
            dm.cdsRevenda.Cancel();
            EXPECT_TRUE(logs.isEmpty());
            // The second case tried to store 'N', so finding 'S' here shows that nothing of a
            // refused record reached the table.
            EXPECT_EQ(Texto(QStringLiteral("select USA_INTEGRACAO_FLYCHAT from GER_REVENDA where EMPRESA = 1 and REVENDA = 1")),
                      QStringLiteral("S"));
        } else {
            dm.cdsRevenda.Post();
            EXPECT_EQ(dm.cdsRevenda.State(), dsBrowse);
            // The log key is company-dealership, here 1-1.
            EXPECT_EQ(logs, (QList<LogPedido>{{QStringLiteral("GER_REVENDA"), QStringLiteral("1-1"), QStringLiteral("A")}}));
        }
    }
    // A stored dealership with an empty CNPJ fails every other one of its company.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update GER_REVENDA set CNPJ = null where EMPRESA = 1 and REVENDA = 2")));
    VaiParaRevenda(1);
    dm.cdsRevenda.Edit();
    // Dealership 1 still has the valid CNPJ posted by the last case; the refusal comes from
    // comparing its root with the empty one of dealership 2.
    dialogos.expectMessage(QStringLiteral("[Erro 2011]"), mrOk);
    EXPECT_THROW(dm.cdsRevenda.Post(), EAbort);
    dm.cdsRevenda.Cancel();
}

TEST_F(Empresas, AChangeOfTheECommercePricingMarksTheIntegratedItemsOnce)
{
    conexao.SQLMonitor1.Active = true;
    // Each case starts from what the one before it stored. The first repeats the demo values and
    // marks nothing, the second changes only the pricing flag, and the last two change both fields
    // yet still mark once.
    struct Caso {
        const char* precificacao;
        double coeficiente;
        int marcacoes;
    } casos[] = {{"S", 1.25, 0}, {"N", 1.25, 1}, {"S", 1.5, 1}, {"N", 2, 1}};  // the demo's 1.1: "S", 1.25
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.precificacao + std::to_string(c.coeficiente));
        VaiParaRevenda(1);
        // Cleared for each case so that the count covers this post alone.
        conexao.SQLMonitor1.TraceList.clear();
        dm.cdsRevenda.Edit();
        dm.cdsRevenda.FieldByName(QStringLiteral("PRECIFICACAO_VIVUZUZARUDO")).SetAsString(QString::fromLatin1(c.precificacao));
        dm.cdsRevenda.FieldByName(QStringLiteral("COEF_PADRAO_VIVUZUZARUDO")).SetAsFloat(c.coeficiente);
        dm.cdsRevenda.Post();
        EXPECT_EQ(Marcacoes(), c.marcacoes);
    }
    conexao.SQLMonitor1.Active = false;
}

TEST_F(Empresas, OneHeadOfficeInTheWholeDatabaseKeptWhenThePostIsRefused)
{
    EXPECT_EQ(Matrizes(), QStringLiteral("1.1=S,1.2=N,2.1=N"));
    ASSERT_TRUE(dm.cdsEmpresa.Locate(QStringLiteral("EMPRESA"), 2));
    dm.cdsRevenda.Edit();
    dm.cdsRevenda.FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ")).SetAsString(QStringLiteral("S"));
    // Dealership 2.1 takes the flag, and 1.1 loses it although it belongs to another company.
    dm.cdsRevenda.Post();
    EXPECT_EQ(Matrizes(), QStringLiteral("1.1=N,1.2=N,2.1=S"));

    // A new dealership marked head office whose key exists: refused, and no
    // flag of any other dealership moves.
    ASSERT_TRUE(dm.cdsEmpresa.Locate(QStringLiteral("EMPRESA"), 1));
    dm.cdsRevenda.Append();
    dm.cdsRevenda.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(2);
    // A valid CNPJ on company 1's root, so the record passes the register's checks and is refused
    // only for its existing key 1.2.
    dm.cdsRevenda.FieldByName(QStringLiteral("CNPJ")).SetAsString(QStringLiteral("12345678000357"));
    dm.cdsRevenda.FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ")).SetAsString(QStringLiteral("S"));
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    // Unlike the refusals by the register's own checks, a refusal by the database shows its
    // message without raising EAbort, so the test looks at the state instead.
    dm.cdsRevenda.Post();
    EXPECT_EQ(dm.cdsRevenda.State(), dsEdit);
    dm.cdsRevenda.Cancel();
    EXPECT_EQ(Matrizes(), QStringLiteral("1.1=N,1.2=N,2.1=S"));
    // The refused post must not leave its transaction open.
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Empresas, TheMasterCompanyCopiesItsDealershipSettingsToFiveThenSeven)
{
    CriaEmpresa(5, {{1, "11122233000183"}, {2, "11122233000264"}});
    CriaEmpresa(7, {{1, "55566677000183"}});  // no dealership 2
    destinos = {5, 7};
    conexao.SQLMonitor1.Active = true;
    // Each master dealership is copied to the one of the same number, giving one statement per
    // destination company. For dealership 2 the statement for company 7 still runs but finds no
    // row.
    for (const int revenda : {1, 2}) {
        SCOPED_TRACE(revenda);
        VaiParaRevenda(revenda);
        dm.cdsRevenda.Edit();
        dm.cdsRevenda.FieldByName(QStringLiteral("OBS_FRETE")).SetAsString(QStringLiteral("frete da loja %1").arg(revenda));
        // Cleared after the cursor has moved and just before Post, so the trace holds only what
        // the post runs.
        conexao.SQLMonitor1.TraceList.clear();
        dm.cdsRevenda.Post();
        ASSERT_EQ(dm.cdsRevenda.State(), dsBrowse);
        QStringList copias;
        for (const QString& s : Trace())
            if (s.contains(QStringLiteral("UPDATE (SELECT")))
                copias << s;
        // Fatal, because the two entries are read by index below; their order must follow
        // destinos, 5 and then 7.
        ASSERT_EQ(copias.size(), 2);
        // Each trace line is the statement after the time it ran.
        EXPECT_TRUE(copias[0].endsWith(general::comandoCopiaRevenda(QStringLiteral("ORACLE"), 1, revenda, 5)));
        EXPECT_TRUE(copias[1].endsWith(general::comandoCopiaRevenda(QStringLiteral("ORACLE"), 1, revenda, 7)));
    }
    conexao.SQLMonitor1.Active = false;

    // Every copied setting of 5.1, 5.2 and 7.1 is now the master's; the keys,
    // the name and the CNPJ stayed.
    const auto linha = [this](int empresa, int revenda) {
        // Reads one dealership fresh from the database; the returned unique_ptr owns the dataset.
        TClientDataSet* ds = nullptr;
        EXPECT_TRUE(conexao.RetornaDataset(ds, QStringLiteral("select * from GER_REVENDA where EMPRESA = %1 and REVENDA = %2")
                                                   .arg(empresa)
                                                   .arg(revenda)));
        return std::unique_ptr<TClientDataSet>(ds);
    };
    for (const auto& [empresa, revenda] : {std::pair{5, 1}, {5, 2}, {7, 1}}) {
        SCOPED_TRACE(std::to_string(empresa) + "." + std::to_string(revenda));
        const auto origem = linha(1, revenda);
        const auto destino = linha(empresa, revenda);
        // Takes the field list from the code that builds the copy, so a setting added there is
        // compared here without changing the test.
        for (const QString& campo : general::camposCopiaRevenda())
            EXPECT_EQ(destino->FieldByName(campo).AsString(), origem->FieldByName(campo).AsString()) << campo.toStdString();
        // The text was different for each master dealership, so this shows that 5.2 got its
        // settings from 1.2 and not from 1.1.
        EXPECT_EQ(destino->FieldByName(QStringLiteral("OBS_FRETE")).AsString(), QStringLiteral("frete da loja %1").arg(revenda));
        EXPECT_EQ(destino->FieldByName(QStringLiteral("EMPRESA")).AsInteger(), empresa);
        EXPECT_NE(destino->FieldByName(QStringLiteral("CNPJ")).AsString(), origem->FieldByName(QStringLiteral("CNPJ")).AsString());
    }
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_REVENDA where EMPRESA = 7")), 1);  // no row created
    // Company 2 is not among the destinations, so its freight note stays empty.
    EXPECT_EQ(Texto(QStringLiteral("select OBS_FRETE from GER_REVENDA where EMPRESA = 2 and REVENDA = 1")), QString());
}

TEST_F(Empresas, AFailingCopyShowsTheServersMessage)
{
    destinos = {5};
    CriaEmpresa(5, {{1, "11122233000183"}});
    // The destination's settings cannot take the master's: the copy is refused.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update GER_REVENDA set PCT_PIS = 1 where EMPRESA = 5")));
    // The trigger is created after PCT_PIS is set to 1, or it would refuse that update too. It
    // fires for company 5 only, so the master's own record can still be stored.
    ExecutaNoBanco(banco, "create trigger RECUSA_COPIA before update of PCT_PIS on GER_REVENDA when new.EMPRESA = 5 "
                          "begin select raise(abort, 'copia recusada'); end");
    VaiParaRevenda(1);
    dm.cdsRevenda.Edit();
    dialogos.expectMessage(QStringLiteral("copia recusada"), mrOk);
    // Post returns normally: the failed copy shows the server's message and does not undo the
    // dealership's own update.
    dm.cdsRevenda.Post();
    EXPECT_EQ(dm.cdsRevenda.State(), dsBrowse);  // the dealership itself went
    // The aborted statement changed nothing, so the value set before the trigger is still there.
    EXPECT_EQ(Texto(QStringLiteral("select PCT_PIS from GER_REVENDA where EMPRESA = 5")), QStringLiteral("1"));
}

TEST_F(Empresas, TheCurrentDealershipIsLoggedWithoutTheRegistersRules)
{
    // The parameters choose the single record 1.2 and have to be set before Open.
    dm.cdsRevendaAtual.Params.ParamByName(QStringLiteral("Empresa")).Value = 1;
    dm.cdsRevendaAtual.Params.ParamByName(QStringLiteral("Revenda")).Value = 2;
    dm.cdsRevendaAtual.Open();
    ASSERT_EQ(dm.cdsRevendaAtual.RecordCount(), 1);
    dm.cdsRevendaAtual.Edit();
    dm.cdsRevendaAtual.FieldByName(QStringLiteral("CNPJ")).SetAsString(QStringLiteral("123"));  // no CNPJ check here
    dm.cdsRevendaAtual.FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ")).SetAsString(QStringLiteral("S"));
    dm.cdsRevendaAtual.Post();
    EXPECT_EQ(dm.cdsRevendaAtual.State(), dsBrowse);
    // The change is still logged, under the key of the edited dealership.
    EXPECT_EQ(logs, (QList<LogPedido>{{QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A")}}));
    // Both 1.1 and 1.2 now carry the flag, which posting through cdsRevenda would have prevented.
    EXPECT_EQ(Matrizes(), QStringLiteral("1.1=S,1.2=S,2.1=N"));  // no head-office statement from this dataset
}

}  // namespace
}  // namespace geral
