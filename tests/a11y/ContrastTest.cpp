#include "records_ui/RecordsUi.h"
#include "screens/records/RemindersSection.h"
#include "widgets/Access.h"
#include "widgets/Chip.h"
#include "widgets/HudBackground.h"
#include "widgets/SectionCard.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace recordstest;

namespace {

double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text as drawn: the commonest colour of its box is the ground, the pixel that stands out
// most from it the core of a glyph stroke (the edges are blended by antialiasing).
struct Measured
{
    QRgb ground = 0;
    QRgb ink = 0;
    double contrast = 0;
};

Measured measure(const QImage& image, const QRect& box)
{
    QHash<QRgb, int> counts;
    const QRect inside = box & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    Measured m;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            m.ground = it.key();
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = ratio(it.key(), m.ground); r > m.contrast) {
            m.contrast = r;
            m.ink = it.key();
        }
    return m;
}

QImage render(QWidget* window)
{
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect boxIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

void row(const char* what, const Measured& m)
{
    std::printf("  %-34s ink #%06X on #%06X  %5.2f:1\n", what, m.ink & 0xFFFFFF, m.ground & 0xFFFFFF, m.contrast);
}

} // namespace

// The contrast table of what is drawn dimmed: a paused reminder's texts must stay readable (4.5:1), and a
// disabled button's label legible (3:1, though no rule requires it of a control that cannot be used).
TEST(Contrast, PausedRemindersAndDisabledButtonsFromTheirPixels)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    std::printf("contrast, from rendered pixels\n");

    FakePage page;
    PageHost host;
    page.ctx.pages = &host;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* section =
        new RemindersSection(Json::parse(R"({"reminders":[{"id":2,"name":"Iron","dosage":"60 mg","active":false,
            "due":{"label":"Next dose at 20:00"},"doses":{"adherence":{"pct":95},"slots":[{"slot":"08:00","taken":true},
            {"slot":"20:00"}]}}]})"),
                             page);
    column->addWidget(section);
    HudBackground window(content);
    window.resize(520, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage shot = render(&window);
    QWidget* paused = section->findChild<QWidget*>(u"reminder"_s);
    ASSERT_TRUE(paused && paused->property("paused").toBool());
    int texts = 0;
    for (TextLabel* label : paused->findChildren<TextLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        ++texts;
        const Measured m = measure(shot, boxIn(label, &window));
        row(qPrintable(u"paused: "_s + label->text()), m);
        EXPECT_GE(m.contrast, 4.5) << label->text().toStdString();
    }
    for (recordsui::PaintedChip* chip : paused->findChildren<recordsui::PaintedChip*>()) {
        ++texts;
        // The chip's label, inside its rounded border.
        const Measured m = measure(shot, boxIn(chip, &window).adjusted(12, 6, -12, -6));
        row(qPrintable(u"paused: dose "_s + chip->text()), m);
        EXPECT_GE(m.contrast, 4.5) << chip->text().toStdString();
    }
    EXPECT_GE(texts, 4);

    // Disabled buttons of every look, on a card.
    QWidget card;
    card.setObjectName(u"card"_s);
    card.setAttribute(Qt::WA_StyledBackground);
    card.setStyleSheet(u"QWidget#card { background: "_s + QColor::fromRgba(hudTheme().palette.surface).name() +
                       u"; }"_s);
    auto* buttons = new QHBoxLayout(&card);
    const std::pair<const char*, std::optional<HudRole>> kinds[] = {
        {"filled", std::nullopt}, {"outlined", HudRole::Outlined}, {"text", HudRole::Text},
        {"chip", HudRole::Chip},  {"segment", HudRole::Segment},
    };
    QList<std::pair<const char*, QPushButton*>> made;
    for (const auto& [name, role] : kinds) {
        auto* b = new QPushButton(u"Save"_s);
        if (role)
            setHudRole(b, *role);
        b->setEnabled(false);
        buttons->addWidget(b);
        made.append({name, b});
    }
    card.resize(600, 80);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    shot = render(&card);
    for (const auto& [name, b] : made) {
        const Measured m = measure(shot, boxIn(b, &card).adjusted(6, 6, -6, -6));
        row((std::string("disabled ") + name + " button").c_str(), m);
        EXPECT_GE(m.contrast, 3.0) << name;
    }
}

// The focus ring stands out from what is around it (3:1): its accent line from the page outside and from the
// dark line inside it, and that dark line from the control it marks, be it filled with the accent.
TEST(Contrast, TheFocusRingAgainstItsSurroundings)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    auto* filled = new QPushButton(u"Save"_s);
    auto* chip = new Chip(u"Pulses"_s);
    auto* outlined = new QPushButton(u"Cancel"_s);
    setHudRole(outlined, HudRole::Outlined);
    for (QWidget* w : std::initializer_list<QWidget*>{filled, chip, outlined})
        row->addWidget(w);
    HudBackground window(content);
    window.resize(480, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRgb accent = hudTheme().palette.accent;
    for (QWidget* w : std::initializer_list<QWidget*>{filled, chip, outlined}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, Qt::Key_Escape); // keyboard use shows the ring where the focus is
        ASSERT_EQ(a11y::ringTarget(), w);
        const QImage shot = render(&window);
        // Across the ring at the middle of the control's left edge: page, accent line, dark line, control.
        const QRect box = boxIn(w, &window);
        const int y = box.center().y();
        const QRgb outside = shot.pixel(box.left() - 3, y);
        int line = box.left() - 2;
        for (int x = box.left() - 2; x <= box.left() + 4; ++x)
            if (ratio(shot.pixel(x, y), accent) < ratio(shot.pixel(line, y), accent))
                line = x;
        int dark = line + 1;
        for (int x = line + 1; x <= line + 4; ++x)
            if (luminance(shot.pixel(x, y)) < luminance(shot.pixel(dark, y)))
                dark = x;
        const QRgb ring = shot.pixel(line, y), inner = shot.pixel(dark, y), inside = shot.pixel(dark + 4, y);
        std::printf("  focus ring on %-12s line/page %5.2f:1, line/inner %5.2f:1, inner/control %5.2f:1\n",
                    w->metaObject()->className(), ratio(ring, outside), ratio(ring, inner), ratio(inner, inside));
        EXPECT_LT(ratio(ring, accent), 1.3) << "the ring's line is the accent";
        EXPECT_GE(ratio(ring, outside), 3.0);
        EXPECT_GE(ratio(ring, inner), 3.0);
        if (w == filled) {
            EXPECT_GE(ratio(inner, inside), 3.0) << "on a filled button the dark line marks it";
        }
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(2, 2));
    }
}
