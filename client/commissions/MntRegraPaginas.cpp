// The rule screen's kind pages: one page per rule kind with its parameter
// controls ("Parâmetros"), its bands and commission settings ("Tipos de
// Comissão") and, for vehicles, the cost-formula lines; the list pickers and
// the values that depend on others.
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/commissions/MntRegra.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"

using namespace commissions;

namespace {

// These masks go to SetMascaraEdicao. kMascaraPercentualFormula is also the display format of the
// grid's percentage column in buildFormulaCusteio, so a change here keeps the edit and the grid
// showing the same text for one value.
const QString kMascaraPercentualRegra = QStringLiteral("##0.00");
const QString kMascaraAnoRegra = QStringLiteral("###0");
const QString kMascaraPercentualFormula = QStringLiteral("###,##0.00");
// OUTROS has to stay last in both tax lists. impostoClickCheck takes the last item as OUTROS,
// while aplicaDependencias asks for fixed positions: 4 in this list and 5 in kImpostosServicos. A
// tax inserted before it would shift those positions, and the rate row would then follow the wrong
// tick.
const QStringList kImpostosPecas = {QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("ICMS"),
                                    QStringLiteral("IPI"), QStringLiteral("OUTROS")};
const QStringList kImpostosServicos = {QStringLiteral("PIS"),  QStringLiteral("COFINS"), QStringLiteral("ISSQN"),
                                       QStringLiteral("CSLL"), QStringLiteral("IRRF"),   QStringLiteral("OUTROS")};
// The two incidence lists are read in parallel by position: item 0, "Individual", is stored as
// "I", and item 1, "Depto/Equipe", as "D". Reorder or extend them together, or saved rules will
// show the wrong option.
const QStringList kIncidencia = {QStringLiteral("Individual"), QStringLiteral("Depto/Equipe")};
const QStringList kIncidenciaValores = {QStringLiteral("I"), QStringLiteral("D")};
// Number of band rows. Field names are built from the row number (FAIXA1_INI up to FAIXA6_FIM), so
// a higher count needs matching columns in the kind's dataset. It must also stay below ten,
// because ValidaPerOuValorComissaoPecasExit reads the band number as a single character.
constexpr int kFaixas = 6;
constexpr int kFaixasDSR = 5;

// The pickers of the list edits (the company/dealership and periodic-service
// pickers keep the caption the previous picker left).
SeletorLista seletor(const QString& caption, const QString& chaves, QList<QPair<QString, int>> colunas, const QString& comando,
                     bool aspas, int largura = 0)
{
    // Fills just the fields passed in. The others, such as multipla and descricao, keep the
    // defaults of SeletorLista; bselLinhaClick sets those two itself because it needs a single
    // choice with its description.
    SeletorLista s;
    s.caption = caption;
    s.chaves = chaves;
    s.colunas = std::move(colunas);
    s.comando = comando;
    s.aspas = aspas;
    s.largura = largura;
    return s;
}

// The picker is built on the first call and kept for the life of the program, so the returned
// reference stays valid. chaves names the key columns by their titles in colunas, and the titles
// stand in the same order as the columns of the SELECT; rename or move a title in both places.
const SeletorLista& seletorRevenda()
{
    static const SeletorLista s = seletor(QString(), QStringLiteral("Emp.;Rev."),
                                          {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Razão Social"), 35}},
                                          QStringLiteral("SELECT EMPRESA, REVENDA, NOME_FANTASIA FROM GER_REVENDA ORDER BY EMPRESA, REVENDA "), false);
    return s;
}

// The key has three parts here, since a department code is listed per company and dealership. The
// saved entries therefore carry company, dealership and code, not the code alone.
const SeletorLista& seletorDepartamento()
{
    static const SeletorLista s =
        seletor(QStringLiteral("Seleção de Departamentos"), QStringLiteral("Emp.;Rev.;Cód."),
                {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Cód."), 8}, {QStringLiteral("Descrição"), 35}},
                QStringLiteral("SELECT EMPRESA, REVENDA , DEPARTAMENTO, NOME FROM GER_DEPARTAMENTO ORDER BY EMPRESA, REVENDA , DEPARTAMENTO "),
                false);
    return s;
}

}  // namespace

// Active users with their group, users without a group included.
const SeletorLista& commissions::seletorUsuarios()
{
    // The key is the "Usuário" column, the user code, although the rows are sorted by login.
    // coalesce reads a null ATIVO as 'N', so a user whose flag was not filled in is left out of
    // the list. The outer join leaves "Grupo" empty for a user without a group.
    static const SeletorLista s = seletor(
        QStringLiteral("Seleção de Usuário"), QStringLiteral("Usuário"),
        {{QStringLiteral("Usuário"), 6}, {QStringLiteral("Login"), 15}, {QStringLiteral("Nome Usuário"), 40}, {QStringLiteral("Grupo"), 40}},
        QStringLiteral("SELECT USU.USUARIO, USU.LOGIN, USU.NOME, GRU.DES_GRUPO "
                       "  FROM GER_USUARIO USU LEFT OUTER JOIN GER_GRUPO GRU ON GRU.GRUPO = USU.GRUPO "
                       " WHERE coalesce(USU.ATIVO,'N') = 'S' "
                       " ORDER BY USU.LOGIN "),
        false, 650);
    return s;
}

namespace {

// Both pickers are static and differ just in the TIPO filter. The vehicle page uses "E" twice, for
// returns and for the purchase of used vehicles, and both fields then offer the same rows.
const SeletorLista& seletorTransacao(const QString& tipo)
{
    // Declared before the two pickers because their initialisers append the WHERE clause to it.
    static const QString base = QStringLiteral("SELECT TIPO_TRANSACAO, DES_TIPO_TRANSACAO FROM FAT_TIPO_TRANSACAO");
    static const SeletorLista saida = seletor(QStringLiteral("Seleção de Transação"), QStringLiteral("Cód."),
                                              {{QStringLiteral("Cód."), 8}, {QStringLiteral("Descrição"), 35}},
                                              base + QStringLiteral("  WHERE TIPO = 'S' "), true);
    static const SeletorLista entrada = seletor(QStringLiteral("Seleção de Transação"), QStringLiteral("Cód."),
                                                {{QStringLiteral("Cód."), 8}, {QStringLiteral("Descrição"), 35}},
                                                base + QStringLiteral("  WHERE TIPO = 'E' "), true);
    // Anything other than "S" falls to the incoming list, so a mistyped kind gives no error, just
    // the wrong transactions.
    return tipo == QStringLiteral("S") ? saida : entrada;
}

// Shared by the parts, workshop and Boqueta pages, though the column it fills differs: CATEGORIA
// on the parts page and CATEGORIA_PECA on the other two.
const SeletorLista& seletorCategoriaPeca()
{
    static const SeletorLista s =
        seletor(QStringLiteral("Seleção de Categoria de Peças"), QStringLiteral("Emp.;Cód."),
                {{QStringLiteral("Emp."), 6}, {QStringLiteral("Cód."), 8}, {QStringLiteral("Descrição"), 35}},
                QStringLiteral("SELECT EMPRESA, CATEGORIA, DES_CATEGORIA FROM PEC_CATEGORIA ORDER BY EMPRESA, CATEGORIA "), false);
    return s;
}

const SeletorLista& seletorCategoriaOS()
{
    static const SeletorLista s = seletor(
        QStringLiteral("Seleção de Categoria de O.S."), QStringLiteral("Emp.;Rev.;Cód."),
        {{QStringLiteral("Emp."), 6}, {QStringLiteral("Rev."), 6}, {QStringLiteral("Cód."), 8}, {QStringLiteral("Descrição"), 35}},
        QStringLiteral("SELECT EMPRESA, REVENDA, CATEGORIA_OS, DES_CATEGORIA FROM OFI_CATEGORIA_OS ORDER BY EMPRESA, REVENDA, CATEGORIA_OS "),
        false);
    return s;
}

}  // namespace

// Builds one kind page: its controls are registered by field so that the
// screen's handlers and the tests find them.
struct TfrmMntRegra::Construtor {
    // The first two members are filled by position in "Construtor c{*this, pgVeiculos}", so keep
    // them first and in this order. The object lives on the stack of one build method, while the
    // widgets and registrations it makes outlast it. Call subPagina before adding controls, since
    // sub and the column layouts are null until then, and fecha once the sub-page is complete.
    TfrmMntRegra& f;
    int pagina;
    QWidget* sub = nullptr;
    QVBoxLayout* esquerda = nullptr;
    QVBoxLayout* direita = nullptr;
    QGridLayout* listas = nullptr;
    int linhasLista = 0;

    // Several pages bind columns with the same name, such as EMPRESA_REVENDA, so the page's letter
    // goes into the object name to tell them apart. On a page whose letter is V, the prefix "edt"
    // and the field MODELO give "edtV_MODELO".
    QString nome(const QString& prefixo, const QString& campo) const
    {
        return prefixo + letraTipo(pagina) + QLatin1Char('_') + campo;
    }

    // A later call for the same field replaces the earlier caption. buildOficina uses this to put
    // longer captions over those that numero stored.
    void rotula(const QString& campo, const QString& rotulo) { f.FRotulos[pagina].insert(campo, rotulo.trimmed()); }

    void registra(const QString& campo, QWidget* w, bool entrada = true)
    {
        // FCampos finds a control by its field name, and FControles gathers the page's controls as
        // a group. A caller passes entrada as false for a control that takes no typing; lista does
        // so and adds the picker button to the group instead.
        f.FCampos[pagina].insert(campo, w);
        if (entrada)
            f.FControles[pagina] << w;
    }

    // Starts a sub-page with a column on the left and one on the right.
    void subPagina(QTabWidget* abas, const QString& titulo)
    {
        sub = new QWidget;
        // The name takes the first four characters of the title, so "Parâmetros" ends in "Parâ"
        // and "Tipos de Comissão" in "Tipo". Two sub-pages of one kind whose titles begin alike
        // would get the same object name.
        sub->setObjectName(nome(QStringLiteral("tst"), titulo.left(4)));
        abas->addTab(sub, titulo);
        auto* lay = new QHBoxLayout(sub);
        esquerda = new QVBoxLayout;
        direita = new QVBoxLayout;
        lay->addLayout(esquerda, 3);
        lay->addLayout(direita, 2);
        // Forgets the previous sub-page's picker grid. Without this, the next lista call would add
        // its row to a grid that sits on the other tab.
        listas = nullptr;
        linhasLista = 0;
    }

    void fecha()
    {
        // The stretch takes up the spare height so that the controls stay at the top of their
        // column. It has to come last: a control added afterwards would land below the gap.
        esquerda->addStretch();
        direita->addStretch();
    }

    // A read-only list edit with its picker button.
    void lista(const QString& rotulo, const QString& campo, const SeletorLista& s)
    {
        // The grid is created with the first list edit of a sub-page and enters the left column at
        // that point. Later calls add rows to the same grid, so the captions, edits and buttons
        // line up.
        if (!listas) {
            listas = new QGridLayout;
            esquerda->addLayout(listas);
        }
        auto* edit = new TDBEdit(sub);
        edit->setObjectName(nome(QStringLiteral("edt"), campo));
        edit->SetDataSource(f.dtsTipo[pagina]);
        edit->SetDataField(campo);
        // The text is a list of keys in the picker's own format, so it is not typed by hand. The
        // button is the way to change it: listaClick passes the current text to the picker and
        // writes the result back.
        edit->SetReadOnly(true);
        ui::showAsReadOnly(edit);
        auto* b = new QPushButton(QStringLiteral("..."), sub);
        b->setObjectName(nome(QStringLiteral("btn"), campo));
        b->setFixedWidth(26);
        listas->addWidget(new QLabel(rotulo, sub), linhasLista, 0);
        rotula(campo, rotulo);
        listas->addWidget(edit, linhasLista, 1);
        listas->addWidget(b, linhasLista, 2);
        ++linhasLista;
        registra(campo, edit, false);
        f.FControles[pagina] << b;
        f.FBotoes[pagina].insert(campo, b);
        // Stored by field name alone, while FBotoes, FCampos and FRotulos are kept per page. A
        // column that appears on several pages, such as EQUIPE_VENDEDORES, must therefore be given
        // the same picker on each of them, or the page built last decides for all.
        f.FSeletores.insert(campo, s);
        // The slot runs long after this builder is gone, so it captures the screen pointer, the
        // page number and a copy of the field name instead of this object. Having the screen as
        // the receiver also lets buildPecas remove the connection with disconnect(this).
        TfrmMntRegra* tela = &f;
        const int p = pagina;
        QObject::connect(b, &QPushButton::clicked, tela, [tela, p, campo] { ui::guarded([&] { tela->listaClick(p, campo); }); });
    }

    TDBCheckListBox* checks(const QString& rotulo, const QString& campo, const QStringList& itens, bool aDireita = true)
    {
        auto* grupo = new QGroupBox(rotulo, sub);
        auto* lay = new QVBoxLayout(grupo);
        lay->setContentsMargins(4, 4, 4, 4);
        auto* lista = new TDBCheckListBox(grupo);
        // The items are addressed by position elsewhere: the tax handlers look up a tick by its
        // index. Keep the order of itens when changing a list.
        lista->setObjectName(nome(QStringLiteral("ckl"), campo));
        lista->setItems(itens);
        lista->SetDataSource(f.dtsTipo[pagina]);
        lista->SetDataField(campo);
        // Allows about 18 pixels per item plus 6 for the frame, so the box does not grow into
        // empty space. Five taxes give 18 * 5 + 6 = 96 and the seven statuses of the scheduling
        // page give 132.
        lista->setMaximumHeight(18 * int(itens.size()) + 6);
        lay->addWidget(lista);
        (aDireita ? direita : esquerda)->addWidget(grupo);
        registra(campo, lista);
        rotula(campo, rotulo);
        // The box's caption is dimmed with the list, as a radio group's is.
        f.FControles[pagina] << grupo;
        return lista;
    }

    TDBRadioGroup* radio(const QString& rotulo, const QString& campo, const QStringList& itens, const QStringList& valores,
                         int colunas = 1)
    {
        auto* grupo = new TDBRadioGroup(rotulo, sub);
        grupo->setObjectName(nome(QStringLiteral("rdb"), campo));
        grupo->setItems(itens);
        // valores runs parallel to itens: picking item 1 of {"Vendedor", "Vendedor Agregado"} with
        // {"N", "A"} stores "A". Code that reads Value() compares with these codes and not with
        // the captions.
        grupo->Values = valores;
        grupo->setColumns(colunas);
        grupo->SetDataSource(f.dtsTipo[pagina]);
        grupo->SetDataField(campo);
        direita->addWidget(grupo);
        registra(campo, grupo);
        rotula(campo, rotulo);
        return grupo;
    }

    TDBCheckBox* caixa(const QString& rotulo, const QString& campo, bool aDireita = true)
    {
        auto* c = new TDBCheckBox(rotulo, sub);
        c->setObjectName(nome(QStringLiteral("ckb"), campo));
        // The column holds the letters "S" and "N", not a number or a boolean.
        c->ValueChecked = QStringLiteral("S");
        c->ValueUnchecked = QStringLiteral("N");
        c->SetDataSource(f.dtsTipo[pagina]);
        c->SetDataField(campo);
        (aDireita ? direita : esquerda)->addWidget(c);
        registra(campo, c);
        rotula(campo, rotulo);
        return c;
    }

    // A numeric edit on its own row; the row hides with the edit.
    TDBEditNumero* numero(const QString& rotulo, const QString& campo, const QString& mascara, QLayout* destino = nullptr,
                          QWidget* pai = nullptr)
    {
        // The edit gets a row widget of its own because the tax handlers hide the edit's
        // parentWidget(). This way the caption and the edit vanish together; an edit placed
        // straight on the sub-page would take the whole page with it.
        auto* linha = new QWidget(pai ? pai : sub);
        auto* lay = new QHBoxLayout(linha);
        lay->setContentsMargins(0, 0, 0, 0);
        QLabel* legenda = nullptr;
        if (!rotulo.isEmpty()) {
            rotula(campo, rotulo);
            legenda = new QLabel(rotulo, linha);
            legenda->setMinimumWidth(110);  // the edits of a column line up
            lay->addWidget(legenda);
        }
        auto* edit = novoNumero(campo, mascara, linha);
        if (legenda)
            ui::dimWithField(legenda, edit);
        lay->addWidget(edit);
        lay->addStretch();
        (destino ? destino : direita)->addWidget(linha);
        return edit;
    }

    // Creates, binds and registers the edit but stores no caption and places it in no layout. A
    // caller that uses it directly, as the bands and the year grid do, has to add it to a layout
    // and call rotula itself.
    TDBEditNumero* novoNumero(const QString& campo, const QString& mascara, QWidget* pai)
    {
        auto* edit = new TDBEditNumero(pai);
        edit->setObjectName(nome(QStringLiteral("edt"), campo));
        edit->SetMascaraEdicao(mascara);
        edit->SetDataSource(f.dtsTipo[pagina]);
        edit->SetDataField(campo);
        // Amounts and limits reach "999.999.999,00".
        edit->setFixedWidth(mascara == kMascaraValorRegra ? 112 : 90);
        // The width set just before is chosen by comparing the mask text: a field with
        // kMascaraValorRegra gets 112 pixels and any other mask 90. A new mask for large amounts
        // needs to be considered there too.
        registra(campo, edit);
        return edit;
    }

    // The bands: limits, then the result columns ("%1" stands for the band number).
    struct Resultado {
        // Template for one result column. In a real column campo holds the field name with "%1"
        // for the band number. An empty campo marks a separator, and then mascara carries the word
        // to show: {"", "", "Ou"} prints "Ou" between two edits.
        QString campo;
        QString rotulo;
        QString mascara;
    };
    // Grid columns 0 to 3 hold the band caption, the lower limit, the joining word and the upper
    // limit, and the results start at column 4. For vehicles that puts the percentage in 4, "Ou"
    // in 5 and the value in 6, with the stretch going to column 7. The field names built here must
    // exist in the page's dataset.
    QGroupBox* faixas(const QString& titulo, int quantas, const QString& ate, const QList<Resultado>& resultados)
    {
        auto* grupo = new QGroupBox(titulo, sub);
        grupo->setObjectName(nome(QStringLiteral("grp"), QStringLiteral("FAIXAS")));
        auto* grade = new QGridLayout(grupo);
        grade->setContentsMargins(4, 4, 4, 4);
        int col = 4;
        // Row 0 carries the headings. The column counter advances for a separator as well,
        // otherwise the headings after "Ou" would stand one column too far to the left.
        for (const Resultado& r : resultados) {
            if (!r.rotulo.isEmpty())
                grade->addWidget(new QLabel(r.rotulo, grupo), 0, col);
            ++col;
        }
        // Records the band layout for the rest of the screen. Names go into resultados with their
        // "%1" still in place, so whoever reads them has to fill in a number from 1 to quantas;
        // separators are skipped. The names are appended, so calling faixas twice for one page
        // would list both sets.
        FaixasTipo& registro = f.FFaixas[pagina];
        registro.quantas = quantas;
        for (const Resultado& r : resultados)
            if (!r.campo.isEmpty())
                registro.resultados << r.campo;
        for (int n = 1; n <= quantas; ++n) {
            const QString num = QString::number(n);
            const QString faixa = QStringLiteral("Faixa ") + num;
            grade->addWidget(new QLabel(faixa, grupo), n, 0);
            // The on-screen row has one caption for both limits, so fuller ones are registered per
            // field: FAIXA2_INI becomes "Faixa 2 - De" and FAIXA2_FIM "Faixa 2 - Até".
            rotula(QStringLiteral("FAIXA%1_INI").arg(n), faixa + QStringLiteral(" - De"));
            rotula(QStringLiteral("FAIXA%1_FIM").arg(n), faixa + QStringLiteral(" - Até"));
            grade->addWidget(novoNumero(QStringLiteral("FAIXA%1_INI").arg(n), kMascaraValorRegra, grupo), n, 1);
            grade->addWidget(new QLabel(ate, grupo), n, 2);
            grade->addWidget(novoNumero(QStringLiteral("FAIXA%1_FIM").arg(n), kMascaraValorRegra, grupo), n, 3);
            col = 4;
            for (const Resultado& r : resultados) {
                if (r.campo.isEmpty())
                    grade->addWidget(new QLabel(r.mascara, grupo), n, col);  // a word between two edits
                else {
                    // arg puts the band number where "%1" stands, which may be inside the name:
                    // "PER_FAIXA%1_AVISTA" gives PER_FAIXA3_AVISTA for band 3, and its registered
                    // caption becomes "Faixa 3 - % À Vista".
                    grade->addWidget(novoNumero(r.campo.arg(n), r.mascara, grupo), n, col);
                    rotula(r.campo.arg(n), faixa + QStringLiteral(" - ") + r.rotulo);
                }
                ++col;
            }
        }
        // The edits keep their width; what is left goes to the right.
        grade->setColumnStretch(4 + int(resultados.size()), 1);
        esquerda->addWidget(grupo);
        f.FControles[pagina] << grupo;
        return grupo;
    }
};

// Works in two passes. The loop first creates a data source, a tab and a hidden navigator for each
// kind; then the build methods fill the tabs. They read dtsTipo, tstTipo and pgcSubTipo, so none
// of them can run before the loop has ended. Afterwards the screen reaches the controls by page
// and field through the maps that Construtor filled.
void TfrmMntRegra::buildPaginas()
{
    // The kind pages scroll inside the record when the window is narrower
    // than they are: the header's fields and "Duplicar" stay in sight.
    auto* rolagem = new QScrollArea(pnlCentral);
    rolagem->setObjectName(QStringLiteral("scrTipoRegra"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    pgcTipoRegra = new QTabWidget;
    pgcTipoRegra->setObjectName(QStringLiteral("pgcTipoRegra"));
    rolagem->setWidget(pgcTipoRegra);
    // Has to follow setWidget, which turns the widget's background filling on; set any earlier,
    // this would be undone.
    pgcTipoRegra->setAutoFillBackground(false);
    rolagem->viewport()->setAutoFillBackground(false);
    layCentral->addWidget(rolagem, 1);
    // These tables are indexed by the pg constants, so their order must match those constants and
    // every table needs an entry for a new kind. The titles hold accents and are read as UTF-8,
    // while the object names are plain ASCII.
    static const char* const titulos[] = {"Veículos ", "Peças", "Oficina", "Boqueta", "Agendamento", "DSR"};
    static const char* const nomes[] = {"tstVeiculos", "tstPecas", "tstOficina", "tstBoqueta", "tstAgendamento", "tstDSR"};
    static const char* const fontes[] = {"dtsRegraVeiculo", "dtsRegraPeca", "dtsRegraOficina",
                                         "dtsRegraBoqueta", "dtsRegraAgendamento", "dtsRegraDSR"};
    static const char* const navegadores[] = {"navVeiculos", "navPecas", "navOficina", "navBoqueta", "navAgendamento", "navDSR"};
    for (int p = 0; p < kPaginasTipo; ++p) {
        dtsTipo[p] = new TDataSource(this);
        dtsTipo[p]->setObjectName(QString::fromLatin1(fontes[p]));
        tstTipo[p] = new QWidget;
        tstTipo[p]->setObjectName(QString::fromLatin1(nomes[p]));
        pgcTipoRegra->addTab(tstTipo[p], QString::fromUtf8(titulos[p]));
        auto* lay = new QVBoxLayout(tstTipo[p]);
        lay->setContentsMargins(2, 2, 2, 2);
        // DSR has nothing but its bands, so it gets no inner tabs and pgcSubTipo[pgDSR] is not
        // filled in here. Code that goes through pgcSubTipo has to leave that page out.
        if (p != pgDSR) {
            pgcSubTipo[p] = new QTabWidget(tstTipo[p]);
            // mid(3) drops the "tst" prefix: "tstVeiculos" becomes "pgcVeiculos".
            pgcSubTipo[p]->setObjectName(QStringLiteral("pgc") + QString::fromLatin1(nomes[p]).mid(3));
            lay->addWidget(pgcSubTipo[p], 1);
        }
        // Repeats the main navigator's actions on the kind's row; never shown.
        navTipo[p] = new utils::TDBNavigator(tstTipo[p]);
        navTipo[p]->setObjectName(QString::fromLatin1(navegadores[p]));
        navTipo[p]->SetDataSource(dtsTipo[p]);
        // The user does not see this navigator, so a delete passed on to the kind's row must not
        // bring up a question of its own.
        navTipo[p]->ConfirmDelete = false;
        navTipo[p]->setVisible(false);
        lay->addWidget(navTipo[p]);
    }
    // Needed before buildVeiculos, which ends by binding the cost-formula controls to this data
    // source.
    dtsFormulaCusteio = new TDataSource(this);
    dtsFormulaCusteio->setObjectName(QStringLiteral("dtsFormulaCusteio"));
    buildVeiculos();
    buildPecas();
    buildOficina();
    buildBoqueta();
    buildAgendamento();
    buildDSR();
}

// Fills the first tab with the filters that pick the sales and the second with bands and rates,
// then adds the cost-formula tab. The calls set the order on screen, because each control goes to
// the end of its column.
void TfrmMntRegra::buildVeiculos()
{
    Construtor c{*this, pgVeiculos};
    c.subPagina(pgcSubTipo[pgVeiculos], QStringLiteral("Parâmetros"));
    c.lista(QStringLiteral("Empresa/Revenda"), QStringLiteral("EMPRESA_REVENDA"), seletorRevenda());
    c.lista(QStringLiteral("Departamento"), QStringLiteral("DEPARTAMENTO"), seletorDepartamento());
    c.lista(QStringLiteral("Modelo"), QStringLiteral("MODELO"),
            seletor(QStringLiteral("Seleção de Modelos"), QStringLiteral("Emp.;Cód."),
                    {{QStringLiteral("Emp."), 6}, {QStringLiteral("Cód."), 21}, {QStringLiteral("Descrição"), 35}},
                    QStringLiteral("SELECT EMPRESA, MODELO, DES_MODELO FROM VEI_MODELO ORDER BY MODELO "), true));
    // The key names the vehicle column by its title.
    c.lista(QStringLiteral("Veículo"), QStringLiteral("VEICULO"),
            seletor(QStringLiteral("Seleção de Veículos"), QStringLiteral("Emp.;Veículo"),
                    {{QStringLiteral("Emp."), 6}, {QStringLiteral("Veículo"), 21}, {QStringLiteral("Situação"), 5}},
                    QStringLiteral("SELECT EMPRESA, VEICULO, SITUACAO FROM VEI_VEICULO"), true));
    c.lista(QStringLiteral("Equipe de Vendedores"), QStringLiteral("EQUIPE_VENDEDORES"), seletorUsuarios());
    c.lista(QStringLiteral("Transação Venda"), QStringLiteral("TRANSACAO_VENDA"), seletorTransacao(QStringLiteral("S")));
    c.lista(QStringLiteral("Transação Devolução"), QStringLiteral("TRANSACAO_DEVOLUCAO"), seletorTransacao(QStringLiteral("E")));
    c.lista(QStringLiteral("Transação Compra Usados"), QStringLiteral("TRANSACAO_COMPRA"), seletorTransacao(QStringLiteral("E")));
    // The years share row and column headings, so the edits come from novoNumero instead of
    // numero, which would give each a caption and a row of its own. For that reason their captions
    // are registered separately in the loop below, such as "Ano Modelo Inicial" for ANO_MOD_INI.
    auto* anos = new QGridLayout;
    c.esquerda->addLayout(anos);
    anos->addWidget(new QLabel(QStringLiteral("Inicial"), c.sub), 0, 1);
    anos->addWidget(new QLabel(QStringLiteral("Final"), c.sub), 0, 2);
    anos->addWidget(new QLabel(QStringLiteral("Ano Modelo"), c.sub), 1, 0);
    anos->addWidget(c.novoNumero(QStringLiteral("ANO_MOD_INI"), kMascaraAnoRegra, c.sub), 1, 1);
    anos->addWidget(c.novoNumero(QStringLiteral("ANO_MOD_FIM"), kMascaraAnoRegra, c.sub), 1, 2);
    anos->addWidget(new QLabel(QStringLiteral("Ano Fabricação"), c.sub), 2, 0);
    anos->addWidget(c.novoNumero(QStringLiteral("ANO_FAB_INI"), kMascaraAnoRegra, c.sub), 2, 1);
    anos->addWidget(c.novoNumero(QStringLiteral("ANO_FAB_FIM"), kMascaraAnoRegra, c.sub), 2, 2);
    anos->setColumnStretch(3, 1);
    for (auto [campo, rotulo] : {std::pair{"ANO_MOD_INI", "Ano Modelo Inicial"}, std::pair{"ANO_MOD_FIM", "Ano Modelo Final"},
                                 std::pair{"ANO_FAB_INI", "Ano Fabricação Inicial"},
                                 std::pair{"ANO_FAB_FIM", "Ano Fabricação Final"}})
        c.rotula(QString::fromLatin1(campo), QString::fromUtf8(rotulo));
    c.checks(QStringLiteral("Tipo Veículo"), QStringLiteral("NOVO_USADO"), {QStringLiteral("Novos"), QStringLiteral("Usados")});
    c.checks(QStringLiteral("Tipo Venda"), QStringLiteral("TIPO_VENDA"), {QStringLiteral("Normal"), QStringLiteral("Direta")});
    c.radio(QStringLiteral("Tipo Comissão"), QStringLiteral("TIPO_COMISSAO"),
            {QStringLiteral("Vendedor"), QStringLiteral("Vendedor Agregado")}, {QStringLiteral("N"), QStringLiteral("A")}, 2);
    c.radio(QStringLiteral("Data Seleção"), QStringLiteral("TIPO_DATA_SELECAO"),
            {QStringLiteral("Data da Venda"), QStringLiteral("Data da Entrega")}, {QStringLiteral("V"), QStringLiteral("E")}, 2);
    c.fecha();

    c.subPagina(pgcSubTipo[pgVeiculos], QStringLiteral("Tipos de Comissão"));
    // The box is kept in a member because aplicaDependencias disables the bands when "Aplicar
    // Sobre" is "Valor Pago".
    grpFaixasVeiculo = c.faixas(QStringLiteral("Faixas %"), kFaixas, QStringLiteral("Até"),
                                {{QStringLiteral("PER_FAIXA%1"), QStringLiteral("% Comissão"), kMascaraPercentualRegra},
                                 {QString(), QString(), QStringLiteral("Ou")},
                                 {QStringLiteral("VAL_FAIXA%1"), QStringLiteral("Valor"), kMascaraValorRegra}});
    grpFaixasVeiculo->setObjectName(QStringLiteral("grpFaixasVeiculo"));
    c.numero(QStringLiteral("% Comissão Fixo"), QStringLiteral("PER_COMISSAO"), kMascaraPercentualRegra, c.esquerda);
    c.numero(QStringLiteral("Valor p/ Unidade"), QStringLiteral("VAL_COMISSAO"), kMascaraValorRegra, c.esquerda);
    // The codes belong to this page and its column. "% Desconto" is "S" here but "E" on the parts
    // page, so the value lists cannot be shared between the two.
    c.radio(QStringLiteral("Tipo Faixa"), QStringLiteral("TIPO_FAIXA"),
            {QStringLiteral("Valor Venda"), QStringLiteral("Quantidade Venda"), QStringLiteral("Valor Lucro"),
             QStringLiteral("% Lucro"), QStringLiteral("% Desconto")},
            {QStringLiteral("V"), QStringLiteral("Q"), QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("S")}, 2);
    c.radio(QStringLiteral("Tipo Cálculo"), QStringLiteral("TIPO_CALCULO"), {QStringLiteral("Total"), QStringLiteral("Veículo")},
            {QStringLiteral("T"), QStringLiteral("V")}, 2);
    c.radio(QStringLiteral("Comissão Venda Direta"), QStringLiteral("COMISSAO_VENDA_DIRETA"),
            {QStringLiteral("Cadastro do veículo"), QStringLiteral("Percentual Informado")}, {QStringLiteral("V"), QStringLiteral("P")}, 2);
    c.radio(QStringLiteral("Tipo Lucro"), QStringLiteral("LUCRO_APLICAR_SOBRE"),
            {QStringLiteral("Lucro %"), QStringLiteral("Lucro Bruto"), QStringLiteral("Lucro Gerencial")},
            {QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("G")}, 3);
    c.radio(QStringLiteral("Incidência"), QStringLiteral("INCIDENCIA"), kIncidencia, kIncidenciaValores, 2);
    auto* aplicar = c.radio(QStringLiteral("Aplicar Sobre "), QStringLiteral("APLICAR_SOBRE"),
                            {QStringLiteral("Valor Venda"), QStringLiteral("Valor Pago"), QStringLiteral("Valor Lucro")},
                            {QStringLiteral("V"), QStringLiteral("P"), QStringLiteral("L")}, 3);
    // Replaces the object name that radio gave. Lookups through controle go by the field name, so
    // they still work.
    aplicar->setObjectName(QStringLiteral("rdbAplicarSobre"));
    // A new choice re-applies the locks at once, so the bands turn grey or come back while the
    // user is still editing.
    connect(aplicar, &TRadioGroup::itemIndexChanged, this,
            [this] { ui::guarded([this] { rdbAplicarSobrePropertiesEditValueChanged(); }); });
    c.fecha();
    // Comes after both subPagina calls so that the formula tab stands third.
    buildFormulaCusteio(tstTipo[pgVeiculos]);
}

// Follows the pattern of the vehicle page, with three additions: payment-condition pickers whose
// query is made at the click, a tax rate that shows with its tick, and bands in which a value and
// percentages replace each other.
void TfrmMntRegra::buildPecas()
{
    Construtor c{*this, pgPecas};
    c.subPagina(pgcSubTipo[pgPecas], QStringLiteral("Parâmetros"));
    c.lista(QStringLiteral("Empresa/Revenda"), QStringLiteral("EMPRESA_REVENDA"), seletorRevenda());
    c.lista(QStringLiteral("Departamento"), QStringLiteral("DEPARTAMENTO"), seletorDepartamento());
    c.lista(QStringLiteral("Grupo de Peças"), QStringLiteral("GRUPO"),
            seletor(QStringLiteral("Seleção de Grupos de Peças"), QStringLiteral("Marca;Grupo"),
                    {{QStringLiteral("Marca"), 8}, {QStringLiteral("Grupo"), 8}, {QStringLiteral("Descrição"), 40}},
                    QStringLiteral("SELECT MARCA, GRUPO, DES_GRUPO FROM PEC_GRUPO ORDER BY MARCA, GRUPO "), true));
    c.lista(QStringLiteral("Equipe de Vendedores"), QStringLiteral("EQUIPE_VENDEDORES"), seletorUsuarios());
    c.lista(QStringLiteral("Transação Venda"), QStringLiteral("TRANSACAO_VENDA"), seletorTransacao(QStringLiteral("S")));
    c.lista(QStringLiteral("Transação Devolução"), QStringLiteral("TRANSACAO_DEVOLUCAO"), seletorTransacao(QStringLiteral("E")));
    c.lista(QStringLiteral("Categoria de Peças"), QStringLiteral("CATEGORIA"), seletorCategoriaPeca());
    // comando is left empty on purpose. The query depends on the row's dealerships and on the
    // other condition list, so btnCondicaoPagamentoClick fills it in at each click.
    SeletorLista condicao;
    condicao.caption = QStringLiteral("Seleção de Condição de Pagamento");
    condicao.chaves = QStringLiteral("Empresa;Condição");
    condicao.colunas = {{QStringLiteral("Empresa"), 10}, {QStringLiteral("Condição"), 10}, {QStringLiteral("Descrição"), 30},
                        {QStringLiteral("Tipo Pagamento"), 50}};
    condicao.largura = 700;
    c.lista(QStringLiteral("Condições de Pagamento À Vista"), QStringLiteral("CONDICAO_AVISTA"), condicao);
    c.lista(QStringLiteral("Condições de Pagamento A Prazo"), QStringLiteral("CONDICAO_APRAZO"), condicao);
    // The payment-condition pickers leave out the other list's conditions.
    for (const QString& campo : {QStringLiteral("CONDICAO_AVISTA"), QStringLiteral("CONDICAO_APRAZO")}) {
        QPushButton* b = FBotoes[pgPecas].value(campo);
        // lista has already connected the button to listaClick with the screen as receiver.
        // Without this call one click would also run that handler, which opens the picker with the
        // stored, empty command.
        b->disconnect(this);
        b->setObjectName(campo == QStringLiteral("CONDICAO_AVISTA") ? QStringLiteral("btnCondicaoPagamento")
                                                                     : QStringLiteral("btnCondicaoPagamentoPrazo"));
        connect(b, &QPushButton::clicked, this, [this, campo] { ui::guarded([&] { btnCondicaoPagamentoClick(campo); }); });
    }
    c.caixa(QStringLiteral("Ignorar Vendas Internas"), QStringLiteral("IGNORAR_VENDAS_INTERNAS"), false);
    c.radio(QStringLiteral("Tipo Comissão"), QStringLiteral("TIPO_COMISSAO"),
            {QStringLiteral("Vendedor"), QStringLiteral("Vendedor Agregado")}, {QStringLiteral("N"), QStringLiteral("A")}, 2);
    c.radio(QStringLiteral("Tipo Venda"), QStringLiteral("TIPO_VENDA"),
            {QStringLiteral("Normal"), QStringLiteral("Promoção"), QStringLiteral("Todos")},
            {QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("T")}, 3);
    auto* venda = c.checks(QStringLiteral("Impostos Peças Venda"), QStringLiteral("IMPOSTOS_PECAS"), kImpostosPecas);
    venda->setObjectName(QStringLiteral("cklImpostoPeca"));
    auto* rentabilidade =
        c.checks(QStringLiteral("Impostos Peças Rentabilidade"), QStringLiteral("IMPOSTOS_PECAS_RENTABILIDADE"), kImpostosPecas);
    c.numero(QStringLiteral("% Imposto Outros"), QStringLiteral("PER_IMPOSTO_OUTROS"), kMascaraPercentualRegra);
    for (TDBCheckListBox* l : {venda, rentabilidade})
        connect(l, &TCheckListBox::clickCheck, this, [this] {
            ui::guarded([this] { impostoClickCheck(pgPecas, QStringLiteral("IMPOSTOS_PECAS"), QStringLiteral("PER_IMPOSTO_OUTROS")); });
        });
    c.fecha();

    c.subPagina(pgcSubTipo[pgPecas], QStringLiteral("Tipos de Comissão"));
    c.faixas(QStringLiteral("Faixas %"), kFaixas, QStringLiteral("a"),
             {{QStringLiteral("PER_FAIXA%1"), QStringLiteral("% Comissão"), kMascaraPercentualRegra},
              {QStringLiteral("VAL_FAIXA%1"), QStringLiteral("Valor"), kMascaraValorRegra},
              {QStringLiteral("PER_FAIXA%1_AVISTA"), QStringLiteral("% À Vista"), kMascaraPercentualRegra},
              {QStringLiteral("PER_FAIXA%1_APRAZO"), QStringLiteral("% A Prazo"), kMascaraPercentualRegra}});
    // A value and the percentages of a band exclude each other.
    for (int n = 1; n <= kFaixas; ++n)
        for (const QString& campo : {QStringLiteral("PER_FAIXA%1"), QStringLiteral("VAL_FAIXA%1"), QStringLiteral("PER_FAIXA%1_AVISTA"),
                                     QStringLiteral("PER_FAIXA%1_APRAZO")}) {
            // The cast holds because faixas registered these fields through novoNumero, so this
            // loop must stay after the faixas call and use the same name templates. It covers 6
            // bands with 4 edits each, 24 in total.
            auto* edit = static_cast<TDBEditNumero*>(controle(pgPecas, campo.arg(n)));
            // The edit is captured by value, since the loop variable is gone when focus leaves the
            // field. The handler learns the band and the kind of column from the edit's field
            // name.
            ui::setOnExit(edit, [this, edit](QWidget*) { ui::guarded([&] { ValidaPerOuValorComissaoPecasExit(edit); }); });
        }
    c.numero(QStringLiteral("% Comissão Fixo"), QStringLiteral("PER_COMISSAO"), kMascaraPercentualRegra, c.esquerda);
    // "Quantidade" is stored as "Q", the one code that enables TRATAR_TIPO_CALCULO_QTD in
    // aplicaDependencias. Changing the code here means changing the comparison there.
    auto* tipoFaixa = c.radio(QStringLiteral("Tipo Faixa"), QStringLiteral("TIPO_FAIXA"),
                              {QStringLiteral("Valor Venda"), QStringLiteral("Valor Rentabilidade"), QStringLiteral("% Rentabilidade"),
                               QStringLiteral("Valor Desconto"), QStringLiteral("Quantidade"), QStringLiteral("% Desconto")},
                              {QStringLiteral("V"), QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("Q"),
                               QStringLiteral("E")},
                              2);
    tipoFaixa->setObjectName(QStringLiteral("cxDBRadioGroup1"));
    connect(tipoFaixa, &TRadioGroup::itemIndexChanged, this,
            [this] { ui::guarded([this] { cxDBRadioGroup1PropertiesEditValueChanged(); }); });
    c.caixa(QStringLiteral("Considerar quantidade total de vendas das notas"), QStringLiteral("TRATAR_TIPO_CALCULO_QTD"));
    c.radio(QStringLiteral("Incidência"), QStringLiteral("INCIDENCIA"), kIncidencia, kIncidenciaValores, 2);
    c.radio(QStringLiteral("Aplicar Sobre"), QStringLiteral("APLICAR_SOBRE"),
            {QStringLiteral("Valor Venda"), QStringLiteral("Valor Rentabilidade")}, {QStringLiteral("V"), QStringLiteral("L")}, 2);
    c.radio(QStringLiteral("Tipo Cálculo"), QStringLiteral("TIPO_CALCULO"), {QStringLiteral("Total"), QStringLiteral("Item")},
            {QStringLiteral("T"), QStringLiteral("I")}, 2);
    c.fecha();
}

// The rates are split into parts, services and total throughout, in the bands as well as in the
// fixed percentages. Parts and services also have their own tax list, each with its own rate for
// OUTROS.
void TfrmMntRegra::buildOficina()
{
    Construtor c{*this, pgOficina};
    c.subPagina(pgcSubTipo[pgOficina], QStringLiteral("Parâmetros"));
    c.lista(QStringLiteral("Empresa/Revenda"), QStringLiteral("EMPRESA_REVENDA"), seletorRevenda());
    c.lista(QStringLiteral("Departamento"), QStringLiteral("DEPARTAMENTO"), seletorDepartamento());
    c.lista(QStringLiteral("Categoria de Serviço"), QStringLiteral("CATEGORIA_SERVICO"),
            seletor(QStringLiteral("Seleção de Categoria de Serviço"), QStringLiteral("Emp.;Cód."),
                    {{QStringLiteral("Emp."), 6}, {QStringLiteral("Cód."), 8}, {QStringLiteral("Descrição"), 35}},
                    QStringLiteral("SELECT EMPRESA, CATEGORIA_SERVICO, DES_CATEGORIA FROM OFI_CATEGORIA_SERVICO "
                                   "ORDER BY EMPRESA, CATEGORIA_SERVICO "),
                    false));
    c.lista(QStringLiteral("Categoria de O.S."), QStringLiteral("CATEGORIA_OS"), seletorCategoriaOS());
    c.lista(QStringLiteral("Equipe de Vendedores"), QStringLiteral("EQUIPE_VENDEDORES"), seletorUsuarios());
    c.lista(QStringLiteral("Categoria de Peças"), QStringLiteral("CATEGORIA_PECA"), seletorCategoriaPeca());
    // The position of each item counts. Boqueta has the same TIPO_OS field with the first four
    // items in the same order; "Franquia" is offered on this page alone.
    c.checks(QStringLiteral("Tipo Serviço"), QStringLiteral("TIPO_OS"),
             {QStringLiteral("Externo"), QStringLiteral("Interno"), QStringLiteral("Garantia"), QStringLiteral("Revisão"),
              QStringLiteral("Franquia")},
             false);
    c.caixa(QStringLiteral("Não subtrair o valor da franquia dos itens"), QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), false);
    c.checks(QStringLiteral("Considerar"), QStringLiteral("CONSIDERAR_PECA_SERVICO"), {QStringLiteral("Peças"), QStringLiteral("Serviços")});
    c.radio(QStringLiteral("Tipo Comissão"), QStringLiteral("TIPO_COMISSAO"),
            {QStringLiteral("Consultor"), QStringLiteral("Mecânico"), QStringLiteral("Agregado")},
            {QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("A")}, 3);
    auto* pecas = c.checks(QStringLiteral("Impostos Peças"), QStringLiteral("IMPOSTOS_PECAS"), kImpostosPecas);
    pecas->setObjectName(QStringLiteral("cklImpostoOPeca"));
    c.numero(QStringLiteral("% Imposto Outros Peças"), QStringLiteral("PER_IMPOSTO_OUTROS_PEC"), kMascaraPercentualRegra);
    auto* servicos = c.checks(QStringLiteral("Impostos Serviços"), QStringLiteral("IMPOSTOS_SERVICOS"), kImpostosServicos);
    servicos->setObjectName(QStringLiteral("cklImpostoServico"));
    c.numero(QStringLiteral("% Imposto Outros Serviços"), QStringLiteral("PER_IMPOSTO_OUTROS_SERV"), kMascaraPercentualRegra);
    // Each tax list is tied to its own rate field, so ticking OUTROS for services leaves the parts
    // rate as it is. The two field names passed must belong together, since the handler hides and
    // clears whichever rate it is given.
    connect(pecas, &TCheckListBox::clickCheck, this, [this] {
        ui::guarded([this] { impostoClickCheck(pgOficina, QStringLiteral("IMPOSTOS_PECAS"), QStringLiteral("PER_IMPOSTO_OUTROS_PEC")); });
    });
    connect(servicos, &TCheckListBox::clickCheck, this, [this] {
        ui::guarded(
            [this] { impostoClickCheck(pgOficina, QStringLiteral("IMPOSTOS_SERVICOS"), QStringLiteral("PER_IMPOSTO_OUTROS_SERV")); });
    });
    c.fecha();

    c.subPagina(pgcSubTipo[pgOficina], QStringLiteral("Tipos de Comissão"));
    c.faixas(QStringLiteral("Faixas %"), kFaixas, QStringLiteral("a"),
             {{QStringLiteral("PER_PECA_FAIXA%1"), QStringLiteral("% Peças"), kMascaraPercentualRegra},
              {QStringLiteral("PER_SERVICO_FAIXA%1"), QStringLiteral("% Serviços"), kMascaraValorRegra},
              {QStringLiteral("PER_TOTAL_FAIXA%1"), QStringLiteral("% Total"), kMascaraPercentualRegra}});
    auto* fixo = new QGroupBox(QStringLiteral("% Comissão Fixo"), c.sub);
    auto* layFixo = new QVBoxLayout(fixo);
    c.esquerda->addWidget(fixo);
    // The rows go into the box's layout, and the box is their parent. numero registers the bare
    // captions "Peças", "Serviços" and "Total"; the loop below then replaces them, so that
    // PER_COMISSAO_PECA reads "% Comissão Fixo Peças" away from its box.
    c.numero(QStringLiteral("Peças"), QStringLiteral("PER_COMISSAO_PECA"), kMascaraPercentualRegra, layFixo, fixo);
    c.numero(QStringLiteral("Serviços"), QStringLiteral("PER_COMISSAO_SERVICO"), kMascaraPercentualRegra, layFixo, fixo);
    c.numero(QStringLiteral("Total"), QStringLiteral("PER_COMISSAO_TOTAL"), kMascaraPercentualRegra, layFixo, fixo);
    // Named with their box, as they are read on the page.
    for (const char* campo : {"PER_COMISSAO_PECA", "PER_COMISSAO_SERVICO", "PER_COMISSAO_TOTAL"})
        c.rotula(QString::fromLatin1(campo), fixo->title() + u' ' + c.f.FRotulos[c.pagina].value(QString::fromLatin1(campo)));
    c.radio(QStringLiteral("Tipo Faixa"), QStringLiteral("TIPO_FAIXA"),
            {QStringLiteral("Valor Total"), QStringLiteral("Valor Serviços"), QStringLiteral("Valor Peças")},
            {QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("P")}, 3);
    // The items come in a different order from "Tipo Faixa" above: index 1 is services ("S") there
    // and parts ("P") here. Each group needs its own value list in its own order.
    c.radio(QStringLiteral("Aplicar Sobre"), QStringLiteral("APLICAR_SOBRE"),
            {QStringLiteral("Valor Total"), QStringLiteral("Valor Peças"), QStringLiteral("Valor Serviços")},
            {QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("S")}, 3);
    c.radio(QStringLiteral("Incidência"), QStringLiteral("INCIDENCIA"), kIncidencia, kIncidenciaValores, 2);
    c.fecha();
}

void TfrmMntRegra::buildBoqueta()
{
    Construtor c{*this, pgBoqueta};
    c.subPagina(pgcSubTipo[pgBoqueta], QStringLiteral("Parâmetros"));
    c.lista(QStringLiteral("Empresa/Revenda"), QStringLiteral("EMPRESA_REVENDA"), seletorRevenda());
    c.lista(QStringLiteral("Departamento"), QStringLiteral("DEPARTAMENTO"), seletorDepartamento());
    c.lista(QStringLiteral("Categoria de O.S."), QStringLiteral("CATEGORIA_OS"), seletorCategoriaOS());
    // Must follow the lista call that registers the edit. Only the object name changes; the field
    // is still found as CATEGORIA_OS.
    controle(pgBoqueta, QStringLiteral("CATEGORIA_OS"))->setObjectName(QStringLiteral("edtCatOSB"));
    c.lista(QStringLiteral("Equipe de Vendedores"), QStringLiteral("EQUIPE_VENDEDORES"), seletorUsuarios());
    c.lista(QStringLiteral("Categoria de Peças"), QStringLiteral("CATEGORIA_PECA"), seletorCategoriaPeca());
    c.checks(QStringLiteral("Tipo Serviço O.S."), QStringLiteral("TIPO_OS"),
             {QStringLiteral("Externo"), QStringLiteral("Interno"), QStringLiteral("Garantia"), QStringLiteral("Revisão")});
    c.caixa(QStringLiteral("Não subtrair o valor da franquia dos itens"), QStringLiteral("NAO_SUBTRAIR_FRANQUIA"));
    c.caixa(QStringLiteral("Considera desconto no valor da venda"), QStringLiteral("CONSIDERA_DESCONTO"));
    c.fecha();

    c.subPagina(pgcSubTipo[pgBoqueta], QStringLiteral("Tipos de Comissão"));
    // There is a single result column, the total percentage, and it uses the same PER_TOTAL_FAIXA
    // names as the workshop page. The two are kept apart by the page number under which they are
    // registered.
    c.faixas(QStringLiteral("Faixas %"), kFaixas, QStringLiteral("a"),
             {{QStringLiteral("PER_TOTAL_FAIXA%1"), QStringLiteral("% Total"), kMascaraPercentualRegra}});
    c.numero(QStringLiteral("% Comissão Fixo"), QStringLiteral("PER_COMISSAO_TOTAL"), kMascaraPercentualRegra);
    c.radio(QStringLiteral("Incidência"), QStringLiteral("INCIDENCIA"), kIncidencia, kIncidenciaValores, 2);
    c.fecha();
}

void TfrmMntRegra::buildAgendamento()
{
    Construtor c{*this, pgAgendamento};
    c.subPagina(pgcSubTipo[pgAgendamento], QStringLiteral("Parâmetros"));
    c.lista(QStringLiteral("Empresa/Revenda"), QStringLiteral("EMPRESA_REVENDA"), seletorRevenda());
    c.lista(QStringLiteral("Departamento"), QStringLiteral("DEPARTAMENTO"), seletorDepartamento());
    c.lista(QStringLiteral("Categoria de O.S."), QStringLiteral("CATEGORIA_OS"), seletorCategoriaOS());
    // The caption says operators, but the column and picker are those of the other pages. Captions
    // are kept per page, so the difference stays here.
    c.lista(QStringLiteral("Equipe de Operadores"), QStringLiteral("EQUIPE_VENDEDORES"), seletorUsuarios());
    c.lista(QStringLiteral("Serviços Períodicos"), QStringLiteral("TIPO_REVISAO_SERVICO"),
            seletor(QString(), QStringLiteral("Ser."), {{QStringLiteral("Ser."), 8}, {QStringLiteral("Descrição"), 45}},
                    QStringLiteral("SELECT TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO FROM OFI_REVISAO_SERVICO "
                                   "ORDER BY DES_REVISAO_SERVICO "),
                    false));
    c.checks(QStringLiteral("Status"), QStringLiteral("STATUS"),
             {QStringLiteral("Agendamento Efetivo"), QStringLiteral("Agendamento Não Efetivo"), QStringLiteral("Passante"),
              QStringLiteral("Não Compareceu"), QStringLiteral("Serviço Sem O.S."), QStringLiteral("Serviço Não Executado"),
              QStringLiteral("Orçamento Não Autorizado")});
    c.radio(QStringLiteral("Iniciativa"), QStringLiteral("INICIATIVA"),
            {QStringLiteral("Ativo"), QStringLiteral("Passivo"), QStringLiteral("Ambos")},
            {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("T")}, 3);
    c.radio(QStringLiteral("Data Seleção"), QStringLiteral("TIPO_DATA_SELECAO"),
            {QStringLiteral("Agendamento"), QStringLiteral("Contato"), QStringLiteral("Encerramento O.S."),
             QStringLiteral("Encerramento do Tipo de O.S.")},
            {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("O"), QStringLiteral("T")}, 2);
    c.fecha();

    c.subPagina(pgcSubTipo[pgAgendamento], QStringLiteral("Tipos de Comissão"));
    // The amount column is VALOR_FAIXA on this page, while vehicles and parts use VAL_FAIXA. Code
    // that handles bands should take the names from FFaixas instead of assuming one spelling.
    c.faixas(QStringLiteral("Faixas de Valor Venda ou Quantidade de Contatos  "), kFaixas, QStringLiteral("a"),
             {{QStringLiteral("PER_FAIXA%1"), QStringLiteral("% Comissão"), kMascaraPercentualRegra},
              {QString(), QString(), QStringLiteral("Ou")},
              {QStringLiteral("VALOR_FAIXA%1"), QStringLiteral("Valor"), kMascaraValorRegra}});
    c.radio(QStringLiteral("Tipo Faixa"), QStringLiteral("TIPO_FAIXA"), {QStringLiteral("Valor Venda"), QStringLiteral("Quantidade Contatos")},
            {QStringLiteral("V"), QStringLiteral("Q")}, 2);
    c.numero(QStringLiteral("% Comissão"), QStringLiteral("PER_COMISSAO"), kMascaraPercentualRegra);
    c.numero(QStringLiteral("Valor p/ Contato"), QStringLiteral("VAL_POR_CONTATO"), kMascaraValorRegra);
    c.radio(QStringLiteral("Incidência"), QStringLiteral("INCIDENCIA"), kIncidencia, kIncidenciaValores, 2);
    c.fecha();
}

// This page has no inner tabs, so the builder's members are set by hand instead of through
// subPagina, and the page widget itself serves as the sub-page. They must be set before faixas,
// which adds its box to the left column.
void TfrmMntRegra::buildDSR()
{
    Construtor c{*this, pgDSR};
    c.sub = tstTipo[pgDSR];
    c.esquerda = new QVBoxLayout;
    c.direita = new QVBoxLayout;
    // buildPaginas has already put the hidden navigator into this layout; position 0 places the
    // bands ahead of it. The cast relies on that method having given the page a QVBoxLayout.
    static_cast<QVBoxLayout*>(tstTipo[pgDSR]->layout())->insertLayout(0, c.esquerda);
    c.faixas(QStringLiteral("Faixas %"), kFaixasDSR, QStringLiteral("a"),
             {{QStringLiteral("PER_FAIXA%1"), QStringLiteral("%"), kMascaraPercentualRegra}});
    c.esquerda->addStretch();
}

// Lays the tab out as a grid: the navigator in row 0, line and percentage in row 1, the two option
// groups in row 2 and the list of lines below. These controls are bound to dtsFormulaCusteio and
// not to the vehicle row, so they have members of their own and are not in FCampos.
void TfrmMntRegra::buildFormulaCusteio(QWidget*)
{
    tstFormulaCusteio = new QWidget;
    tstFormulaCusteio->setObjectName(QStringLiteral("tstFormulaCusteio"));
    pgcSubTipo[pgVeiculos]->addTab(tstFormulaCusteio, QStringLiteral("Fórmula Custeio"));
    auto* lay = new QVBoxLayout(tstFormulaCusteio);
    auto* grupo = new QGroupBox(QStringLiteral("Fórmula de Custeio"), tstFormulaCusteio);
    grupo->setObjectName(QStringLiteral("grpFormulaCusteio"));
    lay->addWidget(grupo, 1);
    auto* g = new QGridLayout(grupo);
    dbNavFormulaCusteio = new utils::TDBNavigator(grupo);
    dbNavFormulaCusteio->setObjectName(QStringLiteral("dbNavFormulaCusteio"));
    dbNavFormulaCusteio->SetDataSource(dtsFormulaCusteio);
    dbNavFormulaCusteio->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh});
    g->addWidget(dbNavFormulaCusteio, 0, 0, 1, 4, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Linha "), grupo), 1, 0);
    auto* linha = new QHBoxLayout;
    edtLinhaFormula = new TDBEdit(grupo);
    edtLinhaFormula->setObjectName(QStringLiteral("edtLinhaFormula"));
    edtLinhaFormula->SetDataSource(dtsFormulaCusteio);
    // Shows the combined key that bselLinhaClick writes. The company, formula and line number are
    // also stored in fields of their own, which this edit does not update.
    edtLinhaFormula->SetDataField(QStringLiteral("CHAVE_FORMULA"));
    bselLinha = new QPushButton(QStringLiteral("..."), grupo);
    bselLinha->setObjectName(QStringLiteral("bselLinha"));
    bselLinha->setToolTip(QStringLiteral("Selecionar Linhas da Fomula de Custeio"));
    bselLinha->setFixedWidth(26);
    linha->addWidget(edtLinhaFormula);
    linha->addWidget(bselLinha);
    g->addLayout(linha, 1, 1);
    rdbTipoFormula = new TDBRadioGroup(QStringLiteral("Tipo Cálculo"), grupo);
    rdbTipoFormula->setObjectName(QStringLiteral("rdbTipoFormula"));
    rdbTipoFormula->setItems({QStringLiteral("Aplicar % sobre valor"), QStringLiteral("Usar o valor")});
    rdbTipoFormula->Values = {QStringLiteral("P"), QStringLiteral("V")};
    rdbTipoFormula->setColumns(2);
    rdbTipoFormula->SetDataSource(dtsFormulaCusteio);
    rdbTipoFormula->SetDataField(QStringLiteral("TIPO"));
    g->addWidget(rdbTipoFormula, 2, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("% Comissão"), grupo), 1, 2);
    edtPerComissaoFormula = new TDBEditNumero(grupo);
    edtPerComissaoFormula->setObjectName(QStringLiteral("edtPerComissaoFormula"));
    edtPerComissaoFormula->SetMascaraEdicao(kMascaraPercentualFormula);
    edtPerComissaoFormula->SetDataSource(dtsFormulaCusteio);
    edtPerComissaoFormula->SetDataField(QStringLiteral("PER_COMISSAO"));
    g->addWidget(edtPerComissaoFormula, 1, 3);
    rdbTipoValorFormula = new TDBRadioGroup(QStringLiteral("Tipo Valor"), grupo);
    rdbTipoValorFormula->setObjectName(QStringLiteral("rdbTipoValorFormula"));
    rdbTipoValorFormula->setItems({QStringLiteral("Valor Presente"), QStringLiteral("Valor Histórico")});
    rdbTipoValorFormula->Values = {QStringLiteral("P"), QStringLiteral("H")};
    rdbTipoValorFormula->setColumns(2);
    rdbTipoValorFormula->SetDataSource(dtsFormulaCusteio);
    rdbTipoValorFormula->SetDataField(QStringLiteral("TIPO_VALOR"));
    g->addWidget(rdbTipoValorFormula, 2, 2, 1, 2);
    grdFormulaCusteio = new TcxDBGridVKR(grupo);
    grdFormulaCusteio->setObjectName(QStringLiteral("grdFormulaCusteio"));
    grdFormulaCusteio->RestauraConfig = false;
    vwFormulaCusteio = grdFormulaCusteio->CreateTableView(QStringLiteral("vwFormulaCusteio"));
    // The list is for viewing and choosing a line; changes go through the edits above it and the
    // navigator, whose post is checked first.
    vwFormulaCusteio->Editing = false;
    g->addWidget(grdFormulaCusteio, 3, 0, 1, 4);
    g->setRowStretch(3, 1);
    g->setColumnStretch(1, 1);
    // Has no dataset yet. tstFormulaCusteioShow attaches it once the lines of the current rule are
    // open.
    modeloFormula_ = new TDataSetTableModel(this);
    auto col = [](const char* campo, const char* titulo, int largura) {
        return colunaGrade(QString::fromLatin1(campo), QString::fromUtf8(titulo), largura);
    };
    // The coded columns show their captions.
    ui::GridColumn tipo = col("TIPO", "Tipo", 140);
    tipo.editor = ui::GridEditor::Lookup;
    // Repeats the codes and captions of rdbTipoFormula so that the list reads like the edits.
    // Change both together.
    tipo.lookupItems = {{QStringLiteral("P"), QStringLiteral("Aplicar % sobre valor")}, {QStringLiteral("V"), QStringLiteral("Usar o valor")}};
    ui::GridColumn tipoValor = col("TIPO_VALOR", "Tipo Valor", 110);
    tipoValor.editor = ui::GridEditor::Lookup;
    // The same letter has another meaning here: "P" is "Valor Presente" in TIPO_VALOR but "Aplicar
    // % sobre valor" in TIPO. For that reason the two columns have separate lookups.
    tipoValor.lookupItems = {{QStringLiteral("P"), QStringLiteral("Valor Presente")}, {QStringLiteral("H"), QStringLiteral("Valor Histórico")}};
    // The percentage as its edit shows it ("3,00").
    ui::GridColumn percentual = col("PER_COMISSAO", "% Comissão", 80);
    percentual.kind = ui::GridValueKind::Float;
    percentual.displayFormat = kMascaraPercentualFormula;
    percentual.alignment = Qt::AlignRight | Qt::AlignVCenter;
    vwFormulaCusteio->SetSource(modeloFormula_, {col("FORMULA", "Fórmula", 70), col("LINHA_FORMULA", "Linha", 50),
                                                 col("DESCRICAO", "Descrição", 220), tipo, percentual, tipoValor});
    FControles[pgVeiculos] << grupo;
    // The hook runs ahead of the navigator's own action, which gives the check a chance to stop a
    // post by aborting.
    dbNavFormulaCusteio->BeforeAction = [this](TDBNavigator&, TNavigateBtn b) { dbNavFormulaCusteioBeforeAction(b); };
    connect(bselLinha, &QPushButton::clicked, this, [this] { ui::guarded([this] { bselLinhaClick(); }); });
    // The lines are loaded when their tab is opened, not with the rule, so a rule viewed without
    // this tab costs no query. The test compares the widget and not the index, so it still holds
    // if tabs are added or moved.
    connect(pgcSubTipo[pgVeiculos], &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcSubTipo[pgVeiculos]->widget(i) == tstFormulaCusteio)
            ui::guarded([this] { tstFormulaCusteioShow(); });
    });
}

