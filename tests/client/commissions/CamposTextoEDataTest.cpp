// Every sized text and every date of the commission screens keeps what the
// user put in whole, or refuses it aloud, whichever way it came in: typed,
// Ctrl+V, or the context menu's paste. A text longer than its field is never
// cut to the field's size unseen (also when it replaces a selection shorter
// than itself); a date pasted is read whole ("2/1/2031" is 02/01/2031),
// never typed place by place past the mask's "/"; a day before 1900 is no
// date of the system's. A refused entry leaves the field with its value, and
// saving stores that value.
#include "client/commissions/MntFerias.h"
#include "client/components/TDatePicker.h"
#include "tests/client/commissions/CamposFixture.h"
#include "tests/support/Mouse.h"

namespace {

using namespace commissions;

class CamposDeTextoEData : public comissao::CamposDasTelas {
protected:
    // The description of a scheme of 1.1, opened through the filter (again
    // for each entry, so that the screen shows what the last one put back).
    Campo descricaoDaFormula()
    {
        Campo c = {"scheme description", "200",
                [this] {
                    auto* t = abreTela<TfrmMntFormulaComissao>();
                    t->pgePrincipal->setCurrentWidget(t->tabFiltro);
                    t->btnLimparClick();
                    t->edtFormulaCon->setText(QStringLiteral("1.1.%1").arg(formula()));
                    QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
                    clica(t->navManutencao, nbEdit);
                    return foca(t->edtDescricao);
                },
                [this] { clica(tela<TfrmMntFormulaComissao>()->navManutencao, nbPost); },
                [this] {
                    return Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                                "and COD_COMISSAO = %1")
                                     .arg(formula()));
                },
                [this] { clica(tela<TfrmMntFormulaComissao>()->navManutencao, nbCancel); },
                [this] {
                    Banco(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'OFICINA' where EMPRESA = 1 and "
                                         "REVENDA = 1 and COD_COMISSAO = %1;")
                              .arg(formula()));
                }};
        c.maiusculas = true;
        return c;
    }
    int formula()
    {
        if (formula_ == 0)
            formula_ = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                            "and DES_COMISSAO = 'OFICINA'"));
        return formula_;
    }
    // A text of the demo's profit rule (its description, its Verba), found
    // again for each entry, so that the screen shows what the last one put
    // back.
    Campo textoDaRegra(const char* nome, const char* tamanho, TDBEdit* TfrmMntRegra::*edit, const char* campo,
                       bool maiusculas)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        Campo c = {nome, tamanho,
                [this, edit] {
                    TfrmMntRegra* t = abreRegra("VEICULOS LUCRO POR VEICULO");
                    regra_ = dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
                    if (verba_.isEmpty())
                        verba_ = Texto(QStringLiteral("select VERBA from MCC_REGRA where COD_REGRA = %1").arg(regra_));
                    clica(t->navManutencao, nbEdit);
                    return foca(t->*edit);
                },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbPost); },
                [this, nomeCampo] {
                    return Texto(QStringLiteral("select %1 from MCC_REGRA where COD_REGRA = %2").arg(nomeCampo).arg(regra_));
                },
                [this] { clica(tela<TfrmMntRegra>()->navManutencao, nbCancel); },
                [this] {
                    Banco(QStringLiteral("update MCC_REGRA set DES_REGRA = 'VEICULOS LUCRO POR VEICULO', VERBA = '%1' "
                                         "where COD_REGRA = %2;")
                              .arg(verba_)
                              .arg(regra_));
                }};
        c.maiusculas = maiusculas;
        return c;
    }

    // A date of a period made for the table (code 990001, January 2031),
    // opened from the list; `dia` the day pasted into it ("d/m/yyyy").
    Campo dataDoPeriodo(const char* nome, const char* dia, TDBDatePicker* TfrmMntPeriodo::*picker, const char* campo)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        const auto edita = [this, picker](TfrmMntPeriodo* t) {
            dm.cdsPeriodo.Locate(QStringLiteral("COD_PERIODO"), 990001);
            clica(t->navCadastro, nbEdit);
            return foca((t->*picker)->Edit());
        };
        Campo c = {nome, dia,
                [this, edita] {
                    Banco(QStringLiteral("delete from MCC_PERIODO where COD_PERIODO = 990001; insert into MCC_PERIODO "
                                         "(COD_PERIODO, DTA_INICIO, DTA_FIM) values (990001, %1, %2);")
                              .arg(EncodeDate(2031, 1, 1))
                              .arg(EncodeDate(2031, 1, 31)));
                    return edita(abreTela<TfrmMntPeriodo>());
                },
                [this] { clica(tela<TfrmMntPeriodo>()->navCadastro, nbPost); },
                [this, nomeCampo] {
                    return Texto(QStringLiteral("select %1 from MCC_PERIODO where COD_PERIODO = 990001").arg(nomeCampo));
                },
                [this] { clica(tela<TfrmMntPeriodo>()->navCadastro, nbCancel); }};
        c.volta = [this, edita] { return edita(tela<TfrmMntPeriodo>()); };
        c.fim = [this] { Banco(QStringLiteral("delete from MCC_PERIODO where COD_PERIODO = 990001;")); };
        return c;
    }
    // A date of the demo salesperson's absence of 9 to 20 March 2026.
    Campo dataDasFerias(const char* nome, const char* dia, TDBDatePicker* TfrmMntFerias::*picker, const char* campo)
    {
        const QString nomeCampo = QString::fromLatin1(campo);
        Campo c = {nome, dia,
                [this, picker] {
                    vendedor_ = VendedorComDuasAusencias();
                    auto* t = abreTela<TfrmMntFerias>();
                    t->btnLimparClick();
                    t->edtVendedorCon->setText(QString::number(vendedor_));
                    t->edtDataIniCon->SetDate(EncodeDate(2026, 3, 10));
                    t->edtDataFimCon->SetDate(EncodeDate(2026, 3, 10));
                    t->btnProcurarClick();
                    t->grdResultadoDblClick();
                    clica(t->navManutencao, nbEdit);
                    return foca((t->*picker)->Edit());
                },
                [this] { clica(tela<TfrmMntFerias>()->navManutencao, nbPost); },
                [this, nomeCampo] {
                    return Texto(QStringLiteral("select %1 from MCC_FERIAS where USUARIO = %2 and DTA_FERIAS_INI < %3")
                                     .arg(nomeCampo)
                                     .arg(vendedor_)
                                     .arg(EncodeDate(2026, 4, 10)));
                },
                [this] { clica(tela<TfrmMntFerias>()->navManutencao, nbCancel); }};
        c.volta = [this, picker] {
            auto* t = tela<TfrmMntFerias>();
            clica(t->navManutencao, nbEdit);
            return foca((t->*picker)->Edit());
        };
        c.fim = [this] {
            Banco(QStringLiteral("update MCC_FERIAS set DTA_FERIAS_INI = %1, DTA_FERIAS_FIM = %2 where USUARIO "
                                 "= %3 and DTA_FERIAS_INI < %4;")
                      .arg(EncodeDate(2026, 3, 9))
                      .arg(EncodeDate(2026, 3, 20))
                      .arg(vendedor_)
                      .arg(EncodeDate(2026, 4, 10)));
        };
        return c;
    }

    // The way an entry comes in: typed, by Ctrl+V or the menu over the whole
    // text, or by the middle button (the X selection) beside what the edit
    // holds, also once the user emptied it with Delete.
    enum class Via { Digitado, CtrlV, Menu, Meio, MeioVazio };
    // Puts `texto` into the focused `edit`, its whole text selected, the way
    // `via` says.
    void entra(QLineEdit* edit, const QString& texto, Via via)
    {
        switch (via) {
        case Via::Digitado: QTest::keyClicks(edit, texto); return;
        case Via::MeioVazio:
            QTest::keyClick(edit, Qt::Key_Delete);
            [[fallthrough]];
        case Via::Meio: testsupport::colaPeloMeio(edit, texto); return;
        case Via::CtrlV:
        case Via::Menu: break;
        }
        QGuiApplication::clipboard()->setText(texto);
        if (via == Via::Menu)
            colaPeloMenu(edit);
        else
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    int regra_ = 0;
    QString verba_;  // the rule's Verba as the demo has it
    int formula_ = 0;
    int vendedor_ = 0;
};

