#pragma once
// Texts that are no date, and every way a user puts one into a date edit:
// typed (then Return, or Tab), pasted by Ctrl+V, pasted by the middle button.
// One table for the date edits of every screen: each refuses every entry in
// one sentence that names the text, in one warning box.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/Mouse.h"

namespace testsupport {

enum class ViaDaData { DigitadaEnter, DigitadaTab, Colada, BotaoDoMeio };

struct DataRecusada {
    std::string nome;
    QString texto;
    ViaDaData via;
    // The sentence that refuses it.
    QString recusa() const { return QStringLiteral("'%1' não é uma data válida").arg(texto); }
};

// A day past its month's end, no day and month at all, a month 13 typed with
// its separators, a day 32: each by every way in.
inline QList<DataRecusada> datasRecusadas()
{
    const struct {
        const char* nome;
        ViaDaData via;
    } vias[] = {
        {"typed, Return", ViaDaData::DigitadaEnter},
        {"typed, Tab", ViaDaData::DigitadaTab},
        {"pasted", ViaDaData::Colada},
        {"middle button", ViaDaData::BotaoDoMeio},
    };
    QList<DataRecusada> casos;
    for (const char* texto : {"31/02/2025", "99/99/9999", "1/13/25", "32/12/2026"})
        for (const auto& v : vias)
            casos.append({std::string(texto) + ", " + v.nome, QString::fromLatin1(texto), v.via});
    return casos;
}

// Puts the text into the date's inner edit the way the case says, the edit
// focused and its date selected first, as Tab leaves it.
inline void entraNaData(QLineEdit* edit, const DataRecusada& caso)
{
    edit->setFocus();
    edit->selectAll();
    switch (caso.via) {
    case ViaDaData::DigitadaEnter:
    case ViaDaData::DigitadaTab:
        QTest::keyClicks(edit, caso.texto);
        QTest::keyClick(edit, caso.via == ViaDaData::DigitadaEnter ? Qt::Key_Return : Qt::Key_Tab);
        break;
    case ViaDaData::Colada:
        QGuiApplication::clipboard()->setText(caso.texto);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case ViaDaData::BotaoDoMeio: colaPeloMeio(edit, caso.texto); break;
    }
}

// What a picker shows after a text typed into it was refused: the date it
// held (a filter's or the login's date), the text typed, kept for the user
// to mend (a record's date, whose field keeps its stored day), or no date
// at all (a date asked for one task, never left on a day the user did not
// give).
enum class TextoDigitadoRecusado { VoltaADataTida, FicaParaCorrigir, FicaSemData };

// Every text that is no date, by every way in, into `picker` (either kind
// of date picker): each is refused in one warning that names it, and the
// picker keeps the date it held, shown (a typed text kept for mending, or
// the picker left without a date, is then typed over with that date, as a
// user mends it); `nadaConfirmado`
// checks, after each, that the screen went no further (no login, no switch,
// no search, nothing stored).
template <class Picker>
inline void recusaCadaData(ui::ScriptedDialogs& dialogos, Picker* picker, const std::function<void()>& nadaConfirmado,
                           TextoDigitadoRecusado digitado = TextoDigitadoRecusado::VoltaADataTida)
{
    const TDateTime tida = picker->Date();
    const QString mostrada = picker->Edit()->Text();
    // The picker shows the date it holds.
    ASSERT_EQ(mostrada, DateToStr(tida));
    for (const DataRecusada& c : datasRecusadas()) {
        SCOPED_TRACE(c.nome);
        const qsizetype perguntas = dialogos.asked().size();
        dialogos.expectMessage(c.recusa(), mrOk);
        entraNaData(picker->Edit(), c);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
        if (dialogos.asked().size() > perguntas) {
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        }
        const bool digitada = c.via == ViaDaData::DigitadaEnter || c.via == ViaDaData::DigitadaTab;
        const bool semData = digitada && digitado == TextoDigitadoRecusado::FicaSemData;
        EXPECT_EQ(picker->Date(), semData ? TDateTime(0) : tida);
        nadaConfirmado();
        if (digitada && digitado != TextoDigitadoRecusado::VoltaADataTida) {
            EXPECT_NE(picker->Edit()->Text(), mostrada) << "the date held is shown";
            picker->Edit()->setFocus();
            picker->Edit()->selectAll();
            QTest::keyClicks(picker->Edit(), mostrada);
            QTest::keyClick(picker->Edit(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.asked().size(), perguntas + 1) << "the date mended is refused";
        }
        EXPECT_EQ(picker->Edit()->Text(), mostrada);
    }
}

}  // namespace testsupport
