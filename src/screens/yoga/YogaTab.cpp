#include "screens/yoga/YogaTab.h"

#include "context/AppContext.h"
#include "engine/yoga/PracticeSteps.h"
#include "i18n/I18n.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaKit.h"
#include "widgets/Access.h"
#include "widgets/ClickArea.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace yogakit;

namespace {

HudTextStyle bold(HudTextStyle s)
{
    s.weight = 700;
    return s;
}

// A pose row that opens in place to show the steps, the benefit and the caution.
class PoseRow final : public QWidget
{
public:
    PoseRow(const Json& pose, QWidget* parent)
        : QWidget(parent)
    {
        const HudTheme& theme = hudTheme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(6);
        m_head = new ClickArea(this);
        m_head->setAccessibleName(t(json::text(pose, "name")));
        auto* headRow = new QHBoxLayout(m_head);
        headRow->setContentsMargins(0, 6, 0, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(t(json::text(pose, "name")), bold(theme.text.titleSmall), QColor(), m_head));
        QStringList parts;
        const QString sanskrit = json::text(pose, "sanskrit");
        if (!sanskrit.isEmpty())
            parts << sanskrit;
        parts << t(json::text(pose, "family"));
        QString hold = QString::number(json::integer(pose, "hold", 0)) + QLatin1Char('s');
        if (json::isTrue(pose, "sides"))
            hold += QStringLiteral(" × 2 ") + t("sides");
        parts << hold;
        texts->addWidget(label(parts.join(QStringLiteral(" · ")), theme.text.bodySmall,
                               QColor::fromRgba(theme.palette.muted), m_head));
        headRow->addLayout(texts, 1);
        m_arrow = new QLabel(m_head);
        headRow->addWidget(m_arrow);
        column->addWidget(m_head);

        m_details = new QWidget(this);
        auto* details = new QVBoxLayout(m_details);
        details->setContentsMargins(4, 0, 0, 6);
        details->setSpacing(6);
        details->addWidget(
            bullets(json::stringList(pose, "steps"), QColor(Green), QStringLiteral("looks_one"), m_details));
        details->addWidget(
            label(QStringLiteral("✓ ") + t(json::text(pose, "benefit")), theme.text.bodySmall, QColor(), m_details));
        const QString caution = json::text(pose, "caution");
        if (!caution.isEmpty())
            details->addWidget(
                label(QStringLiteral("⚠ ") + t(caution), theme.text.bodySmall, QColor(Amber), m_details));
        column->addWidget(m_details);
        setOpen(false);
        QObject::connect(m_head, &ClickArea::tapped, this, [this] { setOpen(!m_details->isVisible()); });
    }

    void setOpen(bool open)
    {
        m_details->setVisible(open);
        a11y::setExpanded(m_head, open);
        m_arrow->setPixmap(iconPixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                      QColor::fromRgba(hudTheme().palette.muted), 22, devicePixelRatioF()));
    }

private:
    ClickArea* m_head;
    QLabel* m_arrow;
    QWidget* m_details;
};

} // namespace

YogaTab::YogaTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(820, this);
    layout->addWidget(m_page);
    connect(&AppLang::instance(), &AppLang::changed, this, &YogaTab::rebuild);
    rebuild();
}

QString YogaTab::routineLine(const YogaData& data, const Json& routine)
{
    const qint64 secs = totalSecs(routineSteps(data, routine));
    const qint64 minutes = (secs + 30) / 60; // halves away from zero
    return tf("{n} poses", {{QStringLiteral("n"), QString::number(json::array(routine, "items").size())}}) +
           QStringLiteral(" · ~") + QString::number(minutes) + QLatin1Char(' ') + t("min");
}

QStringList YogaTab::shownFamilies(const YogaData& data)
{
    QStringList out;
    for (const QString& family : data.poseFamilies()) {
        for (const Json& pose : data.poses()) {
            if (json::text(pose, "family") == family) {
                out << family;
                break;
            }
        }
    }
    return out;
}

