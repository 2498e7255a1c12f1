// The maintenance screens built on the two base screens, opened from the main
// window's toolbar (permissions, whose button stands hidden, by the main
// window's own handler) at their own size, with the list's filter row showing two
// of five records (a hidden one before, between and after them): the arrow
// keys, Ctrl+Home, Ctrl+End, the navigator and Page Up/Down in the list reach
// only the two shown; Ctrl+Delete names each and deletes only them; with the
// list empty the page shows nothing and F3 still inserts. The list saved in
// any layout (grouped with its groups closed, filtered, sorted, a column
// hidden) leaves the record page working after a search; a search counts
// the rows it finds, not those the filter row leaves; a reconcile dialog's
// correction passes the screen's own checks. Then what the scheme screen's
// rules page offers follows the scheme the header shows.
#include "tests/client/shell/TelasCadastroFixture.h"

using namespace telascadastro;

namespace {

class TelasCadastroFiltro : public CadastroFiltrado, public ::testing::WithParamInterface<Tela> {};

TEST_P(TelasCadastroFiltro, KeysNavigatorAndDeletesReachOnlyTheRowsTheListShows)
{
    const Tela& t = GetParam();
    Sql(t.dados);
    const TelaAberta a = abreFiltrada(t);
    ASSERT_TRUE(a.tela);
    ASSERT_EQ(linhasMostradas(a.lista), 2);
    const QVariant primeira = t.chaves[1], segunda = t.chaves[3];
    ASSERT_EQ(atual(a, t), primeira);

    // Each move from where the previous one left, and where it must land.
    struct Passo {
        const char* nome;
        std::function<void()> faz;
        QVariant espera;
    };
    auto tecla = [&](int key, Qt::KeyboardModifiers mod = {}) {
        return [&a, key, mod] {
            QTest::keyClick(a.campo, Qt::Key(key), mod);
            QCoreApplication::processEvents();
        };
    };
    auto botao = [&](TNavigateBtn b) {
        return [&a, b] {
            if (a.navegador->Button(b)->isEnabled())
                QTest::mouseClick(a.navegador->Button(b), Qt::LeftButton);
            QCoreApplication::processEvents();
        };
    };
    auto naLista = [&](int key) {
        return [&a, key] {
            QTest::keyClick(a.lista->view(), Qt::Key(key));
            QCoreApplication::processEvents();
        };
    };
    const QList<Passo> passos = {
        {"Up on the first row shown", tecla(Qt::Key_Up), primeira},
        {"Down", tecla(Qt::Key_Down), segunda},
        {"Down on the last row shown", tecla(Qt::Key_Down), segunda},
        {"Ctrl+Home", tecla(Qt::Key_Home, Qt::ControlModifier), primeira},
        {"Ctrl+End", tecla(Qt::Key_End, Qt::ControlModifier), segunda},
        {"navigator first", botao(nbFirst), primeira},
        {"navigator prior on the first", botao(nbPrior), primeira},
        {"navigator next", botao(nbNext), segunda},
        {"navigator next on the last", botao(nbNext), segunda},
        {"navigator prior", botao(nbPrior), primeira},
        {"navigator last", botao(nbLast), segunda},
        {"Page Up in the list", naLista(Qt::Key_PageUp), primeira},
        {"Page Down in the list", naLista(Qt::Key_PageDown), segunda},
    };
    for (const Passo& p : passos) {
        // A screen whose record page holds no control the keys are hooked
        // into (permissions: pickers with keys of their own, a data-aware
        // check list) is driven by its navigator and its list.
        if (!a.campo && !QByteArray(p.nome).contains("navigator") && !QByteArray(p.nome).contains("list"))
            continue;
        SCOPED_TRACE(p.nome);
        p.faz();
        EXPECT_EQ(atual(a, t), p.espera);
        EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, *a.fonte->DataSet()));
    }

    // Ctrl+Delete (the navigator's delete where no key reaches the record)
    // on each row shown, named in the question: only they go.
    auto exclui = [&] {
        if (a.campo) {
            dialogos.expectMessage(QStringLiteral("Excluir este registro?\n"), mrYes);
            QTest::keyClick(a.campo, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            dialogos.expectMessage(QStringLiteral("Excluir registro?\n"), mrOk);
            QTest::mouseClick(a.navegador->Button(nbDelete), Qt::LeftButton);
        }
        QCoreApplication::processEvents();
    };
    a.navegador->Button(nbFirst)->click();
    exclui();
    ASSERT_EQ(dialogos.pending(), 0);
    EXPECT_TRUE(dialogos.asked().last().text.contains(t.noRegistro)) << dialogos.asked().last().text.toStdString();
    EXPECT_EQ(atual(a, t), segunda);
    exclui();
    ASSERT_EQ(dialogos.pending(), 0);
    for (int i = 0; i < t.chaves.size(); ++i) {
        SCOPED_TRACE(t.chaves[i].toString().toStdString());
        EXPECT_EQ(guardados(t, t.chaves[i]), i == 1 || i == 3 ? 0 : 1);
    }

    // The list shows none: neither does the page, a delete reaches nothing
    // (the scripted dialogs fail on any question), and F3 inserts.
    EXPECT_EQ(linhasMostradas(a.lista), 0);
    EXPECT_EQ(atual(a, t), QVariant());
    EXPECT_FALSE(a.navegador->Button(nbDelete)->isEnabled());
    EXPECT_TRUE(a.navegador->Button(nbInsert)->isEnabled());
    if (a.campo) {
        QTest::keyClick(a.campo, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(a.campo, Qt::Key_F3);
    } else {
        QTest::mouseClick(a.navegador->Button(nbInsert), Qt::LeftButton);
    }
    EXPECT_EQ(a.fonte->State(), dsInsert);
    QTest::mouseClick(a.navegador->Button(nbCancel), Qt::LeftButton);
    EXPECT_NE(a.fonte->State(), dsInsert);
    for (int i : {0, 2, 4})
        EXPECT_EQ(guardados(t, t.chaves[i]), 1);
}

// Clearing the filter row, the second record shown current: it stays the
// current record, now among the five the list shows.
TEST_P(TelasCadastroFiltro, ClearingTheFilterRowKeepsTheCurrentRecord)
{
    const Tela& t = GetParam();
    Sql(t.dados);
    const TelaAberta a = abreFiltrada(t);
    ASSERT_TRUE(a.tela);
    ASSERT_EQ(linhasMostradas(a.lista), 2);
    QTest::mouseClick(a.navegador->Button(nbNext), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(atual(a, t), t.chaves[3]);

    QLineEdit* filtro = a.lista->filterEdit(t.colunaFiltro);
    ASSERT_TRUE(filtro);
    QTest::mouseClick(filtro, Qt::LeftButton);
    filtro->selectAll();
    QTest::keyClick(filtro, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_GE(linhasMostradas(a.lista), 5);
    EXPECT_EQ(atual(a, t), t.chaves[3]);
    EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, *a.fonte->DataSet()));
}

namespace {

// Types `texto` over an edit as a user does: the old text selected away.
void digitaSobre(QWidget* edit, const QString& texto)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    if (auto* linha = qobject_cast<QLineEdit*>(edit)) {
        linha->selectAll();
        QTest::keyClick(linha, Qt::Key_Delete);
        linha->setCursorPosition(0);
    }
    QTest::keyClicks(edit, texto);
}

// How the user saves a record the filter row no longer holds: the first
// record shown changed out of it, or (absences, whose salesperson is their
// key) an absence of `tatiana` inserted. Answers the edit to press F2 in.
QWidget* tiraDoFiltro(const Tela& t, const TelaAberta& a, int tatiana)
{
    const QByteArray nome(t.nome);
    if (nome == "Formulas" || nome == "Regras") {
        digitaSobre(a.campo, QStringLiteral("SEM O TEXTO"));
        return a.campo;
    }
    if (nome == "Periodos") {
        auto* tela = qobject_cast<TfrmMntPeriodo*>(a.tela);
        digitaSobre(tela->edtFim->Edit(), QStringLiteral("31012032"));
        digitaSobre(tela->edtInicio->Edit(), QStringLiteral("01012032"));
        return tela->edtInicio->Edit();
    }
    auto* tela = qobject_cast<TfrmMntFerias*>(a.tela);
    QTest::keyClick(tela->edtInicio->Edit(), Qt::Key_F3);
    digitaSobre(tela->edtVendedor->edit(), QString::number(tatiana));
    QTest::keyClick(tela->edtVendedor->edit(), Qt::Key_Tab);
    digitaSobre(tela->edtInicio->Edit(), QStringLiteral("12012026"));
    digitaSobre(tela->edtFim->Edit(), QStringLiteral("16012026"));
    return tela->edtFim->Edit();
}

// The record saved out of the filter row (tiraDoFiltro, then F2): its key.
QVariant salvaForaDoFiltro(const Tela& t, const TelaAberta& a)
{
    const int tatiana = dmConexao->ExecutaSQLInteger(
        QStringLiteral("select min(USUARIO) from GER_USUARIO where NOME like 'TATIANA%'"));
    QTest::keyClick(tiraDoFiltro(t, a, tatiana), Qt::Key_F2);
    QCoreApplication::processEvents();
    TClientDataSet* ds = a.fonte->DataSet();
    if (!ds || ds->State() != dsBrowse || ds->IsEmpty())
        return QVariant();
    return QVariant(ds->FieldByName(t.campoChave).AsInteger());
}

}  // namespace