// ---------------------------------------------------------------------------
// Pickers

bool TfrmMntRegra::escolhe(const SeletorLista& s, QString& selecionados)
{
    // selecionados works both ways: it brings in the current keys and takes out the chosen ones.
    // Callers write the text back only when the result is true, so on false the field or edit
    // keeps what it had.
    return escolheRegistros(*selecionaRegistros, s, selecionados);
}

// Puts the kind's row into edit mode if it is not being edited or inserted yet, then writes the
// one field. Nothing is posted here: the change stays pending in the dataset. A null value clears
// the field.
void TfrmMntRegra::escreveCampo(int pagina, const QString& campo, const QVariant& valor)
{
    TClientDataSet& ds = datasetTipo(pagina);
    if (ds.State() != dsEdit && ds.State() != dsInsert)
        ds.Edit();
    TField& f = ds.FieldByName(campo);
    if (valor.isNull())
        f.Clear();
    else
        f.SetAsVariant(valor);
}

// Common handler of the "..." buttons. The page picks the dataset and the field name picks the
// picker, the keys already stored are handed over, and the new list goes back through
// escreveCampo.
void TfrmMntRegra::listaClick(int pagina, const QString& campo)
{
    TClientDataSet& ds = datasetTipo(pagina);
    // With no open dataset there is no row to read from or write to, so the click does nothing.
    if (!ds.Active())
        return;
    QString selecionados = ds.FieldByName(campo).AsString();
    if (escolhe(FSeletores.value(campo), selecionados))
        escreveCampo(pagina, campo, selecionados);
}

