#include "app/HealthApp.h"
#include "widgets/Theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexo"));
    QApplication::setApplicationName(QStringLiteral("Health"));

    applyHudTheme(app, hudTheme());

    HealthApp health;
    // The catalogue and the saved language are in force before anything is drawn.
    QCoro::waitFor(health.loadTranslations());
    health.show();
    return QApplication::exec();
}
