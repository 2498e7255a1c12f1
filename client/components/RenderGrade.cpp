// Offscreen pictures of the configurable grid and its configurations form.
#include "client/components/cxDBGridVKR.h"
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/Screenshot.h"

#include <QDialog>
#include <QVBoxLayout>

#include "client/components/GradeKit.h"

namespace {

// Sales by seller and month, grouped by seller.
struct VendasDemonstracao {
    // Members are destroyed in reverse order, so modelo, which is given the address of cds, goes
    // before the dataset it reads.
    TClientDataSet cds{QStringLiteral("cdsVendas")};
    TDataSetTableModel modelo;

    VendasDemonstracao()
    {
        cds.FieldDefs.Add(QStringLiteral("VENDEDOR"), ftString, 30);
        cds.FieldDefs.Add(QStringLiteral("MES"), ftString, 7);
        cds.FieldDefs.Add(QStringLiteral("QTD_VENDAS"), ftInteger);
        cds.FieldDefs.Add(QStringLiteral("VLR_VENDAS"), ftFloat);
        cds.CreateDataSet();
        // Totals to check a picture against: ANA SOUZA 554600, BRUNO LIMA 371700, CARLA DIAS
        // 248600, together 1174900.
        const struct {
            const char* vendedor;
            const char* mes;
            int qtd;
            double valor;
        } linhas[] = {{"ANA SOUZA", "01/2026", 4, 182500}, {"ANA SOUZA", "02/2026", 3, 141200},
                      {"ANA SOUZA", "03/2026", 5, 230900}, {"BRUNO LIMA", "01/2026", 2, 96400},
                      {"BRUNO LIMA", "02/2026", 6, 275300}, {"CARLA DIAS", "01/2026", 1, 48900},
                      {"CARLA DIAS", "03/2026", 4, 199700}};
        // Values are positional and follow the FieldDefs order above. fromLatin1 suits these plain
        // ASCII names; an accented name in a UTF-8 source would come out garbled, which is why the
        // captions in mostra use fromUtf8.
        for (const auto& l : linhas)
            cds.AppendRecord({QString::fromLatin1(l.vendedor), QString::fromLatin1(l.mes), l.qtd, l.valor});
        modelo.SetDataSet(&cds);
    }

    void mostra(TcxGridDBTableView* vw)
    {
        QList<ui::GridColumn> colunas;
        // The first entry fixes the element type as two const char* and an int; the other braces
        // convert to it.
        for (const auto& [campo, titulo, largura] : {std::tuple{"VENDEDOR", "Vendedor", 140}, {"MES", "Mês", 80},
                                                     {"QTD_VENDAS", "Qtd.", 60}, {"VLR_VENDAS", "Valor", 110}}) {
            GridColumn c;
            c.fieldName = QLatin1String(campo);
            c.caption = QString::fromUtf8(titulo);
            c.width = largura;
            // The field name's prefix picks the money format, so of these four columns only
            // VLR_VENDAS gets it; the others keep GridColumn's defaults.
            if (QLatin1String(campo).startsWith(QLatin1String("VLR"))) {
                c.displayFormat = QStringLiteral("#,##0.00");
                c.kind = GridValueKind::Float;
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            }
            colunas << c;
        }
        vw->SetSource(&modelo, colunas);
    }
};

}  // namespace

