// The filter builders of the general-functions module: the lists the commission
// screens pass, their edges, and the split and join of key texts.
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "tests/client/functions/LinhaDeFiltroFixture.h"
#include "client/components/BuscaUmRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Grid.h"
#include "client/components/TDatePicker.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdControls.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QCheckBox>

namespace {

using teste::FuncoesGerais;
using Filtros = FuncoesGerais;

// One call and the text it must give. Each item of `lista` is company, point, dealership. `opcao`
// picks the shape: 0 joins one bracketed pair per item with "or", 1 gives an "in" list on the
// company field, 2 gives the bare company numbers.
struct CasoEmpresaRevenda {
    const char* lista;
    const char* campoEmpresa;
    const char* campoRevenda;
    int opcao;
    const char* esperado;
};

TEST_F(Filtros, SQLEmpresaRevendaPastesEachPairAsGiven)
{
    // The part before the point goes to the company field and the part after it to the dealership
    // field. Under options 1 and 2 the dealership part does not show, so "1.1,1.2" gives company 1
    // twice. In "1.1, 2.1" the typed blank adds to the template's own, hence the two blanks before
    // the 2.
    const CasoEmpresaRevenda casos[] = {
        {"1.1,1.2", "EMPRESA", "REVENDA", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA = 1 and REVENDA = 2)"},
        {"1.1,1.2", "EMPRESA", "REVENDA", 1, "EMPRESA in (1,1)"},
        {"1.1,1.2", "EMPRESA", "REVENDA", 2, "1,1"},
        {"2.1", "MME.EMPRESA", "MME.REVENDA", 0, "(MME.EMPRESA = 2 and MME.REVENDA = 1)"},
        // Blanks typed after the separator stay in the text.
        {"1.1, 2.1", "EMPRESA", "REVENDA", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA =  2 and REVENDA = 1)"},
        // The empty list.
        {"", "EMPRESA", "REVENDA", 0, ""},
        {"", "EMPRESA", "REVENDA", 1, "EMPRESA in ()"},
        // A trailing separator adds a clause with neither company nor dealership.
        {"1.1,", "EMPRESA", "REVENDA", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA =  and REVENDA = )"},
        // An item without a point is a dealership with no company.
        {"7", "EMPRESA", "REVENDA", 0, "(EMPRESA =  and REVENDA = 7)"},
        // Repeated companies are not merged.
        {"3.1,3.2,3.1", "EMPRESA", "REVENDA", 1, "EMPRESA in (3,3,3)"},
    };
    for (const CasoEmpresaRevenda& c : casos)
        EXPECT_EQ(modulo().SQLEmpresaRevenda(QString::fromUtf8(c.lista), QString::fromUtf8(c.campoEmpresa),
                                             QString::fromUtf8(c.campoRevenda), c.opcao, QStringLiteral(",")),
                  QString::fromUtf8(c.esperado))
            << c.lista << " / " << c.opcao;
}

TEST_F(Filtros, SQLEmpresaRevendaRefusesAnItemThatIsNotANumber)
{
    // The faulty part stands in the dealership, in the company, in a later item, or is one part
    // too many, as in "1.1.1". A check on just the first item or just one side of the point would
    // let some of these through.
    const char* listas[] = {"1.1 or 1=1", "1.1,1.2) or (1=1", "x.1", "1.1;drop table GER_EMPRESA", "1'.1", "1.1.1"};
    for (const char* lista : listas) {
        // Options 1 and 2 put no dealership in their result, yet a faulty dealership must be
        // refused there too: the check covers the whole item, whatever part of it the option
        // writes.
        for (int opcao : {0, 1, 2}) {
            try {
                modulo().SQLEmpresaRevenda(QString::fromUtf8(lista), QStringLiteral("EMPRESA"),
                                           QStringLiteral("REVENDA"), opcao, QStringLiteral(","));
                // Reached when the call returns without raising. The failure is recorded and the
                // loop goes on, so one run reports every list and option that got through.
                ADD_FAILURE() << "accepted: " << lista;
            } catch (const EConvertError& e) {
                // Just the fixed start is compared, because the quoted item differs from list to
                // list. An exception of another type is not caught here and fails the test.
                EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Empresa/revenda inválida na lista: '")))
                    << e.Message.toStdString();
            }
        }
    }
    // The message names the item, not the whole list.
    try {
        // The faulty item stands between two good ones, so the message has to quote exactly the
        // text between the separators.
        modulo().SQLEmpresaRevenda(QStringLiteral("1.1,1.1 or 1=1,1.2"), QStringLiteral("EMPRESA"),
                                   QStringLiteral("REVENDA"), 0, QStringLiteral(","));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Empresa/revenda inválida na lista: '1.1 or 1=1'."));
    }
}

// One call with its key fields parted by ";" and, in `formato`, one letter per field: N writes the
// value bare, S writes it in quotes. An empty `formato` writes them all bare.
struct CasoChaveComposta {
    const char* lista;
    const char* campos;
    const char* formato;
    const char* esperado;
};

TEST_F(Filtros, SQLChaveCompostaGivesTheScreensTheirConditions)
{
    // One pair of brackets encloses the whole condition and the records inside have none of their
    // own. That holds because "and" binds tighter than "or" in SQL; the outer pair lets a screen
    // add the text to a longer condition. For "1.ABC" with "N;S", the 1 stays bare and ABC becomes
    // 'ABC'.
    const CasoChaveComposta casos[] = {
        {"1.1.10,1.2.20", "MCO.EMPRESA;MCO.REVENDA;MCO.COD_COMISSAO", "",
         "(MCO.EMPRESA = 1 and MCO.REVENDA = 1 and MCO.COD_COMISSAO = 10 or "
         "MCO.EMPRESA = 1 and MCO.REVENDA = 2 and MCO.COD_COMISSAO = 20)"},
        {"1.ABC", "VEI.EMPRESA;VEI.MODELO", "N;S", "(VEI.EMPRESA = 1 and VEI.MODELO = 'ABC')"},
        {"1.1.3", "VEI.EMPRESA;VEI.REVENDA_ORIGEM;VEI.DEPARTAMENTO", "N;N;N",
         "(VEI.EMPRESA = 1 and VEI.REVENDA_ORIGEM = 1 and VEI.DEPARTAMENTO = 3)"},
    };
    for (const CasoChaveComposta& c : casos)
        EXPECT_EQ(modulo().SQLChaveComposta(QString::fromUtf8(c.lista), QString::fromUtf8(c.campos),
                                            QStringLiteral("."), QStringLiteral(","), QString::fromUtf8(c.formato)),
                  QString::fromUtf8(c.esperado));
}

// `aspas` tells that each record comes wrapped in single quotes. The expected key texts carry
// "<|>" between their parts, the same mark the pick-list window uses for composite keys.
struct CasoSepara {
    const char* texto;
    bool aspas;
    QStringList esperado;
};

TEST_F(Filtros, SeparaCamposChaveSplitsRecordsIntoKeyTexts)
{
    // Records part at the comma and fields at the point, so "'1.2','3.4'" loses its quotes and
    // gives "1<|>2" and "3<|>4". Blanks around the whole text are dropped. An empty or all-blank
    // text gives an empty list, not a list with one empty key.
    const CasoSepara casos[] = {
        {"'1.2','3.4'", true, {"1<|>2", "3<|>4"}},
        {"1.2,3.4", false, {"1<|>2", "3<|>4"}},
        {"  1.2.10,1.3.20  ", false, {"1<|>2<|>10", "1<|>3<|>20"}},
        {"1.2", false, {"1<|>2"}},
        {"'1.2'", true, {"1<|>2"}},
        {"", false, {}},
        {"   ", true, {}},
    };
    for (const CasoSepara& c : casos)
        EXPECT_EQ(modulo().SeparaCamposChave(QString::fromUtf8(c.texto), QStringLiteral(","), c.aspas,
                                             QStringLiteral(".")),
                  c.esperado)
            << c.texto;
}

TEST_F(Filtros, AgrupaCamposChaveJoinsKeyTextsBack)
{
    const QStringList chaves{QStringLiteral("1<|>2"), QStringLiteral("3<|>4")};
    // The quotes go around the whole record, not around each field: "1<|>2" becomes '1.2'.
    EXPECT_EQ(modulo().AgrupaCamposChave(chaves, QStringLiteral(","), true, QStringLiteral(".")),
              QStringLiteral("'1.2','3.4'"));
    EXPECT_EQ(modulo().AgrupaCamposChave(chaves, QStringLiteral(","), false, QStringLiteral(".")),
              QStringLiteral("1.2,3.4"));
    // With no keys the result is empty in both modes; asking for quotes must not produce a lone
    // pair of them.
    for (bool aspas : {true, false})
        EXPECT_EQ(modulo().AgrupaCamposChave({}, QStringLiteral(","), aspas, QStringLiteral(".")), QString());
    // What the join gives, the split takes back.
    EXPECT_EQ(modulo().SeparaCamposChave(modulo().AgrupaCamposChave(chaves, QStringLiteral(","), true,
                                                                    QStringLiteral(".")),
                                         QStringLiteral(","), true, QStringLiteral(".")),
              chaves);
}

// One database name, one choice of time of day, and the literal that database must receive. The
// moment itself is shared by all the cases.
struct CasoDataHora {
    const char* banco;
    TdmFuncoesGerais::TDateOpc opcao;
    const char* esperado;
};

TEST_F(Filtros, DateTimeToSQLDateTimeTakesTheDayOfTheValue)
{
    // 15/04/2026 at 10:00: the end of that day is 23:59:59 of the 15th, not of the 16th.
    const TDateTime valor = EncodeDateTime(2026, 4, 15, 10, 0, 0, 0);
    // Each database gets its own literal: to_date with an explicit mask, convert with style 120,
    // or a plain quoted text. doNone keeps 10:00:00, while the other two options replace the time
    // and leave the day alone.
    const CasoDataHora casos[] = {
        {"ORACLE", TdmFuncoesGerais::doNone, "to_date('15/04/2026 10:00:00','dd/mm/yyyy hh24:mi:ss')"},
        {"ORACLE", TdmFuncoesGerais::doBeginDay, "to_date('15/04/2026 00:00:00','dd/mm/yyyy hh24:mi:ss')"},
        {"ORACLE", TdmFuncoesGerais::doEndDay, "to_date('15/04/2026 23:59:59','dd/mm/yyyy hh24:mi:ss')"},
        {"SQLSERVER", TdmFuncoesGerais::doEndDay, "convert(datetime,'2026-04-15 23:59:59',120)"},
        {"INTERBASE", TdmFuncoesGerais::doBeginDay, "'2026-04-15 00:00:00'"},
    };
    for (const CasoDataHora& c : casos) {
        // The database name kept in `apl` decides the form of the literal, so it has to be set
        // before the call. It stays set until changed, which is why each case sets its own.
        apl.SetBancoDados(QString::fromUtf8(c.banco));
        EXPECT_EQ(modulo().DateTimeToSQLDateTime(valor, c.opcao), QString::fromUtf8(c.esperado)) << c.banco;
    }
    // A date without time of day ends the same day.
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    // EncodeDate gives midnight, the very start of the day. On 31/12 a slip to the following day
    // would change day, month and year at once.
    EXPECT_EQ(modulo().DateTimeToSQLDateTime(EncodeDate(2026, 12, 31), TdmFuncoesGerais::doEndDay),
              QStringLiteral("to_date('31/12/2026 23:59:59','dd/mm/yyyy hh24:mi:ss')"));
}

TEST_F(Filtros, StrParaDataReadsFixedPlaces)
{
    // Year, month and day are read from their places in yyyy-mm-dd. A year that is not a number
    // becomes 1980, and a month or day that is not one becomes 1, so "20x4-02-xx" gives
    // 01/02/1980. Text after the day, such as a time, is ignored, and an empty text takes all
    // three defaults.
    const struct {
        const char* texto;
        TDateTime esperado;
    } casos[] = {
        {"2024-03-05", EncodeDate(2024, 3, 5)},
        {"2024-1x-05", EncodeDate(2024, 1, 5)},
        {"20x4-02-xx", EncodeDate(1980, 2, 1)},
        {"2024-03-05T10:30:00", EncodeDate(2024, 3, 5)},
        {"", EncodeDate(1980, 1, 1)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modulo().StrParaData(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
    // The defaults cover parts that cannot be read as numbers. Parts that are numbers but form no
    // real date, such as month 13 or 30 February, raise instead of being adjusted.
    for (const char* texto : {"2024-13-01", "2023-02-30"})
        EXPECT_THROW(modulo().StrParaData(QString::fromUtf8(texto)), EConvertError) << texto;
}

TEST_F(Filtros, ReplaceStringDoesNotLookAgainInsideWhatItPuts)
{
    // The search goes on after the text just put in. With "b" to "xb", looking again inside the
    // result would find a new "b" each time and not end. In "aaa" the first two letters become "a"
    // and the third is kept, giving "aa"; a second pass would shrink that to "a". Case counts, and
    // an empty search text changes nothing.
    const struct {
        const char *valor, *busca, *troca, *esperado;
    } casos[] = {
        {"abcabc", "b", "xb", "axbcaxbc"},
        {"aaa", "aa", "a", "aa"},
        {"ABC", "b", "x", "ABC"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modulo().ReplaceString(c.valor, c.busca, c.troca), QByteArray(c.esperado)) << c.valor;
}

}  // namespace

// ----------------------------------------------------------------------------
// Record selection in the pick-list window over a statement run on the
// stand-in, the confirm-only mode and its one-call lifetime, and the modal
// choice of one text from a list.

namespace {

// Fixture for the pick-list window: a small table of three records and a helper that answers the
// window while SelecionaRegistros waits on it. Answers must be registered before the call, since
// the call does not return until the window is closed.
class Selecao : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // The rows go in out of key order, Beta first, so a result in key order shows that the
        // module sorted them and did not just keep the order of insertion.
        Sql(QStringLiteral("CREATE TABLE T_SELECAO (EMP INTEGER, REV INTEGER, NOME VARCHAR(30));"
                           "INSERT INTO T_SELECAO VALUES (2, 1, 'Beta');"
                           "INSERT INTO T_SELECAO VALUES (1, 2, 'Alfa dois');"
                           "INSERT INTO T_SELECAO VALUES (1, 1, 'Alfa');"));
    }

    // Answers the pick-list window: `age` sees it, then the answer is given.
    void responde(TModalResult resposta, std::function<void(TfrmBuscaUmRegistro&)> age = {})
    {
        // The answer runs later, inside SelecionaRegistros, when `responde` has already returned.
        // It therefore captures by value; references to `resposta` or `age` would point at
        // arguments that are gone.
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [=](QDialog* d) {
            auto* frm = d->findChild<TfrmBuscaUmRegistro*>();
            // EXPECT_NE records the failure without leaving the lambda, so the pointer is tested
            // again before use.
            EXPECT_NE(frm, nullptr);
            if (frm && age)
                age(*frm);
            return resposta;
        });
    }

    // Lists `campo` for the ticked rows, in the dataset's order. It needs a field named Sel and
    // moves the cursor, leaving it at the end: a caller that goes on to edit must first return to
    // a row.
    static QStringList marcados(TClientDataSet& ds, const QString& campo)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                out << ds.FieldByName(campo).AsString();
        return out;
    }

    // No "order by" here: the row order the tests expect follows from the key fields given to
    // SelecionaRegistros.
    const QString sql = QStringLiteral("select EMP, REV, NOME from T_SELECAO");
};

TEST_F(Selecao, CompositeKeysArePreChosenOnlyOnAnExactMatchAndComeBackInKeyOrder)
{
    // Just the first entry is a key in full. "1|1" has the wrong mark between its parts and "1<|>2
    // " has a trailing blank, so neither ticks its row and Beta alone starts chosen.
    QStringList lista{QStringLiteral("2<|>1"), QStringLiteral("1|1"), QStringLiteral("1<|>2 ")};
    responde(mrOk, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(f.windowTitle(), u"Revendas");
        EXPECT_TRUE(f.SelecaoMultipla);
        TClientDataSet& ds = f.cdsConsRegistro;
        // Multiple choice puts the tick field Sel ahead of the statement's columns. The names that
        // follow come from the title list, hence "Nome" where the table has NOME, and the 40 after
        // the bar becomes the display width.
        EXPECT_EQ(ds.Fields(0).FieldName, u"Sel");
        EXPECT_EQ(ds.Fields(1).FieldName, u"EMP");
        EXPECT_EQ(ds.Fields(2).FieldName, u"REV");
        EXPECT_EQ(ds.Fields(3).FieldName, u"Nome");
        EXPECT_EQ(ds.Fields(3).DisplayWidth(), 40);
        EXPECT_EQ(marcados(ds, QStringLiteral("Nome")), QStringList{QStringLiteral("Beta")});
        // Rows stand in key order; the user ticks the first as well.
        ds.First();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Nome")).AsString(), u"Alfa");
        // Edit and Post stand for the user's tick. The change has to be posted to the row before
        // the window is confirmed and the chosen keys are gathered.
        ds.Edit();
        ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
        ds.Post();
    });
    EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"),
                                            QStringLiteral("EMP;REV|3;Nome|40"), lista));
    // `lista` goes in as the keys to pre-choose and comes back replaced by the ticked ones, so the
    // two entries that matched nothing are gone. Beta was ticked before Alfa, yet 1<|>1 comes
    // first: the order is that of the keys.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1<|>1"), QStringLiteral("2<|>1")}));
}