// A record saved (or inserted) under the filter row so that the filter no
// longer holds it stays listed, as the dataset keeps it, until the filter
// changes: the list and the dataset hold the same records, the record page
// shows a listed one, and Ctrl+Delete on it asks, names it and deletes it.
TEST_P(TelasCadastroFiltro, ARecordSavedOutOfTheFilterStaysListedAndIsDeletedWhenAsked)
{
    const Tela& t = GetParam();
    if (QByteArray(t.nome) == "Permissoes")
        GTEST_SKIP() << "a permission's filtered column is its scheme type, chosen from a list";
    Sql(t.dados);
    const TelaAberta a = abreFiltrada(t);
    ASSERT_TRUE(a.tela);
    ASSERT_EQ(linhasMostradas(a.lista), 2);
    TClientDataSet& ds = *a.fonte->DataSet();

    QWidget* onde = tiraDoFiltro(
        t, a, conexao.ExecutaSQLInteger(QStringLiteral("select min(USUARIO) from GER_USUARIO where NOME like 'TATIANA%'")));
    QTest::keyClick(onde, Qt::Key_F2);
    QCoreApplication::processEvents();
    ASSERT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(ds.ChangeCount(), 0);
    const QVariant salvo = atual(a, t);
    const TBookmark marca = ds.GetBookmark();
    ASSERT_EQ(guardados(t, salvo), 1);

    EXPECT_EQ(linhasMostradas(a.lista), ds.RecordCount());
    EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, ds));
    // Every record the keys reach is listed.
    QTest::keyClick(a.campo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < ds.RecordCount(); ++i) {
        EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, ds)) << atual(a, t).toString().toStdString();
        QTest::keyClick(a.campo, Qt::Key_Down);
    }
    ds.GotoBookmark(marca);
    QCoreApplication::processEvents();
    ASSERT_EQ(atual(a, t), salvo);
    ASSERT_FALSE(components::listaEscondeRegistro(*a.lista, ds));

    dialogos.expectMessage(QStringLiteral("Excluir este registro?\n"), mrYes);
    QTest::keyClick(a.campo, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(guardados(t, salvo), 0);
    EXPECT_EQ(linhasMostradas(a.lista), ds.RecordCount());
    EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, ds));
}

