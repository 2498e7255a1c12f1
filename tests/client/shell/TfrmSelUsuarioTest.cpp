// The recipient picker on the demo users: each radio's filter, the inactive
// users, the dealership links and the checked logins handed back.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include "client/shell/TfrmSelUsuario.h"
#include "tests/client/shell/CorreioFixture.h"

namespace {

using namespace correiotest;

class Selecao : public Correio {
protected:
    Selecao() { form = ui::createForm<TfrmSelUsuario>(Modulos()); }
    ~Selecao() override { delete form; }

    QStringList Lista()
    {
        QStringList logins;
        for (int i = 0; i < form->clbUsuarios->count(); ++i)
            logins << form->clbUsuarios->item(i)->text();
        return logins;
    }
    QStringList Logins(const QString& where)
    {
        QStringList logins;
        TClientDataSet& c = dm.cdsConsulta;
        c.Close();
        c.CommandText = QStringLiteral("select LOGIN from GER_USUARIO U where ") + where;
        c.Open();
        for (c.First(); !c.Eof(); c.Next())
            logins << c.Fields(0).AsString();
        logins.sort();
        return logins;
    }
    QStringList Ordenada(QStringList l)
    {
        l.sort();
        return l;
    }

    TfrmSelUsuario* form = nullptr;
};

TEST_F(Selecao, EachFilterListsItsUsersAndTheInactiveOnlyWhenAskedFor)
{
    conexao.ExecutaDML(QStringLiteral("update GER_USUARIO set IP = '10.0.0.11' where USUARIO in (11, (select min(USUARIO) from GER_USUARIO where ATIVO = 'N'))"));
    form->FormShow();
    ASSERT_TRUE(form->radTodos->isChecked());
    EXPECT_EQ(Ordenada(Lista()), Logins(QStringLiteral("ATIVO = 'S'")));
    EXPECT_FALSE(form->cbxGrupo->isEnabled());

    form->chkInativos->setChecked(true);
    EXPECT_EQ(Ordenada(Lista()), Logins(QStringLiteral("1 = 1")));

    form->radLogados->setChecked(true);
    EXPECT_EQ(Ordenada(Lista()), Logins(QStringLiteral("IP is not null")));
    EXPECT_EQ(Lista().size(), 2);
    form->chkInativos->setChecked(false);
    EXPECT_EQ(Lista(), QStringList{QStringLiteral("U11")});

    // The managers' group, chosen in the combo.
    form->radGrupo->setChecked(true);
    EXPECT_TRUE(form->cbxGrupo->isEnabled());
    const QString gerentes = Texto(QStringLiteral("select DES_GRUPO from GER_GRUPO where GRUPO = 2"));
    form->cbxGrupo->setCurrentIndex(form->cbxGrupo->findText(gerentes));
    form->AplicaFiltro();
    EXPECT_EQ(Ordenada(Lista()), Logins(QStringLiteral("GRUPO = 2 and ATIVO = 'S'")));

    // A dealership: the users linked to it.
    form->radRevenda->setChecked(true);
    EXPECT_FALSE(form->cbxGrupo->isEnabled());
    EXPECT_TRUE(form->cbxRevenda->isEnabled());
    const QString segunda = Texto(QStringLiteral("select NOME_FANTASIA from GER_REVENDA where EMPRESA = 1 and REVENDA = 2"));
    form->cbxRevenda->setCurrentIndex(form->cbxRevenda->findText(segunda));
    form->AplicaFiltro();
    EXPECT_EQ(Ordenada(Lista()), Logins(QStringLiteral("ATIVO = 'S' and exists (select 1 from GER_USUARIO_REVENDA R where "
                                                      "R.USUARIO = U.USUARIO and R.EMPRESA = 1 and R.REVENDA = 2)")));
}

TEST_F(Selecao, OkHandsBackTheCheckedLoginsAndTheUsersListGetsItsFilterBack)
{
    form->FormShow();
    form->radGrupo->setChecked(true);
    const QString gerentes = Texto(QStringLiteral("select DES_GRUPO from GER_GRUPO where GRUPO = 2"));
    form->cbxGrupo->setCurrentIndex(form->cbxGrupo->findText(gerentes));
    form->AplicaFiltro();
    form->MarcaTodos(true);
    form->clbUsuarios->item(0)->setCheckState(Qt::Unchecked);
    form->btnOkClick();
    EXPECT_EQ(form->modalResult(), mrOk);
    EXPECT_EQ(form->lstUsuarios, Lista().mid(1));

    delete form;
    form = nullptr;
    EXPECT_FALSE(dm.cdsUsuarioCon.Filtered());
    EXPECT_TRUE(dm.cdsUsuarioCon.Locate(QStringLiteral("USUARIO"), 1));
}

}  // namespace