TEST_F(Selecao, TheTitleListWidthsSizeTheGridColumns)
{
    QStringList lista;
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) {
        f.window()->show();  // the columns are made as the window opens
        // Widths given in characters turn into pixels as characters times the average character
        // width, plus 8.
        const int w = QFontMetrics(f.font()).averageCharWidth();
        QMap<QString, int> larguras;
        // Gathered by field name, so the checks do not depend on the order of the columns.
        for (const ui::GridColumn& c : f.cxgrdtvConsulta->Level()->columns)
            larguras[c.fieldName] = c.width;
        // A width in characters is the least a column gets: "REV" 3 wide is
        // widened to its caption, "Nome" 40 wide is wider than its names.
        EXPECT_GE(larguras.value(QStringLiteral("REV")), 3 * w + 8);
        // The width is capped at 300 pixels. With an average character of 7 pixels, 40 characters
        // give 288; with 8 they would give 328, and the cap applies. The qMin keeps the check
        // valid for whatever font the test machine has.
        EXPECT_EQ(larguras.value(QStringLiteral("Nome")), qMin(300, 40 * w + 8));
        // Without a width a column keeps the grid's own.
        EXPECT_EQ(larguras.value(QStringLiteral("EMP")), ui::GridColumn().width);
        f.window()->hide();
    });
    modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"),
                                QStringLiteral("EMP;REV|3;Nome|40"), lista);
}

