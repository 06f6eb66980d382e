#pragma once
// Events as the window system delivers them, for tests that must tell a
// user's action from the program's own (a close by the window's close box
// arrives as a spontaneous close event; QWidget::close() sends one that is
// not), and where a window stands as the X server has it under a window
// manager that frames windows.
#include "support/EventWait.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#if HX_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

// Closes `window` as its close box does; true when the window accepted.
inline bool CloseBoxClick(QWidget* window)
{
    window->winId(); // the window needs its platform window to be closed
    return QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle());
}

// ---- The program's target screen, off screen --------------------------------
//
// The offscreen platform's own screen is 800 x 800 pixels; a test of what
// fits the program's target screen asks for that one instead, before the
// application is made (the platform reads its screens once). Under another
// platform (xcb for screenshots) the screen is what it is. True when the
// run has a screen of `size`.
inline bool UseOffscreenScreen(QSize size)
{
    if (!QCoreApplication::instance()) {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen") {
            static QTemporaryDir folder;
            const QString config = folder.filePath(QStringLiteral("screen.json"));
            QFile f(config);
            if (f.open(QIODevice::WriteOnly))
                f.write(QStringLiteral(
                            "{\"screens\": [{\"name\": \"target\", \"x\": 0, \"y\": 0, \"width\": %1, "
                            "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                            .arg(size.width())
                            .arg(size.height())
                            .toUtf8());
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        }
    }
    EnsureApp();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().size() == size;
}

// ---- Under a window manager that frames windows ---------------------------
//
// Only such a window manager places a window that is shown again, so tests
// of where windows stand run themselves once more in an X server of their
// own (Xvfb, 1366 x 768) with openbox, on Qt's xcb platform, and read the
// places from the X server, not from Qt's own idea of them.

// Set in the run under the window manager.
constexpr const char* UnderWindowManagerVariable = "HX_UNDER_WINDOW_MANAGER";

inline bool UnderWindowManager()
{
    return qEnvironmentVariableIsSet(UnderWindowManagerVariable);
}

// Runs the current test once more under Xvfb with openbox; the failures of
// that run fail this one. Returns what is missing when it cannot run (the
// caller skips, saying so). The X server picks a free display itself, so
// that tests run side by side never take the same one.
inline std::optional<std::string> RunAgainUnderWindowManager(int seconds = 240)
{
#if !HX_HAVE_XCB
    (void)seconds;
    return std::string("built without the X protocol library (Debian package libxcb1-dev, in scripts/packages.sh)");
#else
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        return "needs an X server and a window manager that frames windows (Debian packages xvfb and openbox, in "
               "scripts/packages.sh); not found: " +
               std::string(xvfb.isEmpty() ? "Xvfb " : "") + (openbox.isEmpty() ? "openbox" : "");

    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server.waitForStarted(30000))
        return "Xvfb could not be started: " + server.errorString().toStdString();
    const auto stop = [](QProcess& p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(30000);
        }
    };
    // The display's number, once the server listens.
    QByteArray number;
    QDeadlineTimer listening(60000);
    while (!number.endsWith('\n') && server.state() == QProcess::Running && !listening.hasExpired()) {
        server.waitForReadyRead(1000);
        number += server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        const std::string said = server.readAllStandardError().toStdString();
        stop(server);
        return "Xvfb did not start listening: " + said;
    }
    const QString display = u':' + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("XAUTHORITY"));
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start(openbox, {QStringLiteral("--sm-disable")});
    if (!wm.waitForStarted(30000)) {
        stop(server);
        return "openbox could not be started: " + wm.errorString().toStdString();
    }

    env.insert(QString::fromLatin1(UnderWindowManagerVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X keyboard library copies names with strndup within their bounds;
    // strict string checks take that for reading past them.
    QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
    if (!sanitizer.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=") + QString::fromUtf8(info->test_suite_name()) + u'.' +
                           QString::fromUtf8(info->name());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {filter});
    const bool started = run.waitForStarted(30000);
    const bool ended = started && run.waitForFinished(seconds * 1000);
    if (started && !ended) {
        run.kill();
        run.waitForFinished(30000);
    }
    const std::string said = run.readAll().toStdString();
    stop(wm);
    stop(server);
    if (!started)
        return "the test could not be started again: " + run.errorString().toStdString();
    EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                said.find("[  PASSED  ] 1 test") != std::string::npos)
        << (ended ? "the run under the window manager failed:\n"
                  : "the run under the window manager did not end in " + std::to_string(seconds) + " s:\n")
        << said;
    return std::nullopt;
#endif
}

#if HX_HAVE_XCB
inline bool WaitForWindowManager(int seconds = 60);
#endif

