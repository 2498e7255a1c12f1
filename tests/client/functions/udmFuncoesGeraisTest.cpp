// The general-functions module's creation, its datasets and shared handlers,
// and the server module's members on the demo database.
#include "client/functions/udmFuncoesGerais.h"

#include "client/components/ServicosTelaBase.h"
#include "client/functions/udmPeca.h"
#include "client/general/ServicosGeral.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"
#include "tests/client/functions/FuncoesFixture.h"

namespace funcoes {
namespace {

TEST_F(FuncoesDemo, CreationBindsTheDatasetsMakesTheProxyAndFillsTheScreenSlots)
{
    EXPECT_EQ(dm->objectName(), QStringLiteral("dmFuncoesGerais"));
    ASSERT_TRUE(dm->xPbFuncoesGeraisSC);
    EXPECT_EQ(dm->EmpresaA, -1);
    EXPECT_EQ(dm->RevendaA, QStringLiteral("-1"));
    EXPECT_FALSE(dm->bPbMontaSQLMostraMarca);
    EXPECT_FALSE(dm->FApenasConfirmaMultiSelecaoRegistros);

    const std::pair<TClientDataSet*, const char*> ligados[] = {{&dm->cdsAux, "dspAux"},
                                                               {&dm->cdsRateio, "dspRateio"},
                                                               {&dm->cdsFordFacil, "dspFordFacil"},
                                                               {&dm->cdsAux2, "dspAux2"},
                                                               {&dm->cdsEnviaSMS, "dspEnviaSMS"},
                                                               {&dm->cdsEmailSMS, "dspEmailSMS"},
                                                               {&dm->sdsAux, "dspAux"},
                                                               {&dm->sdsAux2, "dspAux2"},
                                                               {&dm->sdsFordAux, "dspFordAux"},
                                                               {&dm->cdsFordSEIS, "dspFordSEIS"},
                                                               {&dm->cdsMovtoItemSubstituido, "dspMovtoItemSubstituido"},
                                                               {&dm->cdsMovtoCapaSubstituido, "dspMovtoItemSubstituido"}};
    for (const auto& [ds, provedor] : ligados) {
        SCOPED_TRACE(ds->Name.toStdString());
        EXPECT_NE(ds->Provider, nullptr);
        EXPECT_EQ(ds->ProviderName, QString::fromLatin1(provedor));
    }
    for (TClientDataSet* ds : {&dm->cdsCamposArquivo, &dm->cdsPlanilhaExcel, &dm->cdsParametrosRel, &dm->cdsRelCheckListInspecao})
        EXPECT_EQ(ds->Provider, nullptr) << ds->Name.toStdString();
    for (TSQLDataSetZelt* sds : {&dm->sdsAux, &dm->sdsAux2, &dm->sdsFordAux}) {
        EXPECT_EQ(sds->SQLConnection(), &cliente.conexao.SQLConnection);
        EXPECT_EQ(sds->Tecnologia(), tDataSnap);
    }
    EXPECT_EQ(dm->DtsCamposArquivo.DataSet(), &dm->cdsCamposArquivo);

    // The base screens reach the module through their slots while it lives.
    EXPECT_TRUE(components::servicosTela().ajustaCampoIndeterminado);
    EXPECT_TRUE(components::servicosTela().padraoRelatorio);
    dm.reset();
    EXPECT_FALSE(components::servicosTela().ajustaCampoIndeterminado);
    EXPECT_FALSE(components::servicosTela().padraoRelatorio);
}

TEST(PlanilhaExcel, HasTheNamedFieldsInOrder)
{
    const auto campos = functions::camposPlanilhaExcel();
    ASSERT_EQ(campos.size(), 171);
    const struct {
        int posicao;
        const char* nome;
        TFieldType tipo;
    } casos[] = {
        {0, "DIAS_UTEIS", ftInteger},      {1, "ITENS_CONTROLADOS", ftInteger}, {5, "NRO_FUNCIONARIOS", ftFloat},
        {6, "PI_VENDAS_11", ftFloat},      {8, "PI_VENDAS_13", ftFloat},        {9, "PI_DESCONTOS_11", ftFloat},
        {18, "PI_QTDIV_11", ftInteger},    {23, "PI_QTDPV_13", ftInteger},      {24, "PE_VENDAS_15", ftFloat},
        {31, "PE_VENDAS_22", ftFloat},     {71, "PE_QTDPV_22", ftInteger},      {72, "VA_VENDAS_26", ftFloat},
        {84, "VD_VENDAS_29", ftFloat},     {95, "VD_QTDPV_30", ftInteger},      {96, "CO_MES_01", ftFloat},
        {100, "CO_MES_05", ftFloat},       {101, "CO_ACUM_01", ftFloat},        {125, "CO_TERC_ACUM_05", ftFloat},
        {126, "ES_REPOSICAO_01", ftFloat}, {129, "ES_GIROB_01", ftInteger},     {143, "ES_GIROVCM_03", ftInteger},
        {144, "INF_VLR_01", ftFloat},      {153, "INF_PEC_01", ftInteger},      {170, "INF_ITE_09", ftInteger},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(campos[c.posicao].first, QString::fromLatin1(c.nome)) << c.posicao;
        EXPECT_EQ(campos[c.posicao].second, c.tipo) << c.nome;
    }
    QStringList nomes;
    for (const auto& c : campos)
        nomes << c.first;
    EXPECT_EQ(QSet<QString>(nomes.begin(), nomes.end()).size(), 171);
}

TEST_F(FuncoesDemo, BufferDatasetsOpenWithTheirStoredFields)
{
    dm->cdsPlanilhaExcel.CreateDataSet();
    EXPECT_EQ(dm->cdsPlanilhaExcel.FieldCount(), 171);
    dm->cdsParametrosRel.CreateDataSet();
    EXPECT_EQ(dm->cdsParametrosRel.FieldByName(QStringLiteral("VALOR_CAMPO")).Size, 4000);
    dm->cdsRelCheckListInspecao.CreateDataSet();
    EXPECT_EQ(dm->cdsRelCheckListInspecao.FieldByName(QStringLiteral("DES_CHECKLIST")).Size, 400);
}

TEST_F(FuncoesGravadas, AServerThatDoesNotFitTheDatabaseAsksTheApplicationToEnd)
{
    cliente.apl.SetVersaoBD(QStringLiteral("3.2"));
    int encerramentos = 0;
    general::servicosGeral().encerraAplicacao = [&] { ++encerramentos; };
    struct Solta {
        ~Solta() { general::servicosGeral().encerraAplicacao = nullptr; }
    } solta;
    // The library version may come back empty: two blanks meet in the message.
    const struct {
        const char* versao;
        const char* mensagem;
    } casos[] = {
        {"", "Versão da DLL VUZaredadEdadir01.dll  incompatível com banco versão 3.2"},
        {"2.9", "Versão da DLL VUZaredadEdadir01.dll 2.9 incompatível com banco versão 3.2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao);
        encerramentos = 0;
        gravacao->Responde(QStringLiteral("CriadmServer"),
                           {{0, net::wireString(QString::fromUtf8(c.versao))}, {1, net::wireBoolean(false)}});
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        auto dm = cliente.Modulo();
        ASSERT_EQ(dialogos.asked().size(), size_t(&c - casos) + 1);
        EXPECT_EQ(dialogos.asked().back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogos.asked().back().type, mtError);
        EXPECT_EQ(dialogos.asked().back().buttons, (TMsgDlgButtons{mbOK}));
        EXPECT_EQ(encerramentos, 1);
        // The creation goes on to its end.
        EXPECT_EQ(dm->EmpresaA, -1);
        EXPECT_EQ(dm->RevendaA, QStringLiteral("-1"));
        EXPECT_TRUE(dm->xPbFuncoesGeraisSC);
    }
    encerramentos = 0;
    gravacao->Responde(QStringLiteral("CriadmServer"), {{0, net::wireString(QStringLiteral("3.2"))}, {1, net::wireBoolean(true)}});
    auto dm = cliente.Modulo();
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("CriadmServer")).at(0).toString(), QString());  // asked with an empty version
}

TEST_F(FuncoesDemo, SharedHandlersApplyAtOnceAndKeepWhatTheServerRefused)
{
    TClientDataSet& ds = dm->cdsAux;
    ds.CommandText = QStringLiteral("select * from CAC_SMS where EMPRESA = 1 and REVENDA = 1 order by SMS");
    ds.Open();
    const auto conta = [&] { return cliente.conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from CAC_SMS")); };
    const int antes = conta();
    const auto preenche = [&](int sms) {
        ds.Append();
        for (const auto& [campo, valor] : {std::pair<const char*, QVariant>{"EMPRESA", 1},
                                           {"REVENDA", 1},
                                           {"SMS", sms},
                                           {"CELULAR", QStringLiteral("51988887777")},
                                           {"SITUACAO", QStringLiteral("P")}})
            ds.FieldByName(QString::fromLatin1(campo)).SetAsVariant(valor);
    };

    // A cancel with nothing pending does nothing.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 2);

    preenche(10);
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(conta(), antes + 1);

    // The key is taken: said in the user's words; the row stays in edit with
    // its change pending.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    preenche(1);
    ds.Post();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_GT(ds.ChangeCount(), 0);
    ds.Cancel();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(conta(), antes + 1);

    // Removed meanwhile by someone else: the delete is undone.
    ASSERT_TRUE(ds.Locate(QStringLiteral("SMS"), 10));
    ASSERT_TRUE(cliente.conexao.ExecutaDML(QStringLiteral("delete from CAC_SMS where SMS = 10")));
    dialogos.expectReconcile(raSkip);
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Locate(QStringLiteral("SMS"), 10));
}

TEST_F(FuncoesDemo, ProvidersReadTheirTablesWithTheDatasetParameters)
{
    dm->cdsEnviaSMS.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    dm->cdsEnviaSMS.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
    dm->cdsEnviaSMS.Open();
    EXPECT_EQ(dm->cdsEnviaSMS.RecordCount(), 1);
    EXPECT_EQ(dm->cdsEnviaSMS.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("SUA REVISAO ESTA AGENDADA"));

    for (const auto& [campo, valor] : {std::pair<const char*, int>{"Empresa", 1}, {"Revenda", 1}, {"Contato", 1}, {"Providencia", 2}})
        dm->cdsFordFacil.Params.ParamByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    dm->cdsFordFacil.Open();
    ASSERT_EQ(dm->cdsFordFacil.RecordCount(), 1);
    EXPECT_EQ(dm->cdsFordFacil.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("CONFIRMAR AGENDAMENTO"));

    // The auxiliary datasets run the module's own text.
    dm->sdsAux.CommandText = QStringLiteral("select count(*) QTD from GER_REVENDA");
    dm->sdsAux.Open();
    EXPECT_EQ(dm->sdsAux.FieldByName(QStringLiteral("QTD")).AsInteger(), 3);
}

TEST_F(FuncoesDemo, ServerMembersAnswerFromTheDemoTables)
{
    TdmFuncoesGeraisServerClient& sc = *dm->xPbFuncoesGeraisSC;
    EXPECT_EQ(sc.BuscaGrupo(10), 1);
    EXPECT_EQ(sc.BuscaGrupo(1), 0);
    // Unknown, or without a group: not the group that sees everything.
    EXPECT_EQ(sc.BuscaGrupo(999999), -1);
    EXPECT_DOUBLE_EQ(sc.BuscaAliquotaIR(1, QStringLiteral("S")), 1.5);
    EXPECT_DOUBLE_EQ(sc.BuscaAliquotaIR(1, QStringLiteral("1")), 1.0);
    EXPECT_DOUBLE_EQ(sc.BuscaAliquotaIR(3, QStringLiteral("S")), 0.0);

    const struct {
        int empresa, revenda;
        bool web, drovix, lutova;
    } revendas[] = {{1, 1, true, true, false}, {1, 2, false, false, false}, {2, 1, false, false, true}, {9, 9, false, false, false}};
    for (const auto& r : revendas) {
        SCOPED_TRACE(testing::Message() << r.empresa << "." << r.revenda);
        EXPECT_EQ(sc.UtilizaWebVeiculos(r.empresa, r.revenda), r.web);
        EXPECT_EQ(sc.UtilizaDrovix(r.empresa, r.revenda), r.drovix);
        EXPECT_EQ(sc.UtilizaLutova(r.empresa, r.revenda), r.lutova);
    }
    EXPECT_NO_THROW(sc.PovoaUsa4CasasDecimais());

    // A build listed as refused gets the server's error; any other passes.
    EXPECT_NO_THROW(sc.VerificaVersao(QStringLiteral("ZELTCOMISSAO.EXE"), QStringLiteral("1.0.0.8")));
    try {
        sc.VerificaVersao(QStringLiteral("zeltcomissao.exe"), QStringLiteral("1.0.0.7"));
        ADD_FAILURE() << "refused build accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("A versão 1.0.0.7 do programa zeltcomissao.exe não é mais aceita")))
            << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("DSR dos mecânicos")));
    }

    // What has no caller yet is not available.
    try {
        sc.UsaSMS(1, 1);
        ADD_FAILURE() << "UsaSMS answered";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("not available"))) << e.Message.toStdString();
    }
}

