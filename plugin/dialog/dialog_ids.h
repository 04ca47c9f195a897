// Resource numbers and control ids of the configuration dialog. The numbers
// are fixed: the dialog's procedures and its templates meet through them.
#pragma once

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

// General page.
constexpr int kEnabledLabel = 1005;
constexpr int kEnabled = 1006;
constexpr int kPortLabel = 1002;
constexpr int kPort = 1003;
constexpr int kRequireLogin = 1015;
constexpr int kUserNameLabel = 1011;
constexpr int kUserName = 1012;
constexpr int kPasswordLabel = 1013;
constexpr int kPassword = 1014;
constexpr int kFormatLabel = 1024;
constexpr int kFormat = 1023;
constexpr int kStylesheetLabel = 1025;
constexpr int kStylesheet = 1026;

// Commands page.
constexpr int kEnabledCommandsLabel = 1032;
constexpr int kEnabledCommands = 1030;
constexpr int kDisabledCommandsLabel = 1033;
constexpr int kDisabledCommands = 1031;
constexpr int kEnable = 1034;
constexpr int kDisable = 1035;

// Response page.
constexpr int kExtendedFormatLabel = 1027;
constexpr int kExtendedFormat = 1028;
constexpr int kTimeFormatLabel = 1038;
constexpr int kTimeFormat = 1029;
constexpr int kHelp = 1039;

// Users page.
constexpr int kUsersLabel = 1017;
constexpr int kUsers = 1016;
constexpr int kRemoveUser = 1018;
constexpr int kRemoveAll = 1019;

// Advanced page.
constexpr int kLogRequests = 1020;
constexpr int kLogFileLabel = 1022;
constexpr int kLogFile = 1021;
constexpr int kSaveLogins = 1004;
constexpr int kPermanentBlock = 1036;
constexpr int kClearQueue = 1007;
constexpr int kClearBlock = 1009;

// About page and help box.
constexpr int kAboutText = 1001;
constexpr int kHelpText = 1040;

// The pages in tab order, with their tab texts and templates.
constexpr int kPageCount = 6;
enum Page : int { kGeneralPage, kCommandsPage, kResponsePage, kUsersPage, kAdvancedPage, kAboutPage };
constexpr const char* kTabTexts[kPageCount] = {"General", "Commands", "Response",
                                               "Users", "Advanced", "About"};
constexpr int kPageTemplates[kPageCount] = {kGeneralTemplate, kCommandsTemplate,
                                            kResponseTemplate, kUsersTemplate,
                                            kAdvancedTemplate, kAboutTemplate};

}  // namespace dialog_ids
