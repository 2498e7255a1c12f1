// The environment dialog on a copy of the demo database: the dealerships it
// offers, the stock-count lock, the user's salesperson, department and cash
// register for the target, and the session's server row.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "client/components/TDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/shell/TfrmMntAmbiente.h"
#include "tests/client/shell/LoginFixture.h"
#include "tests/support/DatasRecusadas.h"

namespace {

// User 10, a vehicle salesperson of 1.1 (salesperson 100, department 1), also
// linked to 1.2 (cash register 7, salesperson 150 in department 3 there) and to
// 2.1 (no salesperson there); its session row starts in 1.1.
class Ambiente : public shelltest::LoginBanco {
protected:
    Ambiente()
    {
        Sql(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, ATIVO, CAIXA) values (10, 1, 2, 'S', 7);"
                           "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, ATIVO) values (10, 2, 1, 'S');"
                           "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME, DEPARTAMENTO) "
                           "values (1, 2, 150, 10, 'VENDEDOR 150', 3);"
                           // A session id past the float format's 15 digits.
                           "insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) "
                           "values (1500000000000000, 99, 9, 9, 'N');"));
        apl.SetLoginUsuario(QStringLiteral("U10"));
        apl.SetUsuario(10);
        apl.SetGrupoUsu(1);
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetVendedorUsuario(100);
        apl.SetDepartamentoUsuario(1);
        apl.SetCaixaUsuarioRevenda(-1);
        conexao.IncluiSessaoUsuario(10);
        Sql(QStringLiteral("update GER_SESSAO_USUARIO set EMPRESA = 1, REVENDA = 1 where USUARIO = 10"));
    }

    // Shows a new dialog; `age` runs on it once shown (pick an item, press a
    // button). `mensagens` adds the messages expected while it is open.
    TModalResult Abre(const std::function<void(TfrmMntAmbiente&)>& age, const std::function<void()>& mensagens = {})
    {
        frm = std::make_unique<TfrmMntAmbiente>();
        dialogos.expectForm(QStringLiteral("frmMntAmbiente"), [&](QDialog* d) {
            d->show();
            age(*d->findChild<TfrmMntAmbiente*>());
            return mrCancel;
        });
        if (mensagens)
            mensagens();
        return frm->ShowModal();
    }
    static void Escolhe(TfrmMntAmbiente& f, const QString& inicio)
    {
        for (int i = 0; i < f.cbxRevenda->count(); ++i)
            if (f.cbxRevenda->itemText(i).startsWith(inicio))
                f.cbxRevenda->setCurrentIndex(i);
    }
    QStringList Itens()
    {
        QStringList itens;
        QString selecionado;
        Abre([&](TfrmMntAmbiente& f) {
            for (int i = 0; i < f.cbxRevenda->count(); ++i)
                itens << f.cbxRevenda->itemText(i);
            selecionado = f.cbxRevenda->currentText();
            f.btnCancelar->click();
        });
        itens << QStringLiteral("selected: ") + selecionado;
        return itens;
    }
    QString LinhaSessao() { return Texto(QStringLiteral("select EMPRESA || '.' || REVENDA from GER_SESSAO_USUARIO where USUARIO = 10")); }

    std::unique_ptr<TfrmMntAmbiente> frm;
};

TEST_F(Ambiente, GroupZeroSeesEveryDealershipOthersTheirLinksWithTheTradeNameWhereAsked)
{
    Sql(QStringLiteral("update GER_REVENDA set USA_NOME_FANTASIA_RODAPE = 'S' where EMPRESA = 1 and REVENDA = 2;"
                       "delete from GER_USUARIO_REVENDA where USUARIO = 10 and EMPRESA = 2"));
    apl.SetRevenda(2);
    EXPECT_EQ(Itens(), (QStringList{QStringLiteral("[1.1] ZELT AUTO LOJA 1 LTDA"), QStringLiteral("[1.2] ZELT AUTO LOJA 2"),
                                    QStringLiteral("selected: [1.2] ZELT AUTO LOJA 2")}));
    apl.SetGrupoUsu(0);
    EXPECT_EQ(Itens(), (QStringList{QStringLiteral("[1.1] ZELT AUTO LOJA 1 LTDA"), QStringLiteral("[1.2] ZELT AUTO LOJA 2"),
                                    QStringLiteral("[2.1] ZELT TRUCK LOJA 1 LTDA"),
                                    QStringLiteral("selected: [1.2] ZELT AUTO LOJA 2")}));
}