QString TfrmMntRegra::comandoCondicaoPagamento(const QString& campo) const
{
    TClientDataSet& peca = dm_->cdsRegraPeca;
    const QString revendas = peca.FieldByName(QStringLiteral("EMPRESA_REVENDA")).AsString();
    // With no dealership chosen "1=1" keeps the WHERE clause valid, so the " and not ..." part can
    // follow in either case. With both lists empty the query ends up as "WHERE 1=1 order by
    // DES_CONDICAO" and offers every condition.
    QString condicao = revendas.trimmed().isEmpty()
                           ? QStringLiteral("1=1")
                           : MontaFiltroEmpresaRevenda(revendas, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 1);
    // A condition is cash or term, never both.
    const QString outra = peca.FieldByName(campo == QStringLiteral("CONDICAO_AVISTA") ? QStringLiteral("CONDICAO_APRAZO")
                                                                                       : QStringLiteral("CONDICAO_AVISTA"))
                              .AsString();
    // NOT applies to the whole filter only if MontaFiltroEmpresaRevenda returns it as one
    // bracketed condition; this line relies on that. For CONDICAO_AVISTA the conditions removed
    // are those already stored in CONDICAO_APRAZO, and the other way round.
    if (!outra.trimmed().isEmpty())
        condicao += QStringLiteral(" and not ") + MontaFiltroEmpresaRevenda(outra, QStringLiteral("EMPRESA"), QStringLiteral("CONDICAO"), 2);
    // The four columns come in the order of the titles given to condicao in buildPecas: company,
    // condition, description and payment type. Keep both in step.
    return QStringLiteral("SELECT DISTINCT EMPRESA, CONDICAO, DES_CONDICAO, "
                          "       decode(TIPO_PAGTO, 'A', 'Adiantamento', 'B', 'Adiantamento com Bloqueto', 'C', 'Cheque', "
                          "'D', 'Dinheiro', 'F', 'Faturamento', 'H', 'Adiantamento em Cheque', 'I', 'F/I', 'N', 'Financiar', "
                          "'O', 'Outros', 'P', 'Cheque Pré-datado', 'R', 'Adiantamento em cartão', 'T', 'Cartão', "
                          "'V', 'Veículo', 'Q', 'QR Zelt', 'TIPO_PAGTO') DES_TIPO_PAGTO "
                          "  FROM FAT_CONDICAO_PAGAMENTO "
                          " WHERE ") +
           condicao + QStringLiteral(" order by DES_CONDICAO ");
}

