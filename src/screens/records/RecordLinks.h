#pragma once

#include <QWidget>

struct AppContext;

// The first section of the records page: the buttons to the lab reports page and the family board.
class RecordLinks final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordLinks)

public:
    explicit RecordLinks(AppContext& ctx, QWidget* parent = nullptr);
};

// The pages the buttons open, over the home shell.
void openLabs(AppContext& ctx, QWidget* from);
void openFamily(AppContext& ctx, QWidget* from);
