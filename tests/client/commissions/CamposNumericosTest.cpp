// Every number field of the commission screens, each opened as the toolbar
// opens it, refuses and takes a text alike: the same keys and pastes give
// the same sentence, or the same number, whichever screen the field is on.
// A refused key takes back only itself (the keys typed before it stay), a
// refused paste leaves the field with its value, and saving then stores
// what the field shows; a number pasted with blanks, a tab or a line end around it (a
// copied spreadsheet cell) is that number, and saving stores it.
#include "tests/client/commissions/CamposFixture.h"
#include "tests/support/Mouse.h"

namespace {

using namespace commissions;

class CamposNumericos : public comissao::CamposDasTelas {};

namespace {

// What a field does with an entry: the whole refusal (empty: taken) and the
// number taken.
struct Esperado {
    QString recusa;
    double numero = 0;
    bool pula = false;  // the entry is not for this field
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
// field (a comma where it takes no decimals, a minus where it takes no
// decimals, more digits before the comma than it takes, then more
// decimals), else taken. Typed, the text refused is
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
        // A whole number (a code, a year, an order) is a count: no sign.
        if (casas == 0 && t.startsWith(u'-'))
            return recusado(t, QStringLiteral("O campo não aceita números negativos: o sinal \"-\" não é aceito."));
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
    // How an entry comes in: typed key by key or by Ctrl+V (as `cola` says),
    // by the context menu's paste, by the middle button (the X selection)
    // into the field emptied with Delete, or as the calculator's result (the
    // text then the number the calculator ends on, or the keys pressed on it).
    enum class Via { Teclado, Menu, Meio, Calculadora };
    // The calculator's result as the field takes it: rounded to the field's
    // decimals, then checked as its text pasted.
    const auto arredondado = [](double resultado) {
        return [=](const Campo& c) {
            const QString t = QString::number(resultado, 'f', casasDecimais(c.maximo)).replace(u'.', u',');
            return pelaCapacidade(t, true, c.maximo);
        };
    };
    // A negative number where the field takes it, but not in a band's end,
    // which the rule then refuses as below the band's start.
    const auto negativo = [](const QString& numero, bool cola) {
        return [=](const Campo& c) {
            const Esperado e = pelaCapacidade(numero, cola, c.maximo);
            const bool fimDeFaixa = QLatin1String(c.nome).startsWith(QLatin1String("rule value,"));
            return e.recusa.isEmpty() && fimDeFaixa ? Esperado{QString(), 0, true} : e;
        };
    };
    const struct {
        const char* nome;
        QString texto;
        bool cola;  // pasted instead of typed
        std::function<Esperado(const Campo&)> esperado;
        Via via = Via::Teclado;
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
        {"three decimals", QStringLiteral("1,001"), false, capacidade(QStringLiteral("1,001"), false)},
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
        // A minus in front: an amount's sign, refused in a code, a year or
        // an order; the mask's length leaves room for it.
        {"a minus in front", QStringLiteral("-5"), false, negativo(QStringLiteral("-5"), false)},
        {"a minus in front, pasted", QStringLiteral("-5"), true, negativo(QStringLiteral("-5"), true)},
        {"a minus in front, by the menu", QStringLiteral("-5"), true, negativo(QStringLiteral("-5"), true), Via::Menu},
        {"the least percentage, typed", QStringLiteral("-999,99"), false,
         [](const Campo& c) {
             // Under "##0.00" the sign makes the text longer than the mask.
             if (QLatin1String(c.maximo) != QLatin1String("999,99"))
                 return Esperado{QString(), 0, true};
             return pelaCapacidade(QStringLiteral("-999,99"), false, c.maximo);
         }},
        // A "0" never leads a group: a point after it is no grouping.
        {"a point after a zero, pasted", QStringLiteral("0.500"), true, sempre(QStringLiteral("0.500"), ponto)},
        {"a point after a zero, by the menu", QStringLiteral("0.001"), true, sempre(QStringLiteral("0.001"), ponto),
         Via::Menu},
        {"grouping, by the menu", QStringLiteral("1.234"), true, capacidade(QStringLiteral("1234"), true), Via::Menu},
        {"an exponent, by the menu", QStringLiteral("1E20"), true, sempre(QStringLiteral("1E20"), letra), Via::Menu},
        {"blanks around, by the middle button", QStringLiteral(" 312 "), true, tomado(312), Via::Meio},
        {"grouping and decimals, by the middle button", QStringLiteral("1.234,56"), true,
         capacidade(QStringLiteral("1234,56"), true), Via::Meio},
        {"an exponent, by the middle button", QStringLiteral("1E20"), true, sempre(QStringLiteral("1E20"), letra),
         Via::Meio},
        // The calculator's result is rounded to the field's decimals as the
        // field rounds, then checked as its text pasted would be.
        {"a negative result", QStringLiteral("-5000"), true, negativo(QStringLiteral("-5000"), true), Via::Calculadora},
        {"a result with decimals", QStringLiteral("312,4"), true, arredondado(312.4), Via::Calculadora},
        {"a division, rounded", QStringLiteral("1000/3="), true, arredondado(1000.0 / 3), Via::Calculadora},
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
    for (const Campo& campo : campos) {
        bool primeira = true;
        for (const auto& e : entradas) {
            if (e.via == Via::Calculadora && !campo.calculadora)
                continue;
            SCOPED_TRACE(std::string(campo.nome) + ", " + e.nome);
            const Esperado esperado = e.esperado(campo);
            if (esperado.pula)
                continue;
            QLineEdit* edit = campo.edita(std::exchange(primeira, false));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isEnabled() && !edit->isReadOnly());
            QString antes = edit->text();
            const qsizetype perguntas = dialogos.asked().size() + (e.via == Via::Calculadora ? 1 : 0);
            const bool recusado = !esperado.recusa.isEmpty();
            if (e.via == Via::Calculadora) {
                const QString teclas = e.texto;
                dialogos.expectForm(QStringLiteral("Calculadora"), [teclas](QDialog* d) {
                    components::CalculatorPad* pad = static_cast<components::CalculatorDialog*>(d)->pad();
                    if (teclas.endsWith(u'='))
                        QTest::keyClicks(pad, teclas);
                    else
                        pad->start(QString(teclas).replace(u',', u'.').toDouble());
                    return mrOk;
                });
            }
            if (recusado)
                dialogos.expectMessage(esperado.recusa, mrOk);
            if (e.via == Via::Calculadora) {
                QTest::keyClick(edit, Qt::Key_Control);
                QTest::keyClick(edit, Qt::Key_Control);
            } else if (e.via == Via::Menu) {
                QGuiApplication::clipboard()->setText(e.texto);
                colaPeloMenu(edit);
            } else if (e.via == Via::Meio) {
                QTest::keyClick(edit, Qt::Key_Delete);
                testsupport::colaPeloMeio(edit, e.texto);
            } else if (e.cola) {
                QGuiApplication::clipboard()->setText(e.texto);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                // Key by key, as a user types: one who is told stops there.
                QString aceitas;
                for (QChar c : e.texto) {
                    QTest::keyClicks(edit, QString(c));
                    QCoreApplication::processEvents();
                    if (dialogos.asked().size() > perguntas)
                        break;
                    aceitas += c;
                }
                // Only the refused key is taken back: the keys before it
                // are what the field holds, as if typed alone.
                if (recusado && !aceitas.isEmpty())
                    antes = aceitas;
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
        terminaCampo(campo);
    }
}

}  // namespace

namespace {

// "Verba p/ Exportar RH" takes the five characters the calculation carries
// to payroll (its column holds ten): a longer text pasted is refused aloud,
// the edit and the field keeping what they held, never cut to its first
// five; five pasted go in, and a key typed at the limit is left out.
TEST_F(CamposNumericos, ATextPastedLongerThanItsFieldIsRefusedAloud)
{
    TfrmMntRegra* t = abreRegra("VEICULOS LUCRO POR VEICULO");
    clica(t->navManutencao, nbEdit);
    QLineEdit* verba = foca(t->edtVerba);
    const QString antes = verba->text();
    const qsizetype perguntas = dialogos.asked().size();
    dialogos.expectMessage(QStringLiteral("Texto não aceito: o campo aceita até 5 caracteres."), mrOk);
    QGuiApplication::clipboard()->setText(QStringLiteral("12345678901234"));
    QTest::keyClick(verba, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
    EXPECT_EQ(verba->text(), antes);
    // Six, one past what the calculation carries, is refused the same.
    dialogos.expectMessage(QStringLiteral("Texto não aceito: o campo aceita até 5 caracteres."), mrOk);
    QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
    QTest::keyClick(verba, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), perguntas + 2);
    EXPECT_EQ(verba->text(), antes);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("VERBA")).AsString(), antes);

    QGuiApplication::clipboard()->setText(QStringLiteral("ABCDE"));
    QTest::keyClick(verba, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(verba, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(verba, Qt::Key_End);
    QTest::keyClicks(verba, QStringLiteral("K"));
    QCoreApplication::processEvents();
    EXPECT_EQ(verba->text(), QStringLiteral("ABCDE"));
    EXPECT_EQ(dialogos.asked().size(), perguntas + 2);
    clica(t->navManutencao, nbPost);
    EXPECT_EQ(Texto(QStringLiteral("select VERBA from MCC_REGRA where COD_REGRA = (select min(COD_REGRA) from "
                                   "MCC_REGRA where DES_REGRA = 'VEICULOS LUCRO POR VEICULO')")),
              QStringLiteral("ABCDE"));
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
    }
    fechaTela();
    // The bands, fixed percentages, amounts and years of the five pages.
    EXPECT_GT(vistos, 120);
}

}  // namespace
