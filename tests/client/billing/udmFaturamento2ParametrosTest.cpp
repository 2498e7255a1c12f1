// Billing parameters and mandatory client fields on the demo rows: saving
// writes the session dealership's settings only and only together with its
// row, a failed update is reported while the row is still applied, and the
// check of a client lists the mandatory fields it lacks by brand and kind.
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "tests/client/billing/Faturamento2RegrasFixture.h"

namespace {

const QString kConsultaParametros = QStringLiteral(
    "select EMPRESA, REVENDA, OBRIGA_CAMPOS_CLI_ESPECIAL, OBRIGA_CAMPOS_CLI_NORMAL, OBRIGA_CAMPOS_CLI_PRATA, OBRIGA_CAMPOS_CLI_OURO, "
    "OBRIGA_CAMPOS_CLI_BRONZE, OBRIGA_CAMPOS_CLI_LISTA_NEGRA, OBRIGA_CAMPOS_CLI_PROSPECCAO from FAT_PARAMETRO order by EMPRESA, REVENDA");

// The demo's three dealerships as they start.
const QStringList kParametrosDemo = {"1|1|S|S|S|S|N|N|N", "1|2|N|N|N|N|N|N|N", "2|1|S|N|N|N|N|N|N"};

// A column the server refuses to change, for a row the server turns down
// after the settings were written.
const QString kPreparo = QStringLiteral(
    "ALTER TABLE FAT_PARAMETRO ADD COLUMN OBSERVACAO VARCHAR(60);"
    "CREATE TRIGGER FAT_PARAMETRO_OBS BEFORE UPDATE OF OBSERVACAO ON FAT_PARAMETRO "
    "BEGIN SELECT RAISE(ABORT, 'observação bloqueada'); END;");

// The update of dealership 1/1's settings from the demo values with special
// "N" and bronze emptied, the empty setting written as `vazio`.
QString comandoParametros(const QString& vazio)
{
    return QStringLiteral(
               "UPDATE FAT_PARAMETRO SET  OBRIGA_CAMPOS_CLI_ESPECIAL = 'N' ,  OBRIGA_CAMPOS_CLI_NORMAL = 'S' ,  "
               "OBRIGA_CAMPOS_CLI_PRATA = 'S' ,  OBRIGA_CAMPOS_CLI_OURO = 'S' ,  OBRIGA_CAMPOS_CLI_BRONZE = %1 ,  "
               "OBRIGA_CAMPOS_CLI_LISTA_NEGRA = 'N' ,  OBRIGA_CAMPOS_CLI_PROSPECCAO = 'N' where EMPRESA = 1 and REVENDA = 1")
        .arg(vazio);
}

class Parametros : public teste::Faturamento2Regras {
protected:
    Parametros() : Faturamento2Regras(kPreparo) {}

