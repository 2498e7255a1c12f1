// The general database module and the general data module's field toolkit
// against the stand-in on a copy of the demo database. The general server
// module answers the stock and fiscal-code questions with values the test
// sets (the stand-in has no stock engine), and counts them.
#include <gtest/gtest.h>

#include "client/general/udmGeralBD.h"
#include "platform/data/Formats.h"
#include "server/modules/TdmGeralBDServer.h"
#include "tests/client/general/GeralFixture.h"

namespace {

class GeralServerEstoque : public geral::GeralServerGravado {
public:
    using GeralServerGravado::GeralServerGravado;
    static inline double disponivel = 12.5;
    double MovimentaItem(const QJsonValue&, int, int, int, const QString&, const QString&, double, bool) override { return disponivel; }
    int RetornaCFO(int, int, const QString&, const QString&, int, int, const QString&, const QString&, const QString&, int,
                   double) override
    {
        return 6102;  // to another state: the demo gives it a 4% increase
    }
};

class GeralBD : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::shared_ptr<geral::Gravacao> gravacao = std::make_shared<geral::Gravacao>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [g = gravacao](server::ServerClassRegistry& r) {
        const auto cfg = std::make_shared<server::GeralServerSettings>();
        r.add(QStringLiteral("TdmGeralServer"),
              [g, cfg](server::Session& s) { return std::unique_ptr<server::ServerClass>(std::make_unique<GeralServerEstoque>(s, cfg, g)); });
        server::registerTdmGeralBDServer(r);
    });
    testsupport::DialogScript dialogos;
    geral::Cliente cliente{servidor->port()};
    TdmGeral& dm = *cliente.dm;
    TdmConexao& conexao = cliente.conexao;
    TdmGeralBD bd{&cliente.conexao, &cliente.apl, cliente.dm.get()};
    // What the change log was asked, and one row of GER_LOG_CADASTROS per entry
    // written in the caller's transaction (so a rollback takes it back).
    QList<geral::LogPedido> logs;

    GeralBD()
    {
        GeralServerEstoque::disponivel = 12.5;
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) {
            logs.append({tabela, chave, tipo});
            conexao.ExecutaDML(QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, TIPO_ALTERACAO, TABELA) "
                                              "select nvl(max(LOG_CADASTROS), 0) + 1, %1, %2 from GER_LOG_CADASTROS")
                                   .arg(QuotedStr(tipo), QuotedStr(tabela)));
        };
    }
    ~GeralBD() override { general::servicosGeral() = {}; }

    int Conta(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
};

// ---- the field toolkit ---------------------------------------------------------

