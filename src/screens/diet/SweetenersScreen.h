#pragma once

#include "widgets/RemotePage.h"

struct AppContext;

// The site's ranking of sweeteners for the chosen person: the pick and why, then each sweetener from the
// gentlest to the fastest on blood sugar. Read-only.
class SweetenersScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SweetenersScreen)

public:
    explicit SweetenersScreen(AppContext& ctx, QWidget* parent = nullptr);
};