TEST_F(Ambiente, TheLocationLabelNamesTheDatabaseUserOnOracleOnly)
{
    struct Caso {
        QString banco;
        QString local;
    };
    apl.SetDataBase(QStringLiteral("ZELTPRD"));
    apl.SetUsuarioOracle(QStringLiteral("DMS"));
    for (const Caso& c : {Caso{QStringLiteral("SQLSERVER"), QStringLiteral("VKR - ZELTPRD")},
                          Caso{QStringLiteral("ORACLE"), QStringLiteral("DMS - ZELTPRD")}}) {
        apl.SetBancoDados(c.banco);
        QString banco, local, data;
        Abre([&](TfrmMntAmbiente& f) {
            banco = f.lblBanco->text();
            local = f.lblLocal->text();
            data = f.dtpData->Text();
            f.btnCancelar->click();
        });
        EXPECT_EQ(banco, c.banco);
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(data, QStringLiteral("15/04/2026"));
    }
}

TEST_F(Ambiente, OkMovesSalespersonCashRegisterAndSessionRowToTheTarget)
{
    struct Caso {
        QString item;
        int vendedor, departamento, caixa;
        QString linha;
    };
    for (const Caso& c : {Caso{QStringLiteral("[1.2]"), 150, 3, 7, QStringLiteral("1.2")},
                          Caso{QStringLiteral("[2.1]"), 0, 0, 0, QStringLiteral("2.1")}}) {
        SCOPED_TRACE(c.item.toStdString());
        const TModalResult r = Abre([&](TfrmMntAmbiente& f) {
            Escolhe(f, c.item);
            f.dtpData->SetDate(EncodeDate(2026, 4, 20));
            f.btnOk->click();
        });
        EXPECT_EQ(r, mrOk);
        EXPECT_EQ(QString::number(frm->NovaEmpresa) + u'.' + QString::number(frm->NovaRevenda), c.linha);
        EXPECT_EQ(frm->NovaData.date(), QDate(2026, 4, 20));
        EXPECT_EQ(apl.VendedorUsuario(), c.vendedor);
        EXPECT_EQ(apl.DepartamentoUsuario(), c.departamento);
        EXPECT_EQ(apl.CaixaUsuarioRevenda(), c.caixa);
        EXPECT_EQ(LinhaSessao(), c.linha);
    }
    for (const ui::DialogRecord& d : dialogos.asked())
        EXPECT_EQ(d.kind, ui::DialogRecord::Kind::Form) << d.text.toStdString();
}

// The main window puts the environment back when the new dealership is
// refused: the salesperson, department, cash register and the session row too.
TEST_F(Ambiente, RestoringPutsBackEverythingTheOkChanged)
{
    Abre([&](TfrmMntAmbiente& f) {
        Escolhe(f, QStringLiteral("[1.2]"));
        f.btnOk->click();
    });
    ASSERT_EQ(LinhaSessao(), QStringLiteral("1.2"));
    frm->RestauraAmbiente();
    EXPECT_EQ(apl.VendedorUsuario(), 100);
    EXPECT_EQ(apl.DepartamentoUsuario(), 1);
    EXPECT_EQ(apl.CaixaUsuarioRevenda(), -1);
    EXPECT_EQ(LinhaSessao(), QStringLiteral("1.1"));
}

