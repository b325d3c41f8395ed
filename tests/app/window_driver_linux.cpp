// The window driver on Linux: the real Qt widgets on Qt's offscreen platform, clicked and typed
// into with QTest (Chinese text arrives as an input method commits it), the real in-process
// clipboard and the real message box. The desktop's handler for web addresses is replaced by a
// recorder, so that no browser starts.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "window_driver.h"

namespace quorvel::testing_support {
namespace {

// Stands in for the desktop's browser: records every address it is asked to open.
class BrowserRecorder : public QObject {
  Q_OBJECT

 public:
  std::vector<std::string> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// Lines in Qt's plain texts and on the desktop's clipboard end in LF; the driver's in CR LF.
QString WithLf(std::string_view text) {
  return FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string WithCrLf(QString text) { return ToUtf8(text.replace(u'\n', QStringLiteral("\r\n"))); }

std::optional<SeenMessageBox> SeeAndDismissMessageBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return std::nullopt;
  // Modal for the whole program, Qt gives no other window input while it is up.
  SeenMessageBox seen{.text = ToUtf8(box->text()),
                      .caption = ToUtf8(box->windowTitle()),
                      .buttons = static_cast<int>(box->buttons().size()),
                      .okButton = box->button(QMessageBox::Ok) != nullptr,
                      .icon = box->icon() != QMessageBox::NoIcon,
                      .ownedByAWindow = box->parentWidget() != nullptr,
                      .blocksTheMainWindow = box->windowModality() == Qt::ApplicationModal};
  QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
  return seen;
}

// Types as an input method does: by committing the text to the focused widget.
void CommitFromInputMethod(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

struct WindowDriver::State {
  BrowserRecorder browser;
  QWidget* window = nullptr;
  std::vector<QWidget*> controls;
  // The asking thread and what it found.
  std::atomic<bool> stopAsking{false};
  std::atomic<bool> askingEnded{false};
  Answering answering;
  std::thread asking;

  QWidget* Control(int control) const { return controls.at(static_cast<std::size_t>(control)); }
};

WindowDriver::WindowDriver() : state_(std::make_unique<State>()) {
  QDesktopServices::setUrlHandler("http", &state_->browser, "open");
  QDesktopServices::setUrlHandler("https", &state_->browser, "open");
}

WindowDriver::~WindowDriver() {
  if (state_->asking.joinable()) StopAsking();
  QDesktopServices::unsetUrlHandler("http");
  QDesktopServices::unsetUrlHandler("https");
}

std::filesystem::path WindowDriver::ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

bool WindowDriver::Open(ClickHandlers handlers, TimerHandler onTimer) {
  state_->window = nullptr;
  state_->controls.clear();
  if (!OpenMainWindow(std::move(handlers), std::move(onTimer))) return false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "mainWindow") state_->window = widget;
  }
  if (state_->window == nullptr) return false;
  for (const platform::ControlDescription& control : MainWindowDescription().controls) {
    auto* widget = state_->window->findChild<QWidget*>(
        QString::fromLatin1(control.id.data(), static_cast<qsizetype>(control.id.size())));
    if (widget == nullptr) return false;
    state_->controls.push_back(widget);
  }
  // Until the application has made the window its active one, as it does when the window gets
  // the keyboard focus. (Qt's Wayland platform, where only the compositor activates windows, has
  // QTest::qWaitForWindowActive wait for the window to show only, and calls a window active as
  // soon as the compositor's word arrives, before the application has acted on it.)
  return QTest::qWaitFor([this] { return QApplication::activeWindow() == state_->window; }, 5000);
}

SeenWindow WindowDriver::Window() const {
  const QWidget* window = state_->window;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const Qt::WindowFlags flags = window->windowFlags();
  return {.caption = ToUtf8(window->windowTitle()),
          .visible = window->isVisible(),
          .left = window->pos().x(),
          .top = window->pos().y(),
          .screenWidth = screen.width(),
          .screenHeight = screen.height(),
          .fixedSize = window->minimumSize() == window->maximumSize(),
          .closeBox = flags.testFlag(Qt::WindowCloseButtonHint),
          .minimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint),
          .maximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint)};
}

SeenControl WindowDriver::Control(int control) const {
  QWidget* widget = state_->Control(control);
  SeenControl seen;
  if (qobject_cast<QGroupBox*>(widget) != nullptr) seen.kind = platform::ControlKind::kGroupBox;
  if (qobject_cast<QLineEdit*>(widget) != nullptr ||
      qobject_cast<QPlainTextEdit*>(widget) != nullptr) {
    seen.kind = platform::ControlKind::kEditBox;
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    seen.kind = platform::ControlKind::kPushButton;
    seen.defaultButton = button->isDefault() || button->autoDefault();
  }
  const QRect place = widget->geometry();
  seen.place = {place.x(), place.y(), place.width(), place.height()};
  seen.text = ControlText(control);
  seen.visible = widget->isVisible();
  seen.enabled = widget->isEnabled();
  seen.tabStop = widget->focusPolicy() == Qt::StrongFocus;
  return seen;
}

