// The main window's checks that exist on Linux only: details of the Qt widgets that the window
// driver has no words for. The behaviours both platforms share are in window_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/resolve_button.h"
#include "support/fake_share_service.h"
#include "support/fake_shares.h"
#include "window_driver.h"

namespace quorvel::testing_support {
namespace {

class MainWindowOnLinux : public WindowTest {};

TEST_F(MainWindowOnLinux, HasTheClientAreaOfThe560By366WindowsFrameAndTheIconInThreeSizes) {
  ASSERT_TRUE(window_.Open());
  const QWidget* window = window_.NativeWindow();
  EXPECT_EQ(window->size(), QSize(554, 341));
  const QList<QSize> iconSizes = window->windowIcon().availableSizes();
  EXPECT_THAT(std::vector<QSize>(iconSizes.begin(), iconSizes.end()),
              ::testing::UnorderedElementsAre(QSize(16, 16), QSize(32, 32), QSize(48, 48)));
}

// Qt paints a window's children in the order of its children list, the later ones on top.
TEST_F(MainWindowOnLinux, EachGroupBoxLiesBehindItsBox) {
  ASSERT_TRUE(window_.Open());
  const QObjectList& children = window_.NativeWindow()->children();
  for (const auto& [frame, box] :
       {std::pair{kShareFrame, kShareBox}, std::pair{kResultFrame, kResultBox}}) {
    SCOPED_TRACE(MainWindowDescription().controls[frame].id);
    EXPECT_LT(children.indexOf(window_.NativeControl(frame)),
              children.indexOf(window_.NativeControl(box)));
  }
}

// A folder share's addresses as the window shows them, drawn into a picture: saved where
// QUORVEL_SCREENSHOT names a file (scripts/screenshots.sh keeps it in docs/).
TEST_F(MainWindowOnLinux, DrawsAFolderSharesAddresses) {
  FakeShareService service;
  std::vector<std::pair<std::string, std::string>> tree;
  for (const char* path :
       {"照片/2017/01.jpg", "照片/2017/02.jpg", "照片/2017/03.jpg", "照片/2016/01.jpg",
        "文档/说明.txt", "文档/目录/表格.xls", "readme.txt"}) {
    tree.emplace_back(path, path);
  }
  const std::string url = service.AddShare(FakeShare{.id = "Pictures", .tree = tree});
  ResolveButton button{Text(service.ApiHost())};
  ASSERT_TRUE(window_.Open({.resolve = [&button] { button.Click(); },
                            .copy = CopyResult,
                            .openInBrowser = OpenResultInBrowser},
                           [&button](int timer) { button.OnTimer(timer); }));
  window_.Type(kShareBox, url);
  window_.Click(kResolveButton);
  ASSERT_TRUE(window_.WaitUntil([&button] { return !button.Running(); }));
  ASSERT_EQ(GetBoxText(Box::kResult).view().find("http:\\\\127.0.0.1:"), 0u);
  const QPixmap picture = window_.NativeWindow()->grab();
  EXPECT_EQ(picture.size(), QSize(554, 341));
  if (const char* file = std::getenv("QUORVEL_SCREENSHOT"); file != nullptr) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG"));
  }
}

}  // namespace
}  // namespace quorvel::testing_support
