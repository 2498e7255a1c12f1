// The record picker against the stand-in on the demo database, in both modes:
// through the application server ("DATASNAP", database kind ORACLE) and
// client-server on the direct driver under the Oracle driver name.
#include "client/components/FindRegistro.h"
#include "client/components/TSelRegistro.h"
#include "client/utils/VKRUtils.h"
#include "platform/ui/Grid.h"
#include "tests/client/components/GradeFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace componentstest;

namespace {

// Has no order of its own and gives nine rows in the demo, C01 to V03. The picker names the
// result's fields after the declared columns, by position and without accents, so TIPO_TRANSACAO
// is read as Codigo and DES_TIPO_TRANSACAO as Descricao.
const QString kTransacoes = QStringLiteral("select TIPO_TRANSACAO, DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO");
constexpr int kMenuManutencao = 10;  // GER_MENU.TIPO_TELA "M" in the demo
constexpr int kAdmin = 1;            // holds 197, 247, 284, 339, 340
constexpr int kVendedor = 10;        // holds none of the functions tested

// The result form as the dialog shows it.
TfrmFindRegistro* formDe(QDialog* d) { return d->findChild<TfrmFindRegistro*>(); }

// Ticks the rows whose field holds one of the values.
void marca(TfrmFindRegistro* f, const QString& campo, const QStringList& valores)
{
    // Walks the form's own dataset, so the current row moves. Rows that do not match are not
    // touched: ticks already there stay, and the new ones add to them. The Sel field must exist,
    // which limits this to multiple choice.
    TClientDataSet& ds = *f->cdsConsRegistro;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (valores.contains(ds.FieldByName(campo).AsString())) {
            ds.Edit();
            ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
            ds.Post();
        }
}

// Each TEST_P below runs once per mode. The members are declared so that sel is destroyed before
// amb, which supplies its connection, and amb before the dialog script.
class Picker : public ::testing::TestWithParam<Modo> {
protected:
    testsupport::DialogScript dialogos;
    Ambiente amb{GetParam()};
    TSelRegistro sel;

    void SetUp() override
    {
        // The database kind is read from a different place in each mode: the global variable
        // through the application server, the driver name on the direct connection. Both are set
        // to Oracle here, and a test wanting another kind must override the one its mode uses.
        if (GetParam() == Modo::DataSnap)
            BancoDadosGlobal = QStringLiteral("ORACLE");
        else
            amb.sqlDireta.DriverName = QStringLiteral("DevartOracle");
        // MenuGlobal outlives the test. Zero stands for no maintenance screen, so the inactive
        // filter stays out unless a test asks for it.
        MenuGlobal = 0;
        sel.Connection = amb.conexaoDaGrade();
        // The accented names match fields without accents, because the setter strips them: Código
        // becomes Codigo.
        sel.SetCampoChave(QStringLiteral("Código"));
        sel.SetCampoDescricao(QStringLiteral("Descrição"));
        sel.Columns().Add(QStringLiteral("Código"), 5);
        sel.Columns().Add(QStringLiteral("Descrição"), 30);
        // MultiplaEscolha is left at its default, which is multiple choice; tests of a single
        // choice turn it off themselves.
        sel.CommandText = kTransacoes;
    }
    void TearDown() override
    {
        BancoDadosGlobal.clear();
        MenuGlobal = 0;
    }
    // The dialog answered with OK after `acao` ran on the form.
    void respondeOk(std::function<void(TfrmFindRegistro*)> acao = {})
    {
        // The action is copied into the script because it runs later, inside Execute. Actions that
        // capture locals by reference therefore need Execute to be called while those locals are
        // still alive.
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [acao](QDialog* d) {
            d->show();  // as the modal loop does: the form's FormShow runs
            if (acao)
                acao(formDe(d));
            return mrOk;
        });
    }
};

// ---- Permission -----------------------------------------------------------------------