// A record saved out of the filter row (listed as saved), its end day then
// saved by a colleague in a session of its own; this user saves another end
// day: "Atualizar" in the reconcile dialog leaves the record current and
// listed with the stored values, as a save does.
TEST_P(TelasCadastroFiltro, AfterUpdateInTheReconcileDialogTheRecordStaysListedAsStored)
{
    const Tela& t = GetParam();
    const QByteArray nome(t.nome);
    if (nome != "Ferias" && nome != "Periodos")
        GTEST_SKIP() << "only the date screens have an end day to change";
    Sql(t.dados);
    const TelaAberta a = abreFiltrada(t);
    ASSERT_TRUE(a.tela);
    TClientDataSet& ds = *a.fonte->DataSet();
    const QVariant salvo = salvaForaDoFiltro(t, a);
    ASSERT_EQ(guardados(t, salvo), 1);

    // The colleague's end day, then this user's.
    const bool ferias = nome == "Ferias";
    const TDateTime doColega = ferias ? EncodeDate(2026, 1, 18) : EncodeDate(2032, 1, 30);
    const QString campoFim = ferias ? QStringLiteral("DTA_FERIAS_FIM") : QStringLiteral("DTA_FIM");
    const QString onde = QStringLiteral(" where %1 = %2").arg(t.campoChave, salvo.toString());
    TAplicacao aplColega;
    TdmConexao colega{&aplColega};
    teste::ConectaDireto(aplColega, colega, servidor->port());
    ASSERT_TRUE(colega.ExecutaDML(QStringLiteral("update %1 set %2 = %3").arg(t.tabela, campoFim).arg(doColega) + onde));
    TDBDatePicker* fim = ferias ? qobject_cast<TfrmMntFerias*>(a.tela)->edtFim : qobject_cast<TfrmMntPeriodo*>(a.tela)->edtFim;
    QTest::mouseClick(fim->Edit(), Qt::LeftButton);
    fim->Edit()->selectAll();
    QTest::keyClick(fim->Edit(), Qt::Key_Delete);
    fim->Edit()->setCursorPosition(0);
    QTest::keyClicks(fim->Edit(), ferias ? QStringLiteral("17012026") : QStringLiteral("29012032"));
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        QTest::keyClick(fim->Edit(), Qt::Key_F2);
        QCoreApplication::processEvents();
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
    }
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from %1").arg(t.tabela) + onde +
                                        QStringLiteral(" and %1 = %2").arg(campoFim).arg(doColega)),
              1);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(atual(a, t), salvo);
    EXPECT_EQ(ds.FieldByName(campoFim).AsDateTime(), doColega);
    EXPECT_EQ(fim->Edit()->text(), FormatDateTime(QStringLiteral("dd/mm/yyyy"), doColega));
    EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, ds));
    EXPECT_EQ(linhasMostradas(a.lista), ds.RecordCount());
}

