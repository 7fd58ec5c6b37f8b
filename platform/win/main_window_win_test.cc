/*
 * Tests WinMainWindow against real Win32 windows. A successful Create builds the hidden frame with
 * its filling view and leaves closing to the message loop. A failed view creation makes Create
 * fail without the destroy handler running.
 */
#include "platform/win/main_window_win.h"

#include <windows.h>
#include <gtest/gtest.h>

namespace zq {
namespace {

bool HasStyle(HWND window, int index, LONG_PTR bits) { return (GetWindowLongPtrW(window, index) & bits) == bits; }

TEST(WinMainWindowTest, TheViewsCreationRunsInsideTheHiddenFramesAndItsCloseEndsTheLoop) {
  WinMainWindow window;
  bool view_inside_hidden_frame = false;
  int destroyed = 0;
  // The first handler runs inside the view's WM_CREATE, when the frame exists but is not shown.
  // PostClose only queues WM_CLOSE, which no loop handles yet.
  const bool created = window.Create({[&] {
                                        const HWND frame = window.frame();
                                        view_inside_hidden_frame = frame != nullptr && !IsWindowVisible(frame) &&
                                                                   GetWindow(frame, GW_CHILD) != nullptr;
                                        window.PostClose();
                                        return true;
                                      },
                                      [&] {
                                        ++destroyed;
                                        window.PostQuit(1);
                                      }});
  ASSERT_TRUE(created);
  EXPECT_TRUE(view_inside_hidden_frame);
  EXPECT_EQ(destroyed, 0) << "the close waits for the loop";

  // Both windows stay until the loop handles the close.
  const HWND frame = window.frame();
  const HWND view = GetWindow(frame, GW_CHILD);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_EQ(GetParent(frame), nullptr);
  EXPECT_TRUE(HasStyle(frame, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  EXPECT_TRUE(HasStyle(frame, GWL_EXSTYLE, WS_EX_APPWINDOW));
  EXPECT_TRUE(HasStyle(view, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  EXPECT_TRUE(HasStyle(view, GWL_EXSTYLE, WS_EX_CLIENTEDGE));
  RECT client{};
  RECT placed{};
  GetClientRect(frame, &client);
  GetWindowRect(view, &placed);
  // GetWindowRect gives screen coordinates, so they are mapped into the frame's client space
  // before being compared with the client rectangle.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_TRUE(EqualRect(&client, &placed)) << "the view fills the frame";

  // Run handles the queued WM_CLOSE and the frame is destroyed. on_destroy then posts quit with 1,
  // and GetMessageW returning 0 ends the loop with that code.
  EXPECT_EQ(window.Run(), 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(window.frame(), nullptr);
  EXPECT_FALSE(IsWindow(frame));
}

TEST(WinMainWindowTest, AFailedViewFailsTheFrameWithoutADestroyCall) {
  WinMainWindow window;
  int destroyed = 0;
  // The view's WM_CREATE returns -1, so the frame's WM_CREATE does too and CreateWindowExW returns
  // null. frame_created_ stays false, which keeps WM_DESTROY from calling on_destroy.
  EXPECT_FALSE(window.Create({[] { return false; }, [&] { ++destroyed; }}));
  EXPECT_EQ(window.frame(), nullptr);
  EXPECT_EQ(destroyed, 0);
}

}  // namespace
}  // namespace zq