TEST_F(GeralBD, EncontrouCampoTakesWholeItemsWhateverTheBlanksAndQuotes)
{
    const struct {
        const char* lista;
        const char* campo;
        bool achou;
    } casos[] = {
        {"'A', 'B'", "A", true}, {"'A', 'B'", "B", true}, {"'A','B'", "B", true}, {"A,B", "A", true},
        {"A,B", "B", true},      {"A, B,", "B", true},    {"", "A", false},       {"A, B", "a", false},
        {"10,21", "1", false},   {"3,4", "4", true},      {"A, B", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(dm.EncontrouCampo(QString::fromLatin1(c.lista), QString::fromLatin1(c.campo)), c.achou) << c.lista << " / " << c.campo;
}

TEST_F(GeralBD, PreparaCamposSdsCopiesTheAnswersFieldsNamedAfterTheDataset)
{
    TClientDataSet cdsX{QStringLiteral("cdsX")};
    dm.PreparaCamposSds(QStringLiteral("select USUARIO_ORIGEM, ASSUNTO, DTA_MENSAGEM, USUARIO_ORIGEM * 1.5 VALOR from GER_MENSAGEM where 1 = 0"),
                        cdsX, false);
    ASSERT_EQ(cdsX.FieldNames(), (QStringList{"USUARIO_ORIGEM", "ASSUNTO", "DTA_MENSAGEM", "VALOR"}));
    EXPECT_EQ(cdsX.FieldByName(QStringLiteral("VALOR")).Name, QStringLiteral("cdsXVALOR"));
    EXPECT_EQ(cdsX.FieldByName(QStringLiteral("USUARIO_ORIGEM")).ClassName(), QStringLiteral("TIntegerField"));
    EXPECT_EQ(cdsX.FieldByName(QStringLiteral("ASSUNTO")).Size, 40);
    // Date columns arrive as date-times and are kept as time stamps.
    EXPECT_EQ(cdsX.FieldByName(QStringLiteral("DTA_MENSAGEM")).ClassName(), QStringLiteral("TSQLTimeStampField"));

    // The same field again is refused: the component exists.
    EXPECT_THROW(dm.IncluiCampoStringCalculado(cdsX, QStringLiteral("VALOR"), QStringLiteral("Valor"), 10), EDatabaseError);
}

TEST_F(GeralBD, PreparaCamposSdsStopsAtAFieldClassItDoesNotKnow)
{
    dm.cdsPreparaCampos.Close();
    dm.cdsPreparaCampos.FieldDefs.Clear();
    dm.cdsPreparaCampos.FieldDefs.Add(QStringLiteral("CODIGO"), ftInteger);
    dm.cdsPreparaCampos.FieldDefs.Add(QStringLiteral("ATIVO"), ftBoolean);
    dm.cdsPreparaCampos.FieldDefs.Add(QStringLiteral("NOME"), ftString, 20);
    dm.cdsPreparaCampos.CreateDataSet();
    dialogos.expectMessage(QStringLiteral("Campo do tipo [TBooleanField] encontrado e não previsto!"), mrOk);

    TClientDataSet cdsX{QStringLiteral("cdsX")};
    dm.PreparaCamposSds(QString(), cdsX, true);
    EXPECT_EQ(cdsX.FieldNames(), QStringList{QStringLiteral("CODIGO")});
}

// ---- preparation and mail -------------------------------------------------------

TEST_F(GeralBD, PreparaCamposRunsOnceAndTheMailShowsLidaAndTheSender)
{
    bd.PreparaCampos();
    const int campos = bd.cdsMensagemRec.FieldCount();
    const int consultas = gravacao->Conta(QStringLiteral("AS_GetRecords"));
    bd.PreparaCampos();
    EXPECT_EQ(bd.cdsMensagemRec.FieldCount(), campos);
    EXPECT_EQ(gravacao->Conta(QStringLiteral("AS_GetRecords")), consultas);
    EXPECT_EQ(bd.cdsMensagemRec.FieldByName(QStringLiteral("ENVIADOPOR")).Name, QStringLiteral("cdsMensagemRecENVIADOPOR"));
    EXPECT_EQ(bd.cdsMensagemEnv.FindField(QStringLiteral("ENVIADOPOR")), nullptr);
    EXPECT_NE(bd.cdsMensagemEnv.FindField(QStringLiteral("ENVIADOPARA")), nullptr);

    dm.cdsUsuarioCon.Open();
    conexao.IncluiSessaoUsuario(10);  // the boxes are the session user's
    bd.cdsMensagemRec.Params.ParamByName(QStringLiteral("DataIni")).SetAsDateTime(0.0);
    bd.cdsMensagemRec.Params.ParamByName(QStringLiteral("Usuario")).SetAsBCD(10);
    bd.cdsMensagemRec.Open();  // opening prepares nothing twice either
    EXPECT_EQ(bd.cdsMensagemRec.FieldByName(QStringLiteral("DTA_MENSAGEM")).DisplayLabel(), QStringLiteral("Data/Hora"));
    QStringList vistas;
    for (bd.cdsMensagemRec.First(); !bd.cdsMensagemRec.Eof(); bd.cdsMensagemRec.Next())
        vistas << bd.cdsMensagemRec.FieldByName(QStringLiteral("SITUACAO")).AsString() + QLatin1Char('>') +
                      bd.cdsMensagemRec.FieldByName(QStringLiteral("LIDA")).AsString() + QLatin1Char(' ') +
                      bd.cdsMensagemRec.FieldByName(QStringLiteral("ENVIADOPOR")).AsString();
    // Newest first; the message deleted for good is not read.
    EXPECT_EQ(vistas, (QStringList{"N>N ADMIN", "E>S ADMIN", "L>S ADMIN"}));
}

TEST_F(GeralBD, AMailDeleteIsLoggedWithTheKeyOfTheDeletedRow)
{
    conexao.IncluiSessaoUsuario(1);
    bd.cdsMensagemEnv.Params.ParamByName(QStringLiteral("DataIni")).SetAsDateTime(0.0);
    bd.cdsMensagemEnv.Params.ParamByName(QStringLiteral("Usuario")).SetAsBCD(1);
    bd.cdsMensagemEnv.Open();
    ASSERT_TRUE(bd.cdsMensagemEnv.Locate(QStringLiteral("ASSUNTO"), QStringLiteral("REUNIAO")));
    const QString data = DateTimeToStr(bd.cdsMensagemEnv.FieldByName(QStringLiteral("DTA_MENSAGEM")).AsDateTime());
    bd.cdsMensagemEnv.Delete();

    EXPECT_EQ(logs, (QList<geral::LogPedido>{{QStringLiteral("GER_MENSAGEM"), data + QStringLiteral("-1-10"), QStringLiteral("E")}}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENSAGEM where ASSUNTO = 'REUNIAO'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_MENSAGEM'")), 1);
}

// ---- cost tables ------------------------------------------------------------------

TEST_F(GeralBD, ACostRowIsLoggedAndAppliedTogetherOrNotAtAll)
{
    TClientDataSet& custo = bd.cdscustoRentabilidade;
    custo.Open();
    EXPECT_EQ(custo.FieldByName(QStringLiteral("ANO_MES")).DisplayText(), QStringLiteral("2025/05"));

    // Without its department the row is not posted, and nothing is logged.
    custo.Append();
    for (const char* campo : {"EMPRESA", "REVENDA", "ANO_MES"})
        custo.FieldByName(QString::fromLatin1(campo)).SetAsInteger(campo[0] == 'A' ? 202507 : 1);
    EXPECT_THROW(custo.Post(), EAbort);
    EXPECT_EQ(custo.State(), dsInsert);
    custo.Cancel();

    // An edit: logged "A" with the key, and stored.
    ASSERT_TRUE(custo.Locate(QStringLiteral("DEPARTAMENTO;ANO_MES"), QVariantList{3, 202506}));
    custo.Edit();
    custo.FieldByName(QStringLiteral("PERCENTUAL")).SetAsFloat(33.25);
    custo.Post();
    EXPECT_EQ(logs, (QList<geral::LogPedido>{{QStringLiteral("GER_CUSTO_RENTABILIDADE"), QStringLiteral("1-1-3-202506"), QStringLiteral("A")}}));
    EXPECT_EQ(Conta(QStringLiteral("select PERCENTUAL * 100 from GER_CUSTO_RENTABILIDADE where DEPARTAMENTO = 3 and ANO_MES = 202506")),
              3325);

    // An insert the server refuses (the key exists): no log row stays, and the
    // row is back in edit for the user to correct.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);  // the row stays as typed
    custo.Append();
    for (const auto& [campo, valor] : {std::pair{"EMPRESA", 1}, {"REVENDA", 1}, {"DEPARTAMENTO", 4}, {"ANO_MES", 202505}})
        custo.FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    custo.Post();
    EXPECT_EQ(custo.State(), dsEdit);
    EXPECT_EQ(logs.size(), 2);  // asked, then rolled back with the refused insert
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_CUSTO_RENTABILIDADE'")), 1);
}

// ---- parts selection ----------------------------------------------------------------

TEST_F(GeralBD, PartsRowsTakeTheServersValuesAndRepaintWithoutAskingAgain)
{
    conexao.ExecutaDML(QStringLiteral("update PEC_ITEM_ESTOQUE set PRECO_PUBLICO_ATUAL = 100 where EMPRESA = 1 and ITEM_ESTOQUE in (5, 7)"));
    bd.sPbUFCLiente = QStringLiteral("SP");  // the dealership's state is not SP
    bd.iPbIndicadorPresenca = 2;
    bd.bPbUtilizaPoliticaItem = true;  // without an origin percentage the item policy counts
    bd.iPbDepartamento = 1;
    bd.dPbPctPolitica1Gar = 10;
    bd.cdsSelPeca.CommandText = general::comandoSelPeca(QStringLiteral("PIE.EMPRESA = 1 and PIR.REVENDA = 1 and PIE.ITEM_ESTOQUE in (5, 7) "
                                                                       "order by PIE.ITEM_ESTOQUE"));
    bd.cdsSelPeca.Open();
    ASSERT_EQ(bd.cdsSelPeca.RecordCount(), 2);

    // 100 raised 4% for another state (104) and 10% by the item policy: 114.40.
    EXPECT_DOUBLE_EQ(bd.cdsSelPeca.FieldByName(QStringLiteral("PRECO_REAL")).AsFloat(), 114.40);
    EXPECT_EQ(bd.cdsSelPeca.FieldByName(QStringLiteral("PRC_CUSTO")).DisplayText(), QStringLiteral("62,87"));
    EXPECT_EQ(bd.cdsSelPeca.FieldByName(QStringLiteral("CL_ABC123")).AsString(), QStringLiteral("C3"));
    EXPECT_EQ(bd.cdsSelPeca.FieldByName(QStringLiteral("PRECO")).DisplayLabel(), QStringLiteral("Preço"));

    // Painted right after its calculation: the remembered 50 without a call;
    // painted again: the stock service.
    const int antes = gravacao->Conta(QStringLiteral("MovimentaItem"));
    EXPECT_EQ(bd.cdsSelPeca.FieldByName(QStringLiteral("DISPONIVEL")).DisplayText(), QStringLiteral("50,000"));
    EXPECT_EQ(gravacao->Conta(QStringLiteral("MovimentaItem")), antes);
    EXPECT_EQ(bd.cdsSelPeca.FieldByName(QStringLiteral("DISPONIVEL")).DisplayText(), QStringLiteral("12,500"));
    EXPECT_EQ(gravacao->Conta(QStringLiteral("MovimentaItem")), antes + 1);

    // The origin percentage never came from a parts module: the server saw -1.
    const geral::Chamada ultima = gravacao->Ultima(QStringLiteral("MovimentaItem"));
    EXPECT_EQ(ultima.argumentos.at(5).toString(), QStringLiteral("BALCAO"));
}

TEST_F(GeralBD, AvailabilityOfAnotherDealershipShowsZeroWhenNegative)
{
    GeralServerEstoque::disponivel = -3;
    bd.cdsRevenda.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    bd.cdsRevenda.Params.ParamByName(QStringLiteral("Item_Estoque")).SetAsInteger(5);
    bd.cdsRevenda.Open();
    ASSERT_FALSE(bd.cdsRevenda.IsEmpty());
    EXPECT_EQ(bd.cdsRevenda.FieldByName(QStringLiteral("DISPONIVEL")).DisplayText(), QStringLiteral("0,000"));
    GeralServerEstoque::disponivel = 1234.5;
    EXPECT_EQ(bd.cdsRevenda.FieldByName(QStringLiteral("DISPONIVEL")).DisplayText(), QStringLiteral("1.234,500"));
}

}  // namespace
