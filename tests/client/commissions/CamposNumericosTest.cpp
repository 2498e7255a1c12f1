// Every number field of the commission screens, each opened as the toolbar
// opens it, refuses and takes a text alike: the same keys and pastes give
// the same sentence, or the same number, whichever screen the field is on.
// A refused text leaves the field with its value, and saving then stores
// that value; a number pasted with blanks, a tab or a line end around it (a
// copied spreadsheet cell) is that number, and saving stores it.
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
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

using namespace commissions;

// The description of the rules and schemes the table creates.
const QString kNovo = QStringLiteral("CAMPO NUMERICO");

class CamposNumericos : public comissao::NaJanela<ui::Form> {
protected:
    // A number field of a screen. `abre` opens the screen as the toolbar
    // does, on a record being edited, and gives the field's edit focused with
    // its whole text selected; `grava` saves as the user does; `gravado` is
    // the field's value in the saved row (empty: no row); `desfaz` removes
    // what a save created (a new record), so that the next one can be made.
    struct Campo {
        const char* nome;
        const char* maximo;  // the largest number the field takes, as a refusal names it
        std::function<QLineEdit*()> abre;
        std::function<void()> grava;
        std::function<QString()> gravado;
        std::function<void()> fecha;
        std::function<void()> desfaz = [] {};
    };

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

