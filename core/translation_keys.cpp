/*
 * Stores each control's translation key as a Qt dynamic property and applies the key's current
 * text at once. retranslateTitle and retranslateItems later read those properties back to refresh
 * the texts. Keys are converted to and from Latin-1.
 */
#include "core/translation_keys.h"

#include "core/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace marvok {

void setTranslationKey(QObject* control, const char* key) {
    control->setProperty(TranslationKeyProperty, QString::fromLatin1(key));
}

QString translationKey(const QObject* control) {
    return control->property(TranslationKeyProperty).toString();
}

QString arrayName(const char* name, int index) {
    return QString::fromLatin1(name) + u'(' + QString::number(index) + u')';
}

void setTextKey(QLabel* label, const char* key) {
    label->setProperty(TextKeyProperty, QString::fromLatin1(key));
    label->setText(captionText(key));
}

QString textKey(const QObject* label) {
    return label->property(TextKeyProperty).toString();
}

void setToolTipKey(QWidget* widget, const char* key) {
    widget->setProperty(ToolTipKeyProperty, QString::fromLatin1(key));
    widget->setToolTip(captionText(key));
}

QString toolTipKey(const QObject* widget) {
    return widget->property(ToolTipKeyProperty).toString();
}

void setItemKeys(QComboBox* combo, const QStringList& keys) {
    combo->setProperty(ItemKeysProperty, keys);
    retranslateItems(combo);
}

void setTitleKey(QWidget* window, const char* key) {
    window->setProperty(TitleKeyProperty, QString::fromLatin1(key));
    retranslateTitle(window);
}

void retranslateTitle(QWidget* window) {
    const QString key = window->property(TitleKeyProperty).toString();
    // A window that never got a title key reads back an empty string, and its title is left as it
    // is.
    if (!key.isEmpty())
        window->setWindowTitle(captionText(key.toLatin1().constData()));
}

void retranslateItems(QWidget* widget) {
    // Any widget may be passed: one that is not a combo box is ignored.
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return;
    const QStringList keys = combo->property(ItemKeysProperty).toStringList();
    for (int i = 0; i < keys.size(); ++i) {
        const QString text = captionText(keys[i].toLatin1().constData());
        // With more keys than items, the missing items are appended. Items past the last key keep
        // their text.
        if (i < combo->count())
            combo->setItemText(i, text);
        else
            combo->addItem(text);
    }
}

} // namespace marvok
