// The user box of the vacations screen takes a user code as the number
// edits take a number: a key that is no digit (a letter, a minus) is refused
// aloud at once and taken back, in the words a pasted text is refused in
// when the box is left; a pasted code longer than any user code is refused
// as too long, never looked up as another code; a user who exists but is no
// salesperson of the dealership is named with the reason, the code kept.
#include "client/commissions/MntFerias.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "client/components/EditSelRegistro.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

class UsuarioDasFerias : public comissao::Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        vendedor = VendedorComDuasAusencias();
        form = ui::createForm<TfrmMntFerias>(nullptr, &dm);
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        Cadastro::TearDown();
    }

    // The salesperson's absences searched and the first opened on the record
    // page: its user box.
    QLineEdit* abreAusencia()
    {
        form->pgePrincipal->setCurrentWidget(form->tabConsulta);
        form->edtVendedorCon->setText(QString::number(vendedor));
        form->btnProcurarClick();
        form->grdResultadoDblClick();
        QApplication::setActiveWindow(form);
        return form->edtVendedor->edit();
    }

    int vendedor = 0;
    QPointer<TfrmMntFerias> form;
};

TEST_F(UsuarioDasFerias, AKeyOrAPasteThatIsNoCodeIsRefusedAloudInTheSameWords)
{
    ASSERT_GT(vendedor, 0);
    const QString codigo = QString::number(vendedor);
    const QString trinta = QStringLiteral("123456789012345678901234567890");
    const QString so = QStringLiteral("o campo aceita só números.");
    // A user who exists but sells for no other dealership than another one's.
    const int outro = Conta(QStringLiteral("select min(USUARIO) from GER_USUARIO where USUARIO > 0 and USUARIO not in "
                                           "(select USUARIO from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2)")
                                .arg(apl.Empresa())
                                .arg(apl.Revenda()));
    ASSERT_GT(outro, 0);
    const QString nomeOutro = Texto(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(outro));
    const struct {
        const char* nome;
        QString texto;
        bool cola;        // pasted, and the box then left by Tab
        QString recusa;   // the message
        QString fica;     // the box's text afterwards
    } casos[] = {
        {"a minus typed", QStringLiteral("-"), false,
         QStringLiteral("Valor não aceito: -. O sinal \"-\" não é aceito: ") + so, QString()},
        {"a letter typed after a code", codigo + QStringLiteral("abc"), false,
         QStringLiteral("Valor não aceito: %1a. O caractere \"a\" não é aceito: ").arg(codigo) + so, codigo},
        {"a minus typed after a code", codigo + QStringLiteral("-"), false,
         QStringLiteral("Valor não aceito: %1-. O sinal \"-\" não é aceito: ").arg(codigo) + so, codigo},
        {"a letter pasted after a code", codigo + QStringLiteral("abc"), true,
         QStringLiteral("Valor não aceito: %1abc. O caractere \"a\" não é aceito: ").arg(codigo) + so, QString()},
        {"minus zero pasted", QStringLiteral("-0"), true,
         QStringLiteral("Valor não aceito: -0. O sinal \"-\" não é aceito: ") + so, QString()},
        {"thirty digits pasted", trinta, true,
         QStringLiteral("Valor não aceito: %1. O campo aceita números até ").arg(trinta), QString()},
        // A code is a whole number: its separator is named, not looked up.
        {"a decimal comma pasted", QStringLiteral("12,0"), true,
         QStringLiteral("Valor não aceito: 12,0. O campo não aceita casas decimais: a \",\" não é aceita."), QString()},
        {"a point pasted", QStringLiteral("1.2"), true,
         QStringLiteral("Valor não aceito: 1.2. O caractere \".\" não é aceito: a vírgula \",\" separa os decimais."),
         QString()},
        // A user of another dealership is named with the reason, the code
        // kept for correction.
        {"a user of another dealership pasted", QString::number(outro), true,
         QStringLiteral("O usuário %1 - %2 não é vendedor da empresa %3, revenda %4: as férias desta tela são lançadas "
                        "para os vendedores da revenda em uso.")
             .arg(QString::number(outro), nomeOutro.trimmed(), QString::number(apl.Empresa()),
                  QString::number(apl.Revenda())),
         QString::number(outro)},
    };
    form->pgePrincipal->setCurrentWidget(form->tabConsulta);
    form->edtVendedorCon->setText(codigo);
    form->btnProcurarClick();
    ASSERT_EQ(dm.cdsFerias.RecordCount(), 2);
    form->grdResultadoDblClick();
    QApplication::setActiveWindow(form);
    QLineEdit* usuario = form->edtVendedor->edit();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTest::mouseClick(usuario, Qt::LeftButton);
        QTest::keyClick(usuario, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(usuario, Qt::Key_Delete);
        const qsizetype perguntas = dialogos.asked().size();
        dialogos.expectMessage(c.recusa, mrOk);
        if (c.cola) {
            QGuiApplication::clipboard()->setText(c.texto);
            QTest::keyClick(usuario, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
            // Pasted whole, it waits for the box to be left.
            EXPECT_EQ(dialogos.asked().size(), perguntas);
            QTest::keyClick(usuario, Qt::Key_Tab);
        } else {
            // Key by key: one who is told stops there.
            for (QChar ch : c.texto) {
                QTest::keyClicks(usuario, QString(ch));
                QCoreApplication::processEvents();
                if (dialogos.asked().size() > perguntas)
                    break;
            }
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogos.pending(), 0);
        ASSERT_EQ(dialogos.asked().size(), perguntas + 1);
        // A text that is no code is refused as a number edit refuses one (a
        // warning); a code of no salesperson here is no record (an error).
        EXPECT_EQ(dialogos.asked().last().type, c.recusa.startsWith(QStringLiteral("Valor não aceito")) ? mtWarning : mtError);
        EXPECT_EQ(usuario->text(), c.fica);
        EXPECT_TRUE(usuario->hasFocus());
        QTest::mouseClick(form->navManutencao->Button(nbCancel), Qt::LeftButton);
        EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
    }
    EXPECT_EQ(usuario->text(), codigo);
}

// A user of another dealership typed into the box and left: the reason is
// told once, the focus back in the box; left again and again (Tab, a click
// on the first day) while the code stays, nothing more is said and the focus
// goes where the user sends it; another code, and the first one typed again,
// are each told once.
TEST_F(UsuarioDasFerias, ARefusedUserIsToldOnceUntilTheCodeChanges)
{
    Banco(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO, BLOQUEADO, STATUS) values "
                         "(9901, 'PRIMEIRO DE FORA', 'FORA1', 'S', 'N', 'N'), (9902, 'SEGUNDO DE FORA', 'FORA2', 'S', 'N', 'N');"));
    const auto recusa = [&](int usuario, const char* nome) {
        return QStringLiteral("O usuário %1 - %2 não é vendedor da empresa %3, revenda %4: as férias desta tela são lançadas "
                              "para os vendedores da revenda em uso.")
            .arg(usuario)
            .arg(QLatin1String(nome))
            .arg(apl.Empresa())
            .arg(apl.Revenda());
    };
    QLineEdit* usuario = abreAusencia();
    QWidget* inicio = form->edtInicio->Edit();
    const auto digita = [&](int codigo) {
        QTest::mouseClick(usuario, Qt::LeftButton);
        QTest::keyClick(usuario, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(usuario, QString::number(codigo));
    };
    const struct {
        int usuario;
        const char* nome;
    } passos[] = {{9901, "PRIMEIRO DE FORA"}, {9902, "SEGUNDO DE FORA"}, {9901, "PRIMEIRO DE FORA"}};
    for (const auto& p : passos) {
        SCOPED_TRACE(p.usuario);
        digita(p.usuario);
        const qsizetype perguntas = dialogos.asked().size();
        dialogos.expectMessage(recusa(p.usuario, p.nome), mrOk);
        QTest::keyClick(usuario, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogos.pending(), 0);
        ASSERT_EQ(dialogos.asked().size(), perguntas + 1);
        EXPECT_EQ(dialogos.asked().last().type, mtError);
        EXPECT_TRUE(usuario->hasFocus());
        // Left again, by Tab and by a click, the code unchanged.
        for (int vez = 0; vez < 3; ++vez) {
            QTest::keyClick(usuario, Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_FALSE(usuario->hasFocus());
            QTest::mouseClick(usuario, Qt::LeftButton);
            QTest::mouseClick(inicio, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(inicio->hasFocus());
        }
        EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
        EXPECT_EQ(usuario->text(), QString::number(p.usuario));
    }
    QTest::mouseClick(form->navManutencao->Button(nbCancel), Qt::LeftButton);
    EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
}

// An absence of a user who sells for another dealership, listed by Todos:
// the list names the user; browsing it (a click into the user box, then Tab,
// or a click on the first day) says nothing; its dates are changed and saved
// with the checks of required dates and their order, its user kept.
TEST_F(UsuarioDasFerias, AnotherDealershipsAbsenceIsBrowsedAndItsDatesChangedWithoutAWord)
{
    Banco(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO, BLOQUEADO, STATUS) values "
                         "(9901, 'VENDEDOR DE FORA', 'FORA1', 'S', 'N', 'N');"
                         "insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (9901, %1, %2);")
             .arg(EncodeDate(2031, 6, 1))
             .arg(EncodeDate(2031, 6, 10)));
    const QString fimGravado = QStringLiteral("select DTA_FERIAS_FIM from MCC_FERIAS where USUARIO = 9901");
    const QString antes = Texto(fimGravado);
    form->pgePrincipal->setCurrentWidget(form->tabConsulta);
    form->ckbTodos->setChecked(true);
    form->btnProcurarClick();
    EXPECT_EQ(form->vwResultadoUSUARIOGetDisplayText(9901), QStringLiteral("VENDEDOR DE FORA"));
    ASSERT_TRUE(dm.cdsFerias.Locate(QStringLiteral("USUARIO"), 9901, {}));
    form->grdResultadoDblClick();
    QApplication::setActiveWindow(form);
    QLineEdit* usuario = form->edtVendedor->edit();
    TMaskEdit* fim = form->edtFim->Edit();
    ASSERT_EQ(usuario->text(), QStringLiteral("9901"));
    const qsizetype perguntas = dialogos.asked().size();
    for (int vez = 0; vez < 2; ++vez) {
        QTest::mouseClick(usuario, Qt::LeftButton);
        QTest::keyClick(usuario, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QTest::mouseClick(usuario, Qt::LeftButton);
        QTest::mouseClick(fim, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dialogos.asked().size(), perguntas);
    EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
    // The dates: an end before the start is refused for its order, a later
    // end is saved.
    const auto digitaFim = [&](const QString& texto) {
        QTest::mouseClick(fim, Qt::LeftButton);
        fim->selectAll();
        QTest::keyClicks(fim, texto);
        QTest::keyClick(fim, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    digitaFim(QStringLiteral("20052031"));
    dialogos.expectMessage(QStringLiteral("Data Final não pode ser menor que a Data do Inicial do Período"), mrOk);
    QTest::mouseClick(form->navManutencao->Button(nbPost), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Texto(fimGravado), antes);
    digitaFim(QStringLiteral("20062031"));
    QTest::mouseClick(form->navManutencao->Button(nbPost), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
    EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(conexao.ExecutaSQLFloat(fimGravado), EncodeDate(2031, 6, 20));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = 9901")), 1);
}

// One refusal of the user, one box: a code of no user, "-5", or a user who
// is no salesperson here, in the box and refused by ✔ (in the words the box
// refuses it in, or naming the user) is not told again when the box is
// left; the code stays there to be corrected.
TEST_F(UsuarioDasFerias, AUserRefusedByTheSaveIsNotToldAgainWhenTheBoxIsLeft)
{
    Banco(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO, BLOQUEADO, STATUS) values "
                         "(9902, 'OUTRO DE FORA', 'FORA2', 'S', 'N', 'N');"));
    const struct {
        const char* texto;
        QString recusa;
        TMsgDlgType tipo;  // as leaving the box tells it: a text that is no code warns, a code of no salesperson errs
    } casos[] = {
        {"999999", QStringLiteral("Registro não encontrado!"), mtError},
        {"-5", QStringLiteral("Valor não aceito: -5. O sinal \"-\" não é aceito: o campo aceita só números."), mtWarning},
        {"9902",
         QStringLiteral("O usuário 9902 - OUTRO DE FORA não é vendedor da empresa %1, revenda %2: as férias "
                        "desta tela são lançadas para os vendedores da revenda em uso.")
             .arg(apl.Empresa())
             .arg(apl.Revenda()),
         mtError},
    };
    QLineEdit* usuario = abreAusencia();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QTest::mouseClick(usuario, Qt::LeftButton);
        QTest::keyClick(usuario, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.texto));
        QTest::keyClick(usuario, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const qsizetype perguntas = dialogos.asked().size();
        dialogos.expectMessage(c.recusa, mrOk);
        QTest::mouseClick(form->navManutencao->Button(nbPost), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::keyClick(usuario, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
        EXPECT_EQ(dialogos.asked().last().type, c.tipo);
        EXPECT_EQ(usuario->text(), QString::fromLatin1(c.texto));
        QTest::mouseClick(form->navManutencao->Button(nbCancel), Qt::LeftButton);
        EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
    }
}

// In the dark skin the magnifier of the user box's button stands out from
// the button's face as its text does (it was dark grey on dark grey).
TEST_F(UsuarioDasFerias, NaSkinEscuraALupaDoBotaoSeDestaca)
{
    comissao::SkinEscura skin;
    form->pgePrincipal->setCurrentWidget(form->tabManutencao);
    QPushButton* botao = form->edtVendedor->botao();
    QCoreApplication::processEvents();
    const QImage img = botao->grab().toImage();
    const auto luz = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    const double face = luz(img.pixelColor(3, img.height() / 2));
    int destacados = 0;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            destacados += std::abs(luz(img.pixelColor(x, y)) - face) > 80 ? 1 : 0;
    EXPECT_GE(destacados, 15);
}

}  // namespace
