// The key edit against the stand-in on the demo database: typing, leaving,
// LiberaInvalidos, the description before and after the load, one load per
// statement, the dialog of the button, the data-aware variant and the
// inactive-record filter.
#include "client/components/EditSelRegistro.h"

#include "client/components/FindRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/VKRUtils.h"
#include "tests/client/components/ComponentsFixture.h"
#include "tests/client/components/PainelFixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QClipboard>
#include <QGuiApplication>

using componentstest::Tela;
using componentstest::type;

namespace {

const QString kClientes =
    QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE where CLIENTE between 1 and 20 order by CLIENTE");

class EditSelRegistroTeste : public gradetest::Grade {
protected:
    void SetUp() override
    {
        Grade::SetUp();
        MenuTipoTelaGlobal = 0;
        TipoTelaGlobal = false;
        MenuGlobal = 0;
    }
    void TearDown() override
    {
        MenuGlobal = 0;
        MenuTipoTelaGlobal = 0;
        TipoTelaGlobal = false;
        Grade::TearDown();
    }

    // A key edit on the form whose OnBeforeFind sets it up as the screens do.
    TEditSelRegistro* novaEdit(const QString& sql, const QString& chave = QStringLiteral("CLIENTE"),
                               const QString& descricao = QStringLiteral("NOME"))
    {
        auto* e = new TEditSelRegistro(&tela);
        e->OnBeforeFind = [sql, chave, descricao](TEditSelRegistro* s) {
            s->SetFieldIndex(chave);
            s->SetFieldLabel(descricao);
            if (s->CommandText().isEmpty())
                s->SetCommandText(sql);
            s->Columns().Clear();
            s->Columns().Add(QStringLiteral("Código"), 8, true);
            s->Columns().Add(QStringLiteral("Descrição"), 30);
        };
        e->Open();
        return e;
    }

    // A record of client 3 and its source, for the data-aware edit.
    struct Registro {
        TClientDataSet ds;
        TDataSource fonte;
        Registro()
        {
            ds.FieldDefs.Add(QStringLiteral("CLIENTE"), ftInteger);
            ds.CreateDataSet();
            ds.AppendRecord({3});
            fonte.SetDataSet(&ds);
        }
    };

    // The clients' lookup, as a bound edit's OnBeforeFind sets it up.
    static void buscaClientes(TEditSelRegistro* s)
    {
        s->SetFieldIndex(QStringLiteral("CLIENTE"));
        s->SetFieldLabel(QStringLiteral("NOME"));
        s->SetCommandText(kClientes);
    }

    QString nome(int cliente)
    {
        return conexao.ExecutaSQLString(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = %1").arg(cliente));
    }

    // A clients' edit, data-aware on `r`'s CLIENTE or plain, with `colado`
    // pasted over its whole text from the clipboard.
    TEditSelRegistro* colaEm(bool ligada, Registro& r, const char* colado)
    {
        TEditSelRegistro* e = nullptr;
        if (ligada) {
            auto* db = new TDBEditSelRegistro(&tela);
            db->OnBeforeFind = buscaClientes;
            db->SetDataSource(&r.fonte);
            db->SetDataField(QStringLiteral("CLIENTE"));
            e = db;
        } else {
            e = novaEdit(kClientes);
        }
        tela.foca(e->edit());
        e->edit()->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(colado));
        QTest::keySequence(e->edit(), QKeySequence::Paste);
        return e;
    }

