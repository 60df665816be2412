/*
 * Turns a table of button descriptions into a tool bar of fixed-size icon buttons. An entry
 * without a handler becomes a separator and its icon and hint are ignored, so a button needs a
 * handler to appear at all.
 */
#include "windows/ToolBarUnit.h"

#include <QAction>
#include <QToolBar>

QToolBar* NewToolBar(QWidget* AParent, std::initializer_list<TToolButtonSpec> AButtons) {
    auto* toolBar = new QToolBar(AParent);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(25);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const TToolButtonSpec& b : AButtons) {
        if (!b.Handler) {
            toolBar->addSeparator()->setObjectName(QLatin1String(b.Name));
            continue;
        }
        auto* action = toolBar->addAction(ToolIcon(b.Icon), QString());
        action->setObjectName(QLatin1String(b.Name));
        if (b.Hint)
            action->setToolTip(QString::fromUtf8(b.Hint));
        // The tool bar is the context object, so the connection ends with it.
        QObject::connect(action, &QAction::triggered, toolBar, b.Handler);
        // The tool bar makes the button itself when the action is added, so it is fetched here to
        // be sized.
        if (QWidget* button = toolBar->widgetForAction(action))
            button->setFixedSize(35, 25);
    }
    return toolBar;
}
