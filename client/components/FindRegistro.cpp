#include "client/components/FindRegistro.h"

#include "client/components/cxDBGridVKR.h"
#include "client/session/SQLDataSet.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/VKRUtils.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include "platform/data/SqlIdentifier.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr char kFindDataSnap[] = "DATASNAP";
constexpr char kProvedorBuscaInativo[] = "dspBuscaInativo";
const QString kCampoSel = QStringLiteral("Sel");
const QString kColunaInativo = QStringLiteral("INATIVO_CONSULTAS");
constexpr int kLarguraForm = 411;
constexpr int kAlturaForm = 431;
constexpr int kAlturaProcura = 40;
constexpr int kLarguraCheck = 29;
constexpr int kDemoraBusca = 500;  // ms after the last key
constexpr int kLarguraMaximaColuna = 300;

// The statement in upper case except quoted literals, which keep their case
// ('a' must not come to find 'A').
QString maiusculaForaDeAspas(const QString& texto)
{
    QString out = texto;
    bool citado = false;
    for (QChar& c : out) {
        if (c == QLatin1Char('\''))
            citado = !citado;
        else if (!citado)
            c = c.toUpper();
    }
    return out;
}

// A table of the statement's FROM list and the name its columns go by.
struct TabelaConsulta {
    QString nome;
    QString alias;
};

// The tables of a FROM list as the filter reads them: "name alias" items
// separated by commas; a UNION's next select continues the list.
QList<TabelaConsulta> leTabelas(QString resto)
{
    QList<TabelaConsulta> tabelas;
    const auto ehBranco = [](const QString& s) { return s.trimmed().isEmpty(); };
    const auto aparaEsquerda = [](QString& s) {
        int i = 0;
        while (i < s.size() && s[i].isSpace())
            ++i;
        s.remove(0, i);
    };
    while (!ehBranco(resto) || resto.contains(QLatin1Char(','))) {
        const QString antes = resto;
        aparaEsquerda(resto);
        TabelaConsulta t;
        const int virgula = resto.indexOf(QLatin1Char(','));
        if (virgula >= 0) {
            const int branco = resto.indexOf(QLatin1Char(' '));
            if (branco < 0 || branco > virgula) {
                t.nome = resto.left(virgula).trimmed();
            } else {
                t.nome = resto.left(branco);
                t.alias = resto.mid(branco, virgula - branco).trimmed();
            }
            if (!t.nome.isEmpty())
                resto.remove(resto.indexOf(t.nome), t.nome.size());
            aparaEsquerda(resto);
            const int uniao = resto.indexOf(QStringLiteral("UNION"));
            const int primeiraVirgula = resto.indexOf(QLatin1Char(','));
            const int proximoFrom = uniao >= 0 ? resto.indexOf(QStringLiteral("FROM"), uniao) : -1;
            if (uniao >= 0 && primeiraVirgula > uniao && proximoFrom >= 0)
                resto = resto.mid(proximoFrom + 4);
            else
                resto = resto.mid(primeiraVirgula + 1);
        } else {
            const QString item = resto;
            const int branco = item.trimmed().isEmpty() ? -1 : item.indexOf(QLatin1Char(' '));
            if (branco >= 0) {
                t.alias = item.mid(branco).trimmed();
                t.nome = item.left(branco);
            } else {
                t.nome = item.trimmed();
            }
            resto.clear();
        }
        if (!t.nome.isEmpty())
            tabelas << t;
        if (resto == antes)
            break;
    }
    return tabelas;
}

// The catalogue question "has this table the column" per database kind; empty
// for a kind without one.
QString consultaColuna(const QString& banco, const QString& tabela)
{
    const QString t = tabela.trimmed();
    if (banco == QLatin1String("Firebird") || banco == QLatin1String("DevartInterBase"))
        return QStringLiteral(" select r.rdb$field_name nome_campo    from rdb$relation_fields r       join rdb$fields f "
                              "on f.rdb$field_name = r.rdb$field_source       join rdb$types t  on f.rdb$field_type = "
                              "t.rdb$type          where r.rdb$relation_name = ") +
               QuotedStr(t) + QStringLiteral(" and   t.rdb$field_name = 'RDB$FIELD_TYPE'                     ") +
               QStringLiteral(" and   r.rdb$field_name = ") + QuotedStr(kColunaInativo);
    if (banco == QLatin1String("ORACLE") || banco == QLatin1String("DevartOracle"))
        return QStringLiteral(" select column_name nome_campo    from user_tab_columns   where table_name =   ") +
               QuotedStr(t) + QStringLiteral("   and column_name = ") + QuotedStr(kColunaInativo);
    if (banco == QLatin1String("MSSQL") || banco == QLatin1String("SQLSERVER") ||
        banco == QLatin1String("DevartSQLServer"))
        return QStringLiteral(" select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where table_name = ") +
               QuotedStr(t) + QStringLiteral("   and table_schema = 'dbo' ") + QStringLiteral("   and column_name = ") +
               QuotedStr(kColunaInativo);
    return {};
}

}  // namespace

