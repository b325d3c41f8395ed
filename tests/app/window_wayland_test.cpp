// The main window on a Wayland desktop: Qt's Wayland platform in a real Weston (the build tree's
// scripts/wayland/weston-session.sh), whose clipboard other programs fill and read (wl-copy and
// wl-paste of wl-clipboard). A Wayland compositor hands the clipboard only to the window with the
// keyboard focus; Weston gives it to each new window, as the desktops of most users do. The share
// box and the window's frame are read from the program's own widgets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <string>

#include "app/boxes.h"
#include "support/text_printing.h"
#include "window_driver.h"

namespace quorvel::testing_support {
namespace {

// Runs a program of wl-clipboard, the window's events going on meanwhile (the clipboard's owner
// may be this program), and gives its standard output; nullopt when it failed.
std::optional<QString> RunClipboardTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) return std::nullopt;
  process.closeWriteChannel();
  if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool CopyWithWlCopy(const char* text) {
  return RunClipboardTool(QStringLiteral("wl-copy"),
                          {QStringLiteral("--"), QString::fromUtf8(text)})
      .has_value();
}

std::optional<QString> PasteWithWlPaste() {
  return RunClipboardTool(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
}

// Presses a key as the user would: on the X display that Weston's window is on, whence Weston
// hands it to the window with the keyboard focus. A Wayland program may fill the clipboard only
// in answer to such input (Qt names the input's serial), which no event made in the program has.
bool PressKeyOnTheDesktop(const QString& key) {
  QFile displayFile(qEnvironmentVariable("QUORVEL_WESTON_SESSION") + QStringLiteral("/display"));
  if (!displayFile.open(QIODevice::ReadOnly)) return false;
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"),
                     QStringLiteral(":") + QString::fromLatin1(displayFile.readAll().trimmed()));
  xdotool.setProcessEnvironment(environment);
  // The X display gives the keys to the window under its pointer (it has no window manager):
  // the pointer goes into Weston's window first, onto the corner of its panel.
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1"),
                                            QStringLiteral("1"), QStringLiteral("key"), key});
  return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

class MainWindowOnWayland : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"))
        << "this test runs on Qt's Wayland platform";
  }
};

TEST_F(MainWindowOnWayland, TakesAShareAddressFromTheClipboardWhenItFirstGetsTheFocus) {
  struct Case {
    const char* name;
    const char* clipboard;
    const char* shareBox;
  };
  const Case cases[] = {
      {"a share address", "http://pan.baidu.com/s/1x 分", "http://pan.baidu.com/s/1x 分"},
      {"other text", "https://pan.baidu.com/s/1x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CopyWithWlCopy(c.clipboard));
    ASSERT_TRUE(window_.Open()) << "the window did not get the keyboard focus";
    EXPECT_EQ(window_.ControlText(kShareBox), c.shareBox);
  }
}

// The focus goes to another window and comes back, with another share address on the clipboard.
TEST_F(MainWindowOnWayland, TakesTheClipboardOnceOnly) {
  ASSERT_TRUE(CopyWithWlCopy("http://pan.baidu.com/s/first"));
  ASSERT_TRUE(window_.Open());
  ASSERT_EQ(window_.ControlText(kShareBox), "http://pan.baidu.com/s/first");
  SetBoxText(Box::kShare, Text());
  ASSERT_TRUE(CopyWithWlCopy("http://pan.baidu.com/s/second"));
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000));
  other.close();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QApplication::activeWindow() == window_.NativeWindow(); }, 5000));
  EXPECT_EQ(window_.ControlText(kShareBox), "");
}

// The copy button pressed with the space bar; its message box is dismissed as it comes up.
TEST_F(MainWindowOnWayland, CopyPutsTheResultBoxOnTheDesktopsClipboard) {
  ASSERT_TRUE(window_.Open());
  window_.Type(kResultBox, "http:\\\\d.pcs.baidu.com\\file\\a?fid=1\n第二行");
  window_.NativeControl(kCopyButton)->setFocus();
  QString said;
  QTimer dismiss;
  QObject::connect(&dismiss, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->accept();
    }
  });
  dismiss.start(20);
  ASSERT_TRUE(PressKeyOnTheDesktop(QStringLiteral("space")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }, 5000)) << "no message box came up";
  EXPECT_EQ(said, QStringLiteral("复制成功！"));
  EXPECT_EQ(PasteWithWlPaste(), QStringLiteral("http:\\\\d.pcs.baidu.com\\file\\a?fid=1\n第二行"));
}

// Qt's own decoration would show minimise and maximise boxes whatever the window's flags: the
// window has none of Qt's and draws its frame itself, with a close box only.
TEST_F(MainWindowOnWayland, OffersNoMinimiseOrMaximiseBox) {
  ASSERT_TRUE(window_.Open());
  const QWidget* window = window_.NativeWindow();
  const SeenWindow seen = window_.Window();
  EXPECT_FALSE(seen.minimizeBox);
  EXPECT_FALSE(seen.maximizeBox);
  EXPECT_TRUE(seen.fixedSize);
  EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins()) << "Qt drew a decoration";

  EXPECT_EQ(window->size(), QSize(560, 366));
  const auto* clientArea = window->findChild<QWidget*>(QStringLiteral("clientArea"));
  ASSERT_NE(clientArea, nullptr);
  EXPECT_EQ(clientArea->geometry(), QRect(3, 22, 554, 341));
  const auto* captionBar = window->findChild<QWidget*>(QStringLiteral("captionBar"));
  ASSERT_NE(captionBar, nullptr);
  EXPECT_EQ(captionBar->findChild<QLabel*>(QStringLiteral("caption"))->text(),
            QStringLiteral("Quorvel 2017/05/15 By Dathmere"));
  const QList<QAbstractButton*> boxes = captionBar->findChildren<QAbstractButton*>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.front()->objectName(), QStringLiteral("closeBox"));

  QTest::mouseClick(boxes.front(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible()) << "the close box left the window open";
}

}  // namespace
}  // namespace quorvel::testing_support