TEST_P(Picker, PermissaoPorFuncaoEUsuario)
{
    struct Caso {
        int funcao, usuario;
        bool concedida;
    };
    // 12 with user 0 runs no check; the seller lacks 12 and 284; the
    // administrator holds 284. In "DATASNAP" the server answers 0 for a
    // missing row, which must refuse.
    const Caso casos[] = {{12, 0, true}, {12, kVendedor, false}, {284, kVendedor, false}, {284, kAdmin, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.funcao << "/" << c.usuario);
        sel.FuncaoPermissao = c.funcao;
        sel.Usuario = c.usuario;
        // A known earlier choice, so a refused run can be shown to leave it in place.
        sel.Selecionados = QStringLiteral("V01");
        if (c.concedida)
            respondeOk();
        else
            dialogos.expectMessage(QStringLiteral("Usuário não possui permissão"), mrOk);
        EXPECT_EQ(sel.Execute(true), c.concedida);
        if (!c.concedida) {
            EXPECT_EQ(sel.Selecionados, QStringLiteral("V01"));  // nothing else changes
        }
        // Execute may leave a rewritten statement in CommandText, so every case starts again from
        // the plain one.
        sel.CommandText = kTransacoes;
    }
    // Forms and messages share one list. Entry 0 is the form of the first, granted case and entry
    // 1 the refusal of the second, hence function 12, which the text pads to four digits as
    // [0012].
    const QString texto = dialogos.asked()[1].text;
    EXPECT_EQ(texto, QStringLiteral("Usuário não possui permissão na Função [0012]\nnecessária para alteração deste campo."));
    EXPECT_EQ(dialogos.asked()[1].type, mtError);
}

TEST_P(Picker, PermissaoNegadaEmEspanhol)
{
    sel.FuncaoPermissao = 12;
    sel.Usuario = kVendedor;
    // Language 2 selects the Spanish wording; the function number keeps the same padding.
    sel.Idioma = 2;
    dialogos.expectMessage(QString(), mrOk);
    EXPECT_FALSE(sel.Execute(true));
    EXPECT_EQ(dialogos.asked()[0].text,
              QStringLiteral("Usuario no tiene permiso en la Función [0012]\nnecesaria para la modificación de este campo."));
}

// ---- Choosing -------------------------------------------------------------------------

