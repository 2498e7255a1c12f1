#pragma once
// The fields of the commission screens, each opened as the toolbar opens it
// on a record being edited, its edit focused with its whole text selected;
// saved as the user saves, its stored value read back. The tables of
// fields × entries × ways in run on it.
#include <QAbstractButton>
#include <QToolButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntLayoutArquivo.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntRegra.h"
#include "client/components/Calculadora.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/support/Mouse.h"

namespace comissao {

using namespace commissions;

// The description of the rules and schemes the table creates.
inline const QString kNovo = QStringLiteral("CAMPO NUMERICO");
// How far the demo's codes in the way of a new code are moved.
constexpr int kDesvio = 90000;

class CamposDasTelas : public NaJanela<ui::Form> {
protected:
    // A field of a screen, given one entry after another on the screen
    // opened once. `abre` opens the screen as the toolbar does, on a record
    // being edited, and gives the field's edit focused with its whole text
    // selected; `volta` gives it again on the screen `fecha` left open (none:
    // `abre` again, which finds the screen open); `grava` saves as the user
    // does; `gravado` is the field's value in the saved row (empty: no row);
    // `fecha` leaves the record unsaved, the screen open; `desfaz` removes
    // what a save created (a new record), so that the next one can be made;
    // `fim`, once the screen is closed after the last entry, puts back what
    // the entries changed.
    struct Campo {
        const char* nome;
        const char* maximo;  // the largest number the field takes, as a refusal names it
        std::function<QLineEdit*()> abre;
        std::function<void()> grava;
        std::function<QString()> gravado;
        std::function<void()> fecha;
        std::function<void()> desfaz = [] {};
        bool calculadora = true;  // two Ctrl presses open the calculator (not in a grid cell)
        bool maiusculas = false;  // the edit keeps what is put in upper case
        std::function<QLineEdit*()> volta;
        std::function<void()> fim = [] {};

        // The field's edit for an entry: the first opens the screen.
        QLineEdit* edita(bool primeira) const { return primeira || !volta ? abre() : volta(); }
    };
    // After a field's last entry: the screen closed, the field's `fim`.
    void terminaCampo(const Campo& campo)
    {
        fechaTela();
        campo.fim();
    }

    template <class Tela>
    Tela* abreTela()
    {
        Tela* t = principal.OpenOnce<Tela>();
        QApplication::setActiveWindow(&principal);
        aberta_ = t;
        return t;
    }
    template <class Tela>
    Tela* tela() const
    {
        return static_cast<Tela*>(aberta_.data());
    }
    void fechaTela()
    {
        if (aberta_)
            delete aberta_->subWindow();
        liberaFechadas();
    }
    static QLineEdit* foca(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        return qobject_cast<QLineEdit*>(w);
    }
    static void clica(utils::TDBNavigator* nav, TNavigateBtn botao) { QTest::mouseClick(nav->Button(botao), Qt::LeftButton); }
    static void colaPeloMenu(QLineEdit* edit) { testsupport::colaPeloMenu(edit); }

