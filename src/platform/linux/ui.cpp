// The main window on Linux, in Qt 6 Widgets: the same window as on Windows, each setting of the
// Windows controls rendered by its nearest Qt equivalent.
//
// Not done here that USER and GDI would do:
//   - the frame and the place: on X11 the window manager draws the frame (the client area keeps
//     the size the Windows frame leaves) and may put the window elsewhere than the centre it asks
//     for; on Wayland the window draws a classic Windows frame itself (Qt's own decoration would
//     offer minimise and maximise boxes), with a caption bar that moves the window and a close box,
//     but no system menu, and the compositor alone decides where it goes;
//   - the look of Windows' controls and DEFAULT_GUI_FONT: Qt's style and the desktop's font;
//   - the display's scale: Qt scales by the screen's device pixel ratio itself;
//   - BS_MULTILINE: a push button's caption does not wrap;
//   - ES_WANTRETURN: Enter starts a new line in every multi-line box;
//   - a box that takes no more text than it shows (one line without ES_AUTOHSCROLL, several
//     without ES_AUTOVSCROLL): Qt's boxes always scroll;
//   - ES_CENTER in a multi-line box: its lines stay left-aligned;
//   - OLE, which GuiThread initialises on Windows: there is none.
#include "platform/ui.h"

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/linux/codepage_qstring.h"
#include "platform/linux/icon_images.h"

namespace quorvel::platform {
namespace {

using qt::QStringToText;
using qt::TextToQString;

// The one main window of the program. Its controls are children of `window` (Qt owns them), or
// of the client area inside the frame that the window draws itself on Wayland.
struct MainWindow {
  std::unique_ptr<QWidget> window;
  std::vector<QWidget*> controls;
  WindowEvents events;
  std::unique_ptr<QObject> readyWhenFocused;  // on Wayland, until `ready` has run
  std::map<int, QTimer*> timers;              // by id; children of `window`
};

MainWindow& TheWindow() {
  static MainWindow main;
  return main;
}

void DestroyMainWindow() {
  MainWindow& main = TheWindow();
  main.readyWhenFocused.reset();
  main.timers.clear();
  main.controls.clear();
  main.window.reset();
}

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// --- The frame on Wayland ---
// Compositors that draw no frames for Wayland windows (GNOME's, Weston) leave them to Qt, whose
// decoration shows minimise and maximise boxes whatever the window's flags. On Wayland the window
// is frameless, on those compositors and on the ones that would draw a frame alike (KDE's, which
// offers a minimise box all the same), and draws the frame the description's outer size was
// drawn with: a thin border and a caption bar with the program's icon, the caption and a close
// box.

// The caption bar: pressed anywhere but on the close box, it lets the compositor move the window.
class CaptionBar : public QWidget {
 public:
  explicit CaptionBar(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("captionBar"));
    setGeometry(kClassicFrame.side, kClassicFrame.side, window->width() - 2 * kClassicFrame.side,
                kClassicFrame.top - kClassicFrame.side);
    const int height = this->height();
    auto* icon = new QLabel(this);
    icon->setPixmap(window->windowIcon().pixmap(16, 16));
    icon->setGeometry((height - 16) / 2, (height - 16) / 2, 16, 16);
    auto* caption = new QLabel(window->windowTitle(), this);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(height, 0, width() - 2 * height, height);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeBox"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, close));
    close->setToolTip(QStringLiteral("Close"));
    close->setGeometry(width() - height, 0, height, height);
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);
    for (QLabel* label : {icon, caption}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
      window()->windowHandle()->startSystemMove();
    }
  }
};

// The window itself: its border line around the caption bar and the client area.
class FramedWindow : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// On Wayland the compositor hands the clipboard only to the window with the keyboard focus, which
// Qt learns after the window is shown. This watch runs `ready` when the window first gets the
// focus, or at the first input to it should any come before, and then goes.
class ReadyWhenFocused : public QObject {
 public:
  explicit ReadyWhenFocused(QWidget* window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (IsFocusOrInput(target, event->type())) {
      QCoreApplication::instance()->removeEventFilter(this);
      if (TheWindow().events.ready) TheWindow().events.ready();
      TheWindow().readyWhenFocused.reset();  // deletes this watch: nothing of it is used after
    }
    return false;
  }

 private:
  bool IsFocusOrInput(QObject* target, QEvent::Type type) const {
    switch (type) {
      case QEvent::WindowActivate:
        return target == window_;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::TouchBegin: {
        const auto* widget = qobject_cast<const QWidget*>(target);
        return widget != nullptr && widget->window() == window_;
      }
      default:
        return false;
    }
  }