namespace components {

// Carries a configuration from one grid to another as bytes and pictures the second. The result is
// that of the image save, so false means no picture was written.
bool RenderGradeConfigurada(const QString& path)
{
    // Declared before both grids, so it is destroyed after them; their views share its one model.
    VendasDemonstracao vendas;
    // The configuration as a user saved it on one screen...
    TcxDBGridVKR origem;
    TcxGridDBTableView* vwOrigem = origem.CreateTableView(QStringLiteral("vwVendas"));
    vendas.mostra(vwOrigem);
    // A reference, so the assignments below change the view's own level and not a copy.
    GridLevel& nivel = *vwOrigem->Level();
    nivel.groupBy = {QStringLiteral("VENDEDOR")};
    nivel.sort = {{QStringLiteral("VLR_VENDAS"), Qt::DescendingOrder}};
    // The footer sums all seven rows, 1174900, while the group summary below gives one sum per
    // seller, such as 371700 for BRUNO LIMA.
    nivel.footerSummaries = {{QStringLiteral("VLR_VENDAS"), GridSummaryKind::Sum, QStringLiteral("#,##0.00")}};
    nivel.groupSummaries = {{QStringLiteral("VLR_VENDAS"), GridSummaryKind::Sum, QStringLiteral("#,##0.00")}};
    nivel.groupFooters = GridGroupFooterMode::Always;
    origem.cxEstiloTitulo.SetColor(TColor(0x00F0D9B5));
    origem.cxEstiloGrupo.SetColor(TColor(0x00C8F0FF));
    origem.cxEstiloTotalTitulo.SetColor(TColor(0x00B5E6C8));
    // Taken after the level and the styles are set; a setting changed later would not be in these
    // bytes.
    const QByteArray conteudo = origem.conteudoConfiguracao();

    // ...restored on another.
    ui::Form form;
    form.setObjectName(QStringLiteral("frmVendas"));
    form.setWindowTitle(QStringLiteral("Vendas por vendedor"));
    auto* lay = new QVBoxLayout(&form);
    auto* grade = new TcxDBGridVKR(&form);
    grade->setObjectName(QStringLiteral("grdVendas"));
    grade->RestauraConfig = false;
    lay->addWidget(grade);
    TcxGridDBTableView* vw = grade->CreateTableView(QStringLiteral("vwVendas"));
    vendas.mostra(vw);
    grade->AjustaZebra(true);
    // Applied once the view has its columns, because the configuration refers to fields by name.
    grade->aplicaConfiguracao(conteudo);
    vw->gridWidget()->setFooterVisible(true);
    // The grouping arrives with the configuration, so expanding must come after it for the sales
    // rows to show under their sellers.
    vw->gridWidget()->model()->expandAll();
    form.resize(640, 380);
    return ui::grabWidget(&form).save(path);
}

// Pictures the configurations form over three sample rows and, when pathConfiguracoes is not
// empty, the dialog it opens. Returns true only if every picture asked for was saved.
bool RenderConfiguracoesGrade(const QString& path, const QString& pathConfiguracoes)
{
    VendasDemonstracao vendas;
    ui::Form tela;
    tela.setObjectName(QStringLiteral("frmVendas"));
    auto* grade = new TcxDBGridVKR(&tela);
    grade->RestauraConfig = false;
    vendas.mostra(grade->CreateTableView(QStringLiteral("vwVendas")));
    grade->cxEstiloTitulo.SetColor(TColor(0x00F0D9B5));
    grade->cxEstiloGrupo.SetColor(TColor(0x00C8F0FF));

    TfrmMntcxDBGridConfiguracao form;
    form.cxGridConfiguracao = grade;
    TClientDataSet& cds = form.cdsConfiguracao;
    // Without a provider the dataset lives in memory, filled only by the rows appended below.
    cds.Provider = nullptr;
    cds.FieldDefs.Add(QStringLiteral("USUARIO"), ftInteger);
    cds.FieldDefs.Add(QStringLiteral("NOME_UNIT"), ftString, 200);
    cds.FieldDefs.Add(QStringLiteral("NOME_GRID"), ftString, 200);
    cds.FieldDefs.Add(QStringLiteral("CONTADOR"), ftInteger);
    cds.FieldDefs.Add(QStringLiteral("DES_CONFIGURACAO"), ftString, 200);
    cds.FieldDefs.Add(QStringLiteral("OBSERVACAO"), ftString, 2000);
    cds.FieldDefs.Add(QStringLiteral("CONFIGURACAO"), ftBlob);
    cds.CreateDataSet();
    // With the change log off, the sample rows do not count as pending edits.
    cds.SetLogChanges(false);
    const QByteArray conteudo = grade->conteudoConfiguracao();
    // The unit and grid names are the screen's and view's names in upper case: frmVendas becomes
    // FRMVENDAS. The null QVariant leaves OBSERVACAO empty.
    cds.AppendRecord({1, QStringLiteral("FRMVENDAS"), QStringLiteral("VWVENDAS"), 0,
                      QStringLiteral("CONFIGURAÇÃO PADRÃO"), QVariant(), conteudo});
    cds.AppendRecord({1, QStringLiteral("FRMVENDAS"), QStringLiteral("VWVENDAS"), 1,
                      QStringLiteral("VENDAS POR VENDEDOR"), QStringLiteral("Agrupada por vendedor, maiores primeiro."),
                      conteudo});
    cds.AppendRecord({1, QStringLiteral("FRMVENDAS"), QStringLiteral("VWVENDAS"), 2, QStringLiteral("RESUMO MENSAL"),
                      QVariant(), conteudo});
    // Appending leaves the cursor on the last row; this selects CONTADOR 0 before the form is
    // prepared.
    cds.First();
    form.FormShow();
    bool ok = ui::grabWidget(&form).save(path);
    if (!pathConfiguracoes.isEmpty()) {
        ui::ScriptedDialogs dialogos;
        // Registered before the click that opens the dialog, so the handler is there to answer it.
        // mrCancel ends the dialog without choosing a configuration.
        dialogos.expectForm(QStringLiteral("mform"), [&](QDialog* d) {
            d->adjustSize();
            // The save stands left of && so it runs even when the first picture failed, and ok
            // still keeps that failure.
            ok = ui::grabWidget(d).save(pathConfiguracoes) && ok;
            return mrCancel;
        });
        form.btnOutrasConfiguracoesClick();
    }
    return ok;
}

}  // namespace components
