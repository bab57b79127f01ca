/*
 * Provides the start-time ShellMap step and its notice dialog. PrepareStartupShellMap fills
 * RotationHooks with draw as the random source and a callback that builds, translates and runs
 * Form4 modally, then hands them with the shared environment to rotateStartupShellMap. Form4's OK
 * stores the state of its check box before closing. setShellMapRandomSource replaces the source
 * draw uses, and an empty one brings back the system generator.
 */
#include "shellmaps/startup_shellmap.h"

#include "controls/user_control1.h"
#include "controls/vorn_controls.h"
#include "core/dialog_service.h"
#include "core/translation_keys.h"
#include "i18n/translate_form.h"
#include "shellmaps/shellmaps_artwork.h"

#include <QLabel>
#include <QRandomGenerator>

namespace marvok {
namespace {

// A function-local static, built on first use and empty until a source is set.
RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

double draw() {
    // QRandomGenerator::global()->generateDouble() gives a value in [0, 1), the range the
    // rotation's draw expects.
    return randomSource() ? randomSource()() : QRandomGenerator::global()->generateDouble();
}

} // namespace

Form4::Form4(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setTitleKey(this, "TitleShellMapDetected");
    setFixedSize(420, 138);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(informationPicture());
    picture->setGeometry(16, 16, 32, 32);

    auto* text = new QLabel(
        QStringLiteral("Le programme a détecté qu'une ShellMap était déjà installée. La ShellMap a été "
                       "sauvegardée dans le dossier \"Maps/ShellMapSAV\" du répertoire du jeux."),
        this);
    text->setObjectName(QStringLiteral("Label1"));
    setTranslationKey(text, "ShellMapDetected");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setGeometry(62, 16, 342, 52);

    m_hide = new VornCheckBox(this);
    m_hide->setObjectName(QStringLiteral("Check1"));
    setTranslationKey(m_hide, "HideMessage");
    m_hide->setCaption(QStringLiteral("Ne plus afficher ce message"));
    m_hide->setGeometry(62, 78, 250, 17);

    auto* ok = new UserControl1(this);
    ok->setObjectName(QStringLiteral("Command1"));
    setTranslationKey(ok, "OK");
    ok->setCaption(QStringLiteral("OK"));
    ok->setGeometry(316, 104, 88, 21);
    connect(ok, &UserControl1::Click, this, &Form4::ok);
}

void Form4::load() {
    translateAtLoading(this);
}

void Form4::ok() {
    // A check box value of 1 hides the notice from now on; any other value shows it again.
    setDetectedShellMapNoticeHidden(m_hide->value() == 1);
    accept();
}

bool PrepareStartupShellMap(GameKind game) {
    RotationHooks hooks;
    hooks.random = draw;
    // The notice runs modally inside the callback, so the rotation goes on only after it is
    // closed.
    hooks.showNotice = [] {
        Form4 notice;
        notice.load();
        dialogs().runModal(notice);
    };
    return rotateStartupShellMap(game, environment(), hooks);
}

void setShellMapRandomSource(RandomSource source) {
    randomSource() = std::move(source);
}

} // namespace marvok