// A search run again with a filter row that leaves one of the rows it
// finds: "exactly one row" counts the rows found, so the list stays shown
// (the record page is for a search that finds one). On the record page the
// navigator offers no move with that one record listed; ✚ still inserts.
TEST_P(TelasCadastroFiltro, AFilterRowLeavingOneOfTheRowsFoundKeepsTheListAndOffersNoMove)
{
    const Tela& t = GetParam();
    const QByteArray nome(t.nome);
    if (nome != "Ferias" && nome != "Regras" && nome != "Formulas")
        GTEST_SKIP() << "the classic list shows every record when it opens, with no search";
    Sql(t.dados);
    TfrmMenu& m = abre();
    QApplication::setActiveWindow(&m);
    QTest::mouseClick(m.findChild<QToolButton*>(QString::fromLatin1(t.botao)), Qt::LeftButton);
    const TelaAberta a = t.partes(m.tela(t.botao));
    auto* tela = qobject_cast<TfrmMntPadraoAvaCxGrid*>(a.tela);
    ASSERT_TRUE(tela);
    tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))->setChecked(true);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    QLineEdit* filtro = a.lista->filterEdit(nome == "Ferias" ? QStringLiteral("DTA_FERIAS_INI") : t.colunaFiltro);
    ASSERT_TRUE(filtro);
    QTest::mouseClick(filtro, Qt::LeftButton);
    QTest::keyClicks(filtro, nome == "Ferias" ? QStringLiteral("05/01/2026") : t.textoFiltro + QStringLiteral(" A"));
    QCoreApplication::processEvents();
    ASSERT_EQ(linhasMostradas(a.lista), 1);

    tela->pgeConsulta->setCurrentWidget(tela->tabFiltro);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_GT(a.fonte->DataSet()->Data().RowCount(), 1);
    EXPECT_EQ(linhasMostradas(a.lista), 1);
    EXPECT_EQ(tela->pgePrincipal->currentWidget(), tela->tabConsulta);
    EXPECT_EQ(tela->pgeConsulta->currentWidget(), tela->tabResultado);

    const QModelIndex linha = a.lista->view()->model()->index(primeiraLinha(a.lista), 0);
    QTest::mouseClick(a.lista->view()->viewport(), Qt::LeftButton, {}, a.lista->view()->visualRect(linha).center());
    QTest::mouseDClick(a.lista->view()->viewport(), Qt::LeftButton, {}, a.lista->view()->visualRect(linha).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    ASSERT_NE(atual(a, t), QVariant());
    for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
        EXPECT_FALSE(a.navegador->Button(b)->isEnabled()) << int(b);
    EXPECT_TRUE(a.navegador->Button(nbInsert)->isEnabled());
}

