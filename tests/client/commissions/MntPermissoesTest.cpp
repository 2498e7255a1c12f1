// The user permissions screen on the demo's permission rows: every row
// listed (an inactive former salesperson's included), the checks before a
// post, the check states stored as "1"/"0" and a second row for the same user
// and scheme type refused by the server, and the row clicked in the list as
// the record edited and deleted under every way of narrowing or ordering it.
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include "client/commissions/MntPermissoes.h"
#include "client/components/EditSelRegistro.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "client/utils/uFormularios.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

using comissao::TelaComissao;

namespace {

class MntPermissoes : public TelaComissao {
protected:
    TfrmMntPermissoes* abre()
    {
        tela = ui::createForm<TfrmMntPermissoes>();
        tela->show();
        return tela;
    }
    void TearDown() override
    {
        if (tela && dm.cdsPermissoes.State() != dsBrowse)
            dm.cdsPermissoes.Cancel();
        delete tela.data();
        TelaComissao::TearDown();
    }
    int linhas() { return Conta(QStringLiteral("select count(*) from MCC_PERMISSAO")); }
    QPointer<TfrmMntPermissoes> tela;
};

TEST_F(MntPermissoes, ListsEveryRowWithNamesAnInactiveUsersIncluded)
{
    abre();
    TClientDataSet& ds = dm.cdsPermissoes;
    EXPECT_EQ(ds.RecordCount(), linhas());
    EXPECT_TRUE(ds.Bof());
    const int inativo = Conta(QStringLiteral("select min(USUARIO) from GER_USUARIO where ATIVO = 'N'"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("USUARIO"), inativo));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME_USUARIO")).AsString(), QStringLiteral("EX-VENDEDOR D'AVILA"));
    EXPECT_EQ(tela->clxPermissao->states(), QStringLiteral("111"));
    EXPECT_FALSE(tela->edtChave->isVisibleTo(tela));
}

TEST_F(MntPermissoes, APostNeedsUserTypeAndOnePermission)
{
    abre();
    TClientDataSet& ds = dm.cdsPermissoes;
    const int antes = linhas();
    tela->navCadastro->BtnClick(nbInsert);
    ASSERT_EQ(ds.State(), dsInsert);
    struct Caso {
        int usuario, tipo;  // 0 empty
        const char* estados;
        const char* mensagem;  // "" posted
    } casos[] = {
        {0, 1, "100", "Campo requerido não informado. [Usuário]"},
        {5, 0, "100", "Campo requerido não informado. [Tipo Fórmula]"},
        {5, 2, "000", "Campo requerido não informado. [Tipo Permissão]"},
        {5, 2, "101", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        auto valor = [&](const char* campo, int v) {
            if (v)
                ds.FieldByName(QLatin1String(campo)).SetAsInteger(v);
            else
                ds.FieldByName(QLatin1String(campo)).Clear();
        };
        valor("USUARIO", c.usuario);
        valor("TIPO_FORMULA", c.tipo);
        tela->clxPermissao->setStates(QLatin1String(c.estados));
        if (*c.mensagem)
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        tela->navCadastro->BtnClick(nbPost);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(ds.State(), *c.mensagem ? dsInsert : dsBrowse);
    }
    EXPECT_EQ(linhas(), antes + 1);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO where USUARIO = 5 and TIPO_FORMULA = 2")),
              QStringLiteral("101"));

    // Taking every permission away from a stored row is refused too.
    ASSERT_TRUE(ds.Locate(QStringLiteral("USUARIO;TIPO_FORMULA"), QVariantList{1, 1}));
    ds.Edit();
    tela->clxPermissao->setStates(QStringLiteral("000"));
    dialogos.expectMessage(QStringLiteral("[Tipo Permissão]"), mrOk);
    tela->navCadastro->BtnClick(nbPost);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO where USUARIO = 1 and TIPO_FORMULA = 1")),
              QStringLiteral("111"));
}

TEST_F(MntPermissoes, ASecondRowForTheSameUserAndTypeIsRefused)
{
    abre();
    TClientDataSet& ds = dm.cdsPermissoes;
    const int antes = linhas();
    tela->navCadastro->BtnClick(nbInsert);
    ds.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("TIPO_FORMULA")).SetAsInteger(1);
    tela->clxPermissao->setStates(QStringLiteral("010"));
    dialogos.expectMessage(QStringLiteral("Já existe um registro com estes valores em \"Usuário\" e \"Tipo Fórmula\"."), mrOk);
    tela->navCadastro->BtnClick(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_NE(ds.State(), dsBrowse);
    ds.Cancel();
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO where USUARIO = 1 and TIPO_FORMULA = 1")),
              QStringLiteral("111"));
}

