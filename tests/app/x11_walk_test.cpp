#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

#include "support/test_support.h"

// Last: Xlib's macros (None, Bool, Status, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace Qt::StringLiterals;

namespace {

// The X server the walk runs on: a virtual frame buffer of the terminal's own screen size, on a display number
// the server picks itself among the free ones, so parallel runs and a desktop on :0 never meet.
class VirtualScreen {
  public:
    VirtualScreen() {
        int ready[2];
        if (pipe(ready) != 0) return;
        // Made before the fork: the child of a process with threads may only call what is safe in a signal.
        const std::string fd = std::to_string(ready[1]);
        server_ = fork();
        if (server_ == 0) {
            close(ready[0]);
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts clients.
        QByteArray number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number.append(c);
        close(ready[0]);
        if (number.isEmpty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.constData());
    }
    ~VirtualScreen() {
        if (display_) XCloseDisplay(display_);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    Display* display() const { return display_; }
    QString name() const { return QString::fromLatin1(name_); }

    bool hasXTest() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    // A finger on the glass: down at the point, a small slide that stays on the control, up.
    void tap(QPoint at) const {
        XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
        XSync(display_, False);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XSync(display_, False);
        QThread::msleep(30);
        XTestFakeMotionEvent(display_, -1, at.x() + 2, at.y() + 1, CurrentTime);
        XSync(display_, False);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        QThread::msleep(60);
    }

    struct Shown {
        ::Window id = 0;
        QRect geometry;
        QString title;
    };

    // The top-level windows the screen shows now: mapped and viewable, with their titles.
    QList<Shown> shownWindows() const {
        QList<Shown> shown;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Shown window{children[i], QRect(attributes.x, attributes.y, attributes.width, attributes.height), {}};
            XTextProperty text;
            if (XGetWMName(display_, children[i], &text) && text.value) {
                char** list = nullptr;
                int items = 0;
                if (Xutf8TextPropertyToTextList(display_, &text, &list, &items) >= 0 && items > 0)
                    window.title = QString::fromUtf8(list[0]);
                if (list) XFreeStringList(list);
                XFree(text.value);
            }
            shown << window;
        }
        if (children) XFree(children);
        return shown;
    }

    // Waits until a shown window answers `wanted`; the windows seen last are kept for the failure message.
    std::optional<Shown> waitForWindow(const std::function<bool(const Shown&)>& wanted, int timeoutMs = 15000) {
        QDeadlineTimer deadline(timeoutMs);
        do {
            lastSeen_ = shownWindows();
            for (const Shown& window : lastSeen_)
                if (wanted(window)) {
                    // Mapped is not yet drawn: give the program a moment to take its first expose.
                    QThread::msleep(150);
                    return window;
                }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

    bool waitUntilGone(::Window id, int timeoutMs = 15000) {
        return waitForWindow([&](const Shown&) { return !isShown(id); }, timeoutMs).has_value();
    }

    bool isShown(::Window id) const {
        for (const Shown& window : shownWindows())
            if (window.id == id) return true;
        return false;
    }

    QString seen() const {
        QStringList lines;
        for (const Shown& window : lastSeen_)
            lines << u"0x%1 %2,%3 %4x%5 \"%6\""_s.arg(window.id, 0, 16)
                         .arg(window.geometry.x())
                         .arg(window.geometry.y())
                         .arg(window.geometry.width())
                         .arg(window.geometry.height())
                         .arg(window.title);
        return lines.join(u"\n"_s);
    }

    // The whole X screen as the server holds it.
    QImage picture() const {
        const int width = DisplayWidth(display_, DefaultScreen(display_));
        const int height = DisplayHeight(display_, DefaultScreen(display_));
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return {};
        QImage picture(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return picture;
    }

  private:
    pid_t server_ = -1;
    QByteArray name_;
    Display* display_ = nullptr;
    QList<Shown> lastSeen_;
};

// Design points of the 1280 x 1024 terminal, which on a screen of that size are the screen's own points.
namespace Design {
// The work order list.
constexpr QPoint kFirstProcess(91, 143);  // btnEquipment(0): the plant's first process, press
constexpr QPoint kFirstMachine(91, 823);  // btnEquipment2(0): its first machine
constexpr QPoint kStart(1114, 958);       // btnStart
constexpr QPoint kSecondOrder(581, 492);  // the grid's second row, in the part number's column
// The running screen.
constexpr QPoint kGoodCount(557, 689);  // lblOk_Cnt's value box
constexpr QPoint kEnd(1061, 858);       // btnEnd
// The numeric keypad (frmKey2) stands at 795, 3000 twips; its keys step 2305 x 1875 twips from 300, 1575.
constexpr QRect kKeypad(53, 200, 641, 600);
constexpr QPoint KeypadKey(int row, int column) {
    return QPoint((795 + 300 + (column - 1) * 2305 + 1050) / 15, (3000 + 1575 + (row - 1) * 1875 + 750) / 15);
}
// frm_MSG_001 stands at a third of the screen across and down; its confirm picture at 5280, 240 twips.
constexpr QRect kMessage(426, 341, 514, 131);
constexpr QPoint kMessageConfirm(426 + (5280 + 1110) / 15, 341 + (240 + 750) / 15);
}  // namespace Design

QPoint DigitKey(QChar digit) {
    const int value = digit.digitValue();
    if (value == 0) return Design::KeypadKey(4, 1);
    return Design::KeypadKey((value - 1) / 3 + 1, (value - 1) % 3 + 1);
}

// The program as the plant runs it, on the X server, touched only through X input events.
class X11Walk : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.display()) << "Xvfb did not start (install the xvfb package)";
        ASSERT_TRUE(screen.hasXTest()) << "the X server has no XTEST extension";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"DISPLAY"_s, screen.name());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"TMPDIR"_s, lockDir.path());
        terminal.setProcessEnvironment(environment);
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        terminal.start(QString::fromUtf8(PANEL_TERMINAL_PATH), {u"--demo"_s, u"--app-dir"_s, appDir.path()});
        ASSERT_TRUE(terminal.waitForStarted(10000)) << terminal.errorString().toStdString();
    }
    void TearDown() override {
        if (terminal.state() != QProcess::NotRunning) {
            terminal.terminate();
            if (!terminal.waitForFinished(5000)) {
                terminal.kill();
                terminal.waitForFinished();
            }
        }
    }