    // Opens the session dealership's parameters and changes `valores`.
    void altera(const QList<QPair<const char*, QString>>& valores)
    {
        abre(modulo->cdsParametro, apl.Empresa(), apl.Revenda());
        ASSERT_EQ(modulo->cdsParametro.RecordCount(), 1);
        modulo->cdsParametro.Edit();
        for (const auto& [campo, valor] : valores)
            modulo->cdsParametro.FieldByName(QLatin1String(campo)).SetAsString(valor);
    }
};

// Saving dealership 2's parameters writes its row only: the other
// dealerships keep their own settings.
TEST_F(Parametros, SavingChangesOnlyTheSessionDealershipsSettings)
{
    apl.SetRevenda(2);
    altera({{"OBRIGA_CAMPOS_CLI_ESPECIAL", "S"}, {"OBRIGA_CAMPOS_CLI_LISTA_NEGRA", "S"}});
    modulo->cdsParametro.Post();
    EXPECT_EQ(modulo->cdsParametro.ChangeCount(), 0);
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_EQ(linhas(kConsultaParametros), (QStringList{"1|1|S|S|S|S|N|N|N", "1|2|S|N|N|N|N|S|N", "2|1|S|N|N|N|N|N|N"}));
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// A new parameter row belongs to the session's company and dealership,
// whatever was typed.
TEST_F(Parametros, ANewRowTakesTheSessionsCompanyAndDealership)
{
    sql(QStringLiteral("delete from FAT_PARAMETRO where EMPRESA = 2"));
    apl.SetEmpresa(2);
    abre(modulo->cdsParametro, 2, 1);
    modulo->cdsParametro.Append();
    modulo->cdsParametro.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    for (const char* campo : {"OBRIGA_CAMPOS_CLI_ESPECIAL", "OBRIGA_CAMPOS_CLI_NORMAL", "OBRIGA_CAMPOS_CLI_PRATA",
                              "OBRIGA_CAMPOS_CLI_OURO", "OBRIGA_CAMPOS_CLI_BRONZE", "OBRIGA_CAMPOS_CLI_LISTA_NEGRA",
                              "OBRIGA_CAMPOS_CLI_PROSPECCAO"})
        modulo->cdsParametro.FieldByName(QLatin1String(campo)).SetAsString(QStringLiteral("S"));
    modulo->cdsParametro.Post();
    EXPECT_EQ(linhas(kConsultaParametros), (QStringList{kParametrosDemo[0], kParametrosDemo[1], "2|1|S|S|S|S|S|S|S"}));
}

// When the server turns the row down, the settings written before it go too:
// the dataset stays in edit with what was typed, nothing is half saved.
TEST_F(Parametros, ARefusedRowLeavesTheSettingsAsTheyWere)
{
    altera({{"OBRIGA_CAMPOS_CLI_BRONZE", "S"}, {"OBSERVACAO", "revisar"}});
    dialogos.expectReconcile(raSkip);
    modulo->cdsParametro.Post();
    EXPECT_EQ(modulo->cdsParametro.State(), dsEdit);
    EXPECT_EQ(modulo->cdsParametro.FieldByName(QStringLiteral("OBRIGA_CAMPOS_CLI_BRONZE")).AsString(), QStringLiteral("S"));
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_EQ(linhas(kConsultaParametros), kParametrosDemo);
}

// The statement writes the session dealership's seven settings; an emptied
// one goes as NULL on SQL Server and as an empty text elsewhere.
TEST_F(Parametros, TheUpdateWritesAnEmptySettingAsTheDatabaseTakesIt)
{
    struct Caso {
        const char* banco;
        QString vazio;
    };
    const Caso casos[] = {{"ORACLE", "''"}, {"SQLSERVER", "NULL"}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.banco);
        apl.SetBancoDados(QLatin1String(caso.banco));
        {
            std::lock_guard l(comandos->m);
            comandos->chamadas.clear();
        }
        altera({{"OBRIGA_CAMPOS_CLI_ESPECIAL", "N"}, {"OBRIGA_CAMPOS_CLI_BRONZE", ""}});
        modulo->cdsParametro.Post();
        EXPECT_EQ(comandos->lidas(), comandoParametros(caso.vazio).toStdString());
    }
}

// A failed update is rolled back and reported once (form, message, the
// statement, the server's reason, user, company and dealership); the row's
// own change is still applied.
TEST_F(Parametros, AFailedUpdateIsReportedAndTheRowStillApplied)
{
    sql(QStringLiteral("CREATE TRIGGER FAT_PARAMETRO_PROSPECCAO BEFORE UPDATE OF OBRIGA_CAMPOS_CLI_PROSPECCAO ON FAT_PARAMETRO "
                       "BEGIN SELECT RAISE(ABORT, 'parâmetros em revisão'); END;"));
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    altera({{"OBRIGA_CAMPOS_CLI_ESPECIAL", "N"}, {"OBRIGA_CAMPOS_CLI_BRONZE", ""}});
    QString formulario;
    dialogos.expectForm(QStringLiteral("frmMsgErro"), [&formulario](QDialog* f) {
        formulario = f->findChild<QLabel*>(QStringLiteral("labFormulario"))->text() + u'|' +
                     f->findChild<QPlainTextEdit*>(QStringLiteral("memoLog"))->toPlainText();
        return mrOk;
    });
    modulo->cdsParametro.Post();

    EXPECT_EQ(formulario, QStringLiteral("dmFaturamento2|Erro ao atualizar parâmetros."));
    const QStringList relatos = linhas(QStringLiteral("select USUARIO, FORMULARIO, MENSAGEM, SQL, EMPRESA, REVENDA from GER_LOG_ERRO"));
    ASSERT_EQ(relatos.size(), 1);
    EXPECT_EQ(relatos[0], QStringLiteral("1|dmFaturamento2|Erro ao atualizar parâmetros.|%1|1|1").arg(comandoParametros("''")));
    EXPECT_TRUE(linhas(QStringLiteral("select EMESSAGE from GER_LOG_ERRO")).value(0).contains(QStringLiteral("parâmetros em revisão")));
    EXPECT_EQ(modulo->cdsParametro.ChangeCount(), 0);
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_EQ(linhas(QStringLiteral("select OBRIGA_CAMPOS_CLI_ESPECIAL, OBRIGA_CAMPOS_CLI_BRONZE, OBRIGA_CAMPOS_CLI_PROSPECCAO "
                                    "from FAT_PARAMETRO where EMPRESA = 1 and REVENDA = 1")),
              QStringList{QStringLiteral("N|null|N")});
}

class CamposObrigatorios : public teste::Faturamento2Regras {};

// The mandatory fields a client lacks: on the client register for every
// kind; then the physical-person register, or for Renault and Nissan the
// legal-person register (partners never asked, the person in charge always);
// a Nissan dealership with DI does not ask the main phone, nor a foreign
// client's postal codes.
TEST_F(CamposObrigatorios, TheCheckListsWhatTheClientLacks)
{
    struct Caso {
        int cliente;
        const char* marca;
        const char* nissanDI;  // the dealership's UTILIZA_NISSAN_DI
        QString faltam;
    };
    const QString separa = QStringLiteral(", \n");
    const Caso casos[] = {
        {910701, "ZLT", "0", ""},
        {910702, "ZLT", "0", QStringList{"CEP de entrega", "Telefone principal", "CPF", "Inscrição estadual"}.join(separa)},
        {910702, "NISS", "0", QStringList{"CEP de entrega", "Telefone principal", "CPF", "Inscrição estadual"}.join(separa)},
        {910702, "NISS", "1", QStringList{"CPF", "Inscrição estadual"}.join(separa)},
        {910703, "ZLT", "1", ""},
        {910703, "RENA", "0", "Responsável"},
        {910703, "NISS", "1", "Responsável"},
        {910704, "NISS", "1", ""},
        {910704, "ZLT", "1", "Telefone principal"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(caso.cliente).arg(caso.marca, caso.nissanDI).toStdString());
        sql(QStringLiteral("update NIS_PARAMETRO set UTILIZA_NISSAN_DI = '%1' where EMPRESA = 1 and REVENDA = 1").arg(caso.nissanDI));
        apl.SetMarca(QLatin1String(caso.marca));
        EXPECT_EQ(modulo->CamposObrNaoPreenchidosCli(caso.cliente), caso.faltam);
    }
}

// An unknown client lacks nothing, and no mandatory-field list is read for it;
// a listed field the client table does not have stops the check.
TEST_F(CamposObrigatorios, AnUnknownClientLacksNothingAndAnUnknownFieldRaises)
{
    modulo->cdsCamposObr2.Close();
    EXPECT_EQ(modulo->CamposObrNaoPreenchidosCli(999999), QString());
    EXPECT_FALSE(modulo->cdsCamposObr2.Active());
    EXPECT_FALSE(modulo->cdsAuxiliar2.Active());

    sql(QStringLiteral("insert into FAT_CAMPOS_OBRIGATORIOS (TABELA, NOME_CAMPO, DESCRICAO_CAMPO, OBRIGATORIO) "
                       "values ('FAT_CLIENTE', 'EMAIL_NFE', 'E-mail da nota', 'S')"));
    EXPECT_THROW(modulo->CamposObrNaoPreenchidosCli(910701), EDatabaseError);
}

// The list of one table's mandatory fields is rebuilt on every call with
// exactly its two fields; a quote in the table name stays inside the text.
TEST_F(CamposObrigatorios, TheListOfOneTableIsRebuiltEachTime)
{
    TClientDataSet& lista = modulo->cdsCamposObr2;
    const auto nomes = [&lista] {
        QStringList out;
        for (lista.First(); !lista.Eof(); lista.Next())
            out << lista.FieldByName(QStringLiteral("NOME_CAMPO")).AsString() + u'=' +
                       lista.FieldByName(QStringLiteral("DESCRICAO_CAMPO")).AsString();
        return out;
    };
    modulo->VerificaCamposObr(QStringLiteral("FAT_PESSOA_JURIDICA"));
    EXPECT_EQ(nomes(), (QStringList{"CGC=CNPJ", "SOCIOS=Sócios"}));
    modulo->VerificaCamposObr(QStringLiteral("FAT_CLIENTE' or 'A' = 'A"));
    EXPECT_TRUE(nomes().isEmpty());
    ASSERT_EQ(lista.FieldCount(), 2);
    EXPECT_EQ(lista.Fields(0).Size, 40);
    EXPECT_EQ(lista.Fields(1).Size, 40);
}

}  // namespace
