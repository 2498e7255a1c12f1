/*
 * Lets the user pick a month of a year and hands it back as a date. The arrow buttons move VData
 * by a year and rewrite LblAno from it; a month button then takes the year from the label's text,
 * so the label decides the year of the result. Showing the form renews the month names but leaves
 * VData and the label as they are, so the opener must set both.
 */
#include "client/components/CalMes.h"

#include "client/utils/uDatas.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int kMonthButton = 46;
constexpr int kMonthsPerRow = 4;
const char* const kNomesBotoes[12] = {"BtnJan", "BtnFev", "BtnMar", "BtnAbr", "BtnMai", "BtnJun",
                                      "BtnJul", "BtnAgo", "BtnSet", "BtnOut", "BtnNov", "BtnDez"};
}  // namespace

TFCalMes::TFCalMes(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FCalMes"));
    setWindowTitle(QStringLiteral("Calendario"));
    setFixedSize(187, 172);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 84, 227));  // the colour of an active caption
    setPalette(pal);

    BtnProxAno = new QToolButton(this);
    BtnProxAno->setObjectName(QStringLiteral("BtnProxAno"));
    BtnProxAno->setArrowType(Qt::RightArrow);
    BtnProxAno->setGeometry(166, 5, 20, 23);
    BtnProxAno->setToolTip(QStringLiteral("Próximo Ano"));
    connect(BtnProxAno, &QToolButton::clicked, this, [this] { ui::guarded([this] { BtnProxAnoClick(); }); });

    BtnAnoAnt = new QToolButton(this);
    BtnAnoAnt->setObjectName(QStringLiteral("BtnAnoAnt"));
    BtnAnoAnt->setArrowType(Qt::LeftArrow);
    BtnAnoAnt->setGeometry(2, 5, 20, 23);
    BtnAnoAnt->setToolTip(QStringLiteral("Ano anterior"));
    connect(BtnAnoAnt, &QToolButton::clicked, this, [this] { ui::guarded([this] { BtnAnoAntClick(); }); });

    for (int m = 0; m < 12; ++m) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kNomesBotoes[m]));
        // Four buttons to a row from (2, 32): June has m = 5, so column 1 and row 1, which puts it
        // at x = 2 + 46 = 48 and y = 32 + 46 = 78.
        b->setGeometry(2 + (m % kMonthsPerRow) * kMonthButton, 32 + (m / kMonthsPerRow) * kMonthButton, kMonthButton,
                       kMonthButton);
        b->setText(FormatSettings().ShortMonthNames[m].toUpper());
        b->setToolTip(FormatSettings().LongMonthNames[m]);
        // m is captured by value because the loop goes on changing it; it counts from 0 while
        // BtnMesClick takes 1 to 12.
        connect(b, &QToolButton::clicked, this, [this, m] { ui::guarded([this, m] { BtnMesClick(m + 1); }); });
        BtnMes[m] = b;
    }

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // Hidden, the button still answers click(), which is how BtnMesClick closes the form with
    // mrOk.
    BtnOk->hide();
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });

    LblAno = new QLabel(QStringLiteral("2000"), this);
    LblAno->setObjectName(QStringLiteral("LblAno"));
    LblAno->setGeometry(72, 8, 44, 17);
    LblAno->setAlignment(Qt::AlignCenter);
    QFont f = LblAno->font();
    f.setBold(true);
    LblAno->setFont(f);
    QPalette lp = LblAno->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    LblAno->setPalette(lp);
}

void TFCalMes::FormShow()
{
    for (int m = 0; m < 12; ++m) {
        // The masks read just the month; day 1 exists in all twelve, so the date is valid for any
        // m.
        const TDateTime first = EncodeDate(2000, m + 1, 1);
        BtnMes[m]->setText(FormatDateTime(QStringLiteral("mmm"), first).toUpper());
        BtnMes[m]->setToolTip(FormatDateTime(QStringLiteral("mmmm"), first));
    }
    BtnAnoAnt->setToolTip(QStringLiteral("Ano anterior"));
    BtnProxAno->setToolTip(QStringLiteral("Próximo ano"));
}

void TFCalMes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFCalMes::BtnAnoAntClick()
{
    VData = AdicionaAnos(-1, VData);
    LblAno->setText(IntToStr(AnoQuatroDigitos(VData)));
}

void TFCalMes::BtnProxAnoClick()
{
    VData = AdicionaAnos(1, VData);
    // Written from the date already moved, so label and VData show the same year.
    LblAno->setText(IntToStr(AnoQuatroDigitos(VData)));
}

void TFCalMes::BtnMesClick(int month)
{
    // With "2024" on the label and month 3, VData becomes 1 March 2024, whatever day it held
    // before.
    VData = EncodeDate(StrToInt(LblAno->text()), month, 1);
    BtnOk->click();
}

void TFCalMes::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // VData keeps the year steps already made, so the caller must look at the result before
        // using it.
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(e);
}
