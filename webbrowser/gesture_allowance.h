#pragma once
// What a page may do once per user gesture (a press or a key in the page):
// start a download, open another program, open a new window. The engine
// lets a page do these during a gesture, but as often as it likes in one; a
// page must not start downloads in a loop or fill the strip from one click.
namespace velnor {

class GestureAllowance {
 public:
  // Whether the page may do it now; counts it when it may.
  bool Take() {
    if (taken_) return false;
    taken_ = true;
    return true;
  }
  // A gesture (or the user's own request): once more.
  void Renew() { taken_ = false; }

 private:
  bool taken_ = false;  // a page may do it once before the first gesture too
};

// The allowances of one page, each counted on its own.
struct GestureAllowances {
  GestureAllowance downloads;
  GestureAllowance other_programs;
  GestureAllowance new_windows;

  // A press or a key in the page renews them all.
  void Gesture() {
    downloads.Renew();
    other_programs.Renew();
    new_windows.Renew();
  }
};

}  // namespace velnor
