// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AccessibleInterfaces.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace vellori {

namespace {

const char* const roleProperty = "vellori.accessibleRole";
const char* const hidesDecorationProperty = "vellori.hidesDecoration";

// An empty label is a colour block; a bare frame is a line. Neither has anything to read.
bool isDecoration(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text().isEmpty() && label->pixmap().isNull();
    return widget.metaObject() == &QFrame::staticMetaObject;
}

class RoleAccessible final : public QAccessibleWidget {
public:
    explicit RoleAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    QAccessible::Role role() const override
    {
        return static_cast<QAccessible::Role>(widget()->property(roleProperty).toInt());
    }
};

class ControlsAccessible final : public QAccessibleWidget {
public:
    explicit ControlsAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(controls().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = controls();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(controls().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> controls() const
    {
        QList<QWidget*> shown;
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !isDecoration(*child))
                shown << child;
        return shown;
    }
};

// On Linux Qt names an editable selector by the value it shows ("Hour", then "10"); a
// screen reader's user needs to know what it selects. Its value stays its value.
class SelectorAccessible final : public QAccessibleWidget {
public:
    explicit SelectorAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        auto* box = static_cast<QComboBox*>(widget());
        switch (kind) {
        case QAccessible::Name:
            // Without a name of its own it is read as Qt reads it, by its value.
            return box->accessibleName().isEmpty() ? box->currentText() : box->accessibleName();
        case QAccessible::Value:
            return box->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    QStringList actionNames() const override { return {showMenuAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Asked once for each class up the hierarchy, the object's own first.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (widget->property(roleProperty).isValid())
        return new RoleAccessible(widget);
    if (widget->property(hidesDecorationProperty).toBool())
        return new ControlsAccessible(widget);
    // Asked for as soon as the selector is made, before it is given its name.
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return new SelectorAccessible(box);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    QAccessible::installFactory(makeInterface);
}

void setAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    widget.setProperty(roleProperty, static_cast<int>(role));
}

void hideDecorationOfChildren(QWidget& widget)
{
    widget.setProperty(hidesDecorationProperty, true);
}

} // namespace vellori