    // The rule described `regra`, found by the search and opened from the
    // list, in editing.
    TfrmMntRegra* abreRegra(const char* regra)
    {
        auto* t = abreTela<TfrmMntRegra>();
        // On a screen already open, the search is made again from its filter.
        t->pgePrincipal->setCurrentWidget(t->tabFiltro);
        if (!t->ckbTodos->isChecked())
            QTest::mouseClick(t->ckbTodos, Qt::LeftButton, {}, QPoint(6, t->ckbTodos->height() / 2));
        QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
        comissao::abrePelaLinha(*t, Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = '%1'")
                                              .arg(QString::fromLatin1(regra))));
        return t;
    }
    // The edit of `campo` on the kind page `pagina`, its sub-page shown.
    static QWidget* mostraCampo(TfrmMntRegra* t, int pagina, const QString& campo)
    {
        QWidget* edit = t->controle(pagina, campo);
        QTabWidget* sub = t->pgcSubTipo[pagina];
        for (int i = 0; sub && edit && i < sub->count(); ++i)
            if (sub->widget(i)->isAncestorOf(edit))
                QTest::mouseClick(sub->tabBar(), Qt::LeftButton, {}, sub->tabBar()->tabRect(i).center());
        return edit;
    }
    // A number of the parameter row of the rule described `regra`, in the
    // kind table `tabela`, on the kind page `pagina`.
    Campo campoDaRegra(const char* nome, const char* maximo, const char* regra, int pagina, const char* tabela,
                       const char* campo)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        const auto edita = [=](TfrmMntRegra* t) {
            QWidget* edit = mostraCampo(t, pagina, nomeCampo);
            clica(t->navManutencao, nbEdit);
            return foca(edit);
        };
        Campo c = {nome, maximo, [=, this] { return edita(abreRegra(regra)); },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbPost); },
                [=, this] {
                    return Texto(QStringLiteral("select K.%1 from %2 K join MCC_REGRA R on R.COD_REGRA = K.COD_REGRA "
                                                "where R.COD_REGRA = (select min(COD_REGRA) from MCC_REGRA where "
                                                "DES_REGRA = '%3')")
                                     .arg(nomeCampo, QString::fromLatin1(tabela), QString::fromLatin1(regra)));
                },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbCancel); }};
        c.volta = [=, this] { return edita(tela<TfrmMntRegra>()); };
        return c;
    }
    // The percentage of the first cost-formula line of the demo's profit
    // rule, edited through the lines' own navigator.
    Campo percentualDaFormulaDeCusteio()
    {
        const char* regra = "VEICULOS LUCRO POR VEICULO";
        const auto edita = [this](TfrmMntRegra* t) {
            clica(t->navManutencao, nbEdit);
            QTabWidget* sub = t->pgcSubTipo[pgVeiculos];
            QTest::mouseClick(sub->tabBar(), Qt::LeftButton, {}, sub->tabBar()->tabRect(sub->indexOf(t->tstFormulaCusteio)).center());
            dm.cdsFormulaCusteio.First();
            clica(t->dbNavFormulaCusteio, nbEdit);
            return foca(t->edtPerComissaoFormula);
        };
        Campo c = {"rule cost-formula percentage", "999.999,99", [=, this] { return edita(abreRegra(regra)); },
                [this] {
                    clica(tela<TfrmMntRegra>()->dbNavFormulaCusteio, nbPost);
                    clica(tela<TfrmMntRegra>()->navManutencao, nbPost);
                },
                [=, this] {
                    return Texto(QStringLiteral("select PER_COMISSAO from MCC_REGRA_FORMULA_CUSTEIO where ORDEM = 1 and "
                                                "COD_REGRA = (select min(COD_REGRA) from MCC_REGRA where DES_REGRA = '%1')")
                                     .arg(QString::fromLatin1(regra)));
                },
                [this] {
                    clica(tela<TfrmMntRegra>()->dbNavFormulaCusteio, nbCancel);
                    clica(tela<TfrmMntRegra>()->navManutencao, nbCancel);
                }};
        c.volta = [=, this] { return edita(tela<TfrmMntRegra>()); };
        return c;
    }
    // The code of a new parts rule (the server proposes the next one).
    Campo codigoDaRegra()
    {
        afastaCodigos(QStringLiteral("COD_REGRA"), kDesvio);
        Campo c = {"rule code", "99999",
                [this] {
                    auto* t = abreTela<TfrmMntRegra>();
                    t->pgePrincipal->setCurrentWidget(t->tabManutencao);
                    clica(t->navManutencao, nbInsert);
                    QTest::mouseClick(t->edtDescricao, Qt::LeftButton);
                    QTest::keyClicks(t->edtDescricao, kNovo);
                    const auto item = [](QWidget* grupo, int i) {
                        QTest::mouseClick(grupo->findChildren<QAbstractButton*>().value(i), Qt::LeftButton, {}, QPoint(6, 8));
                    };
                    item(t->rdbTipoRegra, pgPecas);
                    item(t->controle(pgPecas, QStringLiteral("TIPO_CALCULO")), 0);
                    return foca(t->edtCodigo);
                },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbPost); },
                [this] { return Texto(QStringLiteral("select COD_REGRA from MCC_REGRA where DES_REGRA = '%1'").arg(kNovo)); },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbCancel); },
                [this] {
                    Banco(QStringLiteral("delete from MCC_REGRA_PECA where COD_REGRA in (select COD_REGRA from MCC_REGRA "
                                         "where DES_REGRA = '%1'); delete from MCC_REGRA where DES_REGRA = '%1';")
                              .arg(kNovo));
                }};
        c.fim = [this] { afastaCodigos(QStringLiteral("COD_REGRA"), -kDesvio); };
        return c;
    }
    // The code of a new scheme of 1.1.
    Campo codigoDaFormula()
    {
        afastaCodigos(QStringLiteral("COD_COMISSAO"), kDesvio);
        Campo c = {"scheme code", "99999",
                [this] {
                    auto* t = abreTela<TfrmMntFormulaComissao>();
                    t->pgePrincipal->setCurrentWidget(t->tabManutencao);
                    clica(t->navManutencao, nbInsert);
                    QTest::mouseClick(t->edtDescricao, Qt::LeftButton);
                    QTest::keyClicks(t->edtDescricao, kNovo);
                    for (TDBEditSelRegistro* chave : {t->edtEmpresa, t->edtRevenda}) {
                        chave->edit()->setFocus();
                        QTest::keyClicks(chave->edit(), QStringLiteral("1"));
                        QTest::keyClick(chave->edit(), Qt::Key_Tab);
                    }
                    dm.cdsComissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
                    return foca(t->edtCodigo);
                },
                [this] { clica(tela<TfrmMntFormulaComissao>()->navManutencao, nbPost); },
                [this] {
                    return Texto(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where DES_COMISSAO = '%1'").arg(kNovo));
                },
                [this] { clica(tela<TfrmMntFormulaComissao>()->navManutencao, nbCancel); },
                [this] { Banco(QStringLiteral("delete from MCC_COMISSAO where DES_COMISSAO = '%1';").arg(kNovo)); }};
        c.fim = [this] { afastaCodigos(QStringLiteral("COD_COMISSAO"), -kDesvio); };
        return c;
    }
    // A number of the demo's first extra movement.
    Campo campoDoMovimento(const char* nome, const char* campo, TDBEditNumero* TfrmMntMovimento::*edit)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        Campo c = {nome, "999.999.999,99",
                [this, edit] {
                    auto* t = abreTela<TfrmMntMovimento>();
                    QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
                    // The first movement listed, opened by a double click.
                    QTableView* lista = t->vwResultado->gridWidget()->view();
                    const QPoint linha = lista->visualRect(lista->model()->index(0, 0)).center();
                    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, linha);
                    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, linha);
                    movimento_ = dm.cdsMovimento.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger();
                    clica(t->navManutencao, nbEdit);
                    return foca(t->*edit);
                },
                [this] { clica(tela<TfrmMntMovimento>()->navManutencao, nbPost); },
                [this, nomeCampo] {
                    return Texto(QStringLiteral("select %1 from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = %2")
                                     .arg(nomeCampo)
                                     .arg(movimento_));
                },
                [this] { clica(tela<TfrmMntMovimento>()->navManutencao, nbCancel); }};
        c.volta = [this, edit] {
            auto* t = tela<TfrmMntMovimento>();
            clica(t->navManutencao, nbEdit);
            return foca(t->*edit);
        };
        return c;
    }
    // The period a movement is of, typed into its box instead of picked.
    // The numbers taken, and those the keys before a refused key leave, are
    // made periods first (the save looks the code up),
    // and the movement's period is put back after each save.
    Campo periodoDoMovimento()
    {
        const QString periodos = QStringLiteral("(312, 320, 307, 333, 1234, 20250, 1, 3, 12, 20)");
        Campo c = {"movement period", "999999999",
                [this, periodos] {
                    Banco(QStringLiteral("delete from MCC_PERIODO where COD_PERIODO in %1; "
                                         "insert into MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) values "
                                         "(312, %2, %2), (320, %3, %3), (307, %4, %4), (1234, %5, %5), "
                                         "(20250, %6, %6), (333, %7, %7), (1, %8, %8), (3, %9, %9), (12, %10, %10), "
                                         "(20, %11, %11);")
                              .arg(periodos)
                              .arg(EncodeDate(2031, 1, 1))
                              .arg(EncodeDate(2031, 2, 1))
                              .arg(EncodeDate(2031, 3, 1))
                              .arg(EncodeDate(2031, 4, 1))
                              .arg(EncodeDate(2031, 5, 1))
                              .arg(EncodeDate(2031, 6, 1))
                              .arg(EncodeDate(2031, 7, 1))
                              .arg(EncodeDate(2031, 8, 1))
                              .arg(EncodeDate(2031, 9, 1))
                              .arg(EncodeDate(2031, 10, 1)));
                    campoDoMovimento("", "", &TfrmMntMovimento::edtValor).abre();
                    periodoAntes_ = dm.cdsMovimento.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
                    return foca(tela<TfrmMntMovimento>()->edtPeriodo);
                },
                [this] { clica(tela<TfrmMntMovimento>()->navManutencao, nbPost); },
                [this] {
                    return Texto(QStringLiteral("select COD_PERIODO from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = %1")
                                     .arg(movimento_));
                },
                [this] { clica(tela<TfrmMntMovimento>()->navManutencao, nbCancel); }};
        c.volta = [this] {
            auto* t = tela<TfrmMntMovimento>();
            clica(t->navManutencao, nbEdit);
            return foca(t->edtPeriodo);
        };
        c.fim = [this, periodos] {
            Banco(QStringLiteral("update MCC_MOVIMENTO_EXTRA set COD_PERIODO = %1 where NRO_OPERACAO = %2; "
                                 "delete from MCC_PERIODO where COD_PERIODO in %3;")
                      .arg(periodoAntes_)
                      .arg(movimento_)
                      .arg(periodos));
        };
        return c;
    }
    // The code of a new period of January 2030 ("+" proposes the next code).
    Campo codigoDoPeriodo()
    {
        const QString inicio = QStringLiteral("%1").arg(EncodeDate(2030, 1, 1));
        Campo c = {"period code", "999999999",
                [this] {
                    auto* t = abreTela<TfrmMntPeriodo>();
                    clica(t->navCadastro, nbInsert);
                    for (auto [picker, data] : {std::pair{t->edtInicio, "01012030"}, std::pair{t->edtFim, "31012030"}}) {
                        QTest::mouseClick(picker->Edit(), Qt::LeftButton, {}, QPoint(2, picker->Edit()->height() / 2));
                        QTest::keyClicks(picker->Edit(), QString::fromLatin1(data));
                        QTest::keyClick(picker->Edit(), Qt::Key_Tab);
                    }
                    return foca(t->edtChave);
                },
                [this] { clica(tela<TfrmMntPeriodo>()->navCadastro, nbPost); },
                [this, inicio] { return Texto(QStringLiteral("select COD_PERIODO from MCC_PERIODO where DTA_INICIO = ") + inicio); },
                [this] { clica(tela<TfrmMntPeriodo>()->navCadastro, nbCancel); },
                [this, inicio] { Banco(QStringLiteral("delete from MCC_PERIODO where DTA_INICIO = %1;").arg(inicio)); }};
        return c;
    }
    // A number of the payroll file's field 1, its cell opened by F2.
    Campo campoDoLayout(const char* nome, const char* campo)
    {
        Campo c = celulaDoLayout(nome, campo);
        c.calculadora = false;
        return c;
    }
    Campo celulaDoLayout(const char* nome, const char* campo)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        return {nome, "999999999",
                [this, nomeCampo] {
                    auto* t = abreTela<TfrmMntLayoutArquivo>();
                    QTableView* lista = t->vwSelecionados->gridWidget()->view();
                    ui::GridModel* grade = t->vwSelecionados->gridWidget()->model();
                    // Field 1 wherever its order puts it.
                    int linha = 0;
                    while (linha < grade->rowCount() &&
                           t->vwSelecionados->Level()->value(grade->sourceRowOfDisplay(linha), QStringLiteral("COD_CAMPO")) != 1)
                        ++linha;
                    const QModelIndex celula = grade->index(linha, grade->columnOfField(nomeCampo));
                    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(celula).center());
                    QTest::keyClick(lista, Qt::Key_F2);
                    auto* editor = qobject_cast<QLineEdit*>(lista->indexWidget(celula));
                    if (editor)
                        editor->selectAll();
                    return editor;
                },
                [this] {
                    // Enter writes the cell; "&Gravar" stores the lists.
                    if (QWidget* editor = QApplication::focusWidget(); qobject_cast<QLineEdit*>(editor))
                        QTest::keyClick(editor, Qt::Key_Return);
                    QCoreApplication::processEvents();
                    QTest::mouseClick(tela<TfrmMntLayoutArquivo>()->btnFecharCon, Qt::LeftButton);
                },
                [this, nomeCampo] {
                    return Texto(QStringLiteral("select %1 from MCC_LAYOUT_ARQUIVO where COD_CAMPO = 1").arg(nomeCampo));
                },
                [this] {
                    if (auto* t = tela<TfrmMntLayoutArquivo>())
                        QTest::mouseClick(t->btnCancelar, Qt::LeftButton);
                    fechaTela();
                }};
    }

    // The demo's records under the codes that the keys typed before a
    // refused key leave (1, 3, 12, 20) moved by `desvio` in every table that
    // holds `coluna`, so that a new record can be stored under each; a
    // negative `desvio` puts them back.
    void afastaCodigos(const QString& coluna, int desvio)
    {
        server::SqlConnection c;
        c.open(banco);
        const QString de = desvio > 0 ? QStringLiteral("(1, 3, 12, 20)") : QStringLiteral("(%1, %2, %3, %4)")
                                                                               .arg(1 - desvio)
                                                                               .arg(3 - desvio)
                                                                               .arg(12 - desvio)
                                                                               .arg(20 - desvio);
        const server::QueryResult tabelas = c.query(QStringLiteral("select name from sqlite_master where type = 'table'"));
        for (const QVariantList& t : tabelas.rows) {
            const QString tabela = t.value(0).toString();
            const server::QueryResult colunas = c.query(QStringLiteral("select name from pragma_table_info('%1')").arg(tabela));
            for (const QVariantList& col : colunas.rows)
                if (col.value(0).toString().compare(coluna, Qt::CaseInsensitive) == 0)
                    c.exec(QStringLiteral("update %1 set %2 = %2 + %3 where %2 in %4").arg(tabela, coluna).arg(desvio).arg(de));
        }
    }

    // The number a text shows ("1.234,50" is 1234.5), or the saved text read
    // as the database gives it ("1234.5").
    static double numero(QString t, bool daTela)
    {
        if (daTela)
            t = t.remove(u'.').replace(u',', u'.');
        return t.trimmed().toDouble();
    }

    QPointer<ui::Form> aberta_;
    int movimento_ = 0;  // the extra movement opened
    int periodoAntes_ = 0;  // its period when opened
};

}  // namespace comissao