void TfrmMntRegra::btnCondicaoPagamentoClick(const QString& campo)
{
    TClientDataSet& ds = dm_->cdsRegraPeca;
    if (!ds.Active())
        return;
    // Works on a copy, so the stored picker keeps its empty command and the query is made afresh
    // from the row as it stands at each click.
    SeletorLista s = FSeletores.value(campo);
    s.comando = comandoCondicaoPagamento(campo);
    QString selecionados = ds.FieldByName(campo).AsString();
    if (escolhe(s, selecionados))
        escreveCampo(pgPecas, campo, selecionados);
}

// Chooses rule codes for the edtRegra box. The result goes into the edit's text and not into a
// dataset, so no record enters edit mode. A TIPO_REGRA outside the five listed in decode shows an
// empty "Tipo".
void TfrmMntRegra::SpeedButton61Click()
{
    SeletorLista s = seletor(QString(), QStringLiteral("Cód."),
                             {{QStringLiteral("Cód."), 6}, {QStringLiteral("Descrição"), 40}, {QStringLiteral("Tipo"), 40}},
                             QStringLiteral("select COD_REGRA, DES_REGRA, "
                                            "       decode(TIPO_REGRA, 'P', 'Peças', 'O', 'Oficina', 'V', 'Veículos', "
                                            "'B', 'Boqueta', 'A', 'Agendamento') TIPO "
                                            "  from MCC_REGRA order by COD_REGRA "),
                             false);
    QString selecionados = edtRegra->text();
    if (escolhe(s, selecionados))
        edtRegra->setText(selecionados);
}