// ---- Pre-ticking ----------------------------------------------------------------------

void components::selecionaRegistros(TClientDataSet& dados, const QStringList& camposChave, QString& selecaoString,
                                    const QString& regSelecionados)
{
    QString texto = regSelecionados == QLatin1String("-1") ? selecaoString : regSelecionados;
    if (texto.isEmpty())
        return;
    if (texto.startsWith(QLatin1Char(',')))
        texto.remove(0, 1);
    if (texto.endsWith(QLatin1Char(',')))
        texto.chop(1);
    selecaoString = texto;
    QList<QStringList> chaves;
    for (QString chave : texto.split(QLatin1Char(','))) {
        chave.remove(QLatin1Char('"'));
        QStringList partes;
        for (QString parte : chave.trimmed().split(QLatin1Char('.'))) {
            parte.remove(QLatin1Char('"'));
            parte.remove(QLatin1Char('\''));
            partes << parte.trimmed();
        }
        chaves << partes;
    }
    QList<TField*> campos;
    for (const QString& nome : camposChave)
        campos << &dados.FieldByName(nome);
    TField& sel = dados.FieldByName(QStringLiteral("Sel"));
    dados.DisableControls();
    for (dados.First(); !dados.Eof(); dados.Next()) {
        for (const QStringList& partes : chaves) {
            bool igual = true;
            for (int i = 0; i < campos.size() && igual; ++i)
                igual = QString(campos[i]->AsString()).remove(QLatin1Char('.')) == partes.value(i);
            if (igual) {
                dados.Edit();
                sel.SetAsBoolean(true);
                dados.Post();
                break;
            }
        }
    }
    dados.EnableControls();
    dados.First();
}

// ---- The form ---------------------------------------------------------------------

