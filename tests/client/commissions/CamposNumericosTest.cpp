// Every number field of the commission screens, each opened as the toolbar
// opens it, refuses and takes a text alike: the same keys and pastes give
// the same sentence, or the same number, whichever screen the field is on.
// A refused text leaves the field with its value; a number pasted with
// blanks, a tab or a line end around it (a copied spreadsheet cell) is that
// number.
#include <QClipboard>
#include <QGuiApplication>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <functional>

#include "client/commissions/MntLayoutArquivo.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntRegra.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

using namespace commissions;

class CamposNumericos : public comissao::NaJanela<ui::Form> {
protected:
    // A number field of a screen: `abre` opens the screen on a record being
    // edited and gives the field's edit, focused with its whole text
    // selected; `valor` is what the record holds in the field; `fecha` drops
    // the editing and closes the screen.
    struct Campo {
        const char* nome;
        const char* antes;  // the field's value when opened
        std::function<QLineEdit*()> abre;
        std::function<QString()> valor;
        std::function<void()> fecha;
    };

    template <class Tela>
    Tela* abreTela()
    {
        Tela* t = principal.OpenOnce<Tela>();
        QApplication::setActiveWindow(&principal);
        aberta_ = t;
        return t;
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

    // The band 1 of the demo's profit rule (up to 5,00 pays 2,00 %), the
    // rule screen's model of a number field.
    Campo faixaDaRegra()
    {
        return {"rule band", "5",
                [this] {
                    auto* t = abreTela<TfrmMntRegra>();
                    QTest::mouseClick(t->ckbTodos, Qt::LeftButton, {}, QPoint(6, t->ckbTodos->height() / 2));
                    QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
                    comissao::abrePelaLinha(*t, Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where "
                                                                     "DES_REGRA = 'VEICULOS LUCRO POR VEICULO'")));
                    QTabBar* abas = t->pgcSubTipo[pgVeiculos]->tabBar();
                    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
                    QTest::mouseClick(t->navManutencao->Button(nbEdit), Qt::LeftButton);
                    return foca(t->controle(pgVeiculos, QStringLiteral("FAIXA1_FIM")));
                },
                [this] { return dm.cdsRegraVeiculo.FieldByName(QStringLiteral("FAIXA1_FIM")).AsString(); },
                [this] {
                    auto* t = static_cast<TfrmMntRegra*>(aberta_.data());
                    QTest::mouseClick(t->navManutencao->Button(nbCancel), Qt::LeftButton);
                    fechaTela();
                }};
    }
    // The value of a new extra movement.
    Campo valorDoMovimento()
    {
        return {"movement value", "",
                [this] {
                    auto* t = abreTela<TfrmMntMovimento>();
                    t->pgePrincipal->setCurrentWidget(t->tabManutencao);
                    QTest::mouseClick(t->navManutencao->Button(nbInsert), Qt::LeftButton);
                    return foca(t->edtValor);
                },
                [this] { return dm.cdsMovimento.FieldByName(QStringLiteral("VAL_COMISSAO")).AsString(); },
                [this] {
                    dm.cdsMovimento.Cancel();
                    fechaTela();
                }};
    }
    // The code of a new period ("+" proposes 202601).
    Campo codigoDoPeriodo()
    {
        return {"period code", "202601",
                [this] {
                    auto* t = abreTela<TfrmMntPeriodo>();
                    QTest::mouseClick(t->navCadastro->Button(nbInsert), Qt::LeftButton);
                    return foca(t->edtChave);
                },
                [this] { return dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsString(); },
                [this] {
                    auto* t = static_cast<TfrmMntPeriodo*>(aberta_.data());
                    QTest::mouseClick(t->navCadastro->Button(nbCancel), Qt::LeftButton);
                    fechaTela();
                }};
    }
    // The width of the payroll file's first field (10), its cell opened by F2.
    Campo larguraDoLayout()
    {
        return {"layout width", "10",
                [this] {
                    auto* t = abreTela<TfrmMntLayoutArquivo>();
                    QTableView* lista = t->vwSelecionados->gridWidget()->view();
                    ui::GridModel* grade = t->vwSelecionados->gridWidget()->model();
                    const QModelIndex celula = grade->index(0, grade->columnOfField(QStringLiteral("TAMANHO")));
                    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(celula).center());
                    QTest::keyClick(lista, Qt::Key_F2);
                    auto* editor = qobject_cast<QLineEdit*>(lista->indexWidget(celula));
                    if (editor)
                        editor->selectAll();
                    return editor;
                },
                [this] {
                    auto* t = static_cast<TfrmMntLayoutArquivo*>(aberta_.data());
                    // What the cell writes when it is left.
                    if (QWidget* editor = QApplication::focusWidget(); qobject_cast<QLineEdit*>(editor))
                        QTest::keyClick(editor, Qt::Key_Return);
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(t->cdsSelecionados->FindKey({1}));
                    return t->cdsSelecionados->FieldByName(QStringLiteral("TAMANHO")).AsString();
                },
                [this] {
                    QTest::mouseClick(static_cast<TfrmMntLayoutArquivo*>(aberta_.data())->btnCancelar, Qt::LeftButton);
                    fechaTela();
                }};
    }

    QPointer<ui::Form> aberta_;
};

