#pragma once
// The product's process-wide values: its version, and the caption table that
// holds every product string, caption and message the code sets at run time.
// Readers take an entry by name at the moment of use; nothing keeps a copy.
#include <string>

namespace velnor {

// The version shown in captions and the About box; set by the entry point.
extern float AppVersion;

struct TCaptionTable {
  // Product strings.
  std::string ProductName;
  std::string HomePageUrl;
  // Captions of the main window's labels and menu items.
  std::string HighlightCaption;
  std::string BackCaption;
  std::string AddressCaption;
  std::string InternetOptionsCaption;
  std::string DemoCaption;
  std::string AboutCaption;
  std::string ExitCaption;
  // Favorites menu commands and its one message.
  std::string AddFavoritesCaption;
  std::string OrganizeFavoritesCaption;
  std::string NoPageSelectedMessage;
  // About box texts.
  std::string AboutWord;
  std::string VersionLabelText;
  std::string AuthorLineText;
  std::string HomePageLineText;
  std::string AboutHintText;
};

// Empty until FillCaptionTable; filled once while the main window is created.
extern TCaptionTable CaptionTable;

// Assigns every entry: first the About box texts, then the product strings,
// the window captions and the favorites entries. A failure part way leaves the
// entries not yet assigned empty.
void FillCaptionTable();

// Formats a number the way the captions print the version: one decimal ("1.1").
std::string FormatVersion(float version);

}  // namespace velnor