// The kinds are a fixed list, so the query makes its rows from DUAL instead of reading a table.
// The column names come from the first SELECT of the union, and "order by 1" sorts by code: A, B,
// O, P, V. A new kind needs a line here and in the decode of SpeedButton61Click.
void TfrmMntRegra::SpeedButton2Click()
{
    SeletorLista s = seletor(QStringLiteral("Selecione os Tipos"), QStringLiteral("Tipo"),
                             {{QStringLiteral("Tipo"), 5}, {QStringLiteral("Descrição"), 40}},
                             QStringLiteral("select 'V' TIPO, 'VEÍCULOS' DESCRICAO from DUAL union all "
                                            "select 'P', 'PEÇAS' from DUAL union all "
                                            "select 'O', 'OFICINA' from DUAL union all "
                                            "select 'B', 'BOQUETA' from DUAL union all "
                                            "select 'A', 'AGENDAMENTO' from DUAL order by 1 "),
                             true);
    QString selecionados = edtTipoRegra->text();
    if (escolhe(s, selecionados))
        edtTipoRegra->setText(selecionados);
}

// ---------------------------------------------------------------------------
// Values that depend on others

void TfrmMntRegra::aplicaDependencias(int pagina)
{
    // Sets what is enabled or visible from the current values of other controls. It changes no
    // data, so it can run as often as needed. The enabling also depends on the rule being edited,
    // so that viewing a rule unlocks nothing; the tax rates, by contrast, show or hide in both
    // cases.
    const bool editando = dtsCadastro->Editing();
    // Gives false when the control is not a check list or has fewer items than asked for, so a
    // missing item hides the rate and does not fail.
    auto marcado = [&](const QString& campo, int item) {
        auto* l = qobject_cast<TCheckListBox*>(controle(pagina, campo));
        return l && item < l->count() && l->checked(item);
    };
    // Works on the parent because numero wraps caption and edit in one row widget. Do not use it
    // for band edits: their parent is the whole group box.
    auto mostra = [&](const QString& campo, bool visivel) {
        if (QWidget* w = controle(pagina, campo))
            w->parentWidget()->setVisible(visivel);
    };
    switch (pagina) {
    case pgVeiculos: {
        // "Valor Pago" leaves the bands as they are, unused.
        const bool valorPago = static_cast<TDBRadioGroup*>(controle(pgVeiculos, QStringLiteral("APLICAR_SOBRE")))->Value() == QStringLiteral("P");
        // While editing, "P" locks the bands and any other choice opens them; outside editing they
        // stay locked.
        grpFaixasVeiculo->setEnabled(editando && !valorPago);
        // The edits are set one by one as well, because in Qt a child that was disabled on its own
        // stays disabled when its group is enabled again.
        for (QWidget* w : grpFaixasVeiculo->findChildren<TDBEditNumero*>())
            w->setEnabled(editando && !valorPago);
        controle(pgVeiculos, QStringLiteral("TIPO_FAIXA"))->setEnabled(editando && !valorPago);
        break;
    }
    case pgPecas: {
        const bool quantidade = static_cast<TDBRadioGroup*>(controle(pgPecas, QStringLiteral("TIPO_FAIXA")))->Value() == QStringLiteral("Q");
        // The box has an effect on quantity bands only, so it opens with "Q" and is greyed for the
        // other band types. Its stored value is left alone.
        controle(pgPecas, QStringLiteral("TRATAR_TIPO_CALCULO_QTD"))->setEnabled(editando && quantidade);
        // Index 4 is OUTROS in kImpostosPecas; for services, on the workshop page, the index is 5
        // because that list has six taxes.
        mostra(QStringLiteral("PER_IMPOSTO_OUTROS"), marcado(QStringLiteral("IMPOSTOS_PECAS"), 4));
        break;
    }
    case pgOficina:
        mostra(QStringLiteral("PER_IMPOSTO_OUTROS_PEC"), marcado(QStringLiteral("IMPOSTOS_PECAS"), 4));
        mostra(QStringLiteral("PER_IMPOSTO_OUTROS_SERV"), marcado(QStringLiteral("IMPOSTOS_SERVICOS"), 5));
        break;
    default: break;
    }
}

