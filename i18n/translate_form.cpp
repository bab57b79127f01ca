/*
 * Keeps a list of the program's loaded windows and applies a language file's captions, tooltips,
 * titles and messages to them. translateAtLoading records each window as it is built and, outside
 * generator mode and when a language file is set, retranslates every open window through
 * TranslateForm. A control's caption is read and written through the first case that fits: a
 * "caption" property, then label, group box, button, action, or line edit with a placeholder.
 * openWindows adds the top-level widgets a recorded window holds, so those follow the language
 * too.
 */
#include "i18n/translate_form.h"

#include "core/game_environment.h"
#include "core/messages.h"
#include "core/translation_keys.h"
#include "i18n/language_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <vector>

namespace marvok {
namespace {

// A control declaring a Qt property of this name has its caption read and set through it, ahead of
// every widget type.
constexpr char kCaptionProperty[] = "caption";

// QPointer entries become null when their window is destroyed, so the list needs no notice of
// deletions and is pruned on each use.
std::vector<QPointer<QWidget>>& loadedWindows() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void forgetDestroyedWindows() {
    auto& windows = loadedWindows();
    std::erase_if(windows, [](const QPointer<QWidget>& window) { return window.isNull(); });
}

bool hasCaptionProperty(const QObject* control) {
    return control->metaObject()->indexOfProperty(kCaptionProperty) >= 0;
}

// Depth-first, parent before children; a child window stops the descent, so its controls are
// collected only when it is walked itself. A control without a key is left out but its children
// are still searched.
void collectKeyed(const QObject* parent, QList<QObject*>& controls) {
    for (QObject* child : parent->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        // A menu is a window of its own, yet its items belong to the window that opens it.
        if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
            continue;
        if (!translationKey(child).isEmpty())
            controls << child;
        collectKeyed(child, controls);
    }
}

} // namespace

void windowLoaded(QWidget* window) {
    forgetDestroyedWindows();
    auto& windows = loadedWindows();
    if (std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.emplace_back(window);
}

// Recorded windows come first, each followed by the unrecorded top-level widgets it holds; a
// recorded dialog parented to another recorded window is listed once, in its own place.
QList<QWidget*> openWindows() {
    forgetDestroyedWindows();
    QSet<QWidget*> joined;
    for (const QPointer<QWidget>& window : loadedWindows())
        joined.insert(window);
    QList<QWidget*> windows;
    QSet<QWidget*> listed;
    for (const QPointer<QWidget>& window : loadedWindows()) {
        if (!listed.contains(window)) {
            windows << window;
            listed.insert(window);
        }
        for (QWidget* held : window->findChildren<QWidget*>()) {
            if (held->isWindow() && !joined.contains(held) && !listed.contains(held)) {
                windows << held;
                listed.insert(held);
            }
        }
    }
    return windows;
}

QList<QObject*> keyedControls(const QWidget* window) {
    QList<QObject*> controls;
    collectKeyed(window, controls);
    return controls;
}

// Returns false and leaves `caption` unchanged for a control no case covers, including a line edit
// with no placeholder.
bool controlCaption(const QObject* control, QString* caption) {
    if (hasCaptionProperty(control))
        *caption = control->property(kCaptionProperty).toString();
    else if (const auto* label = qobject_cast<const QLabel*>(control))
        *caption = label->text();
    else if (const auto* frame = qobject_cast<const QGroupBox*>(control))
        *caption = frame->title();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        *caption = button->text();
    else if (const auto* action = qobject_cast<const QAction*>(control))
        *caption = action->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control);
             edit && !edit->placeholderText().isEmpty())
        *caption = edit->placeholderText(); // what the user types is never a caption
    else
        return false;
    return true;
}

bool setControlCaption(QObject* control, const QString& caption) {
    if (hasCaptionProperty(control))
        return control->setProperty(kCaptionProperty, caption);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label sized to its caption (the game names in the banner) is sized to the new one, which
        // may be longer than the French.
        const bool sizedToCaption = label->size() == label->sizeHint();
        label->setText(caption);
        if (sizedToCaption)
            label->adjustSize();
    } else if (auto* frame = qobject_cast<QGroupBox*>(control))
        frame->setTitle(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(caption);
    else if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->placeholderText().isEmpty())
        edit->setPlaceholderText(caption);
    else
        return false;
    return true;
}

// Captions are set first, then the caption strings that tooltips and keyed texts read, then
// messages, and the LanguageChange events last so rebuilt texts see the new strings.
void TranslateForm(const QString& path) {
    // Read once for all windows; a file that cannot be read would otherwise blank every caption.
    const std::optional<LanguageFile> file = LanguageFile::read(path);
    // A file whose Language is exactly "Fr" leaves the built-in French as it is.
    if (!file || file->value(QStringLiteral("Infos"), QStringLiteral("Language")) == u"Fr")
        return;
    const QString captions = QStringLiteral("LNG");
    for (QWidget* window : openWindows()) {
        for (QObject* control : keyedControls(window)) {
            const QString text = file->value(captions, translationKey(control));
            // An older or partial file keeps the French caption rather than an empty control.
            if (!text.isEmpty())
                setControlCaption(control, text);
        }
    }
    // Rebuilt from scratch: each key of captionTextKeys takes this file's value, and nothing from
    // a language applied earlier remains.
    CaptionStrings().clear();
    for (const QString& key : captionTextKeys())
        CaptionStrings().insert(key, file->value(captions, key));
    for (QWidget* window : openWindows()) {
        retranslateTitle(window);
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const QString key = toolTipKey(widget);
            if (!key.isEmpty())
                widget->setToolTip(captionText(key.toLatin1().constData()));
            const QString text = textKey(widget);
            if (!text.isEmpty())
                setControlCaption(widget, captionText(text.toLatin1().constData()));
            retranslateItems(widget);
        }
    }
    const QString messages = QStringLiteral("MsgStrings");
    // Every message number below MessageCount is replaced by this file's value.
    for (int number = 0; number < MessageCount; ++number)
        MsgStrings()[number] = file->value(messages, QString::number(number));
    // Texts a control builds from captions (a combo box's items) follow them now, not when next shown.
    for (QWidget* window : openWindows()) {
        // Sent synchronously, so each window has rebuilt these texts before TranslateForm returns.
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &changed);
    }
}

bool inGeneratorMode() {
    // The comparison is exact: a command line with anything after "/genlanfile" is not generator
    // mode.
    return environment().CommandLine == u"/genlanfile";
}

void translateAtLoading(QWidget* window) {
    // Each window is recorded even in generator mode; the translation then covers every open
    // window, not only the new one.
    windowLoaded(window);
    if (!inGeneratorMode() && !environment().TradFileName.isEmpty())
        TranslateForm(environment().TradFileName);
}

} // namespace marvok