// Opens a test that must run under the window manager. Outside it, runs the
// test there (its failures fail this run; where it cannot run, this run is
// skipped, saying why) and answers false: the test ends. Under it, answers
// whether the test has Qt's xcb platform and the window manager has taken
// the screen: the test goes on.
inline bool RunsUnderWindowManager()
{
    EnsureApp();
    if (!UnderWindowManager()) {
        if (const std::optional<std::string> missing = RunAgainUnderWindowManager())
            [&] { GTEST_SKIP() << *missing; }();
        return false;
    }
#if HX_HAVE_XCB
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        ADD_FAILURE() << "the run under the window manager has the platform "
                      << QGuiApplication::platformName().toStdString() << ", not xcb";
        return false;
    }
    if (!WaitForWindowManager()) {
        ADD_FAILURE() << "no window manager took the screen";
        return false;
    }
    return true;
#else
    return false;
#endif
}

#if HX_HAVE_XCB

inline xcb_connection_t* XServerConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits until a window manager has taken the screen (it names itself on the
// root window), so that the first window shown is already framed.
inline bool WaitForWindowManager(int seconds)
{
    xcb_connection_t* c = XServerConnection();
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QByteArray name("_NET_SUPPORTING_WM_CHECK");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr), &std::free);
    if (!atom)
        return false;
    return PollUntil(
        [&] {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> p(
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
                &std::free);
            return p && xcb_get_property_value_length(p.get()) == 4;
        },
        seconds);
}

// Asks the window manager to move `w`'s frame to `frameTopLeft`, as a user
// dragging it by its title bar does: the program is told only afterwards,
// by the X server, that its window has moved.
inline void MoveAsTheUserDoes(QWidget* w, QPoint frameTopLeft)
{
    xcb_connection_t* c = XServerConnection();
    if (!c)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QByteArray name("_NET_MOVERESIZE_WINDOW");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr), &std::free);
    if (!atom)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(w->winId());
    message.type = atom->atom;
    // North-west gravity (the frame's corner), x and y given, from a user.
    message.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (2u << 12);
    message.data.data32[1] = quint32(frameTopLeft.x());
    message.data.data32[2] = quint32(frameTopLeft.y());
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// Where a top-level window stands as the X server has it.
struct ServerPlace {
    bool viewable = false; // mapped, and shown on the screen
    bool framed = false;   // held in a window manager's frame
    QRect frame;           // the frame's place and size on the screen (the window's own when unframed)
    QRect contents;        // the window's own (its client area)
    bool operator==(const ServerPlace&) const = default;
};

inline std::string DescribePlace(const ServerPlace& p)
{
    if (!p.viewable)
        return "not shown";
    return QStringLiteral("frame (%1,%2) %3 x %4, contents (%5,%6) %7 x %8%9")
        .arg(p.frame.x())
        .arg(p.frame.y())
        .arg(p.frame.width())
        .arg(p.frame.height())
        .arg(p.contents.x())
        .arg(p.contents.y())
        .arg(p.contents.width())
        .arg(p.contents.height())
        .arg(p.framed ? QString() : QStringLiteral(", without a frame"))
        .toStdString();
}

inline ServerPlace PlaceOnServer(QWidget* w)
{
    ServerPlace out;
    xcb_connection_t* c = XServerConnection();
    if (!c || !w)
        return out;
    const xcb_window_t own = xcb_window_t(w->winId());
    using Reply = std::unique_ptr<void, decltype(&std::free)>;
    // The window's ancestor just below the root is the frame.
    xcb_window_t top = own;
    xcb_window_t root = XCB_NONE;
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree)
            return out;
        const Reply hold(tree, &std::free);
        root = tree->root;
        if (tree->parent == root || tree->parent == XCB_NONE)
            break;
        top = tree->parent;
    }
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, own), nullptr);
    if (!attributes)
        return out;
    const Reply holdAttributes(attributes, &std::free);
    out.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    out.framed = top != own;
    const auto rectOf = [&](xcb_window_t window) {
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        const Reply holdG(g, &std::free), holdT(t, &std::free);
        return g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    };
    out.frame = rectOf(top);
    out.contents = rectOf(own);
    return out;
}

// Waits until `w` is shown in a frame and its place has stayed the same for
// a second (a window manager may move a window more than once while it maps
// it), then until `wanted` holds of that place (for `grace` seconds more: a
// busy window manager may take its time); the last place seen.
inline ServerPlace SettledOnServer(QWidget* w, const std::function<bool(const ServerPlace&)>& wanted,
                                   int seconds = 60, int grace = 10)
{
    ServerPlace last = PlaceOnServer(w);
    QDeadlineTimer steady(1000);
    const auto settled = [&](const std::function<bool(const ServerPlace&)>& also) {
        const ServerPlace now = PlaceOnServer(w);
        if (!(now == last)) {
            last = now;
            steady.setRemainingTime(1000);
        }
        return last.viewable && last.framed && also(last) && steady.hasExpired();
    };
    if (PollUntil([&] { return settled([](const ServerPlace&) { return true; }); }, seconds))
        PollUntil([&] { return settled(wanted); }, grace);
    return last;
}

#endif
