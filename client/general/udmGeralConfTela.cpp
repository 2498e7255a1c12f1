// The screen configurations of export periods: what a "G" save records of a
// screen (its controls as one configuration text, each grid's records as
// JSON, the changes since the period's previous save in words), bringing a
// screen back to it, and the configuration file.
#include "client/general/udmGeral.h"

#include "client/components/DBGridVKR.h"
#include "client/components/TextoConfiguracao.h"
#include "client/components/cxDBGridVKR.h"
#include "client/general/GravacaoPeriodo.h"
#include "client/general/TelaAguarde.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uObjetoJson.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <nlohmann/json.hpp>

using components::TipoConfiguracao;

namespace {

// TIPO of the single row that holds the values of the screen's controls as one text; its CAMPO is
// empty.
const QString kConfTexto = QStringLiteral("T");
// TIPO of a grid's row: CAMPO is the dataset's name and CONFIGURACAO its records as JSON.
const QString kConfRegistros = QStringLiteral("C");
// The file's name for the row whose CAMPO is empty, since a "name=value" line needs a name.
const QString kLinhaComponentes = QStringLiteral("Components");
// Stands for a line break inside a value of the file, so that each row stays on one line.
const QString kQuebraArquivo = QStringLiteral("$|#");

// Owns what RetornaDataset hands back; a refused query raises its refusal in
// the user's words.
std::unique_ptr<TClientDataSet> consultaConf(TdmConexao& con, const QString& sql, const QString& tabela = {})
{
    // The pointer goes to its owner before the result is tested, so a dataset handed back along
    // with a refusal is freed when the exception leaves.
    TClientDataSet* ds = nullptr;
    const bool ok = con.RetornaDataset(ds, sql, tabela);
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok)
        throw Exception(data::queryRefusalMessage(con.GetMensagemErro()));
    return dono;
}

// The dataset a grid or grid view shows (nullptr for anything else).
TClientDataSet* dataSetDaGrade(QObject* c)
{
    if (auto* g = qobject_cast<TDBGrid*>(c))
        return g->DataSource() ? g->DataSource()->DataSet() : nullptr;
    if (auto* g = qobject_cast<TDBGridVKR*>(c))
        return g->DataSource() ? g->DataSource()->DataSet() : nullptr;
    // A grid view reaches its dataset through its level, and only when the level's source is a
    // dataset model; a view without a level gives null.
    if (auto* v = qobject_cast<TcxGridDBTableView*>(c))
        if (auto* modelo = dynamic_cast<TDataSetTableModel*>(v->Level() ? v->Level()->source : nullptr))
            return modelo->DataSet();
    return nullptr;
}

// The screen's datasets are reached through its data sources: each data
// source stands for its dataset (under the dataset's name) and for itself.
TDataSource* fonteDaTela(QObject* c)
{
    // A data source with no dataset counts as none, which lets the callers use DataSet() without
    // testing it.
    auto* fonte = qobject_cast<TDataSource*>(c);
    return fonte && fonte->DataSet() ? fonte : nullptr;
}