    // Keeps a picture of the X screen at a step of the walk, in the build folder for a look.
    void keepPicture(const QString& step) {
        QDir().mkpath(QString::fromUtf8(X11_SHOT_DIR));
        screen.picture().save(QString::fromUtf8(X11_SHOT_DIR) + u"/"_s + step + u".png"_s);
    }

    std::string seen() {
        return (screen.seen() + u"\nterminal said:\n"_s + QString::fromUtf8(terminal.readAll())).toStdString();
    }

    static std::function<bool(const VirtualScreen::Shown&)> at(QRect geometry) {
        return [geometry](const VirtualScreen::Shown& window) { return window.geometry == geometry; };
    }

    VirtualScreen screen;
    QTemporaryDir appDir;
    QTemporaryDir lockDir;
    QProcess terminal;
};

TEST_F(X11Walk, OperatorStartsAndEndsAJobWithRealTaps) {
    const QRect wholeScreen(0, 0, 1280, 1024);
    const std::optional<VirtualScreen::Shown> list = screen.waitForWindow(
        [&](const VirtualScreen::Shown& window) {
            return window.geometry == wholeScreen && window.title == u"PANEL_Torvanel - 작업지시목록"_s;
        },
        30000);
    ASSERT_TRUE(list) << seen();
    // The splash is gone before the list takes touches.
    ASSERT_TRUE(screen.waitForWindow([&](const VirtualScreen::Shown&) { return screen.shownWindows().size() == 1; }))
        << seen();

    // The press and its first machine: on the demo plant one order there is done and the next not started.
    SqlFile demo(appDir.filePath(u"demo.db"_s));
    const QStringList waiting =
        demo.rows(u"SELECT SEQ FROM B_JAKUPJISI_MASTER WHERE equipment_code = 'R001' AND end_yn = '1'"_s);
    ASSERT_EQ(waiting.size(), 1) << waiting.join(u", "_s).toStdString();
    const QString order = waiting.first();
    const auto orderRow = [&] {
        return demo.rows(u"SELECT end_yn, QTY FROM B_JAKUPJISI_MASTER WHERE SEQ = ?"_s, {order}).join(u"; "_s);
    };
    screen.tap(Design::kFirstProcess);
    screen.tap(Design::kFirstMachine);
    screen.tap(Design::kSecondOrder);
    keepPicture(u"1-list"_s);

    screen.tap(Design::kStart);
    const std::optional<VirtualScreen::Shown> running = screen.waitForWindow(
        [&](const VirtualScreen::Shown& window) { return window.geometry == wholeScreen && window.id != list->id; });
    ASSERT_TRUE(running) << "no running screen after the start\n" << seen();
    EXPECT_EQ(orderRow(), u"2 | 0"_s);
    keepPicture(u"2-running"_s);

    screen.tap(Design::kGoodCount);
    const std::optional<VirtualScreen::Shown> keypad = screen.waitForWindow(at(Design::kKeypad));
    ASSERT_TRUE(keypad) << "no keypad on the good count\n" << seen();
    for (const QChar digit : u"120"_s) screen.tap(DigitKey(digit));
    keepPicture(u"3-keypad"_s);
    screen.tap(Design::KeypadKey(4, 2));  // Command13, the keypad's accept
    ASSERT_TRUE(screen.waitUntilGone(keypad->id)) << "the keypad stayed\n" << seen();

    screen.tap(Design::kEnd);
    const std::optional<VirtualScreen::Shown> message = screen.waitForWindow(at(Design::kMessage));
    ASSERT_TRUE(message) << "no message on the job's end\n" << seen();
    keepPicture(u"4-ended"_s);
    EXPECT_EQ(orderRow(), u"3 | 120"_s);
    EXPECT_EQ(demo.rows(u"SELECT Qty, Bad_Qty FROM P_SANGSAN_MASTER WHERE Etime IS NOT NULL AND Etime <> '' "
                        "AND Qty = 120"_s),
              QStringList({u"120 | 0"_s}));

    screen.tap(Design::kMessageConfirm);
    EXPECT_TRUE(screen.waitUntilGone(message->id)) << "the message stayed\n" << seen();
    EXPECT_TRUE(screen.isShown(running->id));
    keepPicture(u"5-after"_s);
    EXPECT_EQ(terminal.state(), QProcess::Running) << seen();
}

}  // namespace
