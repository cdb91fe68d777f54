#pragma once

#include "widgets/RemotePage.h"

#include <memory>

struct AppContext;

// The site's day plan of water, drinks, fruit, snacks and detox for the chosen person and the climate chosen
// on the page; the account holder can add it to the day.
class WaterScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaterScreen)

public:
    explicit WaterScreen(AppContext& ctx, QWidget* parent = nullptr);

    // The climate the page asks for; "moderate" when it opens.
    const QString& environment() const { return *m_environment; }
    // Chooses a climate: a new one loads the page again.
    void setEnvironment(const QString& key);

private:
    WaterScreen(AppContext& ctx, std::shared_ptr<QString> environment, QWidget* parent);
    QWidget* buildBody(const Json& data, RemoteCtl& ctl);

    AppContext& m_ctx;
    std::shared_ptr<QString> m_environment;
};
