// The customization-library hook: finding the library, hooking fields,
// the buttons, the values sent and put back, and each library refused.
#include "client/components/BibliotecaCustomizacao.h"
#include "client/components/DBComboBoxVKR.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TEditNumero.h"
#include "client/components/ValoresPontoEntrada.h"
#include "client/components/uPontoDeEntrada.h"
#include "client/session/uAplicacao.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "tests/client/components/ComponentsFixture.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QPushButton>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace {

// A maintenance screen with one control of each kind the library sees, bound
// to a row being edited.
class Tela : public QWidget {
public:
    // The dataset is filled and put into edit before any control is bound to it, so values
    // answered by a library can be written to the row. DATA is left without a value on purpose, to
    // give the date control an empty date to send.
    Tela()
    {
        setObjectName(QStringLiteral("frmCadastroTeste"));
        setWindowTitle(QStringLiteral("Cadastro de Teste"));
        ds.FieldDefs.Add("CODIGO", ftString, 10);
        ds.FieldDefs.Add("DATA", ftDateTime);
        ds.FieldDefs.Add("ATIVO", ftString, 1);
        ds.FieldDefs.Add("TIPO", ftString, 1);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName("CODIGO").SetAsString(QStringLiteral("C1"));
        ds.FieldByName("ATIVO").SetAsString(QStringLiteral("N"));
        ds.FieldByName("TIPO").SetAsString(QStringLiteral("1"));
        ds.Post();
        ds.Edit();
        src.SetDataSet(&ds);

        edtNome = nomeia(new QLineEdit(this), "edtNome");
        edtNome->setText(QStringLiteral("Ana"));
        edtValor = nomeia(new TEditNumero(this), "edtValor");
        dbeCodigo = nomeia(new TDBEdit(this), "dbeCodigo");
        liga(dbeCodigo, "CODIGO");
        cbxSituacao = nomeia(new QComboBox(this), "cbxSituacao");
        // Items in the form name=text. The whole item is sent to the library, while an answer
        // picks an item by the part before the equals sign.
        cbxSituacao->addItems({QStringLiteral("A=Ativo"), QStringLiteral("I=Inativo")});
        cbxSituacao->setCurrentIndex(0);
        rdgTipo = nomeia(new TRadioGroup(this), "rdgTipo");
        rdgTipo->setItems({QStringLiteral("N=Normal"), QStringLiteral("E=Especial")});
        rdgTipo->setItemIndex(0);
        dtpData = nomeia(new TDBDatePicker(this), "dtpData");
        liga(dtpData, "DATA");
        chkAtivo = nomeia(new TDBCheckBox(this), "chkAtivo");
        chkAtivo->ValueChecked = QStringLiteral("S");
        chkAtivo->ValueUnchecked = QStringLiteral("N");
        liga(chkAtivo, "ATIVO");
        cbxTipo = nomeia(new TDBComboBoxVKR(this), "cbxTipo");
        // The list shows Um and Dois and the field stores 1 and 2, so the row's value 1 appears as
        // Um.
        cbxTipo->SetItems({QStringLiteral("Um"), QStringLiteral("Dois")});
        cbxTipo->Values = {QStringLiteral("1"), QStringLiteral("2")};
        liga(cbxTipo, "TIPO");
        edtProprio = nomeia(new QLineEdit(this), "edtProprio");
        // This edit brings an exit handler of its own. The list of fields to hook names it as
        // well, which lets the tests check that its handler is not replaced.
        ui::setOnExit(edtProprio, [this](QWidget*) { ++saidasProprias; });
        btnPontoEntrada = nomeia(new QToolButton(this), "btnPontoEntrada");
        btnPontoEntrada->setVisible(false);
    }