// The list reads its rows through a second cursor on the dataset's rows; a
// row clicked there becomes the dataset's current record. Under the filter
// row (a record handler on the dataset), a filter expression, a range and a
// sort the two must hold the same rows in the same order, or the record
// edited and deleted is another than the one the user clicked. A scheme
// type "REVENDA" held by two users makes "REVENDA" in the description's
// filter row show two rows out of eight.
TEST_F(MntPermissoes, TheRowClickedIsTheRecordEditedAndDeleted)
{
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into MCC_TIPO (TIPO_FORMULA, DESCRICAO) values (3, 'REVENDA')")));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "insert into MCC_PERMISSAO (USUARIO, TIPO_FORMULA, TIPO_PERMISSAO) "
        "select USUARIO, 3, '100' from MCC_PERMISSAO where TIPO_FORMULA = 2")));
    TClientDataSet& ds = dm.cdsPermissoes;
    using Estreita = std::function<void(TfrmMntPermissoes&)>;
    const struct Caso {
        const char* nome;
        Estreita estreita;
    } casos[] = {
        {"filter row", [](TfrmMntPermissoes& t) {
             QLineEdit* celula = t.cxGrdMntPadrao->filterEdit(QStringLiteral("DESCRICAO"));
             QTest::mouseClick(celula, Qt::LeftButton);
             QTest::keyClicks(celula, QStringLiteral("revenda"));
             QTest::keyClick(celula, Qt::Key_Return);
         }},
        {"filter expression", [&ds](TfrmMntPermissoes&) {
             ds.SetFilter(QStringLiteral("TIPO_FORMULA = 1"));
             ds.SetFiltered(true);
         }},
        {"range", [&ds](TfrmMntPermissoes&) {
             ds.SetIndexFieldNames(QStringLiteral("TIPO_FORMULA"));
             ds.SetRange({2}, {2});
         }},
        {"sort", [](TfrmMntPermissoes& t) {
             QHeaderView* cabecalho = t.cxGrdMntPadrao->view()->horizontalHeader();
             const int secao = t.cxGrdMntPadrao->model()->columnOfField(QStringLiteral("DESCRICAO"));
             QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
                               QPoint(cabecalho->sectionViewportPosition(secao) + cabecalho->sectionSize(secao) / 2, 6));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ds.CancelRange();
        ds.SetFilter(QString());
        ds.OnFilterRecord = nullptr;
        ds.SetFiltered(false);
        abre();
        c.estreita(*tela);
        QTableView* lista = tela->cxGrdMntPadrao->view();
        const int colNome = tela->cxGrdMntPadrao->model()->columnOfField(QStringLiteral("NOME_USUARIO"));
        const int colTipo = tela->cxGrdMntPadrao->model()->columnOfField(QStringLiteral("DESCRICAO"));
        const auto mostrado = [&](int linha) {
            return lista->model()->index(linha, colNome).data().toString() + QLatin1Char('/') +
                   lista->model()->index(linha, colTipo).data().toString();
        };
        const auto atual = [&] {
            return ds.FieldByName(QStringLiteral("NOME_USUARIO")).AsString() + QLatin1Char('/') +
                   ds.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        };
        const auto clica = [&](int linha) {
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(linha, 0)).center());
        };
        const int visiveis = lista->model()->rowCount();
        ASSERT_GE(visiveis, 2);
        EXPECT_EQ(visiveis, ds.RecordCount());
        // Every row, from the last up, is the record it shows.
        for (int linha = visiveis - 1; linha >= 0; --linha) {
            clica(linha);
            EXPECT_EQ(atual().toStdString(), mostrado(linha).toStdString()) << "row " << linha;
        }
        const QString alvo = mostrado(0);
        const int usuario = ds.FieldByName(QStringLiteral("USUARIO")).AsInteger();
        const int tipo = ds.FieldByName(QStringLiteral("TIPO_FORMULA")).AsInteger();
        const QString onde = QStringLiteral(" from MCC_PERMISSAO where USUARIO = %1 and TIPO_FORMULA = %2").arg(usuario).arg(tipo);
        const QString antes = Texto(QStringLiteral("select TIPO_PERMISSAO") + onde);
        const int outrasAntes = linhas();

        // Edited: the payment permission alone, on that row and no other.
        QTest::mouseClick(tela->navCadastro->Button(nbEdit), Qt::LeftButton);
        tela->clxPermissao->setStates(antes == QStringLiteral("001") ? QStringLiteral("010") : QStringLiteral("001"));
        const QString gravado = tela->clxPermissao->states();
        QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO") + onde), gravado);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERMISSAO where TIPO_PERMISSAO = '%1'").arg(gravado)), 1);

        // Deleted: the row showing it, clicked again after the list was read anew.
        int linhaAlvo = -1;
        for (int linha = 0; linha < lista->model()->rowCount(); ++linha)
            if (mostrado(linha) == alvo)
                linhaAlvo = linha;
        ASSERT_GE(linhaAlvo, 0);
        clica(linhaAlvo);
        ASSERT_EQ(atual().toStdString(), alvo.toStdString());
        dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
        QTest::mouseClick(tela->navCadastro->Button(nbDelete), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*)") + onde), 0);
        EXPECT_EQ(linhas(), outrasAntes - 1);
        delete tela.data();
    }
}

}  // namespace