TEST_P(Picker, EscolhaUnicaAbreNoValorAtual)
{
    // In a single choice the current row is the answer, so there are no ticks: the mark buttons
    // are hidden and no Sel field is added. The count of 3 further down is therefore exactly the
    // three query fields.
    sel.MultiplaEscolha = false;
    sel.Selecionados = QStringLiteral("V02");
    // A third query field beyond the declared columns is carried, not shown.
    sel.CommandText = QStringLiteral("select TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO from FAT_TIPO_TRANSACAO");
    QString primeira;
    QStringList mostradas;
    int campos = 0;
    bool botoes = true;
    respondeOk([&](TfrmFindRegistro* f) {
        primeira = f->cdsConsRegistro->FieldByName(QStringLiteral("Codigo")).AsString();
        for (const ui::GridColumn& c : f->cxgrdbtblvwConsulta->Level()->columns)
            if (c.visible)
                mostradas << c.fieldName;
        campos = f->cdsConsRegistro->FieldCount();
        botoes = f->btnMarcaTodos->isVisible() || f->btnNenhum->isVisible();
        // Moving the current row is all it takes to choose P01, since OK reads the row the dataset
        // stands on.
        f->cdsConsRegistro->Locate(QStringLiteral("Codigo"), QStringLiteral("P01"));
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(primeira, QStringLiteral("V02"));  // the current value, so Enter keeps it
    EXPECT_EQ(mostradas, (QStringList{QStringLiteral("Codigo"), QStringLiteral("Descricao")}));
    EXPECT_EQ(campos, 3);
    EXPECT_FALSE(botoes);
    EXPECT_EQ(sel.Selecionados, QStringLiteral("P01"));
    // A single choice also returns the description of the chosen row; a multiple choice leaves it
    // empty.
    EXPECT_EQ(sel.DescSelecionados, QStringLiteral("VENDA PECAS"));
    EXPECT_EQ(sel.ListaSelecionados, QStringList{QStringLiteral("P01")});
}

TEST_P(Picker, EscolhaMultiplaPreMarcaEDevolveAsMarcadas)
{
    // With string keys the list is read and written with each key in quotes. The current keys are
    // given as V02, P01 on purpose: the ticked rows come back in the dataset's order, P01 before
    // V02.
    sel.ChaveTipoString = true;
    sel.Selecionados = QStringLiteral("'V02','P01'");
    QStringList preMarcadas;
    respondeOk([&](TfrmFindRegistro* f) {
        TClientDataSet& ds = *f->cdsConsRegistro;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                preMarcadas << ds.FieldByName(QStringLiteral("Codigo")).AsString();
        // C01 is added to the two rows ticked on opening, so the result must hold three keys, with
        // C01 first.
        marca(f, QStringLiteral("Codigo"), {QStringLiteral("C01")});
    });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(preMarcadas, (QStringList{QStringLiteral("P01"), QStringLiteral("V02")}));
    EXPECT_EQ(sel.Selecionados, QStringLiteral("'C01','P01','V02'"));  // index order
    EXPECT_EQ(sel.DescSelecionados, QString());
    EXPECT_EQ(sel.ListaSelecionados.size(), 3);
}

// The dialog is confirmed from the keyboard (Enter in the grid) and with a
// double-click on a row, as OK is; the dialog's own answer is Cancel, so only
// the keys and the mouse can have confirmed it. In multiple choice the
// double-clicked row is chosen along with the ticked ones.
TEST_P(Picker, EnterEDuploCliqueConfirmam)
{
    struct Caso {
        const char* nome;
        bool multipla;
        bool duploClique;
        QString esperado;
    };
    const Caso casos[] = {
        {"Enter, one row", false, false, QStringLiteral("P01")},
        {"double-click, one row", false, true, QStringLiteral("P01")},
        {"Enter, several", true, false, QStringLiteral("C01")},
        {"double-click, several", true, true, QStringLiteral("C01,P01")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sel.MultiplaEscolha = c.multipla;
        // Without this the key chosen by the case before would arrive ticked and mix into the
        // expected text.
        sel.Selecionados.clear();
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            d->resize(600, 400);
            d->show();
            TfrmFindRegistro* f = formDe(d);
            if (c.multipla)
                marca(f, QStringLiteral("Codigo"), {QStringLiteral("C01")});
            QTableView* visao = f->cxgrdbtblvwConsulta->gridWidget()->view();
            QAbstractItemModel* m = visao->model();
            // The row is looked up in the view's model by its displayed text, because the mouse
            // needs a view position and not a dataset record. The search ends at the first row
            // holding P01 in some column.
            int linha = -1;
            for (int r = 0; r < m->rowCount() && linha < 0; ++r)
                for (int col = 0; col < m->columnCount(); ++col)
                    if (m->index(r, col).data().toString() == QStringLiteral("P01"))
                        linha = r;
            EXPECT_GE(linha, 0);
            const QModelIndex alvo = m->index(linha, m->columnCount() - 1);
            // The cell has to be scrolled into view first; otherwise its rectangle may lie outside
            // the viewport and the click would miss it.
            visao->scrollTo(alvo);
            const QPoint ponto = visao->visualRect(alvo).center();
            // This single click makes P01 the current row, which Enter then takes in a single
            // choice. In a multiple choice it ticks nothing: Enter gives only C01, while the
            // double-click gives C01,P01.
            QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, ponto);
            if (c.duploClique) {
                QTest::mouseDClick(visao->viewport(), Qt::LeftButton, {}, ponto);
            } else {
                // Enter confirms what is ticked (multiple) or the current row (single).
                visao->setFocus();
                QTest::keyClick(visao, Qt::Key_Return);
            }
            return mrCancel;
        });
        ASSERT_TRUE(sel.Execute(true));
        EXPECT_EQ(sel.Selecionados, c.esperado);
    }
}

