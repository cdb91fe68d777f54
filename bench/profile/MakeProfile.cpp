// Writes a heavy profile (see support/HeavyProfile.h) into a preferences file the application opens:
//
//     make_profile --scale 10 --home /tmp/heavy10       # then: env -u XDG_DATA_HOME HOME=/tmp/heavy10 health
//     make_profile --scale 1 --file some/preferences.sqlite --today 2026-06-30
#include "support/HeavyProfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

// Exit codes: 2 for arguments that cannot be used, 1 when the profile could not be written, 0 once
// the file is there. The arguments are all checked before heavy::write touches the disk, so a
// mistyped call leaves nothing behind.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Writes a heavy profile into a preferences file."));
    cli.addHelpOption();
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("1, 10 or 100 (default 1)."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("A home folder: writes .local/share/Vexo/Health/preferences.sqlite in it."),
                                  QStringLiteral("dir"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("The preferences file to write."),
                                  QStringLiteral("path"));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("The last day of the profile, YYYY-MM-DD (default: today)."),
                                   QStringLiteral("day"));
    cli.addOptions({scale, home, file, today});
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only options declared above.
    cli.process(app);

    heavy::Profile profile;
    bool ok = false;
    profile.scale = cli.value(scale).toInt(&ok);
    // Text that is no number, such as "ten", clears `ok`; a number outside the three scales is
    // refused too.
    if (!ok || (profile.scale != 1 && profile.scale != 10 && profile.scale != 100)) {
        std::fprintf(stderr, "make_profile: --scale is 1, 10 or 100\n");
        return 2;
    }
    // Without --today the date that heavy::Profile starts with stays in place.
    if (cli.isSet(today)) {
        profile.today = QDate::fromString(cli.value(today), Qt::ISODate);
        if (!profile.today.isValid()) {
            std::fprintf(stderr, "make_profile: --today is a day written YYYY-MM-DD\n");
            return 2;
        }
    }
    // The two flags are equal when both options are given and when neither is, so exactly one of
    // them passes, and the choice of path below needs no third case.
    if (cli.isSet(home) == cli.isSet(file)) {
        std::fprintf(stderr, "make_profile: give one of --home and --file\n");
        return 2;
    }
    const QString path = cli.isSet(file) ? cli.value(file) : heavy::prefsFileUnderHome(cli.value(home));

    QElapsedTimer took;
    took.start();
    if (!heavy::write(profile, path)) {
        std::fprintf(stderr, "make_profile: could not write %s\n", qPrintable(path));
        return 1;
    }
    // Read after heavy::write has returned, when its Preferences object is already destroyed.
    std::printf("%s: scale %d, %.1f MiB, %lld ms\n", qPrintable(path), profile.scale,
                double(QFileInfo(path).size()) / (1024.0 * 1024.0), qint64(took.elapsed()));
    return 0;
}
