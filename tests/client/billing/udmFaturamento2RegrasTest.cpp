// Billing parameters and mandatory client fields on the demo rows: saving
// writes the session dealership's settings only and only together with its
// row, a failed update is reported while the row is still applied, and the
// check of a client lists the mandatory fields it lacks by brand and kind.
#include "tests/client/billing/Faturamento2RegrasFixture.h"
#include "platform/data/Formats.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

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

// ----------------------------------------------------------------------------
// Consortium advances on the demo rows: which dealerships use them, the
// sector of a title's department or contact, which titles count as
// consortium titles, and the cut of the value selected for an advance.

namespace {

class Adiantamentos : public teste::Faturamento2Regras {
protected:
    // The demo consortium client's contacts: the consortium department's, then the vehicle department's.
    QStringList contatos()
    {
        return linhas(QStringLiteral("select CONTATO from CAC_CONTATO where CLIENTE = 910710 order by DEPARTAMENTO desc"));
    }
    // Its titles: with quota rows, of the consortium department, neither.
    QStringList titulos() { return linhas(QStringLiteral("select TITULO from FIN_TITULO where CLIENTE = 910710 order by TITULO")); }
};

// Only a dealership whose setting says "S" uses consortium advances: a null
// setting, "N" and no parameter row do not.
TEST_F(Adiantamentos, OnlyADealershipThatSaysSoUsesConsortiumAdvances)
{
    struct Caso {
        int empresa, revenda;
        bool usa;
    };
    const Caso casos[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}, {7, 7, false}};
    for (const Caso& caso : casos)
        EXPECT_EQ(modulo->UsaAdiantamentoConsorcio(caso.empresa, caso.revenda), caso.usa) << caso.empresa << "/" << caso.revenda;
}

