// The video formats people meet play in a page to their end, picture and
// sound: H.264 with AAC in MP4 (decoders beyond the engine's own
// dependencies) and VP8 with Opus in WebM. The files, and how they were
// made: tests/media/README.md.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

using MediaTest = MainWindowTest;

std::string MediaFile(const std::string& name) {
  std::ifstream file(std::string(VELNOR_TEST_MEDIA_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A page whose muted video of `address` plays once it is clicked (so the
// page may also listen to it) and whose title then says what played: the
// picture's size (0x0 when the picture could not be decoded) and whether
// sound came out of the element (the files' sound is a loud tone). A
// missing decoder leaves its stream out and the video still ends.
std::string PlayerPage(const std::string& address) {
  return "<!DOCTYPE html><title>ready</title><body style='margin:0;height:100vh'><video muted></video><script>"
         "const video = document.querySelector('video');"
         "const context = new AudioContext();"
         "const analyser = context.createAnalyser();"
         "context.createMediaElementSource(video).connect(analyser);"
         "analyser.connect(context.destination);"
         "const samples = new Float32Array(analyser.fftSize);"
         "let loudest = 0;"
         "const listen = () => {"
         "  analyser.getFloatTimeDomainData(samples);"
         "  for (const sample of samples) loudest = Math.max(loudest, Math.abs(sample));"
         "};"
         "const listening = setInterval(listen, 10);"
         "video.addEventListener('ended', () => {"
         "  listen();"
         "  clearInterval(listening);"
         "  document.title = 'ended ' + video.videoWidth + 'x' + video.videoHeight + (loudest > 0.1 ? ' sound' : ' "
         "silence');"
         "});"
         "video.addEventListener('error', () => { document.title = 'error ' + (video.error && video.error.code); });"
         "video.src = '" +
         address +
         "';"
         "document.addEventListener('click', () => {"
         "  context.resume();"
         "  video.play().catch(e => { document.title = 'refused ' + e.name; });"
         "}, {once: true});"
         "</script>";
}

TEST_F(MediaTest, ClickingAVideoOfEachCommonFormatPlaysItsPictureAndSoundToTheEnd) {
  const char* const files[][2] = {{"tiny.mp4", "video/mp4"}, {"tiny.webm", "video/webm"}};
  for (const auto& [file, type] : files) {
    const std::string bytes = MediaFile(file);
    ASSERT_FALSE(bytes.empty()) << file;
    server.AddPage(std::string("/") + file, bytes, type);
    server.AddPage(std::string("/play-") + file, PlayerPage(std::string("/") + file));
  }
  Start();
  ASSERT_TRUE(WaitUntilReady(Window(), "the browser window"));
  for (const auto& [file, type] : files) {
    Window().OpenTabs({server.Url(std::string("/play-") + file)});
    BrowserControl* tab = BrowserOfTab(Window().Tabs().ActiveIndex());
    ASSERT_TRUE(WaitIdle(tab, file));
    const auto title = [tab] {
      const char* text = webkit_web_view_get_title(tab->View());
      return std::string(text ? text : "");
    };
    ASSERT_TRUE(RunUntil([&] { return title() == "ready"; }, std::string("the player of ") + file));
    Click(*Glib::wrap(GTK_WIDGET(tab->View())));
    EXPECT_TRUE(RunUntil([&] { return title() != "ready"; }, std::string("the video of ") + file + " to end or fail"));
    EXPECT_EQ(title(), "ended 64x48 sound") << file;
  }
}

}  // namespace
}  // namespace velnor::testing
