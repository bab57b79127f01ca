#pragma once
// What every page shares: where its controls start, and the state table that says, after each action,
// which buttons show and which are enabled.
#include <QWidget>

namespace marvok {

// A page's controls start below the panel's title.
constexpr int PageTop = 48;

// A cell of a page's state table: on, off, left as it is, or on only while the page holds rows.
enum class Flag { Off, On, Same, WhileRows };

// Applies one cell through `set` (QWidget::setVisible or QWidget::setEnabled).
inline void applyFlag(Flag flag, void (QWidget::*set)(bool), QWidget* widget, bool hasRows = false) {
    if (flag != Flag::Same)
        (widget->*set)(flag == Flag::On || (flag == Flag::WhileRows && hasRows));
}

} // namespace marvok