    // Names the control and returns it with its own type, so it can be created, named and stored
    // in one statement. The object name is what the library uses to refer to a control, so it has
    // to match the names in the JSON texts.
    template <class T>
    T* nomeia(T* w, const char* nome)
    {
        w->setObjectName(QString::fromLatin1(nome));
        return w;
    }
    void liga(TDBBinding* c, const char* campo)
    {
        c->SetDataSource(&src);
        c->SetDataField(QString::fromLatin1(campo));
    }
    // Delivers the loss of focus straight to the control and returns once its handler has run. No
    // window has to be shown or active, and the event may live on the stack because sendEvent does
    // not take ownership.
    static void sai(QWidget* w)
    {
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &saida);
    }

    TClientDataSet ds;
    TDataSource src;
    QLineEdit* edtNome;
    TEditNumero* edtValor;
    TDBEdit* dbeCodigo;
    QComboBox* cbxSituacao;
    TRadioGroup* rdgTipo;
    TDBDatePicker* dtpData;
    TDBCheckBox* chkAtivo;
    TDBComboBoxVKR* cbxTipo;
    QLineEdit* edtProprio;
    QToolButton* btnPontoEntrada;
    int saidasProprias = 0;
};

// Another screen with its entry point, shown for the first time.
struct TelaMostrada {
    TelaMostrada()
    {
        // The form has to be set before the call, since that is the screen the entry point works
        // on.
        pe.Form = &tela;
        pe.DLLPontoEntrada();
    }
    // Nothing of the library took hold: no field hooked, no button built.
    bool semLigacoes() const
    {
        // edtNome is the probe because the standard list asks for it to be hooked.
        return !ui::hasOwnExitHandler(tela.edtNome) && pe.pnlPontoEntrada->findChildren<QPushButton*>().isEmpty();
    }
    bool marcada() const
    {
        // isVisibleTo asks whether the button would show if the screen were shown, so the check
        // works for a screen that is never on display.
        return tela.btnPontoEntrada->isVisibleTo(&tela) &&
               tela.windowTitle() == QStringLiteral("Cadastro de Teste - DLL Customizada");
    }
    Tela tela;
    // Declared after tela and so destroyed before it, as it was constructed with that screen's
    // address.
    TPontoEntrada pe{&tela};
};

// The answer the test library gives when asked what to hook. It names a plain edit, an edit with
// its own handler and a data-aware edit, and leaves cbxSituacao out so that a test can see it stay
// unhooked.
const char* const kListaPadrao = R"({"INCLUIREVENTOBTN":[{"CAMPO":"edtNome"},{"CAMPO":"edtProprio"},{"CAMPO":"dbeCodigo"}],
 "BOTAOCUSTOMIZADO":[{"TEXTO":"Recalcular","EVENTO":"btnRecalcular"},{"TEXTO":"Consultar","EVENTO":"btnConsultar"}]})";

// Each test runs with its own temporary program folder and its own session, placed in the global
// Aplicacao. The usual course is to install a library with its prepared answers, call
// DLLPontoEntrada, make a field lose focus, and then read back what the library recorded or what
// changed on the screen.
class PontoEntrada : public ::testing::Test {
public:
    PontoEntrada()
    {
        os::setExeDir(exe.path());
        anterior = Aplicacao;
        Aplicacao = &apl;
        apl.SetEmpresa(3);
        apl.SetRevenda(7);
        // A refused library is reported once. Without this reset, a report made in an earlier test
        // would keep the message from appearing in this one.
        components::reiniciaAvisoCustomizacao();
        entrada.Form = &tela;
    }
    ~PontoEntrada() override
    {
        // The global must stop pointing at apl before this object's members are destroyed.
        Aplicacao = anterior;
        os::setExeDir(QString());
    }

    // Worked out anew at each call, so the helpers follow a test that moves the program folder
    // while it runs.
    QString pasta() const { return os::exeDir() + QStringLiteral("/CustomizacaoDLL"); }