TEST_F(Ambiente, CancelChangesNothing)
{
    const TModalResult r = Abre([&](TfrmMntAmbiente& f) {
        Escolhe(f, QStringLiteral("[1.2]"));
        f.btnCancelar->click();
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(frm->NovaEmpresa, 0);
    EXPECT_EQ(apl.VendedorUsuario(), 100);
    EXPECT_EQ(apl.CaixaUsuarioRevenda(), -1);
    EXPECT_EQ(LinhaSessao(), QStringLiteral("1.1"));
}

// Another user's stock count in the target: a refusal for a user, a question
// for user 0 (No cancels, Yes goes on).
TEST_F(Ambiente, TheStockCountLockRefusesUsersAndAsksUserZero)
{
    Sql(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) values (5, 11, 1, 2, 'S')"));
    const QString nome = Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 11"));
    const QString texto = QStringLiteral("O usuário ") + nome
                          + QStringLiteral(" está executando o processo de Apuração de quantidades e saldos do estoque, para todo o estoque.");
    const auto ok12 = [&](const QString& mensagem, TModalResult resposta) {
        return Abre(
            [&](TfrmMntAmbiente& f) {
                Escolhe(f, QStringLiteral("[1.2]"));
                f.btnOk->click();
            },
            [&] { dialogos.expectMessage(mensagem, resposta); });
    };

    EXPECT_EQ(ok12(texto + QStringLiteral(" Troca de ambiente não permitida."), mrOk), mrCancel);
    EXPECT_EQ(dialogos.asked().last().type, mtInformation);
    EXPECT_EQ(apl.VendedorUsuario(), 100);
    EXPECT_EQ(LinhaSessao(), QStringLiteral("1.1"));

    apl.SetUsuario(0);
    apl.SetGrupoUsu(0);
    EXPECT_EQ(ok12(texto + QStringLiteral(" Continuar a troca de ambiente?"), mrNo), mrCancel);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(dialogos.asked().last().buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(LinhaSessao(), QStringLiteral("1.1"));

    EXPECT_EQ(ok12(QStringLiteral("Continuar a troca de ambiente?"), mrYes), mrOk);
    EXPECT_EQ(LinhaSessao(), QStringLiteral("1.2"));
}

// A close that fails half-way leaves nothing changed and the dialog open.
TEST_F(Ambiente, AFailedSessionMoveIsShownPutsTheSalespersonBackAndKeepsTheDialogOpen)
{
    Sql(QStringLiteral("create trigger RECUSA_SESSAO before update on GER_SESSAO_USUARIO "
                       "begin select raise(abort, 'sessão bloqueada'); end;"));
    bool aberto = false;
    const TModalResult r = Abre(
        [&](TfrmMntAmbiente& f) {
            Escolhe(f, QStringLiteral("[1.2]"));
            f.btnOk->click();
            aberto = f.isVisible();
            f.btnCancelar->click();
        },
        [&] { dialogos.expectMessage(QStringLiteral("sessão bloqueada"), mrOk); });
    EXPECT_TRUE(aberto);
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(apl.VendedorUsuario(), 100);
    EXPECT_EQ(apl.DepartamentoUsuario(), 1);
    EXPECT_EQ(apl.CaixaUsuarioRevenda(), -1);
    EXPECT_EQ(LinhaSessao(), QStringLiteral("1.1"));
}

TEST(ItemAmbiente, CompanyAndDealershipAreReadFromTheItemText)
{
    int e = 0, r = 0;
    shell::empresaRevendaDoItem(QStringLiteral("[12.345] NOME [X.Y]"), e, r);
    EXPECT_EQ(e, 12);
    EXPECT_EQ(r, 345);
    EXPECT_THROW(shell::empresaRevendaDoItem(QString(), e, r), EConvertError);
}

}  // namespace

namespace {

// Return confirms as the dialog's default OK, from the date (a date typed
// with its separators) and from the dealership list (a dealership chosen
// by the arrow keys); the dialog opens with the focus in the date, its text
// selected so that the focus shows.
TEST_F(Ambiente, ReturnInTheDateOrTheListConfirms)
{
    const struct {
        const char* nome;
        bool naLista;
        QString linha;
        QDate data;
    } casos[] = {
        {"Return in the date", false, QStringLiteral("1.1"), QDate(2026, 4, 20)},
        {"Return in the list", true, QStringLiteral("1.2"), QDate(2026, 4, 15)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget* focoAoAbrir = nullptr;
        const TModalResult r = Abre([&](TfrmMntAmbiente& f) {
            QApplication::setActiveWindow(f.window());
            focoAoAbrir = f.focusWidget();
            EXPECT_EQ(f.dtpData->Edit()->selectedText().size(), f.dtpData->Edit()->text().size());
            if (c.naLista) {
                f.cbxRevenda->setFocus();
                QTest::keyClick(f.cbxRevenda, Qt::Key_Down);
                QTest::keyClick(f.cbxRevenda, Qt::Key_Return);
            } else {
                TMaskEdit* data = f.dtpData->Edit();
                data->selectAll();
                QTest::keyClicks(data, QStringLiteral("20/4/2026"));
                QTest::keyClick(data, Qt::Key_Return);
            }
        });
        EXPECT_EQ(r, mrOk);
        EXPECT_EQ(focoAoAbrir, frm->dtpData->Edit());
        EXPECT_EQ(QString::number(frm->NovaEmpresa) + u'.' + QString::number(frm->NovaRevenda), c.linha);
        EXPECT_EQ(frm->NovaData.date(), c.data);
    }
}

}  // namespace

namespace {

// A processing date that is no date, put in by any way (typed then Return or
// Tab, pasted, the middle button): one warning names it as given, the date
// shown goes back to the one held, and the Return that ran the check switches
// nothing; Return then switches with the date shown.
TEST_F(Ambiente, ADateThatIsNoDateIsRefusedAloudAndReturnSwitchesNothing)
{
    const TDateTime dia = apl.DataProcessamento();
    const TModalResult r = Abre([&](TfrmMntAmbiente& f) {
        QApplication::setActiveWindow(f.window());
        TMaskEdit* data = f.dtpData->Edit();
        testsupport::recusaCadaData(dialogos, f.dtpData, [&] { EXPECT_NE(f.modalResult(), mrOk); });
        data->setFocus();
        QTest::keyClick(data, Qt::Key_Return);
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(frm->NovaData.date(), ToQDateTime(dia).date());
}

}  // namespace
