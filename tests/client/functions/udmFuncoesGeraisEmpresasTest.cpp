// The pick lists of companies, dealerships and brands a user may choose, run
// on the stand-in over the demo database: the supervisor of group 0 sees every
// dealership; the restricted user only the two granted to him for the menu
// entry 57000 (1.2 and 2.1, the second one letting him see its salespeople).
#include "tests/client/functions/FuncoesFixture.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <memory>

namespace {

using Empresas = teste::FuncoesGerais;

// RESTRITO must hold his two grants under this entry and none under the next one: the tests use
// kMenu + 1 as an entry that gives him nothing.
constexpr int kMenu = 57000;

// The methods under test return SQL text, so Linhas runs that text on the demo database and the
// tests compare the resulting rows, not the wording.
class EmpresasDemo : public Empresas {
protected:
    // The rows of the statement, values joined by "|".
    QStringList Linhas(const QString& sql)
    {
        TClientDataSet* ds = nullptr;
        // ADD_FAILURE does not stop the test, and the empty list returned after it would satisfy
        // the isEmpty() checks; the recorded failure is what still turns a broken statement into a
        // failed test.
        if (!conexao.RetornaDataset(ds, sql)) {
            ADD_FAILURE() << conexao.GetMensagemErro().toStdString() << "\n" << sql.toStdString();
            return {};
        }
        // RetornaDataset hands the dataset over through the pointer; the unique_ptr deletes it on
        // return.
        std::unique_ptr<TClientDataSet> linhas(ds);
        QStringList out;
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            QStringList valores;
            for (int i = 0; i < linhas->FieldCount(); ++i)
                valores << linhas->Fields(i).AsString();
            // Rows keep the order of the statement, so the comparisons below also check its
            // sorting.
            out << valores.join(QLatin1Char('|'));
        }
        return out;
    }
    int Usuario(const char* login)
    {
        // The login goes between the quotes as it is, so only plain names fit here.
        return conexao.ExecutaSQLInteger(QStringLiteral("select USUARIO from GER_USUARIO where LOGIN = '%1'").arg(QLatin1String(login)));
    }
    const QStringList todas{QStringLiteral("1|1|ZELT AUTO LOJA 1"), QStringLiteral("1|2|ZELT AUTO LOJA 2"),
                            QStringLiteral("2|1|ZELT TRUCK LOJA 1")};
};

TEST_F(EmpresasDemo, RestrictedUserSeesHisGrantsOfTheMenuEntry)
{
    const int restrito = Usuario("RESTRITO");
    // A 0 here would make the checks run as user 0, who sees every dealership, so the test stops
    // first.
    ASSERT_GT(restrito, 0);
    TdmFuncoesGerais& dm = modulo();
    const QStringList concedidas{QStringLiteral("1|2|ZELT AUTO LOJA 2"), QStringLiteral("2|1|ZELT TRUCK LOJA 1")};
    EXPECT_EQ(Linhas(dm.BuscaEmpresaRevendaUsuario(kMenu, restrito)), concedidas);
    EXPECT_EQ(Linhas(dm.BuscaEmpresaRevendaUsuarioVendedorPadrao(kMenu, restrito)), QStringList{QStringLiteral("2|1|ZELT TRUCK LOJA 1")});
    // The company is no argument of this method: it comes from the application object, as
    // SetEmpresa(2) in the next test shows.
    EXPECT_EQ(Linhas(dm.BuscaRevendaUsuario(kMenu, restrito)), QStringList{QStringLiteral("2|ZELT AUTO LOJA 2")});  // company 1
    // Company 1 appears under the name kept with its dealership 2, the only one granted to him
    // there.
    EXPECT_EQ(Linhas(dm.BuscaEmpresaUsuario(kMenu, restrito)),
              (QStringList{QStringLiteral("1|ZELT AUTO LOJA 2 LTDA"), QStringLiteral("2|ZELT TRUCK LOJA 1 LTDA")}));
    EXPECT_EQ(Linhas(dm.BuscaMarcaUsuario(kMenu, restrito)), (QStringList{QStringLiteral("ZLT|ZELT"), QStringLiteral("ZTR|ZELT TRUCKS")}));
    EXPECT_EQ(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, restrito, QStringLiteral("ZTR"), QStringLiteral("S"))),
              QStringList{QStringLiteral("2|1|ZELT TRUCK LOJA 1")});
    // An empty flag applies the grants just as "S" does.
    EXPECT_EQ(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, restrito, QStringLiteral("ZLT"), QString())),
              QStringList{QStringLiteral("1|2|ZELT AUTO LOJA 2")});
    // With "N" the user is not considered.
    EXPECT_EQ(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, restrito, QStringLiteral("ZLT,ZTR"), QStringLiteral("N"))), todas);

    // Another menu entry grants him nothing.
    EXPECT_TRUE(Linhas(dm.BuscaEmpresaRevendaUsuario(kMenu + 1, restrito)).isEmpty());
    EXPECT_TRUE(Linhas(dm.BuscaMarcaUsuario(kMenu + 1, restrito)).isEmpty());
    EXPECT_TRUE(Linhas(dm.BuscaRevendaUsuario(kMenu + 1, restrito)).isEmpty());

    // A user the database does not know, or one without a group, is not in
    // group 0: no grants, no dealerships.
    const int semGrupo = Usuario("NOVO");
    ASSERT_GT(semGrupo, 0);
    for (int usuario : {999999, semGrupo}) {
        EXPECT_TRUE(Linhas(dm.BuscaEmpresaRevendaUsuario(kMenu, usuario)).isEmpty()) << usuario;
        EXPECT_TRUE(Linhas(dm.BuscaMarcaUsuario(kMenu, usuario)).isEmpty()) << usuario;
    }
}

