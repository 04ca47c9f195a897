// Resource numbers and control ids of the configuration dialog. The numbers
// are fixed: the dialog's procedures and its templates meet through them.
#pragma once

#include "plugin/settings/settings_rows.h"

namespace dialog_ids {

// Resources of the plug-in library.
constexpr int kFrameTemplate = 101;
constexpr int kBannerBitmap = 102;
constexpr int kGeneralTemplate = 103;
constexpr int kAboutTemplate = 104;
constexpr int kCommandsTemplate = 105;
constexpr int kUsersTemplate = 106;
constexpr int kAdvancedTemplate = 107;
constexpr int kResponseTemplate = 108;
constexpr int kHelpTemplate = 109;
constexpr int kHelpString = 110;

// Frame.
constexpr int kSave = 1;
constexpr int kCancel = 2;
constexpr int kBanner = 1008;
constexpr int kTabs = 1010;

// The controls that show settings, and their labels: each is its row's
// (settings_rows.h), named here by the row's file key.
consteval int ControlOf(const char* file_key) { return RowByKey(file_key).dialog.id; }
consteval int LabelOf(const char* file_key) { return RowByKey(file_key).dialog.label_id; }

// General page.
constexpr int kEnabledLabel = LabelOf("ENABLED");
constexpr int kEnabled = ControlOf("ENABLED");
constexpr int kPortLabel = LabelOf("PORT_NUMBER");
constexpr int kPort = ControlOf("PORT_NUMBER");
constexpr int kRequireLogin = ControlOf("REQUIRE_LOGIN");
constexpr int kUserNameLabel = LabelOf("USERNAME");
constexpr int kUserName = ControlOf("USERNAME");
constexpr int kPasswordLabel = LabelOf("PASSWORD");
constexpr int kPassword = ControlOf("PASSWORD");
constexpr int kFormatLabel = LabelOf("OUTPUT_FORMAT");
constexpr int kFormat = ControlOf("OUTPUT_FORMAT");
constexpr int kStylesheetLabel = LabelOf("STYLESHEET");
constexpr int kStylesheet = ControlOf("STYLESHEET");

// Commands page.
constexpr int kEnabledCommandsLabel = 1032;
constexpr int kEnabledCommands = 1030;
constexpr int kDisabledCommandsLabel = 1033;
constexpr int kDisabledCommands = 1031;
constexpr int kEnable = 1034;
constexpr int kDisable = 1035;

// Response page.
constexpr int kExtendedFormatLabel = LabelOf("EXTENDED_FORMAT");
constexpr int kExtendedFormat = ControlOf("EXTENDED_FORMAT");
constexpr int kTimeFormatLabel = LabelOf("TIME_FORMAT");
constexpr int kTimeFormat = ControlOf("TIME_FORMAT");
constexpr int kHelp = 1039;

// Users page.
constexpr int kUsersLabel = 1017;
constexpr int kUsers = 1016;
constexpr int kRemoveUser = 1018;
constexpr int kRemoveAll = 1019;

// Advanced page.
constexpr int kLogRequests = ControlOf("ENABLE_LOG");
constexpr int kLogFileLabel = LabelOf("LOGFILE");
constexpr int kLogFile = ControlOf("LOGFILE");
constexpr int kSaveLogins = ControlOf("SAVE_LOGIN");
constexpr int kPermanentBlock = ControlOf("PERMANENT_BLOCK_LIST");
constexpr int kClearQueue = ControlOf("CLEAR_SONG_QUEUE");
constexpr int kClearBlock = ControlOf("CLEAR_BLOCK_LIST");

// About page and help box.
constexpr int kAboutText = 1001;
constexpr int kHelpText = 1040;

// The pages in tab order, with their tab texts and templates.
constexpr int kPageCount = 6;
enum Page : int {
  kGeneralPage,
  kCommandsPage,
  kResponsePage,
  kUsersPage,
  kAdvancedPage,
  kAboutPage
};
// The settings rows name their pages by the same indices.
static_assert(static_cast<int>(DialogPage::kGeneral) == kGeneralPage &&
              static_cast<int>(DialogPage::kResponse) == kResponsePage &&
              static_cast<int>(DialogPage::kAdvanced) == kAdvancedPage);
constexpr const char* kTabTexts[kPageCount] = {"General", "Commands", "Response",
                                               "Users",   "Advanced", "About"};
constexpr int kPageTemplates[kPageCount] = {kGeneralTemplate, kCommandsTemplate, kResponseTemplate,
                                            kUsersTemplate,   kAdvancedTemplate, kAboutTemplate};

}  // namespace dialog_ids
