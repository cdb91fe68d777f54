/*
 * Shows or hides one strip according to what the preferences store reports. Each signal from the
 * store or the language, and each dismissal, runs refresh(), which asks the store again and sets
 * text, icon and visibility together. The kind is fixed at construction and decides which question
 * is asked, which colour is used and whether there is a button.
 */
#include "app/SaveNotice.h"

#include "i18n/I18n.h"
#include "platform/Preferences.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Translated on every call, so the reason follows a language change. None, or a value outside the
// list, gives an empty string.
QString reasonText(Preferences::Problem problem)
{
    switch (problem) {
    case Preferences::Problem::None:
        break;
    case Preferences::Problem::InUse:
        return t("another program is using the file.");
    case Preferences::Problem::DiskFull:
        return t("the disk is full.");
    case Preferences::Problem::ReadOnly:
        return t("the folder is read-only.");
    case Preferences::Problem::Damaged:
        return t("the saved file is damaged and cannot be replaced.");
    case Preferences::Problem::DiskError:
        return t("the disk reported an error.");
    }
    return {};
}

} // namespace

SaveNotice::SaveNotice(Preferences& prefs, Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_kind(kind)
{
    setObjectName(kind == Kind::CannotSave ? QStringLiteral("saveNotice") : QStringLiteral("movedAsideNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new TextLabel(QString(), hudTheme().text.bodyMedium, this);
    row->addWidget(m_text, 1);
    // m_ok stays null for CannotSave, whose strip goes away when the store reports no problem;
    // refresh() tests the pointer for that reason.
    if (kind == Kind::MovedAside) {
        m_ok = new QPushButton(this);
        setHudRole(m_ok, HudRole::Text);
        connect(m_ok, &QPushButton::clicked, this, &SaveNotice::dismiss);
        row->addWidget(m_ok, 0, Qt::AlignVCenter);
    } else {
        row->addSpacing(8);
    }

    connect(&prefs, &Preferences::saveStateChanged, this, &SaveNotice::refresh);
    connect(&prefs, &Preferences::movedAside, this, &SaveNotice::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &SaveNotice::refresh);
    // The signals tell only of later changes, so the state at construction is read here; this also
    // hides a strip with nothing to say.
    refresh();
}

QString SaveNotice::text() const
{
    // Visibility is asked relative to the parent, so the text is answered even before the window
    // is on screen. The label keeps its last text while the strip is hidden, hence the test.
    return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}

void SaveNotice::dismiss()
{
    m_dismissed = true;
    refresh();
}

void SaveNotice::refresh()
{
    bool show = false;
    QString text;
    // What is known so far: the notices are built with the window, before the file's check has come in, and
    // must not hold up the first frame for it; a problem the check finds is signalled and shown then.
    if (m_kind == Kind::CannotSave) {
        const Preferences::Problem problem = m_prefs.problemSoFar();
        show = problem != Preferences::Problem::None;
        if (show)
            text = tf("Your changes cannot be saved: {reason}", {{QStringLiteral("reason"), reasonText(problem)}});
    } else {
        const QString movedTo = m_prefs.movedAsidePathSoFar();
        show = !m_dismissed && !movedTo.isEmpty();
        if (show)
            text = tf("Your saved data could not be read, so a fresh start was made. The old copy is kept at {path}.",
                      {{QStringLiteral("path"), QDir::toNativeSeparators(movedTo)}});
        if (m_ok)
            m_ok->setText(t("OK"));
    }
    if (show) {
        const bool warn = m_kind == Kind::CannotSave;
        m_icon->setPixmap(iconPixmap(warn ? QStringLiteral("error_outline") : QStringLiteral("info"),
                                     QColor(warn ? hud::Warning : hud::Accent), 20, devicePixelRatioF()));
        m_text->setText(text);
    }
    setVisible(show);
}

void SaveNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor line(m_kind == Kind::CannotSave ? hud::Warning : hud::Accent);
    QColor fill = line;
    // Only the fill is made translucent, at 14%; the one-pixel bottom line keeps the full colour.
    fill.setAlphaF(0.14f);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, height() - 1, width(), 1), line);
}