TEST_F(CamposNumericos, EveryNumberFieldRefusesAndTakesAlike)
{
    const QString menos = QStringLiteral("O sinal \"-\" só é aceito no início do número.");
    const QString letra = QStringLiteral("O caractere \"E\" não é aceito: o campo aceita só números.");
    const QString quebra = QStringLiteral("A quebra de linha não é aceita: o campo aceita só números.");
    const struct {
        const char* nome;
        QString texto;
        bool cola;         // pasted instead of typed
        QString recusa;    // after "Valor não aceito: <texto shown>. "; empty: taken
        QString mostrado;  // the text as the refusal shows it
        QString numero;    // taken: what the field holds
    } entradas[] = {
        {"minus after a digit", QStringLiteral("20-"), false, menos, QStringLiteral("20-"), {}},
        {"exponent", QStringLiteral("1E"), false, letra, QStringLiteral("1E"), {}},
        {"blanks around", QStringLiteral(" 12 "), true, {}, {}, QStringLiteral("12")},
        {"a tab after", QStringLiteral("20\t"), true, {}, {}, QStringLiteral("20")},
        {"a spreadsheet cell", QStringLiteral("20\r\n"), true, {}, {}, QStringLiteral("20")},
        {"a line break inside", QStringLiteral("2\n0"), true, quebra, QStringLiteral("2 0"), {}},
    };
    const Campo campos[] = {faixaDaRegra(), valorDoMovimento(), codigoDoPeriodo(), larguraDoLayout()};
    for (const Campo& campo : campos)
        for (const auto& e : entradas) {
            SCOPED_TRACE(std::string(campo.nome) + ", " + e.nome);
            QLineEdit* edit = campo.abre();
            ASSERT_NE(edit, nullptr);
            const qsizetype antes = dialogos.asked().size();
            if (!e.recusa.isEmpty())
                dialogos.expectMessage(QStringLiteral("Valor não aceito: %1. ").arg(e.mostrado) + e.recusa, mrOk);
            if (e.cola) {
                QGuiApplication::clipboard()->setText(e.texto);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(edit, e.texto);
            }
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), antes + (e.recusa.isEmpty() ? 0 : 1));
            const QString esperado = e.recusa.isEmpty() ? e.numero : QString::fromLatin1(campo.antes);
            EXPECT_EQ(edit->text(), esperado);
            EXPECT_EQ(campo.valor(), esperado);
            EXPECT_EQ(dialogos.asked().size(), antes + (e.recusa.isEmpty() ? 0 : 1));
            campo.fecha();
        }
}

}  // namespace