TEST_F(Selecao, TheWindowTitleChoosesSingleOrMultipleChoice)
{
    // The prefix NOTMULT in the title asks for single choice and is cut from the caption. It must
    // be in capitals: "notmultClientes" is an ordinary title, shown whole, with multiple choice.
    struct Caso {
        const char* titulo;
        bool multipla;
        const char* legenda;
    } casos[] = {
        {"NOTMULTClientes", false, "Clientes"},
        {"NOTMULT", false, ""},
        {"notmultClientes", true, "notmultClientes"},
        {"Clientes", true, "Clientes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        QStringList lista;
        responde(mrOk, [&](TfrmBuscaUmRegistro& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.legenda));
            EXPECT_EQ(f.SelecaoMultipla, c.multipla);
            // Both sides are booleans: the first field is Sel exactly when the choice is multiple.
            EXPECT_EQ(f.cdsConsRegistro.Fields(0).FieldName == u"Sel", c.multipla);
        });
        EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP"), QString::fromUtf8(c.titulo), QString(), lista));
        // Single choice hands back the current row, the first in key order;
        // multiple choice with nothing ticked hands back nothing.
        EXPECT_EQ(lista, c.multipla ? QStringList{} : QStringList{QStringLiteral("1")});
    }
}

TEST_F(Selecao, ASingleKeyIsReadAtSeleIndexToPreChoose)
{
    // The key is the third column of the statement. The 2 passed before `lista` is its place
    // counted from zero (EMP, REV, NOME), and the value read there is compared with the entries of
    // `lista`.
    QStringList lista{QStringLiteral("Alfa dois")};
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(marcados(f.cdsConsRegistro, QStringLiteral("NOME")), QStringList{QStringLiteral("Alfa dois")});
    });
    EXPECT_FALSE(modulo().SelecionaRegistros(sql, QStringLiteral("NOME"), QStringLiteral("Nomes"), QString(), 2, lista));
    EXPECT_EQ(lista, QStringList{QStringLiteral("Alfa dois")});
}