void TfrmMntRegra::rdbAplicarSobrePropertiesEditValueChanged()
{
    aplicaDependencias(pgVeiculos);
}

void TfrmMntRegra::cxDBRadioGroup1PropertiesEditValueChanged()
{
    aplicaDependencias(pgPecas);
}

// Reacts to a tick in a tax list: the rate row follows the OUTROS item, and taking the tick away
// also sets the rate to zero. Both field names must be registered on the page, since the controls
// found are used without a null test.
void TfrmMntRegra::impostoClickCheck(int pagina, const QString& campoLista, const QString& campoTaxa)
{
    // While FMostrandoTipo is set, the ticks are not treated as the user's choice. Without this
    // test such a change could set a stored rate to zero.
    if (FMostrandoTipo)
        return;
    auto* lista = qobject_cast<TCheckListBox*>(controle(pagina, campoLista));
    // OUTROS is the last item: with five parts taxes this gives index 4, with six service taxes
    // index 5.
    const int outros = lista->count() - 1;
    const bool marcado = lista->checked(outros);
    controle(pagina, campoTaxa)->parentWidget()->setVisible(marcado);
    TClientDataSet& ds = datasetTipo(pagina);
    // Once the row is hidden the user can no longer see the rate, so it must not stay behind with
    // a value. This is done just while the row is being edited or inserted, as at other times the
    // field cannot be written.
    if (!marcado && (ds.State() == dsEdit || ds.State() == dsInsert)) {
        TField& taxa = ds.FieldByName(campoTaxa);
        // A null rate becomes 0 too, while a rate that is already 0 is not written again.
        if (taxa.IsNull() || taxa.AsFloat() != 0)
            taxa.SetAsFloat(0);
    }
}

