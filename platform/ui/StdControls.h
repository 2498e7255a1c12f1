#pragma once
// Standard controls of the platform that Qt has no direct twin for: the radio
// group (a group box of radio buttons with one item index) and the check-list
// box (a list whose items carry a check mark).
#include <QGroupBox>
#include <QListWidget>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    TRadioGroup(const QString& caption, QWidget* parent);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);  // keeps the index when it still fits, else -1
    int columns() const { return columns_; }
    void setColumns(int n);
    // -1 when no item is chosen. Setting an index beyond the items chooses the
    // last one; below 0 chooses none.
    int itemIndex() const { return index_; }
    void setItemIndex(int index);
    QString selectedText() const { return index_ >= 0 ? items_.value(index_) : QString(); }

signals:
    void itemIndexChanged(int index);  // by the user or by code

private:
    void rebuild();
    void choose(int index, bool notify);

    QStringList items_;
    int columns_ = 1;
    int index_ = -1;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    void setItems(const QStringList& items);  // all unchecked
    QStringList itemTexts() const;
    void addCheckItem(const QString& text, bool checked = false);
    bool checked(int index) const;
    void setChecked(int index, bool on);
    void setAllChecked(bool on);
    bool anyChecked() const;
    // The states as "1" and "0", one per item ("1010").
    QString states() const;
    void setStates(const QString& states);  // items beyond the text are unchecked

signals:
    void clickCheck(int index);  // a check mark changed (by the user or by code)

private:
    bool updating_ = false;
};