TEST_F(Selecao, CancellingLeavesTheListSortedAndUnchosen)
{
    // The return value tells the caller that nothing was chosen. The entries survive a cancel but
    // not their order: 2, 1 comes back as 1, 2.
    QStringList lista{QStringLiteral("2"), QStringLiteral("1")};
    responde(mrCancel);
    EXPECT_FALSE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP"), QStringLiteral("X"), QString(), lista));
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(Selecao, AnEmptyResultConfirmedInSingleChoiceGivesAnEmptyKey)
{
    QStringList lista{QStringLiteral("9")};
    responde(mrOk, [](TfrmBuscaUmRegistro& f) { EXPECT_TRUE(f.cdsConsRegistro.IsEmpty()); });
    // The condition matches no row, so the window opens empty and is confirmed as it stands.
    EXPECT_TRUE(modulo().SelecionaRegistros(sql + QStringLiteral(" where EMP = 99"), QStringLiteral("EMP"),
                                            QStringLiteral("NOTMULTNada"), QString(), lista));
    // The call returns true with one empty text in the list, and the earlier "9" is gone. A caller
    // in single choice therefore has to look at the key itself; a list that is not empty does not
    // prove that a record was chosen.
    EXPECT_EQ(lista, QStringList{QString()});
}

// The user confirms a row from the grid: with the arrows and Enter, or with a
// double-click (in multiple choice the row is ticked as it is confirmed). The
// row handed back is the one chosen on the screen, not the dataset's first.
TEST_F(Selecao, EnterOrADoubleClickConfirmsTheRowChosenInTheGrid)
{
    enum class Gesto { SetasEEnter, DuploClique };
    struct Caso {
        const char* titulo;
        Gesto gesto;
        int linha;  // in key order: 1/1 Alfa, 1/2 Alfa dois, 2/1 Beta
        QStringList esperado;
    } casos[] = {
        {"NOTMULTRevendas", Gesto::SetasEEnter, 2, {QStringLiteral("2<|>1")}},
        {"NOTMULTRevendas", Gesto::DuploClique, 1, {QStringLiteral("1<|>2")}},
        {"Revendas", Gesto::DuploClique, 2, {QStringLiteral("2<|>1")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo + QString::number(c.linha).toStdString());
        QStringList lista;
        // `responde` is not used here because it returns a fixed answer. In this test the answer
        // has to be the one the gesture itself sets on the form.
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
            auto* f = d->findChild<TfrmBuscaUmRegistro*>();
            if (!f)
                return mrNone;
            // The window is really shown and laid out, but not drawn on the screen. Without a
            // layout the cells have no position to click on.
            d->setAttribute(Qt::WA_DontShowOnScreen);
            d->resize(700, 400);
            d->show();
            QTableView* visao = f->cxgrdtvConsulta->gridWidget()->view();
            visao->setFocus();
            if (c.gesto == Gesto::SetasEEnter) {
                // The cursor starts on the first row, so `linha` presses reach that index: two
                // presses go from Alfa through Alfa dois to Beta, key 2<|>1.
                for (int i = 0; i < c.linha; ++i)
                    QTest::keyClick(visao, Qt::Key_Down);
                QTest::keyClick(visao, Qt::Key_Return);
            } else {
                // visualRect answers in the coordinates of the viewport, and the viewport is what
                // receives mouse events in a Qt item view. That is why both clicks go there while
                // the keys go to the view.
                const QPoint ponto = visao->visualRect(visao->model()->index(c.linha, 1)).center();
                // A user's double-click starts with an ordinary click, which makes the row
                // current. QTest's mouseDClick comes after it to complete the gesture.
                QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, ponto);
                QTest::mouseDClick(visao->viewport(), Qt::LeftButton, {}, ponto);
            }
            // If the gesture confirmed nothing, this is not mrOk and the EXPECT_TRUE on the call
            // fails.
            return f->modalResult();
        });
        EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QString::fromUtf8(c.titulo),
                                                QString(), lista));
        EXPECT_EQ(lista, c.esperado);
    }
}