    // The rule described `regra`, found by the search and opened from the
    // list, in editing.
    TfrmMntRegra* abreRegra(const char* regra)
    {
        auto* t = abreTela<TfrmMntRegra>();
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
        return {nome, maximo,
                [=, this] {
                    TfrmMntRegra* t = abreRegra(regra);
                    QWidget* edit = mostraCampo(t, pagina, nomeCampo);
                    clica(t->navManutencao, nbEdit);
                    return foca(edit);
                },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbPost); },
                [=, this] {
                    return Texto(QStringLiteral("select K.%1 from %2 K join MCC_REGRA R on R.COD_REGRA = K.COD_REGRA "
                                                "where R.COD_REGRA = (select min(COD_REGRA) from MCC_REGRA where "
                                                "DES_REGRA = '%3')")
                                     .arg(nomeCampo, QString::fromLatin1(tabela), QString::fromLatin1(regra)));
                },
                [this] {
                    clica(tela<TfrmMntRegra>()->navManutencao, nbCancel);
                    fechaTela();
                }};
    }
    // The percentage of the first cost-formula line of the demo's profit
    // rule, edited through the lines' own navigator.
    Campo percentualDaFormulaDeCusteio()
    {
        const char* regra = "VEICULOS LUCRO POR VEICULO";
        return {"rule cost-formula percentage", "999.999,99",
                [=, this] {
                    TfrmMntRegra* t = abreRegra(regra);
                    clica(t->navManutencao, nbEdit);
                    QTabWidget* sub = t->pgcSubTipo[pgVeiculos];
                    QTest::mouseClick(sub->tabBar(), Qt::LeftButton, {}, sub->tabBar()->tabRect(sub->indexOf(t->tstFormulaCusteio)).center());
                    dm.cdsFormulaCusteio.First();
                    clica(t->dbNavFormulaCusteio, nbEdit);
                    return foca(t->edtPerComissaoFormula);
                },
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
                    fechaTela();
                }};
    }
    // The code of a new parts rule (the server proposes the next one).
    Campo codigoDaRegra()
    {
        return {"rule code", "99999",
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
                [this] {
                    clica(tela<TfrmMntRegra>()->navManutencao, nbCancel);
                    fechaTela();
                },
                [this] {
                    Banco(QStringLiteral("delete from MCC_REGRA_PECA where COD_REGRA in (select COD_REGRA from MCC_REGRA "
                                         "where DES_REGRA = '%1'); delete from MCC_REGRA where DES_REGRA = '%1';")
                              .arg(kNovo));
                }};
    }
    // The code of a new scheme of 1.1.
    Campo codigoDaFormula()
    {
        return {"scheme code", "99999",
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
                [this] {
                    clica(tela<TfrmMntFormulaComissao>()->navManutencao, nbCancel);
                    fechaTela();
                },
                [this] { Banco(QStringLiteral("delete from MCC_COMISSAO where DES_COMISSAO = '%1';").arg(kNovo)); }};
    }
    // A number of the demo's first extra movement.
    Campo campoDoMovimento(const char* nome, const char* campo, TDBEditNumero* TfrmMntMovimento::*edit)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        return {nome, "999.999.999,99",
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
                [this] {
                    clica(tela<TfrmMntMovimento>()->navManutencao, nbCancel);
                    fechaTela();
                }};
    }
    // The period a movement is of, typed into its box instead of picked.
    // The numbers taken are made periods first (the save looks the code up),
    // and the movement's period is put back after each save.
    Campo periodoDoMovimento()
    {
        const QString periodos = QStringLiteral("(312, 320, 307, 1234, 20250)");
        return {"movement period", "999999999",
                [this, periodos] {
                    Banco(QStringLiteral("delete from MCC_PERIODO where COD_PERIODO in %1; "
                                         "insert into MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) values "
                                         "(312, %2, %2), (320, %3, %3), (307, %4, %4), (1234, %5, %5), "
                                         "(20250, %6, %6);")
                              .arg(periodos)
                              .arg(EncodeDate(2031, 1, 1))
                              .arg(EncodeDate(2031, 2, 1))
                              .arg(EncodeDate(2031, 3, 1))
                              .arg(EncodeDate(2031, 4, 1))
                              .arg(EncodeDate(2031, 5, 1)));
                    campoDoMovimento("", "", &TfrmMntMovimento::edtValor).abre();
                    periodoAntes_ = dm.cdsMovimento.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
                    return foca(tela<TfrmMntMovimento>()->edtPeriodo);
                },
                [this] { clica(tela<TfrmMntMovimento>()->navManutencao, nbPost); },
                [this] {
                    return Texto(QStringLiteral("select COD_PERIODO from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = %1")
                                     .arg(movimento_));
                },
                [this] {
                    clica(tela<TfrmMntMovimento>()->navManutencao, nbCancel);
                    fechaTela();
                },
                [this, periodos] {
                    Banco(QStringLiteral("update MCC_MOVIMENTO_EXTRA set COD_PERIODO = %1 where NRO_OPERACAO = %2; "
                                         "delete from MCC_PERIODO where COD_PERIODO in %3;")
                              .arg(periodoAntes_)
                              .arg(movimento_)
                              .arg(periodos));
                }};
    }
    // The code of a new period of January 2030 ("+" proposes the next code).
    Campo codigoDoPeriodo()
    {
        const QString inicio = QStringLiteral("%1").arg(EncodeDate(2030, 1, 1));
        return {"period code", "999999999",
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
                [this] {
                    clica(tela<TfrmMntPeriodo>()->navCadastro, nbCancel);
                    fechaTela();
                },
                [this, inicio] { Banco(QStringLiteral("delete from MCC_PERIODO where DTA_INICIO = %1;").arg(inicio)); }};
    }
    // A number of the payroll file's field 1, its cell opened by F2.
    Campo campoDoLayout(const char* nome, const char* campo)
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

