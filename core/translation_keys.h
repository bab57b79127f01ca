#pragma once
// Every translatable control carries a short key fixed when it is built; a language file gives the
// text for each key. Several controls may share a key.
// Texts that no control carries as a caption are in the texts table (core/messages.h).
#include "core/messages.h"

#include <QString>
#include <QStringList>

class QObject;
class QComboBox;
class QLabel;
class QWidget;

namespace marvok {

inline constexpr char TranslationKeyProperty[] = "translationKey";
inline constexpr char ToolTipKeyProperty[] = "toolTipKey";

void setTranslationKey(QObject* control, const char* key);
QString translationKey(const QObject* control);

// Object names of controls of an array: "Label2(4)".
QString arrayName(const char* name, int index);

// Gives `label` the text of `key` of the texts table now and again whenever a language file is
// applied (a text the generator's template does not list).
inline constexpr char TextKeyProperty[] = "textKey";
void setTextKey(QLabel* label, const char* key);
QString textKey(const QObject* label);

// Gives `widget` the tooltip of `key` now and again whenever a language file is applied.
void setToolTipKey(QWidget* widget, const char* key);
QString toolTipKey(const QObject* widget);

// Gives the items of `combo` the texts of `keys` of the texts table now and again whenever a language
// file is applied (the game lists).
inline constexpr char ItemKeysProperty[] = "itemKeys";
void setItemKeys(QComboBox* combo, const QStringList& keys);
void retranslateItems(QWidget* widget);

// Gives `window` the title of `key` of the texts table now and again whenever a language file is
// applied.
inline constexpr char TitleKeyProperty[] = "titleKey";
void setTitleKey(QWidget* window, const char* key);
void retranslateTitle(QWidget* window);

} // namespace marvok
