#include "app/HealthApp.h"
#include "platform/FreedMemory.h"
#include "widgets/FontWarmup.h"
#include "widgets/Theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    setUpHeap(); // before anything is allocated
    // Beside the application object, the theme and the window, which reach their first text only after
    // several milliseconds.
    const HudTheme& theme = hudTheme();
    FontWarmup fonts(theme.fontFamilies, qRound(theme.text.bodyMedium.size));

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexo"));
    QApplication::setApplicationName(QStringLiteral("Health"));
    fonts.applicationReady();

    applyHudTheme(app, theme);

    HealthApp health;
    // The catalogue and the saved language are in force before anything is drawn.
    QCoro::waitFor(health.loadTranslations());
    health.show();
    const int code = QApplication::exec();
    fonts.wait();
    return code;
}