SeenEditBox WindowDriver::EditBox(int control) const {
  QWidget* widget = state_->Control(control);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    return {.multiLine = true,
            .centred = (edit->document()->defaultTextOption().alignment() &
                        Qt::AlignHorizontal_Mask) == Qt::AlignHCenter,
            .scrollsSideways = edit->lineWrapMode() != QPlainTextEdit::WidgetWidth,
            .verticalBar = edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
            .horizontalBar = edit->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
            .readOnly = edit->isReadOnly(),
            .hidesText = false};
  }
  auto* edit = qobject_cast<QLineEdit*>(widget);
  if (edit == nullptr) return {};
  // A line edit scrolls sideways and has no scroll bars.
  return {.multiLine = false,
          .centred = (edit->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter,
          .scrollsSideways = true,
          .verticalBar = false,
          .horizontalBar = false,
          .readOnly = edit->isReadOnly(),
          .hidesText = edit->echoMode() != QLineEdit::Normal};
}

std::string WindowDriver::ControlText(int control) const {
  QWidget* widget = state_->Control(control);
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return ToUtf8(group->title());
  if (auto* button = qobject_cast<QPushButton*>(widget)) return ToUtf8(button->text());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return ToUtf8(edit->text());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return WithCrLf(edit->toPlainText());
  return {};
}

std::optional<SeenMessageBox> WindowDriver::Click(int control) {
  std::optional<SeenMessageBox> seen;
  // Runs in the message box's own event loop, or right after the click when it showed none.
  QTimer::singleShot(0, [&] { seen = SeeAndDismissMessageBox(); });
  QTest::mouseClick(state_->Control(control), Qt::LeftButton);
  QApplication::processEvents();
  return seen;
}

void WindowDriver::Type(int control, std::string_view keys) {
  QWidget* widget = state_->Control(control);
  widget->setFocus();
  // ASCII as key presses, Enter as its key, and every run of other characters from the input
  // method (each such character's UTF-8 bytes are all 0x80 and above).
  std::size_t i = 0;
  while (i < keys.size()) {
    std::size_t end = i + 1;
    if (keys[i] == '\n') {
      QTest::keyClick(widget, Qt::Key_Return);
    } else if (static_cast<unsigned char>(keys[i]) < 0x80) {
      while (end < keys.size() && keys[end] != '\n' && static_cast<unsigned char>(keys[end]) < 0x80)
        ++end;
      QTest::keyClicks(widget, QString::fromLatin1(keys.substr(i, end - i)));
    } else {
      while (end < keys.size() && static_cast<unsigned char>(keys[end]) >= 0x80) ++end;
      CommitFromInputMethod(widget, FromUtf8(keys.substr(i, end - i)));
    }
    i = end;
  }
}

void WindowDriver::Paste(int control) {
  QWidget* widget = state_->Control(control);
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void WindowDriver::Close() {
  if (state_->window != nullptr) state_->window->close();
  QApplication::processEvents();
}

bool WindowDriver::WaitUntil(const std::function<bool()>& done, int milliseconds) {
  return QTest::qWaitFor(done, milliseconds);
}

void WindowDriver::PressCtrlEnd(int control) {
  QWidget* widget = state_->Control(control);
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
}

void WindowDriver::StartAsking() {
  state_->stopAsking = false;
  state_->askingEnded = false;
  state_->answering = {};
  QPointer<QWidget> window = state_->window;
  state_->asking = std::thread([state = state_.get(), window] {
    using Clock = std::chrono::steady_clock;
    while (!state->stopAsking) {
      auto answered = std::make_shared<std::promise<void>>();
      std::future<void> answer = answered->get_future();
      const Clock::time_point asked = Clock::now();
      QMetaObject::invokeMethod(
          qApp,
          [window, answered] {
            if (window != nullptr) static_cast<void>(window->windowTitle());
            answered->set_value();
          },
          Qt::QueuedConnection);
      ++state->answering.asked;
      if (answer.wait_for(std::chrono::seconds(1)) == std::future_status::timeout) {
        ++state->answering.unanswered;
        while (!state->stopAsking &&
               answer.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
        }
      }
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
      state->answering.longestWaitMs = std::max<long long>(state->answering.longestWaitMs, waited);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    state->askingEnded = true;
  });
}

Answering WindowDriver::StopAsking() {
  state_->stopAsking = true;
  // A question may wait for the GUI thread: it is answered while the thread ends.
  static_cast<void>(QTest::qWaitFor([this] { return state_->askingEnded.load(); }, 5000));
  state_->asking.join();
  return state_->answering;
}

void WindowDriver::PressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

int WindowDriver::FocusedControl() const {
  const QWidget* focus = QApplication::focusWidget();
  for (std::size_t i = 0; i < state_->controls.size(); ++i) {
    if (state_->controls[i] == focus) return static_cast<int>(i);
  }
  return -1;
}

bool WindowDriver::TakesInput() const {
  return state_->window->isEnabled() && QApplication::activeModalWidget() == nullptr;
}

void WindowDriver::EmptyClipboard() { QGuiApplication::clipboard()->clear(); }

void WindowDriver::PutTextOnClipboard(std::string_view text) {
  QGuiApplication::clipboard()->setText(WithLf(text));
}

void WindowDriver::PutPictureOnClipboard() {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
}

std::optional<std::string> WindowDriver::ClipboardText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return WithCrLf(data->text());
}

std::vector<std::string> WindowDriver::ShellOpened() const { return state_->browser.opened; }

QWidget* WindowDriver::NativeWindow() const { return state_->window; }

QWidget* WindowDriver::NativeControl(int control) const { return state_->Control(control); }

}  // namespace quorvel::testing_support

#include "window_driver_linux.moc"