// OK takes the row the find leaves shown, also before the find's delay ran
// out; a find that shows no row chooses nothing, as an empty list does.
TEST_F(Selecao, OkTakesTheRowTheFindShows)
{
    // In key order the names are Alfa, Alfa dois, Beta. None of the finds shows the first row, so
    // an OK that ignored the find would hand back "Alfa" and be noticed. "beta" also shows that
    // the find takes no account of case, and "dois" that it looks inside the text.
    struct Caso {
        const char* busca;
        bool aplicada;  // the find's delay ran out before OK
        QStringList esperado;
    } casos[] = {
        {"beta", false, {QStringLiteral("Beta")}},
        {"dois", true, {QStringLiteral("Alfa dois")}},
        {"gama", false, {QString()}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.busca);
        QStringList lista;
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
            auto* f = d->findChild<TfrmBuscaUmRegistro*>();
            if (!f)
                return mrNone;
            d->setAttribute(Qt::WA_DontShowOnScreen);
            d->show();
            ui::GridWidget* grade = f->cxgrdtvConsulta->gridWidget();
            QTest::keyClicks(grade->findEdit(), QString::fromLatin1(c.busca));
            // Runs the waiting find at once, so the test need not sit through the delay. In the
            // other cases OK is clicked while the find is still pending and must settle it before
            // taking a row.
            if (c.aplicada)
                grade->applyPendingFind();
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
            return f->modalResult();
        });
        EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("NOME"), QStringLiteral("NOTMULTNomes"), QString(), lista));
        EXPECT_EQ(lista, c.esperado);
    }
}

// "Todos" and "Nenhum" act on the rows the filter row leaves on screen, as
// they do on those the find panel leaves: the rows it hides reach the caller
// as they were.
TEST_F(Selecao, TodosAndNenhumActOnTheRowsTheFilterRowShows)
{
    // Three of the five names contain SILV, so the filter row leaves three rows shown and two
    // hidden, and each case can tell the two groups apart.
    Sql(QStringLiteral("CREATE TABLE T_NOMES (NOME VARCHAR(20));"
                       "INSERT INTO T_NOMES VALUES ('SILVA');  INSERT INTO T_NOMES VALUES ('SOUZA');"
                       "INSERT INTO T_NOMES VALUES ('SILVEIRA'); INSERT INTO T_NOMES VALUES ('COSTA');"
                       "INSERT INTO T_NOMES VALUES ('SILVANO');"));
    // All five in key order, the order in which chosen names come back.
    const QStringList todos{QStringLiteral("COSTA"), QStringLiteral("SILVA"), QStringLiteral("SILVANO"),
                            QStringLiteral("SILVEIRA"), QStringLiteral("SOUZA")};
    // `botao` is a pointer to a member of the form: the table can name the button before any
    // window exists, and it is resolved on the form once that opens.
    struct Caso {
        const char* descricao;
        QPushButton* TfrmBuscaUmRegistro::*botao;
        const char* busca;  // find panel text, besides "SILV" in the filter row
        QStringList antes, esperado;
    } casos[] = {
        {"Todos", &TfrmBuscaUmRegistro::btnMarcaTodos, "",
         {},
         {QStringLiteral("SILVA"), QStringLiteral("SILVANO"), QStringLiteral("SILVEIRA")}},
        {"Nenhum", &TfrmBuscaUmRegistro::btnNenhum, "", todos, {QStringLiteral("COSTA"), QStringLiteral("SOUZA")}},
        {"Todos with a find text too", &TfrmBuscaUmRegistro::btnMarcaTodos, "ano", {QStringLiteral("COSTA")},
         {QStringLiteral("COSTA"), QStringLiteral("SILVANO")}},
    };
    // `antes` holds the ticks the window opens with. In the last case SILV and "ano" together
    // leave just SILVANO on screen: it gains its tick, and COSTA, hidden, keeps the one it had.
    // For "Nenhum" the three SILV names lose theirs while COSTA and SOUZA stay.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        QStringList lista = c.antes;
        // Prepares the answer to the window through `dialogos`, so it has to come before the call
        // that opens it.
        teste::marcaPelaLinhaDeFiltro(dialogos, QStringLiteral("NOME"), QStringLiteral("SILV"), 3, c.botao, QString::fromLatin1(c.busca));
        EXPECT_TRUE(modulo().SelecionaRegistros(QStringLiteral("select NOME from T_NOMES"), QStringLiteral("NOME"),
                                                QStringLiteral("Nomes"), QString(), lista));
        EXPECT_EQ(lista, c.esperado);
    }
}

