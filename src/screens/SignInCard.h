#pragma once

#include <QWidget>

struct AppContext;
class QLabel;
class QPushButton;
class TextLabel;

// Shown in place of a tab's content while nobody is signed in: it opens the sign-in page and, after a
// successful sign-in, refreshes the records store.
class SignInCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInCard)

public:
    explicit SignInCard(AppContext& ctx, QWidget* parent = nullptr);

private:
    void retranslate();

    AppContext& m_ctx;
    TextLabel* m_title;
    TextLabel* m_body;
    QPushButton* m_button;
    TextLabel* m_note;
};
