// Clearing a filter panel, the navigator's opaque buttons and the zebra rows.
#include "client/utils/uFormularios.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

template <class T>
T* make(QWidget* parent, const char* name)
{
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// A numeric edit and a date picker of the screen framework answer through
// their own clear.
class NumericEditStandIn : public QLineEdit, public ui::ValueAccess {
public:
    explicit NumericEditStandIn(QWidget* parent) : QLineEdit(parent) { ui::setKind(this, ui::ControlKind::NumericEdit); }
    int Clears = 0;
    QVariant value() const override { return text(); }
    void setValue(const QVariant& v) override { setText(v.toString()); }
    void clearValue() override
    {
        ++Clears;
        setText(QStringLiteral("0,00"));
    }
    bool holdsValue() const override { return text() != QLatin1String("0,00"); }
};

class DatePickerStandIn : public QWidget, public ui::ValueAccess {
public:
    explicit DatePickerStandIn(QWidget* parent) : QWidget(parent) { ui::setKind(this, ui::ControlKind::DatePicker); }
    double Date = 46000;
    QVariant value() const override { return Date; }
    void setValue(const QVariant& v) override { Date = v.toDouble(); }
    void clearValue() override { Date = 0; }
    bool holdsValue() const override { return Date > 0; }
};

// A filter panel: entry controls of every kind, a group box and a page
// control nested in it, a frame with its own edit, a radio button; an edit on
// another panel of the form.
struct FilterScreen {
    FilterScreen()
    {
        form.setObjectName(QStringLiteral("frmFiltro"));
        new QVBoxLayout(&form);
        pnlFiltro = make<QWidget>(&form, "pnlFiltro");
        new QVBoxLayout(pnlFiltro);
        edtNome = make<QLineEdit>(pnlFiltro, "edtNome");
        memObs = make<QPlainTextEdit>(pnlFiltro, "memObs");
        cbxTipo = make<QComboBox>(pnlFiltro, "cbxTipo");
        cbxTipo->addItems({QStringLiteral("A"), QStringLiteral("B")});
        rgpSituacao = make<TRadioGroup>(pnlFiltro, "rgpSituacao");
        rgpSituacao->setItems({QStringLiteral("Todos"), QStringLiteral("Ativos")});
        chkAtivo = make<QCheckBox>(pnlFiltro, "chkAtivo");
        speQtde = make<QSpinBox>(pnlFiltro, "speQtde");
        clbMarcas = make<TCheckListBox>(pnlFiltro, "clbMarcas");
        clbMarcas->setItems({QStringLiteral("X"), QStringLiteral("Y")});
        edtValor = make<NumericEditStandIn>(pnlFiltro, "edtValor");
        dtpInicio = make<DatePickerStandIn>(pnlFiltro, "dtpInicio");
        rbtOpcao = make<QRadioButton>(pnlFiltro, "rbtOpcao");
        grpPeriodo = make<QGroupBox>(pnlFiltro, "grpPeriodo");
        new QVBoxLayout(grpPeriodo);
        edtAno = make<QLineEdit>(grpPeriodo, "edtAno");
        pgeFiltro = make<QTabWidget>(pnlFiltro, "pgeFiltro");
        auto* tab = new QWidget;
        tab->setObjectName(QStringLiteral("tabAvancado"));
        new QVBoxLayout(tab);
        pgeFiltro->addTab(tab, QStringLiteral("Avançado"));
        edtNaAba = make<QLineEdit>(tab, "edtNaAba");
        fraCliente = make<QWidget>(pnlFiltro, "fraCliente");
        ui::setKind(fraCliente, ui::ControlKind::Frame);
        new QVBoxLayout(fraCliente);
        edtNoFrame = make<QLineEdit>(fraCliente, "edtNoFrame");
        pnlOutro = make<QWidget>(&form, "pnlOutro");
        new QVBoxLayout(pnlOutro);
        edtFora = make<QLineEdit>(pnlOutro, "edtFora");

        for (QLineEdit* e : {edtNome, static_cast<QLineEdit*>(edtValor), edtAno, edtNaAba, edtNoFrame, edtFora})
            e->setText(QStringLiteral("valor"));
        memObs->setPlainText(QStringLiteral("obs"));
        cbxTipo->setCurrentIndex(1);
        rgpSituacao->setItemIndex(1);
        chkAtivo->setChecked(true);
        speQtde->setValue(7);
        clbMarcas->setChecked(0, true);
        clbMarcas->setChecked(1, true);
        rbtOpcao->setChecked(true);
    }
    ui::Form form;
    QWidget *pnlFiltro, *fraCliente, *pnlOutro;
    QLineEdit *edtNome, *edtAno, *edtNaAba, *edtNoFrame, *edtFora;
    NumericEditStandIn* edtValor;
    DatePickerStandIn* dtpInicio;
    QPlainTextEdit* memObs;
    QComboBox* cbxTipo;
    TRadioGroup* rgpSituacao;
    QCheckBox* chkAtivo;
    QSpinBox* speQtde;
    TCheckListBox* clbMarcas;
    QRadioButton* rbtOpcao;
    QGroupBox* grpPeriodo;
    QTabWidget* pgeFiltro;
};

TEST(LimpaCampos, ClearsTheContainerAndItsNestedContainersOnly)
{
    FilterScreen s;
    LimpaCampos(s.pnlFiltro, &s.form);

    EXPECT_EQ(s.edtNome->text(), QString());
    EXPECT_EQ(s.memObs->toPlainText(), QString());
    EXPECT_EQ(s.cbxTipo->currentIndex(), -1);
    EXPECT_EQ(s.rgpSituacao->itemIndex(), -1);
    EXPECT_FALSE(s.chkAtivo->isChecked());
    EXPECT_EQ(s.speQtde->value(), 0);
    EXPECT_FALSE(s.clbMarcas->checked(0));
    EXPECT_FALSE(s.clbMarcas->checked(1));
    EXPECT_EQ(s.edtValor->Clears, 1);  // through its own clear
    EXPECT_EQ(s.edtValor->text(), QStringLiteral("0,00"));
    EXPECT_EQ(s.dtpInicio->Date, 0);
    EXPECT_EQ(s.edtAno->text(), QString());    // inside a group box
    EXPECT_EQ(s.edtNaAba->text(), QString());  // on a tab sheet of a page control

    EXPECT_EQ(s.edtNoFrame->text(), QStringLiteral("valor"));  // frames own their controls
    EXPECT_EQ(s.edtFora->text(), QStringLiteral("valor"));     // another container
    EXPECT_TRUE(s.rbtOpcao->isChecked());                      // not a kind that is cleared

    // Clearing the other panel touches only its edit.
    s.edtNome->setText(QStringLiteral("de novo"));
    LimpaCampos(s.pnlOutro, &s.form);
    EXPECT_EQ(s.edtFora->text(), QString());
    EXPECT_EQ(s.edtNome->text(), QStringLiteral("de novo"));
}

TEST(DBNavigator, AllTwelveButtonsAreOpaque)
{
    utils::TDBNavigator nav;
    for (int i = nbFirst; i <= nbCancelUpdates; ++i) {
        const QToolButton* b = nav.Button(static_cast<TNavigateBtn>(i));
        EXPECT_TRUE(b->autoFillBackground()) << i;
        EXPECT_FALSE(b->autoRaise()) << i;
    }
    // Still the platform's navigator: apply and cancel updates hidden.
    EXPECT_TRUE(nav.ButtonVisible(nbRefresh));
    EXPECT_FALSE(nav.ButtonVisible(nbApplyUpdates));
}

TEST(DesenhaLinhaZebrada, TintsEvenRecordsThatAreNotSelected)
{
    struct Case {
        int record;
        bool selected;
        bool tinted;
    } cases[] = {{1, false, false}, {2, false, true}, {3, false, false}, {4, false, true}, {2, true, false}, {3, true, false}};
    for (const Case& c : cases) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            EXPECT_EQ(DesenhaLinhaZebrada(&p, QRect(0, 0, 20, 10), c.record, c.selected), c.tinted) << c.record;
        }
        EXPECT_EQ(image.pixelColor(10, 5), c.tinted ? utils::corZebrada() : QColor(Qt::white)) << c.record;
    }
    EXPECT_EQ(utils::corZebrada(), QColor(0xDF, 0xEF, 0xFF));
}

TEST(DesenhaLinhaZebrada, TheDelegatePaintsAnyTableView)
{
    QStandardItemModel model(4, 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("x")));
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new utils::TDelegateZebrado(&view));
    view.resize(300, 200);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.selectRow(3);  // record 4, even, selected

    const QImage image = view.viewport()->grab().toImage();
    const auto colourAt = [&](int row) {
        const QRect cell = view.visualRect(model.index(row, 1));
        return image.pixelColor(cell.right() - 3, cell.center().y());
    };
    const QColor base = view.palette().color(QPalette::Base);
    EXPECT_EQ(colourAt(0), base);
    EXPECT_EQ(colourAt(1), utils::corZebrada());
    EXPECT_EQ(colourAt(2), base);
    EXPECT_NE(colourAt(3), utils::corZebrada());  // drawn as selected
    EXPECT_NE(colourAt(3), base);
}

}  // namespace