TfrmFindRegistro::TfrmFindRegistro(QWidget* parent)
    : ui::Form(parent),
      cdsConsRegistro(std::make_unique<TClientDataSet>(QStringLiteral("cdsConsRegistro"))),
      sdsBuscaInativo(std::make_unique<TSQLDataSet>(QStringLiteral("sdsBuscaInativo"))),
      cdsBuscaInativo(std::make_unique<TClientDataSet>(QStringLiteral("cdsBuscaInativo")))
{
    setObjectName(QStringLiteral("frmFindRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(kLarguraForm, kAlturaForm);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    setFont(fonte);
    sdsBuscaInativo->NoMetadata = true;
    cdsBuscaInativo->ProviderName = QLatin1String(kProvedorBuscaInativo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlEsquerdo = new QWidget(this);
    pnlEsquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
    auto* esquerdo = new QVBoxLayout(pnlEsquerdo);
    esquerdo->setContentsMargins(0, 0, 0, 0);
    pnlConsulta = new QWidget(pnlEsquerdo);
    pnlConsulta->setObjectName(QStringLiteral("pnlConsulta"));
    esquerdo->addWidget(pnlConsulta);
    auto* consulta = new QVBoxLayout(pnlConsulta);
    consulta->setContentsMargins(0, 0, 0, 0);
    cxdbgrdvkrConsulta = new TcxDBGridVKR(pnlConsulta);
    cxdbgrdvkrConsulta->setObjectName(QStringLiteral("cxdbgrdvkrConsulta"));
    // User 0 and counter 0: no saved layout applies to the lookups.
    cxdbgrdvkrConsulta->SetUsuario(0);
    cxdbgrdvkrConsulta->SetContador(0);
    cxdbgrdvkrConsulta->SetIdioma(1);
    cxdbgrdvkrConsulta->RestauraConfig = false;
    consulta->addWidget(cxdbgrdvkrConsulta);
    layout->addWidget(pnlEsquerdo, 1);

    cxgrdbtblvwConsulta = cxdbgrdvkrConsulta->CreateTableView(QStringLiteral("cxgrdbtblvwConsulta"));
    ui::GridWidget* grade = cxgrdbtblvwConsulta->gridWidget();
    grade->setFindPanelVisible(true);
    grade->setFindDelay(kDemoraBusca);
    grade->setFilterRowVisible(false);
    grade->setRowIndicatorVisible(true);
    cxgrdbtblvwConsulta->SetGroupByBoxVisible(false);
    cxgrdbtblvwConsulta->Level()->editable = true;
    cxgrdbtblvwConsulta->Styles.Content = &cxdbgrdvkrConsulta->cxEstiloLinha;
    cxgrdbtblvwConsulta->Styles.ContentOdd = &cxdbgrdvkrConsulta->cxEstiloNormal;
    cxgrdbtblvwConsulta->Styles.Footer = &cxdbgrdvkrConsulta->cxEstiloTotalTitulo;
    cxgrdbtblvwConsulta->Styles.Group = &cxdbgrdvkrConsulta->cxEstiloGrupo;
    cxgrdbtblvwConsulta->Styles.Header = &cxdbgrdvkrConsulta->cxEstiloTitulo;
    cxgrdbtblvwConsulta->applyStyles();

    barMsg = new QStatusBar(this);
    barMsg->setObjectName(QStringLiteral("barMsg"));
    barMsg->setSizeGripEnabled(false);
    layout->addWidget(barMsg);

    pnlProcura = new QWidget(this);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    pnlProcura->setFixedHeight(kAlturaProcura);
    auto* procura = new QHBoxLayout(pnlProcura);
    procura->setContentsMargins(4, 4, 4, 4);
    procura->addStretch(1);
    auto botao = [this, procura](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, pnlProcura);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        b->setAutoDefault(false);
        procura->addWidget(b);
        return b;
    };
    btnMarcaTodos = botao("btnMarcaTodos", QStringLiteral("&Todos"), QStringLiteral("Marca Todos os Itens"));
    btnNenhum = botao("btnNenhum", QStringLiteral("&Nenhum"), QStringLiteral("Desmarca Todos os Itens"));
    btnOk = botao("btnOk", QStringLiteral("OK"), QString());
    btnCancel = botao("btnCancel", QStringLiteral("Cancelar"), QString());
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    layout->addWidget(pnlProcura);

    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnMarcaTodosClick(); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnNenhumClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    dtsConsRegistro = new TDataSetTableModel(this);
    connect(dtsConsRegistro, &QAbstractItemModel::dataChanged, this,
            [this] { ui::guarded([this] { cxgrdbtblvwConsultaColumn1PropertiesChange(); }); });
    FormCreate();
}

TfrmFindRegistro::~TfrmFindRegistro()
{
    // The views let go of the dataset before it goes.
    dtsConsRegistro->SetDataSet(nullptr);
}

void TfrmFindRegistro::FormCreate()
{
    if (cdsConsRegistro->Active())
        cdsConsRegistro->Close();
    cdsConsRegistro->FieldDefs.Clear();
    ui::GridColumn columnCheck;
    columnCheck.fieldName = kCampoSel;
    columnCheck.caption = QStringLiteral("Sel.");
    columnCheck.width = kLarguraCheck;
    columnCheck.editor = ui::GridEditor::CheckBox;
    columnCheck.kind = ui::GridValueKind::Boolean;
    columnCheck.checkedValue = true;
    columnCheck.uncheckedValue = false;
    columnCheck.readOnly = false;
    cxgrdbtblvwConsulta->SetSource(dtsConsRegistro, {columnCheck});
    LstCampos = std::make_unique<QStringList>();
    LstCamposDetalhe = std::make_unique<QStringList>();
    LstNomeCol = std::make_unique<QStringList>();
    SelecaoMultipla = false;
    EscolhaSelecao = false;
    Tecnologia = QStringLiteral("CLIENTSERVER");
    BancoDados.clear();
    SelecaoString.clear();
    vIndice.clear();
}

void TfrmFindRegistro::CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL)
{
    if (SelecaoMultipla && !EscolhaSelecao && cdsConsRegistro->FieldDefs.IsEmpty())
        cdsConsRegistro->FieldDefs.Add(kCampoSel, ftBoolean);
    cdsConsRegistro->FieldDefs.Add(TNome, TTipo, TTamanho, false);
    if (!TCampoSQL.isEmpty() && LstCampos)
        LstCampos->append(TNome + QLatin1Char(';') + TCampoSQL);
    QList<ui::GridColumn>& colunas = cxgrdbtblvwConsulta->Level()->columns;
    for (int i = 0; i < colunas.size(); ++i)
        colunas[i].readOnly = !(i == 0 && SelecaoMultipla);
}

void TfrmFindRegistro::CriaCamposGrid(const QString& TituloCampo, int Index)
{
    if (TituloCampo.isEmpty())
        return;
    ui::GridColumn c;
    c.fieldName = RetiraAcentos(TituloCampo);
    c.caption = TituloCampo;
    QList<ui::GridColumn> colunas = cxgrdbtblvwConsulta->Level()->columns;
    colunas.insert(qBound(0, Index + 1, int(colunas.size())), c);
    cxgrdbtblvwConsulta->SetSource(dtsConsRegistro, colunas);
}

void TfrmFindRegistro::CriaDataSet()
{
    cdsConsRegistro->CreateDataSet();
    ListaCamposChave = std::make_unique<QStringList>();
    SelecaoString.clear();
}

void TfrmFindRegistro::FinalizaSelecao()
{
    cdsConsRegistro->Close();
    LstNomeCol.reset();
    LstCampos.reset();
    LstCamposDetalhe.reset();
}

void TfrmFindRegistro::CriaIndice(const QString& TIndice)
{
    cdsConsRegistro->IndexDefs.Clear();
    cdsConsRegistro->IndexDefs.Add(QStringLiteral("IDX_PRIMARIO"), TIndice, ixPrimary | ixUnique);
    if (!cdsConsRegistro->Active())
        CriaDataSet();
    cdsConsRegistro->SetIndexName(QStringLiteral("IDX_PRIMARIO"));
    vIndice = TIndice;
}

void TfrmFindRegistro::SelecionaRegistros(const QString& RegSelecionados)
{
    if (!ListaCamposChave)
        ListaCamposChave = std::make_unique<QStringList>();
    components::selecionaRegistros(*cdsConsRegistro, *ListaCamposChave, SelecaoString, RegSelecionados);
}

void TfrmFindRegistro::FormShow()
{
    QList<ui::GridColumn> colunas = cxgrdbtblvwConsulta->Level()->columns;
    if (!LstNomeCol)
        LstNomeCol = std::make_unique<QStringList>();
    LstNomeCol->clear();
    const QFontMetrics medidas(font());
    for (ui::GridColumn& c : colunas) {
        LstNomeCol->append(c.fieldName);
        if (c.fieldName == kCampoSel) {
            c.visible = SelecaoMultipla;
            continue;
        }
        // The field's display width (characters) and numeric format.
        if (TField* campo = cdsConsRegistro->FindField(c.fieldName)) {
            if (campo->DisplayWidth() > 0)
                c.width = qMin(kLarguraMaximaColuna, campo->DisplayWidth() * medidas.averageCharWidth() + 8);
            c.displayFormat = campo->DisplayFormat;
            if (!campo->DisplayFormat.isEmpty()) {
                // Masked columns are floating-point fields shown through their mask.
                c.kind = ui::GridValueKind::Float;
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            }
        }
    }
    // The grid reads the rows once they are all in (a run without the dialog
    // never builds its view).
    if (dtsConsRegistro->DataSet() != cdsConsRegistro.get() && cdsConsRegistro->Active())
        dtsConsRegistro->SetDataSet(cdsConsRegistro.get());
    cxgrdbtblvwConsulta->SetSource(dtsConsRegistro, colunas);
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    if (cdsConsRegistro->Active())
        cdsConsRegistro->First();
    cxgrdbtblvwConsulta->gridWidget()->setCurrentSourceRow(0);
}

QList<int> TfrmFindRegistro::registrosVisiveis() const
{
    ui::GridWidget* grade = cxgrdbtblvwConsulta->gridWidget();
    grade->applyPendingFind();
    const ui::GridModel* modelo = grade->model();
    QList<int> registros;
    for (int r = 0; r < modelo->displayRowCount(); ++r) {
        const int origem = modelo->sourceRowOfDisplay(r);
        if (origem >= 0)
            registros << origem + 1;
    }
    return registros;
}

void TfrmFindRegistro::marcaVisiveis(bool marca)
{
    TClientDataSet& cds = *cdsConsRegistro;
    if (!cds.Active())
        return;
    cds.CheckBrowseMode();
    TField& sel = cds.FieldByName(kCampoSel);
    ui::GridWidget* grade = cxgrdbtblvwConsulta->gridWidget();
    grade->applyPendingFind();
    const bool comBusca = !grade->model()->findText().isEmpty();
    const QList<int> registros = comBusca ? registrosVisiveis() : QList<int>();
    // The grid hears of the changes once, at the end.
    cds.DisableControls();
    auto marcaAtual = [&] {
        cds.Edit();
        sel.SetAsBoolean(marca);
        cds.Post();
    };
    if (comBusca) {
        for (int registro : registros) {
            cds.SetRecNo(registro);
            marcaAtual();
        }
    } else if (marca) {
        for (cds.Last(); !cds.Bof(); cds.Prior())
            marcaAtual();
    } else {
        for (cds.First(); !cds.Eof(); cds.Next())
            marcaAtual();
    }
    cds.First();
    cds.EnableControls();
}

void TfrmFindRegistro::btnMarcaTodosClick() { marcaVisiveis(true); }

void TfrmFindRegistro::btnNenhumClick() { marcaVisiveis(false); }

void TfrmFindRegistro::cxgrdbtblvwConsultaColumn1PropertiesChange()
{
    // A tick is stored before the cursor moves on.
    if (cdsConsRegistro->State() == dsEdit || cdsConsRegistro->State() == dsInsert)
        cdsConsRegistro->Post();
}

// ---- Inactive-record filter -------------------------------------------------------

TClientDataSet& TfrmFindRegistro::consultaAuxiliar(const QString& sql)
{
    if (Tecnologia == QLatin1String(kFindDataSnap)) {
        if (!RemoteServer)
            throw Exception(QStringLiteral("Conexão com o servidor de aplicação não informada."));
        if (!dspBuscaInativo_ || dspServidor_ != RemoteServer) {
            cdsBuscaInativo->Close();
            dspBuscaInativo_ = std::make_unique<TRemoteProvider>(*RemoteServer, QLatin1String(kProvedorBuscaInativo));
            dspServidor_ = RemoteServer;
        }
        cdsBuscaInativo->Provider = dspBuscaInativo_.get();
        cdsBuscaInativo->Close();
        cdsBuscaInativo->CommandText = sql;
        cdsBuscaInativo->Open();
        return *cdsBuscaInativo;
    }
    sdsBuscaInativo->Close();
    sdsBuscaInativo->CommandText = sql;
    sdsBuscaInativo->Open();
    return *sdsBuscaInativo;
}

bool TfrmFindRegistro::VerificaTipoTelaManutencao()
{
    if (Tecnologia == QLatin1String("MOBILE"))
        return false;
    TClientDataSet& ds =
        consultaAuxiliar(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ") + QString::number(MenuGlobal));
    const bool manutencao = !ds.IsEmpty() && ds.FieldByName(QStringLiteral("TIPO_TELA")).AsString() == QLatin1String("M");
    ds.Close();
    return manutencao;
}

QString TfrmFindRegistro::VerificaColunaInativo(const QString& pCommandText)
{
    if (!VerificaTipoTelaManutencao())
        return pCommandText;
    const QString texto = maiusculaForaDeAspas(pCommandText);
    const int onde = texto.indexOf(QStringLiteral("WHERE"));
    const int grupo = texto.indexOf(QStringLiteral("GROUP"));
    const int ordem = texto.indexOf(QStringLiteral("ORDER"));
    const int fim = grupo >= 0 ? grupo : ordem >= 0 ? ordem : int(texto.size());
    QString abertura;
    int corte;
    if (onde >= 0) {
        abertura = QStringLiteral(" AND ( ");
        corte = onde;
    } else {
        abertura = QStringLiteral("WHERE (");
        corte = fim;
    }
    const int de = texto.indexOf(QStringLiteral("FROM"));
    QString lista;
    if (de >= 0 && corte > de + 4)
        lista = texto.mid(de + 4, corte - de - 4);
    int inicio = 0;
    while (inicio < lista.size() && lista[inicio].isSpace())
        ++inicio;
    lista.remove(0, inicio);

    QString banco = BancoDados;
    if (banco.isEmpty() && sdsBuscaInativo->SQLConnection())
        banco = sdsBuscaInativo->SQLConnection()->DriverName;

    int condicoes = 0;
    for (const TabelaConsulta& t : leTabelas(lista)) {
        // Only a plain name reaches the catalogue question.
        if (!data::isSqlIdentifier(t.nome.trimmed()))
            continue;
        const QString pergunta = consultaColuna(banco, t.nome);
        if (pergunta.isEmpty())
            continue;
        TClientDataSet& ds = consultaAuxiliar(pergunta);
        const bool temColuna = !ds.IsEmpty();
        ds.Close();
        if (!temColuna)
            continue;
        if (condicoes > 0)
            abertura += QStringLiteral(" AND (");
        abertura += QStringLiteral("coalesce(") + (t.alias.isEmpty() ? t.nome : t.alias) +
                    QStringLiteral(".INATIVO_CONSULTAS,'N') <> 'S') ");
        ++condicoes;
    }
    if (condicoes == 0)
        return texto;
    return texto.left(fim) + QLatin1Char(' ') + abertura + texto.mid(fim);
}