// Runs when focus leaves a result edit of the parts bands. The column just left wins: an amount
// clears the three percentages of the same band, and any of the percentages clears the amount. The
// percentages do not clear each other.
void TfrmMntRegra::ValidaPerOuValorComissaoPecasExit(TDBEditNumero* edit)
{
    // An edit left empty decides nothing, so passing through a blank amount does not wipe the
    // percentages. A zero shown as text is not empty and does count as an entry.
    if (!edit || edit->text().trimmed().isEmpty())
        return;
    TClientDataSet& ds = dm_->cdsRegraPeca;
    if (ds.State() != dsEdit && ds.State() != dsInsert)
        return;
    // The name is enough to find the band: "PER_FAIXA" and "VAL_FAIXA" both have nine characters,
    // so position 9, counted from 0, is the digit. PER_FAIXA3_AVISTA gives "3".
    const QString campo = edit->DataField();
    // The band number is the tenth character of the column name.
    const QString n = campo.mid(9, 1);
    if (campo.startsWith(QStringLiteral("VAL_FAIXA"))) {
        for (const QString& limpa : {QStringLiteral("PER_FAIXA%1"), QStringLiteral("PER_FAIXA%1_AVISTA"), QStringLiteral("PER_FAIXA%1_APRAZO")})
            ds.FieldByName(limpa.arg(n)).Clear();
    } else {
        // Reached from PER_FAIXA, PER_FAIXA_AVISTA and PER_FAIXA_APRAZO alike, since the three
        // percentages may stand side by side in a band.
        ds.FieldByName(QStringLiteral("VAL_FAIXA") + n).Clear();
    }
}