TEST_F(FuncoesDemo, ServerModuleRefusesALibraryOlderThanTheDatabase)
{
    ASSERT_TRUE(cliente.conexao.ExecutaDML(QStringLiteral("update GER_DBVERSAO set VERSAO = '1.1'")));
    QString versao = QStringLiteral("x");
    EXPECT_FALSE(dm->xPbFuncoesGeraisSC->CriadmServer(versao));
    EXPECT_EQ(versao, QStringLiteral("1.0"));
    ASSERT_TRUE(cliente.conexao.ExecutaDML(QStringLiteral("update GER_DBVERSAO set VERSAO = '0.9.5'")));
    EXPECT_TRUE(dm->xPbFuncoesGeraisSC->CriadmServer(versao));
}

TEST_F(FuncoesDemo, PartsPolicyAnswersFalseWithoutAModuleAndAsksTheServerWithOne)
{
    ASSERT_EQ(dmPeca, nullptr);
    double percentual = 7;
    EXPECT_FALSE(functions::utilizaPoliticaOrigemPercentual(1, 1, QStringLiteral("1"), percentual));
    EXPECT_EQ(percentual, 0.0);

    TdmPeca peca(&cliente.conexao);
    dmPeca = &peca;
    try {
        functions::utilizaPoliticaOrigemPercentual(1, 1, QStringLiteral("1"), percentual);
        ADD_FAILURE() << "answered";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("TdmPecaServer.UtilizaPoliticaOrigemPercentual"))) << e.Message.toStdString();
    }
    dmPeca = nullptr;
}

}  // namespace
}  // namespace funcoes