void carregaJson(TClientDataSet& ds, const QString& json)
{
    // Every way out has to enable the controls again, the failing one included; otherwise the
    // screen would stop following the dataset after one bad text.
    ds.DisableControls();
    try {
        utils::json::carregaRegistros(ds, json);
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

void carregaJsonIgnorandoErros(TClientDataSet& ds, const QString& json)
{
    // Lets a restore go on to the next component when one record set cannot be read. What the load
    // changed before it failed is not undone here.
    try {
        carregaJson(ds, json);
    } catch (const std::exception&) {
        // Errors are ignored here.
    }
}

// The label of a change: the help keyword, else the entry's name; a
// check-list item adds " Item: " and its text.
QString rotuloMudanca(QObject* c, const components::EntradaConfiguracao& e)
{
    // A negative item marks an entry of the control itself. With the help keyword Filtros, the
    // check-list item reading Ativos is labelled "Filtros Item: Ativos".
    const QString ajuda = ui::helpKeyword(c).trimmed();
    if (e.item < 0)
        return ajuda.isEmpty() ? e.chave : ajuda;
    // The cast relies on only check lists giving entries with an item index; an index past the end
    // gives an empty text.
    const QString item = static_cast<TCheckListBox*>(c)->itemTexts().value(e.item).trimmed();
    return (ajuda.isEmpty() ? c->objectName() : ajuda) + QStringLiteral(" Item: ") + item;
}

// Choices are stored as indexes. With the items Sim and Talvez, "1" gives Talvez, while "-1", "2"
// or a text that is no number gives an empty text.
QString itemEscolhido(const QStringList& itens, const QString& indice)
{
    bool ok = false;
    const int i = indice.toInt(&ok);
    return ok && i >= 0 && i < itens.size() ? itens.at(i) : QString();
}

// A stored value as a user reads it.
QString valorEmPalavras(QObject* c, const QString& valor)
{
    switch (components::tipoConfiguracao(c)) {
    case TipoConfiguracao::RadioGroup: return itemEscolhido(static_cast<TRadioGroup*>(c)->items(), valor);
    case TipoConfiguracao::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(c);
        QStringList itens;
        for (int i = 0; i < combo->count(); ++i)
            itens << combo->itemText(i);
        return itemEscolhido(itens, valor);
    }
    case TipoConfiguracao::CheckBox:
    // Only the exact text True counts as checked; anything else, an empty text included, reads as
    // Desmarcado.
    case TipoConfiguracao::CheckList: return valor == u"True" ? QStringLiteral("Marcado") : QStringLiteral("Desmarcado");
    default: return valor;
    }
}

// The "T" text and the "C" records of a movement's rows.
struct ConfiguracaoGravada {
    // Set by a row of any TIPO, so that a save without rows can be told from one that merely lacks
    // the "T" text.
    bool temLinhas = false;
    // Without a value when there is no "T" row, which is not the same as a "T" row with an empty
    // text.
    std::optional<QString> texto;
    std::map<QString, QString> registros;  // CAMPO -> JSON

    // Reads the dataset once from its first row and leaves it at the end. The first "T" row wins
    // and so does the first "C" row of each CAMPO, as try_emplace keeps what is already there.
    explicit ConfiguracaoGravada(TClientDataSet& linhas)
    {
        for (linhas.First(); !linhas.Eof(); linhas.Next()) {
            temLinhas = true;
            const QString tipo = linhas.FieldByName(QStringLiteral("TIPO")).AsString();
            const QString conf = linhas.FieldByName(QStringLiteral("CONFIGURACAO")).AsString();
            if (tipo == kConfTexto && !texto)
                texto = conf;
            else if (tipo == kConfRegistros)
                registros.try_emplace(linhas.FieldByName(QStringLiteral("CAMPO")).AsString(), conf);
        }
    }
    // The pointer leads into the map, so it is good only while this object lives. The name must
    // match in case.
    const QString* registrosDe(const QString& nome) const
    {
        const auto it = registros.find(nome);
        return it == registros.end() ? nullptr : &it->second;
    }
};

// The value of a "name=value" line of the file, as a string list's Values.
std::optional<QString> valorDaLinha(const QStringList& linhas, const QString& nome)
{
    // Cuts at the first equals sign, so a value may contain more of them: for A, the line A=B=C
    // gives B=C. Lines without one are passed over, and the first line with the name wins.
    for (const QString& linha : linhas) {
        const int igual = linha.indexOf(QLatin1Char('='));
        if (igual >= 0 && linha.left(igual).compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return std::nullopt;
}

QString paraArquivo(QString texto)
{
    // The pair has to be replaced before the single characters, or one CR LF would turn into two
    // marks. As it stands, a CR LF between a and b gives a$|#b.
    texto.replace(QStringLiteral("\r\n"), kQuebraArquivo);
    texto.replace(QLatin1Char('\n'), kQuebraArquivo);
    return texto.replace(QLatin1Char('\r'), kQuebraArquivo);
}

}  // namespace

double TdmGeral::proximoIdTabela(const QString& tabela)
{
    // Read as a whole number; empty (no rows) or anything else counts 0.
    bool ok = false;
    // The highest ID stored plus 1: 41 gives 42 and an empty table gives 1. The number is not
    // reserved, so a row must be written before the next one asks for its ID, or both would get
    // the same.
    const double maior = std::trunc(conexao().ExecutaSQLString(QStringLiteral("select max(ID) FROM ") + tabela).trimmed().toDouble(&ok));
    return (ok ? maior : 0) + 1;
}

// ---------------------------------------------------------------------------
// Saving

void TdmGeral::gravaConfiguracaoTela(double idPeriodo, double idMovimentacao, QObject* PForm)
{
    // The order of the steps matters: the previous text is read first, the new rows and the log
    // are written next, and the previous save's rows go last. It can therefore still be compared
    // while the new one is being written.
    TdmConexao& con = conexao();
    // IDs are given from 1 up, so these two queries bring no rows, only the columns for the rows
    // appended below.
    const auto conf = consultaConf(con, QStringLiteral("select * from GER_PERIODO_MOV_CONFTELA where ID < 0 "),
                                   QStringLiteral("GER_PERIODO_MOV_CONFTELA"));
    const auto log = consultaConf(con, QStringLiteral("select * from GER_PERIODO_MOV_LOG where ID < 0 "), QStringLiteral("GER_PERIODO_MOV_LOG"));
    // Has to run before the first insert, since the new "T" row would otherwise be a candidate
    // itself. The latest movement comes first, and only that row is used.
    const auto anterior = consultaConf(
        con, QStringLiteral(" select GPMC.CONFIGURACAO, GPMC.ID, GPMC.ID_PERIODO_MOVIMENTACAO  from GER_PERIODO_MOVIMENTACAO GPM,       "
                            "GER_PERIODO_MOV_CONFTELA GPMC  where   GPM.ID_PERIODO = ") +
                 FloatToStr(idPeriodo) +
                 QStringLiteral(" AND   GPM.ID = GPMC.ID_PERIODO_MOVIMENTACAO AND   GPMC.TIPO = 'T'   ORDER BY GPM.ID DESC "));
    QString textoAnterior;
    double movimentoAnterior = 0;
    // On a period's first save the text stays empty and the movement 0, so no change is logged and
    // the last step looks for the rows of movement 0.
    if (!anterior->IsEmpty()) {
        anterior->First();
        textoAnterior = anterior->FieldByName(QStringLiteral("CONFIGURACAO")).AsString();
        movimentoAnterior = anterior->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).AsFloat();
    }

    const auto insereConf = [&](const QString& tipo, const QString& campo, const QString& texto) {
        conf->Append();
        // Asked again for each row; this relies on gravaLinhaPeriodo having written the row before
        // it.
        conf->FieldByName(QStringLiteral("ID")).SetAsFloat(proximoIdTabela(QStringLiteral("GER_PERIODO_MOV_CONFTELA")));
        conf->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).SetAsFloat(idMovimentacao);
        conf->FieldByName(QStringLiteral("TIPO")).SetAsString(tipo);
        conf->FieldByName(QStringLiteral("CAMPO")).SetAsString(campo);
        // A Size of 0 is taken as no limit. With a Size of 4000, a text of 4001 characters raises
        // and ends the save at that row.
        TField& configuracao = conf->FieldByName(QStringLiteral("CONFIGURACAO"));
        // The column would cut a longer text and the restore would read a part of it.
        if (configuracao.Size > 0 && texto.size() > configuracao.Size)
            throw Exception(QStringLiteral("A configuração da tela (%1 caracteres) não cabe em GER_PERIODO_MOV_CONFTELA (%2).")
                                .arg(texto.size())
                                .arg(configuracao.Size));
        configuracao.SetAsString(texto);
        general::gravaLinhaPeriodo(con, *conf, QStringLiteral("GER_PERIODO_MOV_CONFTELA"));
    };
    const auto comparaComAnterior = [&](QObject* c, const components::EntradaConfiguracao& e) {
        // Without a previous text there is nothing to compare with, and no control is reported as
        // changed.
        if (textoAnterior.trimmed().isEmpty())
            return;
        // An entry the previous text does not have, such as that of a control added since, is not
        // logged as a change. Values are compared as stored, before they are put into words.
        const std::optional<QString> antes = components::valorDoNome(textoAnterior, e.chave);
        if (!antes || *antes == e.valor)
            return;
        // A check box that went from False to True is logged as Desmarcado in VALOR_ANTERIOR and
        // Marcado in VALOR_ATUAL.
        log->Append();
        log->FieldByName(QStringLiteral("ID")).SetAsFloat(proximoIdTabela(QStringLiteral("GER_PERIODO_MOV_LOG")));
        log->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).SetAsFloat(idMovimentacao);
        log->FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("A"));
        log->FieldByName(QStringLiteral("CAMPO")).SetAsString(rotuloMudanca(c, e));
        log->FieldByName(QStringLiteral("VALOR_ANTERIOR")).SetAsString(valorEmPalavras(c, *antes));
        log->FieldByName(QStringLiteral("VALOR_ATUAL")).SetAsString(valorEmPalavras(c, e.valor));
        general::gravaLinhaPeriodo(con, *log, QStringLiteral("GER_PERIODO_MOV_LOG"));
    };

    QString texto;
    for (QObject* c : ui::components(PForm)) {
        for (const components::EntradaConfiguracao& e : components::entradasConfiguracao(c)) {
            // The text grows over the whole loop and is stored after it as one row, while changes
            // and grid records are written as each component is met.
            texto += components::textoEntrada(e.chave, e.valor);
            comparaComAnterior(c, e);
        }
        // Stored under the dataset's name and not the grid's, because the restore finds it through
        // the screen's data sources. Two grids over one dataset write two rows with the same
        // CAMPO, of which ConfiguracaoGravada keeps the first.
        if (TClientDataSet* ds = dataSetDaGrade(c))
            insereConf(kConfRegistros, ds->Name, utils::json::registrosDataSet(*ds));
    }
    // Written even if no control gave an entry: the next save finds this one through its "T" row.
    insereConf(kConfTexto, QString(), texto);

    // A period keeps the configuration of its latest save only.
    const auto velhas = consultaConf(con, QStringLiteral(" select GPMC.*  from GER_PERIODO_MOV_CONFTELA GPMC  where GPMC.ID_PERIODO_MOVIMENTACAO = ") +
                                              FloatToStr(movimentoAnterior),
                                     QStringLiteral("GER_PERIODO_MOV_CONFTELA"));
    velhas->First();
    // The loop ends only when the dataset is empty, so it depends on each call taking the current
    // row out of it.
    while (!velhas->IsEmpty())
        general::excluiLinhaPeriodo(con, *velhas, QStringLiteral("GER_PERIODO_MOV_CONFTELA"));
}