TEST_P(Picker, TresColunasChaveComPonto)
{
    sel.Columns().Clear();
    // The dot belongs to the column title and survives in the field name, so the key list and the
    // lookups below must spell it Emp. as well.
    sel.Columns().Add(QStringLiteral("Emp."), 4);
    sel.Columns().Add(QStringLiteral("Condição"), 4);
    sel.Columns().Add(QStringLiteral("Descrição"), 20);
    sel.CommandText = QStringLiteral("select EMPRESA, CONDICAO, DES_CONDICAO from FAT_CONDICAO_PAGAMENTO");
    sel.SetCampoChave(QStringLiteral("Emp.;Condição;Descricao"));
    sel.SeparadorCampos = QStringLiteral(".");
    respondeOk([](TfrmFindRegistro* f) {
        TClientDataSet& ds = *f->cdsConsRegistro;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Emp.")).AsInteger() == 2 &&
                ds.FieldByName(QStringLiteral("Condicao")).AsInteger() == 4) {
                ds.Edit();
                ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
                ds.Post();
            }
    });
    ASSERT_TRUE(sel.Execute(true));
    // The key is made of three fields. In the text they are joined by SeparadorCampos, here a dot,
    // so 2, 4 and 30/60/90 DIAS give 2.4.30/60/90 DIAS. The list keeps its fixed <|> mark between
    // the fields whatever separator is set.
    EXPECT_EQ(sel.Selecionados, QStringLiteral("2.4.30/60/90 DIAS"));
    EXPECT_EQ(sel.ListaSelecionados, QStringList{QStringLiteral("2<|>4<|>30/60/90 DIAS")});
}

TEST_P(Picker, OkSemMarcasDevolveNadaOuTudoCom284)
{
    struct Caso {
        int funcao;
        int linhas;
    };
    // OK with no row ticked normally means an empty choice. With function 284, which the
    // administrator holds, the same answer returns all nine rows.
    for (const Caso c : {Caso{0, 0}, Caso{284, 9}}) {
        SCOPED_TRACE(c.funcao);
        sel.FuncaoPermissao = c.funcao;
        sel.Usuario = kAdmin;
        sel.Selecionados = QStringLiteral("X");
        // A leftover description that the run must clear, whichever of the two results it gives.
        sel.DescSelecionados = QStringLiteral("antiga");
        sel.CommandText = kTransacoes;
        respondeOk();
        ASSERT_TRUE(sel.Execute(true));
        EXPECT_EQ(sel.ListaSelecionados.size(), c.linhas);
        EXPECT_EQ(sel.DescSelecionados, QString());
        const QString esperado = c.linhas == 0 ? QString() : QStringLiteral("C01,D01,D02,O01,P01,P02,V01,V02,V03");
        EXPECT_EQ(sel.Selecionados, esperado);
    }
}

// A multiple choice whose find leaves one row shown, OK with nothing
// ticked: "Nenhum registro marcado." and the dialog stays open; the row
// ticked, OK takes it.
TEST_P(Picker, BuscaComUmaLinhaEOkSemMarcaAvisa)
{
    sel.Selecionados.clear();
    bool abertoDepoisDoAviso = false;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        TfrmFindRegistro* f = formDe(d);
        ui::GridWidget* grade = f->cxgrdbtblvwConsulta->gridWidget();
        QTest::keyClicks(grade->findEdit(), QStringLiteral("P01"));
        // Applies the typed text at once, so the grid is already down to the P01 row when OK is
        // clicked.
        grade->applyPendingFind();
        QTest::mouseClick(f->btnOk, Qt::LeftButton);
        // mrNone after the click means that the form has not accepted the answer and remains open.
        abertoDepoisDoAviso = f->modalResult() == mrNone;
        marca(f, QStringLiteral("Codigo"), {QStringLiteral("P01")});
        QTest::mouseClick(f->btnOk, Qt::LeftButton);
        return mrCancel;  // only the click on OK confirms
    });
    // The warning appears while the form's callback is running, so it is expected after the form,
    // yet it must be registered before Execute starts.
    dialogos.expectMessage(QStringLiteral("Nenhum registro marcado."), mrOk);
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_TRUE(abertoDepoisDoAviso);
    EXPECT_EQ(sel.Selecionados, QStringLiteral("P01"));
}

