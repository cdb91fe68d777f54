#pragma once

#include "engine/clients/PlanPdf.h"
#include "widgets/Page.h"

#include <QList>
#include <QString>

struct AppContext;
class CardColumn;
class ClientStore;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ScrollPage;
class TextLabel;

namespace yogakit {}

// The entry page of the practitioner's client book: the clients with those due, a search from five clients
// on, "Add client" and the practitioner's name for shared plans. A card opens the client's page.
class ClientsScreen final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientsScreen)

public:
    // `pdf`: where plan PDFs come from and go to; an empty base address is the site's.
    explicit ClientsScreen(AppContext& ctx, QWidget* parent = nullptr, PlanPdfSettings pdf = {});

    // Opens the page of one client over this one; a client just added opens on the first field of its profile.
    void openClient(const QString& id, bool added = false);
    // The "Add client" and practitioner-name dialogs.
    void addClient();
    void editCoach();

    QLineEdit* searchField() const { return m_search; }
    QToolButton* coachButton() const { return m_coachButton; }
    QPushButton* addButton() const { return m_add; }
    // The ids of the cards shown (after the search), and of the due chips, in order.
    QStringList shownCards() const;
    QStringList dueChips() const;
    bool showsEmptyState() const;
    // Applies the search text; the list's cards are shown or hidden, not rebuilt.
    void setSearch(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuild();
    void reserveScrollBar(qsizetype cards);
    void applySearch();
    void dropCards();
    void retranslate();

    AppContext& m_ctx;
    ClientStore& m_store;
    PlanPdfSettings m_pdf;
    QStackedWidget* m_stack;
    ScrollPage* m_page = nullptr;
    TextLabel* m_intro = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_dueBox = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_dueSlot = nullptr;
    QVBoxLayout* m_cardSlot = nullptr;
    QToolButton* m_coachButton;
    QPushButton* m_add;
    QString m_query;
    CardColumn* m_cardColumn = nullptr; // null for an empty book
    QStringList m_dueIds;
    bool m_empty = false;
    bool m_dirty = true;
    bool m_barDecided = false;
};