// The reconcile dialog's "Corrigir" on the end day runs the checks the
// screen's own save runs on the record: an end before the start, an end on
// another record's days, are refused in the screen's words and the dialog
// stays open with nothing sent; the value corrected after it is stored.
TEST_P(TelasCadastroFiltro, ACorrectionInTheReconcileDialogPassesTheScreensChecks)
{
    const Tela& t = GetParam();
    const QByteArray nome(t.nome);
    if (nome != "Ferias" && nome != "Periodos")
        GTEST_SKIP() << "only the date screens have an end day to correct";
    const bool ferias = nome == "Ferias";
    Sql(t.dados);
    // A period after the one the test saves, whose days a correction takes.
    Sql(insere(QStringLiteral("MCC_PERIODO"), {QStringLiteral("9006, %1, %1 + 27").arg(dia(2032, 2, 1))}));
    const TelaAberta a = abreFiltrada(t);
    ASSERT_TRUE(a.tela);
    TClientDataSet& ds = *a.fonte->DataSet();
    const QVariant salvo = salvaForaDoFiltro(t, a);
    ASSERT_EQ(guardados(t, salvo), 1);
    const QString campoFim = ferias ? QStringLiteral("DTA_FERIAS_FIM") : QStringLiteral("DTA_FIM");
    const QString rotuloFim = ferias ? QStringLiteral("Fim") : QStringLiteral("Fim Período");
    const QString onde = QStringLiteral(" where %1 = %2").arg(t.campoChave, salvo.toString());
    TAplicacao aplColega;
    TdmConexao colega{&aplColega};
    teste::ConectaDireto(aplColega, colega, servidor->port());
    TDBDatePicker* fim = ferias ? qobject_cast<TfrmMntFerias*>(a.tela)->edtFim : qobject_cast<TfrmMntPeriodo*>(a.tela)->edtFim;

    // The record runs 12/01 to 16/01/2026 (an absence of TATIANA, who is
    // away from 02/02) or 01/01 to 31/01/2032 (a period, 9006 after it).
    struct Caso {
        const char* nome;
        TDateTime doColega;
        QString digitado, corrigido, recusa, depois;
        TDateTime guardado;
    };
    const QString antes = QStringLiteral("Data Final não pode ser menor que a Data do Inicial do Período");
    const QString ocupado = QStringLiteral("Data Final já faz parte de um período cadastrado");
    const Caso dasFerias[] = {
        {"an end before the start", EncodeDate(2026, 1, 18), QStringLiteral("17012026"), QStringLiteral("10/01/2026"),
         antes, QStringLiteral("19/01/2026"), EncodeDate(2026, 1, 19)},
        {"an end on another absence", EncodeDate(2026, 1, 20), QStringLiteral("21012026"), QStringLiteral("03/02/2026"),
         ocupado, QStringLiteral("22/01/2026"), EncodeDate(2026, 1, 22)},
    };
    const Caso doPeriodo[] = {
        {"an end before the start", EncodeDate(2032, 1, 30), QStringLiteral("29012032"), QStringLiteral("31/12/2031"),
         antes, QStringLiteral("28/01/2032"), EncodeDate(2032, 1, 28)},
        {"an end on another period", EncodeDate(2032, 1, 27), QStringLiteral("26012032"), QStringLiteral("05/02/2032"),
         ocupado, QStringLiteral("25/01/2032"), EncodeDate(2032, 1, 25)},
    };
    const auto& casos = ferias ? dasFerias : doPeriodo;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(colega.ExecutaDML(QStringLiteral("update %1 set %2 = %3").arg(t.tabela, campoFim).arg(c.doColega) + onde));
        QTest::mouseClick(fim->Edit(), Qt::LeftButton);
        fim->Edit()->selectAll();
        QTest::keyClick(fim->Edit(), Qt::Key_Delete);
        fim->Edit()->setCursorPosition(0);
        QTest::keyClicks(fim->Edit(), c.digitado);
        dialogos.expectMessage(c.recusa, mrOk);
        {
            comissao::ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QStringLiteral("Corrigir");
            conciliacao.correcoes = {{rotuloFim, c.corrigido}};
            conciliacao.depoisDaRecusa = {{rotuloFim, c.depois}};
            QTest::keyClick(fim->Edit(), Qt::Key_F2);
            QCoreApplication::processEvents();
            EXPECT_EQ(conciliacao.falha, QString());
            EXPECT_EQ(conciliacao.vistos.size(), 1);
        }
        EXPECT_EQ(dialogos.pending(), 0);
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().text, c.recusa);
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from %1").arg(t.tabela) + onde +
                                            QStringLiteral(" and %1 = %2").arg(campoFim).arg(c.guardado)),
                  1);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(ds.FieldByName(campoFim).AsDateTime(), c.guardado);
    }
}

