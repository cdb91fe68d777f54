#pragma once

#include "widgets/RemotePage.h"

#include <QSet>
#include <memory>

struct AppContext;

// The family's shopping list the site draws up from a week of each member's menus: by category, weekly or
// monthly, for the whole family or one member. Ticks are kept on the device while the page is open; "Copy the
// list" puts the list shown on the clipboard as plain text.
class GroceriesScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroceriesScreen)

public:
    explicit GroceriesScreen(AppContext& ctx, QWidget* parent = nullptr);

    // "" for the whole family.
    const QString& member() const { return m_state->member; }
    bool monthly() const { return m_state->monthly; }
    const QSet<QString>& bought() const { return m_state->bought; }
    void setMember(const QString& member);
    void setMonthly(bool monthly);
    // Ticks or unticks an item by its name, wherever it is listed.
    void setBought(const QString& name, bool bought);
    // The text "Copy the list" puts on the clipboard; empty while no answer is held.
    QString copyText() const;
    // Copies the list shown and says so.
    void copyList();

private:
    struct State
    {
        QString member;
        bool monthly = false;
        QSet<QString> bought;
    };
    GroceriesScreen(AppContext& ctx, std::shared_ptr<State> state, QWidget* parent);
    QWidget* buildBody(const Json& data);
    void fill();
    void restrike();

    AppContext& m_ctx;
    std::shared_ptr<State> m_state;
    QPointer<QWidget> m_body;
};
