// The highlight box marks the text in the current page.
#include "webbrowser/highlight.h"

#include <chrono>

#include "tests/fixtures/input.h"
#include "tests/fixtures/main_window_fixture.h"

namespace velnor::testing {
namespace {

// The comparisons with this string are exact: Marked() tests the whole style attribute and other
// tests the serialized innerHTML, so one changed space or semicolon here stops them from finding
// marks.
constexpr const char* kMarkStyle = "background-color: yellow; font-weight: bolder;";

// Load serves a page and hands back the browser showing it, Mark runs one pass and returns its
// count, and Marked reads the result back out of the DOM, so the count and the page are checked
// independently.
class HighlightTest : public MainWindowTest {
 protected:
  TWebbrowser* Load(const std::string& body) {
    server.AddPage("/text", "<!DOCTYPE html><title>text</title><body>" + body + "</body>");
    Start();
    Window().WebBrowser1->Navigate(server.Url("/text"));
    WaitIdle(Window().WebBrowser1, "the text page");
    return Window().WebBrowser1;
  }
  // Runs one pass and waits for the page to finish it.
  int Mark(TWebbrowser* browser, const std::string& text) {
    // -2 stands for "no report yet". It cannot be 0 or -1, because both are results the tests
    // expect, and the wait has to end on those too.
    int marks = -2;
    // The callback writes to a local by reference, so Mark waits here for the report before its
    // frame goes away.
    WBSearchAndHighlight(browser, text, [&](int count) { marks = count; });
    RunUntil([&] { return marks != -2; }, "the marking pass for " + text);
    return marks;
  }
  // Returns the text of the matching spans in document order, joined by "|". A span the page
  // brought along with the same style is listed too.
  std::string Marked(TWebbrowser* browser) {
    return Evaluate(browser, "Array.from(document.querySelectorAll('span')).filter(s => s.getAttribute('style') === '" +
                                 std::string(kMarkStyle) + "').map(s => s.textContent).join('|')");
  }
};

TEST_F(HighlightTest, MarksEveryOccurrenceWhateverItsCaseAlsoInsideWords) {
  TWebbrowser* page = Load("<p>Apple apple APPLE pineapple</p><p>no fruit here</p>");
  // Three separate words and the "apple" inside "pineapple" make 4.
  EXPECT_EQ(Mark(page, "APPLE"), 4);
  EXPECT_EQ(Marked(page), "Apple|apple|APPLE|apple");
  // Marking may wrap text but not change it. Runs of white space are collapsed first, so the
  // paragraph break counts as one space.
  EXPECT_EQ(Evaluate(page, "document.body.innerText.replace(/\\s+/g, ' ').trim()"),
            "Apple apple APPLE pineapple no fruit here");
}

TEST_F(HighlightTest, TheMarkupIsExactlyTheYellowBoldSpan) {
  TWebbrowser* page = Load("<p>one word</p>");
  ASSERT_EQ(Mark(page, "word"), 1);
  EXPECT_EQ(Evaluate(page, "document.querySelector('p').innerHTML"),
            "one <span style=\"background-color: yellow; font-weight: bolder;\">word</span>");
}

TEST_F(HighlightTest, EachPassReplacesTheMarksOfTheLastAndAnEmptyOneLeavesThePageAsItWas) {
  // The page's own span has the very style of a mark, so a pass that cleared marks by their style
  // alone would also remove this one.
  const std::string own = std::string("<span style=\"") + kMarkStyle + "\">own</span>";
  TWebbrowser* page = Load("<p>ab xa</p><p>" + own + "</p>");
  // "a" is found in "ab" and in "xa", giving 2. The next pass for "ab" gives 1, and the mark in
  // "xa" must be gone by then.
  ASSERT_EQ(Mark(page, "a"), 2);
  ASSERT_EQ(Mark(page, "ab"), 1);
  EXPECT_EQ(Marked(page), "ab|own");
  EXPECT_EQ(Mark(page, "ab"), 1);  // Enter again: the same marks, not nested ones
  EXPECT_EQ(Evaluate(page, "document.querySelector('p').innerHTML"),
            std::string("<span style=\"") + kMarkStyle + "\">ab</span> xa");
  // Emptying the box takes every mark away and leaves the text as it was;
  // the page's own spans are the page's.
  EXPECT_EQ(Mark(page, ""), 0);
  EXPECT_EQ(Evaluate(page, "document.querySelector('p').innerHTML"), "ab xa");
  // Marking splits the text node. innerHTML would read "ab xa" even if the pieces stayed apart, so
  // the node count shows that they were joined again.
  EXPECT_EQ(Evaluate(page, "String(document.querySelector('p').childNodes.length)"), "1");
  EXPECT_EQ(Evaluate(page, "document.querySelectorAll('p')[1].innerHTML"), own);
}

TEST_F(HighlightTest, AnOccurrenceDoesNotRunAcrossBlocks) {
  TWebbrowser* page = Load("<p>foo</p><p>bar</p><p>foo<b>bar</b></p>");
  // The first two paragraphs hold "foo" and "bar" in separate blocks and give no match. The third
  // holds both in one block, with only the inline b element between them, and gives the 1.
  EXPECT_EQ(Mark(page, "foobar"), 1);
  // Two spans would read "foo|bar", so this also shows that one span covers the whole match.
  EXPECT_EQ(Marked(page), "foobar");
}

TEST_F(HighlightTest, TheTextIsDataNeverMarkupOrScript) {
  TWebbrowser* page = Load(
      "<p>&lt;/span&gt;&lt;script&gt;alert(1)&lt;/script&gt; shown as text</p>"
      "<script>window.ran = 0; window.alert = () => { window.ran++; };</script>");
  const std::string text = "</span><script>alert(1)</script>";
  // The page shows the tags as escaped text, so the search string really occurs there once.
  EXPECT_EQ(Mark(page, text), 1);
  EXPECT_EQ(Marked(page), text);
  // Time for a wrongly inserted script to run. The page replaced alert with a counter, so a call
  // would show up in window.ran.
  RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(Evaluate(page, "String(window.ran)"), "0");
  // The 1 is the page's own script; a second would mean that the searched text was parsed as
  // markup.
  EXPECT_EQ(Evaluate(page, "String(document.scripts.length)"), "1");
  // Characters that mean something to a search pattern are plain text too.
  EXPECT_EQ(Mark(page, ".*"), 0);
}

TEST_F(HighlightTest, NothingHappensForABusyPageOrNoPage) {
  TWebbrowser* page = Load("<p>word</p>");
  EXPECT_EQ(Mark(nullptr, "word"), -1);
  // The load is deliberately not waited for, so the next pass meets a page that is still busy.
  // After WaitIdle the same call finds its word.
  page->Navigate(server.Url("/slow?ms=1500"));
  EXPECT_EQ(Mark(page, "slow"), -1);  // still loading
  WaitIdle(page, "the slow page");
  EXPECT_EQ(Mark(page, "slow"), 1);
}

TEST_F(HighlightTest, AbsentTextChangesNothingAndTheViewEndsOnTheLastMatch) {
  // The tall paragraphs push the last match out of view, and the one after it leaves enough room
  // to scroll that match to the top edge.
  std::string body = "<p style='height:3000px'>top match</p>";
  body += "<p style='height:3000px'>middle</p><p id=last>final match</p><p style='height:3000px'></p>";
  TWebbrowser* page = Load(body);
  EXPECT_EQ(Mark(page, "absent"), 0);
  EXPECT_EQ(Evaluate(page, "String(window.scrollY)"), "0");
  EXPECT_EQ(Mark(page, "match"), 2);
  // Polled, because the scroll need not have finished when the count arrives. The match must end
  // within 2 pixels of the top of the view.
  RunUntil(
      [&] {
        return Evaluate(page,
                        "String(Math.abs(document.querySelector('#last span').getBoundingClientRect().top) < 2)") ==
               "true";
      },
      "the view on the last match");
}

TEST_F(HighlightTest, TheBoxMarksAsYouTypeAndOnEnterAndTakesAtMost300Characters) {
  TWebbrowser* page = Load("<p>typing works</p>");
  Gtk::Entry& box = Window().edSearchAndHighlight;
  Click(box);
  TypeText("works");
  EXPECT_TRUE(RunUntil([&] { return Marked(page) == "works"; }, "the mark made by typing"));
  // Enter marks again, also text the page has shown since, and no mark inside another.
  Evaluate(page, "document.body.insertAdjacentHTML('beforeend', '<p>it works</p>'), 'added'");
  PressKey(GDK_KEY_Return);
  EXPECT_TRUE(RunUntil([&] { return Marked(page) == "works|works"; }, "Enter's pass"));
  // Counts spans of whatever style: one for each "works", and none nested inside another.
  EXPECT_EQ(Evaluate(page, "String(document.querySelectorAll('span').length)"), "2");
  // Everything selected and deleted: the marks go with the text.
  PressKey(GDK_KEY_a, GDK_CONTROL_MASK);
  PressKey(GDK_KEY_BackSpace);
  ASSERT_EQ(box.get_text(), "");
  EXPECT_TRUE(RunUntil([&] { return Marked(page).empty(); }, "the marks to go with the text"));
  TypeText(std::string(301, 'x'));
  // 301 characters were typed, so the last one was refused.
  EXPECT_EQ(box.get_text().size(), 300u);
}

}  // namespace
}  // namespace velnor::testing
