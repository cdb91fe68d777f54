#pragma once

#include "widgets/RemotePage.h"

struct AppContext;

// The diet and workout plans the site keeps for the chosen person, one card per plan: create a plan, add a food
// of one's own, and change a plan through its card.
class PlansScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlansScreen)

public:
    explicit PlansScreen(AppContext& ctx, QWidget* parent = nullptr);

    // "New plan": asks for its type, name and notes, then posts them.
    void newPlan();
    // "Add my own food": asks for a food's values per 100 g, then posts them.
    void addOwnFood();

private:
    void installChrome();
    QWidget* buildBody(const Json& data, RemoteCtl& ctl);

    AppContext& m_ctx;
};