// ---------------------------------------------------------------------------
// Restoring

QString TdmGeral::CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                                         QObject* PForm)
{
    // Answers the name of the last control, dataset or data source handled, or an empty text when
    // there was nothing to restore. A refused query raises here, whereas CarregaConfTelaPeriodoExt
    // swallows it.
    TdmConexao& con = conexao();
    const QString banco = session().BancoDados();
    // Picks the "G" movement with the highest ID among the periods with these exact dates, leaving
    // out periods whose status is 'C'.
    const auto movimento = consultaConf(
        con, QStringLiteral("select GPV.ID ID_PERIODO_MOVIMENTACAO   from GER_PERIODO GP, GER_PERIODO_MOVIMENTACAO GPV  where GP.EMPRESA = ") +
                 QString::number(piEmpresa) + QStringLiteral(" and        GP.REVENDA = ") + QString::number(piRevenda) +
                 QStringLiteral(" and        GP.MENU =    ") + QString::number(piMenu) + QStringLiteral(" and        GP.DATA_INICIO = ") +
                 DataPSql(banco, pdDataInicio) + QStringLiteral(" and        GP.DATA_FIM =    ") + DataPSql(banco, pdDataFim) +
                 QStringLiteral(" and        GP.STATUS <> 'C' and        GP.ID = GPV.ID_PERIODO and        GPV.STATUS = 'G'         ORDER BY GPV.ID DESC "));
    if (movimento->IsEmpty())
        return QString();
    movimento->First();
    const auto linhas = consultaConf(con, QStringLiteral(" select * from GER_PERIODO_MOV_CONFTELA  where ID_PERIODO_MOVIMENTACAO = ") +
                                              movimento->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).AsString());
    const ConfiguracaoGravada gravada(*linhas);
    const QString texto = gravada.texto.value_or(QString());
    // Without a "T" text the grids' records are not loaded either, even if the movement has them.
    if (texto.isEmpty())
        return QString();

    QString resposta;
    for (QObject* c : ui::components(PForm)) {
        const QString nome = c->objectName();
        const TipoConfiguracao tipo = components::tipoConfiguracao(c);
        if (tipo == TipoConfiguracao::CheckList) {
            resposta = nome;
            // Each item has its own entry, found by the list's name and the item's position. An
            // item without an entry keeps its present check, unlike in ConfiguraComponente, which
            // clears it.
            auto* lista = static_cast<TCheckListBox*>(c);
            for (int i = 0; i < lista->itemTexts().size(); ++i)
                if (const auto v = components::valorDoNome(texto, components::chaveItem(nome, i)))
                    lista->setChecked(i, StrParaBoolean(*v));
        } else if (tipo != TipoConfiguracao::Nenhum) {
            resposta = nome;
            // Emptied before the lookup, so a list box with no entry in the text ends up empty,
            // while other controls without an entry keep their value.
            if (tipo == TipoConfiguracao::ListBox)
                ui::setValue(c, QStringList());
            if (const auto valor = components::valorDoNome(texto, nome)) {
                // A stored value that no longer converts is passed over for these two types; for
                // any other the error leaves the method, and the components after it are not
                // restored.
                const bool toleraErro = tipo == TipoConfiguracao::ComboBox || tipo == TipoConfiguracao::DatePicker;
                try {
                    components::defineValorConfiguracao(c, *valor);
                } catch (const EConvertError&) {
                    if (!toleraErro)
                        throw;
                }
            }
        } else if (TDataSource* fonte = fonteDaTela(c)) {
            // Records may be stored under the dataset's name or under the data source's. Both are
            // tried in this order, so when both exist the data source's are loaded last.
            TClientDataSet& ds = *fonte->DataSet();
            if (const QString* json = gravada.registrosDe(ds.Name)) {
                resposta = ds.Name;
                carregaJsonIgnorandoErros(ds, *json);
            }
            if (const QString* json = gravada.registrosDe(nome)) {
                resposta = nome;
                carregaJsonIgnorandoErros(ds, *json);
            }
        }
    }
    return resposta;
}

