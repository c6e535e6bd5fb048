// The engine tests' own entry point: the web engine, loaded late from its component, needs
// shared GL contexts set before the application object exists, as in the program's main.

#include "hote/hote.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace {

// A session bus of the suite's own: the page's notifications never reach the desktop of whoever
// runs the tests, and the tests can stand in for its notification service.
pid_t busPrive()
{
    FILE *sortie = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!sortie)
        return 0;
    char adresse[512] = {};
    char pid[32] = {};
    const bool lu = fgets(adresse, sizeof adresse, sortie) && fgets(pid, sizeof pid, sortie);
    pclose(sortie);
    if (!lu)
        return 0;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(adresse).trimmed());
    return pid_t(QByteArray(pid).trimmed().toLong());
}

} // namespace

int main(int argc, char **argv)
{
    const pid_t bus = busPrive();
    // A stand-in camera and microphone: the engine asks for them only when a device exists.
    // A small script heap: a page that exhausts it kills its renderer at once, not after gigabytes.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--use-fake-device-for-media-stream --js-flags=--max-old-space-size=128");
    hote::Hote::preparerProcessus();
    // The dictionaries built beside the program, as the program finds them.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DICTIONARIES_PATH"))
        qputenv("QTWEBENGINE_DICTIONARIES_PATH", KORVA_DOSSIER_BIN "/qtwebengine_dictionaries");
    // Under Xvfb (the test command runs the suite inside xvfb-run) the real X11 path is used;
    // without a display the pages still run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QTemporaryDir execution;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && execution.isValid()) {
        QFile::setPermissions(execution.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execution.path()));
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int resultat = RUN_ALL_TESTS();
    if (bus > 0)
        kill(bus, SIGTERM);
    return resultat;
}