// The department decides; without one (0), the contact's department does.
TEST_F(Adiantamentos, TheSectorComesFromTheDepartmentOrTheContact)
{
    const QStringList c = contatos();
    ASSERT_EQ(c.size(), 2);
    struct Caso {
        int empresa, contato, departamento;
        bool consorcio;
    };
    const Caso casos[] = {
        {1, 0, 71, true},
        {1, 0, 1, false},
        {2, 0, 71, false},  // another company has no such department
        {1, c[0].toInt(), 0, true},
        {1, c[1].toInt(), 0, false},
        {1, c[0].toInt(), 1, false},  // the department given wins over the contact's
        {1, 0, 0, false},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(modulo->SetorDoTituloHeConsorcio(caso.empresa, 1, caso.contato, caso.departamento), caso.consorcio)
            << caso.empresa << " " << caso.contato << " " << caso.departamento;
}

// A title with quota rows or of the consortium sector is valid when consortium
// titles are asked for, every other title when the others are; a title that
// does not exist (or of another type) is never valid.
TEST_F(Adiantamentos, ATitleIsValidForTheKindItIs)
{
    const QStringList t = titulos();
    ASSERT_EQ(t.size(), 3);
    struct Caso {
        int titulo;
        const char *duplicata, *tipo;
        bool consorcio, valido;
    };
    const Caso casos[] = {
        {t[0].toInt(), "1", "CT", true, true},   {t[0].toInt(), "1", "CT", false, false},
        {t[1].toInt(), "1", "CT", true, true},   {t[1].toInt(), "1", "CT", false, false},
        {t[2].toInt(), "1", "DP", true, false},  {t[2].toInt(), "1", "DP", false, true},
        {t[2].toInt(), "1", "CT", false, false}, {t[2].toInt(), "1' or '1' = '1", "DP", false, false},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(modulo->TituloValidoParaAdiantamentoConsorcio(1, 1, caso.titulo, QLatin1String(caso.duplicata), 910710,
                                                                QLatin1String(caso.tipo), caso.consorcio),
                  caso.valido)
            << caso.titulo << " " << caso.duplicata << " " << caso.tipo << " " << caso.consorcio;
}

// The condition works on a query with its own alias for the titles.
TEST_F(Adiantamentos, TheConditionTakesTheCallersAlias)
{
    TClientDataSet& aux = modulo->cdsCAux;
    for (const bool consorcio : {true, false}) {
        aux.Close();
        aux.CommandText = QStringLiteral("select count(*) from FIN_TITULO tit where tit.CLIENTE = 910710") +
                          modulo->ComplementoSQLCotasDeConsorcio(QStringLiteral("tit"), consorcio);
        aux.Open();
        EXPECT_EQ(aux.Fields(0).AsInteger(), consorcio ? 2 : 1);
    }
}

// The value selected is cut to the title's open value and then to the
// ceiling; a ceiling left at 0 lets nothing be selected.
TEST_F(Adiantamentos, TheSelectedValueIsCutToTheTitleAndTheCeiling)
{
    TClientDataSet& t = modulo->cdsTituloAux;
    t.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
    t.FieldDefs.Add(QStringLiteral("VALOR_SELECIONADO"), ftFloat);
    t.CreateDataSet();
    struct Caso {
        double teto, valor, selecionado, gravado;
    };
    const Caso casos[] = {
        {120, 100.00, 150.00, 100.00}, {120, 200.00, 110.00, 110.00}, {120, 200.00, 150.00, 120.00},
        {0, 100.00, 50.00, 0.00},      {1500, 820.35, 820.35, 820.35}, {1500, 820.35, 820.36, 820.35},
    };
    for (const Caso& caso : casos) {
        modulo->Vlr_Maximo_Adto = caso.teto;
        t.Append();
        t.FieldByName(QStringLiteral("VALOR")).SetAsFloat(caso.valor);
        t.FieldByName(QStringLiteral("VALOR_SELECIONADO")).SetAsFloat(caso.selecionado);
        t.Post();
        EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_SELECIONADO")).AsFloat(), caso.gravado)
            << caso.teto << " " << caso.valor << " " << caso.selecionado;
    }
}

}  // namespace

// ----------------------------------------------------------------------------
// The legacy commission tables of the second billing module on the demo
// rows: cross-reference defaults reach the database and the logged key,
// masters reload their detail on every scroll, and a new detail row belongs
// to its master's company and dealership, not the session's.

namespace {

class Comissoes : public teste::Faturamento2Regras {
protected:
    static void poe(TClientDataSet& ds, const QList<QPair<const char*, QVariant>>& valores)
    {
        for (const auto& [campo, valor] : valores)
            ds.FieldByName(QLatin1String(campo)).SetAsVariant(valor);
    }
};

// A cross-reference posted without the optional parts is stored with the
// defaults, and its logged key holds them; what was typed stays. The
// maintenance datasets (no parameters) share the rule.
TEST_F(Comissoes, CrossReferencesFillTheirDefaultsBeforeTheKeyIsLogged)
{
    TdmFaturamento2& m = *modulo;
    struct Caso {
        TClientDataSet* ds;
        bool manutencao;
        QList<QPair<const char*, QVariant>> digitado;
        QString consulta;  // the stored row
        QString esperado;
        QString log;
    };
    const Caso casos[] = {
        {&m.cdsRefCruzVendas, false,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"DEPARTAMENTO", 2}, {"MODALIDADE", "V"}, {"TIPO_ITEM", "P"}, {"TIPO_TRANSACAO", "P21"},
          {"CATEGORIA", "1"}, {"CODFISCAL_OPERACAO", "5102"}, {"VENDEDOR", 7}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO, PADRAO, GRUPO_DESCONTO from FAT_COMISSAO_VENDAS where VENDEDOR = 7",
         "0|0|T|N|**", "I FAT_COMISSAO_VENDAS 1-1-2-0-V-P-0-T-P21-1-5102-**-7"},
        // An empty text counts as no choice; a given section, category, flag and group stay.
        {&m.cdsMntRefCruzVendas, true,
         {{"EMPRESA", 1}, {"REVENDA", 2}, {"DEPARTAMENTO", 3}, {"SECAO", "4"}, {"MODALIDADE", "A"}, {"TIPO_ITEM", "P"},
          {"CATEGORIA_ITEM", "12"}, {"VEI_NOVO_USADO", ""}, {"TIPO_TRANSACAO", "P21"}, {"CATEGORIA", "2"},
          {"CODFISCAL_OPERACAO", "5405"}, {"GRUPO_DESCONTO", "G1"}, {"VENDEDOR", 8}, {"PADRAO", "S"}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO, PADRAO, GRUPO_DESCONTO from FAT_COMISSAO_VENDAS where VENDEDOR = 8",
         "4|12|T|S|G1", "I FAT_COMISSAO_VENDAS 1-2-3-4-A-P-12-T-P21-2-5405-G1-8"},
        {&m.cdsRefCruzChefia, false,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_FUNCIONARIO", "S"}, {"DEPARTAMENTO", 4}, {"TIPO_ITEM", "S"}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO from FAT_COMISSAO_CHEFIA where TIPO_FUNCIONARIO = 'S'", "0|0|T",
         "I FAT_COMISSAO_CHEFIA 1-1-S-4-0-S-0-T"},
        {&m.cdsMntRefCruzChefia, true,
         {{"EMPRESA", 2}, {"REVENDA", 1}, {"TIPO_FUNCIONARIO", "M"}, {"DEPARTAMENTO", 1}, {"SECAO", "2"}, {"TIPO_ITEM", "V"},
          {"VEI_NOVO_USADO", "U"}},
         "select SECAO, CATEGORIA_ITEM, VEI_NOVO_USADO from FAT_COMISSAO_CHEFIA where TIPO_FUNCIONARIO = 'M'", "2|0|U",
         "I FAT_COMISSAO_CHEFIA 2-1-M-1-2-V-0-U"},
        {&m.cdsMntRefCruzMecanico, true,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_OS", "G"}, {"CATEGORIA_OS", "2"}, {"CATEGORIA_SERVICO", "3"}, {"MECANICO", 44}},
         "select PADRAO from FAT_COMISSAO_MECANICO where MECANICO = 44", "N", "I FAT_COMISSAO_MECANICO 1-1-G-2-3-44"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ds->Name.toStdString());
        logs.clear();
        if (caso.manutencao) {
            caso.ds->Close();
            caso.ds->Open();
        } else {
            abre(*caso.ds, 1, 1);
        }
        caso.ds->Append();
        poe(*caso.ds, caso.digitado);
        caso.ds->Post();
        EXPECT_EQ(caso.ds->ChangeCount(), 0);
        EXPECT_EQ(linhas(caso.consulta), QStringList{caso.esperado});
        EXPECT_EQ(logs, QStringList{caso.log});
    }
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Each scroll of a master reopens its detail for the current row, also when
// the same row is scrolled to again (rows added meanwhile show up).
TEST_F(Comissoes, MastersReloadTheirDetailOnEveryScroll)
{
    TdmFaturamento2& m = *modulo;
    const auto sequencias = [](TClientDataSet& ds) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << QStringLiteral("%1-%2").arg(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger()).arg(ds.FieldByName(QStringLiteral("SEQUENCIA")).AsInteger());
        return out;
    };

    abre(m.cdsFormulaComissao, 2, 1);
    m.cdsFormulaComissao.First();
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), (QStringList{"2-1", "2-2", "2-3"}));
    abre(m.cdsFormulaComissao, 1, 1);
    m.cdsFormulaComissao.First();
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), (QStringList{"1-1", "1-2"}));
    m.cdsFormulaComissao.Next();
    EXPECT_EQ(m.cdsFormulaComissao.FieldByName(QStringLiteral("FORMULA")).AsInteger(), 2);
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), QStringList{"1-1"});
    sql(QStringLiteral("insert into FAT_LINHA_FORMULA_COMIS (EMPRESA, REVENDA, FORMULA, SEQUENCIA) values (1, 1, 2, 2)"));
    m.cdsFormulaComissao.SetRecNo(m.cdsFormulaComissao.RecNo());
    EXPECT_EQ(sequencias(m.cdsLinhaFormula), (QStringList{"1-1", "1-2"}));

    abre(m.cdsComissaoVariavel, 1, 1);
    m.cdsComissaoVariavel.First();
    QStringList faixas;
    TClientDataSet& seq = m.cdsComissaoSequencia;
    for (seq.First(); !seq.Eof(); seq.Next())
        faixas << QStringLiteral("%1: %2 a %3, %4%").arg(seq.FieldByName(QStringLiteral("SEQUENCIA")).AsInteger())
                      .arg(FormatFloat(QStringLiteral("0.00"), seq.FieldByName(QStringLiteral("VAL_INICIAL")).AsFloat()),
                           FormatFloat(QStringLiteral("0.00"), seq.FieldByName(QStringLiteral("VAL_FINAL")).AsFloat()),
                           FormatFloat(QStringLiteral("0.00"), seq.FieldByName(QStringLiteral("PER_COMISSAO")).AsFloat()));
    EXPECT_EQ(faixas, (QStringList{"1: 0,00 a 10000,00, 1,50%", "2: 10000,01 a 50000,00, 2,00%",
                                   "3: 50000,01 a 999999999,99, 2,50%"}));
}