    Tela tela;
};

TEST_F(EditSelRegistroTeste, TypingShowsTheDescriptionAndKeepsNumericKeysNumeric)
{
    struct Caso {
        const char* digitado;
        const char* fica;
        int cliente;  // whose name the label shows; 0: none
        const char* recusa = nullptr;  // a key taken back is told
    } casos[] = {
        {"12a", "12", 12, "Valor não aceito: 12a. O caractere \"a\" não é aceito: o campo aceita só números."},
        {"12-", "12", 12, "Valor não aceito: 12-. O sinal \"-\" não é aceito: o campo aceita só números."},
        {"7", "7", 7},
        // A separator typed is refused at once, as a number edit refuses it.
        {"1.234", "1234", 0,
         "Valor não aceito: 1.. O caractere \".\" não é aceito: a vírgula \",\" separa os decimais."},
        {"1,234", "1234", 0, "Valor não aceito: 1,. O campo não aceita casas decimais: a \",\" não é aceita."},
        {"99", "99", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        TEditSelRegistro* e = novaEdit(kClientes);
        const qsizetype perguntas = dialogos.asked().size();
        if (c.recusa)
            dialogos.expectMessage(QString::fromUtf8(c.recusa), mrOk);
        type(e->edit(), QString::fromUtf8(c.digitado));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().size(), perguntas + (c.recusa ? 1 : 0));
        EXPECT_TRUE(e->Carregado());
        EXPECT_EQ(e->edit()->text(), QString::fromUtf8(c.fica));
        EXPECT_EQ(e->rotulo()->text(), c.cliente ? nome(c.cliente) : QString());
        delete e;
    }
}

// Leaving with a code that is not found empties the edit, keeps the focus
// on it and tells it once the focus-out has returned (unless invalid codes
// are let through).
TEST_F(EditSelRegistroTeste, LeavingChecksTheCode)
{
    struct Caso {
        const char* codigo;
        bool liberaInvalidos;
        bool mensagem;
        const char* texto;  // Text and the edit afterwards
        int cliente;        // whose name the label shows; 0: none
    } casos[] = {
        {"7", false, false, "7", 7},
        {"999", false, true, "", 0},
        {"999", true, false, "999", 0},
    };
    tela.mostra();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        TEditSelRegistro* e = novaEdit(kClientes);
        e->LiberaInvalidos = c.liberaInvalidos;
        int encontrados = 0;
        e->OnAfterFind = [&](TEditSelRegistro*) { ++encontrados; };
        tela.foca(e->edit());
        type(e->edit(), QString::fromUtf8(c.codigo));
        testsupport::DialogScriptAfterHandler respostas;
        if (c.mensagem)
            respostas.expectMessage(QStringLiteral("Registro não encontrado!"), mrOk);
        {
            testsupport::DialogScriptAfterHandler::Sending saida;
            tela.sai();
        }
        // An unknown code is told once the edit's focus-out has returned.
        QCoreApplication::processEvents();
        EXPECT_EQ(respostas.pending(), 0);
        EXPECT_EQ(respostas.askedWhileSending, c.mensagem ? QList<bool>{false} : QList<bool>{});
        EXPECT_EQ(e->Text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(e->edit()->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(e->rotulo()->text(), c.cliente ? nome(c.cliente) : QString());
        EXPECT_EQ(e->LabelCaption(), c.cliente ? nome(c.cliente) : QString());
        EXPECT_EQ(encontrados, c.cliente ? 1 : 0);
        if (c.mensagem) {
            EXPECT_EQ(respostas.asked().last().type, mtError);
            EXPECT_TRUE(e->edit()->hasFocus());
        }
        delete e;
    }
}

TEST_F(EditSelRegistroTeste, TextShowsTheDescriptionOnlyOnceLoaded)
{
    tela.mostra();
    TEditSelRegistro* e = novaEdit(kClientes);
    e->SetText(QStringLiteral("5"));
    EXPECT_FALSE(e->Carregado());
    EXPECT_EQ(e->rotulo()->text(), QString());
    tela.foca(e->edit());  // entering loads
    EXPECT_TRUE(e->Carregado());
    EXPECT_EQ(e->rotulo()->text(), nome(5));
    e->SetText(QStringLiteral("6"));
    EXPECT_EQ(e->LabelCaption(), nome(6));
    EXPECT_TRUE(ui::holdsValue(e));
    ui::clearValue(e);
    EXPECT_EQ(e->Text(), QString());
    EXPECT_EQ(e->LabelCaption(), QString());
}

TEST_F(EditSelRegistroTeste, EachStatementHasItsOwnLookupLoadedOnce)
{
    TEditSelRegistro* clientes = novaEdit(kClientes);
    TEditSelRegistro* usuarios = novaEdit(QStringLiteral("select USUARIO, NOME from GER_USUARIO order by USUARIO"),
                                          QStringLiteral("USUARIO"));
    const QString usuario1 = conexao.ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 1"));
    type(clientes->edit(), QStringLiteral("1"));
    type(usuarios->edit(), QStringLiteral("1"));
    EXPECT_EQ(clientes->rotulo()->text(), nome(1));
    EXPECT_EQ(usuarios->rotulo()->text(), usuario1);

    // A code outside the statement is not found until the statement names it.
    clientes->edit()->clear();
    type(clientes->edit(), QStringLiteral("25"));
    EXPECT_EQ(clientes->rotulo()->text(), QString());
    clientes->SetCommandText(QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE where CLIENTE between 21 and 30"));
    clientes->edit()->clear();
    type(clientes->edit(), QStringLiteral("25"));
    EXPECT_EQ(clientes->rotulo()->text(), nome(25));
}

TEST_F(EditSelRegistroTeste, AFailedLoadIsNotRetriedForTheSameStatement)
{
    tela.mostra();
    TEditSelRegistro* e = novaEdit(QStringLiteral("select CLIENTE, NOME from TABELA_QUE_NAO_EXISTE"));
    // The refusal in the user's words, never the engine's "no such table".
    const QString recusada = QStringLiteral("O banco de dados recusou a consulta.");
    dialogos.expectMessage(recusada, mrOk);
    tela.foca(e->edit());
    EXPECT_TRUE(e->Carregado());
    tela.sai();
    tela.foca(e->edit());  // no second attempt, so no second error
    e->Close();
    EXPECT_FALSE(e->Carregado());
    dialogos.expectMessage(recusada, mrOk);
    tela.sai();
    tela.foca(e->edit());
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(EditSelRegistroTeste, TheButtonPutsTheChosenKeyIntoTheEdit)
{
    // The dialog opens on the code typed; OK on another row takes that row.
    struct Caso {
        const char* campoChave;
        const char* campoDescricao;
        const char* sql;
        const char* digitado;
        QVariant escolhida;
        const char* codigo;
    } casos[] = {
        {"CLIENTE", "NOME", "select CLIENTE, NOME from FAT_CLIENTE where CLIENTE between 1 and 20 order by CLIENTE", "3", 7,
         "7"},
        // A text key keeps its own apostrophe.
        {"NOME", "CLIENTE", "select NOME, CLIENTE from FAT_CLIENTE where CLIENTE > 198 order by NOME", "", "O'BRIEN",
         "O'BRIEN"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        TEditSelRegistro* e =
            novaEdit(QString::fromUtf8(c.sql), QString::fromUtf8(c.campoChave), QString::fromUtf8(c.campoDescricao));
        e->DescSelecionados = QStringLiteral("antes");
        type(e->edit(), QString::fromUtf8(c.digitado));
        QVariant aberta;
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            auto* frm = d->findChild<TfrmFindRegistro*>();
            TClientDataSet& rows = *frm->cdsConsRegistro;
            aberta = rows.FieldByName(QStringLiteral("Codigo")).AsVariant();
            EXPECT_TRUE(rows.Locate(QStringLiteral("Codigo"), c.escolhida));
            return mrOk;
        });
        e->botao()->click();
        if (*c.digitado) {
            EXPECT_EQ(aberta.toString(), QString::fromUtf8(c.digitado));
        }
        EXPECT_EQ(e->edit()->text(), QString::fromUtf8(c.codigo));
        EXPECT_EQ(e->Text(), QString::fromUtf8(c.codigo));
        EXPECT_FALSE(e->LabelCaption().isEmpty());
        EXPECT_EQ(e->DescSelecionados, QString());
        delete e;
    }
}

// The button's dialog takes the row its find leaves shown, also when OK comes
// before the find's delay ran out; a find that shows no row chooses nothing:
// the code chosen before stays.
TEST_F(EditSelRegistroTeste, TheButtonTakesTheRowTheFindShows)
{
    struct Caso {
        const char* busca;
        bool aplicada;  // the find's delay ran out before OK
        const char* codigo;
    } casos[] = {
        {"17", false, "17"},
        {"12", true, "12"},
        {"zzzz", false, "12"},
    };
    TEditSelRegistro* e = novaEdit(kClientes);
    type(e->edit(), QStringLiteral("3"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.busca);
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            d->show();
            ui::GridWidget* grade = d->findChild<TfrmFindRegistro*>()->cxgrdbtblvwConsulta->gridWidget();
            QTest::keyClicks(grade->findEdit(), QString::fromLatin1(c.busca));
            if (c.aplicada)
                grade->applyPendingFind();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            return mrCancel;  // only the click on OK confirms
        });
        e->botao()->click();
        EXPECT_EQ(e->edit()->text(), QString::fromLatin1(c.codigo));
        EXPECT_EQ(e->Text(), QString::fromLatin1(c.codigo));
    }
    delete e;
}

TEST_F(EditSelRegistroTeste, DataAwareEditShowsAndWritesTheField)
{
    Registro r;
    TClientDataSet& ds = r.ds;
    TDataSource& fonte = r.fonte;
    auto* e = new TDBEditSelRegistro(&tela);
    e->OnBeforeFind = buscaClientes;
    e->OnBeforeFind(e);
    e->SetDataSource(&fonte);
    e->SetDataField(QStringLiteral("CLIENTE"));
    EXPECT_EQ(e->edit()->text(), QStringLiteral("3"));

    // Refused aloud: the key is a number.
    dialogos.expectMessage(QStringLiteral("O caractere \"x\" não é aceito: o campo aceita só números."), mrOk);
    type(e->edit(), QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(e->edit()->text(), QStringLiteral("3"));
    e->edit()->clear();
    type(e->edit(), QStringLiteral("8"));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CLIENTE")).AsInteger(), 8);
    EXPECT_EQ(e->rotulo()->text(), nome(8));
    ds.Post();
    ds.Edit();
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsInteger(4);
    EXPECT_EQ(e->edit()->text(), QStringLiteral("4"));
    EXPECT_EQ(e->LabelCaption(), nome(4));
}

// A code pasted with blanks or a tab around it, into the plain edit and into
// the data-aware one: taken trimmed, its description shown and, on the
// bound one, the field written; one not in the lookup is refused on leaving.
TEST_F(EditSelRegistroTeste, APastedCodeIsTakenTrimmedAndCheckedOnLeaving)
{
    struct Caso {
        const char* colado;
        const char* fica;  // the edit, Text and the field after leaving
        int cliente;       // whose name the label shows; 0: none (refused)
    } casos[] = {
        {" 7 ", "7", 7},
        {" 2", "2", 2},
        {"12\t", "12", 12},
        {" 999 ", "", 0},
    };
    tela.mostra();
    for (bool ligada : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(ligada ? "data-aware " : "plain ") + c.colado);
            Registro r;
            TClientDataSet& ds = r.ds;
            TEditSelRegistro* e = colaEm(ligada, r, c.colado);
            EXPECT_EQ(e->edit()->text(), QString::fromUtf8(c.colado).trimmed());
            EXPECT_EQ(e->rotulo()->text(), c.cliente ? nome(c.cliente) : QString());
            if (!c.cliente)
                dialogos.expectMessage(QStringLiteral("Registro não encontrado!"), mrOk);
            tela.sai();
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(e->edit()->text(), QString::fromUtf8(c.fica));
            EXPECT_EQ(e->Text(), QString::fromUtf8(c.fica));
            EXPECT_EQ(e->LabelCaption(), c.cliente ? nome(c.cliente) : QString());
            if (ligada) {
                EXPECT_EQ(ds.FieldByName(QStringLiteral("CLIENTE")).AsString(), QString::fromUtf8(c.fica));
            }
            delete e;
        }
    }
}