  QWidget* window_;
};

QIcon ProgramIcon() {
  QIcon icon;
  for (const auto& [bytes, size] : {std::pair{icon::kIcon16, sizeof icon::kIcon16},
                                    std::pair{icon::kIcon32, sizeof icon::kIcon32},
                                    std::pair{icon::kIcon48, sizeof icon::kIcon48}}) {
    QPixmap pixmap;
    pixmap.loadFromData(bytes, static_cast<uint>(size), "PNG");
    icon.addPixmap(pixmap);
  }
  return icon;
}

// Black text on white; a selection shows only while the box has the focus, as in a Windows edit.
void SetEditColours(QWidget* edit) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  edit->setPalette(palette);
}

QWidget* CreateControl(QWidget* parent, const ControlDescription& control, int index) {
  QWidget* widget = nullptr;
  const QString text = TextToQString(control.text);
  switch (control.kind) {
    case ControlKind::kGroupBox:
      widget = new QGroupBox(text, parent);
      break;
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      button->setDefault(false);
      QObject::connect(button, &QPushButton::clicked, button, [index] {
        if (TheWindow().events.clicked) TheWindow().events.clicked(index);
      });
      widget = button;
      break;
    }
    case ControlKind::kEditBox:
      if (control.edit.multiLine) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setPlainText(text);
        edit->setLineWrapMode(control.edit.autoHScroll ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(control.edit.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control, as from a multi-line edit in a dialog.
        edit->setTabChangesFocus(true);
        widget = edit;
      } else {
        auto* edit = new QLineEdit(text, parent);
        edit->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        edit->setAlignment(control.edit.centred ? Qt::AlignCenter : Qt::AlignLeft);
        widget = edit;
      }
      SetEditColours(widget);
      break;
  }
  widget->setObjectName(QString::fromLatin1(control.id.data(), control.id.size()));
  widget->setGeometry(control.x, control.y, control.width, control.height);
  widget->setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::NoFocus);
  return widget;
}

QWidget* ControlWidget(int control) {
  const MainWindow& main = TheWindow();
  if (!main.window || control < 0 || control >= static_cast<int>(main.controls.size())) {
    return nullptr;
  }
  return main.controls[static_cast<std::size_t>(control)];
}

// --- Start-up without a desktop ---
// Where no platform plugin of Qt reaches a display, QApplication's constructor ends the program
// with a fatal message, after warnings of its own (and abort, status 134). While it runs, Qt's
// messages are held here: the fatal one makes the program write its own line instead and end with
// status 1; once the application exists, the held ones go on as they would have.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

struct StartupMessages {
  std::string_view noDesktop;
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
};

// Qt's message handler is a plain function: what it needs is here while an application is made.
StartupMessages*& Startup() {
  static StartupMessages* startup = nullptr;
  return startup;
}

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  StartupMessages& startup = *Startup();
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(startup.noDesktop.size()),
                 startup.noDesktop.data());
    std::fflush(stderr);
    std::_Exit(1);
  }
  startup.held.push_back({type, QByteArray(context.category), text});
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, std::string_view noDesktop) {
  StartupMessages startup{.noDesktop = noDesktop, .previous = nullptr, .held = {}};
  Startup() = &startup;
  startup.previous = qInstallMessageHandler(HoldStartupMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(startup.previous);
  Startup() = nullptr;
  for (const HeldMessage& message : startup.held) {
    qt_message_output(message.type,
                      QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                      message.text);
  }
  return application;
}

}  // namespace

struct GuiThread::State {
  int argc = 1;
  char programName[8] = "quorvel";
  char* argv[2] = {programName, nullptr};
  std::unique_ptr<QApplication> application;
};

GuiThread::GuiThread(std::string_view noDesktop) : state_(std::make_unique<State>()) {
  if (QCoreApplication::instance() == nullptr) {
    state_->application = MakeApplication(state_->argc, state_->argv, noDesktop);
  }
  // The desktop entry this window belongs to (its name without ".desktop"): Wayland desktops find
  // the window's name and icon through it, as X11 desktops do through the window class "quorvel".
  QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_DESKTOP_ID));
  // The working directory becomes the folder that holds the executable.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(program.parent_path(), error);
}

GuiThread::~GuiThread() { DestroyMainWindow(); }

