#include "platform/ui/StdControls.h"

#include "platform/ui/Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent) : TRadioGroup(QString(), parent) {}

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this))
{
    ui::setKind(this, ui::ControlKind::RadioGroup);
    group_->setExclusive(true);
    grid_->setContentsMargins(8, 4, 8, 4);
    grid_->setVerticalSpacing(2);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { choose(id, true); });
}

void TRadioGroup::setItems(const QStringList& items)
{
    items_ = items;
    if (index_ >= items_.size())
        index_ = -1;
    rebuild();
}

void TRadioGroup::setColumns(int n)
{
    columns_ = n < 1 ? 1 : n;
    rebuild();
}

void TRadioGroup::rebuild()
{
    const auto old = group_->buttons();
    for (QAbstractButton* b : old) {
        group_->removeButton(b);
        delete b;
    }
    const int rows = (int(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        b->setObjectName(QStringLiteral("qt_radiogroup_item%1").arg(i));
        group_->addButton(b, i);
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    choose(index_, false);
}

void TRadioGroup::setItemIndex(int index)
{
    if (index >= items_.size())
        index = int(items_.size()) - 1;
    if (index < 0)
        index = -1;
    choose(index, true);
}

void TRadioGroup::choose(int index, bool notify)
{
    const bool changed = index != index_;
    index_ = index;
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(group_->id(b) == index_);
    group_->setExclusive(true);
    if (notify && changed)
        emit itemIndexChanged(index_);
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    ui::setKind(this, ui::ControlKind::CheckListBox);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!updating_)
            emit clickCheck(row(item));
    });
}

void TCheckListBox::setItems(const QStringList& items)
{
    clear();
    for (const QString& t : items)
        addCheckItem(t);
}

QStringList TCheckListBox::itemTexts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TCheckListBox::addCheckItem(const QString& text, bool on)
{
    updating_ = true;
    auto* it = new QListWidgetItem(text, this);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

bool TCheckListBox::checked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::setChecked(int index, bool on)
{
    if (QListWidgetItem* it = item(index))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::setAllChecked(bool on)
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, on);
}

bool TCheckListBox::anyChecked() const
{
    for (int i = 0; i < count(); ++i)
        if (checked(i))
            return true;
    return false;
}

QString TCheckListBox::states() const
{
    QString s;
    for (int i = 0; i < count(); ++i)
        s += checked(i) ? u'1' : u'0';
    return s;
}

void TCheckListBox::setStates(const QString& states)
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, i < states.size() && states[i] == u'1');
}