// A pasted text that is no whole number once trimmed (a blank or a tab
// inside, full-width digits), into the plain edit and the data-aware one:
// it stays as pasted, never cut into another code; leaving refuses it with
// a message told once the focus-out has returned, empties the edit (and the
// field) and keeps the focus there. A key typed after a code that makes it
// none (a letter, a blank) is taken back alone and told at once.
TEST_F(EditSelRegistroTeste, APastedTextThatIsNoWholeNumberIsRefusedAloudOnLeaving)
{
    struct Caso {
        const char* colado;
        const char* recusa;
    } casos[] = {
        {"1 2", "Valor não aceito: 1 2. O caractere \" \" não é aceito: o campo aceita só números."},
        {" 1 2\n", "Valor não aceito: 1 2. O caractere \" \" não é aceito: o campo aceita só números."},
        {"1\t2", "Valor não aceito: 1 2. A tabulação não é aceita: o campo aceita só números."},
        {"\xEF\xBC\x91", "Valor não aceito: \xEF\xBC\x91. O caractere \"\xEF\xBC\x91\" não é aceito: o campo aceita só números."},
        {"\xEF\xBC\x91\xEF\xBC\x92",
         "Valor não aceito: \xEF\xBC\x91\xEF\xBC\x92. O caractere \"\xEF\xBC\x91\" não é aceito: o campo aceita só números."},
    };
    tela.mostra();
    for (bool ligada : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(ligada ? "data-aware " : "plain ") + c.colado);
            Registro r;
            TEditSelRegistro* e = colaEm(ligada, r, c.colado);
            EXPECT_EQ(e->edit()->text(), QString::fromUtf8(c.colado).trimmed());
            EXPECT_EQ(e->rotulo()->text(), QString());
            testsupport::DialogScriptAfterHandler respostas;
            respostas.expectMessage(QString::fromUtf8(c.recusa), mrOk);
            {
                testsupport::DialogScriptAfterHandler::Sending saida;
                tela.sai();
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(respostas.pending(), 0);
            EXPECT_EQ(respostas.askedWhileSending, QList<bool>{false});
            if (!respostas.asked().isEmpty()) {
                EXPECT_EQ(respostas.asked().last().type, mtWarning);
            }
            EXPECT_EQ(e->edit()->text(), QString());
            EXPECT_EQ(e->Text(), QString());
            EXPECT_EQ(e->LabelCaption(), QString());
            EXPECT_TRUE(e->edit()->hasFocus());
            if (ligada) {
                EXPECT_TRUE(r.ds.FieldByName(QStringLiteral("CLIENTE")).IsNull());
            }
            delete e;
        }
    }
    TEditSelRegistro* e = novaEdit(kClientes);
    tela.foca(e->edit());
    dialogos.expectMessage(QStringLiteral("Valor não aceito: 7 . O caractere \" \" não é aceito: o campo aceita só números."),
                           mrOk);
    type(e->edit(), QStringLiteral("7 "));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(e->edit()->text(), QStringLiteral("7"));
    EXPECT_EQ(e->rotulo()->text(), nome(7));
    delete e;
}

