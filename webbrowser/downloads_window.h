#pragma once
// The downloads window: this run's downloads with their name, size,
// progress and speed, and buttons to cancel one, open it, or show it in its
// folder. It comes up when a download starts, and from the tools menu.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/gobject_ref.h"

namespace velnor {

// "512 字节", "1.5 KB", "2.3 MB", "1.1 GB".
std::string FormatBytes(std::uint64_t bytes);
// The size line of a download: "1.5 MB / 3.0 MB，每秒 200 KB" and its variants
// (total unknown: 0; speed unknown or done: 0).
std::string DownloadSizeLine(std::uint64_t received, std::uint64_t total, std::uint64_t bytes_per_second);

class DownloadsWindow : public Gtk::Window {
 public:
  DownloadsWindow();
  // Lists a download that has just started, and comes up.
  void Add(WebKitDownload* download);
  // Comes up, over `parent` when given.
  void ShowOver(Gtk::Window* parent);

  struct Row;
  const std::vector<std::unique_ptr<Row>>& Rows() const { return rows_; }

 private:
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Label empty_{"本次运行还没有下载任何文件。"};
  std::vector<std::unique_ptr<Row>> rows_;
};

struct DownloadsWindow::Row {
  explicit Row(WebKitDownload* download);
  ~Row();
  void Update();

  GObjectRef<WebKitDownload> download;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label name;
  Gtk::ProgressBar progress;
  Gtk::Label size;
  Gtk::Box buttons{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button cancel{"取消"};
  Gtk::Button open{"打开"};
  Gtk::Button show_in_folder{"打开所在文件夹"};
  std::string state;  // "" while it runs, else what became of it
  gint64 sample_time_us = 0;
  std::uint64_t sample_bytes = 0;
  std::uint64_t bytes_per_second = 0;
};

}  // namespace velnor
