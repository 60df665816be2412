// The tool bars of the companion windows: a row of 35 x 25 picture buttons with
// hints, built from a table of the buttons.
#pragma once

#include "windows/IconUnit.h"

#include <QToolBar>

#include <functional>
#include <initializer_list>

struct TToolButtonSpec {
    const char* Name;              // object name of the button (or of the separator)
    TToolIcon Icon;                // the picture
    const char* Hint;              // tooltip text; none when null
    std::function<void()> Handler; // what a click does; a separator when empty
};

// The table row of a separator named AName.
inline TToolButtonSpec ToolSeparator(const char* AName) {
    return {AName, {}, nullptr, {}};
}

// A tool bar 25 pixels high named "ToolBar1" in AParent, with the buttons in order.
QToolBar* NewToolBar(QWidget* AParent, std::initializer_list<TToolButtonSpec> AButtons);
