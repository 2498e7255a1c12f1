// Reading a control's value back from a schedule's serialised controls: whole
// names only, values cut at the first ";;".
#include <gtest/gtest.h>

#include "client/functions/udmFuncoesGerais.h"

namespace {

TEST(AgendaConfig, AControlsValueIsFoundByItsWholeName)
{
    const QString config = QStringLiteral("edtDataFim||31/03/2025;;edtData||01/03/2025;;edtObs||a||b;;c;;chkAtivo||True;;"
                                          "[Revenda 1]||False;;edtUltimo||fim");
    struct Caso {
        const char* nome;
        bool achou;
        const char* valor;
    } casos[] = {
        {"edtData", true, "01/03/2025"},      // not the start of edtDataFim
        {"edtDataFim", true, "31/03/2025"},
        {"Data", false, ""},                  // the end of a longer name is not the name
        {"DataFim", false, ""},
        {"edtObs", true, "a||b"},             // cut at the first ";;"
        {"chkAtivo", true, "True"},
        {"[Revenda 1]", true, "False"},
        {"edtUltimo", true, "fim"},
        {"edtNada", false, ""},
    };
    for (const Caso& c : casos) {
        QString valor;
        EXPECT_EQ(functions::valorConfigAgenda(config, QString::fromUtf8(c.nome), valor), c.achou) << c.nome;
        EXPECT_EQ(valor, QString::fromUtf8(c.valor)) << c.nome;
    }
}

}  // namespace