TEST_P(Picker, CancelarMantemOsResultados)
{
    sel.Selecionados = QStringLiteral("V01");
    sel.ListaSelecionados = {QStringLiteral("V01")};
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [](QDialog*) { return mrCancel; });
    // Cancel returns false and writes back neither the text nor the list.
    EXPECT_FALSE(sel.Execute(true));
    EXPECT_EQ(sel.Selecionados, QStringLiteral("V01"));
    EXPECT_EQ(sel.ListaSelecionados, QStringList{QStringLiteral("V01")});
}

TEST_P(Picker, SoPesquisaValidaSemDialogo)
{
    struct Caso {
        const char* valor;
        const char* chave;
        const char* descricao;
    };
    // The lookup compares the case of letters: D02 is found, d02 is not. A key that is not found,
    // like d02 or Z99, still makes Execute return true, so callers must look at the emptied
    // Selecionados to tell.
    const Caso casos[] = {{"D02", "D02", "DEVOLUCAO VENDA PECAS"}, {"d02", "", ""}, {"Z99", "", ""}};
    sel.SoPesquisa = true;
    sel.MultiplaEscolha = false;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        sel.Selecionados = QLatin1String(c.valor);
        sel.CommandText = kTransacoes;
        EXPECT_TRUE(sel.Execute(true));
        EXPECT_EQ(sel.Selecionados, QLatin1String(c.chave));
        EXPECT_EQ(sel.DescSelecionados, QLatin1String(c.descricao));
    }
    // Search-only mode must not open the form or show a message, even for an unknown key.
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

TEST_P(Picker, ChaveComAspaVaiDobradaEVoltaParaPreMarcar)
{
    // The demo's user whose name holds an apostrophe.
    sel.Columns().Clear();
    sel.Columns().Add(QStringLiteral("Nome"), 30);
    sel.SetCampoChave(QStringLiteral("Nome"));
    sel.SetCampoDescricao(QString());
    // The doubled quote inside the pattern is one apostrophe in SQL, so the query matches names
    // that contain one.
    sel.CommandText = QStringLiteral("select NOME from GER_USUARIO where NOME like '%''%'");
    sel.ChaveTipoString = true;
    QString nome;
    respondeOk([&](TfrmFindRegistro* f) {
        nome = f->cdsConsRegistro->FieldByName(QStringLiteral("Nome")).AsString();
        marca(f, QStringLiteral("Nome"), {nome});
    });
    ASSERT_TRUE(sel.Execute(true));
    ASSERT_TRUE(nome.contains(QLatin1Char('\'')));
    // Inside a quoted key an apostrophe is written twice: a name such as A'B comes back as 'A''B',
    // outer quotes included.
    const QString dobrado = QString(nome).replace(QLatin1Char('\''), QStringLiteral("''"));
    EXPECT_EQ(sel.Selecionados, QLatin1Char('\'') + dobrado + QLatin1Char('\''));
    // The text goes into an SQL list as it stands and finds the user.
    const server::SqlRows r =
        amb.consulta.query(QStringLiteral("select count(*) from GER_USUARIO where NOME in (%1)").arg(sel.Selecionados));
    EXPECT_EQ(r.rows.value(0).value(0).toInt(), 1);
    // Read back for the next run, the row arrives ticked.
    bool marcada = false;
    sel.CommandText = QStringLiteral("select NOME from GER_USUARIO where NOME like '%''%'");
    // Sel is read without moving first, so it is the tick of the row the dataset stands on when
    // the form opens. Selecionados still holds the quoted text of the first run, which must be
    // split and undoubled to match the name.
    respondeOk([&](TfrmFindRegistro* f) { marcada = f->cdsConsRegistro->FieldByName(QStringLiteral("Sel")).AsBoolean(); });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_TRUE(marcada);
}

// ---- Inactive filter during a run ------------------------------------------------------