namespace {

// What a field does with an entry: the whole refusal (empty: taken) and the
// number taken.
struct Esperado {
    QString recusa;
    double numero = 0;
};

// The largest number a field takes, as a refusal names it ("999.999,99"):
// how many digits before and after the comma it takes.
int digitosAntes(const char* maximo)
{
    const QString m = QString::fromUtf8(maximo);
    return int(m.section(u',', 0, 0).count(u'9'));
}
int casasDecimais(const char* maximo)
{
    const QString m = QString::fromUtf8(maximo);
    return m.contains(u',') ? int(m.section(u',', 1).count(u'9')) : 0;
}

Esperado recusado(const QString& mostrado, const QString& motivo)
{
    return {QStringLiteral("Valor não aceito: %1. ").arg(mostrado) + motivo, 0};
}

// A number of the field's kind, pasted whole or typed key by key (the user
// stops at the refusal): refused at the first text that does not fit the
// field (a comma where it takes no decimals, more digits before the comma
// than it takes, then more decimals), else taken. Typed, the text refused is
// the one the key leaves; pasted, the whole number, its grouping dropped.
Esperado pelaCapacidade(const QString& numero, bool cola, const char* maximo)
{
    const int antes = digitosAntes(maximo);
    const int casas = casasDecimais(maximo);
    for (qsizetype n = cola ? numero.size() : 1; n <= numero.size(); ++n) {
        const QString t = numero.left(n);
        const QString semSinal = t.startsWith(u'-') ? t.mid(1) : t;
        const qsizetype virgula = semSinal.indexOf(u',');
        const qsizetype inteiros = virgula < 0 ? semSinal.size() : virgula;
        const qsizetype decimais = virgula < 0 ? 0 : semSinal.size() - virgula - 1;
        if (virgula >= 0 && casas == 0)
            return recusado(t, QStringLiteral("O campo não aceita casas decimais: a \",\" não é aceita."));
        if (inteiros > antes)
            return recusado(t, QStringLiteral("O campo aceita números até %1.").arg(QString::fromUtf8(maximo)));
        if (decimais > casas)
            return recusado(t, QStringLiteral("O campo aceita até %1 casas decimais.").arg(casas));
    }
    return {QString(), QString(numero).replace(u',', u'.').toDouble()};
}

}  // namespace

