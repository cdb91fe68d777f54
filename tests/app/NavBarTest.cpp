/*
 * Exercises the navigation bar by itself, outside the shell. The first test puts two bars through
 * the same changes, one hidden and one in view, and compares their buttons one by one; the second
 * clicks a destination that is already chosen. The buttons are found as child widgets, in the
 * order of the items.
 */
#include "app/NavBar.h"

#include "app/HomeTabs.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The icons are those of the first three home tabs, but the texts are placeholders, \"Tab 0\" to
// \"Tab 2\", so a title that was not updated later is easy to tell from a real one.
std::vector<NavBar::Item> threeItems()
{
    std::vector<NavBar::Item> items;
    for (size_t i = 0; i < 3; ++i)
        items.push_back({homeTabs()[i].icon, QStringLiteral("Tab %1").arg(i)});
    return items;
}

// QIcon has no equality operator, so icons are rendered at one fixed size and compared pixel by
// pixel.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage();
}

} // namespace

// A bar changed while hidden shows the titles, the chosen destination and its tinted icon the moment it is
// shown again, before any event is processed, the same as a bar changed in view.
TEST(NavBar, ChangedWhileHiddenIsRightOnceShown)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation == Qt::Vertical ? "rail" : "bottom bar");
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* hidden = new NavBar(orientation, &host);
        auto* inView = new NavBar(orientation, &host);
        layout->addWidget(hidden);
        layout->addWidget(inView);
        host.resize(600, 400);
        for (NavBar* bar : {hidden, inView})
            bar->setItems(threeItems());
        host.show();
        // Hidden only after the host was shown, so this bar already has its items and must replace
        // their old titles and icons.
        hidden->hide();

        const QStringList titles = {QStringLiteral("Records"), QStringLiteral("Diet"), QStringLiteral("Yoga")};
        for (NavBar* bar : {hidden, inView}) {
            bar->setTitles(titles);
            bar->setCurrent(2);
            bar->setLabelsForAll(false);
        }
        hidden->show();

        const auto shown = hidden->findChildren<QToolButton*>();
        const auto expected = inView->findChildren<QToolButton*>();
        ASSERT_EQ(shown.size(), 3);
        ASSERT_EQ(expected.size(), 3);
        EXPECT_EQ(expected[2]->text(), QStringLiteral("Yoga"));
        EXPECT_TRUE(expected[0]->text().isEmpty()) << "only the chosen destination carries its label";
        const QColor accent = QColor::fromRgba(hudTheme().palette.accent);
        // The reference bar is checked against an icon made independently in the accent colour;
        // otherwise two bars that were wrong in the same way would still match.
        EXPECT_EQ(iconImage(expected[2]->icon()), iconImage(icon(homeTabs()[2].icon, accent, 24)));
        for (qsizetype i = 0; i < 3; ++i) {
            EXPECT_EQ(shown[i]->text(), expected[i]->text()) << i;
            EXPECT_EQ(shown[i]->toolTip(), titles[i]) << i;
            EXPECT_EQ(shown[i]->isChecked(), i == 2) << i;
            EXPECT_EQ(shown[i]->toolButtonStyle(), expected[i]->toolButtonStyle()) << i;
            EXPECT_EQ(shown[i]->font(), expected[i]->font()) << i;
            EXPECT_EQ(iconImage(shown[i]->icon()), iconImage(expected[i]->icon())) << i;
        }
    }
}

// Clicking the destination already chosen keeps it chosen, also when the titles have not changed since.
TEST(NavBar, ClickingTheChosenDestinationKeepsItChosen)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* bar = new NavBar(Qt::Horizontal, &host);
    layout->addWidget(bar);
    bar->setItems(threeItems());
    host.show();
    bar->setCurrent(1);
    auto buttons = bar->findChildren<QToolButton*>();
    // click() toggles a checkable button unless something holds it down, so a second choice of the
    // same destination could leave nothing marked.
    buttons[1]->click();
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_EQ(bar->current(), 1);
}
