// Every key edit of the commission screens (a code with its picker beside
// it) reads a code alike whichever way it comes in and whether its list
// holds rows or none: typed key by key, pasted by Ctrl+V, by the context
// menu or by the middle button, then left by Tab. Each entry is taken whole
// or refused aloud in one box: a key that makes the text no code takes back
// only itself, what was typed before it staying; a text pasted whole is
// checked whole when the edit is left, never cut to a part that is a code;
// a code the list does not hold is refused when the edit is left, and goes.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPermissoes.h"
#include "client/components/EditSelRegistro.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/TelaComissaoFixture.h"
#include "tests/support/Mouse.h"

namespace {

enum class Via { Digitada, Colada, Menu, Meio };

// What one entry gives: the box that refuses it (none: taken) and the code
// the edit holds afterwards.
struct Resultado {
    QString recusa;
    TMsgDlgType tipo = mtWarning;
    QString fica;
};

const QString kSoNumeros = QStringLiteral("o campo aceita só números.");
const QString kNaoEncontrado = QStringLiteral("Registro não encontrado!");

Resultado recusado(const QString& texto, const QString& motivo, const QString& fica = QString())
{
    return {QStringLiteral("Valor não aceito: %1. ").arg(texto) + motivo, mtWarning, fica};
}

class CamposChave : public comissao::TelaComissao {
protected:
    // The text put into the emptied key edit the way `via` says, then the
    // edit left by Tab; typed, key by key, the user stops at a refusal.
    void entra(TEditSelRegistro* chave, const QString& texto, Via via)
    {
        QLineEdit* edit = chave->edit();
        QApplication::setActiveWindow(edit->window());
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        const qsizetype perguntas = dialogos.asked().size();
        switch (via) {
        case Via::Digitada:
            for (QChar c : texto) {
                QTest::keyClicks(edit, QString(c));
                QCoreApplication::processEvents();
                if (dialogos.asked().size() > perguntas)
                    return;
            }
            break;
        case Via::Colada:
            QGuiApplication::clipboard()->setText(texto);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case Via::Menu:
            QGuiApplication::clipboard()->setText(texto);
            testsupport::colaPeloMenu(edit);
            // The menu closed gives the window back its focus.
            QApplication::setActiveWindow(edit->window());
            break;
        case Via::Meio: testsupport::colaPeloMeio(edit, texto); break;
        }
        QCoreApplication::processEvents();
        // Pasted whole, it waits for the edit to be left.
        EXPECT_EQ(dialogos.asked().size(), perguntas) << "told before the edit was left";
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // Every entry by every way into `chave`, with its list as loaded and
    // then with its list emptied.
    void confereChave(TEditSelRegistro* chave)
    {
        SCOPED_TRACE(chave->objectName().toStdString());
        QTest::mouseClick(chave->edit(), Qt::LeftButton);
        ASSERT_TRUE(chave->Carregado());
        const QString codigo = Texto(QStringLiteral("select min(%1) from (%2)").arg(chave->FieldIndex(), chave->CommandText()));
        ASSERT_FALSE(codigo.isEmpty()) << "the list holds no row";
        // The codes a whole-number key holds end at its type's largest.
        const QString maximo = QStringLiteral("2147483647");
        const QString longo = maximo + QStringLiteral("0");
        const auto original = chave->OnBeforeFind;
        for (const bool vazia : {false, true}) {
            SCOPED_TRACE(vazia ? "list empty" : "list full");
            if (vazia) {
                chave->OnBeforeFind = [original](TEditSelRegistro* e) {
                    original(e);
                    e->SetCommandText(QStringLiteral("select * from (%1) where 1 = 0").arg(e->CommandText()));
                };
            }
            // A code the list does not hold goes, or stays for correction
            // when the screen knows why the list leaves it out.
            const auto naoEncontrado = [chave](const QString& texto) {
                const QString motivo = chave->MotivoNaoEncontrado ? chave->MotivoNaoEncontrado(texto) : QString();
                return motivo.isEmpty() ? Resultado{kNaoEncontrado, mtError, QString()} : Resultado{motivo, mtError, texto};
            };
            const Resultado daLista = vazia ? naoEncontrado(codigo) : Resultado{{}, mtWarning, codigo};
            const struct {
                const char* nome;
                QString texto;
                Resultado digitada;
                Resultado colada;  // by every way of pasting
            } entradas[] = {
                {"a code of the list", codigo, daLista, daLista},
                {"a code of no list", QStringLiteral("99999"), naoEncontrado(QStringLiteral("99999")),
                 naoEncontrado(QStringLiteral("99999"))},
                {"blanks around a code", QStringLiteral(" %1 ").arg(codigo),
                 recusado(QStringLiteral(" "), QStringLiteral("O caractere \" \" não é aceito: ") + kSoNumeros), daLista},
                {"letters after a code", codigo + QStringLiteral("abc"),
                 recusado(codigo + QStringLiteral("a"), QStringLiteral("O caractere \"a\" não é aceito: ") + kSoNumeros, codigo),
                 recusado(codigo + QStringLiteral("abc"), QStringLiteral("O caractere \"a\" não é aceito: ") + kSoNumeros)},
                {"a minus in front", QStringLiteral("-5"),
                 recusado(QStringLiteral("-"), QStringLiteral("O sinal \"-\" não é aceito: ") + kSoNumeros),
                 recusado(QStringLiteral("-5"), QStringLiteral("O sinal \"-\" não é aceito: ") + kSoNumeros)},
                {"a decimal comma", QStringLiteral("1,5"),
                 recusado(QStringLiteral("1,"), QStringLiteral("O campo não aceita casas decimais: a \",\" não é aceita."),
                          QStringLiteral("1")),
                 recusado(QStringLiteral("1,5"), QStringLiteral("O campo não aceita casas decimais: a \",\" não é aceita."))},
                {"a digit past the largest code", longo + QStringLiteral("1"),
                 recusado(longo, QStringLiteral("O campo aceita números até %1.").arg(maximo), maximo),
                 recusado(longo + QStringLiteral("1"), QStringLiteral("O campo aceita números até %1.").arg(maximo))},
            };
            const struct {
                const char* nome;
                Via via;
            } vias[] = {{"typed", Via::Digitada}, {"pasted", Via::Colada}, {"by the menu", Via::Menu},
                        {"by the middle button", Via::Meio}};
            for (const auto& e : entradas)
                for (const auto& v : vias) {
                    SCOPED_TRACE(std::string(e.nome) + ", " + v.nome);
                    const Resultado& esperado = v.via == Via::Digitada ? e.digitada : e.colada;
                    const qsizetype perguntas = dialogos.asked().size();
                    if (!esperado.recusa.isEmpty())
                        dialogos.expectMessage(esperado.recusa, mrOk);
                    entra(chave, e.texto, v.via);
                    EXPECT_EQ(dialogos.pending(), 0);
                    ASSERT_EQ(dialogos.asked().size(), perguntas + (esperado.recusa.isEmpty() ? 0 : 1));
                    if (!esperado.recusa.isEmpty()) {
                        EXPECT_EQ(dialogos.asked().last().type, esperado.tipo);
                    }
                    EXPECT_EQ(chave->edit()->text(), esperado.fica);
                    // A code taken shows its description.
                    if (esperado.recusa.isEmpty()) {
                        EXPECT_FALSE(chave->LabelCaption().isEmpty());
                    }
                }
        }
        chave->OnBeforeFind = original;
    }
};

TEST_F(CamposChave, EveryKeyEditTakesACodeWholeOrRefusesItAloudByEveryWayInWithItsListFullOrEmpty)
{
    {
        auto tela = mostraTela<TfrmMntFerias>();
        tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
        tela->navManutencao->BtnClick(nbInsert);
        ASSERT_EQ(dm.cdsFerias.State(), dsInsert);
        confereChave(tela->edtVendedor);
        tela->navManutencao->BtnClick(nbCancel);
    }
    {
        auto tela = mostraTela<TfrmMntFormulaComissao>();
        tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
        tela->navManutencao->BtnClick(nbInsert);
        ASSERT_EQ(dm.cdsComissao.State(), dsInsert);
        // The dealerships of company 1, typed first.
        QTest::mouseClick(tela->edtEmpresa->edit(), Qt::LeftButton);
        QTest::keyClicks(tela->edtEmpresa->edit(), QStringLiteral("1"));
        QTest::keyClick(tela->edtEmpresa->edit(), Qt::Key_Tab);
        confereChave(tela->edtRevenda);
        confereChave(tela->edtEmpresa);
        tela->navManutencao->BtnClick(nbCancel);
    }
    {
        auto tela = mostraTela<TfrmMntMovimento>();
        tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
        tela->navManutencao->BtnClick(nbInsert);
        ASSERT_EQ(dm.cdsMovimento.State(), dsInsert);
        // The dealerships of the session's company, no company typed.
        confereChave(tela->edtRevendaVen);
        confereChave(tela->edtEmpresaVen);
        confereChave(tela->edtUsuarioVen);
        tela->navManutencao->BtnClick(nbCancel);
    }
    {
        auto tela = mostraTela<TfrmMntPermissoes>();
        tela->navCadastro->BtnClick(nbInsert);
        ASSERT_EQ(dm.cdsPermissoes.State(), dsInsert);
        confereChave(tela->edtUsuario);
        confereChave(tela->edtTipoFormula);
        tela->navCadastro->BtnClick(nbCancel);
    }
    EXPECT_EQ(dialogos.pending(), 0);
}

}  // namespace