// Every sized text: one character more than the field takes, pasted over
// the whole text (by Ctrl+V or the menu, over a text shorter than itself) or
// put beside it by the middle button, is refused whole in one sentence naming
// the size, the field keeping its text; as many as it takes are stored whole;
// typed, the key past the size is left out, as the field's size leaves it
// out. An upper-case field counts a text as it keeps it: a last "ß" (kept
// "SS") or "ﬁ" (kept "FI") that takes the text past the size refuses a paste
// whole, once, and is left out whole when typed; a field that keeps the case
// takes it as one character.
TEST_F(CamposDeTextoEData, EveryTextFieldRefusesATextLongerThanItsSizeWhole)
{
    const Campo campos[] = {
        textoDaRegra("rule description", "100", &TfrmMntRegra::edtDescricao, "DES_REGRA", true),
        textoDaRegra("rule payroll code", "5", &TfrmMntRegra::edtVerba, "VERBA", false),
        descricaoDaFormula(),
    };
    const struct {
        const char* nome;
        int alemDoTamanho;  // characters beyond the field's size
        Via via;
        bool recusa;
        QString ultimo;  // the text's last character, when not a letter of A to Z
    } entradas[] = {
        {"one more, pasted", 1, Via::CtrlV, true},
        {"one more, by the menu", 1, Via::Menu, true},
        {"fifty more, pasted", 50, Via::CtrlV, true},
        {"as many as it takes, by the menu", 0, Via::Menu, false},
        {"one more, typed", 1, Via::Digitado, false},
        {"one more, by the middle button", 1, Via::Meio, true},
        {"as many as it takes, by the middle button", 0, Via::Meio, false},
        {"a last sharp s, pasted", 0, Via::CtrlV, false, QStringLiteral("ß")},
        {"a last fi ligature, by the middle button", 0, Via::Meio, false, QStringLiteral("ﬁ")},
        {"a last sharp s, typed", 0, Via::Digitado, false, QStringLiteral("ß")},
    };
    for (const Campo& campo : campos) {
        bool primeira = true;
        for (const auto& e : entradas) {
            SCOPED_TRACE(std::string(campo.nome) + ", " + e.nome);
            const int tamanho = QString::fromLatin1(campo.maximo).toInt();
            // Letters only: the description edits turn what is typed upper case.
            QString texto;
            for (int i = 0; i < tamanho + e.alemDoTamanho; ++i)
                texto += QChar(u'A' + i % 26);
            if (!e.ultimo.isEmpty())
                texto.replace(texto.size() - 1, 1, e.ultimo);
            // Upper case makes the last character two: one beyond the size.
            const bool cresce = !e.ultimo.isEmpty() && campo.maiusculas;
            const bool recusa = e.recusa || (cresce && e.via != Via::Digitado);
            QLineEdit* edit = campo.edita(std::exchange(primeira, false));
            ASSERT_NE(edit, nullptr);
            const QString antes = edit->text();
            ASSERT_LT(antes.size(), texto.size());
            // The middle button puts its text beside the edit's, at its start:
            // what it puts is as long as the text is to end.
            const bool meio = e.via == Via::Meio;
            const QString colado = meio ? texto.right(texto.size() - antes.size()) : texto;
            const QString inteiro = meio ? colado + antes : texto;
            const QString gravadoAntes = campo.gravado();
            const qsizetype perguntas = dialogos.asked().size();
            const QString recusaTexto = QStringLiteral("Texto não aceito: o campo aceita até %1 caracteres.").arg(tamanho);
            if (recusa)
                dialogos.expectMessage(recusaTexto, mrOk);
            entra(edit, colado, e.via);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.pending(), 0);
            ASSERT_EQ(dialogos.asked().size(), perguntas + (recusa ? 1 : 0));
            if (recusa) {
                EXPECT_EQ(dialogos.asked().last().text, recusaTexto);
            }
            const QString esperado = recusa ? antes : inteiro.left(cresce ? tamanho - 1 : tamanho);
            EXPECT_EQ(edit->text(), campo.maiusculas ? esperado.toUpper() : esperado);
            campo.grava();
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + (recusa ? 1 : 0));
            EXPECT_EQ(campo.gravado(), recusa ? gravadoAntes : campo.maiusculas ? esperado.toUpper() : esperado);
            campo.fecha();
            campo.desfaz();
        }
        terminaCampo(campo);
    }
}