void YogaTab::rebuild()
{
    const HudTheme& theme = hudTheme();
    m_page->clear();
    m_routineRows.clear();
    QVBoxLayout* column = m_page->column();
    column->addWidget(safetyBox(t("Practise safely"), m_data->yogaSafety()));

    auto* routines = new QWidget;
    auto* routineList = new QVBoxLayout(routines);
    routineList->setContentsMargins(0, 0, 0, 0);
    routineList->setSpacing(4);
    const Json& all = m_data->routines();
    for (int i = 0; i < int(all.size()); ++i) {
        const Json& routine = all[size_t(i)];
        auto* row = new TapCard(routines);
        row->setGlow(0.2);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 10, 10);
        line->setSpacing(12);
        auto* avatar = new QLabel(row);
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(iconPixmap(QStringLiteral("self_improvement"), QColor(Green), 22, devicePixelRatioF()));
        avatar->setStyleSheet(QStringLiteral("QLabel { border-radius: 20px; background: %1; }")
                                  .arg(withAlpha(QColor(Green), 0.16).name(QColor::HexArgb)));
        line->addWidget(avatar, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(t(json::text(routine, "name")), bold(theme.text.titleMedium), QColor(), row));
        texts->addWidget(label(t(json::text(routine, "about")), theme.text.bodySmall, QColor(), row));
        texts->addWidget(
            label(routineLine(*m_data, routine), theme.text.bodySmall, QColor::fromRgba(theme.palette.muted), row));
        line->addLayout(texts, 1);
        auto* play = makeIconButton(QStringLiteral("play_arrow"), t("Start"), QColor(Green), row);
        play->setAccessibleName(startName(t(json::text(routine, "name"))));
        row->setHoldsButton();
        play->setAutoRaise(false);
        play->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 20px; padding: 8px; }")
                                .arg(withAlpha(QColor(Green), 0.16).name(QColor::HexArgb)));
        line->addWidget(play, 0, Qt::AlignVCenter);
        // A routine none of whose poses is in the library has nothing to play.
        row->setEnabled(!routineSteps(*m_data, routine).isEmpty());
        connect(row, &TapCard::tapped, this, [this, i] { start(i); });
        connect(play, &QToolButton::clicked, this, [this, i] { start(i); });
        routineList->addWidget(row);
        m_routineRows << row;
    }
    column->addWidget(new SectionCard(t("Guided routines"), routines, nullptr, QStringLiteral("playlist_play")));
    column->addWidget(new SectionCard(t("Pose library"), buildLibrary(), nullptr, QStringLiteral("menu_book")));
    column->addWidget(smallNote(t(m_data->disclaimer())));
}

QWidget* YogaTab::buildLibrary()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_familyChips.clear();
    auto* allChip = makeChip(t("All"), true, chips);
    flow->addWidget(allChip);
    m_familyChips << allChip;
    connect(allChip, &QPushButton::clicked, this, [this] { chooseFamily(std::nullopt); });
    for (const QString& family : shownFamilies(*m_data)) {
        auto* chip = makeChip(t(family), true, chips);
        chip->setProperty("family", family);
        flow->addWidget(chip);
        m_familyChips << chip;
        connect(chip, &QPushButton::clicked, this, [this, family] { chooseFamily(family); });
    }
    a11y::setChoiceGroup(m_familyChips);
    column->addWidget(chips);
    m_poseList = new QWidget(box);
    auto* list = new QVBoxLayout(m_poseList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    column->addWidget(m_poseList);
    fillPoses();
    return box;
}

void YogaTab::chooseFamily(std::optional<QString> family)
{
    m_family = std::move(family);
    fillPoses();
}

void YogaTab::fillPoses()
{
    for (QPushButton* chip : m_familyChips) {
        const QVariant f = chip->property("family");
        chip->setChecked(f.isValid() ? m_family == f.toString() : !m_family);
    }
    if (!m_poseList)
        return;
    auto* list = static_cast<QVBoxLayout*>(m_poseList->layout());
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_listed.clear();
    for (const Json& pose : m_data->poses()) {
        if (m_family && json::text(pose, "family") != *m_family)
            continue;
        m_listed << json::text(pose, "key");
        list->addWidget(new PoseRow(pose, m_poseList));
    }
}

QStringList YogaTab::listedPoses() const
{
    return m_listed;
}

void YogaTab::start(int routineIndex)
{
    const Json& all = m_data->routines();
    if (routineIndex < 0 || routineIndex >= int(all.size()) || !m_ctx.pages)
        return;
    const Json& routine = all[size_t(routineIndex)];
    QList<PracticeStep> steps = routineSteps(*m_data, routine);
    if (steps.isEmpty())
        return;
    const Json* note = json::member(routine, "note");
    const QString noteText = note && note->is_string() ? json::toQString(*note) : QString();
    m_ctx.pages->push(new YogaPlayer(m_ctx, routine, std::move(steps), noteText));
}