TEST_F(Selecao, ConfirmOnlyShowsEveryRowChosenForOneCallOnly)
{
    QStringList lista;
    // An empty text asks for the default caption. While the switch is on, this caption takes the
    // place of the title given to SelecionaRegistros, here "Revendas".
    modulo().ApenasConfirmaMultiSelecaoRegistros(QString());
    responde(mrOk, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(f.windowTitle(), u"Confirme os dados");
        // The form does not count as multiple choice, yet the Sel field is there and every row is
        // ticked. On OK the keys of all three rows are returned, although `lista` went in empty.
        EXPECT_FALSE(f.SelecaoMultipla);
        EXPECT_EQ(marcados(f.cdsConsRegistro, QStringLiteral("NOME")).size(), 3);
    });
    EXPECT_TRUE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"), QString(), lista));
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1<|>1"), QStringLiteral("1<|>2"), QStringLiteral("2<|>1")}));
    // The call itself turns the switch off, so a screen must ask again before each confirmation,
    // as the next lines do.
    EXPECT_FALSE(modulo().FApenasConfirmaMultiSelecaoRegistros);

    modulo().ApenasConfirmaMultiSelecaoRegistros(QStringLiteral("Confirma as revendas"));
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) { EXPECT_EQ(f.windowTitle(), u"Confirma as revendas"); });
    EXPECT_FALSE(modulo().SelecionaRegistros(sql, QStringLiteral("EMP;REV"), QStringLiteral("Revendas"), QString(), lista));
}

TEST_F(Selecao, AFailedCallStillClearsTheConfirmOnlySwitch)
{
    QStringList lista;
    // Two different points of failure: a statement that cannot run, and a title list whose width
    // is not a number. Neither leads to a window that needs an answer, so none is registered.
    struct Caso {
        const char* sql;
        const char* titulos;
    } casos[] = {
        {"select NADA from TABELA_QUE_NAO_EXISTE", ""},
        {"select EMP, REV, NOME from T_SELECAO", "EMP|x"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        modulo().ApenasConfirmaMultiSelecaoRegistros(QStringLiteral("Confirma"));
        EXPECT_ANY_THROW(modulo().SelecionaRegistros(QString::fromUtf8(c.sql), QStringLiteral("EMP"), QStringLiteral("Revendas"),
                                                     QString::fromUtf8(c.titulos), lista));
        // If the switch outlived the exception, the next selection, perhaps from another screen,
        // would open with every row ticked under the wrong caption.
        EXPECT_FALSE(modulo().FApenasConfirmaMultiSelecaoRegistros);
    }
    // The next call is an ordinary multiple choice again.
    responde(mrCancel, [](TfrmBuscaUmRegistro& f) {
        EXPECT_EQ(f.windowTitle(), u"Revendas");
        EXPECT_TRUE(marcados(f.cdsConsRegistro, QStringLiteral("NOME")).isEmpty());
    });
    modulo().SelecionaRegistros(sql, QStringLiteral("EMP"), QStringLiteral("Revendas"), QString(), lista);
}

TEST_F(Selecao, InputComboBoxChoosesOneTextOfTheList)
{
    const QStringList cores{QStringLiteral("Azul"), QStringLiteral("Verde"), QStringLiteral("Preto")};
    // A starting text that is not in the list shows as index -1, nothing selected, and OK then
    // replaces it with an empty text. Cancel leaves the caller's text as it was.
    struct Caso {
        const char* inicial;
        int indiceMostrado;
        TModalResult resposta;
        bool resultado;
        const char* final_;
    } casos[] = {
        {"Verde", 1, mrOk, true, "Verde"},
        {"Roxo", -1, mrOk, true, ""},
        {"Verde", 1, mrCancel, false, "Verde"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicial);
        dialogos.expectForm(QStringLiteral("frmInputComboBox"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u"Cor");
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("Combo"));
            EXPECT_EQ(combo->currentIndex(), c.indiceMostrado);
            EXPECT_EQ(combo->count(), 3);
            QString letras;
            for (char l = 'A'; l <= 'Z'; ++l)
                letras += QLatin1Char(l);
            for (char l = 'a'; l <= 'z'; ++l)
                letras += QLatin1Char(l);
            // The average letter width, taken over the 52 letters of both cases, is the base unit
            // for the size of the dialog.
            const int w = QFontMetrics(d->font()).horizontalAdvance(letras) / 52;
            // The width is 180 quarters of that unit, and the + 2 rounds the integer division to
            // the nearest pixel. With w = 7 it is (1260 + 2) / 4 = 315.
            EXPECT_EQ(d->width(), (180 * w + 2) / 4);
            auto* cancela = d->findChild<QPushButton*>(QStringLiteral("btnCancelar"));
            // QRect::bottom() is the last row inside the button, so + 1 gives the first row below
            // it and 13 is the margin. A button ending at row 124 needs a height of 138.
            EXPECT_EQ(d->height(), cancela->geometry().bottom() + 1 + 13);
            EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());
            return c.resposta;
        });
        // `escolha` carries the starting text in and the chosen text out.
        QString escolha = QString::fromUtf8(c.inicial);
        EXPECT_EQ(modulo().InputComboBox(QStringLiteral("Cor"), QStringLiteral("Escolha a cor"), cores, escolha), c.resultado);
        EXPECT_EQ(escolha, QString::fromUtf8(c.final_));
    }
}

}  // namespace