// A layout of the list saved as the user's default (grouped with its groups
// closed or open, a filter row, sorted, a column hidden): the screen opened
// again and searched, the record page shows the current record; the
// navigator's moves reach the records the list lists, and ✚ and F3 insert.
TEST_P(TelasCadastroFiltro, WhateverLayoutTheListWasSavedWithTheRecordPageWorksAfterASearch)
{
    const Tela& t = GetParam();
    if (!QByteArray(t.nome).startsWith("Ferias") && QByteArray(t.nome) != "Regras" && QByteArray(t.nome) != "Formulas")
        GTEST_SKIP() << "the classic list keeps no saved layout";
    Sql(t.dados);
    struct Layout {
        const char* nome;
        std::function<void(ui::GridModel&, ui::GridLevel*)> aplica;
    };
    const QString chave = t.campoChave;
    const QList<Layout> layouts = {
        {"grouped, groups closed",
         [&](ui::GridModel& g, ui::GridLevel* n) {
             g.groupBy(n, t.colunaFiltro);
             g.collapseAll(true, false);
         }},
        {"grouped, groups open",
         [&](ui::GridModel& g, ui::GridLevel* n) {
             g.groupBy(n, t.colunaFiltro);
             g.expandAll(true, false);
         }},
        {"grouped and filtered, groups closed",
         [&](ui::GridModel& g, ui::GridLevel* n) {
             g.setColumnFilter(n, t.colunaFiltro, t.textoFiltro);
             g.groupBy(n, t.colunaFiltro);
             g.collapseAll(true, false);
         }},
        {"filtered", [&](ui::GridModel& g, ui::GridLevel* n) { g.setColumnFilter(n, t.colunaFiltro, t.textoFiltro); }},
        {"sorted descending",
         [&](ui::GridModel& g, ui::GridLevel* n) {
             g.clickSort(n, chave, false);
             g.clickSort(n, chave, false);
         }},
        {"key column hidden", [&](ui::GridModel& g, ui::GridLevel* n) { g.setColumnVisible(n, chave, false); }},
    };
    TfrmMenu& m = abre();
    auto procura = [&]() -> TelaAberta {
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.findChild<QToolButton*>(QString::fromLatin1(t.botao)), Qt::LeftButton);
        TelaAberta a = t.partes(m.tela(t.botao));
        if (!a.tela)
            return a;
        a.tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))->setChecked(true);
        QTest::mouseClick(a.tela->findChild<QPushButton*>(QStringLiteral("btnProcurar")), Qt::LeftButton);
        QCoreApplication::processEvents();
        a.lista->repaint();
        QCoreApplication::processEvents();
        return a;
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.nome);
        TelaAberta a = procura();
        ASSERT_TRUE(a.tela);
        auto* base = qobject_cast<TfrmMntPadraoAvaCxGrid*>(a.tela);
        ASSERT_TRUE(base);
        // The layout over the list's design: the one saved before undone.
        ui::GridModel& grade = *a.lista->model();
        ui::GridLevel* nivel = a.lista->root();
        for (const QString& campo : QStringList(nivel->groupBy))
            grade.ungroup(nivel, campo);
        grade.clearSort(nivel);
        for (const QString& campo : nivel->columnFilters.keys())
            grade.setColumnFilter(nivel, campo, QString());
        for (const ui::GridColumn& coluna : QList<ui::GridColumn>(nivel->columns))
            grade.setColumnVisible(nivel, coluna.fieldName, true);
        l.aplica(grade, nivel);
        QCoreApplication::processEvents();
        QTest::mouseClick(base->pnlResultado->btnSalvar, Qt::LeftButton);
        ASSERT_EQ(dialogos.pending(), 0);
        a.tela->close();
        liberaFechadas();

        // Opened again: the layout comes back by itself with the search.
        a = procura();
        ASSERT_TRUE(a.tela);
        base = qobject_cast<TfrmMntPadraoAvaCxGrid*>(a.tela);
        TClientDataSet& ds = *a.fonte->DataSet();
        const bool agrupada = QByteArray(l.nome).startsWith("grouped");
        EXPECT_EQ(a.lista->root()->groupBy.isEmpty(), !agrupada);
        base->pgePrincipal->setCurrentWidget(base->tabManutencao);
        QCoreApplication::processEvents();
        EXPECT_TRUE(a.fonte->Enabled());
        ASSERT_NE(atual(a, t), QVariant());
        EXPECT_FALSE(components::listaEscondeRegistro(*a.lista, ds));
        if (a.campo) {
            auto* edit = qobject_cast<QLineEdit*>(a.campo);
            ASSERT_TRUE(edit);
            const QString campoDoEdit = QByteArray(t.nome) == "Ferias" ? QStringLiteral("DTA_FERIAS_INI")
                                        : QByteArray(t.nome) == "Regras" ? QStringLiteral("DES_REGRA")
                                                                         : QStringLiteral("DES_COMISSAO");
            EXPECT_EQ(edit->text(), ds.FieldByName(campoDoEdit).DisplayText());
        }

        // The navigator walks every record the list lists, first to last.
        QSet<int> vistos;
        QTest::mouseClick(a.navegador->Button(nbFirst), Qt::LeftButton);
        vistos << atual(a, t).toInt();
        for (int i = 1; i < ds.RecordCount(); ++i) {
            ASSERT_TRUE(a.navegador->Button(nbNext)->isEnabled());
            QTest::mouseClick(a.navegador->Button(nbNext), Qt::LeftButton);
            vistos << atual(a, t).toInt();
        }
        EXPECT_EQ(vistos.size(), ds.RecordCount());
        EXPECT_EQ(vistos.size(), a.lista->model()->filteredRowCount());
        QTest::mouseClick(a.navegador->Button(nbFirst), Qt::LeftButton);
        const QVariant primeiro = atual(a, t);
        QTest::mouseClick(a.navegador->Button(nbLast), Qt::LeftButton);
        EXPECT_NE(atual(a, t), primeiro);
        QTest::mouseClick(a.navegador->Button(nbPrior), Qt::LeftButton);
        EXPECT_NE(atual(a, t), QVariant());

        // ✚ and F3 insert; the cancel leaves the record page on a record.
        ASSERT_TRUE(a.navegador->Button(nbInsert)->isEnabled());
        QTest::mouseClick(a.navegador->Button(nbInsert), Qt::LeftButton);
        EXPECT_EQ(a.fonte->State(), dsInsert);
        QTest::mouseClick(a.navegador->Button(nbCancel), Qt::LeftButton);
        ASSERT_EQ(a.fonte->State(), dsBrowse);
        QTest::keyClick(a.campo, Qt::Key_F3);
        EXPECT_EQ(a.fonte->State(), dsInsert);
        QTest::mouseClick(a.navegador->Button(nbCancel), Qt::LeftButton);
        EXPECT_EQ(a.fonte->State(), dsBrowse);
        EXPECT_EQ(dialogos.pending(), 0);
        a.tela->close();
        liberaFechadas();
    }
}

