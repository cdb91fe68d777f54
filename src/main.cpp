#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexo"));
    QApplication::setApplicationName(QStringLiteral("Health"));

    QLabel starting(QStringLiteral("Health is starting…"));
    starting.setAlignment(Qt::AlignCenter);
    starting.resize(640, 400);
    starting.show();
    return QApplication::exec();
}