// ----------------------------------------------------------------------------
// Scheduled report runs on the stand-in: a filter panel stored with its
// schedule, stored again without touching the schedule, restored into a fresh
// screen, deleted; and the visible filters listed as label and value rows.

namespace {

// Makes a child control with its object name, which is the name its entry has in the stored
// configuration. `rotulo` becomes the help keyword, which the export uses as the label. The parent
// owns the control, so nobody deletes it by hand.
template <class T>
T* cria(QWidget* pai, const char* nome, const char* rotulo = nullptr)
{
    auto* w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    if (rotulo)
        ui::setHelpKeyword(w, QString::fromLatin1(rotulo));
    return w;
}

// A report screen's filter panel.
struct Relatorio {
    // The order of creation matters: the stored configuration lists the controls in this order,
    // and the expected text in the tests follows it.
    Relatorio()
    {
        form.setObjectName(QStringLiteral("frmRelEstoque"));
        pnlFiltro = cria<QWidget>(&form, "pnlFiltro");
        edtCliente = cria<QLineEdit>(pnlFiltro, "edtCliente", "Cliente");
        chkAtivo = cria<QCheckBox>(pnlFiltro, "chkAtivo", "Somente ativos");
        edtData = cria<QLineEdit>(pnlFiltro, "edtData");
        // The name is the tail of "edtData" on purpose: a plain search for "Data||" in the stored
        // text would stop inside the entry of the other control.
        Data = cria<QLineEdit>(pnlFiltro, "Data");
        edtOculto = cria<QLineEdit>(pnlFiltro, "edtOculto", "Oculto");
        // The tests do not show the form, so isVisible() would be false for all its children. An
        // explicit setVisible(false) is what sets these controls apart.
        edtOculto->setVisible(false);
        dtpOculta = cria<TDatePicker>(pnlFiltro, "dtpOculta");
        dtpOculta->setVisible(false);
        dtpInicio = cria<TDatePicker>(pnlFiltro, "dtpInicio");
        rdgTipo = cria<TRadioGroup>(pnlFiltro, "rdgTipo", "Tipo");
        rdgTipo->setItems({QStringLiteral("Novos"), QStringLiteral("Usados")});
        clbRevendas = cria<TCheckListBox>(pnlFiltro, "clbRevendas", "Revendas");
        clbRevendas->setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // A child of the form, not of the panel, so it stays out of the configuration. Its name is
        // passed to GravaAgenda separately and stored in BOTAO.
        btnGerar = cria<QWidget>(&form, "btnGerar");
    }
    // Held by value: when it is destroyed Qt deletes the controls under it, and the pointers below
    // do not own anything.
    QWidget form;
    QWidget* pnlFiltro;
    QLineEdit* edtCliente;
    QCheckBox* chkAtivo;
    QLineEdit* edtData;
    QLineEdit* Data;
    QLineEdit* edtOculto;
    TDatePicker* dtpOculta;
    TDatePicker* dtpInicio;
    TRadioGroup* rdgTipo;
    TCheckListBox* clbRevendas;
    QWidget* btnGerar;
};

// Reads the schedules straight from the table, so the tests compare what was stored and not just
// what the module keeps in memory.
class Agenda : public teste::FuncoesGerais {
protected:
    QString coluna(const char* nome, int menu = 501)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select %1 from GER_AGENDAMENTO where MENU = %2 and CONTADOR = 1").arg(QLatin1String(nome)).arg(menu));
    }
    int linhas(int menu = 501)
    {
        // Counts by MENU alone, without CONTADOR, so a second row added under another counter
        // would show up as well.
        return conexao.ExecutaSQLString(QStringLiteral("select count(*) from GER_AGENDAMENTO where MENU = %1").arg(menu)).toInt();
    }
};

}  // namespace

TEST_F(Agenda, StoresThePanelWithADefaultScheduleOnce)
{
    Relatorio r;
    r.edtCliente->setText(QStringLiteral("12"));
    r.chkAtivo->setChecked(true);
    r.edtData->setText(QStringLiteral("01/03/2025"));
    r.edtOculto->setText(QStringLiteral("x"));
    r.dtpOculta->SetDate(EncodeDate(2025, 3, 1));  // hidden: not stored
    r.dtpInicio->SetDate(EncodeDate(2025, 3, 2));
    r.rdgTipo->setItemIndex(1);
    r.clbRevendas->setChecked(0, true);
    r.clbRevendas->setChecked(2, true);
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));

    // Each entry is name, "||", value, ";;". An empty control still gets an entry, the radio group
    // stores its index, and the check list gives one entry per item with the item's text in
    // brackets. The hidden edit is stored but the hidden date picker is not. The date goes through
    // DateTimeToStr, so the expected text follows the date format in force.
    const QString esperado = QStringLiteral("edtCliente||12;;chkAtivo||True;;edtData||01/03/2025;;Data||;;edtOculto||x;;dtpInicio||") +
                             DateTimeToStr(EncodeDate(2025, 3, 2)) +
                             QStringLiteral(";;rdgTipo||1;;clbRevendas[A]||True;;clbRevendas[B]||False;;clbRevendas[C]||True;;");
    EXPECT_EQ(modulo().Config, esperado);
    EXPECT_EQ(coluna("CONFIGURACAO"), esperado);
    struct Caso {
        const char* coluna;
        const char* valor;
    };
    // Apart from the names of form, panel and button, these are the values a new schedule starts
    // with, although the screen passed none of them.
    for (const Caso& c : {Caso{"FORMULARIO", "frmRelEstoque"}, Caso{"PANEL", "pnlFiltro"}, Caso{"BOTAO", "btnGerar"}, Caso{"EMPRESA", "1"},
                          Caso{"REVENDA", "1"}, Caso{"SITUACAO", "A"}, Caso{"FREQUENCIA", "M"}, Caso{"DIA_GERACAO", "1"},
                          Caso{"DIRETORIO", "C:\\"}, Caso{"PERIODO", "AU"}})
        EXPECT_EQ(coluna(c.coluna), QLatin1String(c.valor)) << c.coluna;
    EXPECT_FALSE(coluna("PROGRAMA").isEmpty());

    // The scheduling side set its own schedule: a later save keeps it.
    Sql(QStringLiteral("UPDATE GER_AGENDAMENTO SET FREQUENCIA = 'S', DIA_GERACAO = '5', PERIODO = 'MA' WHERE MENU = 501"));
    r.edtCliente->setText(QStringLiteral("13"));
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));
    // The same menu and counter update the existing row: the configuration changes, the frequency,
    // day and period do not.
    EXPECT_EQ(linhas(), 1);
    EXPECT_TRUE(coluna("CONFIGURACAO").startsWith(QStringLiteral("edtCliente||13;;")));
    EXPECT_EQ(coluna("FREQUENCIA"), QStringLiteral("S"));
    EXPECT_EQ(coluna("DIA_GERACAO"), QStringLiteral("5"));
    EXPECT_EQ(coluna("PERIODO"), QStringLiteral("MA"));
}

