#pragma once

#include <QString>
#include <vector>

struct AppContext;
class QWidget;

// The seven tabs of the home shell, in display order.
enum class HomeTab { Records, Diet, Nutrition, Foods, Ayurveda, Yoga, Habits };

struct HomeTabInfo
{
    HomeTab kind;
    const char* title; // English; shown through t
    QString icon;
};

const std::vector<HomeTabInfo>& homeTabs();

// The body of one tab, built once; it lives as long as the shell.
QWidget* makeTabBody(HomeTab tab, AppContext& ctx, QWidget* parent);

// The app bar's help and companion-apps buttons, in order.
std::vector<QWidget*> makeAppsButtons(AppContext& ctx, QWidget* parent);

// Signs out (also when the site cannot be reached), then refreshes the records store.
void startSignOut(AppContext& ctx);
// Pushes the practitioner's client book.
void openClientBook(AppContext& ctx, QWidget* from);