INSTANTIATE_TEST_SUITE_P(Telas, TelasCadastroFiltro, ::testing::ValuesIn(telas()),
                         [](const ::testing::TestParamInfo<Tela>& i) { return std::string(i.param.nome); });

}  // namespace

namespace {

// The scheme screen filtered to "TESTE UNICO" (scheme 9002, rule 9102
// attached), scheme 9003 after it hidden with rule 9101 attached.
class RegrasDaFormula : public CadastroFiltrado {
protected:
    TfrmMntFormulaComissao* abreUnica()
    {
        Sql(insere(QStringLiteral("MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA)"),
                   {QStringLiteral("9101, 'REGRA DA ESCONDIDA', 'D', 'S'"), QStringLiteral("9102, 'REGRA DA UNICA', 'D', 'S'")}) +
            insere(QStringLiteral("MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
                                  "DSR_EMBUTIDO)"),
                   {QStringLiteral("1, 1, 9002, 'TESTE UNICO', '1', 'N', 'N', 'N'"),
                    QStringLiteral("1, 1, 9003, 'ESCONDIDA', '1', 'N', 'N', 'N'")}) +
            insere(QStringLiteral("MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA)"),
                   {QStringLiteral("1, 1, 9002, 9102"), QStringLiteral("1, 1, 9003, 9101")}));
        Tela t = telas()[2];
        t.textoFiltro = QStringLiteral("TESTE UNICO");
        const TelaAberta a = abreFiltrada(t);
        a_ = a;
        return qobject_cast<TfrmMntFormulaComissao*>(a.tela);
    }
    int links(int formula)
    {
        return conexao.ExecutaSQLInteger(
            QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1")
                .arg(formula));
    }
    TelaAberta a_;
};

// Ctrl+Delete of the only scheme the list shows: the rules page shows no
// rule of the scheme the list hides, its buttons are off and "&Excluir"
// asks nothing and detaches nothing (the scripted dialogs fail on a question).
TEST_F(RegrasDaFormula, WithNoSchemeShownTheRulesPageIsEmptyAndItsButtonsDoNothing)
{
    TfrmMntFormulaComissao* tela = abreUnica();
    ASSERT_TRUE(tela);
    ASSERT_EQ(linhasMostradas(tela->vwRegras->gridWidget()), 1);
    dialogos.expectMessage(QStringLiteral("Excluir este registro?\n"), mrYes);
    QTest::keyClick(tela->edtDescricao, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogos.pending(), 0);
    ASSERT_EQ(guardados(telas()[2], 9002), 0);

    EXPECT_EQ(linhasMostradas(tela->vwRegras->gridWidget()), 0);
    for (QPushButton* b : {tela->btnIncluir, tela->btnExcluir, tela->btnCopiar})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    tela->btnExcluirClick();
    tela->btnIncluirClick();
    tela->btnCopiarClick();
    EXPECT_EQ(links(9003), 1);
}

// "&Excluir" on the rules page names the rule and its scheme; "Sim" detaches
// it. F3 then starts a scheme with company and dealership left to choose,
// as the navigator's insert does.
TEST_F(RegrasDaFormula, TheDetachQuestionNamesRuleAndSchemeAndF3LeavesCompanyToChoose)
{
    TfrmMntFormulaComissao* tela = abreUnica();
    ASSERT_TRUE(tela);
    ASSERT_TRUE(tela->btnExcluir->isEnabled());
    dialogos.expectMessage(QStringLiteral("Excluir este registro?\n9102 - REGRA DA UNICA"), mrYes);
    QTest::mouseClick(tela->btnExcluir, Qt::LeftButton);
    ASSERT_EQ(dialogos.pending(), 0);
    EXPECT_TRUE(dialogos.asked().last().text.endsWith(QStringLiteral(" da fórmula 1.1.9002 - TESTE UNICO")))
        << dialogos.asked().last().text.toStdString();
    EXPECT_EQ(links(9002), 0);
    EXPECT_EQ(links(9003), 1);

    QTest::keyClick(tela->edtDescricao, Qt::Key_F3);
    ASSERT_EQ(tela->dtsCadastro->State(), dsInsert);
    EXPECT_EQ(tela->edtEmpresa->edit()->text(), QString());
    EXPECT_EQ(tela->edtRevenda->edit()->text(), QString());
    EXPECT_TRUE(tela->dtsCadastro->DataSet()->FieldByName(QStringLiteral("EMPRESA")).IsNull());
    EXPECT_TRUE(tela->dtsCadastro->DataSet()->FieldByName(QStringLiteral("REVENDA")).IsNull());
    QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
}

}  // namespace