TEST_F(EmpresasDemo, GroupZeroAndUserZeroSeeEveryDealership)
{
    TdmFuncoesGerais& dm = modulo();
    const int supervisor = Usuario("SUPERVISOR");
    ASSERT_GT(supervisor, 0);
    // User 0 passes without a group lookup, while 1 and the supervisor are looked up and must come
    // out as group 0.
    for (int usuario : {0, 1, supervisor}) {
        EXPECT_EQ(Linhas(dm.BuscaEmpresaRevendaUsuario(kMenu, usuario)), todas) << usuario;
        EXPECT_EQ(Linhas(dm.BuscaEmpresaRevendaUsuarioVendedorPadrao(kMenu, usuario)), todas) << usuario;
        EXPECT_EQ(Linhas(dm.BuscaRevendaUsuario(kMenu, usuario)),
                  (QStringList{QStringLiteral("1|ZELT AUTO LOJA 1"), QStringLiteral("2|ZELT AUTO LOJA 2")}))
            << usuario;
        // Company 1 comes twice because its two dealerships carry different company names.
        EXPECT_EQ(Linhas(dm.BuscaEmpresaUsuario(kMenu, usuario)),
                  (QStringList{QStringLiteral("1|ZELT AUTO LOJA 1 LTDA"), QStringLiteral("1|ZELT AUTO LOJA 2 LTDA"),
                               QStringLiteral("2|ZELT TRUCK LOJA 1 LTDA")}))
            << usuario;
        // The brand no dealership sells stays out.
        EXPECT_EQ(Linhas(dm.BuscaMarcaUsuario(kMenu, usuario)), (QStringList{QStringLiteral("ZLT|ZELT"), QStringLiteral("ZTR|ZELT TRUCKS")}))
            << usuario;
        EXPECT_EQ(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, usuario, QStringLiteral("ZLT"), QStringLiteral("S"))),
                  (QStringList{QStringLiteral("1|1|ZELT AUTO LOJA 1"), QStringLiteral("1|2|ZELT AUTO LOJA 2")}))
            << usuario;
    }
    // Dealership numbers restart in each company, so dealership 1 is now the truck shop of company
    // 2.
    apl.SetEmpresa(2);
    EXPECT_EQ(Linhas(dm.BuscaRevendaUsuario(kMenu, 0)), QStringList{QStringLiteral("1|ZELT TRUCK LOJA 1")});
}

TEST_F(EmpresasDemo, ABrandTypedWithQuotesStaysOneValue)
{
    TdmFuncoesGerais& dm = modulo();
    const int restrito = Usuario("RESTRITO");
    // Pasted raw, this text would close the literal after ZLT and add a condition that is true for
    // each row, so the lists would not be empty.
    const QString marca = QStringLiteral("ZLT' or '1'='1");
    for (int usuario : {0, restrito}) {
        EXPECT_TRUE(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, usuario, marca, QStringLiteral("S"))).isEmpty()) << usuario;
        EXPECT_TRUE(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, usuario, marca, QStringLiteral("N"))).isEmpty()) << usuario;
    }
    // One raw quote would leave the literal open; the statement would then fail and Linhas would
    // record it.
    EXPECT_EQ(Linhas(dm.BuscaRevendaMarcaUsuario(kMenu, 0, QStringLiteral("O'ZLT"), QStringLiteral("S"))), QStringList());
}

// The group is asked of the server only for a user other than 0.
using EmpresasGrupo = funcoes::FuncoesGravadas;

// This fixture answers server calls with prepared replies, so the SQL text itself is compared and
// no rows are read.
TEST_F(EmpresasGrupo, TheGroupIsAskedThroughBuscaGrupo)
{
    auto dm = cliente.Modulo();
    const QString livre = QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");

    EXPECT_EQ(dm->BuscaEmpresaRevendaUsuario(kMenu, 0), livre);
    EXPECT_FALSE(gravacao->Metodos().contains(QStringLiteral("BuscaGrupo")));

    // The reply carries the group under parameter 1; parameter 0 of the request is the user.
    gravacao->Responde(QStringLiteral("BuscaGrupo"), {{1, net::wireInteger(0)}});
    EXPECT_EQ(dm->BuscaEmpresaRevendaUsuario(kMenu, 42), livre);
    EXPECT_EQ(net::readInteger(gravacao->Ultima(QStringLiteral("BuscaGrupo")).at(0), QStringLiteral("PUsuario")), 42);

    // Group 3 is not 0, so the text must now carry the grant conditions for this user and menu
    // entry.
    gravacao->Responde(QStringLiteral("BuscaGrupo"), {{1, net::wireInteger(3)}});
    const QString restrito = dm->BuscaEmpresaRevendaUsuario(kMenu, 42);
    EXPECT_TRUE(restrito.contains(QStringLiteral("GMU.USUARIO = 42"))) << restrito.toStdString();
    EXPECT_TRUE(restrito.contains(QStringLiteral("GMU.MENU = 57000"))) << restrito.toStdString();
}

}  // namespace
