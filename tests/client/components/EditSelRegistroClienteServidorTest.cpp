// The key edit in client-server mode: the lookup runs on the edit's own SQL
// connection (the stand-in's SQL layer as its direct driver), under an
// Oracle driver name.
#include "client/components/EditSelRegistro.h"

#include "tests/client/components/GradeFixture.h"

#include <QLabel>
#include <QLineEdit>

TEST(EditSelRegistroClienteServidor, LooksUpOnItsOwnConnection)
{
    testsupport::DialogScript dialogos;
    componentstest::Ambiente amb(componentstest::Modo::ClienteServidor);
    amb.sqlDireta.DriverName = QStringLiteral("DevartOracle");
    TEditSelRegistro e;
    EXPECT_TRUE(e.Tecnologia.isEmpty());
    e.OnBeforeFind = [&](TEditSelRegistro* s) {
        s->SetConnection(&amb.sqlDireta);
        s->SetFieldIndex(QStringLiteral("CLIENTE"));
        s->SetFieldLabel(QStringLiteral("NOME"));
        s->SetCommandText(QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE where CLIENTE < 20 order by CLIENTE"));
    };
    e.edit()->insert(QStringLiteral("9"));
    const server::SqlRows r = amb.consulta.query(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 9"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_TRUE(e.Carregado());
    EXPECT_EQ(e.rotulo()->text(), r.rows.first().value(0).toString());
}