bool CreateMainWindow(const WindowDescription& description, WindowEvents events) {
  DestroyMainWindow();
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  MainWindow& main = TheWindow();
  main.events = std::move(events);
  // A fixed window with a caption, a system menu and a close box: no minimise or maximise box,
  // which X11 window managers learn from the flags (_MOTIF_WM_HINTS). On Wayland a window without
  // a frame, which draws its own (the caption's flags would bring Qt's decoration back).
  const bool wayland = OnWayland();
  main.window = wayland
                    ? std::make_unique<FramedWindow>(nullptr, Qt::Window | Qt::FramelessWindowHint)
                    : std::make_unique<QWidget>(
                          nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QWidget* window = main.window.get();
  window->setObjectName(QStringLiteral("mainWindow"));
  window->setWindowTitle(TextToQString(description.caption));
  window->setWindowIcon(ProgramIcon());
  QWidget* clientArea = window;
  if (wayland) {
    window->setFixedSize(description.width, description.height);
    new CaptionBar(window);
    clientArea = new QWidget(window);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->move(kClassicFrame.side, kClassicFrame.top);
  }
  clientArea->setFixedSize(description.ClientWidth(), description.ClientHeight());

  QWidget* previousTabStop = nullptr;
  int index = 0;
  for (const ControlDescription& control : description.controls) {
    QWidget* widget = CreateControl(clientArea, control, index++);
    main.controls.push_back(widget);
    if (control.tabStop) {
      if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
      previousTabStop = widget;
    }
  }
  if (wayland) {
    main.readyWhenFocused = std::make_unique<ReadyWhenFocused>(window);
  } else if (main.events.ready) {
    main.events.ready();
  }

  // Centred on the whole primary screen, frame included.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - description.width) / 2,
                 area.y() + (area.height() - description.height) / 2);
  }
  window->show();
  for (std::size_t i = 0; i < main.controls.size(); ++i) {
    if (description.controls[i].tabStop) {
      main.controls[i]->setFocus();
      break;
    }
  }
  return true;
}

void RunMessageLoop() {
  if (TheWindow().window && TheWindow().window->isVisible()) QApplication::exec();
}

Text GetControlText(int control) {
  QWidget* widget = ControlWidget(control);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    // Lines of a multi-line box are separated by CR LF, as in a Windows edit.
    return QStringToText(edit->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return QStringToText(edit->text());
  if (auto* button = qobject_cast<QPushButton*>(widget)) return QStringToText(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return QStringToText(group->title());
  return Text();
}

void SetControlText(int control, const Text& text) {
  QWidget* widget = ControlWidget(control);
  const QString value = TextToQString(text.view());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(value);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(value);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(value);
  }
}

EditSelection GetEditSelection(int control) {
  QWidget* widget = ControlWidget(control);
  int start = 0, end = 0;
  QString text;
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    const QTextCursor cursor = edit->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
    text = edit->toPlainText();
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    end = edit->hasSelectedText() ? edit->selectionEnd() : start;
    text = edit->text();
  } else {
    return {};
  }
  // Qt counts UTF-16 units with one for a line break; a Windows edit of code page 936 counts
  // bytes of its text, two for the CR LF between lines.
  const auto bytesBefore = [&text](int units) {
    return static_cast<int>(
        QStringToText(text.left(units).replace(u'\n', QStringLiteral("\r\n"))).size());
  };
  return {.start = bytesBefore(start), .end = bytesBefore(end)};
}

bool SetTimer(int timer, unsigned milliseconds) {
  MainWindow& main = TheWindow();
  if (!main.window) return false;
  KillTimer(timer);
  auto* ticking = new QTimer(main.window.get());  // the window owns it
  ticking->setInterval(static_cast<int>(
      std::min<unsigned>(milliseconds, static_cast<unsigned>(std::numeric_limits<int>::max()))));
  QObject::connect(ticking, &QTimer::timeout, ticking, [timer] {
    if (TheWindow().events.timer) TheWindow().events.timer(timer);
  });
  ticking->start();
  main.timers[timer] = ticking;
  return true;
}

void KillTimer(int timer) {
  MainWindow& main = TheWindow();
  const auto found = main.timers.find(timer);
  if (found == main.timers.end()) return;
  found->second->stop();
  // Deleted once the loop is back: this may run in the timer's own tick.
  found->second->deleteLater();
  main.timers.erase(found);
}

void ShowMessageBox(const Text& text, const Text& caption) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QMessageBox box(QMessageBox::NoIcon, TextToQString(caption.view()), TextToQString(text.view()),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace quorvel::platform
