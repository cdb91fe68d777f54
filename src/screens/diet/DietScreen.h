#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <vector>

struct AppContext;
class Page;
class QPushButton;
class QStackedWidget;
class ResponsiveGridLayout;
class SignInCard;
class TextLabel;

// The Diet tab: the sign-in card while nobody is signed in; else the chips of the people whose records the
// account may see (when there is more than one) and eight tiles, each opening a diet page. It keeps no state
// of its own: it follows the session and the records store.
class DietScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DietScreen)

public:
    enum class State { SignedOut, Hub };
    enum class Opens { Menu, Intake, Plans, Progress, Dishes, Groceries, Water, Sweeteners };
    struct Tile
    {
        const char* title; // English; shown through t
        const char* subtitle;
        const char* icon;
        Opens opens;
    };
    static const std::vector<Tile>& tiles();

    explicit DietScreen(AppContext& ctx, QWidget* parent = nullptr);

    State state() const;
    // The subject chips, in the summary's order (none for a single subject).
    QList<QPushButton*> chips() const;
    int columns() const;
    // The columns of the tiles in a grid of that width.
    static int columnsFor(int width);
    QWidget* tileWidget(Opens opens) const;
    // Pushes a tile's page: a new page each time.
    Page* open(Opens opens);

private:
    void refresh();
    void rebuildChips();
    void retranslate();

    AppContext& m_ctx;
    QStackedWidget* m_stack;
    SignInCard* m_card;
    QWidget* m_hub;
    QWidget* m_chipBox;
    ResponsiveGridLayout* m_grid;
    QList<QWidget*> m_tiles;
    QString m_chipsShown; // the subjects and selection the chips were built for
};
