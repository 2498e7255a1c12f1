// The grid panel's exports (spreadsheet, its switch to CSV, the single-row
// spreadsheet, HTML) and its print.
#include "client/components/cxDBGridPanelVKR.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

#include "client/components/dxPrinting.h"
#include "client/session/SQLDataSet.h"
#include "client/utils/UVariaveis.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExportCsv.h"
#include "platform/ui/ExportFile.h"
#include "platform/ui/ExportHtml.h"
#include "platform/ui/ExportXls.h"
#include "proxy/TdmConexaoServerClient.h"

namespace {

constexpr int kFuncaoExportar = 339;
constexpr int kFuncaoImprimir = 340;

QString pastaExecutavel()
{
    return QCoreApplication::applicationDirPath();
}

QString juntaCaminho(const QString& pasta, const QString& nome)
{
    return pasta.endsWith(u'/') || pasta.endsWith(u'\\') ? pasta + nome : pasta + u'/' + nome;
}

bool arquivoExiste(const QString& caminho)
{
    return QFileInfo::exists(os::mapPath(caminho));
}

// Runs an export; its errors are shown with their own message.
void protegido(const std::function<void()>& exporta)
{
    ui::HourglassCursor ampulheta;
    try {
        exporta();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ui::messageDialog(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
}

// The dataset behind a table view, when its source is a dataset model.
TClientDataSet* dadosDaVisao(TcxGridDBTableView* v)
{
    auto* modelo = qobject_cast<TDataSetTableModel*>(v->Level()->source);
    return modelo ? modelo->DataSet() : nullptr;
}

}  // namespace

QString components::NomePadraoExportacao(TipoExportacao tipo, int idioma, const QDateTime& agora)
{
    const QString base = idioma == 2 ? QStringLiteral("ArchivoExportación") : QStringLiteral("ArquivoExportação");
    switch (tipo) {
    case TipoExportacao::Planilha:
        return base + u'_' + agora.toString(QStringLiteral("yyMMddhhmmss")) + QString::number(agora.time().msec()) +
               QStringLiteral(".xls");
    case TipoExportacao::LinhaUnica: return base + QStringLiteral(".xls");
    case TipoExportacao::Html: return base + QStringLiteral(".html");
    }
    return base;
}

QString components::CondicaoFiltro(const TField& campo)
{
    QString valor;
    switch (campo.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: valor = QuotedStr(campo.AsString()); break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: valor = campo.IsNull() ? QStringLiteral("null") : QString::number(campo.AsLargeInt()); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: valor = campo.IsNull() ? QStringLiteral("null") : QString::number(campo.AsFloat(), 'g', 15); break;
    default: valor = QuotedStr(campo.AsString()); break;
    }
    return campo.FieldName + QStringLiteral(" = ") + valor;
}

// ---------------------------------------------------------------------------
// Permission and file location

bool TcxDBGridPanelVKR::permissao(int funcao)
{
    // Checked in every language: a Spanish panel needs the right as well.
    if (!gradeAssociada() || !conexaoOk())
        return false;
    const QString sql = QStringLiteral("select FUNCAO from GER_FUNCAO_USUARIO where USUARIO = ") +
                        QString::number(grid_->Usuario()) + QStringLiteral(" and FUNCAO  = ") + QString::number(funcao);
    bool permitido = false;
    if (Tecnologia == QLatin1String("DATASNAP")) {
        if (!ConexaoServerClient)
            throw Exception(QStringLiteral("Conexão não associada à grade!"));
        permitido = ConexaoServerClient->ExecutaSQLInteger(sql) > 0;
    } else {
        TSQLDataSet sdsPermissao(QStringLiteral("sdsPermissao"));
        sdsPermissao.SetSQLConnection(grid_->SQLConnection());
        sdsPermissao.CommandText = sql;
        sdsPermissao.Open();
        permitido = !sdsPermissao.IsEmpty();
        sdsPermissao.Close();
    }
    if (!permitido)
        ui::messageDialog(QStringLiteral("Usuário não possui permissão (%1) para utilizar esta opção.").arg(funcao), mtError,
                        {mbOK});
    return permitido;
}

QString TcxDBGridPanelVKR::localizaArquivo(components::TipoExportacao tipo, const QString& nomePadrao,
                                           bool pastaExportacao)
{
    const bool html = tipo == components::TipoExportacao::Html;
    QString caminho = html ? grid_->ArqHTMLExporta() : grid_->ArqExcelExporta();
    if (caminho.isEmpty())
        caminho = html ? ArqHTMLExporta : ArqExcelExporta;
    if (caminho.isEmpty())
        caminho = juntaCaminho(pastaExecutavel(), nomePadrao);
    if (pastaExportacao && !DirExportacaoGlobal.isEmpty())
        caminho = juntaCaminho(DirExportacaoGlobal, nomePadrao);
    if (!QFileInfo(os::mapPath(caminho)).absoluteDir().exists())
        caminho = juntaCaminho(pastaExecutavel(), nomePadrao);
    if (Idioma == 2) {
        ui::FileDialogRequest r;
        r.save = true;
        r.title = html ? QStringLiteral("Exportación de Archivo HTML") : QStringLiteral("Exportación de Archivo XLS");
        r.filter = html ? QStringLiteral("Archivo HTML|*.html|Otros|*.*") : QStringLiteral("Archivo XLS|*.xls|Otros|*.*");
        r.defaultExt = html ? QStringLiteral("*.html") : QStringLiteral("*.xls");
        r.fileName = caminho;
        QString escolhido;
        if (ui::dialogs().fileDialog(r, escolhido))
            caminho = escolhido;
    }
    return caminho;
}

// ---------------------------------------------------------------------------
// Exports

void TcxDBGridPanelVKR::btnExcelClick()
{
    if (menuExcel_) {
        menuExcel_->popup(QCursor::pos());
        return;
    }
    ExportacaoPadrao();
}

void TcxDBGridPanelVKR::ExportacaoPadrao()
{
    if (!gradeAssociada())
        return;
    const QString nome = components::NomePadraoExportacao(components::TipoExportacao::Planilha, Idioma,
                                                          QDateTime::currentDateTime());
    protegido([&] {
        QString caminho = localizaArquivo(components::TipoExportacao::Planilha, nome, true);
        if (!permissao(kFuncaoExportar))
            return;
        TcxGridDBTableView* v = visaoTabela();
        if (!v)
            return;
        ui::GridWidget* w = v->gridWidget();
        const bool alturaAuto = w->cellAutoHeight();
        w->setCellAutoHeight(true);
        bool texto = false;
        try {
            const ui::GridSheet folha = w->model()->sheet(false);
            // The sheet as shown, header and group rows included, must fit.
            if (!ui::exportXlsFits(folha)) {
                ui::messageDialog(QStringLiteral("Quantidade de registros excede o limite de 65.536 para exportação em "
                                               "XLS. O arquivo de exportação será gerado em CSV."),
                                mtWarning, {mbOK});
                caminho.replace(QRegularExpression(QStringLiteral("\\.xls"), QRegularExpression::CaseInsensitiveOption),
                                QStringLiteral(".csv"));
                ui::ExportCsvOptions o;
                o.separator = u';';
                o.quote = u'"';
                o.quoteAll = true;
                ui::exportGridCsv(*w->model(), os::mapPath(caminho), false, o);
                texto = true;
            } else {
                ui::ExportXlsOptions o;
                o.sheetName = NomeAbaExcel;  // our writer names the sheet itself
                o.nativeTypes = FormatoNativo;
                ui::exportXls(folha, os::mapPath(caminho), o);
            }
        } catch (...) {
            w->setCellAutoHeight(alturaAuto);
            throw;
        }
        w->setCellAutoHeight(alturaAuto);
        if (!arquivoExiste(caminho))
            return;
        if (texto)
            ui::messageDialog(QStringLiteral("Arquivo [%1] gerado com sucesso!").arg(caminho.replace(QStringLiteral("\\\\"),
                                                                                                 QStringLiteral("\\"))),
                            mtInformation, {mbOK});
        else if (abreArquivo_)
            ui::exportOpenFile(caminho);
    });
    update();
}

void TcxDBGridPanelVKR::ExportacaoLinhaUnica()
{
    if (!gradeAssociada())
        return;
    const QString nome = components::NomePadraoExportacao(components::TipoExportacao::LinhaUnica, Idioma, {});
    protegido([&] {
        const QString caminho = localizaArquivo(components::TipoExportacao::LinhaUnica, nome, false);
        if (!permissao(kFuncaoExportar))
            return;
        QList<TcxGridDBTableView*> visoes;
        for (int i = 0; i < grid_->ViewCount(); ++i)
            if (auto* v = qobject_cast<TcxGridDBTableView*>(grid_->View(i)); v && dadosDaVisao(v))
                visoes << v;
        if (visoes.isEmpty())
            return;

        // One flat dataset with the fields of every view, each name once.
        TClientDataSet plano(QStringLiteral("cdsLinhaUnica"));
        QSet<QString> nomes;
        for (TcxGridDBTableView* v : visoes) {
            TClientDataSet* ds = dadosDaVisao(v);
            for (int f = 0; f < ds->FieldCount(); ++f) {
                const TField& campo = ds->Fields(f);
                if (nomes.contains(campo.FieldName.toUpper()))
                    continue;
                nomes.insert(campo.FieldName.toUpper());
                plano.FieldDefs.Add(campo.FieldName, campo.DataType(), campo.Size);
            }
        }
        plano.CreateDataSet();
        auto copia = [&](const TClientDataSet& de) {
            for (int f = 0; f < de.FieldCount(); ++f) {
                const TField& campo = de.Fields(f);
                plano.FieldByName(campo.FieldName).SetAsVariant(campo.AsVariant());
            }
        };

        TClientDataSet mestre;
        mestre.CloneCursor(*dadosDaVisao(visoes[0]), true);
        const QStringList chaves = visoes[0]->Level()->keyFields.join(u';').split(u';', Qt::SkipEmptyParts);
        for (mestre.First(); !mestre.Eof(); mestre.Next()) {
            bool algumDetalhe = false;
            QStringList condicoes;
            for (const QString& chave : chaves)
                condicoes << components::CondicaoFiltro(mestre.FieldByName(chave.trimmed()));
            for (int i = 1; i < visoes.size(); ++i) {
                TClientDataSet detalhe;
                detalhe.CloneCursor(*dadosDaVisao(visoes[i]), true);
                detalhe.SetFilter(condicoes.join(QStringLiteral(" AND ")));
                detalhe.SetFiltered(true);
                for (detalhe.First(); !detalhe.Eof(); detalhe.Next()) {
                    plano.Append();
                    copia(mestre);
                    copia(detalhe);
                    plano.Post();
                    algumDetalhe = true;
                }
            }
            if (!algumDetalhe) {
                plano.Append();
                copia(mestre);
                plano.Post();
            }
        }

        // A temporary grid over the flat rows with the views' columns.
        TDataSetTableModel fonte;
        fonte.SetDataSet(&plano);
        ui::GridModel temporaria;
        auto nivel = std::make_unique<ui::GridLevel>();
        nivel->name = QStringLiteral("vwLinhaUnica");
        nivel->source = &fonte;
        for (TcxGridDBTableView* v : visoes)
            for (const ui::GridColumn& c : v->Level()->columns) {
                ui::GridColumn col;
                col.fieldName = c.fieldName;
                col.caption = c.caption;
                col.visible = c.visible;
                col.width = c.width;
                col.displayFormat = c.displayFormat;
                col.kind = c.kind;
                nivel->columns << col;
            }
        temporaria.setRoot(std::move(nivel));
        temporaria.refresh();
        ui::ExportXlsOptions o;
        o.nativeTypes = FormatoNativo;
        ui::exportXls(temporaria.sheet(false), os::mapPath(caminho), o);
        fonte.SetDataSet(nullptr);
        if (arquivoExiste(caminho) && abreArquivo_)
            ui::exportOpenFile(caminho);
    });
}

void TcxDBGridPanelVKR::btnHTMLClick()
{
    protegido([&] {
        if (!permissao(kFuncaoExportar) || !gradeAssociada())
            return;
        const QString nome = components::NomePadraoExportacao(components::TipoExportacao::Html, Idioma, {});
        const QString caminho = localizaArquivo(components::TipoExportacao::Html, nome, true);
        TcxGridDBTableView* v = visaoTabela();
        if (!v)
            return;
        ui::exportHtml(v->gridWidget()->model()->sheet(false), os::mapPath(caminho));
        if (arquivoExiste(caminho) && abreArquivo_)
            ui::exportOpenFile(caminho);
    });
    update();
}

// ---------------------------------------------------------------------------
// Print

void TcxDBGridPanelVKR::btnImprimirClick()
{
    if (!permissao(kFuncaoImprimir))
        return;
    if (popUpImprimir_)
        popUpImprimir_->popup(QCursor::pos());
    else
        Imprimir();
}

void TcxDBGridPanelVKR::Imprimir()
{
    if (!gradeAssociada())
        return;
    TcxGridDBTableView* v = visaoTabela();
    if (!v)
        return;
    TdxGridReportLink* link = impressora_->AddLink(v->gridWidget());
    ui::PrintReportOptions& o = link->Options;
    const bool es = Idioma == 2;
    const bool logo = !LogoTipo.isEmpty();
    if (logo)
        o.logo = QImage::fromData(LogoTipo.toLatin1());
    o.orientation = RelOrientacao == PSPaisagem ? ui::PrintOrientation::Landscape : ui::PrintOrientation::Portrait;
    o.headerDistance = 2500;
    link->ReportTitle.clear();
    if (es) {
        o.headerLeft = {QStringLiteral("Empresa:  ") + DescEmpresa, QStringLiteral("Sucursal: ") + DescRevenda};
    } else {
        if (logo)
            o.headerLeft << QStringLiteral("[Image=0]");
        o.headerLeft << QStringLiteral("Empresa: ") + DescEmpresa << QStringLiteral("Revenda: ") + DescRevenda;
    }
    o.headerCenter = {QString(), QString(), TituloRelatorio};
    o.headerRight = {QStringLiteral("Página: [Página #]"),
                     (es ? QStringLiteral(" Fecha: ") : QStringLiteral("  Data: ")) + DateTimeToStr(Now())};
    o.footerRight = {NomeUsuario};
    o.footerOnEveryPage = false;
    o.fitToWidth = AjustarAPagina;
    o.shrinkToWidth = EncolherAPagina;
    o.oneGroupPerPage = ImprimirUmGrupoPorPagina;
    o.bandHeaders = ImprimirBandHeaders;
    o.groupFooters = ImprimirGroupFooters;
    o.columnHeaders = ImprimirHeaders;
    o.footers = ImprimirFooters;
    link->OptionsViewCaption = ImprimirCaption;
    link->OptionsViewFilterBar = ImprimirFilterBar;
    o.footNotes = TextoFootNotes;
    linkAtual_ = link;
    try {
        link->Preview(window());
    } catch (...) {
        linkAtual_ = nullptr;
        impressora_->DeleteLink(link);
        throw;
    }
    linkAtual_ = nullptr;
    impressora_->DeleteLink(link);
}