TEST_P(Picker, FiltroInativoEmTelaDeManutencaoESegundaExecucao)
{
    // A maintenance screen makes the picker hide inactive records: two of the nine rows drop out
    // and seven remain.
    MenuGlobal = kMenuManutencao;
    sel.MultiplaEscolha = false;
    int linhas = 0;
    respondeOk([&](TfrmFindRegistro* f) { linhas = f->cdsConsRegistro->RecordCount(); });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(linhas, 7);  // V03 and P02 are hidden
    // Only the stable part of the added condition is searched for, regardless of case, because the
    // picker may change the case of the statement around it.
    const QString condicao = QStringLiteral("coalesce(FAT_TIPO_TRANSACAO.INATIVO_CONSULTAS,'N') <> 'S')");
    EXPECT_EQ(sel.CommandText.count(condicao, Qt::CaseInsensitive), 1);
    // The rewritten statement is kept, so a second run appends the condition again.
    respondeOk();
    ASSERT_TRUE(sel.Execute(true));
    // (upper-cased with the rest of the statement by the second run)
    EXPECT_EQ(sel.CommandText.count(condicao, Qt::CaseInsensitive), 2);
}

TEST_P(Picker, FalhaDoFiltroInativoRodaSemFiltro)
{
    // The Firebird catalogue is not there: the filter fails, the lookup runs as written.
    if (GetParam() == Modo::DataSnap)
        BancoDadosGlobal = QStringLiteral("Firebird");
    else
        amb.sqlDireta.DriverName = QStringLiteral("Firebird");
    MenuGlobal = kMenuManutencao;
    int linhas = 0;
    respondeOk([&](TfrmFindRegistro* f) { linhas = f->cdsConsRegistro->RecordCount(); });
    ASSERT_TRUE(sel.Execute(true));
    EXPECT_EQ(linhas, 9);
    // When the filter cannot be built the statement must stay exactly as the caller wrote it, with
    // no half-added condition, and all nine rows appear.
    EXPECT_EQ(sel.CommandText, kTransacoes);
}

// Raised in the user's words, never the engine's "no such table".
TEST_P(Picker, ConsultaQueFalhaSobeComoExcecao)
{
    // No form is expected: the query has to fail before a dialog opens, and the exception must
    // leave Execute instead of turning into a false result.
    sel.CommandText = QStringLiteral("select NADA from TABELA_QUE_NAO_EXISTE");
    try {
        sel.Execute(true);
        ADD_FAILURE() << "a refused query was answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("O banco de dados recusou a consulta."));
    }
}

TEST_P(Picker, BuscaRegistroEntregaOsAjustesComOsDados)
{
    sel.Selecionados = QStringLiteral("V01");
    // Runs the query and hands over the settings together with the open dataset, without showing a
    // dialog.
    std::unique_ptr<TPropriedadesSelResgistro> p = sel.BuscaRegistro();
    ASSERT_TRUE(p->ListaSelecao);
    EXPECT_EQ(p->ListaSelecao->RecordCount(), 9);
    const TJson j = p->ToJson();
    EXPECT_EQ(j["CampoChave"], "Codigo");
    EXPECT_EQ(j["Selecionados"], "V01");
    EXPECT_EQ(j["ListaSelecao"].size(), 9u);
    // Each row carries just the two query fields, so the tick field is not part of the JSON.
    EXPECT_EQ(j["ListaSelecao"][0].size(), 2u);
    EXPECT_EQ(j["ListaColunas"], nullptr);
    // A run on the dataset already open does not query again.
    respondeOk([](TfrmFindRegistro* f) { f->cdsConsRegistro->Locate(QStringLiteral("Codigo"), QStringLiteral("O01")); });
    sel.MultiplaEscolha = false;
    // This statement could not run, so a successful Execute(false) proves that the rows fetched by
    // BuscaRegistro were used again.
    sel.CommandText = QStringLiteral("select algo que nao roda");
    ASSERT_TRUE(sel.Execute(false));
    EXPECT_EQ(sel.Selecionados, QStringLiteral("O01"));
}