// OK with no row shown, a find that matches nothing or a lookup without
// rows, chooses nothing on a bound edit too: the record is not put into
// editing and its field and the edit keep their code.
TEST_F(EditSelRegistroTeste, AnOkOnNoRowShownLeavesTheRecordAsItWas)
{
    const struct {
        const char* nome;
        QString comando;
        const char* busca;
    } casos[] = {
        {"a find that shows no row", kClientes, "zzzz"},
        {"a lookup without rows", QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE where CLIENTE < 0"), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Registro r;
        TClientDataSet& ds = r.ds;
        TDataSource& fonte = r.fonte;
        auto* e = new TDBEditSelRegistro(&tela);
        e->OnBeforeFind = [&c](TEditSelRegistro* s) {
            s->SetFieldIndex(QStringLiteral("CLIENTE"));
            s->SetFieldLabel(QStringLiteral("NOME"));
            s->SetCommandText(c.comando);
            s->Columns().Clear();
            s->Columns().Add(QStringLiteral("Código"), 8, true);
            s->Columns().Add(QStringLiteral("Descrição"), 30);
        };
        e->SetDataSource(&fonte);
        e->SetDataField(QStringLiteral("CLIENTE"));
        ASSERT_EQ(e->edit()->text(), QStringLiteral("3"));
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            d->show();
            ui::GridWidget* grade = d->findChild<TfrmFindRegistro*>()->cxgrdbtblvwConsulta->gridWidget();
            QTest::keyClicks(grade->findEdit(), QString::fromLatin1(c.busca));
            grade->applyPendingFind();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            return mrCancel;  // only the click on OK confirms
        });
        e->botao()->click();
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("CLIENTE")).AsInteger(), 3);
        EXPECT_EQ(e->edit()->text(), QStringLiteral("3"));
        delete e;
    }
}