// ---------------------------------------------------------------------------
// Cost-formula lines

void TfrmMntRegra::tstFormulaCusteioShow()
{
    // Loads the cost lines of the rule shown in cdsRegra each time the tab is opened. The dataset
    // is closed first, so that Open runs the query again with the new COD_REGRA instead of keeping
    // the lines of the rule seen before.
    TClientDataSet& linhas = dm_->cdsFormulaCusteio;
    ui::HourglassCursor ampulheta;
    linhas.Close();
    linhas.Params.ParamByName(QStringLiteral("COD_REGRA")).SetAsInteger(dm_->cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger());
    linhas.Open();
    modeloFormula_->SetDataSet(&linhas);
}

// Picks one formula line and copies it into the current record. The key goes in whole and also
// split into its parts, along with the description, so these fields agree after a choice.
void TfrmMntRegra::bselLinhaClick()
{
    TClientDataSet& linhas = dm_->cdsFormulaCusteio;
    if (!linhas.Active())
        return;
    SeletorLista s = seletor(QString(), QStringLiteral("Emp.;Fórmula;Linha"),
                             {{QStringLiteral("Emp."), 6}, {QStringLiteral("Fórmula"), 10}, {QStringLiteral("Linha"), 5},
                              {QStringLiteral("Descrição"), 40}},
                             QStringLiteral(" select EMPRESA, FORMULA , LINHA_FORMULA, DES_LINHA_FORMULA  from VEI_FORMULA_LINHA "
                                            " order by EMPRESA, FORMULA, LINHA_FORMULA "),
                             false);
    // A record stands for one formula line, so just one row may be chosen; several keys in the
    // text could not be split below.
    s.multipla = false;
    // Names, by its title, the column whose text is wanted. The last line of this method reads it
    // back from DescSelecionados.
    s.descricao = QStringLiteral("Descrição");
    QString chave = edtLinhaFormula->text();
    if (!escolhe(s, chave))
        return;
    // Choosing a line while browsing starts an edit of the current record. In insert or edit mode
    // the state is left as it is, so a new line stays an insert.
    if (linhas.State() == dsBrowse)
        linhas.Edit();
    linhas.FieldByName(QStringLiteral("CHAVE_FORMULA")).SetAsString(chave);
    linhas.FieldByName(QStringLiteral("EMPRESA_FORMULA")).SetAsInteger(ExtraiCampo(chave, 1, u'.').toInt());
    linhas.FieldByName(QStringLiteral("FORMULA")).SetAsString(ExtraiCampo(chave, 2, u'.'));
    linhas.FieldByName(QStringLiteral("LINHA_FORMULA")).SetAsInteger(ExtraiCampo(chave, 3, u'.').toInt());
    // Has to be read before another picker is opened, because selecionaRegistros is the one dialog
    // object that escolhe uses for all of them.
    linhas.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(selecionaRegistros->DescSelecionados);
}

// Checks the required fields before a post and lets the other buttons through untouched. All
// missing items are gathered into one message, so the user does not have to fix them one at a
// time.
void TfrmMntRegra::dbNavFormulaCusteioBeforeAction(TNavigateBtn botao)
{
    if (botao != nbPost)
        return;
    TClientDataSet& linhas = dm_->cdsFormulaCusteio;
    QString faltam;
    if (linhas.FieldByName(QStringLiteral("LINHA_FORMULA")).AsString().isEmpty())
        faltam += QStringLiteral("Linha,");
    // The type counts as missing only if the field is empty and no option is selected: a choice
    // just made in the group may not have reached the field yet.
    if (linhas.FieldByName(QStringLiteral("TIPO")).AsString().isEmpty() && rdbTipoFormula->itemIndex() < 0)
        faltam += QStringLiteral(" Tipo,");
    const TField& per = linhas.FieldByName(QStringLiteral("PER_COMISSAO"));
    // A percentage is required only when the type is "P", and there zero counts as missing just
    // like null. A line of type "V" uses the value itself and may leave it blank.
    if (linhas.FieldByName(QStringLiteral("TIPO")).AsString() == QStringLiteral("P") && (per.IsNull() || per.AsFloat() == 0))
        faltam += QStringLiteral(" % Comissao,");
    // Each piece ends in a comma. A record without line and type gives "Linha, Tipo," at this
    // point, and the helper tidies the commas for the message.
    faltam = LimpaVirgulas(faltam);
    if (!faltam.isEmpty()) {
        MensagemDlg(kObrigatorio + faltam, mtWarning, {mbOK});
        // Leaves by exception after the message, so the navigator does not go on to post and the
        // record stays open for correction.
        Abort();
    }
}