// A new formula line or tier takes company, dealership and code from its
// master's current row while the session works in another company: it is
// stored and logged under its master (the session's company would leave it
// without one).
TEST_F(Comissoes, NewDetailRowsBelongToTheirMastersCompany)
{
    TdmFaturamento2& m = *modulo;
    struct Caso {
        TClientDataSet *mestre, *detalhe;
        const char* codigo;  // the master's code field in the detail
        QString gravado;
        QString log;
    };
    const Caso casos[] = {
        {&m.cdsFormulaComissao, &m.cdsLinhaFormula, "FORMULA",
         "select EMPRESA, REVENDA, FORMULA from FAT_LINHA_FORMULA_COMIS where SEQUENCIA = 9", "I FAT_LINHA_FORMULA_COMIS 2-1-1-9"},
        {&m.cdsComissaoVariavel, &m.cdsComissaoSequencia, "COD_COMISSAO",
         "select EMPRESA, REVENDA, COD_COMISSAO from FAT_COMISSAO_VARIAVEL where SEQUENCIA = 9", "I FAT_COMISSAO_VARIAVEL 2-1-10-9"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.detalhe->Name.toStdString());
        logs.clear();
        abre(*caso.mestre, 2, 1);
        caso.mestre->First();
        caso.detalhe->Append();
        EXPECT_EQ(caso.detalhe->FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 2);
        EXPECT_EQ(caso.detalhe->FieldByName(QStringLiteral("REVENDA")).AsInteger(), 1);
        EXPECT_EQ(caso.detalhe->FieldByName(QLatin1String(caso.codigo)).AsInteger(),
                  caso.mestre->FieldByName(QLatin1String(caso.codigo)).AsInteger());
        caso.detalhe->FieldByName(QStringLiteral("SEQUENCIA")).SetAsInteger(9);
        caso.detalhe->Post();
        const QString codigo = caso.mestre->FieldByName(QLatin1String(caso.codigo)).AsString();
        EXPECT_EQ(linhas(caso.gravado), QStringList{QStringLiteral("2|1|") + codigo});
        EXPECT_EQ(logs, QStringList{caso.log});
    }
}

}  // namespace