TEST_F(Agenda, RestoresEachControlFromItsOwnEntry)
{
    Relatorio r;
    r.edtCliente->setText(QStringLiteral("12"));
    r.edtData->setText(QStringLiteral("01/03/2025"));
    r.dtpInicio->SetDate(EncodeDate(2025, 3, 2));
    r.rdgTipo->setItemIndex(1);
    r.clbRevendas->setChecked(2, true);
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));

    Relatorio nova;
    // The new screen starts with values that differ from the stored ones. An empty text and an
    // unticked box are stored values too, and must overwrite these.
    nova.Data->setText(QStringLiteral("antes"));
    nova.chkAtivo->setChecked(true);
    // GravaAgenda left the same text in Config. Clearing it makes sure that the restore gets its
    // values from the table.
    modulo().Config.clear();
    modulo().RestauraAgenda(&nova.form, nova.pnlFiltro, 1, 501);
    EXPECT_EQ(nova.edtCliente->text(), QStringLiteral("12"));
    EXPECT_EQ(nova.edtData->text(), QStringLiteral("01/03/2025"));
    // "Data" is its own entry (empty), never the end of "edtData||".
    EXPECT_EQ(nova.Data->text(), QString());
    EXPECT_FALSE(nova.chkAtivo->isChecked());
    EXPECT_DOUBLE_EQ(nova.dtpInicio->Date(), EncodeDate(2025, 3, 2));
    EXPECT_EQ(nova.rdgTipo->itemIndex(), 1);
    EXPECT_FALSE(nova.clbRevendas->checked(0));
    EXPECT_TRUE(nova.clbRevendas->checked(2));
    EXPECT_EQ(apl.ProcessoAgenda(), -1);  // no process yet

    Sql(QStringLiteral("UPDATE GER_AGENDAMENTO SET PROCESSO = 7 WHERE MENU = 501"));
    // Restoring also copies PROCESSO from the row to the application; before it was filled in the
    // value was -1.
    modulo().RestauraAgenda(&nova.form, nova.pnlFiltro, 1, 501);
    EXPECT_EQ(apl.ProcessoAgenda(), 7);

    // Another schedule that does not exist changes nothing.
    nova.edtCliente->setText(QStringLiteral("99"));
    // With no row for menu 502 neither the controls nor the process number of the earlier restore
    // are touched.
    modulo().RestauraAgenda(&nova.form, nova.pnlFiltro, 1, 502);
    EXPECT_EQ(nova.edtCliente->text(), QStringLiteral("99"));
    EXPECT_EQ(apl.ProcessoAgenda(), 7);
}

TEST_F(Agenda, DeletesTheScheduleWhenAsked)
{
    Relatorio r;
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 503, QStringLiteral("btnGerar"));
    // The false asks for deletion instead of storing. Just the row of the given menu goes; the one
    // under 503 proves that the condition is not wider than that.
    modulo().GravaAgenda(&r.form, r.pnlFiltro, false, 1, 501, QString());
    EXPECT_EQ(linhas(501), 0);
    EXPECT_EQ(linhas(503), 1);
    modulo().GravaAgenda(&r.form, r.pnlFiltro, false, 1, 501, QString());  // nothing to delete
    EXPECT_EQ(linhas(503), 1);
}

TEST_F(Agenda, ExportsTheVisibleFiltersAsRows)
{
    Relatorio r;
    r.edtCliente->setText(QStringLiteral("12"));
    r.edtOculto->setText(QStringLiteral("x"));  // hidden
    r.edtData->setText(QStringLiteral("sem rótulo"));
    r.clbRevendas->setChecked(0, true);
    r.clbRevendas->setChecked(2, true);
    modulo().ExportaFiltro(&r.form, r.pnlFiltro);
    QStringList rows;
    // The rows stay in this dataset of the module after the export, and the test reads them there.
    TClientDataSet& ds = modulo().cdsParametrosRel;
    for (ds.First(); !ds.Eof(); ds.Next())
        rows << ds.FieldByName(QStringLiteral("NOME_CAMPO")).AsString() + QLatin1Char('=') + ds.FieldByName(QStringLiteral("VALOR_CAMPO")).AsString();
    // Each row goes in before the current one: read from the top, the last
    // written comes first.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Revendas=A"), QStringLiteral(" =C"), QStringLiteral("Tipo=: Nenhum item selecionado"),
                                 QStringLiteral("Somente ativos=False"), QStringLiteral("Cliente=12")}));
    // A second export starts empty.
    r.clbRevendas->setAllChecked(false);
    modulo().ExportaFiltro(&r.form, r.pnlFiltro);
    // With nothing ticked the check list adds no row, leaving Tipo, Somente ativos and Cliente.
    // Had the five earlier rows remained, the count would be 8.
    EXPECT_EQ(modulo().cdsParametrosRel.RecordCount(), 3);
}