TEST_F(EditSelRegistroTeste, InactiveRowsAreLeftOutOnMaintenanceScreensOnly)
{
    Banco("insert into GER_MENU (MENU, TIPO_TELA) values (901, 'M');"
          "insert into GER_MENU (MENU, TIPO_TELA) values (902, 'C');"
          "update FAT_TIPO_TRANSACAO set INATIVO_CONSULTAS = 'S' where TIPO_TRANSACAO = 'P02';");
    const QString sql = QStringLiteral("select TIPO_TRANSACAO, DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO order by 1");
    struct Caso {
        int menu;
        bool p02Visivel;
    } casos[] = {{0, true}, {901, false}, {902, true}, {901, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.menu);
        MenuGlobal = c.menu;
        TEditSelRegistro* e = novaEdit(sql, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("DES_TIPO_TRANSACAO"));
        e->BancoDados = QStringLiteral("ORACLE");
        type(e->edit(), QStringLiteral("P02"));
        EXPECT_EQ(e->rotulo()->text().isEmpty(), !c.p02Visivel);
        EXPECT_EQ(MenuTipoTelaGlobal, c.menu);
        delete e;
    }
}

TEST(FiltraInativos, ConditionsGoAfterTheExistingOnesOrFormAWhereClause)
{
    const auto todas = [](const QString&) { return true; };
    struct Caso {
        const char* comando;
        const char* esperado;
    } casos[] = {
        {"select c.x from ger_cliente c, ger_cidade d where c.y = d.y order by 1",
         "SELECT C.X FROM GER_CLIENTE C, GER_CIDADE D WHERE C.Y = D.Y   AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S')  "
         "AND (coalesce(D.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1"},
        {"select x from t", "SELECT X FROM T WHERE (coalesce(T.INATIVO_CONSULTAS,'N') <> 'S') "},
        {"select x from t a order by x", "SELECT X FROM T A  WHERE (coalesce(A.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY X"},
        // A quoted literal keeps its case.
        {"select x from t where y = 'a'",
         "SELECT X FROM T WHERE Y = 'a'  AND ( coalesce(T.INATIVO_CONSULTAS,'N') <> 'S') "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(components::filtraInativos(QString::fromUtf8(c.comando), todas), QString::fromUtf8(c.esperado));

    // No table with the column: the statement comes back upper-cased, its literals as they were.
    EXPECT_EQ(components::filtraInativos(QStringLiteral("select x from t where y = 'a'"), [](const QString&) { return false; }),
              QStringLiteral("SELECT X FROM T WHERE Y = 'a'"));

    // Only plain identifiers are asked about.
    QStringList perguntadas;
    components::filtraInativos(QStringLiteral("select x from t1 a, (select y from t2) b, t3 where 1 = 1"), [&](const QString& t) {
        perguntadas << t;
        return false;
    });
    EXPECT_EQ(perguntadas, (QStringList{QStringLiteral("T1"), QStringLiteral("T3")}));
}

TEST(ConsultaColunaInativo, ByDatabaseKind)
{
    EXPECT_TRUE(components::consultaColunaInativo(QStringLiteral("ORACLE"), QStringLiteral("T"), true)
                    .contains(QStringLiteral("from user_tab_columns   where table_name =   'T'")));
    EXPECT_TRUE(components::consultaColunaInativo(QStringLiteral("SQLSERVER"), QStringLiteral("T"), true)
                    .contains(QStringLiteral("INFORMATION_SCHEMA.COLUMNS")));
    EXPECT_TRUE(components::consultaColunaInativo(QStringLiteral("INTERBASE"), QStringLiteral("T"), true)
                    .contains(QStringLiteral("rdb$relation_fields")));
    EXPECT_TRUE(components::consultaColunaInativo(QStringLiteral("INTERBASE"), QStringLiteral("T"), false).isEmpty());
    EXPECT_TRUE(components::consultaColunaInativo(QStringLiteral("POSTGRES"), QStringLiteral("T"), true).isEmpty());
}

}  // namespace