// The rows come in the statement's own order when it gives one, unless the
// caller names sort columns; without either they come in key order. A
// multiple choice reads the ticked keys in key order whatever the rows show.
TEST_P(Picker, OrdemDasLinhasEDaEscolha)
{
    // The row order a case expects to see. The third case has its order by inside a subquery,
    // which says nothing about the outer rows, so key order applies. In the fourth, the named sort
    // column wins over the statement's own order.
    enum class Mostra { ChaveDecrescente, ChaveCrescente, PorDescricao };
    const struct {
        const char* ordem;
        const char* ordenacao;
        Mostra mostra;
    } casos[] = {
        {" order by TIPO_TRANSACAO desc", "", Mostra::ChaveDecrescente},
        {"", "", Mostra::ChaveCrescente},
        {" where TIPO_TRANSACAO in (select TIPO_TRANSACAO from FAT_TIPO_TRANSACAO order by 1 desc)", "",
         Mostra::ChaveCrescente},
        {" order by TIPO_TRANSACAO desc", "Descrição", Mostra::PorDescricao},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ordem + std::string(" / ") + caso.ordenacao);
        sel.CommandText = kTransacoes + QString::fromLatin1(caso.ordem);
        sel.SetCamposOrdenacao(QString::fromUtf8(caso.ordenacao));
        sel.MultiplaEscolha = true;
        sel.Selecionados.clear();
        QStringList codigos, descricoes;
        respondeOk([&](TfrmFindRegistro* f) {
            TClientDataSet& ds = *f->cdsConsRegistro;
            for (ds.First(); !ds.Eof(); ds.Next()) {
                codigos << ds.FieldByName(QStringLiteral("Codigo")).AsString();
                descricoes << ds.FieldByName(QStringLiteral("Descricao")).AsString();
            }
            // The first and the last row shown.
            marca(f, QStringLiteral("Codigo"), {codigos.value(0), codigos.value(codigos.size() - 1)});
        });
        ASSERT_TRUE(sel.Execute());
        // With more than two rows the first and last are different rows and the order checks mean
        // something; it also keeps first() and last() below off an empty list.
        ASSERT_GT(codigos.size(), 2);
        QStringList crescentes = codigos;
        std::sort(crescentes.begin(), crescentes.end());
        QStringList esperados = crescentes;
        if (caso.mostra == Mostra::ChaveDecrescente)
            std::reverse(esperados.begin(), esperados.end());
        if (caso.mostra == Mostra::PorDescricao) {
            QStringList porDescricao = descricoes;
            std::sort(porDescricao.begin(), porDescricao.end());
            // Comparing joined text makes a failure print both sequences in full.
            EXPECT_EQ(descricoes.join(u'|').toStdString(), porDescricao.join(u'|').toStdString());
        } else {
            EXPECT_EQ(codigos.join(u' ').toStdString(), esperados.join(u' ').toStdString());
        }
        // The ticked keys are expected sorted even when the rows are not. In the descending case
        // the rows run from V03 to C01, yet the result is C01,V03.
        QStringList marcados{codigos.first(), codigos.last()};
        std::sort(marcados.begin(), marcados.end());
        EXPECT_EQ(sel.Selecionados, marcados.join(u','));
    }
}

// Runs the whole fixture in both modes; nomeModo supplies the mode's part of each test name.
INSTANTIATE_TEST_SUITE_P(Modos, Picker, ::testing::Values(Modo::ClienteServidor, Modo::DataSnap), nomeModo);

// ---- Database kinds and translation ----------------------------------------------------

TEST(PickerTraducao, SqlServerDoServidorNaoTraduzDriversDiretosTraduzem)
{
    struct Caso {
        Modo modo;
        const char* banco;  // global kind (DATASNAP) or driver name
        bool traduz;
    };
    // An aggregate with a blank before its parenthesis is the picker
    // translation's mark: SQL Server's form has none.
    const QString texto = QStringLiteral("select COUNT (*) QTD from FAT_TIPO_TRANSACAO");
    // Through the application server the statement stays as written even for SQL Server. On a
    // direct connection both SQL Server driver names cause a translation and Oracle does not.
    const Caso casos[] = {{Modo::DataSnap, "SQLSERVER", false},
                          {Modo::ClienteServidor, "MSSQL", true},
                          {Modo::ClienteServidor, "DevartSQLServer", true},
                          {Modo::ClienteServidor, "ORACLE", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        testsupport::DialogScript dialogos;
        Ambiente amb(c.modo);
        if (c.modo == Modo::DataSnap)
            BancoDadosGlobal = QLatin1String(c.banco);
        else
            amb.sqlDireta.DriverName = QLatin1String(c.banco);
        TSelRegistro sel;
        sel.Connection = amb.conexaoDaGrade();
        sel.Columns().Add(QStringLiteral("Qtd"), 5);
        sel.SetCampoChave(QStringLiteral("Qtd"));
        sel.MultiplaEscolha = false;
        sel.CommandText = texto;
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [](QDialog*) { return mrOk; });
        ASSERT_TRUE(sel.Execute(true));
        // A changed CommandText is the sign of a translation. Either way the statement must still
        // run and count the nine rows, which arrive as the chosen key.
        EXPECT_EQ(sel.CommandText != texto, c.traduz) << sel.CommandText.toStdString();
        EXPECT_EQ(sel.Selecionados, QStringLiteral("9"));
        // This test has no fixture to reset the global database kind, so each case clears it for
        // the next.
        BancoDadosGlobal.clear();
    }
}

