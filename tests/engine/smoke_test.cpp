/*
 * Fails when the test process has no default GDK display.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

TEST(Display, ToolkitIsUp) { EXPECT_NE(gdk_display_get_default(), nullptr); }
