// What the base maintenance screens ask of the module: greyed check boxes
// settled while editing, and the page of a grid print.
#include <QWidget>

#include "client/components/ServicosTelaBase.h"
#include "platform/ui/Grid.h"
#include "client/components/dxPrinting.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "tests/client/functions/FuncoesFixture.h"

namespace funcoes {
namespace {

TDateTime Instante()
{
    return EncodeDate(2025, 3, 14) + EncodeTime(9, 26, 53, 0);
}

struct Relogio {
    Relogio() { SetClockSource(&Instante); }
    ~Relogio() { SetClockSource(nullptr); }
};

TEST_F(FuncoesGravadas, ReportPageTakesRoomForTheFilterLines)
{
    Relogio relogio;
    auto dm = cliente.Modulo();
    const QString data = DateTimeToStr(Instante());
    const struct {
        const char* nome;
        const char* filtro4;
        const char* filtro5;
        int margem;
        QStringList esquerda;
        int linhaTitulo;  // 1-based line of the title in the centre part
    } casos[] = {
        {"sem filtros extras", "", "", 25000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3"}, 3},
        {"quarto filtro", "F4", "", 28000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3", "F4"}, 4},
        {"quinto filtro", "", "F5", 31000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3", "F5"}, 4},
        {"os dois", "F4", "F5", 31000, {"Empresa: ZELT", "Revenda: LOJA 1", "F1", "", "F3", "F4", "F5"}, 5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TdxGridReportLink link(nullptr);
        link.ReportTitle = QStringLiteral("antigo");
        link.Options.marginLeft = 12345;
        link.Options.orientation = ui::PrintOrientation::Landscape;
        link.Options.footerLeft = {QStringLiteral("rodapé")};
        link.Options.headerLeft = {QStringLiteral("resto de outro relatório")};
        // Through the screens' slot, as the base screens call it.
        components::servicosTela().padraoRelatorio(&link, QStringLiteral("Resultado da Grade"), QStringLiteral("ADMINISTRADOR"),
                                                   QStringLiteral("ZELT"), QStringLiteral("LOJA 1"), QStringLiteral("F1"), QString(),
                                                   QStringLiteral("F3"), QString::fromLatin1(c.filtro4), QString::fromLatin1(c.filtro5));
        EXPECT_EQ(link.Options.marginTop, c.margem);
        EXPECT_EQ(link.Options.headerLeft, c.esquerda);
        QStringList centro(c.linhaTitulo - 1, QString());
        centro << QStringLiteral("Resultado da Grade");
        EXPECT_EQ(link.Options.headerCenter, centro);
        EXPECT_EQ(link.Options.headerRight, (QStringList{QStringLiteral("Página: [Página #]"), QStringLiteral("  Data: ") + data}));
        EXPECT_EQ(link.Options.footerRight, QStringList{QStringLiteral("ADMINISTRADOR")});
        EXPECT_TRUE(link.ReportTitle.isEmpty());
        // Nothing else of the link changes.
        EXPECT_EQ(link.Options.marginLeft, 12345);
        EXPECT_EQ(link.Options.orientation, ui::PrintOrientation::Landscape);
        EXPECT_EQ(link.Options.footerLeft, QStringList{QStringLiteral("rodapé")});
    }
    EXPECT_EQ(data, QStringLiteral("14/03/2025 09:26:53"));
}

// A form with data-aware check boxes over one row.
struct Formulario {
    TClientDataSet ds;
    TDataSource fonte;
    QWidget form;
    QWidget painel{&form};
    TDBCheckBox* ativo = caixa(QStringLiteral("ATIVO"), &painel);
    TDBCheckBox* bloqueado = caixa(QStringLiteral("BLOQUEADO"), &form);
    TDBCheckBox* marcado = caixa(QStringLiteral("MARCADO"), &form);
    TDBCheckBox* semCampo = caixa(QString(), &form);

    Formulario()
    {
        for (const char* campo : {"ATIVO", "BLOQUEADO", "MARCADO", "OUTRO"})
            ds.FieldDefs.Add(QString::fromLatin1(campo), ftString, 1);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("MARCADO")).SetAsString(QStringLiteral("S"));
        ds.Post();
        fonte.SetDataSet(&ds);
    }
    TDBCheckBox* caixa(const QString& campo, QWidget* pai)
    {
        auto* c = new TDBCheckBox(pai);
        c->ValueChecked = QStringLiteral("S");
        c->ValueUnchecked = QStringLiteral("N");
        c->SetDataSource(&fonte);
        c->SetDataField(campo);
        return c;
    }
    QString valor(const char* campo) const { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); }
};

TEST_F(FuncoesGravadas, GreyedCheckBoxesTakeTheirUncheckedValueOnlyWhileEditing)
{
    auto dm = cliente.Modulo();
    Formulario f;
    ASSERT_EQ(f.ativo->State(), Qt::PartiallyChecked);
    ASSERT_EQ(f.marcado->State(), Qt::Checked);

    // Browsing: the greyed boxes are left alone.
    dm->AjustaCampoIndeterminado(&f.form);
    EXPECT_TRUE(f.ds.FieldByName(QStringLiteral("ATIVO")).IsNull());

    // Editing: every greyed box of the form (also inside a panel) writes its
    // unchecked value; a checked box and a box without a field are not touched.
    f.ds.Edit();
    components::servicosTela().ajustaCampoIndeterminado(&f.form);
    EXPECT_EQ(f.valor("ATIVO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor("BLOQUEADO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor("MARCADO"), QStringLiteral("S"));
    EXPECT_TRUE(f.ds.FieldByName(QStringLiteral("OUTRO")).IsNull());
}

// The base screens settle the boxes when the state changes, before the boxes
// show the new row: a box checked for the row before is grey for the new one.
TEST_F(FuncoesGravadas, AnInsertSettlesTheBoxesOfTheNewRow)
{
    auto dm = cliente.Modulo();
    Formulario f;
    f.fonte.OnStateChange = [&](TDataSource&) { dm->AjustaCampoIndeterminado(&f.form); };
    ASSERT_EQ(f.marcado->State(), Qt::Checked);
    f.ds.Append();
    EXPECT_EQ(f.valor("MARCADO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor("ATIVO"), QStringLiteral("N"));
    EXPECT_EQ(f.marcado->State(), Qt::Unchecked);
    f.ds.Post();
    f.ds.First();
    EXPECT_EQ(f.valor("MARCADO"), QStringLiteral("S"));  // the row before keeps its value
}

TEST_F(FuncoesGravadas, AGreyedBoxOverAMissingFieldRaisesTheFieldError)
{
    auto dm = cliente.Modulo();
    Formulario f;
    // A name the dataset lost after the box was bound to it.
    f.ds.Close();
    f.semCampo->SetDataField(QStringLiteral("NAO_EXISTE"));
    f.ds.CreateDataSet();
    f.ds.Append();
    try {
        dm->AjustaCampoIndeterminado(&f.form);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("NAO_EXISTE"))) << e.Message.toStdString();
    }
}

}  // namespace
}  // namespace funcoes
