#pragma once
// The maintenance screens built on the two base screens, as the tests of
// their lists drive them: each screen's toolbar button, five records (the
// second and fourth matching the list's filter row), the filter column and
// text, the key field, and the parts of the open screen.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntPermissoes.h"
#include "client/commissions/MntRegra.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/shell/TfrmLogin.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/shell/MenuFixture.h"

namespace telascadastro {

// What the table drives of an open screen.
struct TelaAberta {
    QWidget* tela = nullptr;
    ui::GridWidget* lista = nullptr;
    TDataSource* fonte = nullptr;
    TDBNavigator* navegador = nullptr;
    QWidget* campo = nullptr;  // an edit of the record page that takes the keys (none: the navigator's)
};

// One screen: its toolbar button, its five records in the order its dataset
// holds them (the second and fourth match the filter), the list's column
// filtered and the text typed, and the field that names a record.
struct Tela {
    const char* nome;
    const char* botao;
    QString dados;                        // SQL that leaves the five records
    QString colunaFiltro, textoFiltro;
    QString campoChave;
    QList<QVariant> chaves;               // the five records, in the dataset's order
    QString tabela;                       // where they are stored, by campoChave
    std::function<TelaAberta(QWidget*)> partes;
    QString noRegistro;                   // a text of the first shown record as the list shows it
    // How the main window opens it, when no button of its shows it.
    std::function<void(TfrmMenu&)> abrePeloMenu = nullptr;
    // The search that lists every record, on a screen with no "Todos".
    std::function<void(QWidget*)> procuraTodos = nullptr;
};

inline void PrintTo(const Tela& t, std::ostream* os)
{
    *os << t.nome;
}

inline int primeiraLinha(ui::GridWidget* lista)
{
    for (int r = 0; r < lista->model()->displayRowCount(); ++r)
        if (lista->model()->sourceRowOfDisplay(r) >= 0)
            return r;
    return -1;
}

inline int linhasMostradas(ui::GridWidget* lista)
{
    int n = 0;
    for (int r = 0; r < lista->model()->displayRowCount(); ++r)
        n += lista->model()->sourceRowOfDisplay(r) >= 0 ? 1 : 0;
    return n;
}

inline QString dia(int ano, int mes, int d)
{
    return QString::number(EncodeDate(ano, mes, d), 'f', 0);
}

// One insert into `tabela` (with its column list, when given) per row of values.
inline QString insere(const QString& tabela, const QStringList& linhas)
{
    QString sql;
    for (const QString& valores : linhas)
        sql += QStringLiteral("insert into %1 values (%2);").arg(tabela, valores);
    return sql;
}

template <class T>
TelaAberta partesAvancada(QWidget* w, QWidget* (*campo)(T*))
{
    auto* t = qobject_cast<T*>(w);
    if (!t)
        return {};
    return {t, t->vwResultado->gridWidget(), t->dtsCadastro, t->navManutencao, campo(t)};
}

inline const QList<Tela>& telas()
{
    static const QList<Tela> lista = {
        {"Ferias", "btnFerias",
         // FERNANDA away in January and March between TATIANA's absences.
         QStringLiteral("delete from MCC_FERIAS;") +
             insere(QStringLiteral("MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM)"),
                    {QStringLiteral("%2, %3, %3 + 4"), QStringLiteral("%1, %4, %4 + 4"), QStringLiteral("%2, %5, %5 + 4"),
                     QStringLiteral("%1, %6, %6 + 4"), QStringLiteral("%2, %7, %7 + 4")})
                 .arg(QStringLiteral("(select min(USUARIO) from GER_USUARIO where NOME like 'FERNANDA%')"),
                      QStringLiteral("(select min(USUARIO) from GER_USUARIO where NOME like 'TATIANA%')"), dia(2025, 12, 1),
                      dia(2026, 1, 5), dia(2026, 2, 2), dia(2026, 3, 2), dia(2026, 4, 6)),
         QStringLiteral("USUARIO"), QStringLiteral("FERNANDA"), QStringLiteral("DTA_FERIAS_INI"),
         {dia(2025, 12, 1).toInt(), dia(2026, 1, 5).toInt(), dia(2026, 2, 2).toInt(), dia(2026, 3, 2).toInt(),
          dia(2026, 4, 6).toInt()},
         QStringLiteral("MCC_FERIAS"),
         [](QWidget* w) {
             return partesAvancada<TfrmMntFerias>(w, [](TfrmMntFerias* t) -> QWidget* { return t->edtInicio->Edit(); });
         },
         QStringLiteral("05/01/2026")},
        {"Regras", "btnRegras",
         // The search orders the rules by kind: B, D, O keep the hidden
         // rule between the two shown.
         insere(QStringLiteral("MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA)"),
                {QStringLiteral("9001, 'ESCONDIDA UM', 'A', 'S'"), QStringLiteral("9002, 'REGRA FILTRADA A', 'B', 'S'"),
                 QStringLiteral("9003, 'ESCONDIDA DOIS', 'D', 'S'"), QStringLiteral("9004, 'REGRA FILTRADA B', 'O', 'S'"),
                 QStringLiteral("9005, 'ESCONDIDA TRES', 'V', 'S'")}),
         QStringLiteral("DES_REGRA"), QStringLiteral("FILTRADA"), QStringLiteral("COD_REGRA"),
         {9001, 9002, 9003, 9004, 9005}, QStringLiteral("MCC_REGRA"),
         [](QWidget* w) {
             return partesAvancada<TfrmMntRegra>(w, [](TfrmMntRegra* t) -> QWidget* { return t->edtDescricao; });
         },
         QStringLiteral("REGRA FILTRADA A")},
        {"Formulas", "btnFormulas",
         insere(QStringLiteral("MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
                               "DSR_EMBUTIDO)"),
                {QStringLiteral("1, 1, 9001, 'ESCONDIDA UM', '1', 'N', 'N', 'N'"),
                 QStringLiteral("1, 1, 9002, 'FORMULA FILTRADA A', '1', 'N', 'N', 'N'"),
                 QStringLiteral("1, 1, 9003, 'ESCONDIDA DOIS', '1', 'N', 'N', 'N'"),
                 QStringLiteral("1, 1, 9004, 'FORMULA FILTRADA B', '1', 'N', 'N', 'N'"),
                 QStringLiteral("1, 1, 9005, 'ESCONDIDA TRES', '1', 'N', 'N', 'N'")}),
         QStringLiteral("DES_COMISSAO"), QStringLiteral("FILTRADA"), QStringLiteral("COD_COMISSAO"),
         {9001, 9002, 9003, 9004, 9005}, QStringLiteral("MCC_COMISSAO"),
         [](QWidget* w) {
             return partesAvancada<TfrmMntFormulaComissao>(w,
                                                          [](TfrmMntFormulaComissao* t) -> QWidget* { return t->edtDescricao; });
         },
         QStringLiteral("FORMULA FILTRADA A")},
        {"Periodos", "btnPeriodo",
         // The list opens ordered by code; the shown periods start in 2031.
         insere(QStringLiteral("MCC_PERIODO"), {QStringLiteral("9001, %1, %1 + 30"), QStringLiteral("9002, %2, %2 + 30"),
                                               QStringLiteral("9003, %3, %3 + 27"), QStringLiteral("9004, %4, %4 + 27"),
                                               QStringLiteral("9005, %5, %5 + 30")})
             .arg(dia(2030, 1, 1), dia(2031, 1, 1), dia(2030, 2, 1), dia(2031, 2, 1), dia(2030, 3, 1)),
         QStringLiteral("DTA_INICIO"), QStringLiteral("/2031"), QStringLiteral("COD_PERIODO"),
         {9001, 9002, 9003, 9004, 9005}, QStringLiteral("MCC_PERIODO"),
         [](QWidget* w) -> TelaAberta {
             auto* t = qobject_cast<TfrmMntPeriodo*>(w);
             if (!t)
                 return {};
             return {t, t->cxGrdMntPadrao, t->dtsCadastro, t->navCadastro, t->edtInicio->Edit()};
         },
         QStringLiteral("9002")},
        {"Permissoes", "btnPermissoes",
         // The list opens ordered by user name; the shown rows are of the
         // filtered scheme type.
         QStringLiteral("delete from MCC_PERMISSAO;") +
             insere(QStringLiteral("MCC_TIPO (TIPO_FORMULA, DESCRICAO)"),
                    {QStringLiteral("9001, 'TIPO FILTRADO'"), QStringLiteral("9002, 'TIPO ESCONDIDO'")}) +
             insere(QStringLiteral("GER_USUARIO (USUARIO, NOME)"),
                    {QStringLiteral("99001, 'ZZ PERMISSAO 1'"), QStringLiteral("99002, 'ZZ PERMISSAO 2'"),
                     QStringLiteral("99003, 'ZZ PERMISSAO 3'"), QStringLiteral("99004, 'ZZ PERMISSAO 4'"),
                     QStringLiteral("99005, 'ZZ PERMISSAO 5'")}) +
             insere(QStringLiteral("MCC_PERMISSAO"),
                    {QStringLiteral("99001, 9002, 'SSS'"), QStringLiteral("99002, 9001, 'SSS'"), QStringLiteral("99003, 9002, 'SSS'"),
                     QStringLiteral("99004, 9001, 'SSS'"), QStringLiteral("99005, 9002, 'SSS'")}),
         QStringLiteral("DESCRICAO"), QStringLiteral("FILTRADO"), QStringLiteral("USUARIO"),
         {99001, 99002, 99003, 99004, 99005}, QStringLiteral("MCC_PERMISSAO"),
         [](QWidget* w) -> TelaAberta {
             auto* t = qobject_cast<TfrmMntPermissoes*>(w);
             if (!t)
                 return {};
             return {t, t->cxGrdMntPadrao, t->dtsCadastro, t->navCadastro, nullptr};
         },
         QStringLiteral("ZZ PERMISSAO 2"),
         // The main window's button stands hidden: its handler opens the screen.
         [](TfrmMenu& m) { m.btnPermissoesClick(); }},
    };
    return lista;
}

class CadastroFiltrado : public shelltest::RoadLogada {
protected:
    // The screen with every record listed (abreComTodos), the filter row
    // typed, the first row shown opened on the record page.
    TelaAberta abreFiltrada(const Tela& t)
    {
        TelaAberta a = abreComTodos(t);
        if (!a.tela || !digitaFiltro(a, t))
            return {};
        QTableView* vista = a.lista->view();
        const QModelIndex primeira = vista->model()->index(primeiraLinha(a.lista), 0);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(primeira).center());
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(primeira).center());
        QCoreApplication::processEvents();
        return a;
    }
    // The filter text typed into the list's filter row, in its column;
    // false when the list has no such cell.
    static bool digitaFiltro(const TelaAberta& a, const Tela& t)
    {
        QLineEdit* filtro = a.lista->filterEdit(t.colunaFiltro);
        if (!filtro)
            return false;
        QTest::mouseClick(filtro, Qt::LeftButton);
        QTest::keyClicks(filtro, t.textoFiltro);
        QCoreApplication::processEvents();
        return true;
    }
    // The screen from the toolbar with every record listed (a search with
    // "Todos" where the screen has one), its list as it opens; from `menu`
    // when the main window is open already.
    TelaAberta abreComTodos(const Tela& t, TfrmMenu* menu = nullptr)
    {
        TfrmMenu& m = menu ? *menu : abre();
        QApplication::setActiveWindow(&m);
        if (t.abrePeloMenu) {
            t.abrePeloMenu(m);
        } else {
            auto* botao = m.findChild<QToolButton*>(QString::fromLatin1(t.botao));
            if (!botao)
                return {};
            QTest::mouseClick(botao, Qt::LeftButton);
        }
        TelaAberta a = t.partes(m.tela(t.botao));
        if (!a.tela)
            return {};
        if (auto* todos = a.tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))) {
            todos->setChecked(true);
            QTest::mouseClick(a.tela->findChild<QPushButton*>(QStringLiteral("btnProcurar")), Qt::LeftButton);
        } else if (t.procuraTodos) {
            t.procuraTodos(a.tela);
        }
        QCoreApplication::processEvents();
        a.lista->repaint();
        QCoreApplication::processEvents();
        return a;
    }
    static QVariant atual(const TelaAberta& a, const Tela& t)
    {
        TClientDataSet* ds = a.fonte->DataSet();
        return ds && ds->Active() && !ds->IsEmpty() ? QVariant(ds->FieldByName(t.campoChave).AsInteger()) : QVariant();
    }
    int guardados(const Tela& t, const QVariant& chave)
    {
        return conexao.ExecutaSQLInteger(
            QStringLiteral("select count(*) from %1 where %2 = %3").arg(t.tabela, t.campoChave, chave.toString()));
    }
};

}  // namespace telascadastro