// Answers 0 when the period has no "G" movement; the callers take anything not above 0 as nothing
// to do.
double TdmGeral::movimentoConfiguracao(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni, TDateTime pdDataFim)
{
    const QString banco = session().BancoDados();
    // The column is called ID_PERIODO but carries GPV.ID, the movement's ID, which is what
    // GER_PERIODO_MOV_CONFTELA is searched by.
    const QString sql = QStringLiteral("SELECT GPV.ID ID_PERIODO                  ") + QStringLiteral("FROM GER_PERIODO GP,                     ") +
                        QStringLiteral("GER_PERIODO_MOVIMENTACAO GPV              ") + QStringLiteral("WHERE GP.EMPRESA     = ") +
                        QString::number(piEmpresa) + QStringLiteral("   AND GP.REVENDA     = ") + QString::number(piRevenda) +
                        QStringLiteral("   AND GP.MENU        = ") + QString::number(piMenu) +
                        QStringLiteral("   AND GP.DATA_INICIO = ") + DataPSql(banco, pdDataIni) +
                        QStringLiteral("   AND GP.DATA_FIM    = ") + DataPSql(banco, pdDataFim) +
                        QStringLiteral("   AND GP.STATUS <> 'C'                   ") + QStringLiteral("   AND GP.ID = GPV.ID_PERIODO             ") +
                        QStringLiteral("   AND GPV.STATUS = 'G'                   ") + QStringLiteral(" ORDER BY GPV.ID DESC ");
    TClientDataSet* ds = nullptr;
    const bool ok = conexao().RetornaDataset(ds, sql);
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok)
        throw Exception(QStringLiteral("Erro no SQL:") + sql);
    if (dono->IsEmpty())
        return 0;
    dono->First();
    return dono->FieldByName(QStringLiteral("ID_PERIODO")).AsFloat();
}