// ---- Result text ------------------------------------------------------------------------

TEST(PickerResultado, MontaEDesmontaSelecionados)
{
    struct Caso {
        bool aspas;
        const char* sepCampos;
        QStringList chaves;
        const char* texto;
    };
    // Each case is checked in both directions. For D'AVILA<|>X with quotes, the <|> mark becomes
    // the field separator, the apostrophe is doubled and the whole key is quoted, giving
    // 'D''AVILA;X'; keys are then joined by commas. Taking the text apart must return the same
    // list.
    const Caso casos[] = {
        {false, ";", {"1<|>A", "2<|>B"}, "1;A,2;B"},
        {true, ";", {"1<|>A", "2<|>B"}, "'1;A','2;B'"},
        {false, ";", {"3", "7", "9"}, "3,7,9"},
        {true, ";", {"O'BRIEN", "D'AVILA<|>X"}, "'O''BRIEN','D''AVILA;X'"},
        {false, ".", {"1<|>2<|>3"}, "1.2.3"},
        {true, ";", {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TSelRegistro sel;
        sel.ChaveTipoString = c.aspas;
        sel.SeparadorCampos = QLatin1String(c.sepCampos);
        EXPECT_EQ(sel.MontaSelecionados(c.chaves), QLatin1String(c.texto));
        EXPECT_EQ(sel.DesmontaSelecionados(QLatin1String(c.texto)), c.chaves);
    }
    TSelRegistro sel;
    // Blank text gives an empty list, not a list with one empty key.
    EXPECT_EQ(sel.DesmontaSelecionados(QStringLiteral("  ")), QStringList());
    // Only the outer ends of the whole text are trimmed: the blanks around b, between two
    // separators, are kept.
    EXPECT_EQ(TSelRegistro::SeparaLista(QStringLiteral(" a; b ;c ")),
              (QStringList{QStringLiteral("a"), QStringLiteral(" b "), QStringLiteral("c")}));
    EXPECT_TRUE(TSelRegistro::SeparaLista(QStringLiteral("   ")).isEmpty());
}

TEST(PickerResultado, CamposSemAcentosEColunasCopiadas)
{
    TSelRegistro sel;
    // Accents go, while the semicolon between fields and the dot inside a name stay.
    sel.SetCampoChave(QStringLiteral("Fórmula;Emp."));
    sel.SetCamposOrdenacao(QStringLiteral("Descrição"));
    EXPECT_EQ(sel.CampoChave(), QStringLiteral("Formula;Emp."));
    EXPECT_EQ(sel.CamposOrdenacao(), QStringLiteral("Descricao"));
    TSelRegistro outro;
    outro.Columns().Add(QStringLiteral("Valor"), 10, QStringLiteral("#,##0.00"));
    sel.SetColumns(outro.Columns());
    // Renaming the source column after SetColumns shows that sel holds copies and not references.
    outro.Columns()[0].Titulo = QStringLiteral("Mudou");
    ASSERT_EQ(sel.Columns().Count(), 1);
    EXPECT_EQ(sel.Columns()[0].Titulo, QStringLiteral("Valor"));
    EXPECT_EQ(sel.Columns()[0].Mascara, QStringLiteral("#,##0.00"));
    // The copied collection still belongs to sel; the source's owner does not come along with the
    // columns.
    EXPECT_EQ(sel.Columns().Owner(), &sel);
}

}  // namespace