    // Puts a library into the folder under a name, with its answers.
    void instala(const QString& nome = QStringLiteral("customizacao_0.so"), const char* biblioteca = ZELT_CUSTOMIZACAO_TESTE,
                 const QByteArray& lista = kListaPadrao, const QByteArray& retorno = QByteArray())
    {
        QDir().mkpath(pasta());
        // The copy fails if the target already exists, so a library can be installed once under a
        // given name in a given folder.
        ASSERT_TRUE(QFile::copy(testsupport::BesideProgram(biblioteca), pasta() + QLatin1Char('/') + nome));
        escreve(QStringLiteral("lista.json"), lista);
        // Only a null array means that there is no answer file. An empty one that is not null
        // would still write a file.
        if (!retorno.isNull())
            escreve(QStringLiteral("retorno.json"), retorno);
    }
    void escreve(const QString& nome, const QByteArray& texto)
    {
        QFile f(pasta() + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // The requests the library received, one a call.
    QList<TJson> recebidos() const
    {
        // The file grows with each call and is read from the start, so the list holds the earlier
        // requests too. A missing file gives an empty list, which the tests take to mean that the
        // library was never called.
        QList<TJson> lista;
        QFile f(pasta() + QStringLiteral("/recebido.txt"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& linha : f.readAll().split('\n'))
                if (!linha.isEmpty())
                    lista << TJson::parse(linha.toStdString());
        return lista;
    }
    QList<QPushButton*> botoes() const { return entrada.pnlPontoEntrada->findChildren<QPushButton*>(); }

    testsupport::TempDir exe;
    testsupport::DialogScript dialogs;
    TAplicacao apl;
    TAplicacao* anterior = nullptr;
    Tela tela;
    TPontoEntrada entrada{&tela};
};

TEST_F(PontoEntrada, WithoutTheLibraryTheScreenStaysAsItIs)
{
    const struct {
        const char* caso;
        const char* arquivo;  // nullptr: no folder at all
    } casos[] = {
        {"no folder", nullptr},
        {"other letter case", "Customizacao_0.so"},
        {"another menu entry", "customizacao_1.so"},
        {"another suffix", "customizacao_0.dll"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        testsupport::TempDir outro;
        os::setExeDir(outro.path());
        if (c.arquivo) {
            QDir().mkpath(outro.file(QStringLiteral("CustomizacaoDLL")));
            // The library itself is a working one and only its name differs, so it is the name
            // that keeps it from being used. The first of these cases needs a file system that
            // tells upper from lower case.
            ASSERT_TRUE(QFile::copy(testsupport::BesideProgram(ZELT_CUSTOMIZACAO_TESTE),
                                    outro.file(QStringLiteral("CustomizacaoDLL/") + QString::fromLatin1(c.arquivo))));
        }
        // Built after the program folder has moved, because its constructor already looks for the
        // library.
        TelaMostrada semDLL;
        EXPECT_FALSE(semDLL.tela.btnPontoEntrada->isVisibleTo(&semDLL.tela));
        EXPECT_EQ(semDLL.tela.windowTitle(), QStringLiteral("Cadastro de Teste"));
        EXPECT_TRUE(semDLL.semLigacoes());
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(PontoEntrada, HooksFieldsWithoutAHandlerAndBuildsTheButtons)
{
    instala();
    entrada.DLLPontoEntrada();

    EXPECT_TRUE(tela.btnPontoEntrada->isVisibleTo(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Cadastro de Teste - DLL Customizada"));
    EXPECT_EQ(entrada.windowTitle(), QStringLiteral("Ponto de entrada"));

    // Fields named and free are hooked; the one with its own handler keeps
    // only that handler; unnamed ones are not hooked.
    EXPECT_TRUE(ui::hasOwnExitHandler(tela.edtNome));
    EXPECT_TRUE(ui::hasOwnExitHandler(tela.dbeCodigo));
    EXPECT_FALSE(ui::hasOwnExitHandler(tela.cbxSituacao));
    // This field is on the list but has its own handler: that handler runs once and no request
    // goes out.
    Tela::sai(tela.edtProprio);
    EXPECT_EQ(tela.saidasProprias, 1);
    EXPECT_TRUE(recebidos().isEmpty());
    Tela::sai(tela.edtNome);
    Tela::sai(tela.dbeCodigo);
    const QList<TJson> chamadas = recebidos();
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_EQ(chamadas[0]["CAMPOCHAMADADLL"], "edtNome");
    EXPECT_EQ(chamadas[1]["CAMPOCHAMADADLL"], "dbeCodigo");

    // Two buttons, in order, each sending its own name.
    const QList<QPushButton*> b = botoes();
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0]->text(), QStringLiteral("Recalcular"));
    EXPECT_EQ(b[1]->objectName(), QStringLiteral("btnConsultar"));
    EXPECT_EQ(ui::helpKeyword(b[1]), QStringLiteral("btnConsultar"));
    EXPECT_LT(b[0]->geometry().top(), b[1]->geometry().top());
    // The second button is clicked first, so that the recorded order shows each button sending its
    // own name and not its position.
    b[1]->click();
    b[0]->click();
    const QList<TJson> depois = recebidos();
    // The two requests from the fields come first in the file, so those of the buttons are at
    // positions 2 and 3.
    ASSERT_EQ(depois.size(), 4);
    EXPECT_EQ(depois[2]["CAMPOCHAMADADLL"], "btnConsultar");
    EXPECT_EQ(depois[3]["CAMPOCHAMADADLL"], "btnRecalcular");
    // The form holds both buttons whole.
    EXPECT_GE(entrada.pnlPontoEntrada->height(), 46);
    EXPECT_EQ(entrada.height(), entrada.pnlPontoEntrada->height() + 2);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(PontoEntrada, SendsTheScreenValuesAsText)
{
    instala();
    entrada.DLLPontoEntrada();
    tela.edtValor->setText(QStringLiteral("12,50"));

    // Builds the request without calling the library, so it does not count among the requests read
    // further down.
    const TJson vazia = entrada.montaEntrada(tela.edtNome);
    EXPECT_EQ(vazia["VALORESCAMPOS"][0]["dtpData"], "");  // the empty date 30/12/1899

    tela.dtpData->SetDate(EncodeDate(2026, 3, 5));
    Tela::sai(tela.edtNome);
    const QList<TJson> chamadas = recebidos();
    ASSERT_EQ(chamadas.size(), 1);
    // Every value travels as text, the company and dealer numbers included. The title already
    // carries the suffix added when the library was found, and the data-aware combo sends the text
    // it shows, Um, not the stored 1. edtProprio is sent although it is not hooked.
    const TJson esperado = TJson::parse(R"({
        "FORMNAME": "Cadastro de Teste - DLL Customizada",
        "CAMPOCHAMADADLL": "edtNome",
        "EMPRESA": "3",
        "REVENDA": "7",
        "VALORESCAMPOS": [{"edtNome": "Ana", "edtValor": "12,50", "dbeCodigo": "C1", "cbxSituacao": "A=Ativo",
                           "rdgTipo": "N=Normal", "dtpData": "05/03/2026", "chkAtivo": "N", "cbxTipo": "Um",
                           "edtProprio": ""}]})");
    // Compares the whole request as text, so an unexpected extra field fails the test just as a
    // missing one does.
    EXPECT_EQ(chamadas[0].dump(), esperado.dump());
}

TEST_F(PontoEntrada, PutsAnsweredValuesBackByKind)
{
    // The answer is spread over two objects, and both have to be applied. The name lblNaoExiste
    // belongs to no control and must be passed over without a message.
    instala(QStringLiteral("customizacao_0.so"), ZELT_CUSTOMIZACAO_TESTE, kListaPadrao, R"({"CAMPORETORNO":[
        {"edtNome": "Bia", "edtValor": "7", "dbeCodigo": "C9"},
        {"cbxSituacao": "i", "rdgTipo": "E", "dtpData": "10/04/2026", "chkAtivo": "S", "cbxTipo": "2",
         "lblNaoExiste": "x"}]})");
    entrada.DLLPontoEntrada();
    Tela::sai(tela.edtNome);

    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("Bia"));
    EXPECT_EQ(tela.edtValor->Text(), QStringLiteral("7"));
    EXPECT_EQ(tela.ds.FieldByName("CODIGO").AsString(), QStringLiteral("C9"));
    EXPECT_EQ(tela.dbeCodigo->text(), QStringLiteral("C9"));
    EXPECT_EQ(tela.cbxSituacao->currentIndex(), 1);  // by the name before "=", any letter case
    EXPECT_EQ(tela.rdgTipo->itemIndex(), 1);
    // Dates are read with the day first: 10/04/2026 is 10 April.
    EXPECT_EQ(tela.dtpData->Date(), EncodeDate(2026, 4, 10));
    EXPECT_EQ(tela.ds.FieldByName("ATIVO").AsString(), QStringLiteral("S"));
    EXPECT_EQ(tela.chkAtivo->checkState(), Qt::Checked);
    // The way back differs from the way out: the combo sends the text it shows but takes the
    // stored value. The answer 2 puts 2 into the field and selects Dois, at index 1.
    EXPECT_EQ(tela.ds.FieldByName("TIPO").AsString(), QStringLiteral("2"));
    EXPECT_EQ(tela.cbxTipo->currentIndex(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(PontoEntrada, AValueThatDoesNotConvertReachesTheExceptionDisplay)
{
    // 31 February does not exist, so the date cannot be converted. The name comes before it in the
    // answer and is already on the screen when the error appears; it is not taken back.
    instala(QStringLiteral("customizacao_0.so"), ZELT_CUSTOMIZACAO_TESTE, kListaPadrao,
            R"({"CAMPORETORNO":[{"edtNome": "Bia", "dtpData": "31/02/2026"}]})");
    entrada.DLLPontoEntrada();
    dialogs.expectMessage(QString(), mrOk);
    Tela::sai(tela.edtNome);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].type, mtError);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("Bia"));
    // 0.0 is the empty date that the control held before the call.
    EXPECT_EQ(tela.dtpData->Date(), 0.0);
}

// Each library that must not run: nothing hooked, no buttons, nothing sent,
// and the reason shown once.
TEST_F(PontoEntrada, RefusedLibrariesAddNothing)
{
    const struct {
        const char* caso;
        // Sets up one folder for its case. It gets the fixture for its helpers and a second
        // temporary folder outside the program's, which the link cases need as a target.
        std::function<void(PontoEntrada&, const QString& fora)> prepara;
        const char* motivo;
    } casos[] = {
        {"a link leading out of the folder",
         [](PontoEntrada& t, const QString& fora) {
             QDir().mkpath(t.pasta());
             QFile::copy(testsupport::BesideProgram(ZELT_CUSTOMIZACAO_TESTE), fora + QStringLiteral("/lib.so"));
             // The first argument is the existing file and the second the link to create. The name
             // inside the folder is right, but the file it leads to lies elsewhere.
             QFile::link(fora + QStringLiteral("/lib.so"), t.pasta() + QStringLiteral("/customizacao_0.so"));
             t.escreve(QStringLiteral("lista.json"), kListaPadrao);
         },
         "leva para fora"},
        {"the folder itself a link to another",
         [](PontoEntrada& t, const QString& fora) {
             QFile::copy(testsupport::BesideProgram(ZELT_CUSTOMIZACAO_TESTE), fora + QStringLiteral("/customizacao_0.so"));
             // The link takes the place of the folder, so the folder must not be created first.
             // The list is then written through the link and lands in the outer folder.
             QFile::link(fora, t.pasta());
             t.escreve(QStringLiteral("lista.json"), kListaPadrao);
         },
         "é um link"},
        {"a missing export",
         [](PontoEntrada& t, const QString&) {
             t.instala(QStringLiteral("customizacao_0.so"), ZELT_CUSTOMIZACAO_SEM_EXPORT);
         },
         "falta a função exportada DLLCustomizado"},
        {"malformed JSON",
         [](PontoEntrada& t, const QString&) {
             t.instala(QStringLiteral("customizacao_0.so"), ZELT_CUSTOMIZACAO_TESTE, R"({"INCLUIREVENTOBTN":[{"CAMPO":)");
         },
         "não é um objeto JSON válido"},
        {"JSON of another shape",
         [](PontoEntrada& t, const QString&) {
             // Valid JSON this time, but with a text where a list of objects is expected. It is
             // told apart from malformed JSON by its own message.
             t.instala(QStringLiteral("customizacao_0.so"), ZELT_CUSTOMIZACAO_TESTE, R"({"INCLUIREVENTOBTN":"edtNome"})");
         },
         "não tem a forma esperada"},
        {"not a shared library",
         [](PontoEntrada& t, const QString&) {
             QDir().mkpath(t.pasta());
             t.escreve(QStringLiteral("customizacao_0.so"), "texto");
         },
         "não foi usada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        testsupport::TempDir exeCaso, fora;
        os::setExeDir(exeCaso.path());
        // Needed for each case, as the report made in the case before would otherwise silence this
        // one.
        components::reiniciaAvisoCustomizacao();
        testsupport::DialogScript avisos;
        // The folder has to be ready before the screen is built, because the refusal already
        // happens in the constructor of TelaMostrada.
        c.prepara(*this, fora.path());
        avisos.expectMessage(QString::fromUtf8(c.motivo), mrOk);

        TelaMostrada outra;
        // The file was there: the button and the caption say so.
        EXPECT_TRUE(outra.marcada());
        EXPECT_TRUE(outra.semLigacoes());
        // A call does nothing, and the reason is not shown again.
        Tela::sai(outra.tela.edtNome);
        // A further screen meets the same refused library. It must stay without hooks too, and the
        // count of dialogs below must still be 1.
        TelaMostrada terceira;
        EXPECT_TRUE(terceira.semLigacoes());
        EXPECT_EQ(avisos.asked().size(), 1);
        EXPECT_TRUE(recebidos().isEmpty());
    }
}

TEST_F(PontoEntrada, AMalformedAnswerToACallPutsNothingBack)
{
    instala(QStringLiteral("customizacao_0.so"), ZELT_CUSTOMIZACAO_TESTE, kListaPadrao, R"({"CAMPORETORNO":[{"edtNome": )");
    entrada.DLLPontoEntrada();
    dialogs.expectMessage(QStringLiteral("a resposta de DLLCustomizado não é um objeto JSON válido"), mrOk);
    Tela::sai(tela.edtNome);
    // The second exit shows that a bad answer does not unhook the field: the library receives both
    // calls, and the message appears for the first one alone.
    Tela::sai(tela.edtNome);
    EXPECT_EQ(recebidos().size(), 2);
    EXPECT_EQ(tela.edtNome->text(), QStringLiteral("Ana"));
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST_F(PontoEntrada, ALinkInsideTheFolderIsFollowed)
{
    instala(QStringLiteral("customizacao_real.so"));
    // The link and its target are in the same folder, so it is followed. Together with the link
    // cases above, this shows that it is where a link leads that decides, not that it is one.
    ASSERT_TRUE(QFile::link(pasta() + QStringLiteral("/customizacao_real.so"), pasta() + QStringLiteral("/customizacao_0.so")));
    entrada.DLLPontoEntrada();
    EXPECT_EQ(botoes().size(), 2);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(PontoEntrada, DeveloperHintsNameTheDataAwareFields)
{
    // The hints need both settings, development on and user group 0. No library is installed here,
    // so they do not depend on one.
    apl.SetDesenvolvimento(QStringLiteral("S"));
    apl.SetGrupoUsu(0);
    entrada.DLLPontoEntrada();
    EXPECT_EQ(tela.dbeCodigo->toolTip(), QStringLiteral("Campo de ponto de entrada: (dbeCodigo)"));
    EXPECT_EQ(tela.cbxTipo->toolTip(), QStringLiteral("Campo de ponto de entrada: (cbxTipo)"));
    EXPECT_TRUE(tela.edtNome->toolTip().isEmpty());

    // A new screen is used because the hints on the first one are already set. With group 1 its
    // fields stay without them.
    apl.SetGrupoUsu(1);
    TelaMostrada outra;
    EXPECT_TRUE(outra.tela.dbeCodigo->toolTip().isEmpty());
}

}  // namespace

// The data-aware key edit travels as its code and description and is neither
// hooked nor written back.
TEST(PontoEntradaChave, KeyEditIsSentButNeverHookedNorWrittenBack)
{
    TDBEditSelRegistro chave;
    chave.SetText(QStringLiteral("7"));
    namespace pe = components::pontoentrada;
    // The description is empty, so the text ends right after the separator: code 7 gives "7 - ".
    EXPECT_EQ(pe::valorEnviado(&chave), std::optional<QString>(QStringLiteral("7 - ")));
    EXPECT_FALSE(pe::aceitaLigacao(&chave));
    // The call is accepted but leaves the control alone, so the code is still 7 afterwards.
    pe::devolveValor(&chave, QStringLiteral("9"));
    EXPECT_EQ(chave.Text(), QStringLiteral("7"));
}
