// The general-functions module's pick lists and small dialogs against the
// stand-in on the demo database: record selection (single, multiple,
// confirm-only), the choice of one text, the permission functions list and
// the legend dialog, a report's chart level showing its value series, and
// the print preview of a report grid (the current
// vehicle stock of the demo database, with the standard page header). Each is
// captured while shown and then cancelled.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <tuple>

#include "client/components/cxDBGridVKR.h"
#include "client/components/dxPrinting.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/udmConexao.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

namespace {

// Shows the modal form, takes its picture and cancels it.
class CapturaForm : public ui::QtDialogService {
public:
    // Stays a null image when the action opens no modal form, and main then reports the screen as
    // not drawn and ends with status 1.
    QImage imagem;
    TModalResult showModal(QDialog* form) override
    {
        // Uses show instead of exec, so the call returns at once and no event loop waits for a
        // user; processEvents then handles the pending events before the picture is taken.
        form->show();
        QApplication::processEvents();
        imagem = ui::grabWidget(form);
        form->hide();
        // The module's code goes on from its modal call as if the user had cancelled.
        return mrCancel;
    }
};

// Runs `acao` on the general-functions module over a demo server and returns
// the picture of the modal form it shows.
QImage capturaModulo(const std::function<void(TdmFuncoesGerais&)>& acao, const QString& bancoDados = QString())
{
    // Declared before the modules because they hold raw pointers into it; locals are destroyed in
    // reverse order, so the server goes last. Each call builds its own, so rows one screen inserts
    // do not reach another.
    screens::ServidorDemo demo(200);
    demo.apl.SetEmpresa(1);
    demo.apl.SetRevenda(1);
    if (!bancoDados.isEmpty())
        demo.apl.SetBancoDados(bancoDados);  // the kind the module writes its SQL for
    TdmGeral geral(demo.conexao.get(), &demo.apl);
    TdmFuncoesGerais funcoes(demo.conexao.get(), &demo.apl);
    CapturaForm captura;
    // The earlier service is kept to be put back after the action: captura is a local, and a
    // pointer to it must not stay installed once this function returns. In a batch run the earlier
    // one is main's BatchDialogs.
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    acao(funcoes);
    ui::setDialogService(&anterior);
    return captura.imagem;
}

// The three columns come in the same order and number as the caption and width pairs (Empresa|8,
// Revenda|8, Nome|40) the selection screens pass, so a column added here needs a pair in each of
// them.
const QString kSqlRevendas = QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA");

QImage selecaoUnica()
{
    return capturaModulo([](TdmFuncoesGerais& f) {
        QStringList lista;
        // Apart from the caption, the NOTMULT prefix and the empty starting list are what set this
        // call apart from the one in selecaoMultipla.
        f.SelecionaRegistros(kSqlRevendas, QStringLiteral("Empresa;Revenda"), QStringLiteral("NOTMULTEscolha a revenda"),
                             QStringLiteral("Empresa|8;Revenda|8;Nome|40"), lista);
    });
}

QImage selecaoMultipla()
{
    return capturaModulo([](TdmFuncoesGerais& f) {
        // One entry holds one value for each of the two fields in "Empresa;Revenda", joined by
        // <|>, so this one stands for company 1, dealership 1.
        QStringList lista{QStringLiteral("1<|>1")};
        f.SelecionaRegistros(kSqlRevendas, QStringLiteral("Empresa;Revenda"), QStringLiteral("Revendas do relatório"),
                             QStringLiteral("Empresa|8;Revenda|8;Nome|40"), lista);
    });
}

QImage selecaoConfirma()
{
    return capturaModulo([](TdmFuncoesGerais& f) {
        QStringList lista;
        // Must come before SelecionaRegistros, which opens the form and returns only after the
        // picture is taken. The module lives for this one capture, so the call does not affect the
        // other selection screens.
        f.ApenasConfirmaMultiSelecaoRegistros(QString());
        f.SelecionaRegistros(kSqlRevendas, QStringLiteral("Empresa;Revenda"), QStringLiteral("Revendas"),
                             QStringLiteral("Empresa|8;Revenda|8;Nome|40"), lista);
    });
}

QImage inputComboBox()
{
    return capturaModulo([](TdmFuncoesGerais& f) {
        // The starting text is the same as the third option, and the variable is dropped when the
        // dialog has been cancelled.
        QString escolha = QStringLiteral("Mensal");
        f.InputComboBox(QStringLiteral("Agendamento"), QStringLiteral("Escolha a frequência do relatório agendado:"),
                        {QStringLiteral("Diária"), QStringLiteral("Semanal"), QStringLiteral("Mensal")}, escolha);
    });
}

// Drawn with 2 and with 30 functions, a short list and a long one, from the same five names.
QImage funcoes(int quantas)
{
    return capturaModulo([quantas](TdmFuncoesGerais& f) {
        // The demo database names no functions: the list's own are added.
        const char* nomes[] = {"Consulta de estoque", "Altera preço de venda", "Cancela nota fiscal", "Reabre ordem de serviço",
                               "Exporta planilha"};
        QStringList numeros;
        // Numbers start at 201 and the names repeat after five: i = 1 gives 201 with the first
        // name, i = 6 gives 206 and (6 - 1) % 5 = 0, the first name again. With 30, the numbers
        // run to 230 and each name appears six times.
        for (int i = 1; i <= quantas; ++i) {
            // The name goes into the statement between single quotes as it stands, so a name added
            // to the table must not contain an apostrophe.
            f.conexao().ExecutaDML(QStringLiteral("insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (%1, '%2')")
                                       .arg(200 + i)
                                       .arg(QString::fromUtf8(nomes[(i - 1) % 5])));
            numeros << QString::number(200 + i);
        }
        // The list is asked for by number, comma separated: for two functions the text is
        // "201,202", the rows just inserted.
        f.MostraGrigFuncoes(numeros.join(QLatin1Char(',')), QStringLiteral("Funções exigidas"));
    });
}

QImage legenda()
{
    return capturaModulo([](TdmFuncoesGerais& f) {
        // Parent on the stack: it deletes the panel, and the panel its labels, when the lambda
        // ends, which is after the modal call has returned.
        QWidget dono;
        auto* painel = new QWidget(&dono);
        auto* lay = new QVBoxLayout(painel);
        for (const char* t : {"Até 15 dias", "16 a 30 dias", "31 a 60 dias", "61 a 90 dias", "91 dias ou mais"})
            lay->addWidget(new QLabel(QString::fromUtf8(t), painel));
        // The panel has not been shown yet, so it gets its size by hand.
        painel->resize(180, 130);
        f.AbreFormLegenda(QStringLiteral("Legenda"), painel);
    });
}

QImage previewEstoque()
{
    return capturaModulo([](TdmFuncoesGerais& f) {
        // The stock report's own statement over the demo vehicles.
        const QString sql = f.MontaSQL(1, 1, 0, 2, false, false, false, Now(), QString(), QString(), QString(), QString(), true, false,
                                       false, QString(), QString(), QString(), false, QString(), false, false, QString(), QString());
        TClientDataSet* ds = nullptr;
        // Sets ds to a dataset that the caller has to delete; the unique_ptr on the next line
        // takes it over.
        f.conexao().RetornaDataset(ds, sql);
        // Declared ahead of the model and the grid, so the dataset is deleted only after both of
        // them are gone.
        const std::unique_ptr<TClientDataSet> dono(ds);
        TDataSetTableModel fonte;
        fonte.SetDataSet(ds);
        ui::GridWidget grade;
        auto nivel = std::make_unique<ui::GridLevel>();
        nivel->name = QStringLiteral("vwEstoque");
        nivel->source = &fonte;
        // The braced list needs the same tuple type in every entry, so a width written as 90.0
        // would not compile. Field names are plain Latin-1, while the captions carry accents and
        // are read as UTF-8.
        for (const auto& [campo, titulo, largura] : {std::tuple{"VEICULO", "Veículo", 90}, std::tuple{"CHASSI", "Chassi", 160},
                                                     std::tuple{"DES_MODELO", "Modelo", 160}, std::tuple{"NOVO_USADO", "N/U", 40},
                                                     std::tuple{"CATEGORIA_VEICULO", "Categoria", 90}}) {
            ui::GridColumn c;
            c.fieldName = QString::fromLatin1(campo);
            c.caption = QString::fromUtf8(titulo);
            c.width = largura;
            nivel->columns << c;
        }
        // The grid takes ownership of the level and nivel is empty afterwards, so the source and
        // columns are set before this line. The refresh follows because the model has no level to
        // read until then.
        grade.setRoot(std::move(nivel));
        grade.model()->refresh();
        TdxComponentPrinter impressora;
        TdxGridReportLink* link = impressora.AddLink(&grade);
        // The preview reaches the picture through CapturaForm::showModal, like the other dialogs,
        // so the grid, the model and the dataset must stay alive until this call returns.
        f.ImprimeGridGrafico(link, nullptr, QStringLiteral("Estoque de veículos"), QStringLiteral("ADMINISTRADOR"),
                             QStringLiteral("1 - Zelt Motors"), QStringLiteral("1 - Zelt Motors Centro"), QStringLiteral("Situação: todas"),
                             QStringLiteral("Novos e usados"), QString(), QString(), QString());
    }, QStringLiteral("ORACLE"));
}

// Sales per month of a report: values, quantities and shares as series; the
// chart level set to show the values.
QImage graficoVendas()
{
    // Declared first so that it outlives the model and the grid that read it.
    TClientDataSet ds(QStringLiteral("cdsGrafico"));
    ds.FieldDefs.Add(QStringLiteral("MES"), ftString, 10);
    ds.FieldDefs.Add(QStringLiteral("VLR_NOVOS"), ftFloat);
    ds.FieldDefs.Add(QStringLiteral("VLR_USADOS"), ftFloat);
    ds.FieldDefs.Add(QStringLiteral("QTD_NOVOS"), ftInteger);
    // Builds the dataset from the field definitions above, so all of them must be added before it
    // and the rows after it.
    ds.CreateDataSet();
    const struct {
        const char* mes;
        double novos, usados;
        int quantidade;
    } meses[] = {{"01/2025", 412000, 188000, 5}, {"02/2025", 356500, 240300, 4}, {"03/2025", 498900, 205750, 6},
                 {"04/2025", 301200, 260400, 3}};
    for (const auto& m : meses) {
        ds.Append();
        ds.FieldByName(QStringLiteral("MES")).SetAsString(QString::fromLatin1(m.mes));
        ds.FieldByName(QStringLiteral("VLR_NOVOS")).SetAsFloat(m.novos);
        ds.FieldByName(QStringLiteral("VLR_USADOS")).SetAsFloat(m.usados);
        ds.FieldByName(QStringLiteral("QTD_NOVOS")).SetAsInteger(m.quantidade);
        // Completes the row that Append began; the loop leaves four rows, one per month.
        ds.Post();
    }
    TDataSetTableModel fonte;
    fonte.SetDataSet(&ds);
    screens::ServidorDemo demo(200);
    TdmFuncoesGerais funcoes(demo.conexao.get(), &demo.apl);
    // The grid is shown and pictured directly, without capturaModulo, because no modal form is
    // involved.
    TcxDBGridVKR grade;
    grade.resize(640, 400);
    grade.CreateTableView(QStringLiteral("vwDados"));
    TcxGridDBChartView* grafico = grade.CreateChartView(QStringLiteral("vwGrafico"));
    // The two _VLR series carry amounts in R$ and the _QTD one a count, all three over the same
    // months. The second text of each must be the name of a field defined above.
    grafico->Series.append({QStringLiteral("cxSerieNovos_VLR"), QStringLiteral("VLR_NOVOS"), QStringLiteral("Novos (R$)"), true});
    grafico->Series.append({QStringLiteral("cxSerieUsados_VLR"), QStringLiteral("VLR_USADOS"), QStringLiteral("Usados (R$)"), true});
    grafico->Series.append({QStringLiteral("cxSerieNovos_QTD"), QStringLiteral("QTD_NOVOS"), QStringLiteral("Novos (qtd)"), true});
    grafico->SetSource(&fonte, QStringLiteral("MES"));  // one column per series, so after them
    // Runs once the series and their source are in place, as it works on the chart view it is
    // given.
    funcoes.ConfiguraGrafico(*grafico, 0);
    grade.show();
    QApplication::processEvents();
    return ui::grabWidget(&grade);
}

// The name is what the command line accepts and what main uses for the file: a name used twice
// would have the later picture overwrite the earlier one.
const screens::Registration registered[] = {
    {"funcoes-selecao-unica", selecaoUnica},
    {"funcoes-selecao-multipla", selecaoMultipla},
    {"funcoes-selecao-confirma", selecaoConfirma},
    {"funcoes-input-combo", inputComboBox},
    {"funcoes-lista-2", [] { return funcoes(2); }},
    {"funcoes-lista-30", [] { return funcoes(30); }},
    {"funcoes-legenda", legenda},
    {"funcoes-grafico-valores", graficoVendas},
    {"funcoes-preview-estoque", previewEstoque},
};

}  // namespace