void TdmGeral::CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni, TDateTime pdDataFim,
                                         QObject* PForm)
{
    // Unlike CarregaConfTelaPeriodo, this passes an empty value on for a control the text does not
    // name, so a radio group goes back to its first option and a check box is cleared. An error
    // that gets this far ends the restore quietly, with the controls set so far left as they are.
    try {
        const double movimento = movimentoConfiguracao(piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
        if (movimento <= 0)
            return;
        const auto linhas = consultaConf(conexao(), QStringLiteral(" select * from GER_PERIODO_MOV_CONFTELA  where ID_PERIODO_MOVIMENTACAO = ") +
                                                        FloatToStr(movimento));
        const ConfiguracaoGravada gravada(*linhas);
        // A movement without rows leaves the screen as it is. One with rows but no "T" text goes
        // on, and its controls receive empty values.
        if (!gravada.temLinhas)
            return;
        for (QObject* c : ui::components(PForm)) {
            if (TDataSource* fonte = fonteDaTela(c)) {
                // The dataset under its own name, then the data source under its name.
                const QString* doDataSet = gravada.registrosDe(fonte->DataSet()->Name);
                if (doDataSet)
                    carregaJsonIgnorandoErros(*fonte->DataSet(), *doDataSet);
                const QString* daFonte = gravada.registrosDe(c->objectName());
                // With no records under the data source's own name the text is empty, and
                // ConfiguraComponente then loads nothing, so what the dataset got above remains.
                ConfiguraComponente(c, daFonte ? *daFonte : QString(), daFonte ? *daFonte : QString());
                continue;
            }
            QString valor, config;
            if (gravada.texto) {
                config = *gravada.texto;
                valor = LeValor(c->objectName(), config);
            }
            ConfiguraComponente(c, valor, config);
        }
    } catch (const std::exception&) {
        // Errors are ignored here.
    }
}

QString TdmGeral::LeValor(const QString& ComponentName, const QString& Config)
{
    // A missing name and an empty value both come back empty; CarregaConfTelaPeriodo has to tell
    // them apart and so calls valorDoNome itself.
    return components::valorDoNome(Config, ComponentName).value_or(QString());
}

void TdmGeral::ConfiguraComponente(QObject* Component, const QString& ValorComp, const QString& Config)
{
    // ValorComp is the component's own value; Config, the whole text, is read only for check
    // lists, which have one entry per item. Errors end here, so one bad value does not stop the
    // caller's loop over the other components.
    try {
        switch (components::tipoConfiguracao(Component)) {
        case TipoConfiguracao::RadioGroup:
            // An empty value selects the first option. A text that is no number raises before the
            // index is set, so the group keeps its selection.
            static_cast<TRadioGroup*>(Component)->setItemIndex(ValorComp.isEmpty() ? 0 : StrToInt(ValorComp));
            return;
        case TipoConfiguracao::CheckList: {
            auto* lista = static_cast<TCheckListBox*>(Component);
            // An item without an entry reads as empty and is therefore unchecked, like one stored
            // as False.
            for (int i = 0; i < lista->itemTexts().size(); ++i)
                lista->setChecked(i, LeValor(components::chaveItem(Component->objectName(), i), Config) == u"True");
            return;
        }
        case TipoConfiguracao::CheckBox: ui::setValue(Component, ValorComp == u"True"); return;
        case TipoConfiguracao::SpinEdit:
        case TipoConfiguracao::DatePicker:
            // An empty text holds no number or date to convert, so the control keeps the value it
            // has.
            if (!ValorComp.isEmpty())
                components::defineValorConfiguracao(Component, ValorComp);
            return;
        // The only case that goes on to the data source test below; the others return.
        case TipoConfiguracao::Nenhum: break;
        // The remaining types, combo and list boxes among them, are given the value even when it
        // is empty.
        default: components::defineValorConfiguracao(Component, ValorComp); return;
        }
        if (TDataSource* fonte = fonteDaTela(Component); fonte && !ValorComp.isEmpty())
            carregaJson(*fonte->DataSet(), ValorComp);
    } catch (const std::exception&) {
        // Errors are ignored here.
    }
}

// ---------------------------------------------------------------------------
// The configuration file

void TdmGeral::GravaConfig(const QString& Arquivo, int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataIni, TDateTime pdDataFim,
                           QObject* PForm, bool pExibeTela, bool pLimpaTabelas)
{
    general::TelaAguarde aguarde(pExibeTela, QStringLiteral("Aguarde, gerando o arquivo..."), QRect(100, 80, 300, 100), 14);
    // Stands outside the try, so a refused query here reaches the caller as an exception, while
    // later failures are shown in a message.
    const double movimento = movimentoConfiguracao(piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
    // With no saved movement no file is written and no row is deleted, whatever pLimpaTabelas
    // says.
    if (movimento <= 0)
        return;
    try {
        const auto linhas = consultaConf(conexao(), QStringLiteral("SELECT *                                  ") +
                                                        QStringLiteral("FROM GER_PERIODO_MOV_CONFTELA             ") +
                                                        QStringLiteral("WHERE ID_PERIODO_MOVIMENTACAO = ") + FloatToStr(movimento));
        // The heading is the screen's name in brackets; having no equals sign, it is passed over
        // when the file is read by name.
        QStringList arquivo{QLatin1Char('[') + PForm->objectName() + QLatin1Char(']')};
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const QString campo = linhas->FieldByName(QStringLiteral("CAMPO")).AsString();
            // The "T" row becomes Components=text and the row of a dataset cdsItens becomes
            // cdsItens=JSON. Breaks are replaced on both sides of the equals sign, because the
            // reader takes each line as one entry.
            arquivo << paraArquivo(campo.isEmpty() ? kLinhaComponentes : campo) + QLatin1Char('=') +
                           paraArquivo(linhas->FieldByName(QStringLiteral("CONFIGURACAO")).AsString());
            // Lets the waiting window repaint between rows. Other pending events run here too, so
            // code they trigger can execute in the middle of this loop.
            QApplication::processEvents();
        }
        // QSaveFile writes aside and puts the new file in place only at commit, so a failed write
        // leaves an earlier file under that name untouched.
        QSaveFile saida(Arquivo);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(ToWin1252(arquivo.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0 ||
            !saida.commit())
            throw Exception(data::fileNotWrittenMessage(Arquivo, saida.errorString()));
        // Reached only after the commit, so the rows are not deleted when the file could not be
        // written. The delete takes in every movement of the period, whatever its status, and not
        // just the one exported.
        if (pLimpaTabelas) {
            const QString banco = session().BancoDados();
            const QString sql =
                QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO in (select GPV.ID from GER_PERIODO GP, "
                               "GER_PERIODO_MOVIMENTACAO GPV where GP.EMPRESA = ") +
                QString::number(piEmpresa) + QStringLiteral(" and GP.REVENDA = ") + QString::number(piRevenda) +
                QStringLiteral(" and GP.MENU = ") + QString::number(piMenu) + QStringLiteral(" and GP.DATA_INICIO = ") +
                DataPSql(banco, pdDataIni) + QStringLiteral(" and GP.DATA_FIM = ") + DataPSql(banco, pdDataFim) +
                QStringLiteral(" and GP.ID = GPV.ID_PERIODO)");
            if (!conexao().ExecutaDML(sql))
                throw Exception(session::textoParaUsuario(conexao().GetMensagemErro()));
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // EAbort is caught above without a message, as it stands for a silent end; other failures
        // of the export are shown here and do not reach the caller.
        ShowMessage(e.Message);
    }
}

void TdmGeral::CarregaConfig(const QString& Arquivo, QObject* PForm, bool pExibeTela)
{
    general::TelaAguarde aguarde(pExibeTela, QStringLiteral("Aguarde, carregando o arquivo..."), QRect(80, 80, 340, 100), 16);
    try {
        QFile entrada(Arquivo);
        // A file that cannot be opened ends the load without a message and with the screen
        // unchanged.
        if (!entrada.open(QIODevice::ReadOnly))
            return;
        QString conteudo = FromWin1252(entrada.readAll());
        // Reduced to LF before the split, or each value would keep a CR at its end.
        conteudo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList linhas = conteudo.split(QLatin1Char('\n'));
        // The marks become line breaks again, so A=1$|#B=2 gives back two entries on two lines.
        // Without a Components line the text is empty, and the controls are given empty values.
        const QString config = valorDaLinha(linhas, kLinhaComponentes).value_or(QString()).replace(kQuebraArquivo, QStringLiteral("\r\n"));
        for (QObject* c : ui::components(PForm)) {
            if (TDataSource* fonte = fonteDaTela(c)) {
                // Same order as in CarregaConfTelaPeriodoExt: the records under the dataset's name
                // first, then those under the data source's, which prevail when both are there.
                if (const auto doDataSet = valorDaLinha(linhas, fonte->DataSet()->Name))
                    carregaJsonIgnorandoErros(*fonte->DataSet(), *doDataSet);
                ConfiguraComponente(c, valorDaLinha(linhas, c->objectName()).value_or(QString()), config);
                continue;
            }
            // The control's own entry is looked up in the text; the text goes along whole for the
            // check lists.
            ConfiguraComponente(c, LeValor(c->objectName(), config), config);
        }
    } catch (const std::exception&) {
        // Errors are ignored here.
    }
}