TEST_F(CamposNumericos, EveryNumberFieldRefusesAndTakesAlike)
{
    const QString menos = QStringLiteral("O sinal \"-\" só é aceito no início do número.");
    const QString letra = QStringLiteral("O caractere \"E\" não é aceito: o campo aceita só números.");
    const QString quebra = QStringLiteral("A quebra de linha não é aceita: o campo aceita só números.");
    const QString ponto = QStringLiteral("O caractere \".\" não é aceito: a vírgula \",\" separa os decimais.");
    const QString branco = QStringLiteral("O caractere \" \" não é aceito: o campo aceita só números.");
    const QString quatorze = QStringLiteral("12345678901234");
    const auto sempre = [](const QString& mostrado, const QString& motivo) {
        return [=](const Campo&) { return recusado(mostrado, motivo); };
    };
    const auto tomado = [](double n) { return [=](const Campo&) { return Esperado{QString(), n}; }; };
    // `numero`: the text the field is given once its grouping is dropped.
    const auto capacidade = [](const QString& numero, bool cola) {
        return [=](const Campo& c) { return pelaCapacidade(numero, cola, c.maximo); };
    };
    const struct {
        const char* nome;
        QString texto;
        bool cola;  // pasted instead of typed
        std::function<Esperado(const Campo&)> esperado;
    } entradas[] = {
        {"minus after a digit", QStringLiteral("20-"), false, sempre(QStringLiteral("20-"), menos)},
        {"minus after a digit, pasted", QStringLiteral("20-"), true, sempre(QStringLiteral("20-"), menos)},
        {"exponent", QStringLiteral("1E"), false, sempre(QStringLiteral("1E"), letra)},
        {"exponent with digits, pasted", QStringLiteral("1E20"), true, sempre(QStringLiteral("1E20"), letra)},
        {"fourteen digits, pasted", quatorze, true, capacidade(quatorze, true)},
        {"a line break inside", QStringLiteral("2\n0"), true, sempre(QStringLiteral("2 0"), quebra)},
        {"a blank typed", QStringLiteral(" "), false, sempre(QStringLiteral(" "), branco)},
        {"a blank typed after digits", QStringLiteral("3 "), false, sempre(QStringLiteral("3 "), branco)},
        // A "." typed is no decimal point; pasted, it is taken as the
        // grouping of a number written for reading, and what is left is
        // checked as if typed; a "." that is no grouping is named.
        {"a point typed", QStringLiteral("1.234"), false, sempre(QStringLiteral("1."), ponto)},
        {"grouping, pasted", QStringLiteral("1.234"), true, capacidade(QStringLiteral("1234"), true)},
        {"grouping and decimals, pasted", QStringLiteral("1.234,56"), true, capacidade(QStringLiteral("1234,56"), true)},
        {"a year with grouping, pasted", QStringLiteral("20.250"), true, capacidade(QStringLiteral("20250"), true)},
        {"ten whole digits grouped, pasted", QStringLiteral("1.234.567.890,12"), true,
         capacidade(QStringLiteral("1234567890,12"), true)},
        {"eleven digits grouped, pasted", QStringLiteral("99.999.999.999"), true,
         capacidade(QStringLiteral("99999999999"), true)},
        {"a point before the decimals, pasted", QStringLiteral("-.5"), true, sempre(QStringLiteral("-.5"), ponto)},
        {"a decimal point, pasted", QStringLiteral("-1234.5"), true, sempre(QStringLiteral("-1234.5"), ponto)},
        {"a decimal point after grouping digits, pasted", QStringLiteral("1234567.89"), true,
         sempre(QStringLiteral("1234567.89"), ponto)},
        {"three decimals", QStringLiteral("0,001"), false, capacidade(QStringLiteral("0,001"), false)},
        {"three decimals, pasted", QStringLiteral("0,001"), true, capacidade(QStringLiteral("0,001"), true)},
        {"two digits and three decimals", QStringLiteral("12,345"), false, capacidade(QStringLiteral("12,345"), false)},
        {"two digits and three decimals, pasted", QStringLiteral("12,345"), true,
         capacidade(QStringLiteral("12,345"), true)},
        // Codes stored in the demo (rules up to 101, periods as yyyymm) are
        // not among the numbers taken, so that each can be saved.
        {"blanks around", QStringLiteral(" 312 "), true, tomado(312)},
        {"a tab after", QStringLiteral("320\t"), true, tomado(320)},
        {"a spreadsheet cell", QStringLiteral("320\r\n"), true, tomado(320)},
        {"a line end", QStringLiteral("307\n"), true, tomado(307)},
    };
    const Campo campos[] = {
        campoDaRegra("rule value, vehicles", "999.999.999,99", "VEICULOS LUCRO POR VEICULO", pgVeiculos,
                     "MCC_REGRA_VEICULO", "FAIXA1_FIM"),
        campoDaRegra("rule percentage, vehicles", "999,99", "VEICULOS LUCRO POR VEICULO", pgVeiculos,
                     "MCC_REGRA_VEICULO", "PER_FAIXA1"),
        campoDaRegra("rule fixed percentage, vehicles", "999,99", "VEICULOS LUCRO POR VEICULO", pgVeiculos,
                     "MCC_REGRA_VEICULO", "PER_COMISSAO"),
        campoDaRegra("rule value per unit, vehicles", "999.999.999,99", "VEICULOS LUCRO POR VEICULO", pgVeiculos,
                     "MCC_REGRA_VEICULO", "VAL_COMISSAO"),
        campoDaRegra("rule year, vehicles", "9999", "VEICULOS LUCRO POR VEICULO", pgVeiculos, "MCC_REGRA_VEICULO",
                     "ANO_MOD_INI"),
        campoDaRegra("rule value, parts", "999.999.999,99", "PECAS FAIXAS A VISTA A PRAZO", pgPecas, "MCC_REGRA_PECA",
                     "FAIXA1_FIM"),
        campoDaRegra("rule cash percentage, parts", "999,99", "PECAS FAIXAS A VISTA A PRAZO", pgPecas,
                     "MCC_REGRA_PECA", "PER_FAIXA1_AVISTA"),
        campoDaRegra("rule value, workshop", "999.999.999,99", "OFICINA CONSULTOR", pgOficina, "MCC_REGRA_OFICINA",
                     "FAIXA1_FIM"),
        campoDaRegra("rule services percentage, workshop", "999.999.999,99", "OFICINA CONSULTOR", pgOficina,
                     "MCC_REGRA_OFICINA", "PER_SERVICO_FAIXA1"),
        campoDaRegra("rule parts percentage, workshop", "999,99", "OFICINA CONSULTOR", pgOficina, "MCC_REGRA_OFICINA",
                     "PER_PECA_FAIXA1"),
        campoDaRegra("rule value, boqueta", "999.999.999,99", "BOQUETA", pgBoqueta, "MCC_REGRA_BOQUETA", "FAIXA1_FIM"),
        campoDaRegra("rule percentage, boqueta", "999,99", "BOQUETA", pgBoqueta, "MCC_REGRA_BOQUETA",
                     "PER_TOTAL_FAIXA1"),
        campoDaRegra("rule value, scheduling", "999.999.999,99", "AGENDAMENTO EFETIVO", pgAgendamento,
                     "MCC_REGRA_AGENDAMENTO", "FAIXA1_FIM"),
        campoDaRegra("rule percentage, scheduling", "999,99", "AGENDAMENTO EFETIVO", pgAgendamento,
                     "MCC_REGRA_AGENDAMENTO", "PER_FAIXA1"),
        campoDaRegra("rule band value, scheduling", "999.999.999,99", "AGENDAMENTO EFETIVO", pgAgendamento,
                     "MCC_REGRA_AGENDAMENTO", "VALOR_FAIXA1"),
        percentualDaFormulaDeCusteio(),
        codigoDaRegra(),
        codigoDaFormula(),
        campoDoMovimento("movement value", "VAL_COMISSAO", &TfrmMntMovimento::edtValor),
        campoDoMovimento("movement score", "NOTA_SMD_INDIVIDUAL", &TfrmMntMovimento::edtNotaSmdIndividual),
        codigoDoPeriodo(),
        periodoDoMovimento(),
        campoDoLayout("layout width", "TAMANHO"),
        campoDoLayout("layout order", "ORDEM"),
    };
    for (const Campo& campo : campos)
        for (const auto& e : entradas) {
            SCOPED_TRACE(std::string(campo.nome) + ", " + e.nome);
            const Esperado esperado = e.esperado(campo);
            QLineEdit* edit = campo.abre();
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isEnabled() && !edit->isReadOnly());
            const QString antes = edit->text();
            const qsizetype perguntas = dialogos.asked().size();
            const bool recusado = !esperado.recusa.isEmpty();
            if (recusado)
                dialogos.expectMessage(esperado.recusa, mrOk);
            if (e.cola) {
                QGuiApplication::clipboard()->setText(e.texto);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                // Key by key, as a user types: one who is told stops there.
                for (QChar c : e.texto) {
                    QTest::keyClicks(edit, QString(c));
                    QCoreApplication::processEvents();
                    if (dialogos.asked().size() > perguntas)
                        break;
                }
            }
            // A refusal is told once the field (a grid cell's editor, an edit)
            // is done with the key or the paste.
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + (recusado ? 1 : 0));
            if (recusado && !dialogos.asked().isEmpty()) {
                EXPECT_EQ(dialogos.asked().last().text, esperado.recusa);
            }
            if (recusado)
                EXPECT_EQ(edit->text(), antes);
            else
                EXPECT_EQ(numero(edit->text(), true), esperado.numero) << edit->text().toStdString();
            // Saved, the row holds the value the field was left with: the
            // one before a refusal, the number taken.
            campo.grava();
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + (recusado ? 1 : 0));
            const QString gravado = campo.gravado();
            if (recusado && antes.isEmpty())
                EXPECT_EQ(gravado, QString());
            else
                EXPECT_EQ(numero(gravado, false), recusado ? numero(antes, true) : esperado.numero) << gravado.toStdString();
            campo.fecha();
            campo.desfaz();
        }
}

}  // namespace

