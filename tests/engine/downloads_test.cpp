// Downloads however started: a free name, progress, an honest outcome, and
// no downloads in a loop without the user.
#include "webbrowser/downloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/base/gobject_ref.h"
#include "tests/fixtures/browser_harness.h"
#include "tests/fixtures/input.h"
#include "tests/fixtures/test_server.h"

namespace velnor::testing {
namespace {

namespace fs = std::filesystem;

// These tests start downloads in a real browser from servers run by the test, then judge them by
// the status texts the harness collects and by the files left in the download folder. A test sets
// up its pages or raw response first, starts the download by a click, a script or a navigation,
// and waits until the expected text or file appears before it checks anything. The harness is
// declared last, so it is destroyed before the server its browser loads from.
class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is emptied because the tests expect exact names: a file left by an earlier test
    // could change which name is free.
    folder = DownloadFolder();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  const std::vector<std::string>& Status() { return harness.Events().status; }
  bool Said(const std::string& start) {
    // rfind with position 0 matches at the very start only. A prefix is enough because the texts
    // may go on with a file name or byte counts, and a match anywhere in the list counts, not just
    // in the newest text.
    return std::any_of(Status().begin(), Status().end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  }

  fs::path folder;
  TestServer server;
  BrowserHarness harness;
};

// With the body margin at 0, a block of 400 by 100 pixels is a target that a click at (60, 50)
// surely hits.
constexpr const char* kLinkStyle = "style='display:block;width:400px;height:100px'";

TEST_F(DownloadsTest, ALinkWithADownloadAttributeGetsAFreeNameAndProgressAsTheFirstDownload) {
  std::ofstream(folder / "report.bin") << "older";
  server.AddPage("/report.bin", std::string(300000, 'r'), "application/octet-stream");
  server.AddPage(
      "/page", std::string("<body style='margin:0'><a download href='/report.bin' ") + kLinkStyle + ">get</a></body>");
  harness.Load(server.Url("/page"));
  Click(OnScreen(GTK_WIDGET(harness.Browser().View()), 60, 50));
  RunUntil([&] { return Said("下载完成"); }, "the download to finish");
  EXPECT_TRUE(Said("正在下载 report (2).bin"));
  EXPECT_EQ(fs::file_size(folder / "report (2).bin"), 300000u);
  std::ifstream older(folder / "report.bin");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older");
}

// `text` compressed as a gzip stream.
std::string Gzip(const std::string& text) {
  auto compressor = GObjectRef<GZlibCompressor>::Adopt(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  // The stream is made in one call, so the buffer must hold it whole: the 1024 spare bytes leave
  // room for the gzip header and trailer even when the text is empty or does not shrink.
  std::string out(text.size() + 1024, '\0');
  gsize read = 0;
  gsize written = 0;
  g_converter_convert(G_CONVERTER(compressor.get()), text.data(), text.size(), out.data(), out.size(),
                      G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
  out.resize(written);
  return out;
}

TEST_F(DownloadsTest, TheOutcomeIsToldAsItWasAndOnlyOnce) {
  // The head stops without the blank line, so that each case can add its own framing headers
  // before ending them.
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename=\"cut.bin\"\r\nConnection: close\r\n";
  const std::string whole(50000, 'w');
  const std::string packed = Gzip(whole);
  // The first case promises 100000 bytes and sends 1000. The second sends one chunk of hex 400,
  // which is 1024 bytes, and no closing chunk of size zero before the reset.
  const struct {
    const char* what;
    std::string response;
    bool reset;
    const char* told;
  } cases[] = {
      {"short of its length", head + "Content-Length: 100000\r\n\r\n" + std::string(1000, 'c'), false,
       "下载不完整：cut.bin（收到 1000 / 100000 字节）"},
      {"without a length, the connection reset",
       head + "Transfer-Encoding: chunked\r\n\r\n400\r\n" + std::string(1024, 'c') + "\r\n", true, "下载失败"},
      // The length counts the compressed bytes, the download the bytes it saves.
      {"whole, compressed in transfer",
       head + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) + "\r\n\r\n" + packed, false,
       "下载完成"},
  };
  for (const auto& c : cases) {
    // Emptying the folder keeps "cut.bin" free for each case, and clearing the texts before
    // navigating keeps the last case's outcome from ending this wait.
    fs::remove_all(folder);
    RawServer raw(c.response, c.reset);
    harness.Events().status.clear();
    harness.Browser().Navigate(raw.Url("/cut.bin"));
    RunUntil([&] { return Said("下载失败") || Said("下载不完整") || Said("下载完成"); },
             std::string("the outcome ") + c.what);
    // Waiting for idle gives a second, contrary outcome time to arrive before the count below.
    RunUntil([&] { return !harness.Browser().Busy(); }, "the browser to be idle");
    EXPECT_TRUE(Said(c.told)) << c.what;
    // Nothing contradicts the outcome afterwards.
    const auto outcomes = std::count_if(Status().begin(), Status().end(), [](const std::string& said) {
      return said.rfind("下载失败", 0) == 0 || said.rfind("下载不完整", 0) == 0 || said.rfind("下载完成", 0) == 0;
    });
    EXPECT_EQ(outcomes, 1) << c.what;
  }
  // Only the last case's file is left here, and it must have the 50000 unpacked bytes, not the
  // length that was sent.
  EXPECT_EQ(fs::file_size(folder / "cut.bin"), whole.size());
}

TEST_F(DownloadsTest, APageCannotStartASecondDownloadWithoutTheUser) {
  server.AddPage("/one.bin", "first", "application/octet-stream");
  server.AddPage("/two.bin", "second", "application/octet-stream");
  // The page starts one download, then another, on its own.
  server.AddPage("/pushy", std::string("<body style='margin:0'><a id=one download href='/one.bin'>1</a>"
                                       "<a id=two download href='/two.bin' ") +
                               kLinkStyle +
                               ">2</a><script>one.click(); setTimeout(() => two.click(), 300);</script></body>");
  harness.Load(server.Url("/pushy"));
  RunUntil([&] { return Said("已阻止此网页下载另一个文件"); }, "the second download to be refused");
  // The file may exist before its content is written, so the wait is also for its size: "first"
  // has 5 bytes, and "second" below has 6.
  RunUntil([&] { return fs::exists(folder / "one.bin") && fs::file_size(folder / "one.bin") == 5; }, "the first");
  EXPECT_FALSE(fs::exists(folder / "two.bin"));
  // A click of the user's allows the next one.
  Click(OnScreen(GTK_WIDGET(harness.Browser().View()), 60, 60));
  RunUntil([&] { return fs::exists(folder / "two.bin") && fs::file_size(folder / "two.bin") == 6; }, "the clicked one");
}

}  // namespace
}  // namespace velnor::testing
