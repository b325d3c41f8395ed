// The main window's checks that exist on Linux only: details of the Qt widgets that the window
// driver has no words for. The behaviours both platforms share are in window_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QIcon>
#include <QWidget>
#include <vector>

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

}  // namespace
}  // namespace quorvel::testing_support