namespace {

// "Verba p/ Exportar RH" holds ten characters: a longer text pasted is
// refused aloud, the edit and the field keeping what they held, never cut
// to its first ten; ten pasted go in, and a key typed at the limit is left
// out as the field's size leaves it out.
TEST_F(CamposNumericos, ATextPastedLongerThanItsFieldIsRefusedAloud)
{
    TfrmMntRegra* t = abreRegra("VEICULOS LUCRO POR VEICULO");
    clica(t->navManutencao, nbEdit);
    QLineEdit* verba = foca(t->edtVerba);
    const QString antes = verba->text();
    const qsizetype perguntas = dialogos.asked().size();
    dialogos.expectMessage(QStringLiteral("Texto não aceito: o campo aceita até 10 caracteres."), mrOk);
    QGuiApplication::clipboard()->setText(QStringLiteral("12345678901234"));
    QTest::keyClick(verba, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
    EXPECT_EQ(verba->text(), antes);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("VERBA")).AsString(), antes);

    QGuiApplication::clipboard()->setText(QStringLiteral("ABCDEFGHIJ"));
    QTest::keyClick(verba, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(verba, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(verba, Qt::Key_End);
    QTest::keyClicks(verba, QStringLiteral("K"));
    QCoreApplication::processEvents();
    EXPECT_EQ(verba->text(), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
    clica(t->navManutencao, nbPost);
    EXPECT_EQ(Texto(QStringLiteral("select VERBA from MCC_REGRA where COD_REGRA = (select min(COD_REGRA) from "
                                   "MCC_REGRA where DES_REGRA = 'VEICULOS LUCRO POR VEICULO')")),
              QStringLiteral("ABCDEFGHIJ"));
    fechaTela();
}

// Every number edit of every kind page of the rule screen, each shown on its
// sub-page as the user reaches it: a grouped number pasted that no field
// takes ("1.234.567.890,12", more whole digits than any mask holds) is
// refused at once and the edit keeps its value; none stores it. The table
// above checks each mask of each page with every entry; this walk leaves out
// no edit.
TEST_F(CamposNumericos, EveryNumberEditOfTheRuleScreenRefusesAGroupedPasteThatDoesNotFit)
{
    const struct {
        const char* regra;
        int pagina;
    } paginas[] = {
        {"VEICULOS LUCRO POR VEICULO", pgVeiculos}, {"PECAS FAIXAS A VISTA A PRAZO", pgPecas},
        {"OFICINA CONSULTOR", pgOficina},           {"BOQUETA", pgBoqueta},
        {"AGENDAMENTO EFETIVO", pgAgendamento},
    };
    int vistos = 0;
    for (const auto& p : paginas) {
        SCOPED_TRACE(p.regra);
        TfrmMntRegra* t = abreRegra(p.regra);
        clica(t->navManutencao, nbEdit);
        QTabWidget* sub = t->pgcSubTipo[p.pagina];
        ASSERT_NE(sub, nullptr);
        for (TDBEditNumero* edit : sub->findChildren<TDBEditNumero*>()) {
            // The cost-formula line has its own navigator: the table above.
            if (edit == t->edtPerComissaoFormula)
                continue;
            for (int i = 0; i < sub->count(); ++i)
                if (sub->widget(i)->isAncestorOf(edit))
                    QTest::mouseClick(sub->tabBar(), Qt::LeftButton, {}, sub->tabBar()->tabRect(i).center());
            // An other-tax percentage shows only while its "OUTROS" is checked.
            if (!edit->isVisible())
                continue;
            SCOPED_TRACE(edit->DataField().toStdString());
            ASSERT_TRUE(edit->isEnabled() && !edit->isReadOnly());
            foca(edit);
            const QString antes = edit->text();
            const qsizetype perguntas = dialogos.asked().size();
            dialogos.expectMessage(QStringLiteral("Valor não aceito: 1234567890,12. O campo "), mrOk);
            QGuiApplication::clipboard()->setText(QStringLiteral("1.234.567.890,12"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
            EXPECT_EQ(edit->text(), antes);
            EXPECT_NE(edit->Field()->AsString(), QStringLiteral("1234567890,12"));
            ++vistos;
        }
        clica(t->navManutencao, nbCancel);
        fechaTela();
    }
    // The bands, fixed percentages, amounts and years of the five pages.
    EXPECT_GT(vistos, 120);
}

}  // namespace