namespace {

class RegraSemParametros : public CadastroFiltrado {};

// The demo's "REGRA SEM PARAMETROS" has no kind row: its page starts one,
// unsaved. Browsing (the navigator's moves, Ctrl+End) writes nothing: the
// row stays inserted, waiting for the user's save or cancel.
TEST_F(RegraSemParametros, BrowsingARuleWithoutItsKindRowWritesNothing)
{
    Tela t = telas()[1];
    t.textoFiltro = QStringLiteral("SEM PARAMETROS");
    const TelaAberta a = abreFiltrada(t);
    auto* tela = qobject_cast<TfrmMntRegra*>(a.tela);
    ASSERT_TRUE(tela);
    ASSERT_EQ(linhasMostradas(a.lista), 1);
    const int codigo = atual(a, t).toInt();
    const QString linhas = QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(codigo);
    ASSERT_EQ(conexao.ExecutaSQLInteger(linhas), 0);
    TClientDataSet& veiculo = *tela->dtsTipo[commissions::pgVeiculos]->DataSet();
    ASSERT_EQ(veiculo.State(), dsInsert);

    for (TNavigateBtn b : {nbLast, nbFirst, nbNext, nbPrior}) {
        QTest::mouseClick(a.navegador->Button(b), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QTest::keyClick(a.campo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(a.campo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(conexao.ExecutaSQLInteger(linhas), 0);
    EXPECT_EQ(atual(a, t).toInt(), codigo);
    EXPECT_EQ(veiculo.State(), dsInsert);
    EXPECT_EQ(veiculo.ChangeCount(), 0);
    EXPECT_EQ(dialogos.pending(), 0);
}

}  // namespace

namespace {

class FormulaCusteioDaRegra : public CadastroFiltrado {};

// The cost-formula lines' "% Comissão" shows each percentage as its edit
// does, under the edit's mask.
TEST_F(FormulaCusteioDaRegra, ThePercentageColumnShowsWhatItsEditShows)
{
    Sql(QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (9002, 'COM LINHAS', 'V', 'S'); "
                       "insert into MCC_REGRA_VEICULO (COD_REGRA) values (9002); "
                       "insert into MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, "
                       "TIPO, PER_COMISSAO) values (9002, 1, 1, 'F1', 1, 'P', 3), (9002, 2, 1, 'F1', 2, 'P', 12.5), "
                       "(9002, 3, 1, 'F1', 3, 'P', 1234.567);"));
    auto* tela = abreNaRegra(abre(), 9002);
    ASSERT_NE(tela, nullptr);
    tela->pgcSubTipo[commissions::pgVeiculos]->setCurrentWidget(tela->tstFormulaCusteio);
    QCoreApplication::processEvents();
    ui::GridWidget* grade = tela->vwFormulaCusteio->gridWidget();
    const int coluna = grade->model()->columnOfField(QStringLiteral("PER_COMISSAO"));
    ASSERT_GE(coluna, 0);
    QStringList textos;
    for (int r = 0; r < grade->model()->displayRowCount(); ++r)
        if (grade->model()->sourceRowOfDisplay(r) >= 0)
            textos << grade->model()->index(r, coluna).data(Qt::DisplayRole).toString();
    EXPECT_EQ(textos, QStringList({QStringLiteral("3,00"), QStringLiteral("12,50"), QStringLiteral("1.234,57")}));
    // The first line is the page's: its edit shows the same text.
    EXPECT_EQ(tela->edtPerComissaoFormula->text(), textos.value(0));
}

}  // namespace
