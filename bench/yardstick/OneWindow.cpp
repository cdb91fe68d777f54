// The start-up benchmark's yardstick: the smallest Qt Widgets program that shows a window with a line of
// text, at the application's window size.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello"));
    label.resize(1280, 800);
    label.show();
    return QApplication::exec();
}
