// Editing a grid cell over a client dataset, as the user does: a text that
// does not convert to the field is refused in Portuguese, its editor stays open
// with what was typed, and nothing else of the pending work is lost.
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// CODIGO integer, NOME text: two rows, with a change log. Like the datasets
// the connection module hands out, a cancel throws every pending change away,
// so a refused cell that cancels the row loses the user's earlier edits.
struct Lista {
    Lista()
    {
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME", ftString, 20);
        ds.CreateDataSet();
        for (auto [codigo, nome] : {std::pair{1, "ANA"}, std::pair{2, "BRUNO"}}) {
            ds.Append();
            ds.FieldByName("CODIGO").SetAsInteger(codigo);
            ds.FieldByName("NOME").SetAsString(QString::fromLatin1(nome));
            ds.Post();
        }
        ds.MergeChangeLog();
        ds.First();
        ds.AfterCancel = [](TClientDataSet& d) {
            if (d.ChangeCount() != 0)
                d.CancelUpdates();
        };
        model.SetDataSet(&ds);
        auto level = std::make_unique<GridLevel>();
        level->name = QStringLiteral("vwLista");
        level->source = &model;
        level->editable = true;
        for (const char* campo : {"CODIGO", "NOME"}) {
            GridColumn c;
            c.fieldName = QString::fromLatin1(campo);
            c.caption = c.fieldName;
            c.readOnly = false;
            level->columns << c;
        }
        grid.setRoot(std::move(level));
        grid.resize(400, 200);
        grid.show();
        QApplication::setActiveWindow(&grid);
    }
    ~Lista() { grid.root()->source = nullptr; }

    // A field of the row whose `chave` is `valor`, read through a cursor of
    // its own: moving the dataset's record would move the grid (which follows
    // it) and end the edit under test.
    QString valorDe(const char* chave, const QVariant& valor, const char* campo)
    {
        TClientDataSet leitura;
        leitura.CloneCursor(ds);
        if (!leitura.Locate(QString::fromLatin1(chave), valor))
            return QStringLiteral("<sem linha>");
        return leitura.FieldByName(campo).AsString();
    }
    QModelIndex cell(int row, const char* campo) const
    {
        return grid.model()->index(row, grid.model()->columnOfField(QString::fromLatin1(campo)));
    }
    // Opens the cell's editor with F2 and types `text` over its value.
    QLineEdit* typeInto(const QModelIndex& index, const QString& text)
    {
        QTableView* view = grid.view();
        view->setFocus();
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, text);
        }
        return editor;
    }
    // The editor's key, with the queued commit the item views make after it.
    static void press(QWidget* editor, Qt::Key key)
    {
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
    }

    TClientDataSet ds;
    TDataSetTableModel model;
    GridWidget grid;
};

TEST(GridEdit, ATextThatDoesNotConvertIsRefusedAndTheCellStaysInEdit)
{
    const struct {
        const char* name;
        Qt::Key key;
    } cases[] = {{"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::DialogScript dialogs;
        Lista l;
        // Earlier work, not yet applied anywhere: a name changed.
        QLineEdit* nome = l.typeInto(l.cell(0, "NOME"), QStringLiteral("ANALIA"));
        ASSERT_NE(nome, nullptr);
        Lista::press(nome, Qt::Key_Return);
        ASSERT_EQ(l.ds.ChangeCount(), 1);

        const QModelIndex codigo = l.cell(1, "CODIGO");
        QLineEdit* editor = l.typeInto(codigo, QStringLiteral("ab"));
        ASSERT_NE(editor, nullptr);
        dialogs.expectMessage(QStringLiteral("'ab' não é um número inteiro válido"), mrOk);
        Lista::press(editor, c.key);
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().type, mtError);
        // Still editing that cell, with what was typed.
        EXPECT_EQ(l.grid.view()->indexWidget(codigo), editor);
        EXPECT_EQ(editor->text(), QStringLiteral("ab"));
        // Nothing else changed: the earlier edit stands, the row is as it was.
        EXPECT_EQ(l.ds.State(), dsBrowse);
        EXPECT_EQ(l.ds.ChangeCount(), 1);
        EXPECT_EQ(l.valorDe("CODIGO", 1, "NOME"), QStringLiteral("ANALIA"));
        EXPECT_EQ(l.valorDe("NOME", QStringLiteral("BRUNO"), "CODIGO"), QStringLiteral("2"));

        // Corrected, the value is taken and the editor closes.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("7"));
        Lista::press(editor, c.key);
        EXPECT_EQ(l.grid.view()->indexWidget(codigo), nullptr);
        EXPECT_EQ(l.valorDe("NOME", QStringLiteral("BRUNO"), "CODIGO"), QStringLiteral("7"));
        EXPECT_EQ(l.ds.ChangeCount(), 2);
    }
}

// Esc gives the typing up without a word.
TEST(GridEdit, EscapeDropsATextThatDoesNotConvert)
{
    testsupport::DialogScript dialogs;
    Lista l;
    const QModelIndex codigo = l.cell(1, "CODIGO");
    QLineEdit* editor = l.typeInto(codigo, QStringLiteral("ab"));
    ASSERT_NE(editor, nullptr);
    Lista::press(editor, Qt::Key_Escape);
    EXPECT_EQ(l.grid.view()->indexWidget(codigo), nullptr);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(l.grid.model()->data(codigo, Qt::DisplayRole).toString(), QStringLiteral("2"));
}

// A row already being edited keeps what was typed into its other fields.
TEST(GridEdit, ARefusedCellLeavesARowBeingEditedAsItWas)
{
    testsupport::DialogScript dialogs;
    Lista l;
    l.ds.Edit();
    l.ds.FieldByName("NOME").SetAsString(QStringLiteral("ANALIA"));
    const QModelIndex codigo = l.model.index(0, l.model.Columns().indexOf(QStringLiteral("CODIGO")));
    EXPECT_FALSE(l.model.setData(codigo, QStringLiteral("ab"), Qt::EditRole));
    EXPECT_EQ(l.model.data(codigo, kGridEditErrorRole).toString(), QStringLiteral("'ab' não é um número inteiro válido"));
    EXPECT_EQ(l.ds.State(), dsEdit);
    EXPECT_EQ(l.ds.FieldByName("NOME").AsString(), QStringLiteral("ANALIA"));
    EXPECT_EQ(l.ds.FieldByName("CODIGO").AsInteger(), 1);
}

}  // namespace