// Every date of the set-up screens: a day pasted whole, by Ctrl+V, the menu
// or the middle button (beside the date shown, or into the date emptied),
// with a day and month of one digit, as eight digits or with the line end of
// a copied cell, is that day, shown and stored; typed with its separators
// ("2/1/31", "02/01/2031") it is read as the same text pasted; a text that
// is no date, or a day before 1900, is refused by name in the same words
// and the same warning box whichever way it came in, and the field keeps its
// date (typed, the text stays for the user to mend).
TEST_F(CamposDeTextoEData, EveryDateFieldReadsAPastedDateWholeOrRefusesIt)
{
    const Campo campos[] = {
        dataDoPeriodo("period start", "2/1/2031", &TfrmMntPeriodo::edtInicio, "DTA_INICIO"),
        dataDoPeriodo("period end", "9/1/2031", &TfrmMntPeriodo::edtFim, "DTA_FIM"),
        dataDasFerias("absence start", "2/3/2026", &TfrmMntFerias::edtInicio, "DTA_FERIAS_INI"),
        dataDasFerias("absence end", "1/4/2026", &TfrmMntFerias::edtFim, "DTA_FERIAS_FIM"),
    };
    const QString invalida = QStringLiteral("'31/02/2025' não é uma data válida");
    const QString antes1900 = QStringLiteral("'25/12/1899' não é uma data válida: o ano deve ser de 1900 em diante");
    // `texto` empty: the field's own day ("d/m/yyyy"); "#": that day as
    // eight digits; "@": that day with a copied cell's line end; "&": that
    // day as "dd/mm/yyyy"; "%": as "d/m/yy".
    const struct {
        const char* nome;
        QString texto;
        Via via;
        QString recusa;
    } entradas[] = {
        {"a day of one digit, pasted", QString(), Via::CtrlV, QString()},
        {"a day of one digit, by the menu", QString(), Via::Menu, QString()},
        {"eight digits, pasted", QStringLiteral("#"), Via::CtrlV, QString()},
        {"a copied cell, pasted", QStringLiteral("@"), Via::CtrlV, QString()},
        {"no date, pasted", QStringLiteral("31/02/2025"), Via::CtrlV, invalida},
        {"no date, by the menu", QStringLiteral("31/02/2025"), Via::Menu, invalida},
        {"before 1900, pasted", QStringLiteral("25/12/1899"), Via::CtrlV, antes1900},
        {"before 1900, typed", QStringLiteral("25121899"), Via::Digitado, antes1900},
        {"a day of one digit, typed with its separators", QString(), Via::Digitado, QString()},
        {"the whole day, typed with its separators", QStringLiteral("&"), Via::Digitado, QString()},
        {"a year of two digits, typed with its separators", QStringLiteral("%"), Via::Digitado, QString()},
        {"no date, typed", QStringLiteral("31/02/2025"), Via::Digitado, invalida},
        {"a day of one digit, by the middle button", QString(), Via::Meio, QString()},
        {"eight digits into the emptied date, by the middle button", QStringLiteral("#"), Via::MeioVazio, QString()},
        {"no date, by the middle button", QStringLiteral("31/02/2025"), Via::Meio, invalida},
        {"before 1900, by the middle button", QStringLiteral("25/12/1899"), Via::Meio, antes1900},
    };
    for (const Campo& campo : campos) {
        bool primeira = true;
        for (const auto& e : entradas) {
            SCOPED_TRACE(std::string(campo.nome) + ", " + e.nome);
            const QStringList partes = QString::fromLatin1(campo.maximo).split(u'/');
            const QDate dia(partes[2].toInt(), partes[1].toInt(), partes[0].toInt());
            QString texto = e.texto;
            if (texto.isEmpty())
                texto = QString::fromLatin1(campo.maximo);
            else if (texto == QStringLiteral("#"))
                texto = dia.toString(QStringLiteral("ddMMyyyy"));
            else if (texto == QStringLiteral("@"))
                texto = QString::fromLatin1(campo.maximo) + QStringLiteral("\r\n");
            else if (texto == QStringLiteral("&"))
                texto = dia.toString(QStringLiteral("dd/MM/yyyy"));
            else if (texto == QStringLiteral("%"))
                texto = dia.toString(QStringLiteral("d/M/yy"));
            QLineEdit* edit = campo.edita(std::exchange(primeira, false));
            ASSERT_NE(edit, nullptr);
            const QString antes = edit->text();
            const QString gravadoAntes = campo.gravado();
            const qsizetype perguntas = dialogos.asked().size();
            const bool recusado = !e.recusa.isEmpty();
            if (recusado)
                dialogos.expectMessage(e.recusa, mrOk);
            entra(edit, texto, e.via);
            if (e.via == Via::Digitado)
                QTest::keyClick(edit, Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogos.pending(), 0);
            ASSERT_EQ(dialogos.asked().size(), perguntas + (recusado ? 1 : 0));
            if (recusado) {
                EXPECT_EQ(dialogos.asked().last().text, e.recusa);
                EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            }
            if (e.via == Via::Digitado && recusado) {
                // The typed text stays for the user to mend; nothing is stored.
                EXPECT_EQ(campo.gravado(), gravadoAntes);
            } else {
                EXPECT_EQ(edit->text(), recusado ? antes : dia.toString(QStringLiteral("dd/MM/yyyy")));
                campo.grava();
                EXPECT_EQ(dialogos.pending(), 0);
                EXPECT_EQ(dialogos.asked().size(), perguntas + (recusado ? 1 : 0));
                const double esperado = recusado ? gravadoAntes.toDouble() : EncodeDate(dia.year(), dia.month(), dia.day());
                EXPECT_EQ(campo.gravado().toDouble(), esperado) << campo.gravado().toStdString();
            }
            campo.fecha();
            campo.desfaz();
        }
        terminaCampo(campo);
    }
}

}  // namespace
